// Classes, objects, messages, inlets, outlets, symbols, atoms, the log and memory.
#pragma once

#include "loom/types.h"

LOOM_C_BEGIN

// ---- symbols and atoms -------------------------------------------------------
t_symbol *gensym(const char *s);  // thread-safe; the one symbol for s

t_atom_long atom_getlong(const t_atom *a);    // float truncates toward zero, symbol gives 0
t_atom_float atom_getfloat(const t_atom *a);  // symbol gives 0
// The one float-to-integer conversion: toward zero, saturating at the 32-bit range, NaN gives 0,
// so no length, index or count computed from a float is ever an undefined conversion.
t_atom_long loom_float_to_long(double f);
t_symbol *atom_getsym(const t_atom *a);       // a number gives the empty symbol
t_max_err atom_setlong(t_atom *a, t_atom_long n);
t_max_err atom_setfloat(t_atom *a, double f);
t_max_err atom_setsym(t_atom *a, t_symbol *s);

// ---- classes ------------------------------------------------------------------
#define CLASS_BOX gensym("box")
#define CLASS_NOBOX gensym("nobox")

// Argument types follow `type`, ending with 0. A class whose creation takes A_GIMME receives
// (t_symbol *classname, long argc, t_atom *argv); otherwise the coerced arguments in order.
// `type` is an int, not a short: the last named parameter before `...` must be one that is not
// promoted, or va_start is undefined. Callers passing a short or an enum are unaffected.
t_class *class_new(const char *name, method mnew, method mfree, long size, method mmenu, int type, ...);
// Argument types follow `name`, ending with 0. Methods receive the object first, then:
// A_LONG/A_DEFLONG as t_atom_long, A_FLOAT/A_DEFFLOAT as double, A_SYM/A_DEFSYM as t_symbol *,
// A_GIMME as (t_symbol *selector, long argc, t_atom *argv); A_CANT methods take pointer-sized
// arguments and are reachable only through object_method/getfn.
t_max_err class_addmethod(t_class *c, method m, const char *name, ...);
t_max_err class_register(t_symbol *name_space, t_class *c);
t_class *class_findbyname(t_symbol *name_space, t_symbol *classname);  // registered classes only; loads nothing
t_symbol *class_nameget(t_class *c);

// ---- objects ------------------------------------------------------------------
void *object_alloc(t_class *c);  // zeroed record of the class's size, header filled in
t_max_err object_free(void *x);  // calls the class's free function, disconnects, clears the magic
void freeobject(t_object *x);
// Create an object of a box class by name, loading its module if needed.
void *newinstance(t_symbol *classname, short argc, const t_atom *argv);
void *object_new_typed(t_symbol *name_space, t_symbol *classname, long argc, t_atom *argv);
t_symbol *object_classname(void *x);  // the class name of a live object, null otherwise
long object_valid(const void *x);     // 1 when x is a live object (safe on any pointer)

// Pointer-sized arguments, at most 8, passed to the method registered for s; returns its result.
void *object_method(void *x, t_symbol *s, ...);
// The same with the number of words given, so the runtime reads exactly those. The macro below
// routes every object_method call here, each word converted to t_int.
void *object_method_words(void *x, t_symbol *s, long n, ...);
#define LOOM_COUNT_WORDS_(a1, a2, a3, a4, a5, a6, a7, a8, n, ...) n
#define LOOM_COUNT_WORDS(...) LOOM_COUNT_WORDS_(__VA_ARGS__ __VA_OPT__(, ) 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define LOOM_WORD_(a) ((t_int)(a))
#define LOOM_WORDS_1(a) LOOM_WORD_(a)
#define LOOM_WORDS_2(a, ...) LOOM_WORD_(a), LOOM_WORDS_1(__VA_ARGS__)
#define LOOM_WORDS_3(a, ...) LOOM_WORD_(a), LOOM_WORDS_2(__VA_ARGS__)
#define LOOM_WORDS_4(a, ...) LOOM_WORD_(a), LOOM_WORDS_3(__VA_ARGS__)
#define LOOM_WORDS_5(a, ...) LOOM_WORD_(a), LOOM_WORDS_4(__VA_ARGS__)
#define LOOM_WORDS_6(a, ...) LOOM_WORD_(a), LOOM_WORDS_5(__VA_ARGS__)
#define LOOM_WORDS_7(a, ...) LOOM_WORD_(a), LOOM_WORDS_6(__VA_ARGS__)
#define LOOM_WORDS_8(a, ...) LOOM_WORD_(a), LOOM_WORDS_7(__VA_ARGS__)
#define LOOM_CAT_(a, b) a##b
#define LOOM_CAT(a, b) LOOM_CAT_(a, b)
#define object_method(x, s, ...)                                   \
  object_method_words((x), (s), LOOM_COUNT_WORDS(__VA_ARGS__)      \
                      __VA_OPT__(, LOOM_CAT(LOOM_WORDS_, LOOM_COUNT_WORDS(__VA_ARGS__))(__VA_ARGS__)))
// Calls s with atoms, coerced to the method's registered types; *rv receives a result when given.
t_max_err object_method_typed(void *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);
// Dispatch a message as it would arrive at the object's main inlet.
void *typedmess(t_object *x, t_symbol *s, short argc, t_atom *argv);
method getfn(t_object *x, t_symbol *s);   // the method, or null with "CLASS: no method for SEL" logged
method zgetfn(t_object *x, t_symbol *s);  // the same without the log line

// Attachments: an attached client hears of its server through its "notify" method (A_CANT),
// called as notify(client, t_symbol *s, t_symbol *msg, void *sender, void *data) with s the
// sender's class name. Every client hears "free" just before its server's free function runs;
// a freed object is detached from everything, as a client and as a server.
t_max_err object_attach_byptr(void *client, void *server);
t_max_err object_detach_byptr(void *client, void *server);
t_max_err object_notify(void *server, t_symbol *msg, void *data);

void *object_register(t_symbol *name_space, t_symbol *s, void *x);  // returns x, or null when taken
void *object_findregistered(t_symbol *name_space, t_symbol *s);
t_max_err object_unregister(void *x);

// "assist" (A_CANT) is called as assist(x, box, which, index, text): `which` tells inlet or
// outlet, `index` counts from 0, and `text` has room for ASSIST_STRING_MAX bytes.
enum { ASSIST_INLET = 1, ASSIST_OUTLET = 2, ASSIST_STRING_MAX = 512 };

// ---- inlets -------------------------------------------------------------------
// Inlets are counted from 0 at the left; 0 is the object's own inlet. Each inlet made with
// these calls is placed just right of the object's own inlet (create them right to left), or
// of a signal object's last signal inlet (z_dsp_setup), before or after which it was made.
void *inlet_new(void *x, const char *msg);  // passes `msg` messages (null: all) on as they are
void *intin(void *x, short n);              // numbers arrive as "inN"
void *floatin(void *x, short n);            // numbers arrive as "ftN"
void *proxy_new(void *x, long id, long *stuffloc);  // any message, proxy_getinlet gives id
long proxy_getinlet(t_object *x);           // the inlet the current message entered through

// ---- outlets ------------------------------------------------------------------
// Each outlet made is placed left of the ones made before (create them right to left).
void *outlet_new(void *x, const char *type);  // "signal", a message type, or null for any
void *bangout(void *x);
void *intout(void *x);
void *floatout(void *x);
void *listout(void *x);
void *outlet_bang(void *o);
void *outlet_int(void *o, t_atom_long n);
void *outlet_float(void *o, double f);
void *outlet_list(void *o, t_symbol *s, short ac, t_atom *av);
void *outlet_anything(void *o, t_symbol *s, short ac, t_atom *av);
// What leaves `from` afterwards also leaves `to` (forwarding into another object's outlet).
t_max_err outlet_add(void *from, void *to);
t_max_err outlet_rm(void *from, void *to);

// ---- the log (the Max window) -------------------------------------------------
void post(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void error(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void object_post(t_object *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void object_error(t_object *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// ---- memory -------------------------------------------------------------------
void *sysmem_newptr(long size);
void *sysmem_newptrclear(long size);
void sysmem_freeptr(void *p);
void sysmem_copyptr(const void *src, void *dst, long bytes);
char *t_getbytes(size_t size);
void t_freebytes(void *p, size_t size);

// ---- attributes ---------------------------------------------------------------
// Attributes live in the object record; the obex slot holds the runtime's per-object data for them.
typedef t_max_err (*attr_setter)(void *x, void *attr, long ac, t_atom *av);
void class_obexoffset_set(t_class *c, long offset);
void *attr_offset_new(const char *name, t_symbol *type, long flags, method mget, method mset, long offset);
t_max_err class_addattr(t_class *c, void *attr);
t_max_err attr_addfilter_clip(void *attr, double min, double max, long usemin, long usemax);
void *class_attr_get(t_class *c, t_symbol *name);
// Applies "@name value..." settings from creation arguments.
t_max_err attr_args_process(void *x, short ac, t_atom *av);
void *object_obex_quickref(void *x, t_symbol *s, void *rv);

LOOM_C_END
