// The loom program: `loom render`, `loom play`, `loom run`, `loom classes`.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "options.h"
#include "play.h"
#include "render.h"
#include "script.h"
#include "session.h"

namespace {

// Picks a command from the first argument and hands it the remaining ones; the status it returns
// becomes the program's. The run and classes commands are parsed here, while render and play parse
// their own arguments elsewhere. Both local parsers offer each argument to take_common_option
// first and treat what it declines as their own or as an error. Usage errors go through bad_usage
// to standard error with status 2.
const char *kUsage =
    "usage:\n"
    "  loom render PATCH [--seconds S] [--sr RATE] [--vs N] [-o OUT.wav] [--format float|pcm24|pcm16]\n"
    "              [--in IN.wav] [--seed N] [--path DIR]... [--modules DIR]... [--debug]\n"
    "      renders what reaches dac~ to a sound file (defaults: 10 s, 44100 Hz, vector size 64,\n"
    "      out.wav, float)\n"
    "  loom play PATCH [--seconds S] [--no-connect] [--server NAME] [--name CLIENT]\n"
    "              [--script FILE | --script -] [--seed N] [--path DIR]... [--modules DIR]... [--debug]\n"
    "      plays the patch in real time on a JACK server: dac~ channels become the ports\n"
    "      out_1, out_2 ..., adc~ channels in_1 ...; connected to the system ports unless\n"
    "      --no-connect; until Ctrl-C or S seconds; script lines take effect as they are read\n"
    "  loom run [--seed N] [--path DIR]... [--modules DIR]... [--debug] [SCRIPT | -]\n"
    "      runs a script of lines (standard input without SCRIPT or with -)\n"
    "  loom classes [--modules DIR]...\n"
    "      lists the built-in classes and the modules found\n"
    "  loom --help | --version\n"
    "--seed N (0 to 2^64 - 1) makes every random object of a render, play or run draw the same values\n"
    "on every run and machine: the random bytes come from one SplitMix64 stream started at N\n"
    "instead of the kernel's source.\n";

// Returns the status as well as printing, so a parser can report and leave in one return
// statement.
int bad_usage(const std::string &command, const std::string &why) {
  std::cerr << "loom " << command << ": " << why << "\n(loom --help shows the usage)\n";
  return 2;
}

int run_command(const std::vector<std::string> &args) {
  loom::tool::CommonOptions options;
  std::string script, why;
  for (size_t i = 0; i < args.size(); ++i) {
    // On success i may have moved on to the option's value, so the loop's own step then lands on
    // the next unread argument.
    if (loom::tool::take_common_option(args, i, options, &why)) continue;
    // A refusal with a reason means a shared option with a missing or bad value; an empty reason
    // means the argument is not a shared option, and the checks below decide.
    if (!why.empty()) return bad_usage("run", why);
    // A lone "-" names standard input, so it must not be taken for an option.
    if (args[i] != "-" && args[i][0] == '-') return bad_usage("run", "unknown option " + args[i]);
    if (!script.empty()) return bad_usage("run", "more than one script given");
    script = args[i];
  }
  if (script.empty() || script == "-") return loom::tool::run_script(std::cin, std::cout, std::cerr, options);
  std::ifstream in(script);
  // With an error code is_directory reports failure by returning false instead of throwing.
  std::error_code ec;
  if (!in || std::filesystem::is_directory(script, ec)) {  // a folder opens, but reads as nothing
    std::cerr << "loom: cannot read " << script << '\n';
    return 1;
  }
  return loom::tool::run_script(in, std::cout, std::cerr, options);
}

int classes_command(const std::vector<std::string> &args) {
  loom::tool::CommonOptions options;
  std::string why;
  for (size_t i = 0; i < args.size(); ++i)
    if (!loom::tool::take_common_option(args, i, options, &why))
      return bad_usage("classes", why.empty() ? "unknown argument " + args[i] : why);
  // Log lines go to standard error, so standard output carries class names alone and can be piped.
  loom::rt::Session session([](loom::rt::LogKind kind, const std::string &text) {
    std::cerr << loom::rt::Session::logText(kind, text) << '\n';
  });
  // This must come before the names are collected, as it registers the --modules folders.
  loom::tool::apply_common_options(options, session);
  // The set sorts the names and prints one that is both built in and a module only once.
  std::set<std::string> names;
  for (const std::string &name : loom::rt::builtin_class_names()) names.insert(name);
  for (const std::string &name : loom::rt::module_class_names()) names.insert(name);
  for (const std::string &name : names) std::cout << name << '\n';
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    // A bare call is an error, so the usage goes to standard error with status 2; --help prints
    // the same text to standard output with 0.
    std::cerr << kUsage;
    return 2;
  }
  std::string command = args[0];
  args.erase(args.begin());
  if (command == "--help" || command == "-h") {
    std::cout << kUsage;
    return 0;
  }
  if (command == "--version") {
    std::cout << "loom " << LOOM_VERSION << '\n';
    return 0;
  }
  if (command == "render") return loom::tool::render_command(args);
  if (command == "play") return loom::tool::play_command(args);
  if (command == "run") return run_command(args);
  if (command == "classes") return classes_command(args);
  // The unknown word takes the command's place in the message: "loom foo: unknown command".
  return bad_usage(command, "unknown command");
}
