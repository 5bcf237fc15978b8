// Files the game keeps for itself in its data folder (downloaded catalogues and icons). A write
// goes to a temporary file in the same folder, is flushed to disk and renamed over the old file,
// so a crash or a full disk leaves the old file or the new one, never part of one.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace wl {

class CacheFile {
 public:
  static bool Exists(const std::string& path);
  // Reads the whole file; refuses one larger than maxBytes.
  static bool Read(const std::string& path, size_t maxBytes, std::string& out, std::string& error);
  static bool Write(const std::string& path, std::string_view bytes, std::string& error);
  // Removes the file; a file that is not there is not an error.
  static bool Remove(const std::string& path, std::string& error);
  // Renames a damaged file to "<path>.damaged-YYYYMMDD-HHMMSS" (a counter added when that name is
  // taken) and returns the new path; empty with the error when it cannot.
  static std::string MoveAside(const std::string& path, std::string& error);

  // Tests only: called after the new bytes are flushed and before the rename.
  static std::function<void(const std::string& tempPath)>& BeforeRenameHook();
};

}  // namespace wl
