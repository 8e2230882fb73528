// `metro ms`: once started (bang or a non-zero number) a bang at once and then one every ms
// of logical time, until "stop" or 0. The right inlet sets the interval. The interval may be
// a note value (4n, 8nd, 16nt, 1n ...) or ticks ("480 ticks"), timed at 120 bpm with 480
// ticks a quarter note: Loom runs no transport, so the tempo is Max's default one. "@interval"
// sets it as the argument does and "@active 1" starts the metro once the patch has loaded.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "objects/builtins.h"
#include "objects/control.h"
#include "objects/creation_args.h"
#include "patcher/patcher_internal.h"

namespace loom::rt {
namespace {

// Intervals below this are raised to it: in logical time a zero interval would never let
// the clock move on.
constexpr double kShortestInterval = 1.0;
constexpr double kDefaultInterval = 5.0;

struct t_metro {
  t_object m_ob;
  void *m_outlet;
  t_clock *m_clock;
  double m_interval;
  long m_running;
  void *m_proxy;  // the interval inlet, which takes note values as well as numbers
  long m_inlet;
};

t_class *metroClass = nullptr;

// A NaN interval is refused: the clock would take it as 0 and tick forever at one instant.
void metro_set_interval(t_metro *x, double ms) {
  if (std::isnan(ms)) {
    object_error(&x->m_ob, "the interval must be a number, not nan");
    return;
  }
  x->m_interval = std::max(ms, kShortestInterval);
}

constexpr double kQuarterMs = 500.0;  // 120 bpm
constexpr double kTicksPerQuarter = 480.0;

// A note value in ms: N "n" (1n a whole note), with "d" dotted or "t" a triplet; 0 when the
// word is not one.
double note_value_ms(const char *word) {
  char *end = nullptr;
  long division = std::strtol(word, &end, 10);
  if (end == word || division <= 0 || *end != 'n') return 0;
  double ms = kQuarterMs * 4.0 / static_cast<double>(division);
  if (std::strcmp(end, "n") == 0) return ms;
  if (std::strcmp(end, "nd") == 0) return ms * 1.5;
  if (std::strcmp(end, "nt") == 0) return ms * 2.0 / 3.0;
  return 0;
}

// An interval as typed: ms, a note value, a number followed by "ticks" or "ms". False when it is
// none of these.
bool interval_ms(const std::vector<t_atom> &atoms, double *ms) {
  if (atoms.empty()) return false;
  if (is_number(atoms[0])) {
    double value = atom_getfloat(&atoms[0]);
    bool ticks =
        atoms.size() > 1 && atoms[1].a_type == A_SYM && std::strcmp(atoms[1].a_w.w_sym->s_name, "ticks") == 0;
    *ms = ticks ? value * kQuarterMs / kTicksPerQuarter : value;
    return true;
  }
  if (atoms[0].a_type != A_SYM) return false;
  *ms = note_value_ms(atoms[0].a_w.w_sym->s_name);
  return *ms > 0;
}

void metro_tick(t_metro *x);

void *metro_create(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<t_metro *>(object_alloc(metroClass));
  if (!x) return nullptr;
  x->m_proxy = proxy_new(x, 1, &x->m_inlet);
  x->m_outlet = bangout(x);
  CreationArgs args(argc, argv);
  double ms = kDefaultInterval;
  const std::vector<t_atom> *interval = args.find("interval");
  const std::vector<t_atom> &given = interval ? *interval : args.plain();
  if (!given.empty() && !interval_ms(given, &ms)) {
    object_error(&x->m_ob, "not an interval: %s (ms, a note value such as 8n, or ticks)",
                 atoms_text(static_cast<long>(given.size()), given.data()).c_str());
    ms = kDefaultInterval;
  }
  metro_set_interval(x, ms > 0 ? ms : kDefaultInterval);
  // Started by a clock, not at once: the first bang leaves after the patch has loaded, and a
  // metro freed before then takes its clock, and the start, with it.
  if (args.number("active", 0) != 0) {
    x->m_clock = clock_new(x, LOOM_METHOD(metro_tick));
    x->m_running = 1;
    if (x->m_clock) clock_fdelay(x->m_clock, 0);
  }
  return x;
}

void metro_free(t_metro *x) {
  if (x->m_clock) object_free(x->m_clock);
  if (x->m_proxy) object_free(x->m_proxy);
}

// The next tick is set before the bang leaves, so that whatever the bang triggers can stop it.
void metro_tick(t_metro *x) {
  if (!x->m_running) return;
  clock_fdelay(x->m_clock, x->m_interval);
  outlet_bang(x->m_outlet);
}

void metro_start(t_metro *x) {
  if (!x->m_clock) x->m_clock = clock_new(x, LOOM_METHOD(metro_tick));
  if (!x->m_clock) return;
  x->m_running = 1;
  metro_tick(x);
}

void metro_stop(t_metro *x) {
  x->m_running = 0;
  if (x->m_clock) clock_unset(x->m_clock);
}

void metro_bang(t_metro *x) {
  if (proxy_getinlet(&x->m_ob) == 0) metro_start(x);
}
void metro_float(t_metro *x, double f) {
  if (proxy_getinlet(&x->m_ob) == 1)
    metro_set_interval(x, f);
  else
    f != 0 ? metro_start(x) : metro_stop(x);
}
void metro_int(t_metro *x, t_atom_long n) { metro_float(x, static_cast<double>(n)); }

// A list or a note value at the right inlet, as the argument takes them.
void metro_anything(t_metro *x, t_symbol *s, long argc, t_atom *argv) {
  double ms = 0;
  std::vector<t_atom> atoms = message_atoms(s, argc, argv);
  if (proxy_getinlet(&x->m_ob) == 1 && interval_ms(atoms, &ms))
    metro_set_interval(x, ms);
  else
    object_error(&x->m_ob, "doesn't understand \"%s\"", s->s_name);
}

}  // namespace

void register_metro_class() {
  metroClass = class_new("metro", LOOM_METHOD(metro_create), LOOM_METHOD(metro_free), sizeof(t_metro),
                         nullptr, A_GIMME, 0);
  class_addmethod(metroClass, LOOM_METHOD(metro_bang), "bang", 0);
  class_addmethod(metroClass, LOOM_METHOD(metro_int), "int", A_LONG, 0);
  class_addmethod(metroClass, LOOM_METHOD(metro_float), "float", A_FLOAT, 0);
  class_addmethod(metroClass, LOOM_METHOD(metro_stop), "stop", 0);
  class_addmethod(metroClass, LOOM_METHOD(metro_anything), "anything", A_GIMME, 0);
  class_register(CLASS_BOX, metroClass);
}

}  // namespace loom::rt
