// contourgen: plays a gesture in time. A run ("drive" for a continuous span, "events" for a list
// of durations) sends points of phase and time; each point's value is the main gesture at the
// phase times the inflection gesture at the phase within its interval, each through its own
// value conversion. The inflection gesture is parsed anew, interval by interval, from a stored
// list of descriptions.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "gesture_shape.h"
#include "remap_params.h"
#include "well_random.h"

namespace {

t_class *s_class;
constexpr const char *kClassName = "contourgen";
// One generator for the module, seeded at registration: all contourgen objects draw from one
// sequence, so the same description gives different gestures in different objects.
WellState s_random;

constexpr long kMaxInflections = 64;
constexpr long kInflectionAtoms = 16;
constexpr long kMaxTimePoints = 63;
constexpr long kMaxEvents = 256;
constexpr long kContinuousRun = -1;

struct ContourGen {
  t_object ob;
  GestureShape main_gesture;
  GestureShape inflection;
  RemapParams main_conversion;
  RemapParams inflection_conversion;
  t_int32 inflection_count;
  t_int32 time_point_count;
  t_int32 current_interval;
  double time_points[kMaxTimePoints];
  t_atom inflections[kMaxInflections][kInflectionAtoms];
  t_int32 inflection_sizes[kMaxInflections];
  double interval_start;
  double interval_scale;
  double last_phase;
  t_int32 changed;
  double events[kMaxEvents];
  double grain_time;
  t_int32 event_count;
  t_int32 event_index;
  double total_time;
  double remaining_time;
  uint32_t run;  // counts the runs stopped or replaced (wrapping), so a tick can tell its run is over
  t_clock *clock;
  void *done_outlet, *value_outlet, *drive_outlet;
};

void send_pair(void *outlet, double a, double b) {
  t_atom pair[2];
  atom_setfloat(&pair[0], a);
  atom_setfloat(&pair[1], b);
  outlet_list(outlet, nullptr, 2, pair);
}

double inflection_phase(ContourGen *x, double phase) {
  long i = phase >= x->last_phase ? x->current_interval : 0;
  while (i < x->time_point_count && phase >= x->time_points[i]) ++i;
  if (i != x->current_interval || x->changed) {
    const double start = i == 0 ? 0 : x->time_points[i - 1];
    const double end = i == x->time_point_count ? 1 : x->time_points[i];
    x->interval_start = start;
    // An interval of no length (a first time point held at 0, or a last one at 1): its phase
    // stays at the interval's start.
    x->interval_scale = end == start ? 0 : 1 / (end - start);
    if (x->inflection_count > 0) {
      const long k = i % x->inflection_count;
      gesture_parse(&x->inflection, &s_random, x->inflection_sizes[k], x->inflections[k]);
    }
  }
  x->current_interval = t_int32(i);
  x->last_phase = phase;
  x->changed = 0;
  const double y = (phase - x->interval_start) * x->interval_scale;
  return y < 0 ? 0 : (y > 1 ? 1 : y);
}

void output_point(ContourGen *x, double phase, double time) {
  send_pair(x->drive_outlet, phase, time);
  const double m = gesture_evaluate(&x->main_gesture, phase);
  const double n = gesture_evaluate(&x->inflection, inflection_phase(x, phase));
  send_pair(x->value_outlet,
            remap_convert(x->main_conversion, m) * remap_convert(x->inflection_conversion, n), time);
}

void contourgen_tick(ContourGen *x) {
  // A run of no length is over as soon as it starts: its one point is at phase 1.
  const double phase = x->total_time > 0 ? (x->total_time - x->remaining_time) / x->total_time : 1;
  const double remaining = x->remaining_time < 0 ? 0 : x->remaining_time;
  double time, delay;
  const long sent = x->event_index;
  if (sent == kContinuousRun) {
    time = x->grain_time;
    delay = x->grain_time < remaining ? x->grain_time : remaining;
  } else {
    time = delay = sent < x->event_count ? x->events[sent] : 0;
    ++x->event_index;
  }
  const uint32_t run = x->run;
  output_point(x, phase, time);
  // A receiver of the point may have stopped this run or started another: leave it as it is.
  if (x->run != run) return;
  if (remaining == 0 || (sent != kContinuousRun && sent == x->event_count)) {
    outlet_bang(x->done_outlet);
    return;
  }
  x->remaining_time = remaining - delay;
  clock_fdelay(x->clock, delay);
}

void stop_run(ContourGen *x) {
  clock_unset(x->clock);
  ++x->run;
  x->total_time = x->remaining_time = 0;
  x->event_count = 0;
  x->event_index = kContinuousRun;
}

void contourgen_stop(ContourGen *x) { stop_run(x); }

// An infinite run would never reach its end and would send NaN phases; it is refused and any
// running run goes on.
bool finite_run(ContourGen *x, double total) {
  if (std::isfinite(total)) return true;
  object_error(&x->ob, "a run needs a finite length");
  return false;
}

void contourgen_drive(ContourGen *x, double ms) {
  if (!finite_run(x, ms)) return;
  stop_run(x);
  x->total_time = x->remaining_time = std::fabs(ms);
  clock_fdelay(x->clock, 0);
}

void contourgen_events(ContourGen *x, t_symbol *, long argc, t_atom *argv) {
  const long n = argc < kMaxEvents ? argc : kMaxEvents;
  double total = 0;
  for (long i = 0; i < n; ++i) total += std::fabs(atom_getfloat(&argv[i]));
  if (!finite_run(x, total)) return;
  stop_run(x);
  for (long i = 0; i < n; ++i) x->events[i] = std::fabs(atom_getfloat(&argv[i]));
  x->event_count = t_int32(n);
  x->event_index = 0;
  x->total_time = x->remaining_time = total;
  clock_fdelay(x->clock, 0);
}

// The grain time is every point's time in a continuous run, so one that is not a finite
// number is refused and the grain time stays.
void contourgen_graintime(ContourGen *x, double ms) {
  if (!std::isfinite(ms)) {
    object_error(&x->ob, "a grain time needs a finite length");
    return;
  }
  if (ms != 0) x->grain_time = std::fabs(ms);
}

void contourgen_list(ContourGen *x, t_symbol *, long argc, t_atom *argv) {
  if (argc >= 2) output_point(x, atom_getfloat(&argv[0]), atom_getfloat(&argv[1]));
}

void contourgen_gesture_main(ContourGen *x, t_symbol *, long argc, t_atom *argv) {
  gesture_parse(&x->main_gesture, &s_random, argc, argv);
}

void contourgen_gesture_inflections(ContourGen *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || x->inflection_count >= kMaxInflections) return;
  const long n = argc < kInflectionAtoms ? argc : kInflectionAtoms;
  std::memcpy(x->inflections[x->inflection_count], argv, sizeof(t_atom) * size_t(n));
  x->inflection_sizes[x->inflection_count++] = t_int32(n);
  x->changed = 1;
}

void contourgen_initial_main(ContourGen *x, double v) { x->main_gesture.last_value = v; }
void contourgen_initial_inflections(ContourGen *x, double v) { x->inflection.last_value = v; }
void contourgen_ignore(ContourGen *, double) {}

// Each time point is held one float step below its value, so a phase equal to the given point
// already counts as past it. The interval last used numbered the old points, so the next
// search starts from the first interval; going on from the old index could pass the new count.
void contourgen_timings(ContourGen *x, t_symbol *, long argc, t_atom *argv) {
  const long n = argc < kMaxTimePoints ? argc : kMaxTimePoints;
  for (long i = 0; i < n; ++i) x->time_points[i] = double(std::nextafterf(atom_getfloat(&argv[i]), -1.0f));
  x->time_point_count = t_int32(n);
  x->current_interval = 0;
  x->changed = 1;
}

// A conversion description: a kind, then output low and high, or input low, input high, output
// low and output high. The arithmetic is remap's.
void set_conversion(ContourGen *x, RemapParams *p, long argc, t_atom *argv) {
  if (argc < 1) return;
  const char *kind = atom_getsym(&argv[0])->s_name;
  if (std::strcmp(kind, "none") == 0 || std::strcmp(kind, "None") == 0) {
    p->curve = REMAP_NONE;
    return;
  }
  if (argc < 3) {
    object_error(&x->ob, "not enough values for conversion parameter change");
    return;
  }
  const bool full = argc >= 5;
  double v[4] = {0, 1, 0, 0};
  if (!remap_read_values(&x->ob, full ? 4 : 2, argv + 1, full ? v : v + 2)) return;
  struct KindName {
    const char *name, *alias;
    t_int32 curve;
    RemapUnits units;
  };
  static const KindName kKinds[] = {{"scale", "Scale", REMAP_LINEAR, RemapUnits::Plain},
                                    {"log", "Log", REMAP_EXP_OUT, RemapUnits::Plain},
                                    {"amp", "Amp", REMAP_EXP_OUT, RemapUnits::DecibelOut},
                                    {"pitch", "Pitch", REMAP_EXP_OUT, RemapUnits::SemitoneOut}};
  const KindName *known = nullptr;
  for (const KindName &k : kKinds)
    if (std::strcmp(kind, k.name) == 0 || std::strcmp(kind, k.alias) == 0) known = &k;
  if (!remap_params_compute(p, &x->ob, known ? known->name : kind, known ? known->curve : REMAP_LINEAR,
                            known ? known->units : RemapUnits::Plain, v[0], v[1], v[2], v[3]))
    return;
  if (!known) object_error(&x->ob, "unknown conversion type - defaulting to scale");
}

void contourgen_scaling_main(ContourGen *x, t_symbol *, long argc, t_atom *argv) {
  set_conversion(x, &x->main_conversion, argc, argv);
}

void contourgen_scaling_inflections(ContourGen *x, t_symbol *, long argc, t_atom *argv) {
  set_conversion(x, &x->inflection_conversion, argc, argv);
}

void reset_gestures(ContourGen *x) {
  gesture_reset(&x->main_gesture);
  gesture_reset(&x->inflection);
  x->inflection_count = x->time_point_count = x->current_interval = 0;
  x->interval_start = 0;
  x->interval_scale = 1;
  x->last_phase = 1;
  x->changed = 1;
}

void contourgen_reset(ContourGen *x) { reset_gestures(x); }

void contourgen_assist(ContourGen *, void *, long which, long index, char *text) {
  static const char *const kOutlets[] = {"Gesture Done (bang)", "Gesture Value and Time",
                                         "Drive Out (for chaining)"};
  const char *s;
  if (which == ASSIST_OUTLET)
    s = index >= 0 && index < 3 ? kOutlets[index] : "";
  else
    s = index == 0 ? "Control" : "External Drive (for chaining)";
  std::snprintf(text, ASSIST_STRING_MAX, "%s", s);
}

void *contourgen_new() {
  auto *x = static_cast<ContourGen *>(object_alloc(s_class));
  if (!x) return nullptr;
  inlet_new(x, "list");
  x->drive_outlet = listout(x);
  x->value_outlet = listout(x);
  x->done_outlet = bangout(x);
  reset_gestures(x);
  remap_params_init(&x->main_conversion);
  remap_params_init(&x->inflection_conversion);
  x->grain_time = 20;
  x->event_index = kContinuousRun;
  x->clock = clock_new(x, LOOM_METHOD(contourgen_tick));
  return x;
}

void contourgen_free(ContourGen *x) {
  if (x->clock) object_free(x->clock);
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c = class_new(kClassName, LOOM_METHOD(contourgen_new), LOOM_METHOD(contourgen_free),
                         sizeof(ContourGen), nullptr, 0);
  class_addmethod(c, LOOM_METHOD(contourgen_drive), "drive", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(contourgen_events), "events", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(contourgen_stop), "stop", 0);
  class_addmethod(c, LOOM_METHOD(contourgen_graintime), "graintime", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(contourgen_list), "list", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(contourgen_gesture_main), "gesture_main", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(contourgen_gesture_inflections), "gesture_inflections", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(contourgen_initial_main), "initial_main", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(contourgen_initial_inflections), "initial_inflections", A_FLOAT, 0);
  // Misspelled selectors that patches in use send; they are accepted and do nothing.
  for (const char *ignored : {"inital_main", "inital_inflections", "initial_inflectiosn", "initial"})
    class_addmethod(c, LOOM_METHOD(contourgen_ignore), ignored, A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(contourgen_timings), "timings", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(contourgen_scaling_main), "scaling_main", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(contourgen_scaling_inflections), "scaling_inflections", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(contourgen_reset), "reset", 0);
  class_addmethod(c, LOOM_METHOD(contourgen_assist), "assist", A_CANT, 0);
  class_register(CLASS_BOX, c);
  well_seed(&s_random);
  s_class = c;
  return 0;
}
