// `coll [name]`: a collection of messages under keys, numbers or symbols. Entries keep an
// order: a new number goes before the first larger number, a new symbol at the end, and "sort"
// reorders them (keys stay with their messages; "renumber" then gives the numbers in the new
// order). A number entry may also carry a second key, a symbol ("assoc", "nstore") that finds
// it as its own symbol key would.
//
// A number sends the message stored under it, as does a message whose selector is a stored
// symbol key; a list "key message..." or "store key message..." stores one. "insert" stores
// under a number after moving that number and the ones above it up by one ("insert2" moves only
// those up to the first free number); "separate" only makes that gap; "delete" removes a number
// and moves the ones above it down; "remove" removes without moving; "merge" appends to an
// entry, "sub" replaces one element of it ("nsub" also gives it a second key) and "nth" sends
// one; "swap" exchanges the messages of two numbers, "subsym" renames a symbol key. "length"
// sends the count, "min" and "max" the extremes of one element over all entries; "dump" sends
// every entry; "next" (or "bang"), "prev", "goto", "start" and "end" walk the entries; "clear"
// empties them. Entries leave with their key first (numbers from the second outlet, symbols
// from the third), then the message from the left one; the right outlet bangs when a dump, read
// or write is done. Colls with the same name share one collection ("refer" joins another one),
// read at creation from the file of that name when there is one, or from the entries the patch
// embedded in the box. "read" and "write" use Max's text format, one "key, message;" (or
// "number symbol, message;") per entry; "readagain" and "writeagain" use the file last read or
// written. A file keeps the entries' order.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <unordered_map>

#include "core/regular_file.h"
#include "loom/path.h"
#include "objects/control.h"

namespace loom::rt {
namespace {

using Atoms = std::vector<t_atom>;

constexpr int64_t kLargestKey = std::numeric_limits<t_atom_long>::max();

struct Entry {
  t_atom key;
  t_symbol *second = nullptr;  // a number entry's symbol key, or null
  Atoms message;
};

struct Collection {
  std::vector<Entry> entries;
  std::string file;  // the file last read or written, for readagain and writeagain
};

struct t_coll {
  t_object c_ob;
  std::shared_ptr<Collection> *c_data;
  long c_cursor;  // the entry "next" sends
  void *c_message, *c_number, *c_symbol, *c_done;
};

Collection &collection(t_coll *x) { return **x->c_data; }
std::vector<Entry> &entries(t_coll *x) { return collection(x).entries; }

bool is_symbol(const t_atom &a, t_symbol *s) { return a.a_type == A_SYM && a.a_w.w_sym == s; }

bool keys_equal(const t_atom &a, const t_atom &b) {
  if (a.a_type == A_SYM || b.a_type == A_SYM) return a.a_type == b.a_type && a.a_w.w_sym == b.a_w.w_sym;
  return atom_getlong(&a) == atom_getlong(&b);
}

t_atom key_of(const t_atom &a) { return a.a_type == A_SYM ? a : long_atom(atom_getlong(&a)); }

// A float that is not finite cannot be a key, and could not be written to a file and read back.
bool finite_atoms(long argc, const t_atom *argv) {
  for (long i = 0; i < argc; ++i)
    if (argv[i].a_type == A_FLOAT && !std::isfinite(argv[i].a_w.w_float)) return false;
  return true;
}

bool usable(t_coll *x, const char *message, long argc, const t_atom *argv) {
  if (finite_atoms(argc, argv)) return true;
  object_error(&x->c_ob, "%s: NaN or infinity refused", message);
  return false;
}

// By its key, or by the second key of a number entry.
long find_entry(t_coll *x, const t_atom &key) {
  std::vector<Entry> &e = entries(x);
  for (size_t i = 0; i < e.size(); ++i)
    if (keys_equal(e[i].key, key)) return static_cast<long>(i);
  if (key.a_type == A_SYM)
    for (size_t i = 0; i < e.size(); ++i)
      if (e[i].second == key.a_w.w_sym) return static_cast<long>(i);
  return -1;
}

long find_number(t_coll *x, t_atom_long n) { return find_entry(x, long_atom(n)); }

void place_entry(t_coll *x, Entry entry) {
  std::vector<Entry> &e = entries(x);
  auto place = e.end();
  if (entry.key.a_type == A_LONG)
    place = std::find_if(e.begin(), e.end(), [&](const Entry &en) {
      return en.key.a_type == A_SYM || en.key.a_w.w_long > entry.key.a_w.w_long;
    });
  e.insert(place, std::move(entry));
}

// A symbol key that is a number entry's second key stores into that entry.
void coll_store_entry(t_coll *x, const t_atom &rawKey, Atoms message, t_symbol *second = nullptr) {
  t_atom key = key_of(rawKey);
  long at = find_entry(x, key);
  if (second)
    for (Entry &other : entries(x))
      if (other.second == second) other.second = nullptr;  // a second key names one entry
  if (at < 0) {
    place_entry(x, Entry{key, second, std::move(message)});
    return;
  }
  entries(x)[at].message = std::move(message);
  if (second) entries(x)[at].second = second;
}

void coll_send_entry(t_coll *x, const Entry &entry) {
  Entry copy = entry;
  if (copy.key.a_type == A_SYM)
    outlet_atom(x->c_symbol, copy.key);
  else
    outlet_int(x->c_number, copy.key.a_w.w_long);
  outlet_atoms(x->c_message, copy.message);
}

void coll_lookup(t_coll *x, const t_atom &key) {
  long at = find_entry(x, key_of(key));
  if (at < 0) return;
  x->c_cursor = at;
  Atoms message = entries(x)[at].message;
  outlet_atoms(x->c_message, message);
}

// ---- files -------------------------------------------------------------------------------

// One atom as the file holds it, so that it reads back as the same atom: a float always has a
// point ("2." and not "2", which would read back as an int), and a symbol that would read as
// something else (a number, several atoms, a separator, nothing) is quoted, as Max quotes it.
std::string file_word(const t_atom &a) {
  std::string text = atoms_text(1, &a);
  if (a.a_type == A_FLOAT) return text.find_first_of(".e") == std::string::npos ? text + "." : text;
  if (a.a_type != A_SYM) return text;
  Atoms back;
  if (text.find_first_of(",;") == std::string::npos && parse_atoms(text, back, nullptr) && back.size() == 1 &&
      is_symbol(back[0], a.a_w.w_sym))
    return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string collection_text(const std::vector<Entry> &all) {
  std::string text;
  for (const Entry &e : all) {
    text += file_word(e.key);
    if (e.second) text += " " + file_word(sym_atom(e.second));
    text += ",";
    for (const t_atom &a : e.message) text += " " + file_word(a);
    text += ";\n";
  }
  return text;
}

// The entries in the file's order, which is the order they were written in (after a sort, not
// the order of the keys); a key given twice keeps its first place and its last message.
bool parse_collection(const std::string &text, std::vector<Entry> &out, std::string &why) {
  Atoms atoms;
  if (!parse_atoms(text, atoms, &why)) return false;
  std::unordered_map<t_atom_long, size_t> numbers;
  std::unordered_map<t_symbol *, size_t> symbols, seconds;
  for (size_t i = 0; i < atoms.size();) {
    const bool single = i + 1 < atoms.size() && is_symbol(atoms[i + 1], comma_symbol());
    const bool paired = !single && i + 2 < atoms.size() && is_number(atoms[i]) &&
                        atoms[i + 1].a_type == A_SYM && is_symbol(atoms[i + 2], comma_symbol());
    if ((!single && !paired) || !finite_atoms(1, &atoms[i])) {
      why = "an entry without \"key,\" at element " + std::to_string(i + 1);
      return false;
    }
    Entry e{key_of(atoms[i]), paired ? atoms[i + 1].a_w.w_sym : nullptr, {}};
    for (i += paired ? 3 : 2; i < atoms.size() && !is_symbol(atoms[i], semicolon_symbol()); ++i) {
      // A number past a float's range reads as an infinity, which no entry may hold.
      if (!finite_atoms(1, &atoms[i])) {
        why = "a number out of range at element " + std::to_string(i + 1);
        return false;
      }
      e.message.push_back(atoms[i]);
    }
    ++i;
    auto place = [&](auto &byKey, auto key) {
      auto [at, added] = byKey.try_emplace(key, out.size());
      if (added) out.push_back(Entry{e.key, nullptr, {}});
      return at->second;
    };
    const size_t at =
        e.key.a_type == A_SYM ? place(symbols, e.key.a_w.w_sym) : place(numbers, e.key.a_w.w_long);
    out[at].message = std::move(e.message);
    if (!e.second) continue;
    auto [owner, fresh] = seconds.try_emplace(e.second, at);
    if (!fresh) out[owner->second].second = nullptr;  // a second key names one entry: the last
    owner->second = at;
    out[at].second = e.second;
  }
  return true;
}

// The full name of a file found on the search path, or the name as given.
std::string file_name_for_reading(const std::string &given) {
  if (given.size() + 1 > MAX_FILENAME_CHARS) return given;
  char buffer[MAX_FILENAME_CHARS];
  given.copy(buffer, given.size());
  buffer[given.size()] = '\0';
  short path = 0;
  char full[MAX_PATH_CHARS];
  if (locatefile_extended(buffer, &path, nullptr, nullptr, 0) == 0 &&
      path_topathname(path, buffer, full) == 0)
    return full;
  return given;
}

// A file that cannot be read or parsed changes nothing: the entries stay as they were.
bool coll_read_file(t_coll *x, const std::string &file, const std::string &shown, bool quietWhenMissing) {
  std::string text, why;
  if (!read_regular_file(file, text, why)) {
    // A coll's name need not be a file; a folder or a FIFO of that name is still worth a word.
    if (!quietWhenMissing || access(file.c_str(), F_OK) == 0)
      object_error(&x->c_ob, "%s: %s", shown.c_str(), why.c_str());
    return false;
  }
  // The entries take many times the file's bytes: a file within the cap can still be more
  // than the memory left.
  std::vector<Entry> read;
  bool parsed = false;
  try {
    parsed = parse_collection(text, read, why);
  } catch (const std::bad_alloc &) {
    why = "is too large for the memory left";
  }
  if (!parsed) {
    object_error(&x->c_ob, "%s: %s", shown.c_str(), why.c_str());
    return false;
  }
  entries(x) = std::move(read);
  x->c_cursor = 0;
  collection(x).file = file;
  return true;
}

// A ";" inside a message would end the entry when the file is read; the file could not be read
// back, so it is not written.
bool coll_write_file(t_coll *x, const std::string &file) {
  for (const Entry &e : entries(x))
    if (std::any_of(e.message.begin(), e.message.end(),
                    [](const t_atom &a) { return is_symbol(a, semicolon_symbol()); })) {
      object_error(&x->c_ob, "%s: not written: the entry %s holds a \";\", which a coll file cannot keep",
                   file.c_str(), atoms_text(1, &e.key).c_str());
      return false;
    }
  std::string why;
  if (!write_whole_file(file, collection_text(entries(x)), why)) {
    object_error(&x->c_ob, "%s: cannot be written: %s", file.c_str(), why.c_str());
    return false;
  }
  collection(x).file = file;
  return true;
}

// ---- creation ----------------------------------------------------------------------------

void *coll_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_coll *>(control_alloc(classname));
  if (!x) return nullptr;
  CreationArgs args(argc, argv);
  t_symbol *name =
      !args.plain().empty() && args.plain()[0].a_type == A_SYM ? args.plain()[0].a_w.w_sym : nullptr;
  auto make = [] { return std::make_shared<Collection>(); };
  bool fresh = true;
  x->c_data = new std::shared_ptr<Collection>(name ? shared_by_name<Collection>(name, make, &fresh) : make());
  x->c_done = bangout(x);
  x->c_symbol = outlet_new(x, nullptr);
  x->c_number = intout(x);
  x->c_message = outlet_new(x, nullptr);
  if (const std::vector<t_atom> *embedded = args.find("coll_data")) {
    const std::vector<t_atom> &e = *embedded;
    for (size_t i = 0; i + 1 < e.size();) {
      long count = std::clamp<long>(atom_getlong(&e[i + 1]), 0, static_cast<long>(e.size() - i - 2));
      if (finite_atoms(1, &e[i]) && finite_atoms(count, e.data() + i + 2))
        coll_store_entry(x, e[i], Atoms(e.begin() + i + 2, e.begin() + i + 2 + count));
      else
        object_error(&x->c_ob, "the saved entry %s holds an infinity or NaN and is left out",
                     atoms_text(1, &e[i]).c_str());
      i += 2 + count;
    }
  } else if (name && fresh) {
    coll_read_file(x, file_name_for_reading(name->s_name), name->s_name, true);
  }
  return x;
}

void coll_free(t_coll *x) { delete x->c_data; }

// ---- looking up and storing -------------------------------------------------------------

void coll_int(t_coll *x, t_atom_long n) { coll_lookup(x, long_atom(n)); }

void coll_float(t_coll *x, double f) {
  t_atom a = float_atom(f);
  if (usable(x, "float", 1, &a)) coll_lookup(x, a);
}

void coll_list(t_coll *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !usable(x, "list", argc, argv)) return;
  if (argc == 1) {
    coll_lookup(x, argv[0]);
    return;
  }
  coll_store_entry(x, argv[0], Atoms(argv + 1, argv + argc));
}

void coll_store(t_coll *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2) {
    object_error(&x->c_ob, "store needs a key and a message");
    return;
  }
  if (usable(x, "store", argc, argv)) coll_store_entry(x, argv[0], Atoms(argv + 1, argv + argc));
}

void coll_nstore(t_coll *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 3 || !is_number(argv[0]) || argv[1].a_type != A_SYM) {
    object_error(&x->c_ob, "nstore needs a number, a symbol and a message");
    return;
  }
  long taken = find_entry(x, argv[1]);
  if (taken >= 0 && entries(x)[taken].key.a_type == A_SYM) {
    object_error(&x->c_ob, "nstore: %s is already a key of its own", argv[1].a_w.w_sym->s_name);
    return;
  }
  if (usable(x, "nstore", argc, argv))
    coll_store_entry(x, argv[0], Atoms(argv + 2, argv + argc), argv[1].a_w.w_sym);
}

void coll_anything(t_coll *x, t_symbol *s, long, t_atom *) {
  if (find_entry(x, sym_atom(s)) < 0) {
    object_error(&x->c_ob, "no entry %s", s->s_name);
    return;
  }
  coll_lookup(x, sym_atom(s));
}

void coll_symbol(t_coll *x, t_symbol *s) { coll_anything(x, s, 0, nullptr); }

// The entry under `key` for a message that needs one; null (and a message) when there is none.
Entry *existing_entry(t_coll *x, const char *message, const t_atom &key) {
  long at = finite_atoms(1, &key) ? find_entry(x, key_of(key)) : -1;
  if (at >= 0) return &entries(x)[at];
  object_error(&x->c_ob, "%s: no entry %s", message, atoms_text(1, &key).c_str());
  return nullptr;
}

// Element `position` (counted from 1) of an entry's message, or -1 (and a message).
long element_index(t_coll *x, const char *message, const Entry &e, const t_atom &position) {
  t_atom_long n = is_number(position) ? atom_getlong(&position) : 0;
  if (n >= 1 && n <= static_cast<long>(e.message.size())) return n - 1;
  object_error(&x->c_ob, "%s: no element %s in an entry of %ld", message, atoms_text(1, &position).c_str(),
               static_cast<long>(e.message.size()));
  return -1;
}

void coll_merge(t_coll *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2) {
    object_error(&x->c_ob, "merge needs a key and a message");
    return;
  }
  if (!usable(x, "merge", argc, argv)) return;
  long at = find_entry(x, key_of(argv[0]));
  if (at < 0) {
    coll_store_entry(x, argv[0], Atoms(argv + 1, argv + argc));
    return;
  }
  Atoms &m = entries(x)[at].message;
  m.insert(m.end(), argv + 1, argv + argc);
}

void coll_sub(t_coll *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 3) {
    object_error(&x->c_ob, "sub needs a key, a position and a value");
    return;
  }
  if (!usable(x, "sub", argc, argv)) return;
  Entry *e = existing_entry(x, "sub", argv[0]);
  long at = e ? element_index(x, "sub", *e, argv[1]) : -1;
  if (at >= 0) e->message[at] = argv[2];
}

// Gives the entry at `at` the second key `name`, taking it from any entry that had it; refused
// when `name` is an entry's own key.
bool associate(t_coll *x, const char *message, t_symbol *name, long at) {
  long taken = find_entry(x, sym_atom(name));
  if (taken >= 0 && entries(x)[taken].key.a_type == A_SYM) {
    object_error(&x->c_ob, "%s: %s is already a key of its own", message, name->s_name);
    return false;
  }
  if (taken >= 0) entries(x)[taken].second = nullptr;
  entries(x)[at].second = name;
  return true;
}

// "nsub number symbol position value": sub on a number entry that also takes the second key.
void coll_nsub(t_coll *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 4 || !is_number(argv[0]) || argv[1].a_type != A_SYM) {
    object_error(&x->c_ob, "nsub needs a number, a symbol, a position and a value");
    return;
  }
  if (!usable(x, "nsub", argc, argv)) return;
  Entry *e = existing_entry(x, "nsub", argv[0]);
  long element = e ? element_index(x, "nsub", *e, argv[2]) : -1;
  if (element < 0) return;
  const t_atom value = argv[3];
  if (associate(x, "nsub", argv[1].a_w.w_sym, static_cast<long>(e - entries(x).data())))
    e->message[element] = value;
}

void coll_nth(t_coll *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2) {
    object_error(&x->c_ob, "nth needs a key and a position");
    return;
  }
  Entry *e = existing_entry(x, "nth", argv[0]);
  long at = e ? element_index(x, "nth", *e, argv[1]) : -1;
  if (at >= 0) outlet_atom(x->c_message, t_atom(e->message[at]));
}

// ---- renumbering ------------------------------------------------------------------------

// Moves every number key at or above `from` by `delta`.
void shift_numbers(t_coll *x, t_atom_long from, t_atom_long delta) {
  for (Entry &e : entries(x))
    if (e.key.a_type == A_LONG && e.key.a_w.w_long >= from) e.key.a_w.w_long += delta;
}

// Makes room at `from` by moving it and the numbers above it up by one; refused when the
// largest key holds an entry, which has nowhere to move up to.
bool open_gap(t_coll *x, const char *message, t_atom_long from) {
  if (find_number(x, kLargestKey) >= 0 && from <= kLargestKey) {
    object_error(&x->c_ob, "%s: the entry at %ld has no key above it to move to", message,
                 static_cast<long>(kLargestKey));
    return false;
  }
  shift_numbers(x, from, 1);
  return true;
}

void coll_insert(t_coll *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2 || !is_number(argv[0])) {
    object_error(&x->c_ob, "insert needs a number and a message");
    return;
  }
  if (usable(x, "insert", argc, argv) && open_gap(x, "insert", atom_getlong(argv)))
    coll_store_entry(x, argv[0], Atoms(argv + 1, argv + argc));
}

// Like insert, but only the numbers in the way move: from the key up to the first free number.
void coll_insert2(t_coll *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2 || !is_number(argv[0])) {
    object_error(&x->c_ob, "insert2 needs a number and a message");
    return;
  }
  if (!usable(x, "insert2", argc, argv)) return;
  const t_atom_long from = atom_getlong(argv);
  std::vector<int64_t> above;
  for (const Entry &e : entries(x))
    if (e.key.a_type == A_LONG && e.key.a_w.w_long >= from) above.push_back(e.key.a_w.w_long);
  std::sort(above.begin(), above.end());
  int64_t gap = from;
  for (int64_t key : above)
    if (key == gap) ++gap;
  if (gap > kLargestKey) {
    object_error(&x->c_ob, "insert2: the entry at %ld has no key above it to move to",
                 static_cast<long>(kLargestKey));
    return;
  }
  for (Entry &e : entries(x))
    if (e.key.a_type == A_LONG && e.key.a_w.w_long >= from && e.key.a_w.w_long < gap) ++e.key.a_w.w_long;
  coll_store_entry(x, argv[0], Atoms(argv + 1, argv + argc));
}

void coll_separate(t_coll *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !is_number(argv[0]) || !finite_atoms(1, argv)) {
    object_error(&x->c_ob, "separate needs a number");
    return;
  }
  open_gap(x, "separate", atom_getlong(argv));
}

// Numbers the number entries in their order from `start` (0 by default); symbol keys stay.
void coll_renumber(t_coll *x, t_symbol *, long argc, t_atom *argv) {
  if (argc > 0 && (!is_number(argv[0]) || !finite_atoms(1, argv))) {
    object_error(&x->c_ob, "renumber needs a number");
    return;
  }
  int64_t next = argc > 0 ? atom_getlong(argv) : 0;
  int64_t count = std::count_if(entries(x).begin(), entries(x).end(),
                                [](const Entry &e) { return e.key.a_type == A_LONG; });
  if (count > 0 && next + count - 1 > kLargestKey) {
    object_error(&x->c_ob, "renumber: %lld entries from %lld pass the largest key",
                 static_cast<long long>(count), static_cast<long long>(next));
    return;
  }
  for (Entry &e : entries(x))
    if (e.key.a_type == A_LONG) e.key.a_w.w_long = static_cast<t_atom_long>(next++);
}

// The two entries exchange their numbers, so each message (with its second key) moves to the
// other number; when only one of them exists, it moves to the other number.
void coll_swap(t_coll *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2 || !is_number(argv[0]) || !is_number(argv[1]) || !finite_atoms(2, argv)) {
    object_error(&x->c_ob, "swap needs two numbers");
    return;
  }
  t_atom_long a = atom_getlong(argv), b = atom_getlong(argv + 1);
  std::vector<Entry> moved;
  for (t_atom_long from : {a, b}) {
    long at = find_number(x, from);
    if (at < 0) continue;
    moved.push_back(std::move(entries(x)[at]));
    entries(x).erase(entries(x).begin() + at);
    moved.back().key.a_w.w_long = from == a ? b : a;
  }
  for (Entry &e : moved) place_entry(x, std::move(e));
}

void coll_subsym(t_coll *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2 || argv[0].a_type != A_SYM || argv[1].a_type != A_SYM) {
    object_error(&x->c_ob, "subsym needs the new symbol and the old one");
    return;
  }
  t_symbol *now = argv[0].a_w.w_sym, *old = argv[1].a_w.w_sym;
  long at = find_entry(x, argv[1]);
  if (at < 0) {
    object_error(&x->c_ob, "subsym: no entry %s", old->s_name);
    return;
  }
  long taken = find_entry(x, argv[0]);
  if (taken >= 0 && taken != at) {
    object_error(&x->c_ob, "subsym: %s is already a key", now->s_name);
    return;
  }
  Entry &e = entries(x)[at];
  if (is_symbol(e.key, old))
    e.key = sym_atom(now);
  else
    e.second = now;
}

void coll_assoc(t_coll *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2 || argv[0].a_type != A_SYM || !is_number(argv[1]) || !finite_atoms(2, argv)) {
    object_error(&x->c_ob, "assoc needs a symbol and a number");
    return;
  }
  Entry *e = existing_entry(x, "assoc", argv[1]);
  if (e) associate(x, "assoc", argv[0].a_w.w_sym, static_cast<long>(e - entries(x).data()));
}

void coll_deassoc(t_coll *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || argv[0].a_type != A_SYM) {
    object_error(&x->c_ob, "deassoc needs a symbol");
    return;
  }
  for (Entry &e : entries(x))
    if (e.second == argv[0].a_w.w_sym && (argc < 2 || keys_equal(e.key, key_of(argv[1])))) e.second = nullptr;
}

void coll_remove_key(t_coll *x, const t_atom &key, bool shift) {
  if (!finite_atoms(1, &key)) return;
  long at = find_entry(x, key_of(key));
  if (at < 0) return;
  t_atom removed = entries(x)[at].key;
  entries(x).erase(entries(x).begin() + at);
  if (shift && removed.a_type == A_LONG && removed.a_w.w_long < kLargestKey)
    shift_numbers(x, removed.a_w.w_long + 1, -1);
}

void coll_remove(t_coll *x, t_symbol *, long argc, t_atom *argv) {
  if (argc > 0) coll_remove_key(x, argv[0], false);
}

void coll_delete(t_coll *x, t_symbol *, long argc, t_atom *argv) {
  if (argc > 0) coll_remove_key(x, argv[0], true);
}

void coll_clear(t_coll *x) {
  entries(x).clear();
  x->c_cursor = 0;
}

// ---- order and extremes -----------------------------------------------------------------

// Numbers before symbols; numbers by value, symbols alphabetically.
int compare_atoms(const t_atom &a, const t_atom &b) {
  if ((a.a_type == A_SYM) != (b.a_type == A_SYM)) return a.a_type == A_SYM ? 1 : -1;
  if (a.a_type == A_SYM) return std::strcmp(a.a_w.w_sym->s_name, b.a_w.w_sym->s_name);
  double u = atom_getfloat(&a), v = atom_getfloat(&b);
  return u < v ? -1 : u > v ? 1 : 0;
}

// "sort direction element": -1 (the default) ascending, 1 descending; element -1 (the default)
// sorts by the keys, 0 and up by that element of the messages, entries without it going last.
// Equal entries keep their order.
void coll_sort(t_coll *x, t_symbol *, long argc, t_atom *argv) {
  if (!finite_atoms(argc, argv) || (argc > 0 && !is_number(argv[0])) || (argc > 1 && !is_number(argv[1]))) {
    object_error(&x->c_ob, "sort needs a direction (-1 or 1) and an element (-1 for the keys)");
    return;
  }
  const int sign = argc > 0 && atom_getlong(argv) > 0 ? -1 : 1;
  const t_atom_long element = argc > 1 ? atom_getlong(argv + 1) : -1;
  auto field = [element](const Entry &e) -> const t_atom * {
    if (element < 0) return &e.key;
    return element < static_cast<long>(e.message.size()) ? &e.message[element] : nullptr;
  };
  std::stable_sort(entries(x).begin(), entries(x).end(), [&](const Entry &p, const Entry &q) {
    const t_atom *a = field(p), *b = field(q);
    if (!a || !b) return a && !b;
    return sign * compare_atoms(*a, *b) < 0;
  });
  x->c_cursor = 0;
}

// The smallest (or largest) number at element `position` (from 1, 1 by default) of the
// messages, sent as the int or float it is.
void send_extreme(t_coll *x, const char *message, int sign, long argc, t_atom *argv) {
  t_atom position = argc > 0 ? argv[0] : long_atom(1);
  t_atom_long n = is_number(position) && finite_atoms(1, &position) ? atom_getlong(&position) : 0;
  const t_atom *best = nullptr;
  for (const Entry &e : entries(x)) {
    if (n < 1 || n > static_cast<long>(e.message.size()) || !is_number(e.message[n - 1])) continue;
    const t_atom &a = e.message[n - 1];
    if (!best || sign * compare_atoms(a, *best) > 0) best = &a;
  }
  if (!best) {
    object_error(&x->c_ob, "%s: no number at element %s", message, atoms_text(1, &position).c_str());
    return;
  }
  outlet_atom(x->c_message, t_atom(*best));
}

void coll_min(t_coll *x, t_symbol *, long argc, t_atom *argv) { send_extreme(x, "min", -1, argc, argv); }
void coll_max(t_coll *x, t_symbol *, long argc, t_atom *argv) { send_extreme(x, "max", 1, argc, argv); }

// ---- walking ----------------------------------------------------------------------------

void coll_length(t_coll *x) { outlet_int(x->c_message, static_cast<t_atom_long>(entries(x).size())); }

void coll_dump(t_coll *x) {
  std::vector<Entry> all = entries(x);
  for (const Entry &e : all) coll_send_entry(x, e);
  outlet_bang(x->c_done);
}

void coll_step(t_coll *x, long delta) {
  long n = static_cast<long>(entries(x).size());
  if (n == 0) return;
  long at = ((x->c_cursor % n) + n) % n;
  x->c_cursor = ((at + delta) % n + n) % n;
  coll_send_entry(x, entries(x)[at]);
}

void coll_next(t_coll *x) { coll_step(x, 1); }
void coll_prev(t_coll *x) { coll_step(x, -1); }
void coll_start(t_coll *x) { x->c_cursor = 0; }
void coll_end(t_coll *x) { x->c_cursor = std::max(0L, static_cast<long>(entries(x).size()) - 1); }

void coll_goto(t_coll *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1) {
    object_error(&x->c_ob, "goto needs a key");
    return;
  }
  if (Entry *e = existing_entry(x, "goto", argv[0])) x->c_cursor = static_cast<long>(e - entries(x).data());
}

// ---- sharing and files ------------------------------------------------------------------

// Joins the collection of the colls named `name`; one that no coll holds is refused.
void coll_refer(t_coll *x, t_symbol *name) {
  bool fresh = false;
  std::shared_ptr<Collection> other = shared_by_name<Collection>(
      name, [] { return std::make_shared<Collection>(); }, &fresh);
  if (fresh) {
    object_error(&x->c_ob, "refer: no coll named %s", name->s_name);
    return;
  }
  *x->c_data = std::move(other);
  x->c_cursor = 0;
}

void coll_read(t_coll *x, t_symbol *name) {
  if (!*name->s_name) {
    object_error(&x->c_ob, "read needs a file name");
    return;
  }
  if (coll_read_file(x, file_name_for_reading(name->s_name), name->s_name, false)) outlet_bang(x->c_done);
}

void coll_write(t_coll *x, t_symbol *name) {
  if (!*name->s_name) {
    object_error(&x->c_ob, "write needs a file name");
    return;
  }
  if (coll_write_file(x, name->s_name)) outlet_bang(x->c_done);
}

void coll_readagain(t_coll *x) {
  const std::string file = collection(x).file;
  if (file.empty())
    object_error(&x->c_ob, "readagain: no file read or written yet");
  else if (coll_read_file(x, file, file, false))
    outlet_bang(x->c_done);
}

void coll_writeagain(t_coll *x) {
  const std::string file = collection(x).file;
  if (file.empty())
    object_error(&x->c_ob, "writeagain: no file read or written yet");
  else if (coll_write_file(x, file))
    outlet_bang(x->c_done);
}

void coll_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(coll_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(coll_float), "float", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(coll_list), "list", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(coll_symbol), "symbol", A_SYM, 0);
  class_addmethod(c, LOOM_METHOD(coll_store), "store", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(coll_nstore), "nstore", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(coll_insert), "insert", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(coll_insert2), "insert2", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(coll_merge), "merge", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(coll_sub), "sub", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(coll_nsub), "nsub", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(coll_nth), "nth", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(coll_remove), "remove", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(coll_delete), "delete", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(coll_separate), "separate", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(coll_renumber), "renumber", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(coll_swap), "swap", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(coll_subsym), "subsym", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(coll_assoc), "assoc", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(coll_deassoc), "deassoc", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(coll_sort), "sort", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(coll_min), "min", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(coll_max), "max", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(coll_clear), "clear", 0);
  class_addmethod(c, LOOM_METHOD(coll_length), "length", 0);
  class_addmethod(c, LOOM_METHOD(coll_dump), "dump", 0);
  class_addmethod(c, LOOM_METHOD(coll_next), "next", 0);
  class_addmethod(c, LOOM_METHOD(coll_next), "bang", 0);
  class_addmethod(c, LOOM_METHOD(coll_prev), "prev", 0);
  class_addmethod(c, LOOM_METHOD(coll_start), "start", 0);
  class_addmethod(c, LOOM_METHOD(coll_end), "end", 0);
  class_addmethod(c, LOOM_METHOD(coll_goto), "goto", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(coll_refer), "refer", A_SYM, 0);
  class_addmethod(c, LOOM_METHOD(coll_read), "read", A_SYM, 0);
  class_addmethod(c, LOOM_METHOD(coll_write), "write", A_SYM, 0);
  class_addmethod(c, LOOM_METHOD(coll_readagain), "readagain", 0);
  class_addmethod(c, LOOM_METHOD(coll_writeagain), "writeagain", 0);
  class_addmethod(c, LOOM_METHOD(coll_anything), "anything", A_GIMME, 0);
}

}  // namespace

void register_coll_class() {
  register_control_class({"coll"}, LOOM_METHOD(coll_create), LOOM_METHOD(coll_free), sizeof(t_coll),
                         coll_setup,
                         {{"(anything) Store, Recall and Edit Messages"},
                          {"(anything) Stored Message", "(int) Number Key of the Message",
                           "(symbol) Symbol Key of the Message", "(bang) Dump, Read or Write Done"}});
}

}  // namespace loom::rt
