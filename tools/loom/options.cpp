// The tool's shared options and number reading.
#include "options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "loom/system.h"
#include "session.h"

namespace loom::tool {

// Reads the options that several commands share, then applies them to the runtime.
// take_common_option returns true when it consumed args[i], leaving i on the last argument used;
// false with why untouched means the option is not a shared one, false with why set means its
// value is missing or bad. The parse functions write their result only on success.
bool take_common_option(const std::vector<std::string> &args, size_t &i, CommonOptions &options,
                        std::string *why) {
  const std::string &arg = args[i];
  if (arg == "--debug") {
    options.debug = true;
    return true;
  }
  if (arg == "--seed") {
    if (i + 1 >= args.size() || !parse_uint64(args[i + 1], options.seed)) {
      *why = "--seed takes an integer from 0 to 18446744073709551615";
      return false;
    }
    // A separate flag is needed because 0 is a valid seed.
    options.seeded = true;
    ++i;
    return true;
  }
  if (arg != "--path" && arg != "--modules") return false;
  if (i + 1 >= args.size()) {
    *why = arg + " needs a folder";
    return false;
  }
  (arg == "--path" ? options.paths : options.modules).push_back(args[++i]);
  return true;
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
  // strtol sets errno on overflow but never clears it, so an old error would reject a good number.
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
  // Rejects trailing text such as "1.5x", and also "inf", "nan" and overflow like "1e999".
  if (*end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool parse_uint64(const std::string &text, uint64_t &out) {
  // Digits only, because strtoull accepts a minus sign and would wrap "-1" to
  // 18446744073709551615.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  errno = 0;
  unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
  if (errno != 0) return false;
  out = v;
  return true;
}

}  // namespace loom::tool
