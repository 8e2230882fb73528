// runstats MODE HISTORY MAX0 MIN0 [MAX1 MIN1 ...]: keeps the recent history of the numbers it
// receives and outputs, for up to five windows of ages, the mean and the variance or standard
// deviation of the values in each. Ages count values or, in the time modes, milliseconds.
#include "runstats.h"

#include <cstdio>
#include <cstdlib>

namespace {

t_class *runstats_class = nullptr;

// Older than any logical time: the first overwrite is always reported.
constexpr int64_t kNever = INT64_MIN / 4;

struct Layout {
  t_int32 mode, historyMode, windowCount;
  t_int32 maxAge[RUNSTATS_MAX_WINDOWS], minAge[RUNSTATS_MAX_WINDOWS];
  bool stdDev;
};

// A creation argument as an integer: floats truncate, symbols and missing ones count as 0.
t_int32 argument(long argc, t_atom *argv, long i) {
  if (i >= argc || argv[i].a_type == A_SYM) return 0;
  return atom_getlong(argv + i);
}

Layout read_layout(long argc, t_atom *argv) {
  if (argc > 12) argc = 12;
  Layout l{};
  l.mode = argument(argc, argv, 0);
  if (l.mode == 4 || l.mode == 5) {
    l.mode = 0;
  } else if (l.mode < 0 || l.mode > 5) {
    post("runstats: mode not given / out of range - set to 0 (Last n values)");
    l.mode = 0;
  }
  l.historyMode = argument(argc, argv, 1);
  if (l.historyMode != 1 && l.historyMode != 2) l.historyMode = 0;

  // The last window's minimum age is always 0; the number given in its place chooses the
  // deviation. It is taken as given, before any correction of it as an age, so that a single
  // window asks for variances with a 1 there just as a later window does with any number.
  t_int32 given[RUNSTATS_MAX_WINDOWS];
  l.maxAge[0] = argument(argc, argv, 2);
  if (l.maxAge[0] < 2) {
    post("runstats: max age not given / out of range - set to 10");
    l.maxAge[0] = 10;
  }
  given[0] = l.minAge[0] = argument(argc, argv, 3);
  if (l.minAge[0] != 0 && (l.minAge[0] < 2 || l.minAge[0] >= l.maxAge[0])) {
    post("runstats: min age not given / out of range - set to 0");
    l.minAge[0] = 0;
  }
  l.windowCount = 1;
  bool another = l.minAge[0] > 0;
  for (t_int32 k = 1; k < RUNSTATS_MAX_WINDOWS && another; ++k) {
    const t_int32 maxAge = argument(argc, argv, 2 + 2 * k);
    if (!(maxAge > 1 && maxAge < l.maxAge[k - 1])) break;
    const t_int32 minAge = argument(argc, argv, 3 + 2 * k);
    l.maxAge[k] = maxAge;
    given[k] = l.minAge[k] = minAge;
    l.windowCount = k + 1;
    another = minAge > 0 && minAge < l.minAge[k - 1] && minAge < maxAge;
  }
  const t_int32 last = l.windowCount - 1;
  l.stdDev = given[last] == 0;
  l.minAge[last] = 0;
  return l;
}

// Zeroed, so that no path ever reads an entry that was never written.
template <class T>
T *zeroed(long count) {
  return static_cast<T *>(sysmem_newptrclear(long(sizeof(T)) * (count > 0 ? count : 1)));
}

bool allocate_buffers(RunStats *x, const Layout &l) {
  // The time modes allow on average one value per 10 ms and one mean per 5 ms; ages too short
  // for that still get one entry.
  const t_int32 capacity = x->timeMode ? l.maxAge[0] / 10 : l.maxAge[0];
  x->capacity = capacity > 0 ? capacity : 1;
  x->values = zeroed<float>(x->capacity);
  if (!x->values) return false;
  if (x->timeMode && !(x->times = zeroed<int64_t>(x->capacity))) return false;
  if (x->weighted && !(x->weights = zeroed<float>(x->capacity))) return false;
  for (t_int32 k = 0; k + 1 < l.windowCount && x->historyMode; ++k) {
    StatWindow &w = x->windows[k];
    const t_int32 entries = x->timeMode ? w.span / 5 : w.span;
    w.historyCapacity = entries > 0 ? entries : 1;
    if (!(w.history = zeroed<float>(w.historyCapacity))) return false;
    if (x->timeMode && !(w.historyTimes = zeroed<int64_t>(w.historyCapacity))) return false;
  }
  return true;
}

void *runstats_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<RunStats *>(object_alloc(runstats_class));
  if (!x) return nullptr;
  const Layout l = read_layout(argc, argv);
  x->timeMode = l.mode == 1 || l.mode == 3;
  x->weighted = l.mode == 2 || l.mode == 3;
  x->historyMode = static_cast<uint8_t>(l.historyMode);
  x->stdDev = l.stdDev;
  x->lastDataOverwrite = x->lastMeanOverwrite = kNever;
  x->windows = zeroed<StatWindow>(l.windowCount);
  if (!x->windows) {
    post("runstats: cannot allocate memory for runstats - bailing Out........");
    return x;
  }
  x->windowCount = static_cast<uint8_t>(l.windowCount);
  for (t_int32 k = 0; k < l.windowCount; ++k) {
    StatWindow &w = x->windows[k];
    w.owner = x;
    w.maxAge = l.maxAge[k];
    w.minAge = l.minAge[k];
    w.span = w.maxAge - w.minAge;
    w.nextEvent = 1;
  }
  if (!allocate_buffers(x, l)) {
    post("runstats: could not allocate memory For runstats - bailing out....");
    return x;
  }
  for (t_int32 k = l.windowCount - 1; k >= 0; --k) {
    StatWindow &w = x->windows[k];
    w.deviationOutlet = floatout(x);
    w.meanOutlet = floatout(x);
    if (x->timeMode) {
      w.windowClock = clock_new(&w, LOOM_METHOD(runstats_window_tick));
      if (k + 1 < l.windowCount && x->historyMode)
        w.historyClock = clock_new(&w, LOOM_METHOD(runstats_history_tick));
    }
  }
  x->rightInlet = proxy_new(x, 1, &x->inletNumber);
  x->usable = 1;
  return x;
}

void runstats_free(RunStats *x) {
  for (t_int32 k = 0; x->windows && k < x->windowCount; ++k) {
    StatWindow &w = x->windows[k];
    if (w.windowClock) object_free(w.windowClock);
    if (w.historyClock) object_free(w.historyClock);
    sysmem_freeptr(w.history);
    sysmem_freeptr(w.historyTimes);
  }
  sysmem_freeptr(x->windows);
  sysmem_freeptr(x->values);
  sysmem_freeptr(x->times);
  sysmem_freeptr(x->weights);
  if (x->rightInlet) object_free(x->rightInlet);
}

void runstats_float(RunStats *x, double v) {
  if (!x->usable) return;
  if (proxy_getinlet(&x->ob) == 1) {
    if (x->weighted) x->weight = v;
    return;
  }
  runstats_add(x, float(v), x->weighted ? float(x->weight) : 1.0f);
}

void runstats_int(RunStats *x, t_atom_long v) { runstats_float(x, double(v)); }

void runstats_bang(RunStats *x) {
  if (x->usable && proxy_getinlet(&x->ob) == 1) runstats_clear(x);
}

void runstats_assist(RunStats *x, void *, long which, long index, char *text) {
  if (which == ASSIST_INLET) {
    std::snprintf(text, ASSIST_STRING_MAX, "%s",
                  index == 0    ? "Data In"
                  : x->weighted ? "Weights In / Reset"
                                : "Reset: bang To Reset");
    return;
  }
  const long window = index / 2 + 1;
  if (index % 2 == 0)
    std::snprintf(text, ASSIST_STRING_MAX, "Mean Out %ld", window);
  else
    std::snprintf(text, ASSIST_STRING_MAX, x->stdDev ? "Stardard Deviation Out %ld" : "Variance Out %ld",
                  window);
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c = class_new("runstats", LOOM_METHOD(runstats_new), LOOM_METHOD(runstats_free), sizeof(RunStats),
                         nullptr, A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(runstats_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(runstats_float), "float", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(runstats_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(runstats_assist), "assist", A_CANT, 0);
  class_register(CLASS_BOX, c);
  runstats_class = c;
  return 0;
}
