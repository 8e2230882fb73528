// Sound files the tool writes. libsndfile cannot write WAV to a pipe (the header is filled in
// at the end), so "-" is written to an unnamed temporary file and copied out when finished.
#include "sound_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace loom::tool {
namespace {

// major is the container half of a libsndfile format; choose_sound_format combines it with a
// sample subtype by a bitwise or.
struct Container {
  const char *extension;
  int major;
  int defaultSample;  // what an unnamed --format gives
};

// Extensions are in lower case because the output's own is lowered before the comparison. The
// error message that lists the kinds is built from this table as well.
constexpr Container kContainers[] = {
    {".wav", SF_FORMAT_WAV, SF_FORMAT_FLOAT},   {".aif", SF_FORMAT_AIFF, SF_FORMAT_FLOAT},
    {".aiff", SF_FORMAT_AIFF, SF_FORMAT_FLOAT}, {".flac", SF_FORMAT_FLAC, SF_FORMAT_PCM_24},
    {".ogg", SF_FORMAT_OGG, SF_FORMAT_VORBIS},  {".caf", SF_FORMAT_CAF, SF_FORMAT_FLOAT},
    {".w64", SF_FORMAT_W64, SF_FORMAT_FLOAT},   {".au", SF_FORMAT_AU, SF_FORMAT_FLOAT},
};

struct SampleFormat {
  const char *name;
  int subtype;
};

constexpr SampleFormat kSampleFormats[] = {{"float", SF_FORMAT_FLOAT},
                                           {"pcm16", SF_FORMAT_PCM_16},
                                           {"pcm24", SF_FORMAT_PCM_24},
                                           {"pcm32", SF_FORMAT_PCM_32}};

std::string lower(std::string text) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 are where char is signed.
  for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string extension_list() {
  std::string list;
  for (const Container &c : kContainers) list += (list.empty() ? "" : " ") + std::string(c.extension);
  return list;
}

}  // namespace

const std::vector<std::string> &sample_format_names() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. The names come from the table that choose_sound_format searches, so the option check
  // and the lookup agree.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const SampleFormat &f : kSampleFormats) v.push_back(f.name);
    return v;
  }();
  return names;
}

bool choose_sound_format(const std::string &output, const std::string &sampleFormat, int &format,
                         std::string &why) {
  // Only the last extension counts and case does not: Take.WAV gives ".wav". A name without an
  // extension gives an empty text, which matches no container.
  std::string extension = output == "-" ? ".wav" : lower(std::filesystem::path(output).extension().string());
  const Container *container = nullptr;
  for (const Container &c : kContainers)
    if (extension == c.extension) container = &c;
  if (!container) {
    why = "cannot tell what sound file " + output + " should be; its name must end in one of " +
          extension_list() + " (or use -o - for WAV on standard output)";
    return false;
  }
  int subtype = container->defaultSample;
  if (!sampleFormat.empty()) {
    // 0 stands for a name that is not in the table and is refused below, before libsndfile is
    // asked.
    subtype = 0;
    for (const SampleFormat &f : kSampleFormats)
      if (sampleFormat == f.name) subtype = f.subtype;
  }
  // Rate and channel count are filled in only because sf_format_check looks at a whole SF_INFO;
  // the real ones are given to open. For example .flac with float is refused here, while .flac
  // with no --format becomes 24-bit PCM.
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = container->major | subtype;
  if (subtype == 0 || !sf_format_check(&info)) {
    why = "a sound file ending in " + extension + " cannot hold " + sampleFormat + " samples" +
          (container->defaultSample == SF_FORMAT_VORBIS ? " (it is always compressed; leave --format out)"
                                                        : "");
    return false;
  }
  format = info.format;
  return true;
}

// A writer that goes away before finish, as when a render fails, drops its unfinished sound.
SoundWriter::~SoundWriter() { discard(); }

bool SoundWriter::open(const std::string &output, int format, int channels, int sampleRate,
                       std::string &why) {
  channels_ = channels;
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = format;
  if (output == "-") {
    std::string folder = std::filesystem::temp_directory_path().string();
    std::string pattern = folder + "/loom-XXXXXX";
    // mkstemp writes the name it chose over the X's in pattern, so pattern must be writable, and
    // the unlink below uses the changed name.
    stdoutCopy_ = mkstemp(pattern.data());
    if (stdoutCopy_ < 0) {
      why = "cannot make a temporary file in " + folder + ": " + std::strerror(errno);
      return false;
    }
    unlink(pattern.c_str());  // unnamed: nothing is left behind, whatever happens
    // SF_FALSE leaves the descriptor open after sf_close; finish still has to read the sound back
    // through it.
    file_ = sf_open_fd(stdoutCopy_, SFM_WRITE, &info, SF_FALSE);
  } else {
    // Written beside the output and renamed over it on success (OutputFile), so a failed or
    // stopped render leaves what was there before.
    if (!outputFile_.open(output, info, why)) return false;
    file_ = outputFile_.sound();
  }
  if (!file_) {
    why = "cannot write " + (output == "-" ? std::string("standard output") : output) + ": " +
          sf_strerror(nullptr);
    discard();
    return false;
  }
  output_ = output;                                       // from here on the file is ours to take away
  sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);  // integer formats clip rather than wrap
  return true;
}

bool SoundWriter::write(const float *frames, long count, std::string &why) {
  // count is in frames, so count * channels_ samples are examined. The scan stops at the first
  // sample that is not 0, and later blocks are then not scanned.
  for (long i = 0; silent_ && i < count * channels_; ++i) silent_ = frames[i] == 0.0f;
  if (sf_writef_float(file_, frames, count) == count) return true;
  why = "writing " + output_ + " failed: " + sf_strerror(file_);
  return false;
}

bool SoundWriter::finish(std::string &why) {
  if (stdoutCopy_ < 0) {
    // The pointer was borrowed from outputFile_, so it is dropped here and not closed.
    file_ = nullptr;  // the output file closes it
    const bool committed = outputFile_.commit(why);
    output_.clear();
    return committed;
  }
  // Closing completes the header, so it must come before the copy. file_ is cleared at once so
  // that discard does not close it a second time.
  int closed = sf_close(file_);
  file_ = nullptr;
  if (closed != 0) {
    why = "closing " + output_ + " failed: " + sf_error_number(closed);
    discard();
    return false;
  }
  bool copied = lseek(stdoutCopy_, 0, SEEK_SET) == 0;
  char buffer[1 << 16];
  // A read of 0 is the end of the file and leaves copied true; a failed read makes it false at the
  // bottom of the loop. A call interrupted by a signal is tried again.
  for (ssize_t n; copied && (n = read(stdoutCopy_, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    for (ssize_t done = 0; copied && n > 0 && done < n;) {
      // A pipe may take part of the buffer: if 4096 of 65536 bytes go out, the next pass starts at
      // done = 4096 with 61440 left. The :: is needed because the member write hides the system
      // call.
      ssize_t w = ::write(STDOUT_FILENO, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      copied = w > 0;
      done += w > 0 ? w : 0;
    }
    copied = copied && n > 0;
  }
  // The message is made before close, which could change errno.
  if (!copied) why = std::string("copying the sound to standard output failed: ") + std::strerror(errno);
  close(stdoutCopy_);
  stdoutCopy_ = -1;
  output_.clear();
  return copied;
}

void SoundWriter::discard() {
  // stdoutCopy_ tells which of the two routes is open. On the standard output route file_ may
  // already be null, after a failed open or close, while the descriptor still has to be closed.
  if (stdoutCopy_ >= 0) {
    if (file_) sf_close(file_);
    close(stdoutCopy_);
    stdoutCopy_ = -1;
  } else {
    outputFile_.discard();  // closes the sound and removes the temporary file
  }
  file_ = nullptr;
  output_.clear();
}

}  // namespace loom::tool
