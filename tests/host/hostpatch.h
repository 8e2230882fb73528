// Patch files for the host tests, written in Max's JSON patcher format: boxes are given as
// box text ("sig~ #1", a message box, or a subpatcher with its own boxes) and cords as
// {from box, outlet, to box, inlet} with boxes counted from 0.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace hostpatch {

struct Cord {
  int from, outlet, to, inlet;
};

nlohmann::json object(const std::string &text);   // an object box
nlohmann::json message(const std::string &text);  // a message box
nlohmann::json patcher(const std::vector<nlohmann::json> &boxes, const std::vector<Cord> &cords = {});
nlohmann::json subpatcher(const std::string &text, const nlohmann::json &inner);  // "p name"

// Writes `patch` (made by patcher()) to DIR/NAME.maxpat.
void write(const std::string &dir, const std::string &name, const nlohmann::json &patch);

}  // namespace hostpatch
