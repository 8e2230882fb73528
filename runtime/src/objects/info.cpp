// info~ NAME: "bang" sends what a buffer~ holds, right to left through Max's nine outlets: its
// frames, channels, the file it read last (as "symbol NAME", nothing before any read), its
// duration, the release loop's end and start, the sustain loop's end and start (all in ms, 0
// for a loop the file does not have) and its sample rate. A buffer~ that cannot be found is
// named in a message.
#include "buffer_box.h"
#include "buffer_file.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Info {
  BufferBox box;
  void *rate, *sustainStart, *sustainEnd, *releaseStart, *releaseEnd, *duration, *file, *channels, *frames;
};

t_class *infoClass = nullptr;

void *info_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Info *>(object_alloc(infoClass));
  if (!x) return nullptr;
  x->frames = intout(x);
  x->channels = intout(x);
  x->file = outlet_new(x, nullptr);
  x->duration = floatout(x);
  x->releaseEnd = floatout(x);
  x->releaseStart = floatout(x);
  x->sustainEnd = floatout(x);
  x->sustainStart = floatout(x);
  x->rate = floatout(x);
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
  const double rate = b->b_sr, msPerFrame = buffer_ms_per_frame(b);
  const long frames = b->b_frames, channels = b->b_nchans;
  const BufferFile *read = buffer_file(b);
  const BufferFile file = read ? *read : BufferFile{};
  buffer_ref_release(b);
  auto loop_ms = [&](long k, bool end) {
    return k < file.loops ? double(end ? file.loop[k].end : file.loop[k].start) * msPerFrame : 0.0;
  };
  outlet_int(x->frames, frames);
  outlet_int(x->channels, channels);
  if (file.name) {
    t_atom name;
    atom_setsym(&name, file.name);
    outlet_anything(x->file, gensym("symbol"), 1, &name);
  }
  outlet_float(x->duration, double(frames) * msPerFrame);
  outlet_float(x->releaseEnd, loop_ms(1, true));
  outlet_float(x->releaseStart, loop_ms(1, false));
  outlet_float(x->sustainEnd, loop_ms(0, true));
  outlet_float(x->sustainStart, loop_ms(0, false));
  outlet_float(x->rate, rate);
}

void info_assist(Info *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(bang) Report, (set) Buffer"},
              {"(float) Sample Rate", "(float) Sustain Loop Start (ms)", "(float) Sustain Loop End (ms)",
               "(float) Release Loop Start (ms)", "(float) Release Loop End (ms)", "(float) Duration (ms)",
               "(symbol) Sound File Read Last", "(int) Channels", "(int) Frames"});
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
