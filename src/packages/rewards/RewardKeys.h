// The preference keys the rewards package keeps. Their formats belong to the package; the game
// lists the same keys in its key table from here.
#pragma once

#include <string_view>

namespace wl::RewardKeys {

inline constexpr std::string_view LastReward = "LastReward";              // int: the day last claimed, 1..7
inline constexpr std::string_view LastRewardTime = "LastRewardTime";      // string: that claim's local date, YYYY-MM-DD
inline constexpr std::string_view TimedRewardsTime = "TimedRewardsTime";  // string: Unix seconds of the last claim

}  // namespace wl::RewardKeys
