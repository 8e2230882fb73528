// Reading the tool's command line: the options every command shares, the exit statuses and
// the numbers that script lines take.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace loom::rt {
class Session;
}

namespace loom::tool {

// 0 ok, 1 a patch, script or file that cannot be loaded or written, 2 bad usage or script line.
enum Status { kOk = 0, kCannot = 1, kUsage = 2 };

struct CommonOptions {
  std::vector<std::string> paths;    // --path DIR
  std::vector<std::string> modules;  // --modules DIR
  bool debug = false;                // --debug
  bool seeded = false;               // --seed N: random bytes from a stream started at N
  uint64_t seed = 0;
};

// Gives `command` the options above but --seed, which add_seed_option gives the commands that
// run a patch.
void add_common_options(CLI::App &command, CommonOptions &options);
void add_seed_option(CLI::App &command, CommonOptions &options);
// A repeatable option of one value per use: the values in the order given.
void add_repeated_option(CLI::App &command, const std::string &name, std::vector<std::string> &values,
                         const std::string &description);
// Gives a Session that has just been made the folders, the debug setting and the seed.
void apply_common_options(const CommonOptions &options, rt::Session &session);

// Whole-text numbers: "12" and "-3" for parse_long, any finite number for parse_double.
bool parse_long(const std::string &text, long &out);
bool parse_double(const std::string &text, double &out);
// Decimal digits only, 0 to 2^64 - 1.
bool parse_uint64(const std::string &text, uint64_t &out);

}  // namespace loom::tool
