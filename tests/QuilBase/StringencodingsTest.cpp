/*
 * Holds the text encoders and decoders of clsString to exact bytes: XML, JSON, URL, Base64, MD5
 * and SHA-256 digests, group reversal and UTF-8. Most tests are a local table of cases run in one
 * loop, where Bytes turns the input into a clsString and ToStd brings the result back for
 * comparison. Where an encoding can be undone, a further check sends the byte values from AllBytes
 * there and back, with the losses it expects written out. The tests share no state, so they can
 * run in any order.
 */
#include "QuilBase/Clsstring.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>

using namespace quilbase;

namespace {

// The view carries the length of the std::string, so a zero byte inside a case reaches the
// clsString instead of ending it. The URL case of four bytes starting with a zero depends on this.
clsString Bytes(const std::string& s) {
    return clsString(std::string_view(s));
}

// Every byte value once, in order, starting at `from`.
std::string AllBytes(int from = 0) {
    // With the default start of 0 a byte's value is also its index in the result, which the XML
    // round trip uses to patch single bytes. The JSON round trip starts at 1 to leave the zero
    // byte out.
    std::string s;
    // The counter is an int because it has to reach 256 to end the loop; an unsigned char would go
    // from 255 back to 0 and never stop.
    for (int b = from; b < 256; ++b)
        s += static_cast<char>(b);
    return s;
}

} // namespace

// --- XML --------------------------------------------------------------------

TEST(XmlEntities, TableHoldsTheSevenPairsInEscapeOrder) {
    // One character per table entry, compared by position, so a reordered table fails. The loop
    // below runs to kXmlEntityCount and indexes this array, so an entry added to the table needs
    // its character added here too.
    const char characters[] = {'&', '<', '\'', '"', '>', '\r', '\n'};
    for (int i = 0; i < kXmlEntityCount; ++i) {
        EXPECT_EQ(kXmlEntities[i].character, characters[i]);
        // The stored length leaves out the terminating zero: the first entity, an ampersand, "amp"
        // and a semicolon, has length 5.
        EXPECT_EQ(kXmlEntities[i].length, static_cast<int>(std::strlen(kXmlEntities[i].entity)));
    }
    // The loop checks each length only against the entity's own text, so a misspelt entity could
    // pass it. These two lines fix the spelling of the first and the last one.
    EXPECT_STREQ(kXmlEntities[0].entity, "&amp;");
    EXPECT_STREQ(kXmlEntities[6].entity, "&#10;");
}

TEST(XmlEscape, EscapesTheTableAndOptionallyHighBytes) {
    // quote puts the result between double quotes, highBytes turns bytes from 0x80 up into decimal
    // references (0xE9 becomes 233), and minimal leaves the apostrophe as it is. Escaping is not
    // idempotent: the ampersand of an entity already in the text is escaped again, so escaping
    // twice needs unescaping twice.
    struct Case {
        std::string in;
        bool quote, highBytes, minimal;
        std::string out;
    } cases[] = {
        {"a<b & 'c'", false, false, false, "a&lt;b &amp; &apos;c&apos;"},
        {"a<b & 'c'", false, false, true, "a&lt;b &amp; 'c'"},
        {"\"x\">\r\n", false, false, false, "&quot;x&quot;&gt;&#13;&#10;"},
        {"&amp;", false, false, false, "&amp;amp;"},
        {"a\"b", true, false, false, "\"a&quot;b\""},
        {"\xE9", false, false, false, "\xE9"},
        {"\xE9", false, true, false, "&#233;"},
        // Windows-1252 bytes are written as the characters they stand for.
        {"\x80 \x8C", false, true, false, "&#8364; &#338;"},
        {"", true, false, false, "\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XmlEscape(Bytes(c.in), c.quote, c.highBytes, c.minimal).ToStd(), c.out) << c.in;
    // A null text reads as an empty one, and the quotes are still written around it when asked
    // for.
    EXPECT_EQ(XmlEscape(nullptr).ToStd(), "");
    EXPECT_EQ(XmlEscape(nullptr, true).ToStd(), "\"\"");
}

TEST(XmlUnescape, DecodesEntitiesAndCharacterReferences) {
    // Without decodeInQuotes a stretch between double quotes is copied as it stands, and decoding
    // resumes after the closing quote. An ampersand that starts no entity is dropped while the
    // text behind it stays. A reference with no semicolon is still read when its digits run to the
    // end of the text, but with other characters behind the digits the whole rest becomes a single
    // '?'.
    struct Case {
        std::string in;
        bool decodeInQuotes;
        std::string out;
    } cases[] = {
        {"&lt;&#65;&amp;", false, "<A&"},
        {"R&D", false, "RD"},
        {"a=\"&lt;\" &gt;", false, "a=\"&lt;\" >"},
        {"a=\"&lt;\" &gt;", true, "a=\"<\" >"},
        {"&apos;&quot;&#13;&#10;", false, "'\"\r\n"},
        // References carry Unicode code points and land on Windows-1252 bytes.
        {"&#233;&#8364;&#x20AC;&#X8c;", false, "\xE9\x80\x80?"},
        {"&#339;", false, "\x9C"},
        // No character of Windows-1252: the C1 controls of its unassigned bytes.
        {"&#129;&#141;&#143;&#144;&#157;&#x81;&#x9d;", false, "???????"},
        {"&#128;&#159;", false, "??"},
        {"&#20013;&#0;&#1114112;", false, "???"},
        {"&#;&#12a;&#x;", false, "???"},
        {"x&#65", false, "xA"},
        {"&#65 and more", false, "?"},
        // Entities cut short at the end of the text: the '&' goes, the rest stays.
        {"&am", false, "am"},
        {"&l", false, "l"},
        {"&", false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XmlUnescape(Bytes(c.in), c.decodeInQuotes).ToStd(), c.out) << c.in;
}

TEST(XmlEscape, RoundTripsEveryByte) {
    // With highBytes off only the characters of the entity table change, and bytes from 0x80 up
    // pass as they are, so the first round trip loses nothing, not even the zero byte.
    const clsString all = Bytes(AllBytes());
    EXPECT_EQ(XmlUnescape(XmlEscape(all, false, false, false)).ToStd(), AllBytes());
    // As references, the five unassigned bytes are their C1 controls, which
    // no Windows-1252 character matches: they come back as '?'.
    std::string expected = AllBytes();
    // Indexing by the byte itself works because AllBytes() starts at 0, which puts 0x81 at place
    // 0x81.
    for (const unsigned char unassigned : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        expected[unassigned] = '?';
    EXPECT_EQ(XmlUnescape(XmlEscape(all, false, true, false)).ToStd(), expected);
}

// --- JSON -------------------------------------------------------------------

TEST(JsonEscape, EscapesControlsAndPairsHighBytes) {
    // A byte from 0x80 up takes the byte after it into the same escape, as the upper half: 0xE9
    // followed by 'A' (0x41) gives 41E9, and 0xE9 0xE8 gives E8E9. Controls without a short form
    // get four hex digits, while 0x7F passes unchanged. The literal is split before the "A"
    // because the hex escape would otherwise take it in as a digit.
    struct Case {
        std::string in;
        bool quoted;
        std::string out;
    } cases[] = {
        {"\t\x01", false, "\\t\\u0001"},
        {"\b\f\n\r\"/\\", false, "\\b\\f\\n\\r\\\"\\/\\\\"},
        {"\x1F\x7F", false, "\\u001F\x7F"},
        {"\xE9"
         "A",
         false, "\\u41E9"},
        // A high byte at the end pairs with the terminating zero.
        {"ab\xE9", false, "ab\\u00E9"},
        {"\xE9\xE8", false, "\\uE8E9"},
        {"say \"hi\"", true, "\"say \\\"hi\\\"\""},
        {"", true, "\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonEscape(Bytes(c.in), c.quoted).ToStd(), c.out) << c.in;
}

TEST(JsonUnescape, ReadsEscapesLeniently) {
    // The four digits of an escape give two bytes, low half first, which undoes the pairing of
    // JsonEscape: 41E9 becomes 0xE9 and then 'A'. A zero half is left out, so 0041 gives one byte
    // and 0000 none. An unknown escape such as \q vanishes together with its letter.
    struct Case {
        std::string in;
        bool quoted;
        std::string out;
    } cases[] = {
        {"\\u41E9", false,
         "\xE9"
         "A"},
        {"\\u0041", false, "A"},
        {"\\u00e9", false, "\xE9"},
        {"\\u0000", false, ""},
        {"\\q", false, ""},
        {"\\\"\\/\\\\\\b\\f\\n\\r\\t", false, "\"/\\\b\f\n\r\t"},
        // Fewer than four characters after \u: only the \u goes.
        {"\\u00", false, "00"},
        {"ab\\", false, "ab"},
        {"\"x\\ty\"", true, "x\ty"},
        // The closing quote is not part of the text: \u cannot reach into it.
        {"\"\\u004\"", true, "004"},
        {"\"", true, ""},
        {"", true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonUnescape(Bytes(c.in), c.quoted).ToStd(), c.out) << c.in;
}

TEST(JsonEscape, RoundTripsEveryByteButZero) {
    // Zero is left out because its escape reads back as nothing. The 128 high bytes pair up
    // evenly, 0x80 with 0x81 up to 0xFE with 0xFF, so none is left to pair with the end of the
    // text.
    const std::string all = AllBytes(1);
    for (bool quoted : {false, true})
        EXPECT_EQ(JsonUnescape(JsonEscape(Bytes(all), quoted), quoted).ToStd(), all) << quoted;
    // Odd and even places of the high bytes both come back.
    const std::string tail = "x" + all;
    EXPECT_EQ(JsonUnescape(JsonEscape(Bytes(tail))).ToStd(), tail);
}

// --- URL --------------------------------------------------------------------

TEST(UrlEncode, PercentEncodesReservedControlAndHighBytes) {
    // A space becomes %20 and not '+', and the hex digits are upper case. The third case lists
    // punctuation that passes unencoded, along with 0x7F. The last input is built with an explicit
    // length because its first byte is zero.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a b+c/\xE9", "a%20b%2Bc%2F%E9"},
        {" \"#$%&'+,/:;<=>?@[\\]^`{|}~",
         "%20%22%23%24%25%26%27%2B%2C%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D%7E"},
        {"AZaz09!()*-._\x7F", "AZaz09!()*-._\x7F"},
        {std::string("\x00\x1F\x80\xFF", 4), "%00%1F%80%FF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UrlEncode(Bytes(c.in)).ToStd(), c.out) << c.in;
}

TEST(UrlDecode, DecodesEscapesAndStopsAtACutOne) {
    // '+' stays a plus sign, so a form-encoded space is not turned back into one. Hex digits are
    // read in either case. A cut escape ends the text and takes its lone digit with it: "50%4"
    // gives "50".
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a%20b%2Bc%2F%E9", "a b+c/\xE9"},
        {"%e9%41", "\xE9"
                   "A"},
        {"a+b", "a+b"},
        {"50%", "50"},
        {"50%4", "50"},
        {"%", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UrlDecode(Bytes(c.in)).ToStd(), c.out) << c.in;
    // The encoder writes '%' itself as %25, so no byte of the input can be mistaken for an escape
    // and the trip back is exact, zero byte included.
    EXPECT_EQ(UrlDecode(UrlEncode(Bytes(AllBytes()))).ToStd(), AllBytes());
}

// --- Base64 -----------------------------------------------------------------

TEST(Base64, EncodesTheStandardVectors) {
    // The inputs leave 0, 1 or 2 bytes after the last whole group of three, which gives no
    // padding, "==" or "=". The last case reaches the end of the alphabet: FF FE FD splits into
    // the digits 63, 63, 59 and 61, written "//79".
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"abcd", "YWJjZA=="},
        {"\xFF\xFE\xFD", "//79"},
    };
    for (const auto& c : cases) {
        // Base64Encode rewrites s itself, so the decode two lines down works on the encoded text
        // and must come after it.
        clsString s = Bytes(c.in);
        EXPECT_EQ(s.Base64Encode().ToStd(), c.out) << c.in;
        EXPECT_EQ(s.Base64Decode().ToStd(), c.in) << c.out;
    }
}

TEST(Base64, BreaksLinesAfterWholeGroups) {
    // Every three bytes of 'a' are the group "YWFh"; one more 'a' is "YQ==".
    auto groups = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += "YWFh";
        return s;
    };
    // A break follows each full line, also when the text ends there: 57 bytes make 19 groups,
    // exactly 76 characters, and the result ends in a break. With 58 bytes the last, partial line
    // gets none. A length of 11 holds 11 / 4 = 2 groups, so lines are 8 characters long.
    struct Case {
        int bytes, lineLength;
        const char* lineBreak;
        std::string out;
    } cases[] = {
        {57, 76, "\r\n", groups(19) + "\r\n"},
        {58, 76, "\r\n", groups(19) + "\r\n" + "YQ=="},
        {6, 4, "|", "YWFh|YWFh|"},
        {6, 8, "|", "YWFhYWFh|"},
        {6, 11, "|", "YWFhYWFh|"}, // a line holds lineLength / 4 groups
        {6, 3, "|", "YWFhYWFh"},   // below one group: no breaks
        {6, 8, nullptr, "YWFhYWFh"},
        {0, 4, "|", ""},
    };
    for (const auto& c : cases) {
        const std::string plain(static_cast<std::size_t>(c.bytes), 'a');
        clsString s = Bytes(plain);
        EXPECT_EQ(s.Base64Encode(c.lineLength, c.lineBreak).ToStd(), c.out)
            << c.bytes << " " << c.lineLength;
        // The null test has to come first, since one case passes no line break at all and indexing
        // it would read through a null pointer.
        if (c.lineBreak && c.lineBreak[0] == '|') continue; // not a break the decoder skips
        EXPECT_EQ(s.Base64Decode().ToStd(), plain);
    }
}

TEST(Base64, DecodesLeniently) {
    // Blanks and line ends are skipped, also between padding signs. Missing padding is accepted:
    // "Zg" holds 12 bits, enough for one byte, while "Z" holds 6 and gives nothing. The two
    // foreign characters add 12 zero bits, so one zero byte follows "foo", and the expected text
    // needs its explicit length of 4.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"Zm9v\r\nYmFy", "foobar"},          {" Zm 9v\tYg = = ", "foob"}, {"Zg", "f"}, {"Z", ""},
        {"Zm9v!!", std::string("foo\0", 4)}, // foreign characters read as 0
    };
    for (const auto& c : cases) {
        clsString s = Bytes(c.in);
        EXPECT_EQ(s.Base64Decode().ToStd(), c.out) << c.in;
    }
    clsString all = Bytes(AllBytes());
    // The encoding overwrites the text named all, so the result is compared with a fresh
    // AllBytes(). The 256 bytes make 344 characters, which puts several line breaks in the
    // decoder's way.
    EXPECT_EQ(all.Base64Encode(76, "\r\n").Base64Decode().ToStd(), AllBytes());
}

// --- MD5 and byte groups ------------------------------------------------------

TEST(Md5Digest, MatchesTheKnownVectors) {
    // The padding is one byte plus an eight-byte length in blocks of 64: 55 bytes fill a block
    // exactly, 56 spill into a second, and 64 need a further block of padding alone.
    struct Case {
        std::string in, digest;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890123456"
         "7890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
        // Padding on both sides of the block boundary.
        {std::string(55, 'a'), "EF1772B6DFF9A122358552954AD0DF65"},
        {std::string(56, 'a'), "3B0C8AC703F828B04C6C197006D17218"},
        {std::string(64, 'a'), "014842D480B571495A4A0363793F7367"},
        {AllBytes(), "E2C865DB4162BED963BFAA9EF6AC18F0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Md5Digest(Bytes(c.in)).ToStd(), c.digest) << c.in.size();
        // The lower-case form is derived from the same table entry, so each digest is written down
        // only once.
        EXPECT_EQ(Md5Digest(Bytes(c.in), true).ToStd(), LowerCase(clsString(c.digest)).ToStd());
    }
}

TEST(Sha256Digest, MatchesTheKnownVectors) {
    // The million letters fill 15625 blocks of 64 bytes with no rest, which tests the state
    // carried from block to block over a long input.
    struct Case {
        std::string in, digest;
    } cases[] = {
        {"", "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
        {"abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmno"
         "pqrlmnopqrsmnopqrstnopqrstu",
         "CF5B16A778AF8380036CE59E7B0492370B249B11E8F07A51AFAC45037AFEE9D1"},
        {std::string(1000000, 'a'),
         "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0"},
        // Padding on both sides of the block boundary.
        {std::string(55, 'a'), "9F4390F8D30C2DD92EC9F095B65E2B9AE9B0A925A5258E241C9F1E910F734318"},
        {std::string(56, 'a'), "B35439A4AC6F0948B6D6F9E3C6AF0F5F590CE20F1BDE7090EF7970686EC6738A"},
        {std::string(64, 'a'), "FFE054FE7AE0CB6DC65C3AF9B61D5209F439851DB43D0BA5997337DF154668EB"},
        {AllBytes(), "40AFF2E9D2D8922E47AFD4648E6967497158785FBD1DA870E7110266BF944880"},
    };
    for (const auto& c : cases) {
        // A failure prints the input's size, because the text itself can be a million characters
        // long.
        EXPECT_EQ(Sha256Digest(Bytes(c.in)).ToStd(), c.digest) << c.in.size();
        EXPECT_EQ(Sha256Digest(Bytes(c.in), true).ToStd(),
                  LowerCase(clsString(c.digest)).ToStd());
    }
}

TEST(ReverseGroups, SwapsGroupsFromBothEnds) {
    // Whole groups change places from the outside in, and what is left in the middle stays:
    // "AABBC" in twos swaps "AA" with "BC" around the 'B' and gives "BCBAA". A size of zero or
    // less leaves the text unchanged.
    struct Case {
        std::string in;
        int size;
        std::string out;
    } cases[] = {
        {"AABBCC", 2, "CCBBAA"}, {"01234567", 2, "67452301"},
        {"ABC", 1, "CBA"},       {"AABBC", 2, "BCBAA"},
        {"AB", 2, "AB"},         {"ABCD", 0, "ABCD"},
        {"ABCD", -2, "ABCD"},    {"", 2, ""},
    };
    for (const auto& c : cases) {
        clsString s = Bytes(c.in);
        EXPECT_EQ(s.ReverseGroups(c.size).ToStd(), c.out) << c.in << " " << c.size;
    }
    // Reversing a text that has no buffer must not give it one.
    clsString none;
    EXPECT_FALSE(none.ReverseGroups(2).HasBuffer());
}

// --- UTF-8 ------------------------------------------------------------------

TEST(Utf8ToAnsi, MapsToWindows1252) {
    // A well-formed character with no Windows-1252 byte gives one '?' however many bytes it has,
    // so the four-byte emoji gives one. In a malformed sequence each bad byte gives its own: the
    // overlong slash gives two, the five-byte form five. A lead byte without its continuation does
    // not swallow the letter after it.
    struct Case {
        const char* name;
        std::string in, out;
    } cases[] = {
        {"ascii", "abc", "abc"},
        {"e acute", "\xC3\xA9", "\xE9"},
        {"e grave", "\xC3\xA8", "\xE8"},
        {"section sign", "\xC2\xA7", "\xA7"},
        {"euro", "\xE2\x82\xAC", "\x80"},
        {"oe ligature", "\xC5\x93", "\x9C"},
        {"right quote", "\xE2\x80\x99", "\x92"},
        {"cjk", "\xE4\xB8\xAD", "?"},
        {"emoji", "\xF0\x9F\x98\x80", "?"},
        {"C1 control", "\xC2\x80", "?"},
        // The five bytes Windows-1252 leaves unassigned have no character, so
        // their C1 controls are not taken for them.
        {"U+0081", "\xC2\x81", "?"},
        {"U+008D", "\xC2\x8D", "?"},
        {"U+008F", "\xC2\x8F", "?"},
        {"U+0090", "\xC2\x90", "?"},
        {"U+009D", "\xC2\x9D", "?"},
        {"C1 controls between letters", "a\xC2\x81\xC2\x9D\xC5\x93", "a??\x9C"},
        {"stray continuation", "a\xA9z", "a?z"},
        {"cut at end", "a\xC3", "a?"},
        {"lead then ascii",
         "\xC3"
         "A",
         "?A"},
        {"overlong slash", "\xC0\xAF", "??"},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", "?????"},
        {"nul dropped", std::string("a\0b", 3), "ab"},
        {"mixed", "Perch\xC3\xA9 10\xE2\x82\xAC", "Perch\xE9 10\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clsString::Utf8ToAnsi(Bytes(c.in)).ToStd(), c.out) << c.name;
}

TEST(Utf8CodePointAt, ReadsLeadAndContinuationBytes) {
    // Characters start at 0, 1, 3 and 6; 10 is a lead byte that UTF-8 does not allow, 11 a lead
    // with no continuation and 12 the last letter. A continuation byte and a position outside the
    // text answer 0. At 11 only the lead's own bits count: 0xC3 holds 3.
    const clsString s = Bytes("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF8\xC3"
                              "A");
    struct Case {
        int pos;
        std::int32_t codePoint;
    } cases[] = {
        {0, 'a'}, {1, 0xE9}, {2, 0},    {3, 0x20AC}, {6, 0x1F600},
        {10, 0},  {11, 3},   {12, 'A'}, {-1, 0},     {13, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.Utf8CodePointAt(c.pos), c.codePoint) << c.pos;
    // The text ends inside a sequence: what was read counts.
    EXPECT_EQ(Bytes("\xE2\x82").Utf8CodePointAt(0), 0x2 * 64 + 0x2);
}

TEST(Utf8Advance, StepsOverWholeCharacters) {
    // n counts characters and the answer is a byte position. Going forward stops at the end of the
    // text, so nine steps from 0 give 3. A position outside the text moves by one place: -1
    // forward gives 0, and 4 back gives 3.
    const clsString s = Bytes("a\xC3\xA9");
    struct Case {
        int pos, n, want;
    } cases[] = {
        {0, 2, 3}, {2, -1, 1},  {3, -1, 3}, {0, 1, 1},  {1, 1, 3},    {0, 0, 0},
        {0, 9, 3}, {1, -5, -1}, {-1, 1, 0}, {4, -1, 3}, {-1, -1, -2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.Utf8Advance(c.pos, c.n), c.want) << c.pos << " " << c.n;
    // No position lies inside an empty text, so whatever the size of n, 5 moves a single place in
    // the direction of its sign.
    EXPECT_EQ(clsString().Utf8Advance(5, 3), 6);
    EXPECT_EQ(clsString().Utf8Advance(5, -3), 4);
}

TEST(Utf8Next, WalksCharacterByCharacter) {
    // Utf8Next moves pos past the character it returns: 0, 1, 3, 6 and finally 7, the length of
    // the text. A step of the wrong size would make the next read start inside a character.
    const clsString s = Bytes("a\xC3\xA9\xE2\x82\xAC!");
    std::int32_t want[] = {'a', 0xE9, 0x20AC, '!'};
    int pos = 0;
    for (std::int32_t codePoint : want)
        EXPECT_EQ(s.Utf8Next(pos), codePoint);
    EXPECT_EQ(pos, s.Length());
}
