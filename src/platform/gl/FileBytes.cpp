/*
 * Replaces a file by writing a complete copy beside it and renaming that over the target; each
 * failure after the copy is created removes it again.
 */
#include "platform/gl/FileBytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace engine::gl {

bool WriteFileReplacing(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                        std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::error_code ec;
  // The result in `ec` goes unchecked: if the directory is still missing, the open below fails and
  // reports it.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  // Two processes, or two threads of one, never share an aside name.
  static std::atomic<unsigned> calls{0};
  std::filesystem::path aside = path;
  // For example "a.bin" becomes "a.bin.tmp123-0", in the same directory, because `rename` can't
  // cross file systems.
  aside += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(calls.fetch_add(1));
  const int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return fail("cannot create " + aside.string() + ": " + std::strerror(errno));
  size_t done = 0;
  int writeError = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A zero return sets no `errno`, so a reason is supplied.
      writeError = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // `close` can report a delayed write error; an earlier error takes precedence.
  if (::close(fd) != 0 && writeError == 0) writeError = errno;
  if (writeError != 0) {
    ::unlink(aside.c_str());
    return fail("cannot write " + aside.string() + ": " + std::strerror(writeError));
  }
  if (::rename(aside.c_str(), path.c_str()) != 0) {
    // Saved first, since `unlink` may overwrite `errno`.
    const int renameError = errno;
    ::unlink(aside.c_str());
    return fail("cannot replace " + path.string() + ": " + std::strerror(renameError));
  }
  return true;
}

}  // namespace engine::gl
