// Reading what a person, a modded assets folder or a download supplies: regular files only, with a
// size cap (a FIFO or /dev/zero named as an asset must neither hang nor fill memory), and JSON
// with a nesting limit and the position of the first error.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace wl {

// No asset, script or settings file of the game comes near this.
constexpr size_t kMaxInputFileBytes = size_t{64} << 20;
// Far deeper than any file the game ships (scenes reach about 20 levels), shallow enough that
// everything walking a parsed document recursively stays well inside the stack.
constexpr int kMaxJsonDepth = 128;

// Reads a whole regular file of at most maxBytes. False with "PATH: why" in error otherwise.
bool ReadInputFile(const std::string& path, std::string& out, std::string& error, size_t maxBytes = kMaxInputFileBytes);

// The same checks without reading: the file exists and is a regular file of at most maxBytes.
bool CheckInputFile(const std::string& path, std::string& error, size_t maxBytes = kMaxInputFileBytes);

// Parses JSON text nested at most maxDepth arrays and objects deep. False with the reason and its
// line and column in error ("not valid JSON at line 3, column 7: ..."); the caller puts the file
// name in front.
bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error, int maxDepth = kMaxJsonDepth);
bool ParseJson(std::string_view text, nlohmann::ordered_json& out, std::string& error, int maxDepth = kMaxJsonDepth);

// A NUL byte outside a string (at its offset): the parser would end the text there and take what
// came before as the whole document. ParseJson refuses such text; other readers check with this.
bool FindStrayNul(std::string_view text, size_t& at);

// A value from a file, a setting or the command line as it may be echoed in a message: control
// bytes (terminal escapes included) and bytes that are not UTF-8 shown as \xNN (\n, \r, \t and
// \\ by name), and anything past maxBytes cut, whole characters only, with "... (N bytes)".
std::string ShownValue(std::string_view value, size_t maxBytes = 64);

}  // namespace wl
