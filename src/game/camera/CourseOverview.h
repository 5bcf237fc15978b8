// A picture of the whole course: Show() takes the race camera's rig off the bike and puts it high
// behind the start, three-quarters down onto the middle of the course, far enough back that every
// gate and the finish are in view, with the race's screen hidden. The menus' level and mode
// pictures are shot this way (tools/render-pictures calls it in a scripted run); nothing in a race
// calls it.
#pragma once

#include <vector>

#include "platform/core/GameObject.h"

namespace wl {

class CourseOverview : public Behaviour {
 public:
  WL_COMPONENT(CourseOverview, Behaviour)
  Ref<Transform> rig;                 // the race camera's rig (its camera is a child)
  std::vector<Ref<GameObject>> hide;  // the race's screen
  float margin = 25.0f;               // metres added round the course's points
  float freeRideRadius = 150.0f;      // a course without gates: this far round the bike
  float maxRadius = 240.0f;           // a larger course is framed round its middle: the fog hides more
  float back = 1.0f;                  // rig distance behind the middle, in course radii
  float up = 0.7f;                    // rig height, in course radii

  void Show();
  // Only the race's screen hidden: a moment of the ride without its boxes.
  void HideScreen();
  // The rig's eye and the point it looks at for these course points, the first being the start.
  void Frame(const std::vector<Vector3>& points, Vector3& eye, Vector3& look) const;
};

}  // namespace wl
