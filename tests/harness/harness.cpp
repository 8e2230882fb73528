// The test harness on top of a Session: every call a test makes goes through the same paths
// as `loom run`, and misuse (a bad inlet, unreadable message text) fails the test at once.
#include "harness.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <memory>

#include "patcher/box_text.h"
#include "session.h"

namespace loom::test {

using rt::Session;

// Wraps one Session and turns its refusals into test results. Wiring, sending, watching, feeding
// and probing report a refusal as a test failure, while an object that cannot be made or loaded
// yields null and an error line in the captured log. The callbacks given to the session write
// straight into containers held here, so these must outlive the session. The destructor therefore
// ends the session first, then removes the temporary folder, then deletes the rest.
struct Harness::Impl {
  std::vector<std::string> log, events;
  std::deque<std::vector<std::string>> watched;  // deques keep handed-out references valid
  std::deque<std::vector<float>> probed;
  std::string temp;
  std::unique_ptr<Session> session;

  // Reports unreadable text itself and returns false, so send and sched stop before reaching the
  // session and one bad message gives one failure, not two.
  bool message(const std::string &text, t_symbol **s, std::vector<t_atom> &args) {
    std::string why;
    if (rt::parse_message(text, s, args, &why)) return true;
    ADD_FAILURE() << "message \"" << text << "\": " << why;
    return false;
  }
};

Harness::Harness() : impl_(new Impl) {
  Impl *impl = impl_;
  // The callback holds the Impl pointer, whose log already exists at this point, so lines logged
  // while the session is still starting are captured too.
  impl->session = std::make_unique<Session>([impl](rt::LogKind kind, const std::string &text) {
    impl->log.push_back(Session::logText(kind, text));
  });
  // mkdtemp replaces the six X's in place, so the pattern must be a writable string and holds the
  // real path afterwards. On failure temp stays empty, which the destructor checks before removing
  // anything.
  std::string pattern = (std::filesystem::temp_directory_path() / "loom-test-XXXXXX").string();
  if (mkdtemp(pattern.data())) {
    impl->temp = pattern;
    impl->session->addSearchFolder(impl->temp);
  } else {
    ADD_FAILURE() << "no temporary folder";
  }
}

Harness::~Harness() {
  // Ends the session while the log and the recording vectors still exist, because its callbacks
  // write into them, and before the folder it searches disappears.
  impl_->session.reset();
  if (!impl_->temp.empty()) {
    // With an error code remove_all reports file system errors instead of throwing, and an
    // exception leaving a destructor would end the whole test run.
    std::error_code ec;
    std::filesystem::remove_all(impl_->temp, ec);
  }
  delete impl_;
}

t_object *Harness::make(const std::string &boxText, const std::string &name) {
  std::string why;
  t_object *x = impl_->session->make(name, boxText, &why);
  // Not a test failure: tests of refused objects read this line from the log.
  if (!x && !why.empty()) impl_->log.push_back("error: loom: " + why);
  return x;
}

t_object *Harness::top() const { return impl_->session->top(); }

t_object *Harness::load(const std::string &file, const std::string &args, const std::string &name) {
  std::vector<t_atom> atoms;
  std::string why;
  // Unreadable argument text is a mistake in the test and fails it. A file that does not load is
  // only logged, as in make.
  if (!rt::parse_atoms(args, atoms, &why)) {
    ADD_FAILURE() << "arguments \"" << args << "\": " << why;
    return nullptr;
  }
  t_object *x = impl_->session->load(name, file, atoms, &why);
  if (!x && !why.empty()) impl_->log.push_back("error: loom: " + why);
  return x;
}

void Harness::free(t_object *x) { impl_->session->free(x); }

void Harness::connect(t_object *from, long outlet, t_object *to, long inlet) {
  std::string why;
  if (!impl_->session->connect(from, outlet, to, inlet, &why)) ADD_FAILURE() << "connect: " << why;
}

void Harness::disconnect(t_object *from, long outlet, t_object *to, long inlet) {
  std::string why;
  if (!impl_->session->disconnect(from, outlet, to, inlet, &why)) ADD_FAILURE() << "disconnect: " << why;
}

void Harness::send(t_object *x, long inlet, const std::string &message) {
  t_symbol *s = nullptr;
  std::vector<t_atom> args;
  std::string why;
  // The order matters: the parse fills the selector and arguments that the second call passes on,
  // and a failed parse skips that call.
  if (impl_->message(message, &s, args) &&
      !impl_->session->send(x, inlet, s, static_cast<long>(args.size()), args.data(), &why))
    ADD_FAILURE() << "send " << message << ": " << why;
}

void Harness::sched(t_object *x, long inlet, const std::string &message) {
  t_symbol *s = nullptr;
  std::vector<t_atom> args;
  std::string why;
  if (impl_->message(message, &s, args) &&
      !impl_->session->sched(x, inlet, s, static_cast<long>(args.size()), args.data(), &why))
    ADD_FAILURE() << "sched " << message << ": " << why;
}

const std::vector<std::string> &Harness::watch(t_object *x, long outlet) {
  std::vector<std::string> &messages = impl_->watched.emplace_back();
  std::string prefix = impl_->session->label(x) + "[" + std::to_string(outlet) + "]: ";
  std::vector<std::string> *events = &impl_->events;
  std::string why;
  // The vector is captured by reference, since it lives in the deque, but the prefix by copy,
  // since it is a local that is gone once watch returns. After a refusal the caller still gets a
  // valid, empty vector.
  if (!impl_->session->watch(
          x, outlet,
          [&messages, events, prefix](const std::string &m) {
            messages.push_back(m);
            events->push_back(prefix + m);
          },
          &why))
    ADD_FAILURE() << "watch: " << why;
  return messages;
}

const std::vector<std::string> &Harness::events() const { return impl_->events; }

void Harness::feed(t_object *x, long inlet, const std::vector<float> &values) {
  std::string why;
  if (!impl_->session->feed(x, inlet, values, &why)) ADD_FAILURE() << "feed: " << why;
}

const std::vector<float> &Harness::probe(t_object *x, long outlet) {
  std::vector<float> &samples = impl_->probed.emplace_back();
  std::string why;
  // Each call appends its n samples to the earlier ones, so three vectors of 64 leave 192 samples
  // in order.
  if (!impl_->session->probe(
          x, outlet, [&samples](const float *v, long n) { samples.insert(samples.end(), v, v + n); }, &why))
    ADD_FAILURE() << "probe: " << why;
  return samples;
}

// A chain that does not compile is reported in the log, which tests of such patches read.
void Harness::dsp(long vectorSize, double sampleRate) {
  std::string why;
  if (!impl_->session->dsp(vectorSize, sampleRate, &why) && !why.empty()) ADD_FAILURE() << "dsp: " << why;
}

void Harness::tick(long vectors) { impl_->session->tick(vectors); }
void Harness::wait(double ms) { impl_->session->wait(ms); }
void Harness::jumpTimeTo(double ms) {
  // At 500 ms a jump to 200 does nothing.
  if (loom::rt::now_ms() < ms) loom::rt::advance_to(ms);
}
double Harness::now() const { return impl_->session->now(); }

const std::vector<std::string> &Harness::log() const { return impl_->log; }

bool Harness::logHas(const std::string &fragment) const {
  for (const std::string &line : impl_->log)
    if (line.find(fragment) != std::string::npos) return true;
  return false;
}

void Harness::clearLog() { impl_->log.clear(); }

const std::string &Harness::tempDir() const { return impl_->temp; }

std::string atomsText(long argc, const t_atom *argv) { return rt::atoms_text(argc, argv); }

long inletCount(t_object *x) { return rt::inlet_count(x); }
long outletCount(t_object *x) { return rt::outlet_count(x); }

std::string assistText(t_object *x, long which, long index) {
  // Starts empty, so an object that writes no text gives an empty string and not stray memory.
  char text[ASSIST_STRING_MAX] = "";
  object_method(x, gensym("assist"), nullptr, reinterpret_cast<void *>(which), reinterpret_cast<void *>(index),
                text);
  return text;
}

}  // namespace loom::test
