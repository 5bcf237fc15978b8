/*
 * Reads, replaces, deletes and sets aside whole files, reporting failure through the return value
 * and a text in error. A write clears leftover parts, fills a new temporary file beside the
 * target, flushes it and renames it into place, then flushes the folder. Calls share nothing but
 * the test hook. Two writes to the same path must not overlap, since each begins by deleting the
 * other's temporary file.
 */
#include "platform/net/CacheFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace wl {

namespace fs = std::filesystem;

namespace {

// Reads errno, so it has to run before any close or unlink, which may overwrite it.
std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Temporary files are "<name>.part-XXXXXX"; one left by a crash is removed by the next write.
void RemoveStaleParts(const fs::path& target) {
  std::error_code ec;
  const std::string prefix = target.filename().string() + ".part-";
  for (fs::directory_iterator it(target.parent_path().empty() ? fs::path(".") : target.parent_path(), ec), end;
       !ec && it != end; it.increment(ec)) {
    const std::string n = it->path().filename().string();
    // mkstemp puts six characters in place of the X's, so only the prefix plus exactly six more
    // matches. A failed removal does not end the loop, because the increment sets ec anew.
    if (n.size() == prefix.size() + 6 && n.compare(0, prefix.size(), prefix) == 0) fs::remove(it->path(), ec);
  }
}

bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may take fewer bytes than asked, so the next one goes on from done. A zero result
    // counts as failure, which keeps the loop from spinning.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::function<void(const std::string&)>& CacheFile::BeforeRenameHook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

bool CacheFile::Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool CacheFile::Read(const std::string& path, size_t maxBytes, std::string& out, std::string& error) {
  out.clear();
  // Without blocking: a FIFO or a device named like a cache file must not stall the game.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return error = Errno("cannot open"), false;
  struct stat st {};
  // Asked of the open descriptor, so type and size belong to the very file being read even if the
  // path is renamed meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return error = "not a regular file", false;
  }
  if (static_cast<size_t>(st.st_size) > maxBytes) {
    ::close(fd);
    return error = "larger than " + std::to_string(maxBytes / 1024) + " KiB", false;
  }
  out.resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero here means the file shrank after its size was taken; done then falls short and the read
    // is refused.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  if (done != out.size()) {
    out.clear();
    return error = "read cut short", false;
  }
  return true;
}

bool CacheFile::Write(const std::string& path, std::string_view bytes, std::string& error) {
  const fs::path target(path);
  const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  RemoveStaleParts(target);
  std::string temp = path + ".part-XXXXXX";
  // mkstemp writes the chosen name back into temp, which the later unlink and rename use. It
  // creates the file for the owner alone, hence the fchmod.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return error = Errno("cannot create a temporary file"), false;
  const auto fail = [&](const char* what) {
    error = Errno(what);
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  };
  if (::fchmod(fd, 0644) != 0) return fail("cannot set permissions");
  if (!WriteAll(fd, bytes)) return fail("cannot write");
  if (::fsync(fd) != 0) return fail("cannot flush to disk");
  if (::close(fd) != 0) {
    error = Errno("cannot close");
    ::unlink(temp.c_str());
    return false;
  }
  if (auto& hook = BeforeRenameHook()) hook(temp);
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    error = Errno("cannot rename into place");
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself is durable only once the folder is flushed too.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failure to flush the folder is not reported, because the new file is already in place.
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool CacheFile::Remove(const std::string& path, std::string& error) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return error = Errno("cannot remove"), false;
  return true;
}

std::string CacheFile::MoveAside(const std::string& path, std::string& error) {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string base = path + ".damaged-" + stamp, name = base;
  // Two files set aside within one second share a stamp, so the second gets "-1" and the third
  // "-2".
  for (int n = 1; fs::exists(name) && n < 1000; ++n) name = base + "-" + std::to_string(n);
  if (::rename(path.c_str(), name.c_str()) != 0) {
    error = Errno("cannot move aside");
    return {};
  }
  return name;
}

}  // namespace wl
