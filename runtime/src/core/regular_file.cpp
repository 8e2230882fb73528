#include "core/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "loom/system.h"

namespace loom::rt {

bool read_regular_file(const std::string &name, std::string &text, std::string &why) {
  text.clear();
  const int fd = loom_open_regular_file(name.c_str());
  if (fd < 0) {
    why = "cannot be opened, or is not a regular file";
    return false;
  }
  struct stat st;
  bool ok = fstat(fd, &st) == 0;
  why = ok ? "" : "cannot be read";
  if (ok && static_cast<unsigned long long>(st.st_size) > kLargestWholeFile) {
    why = "is larger than 256 MB";
    ok = false;
  }
  try {
    if (ok) text.reserve(static_cast<size_t>(st.st_size));
    char chunk[65536];
    while (ok) {
      ssize_t got = read(fd, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        if (got < 0) why = "cannot be read";
        ok = got == 0;
        break;
      }
      // The file may grow while it is read: the cap holds for what is read, not what was stat'ed.
      if (text.size() + static_cast<size_t>(got) > kLargestWholeFile) {
        why = "is larger than 256 MB";
        ok = false;
        break;
      }
      text.append(chunk, static_cast<size_t>(got));
    }
  } catch (const std::bad_alloc &) {
    why = "is too large for the memory left";
    ok = false;
  }
  close(fd);
  if (!ok) std::string().swap(text);
  return ok;
}

namespace {

// The file a write to `name` replaces: `name` itself, or the file its links end at. False (with
// `why`) for a folder, a FIFO or a device, which a file must not replace, and for a link to
// nothing, which would otherwise be replaced by a file and lost.
bool write_target(const std::string &name, std::string &target, struct stat &st, bool &exists,
                  std::string &why) {
  target = name;
  if (lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (!realpath(name.c_str(), resolved)) {
      why = errno == ENOENT ? "it is a link to nothing" : std::strerror(errno);
      return false;
    }
    target = resolved;
  }
  exists = stat(target.c_str(), &st) == 0;
  if (!exists || S_ISREG(st.st_mode)) return true;
  why = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
  return false;
}

// A new file in `folder` under a name no file had; its name in `temp`. O_EXCL makes the file
// afresh, never opening a link or a file that is already there.
int create_beside(const std::string &folder, std::string &temp) {
  static std::atomic<unsigned> made{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = folder + "/.loom-" + std::to_string(getpid()) + "-" + std::to_string(made++) + ".writing";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool write_all(int fd, const std::string &text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t put = write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put == 0) errno = EIO;  // no progress and no reason given
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

}  // namespace

bool write_whole_file(const std::string &name, const std::string &text, std::string &why) {
  std::string target, temp;
  struct stat st;
  bool exists = false;
  if (!write_target(name, target, st, exists, why)) return false;
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  const int fd = create_beside(folder, temp);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  // A file system that cannot flush a file (EINVAL) still gets the file.
  bool ok = (!exists || fchmod(fd, st.st_mode & 07777) == 0) && write_all(fd, text) &&
            (fsync(fd) == 0 || errno == EINVAL);
  int failure = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  if (ok && std::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    failure = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    why = std::strerror(failure);
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

}  // namespace loom::rt
