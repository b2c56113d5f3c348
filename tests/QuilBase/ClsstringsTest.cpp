/*
 * Checks clsStrings, an ordered list whose positions may each hold a key and a value, together
 * with clsIntegers, ReplaceFromCollection and SplitByKeywords. Make builds a list from short
 * "key=value" strings, the call under test changes or reads it, and Pairs or Values turns the
 * result into standard vectors, so one assertion compares the whole content and its order. Many
 * tests walk a table of cases; where the call changes the list, each row builds a new one. The
 * file tests work in a temporary directory and compare the exact text written.
 */
#include "QuilBase/Clsstrings.h"

#include "QuilBase/Clscstrings.h"
#include "tests/support/FailingHeap.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace quilbase;
using testsupport::FailingHeap;
using testsupport::ReadWholeFile;
using testsupport::TempDir;
using testsupport::WriteWholeFile;

namespace {

const std::string kNone = "<none>"; // a missing key, value or node

using Pair = std::pair<std::string, std::string>;

// Each position as (key, value); kNone marks what is missing.
std::vector<Pair> Pairs(const clsStrings& list) {
    // A null pointer becomes kNone while an empty string stays "", so {kNone, "b"} and {"", "b"}
    // count as different results. Count() includes emptied slots, which therefore appear here too.
    std::vector<Pair> out;
    for (int i = 0; i < list.Count(); ++i) {
        const clsString* key = list.GetKey(i);
        const clsString* value = list.GetValue(i);
        out.emplace_back(key ? key->ToStd() : kNone, value ? value->ToStd() : kNone);
    }
    return out;
}

// Leaves the keys out, so a test that uses it proves nothing about them; an emptied slot still
// shows as kNone.
std::vector<std::string> Values(const clsStrings& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.GetValue(i) ? list.GetValue(i)->ToStd() : kNone);
    return out;
}

// Keyless values, and key=value pairs for items holding "=".
clsStrings Make(const std::vector<std::string>& items) {
    clsStrings list;
    for (const std::string& item : items) {
        // The first "=" decides: "k=v=w" would give key "k" and value "v=w", and "=v" an empty
        // key, which is not the same as no key. An item without "=" gets a null key.
        auto eq = item.find('=');
        if (eq == std::string::npos)
            list.Add(clsString(item));
        else
            list.Put(clsString(item.substr(0, eq)), clsString(item.substr(eq + 1)));
    }
    return list;
}

} // namespace

TEST(Clsstrings, SplitCutsTextIntoPieces) {
    struct Case {
        const char* text;
        // 0 stores the piece without a key, 1 stores it as key and value alike, 2 cuts it at its
        // first "=", and 3 uses the name as key but keeps the whole piece as value. An unknown
        // type such as 7 yields no pieces.
        int type;
        bool trim;
        // Keeps a separator between quotes from cutting, while the quotes themselves stay in the
        // piece unless unquote is set too.
        bool protect;
        bool unquote;
        std::vector<Pair> pairs;
    } cases[] = {
        {"a,b,", 0, false, false, false, {{kNone, "a"}, {kNone, "b"}}},
        {"a,,b", 0, false, false, false, {{kNone, "a"}, {kNone, ""}, {kNone, "b"}}},
        {",a", 0, false, false, false, {{kNone, ""}, {kNone, "a"}}},
        {"", 0, false, false, false, {}},
        {"  a ,  b", 0, true, false, false, {{kNone, "a"}, {kNone, "b"}}},
        {"x='a,b',y", 0, false, true, false, {{kNone, "x='a,b'"}, {kNone, "y"}}},
        {"x='a,b',y", 0, false, false, false, {{kNone, "x='a"}, {kNone, "b'"}, {kNone, "y"}}},
        {"'a,b',c", 0, false, true, true, {{kNone, "a,b"}, {kNone, "c"}}},
        {"a,b", 1, false, false, false, {{"a", "a"}, {"b", "b"}}},
        {"k=v=w,k,=v", 2, false, false, false, {{"k", "v=w"}, {"k", ""}, {"", "v"}}},
        {" k = v ", 2, true, false, false, {{"k", "v"}}},
        {"k='v'", 2, false, false, true, {{"k", "v"}}},
        {"k=v,x", 3, false, false, false, {{"k", "k=v"}, {"x", "x"}}},
        {"a,b", 7, false, false, false, {}},
    };
    for (const auto& c : cases) {
        // The item "old" proves that Split replaces the content. It must vanish even when the text
        // is empty or the type unknown, where the answer is 0.
        clsStrings list = Make({"old"});
        EXPECT_EQ(list.Split(c.text, ',', c.type,
                             {.trim = c.trim, .protectQuoted = c.protect, .unquote = c.unquote}),
                  static_cast<int>(c.pairs.size()))
            << c.text << " type " << c.type;
        EXPECT_EQ(Pairs(list), c.pairs) << c.text << " type " << c.type;
    }
}

TEST(Clsstrings, SplitOptionsForKeys) {
    clsStrings list;
    // The prefix is the separator itself, and the first key gets it as well, although no ";"
    // stands before "a" in the text.
    list.Split("a=1;b=2", ';', clsStrings::kSplitNameValue, {.prefixKeys = true});
    EXPECT_EQ(Pairs(list), (std::vector<Pair>{{";a", "1"}, {";b", "2"}}));

    // The quote character decides what protects a separator.
    list.Split("\"x,y\",z", ',', clsStrings::kSplitValue,
               {.protectQuoted = true, .quoteChar = '"'});
    EXPECT_EQ(Values(list), (std::vector<std::string>{"\"x,y\"", "z"}));

    // AddSplit appends; repeated keys give repeated nodes.
    list.AddSplit("z=1,z=2", ',', clsStrings::kSplitNameValue);
    // Two pieces from the Split above plus two appended pairs.
    EXPECT_EQ(list.Count(), 4);
    // The lookup ignores letter case and stops at the first match, so "Z" finds z=1 and never
    // reaches z=2.
    EXPECT_EQ(list.ValueOf("Z").ToStd(), "1");

    // The text may be one of the list's own values.
    list.Split(*list.GetValue(1), ',');
    // Split discards the old values, and its argument is one of them, so the text must outlive the
    // clearing for "z" to come out.
    EXPECT_EQ(Values(list), (std::vector<std::string>{"z"}));
}

TEST(Clsstrings, ParseQueryAppendsTheParameters) {
    struct Case {
        const char* url;
        // Turns %41 into "A" but leaves "+" as it is. An incomplete escape is dropped: "a+b%2"
        // becomes "a+b".
        bool decode;
        bool prefix;
        // The returned text before the first "?". A later "?" belongs to the value, as in
        // "?a=b?c", and without any "?" the whole text comes back and no pair is added.
        const char* page;
        std::vector<Pair> pairs;
    } cases[] = {
        {"page?a=1&b=%41", true, false, "page", {{"old", "x"}, {"a", "1"}, {"b", "A"}}},
        {"page?a=1&b=%41", false, true, "page", {{"old", "x"}, {"&a", "1"}, {"&b", "%41"}}},
        {"page?q=a+b%2", true, false, "page", {{"old", "x"}, {"q", "a+b"}}},
        {"page?x&=v&", true, false, "page", {{"old", "x"}, {"x", ""}, {"", "v"}}},
        {"?a=b?c", true, false, "", {{"old", "x"}, {"a", "b?c"}}},
        {"page", true, false, "page", {{"old", "x"}}},
    };
    for (const auto& c : cases) {
        // The pair "old" must stay in front, since ParseQuery adds to the list instead of
        // replacing it.
        clsStrings list = Make({"old=x"});
        EXPECT_EQ(list.ParseQuery(c.url, c.decode, c.prefix).ToStd(), c.page) << c.url;
        EXPECT_EQ(Pairs(list), c.pairs) << c.url;
    }
}

TEST(Clsstrings, SeparatorConstructorAddsKeylessPieces) {
    struct Case {
        // A std::string, because one row carries a NUL at index 3 that a plain literal could not
        // pass on.
        std::string text;
        std::vector<std::string> values;
    } cases[] = {
        {"a;b;", {"a", "b"}},
        {";;", {"", ""}},
        {";", {""}},
        {"", {}},
        {"a;;b", {"a", "", "b"}},
        {std::string("a;b\0;c", 6), {"a", "b"}}, // the text ends at its first NUL
    };
    for (const auto& c : cases) {
        clsStrings list(clsString(c.text), ';');
        EXPECT_EQ(Values(list), c.values);
        // Null has two causes here: the piece has no key, or, for the empty text, position 0 does
        // not exist.
        EXPECT_EQ(list.GetKey(0), nullptr);
    }
    const char* texts[] = {"x", nullptr, "z"};
    // A null entry becomes an empty value, not an empty slot, so list positions keep matching the
    // array's indexes.
    clsStrings fromArray(texts, 3);
    EXPECT_EQ(Values(fromArray), (std::vector<std::string>{"x", "", "z"}));
}

TEST(Clsstrings, SetLinesTreatsCrLfAsOneLineEnd) {
    clsStrings list;
    // The final line end closes "b" and opens no third, empty line.
    EXPECT_EQ(list.SetLines("a\r\nb\r\n"), 2);
    EXPECT_EQ(Values(list), (std::vector<std::string>{"a", "b"}));
    // A "\r" without "\n" is ordinary text. The answer is 1 rather than 3 because each call
    // replaces the earlier lines.
    EXPECT_EQ(list.SetLines("a\rb"), 1);
    EXPECT_EQ(Values(list), (std::vector<std::string>{"a\rb"}));
    EXPECT_EQ(list.SetLines("k=v\nx=y", clsStrings::kSplitNameValue), 2);
    EXPECT_EQ(list.ValueOf("x").ToStd(), "y");
    EXPECT_EQ(list.SetLines(""), 0);
    EXPECT_EQ(list.Count(), 0);
}

TEST(Clsstrings, LoadTextReadsLinesOrFixedPieces) {
    TempDir dir;
    const std::string path = dir.File("t.txt");
    WriteWholeFile(path, "one\r\ntwo\r\nthree");
    clsStrings list = Make({"old"});
    EXPECT_TRUE(list.LoadText(path.c_str(), 0));
    EXPECT_EQ(Values(list), (std::vector<std::string>{"one", "two", "three"}));
    // A positive size cuts by length and treats line ends as ordinary bytes: the 15 bytes give
    // pieces of 6, 6 and 3.
    EXPECT_TRUE(list.LoadText(path.c_str(), 6));
    EXPECT_EQ(Values(list), (std::vector<std::string>{"one\r\nt", "wo\r\nth", "ree"}));
    // A missing file also answers true and leaves the list empty, so the result does not tell a
    // caller whether the file existed.
    EXPECT_TRUE(list.LoadText(dir.File("missing").c_str(), 0));
    EXPECT_EQ(list.Count(), 0);
}

TEST(Clsstrings, JoinBuildsOneText) {
    clsStrings keyed = Make({"k1=a", "k2=b", "c"});
    clsStrings gap = Make({"a", "b", "c"});
    // DeleteAt empties the position without closing the gap, so "b" and "c" keep indexes 1 and 2.
    gap.DeleteAt(0); // an empty first position
    struct Case {
        const clsStrings* list;
        bool useSeparator;
        bool withKeys;
        int first;
        // Inclusive: 0 to 1 joins two items. -1 means up to the end, and a value beyond the end,
        // such as 99, is cut back to it.
        int last;
        // 0 adds no quotes; any other character here wraps key and value separately, leaving the
        // "=" outside.
        char quote;
        const char* expected;
    } cases[] = {
        {&keyed, true, false, 0, -1, 0, "a,b,c"},
        {&keyed, true, true, 0, -1, 0, "k1=a,k2=b,=c"}, // a keyless value keeps the separator
        {&keyed, false, false, 0, -1, 0, "abc"},
        {&keyed, true, false, 1, 99, 0, "b,c"},
        {&keyed, true, true, 0, 1, '\'', "'k1'='a','k2'='b'"},
        {&keyed, true, false, 3, -1, 0, ""},
        {&gap, true, false, 0, -1, 0, ",b,c"}, // the separator still follows the empty slot
    };
    for (const auto& c : cases) {
        clsString text =
            c.list->Join(",", c.useSeparator, c.withKeys, "=", c.first, c.last, c.quote);
        EXPECT_EQ(text.ToStd(), c.expected);
        EXPECT_GE(text.Capacity(), text.Length());
    }
    clsStrings quoted = Make({"it's"});
    // A quote inside the value is doubled, so that it cannot be taken for the closing one.
    EXPECT_EQ(quoted.Join(",", true, false, "=", 0, -1, '\'').ToStd(), "'it''s'");
}

TEST(Clsstrings, SaveToFileWritesOneLinePerValue) {
    TempDir dir;
    const std::string path = dir.File("s.txt");
    // The first value holds a double quote and a backslash. Both are doubled when quoting is on
    // and written unchanged when it is off.
    clsStrings list = Make({"k=a\"b\\c", "plain"});
    struct Case {
        bool withKeys;
        bool quote;
        // With 0, key and value follow each other directly, giving "k" and then the value.
        // Otherwise a keyless value still gets the separator, as in "=plain".
        char keySeparator;
        const char* expected;
    } cases[] = {
        {false, false, '=', "a\"b\\c\r\nplain\r\n"},
        {false, true, '=', "\"a\"\"b\\\\c\"\r\n\"plain\"\r\n"},
        {true, false, '=', "k=a\"b\\c\r\n=plain\r\n"},
        {true, false, 0, "ka\"b\\c\r\nplain\r\n"},
        {true, true, ':', "\"k\":\"a\"\"b\\\\c\"\r\n\"\":\"plain\"\r\n"},
    };
    for (const auto& c : cases) {
        // The fourth argument, true, starts the file afresh, so each row sees just its own output;
        // false would append to the previous row's.
        ASSERT_TRUE(list.SaveToFile(path.c_str(), c.withKeys, c.quote, true, c.keySeparator));
        EXPECT_EQ(ReadWholeFile(path), c.expected);
    }
}

TEST(Clsstrings, SaveToFileAppendsAndStopsAtNul) {
    TempDir dir;
    const std::string path = dir.File("s.txt");
    WriteWholeFile(path, "first\r\n");
    clsStrings list;
    // The explicit length of 5 carries the NUL into Add, where a plain literal would end at it.
    // The saved line stops there, as "ab".
    list.Add(std::string_view("ab\0cd", 5));
    list.Add("");
    list.DeleteAt(1); // an empty slot writes nothing
    list.Add("z");
    ASSERT_TRUE(list.SaveToFile(path.c_str(), false, true, false));
    EXPECT_EQ(ReadWholeFile(path), "first\r\n\"ab\"\r\n\"z\"\r\n");
}

TEST(Clsstrings, SaveToFileReportsEveryFailure) {
    TempDir dir;
    clsStrings list = Make({"a", "b"});
    // SaveToFile does not create missing folders.
    EXPECT_FALSE(list.SaveToFile(dir.File("no/such/folder/x.txt").c_str()));
    // /dev/full opens but refuses every byte: the flush or the close fails.
    EXPECT_FALSE(list.SaveToFile("/dev/full", true, true, true));
    EXPECT_FALSE(list.SaveToFile("/dev/full", false, false, false));
    clsStrings empty;
    // An empty list is no failure: the file is created with no content.
    EXPECT_TRUE(empty.SaveToFile(dir.File("empty.txt").c_str()));
    EXPECT_EQ(ReadWholeFile(dir.File("empty.txt")), "");
}

TEST(Clsstrings, PutReplacesKeepsOrAppends) {
    struct Case {
        bool replace;
        // An existing key keeps its value and its position is returned, so the index alone does
        // not say whether "new" was stored.
        bool onlyIfMissing;
        // Compared without regard to letter case, but a replacement also takes over the new
        // spelling: "B" ends up in place of "b".
        const char* key;
        int index;
        std::vector<Pair> pairs;
    } cases[] = {
        {true, false, "B", 1, {{"a", "1"}, {"B", "new"}, {"c", "3"}}},
        {false, true, "b", 1, {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
        {false, false, "b", 3, {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"b", "new"}}},
        {true, false, "d", 3, {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "new"}}},
        {false, true, "d", 3, {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "new"}}},
    };
    for (const auto& c : cases) {
        clsStrings list = Make({"a=1", "b=2", "c=3"});
        EXPECT_EQ(list.Put(c.key, "new", c.replace, c.onlyIfMissing), c.index) << c.key;
        EXPECT_EQ(Pairs(list), c.pairs) << c.key;
    }
    clsStrings list = Make({"a=1"});
    EXPECT_TRUE(list.Set("A", "2"));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.ValueOf("a").ToStd(), "2");
}

TEST(Clsstrings, PutAnswersMinusOneWhenTheListCannotGrow) {
    clsStrings list = Make({"a=1"});
    // Set up after the list, so that the first node is already in place when allocations begin to
    // fail.
    FailingHeap heap(0, 2);
    EXPECT_EQ(list.Put("b", "2"), -1); // the second node needs a larger array
    EXPECT_EQ(list.Add("x"), -1);
    // A refused insertion must not be counted.
    EXPECT_EQ(list.Count(), 1);
}

TEST(Clsstrings, MergeAppendsMissingKeysAndReplacesOnRequest) {
    const clsStrings source = Make({"b=new", "d=4", "free"});
    struct Case {
        // When false, "b" keeps "2" and the keyless "free" is left out; when true, "b" changes in
        // place and "free" is appended.
        bool replace;
        std::vector<Pair> pairs;
    } cases[] = {
        {true, {{"a", "1"}, {"b", "new"}, {"c", "3"}, {"d", "4"}, {kNone, "free"}}},
        {false, {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}},
    };
    for (const auto& c : cases) {
        clsStrings list = Make({"a=1", "b=2", "c=3"});
        list.Merge(source, c.replace);
        EXPECT_EQ(Pairs(list), c.pairs);
    }
    clsStrings self = Make({"a=1", "x"});
    // The keyless "x" is appended once. Merge must stop at the source's original two positions, or
    // it would read its own additions as further source items.
    self.Merge(self, true);
    EXPECT_EQ(Pairs(self), (std::vector<Pair>{{"a", "1"}, {kNone, "x"}, {kNone, "x"}}));
}

TEST(Clsstrings, AddFromCopiesThePairsThatPass) {
    const clsStrings source = Make({"a=9", "n=1", "free", "m=X"});
    struct Case {
        // Skips a pair whose key the list already has. With all three flags off, "a" is appended a
        // second time; the keyless "free" is copied in none of the rows.
        bool skipKeys;
        bool skipValues;
        bool replace;
        std::vector<Pair> pairs;
    } cases[] = {
        {false, false, false, {{"a", "1"}, {"b", "x"}, {"a", "9"}, {"n", "1"}, {"m", "X"}}},
        {true, false, false, {{"a", "1"}, {"b", "x"}, {"n", "1"}, {"m", "X"}}},
        // "1" and "X" are values of the list already (letter case aside).
        {false, true, false, {{"a", "1"}, {"b", "x"}, {"a", "9"}}},
        {false, false, true, {{"a", "9"}, {"b", "x"}, {"n", "1"}, {"m", "X"}}},
    };
    for (const auto& c : cases) {
        clsStrings list = Make({"a=1", "b=x"});
        // The answer is the size of the list afterwards, not the number of pairs added: the first
        // row gives 5 for three additions.
        EXPECT_EQ(list.AddFrom(source, c.skipKeys, c.skipValues, c.replace),
                  static_cast<int>(c.pairs.size()));
        EXPECT_EQ(Pairs(list), c.pairs);
    }
}

TEST(Clsstrings, CopiesGiveEveryPositionAKeyAndAValue) {
    clsStrings list = Make({"k=v", "free", "gone"});
    list.DeleteAt(2);
    // A copy is not identical: a missing key becomes "", and an emptied slot becomes an empty
    // pair. Positions and count stay the same, but code that tests GetKey for null will act
    // differently on a copy.
    clsStrings copy(list);
    EXPECT_EQ(Pairs(copy), (std::vector<Pair>{{"k", "v"}, {"", "free"}, {"", ""}}));
    EXPECT_NE(copy.GetValue(0), list.GetValue(0));
    // Assigning a list to itself must not clear the content before it is read.
    copy = copy;
    EXPECT_EQ(copy.Count(), 3);
    clsStrings assigned;
    assigned = list;
    EXPECT_EQ(Pairs(assigned), Pairs(copy));
}

TEST(Clsstrings, RemovingValues) {
    clsStrings list = Make({"a", "x=A", "b", "a", "B"});
    // Letter case is ignored and the first match wins, so "B" finds the "b" at 2 before the "B" at
    // 4.
    EXPECT_EQ(list.IndexOfText("B"), 2);
    EXPECT_EQ(list.IndexOfText("c"), -1);
    // Removes "a", "A" and "a". The second argument, true, closes the gaps, so the survivors move
    // to positions 0 and 1.
    EXPECT_EQ(list.RemoveText("A", true), 3);
    EXPECT_EQ(Values(list), (std::vector<std::string>{"b", "B"}));

    clsStrings unpacked = Make({"a", "b", "a"});
    // The argument is itself one of the values to go, at position 0, yet the "a" at 2 must still
    // be matched after that one is removed. With false, the emptied slots stay.
    EXPECT_EQ(unpacked.RemoveText(*unpacked.GetValue(0), false), 2);
    EXPECT_EQ(Values(unpacked), (std::vector<std::string>{kNone, "b", kNone}));

    struct Case {
        // Empty values and empty slots go in either case; a filler also removes values made of
        // nothing but that character, here "-" and "--".
        char filler;
        std::vector<std::string> left;
    } cases[] = {
        {0, {"-", "a", "--"}},
        {'-', {"a"}},
    };
    for (const auto& c : cases) {
        clsStrings blanks = Make({"", "-", "a", "x", "--"});
        blanks.DeleteAt(3); // an empty slot
        blanks.RemoveEmpty(c.filler);
        EXPECT_EQ(Values(blanks), c.left);
    }
}

TEST(Clsstrings, ValuesByPositionAndKey) {
    clsStrings list = Make({"k=v", "w"});
    EXPECT_EQ(list.ValueAt(1).ToStd(), "w");
    // A position past the end gives empty text, just as a stored "" would. GetValue by key can
    // tell the difference, since it answers null.
    EXPECT_EQ(list.ValueAt(5).ToStd(), "");
    EXPECT_EQ(list.ValueOf("K").ToStd(), "v");
    EXPECT_EQ(list.ValueOf("none").ToStd(), "");
    ASSERT_NE(list.GetValue("k"), nullptr);
    EXPECT_EQ(list.GetValue("none"), nullptr);
    EXPECT_TRUE(list.SetValueAt(1, "z"));
    // Position 2 is one past the end, and SetValueAt does not append.
    EXPECT_FALSE(list.SetValueAt(2, "z"));
    // The number limits how many characters are taken, -1 taking the whole text; the answer is the
    // new position.
    EXPECT_EQ(list.Add("abcdef", 3), 2);
    EXPECT_EQ(list.Add("xy", -1), 3);
    EXPECT_EQ(Values(list), (std::vector<std::string>{"v", "z", "abc", "xy"}));

    // Takes the value out of the list but keeps its position, so the indexes of later items hold.
    EXPECT_EQ(list.TakeValue("k").ToStd(), "v");
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.GetValue(0), nullptr); // an empty slot stays
    EXPECT_EQ(list.TakeValue("k").ToStd(), "");
}

TEST(Clsstrings, IntegersByName) {
    clsIntegers list;
    EXPECT_EQ(list.Put("peer", 7), 0);
    // Put on clsIntegers appends even if the name exists in another letter case, and the lookup
    // below still returns the first entry, 7.
    EXPECT_EQ(list.Put("PEER", 8), 1);
    EXPECT_EQ(list.ValueOf("peer"), 7);
    // An absent name gives 0, which a caller cannot tell from a stored 0.
    EXPECT_EQ(list.ValueOf("absent"), 0);
    EXPECT_EQ(list.ValueAt(1), 8);
    EXPECT_EQ(list.ValueAt(2), 0);
    ASSERT_NE(list.GetKey(1), nullptr);
    EXPECT_EQ(list.GetKey(1)->ToStd(), "PEER");
    EXPECT_EQ(list.GetKey(2), nullptr);
}

TEST(Clsstrings, ReplaceFromCollectionAppliesThePairsInOrder) {
    clsStrings pairs = Make({"#name#=Rossi", "rossi=Bianchi", "free"});
    const clsString text = "Sig. #NAME#, #name#";
    // Each pair works on the result of the one before: both spellings of "#name#" become "Rossi",
    // and the second pair then turns each into "Bianchi". The keyless "free" changes nothing.
    EXPECT_EQ(ReplaceFromCollection(text, pairs).ToStd(), "Sig. Bianchi, Bianchi");
    EXPECT_EQ(text.ToStd(), "Sig. #NAME#, #name#");
    EXPECT_EQ(ReplaceFromCollection(text, clsStrings()).ToStd(), text.ToStd());
}

TEST(Clsstrings, SplitByKeywordsCutsClauses) {
    // The order matters, because keywords are searched in this sequence, and the trailing space is
    // part of each one. A keyword that does not occur, such as "having ", is passed over.
    clsCStrings keywords("select |from |where |order by |having ", '|');
    struct Case {
        const char* text;
        std::vector<Pair> pairs;
    } cases[] = {
        {"SELECT a, b FROM t WHERE x = 'from y' ORDER BY a",
         {{"select ", "a, b "}, {"from ", "t "}, {"where ", "x = 'from y' "}, {"order by ", "a"}}},
        {"pre select a", {{"select ", "a"}}}, // text before the first keyword is ignored
        // Each keyword is searched after the previous one found.
        {"from t select a", {{"select ", "a"}}},
        {"nothing here", {}},
        // A keyword inside a name is part of the name.
        {"select Datafrom from Asset where Somewhere=1",
         {{"select ", "Datafrom "}, {"from ", "Asset "}, {"where ", "Somewhere=1"}}},
        {"select a from T_from where x_where=1",
         {{"select ", "a "}, {"from ", "T_from "}, {"where ", "x_where=1"}}},
    };
    for (const auto& c : cases) {
        clsStrings result;
        EXPECT_EQ(SplitByKeywords(c.text, keywords, result), static_cast<int>(c.pairs.size()));
        // Keys carry the keyword list's spelling, so "SELECT " in the text is stored as "select ".
        EXPECT_EQ(Pairs(result), c.pairs) << c.text;
    }
    clsStrings result = Make({"kept"});
    // The answer counts the whole list: the item already there plus the one clause added.
    EXPECT_EQ(SplitByKeywords("select 1", keywords, result), 2);
}

TEST(Clsstrings, WipeEmptiesTheList) {
    clsStrings list = Make({"user=anna", "password=secret"});
    list.Wipe();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetValue("password"), nullptr);
    // Numbering starts again at 0.
    EXPECT_EQ(list.Add("again"), 0); // the list stays usable
}
