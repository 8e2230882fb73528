// Dispatch: coercion to registered types, defaults, refusals, the standard fallbacks,
// object-only methods, typed creation and attributes.
#include "runtime_fixture.h"

namespace loom::test {
namespace {

// Registers small classes whose message methods append a line of text to the shared calls vector,
// then drives them and compares that vector and the log with the expected lines. SetUp registers
// the classes once for the process and empties calls before each test. Message text goes in
// through send, typed calls through object_method_typed, raw pointer words through object_method,
// and creation through make, so the coercion rules are checked from several entry points.
// Attribute tests read the fields of the record instead of calls.
std::vector<std::string> calls;

// The object header has to come first, because the tests cast between t_object and Probe pointers.
// The attributes reach length, chan and gain by their offsets in this record. setterCalls is not
// set at creation, so its expected counts rely on object_alloc giving a zeroed record.
struct Probe {
  t_object ob;
  t_atom_long length;
  t_atom_long chan;
  double gain;
  t_atom_long setterCalls;
};

// Whole doubles print without decimals here, so 2.0 gives "2" in the expected lines;
// std::to_string would give "2.000000".
std::string num(double f) { return rt::format_float(f); }

void probe_int(Probe *, t_atom_long n) { calls.push_back("int " + std::to_string(n)); }
void probe_bang(Probe *) { calls.push_back("bang"); }
// The parameters follow the registered types A_LONG, A_FLOAT, A_SYM in order; change the two
// together.
void probe_set(Probe *, t_atom_long n, double f, t_symbol *s) {
  calls.push_back("set " + std::to_string(n) + " " + num(f) + " " + s->s_name);
}
// The brackets make a defaulted empty symbol visible: with no arguments the line is "opt 0 0 []".
void probe_opt(Probe *, t_atom_long n, double f, t_symbol *s) {
  calls.push_back("opt " + std::to_string(n) + " " + num(f) + " [" + s->s_name + "]");
}
// Gets the original selector in s together with the uncoerced atoms, so the recorded line shows
// the message as it was sent.
void probe_anything(Probe *, t_symbol *s, long argc, t_atom *argv) {
  calls.push_back("anything " + rt::message_text(s, argc, argv));
}
// Adds its two pointer words as integers, so the result proves that both arrived unchanged and in
// a form no atom conversion has touched.
void *probe_secret(Probe *, void *a, void *b) {
  calls.push_back("secret");
  return reinterpret_cast<void *>(reinterpret_cast<t_int>(a) + reinterpret_cast<t_int>(b));
}
// Carries a plain integer in the pointer return value, for the test of how typed calls hand back a
// result.
void *probe_count(Probe *) { return reinterpret_cast<void *>(t_int{42}); }
// Stores twice the value so that a test can tell this setter from a plain store at the offset: 5
// becomes 10. A call without values still counts but leaves length alone.
t_max_err probe_length_set(Probe *x, void *, long argc, t_atom *argv) {
  ++x->setterCalls;
  if (argc > 0) x->length = atom_getlong(argv) * 2;
  return MAX_ERR_NONE;
}

void *probe_new(t_symbol *s, long argc, t_atom *argv);
void only_float(t_object *, double f) { calls.push_back("float " + num(f)); }
void only_int(t_object *, t_atom_long n) { calls.push_back("int " + std::to_string(n)); }
void *typed_new(t_atom_long n, double f, t_symbol *s);

t_class *probeClass, *floatClass, *intClass, *typedClass;

// chan gets its default before the attribute arguments are processed, so "@chan 3" overrides it.
// The default 1 also lies inside the clip range.
void *probe_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Probe *>(object_alloc(probeClass));
  x->chan = 1;
  attr_args_process(x, static_cast<short>(argc), argv);
  return x;
}

void *plain_new_float() { return object_alloc(floatClass); }
void *plain_new_int() { return object_alloc(intClass); }
// The arguments arrive already coerced: "2.8 3 foo" comes in as 2, 3.0 and foo.
void *typed_new(t_atom_long n, double f, t_symbol *s) {
  calls.push_back("new " + std::to_string(n) + " " + num(f) + " [" + s->s_name + "]");
  return object_alloc(typedClass);
}

// Registering a name twice in one name space is refused, so the first class pointer doubles as the
// "already done" flag. Each argument type list must end in 0, which is how the variadic calls find
// its end.
void define_classes() {
  if (probeClass) return;
  probeClass = class_new("rt.probe", LOOM_METHOD(probe_new), nullptr, sizeof(Probe), nullptr, A_GIMME, 0);
  class_addmethod(probeClass, LOOM_METHOD(probe_int), "int", A_LONG, 0);
  class_addmethod(probeClass, LOOM_METHOD(probe_bang), "bang", 0);
  class_addmethod(probeClass, LOOM_METHOD(probe_set), "set", A_LONG, A_FLOAT, A_SYM, 0);
  // The A_DEF types make each argument optional, with 0, 0 and the empty symbol standing in for
  // what is left out.
  class_addmethod(probeClass, LOOM_METHOD(probe_opt), "opt", A_DEFLONG, A_DEFFLOAT, A_DEFSYM, 0);
  class_addmethod(probeClass, LOOM_METHOD(probe_anything), "anything", A_GIMME, 0);
  class_addmethod(probeClass, LOOM_METHOD(probe_secret), "secret", A_CANT, 0);
  class_addmethod(probeClass, LOOM_METHOD(probe_count), "count", 0);
  // With a setter given, assignments go through probe_length_set and not straight to the field;
  // the offset still tells where the field is.
  void *length = attr_offset_new("length", gensym("long"), 0, nullptr, LOOM_METHOD(probe_length_set),
                                 offsetof(Probe, length));
  class_addattr(probeClass, length);
  void *chan = attr_offset_new("chan", gensym("long"), 0, nullptr, nullptr, offsetof(Probe, chan));
  // Both bounds are switched on by the last two arguments, so 9 is stored as 4 and -3 as 1.
  attr_addfilter_clip(chan, 1, 4, 1, 1);
  class_addattr(probeClass, chan);
  class_addattr(probeClass,
                attr_offset_new("gain", gensym("float64"), 0, nullptr, nullptr, offsetof(Probe, gain)));
  class_register(CLASS_BOX, probeClass);

  // Has neither "int", "list" nor "anything", so a number must fall back to "float" and unknown
  // selectors have nowhere to go. Its A_CANT method lets the tests check that a message cannot
  // reach it.
  floatClass = class_new("rt.floatonly", LOOM_METHOD(plain_new_float), nullptr, sizeof(t_object), nullptr, 0);
  class_addmethod(floatClass, LOOM_METHOD(only_float), "float", A_FLOAT, 0);
  class_addmethod(floatClass, LOOM_METHOD(probe_secret), "secret", A_CANT, 0);
  class_register(CLASS_BOX, floatClass);

  // The mirror of the float-only class: floats have to be cut to integers to reach its one method.
  intClass = class_new("rt.intonly", LOOM_METHOD(plain_new_int), nullptr, sizeof(t_object), nullptr, 0);
  class_addmethod(intClass, LOOM_METHOD(only_int), "int", A_LONG, 0);
  class_register(CLASS_BOX, intClass);

  // Only the first creation argument is required; the float and the symbol have defaults.
  typedClass = class_new("rt.typed", LOOM_METHOD(typed_new), nullptr, sizeof(t_object), nullptr, A_LONG,
                         A_DEFFLOAT, A_DEFSYM, 0);
  class_register(CLASS_BOX, typedClass);
}

class DispatchTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    define_classes();
    calls.clear();
  }
  // Turns the argument text into atoms and creates a box object from them. The result is null when
  // creation is refused, so callers check it before use.
  t_object *make(const char *cls, const std::string &args = "") {
    std::vector<t_atom> atoms;
    std::string why;
    if (!args.empty()) {
      EXPECT_TRUE(rt::parse_atoms(args, atoms, &why)) << why;
    }
    return static_cast<t_object *>(
        object_new_typed(CLASS_BOX, gensym(cls), static_cast<long>(atoms.size()), atoms.data()));
  }
};

// One message sent to a fresh object. A nonempty log text must match the whole line after "error:
// " and be the only line logged.
struct Case {
  const char *cls;
  const char *message;
  const char *call;  // what the object got, or "" for nothing
  const char *log;   // a log fragment, or "" for a clean log
};

// Floats are cut toward zero, so 1.9 gives 1 and -1.9 gives -1, and 1e10 is held at the largest
// 32-bit value. Surplus arguments are dropped. A refused argument ends the message: it does not go
// on to "anything". Only a list of one number is treated as that number; "list 4 5" stays a list.
const Case kCases[] = {
    // coercion to the registered types
    {"rt.probe", "set 1 2.5 foo", "set 1 2.5 foo", ""},
    {"rt.probe", "set 1.9 2 foo", "set 1 2 foo", ""},
    {"rt.probe", "set -1.9 2 foo", "set -1 2 foo", ""},
    {"rt.probe", "set 1 2 foo extra", "set 1 2 foo", ""},
    // refusals
    {"rt.probe", "set 1 2", "", "rt.probe: missing argument for message \"set\""},
    {"rt.probe", "set foo 2 bar", "", "rt.probe: bad argument (symbol) for message \"set\""},
    {"rt.probe", "set 1 2 3", "", "rt.probe: bad argument (int) for message \"set\""},
    // defaults for optional arguments
    {"rt.probe", "opt", "opt 0 0 []", ""},
    {"rt.probe", "opt 3", "opt 3 0 []", ""},
    {"rt.probe", "opt 3 4 x", "opt 3 4 [x]", ""},
    // unknown selectors, and object-only ones, go to "anything"
    {"rt.probe", "whatever 1 x", "anything whatever 1 x", ""},
    {"rt.probe", "secret 1 2", "anything secret 1 2", ""},
    {"rt.probe", "list 4 5", "anything list 4 5", ""},
    // int/float fallbacks and the one-number list
    {"rt.probe", "int 7", "int 7", ""},
    {"rt.probe", "float 7.9", "int 7", ""},
    {"rt.probe", "list 4", "int 4", ""},
    {"rt.probe", "bang", "bang", ""},
    {"rt.floatonly", "int 3", "float 3", ""},
    {"rt.floatonly", "list 3", "float 3", ""},
    {"rt.floatonly", "list 1.5", "float 1.5", ""},
    {"rt.intonly", "float 2.7", "int 2", ""},
    {"rt.intonly", "float -2.7", "int -2", ""},
    {"rt.intonly", "list 2.5", "int 2", ""},
    {"rt.intonly", "float 1e10", "int 2147483647", ""},
    // without "anything": the Max window's complaint, and nothing happens
    {"rt.floatonly", "bang", "", "rt.floatonly: doesn't understand \"bang\""},
    {"rt.floatonly", "list 1 2", "", "rt.floatonly: doesn't understand \"list\""},
    {"rt.floatonly", "secret", "", "rt.floatonly: doesn't understand \"secret\""},
    {"rt.intonly", "foo 1", "", "rt.intonly: doesn't understand \"foo\""},
};

TEST_F(DispatchTest, MessagesReachTheRightMethodWithCoercedArguments) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(std::string(c.cls) + " <- " + c.message);
    t_object *x = make(c.cls);
    ASSERT_NE(x, nullptr);
    // Both records are emptied after creation, so that only what the message itself causes is
    // compared.
    calls.clear();
    log.clear();
    send(x, 0, c.message);
    if (*c.call) {
      EXPECT_EQ(calls, std::vector<std::string>{c.call});
    } else {
      EXPECT_TRUE(calls.empty()) << calls.front();
    }
    if (*c.log) {
      // Stops the test before log[0] is read when nothing was logged.
      ASSERT_EQ(log.size(), 1u);
      EXPECT_EQ(log[0], std::string("error: ") + c.log);
    } else {
      EXPECT_TRUE(log.empty()) << log.front();
    }
    object_free(x);
  }
}

// object_method passes its words on without conversion, which is what makes A_CANT methods
// callable this way although messages cannot reach them.
TEST_F(DispatchTest, ObjectOnlyMethodsTakePointerWordsThroughObjectMethod) {
  t_object *x = make("rt.probe");
  void *r = object_method(x, gensym("secret"), reinterpret_cast<void *>(t_int{40}),
                          reinterpret_cast<void *>(t_int{2}));
  EXPECT_EQ(reinterpret_cast<t_int>(r), 42);
  EXPECT_EQ(calls, std::vector<std::string>{"secret"});
  // getfn hands out the function itself, as hosts' clients call it.
  method fn = getfn(x, gensym("secret"));
  ASSERT_NE(fn, nullptr);
  // The returned pointer has a generic function type, so it must be cast back to the true
  // signature of probe_secret before the call. Here 1 + 2 comes back as 3.
  EXPECT_EQ(reinterpret_cast<t_int>(reinterpret_cast<void *(*)(Probe *, void *, void *)>(fn)(
                reinterpret_cast<Probe *>(x), reinterpret_cast<void *>(t_int{1}),
                reinterpret_cast<void *>(t_int{2}))),
            3);
  // An unknown name gives null from all three lookups, but only getfn logs it.
  EXPECT_EQ(object_method(x, gensym("nosuch")), nullptr);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(getfn(x, gensym("nosuch")), nullptr);
  EXPECT_TRUE(logHas("error: rt.probe: no method for nosuch"));
  // A new name is used because the log already holds the getfn line for "nosuch", which would hide
  // whether zgetfn logged anything.
  EXPECT_EQ(zgetfn(x, gensym("nosuch2")), nullptr);
  EXPECT_FALSE(logHas("nosuch2"));
  object_free(x);
}

TEST_F(DispatchTest, ObjectMethodTypedCoercesAndReturnsTheResult) {
  t_object *x = make("rt.probe");
  std::vector<t_atom> args(3);
  atom_setfloat(&args[0], 3.9);
  atom_setlong(&args[1], 2);
  atom_setsym(&args[2], gensym("q"));
  // Passing null for the result is allowed when the caller does not want it. The float 3.9 reaches
  // the method as 3.
  EXPECT_EQ(object_method_typed(x, gensym("set"), 3, args.data(), nullptr), MAX_ERR_NONE);
  EXPECT_EQ(calls, std::vector<std::string>{"set 3 2 q"});
  t_atom rv;
  EXPECT_EQ(object_method_typed(x, gensym("count"), 0, nullptr, &rv), MAX_ERR_NONE);
  // The return value comes back as an object atom whatever it stands for, so the 42 is read from
  // the pointer member.
  EXPECT_EQ(rv.a_type, A_OBJ);
  EXPECT_EQ(reinterpret_cast<t_int>(rv.a_w.w_obj), 42);
  // A_CANT stays out of reach of typed calls.
  t_object *f = make("rt.floatonly");
  EXPECT_NE(object_method_typed(f, gensym("secret"), 0, nullptr, nullptr), MAX_ERR_NONE);
  EXPECT_TRUE(logHas("rt.floatonly: doesn't understand \"secret\""));
  object_free(f);
  object_free(x);
}

TEST_F(DispatchTest, TypedCreationArgumentsAreCoercedAndRequired) {
  // Covers full and partial argument lists: the second object gives only 5 and gets 0 and the
  // empty symbol for the rest.
  t_object *x = make("rt.typed", "2.8 3 foo");
  ASSERT_NE(x, nullptr);
  object_free(x);
  x = make("rt.typed", "5");
  ASSERT_NE(x, nullptr);
  object_free(x);
  EXPECT_EQ(calls, (std::vector<std::string>{"new 2 3 [foo]", "new 5 0 []"}));
  // A missing or wrong required argument makes creation fail as a whole, so there is no object to
  // free.
  EXPECT_EQ(make("rt.typed"), nullptr);
  EXPECT_TRUE(logHas("error: rt.typed: missing argument for creation"));
  EXPECT_EQ(make("rt.typed", "foo"), nullptr);
  EXPECT_TRUE(logHas("error: rt.typed: bad argument (symbol) for creation"));
}

TEST_F(DispatchTest, AttributesFromCreationArgumentsAndMessages) {
  // Attributes written after "@" pass through the same filters and setters as later messages.
  auto *x = reinterpret_cast<Probe *>(make("rt.probe", "@chan 9 @gain 0.25 @length 5"));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->chan, 4);  // clipped
  EXPECT_DOUBLE_EQ(x->gain, 0.25);
  EXPECT_EQ(x->length, 10);  // through its own setter
  EXPECT_EQ(x->setterCalls, 1);
  // An attribute's name works as a selector and wins over the class's "anything" method, which
  // would have left the field unchanged.
  send(&x->ob, 0, "chan -3");
  EXPECT_EQ(x->chan, 1);
  send(&x->ob, 0, "chan 2.7");
  EXPECT_EQ(x->chan, 2);
  send(&x->ob, 0, "length 7");
  EXPECT_EQ(x->length, 14);
  EXPECT_TRUE(log.empty());
  // A name without a value is an error and keeps the old value; it neither resets the field nor
  // reads it out.
  send(&x->ob, 0, "chan");
  EXPECT_TRUE(logHas("error: rt.probe: no value for attribute \"chan\""));
  EXPECT_EQ(x->chan, 2);
  // A symbol would read as 0, past the clip filter and the setter's own checks.
  send(&x->ob, 0, "chan foo");
  EXPECT_TRUE(logHas("error: rt.probe: bad value (symbol) for attribute \"chan\""));
  EXPECT_EQ(x->chan, 2);
  send(&x->ob, 0, "length foo");
  EXPECT_TRUE(logHas("error: rt.probe: bad value (symbol) for attribute \"length\""));
  EXPECT_EQ(x->length, 14);
  // The two calls are "@length 5" and "length 7"; the refused symbol never reached the setter.
  EXPECT_EQ(x->setterCalls, 2);
  object_free(x);

  log.clear();
  // An unknown attribute is reported and skipped: the object is still made and the attributes
  // after it still apply.
  x = reinterpret_cast<Probe *>(make("rt.probe", "@nosuch 1 @chan 3"));
  EXPECT_TRUE(logHas("error: rt.probe: no attribute \"nosuch\""));
  EXPECT_EQ(x->chan, 3);
  object_free(x);
}

TEST_F(DispatchTest, BadRegistrationsAreRefused) {
  EXPECT_EQ(class_new("rt.tiny", nullptr, nullptr, 2, nullptr, 0), nullptr);
  EXPECT_TRUE(logHas("rt.tiny: record size 2 is smaller than the object header"));
  t_class *c = class_new("rt.bad", LOOM_METHOD(plain_new_int), nullptr, sizeof(t_object), nullptr, 0);
  // A_GIMME hands over all atoms at once, so it cannot be combined with a typed argument. Only
  // this method is refused; the class can still be registered below.
  EXPECT_NE(class_addmethod(c, LOOM_METHOD(probe_anything), "mixed", A_LONG, A_GIMME, 0), MAX_ERR_NONE);
  EXPECT_TRUE(logHas("rt.bad: method \"mixed\": A_GIMME must be the only argument type"));
  EXPECT_EQ(class_register(CLASS_BOX, c), MAX_ERR_NONE);
  // Creating a second class under a used name works; the clash shows when it is registered.
  t_class *again = class_new("rt.bad", LOOM_METHOD(plain_new_int), nullptr, sizeof(t_object), nullptr, 0);
  EXPECT_NE(class_register(CLASS_BOX, again), MAX_ERR_NONE);
  EXPECT_TRUE(logHas("loom: class rt.bad already exists in box"));
  // The refused class has not replaced the first one, and the name stays unknown in the other name
  // space.
  EXPECT_EQ(class_findbyname(CLASS_BOX, gensym("rt.bad")), c);
  EXPECT_EQ(class_findbyname(CLASS_NOBOX, gensym("rt.bad")), nullptr);
}

}  // namespace
}  // namespace loom::test
