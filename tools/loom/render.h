// `loom render`: renders a patch to a sound file.
#pragma once

#include <string>
#include <vector>

#include "options.h"

namespace loom::tool {

struct RenderOptions {
  std::string patch;
  double seconds = 10;
  long sampleRate = 44100;
  long vectorSize = 64;
  std::string output = "out.wav";
  std::string sampleFormat;  // empty: the container's default
  std::string input;
  std::vector<std::string> sends;  // --send "[MS] TARGET MESSAGE"
  bool strict = false;
  std::string plot;  // --plot OUT.png
  CommonOptions common;
};

// The `render` subcommand of `app`, filling `options` when it is parsed.
CLI::App *add_render_command(CLI::App &app, RenderOptions &options);
// Runs it; returns the exit status.
int render(const RenderOptions &options);

}  // namespace loom::tool
