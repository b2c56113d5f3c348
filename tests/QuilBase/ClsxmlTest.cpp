/*
 * Checks clsXML trees and the flat clsXMLNodes records against fixed expectations, from reading
 * and writing through lookup and merging to files and signature envelopes. Typically a text goes
 * through Parse, and the resulting tree is turned into a short shape string or back into XML and
 * compared. A shape gives each node as name#type, then [attributes], ='text' and (children). Parse
 * answers a child count on success and a negative number on failure, and many tests rely on both.
 * The last tests read the same text into a tree and into records and take the tree as the measure.
 */
#include "QuilBase/Clsxml.h"

#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "tests/support/TempDir.h"
#include "tests/support/XmlShape.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quilbase;
using testsupport::ChildrenShape;
using testsupport::Repeat;
using testsupport::Shape;

namespace {

// Reads text into a fresh document; answers Parse's result.
int Read(clsXML& document, const std::string& text) {
    return document.Parse(clsString(std::string_view(text)));
}

// An empty indent with the flag set gives the form without line breaks, so results can be compared
// as a single string.
std::string Compact(const clsXML& node) {
    return node.ToXmlText(clsString(), true).ToStd();
}

// Deepest level below node.
int Height(const clsXML& node) {
    // A node without children has height 0, so a document holding one childless element has height
    // 1. The walk recurses once per level and therefore suits only trees whose depth is bounded.
    int deepest = 0;
    for (int i = 0; i < node.ChildCount(); ++i)
        if (const clsXML* child = node.ChildAt(i)) {
            const int h = Height(*child) + 1;
            if (h > deepest) deepest = h;
        }
    return deepest;
}

} // namespace

// --- Reading ---------------------------------------------------------------------

TEST(Clsxml, ParseBuildsTheTreeTagByTag) {
    // Rows that surprise: text goes to the last child once there is one, so in "<a><b/>t</a>" the
    // t lands in b and turns it from type 2 (empty) into type 3 (text). In "<a><b>1</b> tail </a>"
    // the later text replaces the 1. Text wrapped in double quotes keeps its entities undecoded,
    // and closing tags match in any letter case.
    struct Case {
        const char* text;
        bool ok;
        const char* shape;
    } cases[] = {
        {"<a/>", true, "a#2"},
        {"<a x=\"1\"/>", true, "a#2[x=1]"},
        {"<a />", true, "a#2"},
        {"<A><b>t</b></a>", true, "A#1(b#3='t')"},
        {"<a>x</b>", false, "a#3='x'"},
        {"<a><![CDATA[1<2]]></a>", true, "a#3='1<2'"},
        {"<a><![CDATA[x ]]><![CDATA[y]]></a>", true, "a#3='x y'"},
        {"<a><![CDATA[1<2</a>", false, "a#1"},
        {"<a>  x \t  y \r\n</a>", true, "a#3='x y'"},
        {"<a>x&#13;&#10;y</a>", true, "a#3='x\r\ny'"},
        {"<a>&lt;&amp;&gt;</a>", true, "a#3='<&>'"},
        {"<a>\"&amp;\"</a>", true, "a#3='\"&amp;\"'"},
        {"<?xml version=\"1.0\"?><r/>", true, "xml#4[version=1.0],r#2"},
        {"<a><!-- note --></a>", true, "a#1(--#5)"},
        {"<a><b/>t</a>", true, "a#1(b#3='t')"},
        {"<a>x<b/></a>", true, "a#3='x'(b#2)"},
        {"<a><b>1</b> tail </a>", true, "a#1(b#3='tail')"},
        {"<a t=\"x>y\"/>", true, "a#2[t=x>y]"},
        // Either quote hides a ">" from the tag's end; only double quotes
        // hold a value. Outside a tag quotes are text.
        {"<a t='x>y\"z'/>", true, "a#2"},
        {"<a t=\"x'>y\"/>", true, "a#2[t=x'>y]"},
        {"<a>\"x>\" 'y<'</a>", false, "a#1"},
        {"<a t=\"x>", false, ""},
        {"<a t=\"&lt;&amp;&quot;\"/>", true, "a#2[t=<&\"]"},
        {"<a x='1' y=\"2\"/>", true, "a#2[x=2]"},
        {"<a k=\"1\" k=\"2\"/>", true, "a#2[k=1,k=2]"},
        {"<a><b>", false, "a#1(b#1)"},
        {"<a><b></b>", false, "a#1(b#1)"},
        {"<?xml version=\"1.0\"?>", false, "xml#4[version=1.0]"},
        {"<?xml version=\"1.0\"?><!-- only a note -->", false, "xml#4[version=1.0],--#5"},
        {"<?pi x?>", true, "pi#4"},
        {"<><a/>", true, "a#2"},
        {"text before <a/> text after", true, "a#2"},
        {"\xEF\xBB\xBF<a/>", true, "a#2"},
        {"</a>", false, ""},
        {"<a></a></a>", false, "a#1"},
        {"<a><b x=\"1", false, "a#1"},
        {"<a><b", false, "a#1"},
        {"<a/><", false, "a#2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        clsXML document;
        const int rc = Read(document, c.text);
        // Zero counts as success here, and the raw result is printed so that a failure shows where
        // reading stopped.
        EXPECT_EQ(rc >= 0, c.ok) << rc;
        if (c.ok) {
            EXPECT_EQ(rc, document.ChildCount());
        }
        // The shape is compared after failures too, because Parse keeps what it had read:
        // "<a>x</b>" is refused but leaves a with its text x.
        EXPECT_EQ(ChildrenShape(document), c.shape);
    }
}

// A failure is -(offset + 1), which keeps offset 0 apart from an answer of no children. In
// "<a>x</b>" the refused tag starts at offset 4, giving -5.
TEST(Clsxml, ErrorsAnswerTheNegatedOffsetAndNeverZero) {
    clsXML document;
    EXPECT_EQ(Read(document, "</a>"), -1); // the failing tag at offset 0
    EXPECT_EQ(Read(document, "<a>x</b>"), -5);
    // The five blanks and line ends after the tag shrink to one blank, so the CDATA mark sits at
    // offset 4 instead of 8 and the answer is -5, not -9.
    EXPECT_EQ(Read(document, "<a>\n\n   <![CDATA[x"), -5); // offsets count the normalised text
    // Empty text is no error; it simply yields no children.
    EXPECT_EQ(Read(document, ""), 0);
}

TEST(Clsxml, ParseWithoutClearAppendsAndNeverClimbsAboveItsNode) {
    clsXML document;
    ASSERT_EQ(Read(document, "<a/>"), 1);
    // The answer counts the children the node now has, the kept one included, not just those this
    // call added.
    EXPECT_EQ(document.Parse("<b/>", nullptr, false), 2);
    EXPECT_EQ(ChildrenShape(document), "a#2,b#2");

    // Reading into an element: its own closing tag does not close it.
    clsXML* a = document.ChildAt(0);
    // The node was read from "<a/>" and so has the empty type; it becomes an ordinary element
    // before it is given content.
    a->SetType(xmlElement);
    // The stray closing tag ends the reading with a failure, so c stays and d is never reached.
    EXPECT_LT(a->Parse("<c/></a><d/>", nullptr, true), 0);
    EXPECT_EQ(ChildrenShape(document), "a#1(c#2),b#2");
}

TEST(Clsxml, ConstructorReadsText) {
    clsXML document(clsString("<r><x>1</x></r>"));
    EXPECT_EQ(document.Type(), xmlDocument);
    EXPECT_EQ(ChildrenShape(document), "r#1(x#3='1')");
}

TEST(Clsxml, DeepNestingIsRefusedNotFollowed) {
    // Exactly the allowed depth reads; one more level is a failure.
    clsXML fits;
    // One top element holds all the others, so the answer is 1 however deep the nesting goes.
    EXPECT_EQ(Read(fits, Repeat("<a>", kXmlMaxDepth) + Repeat("</a>", kXmlMaxDepth)), 1);
    EXPECT_EQ(Height(fits), kXmlMaxDepth);

    clsXML deeper;
    // With no closing tags this text fails in any case; the height checked next shows that the
    // tree stopped growing at the limit.
    EXPECT_LT(Read(deeper, Repeat("<a>", kXmlMaxDepth + 1)), 0);
    EXPECT_EQ(Height(deeper), kXmlMaxDepth);

    // A depth far beyond the limit must end in a plain refusal rather than use up the call stack.
    clsXML hostile;
    EXPECT_LT(Read(hostile, Repeat("<a>", 200000)), 0);
    EXPECT_LE(Height(hostile), kXmlMaxDepth);
}

// The root element closes only with the very last character, so each shorter piece leaves
// something open, or holds no element at all, and has to be refused.
TEST(Clsxml, EveryCutOfADocumentIsRefused) {
    const std::string text =
        "<?xml version=\"1.0\"?>\r\n<root a=\"1\" b=\"x&amp;y\"><!-- c --><t>text &lt; more</t>"
        "<e/><d><![CDATA[raw <data>]]></d>\n<n><m k=\"v>w\">z</m></n></root>";
    clsXML whole;
    ASSERT_GT(Read(whole, text), 0);
    for (std::size_t cut = 1; cut < text.size(); ++cut) {
        SCOPED_TRACE(cut);
        clsXML document;
        const std::string piece = text.substr(0, cut);
        const int rc = Read(document, piece);
        EXPECT_LT(rc, 0);
        // The written text is not looked at; the call only has to cope with a tree that broke off
        // at an arbitrary point.
        Compact(document); // the partial tree writes too
        // The line named is where the cut text ends.
        const int lines = 1 + static_cast<int>(std::count(piece.begin(), piece.end(), '\n'));
        const bool endsInBlanks = piece.back() == '\n' || piece.back() == '\r';
        if (rc < 0 && !endsInBlanks) {
            EXPECT_EQ(XmlFailureLine(clsString(std::string_view(piece)), rc), lines);
        }
    }
}

TEST(Clsxml, TheFailureLineIsTheFailingTagsLine) {
    struct Case {
        const char* text;
        int line;
    } cases[] = {
        {"<a>\n<b>\n</c>\n</a>", 3},
        {"\xEF\xBB\xBF\n\n  <a>x</b>", 3},
        {"<a t=\"1\n2\">\n\t\n</b>", 4},
        {"<a>l'acqua\n\n</b>", 3}, // a stretch after an apostrophe keeps its line ends
        {"<r>\r\n<a>\r\n", 2},     // the last line with text
        {"<a/>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const clsString text{std::string_view(c.text)};
        clsXML document;
        EXPECT_EQ(XmlFailureLine(text, document.Parse(text)), c.line);
    }
}

// --- Writing ---------------------------------------------------------------------

TEST(Clsxml, WritesIndentedAndCompactForms) {
    clsXML document;
    clsXML* a = document.AddElement("a");
    a->AddTextElement("b", "x<y");
    a->AddChild(xmlEmpty, "c");
    // The document node writes no tag of its own. Lines are parted by CR LF with one tab per
    // level, and no line end follows the last tag.
    EXPECT_EQ(document.ToXmlText().ToStd(), "<a>\r\n\t<b>x&lt;y</b>\r\n\t<c/>\r\n</a>");
    EXPECT_EQ(Compact(document), "<a><b>x&lt;y</b><c/></a>");
    // The given indent goes before each line, ahead of the tabs for the level.
    EXPECT_EQ(a->ToXmlText("  ").ToStd(), "  <a>\r\n  \t<b>x&lt;y</b>\r\n  \t<c/>\r\n  </a>");
}

// The type decides what is written, not the content: an xmlElement with text still writes as
// "<e></e>", and only xmlText puts the text between its tags. An instruction writes its text and
// not its name. CDATA containing "]]>" is split after "]]" into two sections, because that
// sequence would otherwise end the section early.
TEST(Clsxml, WritesEachNodeType) {
    struct Case {
        int type;
        const char* name;
        const char* text;
        const char* written;
    } cases[] = {
        {xmlDocument, "d", "t", ""},
        {xmlElement, "e", "t", "<e></e>"},
        {xmlEmpty, "e", "t", "<e/>"},
        {xmlText, "e", "a&'\"\r\n", "<e>a&amp;&apos;&quot;&#13;&#10;</e>"},
        {xmlInstruction, "i", "pi x", "<?pi x?>"},
        {xmlInstruction, "xml", "", ""},
        {xmlComment, "--", "a<b", "<!--a&lt;b-->"},
        {xmlCData, "", "1<2", "<![CDATA[1<2]]>"},
        {xmlCData, "", "a]]>b", "<![CDATA[a]]]]><![CDATA[>b]]>"},
        {xmlObject, "o", "", "<_object_></_object_>"},
        {xmlArray, "", "", "<_object_></_object_>"},
        {xmlElement, "a<b", "", "<a&lt;b></a&lt;b>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        clsXML node(c.type, nullptr, c.name);
        node.SetText(c.text);
        EXPECT_EQ(Compact(node), c.written);
    }
    // The constructor refuses unknown types but SetType accepts 42. Such a node writes nothing,
    // and its children are left out with it.
    clsXML odd(xmlElement);
    odd.SetType(42);
    odd.AddElement("child");
    EXPECT_EQ(Compact(odd), "");
}

TEST(Clsxml, WritesAttributesEscapedInOrder) {
    clsXML node(xmlEmpty, nullptr, "a");
    // Setting z again replaces its value in place, so z stays ahead of k. Parse differs here: it
    // keeps both entries when a text repeats an attribute.
    node.SetAttribute("z", "1")->SetAttribute("k", "\"q\"&'<>")->SetAttribute("z", "2");
    // An attribute without a name is dropped.
    node.SetAttribute("", "ignored");
    EXPECT_EQ(Compact(node), "<a z=\"2\" k=\"&quot;q&quot;&amp;&apos;&lt;&gt;\"/>");
}

TEST(Clsxml, RoundTripsThroughText) {
    const char* texts[] = {
        "<r a=\"1\"><b>t</b><c/><d><e>x &amp; y</e></d></r>",
        "<r><s k=\"&lt;&quot;&gt;\">&apos;q&apos;</s></r>",
        "<r><t>line&#13;&#10;next</t></r>",
        "<r><c><![CDATA[a]]]]><![CDATA[>b]]></c></r>",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        clsXML first;
        ASSERT_GE(Read(first, text), 0);
        // The first written form is the reference, not the source text: CDATA inside an element is
        // read as plain text and comes back with entities, so source and output may differ. The
        // line end row works because CR and LF are written as &#13; and &#10;; raw ones would be
        // folded into a blank on the second read.
        const std::string written = Compact(first);
        clsXML second;
        ASSERT_GE(Read(second, written), 0);
        EXPECT_EQ(ChildrenShape(second), ChildrenShape(first));
        EXPECT_EQ(Compact(second), written);
    }
    // The declaration is kept as a node when read but is left out when the document is written.
    clsXML declared;
    Read(declared, "<?xml version=\"1.0\"?><r/>");
    EXPECT_EQ(declared.ToXmlText().ToStd(), "<r/>");
}

// --- Building and finding -----------------------------------------------------------

TEST(Clsxml, ConstructorRefusesUnknownTypes) {
    // -1 and 9 lie just outside the range of types, which the loop below walks from xmlDocument to
    // xmlArray.
    for (int type : {-1, 9, 100}) {
        try {
            clsXML node(type);
            // Reached only when the constructor did not throw.
            ADD_FAILURE() << type;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "invalid xml type");
        }
    }
    for (int type = xmlDocument; type <= xmlArray; ++type)
        EXPECT_NO_THROW(clsXML node(type));
}

TEST(Clsxml, AddChildRefusesEmptyNamesByType) {
    // Indexed by the type's number. Elements, empty elements, text nodes and comments (1, 2, 3 and
    // 5 in the shapes) need a name, as does xmlDocument; an instruction (4) does not.
    const bool refused[] = {true, true, true, true, false, true, false, false, false};
    for (int type = xmlDocument; type <= xmlArray; ++type) {
        SCOPED_TRACE(type);
        clsXML node(xmlElement, nullptr, "p");
        clsXML* child = node.AddChild(type, "");
        EXPECT_EQ(child == nullptr, refused[type]);
        // A refusal must leave the parent as it was, with no half-made child in its list.
        EXPECT_EQ(node.ChildCount(), refused[type] ? 0 : 1);
        if (child) {
            EXPECT_EQ(child->Parent(), &node);
        }
    }
    clsXML node;
    // A CDATA node is accepted with a name but does not keep it.
    EXPECT_EQ(node.AddChild(xmlCData, "named")->Name().ToStd(), "");
    // With the flags false and true an empty text yields no node; with true and false, as below,
    // the node is made and reports itself as quoted. An empty name is refused even when there is
    // text.
    EXPECT_EQ(node.AddTextElement("t", "", false, true), nullptr);
    EXPECT_EQ(node.AddTextElement("", "x"), nullptr);
    clsXML* t = node.AddTextElement("t", "", true, false);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->Quoted());
}

TEST(Clsxml, AttributesInheritFromParentOrEveryAncestor) {
    clsXML top(xmlElement, nullptr, "top");
    top.SetAttribute("k", "far");
    clsXML* middle = top.AddElement("middle");
    middle->SetAttribute("m", "near");
    clsXML* low = middle->AddElement("low");
    // An attribute that is present but empty, to be told apart from one that is absent.
    low->SetAttribute("own", "");

    // 0 asks the node alone, 1 also its parent, 2 all the way up. So k, set only on top, is not
    // found from low with 1 but is found with 2. Keys match in any letter case.
    struct Case {
        const char* key;
        int inherit;
        const char* value;
    } cases[] = {
        {"m", 0, ""},    {"m", 1, "near"}, {"M", 2, "near"}, {"k", 1, ""},
        {"k", 2, "far"}, {"own", 2, ""},   {"none", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + std::to_string(c.inherit));
        EXPECT_EQ(low->Attribute(c.key, c.inherit).ToStd(), c.value);
    }
    // An attribute present with an empty value stops the climb.
    middle->SetAttribute("k", "");
    EXPECT_EQ(low->Attribute("k", 2).ToStd(), "");
    EXPECT_EQ(low->Root(), &top);
}

// Each part of a path picks the first child that matches, in any letter case, and a trailing slash
// changes nothing. An empty path stands for the starting node.
TEST(Clsxml, FindPathWalksKeys) {
    clsXML document;
    ASSERT_GE(Read(document, "<a><b id=\"1\"><c>deep</c></b><b id=\"2\"/></a>"), 0);
    clsXML* a = document.ChildAt(0);
    EXPECT_EQ(document.FindPath("a/b"), a->ChildAt(0));
    EXPECT_EQ(document.FindPath("A/B/c/")->Text().ToStd(), "deep");
    EXPECT_EQ(document.FindPath("a/c"), nullptr);
    EXPECT_EQ(document.FindPath("/a"), nullptr); // first child is named
    EXPECT_EQ(document.FindPath(""), &document);
    // With a key and value the path leads to a parent, and the answer is the child of it whose
    // attribute matches.
    EXPECT_EQ(document.FindPath("a", "id", "2"), a->ChildAt(1));
    EXPECT_EQ(a->FindPath("", "id", "1"), a->ChildAt(0));
    EXPECT_EQ(document.PathText("a/b/c", "none").ToStd(), "deep");
    EXPECT_EQ(document.PathText("a/x", "none").ToStd(), "none");

    // An empty path part matches only a child without a name. "/k" passes through the unnamed
    // object to k, while "//k" would need a second unnamed level beneath it.
    clsXML unnamed;
    unnamed.AddChild(xmlObject, "")->AddTextElement("k", "v");
    EXPECT_EQ(unnamed.FindPath("/k")->Text().ToStd(), "v");
    EXPECT_EQ(unnamed.FindPath("//k"), nullptr);
}

// A child is listed under the key it was added with, and SetName changes only the name. ChildText
// looks up the key and Child compares names, so after a rename the two need different words for
// the same node.
TEST(Clsxml, ChildrenKeepTheKeyTheyWereAddedUnder) {
    clsXML node(xmlElement, nullptr, "n");
    node.AddTextElement("old", "v")->SetName("new");
    EXPECT_EQ(node.ChildText("old").ToStd(), "v");
    EXPECT_EQ(node.ChildText("new").ToStd(), "");
    EXPECT_EQ(node.Child("NEW")->Text().ToStd(), "v"); // Child reads names
    EXPECT_EQ(node.Child("old"), nullptr);
    // The second argument makes the child when no name matches.
    clsXML* made = node.Child("made", true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Type(), xmlElement);
}

TEST(Clsxml, SetChildTextAndAddTree) {
    clsXML node(xmlElement, nullptr, "n");
    // No such path exists yet, so one child is made whose whole name is "x/y"; the slash does not
    // create levels.
    node.SetChildText("x/y", "1");
    EXPECT_EQ(ChildrenShape(node), "x/y#3='1'");
    node.AddTree("p(q)");
    // This time AddTree has already built the path, so the text goes to the existing q. It keeps
    // the element type, hence q#1 and not q#3.
    node.SetChildText("p/q", "2");
    EXPECT_EQ(ChildrenShape(node), "x/y#3='1',p#1(q#1='2')");

    // A name becomes a child only once "(", ")" or "," follows it, so the b in "a,b" and the y in
    // "(x)y" are dropped. Surplus ")" never climbs above the starting node, and an extra "("
    // without a name adds no level.
    struct Case {
        const char* spec;
        const char* shape;
        bool returnsSelf;
    } cases[] = {
        {"a(b,c(d))", "a#1(b#1,c#1(d#1))", true},
        {"a,b", "a#1", true},
        {"quil(commands(command(fields)))", "quil#1(commands#1(command#1(fields#1)))", true},
        {"a(b", "a#1", false},
        {"a)b)c)", "a#1,b#1,c#1", true},
        {"(x)y", "x#1", true},
        {"a((b))c,", "a#1(b#1),c#1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        clsXML root;
        // AddTree answers the node it stands on at the end. For "a(b" that is a, since the bracket
        // was never closed; for balanced specs it is root.
        clsXML* current = root.AddTree(c.spec);
        EXPECT_EQ(ChildrenShape(root), c.shape);
        EXPECT_EQ(current == &root, c.returnsSelf);
    }
    // The depth limit that holds for Parse also holds for specs.
    clsXML deep;
    deep.AddTree(clsString(std::string_view(Repeat("a(", 100000))));
    EXPECT_LE(Height(deep), kXmlMaxDepth);
}

// The search takes the first match in each child's subtree and only then compares the wanted name,
// so a node can be hidden by an earlier match beside it. Keys match in any letter case, as the ID
// on w shows.
TEST(Clsxml, FindByAttributeSearchesEachChildSubtree) {
    clsXML document;
    ASSERT_GE(Read(document, "<r><g><x id=\"1\"/></g><y id=\"1\"/><z><w ID=\"2\"/></z></r>"), 0);
    clsXML* r = document.ChildAt(0);
    EXPECT_EQ(r->FindByAttribute("id", "1")->Name().ToStd(), "x");
    // The first match under g is x, not y: g's subtree is passed over.
    EXPECT_EQ(r->FindByAttribute("id", "1", "y")->Name().ToStd(), "y");
    EXPECT_EQ(r->FindByAttribute("Id", "2")->Name().ToStd(), "w");
    // An absent attribute matches the empty value: the node itself.
    EXPECT_EQ(r->FindByAttribute("id", ""), r);
    EXPECT_EQ(r->FindByAttribute("id", "9", "q"), nullptr);
    // The last argument makes an element with the given name and attribute when nothing is found.
    // Without a name there is nothing to make, so the call further down answers null.
    clsXML* made = r->FindByAttribute("id", "9", "q", true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Shape(*made), "q#1[id=9]");
    EXPECT_EQ(r->FindByAttribute("id", "10", "", true), nullptr);
}

TEST(Clsxml, FindAllAndExportLines) {
    clsXML document;
    ASSERT_GE(Read(document, "<v><a u=\"m\">1</a><ab>2</ab><g><a>3</a></g></v>"), 0);
    clsXMLCollection found;
    // Names are compared whole and in any letter case at all depths, so the a inside g counts and
    // ab does not. With kMatchStarts ab counts as well.
    EXPECT_EQ(document.FindAll("A", found), 2);
    EXPECT_EQ(found.Get(0)->Text().ToStd(), "1");
    EXPECT_EQ(found.Get(1)->Text().ToStd(), "3");
    clsXMLCollection starts;
    EXPECT_EQ(document.FindAll("a", starts, clsString::kMatchStarts), 3);
    // A collection constructed with 1 is given no nodes, although the tree holds two matches; the
    // nodes belong to the document.
    clsXMLCollection owning(1);
    EXPECT_EQ(document.FindAll("a", owning), 0);

    clsCStrings names;
    // The names listed here are the attributes to export. Each line is prefix, node name, ":",
    // attribute value, "=" and text, so ab, which has no u, gives "p.ab:=2".
    names.AddValue("u", 1);
    clsCStrings lines;
    lines.AddValue("kept", 1);
    // The answer is the size of the whole list, the line already there included: 1 kept and 3
    // added. The nodes v and g have no text of their own and give no line.
    EXPECT_EQ(document.ExportLines("p.", names, lines), 4);
    EXPECT_EQ(lines.GetText(";").ToStd(), "kept;p.a:m=1;p.ab:=2;p.a:=3");
}

TEST(Clsxml, CloneCopiesDeeplyWithoutQuotedFlag) {
    clsXML document;
    ASSERT_GE(Read(document, "<a k=\"v\"><b>t</b><c><d/></c></a>"), 0);
    clsXML* a = document.ChildAt(0);
    a->SetQuoted(true);
    clsXML holder;
    clsXML* copy = a->Clone(&holder);
    EXPECT_EQ(copy->Parent(), &holder);
    EXPECT_FALSE(copy->Quoted());
    EXPECT_EQ(Shape(*copy), Shape(*a));
    a->ChildAt(0)->SetText("changed");
    EXPECT_EQ(copy->ChildAt(0)->Text().ToStd(), "t");
    // Inner nodes must point to their parent within the copy, not back into the source tree.
    EXPECT_EQ(copy->ChildAt(1)->ChildAt(0)->Parent(), copy->ChildAt(1));
    delete copy;
}

// Children pair up by the value of the key attribute. For id 1 the text always becomes new and the
// absent b is added, while a turns from x to z only with replace. The source's id 2 is appended
// unless noAdd is set, and id 3, which the source lacks, stays untouched.
TEST(Clsxml, MergeChildrenByKeyAttribute) {
    struct Case {
        bool replace, noAdd;
        const char* shape;
    } cases[] = {
        {false, false, "t#1(f#3[id=1,a=x,b=y]='new',f#2[id=3],f#2[id=2])"},
        {true, false, "t#1(f#3[id=1,a=z,b=y]='new',f#2[id=3],f#2[id=2])"},
        {false, true, "t#1(f#3[id=1,a=x,b=y]='new',f#2[id=3])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        clsXML target;
        ASSERT_GE(Read(target, "<t><f id=\"1\" a=\"x\">old</f><f id=\"3\"/></t>"), 0);
        clsXML source;
        ASSERT_GE(Read(source, "<s><f id=\"1\" a=\"z\" b=\"y\">new</f><f id=\"2\"/></s>"), 0);
        target.ChildAt(0)->MergeChildren(*source.ChildAt(0), "id", c.replace, c.noAdd);
        EXPECT_EQ(ChildrenShape(target), c.shape);
    }
}

TEST(Clsxml, MergeIntoItselfOrADescendantEnds) {
    clsXML document;
    ASSERT_GE(Read(document, "<a><b id=\"1\"><c id=\"2\"/></b><d/></a>"), 0);
    clsXML* a = document.ChildAt(0);
    const std::string before = Shape(*a);
    a->MergeChildren(*a, "id", true, false);
    EXPECT_EQ(Shape(*a), before);
    // The target lies inside the source, so the source can grow while it is being walked. Only an
    // end to the call and a surviving child are asked for; the exact result is left open.
    a->ChildAt(0)->MergeChildren(*a, "id", false, false);
    EXPECT_GE(a->ChildAt(0)->ChildCount(), 1);
}

// AddElement sets no depth limit, unlike Parse, so a tree can be far deeper than any text would
// give. Freeing it with one nested call per level could exhaust the stack.
TEST(Clsxml, DeepTreesAreDestroyedWithoutRecursion) {
    auto* root = new clsXML(xmlElement, nullptr, "r");
    clsXML* node = root;
    for (int i = 0; i < 300000; ++i)
        node = node->AddElement("n");
    delete root;

    clsXML document;
    document.AddElement("a")->AddElement("b");
    document.Parse("<c/>", nullptr, true); // clear goes the same way
    EXPECT_EQ(ChildrenShape(document), "c#2");
}

// --- Files -----------------------------------------------------------------------

TEST(Clsxml, SaveAndLoadFiles) {
    testsupport::TempDir dir;
    const clsString path(dir.File("doc.xml"));
    clsXML document;
    document.AddElement("a")->AddTextElement("b", "1");
    // Files are written in the indented form, with no declaration in front.
    ASSERT_TRUE(document.SaveXml(path));
    EXPECT_EQ(testsupport::ReadWholeFile(path.ToStd()), "<a>\r\n\t<b>1</b>\r\n</a>");

    clsXML loaded;
    EXPECT_EQ(loaded.LoadFromFile(path), 1);
    EXPECT_EQ(ChildrenShape(loaded), "a#1(b#3='1')");

    // Nothing to write leaves the file as it was.
    clsXML empty;
    EXPECT_FALSE(empty.SaveXml(path));
    EXPECT_EQ(testsupport::ReadWholeFile(path.ToStd()), "<a>\r\n\t<b>1</b>\r\n</a>");

    // A file that does not exist and a file with no content give the same answer, 0, and not a
    // negative number.
    EXPECT_EQ(loaded.LoadFromFile(clsString(dir.File("missing.xml"))), 0);
    testsupport::WriteWholeFile(dir.File("empty.xml"), "");
    EXPECT_EQ(loaded.LoadFromFile(clsString(dir.File("empty.xml"))), 0);
}

namespace {

// A document as a signature envelope carries it: DER framing around it and
// its bytes cut into OCTET STRING pieces of each header form.
std::string Enveloped(const std::string& document) {
    std::string out = "\x30\x80\x06\x09\x2a\x86\x48\x86\xf7\x0d\x01\x07\x02\xa0\x80";
    out += std::string("\x24\x80", 2);
    // The cuts force all three header forms. 20 bytes fit the short form, the next 130 exceed its
    // limit of 127 and take one extra length byte, and the rest uses two with the high byte first.
    // A document of 525 bytes leaves 375, written as 1 and 119.
    const std::size_t a = 20, b = 150;
    out += std::string("\x04", 1) + static_cast<char>(a) + document.substr(0, a);
    out += std::string("\x04\x81", 2) + static_cast<char>(b - a) + document.substr(a, b - a);
    const std::size_t rest = document.size() - b;
    out += std::string("\x04\x82", 2) + static_cast<char>(rest >> 8) +
           static_cast<char>(rest & 0xFF) + document.substr(b);
    // The length is given because the literal contains zero bytes, where a plain C string would
    // end.
    out += std::string("\x00\x00\xa0\x82\x01\x00 signature bytes <x>", 26);
    return out;
}

std::string Base64(const std::string& bytes) {
    clsString text(bytes);
    // Lines are broken at 76 characters, so the loader has to decode Base64 that contains line
    // ends.
    text.Base64Encode(76, "\r\n");
    return text.ToStd();
}

} // namespace

TEST(Clsxml, LoadFromFileUnwrapsASignatureEnvelope) {
    const std::string document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<p:Bill version=\"1\" xmlns:p=\"urn:x\">" +
        Repeat("<line>amount 10</line>", 20) + "</p:Bill>";
    // Only 48 bytes long, which is why the case below adds 200 blanks before wrapping it.
    const std::string plainRoot = "<?xml version=\"1.0\"?><Bill><line>1</line></Bill>";
    ASSERT_GT(document.size(), 300u);

    // A result of 2 is the declaration plus the root. Without a complete document to cut out, the
    // loader answers 0, even where Parse on the same text would give a negative offset.
    struct Case {
        std::string name, bytes;
        int result;
    } cases[] = {
        {"raw", Enveloped(document), 2},
        {"base64", Base64(Enveloped(document)), 2},
        {"root without attributes", Enveloped(plainRoot + Repeat(" ", 200)), 2},
        {"no document", "\x30\x80 nothing here", 0},
        {"no closing tag", "<?xml version=\"1.0\"?><a><b/>", 0},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("signed.p7m");
        testsupport::WriteWholeFile(path, c.bytes);
        clsXML loaded;
        EXPECT_EQ(loaded.LoadFromFile(clsString(path), true), c.result);
        if (c.result > 0) {
            // The declaration comes first, so the root is the last child.
            const clsXML* root = loaded.ChildAt(loaded.ChildCount() - 1);
            ASSERT_NE(root, nullptr);
            // The prefix stays part of the name: p:Bill is not equal to Bill, and so the 20 lines
            // are expected there.
            EXPECT_EQ(root->ChildCount(), root->Name() == "Bill" ? 1 : 20);
        }
    }
}

TEST(Clsxml, StripBerOctetHeadersJoinsThePieces) {
    // The literals are split because a hex escape takes in all hex digits that follow: "\x03abc"
    // would be one escape, not a byte and three letters. In the third row the content looks like a
    // header itself but is copied as it stands, since scanning resumes only after the whole piece.
    // Headers that are cut off stay in the output.
    struct Case {
        std::string in, out;
    } cases[] = {
        {std::string("\x04\x03"
                     "abc"
                     "\x04\x02"
                     "de",
                     9),
         "abcde"},
        {std::string("\x04\x81\x02"
                     "ab",
                     5),
         "ab"},
        {std::string("\x04\x82\x00\x03"
                     "\x04\x01z",
                     7),
         std::string("\x04\x01z", 3)},
        {std::string("\x04\x7f"
                     "ab",
                     4),
         "ab"},                                             // length beyond the end
        {std::string("x\x04", 2), std::string("x\x04", 2)}, // header cut off
        {std::string("\x04\x83\x01", 3), std::string("\x04\x83\x01", 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripBerOctetHeaders(clsString(c.in)).ToStd(), c.out);
}

// --- The records of a document ------------------------------------------------------------

namespace {

// The tree below node as lines, one per node in document order: depth,
// type, name, text and each attribute's first value by its key.
void TreeLines(const clsXML& node, int depth, std::vector<std::string>& out) {
    for (int i = 0; i < node.ChildCount(); ++i) {
        const clsXML* child = node.ChildAt(i);
        if (!child) continue;
        std::string line = std::to_string(depth) + " " + std::to_string(child->Type()) + " [" +
                           child->Name().ToStd() + "] [" + child->Text().ToStd() + "]";
        // A repeated key is listed each time it occurs, but the value comes from a lookup by key,
        // so the repeats all show the first value.
        for (int a = 0; a < child->Attributes().Count(); ++a)
            if (const clsString* key = child->Attributes().GetKey(a))
                line += " " + key->ToStd() + "=" + child->Attribute(*key).ToStd();
        out.push_back(line);
        TreeLines(*child, depth + 1, out);
    }
}

// The same lines from the records, the attributes asked for by the keys
// the tree gives (so only the values are compared).
std::vector<std::string> RecordLines(const clsXMLNodes& records, const clsXML& tree) {
    // Filled parent before children, the order TreeLines uses, so that record n corresponds to
    // entry n - 1.
    std::vector<const clsXML*> inOrder;
    // A lambda cannot name itself, so it receives itself as the first argument in order to
    // recurse.
    const auto collect = [&](const auto& self, const clsXML& node) -> void {
        for (int i = 0; i < node.ChildCount(); ++i)
            if (const clsXML* child = node.ChildAt(i)) {
                inOrder.push_back(child);
                self(self, *child);
            }
    };
    collect(collect, tree);
    std::vector<std::string> out;
    // Record 0 is the root that top nodes name as their parent. It gets no line and is not counted
    // in the depth, so top nodes have depth 0 as in TreeLines.
    for (int node = 1; node < records.Count(); ++node) {
        int depth = 0;
        for (int up = records.Parent(node); up != 0; up = records.Parent(up))
            ++depth;
        std::string line = std::to_string(depth) + " " + std::to_string(records.Type(node)) + " [" +
                           std::string(records.Name(node)) + "] [" +
                           std::string(records.Text(node)) + "]";
        // If there are more records than tree nodes, the surplus lines go without attributes and
        // the comparison fails, instead of reading past the end of the list.
        if (static_cast<std::size_t>(node - 1) < inOrder.size()) {
            const clsXML& same = *inOrder[static_cast<std::size_t>(node - 1)];
            for (int a = 0; a < same.Attributes().Count(); ++a)
                if (const clsString* key = same.Attributes().GetKey(a)) {
                    // The marker makes an attribute the records do not find show up as a
                    // difference, rather than pass for an empty value.
                    clsString value("(none)");
                    records.Attribute(node, *key, value);
                    line += " " + key->ToStd() + "=" + value.ToStd();
                }
        }
        out.push_back(line);
    }
    return out;
}

} // namespace

// The records hold what the tree holds, node for node: names, texts taken
// after close tags and comments, entities, CDATA, blanks and line ends,
// attributes repeated or in other letter case, empty elements, declarations.
TEST(ClsXMLNodes, TheRecordsHoldWhatTheTreeHolds) {
    const char* const kDocuments[] = {
        "<a><b x=\"1\" y=\"&lt;2&gt;\">t &amp; u</b><c/></a>",
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!-- note -->\n<r>\n\t<i:X  "
        "contextRef=\"c1\"\tunitRef=\"e\"> "
        " 12 </i:X>\n<e a=\"1\" A=\"2\" a=\"3\"/>after<f>one<g/>two</f>tail</r><!-- end -->rest",
        "<r><d><![CDATA[<raw> & ]]>more<![CDATA[x]]></d><s>'quoted  text'</s></r>",
        "<r><p q='single' k=\"v w\" /><?pi data?><? ?><x>&#65;&#x42;&bogus;</x></r>",
        "<R><a>1</A></r>",
        "<r><>text</r>",
    };
    for (const char* document : kDocuments) {
        SCOPED_TRACE(document);
        clsXML tree;
        ASSERT_GE(tree.Parse(clsString(document)), 0);
        std::vector<std::string> expected;
        TreeLines(tree, 0, expected);
        clsXMLNodes records;
        ASSERT_TRUE(records.Read(clsString(document)));
        EXPECT_EQ(RecordLines(records, tree), expected);
    }
}

// What the tree refuses the records refuse, and a directive, which only the
// tree carries out, is left to it.
TEST(ClsXMLNodes, TextsTheTreeRefusesOrThatHoldDirectivesAreLeftToIt) {
    // treeReads keeps two reasons for a refusal apart. The last row is well formed and the tree
    // reads it, yet the records answer false because of its directive, so false from Read does not
    // prove a text broken.
    const struct {
        const char* document;
        bool treeReads;
    } kCases[] = {
        {"<a><b></a>", false},
        {"<a>", false},
        {"</a>", false},
        {"<a><![CDATA[open", false},
        {"<?xml version=\"1.0\"?>", false},
        {"<a x=\"1", false},
        {"<root><classes><c id=\"k1\" color=\"red\"/></classes><item id=\"m\">"
         "<?vk class=\"root/classes:id=k1\"?></item></root>",
         true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.document);
        clsXML tree;
        EXPECT_EQ(tree.Parse(clsString(c.document)) >= 0, c.treeReads);
        clsXMLNodes records;
        EXPECT_FALSE(records.Read(clsString(c.document)));
    }
    std::string deep;
    // Counting up to and including the limit gives one level more than is allowed.
    for (int i = 0; i <= kXmlMaxDepth; ++i)
        deep += "<d>";
    clsXML tree;
    EXPECT_LT(tree.Parse(clsString(std::string_view(deep))), 0);
    clsXMLNodes records;
    EXPECT_FALSE(records.Read(clsString(std::string_view(deep))));
}
