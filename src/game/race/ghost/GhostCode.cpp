/*
 * Turns a run into one line of text a player can pass on, and back. Encode checks the run, rounds
 * it to whole units, predicts each pose from the two before and writes the misses as
 * variable-length bit codes; a readable head with level and time goes in front, and a checksum
 * covers both. Decode takes the same steps in reverse and refuses at the first thing Encode would
 * not have written. Units, channel order and code orders are shared by both, so changing one side
 * alone makes codes unreadable. A single pending code is held for the level it belongs to.
 */
#include "game/race/ghost/GhostCode.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "game/race/ghost/StoredBytes.h"
#include "game/race/modes/RaceMode.h"
#include "platform/core/TextCatalog.h"

namespace wl {

namespace {

// 1.23 m becomes 25 units and comes back as 1.25 m.
constexpr float kPositionUnits = 20.0f;  // 5 cm
// Steps in a full turn, about 0.35 degrees each; a wrapped heading fits ten bits.
constexpr int64_t kHeadingTurn = 1024;
constexpr float kLeanLimit = 64.0f;  // degrees either way; BestRun keeps 63.5
// Positions as far out as the stored best allows (1e7 m), in code units.
constexpr int64_t kMaxPosition = 200000000;
// Headings are summed unwrapped; a real run never turns this far from its start.
constexpr int64_t kMaxHeading = int64_t(1) << 40;
constexpr int kMaxPrefix = 42;   // zeros before an Exp-Golomb value: 2^42 is beyond every field
constexpr int kFirstOrder = 12;  // the first pose's Exp-Golomb order
constexpr int kSplitOrder = 10;  // the splits' (milliseconds between gates)
constexpr int kChannels = 5;     // x, y, z, heading, lean
// The largest order the three bits in the data can name.
constexpr int kMaxOrder = 7;

// A character's place here is its 6-bit value; Sextet must give the same values back.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Folds signed values so that small ones of either sign stay small: 0, -1, 1, -2 become 0, 1, 2,
// 3. Adding 1 before negating keeps the lowest 64-bit value from overflowing.
uint64_t ZigZag(int64_t v) { return v < 0 ? (uint64_t(-(v + 1)) << 1) | 1u : uint64_t(v) << 1; }
int64_t UnZigZag(uint64_t u) { return (u & 1u) ? -int64_t(u >> 1) - 1 : int64_t(u >> 1); }

int BitLength(uint64_t v) {
  int n = 0;
  while (v) ++n, v >>= 1;
  return n;
}

// Bits an Exp-Golomb code of order k takes for v.
int CodeBits(uint64_t v, int k) { return 2 * BitLength((v >> k) + 1) - 1 + k; }

// Collects bits, highest first: acc holds the ones not yet making a full byte, used says how many.
// Finish has to come last, or those bits are lost.
struct BitWriter {
  std::string bytes;
  uint32_t acc = 0;
  int used = 0;
  void Bits(uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) {
      acc = (acc << 1) | uint32_t((v >> i) & 1u);
      if (++used == 8) bytes += char(acc), acc = 0, used = 0;
    }
  }
  // Exp-Golomb of order k: the high part in Elias-gamma form, then k low bits.
  void Code(uint64_t v, int k) {
    // Adding 1 gives even zero a leading one bit, which ends the run of zeros. For v = 5 and k =
    // 1, high is 3: one zero, then 11, then the low bit 1, four bits in all, as CodeBits counts.
    const uint64_t high = (v >> k) + 1;
    const int n = BitLength(high);
    Bits(0, n - 1);
    Bits(high, n);
    Bits(v & ((uint64_t(1) << k) - 1), k);
  }
  void Signed(int64_t v, int k) { Code(ZigZag(v), k); }
  std::string Finish() {
    // The last byte is filled with zeros, and Decode insists on finding just those.
    if (used) Bits(0, 8 - used);
    return bytes;
  }
};

// Reads what BitWriter wrote. The first failure is the one kept in why, and ok stays false from
// then on, so Decode can test it after a group of reads.
struct BitReader {
  std::string_view bytes;
  size_t bit = 0;
  bool ok = true;
  const codes_text::Line* why = nullptr;
  bool Fail(const codes_text::Line& reason) {
    if (ok) why = &reason;
    ok = false;
    return false;
  }
  uint64_t Bits(int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) {
      if (bit >= bytes.size() * 8) return Fail(codes_text::why::kCut), 0;
      v = (v << 1) | ((uint8_t(bytes[bit / 8]) >> (7 - bit % 8)) & 1u);
      ++bit;
    }
    return v;
  }
  uint64_t Code(int k) {
    int zeros = 0;
    while (ok && Bits(1) == 0) {
      // A read past the end also returns 0, so ok is tested before that counts as a zero.
      if (!ok) return 0;
      // The cap also keeps the shifts below within 64 bits: at most 43 bits of high part moved up
      // by an order of 12.
      if (++zeros > kMaxPrefix) return Fail(codes_text::why::kNumber), 0;
    }
    if (!ok) return 0;
    // The one bit that ended the zeros is already read and is put back on top. The bits 0111 with
    // k = 1 give high 3 and low 1, hence 5.
    const uint64_t high = (uint64_t(1) << zeros) | Bits(zeros);
    const uint64_t low = Bits(k);
    return ((high - 1) << k) | low;
  }
  int64_t Signed(int k) { return UnZigZag(Code(k)); }
};

// Neither clamps nor tests its input: Encode refuses non-finite values before calling and checks
// the position's range after.
int64_t Quantise(float v, float units) { return static_cast<int64_t>(std::llround(double(v) * units)); }

std::string Base64Url(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() * 4 + 2) / 3);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) v |= uint8_t(bytes[i + 2]);
    // No padding is written: one byte left over gives two characters, two bytes give three.
    const size_t chars = bytes.size() - i >= 3 ? 4 : bytes.size() - i + 1;
    for (size_t s = 0; s < chars; ++s) out += kAlphabet[(v >> (18 - 6 * s)) & 63];
  }
  return out;
}

int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

// Null, or why the text is no data Encode writes: a character outside the alphabet, or a length or
// last character no byte string gives (a cut).
const codes_text::Line* FromBase64Url(std::string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size() * 3 / 4);
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    const int v = Sextet(c);
    if (v < 0) return &codes_text::why::kBadData;
    // Older bits fall off the top of the unsigned value; only the lowest bits are read again.
    acc = (acc << 6) | uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char((acc >> bits) & 0xff);
    }
  }
  // Encode leaves the unused low bits of the last character zero.
  if (text.size() % 4 == 1 || (acc & ((1u << bits) - 1)) != 0) return &codes_text::why::kChecksum;
  return nullptr;
}

// Returns 0 for a mode that has no codes, which Encode takes as a refusal.
char ModeLetter(int mode) {
  return mode == RaceModeNumber(RaceMode::Checkpoints) ? 'C' : mode == RaceModeNumber(RaceMode::Racing) ? 'R' : 0;
}

// The pose in code units: x, y, z, the heading unwrapped from the pose before, the lean.
struct Units {
  // The heading may leave 0 to 1023: turning on from 1020 to 4 is kept as 1028. Wrapped, it would
  // look like a jump of -1016 and spoil the prediction.
  int64_t v[kChannels];
};

bool ReadNumber(std::string_view text, int maxDigits, int64_t& out) {
  // No sign and no leading zero, so each number has one spelling; the digit limit keeps the sum
  // from overflowing. A lone 0 passes.
  if (text.empty() || int(text.size()) > maxDigits || (text.size() > 1 && text[0] == '0')) return false;
  out = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

// The one pending code for the whole program; its contents count only while gHasPending is set.
GhostCode gPending;
bool gHasPending = false;

}  // namespace

std::string GhostCode::Encode(int mode, int level, const BestRun& run, std::string& why) {
  why.clear();
  const char letter = ModeLetter(mode);
  // Here and in the refusals below, the comma sets why first and then returns an empty string.
  if (!letter) return why = "only checkpoint and racing levels have codes", std::string();
  if (level < 0 || level >= kLevels) return why = "no such level", std::string();
  if (!std::isfinite(run.time) || !(run.time > 0.0f) || run.time > BestRun::kMaxSeconds)
    return why = "the run's time is out of range", std::string();
  if (run.path.empty()) return why = "the run has no path", std::string();
  if (run.path.size() > BestRun::kMaxSamples || run.splits.size() > BestRun::kMaxSplits)
    return why = "the run is longer than a best run keeps", std::string();
  const int64_t millis = std::llround(double(run.time) * 1000.0);
  if (millis <= 0) return why = "the run's time is out of range", std::string();  // under half a millisecond
  // Ten poses a second, with two to spare: 12.34 s allows 125. Decode applies the same limit, so
  // whatever is written here can be read.
  if (run.path.size() > size_t(millis / 100) + 2) return why = "the run has more poses than its time", std::string();
  int64_t previous = 0;
  for (float s : run.splits) {
    // A split that is not finite becomes -1, below any previous value, and is refused as out of
    // order.
    const int64_t ms = std::isfinite(s) ? std::llround(double(s) * 1000.0) : -1;
    if (ms < previous || ms > millis) return why = "the run's splits are out of order", std::string();
    previous = ms;
  }
  std::vector<Units> units(run.path.size());
  for (size_t k = 0; k < run.path.size(); ++k) {
    const GhostPose& p = run.path[k];
    if (!std::isfinite(p.position.x) || !std::isfinite(p.position.y) || !std::isfinite(p.position.z) ||
        !std::isfinite(p.heading) || !std::isfinite(p.lean))
      return why = "the run holds a number that is not finite", std::string();
    Units& u = units[k];
    u.v[0] = Quantise(p.position.x, kPositionUnits);
    u.v[1] = Quantise(p.position.y, kPositionUnits);
    u.v[2] = Quantise(p.position.z, kPositionUnits);
    for (int c = 0; c < 3; ++c)
      if (u.v[c] < -kMaxPosition || u.v[c] > kMaxPosition) return why = "the run leaves the world", std::string();
    const int64_t h = Quantise(std::fmod(p.heading, 360.0f), float(kHeadingTurn) / 360.0f);
    if (k == 0) {
      // The second remainder brings negative headings into range too: -256 becomes 768. The first
      // heading is written in ten bits and must fit.
      u.v[3] = ((h % kHeadingTurn) + kHeadingTurn) % kHeadingTurn;
    } else {
      // The shorter way round from the pose before.
      int64_t d = (h - units[k - 1].v[3]) % kHeadingTurn;
      // From 1020 to 4 the remainder is -1016, which becomes 8 here, and the heading goes on to
      // 1028. Half a turn or more is taken the other way.
      if (d < 0) d += kHeadingTurn;
      if (d >= kHeadingTurn / 2) d -= kHeadingTurn;
      u.v[3] = units[k - 1].v[3] + d;
    }
    u.v[4] = Quantise(std::fmax(-kLeanLimit, std::fmin(kLeanLimit, p.lean)), 1.0f);
  }
  // Each pose after the first is told as its difference from the straight line through the two
  // before; the Exp-Golomb order of each channel is the one that writes them shortest.
  std::vector<uint64_t> residual(units.size() * kChannels);
  for (size_t k = 1; k < units.size(); ++k)
    for (int c = 0; c < kChannels; ++c) {
      const int64_t before = units[k - 1].v[c];
      // The second pose has one predecessor and is predicted to stay there. Later ones are
      // expected to keep their speed: 100 then 110 predicts 120, and an actual 121 leaves 1,
      // written as 2.
      const int64_t predicted = k >= 2 ? 2 * before - units[k - 2].v[c] : before;
      residual[k * kChannels + size_t(c)] = ZigZag(units[k].v[c] - predicted);
    }
  int order[kChannels] = {};
  for (int c = 0; c < kChannels; ++c) {
    int64_t best = std::numeric_limits<int64_t>::max();
    // Counts the bits for each order from 0 to 7 without writing. The strict comparison keeps the
    // lower order on a tie, and order 0 when there is only one pose.
    for (int o = 0; o <= kMaxOrder; ++o) {
      int64_t bits = 0;
      for (size_t k = 1; k < units.size(); ++k) bits += CodeBits(residual[k * kChannels + size_t(c)], o);
      if (bits < best) best = bits, order[c] = o;
    }
  }
  BitWriter w;
  w.Code(run.splits.size(), 0);
  previous = 0;
  for (float s : run.splits) {
    const int64_t ms = std::llround(double(s) * 1000.0);
    // Only the gap is written: splits at 10.000 and 12.500 seconds become 10000 and 2500.
    w.Code(uint64_t(ms - previous), kSplitOrder);
    previous = ms;
  }
  w.Code(units.size(), 0);
  // The orders go ahead of the poses because Decode needs them to read the first difference.
  for (int c = 0; c < kChannels; ++c) w.Bits(uint64_t(order[c]), 3);
  for (int c = 0; c < 3; ++c) w.Signed(units[0].v[c], kFirstOrder);
  w.Bits(uint64_t(units[0].v[3]), 10);
  w.Signed(units[0].v[4], 0);
  for (size_t k = 1; k < units.size(); ++k)
    for (int c = 0; c < kChannels; ++c) w.Code(residual[k * kChannels + size_t(c)], order[c]);
  // The record version is a whole byte ahead of the bit data, so Decode can check it before
  // reading any codes.
  std::string payload(1, char(BestRun::kVersion));
  payload += w.Finish();

  char head[48];
  // Levels count from 1 in the text and from 0 in the program. The milliseconds are padded to
  // three digits: 83456 becomes 83.456.
  std::snprintf(head, sizeof head, "%.*s%d.%c%d.%lld.%03lld.", int(kPrefix.size()), kPrefix.data(), kFormat, letter,
                level + 1, static_cast<long long>(millis / 1000), static_cast<long long>(millis % 1000));
  // The head's sum seeds the payload's, so altering the level or the time in the readable part
  // fails the check as well.
  const uint32_t sum = stored::Checksum(payload, stored::Checksum(head));
  for (int k = 0; k < 4; ++k) payload += char((sum >> (8 * k)) & 0xff);
  return std::string(head) + Base64Url(payload);
}

// Mode and level are set only at the very end; every refusal clears the run and both numbers
// again. refusal may be null.
bool GhostCode::Decode(std::string_view text, GhostCode& out, std::string& why, Refusal* refusal) {
  out.mode = out.level = 0;
  out.run.Clear();
  auto fail = [&](const codes_text::Line& reason, long long n = 0, long long m = 0) {
    char a[24], b[24], line[160];
    std::snprintf(a, sizeof a, "%lld", n);
    std::snprintf(b, sizeof b, "%lld", m);
    TextCatalog::Compose(line, sizeof line, reason.english, {{"{n}", a}, {"{m}", b}});
    why = line;
    if (refusal) *refusal = {&reason, n, m};
    out.mode = out.level = 0;
    out.run.Clear();
    return false;
  };
  if (text.size() > kMaxChars) return fail(codes_text::why::kTooLong);
  std::string code;
  code.reserve(text.size());
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // Blanks and line breaks are dropped wherever they stand, so a code wrapped over several lines
    // still reads.
    if (u == ' ' || u == '\t' || u == '\n' || u == '\r') continue;
    if (u < 0x21 || u > 0x7e) return fail(codes_text::why::kNotText);
    code += c;
  }
  if (code.empty()) return fail(codes_text::why::kEmpty);
  if (code.compare(0, kPrefix.size(), kPrefix) != 0) return fail(codes_text::why::kNotACode);
  // The fields: format, level, whole seconds, milliseconds, data.
  std::string_view field[5];
  size_t at = kPrefix.size();
  int fields = 0;
  while (fields < 5) {
    // The first four fields end at a dot and the fifth takes all the rest. A dot that is missing
    // ends the loop with fewer than five.
    const size_t dot = fields < 4 ? code.find('.', at) : code.size();
    if (dot == std::string::npos) break;
    field[fields++] = std::string_view(code).substr(at, dot - at);
    at = dot + 1;
  }
  int64_t format = 0;
  if (!ReadNumber(field[0], 3, format)) return fail(codes_text::why::kNotACode);
  // Tested before the number of fields, so a code in another format is named as such even if its
  // layout differs.
  if (format != kFormat) return fail(codes_text::why::kFormat, format, kFormat);
  if (fields < 5) return fail(codes_text::why::kMissing);
  const std::string_view lv = field[1];
  const int mode = lv.empty()                                                   ? 0
                   : lv[0] == ModeLetter(RaceModeNumber(RaceMode::Checkpoints)) ? RaceModeNumber(RaceMode::Checkpoints)
                   : lv[0] == ModeLetter(RaceModeNumber(RaceMode::Racing))      ? RaceModeNumber(RaceMode::Racing)
                                                                                : 0;
  int64_t level = 0;
  if (!mode || !ReadNumber(lv.substr(1), 3, level)) return fail(codes_text::why::kNoLevel);
  if (level < 1 || level > kLevels) return fail(codes_text::why::kLevel, level);
  int64_t seconds = 0, millis = 0;
  if (!ReadNumber(field[2], 5, seconds) || field[3].size() != 3 || field[3][0] < '0' || field[3][0] > '9' ||
      field[3][1] < '0' || field[3][1] > '9' || field[3][2] < '0' || field[3][2] > '9')
    return fail(codes_text::why::kTimeText);
  millis = seconds * 1000 + (field[3][0] - '0') * 100 + (field[3][1] - '0') * 10 + (field[3][2] - '0');
  if (millis <= 0 || millis > int64_t(BestRun::kMaxSeconds) * 1000) return fail(codes_text::why::kTimeRange);
  std::string payload;
  if (const codes_text::Line* bad = FromBase64Url(field[4], payload)) return fail(*bad);
  // The version, at least one byte of bits and the four checksum bytes.
  if (payload.size() < 6) return fail(codes_text::why::kMissing);
  // Everything up to and including the last dot before the data, the same characters Encode
  // summed.
  const std::string_view head(code.data(), code.size() - field[4].size());
  const std::string_view body(payload.data(), payload.size() - 4);
  uint32_t sum = 0;
  for (int k = 0; k < 4; ++k) sum |= uint32_t(uint8_t(payload[payload.size() - 4 + size_t(k)])) << (8 * k);
  if (sum != stored::Checksum(body, stored::Checksum(head))) return fail(codes_text::why::kChecksum);
  const int record = uint8_t(body[0]);
  if (record != BestRun::kVersion) return fail(codes_text::why::kRecord, record, BestRun::kVersion);

  BitReader r{body.substr(1)};
  const float time = static_cast<float>(millis) / 1000.0f;
  const uint64_t splits = r.Code(0);
  // Checked before the reserve, so a wild count cannot ask for memory.
  if (r.ok && splits > BestRun::kMaxSplits) return fail(codes_text::why::kSplits);
  out.run.splits.reserve(size_t(splits));
  int64_t split = 0;
  for (uint64_t k = 0; r.ok && k < splits; ++k) {
    split += int64_t(r.Code(kSplitOrder));
    if (r.ok && split > millis) return fail(codes_text::why::kSplit);
    out.run.splits.push_back(static_cast<float>(split) / 1000.0f);
  }
  const uint64_t samples = r.Code(0);
  // A run records a pose every tenth of a second from "Go" to its finish.
  const uint64_t most = std::min<uint64_t>(BestRun::kMaxSamples, uint64_t(millis / 100) + 2);
  if (r.ok && (samples == 0 || samples > most)) return fail(codes_text::why::kPoses);
  int order[kChannels] = {};
  for (int c = 0; c < kChannels && r.ok; ++c) order[c] = int(r.Bits(3));
  out.run.path.reserve(size_t(r.ok ? samples : 0));
  Units before{}, last{};
  for (uint64_t k = 0; r.ok && k < samples; ++k) {
    Units u{};
    if (k == 0) {
      for (int c = 0; c < 3; ++c) u.v[c] = r.Signed(kFirstOrder);
      u.v[3] = int64_t(r.Bits(10));
      u.v[4] = r.Signed(0);
    } else {
      for (int c = 0; c < kChannels; ++c) {
        // Must match Encode's prediction exactly; a difference would carry into every later pose.
        const int64_t predicted = k >= 2 ? 2 * last.v[c] - before.v[c] : last.v[c];
        u.v[c] = predicted + r.Signed(order[c]);
      }
    }
    if (!r.ok) break;
    for (int c = 0; c < 3; ++c)
      if (u.v[c] < -kMaxPosition || u.v[c] > kMaxPosition) return fail(codes_text::why::kPosition);
    // Each pose is checked before the next is predicted from it, which also keeps those sums
    // within 64 bits.
    if (u.v[3] < -kMaxHeading || u.v[3] > kMaxHeading) return fail(codes_text::why::kHeading);
    if (u.v[4] < -int64_t(kLeanLimit) || u.v[4] > int64_t(kLeanLimit)) return fail(codes_text::why::kLean);
    GhostPose p;
    p.position =
        Vector3(float(u.v[0]) / kPositionUnits, float(u.v[1]) / kPositionUnits, float(u.v[2]) / kPositionUnits);
    // Wraps the running heading back into one turn: 1028 becomes 4, or about 1.4 degrees.
    p.heading = float(((u.v[3] % kHeadingTurn) + kHeadingTurn) % kHeadingTurn) * (360.0f / float(kHeadingTurn));
    p.lean = float(u.v[4]);
    out.run.path.push_back(p);
    before = k == 0 ? u : last;
    last = u;
  }
  if (!r.ok) return fail(*r.why);
  // Only the zero bits that fill the last byte may follow.
  if (r.bit + 8 <= r.bytes.size() * 8 || r.Bits(int(r.bytes.size() * 8 - r.bit)) != 0)
    return fail(codes_text::why::kTrailing);
  // The time comes from the readable head; the bit data holds none.
  out.run.time = time;
  out.mode = mode;
  out.level = int(level) - 1;
  return true;
}

// Null when nothing is pending or it belongs to another level. The pointer leads into the shared
// slot, so its contents change with the next SetPending or ClearPending.
const GhostCode* GhostCode::PendingFor(int mode, int level) {
  return gHasPending && gPending.mode == mode && gPending.level == level ? &gPending : nullptr;
}

void GhostCode::SetPending(const GhostCode& code) {
  gPending = code;
  gHasPending = true;
}

void GhostCode::ClearPending() {
  gHasPending = false;
  gPending.run.Clear();
}

}  // namespace wl
