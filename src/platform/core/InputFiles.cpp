// Regular files with a size cap, and bounded JSON.
#include "platform/core/InputFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace wl {

namespace {

// "64 MiB", "64 KiB", "100 bytes": the largest unit that states the limit exactly.
std::string TooLarge(const std::string& path, size_t maxBytes) {
  // A limit is named in MiB only when it divides evenly: 67108864 gives "64 MiB", 1572864 gives
  // "1536 KiB", and 1500 divides by neither unit and stays "1500 bytes".
  const std::string size = maxBytes % (size_t{1} << 20) == 0 ? std::to_string(maxBytes >> 20) + " MiB"
                           : maxBytes % 1024 == 0            ? std::to_string(maxBytes >> 10) + " KiB"
                                                             : std::to_string(maxBytes) + " bytes";
  return path + ": larger than the " + size + " an input file may hold";
}

}  // namespace

// The answer holds only for the moment of the call, as the path may name another file later.
// ReadInputFile therefore repeats these checks on the descriptor it has opened.
bool CheckInputFile(const std::string& path, std::string& error, size_t maxBytes) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return error = path + ": cannot be read (" + std::strerror(errno) + ")", false;
  if (!S_ISREG(st.st_mode)) return error = path + ": not a regular file", false;
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) return error = TooLarge(path, maxBytes), false;
  return true;
}

// Type and size are checked with fstat on the open descriptor, so they describe the very file
// being read. The size is only a first guess: the loop below copes with a file that shrinks or
// grows meanwhile. On failure out is left empty.
bool ReadInputFile(const std::string& path, std::string& out, std::string& error, size_t maxBytes) {
  out.clear();
  // Non-blocking, so that opening a FIFO returns at once; the type check below then refuses it.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return error = path + ": cannot be read (" + std::strerror(errno) + ")", false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return error = path + ": not a regular file", false;
  }
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    ::close(fd);
    return error = TooLarge(path, maxBytes), false;
  }
  out.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (true) {
    // A full buffer does not prove the end of the file, only a read returning 0 does. A 10-byte
    // file fills its buffer, gets room for 4096 more, reads 0 and is trimmed back to 10.
    if (got == out.size()) {
      // The file may have grown since fstat: one more byte tells.
      if (out.size() >= maxBytes) {
        char extra;
        ssize_t n = ::read(fd, &extra, 1);
        if (n > 0) {
          ::close(fd);
          out.clear();
          return error = TooLarge(path, maxBytes), false;
        }
        break;
      }
      // The cap bounds the buffer as well, so the last step may be shorter than 4096 bytes.
      out.resize(std::min(maxBytes, out.size() + 4096));
    }
    ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    // A signal interrupted the read before any byte was transferred, so the same read is repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first, because close may overwrite errno before the message is built.
      int e = errno;
      ::close(fd);
      out.clear();
      return error = path + ": cannot be read (" + std::strerror(e) + ")", false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  out.resize(got);
  return true;
}

namespace {

// Line and column (from 1) of a byte offset.
std::string Where(std::string_view text, size_t at) {
  size_t line = 1, col = 1;
  for (size_t i = 0; i < at && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

}  // namespace

// The parser takes a NUL byte for the end of the text and would quietly drop what follows it.
bool FindStrayNul(std::string_view text, size_t& at) {
  // The byte after a backslash is skipped, so \" does not end the string. A NUL inside a string is
  // not reported here: the parser itself rejects raw control characters there.
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '\0') {
      return at = i, true;
    }
  }
  return false;
}

namespace {

// Finds where the nesting first goes past maxDepth, without parsing: strings are skipped.
bool TooDeep(std::string_view text, int maxDepth, size_t& at) {
  // With maxDepth 2, "[[[" is refused at offset 2. Brackets are not matched by kind, and a surplus
  // closer merely lowers the count; judging such text is left to the parser.
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return at = i, true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// Both scans run before the library sees the text. The assignment to out happens only once parsing
// has succeeded, so a failure leaves its former value in place.
template <class J>
bool Parse(std::string_view text, J& out, std::string& error, int maxDepth) {
  size_t at = 0;
  if (TooDeep(text, maxDepth, at))
    return error = "nested deeper than " + std::to_string(maxDepth) + " levels at " + Where(text, at), false;
  if (FindStrayNul(text, at)) return error = "not valid JSON at " + Where(text, at) + ": a NUL byte", false;
  try {
    out = J::parse(text.begin(), text.end());
    return true;
  } catch (const nlohmann::json::parse_error& e) {
    // The library's text reads "[json.exception.parse_error.101] parse error at line 1, column 2:
    // syntax error ..."; keep the position and the reason.
    std::string m = e.what();
    size_t p = m.find(" at line ");
    size_t colon = p == std::string::npos ? std::string::npos : m.find(": ", p);
    if (colon != std::string::npos)
      error = "not valid JSON at " + m.substr(p + 4, colon - p - 4) + ": " + m.substr(colon + 2);
    else
      error = "not valid JSON at " + Where(text, e.byte > 0 ? e.byte - 1 : 0);
    return false;
  } catch (const nlohmann::json::exception& e) {
    // Reached by errors other than syntax, such as a number too large for a double; these carry no
    // position.
    error = std::string("not valid JSON: ") + e.what();
    return false;
  }
}

}  // namespace

bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error, int maxDepth) {
  return Parse(text, out, error, maxDepth);
}
bool ParseJson(std::string_view text, nlohmann::ordered_json& out, std::string& error, int maxDepth) {
  return Parse(text, out, error, maxDepth);
}

namespace {

// Length of the well-formed UTF-8 character at text[i] that is no C1 control, else 0.
size_t PrintableUtf8(std::string_view text, size_t i) {
  // Past the end this yields 0, which is no continuation byte, so a character cut off by the end
  // of the text fails the cont tests.
  const auto b = [&](size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u; };
  const unsigned c = b(0);
  const auto cont = [&](size_t k) { return (b(k) & 0xC0u) == 0x80u; };
  // Lead bytes C0 and C1 could only begin overlong forms. C2 80 to C2 9F are the C1 controls, so
  // C2 85 returns 0 while C2 A9 returns 2.
  if (c >= 0xC2 && c <= 0xDF) return cont(1) && !(c == 0xC2 && b(1) < 0xA0) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) > 0x9F)) return 0;  // overlong, surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    // F0 followed by less than 90 is overlong; F4 followed by more than 8F lies beyond U+10FFFF.
    if ((c == 0xF0 && b(1) < 0x90) || (c == 0xF4 && b(1) > 0x8F)) return 0;
    return 4;
  }
  return 0;
}

}  // namespace

std::string ShownValue(std::string_view value, size_t maxBytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(std::min(value.size(), maxBytes) + 16);
  size_t i = 0;
  while (i < value.size()) {
    const unsigned char c = static_cast<unsigned char>(value[i]);
    size_t len = 1;
    // The longest piece is four characters, and the fifth byte stays zero to end it. A NUL in the
    // value becomes \x00, so it cannot cut a piece short.
    char piece[5] = {};
    if (c == '\n' || c == '\r' || c == '\t' || c == '\\') {
      piece[0] = '\\';
      piece[1] = c == '\n' ? 'n' : c == '\r' ? 'r' : c == '\t' ? 't' : '\\';
    } else if (c >= 0x20 && c < 0x7F) {
      piece[0] = static_cast<char>(c);
    } else if (c >= 0x80 && (len = PrintableUtf8(value, i)) > 0) {
      value.copy(piece, len, i);
    } else {
      // A failed PrintableUtf8 has set len to 0; without this reset the loop would never advance.
      // Only the one bad byte is escaped, and decoding resumes at the next.
      len = 1;
      piece[0] = '\\';
      piece[1] = 'x';
      piece[2] = kHex[c >> 4];
      piece[3] = kHex[c & 15];
    }
    const std::string_view shown(piece);
    // The limit counts the escaped text, without the closing note. With maxBytes 5, "ab" plus an
    // escape byte would need 2 + 4 = 6, so the result is "ab... (3 bytes)".
    if (out.size() + shown.size() > maxBytes) break;
    out += shown;
    i += len;
  }
  if (i < value.size()) out += "... (" + std::to_string(value.size()) + " bytes)";
  return out;
}

}  // namespace wl
