// The tool's shared options and number reading.
#include "options.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "session.h"

namespace loom::tool {

void add_repeated_option(CLI::App &command, const std::string &name, std::vector<std::string> &values,
                         const std::string &description) {
  // One value per use, so that "--path DIR PATCH" does not take the patch as a second folder.
  command.add_option(name, values, description)->allow_extra_args(false)->type_size(1);
}

void add_common_options(CLI::App &command, CommonOptions &options) {
  add_repeated_option(command, "--path", options.paths,
                      "a folder searched for patch files, after the patch's own folder (repeatable)");
  add_repeated_option(command, "--modules", options.modules, "a folder of object modules (repeatable)");
  command.add_flag("--debug", options.debug, "show the runtime's debug lines");
}

void apply_common_options(const CommonOptions &options, rt::Session &session) {
  for (const std::string &folder : options.modules) rt::add_module_path(folder);
  for (const std::string &folder : options.paths) session.addSearchFolder(folder);
  rt::set_debug(options.debug);
}

bool parse_long(const std::string &text, long &out) {
  if (text.empty()) return false;
  char *end = nullptr;
  errno = 0;
  long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || errno != 0) return false;
  out = v;
  return true;
}

bool parse_double(const std::string &text, double &out) {
  if (text.empty()) return false;
  char *end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (*end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace loom::tool
