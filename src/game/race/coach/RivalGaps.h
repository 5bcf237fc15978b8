// How far ahead or behind each rival the player was at each quarter of a race, on the result
// panels: "Coral Dash: -1.2 | -0.4 | +0.8 | +2.1 s" (the player's time at the quarter's position
// checkpoint less the rival's there; negative when the player was ahead).
#pragma once

#include <array>
#include <vector>

#include "game/race/RaceEvents.h"
#include "game/race/SinceGo.h"
#include "platform/core/GameObject.h"

namespace wl {

class GameManager;
class Text;
class VehicleInfo;

class RivalGaps : public Behaviour {
 public:
  WL_COMPONENT(RivalGaps, Behaviour)
  static constexpr int kRivals = 2;
  static constexpr int kMostCheckpoints = 64;
  std::vector<Ref<GameObject>> captions;  // the panels' captions, shown in racing levels
  std::vector<Ref<Text>> completeLines;   // one per rival, the complete panel
  std::vector<Ref<Text>> failLines;       // and the failure panel

  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // The gaps at the quarters: player's seconds at each quarter's checkpoint less the rival's
  // (the rival not there yet: less the time now, a lower bound of the gap). count: checkpoints
  // the player passed. Returns the quarters told (0 when the player passed fewer than four).
  static int Quarters(const float* player, int count, const float* rival, int rivalCount, float now,
                      std::array<float, 4>& out);

 private:
  void OnStarted(const race::Started&);
  void OnEnded(bool won);
  void ShowLines();
  void OnFinished(const race::Finished&) { OnEnded(true); }
  void OnFailed(const race::Failed&) { OnEnded(false); }

  Ref<GameManager> race_;
  SinceGo sinceGo_;
  bool racing_ = false;  // rivals' checkpoints still recorded
  bool ended_ = false;   // the player's race is over
  bool won_ = false;
  int playerPassed_ = 0;
  std::array<Ref<VehicleInfo>, kRivals> rivals_{};
  std::array<std::array<float, kMostCheckpoints>, kRivals> times_{};
  std::array<int, kRivals> passed_{};
};

}  // namespace wl
