#include "game/vehicles/Autopilot.h"

#include "platform/core/Application.h"

namespace wl {

namespace {
Autopilot::Stats g_stats;
}

bool Autopilot::Enabled() { return Application::Setting("autopilot") == "1"; }
const Autopilot::Stats& Autopilot::stats() { return g_stats; }
Transform* Autopilot::currentTarget() { return nullptr; }

}  // namespace wl
