// irforge~: writes convolution kernels into the first channel of a buffer~: a source shaped by
// another signal's smoothed amplitude, by a window table, or by another signal sample by
// sample (all three normalised to a peak of 1), or a plain trapezoid. Everything happens in the
// message handlers, with every buffer involved claimed for the whole operation.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "buffer_claim.h"

namespace {

constexpr int32_t kDefaultFade = 40;
constexpr int64_t kWindowSegments = 512;  // a window is read as a table of its first 513 frames

struct IrForge {
  t_pxobject header;
  t_atom_long fadeLength;  // samples of fade at each end
};

t_class *irforge_class = nullptr;

// A buffer's first channel, read as floats (sources) or written (the target).
struct FirstChannel {
  t_object *buffer;
  BufferInfo info;
  float at(int64_t frame) const {
    return buffer_read_sample(info.samples, info.format, info.channels, 0, frame);
  }
  float &target(int64_t frame) const {
    return reinterpret_cast<float *>(const_cast<char *>(info.samples))[frame * info.channels];
  }
};

// Claims the target (which must be a buffer~) and the sources named, all or none.
bool hold_all(BufferClaim &claim, t_symbol *targetName, FirstChannel *target,
              std::initializer_list<std::pair<t_symbol *, FirstChannel *>> sources) {
  target->buffer = buffer_lookup(targetName);
  if (!buffer_is_max_buffer(target->buffer) || !claim.hold(target->buffer, &target->info)) return false;
  for (const auto &[name, channel] : sources)
    if (!claim.hold(channel->buffer = buffer_lookup(name), &channel->info)) return false;
  return true;
}

void mark_dirty(const FirstChannel &target) { object_method(target.buffer, gensym("dirty")); }

// Frames available from `offset` on, at most `wanted`; 0 when the offset is past the end.
int64_t frames_from(int64_t offset, int64_t wanted, int64_t frames) {
  if (offset >= frames) return 0;
  return std::max<int64_t>(0, std::min(wanted, frames - offset));
}

float peak_of(const FirstChannel &target, int64_t n) {
  float peak = 0.0f;
  for (int64_t i = 0; i < n; ++i) peak = std::max(peak, std::fabs(target.target(i)));
  return peak;
}

// Scales the n frames written to a peak of 1, fading both ends linearly over the fade length.
void normalise_with_fades(const FirstChannel &target, int64_t n, int64_t fade) {
  const float peak = peak_of(target, n);
  if (peak == 0.0f) return;
  const float scale = 1.0f / peak;
  if (fade == 0) {  // no fades, and nothing to divide by
    for (int64_t a = 0; a < n; ++a) target.target(a) *= scale;
    return;
  }
  const float step = scale / float(fade);
  for (int64_t a = 0; a < std::min(fade, n); ++a) target.target(a) *= float(a) * step;
  for (int64_t a = fade; a < n - fade; ++a) target.target(a) *= scale;
  for (int64_t a = std::max(fade, n - fade); a < n; ++a) target.target(a) *= float(n - a) * step;
}

void irforge_int(IrForge *x, t_atom_long n) {
  if (n >= 0) x->fadeLength = n;
}

void irforge_env(IrForge *x, t_symbol *targetName, t_symbol *sourceName, t_symbol *envName,
                 t_atom_long offset, t_atom_long smoothing) {
  BufferClaim claim;
  FirstChannel target, source, env;
  if (!hold_all(claim, targetName, &target, {{sourceName, &source}, {envName, &env}})) return;
  offset = std::max<t_atom_long>(offset, 0);
  smoothing = std::max<t_atom_long>(smoothing, 1);
  const double k = 1.0 / double(smoothing);
  const int64_t n = frames_from(offset, std::min(env.info.frames, target.info.frames), source.info.frames);
  double follower = 0.0;
  for (int64_t i = 0; i < n; ++i) {
    follower += (std::fabs(env.at(i)) - follower) * k;
    target.target(i) = float(source.at(offset + i) * follower);
  }
  normalise_with_fades(target, n, x->fadeLength);
  mark_dirty(target);
}

void irforge_wind(IrForge *, t_symbol *targetName, t_symbol *sourceName, t_symbol *windowName,
                  t_atom_long offset, t_atom_long length) {
  BufferClaim claim;
  FirstChannel target, source, window;
  if (!hold_all(claim, targetName, &target, {{sourceName, &source}, {windowName, &window}})) return;
  offset = std::max<t_atom_long>(offset, 0);
  int64_t n = frames_from(offset, std::min<int64_t>(length, target.info.frames), source.info.frames);
  if (window.info.frames < kWindowSegments + 1) n = 0;
  // The position in the table in double, kept below its last segment's end, so it never
  // reaches past frame 512 however long the kernel is.
  const double ratio = n > 0 ? double(kWindowSegments) / double(n) : 0.0;
  for (int64_t i = 0; i < n; ++i) {
    const double p = std::min(double(i) * ratio, std::nextafter(double(kWindowSegments), 0.0));
    const int64_t j = loom_float_to_long(p);
    const float w0 = window.at(j), w1 = window.at(j + 1);
    const float w = w0 - (w0 - w1) * float(p - double(j));
    target.target(i) = source.at(offset + i) * w;
  }
  const float peak = peak_of(target, n);
  const float scale = peak != 0.0f ? 1.0f / peak : 1.0f;
  for (int64_t i = 0; i < n; ++i) target.target(i) *= scale;
  mark_dirty(target);
}

void irforge_ring(IrForge *x, t_symbol *targetName, t_symbol *sourceName, t_symbol *modulatorName,
                  t_atom_long offset) {
  BufferClaim claim;
  FirstChannel target, source, modulator;
  if (!hold_all(claim, targetName, &target, {{sourceName, &source}, {modulatorName, &modulator}})) return;
  offset = std::max<t_atom_long>(offset, 0);
  const int64_t n =
      frames_from(offset, std::min(modulator.info.frames, target.info.frames), source.info.frames);
  for (int64_t i = 0; i < n; ++i) target.target(i) = source.at(offset + i) * modulator.at(i);
  normalise_with_fades(target, n, x->fadeLength);
  mark_dirty(target);
}

void irforge_trap(IrForge *, t_symbol *targetName, double a, double b, double c, double d,
                  t_atom_long length) {
  BufferClaim claim;
  FirstChannel target;
  if (!hold_all(claim, targetName, &target, {})) return;
  const int64_t n = std::min<int64_t>(length, target.info.frames);
  if (n < 1) return;
  // Each breakpoint at most 1 and at least the one before; a ramp of no width writes nothing.
  a = std::min(a, 1.0);
  b = std::max(std::min(b, 1.0), a);
  c = std::max(std::min(c, 1.0), b);
  d = std::max(std::min(d, 1.0), c);
  const double frames = double(n);
  int64_t j = 0;
  auto at = [&](int64_t k) { return double(k) / frames; };
  for (; j < n && double(j) < frames * a; ++j) target.target(j) = 0.0f;
  for (; j < n && double(j) < frames * b; ++j) target.target(j) = float((at(j) - a) / (b - a));
  for (; j < n && double(j) < frames * c; ++j) target.target(j) = 1.0f;
  for (; j < n && double(j) < frames * d; ++j) target.target(j) = float(1.0 - (at(j) - c) / (d - c));
  for (; j < n; ++j) target.target(j) = 0.0f;
  mark_dirty(target);
}

void irforge_assist(IrForge *, void *, long, long, char *text) {
  std::snprintf(text, ASSIST_STRING_MAX, "%s", "Instructions To Build Kernel");
}

void *irforge_new(t_atom_long fade) {
  auto *x = static_cast<IrForge *>(object_alloc(irforge_class));
  if (!x) return nullptr;
  // A negative length is taken as missing, as "int" ignores one: fades of negative length would
  // reach before the first frame.
  x->fadeLength = fade > 0 ? fade : kDefaultFade;
  return x;
}

}  // namespace

LOOM_MODULE_MAIN {
  buffer_access_init();
  t_class *c =
      class_new("irforge~", LOOM_METHOD(irforge_new), nullptr, sizeof(IrForge), nullptr, A_DEFLONG, 0);
  class_addmethod(c, LOOM_METHOD(irforge_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(irforge_env), "makekernel_env", A_SYM, A_SYM, A_SYM, A_LONG, A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(irforge_wind), "makekernel_wind", A_SYM, A_SYM, A_SYM, A_LONG, A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(irforge_ring), "makekernel_ring", A_SYM, A_SYM, A_SYM, A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(irforge_trap), "makekernel_trap", A_SYM, A_FLOAT, A_FLOAT, A_FLOAT, A_FLOAT,
                  A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(irforge_assist), "assist", A_CANT, 0);
  class_register(CLASS_BOX, c);
  irforge_class = c;
  return 0;
}
