// clsStrings::Add taking a text by move: the list holds the text, the caller's
// string is left empty, and a list the pieces of Split reach holds the same
// pieces as before, empty ones too.
#include "QuilBase/Clsstrings.h"

#include "QuilBase/Clsstring.h"

#include <gtest/gtest.h>
#include <utility>

using quilbase::clsString;
using quilbase::clsStrings;

TEST(StringsAdd, MovedTextIsHeldAndTheSourceEmptied) {
    clsStrings list;
    clsString longText("a text too long for any inline buffer of the string");
    clsString shortText("ab");
    EXPECT_EQ(list.Add(std::move(longText)), 0);
    EXPECT_EQ(list.Add(std::move(shortText)), 1);
    EXPECT_EQ(list.Add(clsString()), 2);
    EXPECT_EQ(list.Add("xyz", 2), 3);
    EXPECT_TRUE(longText.IsEmpty());
    EXPECT_TRUE(shortText.IsEmpty());
    EXPECT_EQ(list.ValueAt(0), clsString("a text too long for any inline buffer of the string"));
    EXPECT_EQ(list.ValueAt(1), clsString("ab"));
    EXPECT_TRUE(list.ValueAt(2).IsEmpty());
    EXPECT_EQ(list.ValueAt(3), clsString("xy"));
    // The moved-from strings take new text as any other.
    longText = "again";
    EXPECT_EQ(longText, clsString("again"));
}

TEST(StringsAdd, SplitPiecesKeepTheirText) {
    clsStrings list;
    ASSERT_EQ(list.Split(";first;;a much longer third piece of the line;x;", ';'), 5);
    EXPECT_TRUE(list.ValueAt(0).IsEmpty());
    EXPECT_EQ(list.ValueAt(1), clsString("first"));
    EXPECT_TRUE(list.ValueAt(2).IsEmpty());
    EXPECT_EQ(list.ValueAt(3), clsString("a much longer third piece of the line"));
    EXPECT_EQ(list.ValueAt(4), clsString("x"));
}
