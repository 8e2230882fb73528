// The tool's shared options and number reading.
#include "options.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "loom/system.h"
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

void add_seed_option(CLI::App &command, CommonOptions &options) {
  command.add_option_function<std::string>(
      "--seed",
      [&options](const std::string &text) {
        if (!parse_uint64(text, options.seed))
          throw CLI::ValidationError("--seed", "takes an integer from 0 to 18446744073709551615");
        options.seeded = true;
      },
      "makes every random object draw the same values on every run and machine: the random bytes come "
      "from one SplitMix64 stream started at N instead of the kernel's source");
}

void apply_common_options(const CommonOptions &options, rt::Session &session) {
  for (const std::string &folder : options.modules) rt::add_module_path(folder);
  for (const std::string &folder : options.paths) session.addSearchFolder(folder);
  rt::set_debug(options.debug);
  if (options.seeded) loom_random_set_seed(options.seed);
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

bool parse_uint64(const std::string &text, uint64_t &out) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  errno = 0;
  unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
  if (errno != 0) return false;
  out = v;
  return true;
}

}  // namespace loom::tool
