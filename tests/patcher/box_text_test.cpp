// Reading box text into atoms, and the #N and $N substitutions.
#include "patcher/box_text.h"

#include <gtest/gtest.h>

#include "harness.h"

namespace {

using loom::rt::parse_atoms;

// Renders parsed atoms in one line, each with its type before it, so that the symbol 5 (s:5) and
// the integer 5 (i:5) compare as different. A refused text comes back as "refused: " and the
// reason, which lets one table hold both good and bad input.
std::string read(const std::string &text) {
  std::vector<t_atom> atoms;
  std::string why;
  if (!parse_atoms(text, atoms, &why)) return "refused: " + why;
  std::string out;
  for (const t_atom &a : atoms) {
    if (!out.empty()) out += " | ";
    out += a.a_type == A_LONG ? "i:" : a.a_type == A_FLOAT ? "f:" : "s:";
    out += loom::test::atomsText(1, &a);
  }
  return out;
}

TEST(BoxText, ReadsNumbersSymbolsQuotesAndCommas) {
  loom::test::Harness h;  // boots the runtime
  struct Case {
    const char *text, *atoms;
  };
  // Whole numbers can still become floats: 3000000000, above the 32-bit range, reads as f:3e+09.
  // Quotes join with the text they touch, so a"b c"d is the single symbol ab cd.
  const std::vector<Case> cases = {
      {"cycle~ 440", "s:cycle~ | i:440"},
      {"  -3 +4 0.5 .25 1e3 -2.  ", "i:-3 | i:4 | f:0.5 | f:0.25 | f:1000 | f:-2"},
      {"3000000000 1x inf nan - . -.", "f:3e+09 | s:1x | s:inf | s:nan | s:- | s:. | s:-."},
      {"\"hello world\" \"5\" a\"b c\"d", "s:hello world | s:5 | s:ab cd"},
      {"a\\ b \\, c\\\"", "s:a b | s:, | s:c\""},
      {"1, 2,3", "i:1 | s:, | i:2 | s:, | i:3"},
      {"; r 1;x", "s:; | s:r | i:1 | s:; | s:x"},
      {"", ""},
      {"\"open", "refused: unterminated quote"},
      {"end\\", "refused: backslash at the end of the text"},
  };
  for (const Case &c : cases) EXPECT_EQ(read(c.text), c.atoms) << c.text;
}

TEST(BoxText, SubstitutesArgumentsWholeAndInsideSymbols) {
  loom::test::Harness h;
  std::vector<t_atom> atoms, args(2);
  atom_setlong(&args[0], 7);
  atom_setfloat(&args[1], 0.5);
  ASSERT_TRUE(parse_atoms("#1 #2 v#1_#2 #3 #10 ##1 $1", atoms, nullptr));
  loom::rt::substitute_patcher_args(atoms, 2, args.data());
  // Just one digit after # is taken: #10 is argument 1 followed by 0, giving 70, and ##1 gives #7.
  // $1 stays for the message pass below.
  EXPECT_EQ(loom::test::atomsText(static_cast<long>(atoms.size()), atoms.data()), "7 0.5 v7_0.5 0 70 #7 $1");
  EXPECT_EQ(atoms[0].a_type, A_LONG);
  EXPECT_EQ(atoms[1].a_type, A_FLOAT);
  // The text alone can't show this, since a whole float prints like an integer.
  EXPECT_EQ(atoms[3].a_type, A_LONG);
  loom::rt::substitute_message_args(atoms, 1, args.data());
  EXPECT_EQ(loom::test::atomsText(1, &atoms.back()), "7");

  // an abstraction's own name: #0 anywhere, three dashes at the start only
  ASSERT_TRUE(parse_atoms("#0 #0-freq ---buf a---b #1", atoms, nullptr));
  loom::rt::substitute_patcher_args(atoms, 2, args.data(), gensym("1005"));
  EXPECT_EQ(loom::test::atomsText(static_cast<long>(atoms.size()), atoms.data()),
            "1005 1005-freq 1005buf a---b 7");
  // The name stays a symbol although 1005 looks like a number.
  EXPECT_EQ(atoms[0].a_type, A_SYM);
}

}  // namespace
