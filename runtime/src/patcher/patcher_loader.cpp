// Patcher files in Max's JSON format: a whole file is read and checked before any of it is
// built, so a refused file leaves nothing behind; then its boxes are made (with #1..#9 taken
// from the load's arguments), its cords connected and its objects sent "loadbang".
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "patcher/box_text.h"
#include "patcher/patcher_internal.h"
#include "patcher/path_internal.h"

namespace loom::rt {
namespace {

using nlohmann::json;

constexpr int kDeepestNesting = 64;
constexpr long kMostPorts = 1024;  // inlets or outlets an inert box may be given

struct PatcherPlan;

struct BoxPlan {
  std::string id, maxclass, text;
  std::vector<t_atom> atoms;  // the text read as atoms, #1..#9 substituted
  double x = 0, y = 0;
  long inlets = -1, outlets = -1;           // as the file states them, -1 when absent
  std::unique_ptr<PatcherPlan> subpatcher;  // for `p` boxes
};

struct CordPlan {
  size_t from, to;
  long outlet, inlet;
};

struct PatcherPlan {
  std::vector<BoxPlan> boxes;
  std::vector<CordPlan> cords;  // the file's "lines"
};

struct Reader {
  long argc;
  const t_atom *argv;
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
    // Only object and message boxes are made from their text; the "text" of a comment or of a
    // user-interface box (a textedit, a live.comment) is whatever the user typed there.
    bool madeFromText = box.maxclass == "newobj" || box.maxclass == "message";
    if (madeFromText && b.contains("text")) {
      if (!b["text"].is_string()) return fail(where + ": \"text\" is not a string");
      box.text = b["text"].get<std::string>();
      std::string reason;
      if (!parse_atoms(box.text, box.atoms, &reason)) return fail(where + ": " + reason);
      substitute_patcher_args(box.atoms, argc, argv);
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
    return true;
  }
};

// An inert box keeps the inlets and outlets the file gives it, and at least those its cords use.
InertShape inert_shape(const PatcherPlan &plan, size_t index) {
  const BoxPlan &box = plan.boxes[index];
  InertShape shape{std::max(1L, box.inlets), std::max(0L, box.outlets)};
  // Cord numbers are any non-negative integer the file gives: cut them before adding one.
  for (const CordPlan &l : plan.cords) {
    if (l.to == index) shape.inlets = std::max(shape.inlets, std::min(l.inlet, kMostPorts - 1) + 1);
    if (l.from == index) shape.outlets = std::max(shape.outlets, std::min(l.outlet, kMostPorts - 1) + 1);
  }
  return shape;
}

t_object *build_patcher(const PatcherPlan &plan, const std::string &title, const std::string &fileName);

t_object *build_box(t_object *patcher, const PatcherPlan &plan, size_t index, const std::string &fileName) {
  const BoxPlan &box = plan.boxes[index];
  InertShape shape = inert_shape(plan, index);
  t_object *object = nullptr;
  if (box.subpatcher) {
    std::string title =
        box.atoms.size() > 1 ? atoms_text(static_cast<long>(box.atoms.size()) - 1, &box.atoms[1]) : "p";
    t_object *inner = build_patcher(*box.subpatcher, title, fileName);
    object = inner ? subpatcher_box_new(inner) : nullptr;
  } else if (box.maxclass == "newobj") {
    return make_in_box(patcher, box.atoms, box.x, box.y, &shape);
  } else if (box.maxclass == "message") {
    std::vector<t_atom> atoms{t_atom{}};
    atom_setsym(&atoms[0], gensym("message"));
    atoms.insert(atoms.end(), box.atoms.begin(), box.atoms.end());
    return make_in_box(patcher, atoms, box.x, box.y, &shape);
  } else if (box.maxclass == "comment") {
    object = comment_new();
  } else {
    // inlet, outlet, and user-interface classes, which Max makes with no arguments
    std::vector<t_atom> atoms{t_atom{}};
    atom_setsym(&atoms[0], gensym(box.maxclass.c_str()));
    return make_in_box(patcher, atoms, box.x, box.y, &shape);
  }
  if (!object) object = inert_box_new(shape);
  if (object && !box_add(patcher, object, box.x, box.y)) {
    object_free(object);
    object = nullptr;
  }
  return object;
}

// Cords leaving one outlet are made from the rightmost destination to the leftmost, so that
// messages fan out right to left as in Max.
void connect_cords(const PatcherPlan &plan, const std::vector<t_object *> &objects,
                   const std::string &fileName) {
  std::vector<CordPlan> cords = plan.cords;
  std::stable_sort(cords.begin(), cords.end(), [&](const CordPlan &a, const CordPlan &b) {
    if (a.from != b.from || a.outlet != b.outlet)
      return a.from != b.from ? a.from < b.from : a.outlet < b.outlet;
    return plan.boxes[a.to].x > plan.boxes[b.to].x;
  });
  for (const CordPlan &l : cords) {
    std::string why;
    if (!objects[l.from] || !objects[l.to]) continue;
    if (!connect(objects[l.from], l.outlet, objects[l.to], l.inlet, &why))
      error("loom: %s: no cord from %s outlet %ld to %s inlet %ld: %s", fileName.c_str(),
            plan.boxes[l.from].id.c_str(), l.outlet, plan.boxes[l.to].id.c_str(), l.inlet, why.c_str());
  }
}

t_object *build_patcher(const PatcherPlan &plan, const std::string &title, const std::string &fileName) {
  t_object *patcher = patcher_new(title);
  if (!patcher) return nullptr;
  std::vector<t_object *> objects;
  {
    PatcherBinding binding(patcher);
    for (size_t i = 0; i < plan.boxes.size(); ++i) objects.push_back(build_box(patcher, plan, i, fileName));
  }
  connect_cords(plan, objects, fileName);
  return patcher;
}

// A FIFO, a device or a folder found under a patcher's name is refused before it is read:
// reading one could block or never end.
bool read_file(const std::string &name, std::string &text, std::string &why) {
  const int fd = loom_open_regular_file(name.c_str());
  if (fd < 0) {
    why = "cannot be opened, or is not a regular file";
    return false;
  }
  text.clear();
  char chunk[65536];
  ssize_t got;
  while ((got = read(fd, chunk, sizeof chunk)) > 0 || (got < 0 && errno == EINTR))
    if (got > 0) text.append(chunk, static_cast<size_t>(got));
  close(fd);
  if (got < 0) {
    why = "cannot be read";
    return false;
  }
  return true;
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

bool read_plan(const std::string &text, PatcherPlan &plan, long argc, const t_atom *argv, std::string &why) {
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
  Reader reader{argc, argv, {}};
  if (!reader.read_patcher(document["patcher"], plan, 0)) {
    why = reader.why;
    return false;
  }
  return true;
}

// The patcher files being loaded on this thread, outermost first, each until its loadbang is
// over. A file already among them would load itself again inside itself without end (a patch
// hosting its own file, or sending its host "loadpatch" with it from a loadbang), and a chain
// of different files is bounded too, so that the stack holds however the patches nest.
constexpr size_t kDeepestLoads = 32;
struct Load {
  std::string full, name;
};
thread_local std::vector<Load> loading;

class LoadInProgress {
 public:
  LoadInProgress(const std::string &full, const std::string &name) { loading.push_back({full, name}); }
  ~LoadInProgress() { loading.pop_back(); }
  LoadInProgress(const LoadInProgress &) = delete;
  LoadInProgress &operator=(const LoadInProgress &) = delete;
};

// Why the file may not be loaded now, naming the chain of loads it would join; empty if it may.
std::string refuse_nested(const std::string &full, const std::string &name) {
  std::string chain;
  bool again = false;
  for (const Load &outer : loading) {
    chain += outer.name + " > ";
    again = again || outer.full == full;
  }
  chain += name;
  if (again) return "already being loaded, and would load inside itself again (" + chain + ")";
  if (loading.size() >= kDeepestLoads)
    return "patcher files nested more than " + std::to_string(kDeepestLoads) + " deep (" + chain + ")";
  return {};
}

}  // namespace
}  // namespace loom::rt

using namespace loom::rt;

void *intload(const char *name, short path, t_symbol *, short argc, t_atom *argv, short couldedit) {
  char full[MAX_PATH_CHARS];
  std::string fileName = name ? name : "";
  if (fileName.empty() || path_topathname(path, name, full) != 0) {
    error("loom: %s: no such file", fileName.c_str());
    return nullptr;
  }
  if (argc < 0) argc = 0;
  std::string why = refuse_nested(full, fileName), text;
  if (!why.empty()) {
    error("loom: %s: %s", fileName.c_str(), why.c_str());
    return nullptr;
  }
  LoadInProgress inProgress(full, fileName);
  PatcherPlan plan;
  if (!read_file(full, text, why) || !read_plan(text, plan, argc, argv, why)) {
    error("loom: %s: %s", fileName.c_str(), why.c_str());
    return nullptr;
  }
  t_object *patcher = build_patcher(plan, fileName, fileName);
  PatcherData *d = patcher_data(patcher);
  if (!d) return nullptr;
  d->fileName = fileName;
  d->path = path;
  d->noedit = couldedit ? 0 : 1;
  d->args.assign(argv, argv + argc);
  patcher_loadbang(patcher);
  if (load_update()) patcher_request_restart();
  return patcher;
}
