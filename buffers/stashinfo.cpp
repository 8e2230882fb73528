// stashinfo~: the length in milliseconds, sample rate and channel count of a named buffer~ or
// stash~.
#include <cstdio>

#include "buffer_access.h"

namespace {

struct StashInfo {
  t_object header;
  // Null when the box was made without a name. It is stored before the lookup, so a name that
  // fails now can be retried with a bang once a buffer has it.
  t_symbol *infoName;  // the last name asked for
  void *lengthOutlet;
  void *rateOutlet;
  void *channelsOutlet;
};

t_class *stashinfo_class = nullptr;

void stashinfo_report(StashInfo *x, t_symbol *name) {
  x->infoName = name;
  t_object *buffer = buffer_lookup(name);
  if (!buffer) {
    object_error(&x->header, "named buffer~/stash~ does not exist");
    return;
  }
  // An invalid buffer (loading, or a failed load) reports no frames and no channels, but still
  // the rate it holds.
  BufferInfo info{};
  // Zeroing both fields makes the length below come out as 0 ms while the held rate is still sent.
  if (!buffer_info(buffer, &info)) info.frames = info.channels = 0;
  const double rate = buffer_sample_rate(buffer);
  // Keeps the length calculation from dividing by zero; all three outlets still send, so nothing
  // downstream keeps values from an earlier buffer.
  if (rate == 0.0) {
    outlet_int(x->channelsOutlet, 0);
    outlet_float(x->rateOutlet, 0.0);
    outlet_float(x->lengthOutlet, 0.0);
    return;
  }
  // Outlets fire from right to left, as is usual in Max, so the channels and rate have already
  // arrived when the leftmost outlet sends the length.
  outlet_int(x->channelsOutlet, info.channels);
  outlet_float(x->rateOutlet, rate);
  // Frames over frames per second, scaled to milliseconds: 22050 frames at 44100 Hz give 500.
  outlet_float(x->lengthOutlet, info.frames / rate * 1000.0);
}

void stashinfo_set(StashInfo *x, t_symbol *s) { stashinfo_report(x, s); }
void stashinfo_bang(StashInfo *x) { stashinfo_report(x, x->infoName); }

void stashinfo_assist(StashInfo *, void *, long which, long index, char *text) {
  static const char *const outlets[3] = {"Length (ms)", "Sample Rate", "Channels"};
  const char *s = which == ASSIST_INLET     ? "Buffer Name / bang"
                  : index >= 0 && index < 3 ? outlets[index]
                                            : "";
  std::snprintf(text, ASSIST_STRING_MAX, "%s", s);
}

void *stashinfo_new(t_symbol *name) {
  auto *x = static_cast<StashInfo *>(object_alloc(stashinfo_class));
  if (!x) return nullptr;
  // A box typed without an argument gets the empty symbol from A_DEFSYM, which is stored as null.
  x->infoName = name && *name->s_name ? name : nullptr;
  // Outlets are created from right to left, so the last one made, the length, is outlet 0,
  // matching the order of the assist strings.
  x->channelsOutlet = intout(x);
  x->rateOutlet = floatout(x);
  x->lengthOutlet = floatout(x);
  return x;
}

}  // namespace

LOOM_MODULE_MAIN {
  buffer_access_init();
  t_class *c =
      class_new("stashinfo~", LOOM_METHOD(stashinfo_new), nullptr, sizeof(StashInfo), nullptr, A_DEFSYM, 0);
  class_addmethod(c, LOOM_METHOD(stashinfo_set), "set", A_SYM, 0);
  class_addmethod(c, LOOM_METHOD(stashinfo_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(stashinfo_assist), "assist", A_CANT, 0);
  class_register(CLASS_BOX, c);
  stashinfo_class = c;
  return 0;
}
