// `function`, headless, with the breakpoints the patch saved ("addpoints" x y flag triples,
// or "addpoints_with_curve" x y flag curve, whose curve is read as a straight segment): a bang
// sends the envelope from the second outlet as line~ takes it, "y0 0 y1 t1 y2 t2 ...", each
// time the distance from the point before; a number x sends y at x, read along the segments,
// from the left outlet (the first or last y outside the points). "list x y" adds a point,
// "clear" removes them all, "listdump" sends each point "x y" from the third outlet. The
// box's domain and range only scale its drawing, so headless they are not kept.
#include <algorithm>

#include "objects/control.h"

namespace loom::rt {
namespace {

constexpr long kMostPoints = 4096;

struct Point {
  double x, y;
};

struct t_function {
  t_object f_ob;
  std::vector<Point> *f_points;  // sorted by x
  void *f_value, *f_line, *f_dump;
};

void function_add(t_function *x, double px, double py) {
  std::vector<Point> &points = *x->f_points;
  if (static_cast<long>(points.size()) >= kMostPoints) {
    object_error(&x->f_ob, "at most %ld points", kMostPoints);
    return;
  }
  auto at =
      std::upper_bound(points.begin(), points.end(), px, [](double v, const Point &p) { return v < p.x; });
  points.insert(at, {px, py});
}

void read_saved_points(t_function *x, const std::vector<t_atom> &atoms, size_t stride) {
  for (size_t i = 0; i + 1 < atoms.size(); i += stride)
    if (is_number(atoms[i]) && is_number(atoms[i + 1]))
      function_add(x, atom_getfloat(&atoms[i]), atom_getfloat(&atoms[i + 1]));
}

void *function_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_function *>(control_alloc(classname));
  if (!x) return nullptr;
  CreationArgs args(argc, argv);
  x->f_points = new std::vector<Point>;
  if (const std::vector<t_atom> *points = args.find("addpoints_with_curve"))
    read_saved_points(x, *points, 4);
  else if (const std::vector<t_atom> *points = args.find("addpoints"))
    read_saved_points(x, *points, 3);
  outlet_new(x, nullptr);  // bang when the points change: never, headless
  x->f_dump = outlet_new(x, nullptr);
  x->f_line = outlet_new(x, nullptr);
  x->f_value = floatout(x);
  return x;
}

void function_free(t_function *x) { delete x->f_points; }

void function_bang(t_function *x) {
  const std::vector<Point> &points = *x->f_points;
  std::vector<t_atom> list;
  for (size_t i = 0; i < points.size(); ++i) {
    list.push_back(float_atom(points[i].y));
    list.push_back(float_atom(i == 0 ? 0 : points[i].x - points[i - 1].x));
  }
  if (!list.empty()) outlet_list(x->f_line, gensym("list"), static_cast<short>(list.size()), list.data());
}

void function_float(t_function *x, double px) {
  const std::vector<Point> &points = *x->f_points;
  if (points.empty()) return;
  double y = points.back().y;
  if (px <= points.front().x) {
    y = points.front().y;
  } else {
    for (size_t i = 1; i < points.size(); ++i) {
      if (px > points[i].x) continue;
      const Point &a = points[i - 1], &b = points[i];
      y = b.x == a.x ? b.y : a.y + (b.y - a.y) * (px - a.x) / (b.x - a.x);
      break;
    }
  }
  outlet_float(x->f_value, y);
}

void function_list(t_function *x, t_symbol *, long argc, t_atom *argv) {
  if (argc >= 2 && is_number(argv[0]) && is_number(argv[1]))
    function_add(x, atom_getfloat(argv), atom_getfloat(argv + 1));
  else if (argc == 1 && is_number(argv[0]))
    function_float(x, atom_getfloat(argv));
}

void function_clear(t_function *x) { x->f_points->clear(); }

void function_listdump(t_function *x) {
  std::vector<Point> points = *x->f_points;
  for (const Point &p : points) {
    t_atom pair[2] = {float_atom(p.x), float_atom(p.y)};
    outlet_list(x->f_dump, gensym("list"), 2, pair);
  }
}

void function_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(function_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(function_float), "float", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(function_list), "list", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(function_clear), "clear", 0);
  class_addmethod(c, LOOM_METHOD(function_listdump), "listdump", 0);
}

}  // namespace

void register_function_class() {
  register_control_class({"function"}, LOOM_METHOD(function_create), LOOM_METHOD(function_free),
                         sizeof(t_function), function_setup);
}

}  // namespace loom::rt
