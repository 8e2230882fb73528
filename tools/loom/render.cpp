// `loom render PATCH`: loads the patch, compiles its chain and writes what reaches dac~ to a
// sound file, vector by vector, with adc~ fed from --in and the --send messages delivered at
// their times.
#include "render.h"

#include <sndfile.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "patch_report.h"
#include "plot.h"
#include "session.h"
#include "sound_file.h"
#include "timed_send.h"

namespace loom::tool {
namespace {

// The log goes to standard error; the progress line, when it shows, is cleared first.
class Progress {
 public:
  // The clock starts at construction, so render builds a second Progress just before the sound
  // loop, and the time spent loading the patch does not lower the speed shown. When standard error
  // is not a terminal, shown_ is false and no progress line is drawn.
  Progress(long long total, long sampleRate)
      : total_(total), sampleRate_(sampleRate), shown_(isatty(STDERR_FILENO)), start_(Clock::now()) {}
  void clear() {
    // The codes return to the start of the line and erase it; drawn_ keeps them out of the log
    // when no progress line is on screen.
    if (drawn_) std::cerr << "\r\033[K" << std::flush;
    drawn_ = false;
  }
  // Shown only once a render has taken longer than about a second.
  void update(long long done) {
    if (!shown_) return;
    auto now = Clock::now();
    if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    // Seconds of sound against seconds of clock: at 44100 Hz, done = 441000 after 2 s of work
    // shows 10.0 s rendered at 5.0x real time. The test above has made sure that taken is at least
    // 1 before it divides.
    double rendered = static_cast<double>(done) / sampleRate_;
    double taken = std::chrono::duration<double>(now - start_).count();
    char line[160];
    std::snprintf(line, sizeof line, "\rloom: %.1f of %.1f s rendered, %.1fx real time", rendered,
                  static_cast<double>(total_) / sampleRate_, rendered / taken);
    std::cerr << line << "\033[K" << std::flush;
    drawn_ = true;
  }

 private:
  using Clock = std::chrono::steady_clock;
  long long total_;
  long sampleRate_;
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
    // Nothing is resampled, so pitch and length change with the rate: ten seconds at 48000 Hz are
    // 480000 frames, which last about 10.9 s at 44100 Hz.
    if (info.samplerate != sampleRate)
      std::cerr << "post: loom: " << name << " is at " << info.samplerate << " Hz; it is read as it is at "
                << sampleRate << " Hz\n";
    return true;
  }
  void next(long n) {
    if (!file_) return;
    // The block is zeroed before the read, so when fewer than n frames are left in the file the
    // rest of the vector stays silent.
    frames_.assign(static_cast<size_t>(n) * channels_, 0.0f);
    sf_readf_float(file_, frames_.data(), n);
    channel_.resize(n);
    for (int c = 0; c < channels_; ++c) {
      // The file's samples are interleaved: in a stereo file the right sample (c = 1) of frame 2
      // is at 2 * 2 + 1 = 5. The channels handed to the runtime count from 1, hence c + 1.
      for (long i = 0; i < n; ++i) channel_[i] = frames_[static_cast<size_t>(i) * channels_ + c];
      rt::set_adc_input(c + 1, channel_.data(), n);
    }
  }

 private:
  SNDFILE *file_ = nullptr;
  int channels_ = 0;
  std::vector<float> frames_, channel_;
};

int cannot(const std::string &why) {
  std::cerr << "loom: " << why << '\n';
  return kCannot;
}

// When a render has finished: the patch may have read any file while it ran (a hosted patch,
// a sound file loaded at some point), and the output must not replace any of them.
bool writes_over_a_read_file(const std::string &output, std::string &why) {
  // Standard output replaces no file, so it is not looked up; an empty result means that the
  // output was not among the files read.
  const std::string read = output == "-" ? std::string() : rt::file_read_as(output);
  if (read.empty()) return false;
  why = "-o " + output + " would write over " + read + ", which the patch read; nothing was written";
  return true;
}

int bad_usage(const std::string &why) {
  std::cerr << "loom render: " << why << "\n(loom render --help shows the usage)\n";
  return kUsage;
}

// libsndfile empties the output file when it opens it, so an output that is the input sound
// or the patch file itself would lose that file; the picture would replace any of the three.
bool writes_over_a_source(const RenderOptions &o, std::string &why) {
  std::error_code ec;
  // equivalent compares the files themselves, so a link or another spelling of the same path is
  // caught too. With ec it returns false rather than throwing when the output does not exist yet.
  for (const std::string *source : {&o.input, &o.patch})
    if (!source->empty() && o.output != "-" && std::filesystem::equivalent(o.output, *source, ec)) {
      why = "-o " + o.output + " would write over " + *source;
      return true;
    }
  // The names are also compared as text, because equivalent cannot match an output that has not
  // been written yet.
  for (const std::string *source : {&o.input, &o.patch, &o.output})
    if (!o.plot.empty() && !source->empty() &&
        (o.plot == *source || std::filesystem::equivalent(o.plot, *source, ec))) {
      why = "--plot " + o.plot + " would write over " + *source;
      return true;
    }
  return false;
}

// What reaches dac~ each vector, written until the length asked for.
bool write_sound(rt::Session &session, Input &input, SoundWriter &writer, const RenderOptions &o,
                 Progress &progress, std::string &why) {
  // This must equal the channel count render opened the writer with, since the writer takes the
  // block as frames of that many samples. A patch with no dac~ channels still gets one.
  int channels = static_cast<int>(std::max(1L, rt::dac_channel_count()));
  long long frames = std::llround(o.seconds * static_cast<double>(o.sampleRate));
  std::vector<float> block(static_cast<size_t>(o.vectorSize) * channels);
  // The patch runs whole vectors and the last write is cut short: 10 s at 44100 Hz are 441000
  // frames, so with vectors of 64 the 6891st tick runs in full and 40 of its frames are written. A
  // length of 0 runs no tick.
  for (long long done = 0; done < frames;) {
    // The adc~ vector has to be in place before the tick that uses it, and the dac~ buses are read
    // after that tick.
    input.next(o.vectorSize);
    session.tick(1);
    long n = static_cast<long>(std::min<long long>(o.vectorSize, frames - done));
    for (int c = 0; c < channels; ++c) {
      const float *bus = rt::dac_bus(c + 1);
      for (long i = 0; i < n; ++i) block[static_cast<size_t>(i) * channels + c] = bus ? bus[i] : 0.0f;
    }
    if (!writer.write(block.data(), n, why)) return false;
    done += n;
    progress.update(done);
  }
  return true;
}

}  // namespace

// The options are bound to the members of o by reference, so o must outlive the parse; a member
// whose option is not given keeps its initial value. The ranges keep the sample rate and vector
// size at 1 or more, which the arithmetic of the render relies on.
CLI::App *add_render_command(CLI::App &app, RenderOptions &o) {
  CLI::App *c = app.add_subcommand("render", "render what reaches dac~ in a patch to a sound file");
  c->add_option("PATCH", o.patch, "the patch (Max's .maxpat JSON format)")->required();
  c->add_option("--seconds", o.seconds, "length of the sound (default 10)")->check(CLI::Range(0.0, 86400.0));
  c->add_option("--sr", o.sampleRate, "sample rate in Hz (default 44100)")->check(CLI::Range(1L, 768000L));
  c->add_option("--vs", o.vectorSize, "vector size in samples (default 64)")->check(CLI::Range(1L, 8192L));
  c->add_option("-o", o.output,
                "the sound file (default out.wav); its extension chooses the kind: .wav .aif .aiff .flac "
                ".ogg .caf .w64 .au; - writes WAV to standard output");
  c->add_option("--format", o.sampleFormat,
                "sample format: float, pcm16, pcm24 or pcm32 (default float, or the kind's own for .flac "
                "and .ogg)")
      ->check(CLI::IsMember(sample_format_names()));
  c->add_option("--in", o.input, "a sound file that feeds adc~");
  add_repeated_option(
      *c, "--send", o.sends,
      "\"[MS] TARGET MESSAGE\": sends MESSAGE to a receive name, or a box by scripting name or "
      "id, at MS ms of logical time (default 0, after loadbang); repeatable");
  c->add_flag("--strict", o.strict, "any inert box (a class that could not be made) is an error");
  c->add_option("--plot", o.plot, "also draw the sound to this PNG file");
  add_common_options(*c, o.common);
  add_seed_option(*c, o.common);
  return c;
}

int render(const RenderOptions &o) {
  std::string why;
  int format = 0;
  if (writes_over_a_source(o, why) || !choose_sound_format(o.output, o.sampleFormat, format, why))
    return bad_usage(why);
  if (!o.plot.empty() && o.output == "-")
    return bad_usage("--plot draws the sound file, so it needs -o FILE");
  std::vector<TimedSend> parsed(o.sends.size());
  for (size_t i = 0; i < o.sends.size(); ++i)
    if (!parse_timed_send(o.sends[i], parsed[i], why)) return bad_usage(why);

  // The session's log callback holds a reference to this object and can be called while the patch
  // loads, so it exists before the session. The real length is assigned into the same object
  // later, which keeps the reference good.
  Progress progress(0, o.sampleRate);
  rt::Session session([&progress](rt::LogKind kind, const std::string &text) {
    progress.clear();
    std::cerr << rt::Session::logText(kind, text) << '\n';
  });
  apply_common_options(o.common, session);
  Input input;
  if (!o.input.empty() && !input.open(o.input, o.sampleRate, why)) return cannot(why);
  if (!session.loadTop(o.patch, {})) return cannot("cannot load " + o.patch);
  // The report comes first in the condition so that it is made without --strict as well.
  if (report_patch_files(session.top()) && o.strict) return cannot(o.patch + " has inert boxes (--strict)");
  TimedSends sends(session, std::move(parsed));
  // Targets can be checked only now that the patch has its boxes; an unknown one ends the command
  // before any sound is processed.
  for (const TimedSend &send : sends.sends())
    if (std::string missing = sends.missing(send); !missing.empty()) return bad_usage(missing);
  if (!session.dsp(o.vectorSize, static_cast<double>(o.sampleRate), &why))
    return cannot("cannot start processing " + o.patch + (why.empty() ? "" : ": " + why));
  sends.start();

  SoundWriter writer;
  int channels = static_cast<int>(std::max(1L, rt::dac_channel_count()));
  if (!writer.open(o.output, format, channels, static_cast<int>(o.sampleRate), why)) return cannot(why);
  progress = Progress(std::llround(o.seconds * static_cast<double>(o.sampleRate)), o.sampleRate);
  // The order matters: the files read are known only after the last tick, and the check must come
  // before finish, which puts the new file in the output's place. When a step fails, the writer's
  // destructor discards the sound.
  bool written = write_sound(session, input, writer, o, progress, why) &&
                 !writes_over_a_read_file(o.output, why) && writer.finish(why);
  progress.clear();
  if (!written) return cannot(why);
  for (const TimedSend *send : sends.undelivered())
    std::cerr << "loom: warning: --send \"" << send->text << "\" was not delivered: the render ended at "
              << rt::format_float(session.now()) << " ms\n";
  if (writer.silent() && o.seconds > 0)
    std::cerr << "loom: warning: every sample written to " << (o.output == "-" ? "standard output" : o.output)
              << " is 0\n";
  // The picture is drawn from the finished file, so this has to follow finish. If drawing fails
  // the sound file stays, though the status is kCannot.
  if (!o.plot.empty() && !plot_sound_file(o.output, o.plot, PlotSize{}, why)) return cannot(why);
  return kOk;
}

}  // namespace loom::tool
