// `coll [name]`: a collection of messages under keys, numbers or symbols, in key order for
// numbers and then in the order symbols were stored. A number sends the message stored under
// it, as does a message whose selector is a stored symbol key; a list "key message..." or
// "store key message..." stores one. "insert" stores under a number after moving that
// number and the ones above it up by one; "delete" removes a number and moves the ones above
// it down; "remove" removes without moving. "length" sends the count; "dump" sends every
// entry; "next", "prev", "goto", "start" and "end" walk the entries; "clear" empties them.
// Entries leave with their key first (numbers from the second outlet, symbols from the
// third), then the message from the left one; the right outlet bangs when a dump, read or
// write is done. Colls with the same name share one collection, read at creation from the
// file of that name when there is one, or from the entries the patch embedded in the box.
// "read" and "write" use Max's text format, one "key, message;" per line.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "loom/path.h"
#include "objects/control.h"

namespace loom::rt {
namespace {

using Atoms = std::vector<t_atom>;

struct Entry {
  t_atom key;
  Atoms message;
};

struct Collection {
  std::vector<Entry> entries;
};

struct t_coll {
  t_object c_ob;
  std::shared_ptr<Collection> *c_data;
  long c_cursor;  // the entry "next" sends
  void *c_message, *c_number, *c_symbol, *c_done;
};

std::vector<Entry> &entries(t_coll *x) { return (*x->c_data)->entries; }

bool keys_equal(const t_atom &a, const t_atom &b) {
  if (a.a_type == A_SYM || b.a_type == A_SYM) return a.a_type == b.a_type && a.a_w.w_sym == b.a_w.w_sym;
  return atom_getlong(&a) == atom_getlong(&b);
}

t_atom key_of(const t_atom &a) { return a.a_type == A_SYM ? a : long_atom(atom_getlong(&a)); }

long find_entry(t_coll *x, const t_atom &key) {
  std::vector<Entry> &e = entries(x);
  for (size_t i = 0; i < e.size(); ++i)
    if (keys_equal(e[i].key, key)) return static_cast<long>(i);
  return -1;
}

void coll_store_entry(t_coll *x, const t_atom &rawKey, Atoms message) {
  t_atom key = key_of(rawKey);
  std::vector<Entry> &e = entries(x);
  long at = find_entry(x, key);
  if (at >= 0) {
    e[at].message = std::move(message);
    return;
  }
  auto place = e.end();
  if (key.a_type == A_LONG)
    place = std::find_if(e.begin(), e.end(), [&](const Entry &en) {
      return en.key.a_type == A_SYM || en.key.a_w.w_long > key.a_w.w_long;
    });
  e.insert(place, Entry{key, std::move(message)});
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

// Max's text: "key, message;" entries; a symbol with spaces or separators is quoted.
std::string file_word(const t_atom &a) {
  std::string text = atoms_text(1, &a);
  if (a.a_type != A_SYM || text.find_first_of(" ,;\"\\") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

bool parse_collection(const std::string &text, std::vector<Entry> &out, std::string &why) {
  Atoms atoms;
  if (!parse_atoms(text, atoms, &why)) return false;
  auto is = [](const t_atom &a, t_symbol *s) { return a.a_type == A_SYM && a.a_w.w_sym == s; };
  for (size_t i = 0; i < atoms.size();) {
    if (i + 1 >= atoms.size() || !is(atoms[i + 1], comma_symbol())) {
      why = "an entry without \"key,\" at element " + std::to_string(i + 1);
      return false;
    }
    Entry e{key_of(atoms[i]), {}};
    for (i += 2; i < atoms.size() && !is(atoms[i], semicolon_symbol()); ++i) e.message.push_back(atoms[i]);
    ++i;
    out.push_back(std::move(e));
  }
  return true;
}

std::string file_name_for_reading(t_symbol *name) {
  std::string given = name->s_name;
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

bool coll_read_file(t_coll *x, t_symbol *name, bool quietWhenMissing) {
  std::string file = file_name_for_reading(name);
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (!quietWhenMissing) object_error(&x->c_ob, "%s: cannot be opened", name->s_name);
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<Entry> read;
  std::string why;
  if (!parse_collection(text.str(), read, why)) {
    object_error(&x->c_ob, "%s: %s", name->s_name, why.c_str());
    return false;
  }
  entries(x).clear();
  for (Entry &e : read) coll_store_entry(x, e.key, std::move(e.message));
  x->c_cursor = 0;
  return true;
}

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
      coll_store_entry(x, e[i], Atoms(e.begin() + i + 2, e.begin() + i + 2 + count));
      i += 2 + count;
    }
  } else if (name && fresh) {
    coll_read_file(x, name, true);
  }
  return x;
}

void coll_free(t_coll *x) { delete x->c_data; }

void coll_int(t_coll *x, t_atom_long n) { coll_lookup(x, long_atom(n)); }
void coll_float(t_coll *x, double f) { coll_lookup(x, float_atom(f)); }

void coll_list(t_coll *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1) return;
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
  coll_store_entry(x, argv[0], Atoms(argv + 1, argv + argc));
}

void coll_anything(t_coll *x, t_symbol *s, long, t_atom *) {
  if (find_entry(x, sym_atom(s)) < 0) {
    object_error(&x->c_ob, "no entry %s", s->s_name);
    return;
  }
  coll_lookup(x, sym_atom(s));
}

void coll_symbol(t_coll *x, t_symbol *s) { coll_anything(x, s, 0, nullptr); }

// Moves every number key at or above `from` by `delta`.
void shift_numbers(t_coll *x, t_atom_long from, t_atom_long delta) {
  for (Entry &e : entries(x))
    if (e.key.a_type == A_LONG && e.key.a_w.w_long >= from) e.key.a_w.w_long += delta;
}

void coll_insert(t_coll *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2 || !is_number(argv[0])) {
    object_error(&x->c_ob, "insert needs a number and a message");
    return;
  }
  shift_numbers(x, atom_getlong(argv), 1);
  coll_store_entry(x, argv[0], Atoms(argv + 1, argv + argc));
}

void coll_remove_key(t_coll *x, const t_atom &key, bool shift) {
  long at = find_entry(x, key_of(key));
  if (at < 0) return;
  entries(x).erase(entries(x).begin() + at);
  if (shift && key.a_type != A_SYM) shift_numbers(x, atom_getlong(&key) + 1, -1);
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
  long at = argc > 0 ? find_entry(x, key_of(argv[0])) : -1;
  if (at >= 0) x->c_cursor = at;
}

void coll_read(t_coll *x, t_symbol *name) {
  if (coll_read_file(x, name, false)) outlet_bang(x->c_done);
}

void coll_write(t_coll *x, t_symbol *name) {
  std::ofstream out(name->s_name, std::ios::binary | std::ios::trunc);
  for (const Entry &e : entries(x)) {
    out << file_word(e.key) << ",";
    for (const t_atom &a : e.message) out << " " << file_word(a);
    out << ";\n";
  }
  out.close();
  if (!out) {
    object_error(&x->c_ob, "%s: cannot be written", name->s_name);
    return;
  }
  outlet_bang(x->c_done);
}

void coll_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(coll_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(coll_float), "float", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(coll_list), "list", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(coll_symbol), "symbol", A_SYM, 0);
  class_addmethod(c, LOOM_METHOD(coll_store), "store", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(coll_insert), "insert", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(coll_remove), "remove", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(coll_delete), "delete", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(coll_clear), "clear", 0);
  class_addmethod(c, LOOM_METHOD(coll_length), "length", 0);
  class_addmethod(c, LOOM_METHOD(coll_dump), "dump", 0);
  class_addmethod(c, LOOM_METHOD(coll_next), "next", 0);
  class_addmethod(c, LOOM_METHOD(coll_prev), "prev", 0);
  class_addmethod(c, LOOM_METHOD(coll_start), "start", 0);
  class_addmethod(c, LOOM_METHOD(coll_end), "end", 0);
  class_addmethod(c, LOOM_METHOD(coll_goto), "goto", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(coll_read), "read", A_SYM, 0);
  class_addmethod(c, LOOM_METHOD(coll_write), "write", A_SYM, 0);
  class_addmethod(c, LOOM_METHOD(coll_anything), "anything", A_GIMME, 0);
}

}  // namespace

void register_coll_class() {
  register_control_class({"coll"}, LOOM_METHOD(coll_create), LOOM_METHOD(coll_free), sizeof(t_coll),
                         coll_setup);
}

}  // namespace loom::rt
