// A jet ski's look, built when the vehicle loads (on the model object that holds the ski's parts
// and its rider): a smooth hull with a pointed bow, a raised hood,
// footwells either side of a padded seat and coloured decals, drawn as one vertex-coloured mesh;
// and a handlebar with grips under `handlebar`, which turns with the vehicle's steering. The
// template places the handlebar and the footrests (where the rider's hands and feet go) from
// the same numbers.
#pragma once

#include <memory>

#include "packages/vehicles/VehicleControl.h"
#include "packages/vehicles/VehiclePhysicsController.h"
#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace wl {

class JetSkiBody : public Behaviour {
 public:
  WL_COMPONENT(JetSkiBody, Behaviour)
  // Hull, in the vehicle's space (+z forward, y = 0 near the waterline).
  float length = 2.6f;
  float width = 1.0f;
  float keelY = -0.25f;        // bottom of the hull amidships
  float gunwaleY = 0.3f;       // top of the sides
  float bow = 0.5f;            // fraction of the length over which the hull narrows to its point
  float hood = 0.28f;          // how far the hood in front of the rider rises above the deck
  float deadrise = 0.45f;      // V of the bottom (rise per unit of half width)
  float footwellDepth = 0.1f;  // depth of the footwells below the rim
  float seatFront = 0.25f;     // seat, along z
  float seatBack = -0.75f;
  float seatWidth = 0.42f;
  float seatTop = 0.62f;
  int decal = 0;  // decal pattern: 0 side stripe, 1 zigzag, 2 two-tone, 3 bow flash
  Color hullColor{0.9f, 0.2f, 0.2f};
  Color deckColor{0.95f, 0.95f, 0.95f};
  Color trimColor{0.1f, 0.1f, 0.1f};
  Color seatColor{0.15f, 0.15f, 0.18f};
  Color bottomColor{0.2f, 0.22f, 0.25f};
  Ref<Material> material;    // drawn with vertex colours; "Lit #ffffff" when unset
  Ref<Transform> handlebar;  // the bar is built under it, centred, along its x axis
  float barWidth = 0.7f;
  float steerAngle = 18.0f;  // degrees the bar turns at full lock
  // Riding the swell: the model pitches and rolls with the long waves drawn on the water (the
  // hull's physics float on a flat surface).
  bool rideWaves = true;
  float waveTilt = 0.55f;  // fraction of the surface's slope the hull follows

  void Awake() override;
  void LateUpdate() override;

  // Centre height of the deck's crown at z (for placing parts on it).
  float DeckY(float z) const;

 private:
  Mesh* BuildHull();
  Mesh* BuildBar();
  std::unique_ptr<Mesh> hull_, bar_;
  Quaternion barRest_, modelRest_;
  float pitch_ = 0, roll_ = 0;
  float postLength_ = 0.2f;
  Ref<VehiclePhysicsController> player_;
  Ref<VehicleControl> rival_;
  bool lookedUp_ = false;
  bool built_ = false;
};

}  // namespace wl
