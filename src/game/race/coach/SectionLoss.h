// Where a run lost its time: the gate-to-gate sections (start to the first gate, gate to gate, the
// last gate to the finish) in which it was slowest against a reference run (the best run or the
// coach's), from the two runs' splits.
#pragma once

#include <array>
#include <vector>

namespace wl {

struct SectionLoss {
  int section = -1;     // 0: start to the first gate; k: gate k to gate k + 1 (1-based gates)
  float seconds = 0.f;  // how much slower than the reference this run was there
};

// Up to three sections with the largest losses, largest first (ties in course order); only
// sections both runs covered, so a run that missed gates or ran more laps compares what it can.
// The finish section counts when both runs have the same splits and their times. Returns how many.
int WorstSections(const std::vector<float>& runSplits, float runTime, const std::vector<float>& refSplits,
                  float refTime, std::array<SectionLoss, 3>& out);

}  // namespace wl
