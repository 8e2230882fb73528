// `function`, headless, with the breakpoints the patch saved ("addpoints" x y flag triples,
// or "addpoints_with_curve" x y flag curve): a flag's bit 1 fixes a point, bit 2 makes it a
// sustain point. A bang sends the envelope from the second outlet as line~ takes it, "y0 0 y1
// t1 y2 t2 ...", each time the distance from the point before, up to the first sustain point;
// each "next" then sends on from there to the following sustain point or the end. In curve
// mode ("mode" 1) the list is curve~'s triples "y t curve", each curve that of the segment
// ending at the point. A number x sends y at x, read along the segments (bent in curve mode),
// from the left outlet (the first or last y outside the points). "list x y", "addpoints" and
// "addpoints_with_curve" add points, "clear" removes them all, "sustain index [0/1]" and
// "fix index [0/1]" set a point's flags, "listdump" sends each point "x y" from the third
// outlet. Points lie within the domain (0 to "domain", 1000 by default) and the range
// ("range", 0 to 1): "domain" and "range" move the bounds, holding points beyond them at the
// edge; "setdomain" and "setrange" stretch the points with them. A preset brings the box back
// with "clear", its bounds, its mode and "addpoints_with_curve".
#include <algorithm>
#include <cmath>

#include "objects/control.h"
#include "objects/preset_state.h"
#include "objects/ramp.h"

namespace loom::rt {
namespace {

constexpr long kMostPoints = 4096;
constexpr long kFixed = 1, kSustain = 2;
constexpr double kDefaultDomain = 1000;

struct Point {
  double x, y;
  long flags;
  double curve;  // of the segment that ends here, -1 .. 1
};

struct t_function {
  t_object f_ob;
  std::vector<Point> *f_points;  // sorted by x
  double f_domain, f_low, f_high;
  long f_curveMode;
  // The point the sent envelope has reached: -1 before a bang (a "next" then starts from
  // the beginning, as a bang does), the last point when it has ended.
  long f_at;
  void *f_value, *f_line, *f_dump;
};

long function_count(const t_function *x) { return static_cast<long>(x->f_points->size()); }

void function_insert(t_function *x, Point p) {
  std::vector<Point> &points = *x->f_points;
  p.x = std::clamp(p.x, 0.0, x->f_domain);
  p.y = std::clamp(p.y, x->f_low, x->f_high);
  p.curve = std::clamp(p.curve, -1.0, 1.0);
  auto at =
      std::upper_bound(points.begin(), points.end(), p.x, [](double v, const Point &q) { return v < q.x; });
  // The envelope's place stays at the point it reached, so a "next" goes on from there.
  if (at - points.begin() <= x->f_at) ++x->f_at;
  points.insert(at, p);
}

// Adds the points of x y flag [curve] groups of `stride` atoms; the whole message is
// refused when any of its numbers is not finite or the points would be too many.
void function_add_groups(t_function *x, long argc, const t_atom *argv, long stride, const char *what) {
  if (argc == 0 || argc % stride != 0 || !finite_numbers(argc, argv)) {
    object_error(&x->f_ob, "%s: needs groups of %ld finite numbers", what, stride);
    return;
  }
  if (function_count(x) + argc / stride > kMostPoints) {
    object_error(&x->f_ob, "%s: at most %ld points", what, kMostPoints);
    return;
  }
  for (long i = 0; i < argc; i += stride)
    function_insert(x, {atom_getfloat(argv + i), atom_getfloat(argv + i + 1),
                        loom_float_to_long(atom_getfloat(argv + i + 2)),
                        stride == 4 ? atom_getfloat(argv + i + 3) : 0.0});
}

void function_addpoints(t_function *x, t_symbol *, long argc, t_atom *argv) {
  function_add_groups(x, argc, argv, 3, "addpoints");
}

void function_addpoints_with_curve(t_function *x, t_symbol *, long argc, t_atom *argv) {
  function_add_groups(x, argc, argv, 4, "addpoints_with_curve");
}

void function_clear(t_function *x) {
  x->f_points->clear();
  x->f_at = -1;
}

// Brought back by Max's own messages, the bounds before the points they hold.
void function_preset(t_function *x, PresetState *s) {
  s->answer("clear");
  s->answer("domain", {float_atom(x->f_domain)});
  s->answer("range", {float_atom(x->f_low), float_atom(x->f_high)});
  s->answer("mode", {long_atom(x->f_curveMode)});
  std::vector<t_atom> atoms;
  for (const Point &p : *x->f_points)
    atoms.insert(atoms.end(), {float_atom(p.x), float_atom(p.y), long_atom(p.flags), float_atom(p.curve)});
  if (!atoms.empty()) s->answer("addpoints_with_curve", std::move(atoms));
}

bool read_domain(t_function *x, double domain) {
  if (!std::isfinite(domain) || domain <= 0) {
    object_error(&x->f_ob, "domain: needs a finite number above 0");
    return false;
  }
  return true;
}

bool read_range(t_function *x, long argc, const t_atom *argv, double *low, double *high) {
  if (argc < 2 || !finite_numbers(2, argv) || atom_getfloat(argv) == atom_getfloat(argv + 1)) {
    object_error(&x->f_ob, "range: needs two different finite numbers");
    return false;
  }
  *low = std::min(atom_getfloat(argv), atom_getfloat(argv + 1));
  *high = std::max(atom_getfloat(argv), atom_getfloat(argv + 1));
  return true;
}

// Holds every point within the bounds, after they moved.
void function_bound(t_function *x) {
  for (Point &p : *x->f_points) {
    p.x = std::min(p.x, x->f_domain);
    p.y = std::clamp(p.y, x->f_low, x->f_high);
  }
}

void function_domain(t_function *x, double domain) {
  if (!read_domain(x, domain)) return;
  x->f_domain = domain;
  function_bound(x);
}

void function_setdomain(t_function *x, double domain) {
  if (!read_domain(x, domain)) return;
  for (Point &p : *x->f_points) p.x = p.x * domain / x->f_domain;
  x->f_domain = domain;
  function_bound(x);  // rounding must not leave the last point a hair beyond
}

void function_range(t_function *x, t_symbol *, long argc, t_atom *argv) {
  if (!read_range(x, argc, argv, &x->f_low, &x->f_high)) return;
  function_bound(x);
}

void function_setrange(t_function *x, t_symbol *, long argc, t_atom *argv) {
  double low, high;
  if (!read_range(x, argc, argv, &low, &high)) return;
  for (Point &p : *x->f_points) p.y = low + (p.y - x->f_low) * (high - low) / (x->f_high - x->f_low);
  x->f_low = low;
  x->f_high = high;
  function_bound(x);
}

void function_mode(t_function *x, t_atom_long mode) {
  if (mode != 0 && mode != 1) {
    object_error(&x->f_ob, "mode: 0 (straight lines) or 1 (curves), not %ld", static_cast<long>(mode));
    return;
  }
  x->f_curveMode = mode;
}

// Sets or clears one flag of the point at `index` (counting from 0).
void function_flag(t_function *x, long argc, t_atom *argv, long flag, const char *what) {
  if (argc < 1 || !finite_numbers(argc, argv)) {
    object_error(&x->f_ob, "%s: needs a point index and 0 or 1", what);
    return;
  }
  long index = loom_float_to_long(atom_getfloat(argv));
  if (index < 0 || index >= function_count(x)) {
    object_error(&x->f_ob, "%s: no point %ld", what, index);
    return;
  }
  Point &p = (*x->f_points)[index];
  bool on = argc < 2 || atom_getfloat(argv + 1) != 0;
  p.flags = on ? p.flags | flag : p.flags & ~flag;
}

void function_sustain(t_function *x, t_symbol *, long argc, t_atom *argv) {
  function_flag(x, argc, argv, kSustain, "sustain");
}

void function_fix(t_function *x, t_symbol *, long argc, t_atom *argv) {
  function_flag(x, argc, argv, kFixed, "fix");
}

// Sends the segments ending at points first..last: in curve mode with their curves.
void function_send_segments(t_function *x, long first, long last) {
  const std::vector<Point> &points = *x->f_points;
  std::vector<t_atom> list;
  for (long i = first; i <= last; ++i) {
    list.push_back(float_atom(points[i].y));
    list.push_back(float_atom(i == 0 ? 0 : points[i].x - points[i - 1].x));
    if (x->f_curveMode) list.push_back(float_atom(i == 0 ? 0 : points[i].curve));
  }
  x->f_at = last;
  if (!list.empty()) outlet_list(x->f_line, gensym("list"), static_cast<short>(list.size()), list.data());
}

// The first sustain point after `from` (-1 for the start), or the last point.
long function_stop_after(const t_function *x, long from) {
  long last = function_count(x) - 1;
  for (long i = from + 1; i < last; ++i)
    if ((*x->f_points)[i].flags & kSustain) return i;
  return last;
}

void function_bang(t_function *x) {
  if (function_count(x)) function_send_segments(x, 0, function_stop_after(x, -1));
}

void function_next(t_function *x) {
  if (x->f_at < 0) {
    function_bang(x);
    return;
  }
  if (x->f_at + 1 < function_count(x))
    function_send_segments(x, x->f_at + 1, function_stop_after(x, x->f_at));
}

void function_float(t_function *x, double px) {
  const std::vector<Point> &points = *x->f_points;
  if (std::isnan(px)) {
    object_error(&x->f_ob, "cannot read y at x nan");
    return;
  }
  if (points.empty()) return;
  double y = points.back().y;
  if (px <= points.front().x) {
    y = points.front().y;
  } else {
    for (size_t i = 1; i < points.size(); ++i) {
      if (px > points[i].x) continue;
      const Point &a = points[i - 1], &b = points[i];
      double p = b.x == a.x ? 1 : (px - a.x) / (b.x - a.x);
      if (x->f_curveMode) p = signal::curve_shape(b.curve, p);
      y = a.y + (b.y - a.y) * p;
      break;
    }
  }
  outlet_float(x->f_value, y);
}

void function_list(t_function *x, t_symbol *, long argc, t_atom *argv) {
  if (argc == 1 && is_number(argv[0])) {
    function_float(x, atom_getfloat(argv));
    return;
  }
  if (argc < 2 || !finite_numbers(2, argv)) {
    object_error(&x->f_ob, "list: needs a point x y of finite numbers");
    return;
  }
  t_atom point[3] = {argv[0], argv[1], long_atom(0)};
  function_add_groups(x, 3, point, 3, "list");
}

void function_listdump(t_function *x) {
  std::vector<Point> points = *x->f_points;
  for (const Point &p : points) {
    t_atom pair[2] = {float_atom(p.x), float_atom(p.y)};
    outlet_list(x->f_dump, gensym("list"), 2, pair);
  }
}

void *function_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_function *>(control_alloc(classname));
  if (!x) return nullptr;
  CreationArgs args(argc, argv);
  x->f_points = new std::vector<Point>;
  x->f_domain = kDefaultDomain;
  x->f_high = 1;
  x->f_at = -1;
  if (args.find("domain")) function_domain(x, args.number("domain", NAN));
  if (const std::vector<t_atom> *range = args.find("range"))
    function_range(x, nullptr, static_cast<long>(range->size()), const_cast<t_atom *>(range->data()));
  if (args.find("mode")) function_mode(x, loom_float_to_long(args.number("mode", 0)));
  auto saved = [x](const std::vector<t_atom> &atoms, long stride, const char *what) {
    function_add_groups(x, static_cast<long>(atoms.size()), const_cast<t_atom *>(atoms.data()), stride, what);
  };
  if (const std::vector<t_atom> *points = args.find("addpoints_with_curve"))
    saved(*points, 4, "addpoints_with_curve");
  else if (const std::vector<t_atom> *points = args.find("addpoints"))
    saved(*points, 3, "addpoints");
  outlet_new(x, nullptr);  // bang when the points change: never, headless
  x->f_dump = outlet_new(x, nullptr);
  x->f_line = outlet_new(x, nullptr);
  x->f_value = floatout(x);
  return x;
}

void function_free(t_function *x) { delete x->f_points; }

void function_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(function_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(function_next), "next", 0);
  class_addmethod(c, LOOM_METHOD(function_float), "float", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(function_list), "list", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(function_addpoints), "addpoints", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(function_addpoints_with_curve), "addpoints_with_curve", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(function_clear), "clear", 0);
  class_addmethod(c, LOOM_METHOD(function_listdump), "listdump", 0);
  class_addmethod(c, LOOM_METHOD(function_sustain), "sustain", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(function_fix), "fix", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(function_domain), "domain", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(function_setdomain), "setdomain", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(function_range), "range", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(function_setrange), "setrange", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(function_mode), "mode", A_LONG, 0);
  add_preset_state(c, LOOM_METHOD(function_preset));
}

}  // namespace

void register_function_class() {
  register_control_class(
      {"function"}, LOOM_METHOD(function_create), LOOM_METHOD(function_free), sizeof(t_function),
      function_setup,
      {{"(int/float) Value at x, (bang) Envelope, (next) Next Segment"},
       {"(float) Value at x", "(list) Envelope for line~", "(list) Dumped Points", "(bang) Points Changed"}});
}

}  // namespace loom::rt
