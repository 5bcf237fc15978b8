// The ghost codes' lines in the scene's language: table keys and their English patterns ({n} the
// level's number, {w} why a code does not read, in English).
#pragma once

#include <array>
#include <string>

namespace wl::codes_text {

struct Line {
  std::string key;
  std::string english;
};

inline const Line kCopied{"codes.copied", "Level {n}: code copied, paste it to a friend"};
inline const Line kNoRun{"codes.no_run", "Level {n}: no best run to share yet"};
inline const Line kCopyFailed{"codes.copy_failed", "The code could not be copied"};
inline const Line kRefused{"codes.refused", "This code does not read: {w}"};
inline const Line kForRacing{"codes.for_racing", "This code is for racing level {n}"};
inline const Line kForCheckpoints{"codes.for_checkpoints", "This code is for checkpoint level {n}"};
inline const Line kLocked{"codes.locked", "Level {n} is not open yet"};
inline const Line kRacing{"codes.racing", "Level {n}: racing your friend's ghost"};
inline const Line kFriend{"ghost.friend", "Friend"};  // over a friend's ghost
inline const std::array<const Line*, 9> kAll = {&kCopied,         &kNoRun,  &kCopyFailed, &kRefused, &kForRacing,
                                                &kForCheckpoints, &kLocked, &kRacing,     &kFriend};

}  // namespace wl::codes_text
