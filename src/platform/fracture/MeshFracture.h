// Shatters an object: it disappears and pieces fly apart from where it stood, then vanish.
// Put a MeshFracture on the object to tune how it breaks; without one the defaults apply.
#pragma once

#include "platform/core/Scene.h"

namespace wl {

class MeshFracture : public Behaviour {
  WL_COMPONENT(MeshFracture, Behaviour)
 public:
  int piecesPerSide = 2;        // the object's box is cut into this many pieces along each axis
  Prefab pieceTemplate;         // the look of one piece (a unit cube, scaled); none: bare pieces
  float explosionSpeed = 12.0f; // world units per second, outwards and up
  float spin = 6.0f;            // radians per second at most, about a random axis
  float lifetime = 3.0f;        // seconds until the pieces are gone
  float mass = 1.0f;            // of the whole object, shared by the pieces (its rigid body's if it has one)
  int pieceLayer = -1;          // layer of the pieces; -1: the object's own

  // Hides target and throws its pieces. Returns how many pieces were made (0 if target was
  // missing or already hidden). Safe inside trigger and collision reports.
  static int Shatter(GameObject* target);
};

}  // namespace wl
