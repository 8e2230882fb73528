#include "output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>

namespace loom::tool {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// What the signal handler removes: one temporary file at a time, named in a buffer that the
// handler can read without allocating.
char pendingTemp[PATH_MAX];
volatile sig_atomic_t pending = 0;

extern "C" void remove_temp_and_stop(int sig) {
  if (pending) unlink(pendingTemp);
  signal(sig, SIG_DFL);
  raise(sig);  // the process ends by the signal, as it would have without the handler
}

struct sigaction savedActions[std::size(kSignals)];

// A signal that was ignored (SIGHUP under nohup) stays ignored.
void arm(const std::string &temp) {
  std::memcpy(pendingTemp, temp.c_str(), temp.size() + 1);
  pending = 1;
  struct sigaction action {};
  action.sa_handler = remove_temp_and_stop;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    sigaction(kSignals[i], nullptr, &savedActions[i]);
    if (savedActions[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &action, nullptr);
  }
}

void disarm() {
  pending = 0;
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &savedActions[i], nullptr);
}

// Blocks the signals while the file changes hands, so the handler never sees half of it.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kSignals) sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, &saved_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

 private:
  sigset_t saved_;
};

// The mode a file made with open() would have had: mkstemp makes it readable by its owner only.
mode_t created_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const std::string &output, SF_INFO &info, std::string &why) {
  namespace fs = std::filesystem;
  const fs::path out(output);
  const fs::path folder = out.has_parent_path() ? out.parent_path() : fs::path(".");
  std::string temp = (folder / ("." + out.filename().string() + ".loom-XXXXXX")).string();
  if (temp.size() >= sizeof pendingTemp) {
    why = "cannot write " + output + ": the name is too long";
    return false;
  }
  int fd = -1;
  {
    SignalsHeld held;
    fd = mkstemp(temp.data());
    if (fd >= 0) arm(temp);
  }
  if (fd < 0) {
    why = "cannot write " + output + ": " + std::strerror(errno);
    return false;
  }
  temp_ = temp;
  output_ = output;
  fchmod(fd, created_mode());
  sound_ = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);  // closes the descriptor when it fails
  if (!sound_) {
    why = "cannot write " + output + ": " + sf_strerror(nullptr);
    discard();
    return false;
  }
  return true;
}

bool OutputFile::commit(std::string &why) {
  const bool closed = sf_close(sound_) == 0;
  sound_ = nullptr;
  if (!closed) {
    why = "closing " + output_ + " failed";
    discard();
    return false;
  }
  SignalsHeld held;
  const bool renamed = std::rename(temp_.c_str(), output_.c_str()) == 0;
  if (!renamed) {
    why = "cannot write " + output_ + ": " + std::strerror(errno);
    unlink(temp_.c_str());
  }
  temp_.clear();
  disarm();
  return renamed;
}

void OutputFile::discard() {
  if (sound_) sf_close(sound_);
  sound_ = nullptr;
  if (temp_.empty()) return;
  SignalsHeld held;
  unlink(temp_.c_str());
  temp_.clear();
  disarm();
}

}  // namespace loom::tool
