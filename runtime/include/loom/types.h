// Basic types of the object interface: symbols, atoms, the object header and the
// argument type codes that classes register their methods with.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define LOOM_C_BEGIN extern "C" {
#define LOOM_C_END }
#else
#define LOOM_C_BEGIN
#define LOOM_C_END
#endif

#define LOOM_EXPORT __attribute__((visibility("default")))

// A module's entry point: the runtime calls it once, when the module is loaded.
#define LOOM_MODULE_MAIN extern "C" LOOM_EXPORT int main(void)

typedef intptr_t t_int;    // pointer-sized integer (chain words, object_method arguments)
typedef uintptr_t t_uint;
typedef int32_t t_int32;
typedef uint32_t t_uint32;
typedef int32_t t_atom_long;  // atoms hold 32-bit integers ...
typedef float t_atom_float;   // ... and 32-bit floats
typedef long t_max_err;
typedef uint32_t t_fourcc;

enum {
  MAX_ERR_NONE = 0,
  MAX_ERR_GENERIC = -1,
  MAX_ERR_INVALID_PTR = -2,
  MAX_ERR_OUT_OF_MEM = -4
};

// Generic method pointer; the runtime calls it with the arguments its registered types give.
typedef void *(*method)(void *, ...);
// Any function as a `method` for class_new/class_addmethod: the cast goes through the plain
// function type, which the compiler's function-cast check accepts.
#define LOOM_METHOD(f) ((method)(void (*)(void))(f))

struct _object;
struct _class;

typedef struct _symbol {
  const char *s_name;
  struct _object *s_thing;  // the object bound to this name, or null
} t_symbol;

// Argument type codes, as registered with class_new and class_addmethod.
typedef enum {
  A_NOTHING = 0,
  A_LONG = 1,
  A_FLOAT = 2,
  A_SYM = 3,
  A_OBJ = 4,
  A_DEFLONG = 5,
  A_DEFFLOAT = 6,
  A_DEFSYM = 7,
  A_GIMME = 8,
  A_CANT = 9
} e_max_atomtypes;

union word {
  t_atom_long w_long;
  t_atom_float w_float;
  t_symbol *w_sym;
  struct _object *w_obj;
};

typedef struct _atom {
  short a_type;
  union word a_w;
} t_atom;

#define OB_MAGIC 1758379419u

typedef struct _class t_class;

// Every object record starts with this header. o_magic is OB_MAGIC while the object lives.
typedef struct _object {
  t_uint32 o_magic;
  t_class *o_class;
  void *o_runtime;  // the runtime's own bookkeeping (inlets, outlets, box)
} t_object;

#define FOUR_CHAR_CODE(s) \
  ((t_fourcc)(((uint32_t)(s)[0] << 24) | ((uint32_t)(s)[1] << 16) | ((uint32_t)(s)[2] << 8) | (uint32_t)(s)[3]))
