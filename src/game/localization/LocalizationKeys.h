// Table keys of the pieces the game composes at run time (the labels' keys live in the scenes).
// The localization test checks that each is a row of the table.
#pragma once

#include <array>
#include <string>

namespace wl::loc {

inline const std::string kBuy = "showroom.buy";                             // "Buy: " before a price
inline const std::string kYou = "race.you";                                 // the player's row of the standings
inline const std::string kGo = "race.go";                                   // the countdown's last step
inline const std::string kNoVideo = "ads.no_video";                         // the notice when no video can play
inline const std::string kPlace = "race.place.";                            // followed by 1…8: a racer's standing
inline const std::string kDecimal = "format.decimal";                       // the sign in "12.3 s"
inline const std::string kCaptionCheckpoints = "race.caption.checkpoints";  // over "3 / 6" on the race screen
inline const std::string kCaptionPlace = "race.caption.place";              // over "1 / 3"
inline const std::string kPlaceOf = "result.place_of";  // "{p} of {n}": "1st of 3" ({r}: the place's number)
inline const std::string kTime = "result.time";         // "Time {t} s"
inline const std::string kBest = "result.best";         // "Best {t} s"
inline const std::string kNoBest = "result.no_best";    // "No best time yet"
inline const std::string kCheckpointLevels = "levels.checkpoint_title";  // the level screen's heading
inline const std::string kRacingLevels = "levels.racing_title";
inline const std::string kRewardAdded = "ads.reward_added";  // the notices after a video ad
inline const std::string kAdLoadFailed = "ads.load_failed";
inline const std::string kTryAgain = "ads.try_again";
// The replay theatre's camera label ({s}: the shot, {n}: the rival) and photo mode's notice.
inline const std::string kDirector = "replay.director";
inline const std::string kFollowYou = "replay.follow_you";
inline const std::string kFollowRival = "replay.follow_rival";
inline const std::string kFreeCamera = "replay.free_camera";
// The director's shots, in ShotKind's order.
inline const std::string kShotFlyBy = "replay.shot.flyby";
inline const std::string kShotChase = "replay.shot.chase";
inline const std::string kShotTrackside = "replay.shot.trackside";
inline const std::string kShotLanding = "replay.shot.landing";
inline const std::string kPhotoSaved = "photo.saved";  // {f}: the file
inline const std::string kNoPicturesFolder = "photo.no_folder";
inline const std::array<const std::string*, 26> kAll = {&kBuy,
                                                        &kYou,
                                                        &kGo,
                                                        &kNoVideo,
                                                        &kDecimal,
                                                        &kCaptionCheckpoints,
                                                        &kCaptionPlace,
                                                        &kPlaceOf,
                                                        &kTime,
                                                        &kBest,
                                                        &kNoBest,
                                                        &kCheckpointLevels,
                                                        &kRacingLevels,
                                                        &kRewardAdded,
                                                        &kAdLoadFailed,
                                                        &kTryAgain,
                                                        &kDirector,
                                                        &kFollowYou,
                                                        &kFollowRival,
                                                        &kFreeCamera,
                                                        &kShotFlyBy,
                                                        &kShotChase,
                                                        &kShotTrackside,
                                                        &kShotLanding,
                                                        &kPhotoSaved,
                                                        &kNoPicturesFolder};

}  // namespace wl::loc
