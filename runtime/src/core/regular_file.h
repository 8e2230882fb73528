// Whole files, as the patcher loader and coll read them and coll writes them. Reading: only a
// regular file is read (a FIFO, a device or a folder would block or never end), and never more
// than kLargestWholeFile bytes, so a huge or growing file gives a message instead of taking all
// the memory; a failed allocation is a refusal too, never the end of the process. Writing: the
// old file stays whole until the new one is complete on the disk.
#pragma once

#include <cstddef>
#include <string>

namespace loom::rt {

constexpr size_t kLargestWholeFile = size_t(256) << 20;

// The file's bytes in `text`; false with `why` set ("is not a regular file", "is larger than
// 256 MB", ...) when it cannot be read, leaving `text` empty.
bool read_regular_file(const std::string &name, std::string &text, std::string &why);

// Replaces the file `name` with `text`: written to a new file beside it (made afresh, so no link
// or file already there is followed or overwritten), flushed to the disk, then renamed over it,
// so a failed or interrupted write leaves the old file as it was. A link is followed and the
// file it names replaced, the link staying; a file replaced keeps its permissions. False with
// `why` set ("it is a folder", "No space left on device", ...) when nothing was written.
bool write_whole_file(const std::string &name, const std::string &text, std::string &why);

}  // namespace loom::rt
