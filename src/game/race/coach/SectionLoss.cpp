/*
 * Walks both runs' splits once, turning running times into section times, and inserts each loss
 * into a sorted list of at most three; it keeps no state between calls.
 */
#include "game/race/coach/SectionLoss.h"

#include <algorithm>
#include <cmath>

namespace wl {

int WorstSections(const std::vector<float>& runSplits, float runTime, const std::vector<float>& refSplits,
                  float refTime, std::array<SectionLoss, 3>& out) {
  out.fill({});
  const size_t gates = std::min(runSplits.size(), refSplits.size());
  const bool finish = runSplits.size() == refSplits.size() && runTime > 0.0f && refTime > 0.0f;
  const size_t sections = gates + (finish ? 1 : 0);
  int found = 0;
  float runBefore = 0.0f, refBefore = 0.0f;
  for (size_t s = 0; s < sections; ++s) {
    const float runAt = s < gates ? runSplits[s] : runTime;
    const float refAt = s < gates ? refSplits[s] : refTime;
    // Only this section's own loss counts: splits 10.0 and 21.0 against 9.5 and 20.0 give 0.5 for
    // the second section, not 1.0.
    const float loss = (runAt - runBefore) - (refAt - refBefore);
    runBefore = runAt;
    refBefore = refAt;
    // Under a twentieth of a second is no loss worth practising.
    if (!(loss >= 0.05f) || !std::isfinite(loss)) continue;
    // Kept sorted, largest first; an equal loss stays behind the earlier section.
    int at = found;
    while (at > 0 && out[static_cast<size_t>(at - 1)].seconds < loss) --at;
    if (at >= static_cast<int>(out.size())) continue;
    // Shifts smaller losses back, dropping the last when full: 0.5 put into 0.9, 0.4, 0.2 gives
    // 0.9, 0.5, 0.4.
    for (int k = std::min(found, static_cast<int>(out.size()) - 1); k > at; --k)
      out[static_cast<size_t>(k)] = out[static_cast<size_t>(k - 1)];
    out[static_cast<size_t>(at)] = {static_cast<int>(s), loss};
    found = std::min(found + 1, static_cast<int>(out.size()));
  }
  return found;
}

}  // namespace wl
