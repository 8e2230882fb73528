// The sound file a render writes. It is written to a temporary file in the output's folder and
// renamed over the output only when the render has succeeded, so a failed render (a full disk,
// a refused output) or one stopped by SIGINT, SIGTERM or SIGHUP leaves whatever was at the
// output before untouched, and no half-written file behind.
#pragma once

#include <sndfile.h>

#include <string>

namespace loom::tool {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // discards the temporary file unless it was committed
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  // Makes the temporary file beside `output` and opens it for sound of `info`; false (with
  // *why) when it cannot. From here until commit() or discard() the signals above remove it.
  bool open(const std::string &output, SF_INFO &info, std::string &why);
  SNDFILE *sound() const { return sound_; }
  // Closes the sound and renames it over the output; false (with *why, and the temporary
  // file removed) when closing or renaming fails.
  bool commit(std::string &why);
  void discard();

 private:
  std::string output_, temp_;
  SNDFILE *sound_ = nullptr;
};

}  // namespace loom::tool
