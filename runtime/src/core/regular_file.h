// Reading a whole file into memory, as the patcher loader and coll do: only a regular file is
// read (a FIFO, a device or a folder would block or never end), and never more than
// kLargestWholeFile bytes, so a huge or growing file gives a message instead of taking all the
// memory. A failed allocation is a refusal too, never the end of the process.
#pragma once

#include <cstddef>
#include <string>

namespace loom::rt {

constexpr size_t kLargestWholeFile = size_t(256) << 20;

// The file's bytes in `text`; false with `why` set ("is not a regular file", "is larger than
// 256 MB", ...) when it cannot be read, leaving `text` empty.
bool read_regular_file(const std::string &name, std::string &text, std::string &why);

}  // namespace loom::rt
