#include "gesture_shape.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Turns an integer level into a random number: neighbouring levels get overlapping windows on
// the table's scale, and a value is most likely near the middle of its window.
struct LevelTable {
  double levels, minimum, maximum, deviation, spread, edge;
};
const LevelTable kTimeTable = {15, 0, 1, 0.33, 0.55, 0.2};
const LevelTable kValueTable = {11, 0, 1, 0.33, 0.55, 0.2};
const LevelTable kPowerTable = {5, 0, 2.70805020110221007, 0.33, 0.55, 0.6};  // up to ln 15
const LevelTable kBlendTable = {5, 0, 1, 0.33, 0.55, 0.1};

double clamp(double v, double low, double high) { return v < low ? low : (v > high ? high : v); }

double level_draw(const LevelTable &t, WellState *random, int64_t level) {
  const double scale = t.levels - 2 + 2 * t.edge;
  const double middle = double(level) - 0.5;
  const double low = clamp(middle - t.spread + t.edge, 0, scale);
  const double high = clamp(middle + t.spread + t.edge, 0, scale);
  const double g = well_gaussian_window(random, 0.5, t.deviation);
  return t.minimum + (t.maximum - t.minimum) / scale * (low + g * (high - low));
}

// One integer of a range, with its sign; ends beyond the 32-bit range are held at its limits.
bool read_range_end(const char *&p, int64_t *out) {
  if (!(*p >= '0' && *p <= '9') && !((*p == '-' || *p == '+') && p[1] >= '0' && p[1] <= '9')) return false;
  char *end;
  errno = 0;
  const long long v = std::strtoll(p, &end, 10);
  *out = errno == ERANGE ? (v < 0 ? INT32_MIN : INT32_MAX)
                         : (v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
  p = end;
  return true;
}

// "LOW-HIGH", two integers with a minus sign between and nothing after.
bool parse_range(const char *s, int64_t *low, int64_t *high) {
  const char *p = s;
  if (!read_range_end(p, low) || *p != '-') return false;
  ++p;
  return read_range_end(p, high) && *p == '\0';
}

// An integer level, or one drawn uniformly from a "LOW-HIGH" range (a range given high to low
// is read low to high); any other atom is level 0.
int64_t read_level(const t_atom &a, WellState *random) {
  if (a.a_type == A_LONG) return a.a_w.w_long;
  int64_t low, high;
  if (a.a_type != A_SYM || !parse_range(a.a_w.w_sym->s_name, &low, &high)) return 0;
  if (low > high) std::swap(low, high);
  // Both ends lie in the 32-bit range, so the span fits the draw's unsigned 32 bits.
  return low + int64_t(well_bounded(random, uint32_t(high - low)));
}

double read_time(const t_atom &a, WellState *random) {
  return a.a_type == A_FLOAT ? a.a_w.w_float : level_draw(kTimeTable, random, read_level(a, random));
}

double read_value(const t_atom &a, WellState *random, double last) {
  if (a.a_type == A_FLOAT) return a.a_w.w_float;
  if (a.a_type == A_SYM && std::strcmp(a.a_w.w_sym->s_name, "last") == 0) return last;
  return level_draw(kValueTable, random, read_level(a, random));
}

// A curve triple: curve type, blend, power. A power given as a level also picks the even or the
// odd member of the curve type's pair, so levels 0..9 run from the strongest curve of one
// member through nearly straight to the strongest of the other.
void read_triple(const t_atom *a, WellState *random, int64_t *type, double *blend, double *power) {
  const int64_t t = a[0].a_type == A_FLOAT ? 0 : read_level(a[0], random);
  *blend =
      a[1].a_type == A_FLOAT ? a[1].a_w.w_float : level_draw(kBlendTable, random, read_level(a[1], random));
  if (a[2].a_type == A_FLOAT) {
    *type = t;
    *power = a[2].a_w.w_float;
    return;
  }
  const int64_t level = read_level(a[2], random) - 4;
  *type = level > 0 ? 2 * t + 1 : 2 * t;
  *power = std::exp(level_draw(kPowerTable, random, level > 0 ? level - 1 : -level));
}

// What each argument of a kind fills: value slots 0..3 and the two break points.
enum : unsigned { V0 = 1, V1 = 2, V2 = 4, V3 = 8, B1 = 16, B2 = 32 };

struct Kind {
  const char *name;
  int arguments;
  unsigned roles[6];
  int triples;
  int segments[3];  // the segments whose curve triples may follow, in order
};

constexpr Kind kKinds[] = {
    {"flat", 1, {V0 | V1 | V2 | V3}, 0, {}},
    {"line", 2, {V0, V1 | V2 | V3}, 1, {0}},
    {"line_flat", 3, {B1, V0, V1 | V2 | V3}, 1, {0}},
    {"flat_line", 3, {B1 | B2, V0 | V1 | V2, V3}, 1, {2}},
    {"triangle_return", 3, {B1 | B2, V0 | V3, V1 | V2}, 2, {0, 2}},
    {"triangle", 4, {B1 | B2, V0, V1 | V2, V3}, 2, {0, 2}},
    {"plateau_return", 4, {B1, B2, V0 | V3, V1 | V2}, 2, {0, 2}},
    {"plateau", 5, {B1, B2, V0, V1 | V2, V3}, 2, {0, 2}},
    {"return", 5, {B1, B2, V0 | V3, V1, V2}, 3, {0, 1, 2}},
    {"general", 6, {B1, B2, V0, V1, V2, V3}, 3, {0, 1, 2}},
};

const Kind &find_kind(const t_atom &a) {
  if (a.a_type == A_SYM)
    for (const Kind &k : kKinds)
      if (std::strcmp(a.a_w.w_sym->s_name, k.name) == 0) return k;
  return kKinds[0];
}

}  // namespace

void gesture_reset(GestureShape *g) {
  *g = GestureShape{};
  g->break1 = 0;
  g->break2 = 1;
  g->values[2] = g->values[3] = 1;
  for (double &p : g->powers) p = 1;
}

double gesture_curve(long type, double power, double blend, double x) {
  const bool arcsine = type >= 4;
  double c;
  switch (type) {
    case 0:
    case 4:
      c = std::pow(x, power);
      break;
    case 1:
    case 5:
      c = std::pow(1 - x, power);
      break;
    case 2:
    case 6:
      c = std::pow(1 - x, 1 / power);
      break;
    case 3:
    case 7:
      c = std::pow(x, 1 / power);
      break;
    default:
      return x;
  }
  const double warped = arcsine ? std::asin(2 * c - 1) / kPi + 0.5 : (std::sin((c - 0.5) * kPi) + 1) / 2;
  const double y = c + blend * (warped - c);
  const bool falling = type % 4 == 1 || type % 4 == 2;
  return falling ? 1 - y : y;
}

double gesture_evaluate(GestureShape *g, double phase) {
  // Segment 3 runs from the gesture's end backwards, so its curve is the time mirror of the
  // same curve on a forward segment.
  int s;
  double lo, hi, start, end;
  if (phase > g->break2)
    s = 2, lo = 1, hi = g->break2, start = g->values[3], end = g->values[2];
  else if (phase > g->break1)
    s = 1, lo = g->break1, hi = g->break2, start = g->values[1], end = g->values[2];
  else
    s = 0, lo = 0, hi = g->break1, start = g->values[0], end = g->values[1];
  const double m = hi == lo ? 0 : clamp((phase - lo) / (hi - lo), 0, 1);
  const double y = gesture_curve(g->curve_types[s], g->powers[s], g->blends[s], m);
  g->last_value = start == end ? start : start + y * (end - start);
  return g->last_value;
}

void gesture_parse(GestureShape *g, WellState *random, long argc, const t_atom *argv) {
  if (argc < 1) return;
  const Kind &kind = find_kind(argv[0]);
  const t_atom *args = argv + 1;
  const long n = argc - 1;
  if (n < kind.arguments) return;

  GestureShape w{};
  w.break1 = w.break2 = 1;
  for (double &p : w.powers) p = 1;
  for (int i = 0; i < kind.arguments; ++i) {
    const unsigned role = kind.roles[i];
    if (role & (B1 | B2)) {
      const double t = read_time(args[i], random);
      if (role & B1) w.break1 = t;
      if (role & B2) w.break2 = t;
      continue;
    }
    const double v = read_value(args[i], random, g->last_value);
    for (int slot = 0; slot < 4; ++slot)
      if (role & (1u << slot)) w.values[slot] = v;
  }
  int64_t types[3] = {0, 0, 0};
  long at = kind.arguments;
  for (int k = 0; k < kind.triples && at + 3 <= n; ++k, at += 3) {
    const int s = kind.segments[k];
    read_triple(&args[at], random, &types[s], &w.blends[s], &w.powers[s]);
  }
  if (w.break1 > w.break2) std::swap(w.break1, w.break2);
  for (int s = 0; s < 3; ++s) {
    if (!(w.powers[s] >= 1)) w.powers[s] = 1;
    w.blends[s] = std::pow(clamp(w.blends[s] > 0 ? w.blends[s] : 0, 0, 1), 0.35);
    w.curve_types[s] = t_int32((types[s] < 0 ? -types[s] : types[s]) % 8);
  }
  w.last_value = g->last_value;
  *g = w;
}
