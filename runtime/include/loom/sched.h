// Logical time, clocks and the two message contexts.
//
// The scheduler context runs clocks and scheduled deliveries (isr() is true there); the main
// context runs deferred work (isr() is false). Offline runs are deterministic: events due at
// the same time run in the order they were set.
#pragma once

#include "loom/types.h"

LOOM_C_BEGIN

typedef struct _clock t_clock;

// fn(obj) is called on the scheduler context when the clock fires. Free with object_free.
t_clock *clock_new(void *obj, method fn);
void clock_delay(t_clock *c, long ms);
void clock_fdelay(t_clock *c, double ms);
void clock_set(t_clock *c, long when);   // absolute logical time in ms
void clock_fset(t_clock *c, double when);
void clock_unset(t_clock *c);

long gettime(void);              // logical time in ms
void clock_getftime(double *ms); // the same, unrounded

// Deliveries take fn(obj, sym, argc, argv); the runtime keeps its own copy of the atoms.
typedef void (*deferred_fn)(void *obj, t_symbol *s, short argc, t_atom *argv);
void *schedule_fdelay(void *obj, method fn, double delay, t_symbol *s, short argc, t_atom *argv);
void *schedule_delay(void *obj, method fn, long delay, t_symbol *s, short argc, t_atom *argv);
// Drops every delivery for obj set by schedule_fdelay or schedule_delay that has not run yet,
// so an object can retire its own pending work when it is freed.
void schedule_cancel(void *obj);
// Runs fn at once when called on the main context, otherwise queues it to the main context.
void *defer(void *obj, method fn, t_symbol *s, short argc, t_atom *argv);
// Always queues fn to the main context.
void *defer_low(void *obj, method fn, t_symbol *s, short argc, t_atom *argv);

long isr(void);  // 1 while the scheduler context runs on this thread

LOOM_C_END
