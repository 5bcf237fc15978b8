// The ghost codes' lines in the scene's language: table keys and their English patterns ({n} the
// level's number, {w} why a code does not read).
#pragma once

#include <array>
#include <string>

namespace wl::codes_text {

// Text entries for sharing and racing ghost codes, each pairing a lookup key with the English
// pattern to use beside it. The outer group words the messages around a code, and the nested why
// group words the reasons for refusing one, which fill the {w} of the refusal message. Entries are
// inline constants, so each is one object across the program and code elsewhere can hold a pointer
// to it, as GhostCode::Refusal does. Each group closes with a table of pointers to its entries.
struct Line {
  std::string key;
  std::string english;
};

inline const Line kCopied{"codes.copied", "Level {n}: code copied, paste it to a friend"};
inline const Line kNoRun{"codes.no_run", "Level {n}: no best run to share yet"};
inline const Line kCopyFailed{"codes.copy_failed", "The code could not be copied"};
// {w} takes a whole reason. With the format reason filled in, the line reads "This code does not
// read: a code of format 2; this game reads format 1".
inline const Line kRefused{"codes.refused", "This code does not read: {w}"};
inline const Line kForRacing{"codes.for_racing", "This code is for racing level {n}"};
inline const Line kForCheckpoints{"codes.for_checkpoints", "This code is for checkpoint level {n}"};
inline const Line kLocked{"codes.locked", "Level {n} is not open yet"};
inline const Line kRacing{"codes.racing", "Level {n}: racing your friend's ghost"};
inline const Line kFriend{"ghost.friend", "Friend"};  // over a friend's ghost
// The table is kept by hand: a new entry needs its address added here and the size raised. A size
// larger than the list would compile and leave null pointers at the end, while a smaller one does
// not compile.
inline const std::array<const Line*, 9> kAll = {&kCopied,         &kNoRun,  &kCopyFailed, &kRefused, &kForRacing,
                                                &kForCheckpoints, &kLocked, &kRacing,     &kFriend};

// Why a code does not read ({n} and {m} numbers the code and this game hold).
namespace why {
inline const Line kTooLong{"codes.why.too_long", "too long for a ghost code"};
inline const Line kNotText{"codes.why.not_text", "not a ghost code: it holds characters that are not plain text"};
inline const Line kEmpty{"codes.why.empty", "nothing to read: copy a ghost code first"};
inline const Line kNotACode{"codes.why.not_a_code", "not a ghost code"};
// {n} is the code's own number and {m} this game's, the same order as in the record version's
// reason below.
inline const Line kFormat{"codes.why.format", "a code of format {n}; this game reads format {m}"};
inline const Line kMissing{"codes.why.missing", "cut short: part of the code is missing"};
inline const Line kNoLevel{"codes.why.no_level", "names no level of this game"};
inline const Line kLevel{"codes.why.level", "names level {n}, which this game has not"};
inline const Line kTimeText{"codes.why.time_text", "the time is not a number of seconds"};
inline const Line kTimeRange{"codes.why.time_range", "the time is out of range"};
inline const Line kBadData{"codes.why.bad_data", "not a ghost code: the data holds characters it cannot"};
inline const Line kChecksum{"codes.why.checksum", "cut short or changed: its checksum does not match"};
inline const Line kRecord{"codes.why.record",
                          "made by a game whose runs are of version {n}; this one reads version {m}"};
inline const Line kSplits{"codes.why.splits", "too many splits for a best run"};
inline const Line kSplit{"codes.why.split", "a split is out of range"};
inline const Line kPoses{"codes.why.poses", "more poses than its time can hold"};
inline const Line kNumber{"codes.why.number", "a number too large"};
inline const Line kPosition{"codes.why.position", "a position out of range"};
inline const Line kHeading{"codes.why.heading", "a heading out of range"};
inline const Line kLean{"codes.why.lean", "a lean out of range"};
inline const Line kCut{"codes.why.cut", "cut short"};
inline const Line kTrailing{"codes.why.trailing", "trailing data after the run"};
// Separate from the outer kAll, which holds none of these reasons; the same rule about its size
// applies.
inline const std::array<const Line*, 22> kAll = {&kTooLong, &kNotText, &kEmpty,    &kNotACode,  &kFormat,  &kMissing,
                                                 &kNoLevel, &kLevel,   &kTimeText, &kTimeRange, &kBadData, &kChecksum,
                                                 &kRecord,  &kSplits,  &kSplit,    &kPoses,     &kNumber,  &kPosition,
                                                 &kHeading, &kLean,    &kCut,      &kTrailing};
}  // namespace why

}  // namespace wl::codes_text
