// The cost of dispatching one typed message: straight to a method with typedmess, with
// coercion of three arguments, to "anything", through an outlet and a patch cord, through an
// outlet fanning out to four cords, and from four threads at once through one outlet's cord (as
// the worker threads of a patchpool~ send through one `receive`).
#include <benchmark/benchmark.h>

#include "harness.h"
#include "runtime.h"

namespace {

// The handlers below leave their work in `total`, which each direct benchmark reads after its
// loop, so the dispatched calls have an effect that counts. `ob` stands first because the runtime
// handles a Sink through a pointer to its t_object header.
struct Sink {
  t_object ob;
  void *out;
  t_atom_long total;
};

t_class *sinkClass = nullptr;

void *sink_new() {
  auto *x = static_cast<Sink *>(object_alloc(sinkClass));
  x->out = outlet_new(x, nullptr);
  return x;
}
void sink_int(Sink *x, t_atom_long n) { x->total += n; }
thread_local long bangs = 0;
void sink_bang(Sink *) { ++bangs; }
void sink_set(Sink *x, t_atom_long n, double f, t_symbol *) { x->total += n + static_cast<t_atom_long>(f); }
void sink_anything(Sink *x, t_symbol *, long argc, t_atom *) { x->total += argc; }

Sink *make_sink() {
  loom::rt::boot();
  if (!sinkClass) {
    sinkClass = class_new("bench.sink", LOOM_METHOD(sink_new), nullptr, sizeof(Sink), nullptr, 0);
    class_addmethod(sinkClass, LOOM_METHOD(sink_int), "int", A_LONG, 0);
    class_addmethod(sinkClass, LOOM_METHOD(sink_bang), "bang", 0);
    class_addmethod(sinkClass, LOOM_METHOD(sink_set), "set", A_LONG, A_FLOAT, A_SYM, 0);
    class_addmethod(sinkClass, LOOM_METHOD(sink_anything), "anything", A_GIMME, 0);
    class_register(CLASS_BOX, sinkClass);
  }
  return static_cast<Sink *>(object_new_typed(CLASS_BOX, gensym("bench.sink"), 0, nullptr));
}

void BM_TypedmessInt(benchmark::State &state) {
  Sink *x = make_sink();
  t_symbol *sel = gensym("int");
  t_atom a;
  atom_setlong(&a, 1);
  // The selector is looked up once before the loop, so the timing covers the dispatch and not
  // gensym.
  for (auto _ : state) typedmess(&x->ob, sel, 1, &a);
  benchmark::DoNotOptimize(x->total);
  object_free(x);
}
BENCHMARK(BM_TypedmessInt);

void BM_TypedmessThreeCoercedArguments(benchmark::State &state) {
  Sink *x = make_sink();
  t_symbol *sel = gensym("set");
  t_atom a[3];
  atom_setfloat(&a[0], 1.5);  // truncated to the long argument
  atom_setlong(&a[1], 2);     // widened to the float argument
  atom_setsym(&a[2], gensym("x"));
  // With 1.5 arriving as 1 and 2 as 2.0, each message adds 1 + 2 = 3 to `total`.
  for (auto _ : state) typedmess(&x->ob, sel, 3, a);
  benchmark::DoNotOptimize(x->total);
  object_free(x);
}
BENCHMARK(BM_TypedmessThreeCoercedArguments);

void BM_TypedmessAnything(benchmark::State &state) {
  Sink *x = make_sink();
  // No method is registered under this selector, so the message falls through to "anything", which
  // adds its argument count, 2.
  t_symbol *sel = gensym("whatever");
  t_atom a[2];
  atom_setlong(&a[0], 1);
  atom_setlong(&a[1], 2);
  for (auto _ : state) typedmess(&x->ob, sel, 2, a);
  benchmark::DoNotOptimize(x->total);
  object_free(x);
}
BENCHMARK(BM_TypedmessAnything);

void BM_OutletIntThroughACord(benchmark::State &state) {
  Sink *from = make_sink();
  Sink *to = make_sink();
  // Outlet 0 of `from` feeds inlet 0 of `to`, so every outlet_int in the loop ends in sink_int on
  // `to` and adds 1 there. That is why `to->total` is the value read afterwards.
  loom::rt::connect(&from->ob, 0, &to->ob, 0, nullptr);
  for (auto _ : state) outlet_int(from->out, 1);
  benchmark::DoNotOptimize(to->total);
  object_free(from);
  object_free(to);
}
BENCHMARK(BM_OutletIntThroughACord);

void BM_OutletIntThroughFourCords(benchmark::State &state) {
  Sink *from = make_sink();
  Sink *to[4];
  for (Sink *&x : to) {
    x = make_sink();
    loom::rt::connect(&from->ob, 0, &x->ob, 0, nullptr);
  }
  for (auto _ : state) outlet_int(from->out, 1);
  for (Sink *x : to) {
    benchmark::DoNotOptimize(x->total);
    object_free(x);
  }
  object_free(from);
}
BENCHMARK(BM_OutletIntThroughFourCords);

// Bangs are counted by thread, so that the threads share only the outlet and its cord.
Sink *sharedFrom = nullptr, *sharedTo = nullptr;
void BM_OutletBangFromFourThreads(benchmark::State &state) {
  if (state.thread_index() == 0) {
    sharedFrom = make_sink();
    sharedTo = make_sink();
    loom::rt::connect(&sharedFrom->ob, 0, &sharedTo->ob, 0, nullptr);
  }
  for (auto _ : state) outlet_bang(sharedFrom->out);
  benchmark::DoNotOptimize(bangs);
  if (state.thread_index() == 0) {
    object_free(sharedFrom);
    object_free(sharedTo);
  }
}
BENCHMARK(BM_OutletBangFromFourThreads)->Threads(4)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
