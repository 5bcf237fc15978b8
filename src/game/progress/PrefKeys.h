// Every key of the preference store that the game reads or writes. Components name keys through
// these constants only, so a key's text lives in exactly one place.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "packages/rewards/RewardKeys.h"

namespace wl::PrefKeys {

// Saved progress (written through DatabaseManager).
inline constexpr std::string_view Coins = "Coins";  // int: the coin balance; only AddCoins/SubtractCoins write it
inline constexpr std::string_view Mode = "Mode";    // int: the race mode's number (modes/RaceMode.h)
inline constexpr std::string_view CurrentLevel = "CurrentLevel";      // int: level index within the mode
inline constexpr std::string_view CurrentVehicle = "CurrentVehicle";  // int: chosen vehicle index
inline constexpr std::string_view LevelsUnlockedWaypoints =
    "LevelsUnlockedWaypoints";                                                    // int: highest open checkpoint level
inline constexpr std::string_view LevelsUnlockedRacing = "LevelsUnlockedRacing";  // int: highest open racing level
// Vehicle ownership: "Vehicle" followed by the index in decimal (Vehicle0, Vehicle12); int, 1 when owned.
inline constexpr std::string_view VehiclePrefix = "Vehicle";

// Race statistics and achievements.
inline constexpr std::string_view GameTime = "GameTime";          // int: whole seconds spent in races
inline constexpr std::string_view GameEarnings = "GameEarnings";  // int: coins earned in races
inline constexpr int AchievementCount = 6;
inline constexpr std::array<std::string_view, AchievementCount> AchievementAvailableKeys = {
    "Achievement1Available", "Achievement2Available", "Achievement3Available",
    "Achievement4Available", "Achievement5Available", "Achievement6Available"};
inline constexpr std::array<std::string_view, AchievementCount> AchievementClaimedKeys = {
    "Achievement1Claimed", "Achievement2Claimed", "Achievement3Claimed",
    "Achievement4Claimed", "Achievement5Claimed", "Achievement6Claimed"};

// Menu and settings.
inline constexpr std::string_view PrivacyPolicy = "PrivacyPolicy";  // int: present once accepted; only presence counts
inline constexpr std::string_view Controls =
    "Controls";  // int: 0 buttons, 1 tilt, 2 steering wheel; main menu writes 0 if absent
inline constexpr int ControlsDefault = 0;
inline constexpr std::string_view Sound = "Sound";  // float: master volume 0..1; main menu writes 1.0 if absent
inline constexpr float SoundDefault = 1.0f;
// float: music and effects (engines, water, race sounds) volumes 0..1, under the master volume;
// read with the default, written by the settings screen.
inline constexpr std::string_view Music = "Music";
inline constexpr std::string_view Effects = "Effects";
inline constexpr float MusicDefault = 1.0f;
inline constexpr float EffectsDefault = 1.0f;
inline constexpr std::string_view QualityLevel = "QualityLevel";  // int: 1 low, 2 medium, 3 high; read with the default
inline constexpr int QualityLevelDefault = 2;
inline constexpr std::string_view Ghosts =
    "Ghosts";  // int: 1 the best run's ghost rides along, 0 off; read with the default
inline constexpr int GhostsDefault = 1;
// Seeing: int, read with the default, written by the settings screen. TextSize: the labels' size in
// per cent, 80, 100, 125 or 150 (another value reads as 100). Palette: 0 the usual race-screen
// colours, 1 colour-blind safe (blue and orange splits with a shape, the rank labels in a safe yellow).
inline constexpr std::string_view TextSize = "TextSize";
inline constexpr int TextSizeDefault = 100;
inline constexpr std::string_view Palette = "Palette";
inline constexpr int PaletteDefault = 0;

// Controls, written by the Controls screen and read at every race and menu start; absent (or
// unreadable, with a log line) means the layout and feel the game always had.
// string: "Binding" + the action's name (BindingThrottle, BindingSteerLeft ... BindingCamera, the
// names Bindings::Name gives): "KEY1,KEY2,PAD" as Bindings::Encode writes it (version 1).
inline constexpr std::string_view BindingPrefix = "Binding";
// int: steering response in per cent (50..200, 100 as the input is), keyboard and pad apart.
inline constexpr std::string_view SteerKeyboard = "SteerKeyboard";
inline constexpr std::string_view SteerPad = "SteerPad";
inline constexpr std::string_view StickDeadZone = "StickDeadZone";    // int: per cent of the stick's travel, 5..50 (20)
inline constexpr std::string_view Rumble = "Rumble";                  // int: 1 (or absent) the pad rumbles, 0 not
inline constexpr std::string_view RumbleStrength = "RumbleStrength";  // int: per cent 0..100 (100)
inline constexpr std::string_view NitroToggle = "NitroToggle";        // int: 1 a press starts and stops nitro, 0 held
inline constexpr std::string_view HandbrakeToggle = "HandbrakeToggle";  // int: the same for the handbrake
inline constexpr std::string_view ReduceMotion = "ReduceMotion";        // int: 1 no field-of-view kick, no camera bob

// Best runs, one per checkpoint level and racing level: "BestRunWaypoints" or "BestRunRacing"
// followed by the level index in decimal (BestRunWaypoints3, BestRunRacing12; each mode's rules
// name their prefix and compose the key). string: base64 of the binary form in src/game/race/ghost/BestRun.cpp, whose
// first byte is its version (now 1): the time, the split at each gate and the path at 10 Hz from "Go". Written only
// when a completed run beats it, in the same commit as the unlock; an unreadable or older one is dropped with a log
// line.
inline constexpr std::string_view BestRunWaypointsPrefix = "BestRunWaypoints";
inline constexpr std::string_view BestRunRacingPrefix = "BestRunRacing";
// Best times, one per checkpoint level and racing level: "BestTimeWaypoints" or "BestTimeRacing"
// followed by the level index (BestTimeRacing12). float: seconds from "Go" to the finish of the
// fastest completed run. Written only when a completed run beats it, with the best run; kept when
// the best run itself is dropped, so the result panel still shows the time to beat.
inline constexpr std::string_view BestTimeWaypointsPrefix = "BestTimeWaypoints";
inline constexpr std::string_view BestTimeRacingPrefix = "BestTimeRacing";

// Rival difficulty and assists (src/game/race/Assists.h), read once when a race is set up;
// written by the level screen's difficulty row and the settings' assists panel. Absent: the
// default, today's game. A value out of range is clamped into it with a warning.
inline constexpr std::string_view Difficulty = "Difficulty";      // int: 0 Relaxed .. 4 Expert
inline constexpr int DifficultyDefault = 2;                       // Normal: the rivals' calibrated pace
inline constexpr std::string_view AutoThrottle = "AutoThrottle";  // int: 1 the autopilot's throttle, 0 off
inline constexpr int AutoThrottleDefault = 0;
inline constexpr std::string_view SteeringAssist =
    "SteeringAssist";  // int: per cent 0..100 of the autopilot's steering
inline constexpr int SteeringAssistDefault = 0;
inline constexpr std::string_view GameSpeed = "GameSpeed";  // int: per cent 70..100 of the game clock's pace
inline constexpr int GameSpeedDefault = 100;
// Appended to a best time's key (BestTimeRacing12Assisted). int: 1 when that best time and the
// best run beside it were set with an assist on; absent (every older save) when set without.
inline constexpr std::string_view BestAssistedSuffix = "Assisted";
// Medals, one per checkpoint level and racing level: "MedalWaypoints" or "MedalRacing" followed
// by the level index (MedalRacing12). int: the best medal won there, 1 bronze, 2 silver, 3 gold,
// plus 8 when it was won with an assist on (src/game/race/coach/Medals.h). Written in the same
// commit as the run's other results, and never lowered.
inline constexpr std::string_view MedalWaypointsPrefix = "MedalWaypoints";
inline constexpr std::string_view MedalRacingPrefix = "MedalRacing";
// int: 1 the coach (the autopilot's run as a ghost and its line on the water) rides along, 0 off;
// read with the default, written by the settings screen and the level screen.
inline constexpr std::string_view Coach = "Coach";
inline constexpr int CoachDefault = 0;

// The window (desktop only). The windowed front end reads them before it opens the window and
// writes them too (F11, and the geometry when the window closes); the settings panel writes the
// two switches. Headless runs read and write none of them.
inline constexpr std::string_view FullScreen = "FullScreen";  // int: 1 full screen, 0 (or absent) a window
inline constexpr int FullScreenDefault = 0;
inline constexpr std::string_view VSync = "VSync";  // int: 1 (or absent) swaps wait for the display, 0 not
inline constexpr int VSyncDefault = 1;
// The window's last size and position in window points, and whether it was maximised; written
// when the window closes, from its last state as a window (never the full-screen size).
inline constexpr std::string_view WindowX = "WindowX";                  // int: client area's left edge
inline constexpr std::string_view WindowY = "WindowY";                  // int: client area's top edge
inline constexpr std::string_view WindowWidth = "WindowWidth";          // int: absent: a share of the display
inline constexpr std::string_view WindowHeight = "WindowHeight";        // int: absent: a share of the display
inline constexpr std::string_view WindowMaximized = "WindowMaximized";  // int: 1 maximised, 0 (or absent) not

// Coin store, ads and tools.
inline constexpr std::string_view Video2Count = "Video2Count";  // int: videos towards the second video pack
inline constexpr std::string_view Video3Count = "Video3Count";  // int: videos towards the third video pack
inline constexpr std::string_view AdsShow = "AdsShow";          // int: 1 once the game-end ad sequence ran
inline constexpr std::string_view RewardedAdNote = "a";         // string: written when a rewarded ad is approved
inline constexpr std::string_view ScreenshotNumber = "ssNo";    // int: number of the next screenshot file

// The daily and timed rewards package's own entries; their formats belong to that package.
inline constexpr std::string_view LastReward = RewardKeys::LastReward;
inline constexpr std::string_view LastRewardTime = RewardKeys::LastRewardTime;
inline constexpr std::string_view TimedRewardsTime = RewardKeys::TimedRewardsTime;

// "Vehicle" + the decimal index, no leading zeros or separator.
inline std::string VehicleKey(int index) { return std::string(VehiclePrefix) + std::to_string(index); }

// Achievement keys by achievement number 1..6; an empty view for any other number.
constexpr std::string_view AchievementAvailable(int n) {
  return n >= 1 && n <= AchievementCount ? AchievementAvailableKeys[n - 1] : std::string_view{};
}
constexpr std::string_view AchievementClaimed(int n) {
  return n >= 1 && n <= AchievementCount ? AchievementClaimedKeys[n - 1] : std::string_view{};
}

}  // namespace wl::PrefKeys
