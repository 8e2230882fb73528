// `loom render`: renders a patch to a sound file.
#pragma once

#include <string>
#include <vector>

namespace loom::tool {

// Runs `loom render` with the arguments after "render"; returns the exit status.
int render_command(const std::vector<std::string> &args);

}  // namespace loom::tool
