// `loom render PATCH`: loads the patch, compiles its chain and writes what reaches dac~ to a
// sound file, vector by vector, with adc~ fed from --in.
#include "render.h"

#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "options.h"
#include "output_file.h"
#include "session.h"

namespace loom::tool {
namespace {

struct RenderOptions {
  std::string patch;
  double seconds = 10;
  long sampleRate = 44100;
  long vectorSize = 64;
  std::string output = "out.wav";
  int format = SF_FORMAT_FLOAT;
  std::string input;
  CommonOptions common;
};

bool read_options(const std::vector<std::string> &args, RenderOptions &o, std::string &why) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string &arg = args[i];
    if (take_common_option(args, i, o.common, &why)) continue;
    if (!why.empty()) return false;
    bool valued = arg == "--seconds" || arg == "--sr" || arg == "--vs" || arg == "-o" || arg == "--format" ||
                  arg == "--in";
    if (valued && i + 1 >= args.size()) {
      why = arg + " needs a value";
      return false;
    }
    if (arg == "--seconds") {
      if (!parse_double(args[++i], o.seconds) || o.seconds < 0 || o.seconds > 86400) {
        why = "--seconds takes a number of seconds from 0 to 86400";
        return false;
      }
    } else if (arg == "--sr") {
      if (!parse_long(args[++i], o.sampleRate) || o.sampleRate < 1 || o.sampleRate > 768000) {
        why = "--sr takes a sample rate from 1 to 768000";
        return false;
      }
    } else if (arg == "--vs") {
      if (!parse_long(args[++i], o.vectorSize) || o.vectorSize < 1 || o.vectorSize > 8192) {
        why = "--vs takes a vector size from 1 to 8192";
        return false;
      }
    } else if (arg == "-o") {
      o.output = args[++i];
    } else if (arg == "--format") {
      const std::string &f = args[++i];
      if (f == "float")
        o.format = SF_FORMAT_FLOAT;
      else if (f == "pcm24")
        o.format = SF_FORMAT_PCM_24;
      else if (f == "pcm16")
        o.format = SF_FORMAT_PCM_16;
      else {
        why = "--format takes float, pcm24 or pcm16";
        return false;
      }
    } else if (arg == "--in") {
      o.input = args[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      why = "unknown option " + arg;
      return false;
    } else if (o.patch.empty()) {
      o.patch = arg;
    } else {
      why = "more than one patch given";
      return false;
    }
  }
  if (o.patch.empty()) why = "no patch given";
  return why.empty();
}

// The log goes to standard error; the progress bar, when it shows, is cleared first.
class Progress {
 public:
  explicit Progress(long long total) : total_(total), shown_(isatty(STDERR_FILENO)), start_(Clock::now()) {}
  void clear() {
    if (drawn_) std::cerr << "\r\033[K" << std::flush;
    drawn_ = false;
  }
  // Shown only once a render has taken longer than a moment.
  void update(long long done) {
    if (!shown_) return;
    auto now = Clock::now();
    if (now - start_ < std::chrono::milliseconds(500) || now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    int width = 40, filled = static_cast<int>(width * done / std::max(1LL, total_));
    std::cerr << "\rrendering [" << std::string(filled, '#') << std::string(width - filled, ' ') << "] "
              << (100 * done / std::max(1LL, total_)) << "%" << std::flush;
    drawn_ = true;
  }

 private:
  using Clock = std::chrono::steady_clock;
  long long total_;
  bool shown_, drawn_ = false;
  Clock::time_point start_, last_{};
};

// adc~ channels read from the --in file, one vector at a time; silence after its end.
class Input {
 public:
  ~Input() {
    if (file_) sf_close(file_);
  }
  bool open(const std::string &name, long sampleRate, std::string &why) {
    SF_INFO info{};
    file_ = sf_open(name.c_str(), SFM_READ, &info);
    if (!file_) {
      why = "cannot read " + name + ": " + sf_strerror(nullptr);
      return false;
    }
    channels_ = info.channels;
    if (info.samplerate != sampleRate)
      std::cerr << "post: loom: " << name << " is at " << info.samplerate << " Hz; it is read as it is at "
                << sampleRate << " Hz\n";
    return true;
  }
  void next(long n) {
    if (!file_) return;
    frames_.assign(static_cast<size_t>(n) * channels_, 0.0f);
    sf_readf_float(file_, frames_.data(), n);
    channel_.resize(n);
    for (int c = 0; c < channels_; ++c) {
      for (long i = 0; i < n; ++i) channel_[i] = frames_[static_cast<size_t>(i) * channels_ + c];
      rt::set_adc_input(c + 1, channel_.data(), n);
    }
  }

 private:
  SNDFILE *file_ = nullptr;
  int channels_ = 0;
  std::vector<float> frames_, channel_;
};

// When a render has finished: the patch may have read any file while it ran (a hosted patch,
// a sound file loaded at some point), and the output must not replace any of them.
bool writes_over_a_read_file(const std::string &output, std::string &why) {
  const std::string read = rt::file_read_as(output);
  if (read.empty()) return false;
  why = "-o " + output + " would write over " + read + ", which the patch read; nothing was written";
  return true;
}

int render(const RenderOptions &o) {
  Progress progress(0);
  auto log = [&progress](rt::LogKind kind, const std::string &text) {
    progress.clear();
    std::cerr << rt::Session::logText(kind, text) << '\n';
  };
  rt::Session session(log);
  apply_common_options(o.common, session);
  std::string why;
  Input input;
  if (!o.input.empty() && !input.open(o.input, o.sampleRate, why)) {
    std::cerr << "loom: " << why << '\n';
    return 1;
  }
  if (!session.loadTop(o.patch, {})) {
    std::cerr << "loom: cannot load " << o.patch << '\n';
    return 1;
  }
  if (!session.dsp(o.vectorSize, static_cast<double>(o.sampleRate), &why)) {
    std::cerr << "loom: cannot start processing " << o.patch << (why.empty() ? "" : ": " + why) << '\n';
    return 1;
  }
  int channels = static_cast<int>(std::max(1L, rt::dac_channel_count()));
  SF_INFO info{};
  info.samplerate = static_cast<int>(o.sampleRate);
  info.channels = channels;
  info.format = SF_FORMAT_WAV | o.format;
  OutputFile output;
  if (!output.open(o.output, info, why)) {
    std::cerr << "loom: " << why << '\n';
    return 1;
  }
  SNDFILE *out = output.sound();
  sf_command(out, SFC_SET_CLIPPING, nullptr, SF_TRUE);  // integer formats clip rather than wrap

  long long frames = std::llround(o.seconds * static_cast<double>(o.sampleRate));
  progress = Progress(frames);
  std::vector<float> block(static_cast<size_t>(o.vectorSize) * channels);
  bool failed = false;
  for (long long done = 0; done < frames && !failed;) {
    input.next(o.vectorSize);
    session.tick(1);
    long n = static_cast<long>(std::min<long long>(o.vectorSize, frames - done));
    for (int c = 0; c < channels; ++c) {
      const float *bus = rt::dac_bus(c + 1);
      for (long i = 0; i < n; ++i) block[static_cast<size_t>(i) * channels + c] = bus ? bus[i] : 0.0f;
    }
    failed = sf_writef_float(out, block.data(), n) != n;
    done += n;
    progress.update(done);
  }
  progress.clear();
  // On every way out but a commit the output file discards what it wrote.
  std::string problem;
  if (failed)
    problem = "writing " + o.output + " failed: " + sf_strerror(out);
  else
    failed = writes_over_a_read_file(o.output, problem) || !output.commit(problem);
  if (failed) std::cerr << "loom: " << problem << '\n';
  return failed ? 1 : 0;
}

// Before a render starts: an output that is the input sound or the patch file itself would
// replace that file.
bool writes_over_a_source(const RenderOptions &o, std::string &why) {
  std::error_code ec;
  for (const std::string *source : {&o.input, &o.patch})
    if (!source->empty() && std::filesystem::equivalent(o.output, *source, ec)) {
      why = "-o " + o.output + " would write over " + *source;
      return true;
    }
  return false;
}

}  // namespace

int render_command(const std::vector<std::string> &args) {
  RenderOptions options;
  std::string why;
  if (!read_options(args, options, why) || writes_over_a_source(options, why)) {
    std::cerr << "loom render: " << why << "\n(loom --help shows the usage)\n";
    return 2;
  }
  return render(options);
}

}  // namespace loom::tool
