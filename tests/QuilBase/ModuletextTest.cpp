#include "QuilBase/Moduletext.h"

#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsxml.h"

#include <gtest/gtest.h>
#include <string>

using namespace quilbase;

namespace {

std::string Convert(const std::string& text) {
    clsString converted{std::string_view(text)};
    ModuleTextToXml(converted);
    return converted.ToStd();
}

} // namespace

TEST(Moduletext, ConvertsItemByItem) {
    struct Case {
        const char *text, *xml;
    } cases[] = {
        {"{Pag\tWidth=2100\t{Font\tFontStyle=65536\tColor=255\t}\t*Variables\tA=1\t*Other\tB=2\t}"
         "\t",
         "<Module Name=\"Pag\"><Width>2100</Width><Font><Style>BOLD</Style>"
         "<Color>#000000FF</Color></Font><Parameters><A>1</A></Parameters><Other><B>2</B>"
         "</Other></Module>"},
        {"", ""},
        {"\r\n\t", ""},
        // "{" with no name opens nothing: its "}" closes the group around it.
        {"{A\t{\tX=1\t}\tY=2\t}", "<Module Name=\"A\"><X>1</X></Module><Y>2</Y>"},
        // A key equal to its group's name loses all of it.
        {"{A\t{Font\tFont=1\t}", "<Module Name=\"A\"><Font><>1</></Font></Module>"},
        {"{A\tColor=-2147483648\t}", "<Module Name=\"A\"><Color>#FFFFFFFF</Color></Module>"},
        {"{A\tW=-2147483648\t}", "<Module Name=\"A\"><W>-1</W></Module>"},
        {"{A\t{Font\tStyle=458754\tstyle=0\t}",
         "<Module Name=\"A\"><Font><Style>BOLD|ITALIC|UNDERLINED|STRIKEOUT</Style><style></style>"
         "</Font></Module>"},
        {"{A\tStyle=65536\t}", "<Module Name=\"A\"><Style>65536</Style></Module>"},
        {"{M\t{Styles\t{Title\tSize=1\t}\t}\t}",
         "<Module Name=\"M\"><Styles><Style Name=\"Title\"><Size>1</Size></Style></Styles>"
         "</Module>"},
        {"{M\tA=x<y&z'\"\t}", "<Module Name=\"M\"><A>x&lt;y&amp;z&apos;&quot;</A></Module>"},
        {"{a\"b\t}", "<Module Name=\"a\"\"b\"></Module>"},
        {"{M\tModuleName=x\t}", "<Module Name=\"M\"><Name>x</Name></Module>"},
        // Two starred groups in a row: the second closes the first.
        {"{M\t*A\t*B\tk=1\t}", "<Module Name=\"M\"><A></A><B><k>1</k></B></Module>"},
        {"}\t}\t{M\t", "<Module Name=\"M\"></Module>"},
        // A key without "=" reaches the next "=" anywhere after it.
        {"{M\tk\t{G\tx=1", "<Module Name=\"M\"><k\t{G\tx>1</k\t{G\tx></Module>"},
        {"{M\tlast", "<Module Name=\"M\"><last></last></Module>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Convert(c.text), c.xml);
    }
}

TEST(Moduletext, TheResultReadsAsXml) {
    clsString text("{Pag\tWidth=2100\t{Font\tFontName=Arial & Co\t}\t");
    ModuleTextToXml(text);
    clsXML document(text);
    clsXML* module = document.Child("Module");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->Attribute("Name").ToStd(), "Pag");
    EXPECT_EQ(document.PathText("Module/Font/Name").ToStd(), "Arial & Co");
    EXPECT_EQ(document.PathText("Module/Width").ToStd(), "2100");
}

// A group still open at the end is a text cut short: the answer says so and
// the XML is closed all the same.
TEST(Moduletext, AGroupLeftOpenAtTheEndAnswersFalse) {
    const struct {
        const char* text;
        bool closed;
    } cases[] = {
        {"", true},
        {"{Pag\tWidth=2100\t}\t", true},
        {"{M\t{Styles\t{Title\tSize=1\t}\t}\t}", true},
        {"{M\t*A\t*B\tk=1\t}", true}, // "}" closes the starred group and its own
        {"{Pag\tWidth=2100\t", false},
        {"{M\t{Styles\t{Title\tSize=1\t}\t}\t", false},
        {"{M\t*A\tk=1\t", false},
        {"{M\tlast", false},
        {"}\t}\t{M\t", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        clsString text(c.text);
        EXPECT_EQ(ModuleTextToXml(text), c.closed);
        EXPECT_EQ(text.ToStd(), Convert(c.text));
    }
}
