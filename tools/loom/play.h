// `loom play`: runs a patch in real time on a JACK server.
#pragma once

#include <string>
#include <vector>

namespace loom::tool {

// Runs `loom play` with the arguments after "play"; returns the exit status.
int play_command(const std::vector<std::string> &args);

}  // namespace loom::tool
