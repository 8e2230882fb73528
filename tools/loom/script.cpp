// `loom run`: each script line drives the Session; watched messages, probed vectors and the
// log are printed one line per event, in the order they happen.
#include "script.h"

#include <cctype>
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>
#include <utility>

#include "patch_report.h"
#include "patcher/box_text.h"
#include "session.h"
#include "timed_send.h"

namespace loom::tool {
namespace {

using rt::Session;

// The same blanks as the word splitting below, so that a line of blanks has no words.
bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Splits on blanks alone and knows nothing of quotes or escapes, so commands that need their text
// as typed take it from the line through text_after instead. A line of blanks gives an empty
// vector.
std::vector<std::string> words_of(const std::string &line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The text after the first `count` words, without the blanks around it.
std::string text_after(const std::string &line, size_t count) {
  // Skips `count` words, each with the blanks before it, then the blanks that follow. For "send
  // osc list 1 2" and a count of 2 the result is "list 1 2"; a count of 0 only trims both ends.
  size_t i = 0;
  for (size_t w = 0; w < count; ++w) {
    while (i < line.size() && is_space(line[i])) ++i;
    while (i < line.size() && !is_space(line[i])) ++i;
  }
  while (i < line.size() && is_space(line[i])) ++i;
  size_t end = line.size();
  while (end > i && is_space(line[end - 1])) --end;
  // With fewer than `count` words in the line, i has stopped at line.size(), so this gives an
  // empty string and substr does not throw.
  return line.substr(i, end - i);
}

// What a mouse click sends to each interface box: buttons bang, toggles flip on a bang, number
// boxes send their value on one, message boxes send their message. ezdac~ and ezadc~ switch
// audio on when clicked, which "start" asks of them (Loom processes from the start anyway).
struct Click {
  // className is compared whole with the object's class name; selector is the message that a match
  // sends, without arguments.
  const char *className, *selector;
};
constexpr Click kClicks[] = {
    {"button", "bang"}, {"live.button", "bang"}, {"textbutton", "bang"}, {"toggle", "bang"},
    {"live.toggle", "bang"}, {"number", "bang"}, {"flonum", "bang"}, {"message", "bang"},
    {"ezdac~", "start"}, {"ezadc~", "start"},
};

// Values are separated by single spaces, with none at either end; n of 0 gives an empty string.
std::string vector_text(const float *v, long n) {
  std::string text;
  for (long i = 0; i < n; ++i) {
    if (i) text += ' ';
    text += rt::format_float(v[i]);
  }
  return text;
}

}  // namespace

// The commands, each a member below: a malformed line is refused with the reason.
class ScriptRunner::Commands {
 public:
  // Keeps a reference to the Session, which must therefore outlive this object; the emit callback
  // is moved in and owned here.
  Commands(Session &session, Emit emit, Mode mode, bool strict)
      : session_(session), emit_(std::move(emit)), mode_(mode), strict_(strict) {}

  // Needs a line with at least one word, since w[0] is read unchecked. ScriptRunner::run sees to
  // that by dropping blank lines first. On entry `why` must be empty as well: make, dsp and load
  // judge success by whether it still is.
  bool run(const std::string &line, std::string &why) {
    std::vector<std::string> w = words_of(line);
    const std::string &command = w[0];
    if (mode_ == Mode::Live && (command == "dsp" || command == "tick" || command == "feed" || command == "probe"))
      return fail(why, command + " is for loom run: a patch that plays runs in real time");
    // make, send and load get the line besides its words, because they pass on the rest of it as
    // typed; the other commands work from the words alone.
    if (command == "new") return make(line, w, why);
    if (command == "connect") return connect(w, why);
    if (command == "send" || command == "sched") return send(line, w, why);
    if (command == "click") return click(w, why);
    if (command == "watch") return watch(w, why);
    if (command == "dsp") return dsp(w, why);
    if (command == "feed") return feed(w, why);
    if (command == "probe") return probe(w, why);
    if (command == "tick") return tick(w, why);
    if (command == "wait") return wait(w, why);
    if (command == "now") return now(w, why);
    if (command == "load") return load(line, w, why);
    if (command == "free") return free(w, why);
    return fail(why, "unknown command " + command);
  }

  // Reading the wait also resets it to 0, so one `wait` line is handed out once. If two such lines
  // run before a call, the later value replaces the earlier.
  double takeWait() { return std::exchange(liveWait_, 0.0); }
  // Stays true once a load has set it; it separates a --strict refusal from an ordinary bad line,
  // as both make run return false.
  bool refusedInert() const { return refusedInert_; }

 private:
  Session &session_;
  Emit emit_;
  Mode mode_;
  double liveWait_ = 0;  // live: what the last `wait` asked for, left to the driver
  bool strict_;               // --strict: a loaded patch with inert boxes stops the run
  bool refusedInert_ = false;

  // Returns false in every case, so that a command can set the reason and leave in one statement.
  static bool fail(std::string &why, const std::string &reason) {
    why = reason;
    return false;
  }

  static bool usage(std::string &why, const std::string &form) { return fail(why, "expected: " + form); }

  // On failure x is null and `why` names the missing object, which lets callers chain lookups with
  // && and stop at the first that fails.
  bool object(const std::string &name, t_object *&x, std::string &why) {
    x = session_.find(name);
    return x ? true : fail(why, "no object named " + name);
  }

  // The parse is tested before the range, so n is not compared unless the text was a number. By
  // default negatives are refused; dsp raises `least` to 1 for the vector size.
  bool number(const std::string &text, long &n, std::string &why, long least = 0) {
    if (!parse_long(text, n) || n < least) return fail(why, "bad number " + text);
    return true;
  }

  // NAME or NAME/INLET.
  bool target(const std::string &text, t_object *&x, long &inlet, std::string &why) {
    // The last slash splits the text, and only when a number follows it: "osc/1" is inlet 1 of
    // osc, while "a/b" is looked up whole. An object actually named "a/2" is reached as "a/2/0". A
    // slash in first place never splits.
    size_t slash = text.rfind('/');
    inlet = 0;
    if (slash != std::string::npos && slash > 0 && parse_long(text.substr(slash + 1), inlet))
      return inlet >= 0 ? object(text.substr(0, slash), x, why) : fail(why, "bad inlet in " + text);
    return object(text, x, why);
  }

  // The object gets the text from CLASS onwards. Success is read from `why` and not from what
  // session_.make returns, so a reason left over from an earlier call would count as a failure
  // here.
  bool make(const std::string &line, const std::vector<std::string> &w, std::string &why) {
    if (w.size() < 3) return usage(why, "new NAME CLASS [ARGS...]");
    session_.make(w[1], text_after(line, 2), &why);
    return why.empty();  // a class that will not make an object is in the log, not an error of the line
  }

  bool connect(const std::vector<std::string> &w, std::string &why) {
    if (w.size() != 5) return usage(why, "connect NAME OUTLET NAME INLET");
    t_object *from, *to;
    long outlet, inlet;
    // Evaluated left to right, stopping at the first failure: from, to, outlet and inlet have no
    // value until their own check has passed, and `why` keeps the reason of the check that failed.
    return object(w[1], from, why) && number(w[2], outlet, why) && object(w[3], to, why) &&
           number(w[4], inlet, why) && session_.connect(from, outlet, to, inlet, &why);
  }

  // Serves both `send` and `sched`, which differ only in the Session call at the end. In "send
  // osc/1 list 1 2" the target is inlet 1 of osc and "list 1 2" is what gets parsed as the
  // message.
  bool send(const std::string &line, const std::vector<std::string> &w, std::string &why) {
    if (w.size() < 3) return usage(why, w[0] + " NAME[/INLET] SELECTOR [ARGS...]");
    t_object *x;
    long inlet;
    t_symbol *s = nullptr;
    std::vector<t_atom> args;
    if (!target(w[1], x, inlet, why) || !rt::parse_message(text_after(line, 2), &s, args, &why)) return false;
    long n = static_cast<long>(args.size());
    return w[0] == "send" ? session_.send(x, inlet, s, n, args.data(), &why)
                          : session_.sched(x, inlet, s, n, args.data(), &why);
  }

  bool click(const std::vector<std::string> &w, std::string &why) {
    if (w.size() != 2) return usage(why, "click NAME");
    t_object *x;
    if (!object(w[1], x, why)) return false;
    std::string name = object_classname(x)->s_name;
    // The first entry with this class name decides, and its message goes to inlet 0. A class that
    // is not in the table falls through to the refusal.
    for (const Click &c : kClicks)
      if (name == c.className) return session_.send(x, 0, gensym(c.selector), 0, nullptr, &why);
    return fail(why, "click: " + w[1] + " is a " + (name == "newobj" ? std::string("box left inert") : name) +
                         ", not a box a click does anything to (buttons, toggles, number and message boxes, "
                         "ezdac~)");
  }

  bool watch(const std::vector<std::string> &w, std::string &why) {
    if (w.size() != 3) return usage(why, "watch NAME OUTLET");
    t_object *x;
    long outlet;
    if (!object(w[1], x, why) || !number(w[2], outlet, why)) return false;
    std::string prefix = w[1] + "[" + w[2] + "]: ";
    // The handler outlives this call, so the prefix is copied into it, and it holds `this`: it
    // must not run once this object is gone. "watch osc 0" prints lines that begin "osc[0]: ".
    return session_.watch(
        x, outlet, [this, prefix](const std::string &m) { emit_(prefix + m); }, &why);
  }

  bool dsp(const std::vector<std::string> &w, std::string &why) {
    if (w.size() != 3) return usage(why, "dsp VECTORSIZE SAMPLERATE");
    long vs;
    double sr;
    if (!number(w[1], vs, why, 1)) return false;
    if (!parse_double(w[2], sr)) return fail(why, "bad sample rate " + w[2]);
    // As in make, the outcome is read from `why`, which has to be empty beforehand.
    session_.dsp(vs, sr, &why);
    return why.empty();  // a chain that does not compile is in the log
  }

  bool feed(const std::vector<std::string> &w, std::string &why) {
    if (w.size() < 4) return usage(why, "feed NAME INLET V0 [V1 ...]");
    t_object *x;
    long inlet;
    if (!object(w[1], x, why) || !number(w[2], inlet, why)) return false;
    // All values are parsed before the session sees any, so one bad value means that nothing is
    // fed.
    std::vector<float> values;
    for (size_t i = 3; i < w.size(); ++i) {
      double v;
      if (!parse_double(w[i], v)) return fail(why, "bad value " + w[i]);
      values.push_back(static_cast<float>(v));
    }
    return session_.feed(x, inlet, values, &why);
  }

  bool probe(const std::vector<std::string> &w, std::string &why) {
    if (w.size() != 3) return usage(why, "probe NAME OUTLET");
    t_object *x;
    long outlet;
    if (!object(w[1], x, why) || !number(w[2], outlet, why)) return false;
    // The "~" sets signal vectors apart from the messages that watch prints for the same outlet
    // number.
    std::string prefix = w[1] + "[" + w[2] + "]~: ";
    return session_.probe(
        x, outlet, [this, prefix](const float *v, long n) { emit_(prefix + vector_text(v, n)); },
        &why);
  }

  // At most a day of logical time, as for a render: more would run for ever.
  static constexpr double kLongestMs = 86400000.0;

  bool tick(const std::vector<std::string> &w, std::string &why) {
    long n = 1;
    if (w.size() > 2) return usage(why, "tick [N]");
    // The limit follows the session's current rate and vector size, so a dsp line changes it. At
    // 44100 Hz and 64 samples it is 86400 * 44100 / 64 = 59535000 vectors. It applies to each tick
    // line, not to their sum.
    const long most =
        std::lround(std::floor(kLongestMs / 1000.0 * session_.sampleRate() / session_.vectorSize()));
    if (w.size() == 2 && (!parse_long(w[1], n) || n < 0 || n > most))
      return fail(why, "bad number " + w[1] + " (tick takes 0 to " + std::to_string(most) +
                           " vectors, a day at this vector size and rate)");
    session_.tick(n);
    return true;
  }

  bool wait(const std::vector<std::string> &w, std::string &why) {
    double ms;
    if (w.size() != 2) return usage(why, "wait MS");
    if (!parse_double(w[1], ms) || ms < 0 || ms > kLongestMs)
      return fail(why, "bad time " + w[1] + " (wait takes 0 to 86400000 ms)");
    // In live mode nothing moves here: "wait 500" returns at once, and the driver gets 500 from
    // takeWait. Offline, the session advances its logical time before the next line is read.
    if (mode_ == Mode::Live)
      liveWait_ = ms;  // real time passes in the driver, with the patch playing
    else
      session_.wait(ms);
    return true;
  }

  bool now(const std::vector<std::string> &w, std::string &why) {
    if (w.size() != 1) return usage(why, "now");
    // Goes out through the same callback as watched messages and probed vectors, so it keeps its
    // place among them.
    emit_("now: " + rt::format_float(session_.now()));
    return true;
  }

  bool load(const std::string &line, const std::vector<std::string> &w, std::string &why) {
    if (w.size() < 3) return usage(why, "load NAME FILE [ARGS...]");
    std::vector<t_atom> args;
    // Three words are skipped (the command, NAME and FILE), and what is left is parsed as the
    // arguments. FILE is a single word, so it cannot contain blanks.
    if (!rt::parse_atoms(text_after(line, 3), args, &why)) return false;
    t_object *box = session_.load(w[1], w[2], args, &why);
    if (!box) return why.empty();  // a file that will not load is in the log
    // report_patch_files stands first so that it runs for every loaded box; with the operands
    // swapped, the report would appear only under --strict.
    if (report_patch_files(box) && strict_) {
      refusedInert_ = true;
      return fail(why, w[2] + " has inert boxes (--strict)");
    }
    return true;
  }

  bool free(const std::vector<std::string> &w, std::string &why) {
    if (w.size() != 2) return usage(why, "free NAME");
    t_object *x;
    if (!object(w[1], x, why)) return false;
    session_.free(x);
    return true;
  }
};

ScriptRunner::ScriptRunner(Session &session, Emit emit, Mode mode, bool strict)
    : commands_(std::make_unique<Commands>(session, std::move(emit), mode, strict)) {}
// Defined here, where Commands is a complete type, because destroying the unique_ptr needs its
// full definition.
ScriptRunner::~ScriptRunner() = default;

bool ScriptRunner::run(std::string line, std::string &why) {
  // A line from a file with CRLF endings still carries the '\r' after getline.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::string text = text_after(line, 0);
  // Blank lines and comments succeed without reaching the commands. A # counts only as the first
  // character that is not blank; later in a line it is part of the command's text.
  if (text.empty() || text[0] == '#') return true;
  return commands_->run(text, why);
}

double ScriptRunner::takeWait() { return commands_->takeWait(); }
bool ScriptRunner::refusedInert() const { return commands_->refusedInert(); }

// This text is written by hand beside the dispatch in Commands::run, so a command added or changed
// there needs its line here too.
const char *script_grammar() {
  return "A script is one command a line (# starts a comment):\n"
         "  new NAME CLASS [ARGS...]              make an object, as typed into an object box\n"
         "  connect NAME OUTLET NAME INLET        a patch cord (outlets and inlets count from 0)\n"
         "  send NAME[/INLET] SELECTOR [ARGS...]  a message, on the main context\n"
         "  sched NAME[/INLET] SELECTOR [ARGS...] the same on the scheduler context\n"
         "  click NAME                            what a mouse click does to an interface box\n"
         "  watch NAME OUTLET                     print every message leaving that outlet\n"
         "  dsp VECTORSIZE SAMPLERATE             compile the chain and start processing\n"
         "  feed NAME INLET V0 [V1 ...]           signal values for an inlet's next samples\n"
         "  probe NAME OUTLET                     print every vector that signal outlet produces\n"
         "  tick [N]                              process N vectors: clocks, main-context work, chain\n"
         "  wait MS                               move logical time on, running clocks, vectors and deferred work\n"
         "  now                                   print the logical time\n"
         "  load NAME FILE [ARGS...]              load a patcher file as a subpatcher box\n"
         "  free NAME                             free the object\n"
         "A NAME may also reach a box inside a loaded patch: NAME.BOX, NAME.SUB.BOX, where BOX is a\n"
         "box's scripting name (varname) or its id (obj-12).\n"
         "Exit status: 0 done, 1 a script that cannot be read, 2 a bad line (loom: line N: REASON).\n";
}

// Checks every --send text before a Session exists, then runs the script line by line and stops at
// the first bad one. Returns kUsage for a malformed or undelivered send or a bad line, kCannot for
// a --strict refusal, and kOk otherwise.
int run_script(std::istream &in, std::ostream &out, std::ostream &err, const RunOptions &options) {
  std::vector<TimedSend> parsed(options.sends.size());
  std::string why;
  for (size_t i = 0; i < options.sends.size(); ++i)
    if (!parse_timed_send(options.sends[i], parsed[i], why)) {
      err << "loom run: " << why << "\n(loom run --help shows the usage)\n";
      return kUsage;
    }
  // Log lines share `out` with the script's events, which keeps the two in order; only debug lines
  // go to `err`.
  Session session([&out, &err](rt::LogKind kind, const std::string &text) {
    (kind == rt::LogKind::Debug ? err : out) << Session::logText(kind, text) << '\n';
  });
  apply_common_options(options.common, session);
  ScriptRunner runner(session, [&out](const std::string &event) { out << event << '\n'; },
                      ScriptRunner::Mode::Offline, options.strict);
  // The targets are looked up when each send's time comes, so they may be boxes of patches
  // that the script loads before then.
  TimedSends sends(session, std::move(parsed));
  // Comes before the first script line, since the script's own tick and wait lines are what move
  // logical time on.
  sends.start();
  std::string line;
  // Counts every line from 1, blank ones and comments included, so the number in an error matches
  // the file.
  for (long number = 1; std::getline(in, line); ++number) {
    // The first failure returns below, so no reason from an earlier script line is left in `why`,
    // as make, dsp and load require.
    bool ok = runner.run(line, why);
    // Flushed after each line, and before any error is written, so the events of a failing line
    // appear ahead of its message.
    out.flush();
    if (!ok) {
      err << "loom: line " << number << ": " << why << '\n';
      return runner.refusedInert() ? kCannot : kUsage;
    }
  }
  // Reached only when every line succeeded. A script that ends before a send's time leaves that
  // send here, and each one is reported with the time reached.
  for (const TimedSend *send : sends.undelivered())
    err << "loom: --send \"" << send->text << "\" was not delivered: the script ended at "
        << rt::format_float(session.now()) << " ms\n";
  // A send that failed or was never delivered makes the status kUsage even though the script
  // itself ran to its end.
  return sends.failed() || !sends.undelivered().empty() ? kUsage : kOk;
}

}  // namespace loom::tool
