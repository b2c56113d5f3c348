/*
 * Checks how clsXML builds its tree from form text and from XML whose vk directives pull in
 * classes, included or merged files and the fields of a form. The fixture writes the input files
 * into a folder, a document reads them, and the tree is compared as one string: name, # and type
 * number, attributes in square brackets, text after =, children in parentheses. Failed readings
 * are checked too, both for the sign of the result and for the nodes that stay behind.
 */
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsxml.h"
#include "tests/support/TempDir.h"
#include "tests/support/XmlShape.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace quilbase;
using testsupport::ChildrenShape;
using testsupport::Shape;

namespace {

// A folder of definition files for one test.
class XmldefinitionsFiles : public ::testing::Test {
protected:
    // A second call with the same name replaces the text, which the tests on folder order and on
    // rereading a form rely on.
    void Write(const std::string& name, const std::string& text) {
        testsupport::WriteWholeFile(dir_.File(name), text);
    }
    clsString Path(const std::string& name) const { return clsString(dir_.File(name)); }
    // Loads a definition document from the folder.
    int Load(clsXML& document, const std::string& name) {
        // No folder list is passed, so files named in directives are looked for beside the
        // document itself.
        return document.LoadFromFile(Path(name));
    }

    testsupport::TempDir dir_;
};

// One sample for each property form: plain value, doubled quotes, character code, list with a
// joined string, set, empty and filled collection, binary block, nested and inherited objects, and
// a second object at the top level. Table1 has fields of five classes, two of which the dfm
// directive must leave out: Totale is calculated and Note has no FieldKind.
const char kForm[] = "object Form1: TForm1\r\n"
                     "  Left = 10\r\n"
                     "  Caption = 'R&D ''q'''\r\n"
                     "  Hint = 'caf'#233' bar'\r\n"
                     "  Items.Strings = (\r\n"
                     "    'one'\r\n"
                     "    'two ' +\r\n"
                     "    'three'\r\n"
                     "    'last')\r\n"
                     "  Options = [a, b]\r\n"
                     "  Empty = <>\r\n"
                     "  Single = ('x')\r\n"
                     "  Columns = <\r\n"
                     "    item\r\n"
                     "      Width = 20\r\n"
                     "    end\r\n"
                     "    item\r\n"
                     "      Width = 30\r\n"
                     "    end>\r\n"
                     "  Picture.Data = {\r\n"
                     "    0102\r\n"
                     "    0304}\r\n"
                     "  object Table1: TTable\r\n"
                     "    TableName = 'clients'\r\n"
                     "    object Table1IdCliente: TAutoIncField\r\n"
                     "      FieldKind = fkData\r\n"
                     "      FieldName = 'IdCliente'\r\n"
                     "    end\r\n"
                     "    object Table1Nome: TStringField\r\n"
                     "      FieldKind = fkData\r\n"
                     "      FieldName = 'Nome'\r\n"
                     "      Size = 40\r\n"
                     "    end\r\n"
                     "    object Table1Saldo: TBCDField\r\n"
                     "      FieldKind = fkData\r\n"
                     "      FieldName = 'Saldo'\r\n"
                     "    end\r\n"
                     "    object Table1Totale: TFloatField\r\n"
                     "      FieldKind = fkData\r\n"
                     "      FieldName = 'Totale'\r\n"
                     "      Calculated = True\r\n"
                     "    end\r\n"
                     "    object Table1Note: TMemoField\r\n"
                     "      FieldName = 'Note'\r\n"
                     "    end\r\n"
                     "  end\r\n"
                     "  inherited Panel1: TPanel\r\n"
                     "  end\r\n"
                     "end\r\n"
                     "object Other: TDataModule\r\n"
                     "end\r\n";

} // namespace

TEST(Xmldefinitions, DecodeFormCharCodes) {
    // A code between quotes becomes one byte and takes those quotes with it, so 'ab'#233'cd'
    // closes up into a single string. A decoded quote can open the next code: in '#39'#65' the 39
    // gives a quote, which together with #65' then gives A. Codes wrap at 256, so 300 gives 44, a
    // comma. Without the closing quote the text stays as it is.
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"'ab'#233'cd'", "'ab\xE9"
                         "cd'"},
        {"'#13#10'", "\r"},
        {"'a'#65'b' 'c'#65'd'", "'aAb' 'cAd'"},
        {"'#39'#65'", "A"},
        {"x'#65", "x'#65"},
        {"plain", "plain"},
        {"'#300'", ","},
    };
    for (const Case& c : cases) {
        clsString text(c.in);
        DecodeFormCharCodes(text);
        EXPECT_EQ(text.ToStd(), c.out) << c.in;
    }
    // Code 0 puts a NUL into the text, so the expected string is built with an explicit length of
    // 2; a plain literal would end at the NUL.
    clsString zero("'#0'x");
    DecodeFormCharCodes(zero);
    EXPECT_EQ(zero.ToStd(), std::string("\0x", 2));
}

TEST_F(XmldefinitionsFiles, ImportFormTextBuildsElementsByClass) {
    Write("form.dfm", kForm);
    clsXML document;
    // The import adds after the children already there: this element stays at index 0 and the two
    // top-level objects follow at 1 and 2.
    document.AddElement("kept");
    // The result is -1 here although the form is read, and also for a missing file, so the child
    // count is what tells the two apart.
    EXPECT_EQ(document.ImportFormText(Path("form.dfm")), -1);
    ASSERT_EQ(document.ChildCount(), 3);
    EXPECT_EQ(Shape(*document.ChildAt(0)), "kept#1");
    EXPECT_EQ(Shape(*document.ChildAt(2)), "TDataModule#1[Name=Other]");

    clsXML* form = document.ChildAt(1);
    // The class of an object becomes the element's name and the object's own name becomes the Name
    // attribute, which is why the lookups below go by class.
    EXPECT_EQ(form->Name().ToStd(), "TForm1");
    EXPECT_EQ(form->Attribute("Name").ToStd(), "Form1");
    EXPECT_EQ(form->ChildText("Left").ToStd(), "10");
    // The text is stored with its XML escapes, and the doubled quotes of the form stay doubled:
    // each '' becomes two &apos;.
    EXPECT_EQ(form->ChildText("Caption").ToStd(), "R&amp;D &apos;&apos;q&apos;&apos;");
    EXPECT_EQ(form->ChildText("Hint").ToStd(), "caf\xE9 bar");
    EXPECT_EQ(form->ChildText("Options").ToStd(), "a, b");
    // A trailing + joins a string to the one on the next line, so four lines give three items.
    EXPECT_EQ(Shape(*form->Child("Items.Strings")),
              "Items.Strings#1[dfm_array=true](item#3='one',item#3='two three',item#3='last')");
    EXPECT_EQ(Shape(*form->Child("Empty")), "Empty#1");
    EXPECT_EQ(Shape(*form->Child("Single")), "Single#1[dfm_array=true]");
    EXPECT_EQ(Shape(*form->Child("Columns")),
              "Columns#1(Columns.item#1(Width#3='20'),Columns.item#1(Width#3='30'))");
    EXPECT_EQ(Shape(*form->Child("Picture.Data")),
              "Picture.Data#1[dfm_data=true](data#3='0102',data#3='0304')");
    EXPECT_EQ(Shape(*form->Child("TPanel")), "TPanel#1[Name=Panel1,Inherited=true]");
    clsXML* table = form->Child("TTable");
    ASSERT_NE(table, nullptr);
    // TableName and the five fields.
    EXPECT_EQ(table->ChildCount(), 6);
    EXPECT_EQ(
        Shape(*table->Child("TAutoIncField")),
        "TAutoIncField#1[Name=Table1IdCliente](FieldKind#3='fkData',FieldName#3='IdCliente')");
}

TEST_F(XmldefinitionsFiles, ImportFormTextEdges) {
    // The cases that end inside a list or a binary block must keep the items read up to there,
    // including one whose + has no string after it.
    struct Case {
        const char *text, *shape;
    } cases[] = {
        // Lines outside any object go to the node itself; a stray end is harmless.
        {"end\nA = 1\nobject B\nC = 2\nend\nD = 'x'\n", "A#3='1',C#3='2',D#3='x'"},
        {"object O: TO\n  L = <\n    item\n    end>\n  M = 1\nend\n",
         "TO#1[Name=O](L#1(L.item#1),M#3='1')"},
        {"object O: TO\n  D = {}\n  E = {ab}\n  F = 2\nend\n",
         "TO#1[Name=O](D#1[dfm_data=true],E#1[dfm_data=true](data#3='ab'),F#3='2')"},
        {"object O: TO\n  S = (\n    'a' +\n", "TO#1[Name=O](S#1[dfm_array=true](item#3='a'))"},
        {"object O: TO\n  B = {\n  01\n", "TO#1[Name=O](B#1[dfm_data=true](data#3='01'))"},
        {"object O: TO\nno equals sign here\nend\n", "TO#1[Name=O]"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new file name for each case, so that none reads the text of an earlier one.
        const std::string name = "edge" + std::to_string(n++) + ".dfm";
        Write(name, c.text);
        clsXML document;
        document.ImportFormText(Path(name));
        EXPECT_EQ(ChildrenShape(document), c.shape);
    }
    clsXML missing;
    EXPECT_EQ(missing.ImportFormText(Path("missing.dfm")), -1);
    EXPECT_EQ(missing.ChildCount(), 0);
}

TEST_F(XmldefinitionsFiles, ImportFormTextStopsAtTheDepthLimit) {
    std::string deep;
    // No object is closed, so each line would go one level deeper. The 5000 has to stay above
    // kXmlMaxDepth, or the limit is not reached.
    for (int i = 0; i < 5000; ++i)
        deep += "object O" + std::to_string(i) + ": T\n";
    Write("deep.dfm", deep);
    clsXML document;
    document.ImportFormText(Path("deep.dfm"));
    int depth = 0;
    // Follows the first child down from the document, which is itself not counted as a level.
    for (const clsXML* node = &document; node->ChildCount() > 0; node = node->ChildAt(0))
        ++depth;
    EXPECT_EQ(depth, kXmlMaxDepth);
}

TEST_F(XmldefinitionsFiles, DirectivesReadTheirFiles) {
    // Class and merge both match children by id and keep attributes the target already has. In the
    // class case size stays 9 while color is added, and x gains v beside its own w. In the merge
    // case a stays x, b is added, the text old gives way to new, and the unmatched f with id 2 is
    // appended.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        const char* definition;
        bool ok;
        // Null where the nodes left behind are not compared: a file that includes or merges itself
        // has to end in an error instead of going on without end.
        const char* shape;
    } cases[] = {
        {"class",
         {},
         "<root><classes><c id=\"k1\" color=\"red\" size=\"2\">ctext<x id=\"1\" v=\"a\"/></c>"
         "</classes><item id=\"mine\" size=\"9\"><x id=\"1\" w=\"b\"/>"
         "<?vk class=\"root/classes:id=k1|ignored\"?></item></root>",
         true,
         "root#1(classes#1(c#3[id=k1,color=red,size=2]='ctext'(x#2[id=1,v=a])),"
         "item#1[id=mine,size=9,color=red]='ctext'(x#2[id=1,w=b,v=a]))"},
        // The file's inside keeps its outer element, left open; the text after
        // the directive has no node to go to.
        {"include",
         {{"inc.xml", "<?xml version=\"1.0\"?><x><p/><q>1</q></x>"}},
         "<root><a><old/><?vk include=\"inc.xml\"?>after<n/></a></root>",
         true,
         "root#1(a#1(x#1(p#2,q#3='1'),n#2))"},
        {"include missing",
         {},
         "<root><a/><?vk include=\"missing.xml\"?><b/></root>",
         false,
         "root#1(a#2)"},
        {"merge",
         {{"m.xml", "<m><f id=\"1\" b=\"y\" a=\"z\">new</f><f id=\"2\"/></m>"}},
         "<t><f id=\"1\" a=\"x\">old</f><?vk merge=\"m.xml\"?></t>",
         true,
         "t#1(f#3[id=1,a=x,b=y]='new',f#2[id=2])"},
        {"include of itself",
         {{"self.xml", "<s><x/><?vk include=\"self.xml\"?></s>"}},
         "<?vk include=\"self.xml\"?>",
         false,
         nullptr},
        {"merge of itself",
         {{"loop.xml", "<s><?vk merge=\"loop.xml\"?></s>"}},
         "<r><?vk merge=\"loop.xml\"?></r>",
         false,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The files have to be on disk before the load, since directives are carried out while the
        // definition is read.
        for (const auto& [name, text] : c.files)
            Write(name, text);
        Write("def.xml", c.definition);
        clsXML document;
        const int rc = Load(document, "def.xml");
        EXPECT_EQ(rc >= 0, c.ok) << rc;
        if (c.shape) {
            EXPECT_EQ(ChildrenShape(document), c.shape);
        }
    }
}

TEST_F(XmldefinitionsFiles, ClassNotFoundStopsTheReadingAndSaysWhere) {
    Write("def.xml", "<root><a/><?vk class=\"root/none:id=1\"?><b/></root>");
    clsXML document;
    // The message goes to standard output, so the capture has to start before the load and be
    // collected right after it.
    testing::internal::CaptureStdout();
    const int rc = Load(document, "def.xml");
    const std::string said = testing::internal::GetCapturedStdout();
    // The directive starts at offset 10, after the 6 characters of the root tag and the 4 of the a
    // tag. The added 1 keeps the result negative even for a failure at offset 0.
    EXPECT_EQ(rc, -(10 + 1));
    EXPECT_EQ(said, "** class not found at 10: root/none:id=1\n");
    // The a before the directive stays, the b after it is not read.
    EXPECT_EQ(ChildrenShape(document), "root#1(a#2)");
}

TEST_F(XmldefinitionsFiles, FilesAreFoundInTheFoldersGiven) {
    testsupport::TempDir other;
    testsupport::WriteWholeFile(other.File("part.xml"), "<w><from>other</from></w>");
    Write("def.xml", "<root><?vk include=\"part.xml\"?></root>");
    clsXML document;
    // Without the folder list the part is not found, as it lies in the other folder.
    EXPECT_LT(Load(document, "def.xml"), 0);

    clsCStrings folders;
    folders.AddValue(clsString(other.Path()), 1);
    clsXML found;
    EXPECT_GT(found.LoadFromFile(Path("def.xml"), false, &folders), 0);
    // The path has no w: an include drops the file's first tag, here w itself. In inc.xml above
    // that tag is the XML declaration, so its x remains.
    EXPECT_EQ(found.PathText("root/from").ToStd(), "other");

    // The document's own folder comes first.
    Write("part.xml", "<w><from>own</from></w>");
    clsXML own;
    EXPECT_GT(own.LoadFromFile(Path("def.xml"), false, &folders), 0);
    EXPECT_EQ(own.PathText("root/from").ToStd(), "own");
}

TEST_F(XmldefinitionsFiles, TextReadWithoutFoldersReadsNoFiles) {
    Write("secret.xml", "<s><key>42</key></s>");
    // The directive carries the file's own path, so the refusal below does not come from a failed
    // folder search.
    const clsString text("<r><?vk include=\"" + Path("secret.xml") + "\"?></r>");
    clsXML outside;
    EXPECT_LT(outside.Parse(text), 0);
    EXPECT_EQ(ChildrenShape(outside), "r#1");

    // The list stays empty: passing one, even without folders in it, is what lets Parse read
    // files.
    clsCStrings folders;
    clsXML trusted;
    EXPECT_GT(trusted.Parse(text, &folders), 0);
    EXPECT_EQ(trusted.PathText("r/key").ToStd(), "42");
}

TEST_F(XmldefinitionsFiles, DfmDirectiveListsTheDataFields) {
    Write("form.dfm", kForm);
    Write("def.xml",
          "<table><?vk dfm=\"form.dfm|Table1\"?><?vk dfm=\"form.dfm|Nothing\"?></table>");
    clsXML document;
    EXPECT_GT(Load(document, "def.xml"), 0);
    // AutoInc gives integer, String gives string and BCD gives currency. The leading Id of
    // IdCliente comes out as id.
    EXPECT_EQ(ChildrenShape(document), "table#1(field#1[id=idCliente,type=integer],"
                                       "field#1[id=Nome,type=string],"
                                       "field#1[id=Saldo,type=currency])");

    // The form is read once per run: a change on disk is not seen again.
    Write("form.dfm", "object Table1: TTable\nend\n");
    clsXML again;
    EXPECT_GT(Load(again, "def.xml"), 0);
    // The rewritten form has no fields, so a fresh reading would give 0 here instead of 3.
    EXPECT_EQ(again.ChildAt(0)->ChildCount(), 3);

    Write("none.xml", "<t><?vk dfm=\"gone.dfm|Table1\"?></t>");
    clsXML missing;
    EXPECT_LT(Load(missing, "none.xml"), 0);
}
