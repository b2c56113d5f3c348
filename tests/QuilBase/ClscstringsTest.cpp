#include "QuilBase/Clscstrings.h"

#include "tests/support/FailingHeap.h"
#include "tests/support/TempDir.h"

#include <climits>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace quilbase;
using testsupport::FailingHeap;
using testsupport::ReadWholeFile;
using testsupport::TempDir;
using testsupport::WriteWholeFile;

namespace {

const std::string kNullSlot = "<null>"; // stands for a null slot in expected contents

std::vector<std::string> Items(const clsCStrings& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.Get(i) ? list.Get(i)->ToStd() : kNullSlot);
    return out;
}

std::vector<int> Ints(const clsCInts& list) {
    std::vector<int> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.ValueAt(i));
    return out;
}

void Fill(clsCStrings& list, const std::vector<std::string>& items) {
    for (const std::string& s : items) {
        if (s == kNullSlot)
            list.Add(nullptr);
        else
            list.AddValue(clsString(s), 1);
    }
}

} // namespace

TEST(Clscstrings, SetTextCutsAtEverySeparator) {
    struct Case {
        const char* text;
        char separator;
        bool trim;
        char quote;
        std::vector<std::string> items;
    } cases[] = {
        {"a,,b", ',', false, 0, {"a", "", "b"}},
        {",a", ',', false, 0, {"", "a"}},
        {"a,b,", ',', false, 0, {"a", "b"}}, // no empty piece after a final separator
        {",", ',', false, 0, {""}},
        {"", ',', false, 0, {}},
        {"'a';' b '", ';', true, '\'', {"a", "b"}},
        {" a ; b", ';', false, 0, {" a ", " b"}},
        // Quotes never protect a separator here; each half loses its outer quote.
        {"'a,b'", ',', false, '\'', {"a", "b"}},
        {"'it''s'", ',', false, '\'', {"it's"}},
    };
    for (const auto& c : cases) {
        clsCStrings list;
        list.AddValue("old", 1);
        EXPECT_EQ(list.SetText(c.text, c.separator, c.trim, c.quote),
                  static_cast<int>(c.items.size()))
            << c.text;
        EXPECT_EQ(Items(list), c.items) << c.text;
    }
}

TEST(Clscstrings, SetTextOfIntegersReadsAs32BitAtol) {
    struct Case {
        const char* text;
        bool trim;
        std::vector<int> values;
    } cases[] = {
        {"1;2;;4", false, {1, 2, 0, 4}},
        {" 7 ; -3 ;x", true, {7, -3, 0}},
        {"12abc;+5", false, {12, 5}},
        // Digits wrap in 32-bit arithmetic, as atol does where long has 32 bits.
        {"4294967297", false, {1}},
        {"99999999999", false, {1215752191}},
        {"-2147483649", false, {INT_MAX}},
    };
    for (const auto& c : cases) {
        clsCInts list;
        EXPECT_EQ(list.SetText(c.text, ';', c.trim, 0), static_cast<int>(c.values.size()))
            << c.text;
        EXPECT_EQ(Ints(list), c.values) << c.text;
    }
}

TEST(Clscstrings, SetTextAnswersMinusOneWhenTheListCannotGrow) {
    clsCStrings list;
    FailingHeap heap(1, 1); // the first array (two slots) is granted, the growth refused
    EXPECT_EQ(list.SetText("a,b,c,d", ',', false, 0), -1);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "b"}));
}

TEST(Clscstrings, SetTextMayReadOneOfTheListsOwnItems) {
    clsCStrings list;
    list.AddValue("x;y;z", 1);
    EXPECT_EQ(list.SetText(*list.Get(0), ';', false, 0), 3);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"x", "y", "z"}));
}

TEST(Clscstrings, GetTextJoinsTheRange) {
    struct Case {
        std::vector<std::string> items;
        const char* separator;
        char quote;
        int first;
        int last;
        const char* expected;
    } cases[] = {
        {{"a", "b"}, ",", 0, 0, -1, "a,b"},
        {{"a", "b", "c"}, ";", 0, 1, 99, "b;c"},
        {{"a", kNullSlot, "c"}, ", ", 0, 0, -1, "a, c"},
        // Every index after first is preceded by the separator.
        {{kNullSlot, "b"}, ",", 0, 0, -1, ",b"},
        {{"a", "b"}, ",", 0, 2, -1, ""},
        {{}, ",", 0, 0, -1, ""},
        // Items are joined as stored, with or without a quote character.
        {{"it's", "b"}, ",", '\'', 0, -1, "it's,b"},
    };
    for (const auto& c : cases) {
        clsCStrings list;
        Fill(list, c.items);
        clsString text = list.GetText(c.separator, c.quote, c.first, c.last);
        EXPECT_EQ(text.ToStd(), c.expected);
        // The reservation covers the whole join.
        EXPECT_GE(text.Capacity(), text.Length());
    }
}

TEST(Clscstrings, GetTextOfIntegersQuotesEachNumber) {
    clsCInts list;
    list.AddValue(1, 1);
    list.AddValue(-22, 1);
    EXPECT_EQ(list.GetText(",", '"', 0, -1).ToStd(), "\"1\",\"-22\"");
    EXPECT_EQ(list.GetText(", ", 0, 0, -1).ToStd(), "1, -22");
    EXPECT_EQ(list.GetText(",", 0, 1, 5).ToStd(), "-22");
}

TEST(Clscstrings, TheTextInterfaceReachesBothLists) {
    clsCStrings strings;
    clsCInts ints;
    for (clsC_GetSet_Interface* list : {static_cast<clsC_GetSet_Interface*>(&strings),
                                        static_cast<clsC_GetSet_Interface*>(&ints)}) {
        EXPECT_EQ(list->SetText("3|4|5", '|', false, 0), 3);
        EXPECT_EQ(list->GetText("+", 0, 0, -1).ToStd(), "3+4+5");
    }
}

TEST(Clscstrings, SplittingConstructorUsesTheTokenizer) {
    struct Case {
        const char* text;
        char separator;
        bool trim;
        char unquote;
        bool respectQuotes;
        std::vector<std::string> items;
    } cases[] = {
        {"x|y|", '|', false, 0, false, {"x", "y"}},
        {"", '|', false, 0, false, {""}}, // the empty text gives one empty item
        {"a||b", '|', false, 0, false, {"a", "", "b"}},
        {"'x|y'|z", '|', false, 0, true, {"'x|y'", "z"}},
        {"'x|y'|z", '|', false, 0, false, {"'x", "y'", "z"}},
        {"'x|y'| z ", '|', true, '\'', true, {"x|y", "z"}},
    };
    for (const auto& c : cases) {
        clsCStrings list(c.text, c.separator, c.trim, c.unquote, c.respectQuotes);
        EXPECT_EQ(Items(list), c.items) << c.text;
    }
}

TEST(Clscstrings, LineConstructorDropsTheCarriageReturnsAtEachLineEnd) {
    struct Case {
        std::string text;
        std::vector<std::string> items;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\r\nb", {"a", "b"}},
        {"a\rb\nc", {"a\rb", "c"}},
        {"a\n\nb", {"a", "", "b"}},
    };
    for (const auto& c : cases) {
        clsCStrings list{clsString(c.text)};
        EXPECT_EQ(Items(list), c.items);
    }
}

TEST(Clscstrings, ReadLinesReadsTextModeLines) {
    const std::string longLine(70000, 'x');
    // A CR that ends one read block and its LF that starts the next.
    const std::string acrossBlocks = std::string(65535, 'y') + "\r\nz";
    struct Case {
        std::string bytes;
        std::vector<std::string> items;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}}, // a last line without a line end is kept whole
        {"a\rb\n", {"a\rb"}},
        {"a\r\r\n", {"a\r"}},
        {"x\r", {"x\r"}},
        {"\n\n", {"", ""}},
        {"", {}},
        {std::string("n\0ul\n", 5), {std::string("n\0ul", 4)}},
        {longLine + "\n", {std::string(65534, 'x'), std::string(70000 - 65534, 'x')}},
        {acrossBlocks, {std::string(65534, 'y'), "y", "z"}},
    };
    TempDir dir;
    const std::string path = dir.File("lines.txt");
    for (const auto& c : cases) {
        WriteWholeFile(path, c.bytes);
        clsCStrings list;
        list.AddValue("kept", 1);
        ASSERT_TRUE(list.ReadLines(path.c_str()));
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.items.begin(), c.items.end());
        EXPECT_EQ(Items(list), expected) << c.bytes.size() << " bytes";

        ASSERT_TRUE(list.LoadFromFile(path.c_str()));
        EXPECT_EQ(Items(list), c.items) << "LoadFromFile clears first";
    }
}

TEST(Clscstrings, ReadLinesFailsOnWhatItCannotRead) {
    TempDir dir;
    clsCStrings list;
    list.AddValue("kept", 1);
    EXPECT_FALSE(list.ReadLines(dir.File("missing.txt").c_str()));
    // A folder opens on Linux but cannot be read: that is a failure, not an
    // empty file.
    EXPECT_FALSE(list.ReadLines(dir.Path().c_str()));
    EXPECT_EQ(Items(list), (std::vector<std::string>{"kept"}));
    EXPECT_FALSE(list.LoadFromFile(dir.File("missing.txt").c_str()));
    EXPECT_EQ(list.Count(), 0);
}

TEST(Clscstrings, ReadLinesStopsWhenAnItemCannotBeAppended) {
    TempDir dir;
    WriteWholeFile(dir.File("f.txt"), "1\n2\n3\n4\n");
    clsCStrings list;
    FailingHeap heap(1, 1);
    EXPECT_FALSE(list.ReadLines(dir.File("f.txt").c_str()));
    EXPECT_EQ(Items(list), (std::vector<std::string>{"1", "2"}));
}

TEST(Clscstrings, ReadLinesTakesSystemPaths) {
    TempDir dir;
    WriteWholeFile(dir.File("w.txt"), "ok\r\n");
    clsCStrings list;
    clsString path(dir.Path());
    path += "\\w.txt"; // "\" separates parts of a path as "/" does
    EXPECT_TRUE(list.LoadFromFile(path));
    EXPECT_EQ(Items(list), (std::vector<std::string>{"ok"}));
}

TEST(Clscstrings, RemoveBlankDeletesFillerItemsAndPacks) {
    struct Case {
        std::vector<std::string> items;
        char filler;
        std::vector<std::string> left;
    } cases[] = {
        {{"", "--", "a-", "-"}, '-', {"a-"}},
        {{"", " ", "a", kNullSlot, ""}, 0, {" ", "a"}},
        {{"  ", "b", " "}, ' ', {"b"}},
    };
    for (const auto& c : cases) {
        clsCStrings list;
        Fill(list, c.items);
        list.RemoveBlank(c.filler);
        EXPECT_EQ(Items(list), c.left);
    }
}

TEST(Clscstrings, StackOperationsOnLines) {
    clsCStrings list;
    EXPECT_EQ(list.PopValue().ToStd(), "");
    list.AddValue("a", 1);
    list.AddValue("b", 1);
    EXPECT_EQ(list.LastValue().ToStd(), "b");
    EXPECT_EQ(list.PopValue().ToStd(), "b");
    EXPECT_EQ(Items(list), (std::vector<std::string>{"a"}));
}

TEST(Clscstrings, CopiesAreDeep) {
    clsCStrings list;
    list.AddValue("a", 1);
    clsCStrings copy(list);
    *copy.Get(0) = "changed";
    EXPECT_EQ(list.ValueAt(0).ToStd(), "a");
    clsCStrings assigned;
    assigned = list;
    EXPECT_NE(assigned.Get(0), list.Get(0));
    EXPECT_EQ(Items(assigned), Items(list));
}

TEST(Clscstrings, GetBlockFollowsTheBraceLines) {
    const std::vector<std::string> nested = {"{", "a=1", "{", "b=2", "}", "}", "c=3"};
    struct Case {
        std::vector<std::string> lines;
        int start;
        std::vector<std::string> block;
    } cases[] = {
        {nested, 0, {"{", "a=1", "{", "b=2", "}", "}"}},
        {nested, 1, {"a=1"}},
        {nested, 2, {"{", "b=2", "}"}},
        {nested, 6, {"c=3"}},
        {nested, 7, {}},
        {nested, -1, {}},
        {{"{", "a"}, 0, {"{", "a"}}, // never closed: runs to the end
        // A brace with anything beside it is an ordinary line.
        {{"{ ", "x", "}"}, 0, {"{ "}},
        {{"{", " }", "}", "y"}, 0, {"{", " }", "}"}},
        // A null slot ends the walk.
        {{"{", "a", kNullSlot, "}"}, 0, {"{", "a"}},
    };
    for (const auto& c : cases) {
        clsConfig config;
        Fill(config, c.lines);
        std::unique_ptr<clsConfig> block(config.GetBlock(c.start));
        ASSERT_TRUE(block);
        EXPECT_EQ(Items(*block), c.block) << "start " << c.start;
        EXPECT_EQ(block->BlockOpen.ToStd(), "{");
    }
}

// Each case is asked of the walk and of an index of the list.
TEST(Clscstrings, BlockEndStopsAtTheLimit) {
    const std::vector<std::string> nested = {"{", "a=1", "{", "b=2", "}", "}", "c=3"};
    // A stray close first, then a block that never closes around one that does.
    const std::vector<std::string> unbalanced = {"}", "a", "{", "{", "b", "}"};
    struct Case {
        std::vector<std::string> lines;
        int start, limit, end;
    } cases[] = {
        {nested, 0, 7, 6},
        {nested, 2, 7, 5},
        {nested, 1, 7, 2},
        {nested, 0, 4, 4},  // cut at the limit
        {nested, 2, 2, 2},  // nothing before the limit
        {nested, 0, 99, 6}, // a limit past the list is the list's end
        {nested, 7, 7, 7},
        {nested, -1, 7, -1},
        {unbalanced, 0, 6, 3}, // from a close: where the count climbs back
        {unbalanced, 2, 6, 6}, // never closed: to the limit
        {unbalanced, 3, 6, 6},
        {unbalanced, 5, 6, 6},
        {unbalanced, 5, 5, 5},
        {{}, 0, 0, 0}, // the empty list
        {{}, 0, 5, 0},
        {{"{", "a", kNullSlot, "}"}, 0, 4, 2}, // a null slot ends the walk
        {{"{", "}", kNullSlot}, 0, 3, 2},
    };
    for (const bool indexed : {false, true}) {
        for (const auto& c : cases) {
            clsConfig config;
            Fill(config, c.lines);
            std::unique_ptr<clsConfig::Index> index(indexed ? new clsConfig::Index(config)
                                                            : nullptr);
            EXPECT_EQ(config.BlockEnd(c.start, c.limit), c.end)
                << c.start << " " << c.limit << (indexed ? " indexed" : "");
        }
    }
}

// Every start and limit, over lists of every shape: the index answers as the
// walk does.
TEST(Clscstrings, AnIndexAnswersAsTheWalk) {
    const std::vector<std::vector<std::string>> shapes = {
        {},
        {"{", "a=1", "{", "b=2", "}", "}", "c=3"},
        {"{", "{", "{", "x", "}", "}", "}"},
        {"}", "a", "{", "{", "b", "}"},
        {"{", "}", "}", "}", "{", "x"},
        {"{", "a", kNullSlot, "}", "}"},
        {"{ ", "}", "X", "{", "}"}, // a brace with a blank beside it is content
    };
    for (const auto& shape : shapes) {
        clsConfig config;
        Fill(config, shape);
        const int n = config.Count();
        std::vector<int> walked;
        for (int start = -1; start <= n + 1; ++start)
            for (int limit = -1; limit <= n + 2; ++limit)
                walked.push_back(config.BlockEnd(start, limit));
        const clsConfig::Index index(config);
        const clsConfig::Index again(config); // a second index of the list adds nothing
        size_t at = 0;
        for (int start = -1; start <= n + 1; ++start)
            for (int limit = -1; limit <= n + 2; ++limit)
                EXPECT_EQ(config.BlockEnd(start, limit), walked[at++])
                    << n << " lines, " << start << " " << limit;
    }
}

// An index answers for its own list only, and only while it lives.
TEST(Clscstrings, AnIndexEndsWithItsScope) {
    clsConfig indexed;
    clsConfig other;
    Fill(indexed, {"{", "a", "}"});
    Fill(other, {"{", "a", "b", "}"});
    {
        const clsConfig::Index index(indexed);
        EXPECT_EQ(indexed.BlockEnd(0, 3), 3);
        EXPECT_EQ(other.BlockEnd(0, 4), 4);
    }
    indexed.Delete(2, true);
    EXPECT_EQ(indexed.BlockEnd(0, 3), 2);
}

TEST(Clscstrings, BeginAndEndBlockWriteTheBraceLines) {
    clsConfig config;
    config.BeginBlock().AddValue("name=v", 1);
    config.EndBlock();
    EXPECT_EQ(Items(config), (std::vector<std::string>{"{", "name=v", "}"}));
    std::unique_ptr<clsConfig> block(config.GetBlock(0));
    EXPECT_EQ(block->Count(), 3);
}

TEST(Clscstrings, TokenizeFillsTheList) {
    clsCStrings list;
    list.AddValue("old", 1);
    EXPECT_EQ(Tokenize("a = 1", " =#%<>!/:;^{}|", list), 6);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"a", " ", "=", " ", "1", ""}));

    // The text may be one of the list's own items.
    list.Clear({.deleteItems = true, .keepBuffer = true});
    list.AddValue("x='a,b'", 1);
    EXPECT_EQ(Tokenize(*list.Get(0), "=,", list), 4);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"x", "=", "'a,b'", ""}));
}

TEST(Clscstrings, SaveToFileWritesEveryLineWithItsEnd) {
    TempDir dir;
    const std::string path = dir.File("saved.txt");
    clsCStrings list;
    list.AddValue("one", 1);
    list.Add(nullptr); // a null slot still writes its line end
    list.AddValue(clsString(std::string_view("n\0l", 3)), 1);
    ASSERT_TRUE(list.SaveToFile(path.c_str(), "\r\n"));
    EXPECT_EQ(ReadWholeFile(path), std::string("one\r\n\r\nn\0l\r\n", 12));

    clsCStrings more;
    more.AddValue("two", 1);
    ASSERT_TRUE(more.SaveToFile(path.c_str(), "|", false));
    EXPECT_EQ(ReadWholeFile(path), std::string("one\r\n\r\nn\0l\r\ntwo|", 16));
    ASSERT_TRUE(more.SaveToFile(path.c_str(), clsString()));
    EXPECT_EQ(ReadWholeFile(path), "two");

    // An empty list empties the file.
    EXPECT_TRUE(clsCStrings().SaveToFile(path.c_str(), "\n"));
    EXPECT_EQ(ReadWholeFile(path), "");
}

TEST(Clscstrings, SaveToFileReportsEveryFailure) {
    TempDir dir;
    clsCStrings list;
    list.AddValue("line", 1);
    EXPECT_FALSE(list.SaveToFile(dir.File("no/such/folder.txt").c_str(), "\n"));
    EXPECT_FALSE(list.SaveToFile(dir.Path().c_str(), "\n"));
    // The device takes the open but no byte: the loss shows at the latest when
    // the buffered bytes go out.
    EXPECT_FALSE(list.SaveToFile("/dev/full", "\n"));
}
