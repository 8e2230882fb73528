// The patch walk calls, titles and headless windows, the patcher methods patch hosts use,
// intload by name through the search path, and `in`/`out` outside a host.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "harness.h"
#include "runtime.h"

namespace {

using loom::test::Harness;

// The folder is given without a trailing slash; the tests add "/" and the file name.
const std::string kPatches = LOOM_TEST_PATCHES;

// The index is the walk's position and moves on with a subpatcher found, so a fresh 0 gives the
// first one each time. An object without subpatchers gives null.
t_object *first_subpatcher(t_object *x) {
  long index = 0;
  return static_cast<t_object *>(object_subpatcher(x, &index, nullptr));
}

// These are class names without arguments, so "print a" gives "print". An object that is not a
// patcher has no first box and gives an empty list.
std::vector<std::string> box_classes(t_object *patcher) {
  std::vector<std::string> names;
  for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
    names.push_back(jbox_get_maxclass(b)->s_name);
  return names;
}

TEST(PatchWalk, VisitsBoxesInOrderAndReachesSubpatchers) {
  Harness h;
  t_object *box = h.load(kPatches + "/hostio.maxpat");
  ASSERT_NE(box, nullptr);
  // Loading gives the `p` object that holds the patch, not the patcher; the patcher is reached
  // through object_subpatcher.
  EXPECT_STREQ(object_classname(box)->s_name, "p");
  EXPECT_FALSE(ispatcher(box));

  long index = 0;
  t_object *patcher = static_cast<t_object *>(object_subpatcher(box, &index, nullptr));
  ASSERT_NE(patcher, nullptr);
  EXPECT_TRUE(ispatcher(patcher));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(object_subpatcher(box, &index, nullptr), nullptr);  // one subpatcher only

  EXPECT_EQ(box_classes(patcher), (std::vector<std::string>{"in", "out", "p", "message"}));
  // Two steps from the first box lead to the third, the `p` in the list above. Adding or
  // reordering boxes in hostio.maxpat breaks these walks.
  t_object *sub =
      jbox_get_object(jbox_get_nextobject(jbox_get_nextobject(jpatcher_get_firstobject(patcher))));
  t_object *deeper = first_subpatcher(sub);
  ASSERT_TRUE(ispatcher(deeper));
  EXPECT_EQ(box_classes(deeper), (std::vector<std::string>{"in", "comment"}));

  // Objects without subpatchers, and patchers themselves, have none to give.
  t_object *msg = jbox_get_object(
      jbox_get_nextobject(jbox_get_nextobject(jbox_get_nextobject(jpatcher_get_firstobject(patcher)))));
  EXPECT_EQ(first_subpatcher(msg), nullptr);
  // A patcher that holds a `p` box still gives nothing here: the call looks at the object itself,
  // not at the boxes inside it.
  EXPECT_EQ(first_subpatcher(patcher), nullptr);
  EXPECT_EQ(jpatcher_get_firstobject(msg), nullptr);
}

TEST(PatchWalk, FreeingAnObjectTakesItsBoxAway) {
  Harness h;
  t_object *a = h.make("print a");
  t_object *b = h.make("print b");
  t_object *c = h.make("print c");
  ASSERT_TRUE(a && b && c);
  // The middle box goes, so the walk has to join its two neighbours. All three have the same class
  // name, which is why the checks below compare object pointers as well.
  object_free(b);
  EXPECT_EQ(box_classes(h.top()), (std::vector<std::string>{"print", "print"}));
  EXPECT_EQ(jbox_get_object(jpatcher_get_firstobject(h.top())), a);
  EXPECT_EQ(jbox_get_object(jbox_get_nextobject(jpatcher_get_firstobject(h.top()))), c);
}

TEST(PatcherWindow, TitlesFrontAndCloseWriteWindowLines) {
  Harness h;
  t_object *patcher = first_subpatcher(h.load(kPatches + "/hostio.maxpat"));
  ASSERT_NE(patcher, nullptr);
  object_method(patcher, gensym("front"));
  // Until a title is set, the window line uses the file name.
  EXPECT_EQ(h.log().back(), "window: front hostio.maxpat");
  EXPECT_EQ(jpatcher_set_title(patcher, gensym("hostio.maxpat (3)")), MAX_ERR_NONE);
  method front = getfn(patcher, gensym("front"));
  ASSERT_NE(front, nullptr);
  // The method is called directly with the patcher as its only argument, without object_method.
  // The cast through void (*)(void) is the generic function type that GCC's cast warning accepts;
  // the call itself must use the real signature.
  reinterpret_cast<void (*)(t_object *)>(reinterpret_cast<void (*)(void)>(front))(patcher);
  EXPECT_EQ(h.log().back(), "window: front hostio.maxpat (3)");
  object_method(patcher, gensym("wclose"), h.top());
  EXPECT_EQ(h.log().back(), "window: close hostio.maxpat (3)");
  size_t lines = h.log().size();
  // A second close must write nothing, so the line count is compared, as the last line would look
  // the same either way.
  object_method(patcher, gensym("wclose"));  // already closed
  EXPECT_EQ(h.log().size(), lines);
  EXPECT_NE(jpatcher_set_title(h.make("print"), gensym("x")), MAX_ERR_NONE);
}

TEST(PatcherMethods, AssociationAndNoedit) {
  Harness h;
  t_object *patcher = first_subpatcher(h.load(kPatches + "/hostio.maxpat"));
  // Starting from a pointer that is not null proves that getassoc writes null when nothing is
  // associated, rather than leaving the variable alone.
  void *assoc = &assoc;
  object_method(patcher, gensym("getassoc"), &assoc);
  EXPECT_EQ(assoc, nullptr);
  object_method(patcher, gensym("setassoc"), h.top());
  object_method(patcher, gensym("getassoc"), &assoc);
  EXPECT_EQ(assoc, h.top());
  object_method(patcher, gensym("noedit"), reinterpret_cast<void *>(1));
  // The return values are not looked at, so the log is what shows whether one of these messages
  // found no method.
  EXPECT_FALSE(h.logHas("no method"));
}

TEST(Intload, LoadsANameFoundInTheSearchPathWithArguments) {
  Harness h;
  std::filesystem::copy_file(kPatches + "/messages.maxpat", h.tempDir() + "/voice.maxpat");
  char name[MAX_FILENAME_CHARS] = "voice";
  short path = 0;
  t_fourcc type = 0;
  const t_fourcc types[] = {FOUR_CHAR_CODE("maxb"), FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("JSON")};
  // The name gains its extension here and the path its folder id; intload below needs both.
  ASSERT_EQ(locatefile_extended(name, &path, &type, types, 3), 0);
  EXPECT_STREQ(name, "voice.maxpat");
  EXPECT_EQ(type, FOUR_CHAR_CODE("JSON"));
  t_atom args[2];
  atom_setsym(&args[0], gensym("v"));
  atom_setlong(&args[1], 9);
  auto *patcher = static_cast<t_object *>(intload(name, path, nullptr, 2, args, 0));
  ASSERT_NE(patcher, nullptr);
  EXPECT_TRUE(ispatcher(patcher));
  // Both arguments reach the patch: the symbol v and the number 9 appear in what it posts.
  EXPECT_TRUE(h.logHas("post: v: 9 x0"));
  object_method(patcher, gensym("front"));
  EXPECT_EQ(h.log().back(), "window: front voice.maxpat");
  // intload returned the patcher itself, not a box around it, so that is what gets freed.
  object_free(patcher);

  EXPECT_EQ(intload("absent.maxpat", path, nullptr, 0, nullptr, 0), nullptr);
  EXPECT_TRUE(h.logHas("error: loom: absent.maxpat: cannot be opened"));
  EXPECT_EQ(intload("voice.maxpat", 31000, nullptr, 0, nullptr, 0), nullptr);
}

TEST(InOut, CarryTheirNumberAndOutletAndBehaveOutsideAHost) {
  Harness h;
  // The cast relies on the t_object being at the start of t_inout.
  auto *in = reinterpret_cast<t_inout *>(h.make("in 3", "in"));
  auto *out = reinterpret_cast<t_inout *>(h.make("out 2", "out"));
  auto *plain = reinterpret_cast<t_inout *>(h.make("in"));
  ASSERT_TRUE(in && out && plain);
  EXPECT_EQ(in->io_number, 3);
  EXPECT_EQ(out->io_number, 2);
  // Without an argument the number is 1.
  EXPECT_EQ(plain->io_number, 1);
  EXPECT_EQ(in->io_outlet, loom::rt::outlet_at(&in->io_ob, 0));
  EXPECT_EQ(out->io_outlet, loom::rt::outlet_at(&out->io_ob, 0));
  EXPECT_STREQ(jbox_get_maxclass(jpatcher_get_firstobject(h.top()))->s_name, "in");

  h.watch(&in->io_ob, 0);
  h.watch(&out->io_ob, 0);
  h.send(&in->io_ob, 0, "bang");  // an `in` sends nothing of its own
  h.send(&out->io_ob, 0, "list 1 2.5 bar");
  h.send(&out->io_ob, 0, "int 4");
  // The list is compared whole, so it also proves that the bang to `in` left no event, while `out`
  // passed on both of its messages unchanged.
  EXPECT_EQ(h.events(), (std::vector<std::string>{"out[0]: list 1 2.5 bar", "out[0]: int 4"}));

  // How a host reaches an `in`: its own outlet forwards into the object's outlet.
  t_object *feeder = h.make("message hello");
  // Outlet is joined to outlet, with no inlet between: what the feeder sends comes out of the `in`
  // as if the `in` had sent it.
  ASSERT_EQ(outlet_add(loom::rt::outlet_at(feeder, 0), in->io_outlet), MAX_ERR_NONE);
  h.send(feeder, 0, "bang");
  EXPECT_EQ(h.events().back(), "in[0]: hello");
}

}  // namespace
