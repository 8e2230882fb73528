// What a box tells a `preset` that stores it: the messages that bring the box back to where
// it is ("int 64" for a number box; "clear", its bounds and then its points for a function).
// The preset keeps them and sends them to the box in order on recall, as Max's presets do. A
// class answers by adding its "preset_state" method:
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
  struct Message {
    t_symbol *selector;
    std::vector<t_atom> args;
  };
  std::vector<Message> messages;  // in the order a recall sends them

  void answer(const char *sel, std::initializer_list<t_atom> values) {
    answer(sel, std::vector<t_atom>(values));
  }
  void answer(const char *sel, std::vector<t_atom> values = {}) {
    messages.push_back({gensym(sel), std::move(values)});
  }
};

inline constexpr const char *kPresetStateMethod = "preset_state";

inline void add_preset_state(t_class *c, method answer) {
  class_addmethod(c, answer, kPresetStateMethod, A_CANT, 0);
}

// The messages that bring `box` back; false when its class keeps no preset state.
inline bool preset_state_of(t_object *box, PresetState &out) {
  method m = zgetfn(box, gensym(kPresetStateMethod));
  if (!m) return false;
  fn_cast<void (*)(t_object *, PresetState *)>(m)(box, &out);
  return !out.messages.empty();
}

}  // namespace loom::rt
