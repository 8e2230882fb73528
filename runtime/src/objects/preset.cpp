// `preset`, headless, with the slots the patch saved: a number recalls that slot, sending
// each box it stored the message it stored for it ("int 64" to the number box "obj-3"), as
// Max does. A patch without saved presets, or a slot never stored, recalls nothing. Storing
// needs the boxes' current values, which boxes do not report headless, so "store" is not
// offered. The outlets exist for the patch's cords; nothing is sent from them headless.
#include <map>

#include "objects/control.h"

namespace loom::rt {
namespace {

struct Recall {
  std::string boxId;
  t_symbol *selector;
  std::vector<t_atom> args;
};

using Slots = std::map<t_atom_long, std::vector<Recall>>;

struct t_preset {
  t_object p_ob;
  Slots *p_slots;
};

// One slot's data: groups of [length, box id, class, selector, values...], the length
// counting the whole group.
bool read_slot(const t_atom *data, long count, std::vector<Recall> &out) {
  for (long j = 0; j < count;) {
    long n = is_number(data[j]) ? atom_getlong(data + j) : 0;
    if (n < 4 || j + n > count || data[j + 1].a_type != A_SYM || data[j + 3].a_type != A_SYM) return false;
    out.push_back({data[j + 1].a_w.w_sym->s_name, data[j + 3].a_w.w_sym,
                   std::vector<t_atom>(data + j + 4, data + j + n)});
    j += n;
  }
  return true;
}

void *preset_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_preset *>(control_alloc(classname));
  if (!x) return nullptr;
  x->p_slots = new Slots;
  CreationArgs args(argc, argv);
  if (const std::vector<t_atom> *saved = args.find("preset_data")) {
    const std::vector<t_atom> &s = *saved;
    for (size_t i = 0; i + 1 < s.size();) {
      t_atom_long number = atom_getlong(&s[i]);
      long count = std::clamp<long>(atom_getlong(&s[i + 1]), 0, static_cast<long>(s.size() - i - 2));
      std::vector<Recall> recalls;
      if (read_slot(s.data() + i + 2, count, recalls))
        (*x->p_slots)[number] = std::move(recalls);
      else
        object_error(&x->p_ob, "slot %ld: unreadable saved data, left empty", static_cast<long>(number));
      i += 2 + count;
    }
  }
  for (int i = 0; i < 3; ++i) outlet_new(x, nullptr);
  return x;
}

void preset_free(t_preset *x) { delete x->p_slots; }

t_object *box_with_id(t_object *patcher, const std::string &id) {
  PatcherData *d = patcher_data(patcher);
  for (Box *b = d ? d->first : nullptr; b; b = b->next)
    if (b->id == id) return b->object;
  return nullptr;
}

void preset_int(t_preset *x, t_atom_long n) {
  auto slot = x->p_slots->find(n);
  Box *own = box_of(&x->p_ob);
  if (slot == x->p_slots->end() || !own) return;
  std::vector<Recall> recalls = slot->second;
  for (Recall &r : recalls) {
    t_object *target = box_with_id(own->patcher, r.boxId);
    if (!target) {
      object_error(&x->p_ob, "slot %ld: no box %s", static_cast<long>(n), r.boxId.c_str());
      continue;
    }
    deliver(target, 0, r.selector, static_cast<long>(r.args.size()), r.args.data());
  }
}

void preset_setup(t_class *c) { class_addmethod(c, LOOM_METHOD(preset_int), "int", A_LONG, 0); }

}  // namespace

void register_preset_class() {
  register_control_class({"preset"}, LOOM_METHOD(preset_create), LOOM_METHOD(preset_free), sizeof(t_preset),
                         preset_setup);
}

}  // namespace loom::rt
