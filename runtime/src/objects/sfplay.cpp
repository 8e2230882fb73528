// sfplay~ CHANNELS: plays a sound file from disk. "open FILE" opens it (found in the search
// path), "int" 1 (or "start") plays from the seek point, 0 (or "stop") stops, "seek MS" sets
// where playing starts (and jumps there while playing), "loop 1" goes round at the end,
// "pause" and "resume" hold and go on. The right outlet bangs when the file has played out.
//
// A clock on the scheduler context reads the file ahead into a ring of half a second, so
// nothing touches the file on the audio side; "start" fills the ring before it returns, so
// offline renders start on the sample.
#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "frame_ring.h"
#include "signal_object.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

constexpr long kMostChannels = 32;
constexpr long kChunk = 1024;  // frames read at a time
constexpr double kFillMs = 20;

struct Sfplay {
  t_pxobject ob;
  long channels;         // outlets
  std::mutex *fileLock;  // over `file` and `ring` refills (never taken by the perform routine)
  SNDFILE *file;
  long fileChannels;
  double fileRate;
  t_symbol *fileName;
  FrameRing ring;  // `channels` wide
  float *chunk;    // kChunk frames of the file's channels
  float *wide;     // the same frames on the outlets' channels
  int playing;     // atomic: wanted
  int paused, looping;
  int ended;  // file side: the file has been read to its end
  double seekMs;
  float *out[kMostChannels];
  float *frame;  // one frame of `channels` samples for the perform routine
  long n;
  t_clock *fill, *done;
  void *doneOut;
};

t_class *sfplayClass = nullptr;

// File side, with the lock held: read ahead while there is room.
void fill_locked(Sfplay *x) {
  while (x->file && !x->ended && frame_ring_space(x->ring) >= kChunk) {
    sf_count_t got = sf_readf_float(x->file, x->chunk, kChunk);
    if (got <= 0) {
      if (x->looping && sf_seek(x->file, 0, SEEK_SET) == 0) continue;
      __atomic_store_n(&x->ended, 1, __ATOMIC_RELEASE);
      break;
    }
    // The file's channels onto the outlets: missing ones silent, extra ones dropped.
    for (sf_count_t f = 0; f < got; ++f)
      for (long c = 0; c < x->channels; ++c)
        x->wide[f * x->channels + c] = c < x->fileChannels ? x->chunk[f * x->fileChannels + c] : 0.0f;
    frame_ring_push(x->ring, x->wide, long(got));
  }
}

void sfplay_fill(Sfplay *x) {
  std::lock_guard<std::mutex> hold(*x->fileLock);
  fill_locked(x);
  if (__atomic_load_n(&x->playing, __ATOMIC_RELAXED) && !x->ended) clock_fdelay(x->fill, kFillMs);
}

void sfplay_done(Sfplay *x) { outlet_bang(x->doneOut); }

void *sfplay_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Sfplay *>(object_alloc(sfplayClass));
  if (!x) return nullptr;
  const double channels = arg_number(&x->ob.z_ob, plain_args(argc, argv), 0, 1.0, "the channel count");
  x->channels = std::clamp<long>(loom_float_to_long(channels), 1, kMostChannels);
  if (channels < 1 || channels > kMostChannels)
    object_error(&x->ob.z_ob, "plays 1 to %ld channels, not %g; using %ld", kMostChannels, channels,
                 x->channels);
  z_dsp_setup(&x->ob, 1);
  x->doneOut = bangout(x);
  for (long c = 0; c < x->channels; ++c) outlet_new(x, "signal");
  x->fileLock = new std::mutex;
  x->fill = clock_new(x, LOOM_METHOD(sfplay_fill));
  x->done = clock_new(x, LOOM_METHOD(sfplay_done));
  x->chunk = static_cast<float *>(sysmem_newptr(long(sizeof(float)) * kChunk * kMostChannels));
  x->wide = static_cast<float *>(sysmem_newptr(long(sizeof(float)) * kChunk * x->channels));
  x->frame = static_cast<float *>(sysmem_newptr(long(sizeof(float)) * x->channels));
  const long ringFrames = std::max(4 * kChunk, long(sys_getsr() / 2));
  if (!x->chunk || !x->wide || !x->frame || !frame_ring_make(x->ring, ringFrames, x->channels))
    object_error(&x->ob.z_ob, "not enough memory to play files");
  return x;
}

void close_locked(Sfplay *x) {
  if (x->file) sf_close(x->file);
  x->file = nullptr;
}

void sfplay_free(Sfplay *x) {
  z_dsp_free(&x->ob);
  if (x->fill) object_free(x->fill);
  if (x->done) object_free(x->done);
  close_locked(x);
  delete x->fileLock;
  frame_ring_free(x->ring);
  sysmem_freeptr(x->chunk);
  sysmem_freeptr(x->wide);
  sysmem_freeptr(x->frame);
}

void sfplay_open(Sfplay *x, t_symbol *file) {
  std::string full;
  if (!*file->s_name || !find_file(file->s_name, full)) {
    object_error(&x->ob.z_ob, "can't find %s", *file->s_name ? file->s_name : "a file without a name");
    return;
  }
  SF_INFO info{};
  SNDFILE *sf = sf_open(full.c_str(), SFM_READ, &info);
  if (!sf) {
    object_error(&x->ob.z_ob, "can't read %s: %s", file->s_name, sf_strerror(nullptr));
    return;
  }
  if (info.channels > kMostChannels) {
    object_error(&x->ob.z_ob, "%s has %d channels, more than %ld", file->s_name, info.channels,
                 kMostChannels);
    sf_close(sf);
    return;
  }
  __atomic_store_n(&x->playing, 0, __ATOMIC_RELAXED);
  std::lock_guard<std::mutex> hold(*x->fileLock);
  close_locked(x);
  x->file = sf;
  x->fileChannels = info.channels;
  x->fileRate = info.samplerate;
  x->fileName = file;
}

// Empties the ring, seeks and reads ahead. The perform routine is told to stop reading first;
// the ring's read count is then moved on from this side, which is safe while the chain runs on
// the thread that also runs messages, as in the offline runs.
void restart(Sfplay *x) {
  std::lock_guard<std::mutex> hold(*x->fileLock);
  if (!x->file) {
    object_error(&x->ob.z_ob, "no file open");
    return;
  }
  __atomic_store_n(&x->playing, 0, __ATOMIC_SEQ_CST);
  __atomic_store_n(&x->ring.read, __atomic_load_n(&x->ring.written, __ATOMIC_ACQUIRE), __ATOMIC_RELEASE);
  const sf_count_t frame = sf_count_t(x->seekMs * x->fileRate / 1000.0);
  sf_seek(x->file, frame, SEEK_SET);
  __atomic_store_n(&x->ended, 0, __ATOMIC_RELEASE);
  fill_locked(x);
  __atomic_store_n(&x->playing, 1, __ATOMIC_SEQ_CST);
  clock_fdelay(x->fill, kFillMs);
}

void sfplay_int(Sfplay *x, t_atom_long on) {
  if (on)
    restart(x);
  else
    __atomic_store_n(&x->playing, 0, __ATOMIC_SEQ_CST);
}
void sfplay_start(Sfplay *x) { sfplay_int(x, 1); }
void sfplay_stop(Sfplay *x) { sfplay_int(x, 0); }
void sfplay_seek(Sfplay *x, double ms) {
  x->seekMs = std::max(0.0, ms);
  if (__atomic_load_n(&x->playing, __ATOMIC_RELAXED)) restart(x);
}
void sfplay_loop(Sfplay *x, t_atom_long on) { x->looping = on != 0; }
void sfplay_pause(Sfplay *x) { __atomic_store_n(&x->paused, 1, __ATOMIC_RELAXED); }
void sfplay_resume(Sfplay *x) { __atomic_store_n(&x->paused, 0, __ATOMIC_RELAXED); }

// w: object
t_int *sfplay_perform(t_int *w) {
  auto *x = word_ptr<Sfplay>(w[1]);
  const long n = x->n;
  long i = 0;
  if (__atomic_load_n(&x->playing, __ATOMIC_ACQUIRE) && !__atomic_load_n(&x->paused, __ATOMIC_RELAXED)) {
    for (; i < n && frame_ring_pop(x->ring, x->frame, 1) == 1; ++i)
      for (long c = 0; c < x->channels; ++c) x->out[c][i] = x->frame[c];
    if (i < n && __atomic_load_n(&x->ended, __ATOMIC_ACQUIRE) && frame_ring_filled(x->ring) == 0) {
      __atomic_store_n(&x->playing, 0, __ATOMIC_RELAXED);
      clock_delay(x->done, 0);  // as line~ asks for its bang: a clock set to now
    }
  }
  for (long c = 0; c < x->channels; ++c) std::fill(x->out[c] + i, x->out[c] + n, 0.0f);
  return w + 2;
}

// sp: the message inlet, the channels' outlets
void sfplay_dsp(Sfplay *x, t_signal **sp, short *) {
  if (!x->ring.data || !x->frame || !x->wide || !x->chunk) return;
  for (long c = 0; c < x->channels; ++c) x->out[c] = sp[1 + c]->s_vec;
  x->n = sp[0]->s_n;
  add_perform(sfplay_perform, x);
}

void sfplay_assist(Sfplay *x, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(open/int/seek/loop/pause/resume) Play a File"},
              {index < x->channels ? "(signal) Output" : "(bang) When the File Has Played Out"});
}

}  // namespace

void register_sfplay_class() {
  sfplayClass = make_class("sfplay~", LOOM_METHOD(sfplay_new), LOOM_METHOD(sfplay_free), sizeof(Sfplay),
                           LOOM_METHOD(sfplay_dsp), LOOM_METHOD(sfplay_assist));
  class_addmethod(sfplayClass, LOOM_METHOD(sfplay_open), "open", A_DEFSYM, 0);
  class_addmethod(sfplayClass, LOOM_METHOD(sfplay_int), "int", A_LONG, 0);
  class_addmethod(sfplayClass, LOOM_METHOD(sfplay_start), "start", 0);
  class_addmethod(sfplayClass, LOOM_METHOD(sfplay_stop), "stop", 0);
  class_addmethod(sfplayClass, LOOM_METHOD(sfplay_seek), "seek", A_FLOAT, 0);
  class_addmethod(sfplayClass, LOOM_METHOD(sfplay_loop), "loop", A_LONG, 0);
  class_addmethod(sfplayClass, LOOM_METHOD(sfplay_pause), "pause", 0);
  class_addmethod(sfplayClass, LOOM_METHOD(sfplay_resume), "resume", 0);
}

}  // namespace loom::rt::signal
