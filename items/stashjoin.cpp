// stashjoin~: appends whole buffers, one after another, into one mono buffer~ and keeps the
// item table (start and end of each in ms) in the shared stashjoin_link~ of that buffer's
// name. An item number in gives the item's times out, as messages or as signals whose second
// outlet of each pair carries what single precision loses.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "buffer_claim.h"
#include "join_link.h"

namespace {

struct StashJoin {
  t_pxobject header;
  LinkHold link;
  int32_t messageMode;
  void *infoOutlet;
  void *lastItemOutlet;
  // The target's length in ms for item -1, taken under a claim in "dsp" and after each change
  // made here: the perform routine never looks a buffer up.
  double targetMs;
};

t_class *stashjoin_class = nullptr;

t_object *target_of(StashJoin *x) { return buffer_lookup(link_held(&x->link)->name); }

// Length in ms and sample rate of the target, both 0 when it is missing or invalid.
void target_length(StashJoin *x, double *ms, double *sr) {
  *ms = *sr = 0.0;
  t_object *target = target_of(x);
  BufferClaim claim;
  BufferInfo info;
  if (!claim.hold(target, &info)) return;
  *sr = buffer_sample_rate(target);
  if (*sr > 0.0) *ms = info.frames / *sr * 1000.0;
}

void refresh_target_length(StashJoin *x) {
  double ms, sr;
  target_length(x, &ms, &sr);
  std::atomic_ref<double>(x->targetMs).store(ms, std::memory_order_relaxed);
}

void send_three(void *outlet, t_atom (&list)[3]) { outlet_list(outlet, nullptr, 3, list); }

// The target's frames, kept across a resize that is not relied on to keep them.
struct SavedFrames {
  explicit SavedFrames(int64_t frames) : data(static_cast<float *>(std::malloc(size_t(frames) * 4 + 4))) {}
  ~SavedFrames() { std::free(data); }
  float *data;
};

// Grows the target to at least `needed` frames; false when it could not be had.
bool grow_target(StashJoin *x, t_object *target, int64_t oldFrames, int64_t needed) {
  const int64_t size = std::min<int64_t>(std::max(needed, oldFrames + 1000000), INT32_MAX);
  SavedFrames saved(oldFrames);
  if (!saved.data) return false;
  {
    BufferClaim claim;
    BufferInfo info;
    if (!claim.hold(target, &info)) return false;
    std::memcpy(saved.data, info.samples, size_t(oldFrames) * 4);
  }
  t_atom a;
  atom_setlong(&a, t_atom_long(size));
  object_method_typed(target, gensym("sizeinsamps"), 1, &a, nullptr);
  // The resize may have been refused (a reader holding the buffer) or may have replaced the
  // object bound to the name: look again, and write back only into a block that grew.
  t_object *now = target_of(x);
  BufferClaim claim;
  BufferInfo info;
  if (now != target || !claim.hold(now, &info) || info.frames < needed) return false;
  std::memcpy(const_cast<char *>(info.samples), saved.data,
              size_t(std::min<int64_t>(oldFrames, info.frames)) * 4);
  return true;
}

// On the main context only: the resize of a buffer~ runs there.
void stashjoin_doappend(StashJoin *x, t_symbol *, short argc, t_atom *argv) {
  if (argc < 1) return;
  JoinLink *link = link_held(&x->link);
  t_symbol *sourceName = atom_getsym(argv);
  t_object *target = buffer_lookup(link->name), *source = buffer_lookup(sourceName);
  if (!buffer_is_max_buffer(target) || !buffer_is_max_buffer(source)) return;
  BufferInfo targetInfo, sourceInfo;
  {
    BufferClaim claim;
    if (!claim.hold(target, &targetInfo) || !claim.hold(source, &sourceInfo)) return;
  }
  if (targetInfo.channels > 1) {
    error("stashjoin: only supports writing to mono buffers at this time");
    return;
  }
  if (link->itemCount >= kJoinItems) return;
  const int64_t start = link->appendFrame;
  const int64_t end = start + sourceInfo.frames;  // the frame of the separating zero
  if (end + 1 > INT32_MAX) {
    error("stashjoin: no room left in buffer");
    return;
  }
  if (end + 1 > targetInfo.frames && !grow_target(x, target, targetInfo.frames, end + 1)) {
    error("stashjoin: no room left in buffer");
    return;
  }
  // Described again under the claim: growing replaced the target's block, and the source's
  // too when a buffer is appended to itself.
  BufferClaim claim;
  if (!claim.hold(target, &targetInfo) || targetInfo.frames < end + 1) {
    error("stashjoin: no room left in buffer");
    return;
  }
  if (!claim.hold(source, &sourceInfo)) return;
  auto *dest = reinterpret_cast<float *>(const_cast<char *>(targetInfo.samples));
  const int64_t frames = end - start;
  if (source == target)
    std::memmove(dest + start, dest, size_t(frames) * 4);  // the two runs may overlap
  else
    buffer_read_channel(sourceInfo, 0, 0, frames, dest + start, false);
  dest[end] = 0.0f;
  const double sr = buffer_sample_rate(target);
  const double startMs = double(start) * 1000.0 / sr, endMs = double(end) * 1000.0 / sr;
  join_add_item(link, startMs, endMs);
  link->appendFrame = int32_t(end + 1);
  object_method(target, gensym("dirty"));
  claim.release();
  refresh_target_length(x);
  t_atom list[3];
  atom_setlong(&list[0], link->itemCount);
  atom_setfloat(&list[1], startMs);
  atom_setfloat(&list[2], endMs);
  send_three(x->lastItemOutlet, list);
}

// Resizing a buffer~ is main-context work, so an append from the scheduler waits for it.
void stashjoin_append(StashJoin *x, t_symbol *source) {
  t_atom a;
  atom_setsym(&a, source);
  defer(x, LOOM_METHOD(stashjoin_doappend), gensym("append"), 1, &a);
}

void stashjoin_entry(StashJoin *x, double startMs, double endMs) {
  JoinLink *link = link_held(&x->link);
  if (!join_add_item(link, startMs, endMs)) return;
  t_object *target = target_of(x);
  const double sr = target ? buffer_sample_rate(target) : 44100.0;
  link->appendFrame = std::max<int32_t>(link->appendFrame, loom_float_to_long(sr * endMs / 1000.0));
  t_atom list[3];
  atom_setlong(&list[0], link->itemCount);
  atom_setfloat(&list[1], startMs);
  atom_setfloat(&list[2], endMs);
  send_three(x->lastItemOutlet, list);
}

void stashjoin_clear(StashJoin *x) { join_clear(link_held(&x->link)); }

void stashjoin_set(StashJoin *x, t_symbol *name) {
  if (link_hold_switch(&x->link, &x->header.z_ob, name)) refresh_target_length(x);
}

void stashjoin_int(StashJoin *x, t_atom_long n) {
  if (!x->messageMode) return;
  double ms, sr;
  target_length(x, &ms, &sr);
  double start = 0.0, end = 0.0;
  if (n == -1)
    end = ms;
  else
    join_item(link_held(&x->link), n, &start, &end);
  t_atom list[3];
  atom_setlong(&list[0], loom_float_to_long(sr * start / 1000.0 + 0.5));
  atom_setlong(&list[1], loom_float_to_long(end * sr / 1000.0 + 0.5));
  atom_setfloat(&list[2], sr);
  send_three(x->infoOutlet, list);
}

t_int *stashjoin_perform(t_int *w) {
  const auto *in = reinterpret_cast<const float *>(w[1]);
  float *out[4] = {reinterpret_cast<float *>(w[2]), reinterpret_cast<float *>(w[3]),
                   reinterpret_cast<float *>(w[4]), reinterpret_cast<float *>(w[5])};
  const long n = long(w[6]);
  auto *x = reinterpret_cast<StashJoin *>(w[7]);
  JoinLink *link = link_hold_enter(&x->link);
  if (!link) {  // only while the object is being freed
    for (float *o : out) std::memset(o, 0, size_t(n) * sizeof(float));
    link_hold_leave(&x->link);
    return w + 8;
  }
  const double wholeMs = std::atomic_ref<double>(x->targetMs).load(std::memory_order_relaxed);
  for (long i = 0; i < n; ++i) {
    const int32_t item = loom_float_to_long(in[i]);
    double start = 0.0, end = 0.0;
    if (item == -1)
      end = wholeMs;
    else
      join_item(link, item, &start, &end);
    const float startHigh = float(start), endHigh = float(end);
    out[0][i] = startHigh;
    out[1][i] = float(start - startHigh);
    out[2][i] = endHigh;
    out[3][i] = float(end - endHigh);
  }
  link_hold_leave(&x->link);
  return w + 8;
}

void stashjoin_dsp(StashJoin *x, t_signal **sp, short *) {
  if (x->messageMode) return;
  refresh_target_length(x);
  dsp_add(stashjoin_perform, 7, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, sp[3]->s_vec, sp[4]->s_vec,
          reinterpret_cast<void *>(t_int(sp[0]->s_n)), x);
}

void stashjoin_assist(StashJoin *x, void *, long which, long index, char *text) {
  static const char *const signalOutlets[5] = {"(signal) Start (ms)", "(signal) Start High Resolution (ms)",
                                               "(signal) End (ms)", "(signal) End High Resolution (ms)",
                                               "Last Item Added"};
  static const char *const messageOutlets[2] = {"Item Info Out", "Last Item Added"};
  const char *s = "";
  if (which == ASSIST_INLET)
    s = x->messageMode ? "Entries / Concatenation Instructions / Item (int)"
                       : "(signal) Item / Entries / Concatenation Instructions";
  else if (x->messageMode && index >= 0 && index < 2)
    s = messageOutlets[index];
  else if (!x->messageMode && index >= 0 && index < 5)
    s = signalOutlets[index];
  std::snprintf(text, ASSIST_STRING_MAX, "%s", s);
}

void *stashjoin_new(t_symbol *name, t_atom_long mode) {
  JoinLink *link = link_acquire_new("stashjoin~", name);
  if (!link) return nullptr;
  auto *x = static_cast<StashJoin *>(object_alloc(stashjoin_class));
  if (!x) {
    link_release(link);
    return nullptr;
  }
  x->link = {link, 0};
  x->messageMode = mode != 0;
  x->targetMs = 0.0;
  if (x->messageMode) {
    x->lastItemOutlet = listout(x);
    x->infoOutlet = listout(x);
  } else {
    z_dsp_setup(&x->header, 1);
    x->lastItemOutlet = listout(x);
    for (int k = 0; k < 4; ++k) outlet_new(x, "signal");
    x->infoOutlet = nullptr;
  }
  refresh_target_length(x);
  return x;
}

void stashjoin_free(StashJoin *x) {
  // Both modes: "dsp" reaches every object of a signal class, so a chain may know this one
  // even when it adds nothing.
  z_dsp_free(&x->header);
  link_hold_drop(&x->link);
}

}  // namespace

LOOM_MODULE_MAIN {
  buffer_access_init();
  t_class *c = class_new("stashjoin~", LOOM_METHOD(stashjoin_new), LOOM_METHOD(stashjoin_free),
                         sizeof(StashJoin), nullptr, A_SYM, A_DEFLONG, 0);
  class_dspinit(c);
  class_addmethod(c, LOOM_METHOD(stashjoin_set), "set", A_SYM, 0);
  class_addmethod(c, LOOM_METHOD(stashjoin_clear), "clear", 0);
  class_addmethod(c, LOOM_METHOD(stashjoin_append), "append", A_SYM, 0);
  class_addmethod(c, LOOM_METHOD(stashjoin_entry), "entry", A_DEFFLOAT, A_DEFFLOAT, 0);
  class_addmethod(c, LOOM_METHOD(stashjoin_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(stashjoin_dsp), "dsp", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(stashjoin_assist), "assist", A_CANT, 0);
  class_register(CLASS_BOX, c);
  stashjoin_class = c;
  return 0;
}
