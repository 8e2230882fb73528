// Reading the tool's command line: the options every command shares and the numbers they take.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace loom::rt {
class Session;
}

namespace loom::tool {

struct CommonOptions {
  std::vector<std::string> paths;    // --path DIR
  std::vector<std::string> modules;  // --modules DIR
  bool debug = false;                // --debug
  bool seeded = false;               // --seed N: random bytes from a stream started at N
  uint64_t seed = 0;
};

// Takes a shared option at args[i] (with its value), moving i past it. False when args[i] is
// not one of them, or (with *why set) when its value is missing.
bool take_common_option(const std::vector<std::string> &args, size_t &i, CommonOptions &options,
                        std::string *why);
// Gives a Session that has just been made the folders, the debug setting and the seed.
void apply_common_options(const CommonOptions &options, rt::Session &session);

// Whole-text numbers: "12" and "-3" for parse_long, any finite number for parse_double.
bool parse_long(const std::string &text, long &out);
bool parse_double(const std::string &text, double &out);
// Decimal digits only, 0 to 2^64 - 1.
bool parse_uint64(const std::string &text, uint64_t &out);

}  // namespace loom::tool
