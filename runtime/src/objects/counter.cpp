// `counter [direction] [min] max`: counts on every bang, from min to max (0 to the largest
// int without a max). One argument is the max, two are min and max, three start with the
// direction: 0 up, 1 down, 2 up and down. A bang sends the count and moves it on; a number
// at the left inlet makes the count that number first. Inlets: direction, the next count
// ("set" as well), a count sent at once ("jam" as well), the max. Right to left, the
// outlets send the carry count (how often the count has wrapped past max), 1 when the count
// sent is max, 1 when it is min counting down, and the count. "reset" starts again from min.
#include <climits>

#include "objects/control.h"

namespace loom::rt {
namespace {

enum Direction { kUp = 0, kDown = 1, kUpDown = 2 };

struct t_counter {
  t_object c_ob;
  t_atom_long c_min, c_max, c_count, c_carry;
  long c_direction, c_rising;  // c_rising: where an up-and-down count is heading
  void *c_countOut, *c_underflow, *c_overflow, *c_carryOut;
  void *c_proxies[4];
  long c_inlet;
};

void counter_limits(t_counter *x) {
  if (x->c_max < x->c_min) std::swap(x->c_min, x->c_max);
  x->c_count = std::clamp(x->c_count, x->c_min, x->c_max);
}

void *counter_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_counter *>(control_alloc(classname));
  if (!x) return nullptr;
  std::vector<t_atom_long> n;
  for (long i = 0; i < argc && i < 3; ++i)
    if (is_number(argv[i])) n.push_back(atom_getlong(argv + i));
  x->c_max = INT_MAX;
  if (n.size() == 1) x->c_max = n[0];
  if (n.size() == 2) x->c_min = n[0], x->c_max = n[1];
  if (n.size() == 3) x->c_direction = std::clamp<long>(n[0], kUp, kUpDown), x->c_min = n[1], x->c_max = n[2];
  counter_limits(x);
  x->c_rising = x->c_direction != kDown;
  x->c_count = x->c_direction == kDown ? x->c_max : x->c_min;
  for (long i = 4; i >= 1; --i) x->c_proxies[i - 1] = proxy_new(x, i, &x->c_inlet);
  x->c_carryOut = intout(x);
  x->c_overflow = intout(x);
  x->c_underflow = intout(x);
  x->c_countOut = intout(x);
  return x;
}

void counter_free(t_counter *x) {
  for (void *p : x->c_proxies) object_free(p);
}

void counter_advance(t_counter *x) {
  int64_t c = x->c_count;
  if (x->c_direction == kUpDown) {
    if (x->c_min == x->c_max) return;
    if (x->c_rising && c >= x->c_max) x->c_rising = 0;
    if (!x->c_rising && c <= x->c_min) x->c_rising = 1;
    x->c_count = static_cast<t_atom_long>(x->c_rising ? c + 1 : c - 1);
  } else if (x->c_direction == kUp) {
    if (c >= x->c_max) {
      x->c_count = x->c_min;
      x->c_carry = static_cast<t_atom_long>(static_cast<uint32_t>(x->c_carry) + 1);  // wraps, never overflows
    } else {
      x->c_count = static_cast<t_atom_long>(c + 1);
    }
  } else {
    x->c_count = c <= x->c_min ? x->c_max : static_cast<t_atom_long>(c - 1);
  }
}

void counter_send(t_counter *x) {
  t_atom_long sent = x->c_count;
  bool top = sent == x->c_max, bottom = sent == x->c_min && x->c_direction == kDown;
  counter_advance(x);
  if (top) outlet_int(x->c_carryOut, x->c_carry);
  if (top) outlet_int(x->c_overflow, 1);
  if (bottom) outlet_int(x->c_underflow, 1);
  outlet_int(x->c_countOut, sent);
}

void counter_bang(t_counter *x) {
  if (proxy_getinlet(&x->c_ob) == 0) counter_send(x);
}

void counter_set(t_counter *x, t_atom_long n) { x->c_count = std::clamp(n, x->c_min, x->c_max); }

void counter_jam(t_counter *x, t_atom_long n) {
  counter_set(x, n);
  counter_send(x);
}

void counter_int(t_counter *x, t_atom_long n) {
  switch (proxy_getinlet(&x->c_ob)) {
    case 0:
      counter_jam(x, n);
      break;
    case 1:
      x->c_direction = std::clamp<long>(n, kUp, kUpDown);
      x->c_rising = x->c_direction != kDown;
      break;
    case 2:
      counter_set(x, n);
      break;
    case 3:
      counter_jam(x, n);
      break;
    case 4:
      x->c_max = n;
      counter_limits(x);
      break;
  }
}

void counter_reset(t_counter *x) {
  x->c_count = x->c_min;
  x->c_carry = 0;
}

void counter_min(t_counter *x, t_atom_long n) {
  x->c_min = n;
  counter_limits(x);
}

void counter_max(t_counter *x, t_atom_long n) {
  x->c_max = n;
  counter_limits(x);
}

void counter_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(counter_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(counter_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(counter_set), "set", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(counter_jam), "jam", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(counter_reset), "reset", 0);
  class_addmethod(c, LOOM_METHOD(counter_min), "min", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(counter_max), "max", A_LONG, 0);
}

}  // namespace

void register_counter_class() {
  register_control_class(
      {"counter"}, LOOM_METHOD(counter_create), LOOM_METHOD(counter_free), sizeof(t_counter), counter_setup,
      {{"(bang) Count, (int) Set and Output", "(int) Direction: 0 Up, 1 Down, 2 Up and Down",
        "(int) Set the Next Count", "(int) Set and Output the Count", "(int) Maximum"},
       {"(int) Count", "(int) 1 at the Minimum Counting Down", "(int) 1 at the Maximum",
        "(int) Carry Count"}});
}

}  // namespace loom::rt
