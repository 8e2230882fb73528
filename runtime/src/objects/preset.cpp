// `preset`, headless. "store n" asks each box for the messages that bring it back (what it
// answers through preset_state.h: "int 64" from a number box) and keeps them in slot n; a
// number, or "recall n", sends each box its messages from that slot, as Max does; "clear n"
// empties a slot and "clearall" every one. With cords on the left outlet only the boxes they
// reach are stored, otherwise every box of the preset's patcher that answers. A patch's saved
// slots recall as stored ones do; a slot never stored recalls nothing. Slots count from 1.
// The outlets exist for the patch's cords; nothing is sent from them headless.
#include <map>

#include "objects/control.h"
#include "objects/preset_state.h"

namespace loom::rt {
namespace {

// One box's message in a slot. Slots the patch saved name their boxes by id; stored ones by
// the box's serial, which also finds boxes without an id and never a box made since.
struct Recall {
  std::string boxId;
  uint64_t boxSerial;  // 0 for saved slots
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
    out.push_back({data[j + 1].a_w.w_sym->s_name, 0, data[j + 3].a_w.w_sym,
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
  // The left outlet's cords choose the boxes a store asks.
  for (int i = 0; i < 3; ++i) outlet_new(x, nullptr);
  return x;
}

void preset_free(t_preset *x) { delete x->p_slots; }

bool slot_number_ok(t_preset *x, t_atom_long n, const char *what) {
  if (n >= 1) return true;
  object_error(&x->p_ob, "%s: no slot %ld (slots count from 1)", what, static_cast<long>(n));
  return false;
}

// The boxes a store asks: those the left outlet's cords reach, each once, or else every box
// of the patcher but the preset itself.
std::vector<Box *> boxes_to_store(t_preset *x, Box *own) {
  std::vector<Box *> boxes;
  Outlet *include = outlet_at(&x->p_ob, 0);
  for (const Connection &c : include->connections) {
    Box *b = box_of(c.to);
    if (b && std::find(boxes.begin(), boxes.end(), b) == boxes.end()) boxes.push_back(b);
  }
  if (!include->connections.empty()) return boxes;
  PatcherData *d = patcher_data(own->patcher);
  for (Box *b = d ? d->first : nullptr; b; b = b->next)
    if (b != own && b->object) boxes.push_back(b);
  return boxes;
}

void preset_store(t_preset *x, t_atom_long n) {
  Box *own = box_of(&x->p_ob);
  if (!slot_number_ok(x, n, "store") || !own) return;
  std::vector<Recall> recalls;
  for (Box *b : boxes_to_store(x, own)) {
    PresetState state;
    if (!preset_state_of(b->object, state)) continue;
    for (PresetState::Message &m : state.messages)
      recalls.push_back({b->id, b->serial, m.selector, std::move(m.args)});
  }
  (*x->p_slots)[n] = std::move(recalls);
}

Box *box_to_recall(t_object *patcher, const Recall &r) {
  PatcherData *d = patcher_data(patcher);
  for (Box *b = d ? d->first : nullptr; b; b = b->next)
    if (r.boxSerial ? b->serial == r.boxSerial : b->id == r.boxId) return b;
  return nullptr;
}

void preset_int(t_preset *x, t_atom_long n) {
  auto slot = x->p_slots->find(n);
  Box *own = box_of(&x->p_ob);
  if (slot == x->p_slots->end() || !own) return;
  // A copy: a box that is sent its message may make this preset store or clear.
  std::vector<Recall> recalls = slot->second;
  const Recall *missing = nullptr;  // said once for a box of several messages
  for (Recall &r : recalls) {
    Box *target = box_to_recall(own->patcher, r);
    if (!target || !target->object) {
      if (!missing || missing->boxSerial != r.boxSerial || missing->boxId != r.boxId)
        object_error(&x->p_ob, "slot %ld: no box %s", static_cast<long>(n),
                     r.boxId.empty() ? "(one without an id, gone since)" : r.boxId.c_str());
      missing = &r;
      continue;
    }
    deliver(target->object, 0, r.selector, static_cast<long>(r.args.size()), r.args.data());
  }
}

void preset_recall(t_preset *x, t_atom_long n) {
  if (slot_number_ok(x, n, "recall")) preset_int(x, n);
}

void preset_clear(t_preset *x, t_atom_long n) {
  if (slot_number_ok(x, n, "clear")) x->p_slots->erase(n);
}

void preset_clearall(t_preset *x) { x->p_slots->clear(); }

void preset_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(preset_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(preset_recall), "recall", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(preset_store), "store", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(preset_clear), "clear", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(preset_clearall), "clearall", 0);
}

}  // namespace

void register_preset_class() {
  register_control_class({"preset"}, LOOM_METHOD(preset_create), LOOM_METHOD(preset_free), sizeof(t_preset),
                         preset_setup,
                         {{"(int) Recall a Slot, (store/clear) Change Slots"},
                          {"Connect to the Boxes to Store", "Not Sent Headless"}});
}

}  // namespace loom::rt
