// info~ NAME: "bang" sends what a buffer~ holds, right to left: its sample rate, channels,
// frames and duration in ms. A buffer~ that cannot be found is named in a message.
#include "buffer_box.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Info {
  BufferBox box;
  void *duration, *frames, *channels, *rate;
};

t_class *infoClass = nullptr;

void *info_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Info *>(object_alloc(infoClass));
  if (!x) return nullptr;
  x->rate = floatout(x);
  x->channels = intout(x);
  x->frames = intout(x);
  x->duration = floatout(x);
  buffer_box_name(&x->box, plain_args(argc, argv));
  return x;
}

void info_bang(Info *x) {
  buffer_box_resolve(&x->box);
  t_buffer_obj *b = buffer_ref_claim(x->box.ref);
  if (!b) {
    object_error(&x->box.ob.z_ob, "no buffer~ %s", x->box.ref.name ? x->box.ref.name->s_name : "named");
    return;
  }
  const double rate = b->b_sr;
  const long frames = b->b_frames, channels = b->b_nchans;
  buffer_ref_release(b);
  outlet_float(x->rate, rate);
  outlet_int(x->channels, channels);
  outlet_int(x->frames, frames);
  outlet_float(x->duration, rate > 0 ? double(frames) * 1000.0 / rate : 0.0);
}

void info_assist(Info *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(bang) Report, (set) Buffer"},
              {"(float) Duration (ms)", "(int) Frames", "(int) Channels", "(float) Sample Rate"});
}

}  // namespace

void register_info_class() {
  infoClass = class_new("info~", LOOM_METHOD(info_new), nullptr, sizeof(Info), nullptr, A_GIMME, 0);
  class_addmethod(infoClass, LOOM_METHOD(info_bang), "bang", 0);
  class_addmethod(infoClass, LOOM_METHOD(buffer_box_set), "set", A_SYM, 0);
  class_addmethod(infoClass, LOOM_METHOD(info_assist), "assist", A_CANT, 0);
  class_register(CLASS_BOX, infoClass);
}

}  // namespace loom::rt::signal
