// The store's files on disk: flushing, moving a damaged file aside, and the data folder's lock.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/core/Application.h"
#include "platform/prefs/internal/PrefsStore.h"

namespace wl::prefs_detail {

bool SyncPath(const fs::path& p, bool directory) {
  int fd = ::open(p.c_str(), (directory ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

void RemoveWithSidecars(const fs::path& p) {
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(p.string() + suffix, ec);
}

std::string LocalStamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Renames a damaged file (and its WAL and shared-memory files, which belong to it) to a name
// with the time in it. Returns the new path, or empty when it could not be moved.
fs::path MoveAside(const fs::path& p, const std::string& prefix, std::string& error) {
  std::string base = (p.parent_path() / (prefix + LocalStamp())).string();
  fs::path target = base;
  std::error_code ec;
  for (int n = 2; fs::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
  fs::rename(p, target, ec);
  if (ec) {
    error = ec.message();
    return {};
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    fs::path side = p.string() + suffix;
    if (fs::exists(side, ec)) fs::rename(side, target.string() + suffix, ec);
  }
  SyncPath(p.parent_path(), true);
  return target;
}

std::string PercentEncodePath(const std::string& p) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : p) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

namespace {

std::string InUse(const fs::path& dir) {
  return "another copy of the game is already running on the data folder " + dir.string() +
         "; close it first (two copies would overwrite each other's saved progress)";
}

}  // namespace

// The folder itself is locked as well as the lock file: removing or replacing prefs.lock while a
// game runs must not let a second one in. (The lock file stays for copies that only know it.)
bool TakeLock(const fs::path& dir, std::string& error) {
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0 && ::flock(dfd, LOCK_EX | LOCK_NB) != 0) {
    int e = errno;
    ::close(dfd);
    error = e == EWOULDBLOCK ? InUse(dir) : "cannot lock the data folder " + dir.string() + ": " + std::strerror(e);
    return false;
  }
  fs::path p = dir / Prefs::kLockName;
  int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (dfd < 0)
      Debug::LogWarning("prefs: cannot create the lock file " + p.string() + " (" + std::strerror(errno) +
                        "); another copy of the game could use this data folder at the same time");
    S().dirLockFd = dfd;
    return true;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int e = errno;
    ::close(fd);
    if (dfd >= 0) ::close(dfd);
    error = e == EWOULDBLOCK ? InUse(dir) : "cannot lock the data folder " + dir.string() + ": " + std::strerror(e);
    return false;
  }
  S().lockFd = fd;
  S().dirLockFd = dfd;
  return true;
}

}  // namespace wl::prefs_detail
