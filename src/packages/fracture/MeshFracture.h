// Shatters an object: it disappears and pieces fly apart from where it stood, then vanish.
// Put a MeshFracture on the object to tune how it breaks; without one the defaults apply.
//
// Pieces are debris for the eye: they fly on their own (gravity, spin, a slow sink in water) and
// touch nothing. A MeshFracture makes its pieces with its object and keeps them hidden, so breaking
// mid-race creates nothing; an object without one gets pieces made on the spot.
#pragma once

#include <vector>

#include "platform/core/Scene.h"

namespace wl {

class FracturePiece : public Behaviour {
 public:
  WL_COMPONENT(FracturePiece, Behaviour)
  Vector3 velocity;  // world units per second
  Vector3 spinAxis{0, 1, 0};
  float spinSpeed = 0.0f;  // degrees per second
  float timeLeft = 0.0f;   // seconds until the piece is gone
  bool pooled = false;     // hidden when its time is up (kept by its MeshFracture), else destroyed

  void Update() override;
};

class MeshFracture : public Behaviour {
 public:
  WL_COMPONENT(MeshFracture, Behaviour)
  int piecesPerSide = 2;         // the object's box is cut into this many pieces along each axis
  Prefab pieceTemplate;          // the look of one piece (a unit cube, scaled); none: bare pieces
  float explosionSpeed = 12.0f;  // world units per second, outwards and up
  float spin = 6.0f;             // radians per second at most, about a random axis
  float lifetime = 3.0f;         // seconds until the pieces are gone
  float mass = 1.0f;             // of the whole object (kept for tuning data; pieces have no body)
  int pieceLayer = -1;           // layer of the pieces; -1: the object's own

  void Prepare() override;
  void OnDestroy() override;

  // Hides target and throws its pieces. Returns how many pieces were thrown (0 if target was
  // missing or already hidden). Safe inside trigger and collision reports.
  static int Shatter(GameObject* target);

 private:
  int Pieces() const;
  std::vector<Ref<GameObject>> pool_;
};

}  // namespace wl
