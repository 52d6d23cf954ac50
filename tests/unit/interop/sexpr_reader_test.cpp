/*
 * Feeds ParseSexpr short texts and checks what comes back: a tree of lists and atoms for good
 * text, or an error whose message starts with the given name and a line number. The name is just a
 * label for messages, as the text itself is the first argument. The limits on depth and item count
 * are probed from both sides, at the last value taken and the first one refused.
 */
#include "interop/sexpr_reader.h"

#include <gtest/gtest.h>

using namespace quorvane::interop;

TEST(SexprReader, ReadsAtomsStringsAndTheirLines)
{
    const auto root = ParseSexpr("(footprint \"Touch \\\"A\\\"\\\\\" (at -1.5 2e1)\n"
                                 "  (descr \"two\\nlines\")\n  (pad 1 smd))\n",
        "t.kicad_mod");
    ASSERT_TRUE(root) << root.Error().message;
    EXPECT_EQ(root->Head(), "footprint");
    // The head word, the quoted name and the three inner lists make five, so the head is items[0]
    // and arguments start at items[1].
    ASSERT_EQ(root->items.size(), 5u);
    EXPECT_TRUE(root->items[1].quoted);
    EXPECT_EQ(root->items[1].atom, "Touch \"A\"\\");
    const SexprNode* at = root->Child("at");
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->items[1].atom, "-1.5");
    EXPECT_FALSE(at->items[1].quoted);
    EXPECT_EQ(at->items[2].atom, "2e1");
    EXPECT_EQ(root->Child("descr")->items[1].atom, "two\nlines");
    EXPECT_EQ(root->Child("descr")->line, 2);
    // The \n inside the descr string is a backslash and an n in the text, not a line break, so it
    // must not advance the count.
    EXPECT_EQ(root->Child("pad")->line, 3);
    EXPECT_EQ(root->Child("pad")->items[1].atom, "1");
    EXPECT_EQ(root->Child("none"), nullptr);
    EXPECT_EQ(root->items[1].Head(), "") << "an atom has no head";
}

TEST(SexprReader, RefusesMalformedTextNamingTheLine)
{
    struct Case {
        std::string text;
        const char* message;
    };
    // One list more than the default limit of 64, with its brackets balanced, so depth is the one
    // thing wrong with it.
    const std::string deep = std::string(65, '(') + std::string(65, ')');
    for (const Case& c :
        {
            Case { "", "t:1: the file holds no expression." },
            Case { "  \n ", "t:2: the file holds no expression." },
            Case { "(a\n(b c)\n", "t:1: the '(' here is never closed." },
            Case { "(a)\n)", "t:2: text after the closing ')' of the expression begun on line 1." },
            Case { ")", "t:1: a ')' with no '(' before it." },
            Case { "(a\n \"open\n\n", "t:2: the string begun here is never closed." },
            Case { "(a \"x\\", "t:1: the string begun here is never closed." },
            Case { "(a b\"c\")", "t:1: a '\"' inside the word \"b\"." },
            Case {
                "(a) (b)", "t:1: text after the closing ')' of the expression begun on line 1." },
            Case { deep, "t:1: lists nested more than 64 deep." },
        }) {
        const auto root = ParseSexpr(c.text, "t");
        ASSERT_FALSE(root) << c.text;
        EXPECT_EQ(root.Error().message, c.message) << c.text;
    }
    // Exactly at the limits is taken.
    EXPECT_TRUE(ParseSexpr(std::string(64, '(') + std::string(64, ')'), "t"));
    // The list itself counts as an item: (a b c) is 1 + 3 = 4 and just fits, while (a b c d) makes
    // 5.
    EXPECT_TRUE(ParseSexpr("(a b c)", "t", { 64, 4 }));
    EXPECT_EQ(ParseSexpr("(a b c d)", "t", { 64, 4 }).Error().message, "t:1: more than 4 items.");
}

TEST(SexprReader, HostileDepthIsRefusedWithoutExhaustingTheStack)
{
    // A million open lists: refused at the depth limit, not by a crash.
    const auto root = ParseSexpr(std::string(1'000'000, '('), "t");
    // None of these lists is closed either, so the depth error has to come before the one for an
    // unclosed '('.
    ASSERT_FALSE(root);
    EXPECT_EQ(root.Error().message, "t:1: lists nested more than 64 deep.");
}
