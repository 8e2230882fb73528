// The loom program: `loom render`, `loom play`, `loom run`, `loom plot`, `loom help`,
// `loom classes`.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "classes.h"
#include "options.h"
#include "play.h"
#include "plot.h"
#include "render.h"
#include "script.h"
#include "session.h"

namespace {

using namespace loom::tool;

struct PlotOptions {
  std::string input, output;
  PlotSize size;
};

struct HelpOptions {
  std::string name;
  std::vector<std::string> args;
  CommonOptions common;
};

struct ClassesOptions {
  bool json = false;
  CommonOptions common;
};

CLI::App *add_run_command(CLI::App &app, RunOptions &o) {
  CLI::App *c = app.add_subcommand("run", "run a script of lines that drives objects and patches");
  c->add_option("SCRIPT", o.script, "the script; - or none reads standard input");
  add_repeated_option(*c, "--send", o.sends,
                      "\"[MS] TARGET MESSAGE\": sends MESSAGE to a receive name or a box (NAME.BOX as in the "
                      "script) when logical time reaches MS ms (default 0); repeatable");
  c->add_flag("--strict", o.strict, "a loaded patch with inert boxes stops the run (status 1)");
  add_common_options(*c, o.common);
  add_seed_option(*c, o.common);
  c->footer(script_grammar());
  return c;
}

int run(const RunOptions &o) {
  if (o.script == "-") return run_script(std::cin, std::cout, std::cerr, o);
  std::ifstream in(o.script);
  std::error_code ec;
  if (!in || std::filesystem::is_directory(o.script, ec)) {  // a folder opens, but reads as nothing
    std::cerr << "loom: cannot read " << o.script << '\n';
    return kCannot;
  }
  return run_script(in, std::cout, std::cerr, o);
}

CLI::App *add_plot_command(CLI::App &app, PlotOptions &o) {
  CLI::App *c = app.add_subcommand("plot", "draw a sound file: each channel's waveform and a spectrogram");
  c->add_option("IN", o.input, "the sound file")->required();
  c->add_option("-o", o.output, "the PNG file to write")->required();
  c->add_option("--width", o.size.width, "picture width in pixels (default 1200)")
      ->check(CLI::Range(100, 4096));  // a picture of at most 64 MB
  c->add_option("--height", o.size.height, "picture height in pixels (default 800)")
      ->check(CLI::Range(100, 4096));
  return c;
}

int plot(const PlotOptions &o) {
  std::error_code ec;
  if (std::filesystem::equivalent(o.input, o.output, ec)) {
    std::cerr << "loom plot: -o " << o.output << " would write over the sound it draws\n";
    return kUsage;
  }
  std::string why;
  if (plot_sound_file(o.input, o.output, o.size, why)) return kOk;
  std::cerr << "loom: " << why << '\n';
  return kCannot;
}

// The log of the commands that only look at classes.
void log_to_stderr(loom::rt::LogKind kind, const std::string &text) {
  std::cerr << loom::rt::Session::logText(kind, text) << '\n';
}

CLI::App *add_help_command(CLI::App &app, HelpOptions &o) {
  CLI::App *c = app.add_subcommand(
      "help", "show a class's inlets, outlets, creation arguments and messages, and where it comes from");
  c->add_option("CLASS", o.name, "the class name")->required();
  c->add_option("ARGS", o.args, "the rest of a box's text, to make the instance whose ports are shown");
  add_common_options(*c, o.common);
  return c;
}

int help(const HelpOptions &o) {
  loom::rt::Session session(log_to_stderr);
  apply_common_options(o.common, session);
  std::string text;
  for (const std::string &a : o.args) text += (text.empty() ? "" : " ") + a;
  return print_class_help(o.name, text, std::cout);
}

CLI::App *add_classes_command(CLI::App &app, ClassesOptions &o) {
  CLI::App *c = app.add_subcommand("classes", "list the built-in classes and the modules found");
  c->add_flag("--json", o.json, "as a JSON list of {\"name\", \"kind\"} for other tools");
  add_common_options(*c, o.common);
  return c;
}

int classes(const ClassesOptions &o) {
  loom::rt::Session session(log_to_stderr);
  apply_common_options(o.common, session);
  print_classes(o.json, std::cout);
  return kOk;
}

// Help and the version go to standard output with status 0; a usage fault names the command
// it was given to, with status 2.
int parse_failure(const CLI::App &app, const CLI::ParseError &e) {
  if (e.get_exit_code() == 0) return app.exit(e, std::cout, std::cerr);
  std::string command = "loom";
  for (const CLI::App *sub : app.get_subcommands()) command += " " + sub->get_name();
  std::cerr << command << ": " << e.what() << "\n(" << command << " --help shows the usage)\n";
  return kUsage;
}

}  // namespace

int main(int argc, char **argv) {
  CLI::App app(
      "loom: loads patches in Max's JSON format, renders them to sound files and runs message scripts",
      "loom");
  app.set_version_flag("--version", "loom " LOOM_VERSION);
  app.require_subcommand(1);
  app.footer("loom COMMAND --help shows a command's options; `man loom` tells more.");
  RenderOptions renderOptions;
  PlayOptions playOptions;
  RunOptions runOptions;
  PlotOptions plotOptions;
  HelpOptions helpOptions;
  ClassesOptions classesOptions;
  CLI::App *renderCommand = add_render_command(app, renderOptions);
  CLI::App *playCommand = add_play_command(app, playOptions);
  CLI::App *runCommand = add_run_command(app, runOptions);
  CLI::App *plotCommand = add_plot_command(app, plotOptions);
  CLI::App *helpCommand = add_help_command(app, helpOptions);
  CLI::App *classesCommand = add_classes_command(app, classesOptions);
  if (argc < 2) {
    std::cerr << app.help();
    return kUsage;
  }
  std::string command = argv[1];
  auto named = [&command](CLI::App *sub) { return sub->check_name(command); };
  if (command[0] != '-' && app.get_subcommands(named).empty()) {
    std::cerr << "loom: unknown command " << command << "\n(loom --help shows the usage)\n";
    return kUsage;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError &e) {
    return parse_failure(app, e);
  }
  if (renderCommand->parsed()) return render(renderOptions);
  if (playCommand->parsed()) return play(playOptions);
  if (runCommand->parsed()) return run(runOptions);
  if (plotCommand->parsed()) return plot(plotOptions);
  if (helpCommand->parsed()) return help(helpOptions);
  if (classesCommand->parsed()) return classes(classesOptions);
  return kUsage;
}
