// sfplay~ CHANNELS: plays a sound file from disk (file_player.h). "open FILE" opens it (found in
// the search path), "int" 1 (or "start") plays from the seek point, 0 (or "stop") stops, "seek
// MS" sets where playing starts (and jumps there while playing), "loop 1" goes round at the
// end, "pause" and "resume" hold and go on. The right inlet is the speed, a signal or a number
// (1 at first; see file_player.h). The right outlet bangs when the file has played out.
#include <algorithm>
#include <cmath>

#include "file_player.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Sfplay {
  t_pxobject ob;
  FilePlayer player;
  void *doneOut;
};

t_class *sfplayClass = nullptr;

void sfplay_fill(Sfplay *x) { file_player_fill(x->player); }
void sfplay_done(Sfplay *x) { outlet_bang(x->doneOut); }

void *sfplay_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Sfplay *>(object_alloc(sfplayClass));
  if (!x) return nullptr;
  const long channels =
      arg_count(&x->ob.z_ob, plain_args(argc, argv), 0, 1, kMostFileChannels, "the channel count");
  z_dsp_setup(&x->ob, 2);
  x->doneOut = bangout(x);
  for (long c = 0; c < channels; ++c) outlet_new(x, "signal");
  file_player_init(x->player, &x->ob.z_ob, channels, LOOM_METHOD(sfplay_fill), LOOM_METHOD(sfplay_done));
  return x;
}

void sfplay_free(Sfplay *x) {
  z_dsp_free(&x->ob);
  file_player_free(x->player);
}

void sfplay_open(Sfplay *x, t_symbol *file) { file_player_open(x->player, file); }
void sfplay_int(Sfplay *x, t_atom_long on);

// A number at the right inlet is the speed while no signal is connected there; at the left, a
// float starts or stops as an int does.
void sfplay_float(Sfplay *x, double speed) {
  if (proxy_getinlet(&x->ob.z_ob) != 1) {
    sfplay_int(x, loom_float_to_long(speed));
    return;
  }
  if (!std::isfinite(speed)) {
    object_error(&x->ob.z_ob, "a speed of %g is refused", speed);
    return;
  }
  store_shared(x->player.speed, float(speed));
}

void sfplay_int(Sfplay *x, t_atom_long on) {
  if (proxy_getinlet(&x->ob.z_ob) == 1)
    store_shared(x->player.speed, float(on));
  else if (on)
    file_player_start(x->player);
  else
    file_player_stop(x->player);
}
void sfplay_start(Sfplay *x) { file_player_start(x->player); }
void sfplay_stop(Sfplay *x) { file_player_stop(x->player); }
void sfplay_seek(Sfplay *x, double ms) { file_player_seek(x->player, ms); }
void sfplay_loop(Sfplay *x, t_atom_long on) { file_player_loop(x->player, on != 0); }
void sfplay_pause(Sfplay *x) { __atomic_store_n(&x->player.paused, 1, __ATOMIC_RELAXED); }
void sfplay_resume(Sfplay *x) { __atomic_store_n(&x->player.paused, 0, __ATOMIC_RELAXED); }

// sp: the message inlet, the speed inlet, the channels' outlets
void sfplay_dsp(Sfplay *x, t_signal **sp, short *count) {
  file_player_dsp(x->player, sp + 2, count[1] ? sp[1]->s_vec : nullptr, nullptr, sp[0]->s_n);
}

void sfplay_assist(Sfplay *x, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(open/int/seek/loop/pause/resume) Play a File", "(signal/float) Speed"},
              {index < x->player.channels ? "(signal) Output" : "(bang) When the File Has Played Out"});
}

}  // namespace

void register_sfplay_class() {
  sfplayClass = make_class("sfplay~", LOOM_METHOD(sfplay_new), LOOM_METHOD(sfplay_free), sizeof(Sfplay),
                           LOOM_METHOD(sfplay_dsp), LOOM_METHOD(sfplay_assist));
  class_addmethod(sfplayClass, LOOM_METHOD(sfplay_open), "open", A_DEFSYM, 0);
  class_addmethod(sfplayClass, LOOM_METHOD(sfplay_int), "int", A_LONG, 0);
  class_addmethod(sfplayClass, LOOM_METHOD(sfplay_float), "float", A_FLOAT, 0);
  class_addmethod(sfplayClass, LOOM_METHOD(sfplay_start), "start", 0);
  class_addmethod(sfplayClass, LOOM_METHOD(sfplay_stop), "stop", 0);
  class_addmethod(sfplayClass, LOOM_METHOD(sfplay_seek), "seek", A_FLOAT, 0);
  class_addmethod(sfplayClass, LOOM_METHOD(sfplay_loop), "loop", A_LONG, 0);
  class_addmethod(sfplayClass, LOOM_METHOD(sfplay_pause), "pause", 0);
  class_addmethod(sfplayClass, LOOM_METHOD(sfplay_resume), "resume", 0);
}

}  // namespace loom::rt::signal
