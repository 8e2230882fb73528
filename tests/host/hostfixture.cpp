/*
 * Writes the patches that most host tests load, and gives tests typed calls into a host's methods
 * and checks on its slots, probes and log. The constructor registers the test classes and fills
 * the harness's temporary directory, so a test can load "gain", "add", "echo" or "empty" by name
 * at once.
 */
#include "hostfixture.h"

namespace {

template <class Fn>
Fn as_function(method m) {
  // Fn must match the method's real signature, since nothing checks it; the step through void
  // (*)(void) just keeps the cast neutral.
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)(void)>(m));
}

}  // namespace

HostTest::HostTest() {
  hosttest::register_classes();
  using hostpatch::message;
  using hostpatch::object;
  // gain G: host input 1 times G into host output 1.
  patch("gain", {object("pool.in~ 1"), object("loomtest.gain~ #1"), object("pool.out~ 1")}, {{0, 0, 1, 0}, {1, 0, 2, 0}});
  // add V: the constant V into host output 1.
  patch("add", {object("sig~ #1"), object("pool.out~ 1")}, {{0, 0, 1, 0}});
  // echo TAG: what arrives at message input 1 leaves message output 1 after TAG.
  patch("echo", {object("in 1"), message("#1 $1"), object("out 1")}, {{0, 0, 1, 0}, {1, 0, 2, 0}});
  patch("empty", {});
}

void HostTest::patch(const std::string &name, const std::vector<nlohmann::json> &boxes,
                     const std::vector<hostpatch::Cord> &cords) {
  hostpatch::write(h.tempDir(), name, hostpatch::patcher(boxes, cords));
}

bool HostTest::loaded(t_object *x, long number) {
  PoolHost *p = pool(x);
  // Slots count from 1. A number past slotCount gives false instead of reading beyond the array,
  // which slot() does not check.
  if (number < 1 || number > p->slotCount) return false;
  PatchSlot *s = p->slots[number - 1];
  return s->patcher && s->ready;
}

t_int HostTest::query(t_object *host, const char *selector) {
  return as_function<t_int (*)(t_object *)>(getfn(host, gensym(selector)))(host);
}
t_int HostTest::query(t_object *host, const char *selector, t_int a) {
  return as_function<t_int (*)(t_object *, t_int)>(getfn(host, gensym(selector)))(host, a);
}
t_int HostTest::query(t_object *host, const char *selector, t_int a, t_int b) {
  return as_function<t_int (*)(t_object *, t_int, t_int)>(getfn(host, gensym(selector)))(host, a, b);
}

std::vector<float> HostTest::last(const std::vector<float> &probe, size_t vectorSize) {
  // A probe shorter than one vector comes back whole, so comparing it with a full vector fails.
  if (probe.size() < vectorSize) return probe;
  return std::vector<float>(probe.end() - static_cast<long>(vectorSize), probe.end());
}

bool HostTest::logClean() const {
  // rfind with position 0 matches only at the start of the line.
  for (const std::string &line : h.log())
    if (line.rfind("error:", 0) == 0) return false;
  return true;
}
