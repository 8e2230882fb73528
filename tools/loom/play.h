// `loom play`: runs a patch in real time on a JACK server.
#pragma once

#include <string>
#include <vector>

#include "options.h"

namespace loom::tool {

struct PlayOptions {
  std::string patch;
  double seconds = 0;   // 0: until Ctrl-C
  bool connect = true;  // --no-connect leaves the ports unconnected
  std::string server;   // --server NAME; empty: JACK's default server
  std::string clientName = "loom";
  std::string script;              // --script FILE, or - for standard input
  std::vector<std::string> sends;  // --send "[MS] TARGET MESSAGE", MS in real time after the start
  CommonOptions common;
};

// The `play` subcommand of `app`, filling `options` when it is parsed.
CLI::App *add_play_command(CLI::App &app, PlayOptions &options);
// Runs it; returns the exit status.
int play(const PlayOptions &options);

}  // namespace loom::tool
