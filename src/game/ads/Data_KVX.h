// The reward routing: every network's reward path ends here, and the reward goes to whichever
// receiver is present, the race controller first, else the coin store. It carries no amount: each
// receiver remembers which reward its player asked for.
#pragma once

namespace wl {

struct Data_KVX {
  static void RewardedAdWatched();
};

}  // namespace wl
