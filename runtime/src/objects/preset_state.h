// What a box tells a `preset` that stores it: the one message that brings the box back to
// where it is ("int 64" for a number box). The preset keeps it and sends it to the box on
// recall, as Max's presets do. A class answers by adding its "preset_state" method:
//
//   void toggle_preset(t_toggle *x, PresetState *s) { s->answer("int", {long_atom(x->t_value)}); }
//   add_preset_state(c, LOOM_METHOD(toggle_preset));
#pragma once

#include <initializer_list>
#include <vector>

#include "core/core.h"
#include "loom/loom.h"

namespace loom::rt {

struct PresetState {
  t_symbol *selector = nullptr;
  std::vector<t_atom> args;

  void answer(const char *sel, std::initializer_list<t_atom> values) {
    answer(sel, std::vector<t_atom>(values));
  }
  void answer(const char *sel, std::vector<t_atom> values) {
    selector = gensym(sel);
    args = std::move(values);
  }
};

inline constexpr const char *kPresetStateMethod = "preset_state";

inline void add_preset_state(t_class *c, method answer) {
  class_addmethod(c, answer, kPresetStateMethod, A_CANT, 0);
}

// The message that brings `box` back; false when its class keeps no preset state.
inline bool preset_state_of(t_object *box, PresetState &out) {
  method m = zgetfn(box, gensym(kPresetStateMethod));
  if (!m) return false;
  fn_cast<void (*)(t_object *, PresetState *)>(m)(box, &out);
  return out.selector != nullptr;
}

}  // namespace loom::rt
