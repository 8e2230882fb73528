// stashjoinplay~: a playback position in ms that a reset trigger puts into one item of a
// stashjoin~ item table and a speed signal moves on, held between the item's start and end.
// The position is double precision; the second outlet carries what single precision loses.
#include <cfloat>
#include <cstdio>
#include <cstring>

#include "join_link.h"

namespace {

// Position and both bounds carry over from one signal vector to the next. The bounds are copies
// taken at a trigger, so later edits to the item table do not move them until the next trigger.
struct StashJoinPlay {
  t_pxobject header;
  double position;     // ms
  double msPerSample;  // 1000 / sample rate, set in "dsp"
  double lowBound;     // start of the current item, ms
  double highBound;    // end of the current item, ms
  LinkHold link;
};

t_class *stashjoinplay_class = nullptr;

// Only the link changes: the position and the old bounds stay in force until a trigger reads the
// new table.
void stashjoinplay_set(StashJoinPlay *x, t_symbol *name) {
  link_hold_switch(&x->link, &x->header.z_ob, name);
}

t_int *stashjoinplay_perform(t_int *w) {
  const auto *speed = reinterpret_cast<const float *>(w[1]);
  const auto *item = reinterpret_cast<const float *>(w[2]);
  const auto *resetValue = reinterpret_cast<const float *>(w[3]);
  const auto *trigger = reinterpret_cast<const float *>(w[4]);
  auto *out = reinterpret_cast<float *>(w[5]);
  auto *outLow = reinterpret_cast<float *>(w[6]);
  const long n = long(w[7]);
  auto *x = reinterpret_cast<StashJoinPlay *>(w[8]);
  JoinLink *link = link_hold_enter(&x->link);
  if (!link) {  // only while the object is being freed
    std::memset(out, 0, size_t(n) * sizeof(float));
    std::memset(outLow, 0, size_t(n) * sizeof(float));
    link_hold_leave(&x->link);
    return w + 9;
  }
  // Worked on as locals and stored back after the loop, so the next vector resumes where this one
  // ended.
  double position = x->position, low = x->lowBound, high = x->highBound;
  const double step = x->msPerSample;
  for (long i = 0; i < n; ++i) {
    // Any nonzero sample triggers, negative ones included. A trigger held nonzero resets on every
    // sample, so the position does not advance by speed meanwhile.
    if (trigger[i] == 0.0f) {
      position += step * speed[i];
    } else {
      // The reset value is a time in the whole buffer, not an offset into the item: with an item
      // from 500 to 900 ms, a reset to 0 is clamped to 500.
      position = resetValue[i];
      if (!join_item(link, loom_float_to_long(item[i]), &low, &high)) {
        // With no such item the position runs on from 0 without a practical upper limit.
        low = 0.0;
        high = FLT_MAX;
      }
    }
    // The position sticks at a bound instead of wrapping. The upper test comes last, so the end
    // wins if an item's start lies past it.
    if (position < low) position = low;
    if (position > high) position = high;
    const float coarse = float(position);
    out[i] = coarse;
    // Near 100000 ms neighbouring floats are about 0.0078 ms apart; this remainder restores the
    // finer part when added in double precision.
    outLow[i] = float(position - coarse);
  }
  x->position = position;
  x->lowBound = low;
  x->highBound = high;
  link_hold_leave(&x->link);
  // Eight arguments plus the routine's own slot; this must change together with the count given to
  // dsp_add.
  return w + 9;
}

void stashjoinplay_dsp(StashJoinPlay *x, t_signal **sp, short *) {
  // At 48000 Hz a speed of 1 advances about 0.0208 ms per sample, which is real time.
  x->msPerSample = 1000.0 / sp[0]->s_sr;
  dsp_add(stashjoinplay_perform, 8, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, sp[3]->s_vec, sp[4]->s_vec,
          sp[5]->s_vec, reinterpret_cast<void *>(t_int(sp[0]->s_n)), x);
}

void stashjoinplay_assist(StashJoinPlay *, void *, long which, long index, char *text) {
  static const char *const inlets[4] = {"(signal) Speed", "(signal) Item In", "(signal) Reset Value (ms)",
                                        "(signal) Reset Trigger"};
  static const char *const outlets[2] = {"(signal) Output (ms)", "(signal) High Resolution Output (ms)"};
  const char *s = "";
  if (which == ASSIST_INLET && index >= 0 && index < 4)
    s = inlets[index];
  else if (which == ASSIST_OUTLET && index >= 0 && index < 2)
    s = outlets[index];
  std::snprintf(text, ASSIST_STRING_MAX, "%s", s);
}

void *stashjoinplay_new(t_symbol *name, double position) {
  JoinLink *link = link_acquire_new("stashjoinplay~", name);
  if (!link) return nullptr;
  auto *x = static_cast<StashJoinPlay *>(object_alloc(stashjoinplay_class));
  if (!x) {
    link_release(link);
    return nullptr;
  }
  z_dsp_setup(&x->header, 4);
  outlet_new(x, "signal");
  outlet_new(x, "signal");
  x->position = position;
  x->msPerSample = 1000.0 / 44100.0;
  // Equal bounds pin the output to 0 until the first trigger.
  x->lowBound = x->highBound = 0.0;
  x->link = {link, 0};
  return x;
}

void stashjoinplay_free(StashJoinPlay *x) {
  // The object leaves the signal chain before its link is dropped, because the perform routine
  // reads through that link.
  z_dsp_free(&x->header);
  link_hold_drop(&x->link);
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c = class_new("stashjoinplay~", LOOM_METHOD(stashjoinplay_new), LOOM_METHOD(stashjoinplay_free),
                         sizeof(StashJoinPlay), nullptr, A_SYM, A_DEFFLOAT, 0);
  class_dspinit(c);
  class_addmethod(c, LOOM_METHOD(stashjoinplay_set), "set", A_SYM, 0);
  class_addmethod(c, LOOM_METHOD(stashjoinplay_dsp), "dsp", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(stashjoinplay_assist), "assist", A_CANT, 0);
  class_register(CLASS_BOX, c);
  stashjoinplay_class = c;
  return 0;
}
