#include "core/regular_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace loom::rt
