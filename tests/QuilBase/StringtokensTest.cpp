#include "QuilBase/Stringtokens.h"

#include "QuilBase/Clsstring.h"

#include <bit>
#include <climits>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

using namespace quilbase;

namespace {

using Tokens = std::vector<std::string>;

clsString Bytes(std::string_view bytes) {
    return clsString(bytes);
}

// Every token of GetToken from position 0 until the position turns negative.
Tokens Walk(const clsString& text, char separator, bool respectQuotes, bool skipEmpty,
            std::vector<int>* positions = nullptr) {
    Tokens tokens;
    int pos = 0;
    do {
        tokens.push_back(GetToken(text, separator, pos, respectQuotes, skipEmpty).ToStd());
        if (positions) positions->push_back(pos);
    } while (pos >= 0 && tokens.size() < 100);
    return tokens;
}

Tokens Lex(const clsString& text, const char* delimiters, bool keepQuoted = true,
           char quote1 = '\'', char quote2 = '"', char escape = 0, const char* open = nullptr,
           const char* close = nullptr) {
    std::vector<clsString> list{clsString("stale")};
    const int count =
        Tokenize(text, delimiters, list, keepQuoted, quote1, quote2, escape, open, close);
    Tokens tokens;
    for (const auto& t : list)
        tokens.push_back(t.ToStd());
    EXPECT_EQ(count, static_cast<int>(tokens.size()));
    return tokens;
}

const char kSqlDelimiters[] = " =#%<>!/:;^{}|";
const char kExpressionDelimiters[] = "+-*/~,()<>=#&[] \t\n\r";
const char kJsonDelimiters[] = ":{[,]}";

} // namespace

TEST(Stringtokens, GetTokenWalksSeparatedText) {
    struct Case {
        const char* text;
        bool respectQuotes, skipEmpty;
        Tokens tokens;
    } cases[] = {
        {"a,,b", false, false, {"a", "", "b"}},
        {"a,,b", false, true, {"a", "b"}},
        {"a,", false, false, {"a"}}, // no trailing empty token
        {",a", false, false, {"", "a"}},
        {"", false, false, {""}},
        {"abc", false, false, {"abc"}},
        {"'x,y',z", true, false, {"'x,y'", "z"}},
        {"'x,y',z", false, false, {"'x", "y'", "z"}},
        {"\"x,y\",z", true, false, {"\"x,y\"", "z"}}, // a leading double quote is tracked too
        {"'a,", true, false, {"'a"}}, // the last byte ends the token even inside quotes
        {"a,'b,c", true, false, {"a", "'b,c"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Walk(c.text, ',', c.respectQuotes, c.skipEmpty), c.tokens) << c.text;

    std::vector<int> positions;
    Walk("a,,b", ',', false, false, &positions);
    EXPECT_EQ(positions, (std::vector<int>{2, 3, -1}));

    // An inner NUL ends a token like the separator, with or without quotes.
    for (bool respectQuotes : {false, true}) {
        positions.clear();
        EXPECT_EQ(Walk(Bytes(std::string_view("a\0b,c", 5)), ',', respectQuotes, false, &positions),
                  (Tokens{"a", "b", "c"}))
            << respectQuotes;
        EXPECT_EQ(positions, (std::vector<int>{2, 4, -1})) << respectQuotes;
    }

    // Positions outside the text give the empty token and -1.
    for (int start : {-1, -7, 4, 100}) {
        int pos = start;
        EXPECT_EQ(GetToken("abcd", ',', pos).Length(), 0);
        EXPECT_EQ(pos, -1) << start;
    }
}

TEST(Stringtokens, TokenHelpers) {
    EXPECT_EQ(GetFirstToken("abc;def", ';').ToStd(), "abc");
    EXPECT_EQ(GetFirstToken("abc", ';').ToStd(), "abc");

    int pos = 0;
    EXPECT_EQ(GetTokenAt("a,b,c", ',', pos, 1).ToStd(), "b");
    EXPECT_EQ(pos, 4);
    pos = 0;
    EXPECT_EQ(GetTokenAt("a,b,c", ',', pos, 2).ToStd(), "c");
    EXPECT_EQ(pos, -1);
    // An index far past the last token ends at once (it used to spin and overflow).
    for (int n : {3, 1000, INT_MAX}) {
        pos = 0;
        EXPECT_EQ(GetTokenAt("a,b,c", ',', pos, n).Length(), 0) << n;
        EXPECT_EQ(pos, -1) << n;
    }

    pos = 0;
    const clsString calls("f(ab) g(cd)");
    EXPECT_EQ(ExtractBetweenChars(calls, '(', ')', pos).ToStd(), "ab");
    EXPECT_EQ(pos, 5);
    EXPECT_EQ(ExtractBetweenChars(calls, '(', ')', pos).ToStd(), "cd");
    EXPECT_EQ(pos, -1);
    pos = 0;
    EXPECT_EQ(ExtractBetweenChars("xAbcz", 'a', 'z', pos).ToStd(), "bc"); // open byte without case
    pos = 0;
    EXPECT_EQ(ExtractBetweenChars("none", '(', ')', pos).Length(), 0);
    EXPECT_EQ(pos, -1);
}

TEST(Stringtokens, ExtractBetweenMarkers) {
    struct Case {
        const char* text;
        const char* start;
        const char* end;
        int from, quoteMode;
        const char* result;
        int position;
    } cases[] = {
        {"x [[v]] y", "[[", "]]", 0, 0, "v", 2},
        {"BEGIN x end", "begin", "END", 0, 0, " x ", 0}, // markers without case
        {"<>", "<", ">", 0, 0, "", 0},                   // an empty stretch
        {"<a", "<", ">", 0, 0, "", 0},                   // no end marker
        {"abc", "<", ">", 0, 0, "", -1},
        {"<a><b>", "<", ">", 1, 0, "b", 3},
        {"'<no>' <yes>", "<", ">", 0, 1, "yes", 7},
        {"'<no>' <yes>", "<", ">", 0, 0, "no", 1},
        // Tag mode: quotes count inside tags only, so text with an apostrophe
        // does not hide the next tag, and a quoted '>' stays in its tag.
        {"<a t=\"x>y\">", "<", ">", 0, 2, "a t=\"x>y\"", 0},
        {"<p>it's <b>", "<", ">", 3, 2, "b", 8},
        {"<p>it's <b>", "<", ">", 3, 1, "", -1},
    };
    for (const auto& c : cases) {
        int position = 99;
        EXPECT_EQ(ExtractBetween(c.text, c.start, c.end, c.from, c.quoteMode, &position).ToStd(),
                  c.result)
            << c.text << " mode " << c.quoteMode;
        EXPECT_EQ(position, c.position) << c.text << " mode " << c.quoteMode;
    }
}

TEST(Stringtokens, TokenizeCutsAtDelimitersAndKeepsQuotedRuns) {
    struct Case {
        const char* text;
        const char* delimiters;
        bool keepQuoted;
        Tokens tokens;
    } cases[] = {
        // Each delimiter is a token; adjacent delimiters leave nothing between them.
        {"a = 1", kSqlDelimiters, true, {"a", " ", "=", " ", "1", ""}},
        {"x='a,b'", "=,", true, {"x", "=", "'a,b'", ""}},
        {"x=a'b,c'd", "=,", false, {"x", "=", "a'b,c'd", ""}},
        {"'it''s',x", ",", true, {"'it''s'", ",", "x", ""}},
        {"2*(a+b)", kExpressionDelimiters, true, {"2", "*", "(", "a", "+", "b", ")", ""}},
        {" a ,b", ",", true, {"a", ",", "b", ""}}, // pending runs are trimmed
        {"a, ,b", ",", true, {"a", ",", "", ",", "b", ""}},
        // A text that ends inside quotes with no escape byte drops the open run.
        {"a,'bc", ",", true, {"a", ","}},
        {"a,'bc", ",", false, {"a", ","}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lex(c.text, c.delimiters, c.keepQuoted), c.tokens) << c.text;

    // A string without buffer gives no token at all; one with an empty buffer
    // gives the end token.
    EXPECT_TRUE(Lex(clsString(), ",").empty());
    clsString emptied("x");
    emptied.Truncate(0);
    EXPECT_EQ(Lex(emptied, ","), Tokens{""});
}

TEST(Stringtokens, TokenizeReadsJsonWithEscapes) {
    const Tokens json =
        Lex("{\"a\": \"b\\\"c\", \"n\": [1, 2]}", kJsonDelimiters, true, '"', '"', '\\');
    const Tokens want = {"{", "\"a\"", ":", "\"b\\\"c\"", ",", "\"n\"", ":", "",
                         "[", "1",     ",", "2",          "]", "}",     ""};
    EXPECT_EQ(json, want);

    // With an escape byte the end of the text closes an open quoted run, and
    // the token carries the terminating NUL.
    const Tokens cut = Lex("[\"ab", kJsonDelimiters, true, '"', '"', '\\');
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[1], std::string("\"ab\0", 4));
}

TEST(Stringtokens, TokenizeCommentsAndSink) {
    EXPECT_EQ(Lex("a/*x*/b", ",", true, '\'', '"', 0, "/*", "*/"), (Tokens{"a", "x", "b", ""}));
    EXPECT_EQ(Lex("'/*',b", ",", true, '\'', '"', 0, "/*", "*/"), (Tokens{"'/*'", ",", "b", ""}));
    EXPECT_EQ(Lex("a/*open", ",", true, '\'', '"', 0, "/*", "*/"), (Tokens{"a"}));

    // The list keeps exactly the new tokens, also when the text is one of its items.
    std::vector<clsString> list;
    Tokenize(clsString("a,b,c,d,e"), ",", list);
    EXPECT_EQ(Tokenize(clsString("x;y"), ",;", list), 4);
    EXPECT_EQ(list[0].ToStd(), "x");
    EXPECT_EQ(list[3].ToStd(), "");
    list.assign({clsString("p=q"), clsString("tail")});
    ASSERT_EQ(Tokenize(list[0], "=", list), 4);
    EXPECT_EQ(list[2].ToStd(), "q");

    int seen = 0;
    const int count = Tokenize(clsString("a,b"), ",", [&seen](std::string_view) { ++seen; });
    EXPECT_EQ(count, 4);
    EXPECT_EQ(seen, 4);
}

TEST(Stringtokens, QuoteAndUnquoteWithDoubledQuotes) {
    EXPECT_EQ(Quote("it's", '\'').ToStd(), "'it''s'");
    EXPECT_EQ(Quote("abc", 0).ToStd(), "abc");
    EXPECT_EQ(Quote("", '"').ToStd(), "\"\"");
    EXPECT_EQ(Quote(Bytes(std::string_view("a\0'", 3)), '\'').ToStd(), std::string("'a\0'''", 6));

    for (const char* text : {"it's", "", "''", "a'b'c", "\"q\"", "x"}) {
        clsString back = Quote(text, '\'');
        EXPECT_EQ(back.Unquote(true, '\'').ToStd(), text) << text;
    }

    struct Case {
        const char* text;
        bool stripOuter;
        char quoteChar;
        const char* result;
    } cases[] = {
        {"'it''s'", true, '\'', "it's"},
        {"'abc\"", true, 0, "abc\""}, // the opening quote is the only quote from then on
        {"\"x\"\"y\"", true, 0, "x\"y"},
        {"a''b", false, 0, "a'b"},
        {"a\"\"b", false, '\'', "a\"\"b"},
        {"'", true, 0, ""},
        {"abc'", true, 0, "abc"},
        {"'abc'", false, 0, "'abc'"},
    };
    for (const auto& c : cases) {
        clsString s(c.text);
        EXPECT_EQ(s.Unquote(c.stripOuter, c.quoteChar).ToStd(), c.result) << c.text;
    }
    clsString inner = Bytes(std::string_view("a\0b", 3));
    EXPECT_EQ(inner.Unquote().Length(), 1); // stops at the first NUL
    clsString none;
    EXPECT_EQ(none.Unquote().Length(), 0);
}

TEST(Stringtokens, CompactCollapsesBlanksOutsideQuotes) {
    struct Case {
        const char* text;
        bool dropAfterPunctuation;
        const char* result;
    } cases[] = {
        {"  a   b  ", false, " a b"},      {"a\r\n\r\nb", false, "a b"},
        {"'x  y'   z", false, "'x  y' z"}, {"\"x \r\n y\"", false, "\"x \r\n y\""},
        {"'a  b", false, "'a  b"}, // an open quote runs to the end
        {"a ,  b", true, "a ,b"},          {"a *  b", true, "a * b"}, // '*' keeps its blank
        {"'x  y'", true, "'x  y'"},        {"   ", false, ""},
    };
    for (const auto& c : cases) {
        clsString s(c.text);
        EXPECT_EQ(s.Compact(c.dropAfterPunctuation).ToStd(), c.result) << c.text;
    }
    const clsString original("a  b");
    EXPECT_EQ(Compact(original).ToStd(), "a b");
    EXPECT_EQ(original.ToStd(), "a  b");
}

TEST(Stringtokens, CountCharModes) {
    struct Case {
        const char* text;
        char c;
        int mode;
        char quoteChar;
        int count;
    } cases[] = {
        {"007", '0', 1, 0, 2},       {"ab  ", ' ', 2, 0, 2},
        {"a,b,c", ',', 0, 0, 2},     {"a,'b,c',d", ',', 0, '\'', 2},
        {"'x'x", '\'', 0, '\'', 1}, // a closing quote counts
        {"00'0'0", '0', 1, '\'', 2}, {"'a'00", '0', 2, '\'', 2},
        {"abc", 'a', 3, 0, 0},       {"", 'a', 0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clsString(c.text).CountChar(c.c, c.mode, c.quoteChar), c.count)
            << c.text << " mode " << c.mode;
}

TEST(Stringtokens, EscapeSeparatorMakesRecordsSafe) {
    const clsString plain("abc");
    EXPECT_EQ(EscapeSeparator(plain, '\x02').ToStd(), "abc");

    const clsString raw = Bytes(std::string_view("a\0b\x01"
                                                 "c\x02",
                                                 6));
    const clsString escaped = EscapeSeparator(raw, '\x02');
    EXPECT_EQ(escaped.ToStd(), std::string("a\x01\x80"
                                           "b\x01\x81"
                                           "c\x01\x82",
                                           9));
    EXPECT_EQ(EscapeSeparator(clsString("a;b"), ';').ToStd(), "a\x01\xBB"
                                                              "b");
}

TEST(Stringtokens, WordMaskTableHoldsEachBitOnce) {
    const std::uint32_t row[8] = {0x1,        0x10,      0x100,    0x1000,
                                  0x10000000, 0x1000000, 0x100000, 0x10000};
    std::uint32_t all = 0;
    for (int k = 0; k < 32; ++k) {
        EXPECT_EQ(kWordMaskBits[k], row[k % 8] << (k / 8)) << k;
        EXPECT_EQ(std::popcount(kWordMaskBits[k]), 1) << k;
        all |= kWordMaskBits[k];
    }
    EXPECT_EQ(all, 0xFFFFFFFFu);
}

TEST(Stringtokens, WordMaskSignsWordsAfterASeparator) {
    auto bit = [](char first, char second) {
        return kWordMaskBits[((2 * first) ^ (4 * second)) & 31];
    };
    struct Case {
        const char* text;
        std::uint32_t mask;
    } cases[] = {
        {"", 0},
        {"word", 0}, // the first word of a text that starts with it adds nothing
        {"x ab", bit('a', 'b')},
        {"x abcdef", bit('a', 'b')}, // only the first two bytes count
        {"x a", 0},                  // one-byte words add nothing
        {" ab cd", bit('a', 'b') | bit('c', 'd')},
        {"x 12", bit('1', '2')},
        {"x \xE9\xE8", 0}, // accented bytes are not letters
    };
    for (const auto& c : cases)
        EXPECT_EQ(clsString(c.text).WordMask(), c.mask) << c.text;
}
