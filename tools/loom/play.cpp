// `loom play PATCH`: runs a patch in real time on a JACK server. The patch's dac~ channels
// become output ports and its adc~ channels input ports; the vector size and sample rate are
// the server's. The clocks and the chain run in JACK's process callback (the scheduler runs in
// the audio interrupt, as Max can); main-context work and script lines run on the main thread
// while the callback is held, so the two never touch the patch at once.
#include "play.h"

#include <CLI/CLI.hpp>

#include <jack/jack.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "patch_report.h"
#include "script.h"
#include "session.h"
#include "timed_send.h"

namespace loom::tool {
namespace {

using Clock = std::chrono::steady_clock;

std::atomic<bool> stopRequested{false};
extern "C" void on_stop_signal(int) { stopRequested = true; }

// Lines to print. Other threads (log lines and watched messages from clocks on the audio
// thread, log lines from an object's own threads) only queue them; the main thread prints them
// in order, with its own lines going straight out. The queue is bounded, so that output that
// cannot keep up (a slow terminal, a pipe nobody reads) costs lines, never unbounded memory.
class Printer {
 public:
  void event(const std::string &line) { print(line, false); }
  void log(const std::string &line) { print(line, true); }
  void flush() {
    std::vector<Line> lines;
    long dropped = 0;
    {
      std::lock_guard<std::mutex> hold(lock_);
      lines.swap(queued_);
      std::swap(dropped, dropped_);
    }
    for (const Line &l : lines) write(l);
    if (dropped)
      write({"loom play: " + std::to_string(dropped) + " lines not printed: the output fell behind", true});
  }

 private:
  struct Line {
    std::string text;
    bool log;
  };
  static constexpr size_t kMostQueued = 10000;
  const std::thread::id mainThread_ = std::this_thread::get_id();
  std::mutex lock_;
  std::vector<Line> queued_;
  long dropped_ = 0;

  void print(const std::string &text, bool log) {
    if (std::this_thread::get_id() == mainThread_) {
      flush();
      write({text, log});
      return;
    }
    std::lock_guard<std::mutex> hold(lock_);
    if (queued_.size() < kMostQueued)
      queued_.push_back({text, log});
    else
      ++dropped_;
  }
  static void write(const Line &l) { (l.log ? std::cerr : std::cout) << l.text << std::endl; }
};

// The JACK client and the callback that drives the Session.
class Player {
 public:
  Player(rt::Session &session, Printer &printer) : session_(session), printer_(printer) {}
  ~Player() {
    if (client_) jack_client_close(client_);
  }

  bool open(const PlayOptions &o) {
    jack_status_t status{};
    int flags = JackNoStartServer | (o.server.empty() ? 0 : JackServerName);
    client_ = o.server.empty() ? jack_client_open(o.clientName.c_str(), static_cast<jack_options_t>(flags), &status)
                               : jack_client_open(o.clientName.c_str(), static_cast<jack_options_t>(flags), &status,
                                                  o.server.c_str());
    if (!client_) {
      std::cerr << "loom play: no JACK server to play on" << (o.server.empty() ? "" : " named " + o.server)
                << " (start one, for instance: jackd -d dummy)\n";
      return false;
    }
    vectorSize_ = static_cast<long>(jack_get_buffer_size(client_));
    sampleRate_ = static_cast<double>(jack_get_sample_rate(client_));
    return true;
  }

  double sampleRate() const { return sampleRate_; }
  long vectorSize() const { return vectorSize_; }

  // Ports for the channels the loaded patch uses, and input buffers the callback can fill
  // without allocating.
  bool makePorts(long outputs, long inputs) {
    for (long c = 1; c <= outputs; ++c)
      if (!addPort("out_" + std::to_string(c), JackPortIsOutput, outPorts_)) return false;
    for (long c = 1; c <= inputs; ++c)
      if (!addPort("in_" + std::to_string(c), JackPortIsInput, inPorts_)) return false;
    std::vector<float> silence(static_cast<size_t>(kMostFrames), 0.0f);
    for (long c = 1; c <= inputs; ++c) rt::set_adc_input(c, silence.data(), kMostFrames);
    return true;
  }

  bool start(bool connect) {
    jack_set_process_callback(client_, process, this);
    jack_set_xrun_callback(client_, xrun, this);
    jack_set_buffer_size_callback(client_, buffer_size, this);
    jack_on_shutdown(client_, shutdown, this);
    if (jack_activate(client_) != 0) {
      std::cerr << "loom play: the JACK client would not start\n";
      return false;
    }
    active_ = true;
    if (connect) connectPhysical();
    return true;
  }

  void stop() {
    if (active_ && !serverGone_) jack_deactivate(client_);
    active_ = false;
  }

  // Runs `work` on this thread between two vectors. The request carries a number of its own;
  // the first callback that reads it plays its vector and then answers with that number, and
  // every later one, until the release, sees request and answer agree and plays silence. Work
  // that ends before the next callback, as a script line does, costs no vector at all.
  // A server that stops calling the callback never answers: a stop request or the server's
  // going away ends the wait, and the work is then left undone, since a callback may still be
  // inside the patch. True when the work ran.
  template <class Work>
  bool exclusive(Work &&work) {
    if (active_) {
      const long ticket = ++lastTicket_;
      request_.store(ticket);
      // Yield rather than sleep: the work must start as soon as the answer comes, to be done
      // before the next callback.
      while (answer_.load() != ticket) {
        if (stopRequested.load() || serverGone_.load()) {
          request_.store(0);
          return false;
        }
        std::this_thread::yield();
      }
    }
    work();
    request_.store(0);
    return true;
  }

  // Main thread, between holds: a new server buffer size means a new chain.
  void followBufferSize() {
    long n = pendingSize_.exchange(0);
    if (n <= 0 || n == vectorSize_) return;
    exclusive([&] {
      std::string why;
      if (!session_.dsp(n, sampleRate_, &why)) printer_.log("loom play: cannot process at vector size " + std::to_string(n));
      vectorSize_ = n;
    });
  }

  // The ports are those of the patch as it loaded: a dac~ or adc~ that a script line makes on a
  // further channel plays into, or reads, nothing, which the log says once per channel.
  void reportChannelsWithoutPorts() {
    reportWithoutPort("dac~", rt::dac_channel_count(), outPorts_.size(), outputsReported_);
    reportWithoutPort("adc~", rt::adc_channel_count(), inPorts_.size(), inputsReported_);
  }

  long long framesPlayed() const { return frames_.load(); }
  long xruns() const { return xruns_.load(); }
  long heldVectors() const { return held_.load(); }
  bool serverGone() const { return serverGone_.load(); }

 private:
  static constexpr long kMostFrames = 8192;  // the largest vector size a Session takes

  rt::Session &session_;
  Printer &printer_;
  jack_client_t *client_ = nullptr;
  std::vector<jack_port_t *> outPorts_, inPorts_;
  long vectorSize_ = 0;
  double sampleRate_ = 0;
  bool active_ = false;
  long lastTicket_ = 0;
  std::atomic<long> request_{0}, answer_{0};
  std::atomic<long> pendingSize_{0};
  std::atomic<long long> frames_{0};
  std::atomic<long> xruns_{0};
  std::atomic<long> held_{0};  // vectors played as silence while the main thread changed the patch
  std::atomic<bool> serverGone_{false};

  long outputsReported_ = 0, inputsReported_ = 0;  // the highest channels already reported

  void reportWithoutPort(const char *className, long highest, size_t ports, long &reported) {
    const long first = std::max(reported, static_cast<long>(ports)) + 1;
    if (highest < first) return;
    const std::string channels = first == highest ? " channel " + std::to_string(first) + " has"
                                                  : " channels " + std::to_string(first) + " to " +
                                                        std::to_string(highest) + " have";
    printer_.log("loom play: " + std::string(className) + channels +
                 " no JACK port; the ports are those of the patch as it loaded");
    reported = highest;
  }

  bool addPort(const std::string &name, unsigned long flags, std::vector<jack_port_t *> &ports) {
    jack_port_t *p = jack_port_register(client_, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, flags, 0);
    if (!p) {
      std::cerr << "loom play: cannot make the JACK port " << name << '\n';
      return false;
    }
    ports.push_back(p);
    return true;
  }

  void connectPhysical() {
    auto link = [this](const std::vector<jack_port_t *> &ours, unsigned long theirFlags, bool ourIsSource) {
      const char **theirs = jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | theirFlags);
      if (!theirs) return;
      for (size_t i = 0; i < ours.size() && theirs[i]; ++i) {
        const char *mine = jack_port_name(ours[i]);
        int failed = ourIsSource ? jack_connect(client_, mine, theirs[i]) : jack_connect(client_, theirs[i], mine);
        if (failed && failed != EEXIST) printer_.log(std::string("loom play: cannot connect ") + mine);
      }
      jack_free(theirs);
    };
    link(outPorts_, JackPortIsInput, true);
    link(inPorts_, JackPortIsOutput, false);
  }

  void silence(jack_nframes_t n) {
    for (jack_port_t *p : outPorts_) std::memset(jack_port_get_buffer(p, n), 0, sizeof(float) * n);
  }

  static int process(jack_nframes_t n, void *arg) {
    auto *self = static_cast<Player *>(arg);
    self->frames_.fetch_add(n);
    const long ticket = self->request_.load();
    if (ticket && self->answer_.load() == ticket) {  // the main thread is at work on the patch
      self->silence(n);
      self->held_.fetch_add(1);
      return 0;
    }
    if (static_cast<long>(n) == self->vectorSize_)
      self->playVector(n);
    else
      self->silence(n);  // until the main thread follows the new size
    // Done with the patch for this vector: a waiting main thread may start now.
    if (ticket) self->answer_.store(ticket);
    return 0;
  }

  void playVector(jack_nframes_t n) {
    for (size_t c = 0; c < inPorts_.size(); ++c)
      rt::set_adc_input(static_cast<long>(c + 1), static_cast<const float *>(jack_port_get_buffer(inPorts_[c], n)),
                        static_cast<long>(n));
    session_.fireClocks();
    session_.runChain();
    for (size_t c = 0; c < outPorts_.size(); ++c) {
      auto *out = static_cast<float *>(jack_port_get_buffer(outPorts_[c], n));
      const float *bus = rt::dac_bus(static_cast<long>(c + 1));
      if (bus)
        std::memcpy(out, bus, sizeof(float) * n);
      else
        std::memset(out, 0, sizeof(float) * n);
    }
  }

  static int xrun(void *arg) {
    static_cast<Player *>(arg)->xruns_.fetch_add(1);
    return 0;
  }

  static int buffer_size(jack_nframes_t n, void *arg) {
    static_cast<Player *>(arg)->pendingSize_.store(static_cast<long>(n));
    return 0;
  }

  static void shutdown(void *arg) { static_cast<Player *>(arg)->serverGone_.store(true); }
};

// Script lines from a file or standard input, read as they arrive without blocking playback.
class LineSource {
 public:
  bool open(const std::string &name) {
    if (name.empty()) return true;
    fd_ = name == "-" ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd_ < 0) {
      std::cerr << "loom play: cannot read " << name << '\n';
      return false;
    }
    return true;
  }
  ~LineSource() {
    if (fd_ > STDIN_FILENO) ::close(fd_);
  }
  // The next whole line, if one has arrived.
  bool next(std::string &line) {
    if (takeLine(line)) return true;
    if (fd_ < 0 || ended_) return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return false;
    char chunk[4096];
    ssize_t got = read(fd_, chunk, sizeof chunk);
    if (got <= 0) {
      if (got == 0 || (errno != EAGAIN && errno != EINTR)) ended_ = true;
      if (ended_ && !pending_.empty()) pending_ += '\n';  // a last line without its newline
    } else {
      pending_.append(chunk, static_cast<size_t>(got));
    }
    return takeLine(line);
  }

 private:
  int fd_ = -1;
  bool ended_ = false;
  std::string pending_;

  bool takeLine(std::string &line) {
    size_t end = pending_.find('\n');
    if (end == std::string::npos) return false;
    line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    return true;
  }
};

}  // namespace

int play(const PlayOptions &o) {
  std::string why;
  std::vector<TimedSend> parsed(o.sends.size());
  for (size_t i = 0; i < o.sends.size(); ++i)
    if (!parse_timed_send(o.sends[i], parsed[i], why)) {
      std::cerr << "loom play: " << why << "\n(loom play --help shows the usage)\n";
      return kUsage;
    }
  Printer printer;
  rt::Session session([&printer](rt::LogKind kind, const std::string &text) {
    printer.log(rt::Session::logText(kind, text));
  });
  apply_common_options(o.common, session);
  LineSource lines;
  if (!lines.open(o.script)) return 1;
  Player player(session, printer);
  if (!player.open(o)) return 1;
  if (!session.loadTop(o.patch, {})) {
    std::cerr << "loom: cannot load " << o.patch << '\n';
    return 1;
  }
  report_patch_files(session.top());
  TimedSends sends(session, std::move(parsed));
  for (const TimedSend &send : sends.sends())
    if (std::string missing = sends.missing(send); !missing.empty()) {
      std::cerr << "loom play: " << missing << '\n';
      return kUsage;
    }
  if (!session.dsp(player.vectorSize(), player.sampleRate(), &why)) {
    std::cerr << "loom: cannot start processing " << o.patch << (why.empty() ? "" : ": " + why) << '\n';
    return 1;
  }
  if (!player.makePorts(rt::dac_channel_count(), rt::adc_channel_count())) return 1;
  sends.start();  // logical time follows the frames played, so these count real time from here
  if (!player.start(o.connect)) return 1;

  // The first signal asks for a clean stop; a second one, should the server hang the stop,
  // ends the program.
  struct sigaction stop {};
  stop.sa_handler = on_stop_signal;
  stop.sa_flags = SA_RESETHAND;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGTERM, &stop, nullptr);
  ScriptRunner runner(session, [&printer](const std::string &event) { printer.event(event); },
                      ScriptRunner::Mode::Live);
  const long long lastFrame = static_cast<long long>(o.seconds * player.sampleRate());
  Clock::time_point scriptResumes = Clock::now();
  long lineNumber = 0;
  while (!stopRequested && !player.serverGone() && (lastFrame == 0 || player.framesPlayed() < lastFrame)) {
    player.followBufferSize();
    if (session.mainWorkPending()) player.exclusive([&] { session.runMainWork(); });
    std::string line;
    while (Clock::now() >= scriptResumes && lines.next(line)) {
      ++lineNumber;
      bool ok = false;
      if (!player.exclusive([&] { ok = runner.run(line, why); })) break;
      player.reportChannelsWithoutPorts();
      // A malformed line is reported and skipped: the patch plays on.
      if (!ok) printer.log("loom: line " + std::to_string(lineNumber) + ": " + why);
      double ms = runner.takeWait();
      if (ms > 0) scriptResumes = Clock::now() + std::chrono::microseconds(static_cast<long long>(ms * 1000));
    }
    printer.flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  player.stop();
  printer.flush();
  const bool lost = player.serverGone();
  std::cerr << "loom play: " << rt::format_float(static_cast<double>(player.framesPlayed()) / player.sampleRate())
            << " s played, " << player.xruns() << " xruns, " << player.heldVectors()
            << " vectors silent while the patch changed" << (lost ? "; the JACK server went away" : "") << '\n';
  return lost ? 1 : 0;
}

CLI::App *add_play_command(CLI::App &app, PlayOptions &o) {
  CLI::App *c = app.add_subcommand(
      "play", "play a patch in real time on a JACK server: dac~ channels become the ports out_1, out_2 ..., "
              "adc~ channels in_1 ...");
  c->add_option("PATCH", o.patch, "the patch (Max's .maxpat JSON format)")->required();
  c->add_option("--seconds", o.seconds, "stop after this long (default: at Ctrl-C)")
      ->check([](const std::string &text) {
        double v;
        return parse_double(text, v) && v > 0 && v <= 86400 ? std::string()
                                                             : std::string("takes seconds above 0, at most 86400");
      });
  c->add_flag("!--no-connect", o.connect, "leave the ports unconnected (default: to the system ports)");
  c->add_option("--server", o.server, "the JACK server's name (default: JACK's default server)");
  c->add_option("--name", o.clientName, "the JACK client's name (default loom)");
  c->add_option("--script", o.script, "script lines (as loom run takes them) run as they are read; - for standard input");
  add_repeated_option(*c, "--send", o.sends,
                      "\"[MS] TARGET MESSAGE\": sends MESSAGE to a receive name, or a box by scripting name or "
                      "id, MS ms of real time after the start (default 0); repeatable");
  add_common_options(*c, o.common);
  add_seed_option(*c, o.common);
  return c;
}

}  // namespace loom::tool
