// stashgroup~: loads any number of sound files, each into a stash~ of its own made without a
// box and bound to a given name, and frees them all on "clear".
#include <cstdio>

#include "loom/loom.h"

namespace {

constexpr int32_t kMaxBuffers = 4096;

struct StashGroup {
  t_pxobject header;
  t_object *buffers[kMaxBuffers];  // in creation order
  int32_t bufferCount;
  void *countOutlet;
};

t_class *stashgroup_class = nullptr;

bool is_symbol(const t_atom &a) { return a.a_type == A_SYM; }

// The new stash~ stays only when its load made it valid.
bool load_into(t_object *buffer, short argc, t_atom *argv) {
  if (argc < 2 || !is_symbol(argv[0]) || !is_symbol(argv[1])) return false;
  object_method_typed(buffer, gensym("set"), 1, argv, nullptr);
  object_method_typed(buffer, gensym("replace"), argc - 1, argv + 1, nullptr);
  auto *valid = static_cast<int32_t *>(object_method(buffer, gensym("valid")));
  if (!valid) {
    post("invalid stash~ object");
    return false;
  }
  return *valid != 0;
}

// On the main thread: name, file name, channel numbers.
void stashgroup_doload(StashGroup *x, t_symbol *, short argc, t_atom *argv) {
  if (x->bufferCount >= kMaxBuffers) {
    object_error(&x->header.z_ob, "already holds %d buffers; clear it before loading more", int(kMaxBuffers));
  } else {
    t_symbol *stashName = gensym("stash~");
    // Creating one box instance makes the runtime load the class's module.
    if (!class_findbyname(CLASS_BOX, stashName)) {
      if (auto *probe = static_cast<t_object *>(newinstance(stashName, 0, nullptr))) freeobject(probe);
    }
    auto *buffer = static_cast<t_object *>(object_new_typed(CLASS_BOX, stashName, 0, nullptr));
    if (buffer) {
      if (load_into(buffer, argc, argv))
        x->buffers[x->bufferCount++] = buffer;
      else
        object_free(buffer);
    }
  }
  outlet_int(x->countOutlet, x->bufferCount);
}

void stashgroup_load(StashGroup *x, t_symbol *s, long argc, t_atom *argv) {
  if (argc < 1) return;
  defer(x, LOOM_METHOD(stashgroup_doload), s, short(argc), argv);
}

void stashgroup_doclear(StashGroup *x, t_symbol *, short, t_atom *) {
  for (int32_t k = 0; k < x->bufferCount; ++k) object_free(x->buffers[k]);
  x->bufferCount = 0;
  outlet_int(x->countOutlet, 0);
}

void stashgroup_clear(StashGroup *x) { defer(x, LOOM_METHOD(stashgroup_doclear), nullptr, 0, nullptr); }

void stashgroup_assist(StashGroup *, void *, long which, long, char *text) {
  std::snprintf(text, ASSIST_STRING_MAX, "%s",
                which == ASSIST_INLET ? "File Operations" : "Num of Buffers Loaded");
}

void *stashgroup_new() {
  auto *x = static_cast<StashGroup *>(object_alloc(stashgroup_class));
  if (!x) return nullptr;
  z_dsp_setup(&x->header, 0);
  x->countOutlet = intout(x);
  x->bufferCount = 0;
  return x;
}

void stashgroup_free(StashGroup *x) {
  stashgroup_doclear(x, nullptr, 0, nullptr);
  z_dsp_free(&x->header);
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c = class_new("stashgroup~", LOOM_METHOD(stashgroup_new), LOOM_METHOD(stashgroup_free),
                         sizeof(StashGroup), nullptr, 0);
  class_dspinit(c);
  class_addmethod(c, LOOM_METHOD(stashgroup_load), "load", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(stashgroup_clear), "clear", 0);
  class_addmethod(c, LOOM_METHOD(stashgroup_assist), "assist", A_CANT, 0);
  class_register(CLASS_BOX, c);
  stashgroup_class = c;
  return 0;
}
