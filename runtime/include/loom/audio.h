// The signal interface: signal objects, perform routines and compiled chains.
#pragma once

#include "loom/object.h"

LOOM_C_BEGIN

typedef float t_sample;

// Signal objects start with this header instead of t_object.
typedef struct _pxobject {
  t_object z_ob;
  long z_in;
  void *z_proxy;
  long z_disabled;  // nonzero: the object asks not to be processed
  short z_count;
  short z_misc;     // Z_NO_INPLACE and friends
} t_pxobject;

#define Z_NO_INPLACE 1

typedef struct _signal {
  long s_n;          // vector size in samples
  t_sample *s_vec;   // at least 16-byte aligned
  float s_sr;        // sample rate
} t_signal;

typedef t_int *(*t_perfroutine)(t_int *w);

// What a "dsp" method is handed: input vectors are read-only (unconnected inlets of different
// objects may read one shared vector of zeros); output vectors never share memory with the
// object's own inputs, but hold no value from one vector to the next: a chain reuses a vector
// once every object reading it has run.

void class_dspinit(t_class *c);
// Declares n signal inlets (inlets 0 .. n-1); numbers sent to them reach "int"/"float".
void z_dsp_setup(t_pxobject *x, long n);
void z_dsp_free(t_pxobject *x);

// Only during a "dsp" call: appends a perform call with n pointer-sized words. The routine
// receives a pointer to its own function word (w[0]), its words in w[1..n], and returns w + n + 1.
// It may overwrite w[0]; the next vector then calls the new routine.
void dsp_add(t_perfroutine f, int n, ...);
void dsp_addv(t_perfroutine f, int n, void **vector);

// A separately compiled chain of one patcher (and its subpatchers); free it with object_free.
typedef struct _dspchain t_dspchain;
t_dspchain *dspchain_compile(t_object *patcher, long vectorsize, long samplerate);
void dspchain_tick(t_dspchain *chain);

// Whether loading a patcher restarts processing; returns the previous setting.
short z_dsp_setloadupdate(short on);

double sys_getsr(void);
long sys_getblksize(void);

LOOM_C_END
