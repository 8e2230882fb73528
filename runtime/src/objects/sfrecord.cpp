// sfrecord~ CHANNELS: records its signal inlets to a sound file on disk. "open FILE" makes the
// file (a 32-bit float WAV at the chain's sample rate; AIFF for names ending in .aif or .aiff),
// "int" 1 (or "start") records, 0 (or "stop") stops and closes the file. The outlet gives the
// time recorded in ms.
//
// The perform routine writes into a ring of a second; a clock on the scheduler context takes
// what it holds to the file, so nothing touches the file on the audio side. Frames that find
// the ring full are counted and reported when the file is closed.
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
constexpr long kChunk = 1024;
constexpr double kDrainMs = 20;

struct Sfrecord {
  t_pxobject ob;
  long channels;
  std::mutex *fileLock;  // over `file` (never taken by the perform routine)
  SNDFILE *file;
  t_symbol *fileName;
  FrameRing ring;
  float *chunk;        // kChunk frames, file side
  float *frame;        // one frame, audio side
  RingGate recording;  // on while the perform routine puts frames into the ring
  long dropped;        // atomic
  long recorded;       // atomic: frames since recording began
  const float *in[kMostChannels];
  float *out;
  long n;
  double sr;
  t_clock *drain;
};

t_class *sfrecordClass = nullptr;

void drain_locked(Sfrecord *x) {
  for (long got; x->file && (got = frame_ring_pop(x->ring, x->chunk, kChunk)) > 0;)
    if (sf_writef_float(x->file, x->chunk, got) != got) {
      object_error(&x->ob.z_ob, "writing %s failed: %s", x->fileName->s_name, sf_strerror(x->file));
      break;
    }
}

void sfrecord_drain(Sfrecord *x) {
  std::lock_guard<std::mutex> hold(*x->fileLock);
  drain_locked(x);
  if (gate_is_on(x->recording)) clock_fdelay(x->drain, kDrainMs);
}

void *sfrecord_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Sfrecord *>(object_alloc(sfrecordClass));
  if (!x) return nullptr;
  x->channels = arg_count(&x->ob.z_ob, plain_args(argc, argv), 0, 1, kMostChannels, "the channel count");
  z_dsp_setup(&x->ob, x->channels);
  outlet_new(x, "signal");
  x->fileLock = new std::mutex;
  x->drain = clock_new(x, LOOM_METHOD(sfrecord_drain));
  x->chunk = static_cast<float *>(sysmem_newptr(long(sizeof(float)) * kChunk * x->channels));
  x->frame = static_cast<float *>(sysmem_newptr(long(sizeof(float)) * x->channels));
  x->sr = sys_getsr();
  if (!x->chunk || !x->frame || !frame_ring_make(x->ring, std::max(4 * kChunk, long(x->sr)), x->channels))
    object_error(&x->ob.z_ob, "not enough memory to record files");
  return x;
}

// Stops, takes what is left to the file and closes it. Once the gate is closed the perform
// routine puts nothing more into the ring, so the file gets every frame and the next one none.
void close_file(Sfrecord *x) {
  gate_close(x->recording);
  std::lock_guard<std::mutex> hold(*x->fileLock);
  if (!x->file) return;
  drain_locked(x);
  sf_close(x->file);
  x->file = nullptr;
  if (const long dropped = __atomic_exchange_n(&x->dropped, 0, __ATOMIC_RELAXED))
    object_error(&x->ob.z_ob, "%ld frames found no room and are missing from %s", dropped,
                 x->fileName->s_name);
}

void sfrecord_free(Sfrecord *x) {
  z_dsp_free(&x->ob);
  if (x->drain) object_free(x->drain);
  close_file(x);
  delete x->fileLock;
  frame_ring_free(x->ring);
  sysmem_freeptr(x->chunk);
  sysmem_freeptr(x->frame);
}

bool ends_with(const std::string &s, const char *end) {
  const size_t n = std::strlen(end);
  return s.size() >= n && s.compare(s.size() - n, n, end) == 0;
}

void sfrecord_open(Sfrecord *x, t_symbol *file) {
  if (!*file->s_name) {
    object_error(&x->ob.z_ob, "open needs a file name");
    return;
  }
  close_file(x);
  const std::string name = file->s_name;
  SF_INFO info{};
  info.channels = int(x->channels);
  info.samplerate = std::max(1, int(x->sr + 0.5));
  info.format = (ends_with(name, ".aif") || ends_with(name, ".aiff") ? SF_FORMAT_AIFF : SF_FORMAT_WAV) |
                SF_FORMAT_FLOAT;
  SNDFILE *sf = sf_open(name.c_str(), SFM_WRITE, &info);
  if (!sf) {
    object_error(&x->ob.z_ob, "can't write %s: %s", file->s_name, sf_strerror(nullptr));
    return;
  }
  std::lock_guard<std::mutex> hold(*x->fileLock);
  x->file = sf;
  x->fileName = file;
}

void sfrecord_int(Sfrecord *x, t_atom_long on) {
  if (!on) {
    close_file(x);
    return;
  }
  if (!x->file) {
    object_error(&x->ob.z_ob, "no file open");
    return;
  }
  __atomic_store_n(&x->recorded, 0, __ATOMIC_RELAXED);
  gate_open(x->recording);
  clock_fdelay(x->drain, kDrainMs);
}
void sfrecord_start(Sfrecord *x) { sfrecord_int(x, 1); }
void sfrecord_stop(Sfrecord *x) { sfrecord_int(x, 0); }

// w: object
t_int *sfrecord_perform(t_int *w) {
  auto *x = word_ptr<Sfrecord>(w[1]);
  const long n = x->n;
  if (gate_enter(x->recording)) {
    long dropped = 0;
    for (long i = 0; i < n; ++i) {
      for (long c = 0; c < x->channels; ++c) x->frame[c] = x->in[c][i];
      dropped += 1 - frame_ring_push(x->ring, x->frame, 1);
    }
    if (dropped) __atomic_add_fetch(&x->dropped, dropped, __ATOMIC_RELAXED);
    __atomic_add_fetch(&x->recorded, n, __ATOMIC_RELAXED);
    gate_leave(x->recording);
  }
  std::fill(x->out, x->out + n,
            float(double(__atomic_load_n(&x->recorded, __ATOMIC_RELAXED)) * 1000.0 / x->sr));
  return w + 2;
}

// sp: the channels' inlets, the outlet
void sfrecord_dsp(Sfrecord *x, t_signal **sp, short *) {
  if (!x->ring.data || !x->frame || !x->chunk) return;
  for (long c = 0; c < x->channels; ++c) x->in[c] = sp[c]->s_vec;
  x->out = sp[x->channels]->s_vec;
  x->n = sp[0]->s_n;
  x->sr = sp[0]->s_sr;
  add_perform(sfrecord_perform, x);
}

void sfrecord_assist(Sfrecord *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(signal) Input, (open/int) Record to a File", "(signal) Input"},
              {"(signal) Time Recorded (ms)"});
}

}  // namespace

void register_sfrecord_class() {
  sfrecordClass = make_class("sfrecord~", LOOM_METHOD(sfrecord_new), LOOM_METHOD(sfrecord_free),
                             sizeof(Sfrecord), LOOM_METHOD(sfrecord_dsp), LOOM_METHOD(sfrecord_assist));
  class_addmethod(sfrecordClass, LOOM_METHOD(sfrecord_open), "open", A_DEFSYM, 0);
  class_addmethod(sfrecordClass, LOOM_METHOD(sfrecord_int), "int", A_LONG, 0);
  class_addmethod(sfrecordClass, LOOM_METHOD(sfrecord_start), "start", 0);
  class_addmethod(sfrecordClass, LOOM_METHOD(sfrecord_stop), "stop", 0);
}

}  // namespace loom::rt::signal
