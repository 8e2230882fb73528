/*
 * Builds patches as JSON values in memory and writes them to disk. A box starts as a class and its
 * text; patcher() copies each box, gives it an id and a position from its index, and turns cords
 * into lines that refer to those ids. A finished patcher can then be nested in a box by
 * subpatcher() or saved by write().
 */
#include "hostpatch.h"

#include <fstream>
#include <stdexcept>

namespace hostpatch {

namespace {

nlohmann::json box(const std::string &maxclass, const std::string &text) {
  return {{"box", {{"maxclass", maxclass}, {"text", text}}}};
}

// Cords count boxes from 0 but ids from 1, so box 0 becomes "obj-1".
std::string id(int index) { return "obj-" + std::to_string(index + 1); }

}  // namespace

nlohmann::json object(const std::string &text) { return box("newobj", text); }
nlohmann::json message(const std::string &text) { return box("message", text); }

nlohmann::json patcher(const std::vector<nlohmann::json> &boxes, const std::vector<Cord> &cords) {
  nlohmann::json p = {{"fileversion", 1}, {"boxes", nlohmann::json::array()}, {"lines", nlohmann::json::array()}};
  for (size_t i = 0; i < boxes.size(); ++i) {
    nlohmann::json b = boxes[i];
    b["box"]["id"] = id(static_cast<int>(i));
    // Left to right in box order, which also orders a subpatcher's inlets and outlets.
    b["box"]["patching_rect"] = {40.0 + 60.0 * static_cast<double>(i), 40.0 + 30.0 * static_cast<double>(i), 50.0, 22.0};
    p["boxes"].push_back(b);
  }
  for (const Cord &c : cords)
    p["lines"].push_back({{"patchline", {{"source", {id(c.from), c.outlet}}, {"destination", {id(c.to), c.inlet}}}}});
  return {{"patcher", p}};
}

// The value from patcher() has an outer "patcher" key; its content moves under the box, so `inner`
// must have that key.
nlohmann::json subpatcher(const std::string &text, const nlohmann::json &inner) {
  nlohmann::json b = object(text);
  b["box"]["patcher"] = inner["patcher"];
  return b;
}

void write(const std::string &dir, const std::string &name, const nlohmann::json &patch) {
  std::ofstream out(dir + "/" + name + ".maxpat");
  if (!out) throw std::runtime_error("cannot write " + dir + "/" + name + ".maxpat");
  out << patch.dump(2);
}

}  // namespace hostpatch
