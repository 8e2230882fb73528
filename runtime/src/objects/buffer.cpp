// buffer~ NAME [FILE] [DURATION] [CHANNELS]: a named block of interleaved 32-bit float samples
// that readers in other modules find through the name's symbol and read directly (the
// t_buffer_obj record of buffer.h). A FILE is read as the patch loads. "read" and "replace"
// both take the file's length and channels; "size" (ms) and "sizeinsamps" (frames) resize,
// keeping what fits; "set NAME" moves the buffer~ to another name. The right outlet bangs when
// a read completes; the left outlet is kept for the cords of Max patches and sends nothing.
//
// Readers check b_valid, claim b_inuse for one vector and release it. The sample block is
// only ever replaced on the main context, with b_valid down and no claim held; a replacement
// asked for while a reader holds a claim is refused and reported, never waited for.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "objects/buffer_file.h"
#include "objects/builtins.h"
#include "objects/signal_object.h"
#include "runtime.h"

static_assert(offsetof(t_buffer_obj, b_obj) == 0, "readers cast the bound object to t_buffer_obj");

namespace loom::rt {
namespace {

constexpr long kMaxChannels = 1024;

t_class *bufferClass = nullptr;

// The record readers see, then what only buffer~ itself keeps.
struct Buffer {
  t_buffer_obj b;
  void *readDone;   // right outlet
  BufferFile file;  // replaced with the samples, so a reader's claim covers it too
};
static_assert(offsetof(Buffer, b) == 0, "readers cast the bound object to t_buffer_obj");

void *read_done_outlet(t_buffer_obj *x) { return reinterpret_cast<Buffer *>(x)->readDone; }

const char *name_of(const t_buffer_obj *x) { return x->b_name ? x->b_name->s_name : ""; }

// A zeroed block of `frames` frames with BUFFER_GUARD_FRAMES zero frames on either side;
// returns frame 0, or null when it cannot be had.
float *allocate_frames(long frames, long channels) {
  size_t count = 0, bytes = 0;
  if (__builtin_add_overflow(static_cast<size_t>(frames), 2 * BUFFER_GUARD_FRAMES, &count) ||
      __builtin_mul_overflow(count, static_cast<size_t>(channels) * sizeof(float), &bytes) ||
      bytes > SIZE_MAX - 64 || !loom_memory_can_grant(bytes))
    return nullptr;
  bytes = (bytes + 63) / 64 * 64;
  auto *block = static_cast<float *>(std::aligned_alloc(64, bytes));
  if (!block) return nullptr;
  std::memset(block, 0, bytes);
  return block + BUFFER_GUARD_FRAMES * channels;
}

void free_frames(float *samples, long channels) {
  if (samples) std::free(samples - BUFFER_GUARD_FRAMES * channels);
}

bool in_use(const t_buffer_obj *x) { return loom_atomic_load32(&x->b_inuse) != 0; }

// Swaps in a new block, and the file it was read from when `file` is given (main context
// only). Refused while a reader holds a claim.
bool replace_frames(t_buffer_obj *x, float *samples, long frames, long channels, float sr, const char *what,
                    const BufferFile *file = nullptr) {
  if (!in_use(x)) {
    __atomic_store_n(&x->b_valid, 0, __ATOMIC_SEQ_CST);
    if (!in_use(x)) {
      float *old = x->b_samples;
      const long oldChannels = x->b_nchans;
      x->b_samples = samples;
      x->b_frames = frames;
      x->b_nchans = channels;
      x->b_sr = sr;
      if (file) reinterpret_cast<Buffer *>(x)->file = *file;
      __atomic_store_n(&x->b_valid, 1, __ATOMIC_SEQ_CST);
      free_frames(old, oldChannels);
      return true;
    }
    __atomic_store_n(&x->b_valid, 1, __ATOMIC_SEQ_CST);
  }
  object_error(&x->b_obj, "%s is in use; %s refused", name_of(x), what);
  free_frames(samples, channels);
  return false;
}

void buffer_doread(t_buffer_obj *x, t_symbol *, short argc, t_atom *argv);

// Takes `name` when it is free.
void claim_name(t_buffer_obj *x, t_symbol *name) {
  x->b_name = name;
  if (!name || !*name->s_name)
    object_error(&x->b_obj, "needs a name for others to find it");
  else if (name->s_thing)
    object_error(&x->b_obj, "the name %s is already taken", name->s_name);
  else
    name->s_thing = &x->b_obj;
}

void *buffer_new(t_symbol *, long argc, t_atom *argv) {
  auto *buffer = static_cast<Buffer *>(object_alloc(bufferClass));
  if (!buffer) return nullptr;
  t_buffer_obj *x = &buffer->b;
  buffer->readDone = bangout(x);
  outlet_new(x, nullptr);
  const signal::Args args = signal::plain_args(argc, argv);
  t_symbol *name = signal::arg_symbol(&x->b_obj, args, 0, "the name");
  const bool hasFile = args.argc > 1 && args.argv[1].a_type == A_SYM;
  const long skip = std::min(args.argc, hasFile ? 2L : 1L);
  const signal::Args sizes{args.argc - skip, args.argv + skip};
  const double duration = signal::arg_number(&x->b_obj, sizes, 0, 0.0, "the duration");
  t_atom_long channels =
      loom_float_to_long(signal::arg_number(&x->b_obj, sizes, 1, 1.0, "the channel count"));
  if (channels > kMaxChannels) {
    object_error(&x->b_obj, "%ld channels is more than %ld; using %ld", static_cast<long>(channels),
                 kMaxChannels, kMaxChannels);
    channels = kMaxChannels;
  }
  x->b_nchans = std::max<long>(1, channels);
  x->b_sr = static_cast<float>(sys_getsr());
  const double frames = std::max(0.0, std::round(duration * x->b_sr / 1000.0));
  x->b_frames = frames < 1e15 ? static_cast<long>(frames) : 0;
  x->b_samples = allocate_frames(x->b_frames, x->b_nchans);
  if (!x->b_samples) {
    object_error(&x->b_obj, "not enough memory for %ld frames", x->b_frames);
    x->b_frames = 0;
    x->b_samples = allocate_frames(0, x->b_nchans);
    if (!x->b_samples) {
      object_free(x);
      return nullptr;
    }
  }
  claim_name(x, name);
  x->b_valid = 1;
  if (hasFile) buffer_doread(x, gensym("read"), 1, args.argv + 1);
  return x;
}

void buffer_free(t_buffer_obj *x) {
  if (x->b_name && x->b_name->s_thing == &x->b_obj) x->b_name->s_thing = nullptr;
  free_frames(x->b_samples, x->b_nchans);
}

// The first two loops of the file's instrument chunk that loop at all, held inside its frames.
BufferFile file_loops(SNDFILE *sf, t_symbol *name, long frames) {
  BufferFile file{name, 0, {}};
  SF_INSTRUMENT instrument{};
  if (sf_command(sf, SFC_GET_INSTRUMENT, &instrument, sizeof instrument) != SF_TRUE) return file;
  for (int k = 0; k < std::min(instrument.loop_count, 16) && file.loops < 2; ++k) {
    if (instrument.loops[k].mode == SF_LOOP_NONE) continue;
    const long start = std::min<long>(instrument.loops[k].start, frames);
    file.loop[file.loops++] = {start, std::clamp<long>(instrument.loops[k].end, start, frames)};
  }
  return file;
}

void buffer_doread(t_buffer_obj *x, t_symbol *, short argc, t_atom *argv) {
  t_symbol *file = argc > 0 ? atom_getsym(argv) : gensym("");
  if (!*file->s_name) {
    object_error(&x->b_obj, "read needs a file name");
    return;
  }
  std::string full;
  if (!signal::find_file(file->s_name, full)) {
    object_error(&x->b_obj, "can't find %s", file->s_name);
    return;
  }
  SF_INFO info{};
  const int fd = loom_open_regular_file(full.c_str());
  if (fd < 0) {
    error("buffer~: can't read %s: not a regular file that can be opened", file->s_name);
    return;
  }
  SNDFILE *sf = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
  if (!sf) {
    object_error(&x->b_obj, "can't read %s: %s", file->s_name, sf_strerror(nullptr));
    return;
  }
  float *samples = nullptr;
  if (info.channels < 1 || info.channels > kMaxChannels || info.frames < 0 || info.frames > (1L << 40)) {
    object_error(&x->b_obj, "%s has %d channels and %lld frames, which a buffer~ cannot hold", file->s_name,
                 info.channels, static_cast<long long>(info.frames));
  } else if (!(samples = allocate_frames(static_cast<long>(info.frames), info.channels))) {
    object_error(&x->b_obj, "not enough memory to read %s", file->s_name);
  } else {
    const sf_count_t got = sf_readf_float(sf, samples, info.frames);
    if (got < info.frames)
      object_post(&x->b_obj, "%s ended after %lld of %lld frames", file->s_name, static_cast<long long>(got),
                  static_cast<long long>(info.frames));
    const BufferFile read = file_loops(sf, file, static_cast<long>(info.frames));
    const bool done = replace_frames(x, samples, static_cast<long>(info.frames), info.channels,
                                     static_cast<float>(info.samplerate), "read", &read);
    sf_close(sf);
    if (done) outlet_bang(read_done_outlet(x));
    return;
  }
  sf_close(sf);
}

// Keeps the frames that fit and zeroes the new ones.
void buffer_dosize(t_buffer_obj *x, t_symbol *, short, t_atom *argv) {
  const long frames = atom_getlong(argv);
  if (frames < 0) {
    object_error(&x->b_obj, "sizeinsamps needs 0 or more frames, not %ld", frames);
    return;
  }
  if (in_use(x)) {
    object_error(&x->b_obj, "%s is in use; sizeinsamps refused", name_of(x));
    return;
  }
  float *samples = allocate_frames(frames, x->b_nchans);
  if (!samples) {
    object_error(&x->b_obj, "not enough memory for %ld frames", frames);
    return;
  }
  std::memcpy(samples, x->b_samples, sizeof(float) * std::min(frames, x->b_frames) * x->b_nchans);
  replace_frames(x, samples, frames, x->b_nchans, x->b_sr, "sizeinsamps");
}

// A 32-bit float WAV, so what objects wrote can be looked at and heard.
void buffer_dowrite(t_buffer_obj *x, t_symbol *, short argc, t_atom *argv) {
  t_symbol *file = argc > 0 ? atom_getsym(argv) : gensym("");
  if (!*file->s_name) {
    object_error(&x->b_obj, "write needs a file name");
    return;
  }
  SF_INFO info{};
  info.channels = static_cast<int>(x->b_nchans);
  info.samplerate = std::max(1, static_cast<int>(std::lround(x->b_sr)));
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE *sf = sf_open(file->s_name, SFM_WRITE, &info);
  if (!sf) {
    object_error(&x->b_obj, "can't write %s: %s", file->s_name, sf_strerror(nullptr));
    return;
  }
  loom_atomic_add32(&x->b_inuse, 1);  // the block must not be replaced while it is written out
  const sf_count_t put = sf_writef_float(sf, x->b_samples, x->b_frames);
  loom_atomic_add32(&x->b_inuse, -1);
  if (put != x->b_frames) object_error(&x->b_obj, "writing %s failed: %s", file->s_name, sf_strerror(sf));
  sf_close(sf);
}

void buffer_doclear(t_buffer_obj *x, t_symbol *, short, t_atom *) {
  std::memset(x->b_samples, 0, sizeof(float) * x->b_frames * x->b_nchans);
}

// Scales the block so its largest absolute sample is the peak given (1 when none); a silent
// block stays silent, and NaN samples are passed over in finding the peak.
void buffer_donormalize(t_buffer_obj *x, t_symbol *, short argc, t_atom *argv) {
  if (argc > 0 && argv[0].a_type == A_SYM) {
    object_error(&x->b_obj, "normalize needs a peak, not %s", atom_getsym(argv)->s_name);
    return;
  }
  const double target = argc > 0 ? atom_getfloat(argv) : 1.0;
  if (!std::isfinite(target) || target < 0) {
    object_error(&x->b_obj, "normalize needs a peak of 0 or more, not %g", target);
    return;
  }
  const long n = x->b_frames * x->b_nchans;
  float peak = 0;
  for (long i = 0; i < n; ++i) peak = std::fmax(peak, std::fabs(x->b_samples[i]));
  if (peak == 0 || !std::isfinite(peak)) return;
  // In double: a denormal peak asks for a gain past the float range (and 0 * inf is NaN).
  const double scale = target / peak;
  for (long i = 0; i < n; ++i) x->b_samples[i] = float(x->b_samples[i] * scale);
}

// Everything that touches the block runs on the main context, so no two of them overlap.
template <void (*Fn)(t_buffer_obj *, t_symbol *, short, t_atom *)>
void on_main(t_buffer_obj *x, t_symbol *s, long argc, t_atom *argv) {
  defer(x, LOOM_METHOD(Fn), s, static_cast<short>(argc), argv);
}

void buffer_sizeinsamps(t_buffer_obj *x, t_atom_long frames) {
  t_atom a;
  atom_setlong(&a, frames);
  on_main<buffer_dosize>(x, gensym("sizeinsamps"), 1, &a);
}

void buffer_size(t_buffer_obj *x, double ms) {
  if (ms < 0) {
    object_error(&x->b_obj, "size needs 0 or more ms, not %g", ms);
    return;
  }
  buffer_sizeinsamps(x, signal::ms_to_samples(ms, x->b_sr));
}

// Readers resolve the name again when they next look it up; the old name is left free.
void buffer_doset(t_buffer_obj *x, t_symbol *, short argc, t_atom *argv) {
  t_symbol *name = argc > 0 ? atom_getsym(argv) : gensym("");
  if (!*name->s_name) {
    object_error(&x->b_obj, "set needs a name");
    return;
  }
  if (name->s_thing && name->s_thing != &x->b_obj) {
    object_error(&x->b_obj, "the name %s is already taken", name->s_name);
    return;
  }
  if (x->b_name && x->b_name->s_thing == &x->b_obj) x->b_name->s_thing = nullptr;
  claim_name(x, name);
}

// Max tells a buffer~'s views to redraw; a headless runtime has none, so it is only accepted.
void buffer_dirty(t_buffer_obj *) {}

void buffer_assist(t_buffer_obj *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(read/replace/write/size/sizeinsamps/clear/normalize/set) Sample Memory"},
              {"Kept for Max's Cords", "(bang) When a Read Completes"});
}

}  // namespace

const BufferFile *buffer_file(const t_buffer_obj *b) {
  return b && b->b_obj.o_class == bufferClass ? &reinterpret_cast<const Buffer *>(b)->file : nullptr;
}

void register_buffer_class() {
  bufferClass = class_new("buffer~", LOOM_METHOD(buffer_new), LOOM_METHOD(buffer_free), sizeof(Buffer),
                          nullptr, A_GIMME, 0);
  class_addmethod(bufferClass, LOOM_METHOD(on_main<buffer_doread>), "read", A_GIMME, 0);
  class_addmethod(bufferClass, LOOM_METHOD(on_main<buffer_doread>), "replace", A_GIMME, 0);
  class_addmethod(bufferClass, LOOM_METHOD(buffer_size), "size", A_FLOAT, 0);
  class_addmethod(bufferClass, LOOM_METHOD(on_main<buffer_doset>), "set", A_GIMME, 0);
  class_addmethod(bufferClass, LOOM_METHOD(buffer_assist), "assist", A_CANT, 0);
  class_addmethod(bufferClass, LOOM_METHOD(on_main<buffer_dowrite>), "write", A_GIMME, 0);
  class_addmethod(bufferClass, LOOM_METHOD(buffer_sizeinsamps), "sizeinsamps", A_LONG, 0);
  class_addmethod(bufferClass, LOOM_METHOD(on_main<buffer_doclear>), "clear", A_GIMME, 0);
  class_addmethod(bufferClass, LOOM_METHOD(buffer_dirty), "dirty", 0);
  class_addmethod(bufferClass, LOOM_METHOD(on_main<buffer_donormalize>), "normalize", A_GIMME, 0);
  class_register(CLASS_BOX, bufferClass);
}

}  // namespace loom::rt
