// Sound files the tool writes: the container chosen by the file's extension, the sample format
// by name, and a writer that also reads to standard output ("-").
#pragma once

#include <sndfile.h>

#include <string>

#include "output_file.h"
#include <vector>

namespace loom::tool {

// The --format names: "float", "pcm16", "pcm24", "pcm32".
const std::vector<std::string> &sample_format_names();

// The libsndfile format for writing `output` ("-": WAV on standard output) with the sample
// format named (empty: the container's own default). False, with the reason, for an extension
// that names no container Loom writes, or a sample format the container cannot hold.
bool choose_sound_format(const std::string &output, const std::string &sampleFormat, int &format,
                         std::string &why);

// Writes frames of interleaved floats. A writer that is not finished takes its file away with
// it, so that a failed render leaves nothing to pass for one.
class SoundWriter {
 public:
  SoundWriter() = default;
  ~SoundWriter();
  SoundWriter(const SoundWriter &) = delete;
  SoundWriter &operator=(const SoundWriter &) = delete;

  bool open(const std::string &output, int format, int channels, int sampleRate, std::string &why);
  bool write(const float *frames, long count, std::string &why);
  bool finish(std::string &why);
  // Whether every sample written so far was 0.
  bool silent() const { return silent_; }

 private:
  void discard();
  std::string output_;
  OutputFile outputFile_;  // a named output, written beside it and renamed on success
  SNDFILE *file_ = nullptr;
  int channels_ = 0;
  int stdoutCopy_ = -1;  // for "-": the unnamed temporary file the sound is written to first
  bool silent_ = true;
};

}  // namespace loom::tool
