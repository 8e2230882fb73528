// Objects: the header, the live-object test, freeing, and objects registered by name.
#include <string>
#include <vector>

#include "runtime_fixture.h"

namespace loom::test {
namespace {

// Makes bare objects of one registered class and follows them through validity checks, naming,
// attachment and freeing. Each Thing can point at a counter and a list owned by the test, which
// its free and notify methods fill in, so effects stay visible after the object is gone. Both
// pointers stay null unless a test sets them, and they must outlive the object or its last
// notification.
struct Thing {
  t_object ob;
  int *freed;
  std::vector<std::string> *heard;  // "MSG from CLASS" for every notification
};

t_class *thingClass;

void *thing_new() { return object_alloc(thingClass); }
void thing_free(Thing *x) {
  if (x->freed) ++*x->freed;
  object_free(x);  // a free function freeing its own object again must be harmless
}
// The sender is tested while the notification runs, so a plain "free from rt.thing" proves that
// the server was still a live object at that moment; otherwise the line would end in " (gone)".
t_max_err thing_notify(Thing *x, t_symbol *s, t_symbol *msg, void *sender, void *) {
  if (x->heard)
    x->heard->push_back(std::string(msg->s_name) + " from " + s->s_name +
                        (object_valid(sender) ? "" : " (gone)"));
  return MAX_ERR_NONE;
}

class ObjectsTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    // The class outlives each test, so it is registered only once; a second registration under the
    // same name would be refused.
    if (!thingClass) {
      thingClass =
          class_new("rt.thing", LOOM_METHOD(thing_new), LOOM_METHOD(thing_free), sizeof(Thing), nullptr, 0);
      class_addmethod(thingClass, LOOM_METHOD(thing_notify), "notify", A_CANT, 0);
      class_register(CLASS_NOBOX, thingClass);
    }
  }
  Thing *make() { return static_cast<Thing *>(newinstance(gensym("rt.thing"), 0, nullptr)); }
};

TEST_F(ObjectsTest, HeaderLiveTestAndFreeing) {
  Thing *x = make();  // a "nobox" class can be made by name too
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->ob.o_magic, OB_MAGIC);
  EXPECT_EQ(class_nameget(x->ob.o_class), gensym("rt.thing"));
  EXPECT_EQ(object_classname(x), gensym("rt.thing"));
  EXPECT_TRUE(object_valid(x));
  // The live test must cope with any pointer value: one inside an object, one on the stack, null,
  // and the address 1, which cannot be read at all.
  EXPECT_FALSE(object_valid(reinterpret_cast<char *>(x) + 1));
  int local = 0;
  EXPECT_FALSE(object_valid(&local));
  EXPECT_FALSE(object_valid(nullptr));
  EXPECT_FALSE(object_valid(reinterpret_cast<void *>(t_int{1})));

  Thing *y = make();
  auto all = rt::live_objects();
  // The live list keeps creation order, so x must come before y.
  auto ix = std::find(all.begin(), all.end(), &x->ob), iy = std::find(all.begin(), all.end(), &y->ob);
  ASSERT_TRUE(ix != all.end() && iy != all.end());
  EXPECT_LT(ix, iy);

  int freed = 0;
  x->freed = &freed;
  EXPECT_EQ(object_free(x), MAX_ERR_NONE);
  // One count, although thing_free calls object_free on the same object again from inside the
  // teardown.
  EXPECT_EQ(freed, 1);
  EXPECT_FALSE(object_valid(x));
  // A freed pointer is still accepted as a question here: it gives null instead of a class name.
  EXPECT_EQ(object_classname(x), nullptr);
  EXPECT_EQ(object_free(x), MAX_ERR_INVALID_PTR);  // no second teardown, and a clear line
  EXPECT_TRUE(logHas("error: loom: object_free: not a live object"));
  freeobject(&y->ob);
  EXPECT_FALSE(object_valid(y));
}

TEST_F(ObjectsTest, RegisteredNamesPerNameSpace) {
  Thing *a = make();
  Thing *b = make();
  t_symbol *ns = gensym("rt_namespace"), *other = gensym("rt_other");
  t_symbol *name = gensym("snd");
  // Registering the same object again under its own name succeeds, while another object is turned
  // away with null. The same name in another name space is independent.
  EXPECT_EQ(object_register(ns, name, a), a);
  EXPECT_EQ(object_register(ns, name, a), a);
  EXPECT_EQ(object_register(ns, name, b), nullptr);  // taken
  EXPECT_EQ(object_register(other, name, b), b);
  EXPECT_EQ(object_findregistered(ns, name), a);
  EXPECT_EQ(object_findregistered(other, name), b);
  EXPECT_EQ(object_unregister(a), MAX_ERR_NONE);
  EXPECT_EQ(object_findregistered(ns, name), nullptr);
  // The name became free when a was unregistered, so b can now take it and holds it in both name
  // spaces.
  EXPECT_EQ(object_register(ns, name, b), b);
  object_free(b);  // freeing unregisters everywhere
  EXPECT_EQ(object_findregistered(ns, name), nullptr);
  EXPECT_EQ(object_findregistered(other, name), nullptr);
  object_free(a);
}

// Attached clients hear their server's notifications, "free" while the server is still whole;
// a freed client or server is detached from everything.
TEST_F(ObjectsTest, AttachedClientsHearNotificationsAndFree) {
  // client stays attached until the server is freed, while other leaves earlier, so the two lists
  // show who is still told.
  Thing *server = make(), *client = make(), *other = make();
  std::vector<std::string> heard, otherHeard;
  client->heard = &heard;
  other->heard = &otherHeard;
  EXPECT_EQ(object_attach_byptr(client, server), MAX_ERR_NONE);
  // The repeated attach succeeds but adds nothing: the notification below is heard once, not
  // twice.
  EXPECT_EQ(object_attach_byptr(client, server), MAX_ERR_NONE);  // once is enough
  EXPECT_EQ(object_attach_byptr(other, server), MAX_ERR_NONE);
  EXPECT_EQ(object_attach_byptr(client, client), MAX_ERR_INVALID_PTR);
  int local = 0;
  EXPECT_EQ(object_attach_byptr(client, &local), MAX_ERR_INVALID_PTR);
  object_notify(server, gensym("changed"), nullptr);
  EXPECT_EQ(heard, std::vector<std::string>{"changed from rt.thing"});
  EXPECT_EQ(object_detach_byptr(other, server), MAX_ERR_NONE);
  // Detaching what is no longer attached is an error of its own kind, distinct from an invalid
  // pointer.
  EXPECT_EQ(object_detach_byptr(other, server), MAX_ERR_GENERIC);
  object_free(server);
  // Freeing the server sends "free" to the one client still attached; other has only the earlier
  // line.
  EXPECT_EQ(heard, (std::vector<std::string>{"changed from rt.thing", "free from rt.thing"}));
  EXPECT_TRUE(otherHeard.size() == 1 && otherHeard[0] == "changed from rt.thing");

  Thing *second = make();
  EXPECT_EQ(object_attach_byptr(client, second), MAX_ERR_NONE);
  object_free(client);  // nothing is left to hear the second server go
  client = nullptr;
  object_free(second);
  // Still the two lines from the first server, because freeing the client removed its attachment
  // to the second.
  EXPECT_EQ(heard.size(), 2u);
  object_free(other);
}

TEST_F(ObjectsTest, SymbolsAndAtoms) {
  // Equal text gives the same symbol pointer even from a different buffer, so symbols can be
  // compared by address.
  EXPECT_EQ(gensym("abc"), gensym(std::string("abc").c_str()));
  EXPECT_NE(gensym("abc"), gensym("abd"));
  EXPECT_STREQ(gensym("abc")->s_name, "abc");
  t_atom a[3];
  atom_setlong(&a[0], -7);
  atom_setfloat(&a[1], -2.75);
  atom_setsym(&a[2], gensym("x"));
  // Reading an atom as another type converts it: -2.75 is cut toward zero to -2, and a symbol
  // reads as 0.
  EXPECT_EQ(atom_getlong(&a[1]), -2);
  EXPECT_EQ(atom_getfloat(&a[0]), -7.0f);
  EXPECT_EQ(atom_getlong(&a[2]), 0);
  EXPECT_EQ(atom_getfloat(&a[2]), 0.0f);
  // A number read as a symbol gives the empty symbol, not null, so s_name can still be used.
  EXPECT_EQ(atom_getsym(&a[0]), gensym(""));
  EXPECT_EQ(atom_getsym(&a[2]), gensym("x"));
  EXPECT_EQ(rt::atoms_text(3, a), "-7 -2.75 x");
  EXPECT_EQ(rt::format_float(0.1), "0.1");
  EXPECT_EQ(rt::format_float(3), "3");
  EXPECT_EQ(rt::format_float(1e20), "1e+20");
}

}  // namespace
}  // namespace loom::test
