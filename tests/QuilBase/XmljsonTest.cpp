/*
 * Reads JSON into clsXML trees and writes them back, comparing trees as shape strings and texts
 * character by character. An object is a node of type 7 and an array one of type 8. A member keeps
 * its key as name and its value as text, while a plain array item keeps its value as name. Whether
 * a value stood in quotes is a flag on the node, which the writer needs to tell "1" from 1.
 */
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsxml.h"
#include "tests/support/TempDir.h"
#include "tests/support/XmlShape.h"

#include <gtest/gtest.h>
#include <string>

using namespace quilbase;
using testsupport::ChildrenShape;
using testsupport::Repeat;

namespace {

bool ReadJson(clsXML& document, const std::string& text) {
    return document.ParseJson(clsString(std::string_view(text)));
}

// The compact form has no line breaks or tabs and keeps one space after each colon, so expected
// texts can be written on one line.
std::string CompactJson(const clsXML& node) {
    return node.ToJsonText(clsString(), true).ToStd();
}

} // namespace

TEST(Xmljson, ReadsObjectsArraysAndValues) {
    // Failing texts leave different remains. Where the first and last characters are not a
    // matching pair, as in [1,2 or {], no node is made. Where they match but the inside is wrong,
    // the nodes read before the stop stay, as the member a does before the word bad.
    struct Case {
        const char* text;
        bool ok;
        const char* shape;
    } cases[] = {
        {"{\"a\": 1, \"b\": [2, \"c\"], \"d\": {\"e\": null}}", true,
         "#7(a#3='1',b#8(2#2,c#2),d#1(e#3='null'))"},
        {"[1,2]", true, "#8(1#2,2#2)"},
        {"[]", true, "#8"},
        {"{}", true, "#7"},
        {"{\"n\": -12.5}", true, "#7(n#3='-12.5')"},
        {"{\"s\": \"\"}", true, "#7(s#3)"},
        {"\t{ \"a\" :\t\"x  y\" }\r\n", true, "#7(a#3='x  y')"},
        {"[{\"a\": true}, [false]]", true, "#8(#7(a#3='true'),#8(false#2))"},
        {"{\"x\"}", true, "#7(#3='x')"},
        {"{1}", true, "#7(#0='1')"},
        {"abc", false, ""},
        {"", false, ""},
        {"{]", false, ""},
        {"[1,2", false, ""},
        {"{\"\": 1}", false, "#7"},
        {"[\"\"]", false, "#8"},
        {"{abc}", false, "#7"},
        {"{\"a\": 1, bad}", false, "#7(a#3='1')"},
        {"{\"a\":\"b}", false, "#7(a#1)"},
        {"{\"a}", false, "#7"},
        {"{\"a\\\"}", false, "#7"},
        {"{\"k\": \"a\\\"b\",\r\n  \"n\":  \"x  y\"\n}", true, "#7(k#3='a\"b',n#3='x  y')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        clsXML document;
        EXPECT_EQ(ReadJson(document, c.text), c.ok);
        EXPECT_EQ(ChildrenShape(document), c.shape);
    }
}

TEST(Xmljson, QuotedFlagAndParentLinks) {
    clsXML document;
    // The same character with and without quotes, to show that the flag and not the text tells
    // them apart.
    ASSERT_TRUE(ReadJson(document, "{\"a\": \"1\", \"b\": 1, \"c\": [\"x\", 2]}"));
    const clsXML* object = document.ChildAt(0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Parent(), &document);
    EXPECT_TRUE(object->ChildAt(0)->Quoted());
    EXPECT_FALSE(object->ChildAt(1)->Quoted());
    const clsXML* array = object->ChildAt(2);
    EXPECT_EQ(array->Type(), xmlArray);
    EXPECT_EQ(array->Parent(), object); // a key's array is an element
    EXPECT_TRUE(array->ChildAt(0)->Quoted());
    EXPECT_FALSE(array->ChildAt(1)->Quoted());

    clsXML bare;
    ASSERT_TRUE(ReadJson(bare, "[1]"));
    EXPECT_EQ(bare.ChildAt(0)->Parent(), nullptr); // an unnamed array has no link
    // KeyAt gives back its second argument because the array was stored without a key.
    EXPECT_EQ(bare.Children().KeyAt(0, "none").ToStd(), "none");
}

TEST(Xmljson, ParseAddsAfterExistingChildren) {
    clsXML document;
    document.AddElement("old");
    ASSERT_TRUE(ReadJson(document, "{\"a\": 1}"));
    EXPECT_EQ(ChildrenShape(document), "old#1,#7(a#3='1')");
}

TEST(Xmljson, WritesTwoTabsPerLevel) {
    clsXML document;
    ASSERT_TRUE(ReadJson(document, "[1,2]"));
    EXPECT_EQ(document.ToJsonText().ToStd(), "[\r\n\t\t1,\r\n\t\t2\r\n]");

    clsXML built;
    // The empty name makes this the same unnamed object that reading a text creates.
    clsXML* object = built.AddChild(xmlObject, "");
    object->AddTextElement("a", "1");
    // The last argument sets the quoted flag, so x is written in quotes and the 1 above is not.
    object->AddTextElement("b", "x", true);
    EXPECT_EQ(built.ToJsonText().ToStd(), "{\r\n\t\t\"a\": 1,\r\n\t\t\"b\": \"x\"\r\n}");
    EXPECT_EQ(CompactJson(built), "{\"a\": 1,\"b\": \"x\"}");

    clsXML nested;
    ASSERT_TRUE(ReadJson(nested, "{\"o\": {\"p\": [true]}}"));
    EXPECT_EQ(
        nested.ToJsonText().ToStd(),
        "{\r\n\t\t\"o\": {\r\n\t\t\t\t\"p\": [\r\n\t\t\t\t\t\ttrue\r\n\t\t\t\t]\r\n\t\t}\r\n}");
}

TEST(Xmljson, WritingLeavesOutXmlOnlyNodes) {
    clsXML node(xmlObject);
    node.AddChild(xmlComment, "--")->SetText("c");
    node.AddChild(xmlCData, "")->SetText("d");
    // The instruction has a child that could be written as a member; it has to be left out
    // together with its parent, and no stray comma may remain before k.
    node.AddChild(xmlInstruction, "pi")->AddTextElement("inner", "x");
    node.AddTextElement("k", "v", true);
    EXPECT_EQ(CompactJson(node), "{\"k\": \"v\"}");

    // A leading "{{" (an object whose first line is an unnamed object) loses
    // its outer pair.
    clsXML outer(xmlObject);
    outer.AddChild(xmlObject, "")->AddTextElement("a", "1");
    EXPECT_EQ(CompactJson(outer), "{\"a\": 1}");
}

TEST(Xmljson, EscapesRoundTrip) {
    const std::string values[] = {
        "plain",
        "quote \" and backslash \\",
        "tab\tnew\nline\rcr",
        "slash / and \x01 control",
        "accents \xE0\xE8\xE9 and euro \x80",
        "\"\"",
        "ends with backslash \\",
    };
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        clsXML document;
        clsXML* object = document.AddChild(xmlObject, "");
        // The same text serves as key and as value, so both are escaped on writing and decoded on
        // reading.
        object->AddTextElement(clsString(value), clsString(value), true);
        const std::string written = CompactJson(document);
        clsXML read;
        ASSERT_TRUE(ReadJson(read, written)) << written;
        // An empty result has no first child to look into, so the null is passed on to the
        // assertion instead.
        const clsXML* member = read.ChildAt(0) ? read.ChildAt(0)->ChildAt(0) : nullptr;
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(member->Name().ToStd(), value);
        EXPECT_EQ(member->Text().ToStd(), value);
        // Writing the tree again also shows a lost quoted flag, which the name and text checks
        // would miss.
        EXPECT_EQ(CompactJson(read), written);
    }
    clsXML one;
    clsXML* object = one.AddChild(xmlObject, "");
    object->AddTextElement("k\"", "\t\xE9", true);
    // Pins the escapes themselves, since a round trip would also pass with another form that
    // reader and writer agree on.
    EXPECT_EQ(CompactJson(one), "{\"k\\\"\": \"\\t\\u00E9\"}");
}

TEST(Xmljson, RoundTripsDocuments) {
    // The texts already have the compact layout, so the first writing must give them back exactly.
    // The indented writing is then read again and must build the same tree.
    const char* texts[] = {
        "{\"a\": 1,\"b\": [2,\"c\",{\"d\": null}],\"e\": {\"f\": false}}",
        "[1,[2,[3]],{\"x\": \"y\"}]",
        "{\"empty\": {},\"list\": []}",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        clsXML first;
        ASSERT_TRUE(ReadJson(first, text));
        EXPECT_EQ(CompactJson(first), text);
        clsXML second;
        ASSERT_TRUE(ReadJson(second, first.ToJsonText().ToStd()));
        EXPECT_EQ(ChildrenShape(second), ChildrenShape(first));
    }
}

TEST(Xmljson, HostileInputFailsCleanly) {
    // Far beyond the nesting limit: reading has to stop with an error before the recursion uses up
    // the stack.
    const int depth = 100000;
    const std::string arrays = Repeat("[", depth) + Repeat("]", depth);
    clsXML deep;
    EXPECT_FALSE(ReadJson(deep, arrays));
    const std::string objects = Repeat("{\"a\":", depth) + "1" + Repeat("}", depth);
    clsXML deepObjects;
    EXPECT_FALSE(ReadJson(deepObjects, objects));

    clsXML fits;
    // The limit itself is still allowed: exactly kXmlMaxDepth nested arrays are read.
    EXPECT_TRUE(ReadJson(fits, Repeat("[", kXmlMaxDepth) + Repeat("]", kXmlMaxDepth)));

    const std::string text =
        "{\"a\": [1, \"two\", {\"b\": \"x\\\"y\\u00E9\"}], \"c\": {\"d\": null}, \"e\": -3}";
    // Cuts the text at every length and adds a closing brace, so that from the first character on
    // the outer pair matches and the damage lies inside. The results are ignored; what counts is
    // that reading, and writing the half-built tree, both come to an end.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        SCOPED_TRACE(cut);
        clsXML document;
        ReadJson(document, text.substr(0, cut) + "}");
        CompactJson(document);
    }
}

TEST(Xmljson, ParseJsonTokensReadsAPreparedList) {
    clsCStrings tokens;
    // String tokens keep their quotes, as the text had them.
    for (const char* token : {"{", "\"k\"", ":", "\"v\"", "}"})
        tokens.AddValue(token, 1);
    clsXML document;
    int position = 0;
    EXPECT_TRUE(document.ParseJsonTokens(tokens, position));
    // The position is moved past the last token, here to 5, the number of tokens.
    EXPECT_EQ(position, 5);
    EXPECT_EQ(ChildrenShape(document), "#7(k#3='v')");
    // A start beyond the end has nothing left to read and counts as success, while a negative one
    // is refused.
    int past = 9;
    EXPECT_TRUE(document.ParseJsonTokens(tokens, past));
    int negative = -1;
    EXPECT_FALSE(document.ParseJsonTokens(tokens, negative));
}

TEST(Xmljson, SavesAndLoadsFiles) {
    testsupport::TempDir dir;
    const clsString path(dir.File("data.json"));
    clsXML document;
    ASSERT_TRUE(ReadJson(document, "{\"a\": [1]}"));
    ASSERT_TRUE(document.SaveJson(path));
    EXPECT_EQ(testsupport::ReadWholeFile(path.ToStd()),
              "{\r\n\t\t\"a\": [\r\n\t\t\t\t1\r\n\t\t]\r\n}");
    clsXML loaded;
    EXPECT_TRUE(loaded.LoadJson(path));
    EXPECT_EQ(ChildrenShape(loaded), ChildrenShape(document));
    clsXML missing;
    EXPECT_FALSE(missing.LoadJson(clsString(dir.File("missing.json"))));
    clsXML empty;
    // A document without children is not saved, and the file written before keeps its content.
    EXPECT_FALSE(empty.SaveJson(path));
    EXPECT_NE(testsupport::ReadWholeFile(path.ToStd()), "");
}
