// A best run as a code a player can paste into a chat and a friend can race: one line of plain
// text, "wlghost1.R12.61.234.<data>", naming the level (C checkpoint, R racing, numbered from 1)
// and the time in seconds, followed by the run in URL-safe base64 (no padding): the best run's
// record version, the splits, the path at 10 Hz and a checksum over the whole line. The path is
// coarser than the stored best (positions to 5 cm, heading to a 1024th of a turn, lean to a
// degree) and each pose is written as what changed from the pose its two forerunners predict, in
// as few bits as that takes, so a 60 s run stays well under 3,000 characters.
#pragma once

#include <string>
#include <string_view>

#include "game/race/ghost/BestRun.h"
#include "game/race/ghost/GhostCodeText.h"

namespace wl {

struct GhostCode {
  static constexpr std::string_view kPrefix = "wlghost";
  static constexpr int kFormat = 1;   // the number after the prefix
  static constexpr int kLevels = 20;  // levels in each mode with a best run
  // Longer text is refused before it is read: the longest run's code is far shorter.
  static constexpr size_t kMaxChars = 24000;

  int mode = 0;   // RaceMode number: 1 checkpoint levels, 2 racing levels
  int level = 0;  // 0-based level index
  BestRun run;

  // The code of `run` on level `level` of `mode`; empty, with the reason, for a run that cannot be
  // shared (no path, a time out of range, a number that is not finite, an unknown level).
  static std::string Encode(int mode, int level, const BestRun& run, std::string& why);
  // Reads a pasted code: surrounding and embedded whitespace (a chat's line breaks) is ignored;
  // anything else not exactly as Encode writes it is refused with a one-line reason, and out is
  // left empty. Every count and time is checked before anything is kept.
  // refusal, when given, gets the reason's table line and its numbers, to tell it in the player's
  // language; why is always the English line.
  struct Refusal {
    const codes_text::Line* line = nullptr;
    long long n = 0, m = 0;
  };
  static bool Decode(std::string_view text, GhostCode& out, std::string& why, Refusal* refusal = nullptr);

  // The code the player chose to race next (the level screen's "Race a code"), kept for the run
  // of the game only, never stored; nullptr when none is chosen for that mode and level.
  static const GhostCode* PendingFor(int mode, int level);
  static void SetPending(const GhostCode& code);
  static void ClearPending();
};

}  // namespace wl
