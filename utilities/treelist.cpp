// treelist: lists a folder and its subfolders depth first, as one path-name message per item,
// each folder's part framed by "folder start" and "folder end" (or a lone "folder empty"), then
// the count of items. A list of file types and a depth limit restrict it. Listing runs on the
// main context, through the runtime's path calls.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_set>

#include "loom/loom.h"

namespace {

t_class *s_class;
constexpr long kMostTypes = 128;
const t_fourcc kFolderType = FOUR_CHAR_CODE("fold");

struct TreeList {
  t_object ob;
  short folderPath;  // 0 while the name is not resolved
  t_symbol *folderName;
  t_fourcc typeList[kMostTypes];
  t_int32 maxDepth;   // 0: no limit; n: n folder levels, the given folder being level 1
  t_int32 typeCount;  // 0: every entry is an item
  void *countOutlet;
  t_int32 itemCount;
  void *listOutlet;
  bool listing;  // a listing is running: requests from its own outlets are refused
};
static_assert(offsetof(TreeList, folderPath) == sizeof(t_object),
              "the folder path follows the object header");

// A four-character code from the first four characters of a name, padded with spaces.
t_fourcc treelist_code(const char *name) {
  size_t n = std::strlen(name);
  t_fourcc code = 0;
  for (size_t i = 0; i < 4; ++i) code = code << 8 | static_cast<unsigned char>(i < n ? name[i] : ' ');
  return code;
}

void treelist_set_types(TreeList *x, long argc, t_atom *argv) {
  long count = 0, symbols = 0;
  if (!argv) argc = 0;
  for (long i = 0; i < argc; ++i) {
    if (argv[i].a_type != A_SYM || !argv[i].a_w.w_sym) continue;
    ++symbols;
    if (count < kMostTypes) x->typeList[count++] = treelist_code(argv[i].a_w.w_sym->s_name);
  }
  if (symbols > kMostTypes)
    object_error(&x->ob, "%ld file types given; the first %ld are kept", symbols, kMostTypes);
  x->typeCount = static_cast<t_int32>(count);
}

// Creation arguments: file types, then optionally a number as the last atom, the depth limit.
void *treelist_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<TreeList *>(object_alloc(s_class));
  if (!x) return nullptr;
  x->countOutlet = intout(x);
  x->listOutlet = outlet_new(x, nullptr);
  if (argc > 0 && (argv[argc - 1].a_type == A_LONG || argv[argc - 1].a_type == A_FLOAT)) {
    long depth = atom_getlong(&argv[argc - 1]);
    --argc;
    // A negative limit would stop the listing at the given folder like a limit of 1 does, which
    // no one asks for by writing it; it is refused.
    if (depth < 0)
      object_error(&x->ob, "depth limit %ld is below 0; listing without a limit", depth);
    else
      x->maxDepth = static_cast<t_int32>(depth);
  }
  for (long i = 0; i < argc; ++i)
    if (argv[i].a_type != A_SYM)
      object_error(&x->ob, "argument %ld is not a file type and is skipped", i + 1);
  treelist_set_types(x, argc, argv);
  return x;
}

bool treelist_lists(const TreeList *x, t_fourcc type) {
  for (long i = 0; i < x->typeCount; ++i)
    if (x->typeList[i] == type) return true;
  return false;
}

// A folder's part of the listing: its "folder start" goes out before the first item or the
// first subfolder that opens, so a folder whose subfolders all fail to open is "empty".
struct Frame {
  t_symbol *path;
  bool started;
};

// State of one listing. Each folder is entered once, by its real (link-free) path id, so a
// symbolic link back up the tree ends the descent.
struct Listing {
  TreeList *x;
  std::unordered_set<short> entered;

  bool enter_once(short realPath) { return entered.insert(realPath).second; }

  void folder_message(const char *what, t_symbol *path, long flag = -1) {
    t_atom a[3];
    atom_setsym(&a[0], gensym(what));
    atom_setsym(&a[1], path);
    if (flag >= 0) atom_setlong(&a[2], flag);
    outlet_anything(x->listOutlet, gensym("folder"), flag >= 0 ? 3 : 2, a);
  }

  void start(Frame &f) {
    if (f.started) return;
    f.started = true;
    folder_message("start", f.path);
  }

  int list_folder(short path, t_symbol *pathName, long depth, Frame *parent);
};

// The names of one folder level, kept off the stack: a tree may be hundreds of levels deep.
struct EntryNames {
  char entry[MAX_FILENAME_CHARS];
  char real[MAX_FILENAME_CHARS];
  char full[MAX_PATH_CHARS];
};

// Lists one folder; returns 0 when it could not be opened, else 1, with 2 added when any item
// was listed in it or below.
int Listing::list_folder(short path, t_symbol *pathName, long depth, Frame *parent) {
  void *folder = path_openfolder(path);
  if (!folder) return 0;
  if (parent) start(*parent);
  Frame frame{pathName, false};
  int flags = 0;
  auto names = std::make_unique<EntryNames>();
  t_fourcc type = 0;
  while (path_foldernextfile(folder, &type, names->entry, 0)) {
    bool item = true;
    if (x->typeCount > 0) {
      if (type == 0)
        path_extendedfileinfo(names->entry, path, &type, x->typeList, static_cast<short>(x->typeCount));
      item = treelist_lists(x, type);
    }
    bool enter = type == kFolderType && (x->maxDepth == 0 || depth < x->maxDepth - 1);
    if (!item && !enter) continue;
    if (path_topathname(path, names->entry, names->full) != 0) {
      object_error(&x->ob, "%s in %s: the path name is longer than %d characters; skipped", names->entry,
                   pathName->s_name, MAX_PATH_CHARS - 1);
      continue;
    }
    if (item) {
      start(frame);
      outlet_anything(x->listOutlet, gensym(names->full), 0, nullptr);
      ++x->itemCount;
      flags |= 2;
    }
    if (!enter) continue;
    std::memcpy(names->real, names->entry, sizeof names->real);
    short realPath = 0, subPath = 0;
    if (path_resolvefile(names->real, path, &realPath) != 0 || !enter_once(realPath)) continue;
    if (path_frompathname(names->full, &subPath, names->real) == 0)
      flags |= list_folder(subPath, gensym(names->full), depth + 1, &frame);
  }
  path_closefolder(folder);
  if (!frame.started) {
    folder_message("empty", pathName);
    return 1;
  }
  folder_message("end", pathName, flags & 2 ? 1 : 0);
  return flags | 1;
}

// Resolves a newly given folder name once; later listings reuse the path id.
bool treelist_resolve(TreeList *x) {
  if (x->folderPath != 0) return true;
  if (!x->folderName) return false;
  const char *name = x->folderName->s_name;
  size_t length = std::strlen(name);
  if (length >= MAX_PATH_CHARS) {
    object_error(&x->ob, "a folder name of %zu characters is longer than the %d allowed", length,
                 MAX_PATH_CHARS - 1);
    return false;
  }
  auto buffer = std::make_unique<char[]>(MAX_PATH_CHARS);
  std::memcpy(buffer.get(), name, length + 1);
  char file[MAX_FILENAME_CHARS] = "";
  short path = 0;
  if (path_frompathname(buffer.get(), &path, file) != 0 || file[0] != '\0') {
    error("treelist: %s: not a folder", name);
    return false;
  }
  x->folderPath = path;
  return true;
}

void treelist_run(TreeList *x) {
  x->itemCount = 0;
  if (treelist_resolve(x)) {
    auto full = std::make_unique<char[]>(MAX_PATH_CHARS);
    if (path_topathname(x->folderPath, "", full.get()) == 0) {
      Listing listing{x, {}};
      char none[MAX_FILENAME_CHARS] = "";
      short realPath = 0;
      if (path_resolvefile(none, x->folderPath, &realPath) == 0) listing.enter_once(realPath);
      listing.list_folder(x->folderPath, gensym(full.get()), 0, nullptr);
    }
  }
  outlet_int(x->countOutlet, x->itemCount);
}

// Deferred to the main context. A message sent back in from the listing's own outlets would
// restart it halfway, so it is refused while a listing runs.
bool treelist_free_to_list(TreeList *x) {
  if (!x->listing) return true;
  object_error(&x->ob, "a listing is running; the request is dropped");
  return false;
}

void treelist_list_again(TreeList *x, t_symbol *, short, t_atom *) {
  if (!treelist_free_to_list(x)) return;
  x->listing = true;
  treelist_run(x);
  x->listing = false;
}

void treelist_list_named(TreeList *x, t_symbol *name, short, t_atom *) {
  if (!treelist_free_to_list(x)) return;
  x->folderName = name;
  x->folderPath = 0;
  treelist_list_again(x, nullptr, 0, nullptr);
}

void treelist_bang(TreeList *x) { defer(x, LOOM_METHOD(treelist_list_again), nullptr, 0, nullptr); }
void treelist_int(TreeList *x, t_atom_long) { treelist_bang(x); }
void treelist_symbol(TreeList *x, t_symbol *name) {
  defer(x, LOOM_METHOD(treelist_list_named), name, 0, nullptr);
}
void treelist_anything(TreeList *x, t_symbol *name, long, t_atom *) { treelist_symbol(x, name); }
void treelist_types(TreeList *x, t_symbol *, long argc, t_atom *argv) { treelist_set_types(x, argc, argv); }

void treelist_assist(TreeList *, void *, long which, long index, char *text) {
  const char *what = which == ASSIST_INLET ? "Path Name of Folder to List"
                     : index == 0          ? "File Name List"
                                           : "Count of Items Listed";
  std::snprintf(text, ASSIST_STRING_MAX, "%s", what);
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c =
      class_new("treelist", LOOM_METHOD(treelist_new), nullptr, sizeof(TreeList), nullptr, A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(treelist_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(treelist_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(treelist_symbol), "symbol", A_SYM, 0);
  class_addmethod(c, LOOM_METHOD(treelist_types), "types", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(treelist_anything), "anything", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(treelist_assist), "assist", A_CANT, 0);
  class_register(CLASS_BOX, c);
  s_class = c;
  return 0;
}
