#include "platform/physics/PhysicsTest.h"

namespace wl::test {

WL_REGISTER(Recorder) { r.Field("label", &Recorder::label); }

std::vector<std::string>& Recorder::Log() {
  static std::vector<std::string> v;
  return v;
}
std::vector<Collision>& Recorder::Hits() {
  static std::vector<Collision> v;
  return v;
}
void Recorder::OnTriggerEnter(Collider* other) { Log().push_back(label + " enter " + other->gameObject()->name()); }
void Recorder::OnTriggerExit(Collider* other) { Log().push_back(label + " exit " + other->gameObject()->name()); }
void Recorder::OnCollisionEnter(const Collision& c) {
  Log().push_back(label + " hit " + c.gameObject->name());
  Hits().push_back(c);
}

}  // namespace wl::test
