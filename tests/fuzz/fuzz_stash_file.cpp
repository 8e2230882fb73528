// Sound files on any bytes, loaded by stash~ (all channels for an input of even size, a channel
// selection for an odd one) and read by stashlookup~ over a few vectors.
#include "fuzz_support.h"
#include "patcher/box_text.h"
#include "runtime.h"
#include "session.h"

namespace {

struct Fixture {
  loom::rt::Session session{[](loom::rt::LogKind, const std::string &) {}};
  t_object *stash = nullptr;
  Fixture() {
    std::string why;
    stash = session.make("stash", "stash~ fuzzed-sound", &why);
    t_object *reader = session.make("reader", "stashlookup~ fuzzed-sound 0 100000", &why);
    t_object *multi = session.make("multi", "stashlookupmulti~ fuzzed-sound 3 5000 2", &why);
    for (t_object *r : {reader, multi}) {
      session.feed(r, 0, {0.0f, 0.25f, 1.0f, -1.0f, 0.999f, 0.5f, 2.0f, 0.125f}, &why);
      session.probe(
          r, 0, [](const float *, long) {}, &why);
    }
    session.feed(multi, 1, {0.0f, -3.0f, 7.0f, 1e9f}, &why);
    session.dsp(64, 44100, &why);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  loom::fuzz::prepare();
  static Fixture *f = new Fixture;  // kept for the whole run
  const std::string file = loom::fuzz::write_input("fuzzed.wav", data, size);
  const std::string message = "open " + file + (size % 2 ? " 2 1 -1 9" : "");
  t_symbol *s = nullptr;
  std::vector<t_atom> args;
  if (!loom::rt::parse_message(message, &s, args, nullptr)) return 0;
  std::string why;
  f->session.send(f->stash, 0, s, long(args.size()), args.data(), &why);
  f->session.tick(3);  // the load is deferred to the main context
  return 0;
}
