// Patcher files in Max's JSON format: a whole file is read and checked before any of it is
// built, so a refused file leaves nothing behind. The check leaves a plan of the file, kept
// for the loads that follow (a patchpool~ loads the same voice into every slot); each load
// then makes the plan's boxes (with #1..#9 taken from its arguments, and #0 and "---" unique
// to it), connects its cords, reports the boxes left inert and sends its objects "loadbang".
#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>

#include "core/regular_file.h"
#include "patcher/box_text.h"
#include "patcher/patcher_internal.h"
#include "patcher/path_internal.h"

namespace loom::rt {
namespace {

using nlohmann::json;

constexpr int kDeepestNesting = 64;
constexpr long kMostPorts = 1024;  // inlets or outlets an inert box may be given

struct PatcherPlan;

// A plan holds the file as written: what a load substitutes into it is applied as each load
// builds it, so that every load shares one plan.
struct BoxPlan {
  std::string id, maxclass, text, varname;
  std::vector<t_atom> atoms;  // the text read as atoms, #1..#9, #0 and "---" as written
  double x = 0, y = 0;
  long inlets = -1, outlets = -1;           // as the file states them, -1 when absent
  InertShape shape;                         // should the box be left inert
  std::unique_ptr<PatcherPlan> subpatcher;  // for `p` boxes and embedded bpatchers
  std::vector<t_atom> settings;             // what an interface box (or a coll) saved, as "@name values..."
  std::string bpatcherFile;                 // the "name" of a bpatcher that is not embedded
  std::vector<t_atom> bpatcherArgs;         // its "args"
};

struct CordPlan {
  size_t from, to;
  long outlet, inlet;
};

struct PatcherPlan {
  std::vector<BoxPlan> boxes;
  std::vector<CordPlan> cords;  // the file's "lines", in the order they are connected
};

std::atomic<long> lastInstance{1000};

// The number #0 and "---" stand for in one loaded file (or embedded bpatcher), as in Max. Its
// symbol is made only for a file that uses it: symbols live for ever, and a load of any other
// file must leave nothing behind (a script loads and frees the same patch again and again).
long new_instance() { return ++lastInstance; }

bool mentions_instance(const std::vector<t_atom> &atoms) {
  for (const t_atom &a : atoms)
    if (a.a_type == A_SYM &&
        (std::strstr(a.a_w.w_sym->s_name, "#0") || std::strncmp(a.a_w.w_sym->s_name, "---", 3) == 0))
      return true;
  return false;
}

// What one load substitutes into the plan it builds.
struct LoadArgs {
  long argc;
  const t_atom *argv;
  long instance;  // what #0 and "---" stand for
  t_symbol *instanceName = nullptr;

  std::vector<t_atom> substituted(const std::vector<t_atom> &written) {
    std::vector<t_atom> atoms = written;
    t_symbol *named = nullptr;
    if (mentions_instance(atoms)) {
      if (!instanceName) instanceName = gensym(std::to_string(instance).c_str());
      named = instanceName;
    }
    substitute_patcher_args(atoms, argc, argv, named);
    return atoms;
  }
};

// A saved value as atoms: a number, a string (one symbol) or a flat list of them. False for
// anything else (objects, nested lists), which interface boxes do not read.
bool setting_atoms(const json &v, std::vector<t_atom> &out) {
  auto scalar = [&out](const json &e) {
    t_atom a;
    if (e.is_boolean()) {
      atom_setlong(&a, e.get<bool>() ? 1 : 0);
    } else if (e.is_number_integer() && e.get<double>() >= INT32_MIN && e.get<double>() <= INT32_MAX) {
      atom_setlong(&a, static_cast<t_atom_long>(e.get<long long>()));
    } else if (e.is_number()) {
      atom_setfloat(&a, e.get<double>());
    } else if (e.is_string()) {
      atom_setsym(&a, gensym(e.get<std::string>().c_str()));
    } else {
      return false;
    }
    out.push_back(a);
    return true;
  };
  if (!v.is_array()) return scalar(v);
  for (const json &e : v)
    if (!scalar(e)) return false;
  return true;
}

// How every reader of saved box data hands it to the box: "@name" and its values, after the
// box's arguments (creation_args.h reads them back).
void append_setting(std::vector<t_atom> &out, const char *name, const std::vector<t_atom> &values) {
  t_atom a;
  atom_setsym(&a, gensym((std::string("@") + name).c_str()));
  out.push_back(a);
  out.insert(out.end(), values.begin(), values.end());
}

// A preset box's slots, [{"number": n, "data": [...]}...], as "@preset_data" followed by
// each slot's number, the count of its data and the data.
void read_preset_data(const json &b, std::vector<t_atom> &out) {
  auto slots = b.find("preset_data");
  if (slots == b.end() || !slots->is_array()) return;
  std::vector<t_atom> flat;
  for (const json &slot : *slots) {
    std::vector<t_atom> data;
    if (!slot.is_object() || !slot.contains("number") || !slot["number"].is_number_integer() ||
        !slot.contains("data") || !setting_atoms(slot["data"], data))
      continue;
    t_atom number, count;
    atom_setlong(&number, static_cast<t_atom_long>(slot["number"].get<long long>()));
    atom_setlong(&count, static_cast<t_atom_long>(data.size()));
    flat.push_back(number);
    flat.push_back(count);
    flat.insert(flat.end(), data.begin(), data.end());
  }
  append_setting(out, "preset_data", flat);
}

// A coll's embedded entries, {"data": [{"key": k, "value": [...]}...]}, as "@coll_data"
// followed by each entry's key, the count of its values and the values.
void read_coll_data(const json &b, std::vector<t_atom> &out) {
  auto saved = b.find("coll_data");
  if (saved == b.end() || !saved->is_object() || !saved->contains("data") || !(*saved)["data"].is_array())
    return;
  std::vector<t_atom> flat;
  for (const json &entry : (*saved)["data"]) {
    std::vector<t_atom> key, values;
    if (!entry.is_object() || !entry.contains("key") || !setting_atoms(entry["key"], key) ||
        key.size() != 1 || !entry.contains("value") || !setting_atoms(entry["value"], values))
      continue;
    t_atom count;
    atom_setlong(&count, static_cast<t_atom_long>(values.size()));
    flat.push_back(key[0]);
    flat.push_back(count);
    flat.insert(flat.end(), values.begin(), values.end());
  }
  append_setting(out, "coll_data", flat);
}

// A playlist~'s clips, {"data": {"clips": [{"filename", "absolutepath", "loop"}...]}}, as
// "@clips" followed by three atoms a clip: its file name, its saved path and its loop flag. A
// clip saved without them keeps its place, with empty names, so the later clips keep their
// numbers.
void read_playlist_clips(const json &b, std::vector<t_atom> &out) {
  auto data = b.find("data");
  if (data == b.end() || !data->is_object() || !data->contains("clips") || !(*data)["clips"].is_array())
    return;
  auto text = [](const json &clip, const char *key) {
    return gensym(clip.is_object() && clip.contains(key) && clip[key].is_string()
                      ? clip[key].get<std::string>().c_str()
                      : "");
  };
  std::vector<t_atom> flat;
  for (const json &clip : (*data)["clips"]) {
    t_atom a[3];
    atom_setsym(a, text(clip, "filename"));
    atom_setsym(a + 1, text(clip, "absolutepath"));
    const bool loop = clip.is_object() && clip.contains("loop") && clip["loop"].is_number() &&
                      clip["loop"].get<double>() != 0;
    atom_setlong(a + 2, loop ? 1 : 0);
    flat.insert(flat.end(), a, a + 3);
  }
  append_setting(out, "clips", flat);
}

// What Max saved with a table: its contents ("table_data", a list of numbers) and its size
// ("saved_object_attributes": {"size": n}), as "@table_data values..." and "@table_size n".
void read_table_data(const json &b, const std::vector<t_atom> &text, std::vector<t_atom> &out) {
  if (text.empty() || text[0].a_type != A_SYM || std::strcmp(text[0].a_w.w_sym->s_name, "table") != 0) return;
  auto add = [&out](const char *name, const json &v) {
    std::vector<t_atom> values;
    if (!setting_atoms(v, values)) return;
    t_atom a;
    atom_setsym(&a, gensym(name));
    out.push_back(a);
    out.insert(out.end(), values.begin(), values.end());
  };
  if (auto data = b.find("table_data"); data != b.end() && data->is_array()) add("@table_data", *data);
  auto saved = b.find("saved_object_attributes");
  if (saved != b.end() && saved->is_object() && saved->contains("size") && (*saved)["size"].is_number())
    add("@table_size", (*saved)["size"]);
}

// An interface box's saved attributes, and the parameter values saved with them ("valueof",
// where "parameter_initial" lives), as "@name values..." creation arguments.
void read_settings(const json &b, std::vector<t_atom> &out) {
  static const std::set<std::string> kLayout = {
      "id",         "maxclass",          "numinlets",
      "numoutlets", "outlettype",        "patching_rect",
      "patcher",    "presentation_rect", "saved_attribute_attributes",
      "text",       "preset_data"};
  auto add = [&out](const std::string &key, const json &v) {
    std::vector<t_atom> values;
    if (setting_atoms(v, values)) append_setting(out, key.c_str(), values);
  };
  for (const auto &[key, v] : b.items())
    if (!kLayout.count(key)) add(key, v);
  read_preset_data(b, out);
  auto saved = b.find("saved_attribute_attributes");
  if (saved == b.end() || !saved->is_object()) return;
  auto valueof = saved->find("valueof");
  if (valueof == saved->end() || !valueof->is_object()) return;
  for (const auto &[key, v] : valueof->items()) add(key, v);
}

struct Reader {
  std::string why;

  bool fail(const std::string &reason) {
    why = reason;
    return false;
  }

  static bool is_subpatcher_class(const std::vector<t_atom> &atoms) {
    if (atoms.empty() || atoms[0].a_type != A_SYM) return false;
    std::string name = atoms[0].a_w.w_sym->s_name;
    return name == "p" || name == "patcher";
  }

  static bool read_count(const json &box, const char *key, long &out) {
    auto at = box.find(key);
    if (at == box.end()) return true;
    if (!at->is_number_integer() || at->get<long>() < 0 || at->get<long>() > kMostPorts) return false;
    out = at->get<long>();
    return true;
  }

  bool read_box(const json &entry, BoxPlan &box, int depth) {
    if (!entry.is_object() || !entry.contains("box") || !entry["box"].is_object())
      return fail("a box entry without a \"box\" object");
    const json &b = entry["box"];
    if (!b.contains("id") || !b["id"].is_string()) return fail("a box without an \"id\"");
    box.id = b["id"].get<std::string>();
    std::string where = "box " + box.id;
    if (!b.contains("maxclass") || !b["maxclass"].is_string()) return fail(where + " has no \"maxclass\"");
    box.maxclass = b["maxclass"].get<std::string>();
    if (b.contains("varname")) {
      if (!b["varname"].is_string()) return fail(where + ": \"varname\" is not a string");
      box.varname = b["varname"].get<std::string>();
    }
    // Only object and message boxes are made from their text; the "text" of a comment or of a
    // user-interface box (a textedit, a live.comment) is whatever the user typed there.
    bool madeFromText = box.maxclass == "newobj" || box.maxclass == "message";
    if (madeFromText && b.contains("text")) {
      if (!b["text"].is_string()) return fail(where + ": \"text\" is not a string");
      box.text = b["text"].get<std::string>();
      std::string reason;
      if (!parse_atoms(box.text, box.atoms, &reason)) return fail(where + ": " + reason);
    }
    static const std::set<std::string> kNotInterface = {"newobj", "message", "comment",
                                                        "inlet",  "outlet",  "bpatcher"};
    if (!kNotInterface.count(box.maxclass)) read_settings(b, box.settings);
    if (box.maxclass == "newobj") read_coll_data(b, box.settings);
    if (box.maxclass == "playlist~") read_playlist_clips(b, box.settings);
    if (box.maxclass == "newobj") read_table_data(b, box.atoms, box.settings);
    if (box.maxclass == "bpatcher" && !read_bpatcher(b, box, depth)) {
      why = where + ": " + why;
      return false;
    }
    if (b.contains("patching_rect")) {
      const json &rect = b["patching_rect"];
      if (!rect.is_array() || rect.size() < 2 || !rect[0].is_number() || !rect[1].is_number())
        return fail(where + ": \"patching_rect\" is not a list of numbers");
      box.x = rect[0].get<double>();
      box.y = rect[1].get<double>();
    }
    if (!read_count(b, "numinlets", box.inlets) || !read_count(b, "numoutlets", box.outlets))
      return fail(where + ": bad \"numinlets\" or \"numoutlets\"");
    if (box.maxclass == "newobj" && is_subpatcher_class(box.atoms) && b.contains("patcher")) {
      box.subpatcher = std::make_unique<PatcherPlan>();
      if (!read_patcher(b["patcher"], *box.subpatcher, depth + 1)) {
        why = where + ": " + why;
        return false;
      }
    }
    return true;
  }

  // A bpatcher loads the file its "name" gives, with its "args"; an embedded one carries its
  // patcher in the box and is read here (and built with its own #0).
  bool read_bpatcher(const json &b, BoxPlan &box, int depth) {
    if (b.contains("args") && !setting_atoms(b["args"], box.bpatcherArgs))
      return fail("bad bpatcher \"args\"");
    if (b.contains("name")) {
      if (!b["name"].is_string()) return fail("bpatcher \"name\" is not a string");
      box.bpatcherFile = b["name"].get<std::string>();
    }
    bool embedded = b.contains("embed") && b["embed"].is_number() && b["embed"].get<double>() != 0;
    if (!b.contains("patcher") || (!embedded && !box.bpatcherFile.empty())) return true;
    box.subpatcher = std::make_unique<PatcherPlan>();
    return read_patcher(b["patcher"], *box.subpatcher, depth + 1);
  }

  static bool read_end(const json &end, std::string &id, long &number) {
    if (!end.is_array() || end.size() < 2 || !end[0].is_string() || !end[1].is_number_integer() ||
        end[1].get<long>() < 0)
      return false;
    id = end[0].get<std::string>();
    number = end[1].get<long>();
    return true;
  }

  bool read_patcher(const json &p, PatcherPlan &plan, int depth) {
    if (depth > kDeepestNesting) return fail("subpatchers nested too deeply");
    if (!p.is_object()) return fail("\"patcher\" is not an object");
    std::unordered_map<std::string, size_t> ids;
    if (p.contains("boxes")) {
      if (!p["boxes"].is_array()) return fail("\"boxes\" is not a list");
      for (const json &entry : p["boxes"]) {
        BoxPlan box;
        if (!read_box(entry, box, depth)) return false;
        if (!ids.emplace(box.id, plan.boxes.size()).second) return fail("two boxes with the id " + box.id);
        plan.boxes.push_back(std::move(box));
      }
    }
    if (p.contains("lines")) {
      if (!p["lines"].is_array()) return fail("\"lines\" is not a list");
      for (const json &entry : p["lines"]) {
        if (!entry.is_object() || !entry.contains("patchline") || !entry["patchline"].is_object())
          return fail("a line entry without a \"patchline\" object");
        const json &line = entry["patchline"];
        std::string from, to;
        CordPlan l{};
        if (!line.contains("source") || !read_end(line["source"], from, l.outlet) ||
            !line.contains("destination") || !read_end(line["destination"], to, l.inlet))
          return fail("a patchline without a [box id, number] \"source\" and \"destination\"");
        auto f = ids.find(from), t = ids.find(to);
        if (f == ids.end()) return fail("a patchline from a missing box " + from);
        if (t == ids.end()) return fail("a patchline to a missing box " + to);
        l.from = f->second;
        l.to = t->second;
        plan.cords.push_back(l);
      }
    }
    shape_boxes(plan);
    order_cords(plan);
    return true;
  }

  // An inert box keeps the inlets and outlets the file gives it, and at least those its cords
  // use. Cord numbers are any non-negative integer the file gives: cut them before adding one.
  static void shape_boxes(PatcherPlan &plan) {
    for (BoxPlan &box : plan.boxes) box.shape = {std::max(1L, box.inlets), std::max(0L, box.outlets)};
    for (const CordPlan &l : plan.cords) {
      InertShape &to = plan.boxes[l.to].shape, &from = plan.boxes[l.from].shape;
      to.inlets = std::max(to.inlets, std::min(l.inlet, kMostPorts - 1) + 1);
      from.outlets = std::max(from.outlets, std::min(l.outlet, kMostPorts - 1) + 1);
    }
  }

  // Cords leaving one outlet are made from the rightmost destination to the leftmost, so that
  // messages fan out right to left as in Max.
  static void order_cords(PatcherPlan &plan) {
    std::stable_sort(plan.cords.begin(), plan.cords.end(), [&](const CordPlan &a, const CordPlan &b) {
      if (a.from != b.from || a.outlet != b.outlet)
        return a.from != b.from ? a.from < b.from : a.outlet < b.outlet;
      return plan.boxes[a.to].x > plan.boxes[b.to].x;
    });
  }
};

t_object *build_patcher(const PatcherPlan &plan, const std::string &title, const std::string &fileName,
                        LoadArgs &load);

t_object *build_box(t_object *patcher, const BoxPlan &box, const std::vector<t_atom> &atoms,
                    const std::string &fileName, LoadArgs &load) {
  t_object *object = nullptr;
  if (box.subpatcher && box.maxclass == "bpatcher") {
    std::vector<t_atom> args = load.substituted(box.bpatcherArgs);
    LoadArgs own{static_cast<long>(args.size()), args.data(), new_instance()};
    t_object *inner = build_patcher(*box.subpatcher, box.bpatcherFile.empty() ? "bpatcher" : box.bpatcherFile,
                                    fileName, own);
    object = inner ? subpatcher_box_new(inner) : nullptr;
  } else if (box.subpatcher) {
    std::string title = atoms.size() > 1 ? atoms_text(static_cast<long>(atoms.size()) - 1, &atoms[1]) : "p";
    t_object *inner = build_patcher(*box.subpatcher, title, fileName, load);
    object = inner ? subpatcher_box_new(inner) : nullptr;
  } else if (box.maxclass == "newobj") {
    return make_in_box(patcher, atoms, box.x, box.y, &box.shape, &box.settings);
  } else if (box.maxclass == "message") {
    std::vector<t_atom> message{t_atom{}};
    atom_setsym(&message[0], gensym("message"));
    message.insert(message.end(), atoms.begin(), atoms.end());
    return make_in_box(patcher, message, box.x, box.y, &box.shape);
  } else if (box.maxclass == "comment") {
    object = comment_new();
  } else if (box.maxclass == "bpatcher") {
    std::string file;
    short path = 0;
    std::vector<t_atom> args = load.substituted(box.bpatcherArgs);
    if (find_patcher_file(box.bpatcherFile, file, path))
      object = abstraction_box_new(file, path, static_cast<long>(args.size()), args.data());
    else
      error("loom: %s: bpatcher %s: no patcher file \"%s\"", fileName.c_str(), box.id.c_str(),
            box.bpatcherFile.c_str());
  } else {
    // inlet, outlet, and interface classes, which Max makes with no arguments but their settings
    std::vector<t_atom> interface {
      t_atom {}
    };
    atom_setsym(&interface[0], gensym(box.maxclass.c_str()));
    return make_in_box(patcher, interface, box.x, box.y, &box.shape, &box.settings);
  }
  if (!object) object = inert_box_new(box.shape);
  if (object && !box_add(patcher, object, box.x, box.y)) {
    object_free(object);
    object = nullptr;
  }
  return object;
}

// The box keeps what the file said of it, so that it can be found by its id or scripting name
// and reported by them. A box left inert names its text and id, so that the user can find it.
void describe_box(t_object *object, const BoxPlan &plan, const std::vector<t_atom> &atoms,
                  const std::string &fileName) {
  Box *box = box_of(object);
  if (!box) return;
  box->id = plan.id;
  box->varname = plan.varname;
  box->text = plan.maxclass == "newobj" && !atoms.empty()
                  ? atoms_text(static_cast<long>(atoms.size()), atoms.data())
                  : plan.maxclass;
  if (box_is_inert(box))
    error("loom: %s: %s ... couldn't create (box %s)", fileName.c_str(), box->text.c_str(), plan.id.c_str());
}

void connect_cords(const PatcherPlan &plan, const std::vector<t_object *> &objects,
                   const std::string &fileName) {
  for (const CordPlan &l : plan.cords) {
    std::string why;
    if (!objects[l.from] || !objects[l.to]) continue;
    if (!connect(objects[l.from], l.outlet, objects[l.to], l.inlet, &why))
      error("loom: %s: no cord from %s outlet %ld to %s inlet %ld: %s", fileName.c_str(),
            plan.boxes[l.from].id.c_str(), l.outlet, plan.boxes[l.to].id.c_str(), l.inlet, why.c_str());
  }
}

t_object *build_patcher(const PatcherPlan &plan, const std::string &title, const std::string &fileName,
                        LoadArgs &load) {
  t_object *patcher = patcher_new(title);
  if (!patcher) return nullptr;
  std::vector<t_object *> objects;
  objects.reserve(plan.boxes.size());
  {
    PatcherBinding binding(patcher);
    for (const BoxPlan &box : plan.boxes) {
      std::vector<t_atom> atoms = load.substituted(box.atoms);
      objects.push_back(build_box(patcher, box, atoms, fileName, load));
      describe_box(objects.back(), box, atoms, fileName);
    }
  }
  connect_cords(plan, objects, fileName);
  return patcher;
}

// "line L, column C" of a 1-based byte position, as an editor counts them.
std::string text_position(const std::string &text, size_t byte) {
  size_t end = std::min(byte > 0 ? byte - 1 : 0, text.size());
  size_t line = 1, lineStart = 0;
  for (size_t i = 0; i < end; ++i)
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  return "line " + std::to_string(line) + ", column " + std::to_string(end - lineStart + 1);
}

bool read_plan(const std::string &text, PatcherPlan &plan, std::string &why) {
  json document;
  try {
    document = json::parse(text);
  } catch (const json::parse_error &e) {
    why = "not valid JSON (" + text_position(text, e.byte) + ")";
    return false;
  } catch (const json::exception &) {
    why = "not valid JSON";
    return false;
  }
  if (!document.is_object() || !document.contains("patcher")) {
    why = "no \"patcher\" in it";
    return false;
  }
  Reader reader;
  if (!reader.read_patcher(document["patcher"], plan, 0)) {
    why = reader.why;
    return false;
  }
  return true;
}

// The plans of the files loaded last, by absolute path, each with the text it was read from:
// a file is read on every load and read into a new plan whenever its text differs, so that a
// file rewritten since is never built from its old plan.
class PlanCache {
 public:
  std::shared_ptr<const PatcherPlan> find(const std::string &absolute, const std::string &text) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it =
        std::find_if(plans_.begin(), plans_.end(), [&](const Entry &e) { return e.absolute == absolute; });
    if (it == plans_.end() || it->text != text) return nullptr;
    std::rotate(plans_.begin(), it, it + 1);  // the most recently used first
    return plans_.front().plan;
  }

  void keep(const std::string &absolute, std::string text, std::shared_ptr<const PatcherPlan> plan) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(plans_, [&](const Entry &e) { return e.absolute == absolute; });
    plans_.insert(plans_.begin(), {absolute, std::move(text), std::move(plan)});
    if (plans_.size() > kPlansKept) plans_.pop_back();
  }

 private:
  static constexpr size_t kPlansKept = 8;
  struct Entry {
    std::string absolute, text;
    std::shared_ptr<const PatcherPlan> plan;
  };
  std::mutex mutex_;
  std::vector<Entry> plans_;
};

PlanCache &plan_cache() {
  static PlanCache *cache = new PlanCache;
  return *cache;
}

// A plan is kept with its file's text, so the cache keeps only files up to this size.
constexpr size_t kLongestKeptFile = size_t{16} << 20;

// The plan of the file at `absolute`, read from it now; null with `why` when it is refused.
std::shared_ptr<const PatcherPlan> plan_of(const std::string &absolute, std::string &why) {
  std::string text;
  if (!read_regular_file(absolute, text, why)) return nullptr;
  if (auto kept = plan_cache().find(absolute, text)) return kept;
  auto plan = std::make_shared<PatcherPlan>();
  if (!read_plan(text, *plan, why)) return nullptr;
  if (text.size() <= kLongestKeptFile) plan_cache().keep(absolute, std::move(text), plan);
  return plan;
}

struct LoadingFile {
  std::string absolute, name;
};

// The files being loaded on this thread, outermost first, each until its loadbang is over: a
// patch loading a file already on it would contain itself (an abstraction of its own file, a
// host of it, or "loadpatch" of it sent from a loadbang) and load without end. A chain of
// different files is bounded too, so that the stack holds however the patches nest.
constexpr size_t kDeepestLoads = 32;
thread_local std::vector<LoadingFile> loadingFiles;

class LoadingScope {
 public:
  LoadingScope(const std::string &absolute, const std::string &name) {
    loadingFiles.push_back({absolute, name});
  }
  ~LoadingScope() { loadingFiles.pop_back(); }
  LoadingScope(const LoadingScope &) = delete;
  LoadingScope &operator=(const LoadingScope &) = delete;
};

bool refuse_cycle(const std::string &absolute, const std::string &fileName) {
  auto first = std::find_if(loadingFiles.begin(), loadingFiles.end(),
                            [&](const LoadingFile &f) { return f.absolute == absolute; });
  const bool tooDeep = loadingFiles.size() >= kDeepestLoads;
  if (first == loadingFiles.end() && !tooDeep) return false;
  std::string chain;
  for (auto it = first == loadingFiles.end() ? loadingFiles.begin() : first; it != loadingFiles.end(); ++it)
    chain += it->name + " -> ";
  if (first != loadingFiles.end())
    error("loom: %s: a patch cannot contain itself: %s%s", fileName.c_str(), chain.c_str(), fileName.c_str());
  else
    error("loom: %s: patcher files nested more than %zu deep: %s%s", fileName.c_str(), kDeepestLoads,
          chain.c_str(), fileName.c_str());
  return true;
}

}  // namespace

t_object *load_patcher_file(const std::string &fileName, short path, long argc, const t_atom *argv,
                            bool loadbang) {
  char full[MAX_PATH_CHARS];
  if (fileName.empty() || path_topathname(path, fileName.c_str(), full) != 0) {
    error("loom: %s: no such file", fileName.c_str());
    return nullptr;
  }
  if (refuse_cycle(full, fileName)) return nullptr;
  if (argc < 0 || !argv) argc = 0;
  std::string why;
  std::shared_ptr<const PatcherPlan> plan = plan_of(full, why);
  if (!plan) {
    error("loom: %s: %s", fileName.c_str(), why.c_str());
    return nullptr;
  }
  LoadingScope scope(full, fileName);
  LoadArgs load{argc, argv, new_instance()};
  t_object *patcher = build_patcher(*plan, fileName, fileName, load);
  PatcherData *d = patcher_data(patcher);
  if (!d) return nullptr;
  d->fileName = fileName;
  d->path = path;
  d->args.assign(argv, argv + argc);
  // Each file tells of its own inert boxes; those of files loaded inside it were told by them.
  std::vector<PatchFileBoxes> files = inert_boxes(patcher);
  if (!files.empty() && !files[0].inert.empty()) error("loom: %s", patch_file_report(files[0]).c_str());
  if (loadbang) patcher_loadbang(patcher);
  return patcher;
}

// Inside a file being loaded, the abstraction is sent "loadbang" with the rest of that file.
t_object *abstraction_box_new(const std::string &file, short path, long argc, const t_atom *argv) {
  t_object *inner = load_patcher_file(file, path, argc, argv, loadingFiles.empty());
  return inner ? subpatcher_box_new(inner) : nullptr;
}

}  // namespace loom::rt

using namespace loom::rt;

void *intload(const char *name, short path, t_symbol *, short argc, t_atom *argv, short couldedit) {
  t_object *patcher = load_patcher_file(name ? name : "", path, argc, argv, true);
  PatcherData *d = patcher_data(patcher);
  if (!d) return nullptr;
  d->noedit = couldedit ? 0 : 1;
  if (load_update()) patcher_request_restart();
  return patcher;
}
