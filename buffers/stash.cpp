// stash~: one sound file held in memory in the file's own sample format (16-, 24-, 32-bit
// integers or 32-bit floats, interleaved, little-endian), bound to a name as buffer~ is, so
// readers in other modules find it and read the Stash record directly.
//
// Loading and reading meet only through `valid` and the atomic `inUse` count: the loader
// lowers `valid`, then claims `inUse` and goes on only when it is the sole user.
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "stash_record.h"

namespace {

t_class *stash_class = nullptr;

constexpr int32_t kMaxSelectedChannels = 4;
constexpr int64_t kStagingFrames = 10000;
// How long freeing waits for readers still inside a vector before giving up on them.
constexpr int kFreeWaitMs = 2000;

void bind_symbol(t_symbol *s, t_object *x) {
  std::atomic_ref<t_object *>(s->s_thing).store(x, std::memory_order_release);
}

void stash_unbind(Stash *x) {
  if (x->name && x->name->s_thing == &x->header.z_ob) bind_symbol(x->name, nullptr);
}

void stash_bind(Stash *x, t_symbol *s) {
  if (!s || !*s->s_name) return;
  if (s->s_thing) {
    object_error(&x->header.z_ob, "name %s already in use!", s->s_name);
    return;
  }
  stash_unbind(x);
  bind_symbol(s, &x->header.z_ob);
  x->name = s;
}

int32_t format_of(int sfFormat) {
  if ((sfFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC) return -1;  // compressed: no raw samples to read
  switch (sfFormat & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_16:
      return Int16;
    case SF_FORMAT_PCM_24:
      return Int24;
    case SF_FORMAT_PCM_32:
      return Int32;
    case SF_FORMAT_FLOAT:
      return Float32;
    default:
      return -1;
  }
}

// Finds the file in the search path and opens it; null when any step fails, including names
// and paths too long for the path buffers and files that are not regular files.
SNDFILE *open_sound_file(t_symbol *file, SF_INFO *info) {
  char name[MAX_FILENAME_CHARS];
  char folder[MAX_PATH_CHARS];
  char native[MAX_PATH_CHARS];
  const size_t length = std::strlen(file->s_name);
  if (length == 0 || length >= sizeof name) return nullptr;
  std::memcpy(name, file->s_name, length + 1);
  short path = 0;
  t_fourcc type = 0;
  if (locatefile_extended(name, &path, &type, nullptr, 0) != 0) return nullptr;
  if (path_topathname(path, "", folder) != 0) return nullptr;
  if (path_nameconform(folder, native, PATH_STYLE_NATIVE, PATH_TYPE_ABSOLUTE) != 0) return nullptr;
  std::string full = native;
  if (full.empty() || full.back() != '/') full += '/';
  full += name;
  if (full.size() >= MAX_PATH_CHARS) return nullptr;
  // A FIFO, a device or a folder of that name is no sound file, and opening one could block.
  const int fd = loom_open_regular_file(full.c_str());
  if (fd < 0) return nullptr;
  *info = SF_INFO{};
  return sf_open_fd(fd, SFM_READ, info, SF_TRUE);
}

// File channel held for channel number n: (n - 1) modulo the file's channels, and a negative
// remainder (numbers below 1) the first channel.
int32_t selected_channel(t_atom_long n, int32_t fileChannels) {
  const int64_t r = (int64_t(n) - 1) % fileChannels;
  return r < 0 ? 0 : int32_t(r);
}

void swap_bytes(char *samples, int64_t count, int32_t width) {
  for (int64_t k = 0; k < count; ++k) std::reverse(samples + k * width, samples + (k + 1) * width);
}

// Reads the selected channels through a staging area of kStagingFrames file frames. A short
// read stops there and leaves the rest zero. False when the staging area cannot be had.
bool read_selected(SNDFILE *file, char *dest, int64_t frames, int32_t fileChannels, int32_t width,
                   const int32_t *selection, int32_t selected) {
  const int64_t frameBytes = int64_t(fileChannels) * width;
  auto *staging = static_cast<char *>(sysmem_newptr(long(frameBytes * kStagingFrames)));
  if (!staging) return false;
  for (int64_t done = 0; done < frames;) {
    const int64_t want = std::min(kStagingFrames, frames - done);
    const sf_count_t got = sf_read_raw(file, staging, want * frameBytes);
    const int64_t gotFrames = got > 0 ? got / frameBytes : 0;
    for (int64_t f = 0; f < gotFrames; ++f)
      for (int32_t c = 0; c < selected; ++c, dest += width)
        std::memcpy(dest, staging + f * frameBytes + int64_t(selection[c]) * width, size_t(width));
    if (gotFrames < want) break;
    done += want;
  }
  sysmem_freeptr(staging);
  return true;
}

void free_block(Stash *x) {
  sysmem_freeptr(x->memory);
  x->memory = x->samples = nullptr;
  x->frames = x->channels = 0;
}

// The sample block and the file: fills x and returns true, or reports and returns false.
bool load_samples(Stash *x, SNDFILE *file, const SF_INFO &info, int32_t format, short argc, t_atom *argv) {
  const int32_t width = sample_width(format);
  const int32_t fileChannels = info.channels;
  int32_t selection[kMaxSelectedChannels];
  const int32_t selected = std::min<int32_t>(argc - 1, kMaxSelectedChannels);
  for (int32_t c = 0; c < selected; ++c)
    selection[c] = selected_channel(atom_getlong(argv + 1 + c), fileChannels);
  const int32_t held = selected > 0 ? selected : fileChannels;

  free_block(x);
  const int64_t bytes = stash_block_bytes(info.frames, held, width);
  if (bytes > 0) x->memory = static_cast<char *>(sysmem_newptrclear(long(bytes)));
  if (!x->memory) {
    object_error(&x->header.z_ob, "could not allocate memory to load file");
    return false;
  }
  char *samples = x->memory + stash_guard_before(held) * width;
  const int64_t frames = info.frames;
  if (selected == 0) {
    sf_read_raw(file, samples, frames * held * width);
  } else if (!read_selected(file, samples, frames, fileChannels, width, selection, selected)) {
    free_block(x);
    object_error(&x->header.z_ob, "could not allocate memory to load file");
    return false;
  }
  if (sf_command(file, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE)
    swap_bytes(samples, frames * held, width);
  x->samples = samples;
  x->sampleRate = double(info.samplerate);
  x->frames = int32_t(frames);
  x->channels = held;
  x->format = format;
  return true;
}

// On the main thread: the file name, then up to four channel numbers.
void stash_load(Stash *x, t_symbol *, short argc, t_atom *argv) {
  if (argc < 1) return;
  const int32_t wasValid = x->valid;
  std::atomic_ref<int32_t>(x->valid).store(0);
  if (loom_atomic_add32(&x->inUse, 1) > 1) {
    object_error(&x->header.z_ob, "in use - cannot replace contents");
    loom_atomic_add32(&x->inUse, -1);
    std::atomic_ref<int32_t>(x->valid).store(wasValid);
    return;
  }
  SF_INFO info{};
  SNDFILE *file = open_sound_file(atom_getsym(argv), &info);
  const int32_t format = file ? format_of(info.format) : -1;
  if (format < 0) {
    object_error(&x->header.z_ob, "could not find / open named file");
  } else if (load_samples(x, file, info, format, argc, argv)) {
    std::atomic_ref<int32_t>(x->valid).store(1);
    outlet_bang(x->loadedOutlet);
  }
  if (file) sf_close(file);
  loom_atomic_add32(&x->inUse, -1);
}

void stash_open(Stash *x, t_symbol *s, long argc, t_atom *argv) {
  if (argc < 1) return;
  defer(x, LOOM_METHOD(stash_load), s, short(std::min<long>(argc, 1 + kMaxSelectedChannels)), argv);
}

void *stash_valid(Stash *x) { return &x->valid; }

void stash_assist(Stash *, void *, long which, long, char *text) {
  std::snprintf(text, ASSIST_STRING_MAX, "%s",
                which == ASSIST_INLET ? "File Operations" : "(bang) Buffer Loaded");
}

void *stash_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Stash *>(object_alloc(stash_class));
  if (!x) return nullptr;
  z_dsp_setup(&x->header, 0);
  x->loadedOutlet = bangout(x);
  if (argc > 0) stash_bind(x, atom_getsym(argv));
  if (argc > 1 && *atom_getsym(argv + 1)->s_name) stash_open(x, gensym("open"), 1, argv + 1);
  return x;
}

void stash_free(Stash *x) {
  // Off the name first, so readers stop finding us; then out of `valid`, and give readers
  // still inside a vector the time to finish it before the block goes.
  stash_unbind(x);
  std::atomic_ref<int32_t>(x->valid).store(0);
  for (int waited = 0; loom_atomic_load32(&x->inUse) != 0; ++waited) {
    if (waited == kFreeWaitMs) {
      object_error(&x->header.z_ob, "freed while still in use");
      break;
    }
    loom_sleep_ms(1);
  }
  z_dsp_free(&x->header);
  free_block(x);
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c = class_new("stash~", LOOM_METHOD(stash_new), LOOM_METHOD(stash_free), sizeof(Stash), nullptr,
                         A_GIMME, 0);
  class_dspinit(c);
  class_addmethod(c, LOOM_METHOD(stash_bind), "name", A_SYM, 0);
  class_addmethod(c, LOOM_METHOD(stash_bind), "set", A_SYM, 0);
  class_addmethod(c, LOOM_METHOD(stash_open), "open", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(stash_open), "replace", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(stash_valid), "valid", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(stash_assist), "assist", A_CANT, 0);
  class_register(CLASS_BOX, c);
  stash_class = c;
  return 0;
}
