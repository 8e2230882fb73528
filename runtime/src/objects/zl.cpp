// `zl mode [argument]`: Max's list processor. The left inlet takes the list to work on, the
// right one the mode's argument (a number, or a second list for join, sect and union). The
// modes: group N (collects elements, sends each N of them; a bang sends what is collected),
// iter N (sends the list N elements at a time), join (the list, then the right list), len
// (its length), nth N (element N, from 1; the whole list from the right outlet when there is
// none), reg (keeps a list, a bang sends it; the right inlet keeps without sending), rev,
// rot N (rotated N places to the right), sect (the elements also in the right list), slice N
// (the first N from the left outlet, the rest from the right one, right first), sort
// (ascending, descending with -1: numbers before symbols), stream N (the last N elements, once
// there are N), sum, union (the list and the elements of the right list not in it),
// mth N (element N, from 0), ecils N (the last N from the right outlet, the rest from the left
// one, right first), lookup (each number of the left list is an index, from 0, into the right
// list; out of range ones are skipped), median (of the numbers), scramble (the list in a random
// order), thin (the list without repeated elements), unique (the elements not in the right
// list), delace (the odd places from the left outlet, the even ones from the right) and lace
// (the left and right lists interleaved, the longer one's rest at the end).
// "zlclear" empties what a mode collects or keeps.
#include <algorithm>
#include <cstring>
#include <memory>

#include "objects/control.h"

namespace loom::rt {
namespace {

constexpr long kMostElements = 32767;

using Atoms = std::vector<t_atom>;

enum class Mode {
  Group,
  Iter,
  Join,
  Len,
  Nth,
  Reg,
  Rev,
  Rot,
  Sect,
  Slice,
  Sort,
  Stream,
  Sum,
  Union,
  Mth,
  Ecils,
  Lookup,
  Median,
  Scramble,
  Thin,
  Unique,
  Delace,
  Lace
};

struct ModeName {
  const char *name;
  Mode mode;
  t_atom_long defaultArgument;
};

constexpr ModeName kModes[] = {
    {"group", Mode::Group, kMostElements},
    {"iter", Mode::Iter, 1},
    {"join", Mode::Join, 0},
    {"len", Mode::Len, 0},
    {"nth", Mode::Nth, 1},
    {"reg", Mode::Reg, 0},
    {"rev", Mode::Rev, 0},
    {"rot", Mode::Rot, 0},
    {"sect", Mode::Sect, 0},
    {"slice", Mode::Slice, 0},
    {"sort", Mode::Sort, 1},
    {"stream", Mode::Stream, 1},
    {"sum", Mode::Sum, 0},
    {"union", Mode::Union, 0},
    {"mth", Mode::Mth, 0},
    {"ecils", Mode::Ecils, 0},
    {"lookup", Mode::Lookup, 0},
    {"median", Mode::Median, 0},
    {"scramble", Mode::Scramble, 0},
    {"thin", Mode::Thin, 0},
    {"unique", Mode::Unique, 0},
    {"delace", Mode::Delace, 0},
    {"lace", Mode::Lace, 0},
};

// The modes whose right inlet takes a second list.
bool takes_right_list(Mode m) {
  return m == Mode::Join || m == Mode::Sect || m == Mode::Union || m == Mode::Lookup || m == Mode::Unique ||
         m == Mode::Lace;
}

struct ZlState {
  Mode mode;
  t_atom_long number;
  Atoms right;                              // join, sect, union: the right list
  Atoms collected;                          // group, stream, reg
  std::unique_ptr<ControlRandom> shuffler;  // scramble only, so other modes take no random bytes
};

struct t_zl {
  t_object z_ob;
  ZlState *z_state;
  void *z_left, *z_right;
  void *z_proxy;
  long z_inlet;
};

bool less_atom(const t_atom &a, const t_atom &b) {
  if (is_number(a) != is_number(b)) return is_number(a);
  if (is_number(a)) return atom_getfloat(&a) < atom_getfloat(&b);
  return std::strcmp(a.a_w.w_sym->s_name, b.a_w.w_sym->s_name) < 0;
}

bool contains(const Atoms &list, const t_atom &a) {
  return std::any_of(list.begin(), list.end(), [&](const t_atom &b) { return atoms_equal(a, b); });
}

void *zl_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_zl *>(control_alloc(classname));
  if (!x) return nullptr;
  const ModeName *found = nullptr;
  if (argc > 0 && argv[0].a_type == A_SYM)
    for (const ModeName &m : kModes)
      if (std::strcmp(m.name, argv[0].a_w.w_sym->s_name) == 0) found = &m;
  if (!found) {
    object_error(&x->z_ob, "no such mode: %s", argc > 0 ? atoms_text(1, argv).c_str() : "(none given)");
    object_free(x);
    return nullptr;
  }
  x->z_state = new ZlState{found->mode, found->defaultArgument, {}, {}, nullptr};
  if (found->mode == Mode::Scramble) {
    x->z_state->shuffler = std::make_unique<ControlRandom>();
    x->z_state->shuffler->seed_from_system();
  }
  if (argc > 1) {
    if (takes_right_list(found->mode))
      x->z_state->right.assign(argv + 1, argv + argc);
    else if (is_number(argv[1]))
      x->z_state->number = atom_getlong(argv + 1);
  }
  x->z_proxy = proxy_new(x, 1, &x->z_inlet);
  x->z_right = outlet_new(x, nullptr);
  x->z_left = outlet_new(x, nullptr);
  return x;
}

void zl_free(t_zl *x) {
  if (x->z_proxy) object_free(x->z_proxy);
  delete x->z_state;
}

void zl_group(t_zl *x, const Atoms &in) {
  ZlState &st = *x->z_state;
  long size = std::clamp<long>(st.number, 1, kMostElements);
  for (const t_atom &a : in) {
    st.collected.push_back(a);
    if (static_cast<long>(st.collected.size()) >= size) {
      Atoms group = std::move(st.collected);
      st.collected.clear();
      outlet_atoms(x->z_left, group);
    }
  }
}

void zl_stream(t_zl *x, const Atoms &in) {
  ZlState &st = *x->z_state;
  size_t size = static_cast<size_t>(std::clamp<long>(st.number, 1, kMostElements));
  for (const t_atom &a : in) {
    st.collected.push_back(a);
    if (st.collected.size() > size) st.collected.erase(st.collected.begin());
    if (st.collected.size() == size) {
      Atoms window = st.collected;
      outlet_atoms(x->z_left, window);
    }
  }
}

void zl_process(t_zl *x, Atoms in) {
  ZlState &st = *x->z_state;
  long n = static_cast<long>(in.size());
  switch (st.mode) {
    case Mode::Group:
      zl_group(x, in);
      break;
    case Mode::Stream:
      zl_stream(x, in);
      break;
    case Mode::Iter: {
      long size = std::clamp<long>(st.number, 1, kMostElements);
      for (long i = 0; i < n; i += size)
        outlet_atoms(x->z_left, Atoms(in.begin() + i, in.begin() + std::min(n, i + size)));
      break;
    }
    case Mode::Join:
      in.insert(in.end(), st.right.begin(), st.right.end());
      outlet_atoms(x->z_left, in);
      break;
    case Mode::Len:
      outlet_int(x->z_left, static_cast<t_atom_long>(n));
      break;
    case Mode::Nth:
      if (st.number >= 1 && st.number <= n)
        outlet_atom(x->z_left, in[st.number - 1]);
      else
        outlet_atoms(x->z_right, in);
      break;
    case Mode::Reg:
      st.collected = in;
      outlet_atoms(x->z_left, in);
      break;
    case Mode::Rev:
      std::reverse(in.begin(), in.end());
      outlet_atoms(x->z_left, in);
      break;
    case Mode::Rot:
      if (n > 0) {
        long shift = ((st.number % n) + n) % n;
        std::rotate(in.begin(), in.begin() + (n - shift) % n, in.end());
      }
      outlet_atoms(x->z_left, in);
      break;
    case Mode::Sect: {
      Atoms out;
      for (const t_atom &a : in)
        if (contains(st.right, a) && !contains(out, a)) out.push_back(a);
      outlet_atoms(x->z_left, out);
      break;
    }
    case Mode::Union: {
      for (const t_atom &a : st.right)
        if (!contains(in, a)) in.push_back(a);
      outlet_atoms(x->z_left, in);
      break;
    }
    case Mode::Slice: {
      long cut = std::clamp<long>(st.number, 0, n);
      outlet_atoms(x->z_right, Atoms(in.begin() + cut, in.end()));
      outlet_atoms(x->z_left, Atoms(in.begin(), in.begin() + cut));
      break;
    }
    case Mode::Sort:
      std::stable_sort(in.begin(), in.end(), less_atom);
      if (st.number < 0) std::reverse(in.begin(), in.end());
      outlet_atoms(x->z_left, in);
      break;
    case Mode::Sum: {
      bool floats = std::any_of(in.begin(), in.end(), [](const t_atom &a) { return a.a_type == A_FLOAT; });
      double sum = 0;
      for (const t_atom &a : in) sum += atom_getfloat(&a);
      floats ? (void)outlet_float(x->z_left, sum) : (void)outlet_int(x->z_left, loom_float_to_long(sum));
      break;
    }
    case Mode::Mth:
      if (st.number >= 0 && st.number < n)
        outlet_atom(x->z_left, in[st.number]);
      else
        outlet_atoms(x->z_right, in);
      break;
    case Mode::Ecils: {
      long cut = n - std::clamp<long>(st.number, 0, n);
      outlet_atoms(x->z_right, Atoms(in.begin() + cut, in.end()));
      outlet_atoms(x->z_left, Atoms(in.begin(), in.begin() + cut));
      break;
    }
    case Mode::Lookup: {
      Atoms out;
      long size = static_cast<long>(st.right.size());
      for (const t_atom &a : in)
        if (is_number(a) && atom_getlong(&a) >= 0 && atom_getlong(&a) < size)
          out.push_back(st.right[atom_getlong(&a)]);
      if (!out.empty()) outlet_atoms(x->z_left, out);
      break;
    }
    case Mode::Median: {
      std::vector<double> numbers;
      bool floats = false;
      for (const t_atom &a : in)
        if (is_number(a)) {
          numbers.push_back(atom_getfloat(&a));
          floats = floats || a.a_type == A_FLOAT;
        }
      if (numbers.empty()) break;
      std::sort(numbers.begin(), numbers.end());
      size_t half = numbers.size() / 2;
      // An even count has two middles: their mean, kept whole when the list is of ints.
      double median = numbers.size() % 2 ? numbers[half] : (numbers[half - 1] + numbers[half]) / 2;
      floats ? (void)outlet_float(x->z_left, median)
             : (void)outlet_int(x->z_left, loom_float_to_long(median));
      break;
    }
    case Mode::Scramble:
      for (long i = n - 1; i > 0; --i) std::swap(in[i], in[st.shuffler->below(i + 1)]);
      outlet_atoms(x->z_left, in);
      break;
    case Mode::Thin: {
      Atoms out;
      for (const t_atom &a : in)
        if (!contains(out, a)) out.push_back(a);
      outlet_atoms(x->z_left, out);
      break;
    }
    case Mode::Unique: {
      Atoms out;
      for (const t_atom &a : in)
        if (!contains(st.right, a)) out.push_back(a);
      outlet_atoms(x->z_left, out);
      break;
    }
    case Mode::Delace: {
      Atoms odd, even;
      for (long i = 0; i < n; ++i) (i % 2 ? even : odd).push_back(in[i]);
      outlet_atoms(x->z_right, even);
      outlet_atoms(x->z_left, odd);
      break;
    }
    case Mode::Lace: {
      Atoms out;
      size_t most = std::max(in.size(), st.right.size());
      for (size_t i = 0; i < most; ++i) {
        if (i < in.size()) out.push_back(in[i]);
        if (i < st.right.size()) out.push_back(st.right[i]);
      }
      outlet_atoms(x->z_left, out);
      break;
    }
  }
}

void zl_bang(t_zl *x) {
  ZlState &st = *x->z_state;
  if (proxy_getinlet(&x->z_ob) != 0) return;
  if (st.mode == Mode::Group) {
    Atoms group = std::move(st.collected);
    st.collected.clear();
    outlet_atoms(x->z_left, group);
  } else if (st.mode == Mode::Reg) {
    Atoms kept = st.collected;
    outlet_atoms(x->z_left, kept);
  }
}

void zl_anything(t_zl *x, t_symbol *s, long argc, t_atom *argv) {
  ZlState &st = *x->z_state;
  Atoms in = message_atoms(s, argc, argv);
  if (static_cast<long>(in.size()) > kMostElements) in.resize(kMostElements);
  if (proxy_getinlet(&x->z_ob) == 0) {
    zl_process(x, std::move(in));
  } else if (takes_right_list(st.mode)) {
    st.right = std::move(in);
  } else if (st.mode == Mode::Reg) {
    st.collected = std::move(in);
  } else if (!in.empty() && is_number(in[0])) {
    st.number = atom_getlong(&in[0]);
  }
}

void zl_zlclear(t_zl *x) {
  x->z_state->collected.clear();
  x->z_state->right.clear();
}

void zl_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(zl_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(zl_zlclear), "zlclear", 0);
  class_addmethod(c, LOOM_METHOD(zl_anything), "anything", A_GIMME, 0);
}

}  // namespace

void register_zl_class() {
  register_control_class({"zl"}, LOOM_METHOD(zl_create), LOOM_METHOD(zl_free), sizeof(t_zl), zl_setup,
                         {{"(anything) List to Process", "(anything) The Mode's Argument"},
                          {"(anything) Result", "(anything) The Rest, or No Result"}});
}

}  // namespace loom::rt
