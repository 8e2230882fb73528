// Sends every class random messages: its own selectors and others, with random numbers (the
// edges among them) and symbols (the names of buffers and interpolation kinds among them),
// into random inlets, with signal inlets fed odd values, the chain compiled and ticked now and
// then, and the object made again with random creation arguments from time to time. The
// classes are found at run time (the built-in ones and every module), so a new class is
// covered as soon as it is built.
//
//   message_fuzzer [--per-class N] [--seed S] [--class NAME] [--trace]
//
// A crash names nothing by itself: run again with --class NAME --trace, which prints every
// message before it is sent; the same seed sends the same messages.
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "runtime.h"
#include "session.h"

namespace {

using loom::rt::Session;

struct Options {
  long perClass = 2000;
  unsigned long seed = 1;
  std::string only;
  bool trace = false;
};

bool read_options(int argc, char **argv, Options &o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool valued = i + 1 < argc;
    if (arg == "--per-class" && valued)
      o.perClass = std::strtol(argv[++i], nullptr, 10);
    else if (arg == "--seed" && valued)
      o.seed = std::strtoul(argv[++i], nullptr, 10);
    else if (arg == "--class" && valued)
      o.only = argv[++i];
    else if (arg == "--trace")
      o.trace = true;
    else
      return false;
  }
  return o.perClass > 0;
}

// Classes that must not be sent random messages here: "loom play"'s audio device classes
// would open the sound card.
bool skipped(const std::string &name) { return name == "jack~"; }

class Fuzzer {
 public:
  Fuzzer(Session &session, const Options &o, const std::string &name)
      : s_(session), o_(o), name_(name), rng_(o.seed ^ std::hash<std::string>()(name)) {}

  void run() {
    remake();
    for (long k = 0; k < o_.perClass; ++k) {
      if (!x_) return;  // not even made without arguments
      send_one();
      if (k % 50 == 49) s_.tick(1);
      if (k % 500 == 499) dsp();
      if (k % 2000 == 1999) remake();
    }
    if (x_) s_.free(x_);
    x_ = nullptr;
  }

 private:
  Session &s_;
  const Options &o_;
  std::string name_;
  std::mt19937_64 rng_;
  t_object *x_ = nullptr;

  long below(long n) { return n > 0 ? static_cast<long>(rng_() % static_cast<unsigned long>(n)) : 0; }

  t_atom random_atom() {
    static const char *const words[] = {
        "",     "none", "linear", "bspline", "hermite",     "lagrange",   "set",       "declareio", "args",
        "bang", "list", "float",  "symbol",  "fuzz-buffer", "fuzz-stash", "sound.wav", "voice",     "all"};
    static const double edges[] = {0.0,
                                   -0.0,
                                   1.0,
                                   -1.0,
                                   0.5,
                                   1e-40,
                                   1e30,
                                   -1e30,
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::quiet_NaN()};
    static const t_atom_long longs[] = {
        0, 1, -1, 2, 3, 4, 7, 16, 64, 100, 4096, 4097, 65536, 2147483647, -2147483647 - 1};
    t_atom a;
    switch (below(5)) {
      case 0:
        atom_setlong(&a, longs[below(std::size(longs))]);
        break;
      case 1:
        atom_setlong(&a, static_cast<t_atom_long>(static_cast<int32_t>(rng_())));
        break;
      case 2:
        atom_setfloat(&a, edges[below(std::size(edges))]);
        break;
      case 3:
        atom_setfloat(&a, std::ldexp(static_cast<double>(static_cast<int32_t>(rng_())), int(below(40)) - 30));
        break;
      default:
        if (below(3) == 0) {
          std::string w;
          for (long n = 1 + below(8); n > 0; --n) w += static_cast<char>('a' + below(26));
          atom_setsym(&a, gensym(w.c_str()));
        } else {
          atom_setsym(&a, gensym(words[below(std::size(words))]));
        }
    }
    return a;
  }

  t_symbol *random_word() {
    for (;;) {
      const t_atom a = random_atom();
      if (a.a_type == A_SYM && *a.a_w.w_sym->s_name) return a.a_w.w_sym;
    }
  }

  std::vector<t_atom> random_atoms(long most) {
    std::vector<t_atom> atoms;
    for (long n = below(most + 1); n > 0; --n) atoms.push_back(random_atom());
    return atoms;
  }

  void remake() {
    if (x_) s_.free(x_);
    x_ = nullptr;
    for (int attempt = 0; attempt < 4 && !x_; ++attempt) x_ = make(random_atoms(5));
    if (!x_) x_ = make({});
    if (x_) dsp();
  }

  t_object *make(const std::vector<t_atom> &args) {
    std::string text = name_;
    if (!args.empty()) text += " " + loom::rt::atoms_text(static_cast<long>(args.size()), args.data());
    if (o_.trace) std::fprintf(stderr, "new %s\n", text.c_str());
    std::string why;
    t_object *x = s_.make("", text, &why);
    if (x) feed_signals(x);
    return x;
  }

  // Signal inlets get odd values: NaN, infinities, huge and tiny numbers, ordinary ones.
  void feed_signals(t_object *x) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (long i = 0; i < loom::rt::inlet_count(x); ++i) {
      if (!loom::rt::is_signal_inlet(x, i)) continue;
      std::vector<float> values = {0.5f, nan, -inf, 1e30f, -1.0f, 2.0f, 1e-42f, float(i)};
      std::string why;
      s_.feed(x, i, values, &why);
    }
  }

  void dsp() {
    std::string why;
    s_.dsp(below(4) == 0 ? 8 : 64, below(4) == 0 ? 48000 : 44100, &why);
    s_.tick(1);
  }

  void send_one() {
    t_class *c = x_->o_class;
    static const std::vector<t_symbol *> common = {gensym("bang"),  gensym("int"), gensym("float"),
                                                   gensym("list"),  gensym("set"), gensym("anything"),
                                                   gensym("clear"), gensym("dsp"), gensym("assist")};
    const std::vector<t_symbol *> own = loom::rt::class_message_selectors(c);
    t_symbol *selector;
    const long pick = below(10);
    if (pick < 7 && !own.empty())
      selector = own[below(static_cast<long>(own.size()))];
    else if (pick < 9)
      selector = common[below(static_cast<long>(common.size()))];
    else
      selector = random_word();
    // A buffer~ of a billion frames written out would fill the disk, not find a fault.
    if (selector == gensym("write")) selector = gensym("bang");
    std::vector<t_atom> args = random_atoms(6);
    const long inlet = below(loom::rt::inlet_count(x_));
    if (o_.trace)
      std::fprintf(stderr, "send %ld %s %s\n", inlet, selector->s_name,
                   loom::rt::atoms_text(static_cast<long>(args.size()), args.data()).c_str());
    std::string why;
    if (below(4) == 0)
      s_.sched(x_, inlet, selector, static_cast<long>(args.size()), args.data(), &why);
    else
      s_.send(x_, inlet, selector, static_cast<long>(args.size()), args.data(), &why);
  }
};

// A buffer~ and a stash~ under the names the random symbols use, so that readers find data.
void make_buffers(Session &s, const std::string &folder) {
  std::string why;
  s.make("fuzz-buffer", "buffer~ fuzz-buffer 50 2", &why);
  const std::string wav = folder + "/sound.wav";
  FILE *f = std::fopen(wav.c_str(), "wb");
  if (f) {
    // A 16-bit mono WAV file of 32 frames of a ramp.
    const unsigned char header[44] = {'R', 'I', 'F',  'F',  100, 0,   0,    0,    'W', 'A', 'V',
                                      'E', 'f', 'm',  't',  ' ', 16,  0,    0,    0,   1,   0,
                                      1,   0,   0x44, 0xac, 0,   0,   0x88, 0x58, 1,   0,   2,
                                      0,   16,  0,    'd',  'a', 't', 'a',  64,   0,   0,   0};
    std::fwrite(header, 1, sizeof header, f);
    for (int k = 0; k < 32; ++k) {
      const int16_t v = static_cast<int16_t>(k * 1000 - 16000);
      std::fwrite(&v, 2, 1, f);
    }
    std::fclose(f);
  }
  s.make("fuzz-stash", "stash~ fuzz-stash " + wav, &why);
  s.tick(1);
}

}  // namespace

// Requests for gigabytes (a buffer~ of 2^31 frames) are refused by a bound on the process's
// memory rather than spending minutes clearing pages: the sanitizers reserve their own address
// space and bound allocations through their options (ASAN_OPTIONS=max_allocation_size_mb).
void bound_memory() {
#if !LOOM_SANITIZED
  rlimit limit{rlim_t(4) << 30, rlim_t(4) << 30};
  setrlimit(RLIMIT_AS, &limit);
#endif
}

int main(int argc, char **argv) {
  bound_memory();
  Options o;
  if (!read_options(argc, argv, o)) {
    std::fprintf(stderr, "usage: message_fuzzer [--per-class N] [--seed S] [--class NAME] [--trace]\n");
    return 2;
  }
  // Whatever a class writes (buffer~ "write") goes to a scratch folder.
  std::string folder = (std::filesystem::temp_directory_path() / "loom-messages-XXXXXX").string();
  if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0) return 1;
  long classes = 0;
  {
    Session session([](loom::rt::LogKind, const std::string &) {});
    session.addSearchFolder(folder);
    make_buffers(session, folder);
    std::vector<std::string> names = loom::rt::builtin_class_names();
    for (const std::string &name : loom::rt::module_class_names()) names.push_back(name);
    for (const std::string &name : names) {
      if (skipped(name) || (!o.only.empty() && name != o.only)) continue;
      std::fprintf(stderr, "%s\n", name.c_str());
      Fuzzer(session, o, name).run();
      ++classes;
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::printf("%ld classes, %ld messages each\n", classes, o.perClass);
  return classes > 0 ? 0 : 1;
}
