// `loom play PATCH`: runs a patch in real time on a JACK server. The patch's dac~ channels
// become output ports and its adc~ channels input ports; the vector size and sample rate are
// the server's. The clocks and the chain run in JACK's process callback (the scheduler runs in
// the audio interrupt, as Max can); main-context work and script lines run on the main thread
// while the callback is held, so the two never touch the patch at once.
#include "play.h"

#include <jack/jack.h>
#include <poll.h>
#include <unistd.h>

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

#include "script.h"
#include "session.h"

namespace loom::tool {
namespace {

using Clock = std::chrono::steady_clock;

struct PlayOptions {
  std::string patch;
  double seconds = 0;      // 0: until Ctrl-C
  bool connect = true;     // --no-connect leaves the ports unconnected
  std::string server;      // --server NAME; empty: JACK's default server
  std::string clientName = "loom";
  std::string script;      // --script FILE, or - for standard input
  CommonOptions common;
};

bool read_options(const std::vector<std::string> &args, PlayOptions &o, std::string &why) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string &arg = args[i];
    if (take_common_option(args, i, o.common, &why)) continue;
    if (!why.empty()) return false;
    bool valued = arg == "--seconds" || arg == "--server" || arg == "--name" || arg == "--script";
    if (valued && i + 1 >= args.size()) {
      why = arg + " needs a value";
      return false;
    }
    if (arg == "--seconds") {
      if (!parse_double(args[++i], o.seconds) || o.seconds <= 0 || o.seconds > 86400) {
        why = "--seconds takes a number of seconds above 0, at most 86400";
        return false;
      }
    } else if (arg == "--server") {
      o.server = args[++i];
    } else if (arg == "--name") {
      o.clientName = args[++i];
    } else if (arg == "--script") {
      o.script = args[++i];
    } else if (arg == "--no-connect") {
      o.connect = false;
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

std::atomic<bool> stopRequested{false};
extern "C" void on_stop_signal(int) { stopRequested = true; }

thread_local bool onAudioThread = false;

// Lines to print. The audio thread (log lines and watched messages from clocks) only queues
// them; the main thread prints them in order, with its own lines going straight out.
class Printer {
 public:
  void event(const std::string &line) { print(line, false); }
  void log(const std::string &line) { print(line, true); }
  void flush() {
    std::vector<Line> lines;
    {
      std::lock_guard<std::mutex> hold(lock_);
      lines.swap(queued_);
    }
    for (const Line &l : lines) write(l);
  }

 private:
  struct Line {
    std::string text;
    bool log;
  };
  std::mutex lock_;
  std::vector<Line> queued_;

  void print(const std::string &text, bool log) {
    if (!onAudioThread) {
      flush();
      write({text, log});
      return;
    }
    std::lock_guard<std::mutex> hold(lock_);
    queued_.push_back({text, log});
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
  template <class Work>
  void exclusive(Work &&work) {
    if (active_ && !serverGone_) {
      const long ticket = ++lastTicket_;
      request_.store(ticket);
      // Yield rather than sleep: the work must start as soon as the answer comes, to be done
      // before the next callback.
      while (answer_.load() != ticket && !serverGone_.load()) std::this_thread::yield();
    }
    work();
    request_.store(0);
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
    onAudioThread = true;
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

int play(const PlayOptions &o) {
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
  std::string why;
  if (!session.dsp(player.vectorSize(), player.sampleRate(), &why)) {
    std::cerr << "loom: cannot start processing " << o.patch << (why.empty() ? "" : ": " + why) << '\n';
    return 1;
  }
  if (!player.makePorts(rt::dac_channel_count(), rt::adc_channel_count()) || !player.start(o.connect)) return 1;

  std::signal(SIGINT, on_stop_signal);
  std::signal(SIGTERM, on_stop_signal);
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
      player.exclusive([&] { ok = runner.run(line, why); });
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

}  // namespace

int play_command(const std::vector<std::string> &args) {
  PlayOptions options;
  std::string why;
  if (!read_options(args, options, why)) {
    std::cerr << "loom play: " << why << "\n(loom --help shows the usage)\n";
    return 2;
  }
  return play(options);
}

}  // namespace loom::tool
