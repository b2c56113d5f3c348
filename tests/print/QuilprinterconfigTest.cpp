#include "QuilBase/Clsxml.h"
#include "print/Quilprinter.h"
#include "tests/print/Cuts.h"
#include "tests/print/Printers.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using quilbase::clsString;
using quilbase::clsXML;

namespace {

// An engine with every page value set away from its default, two named
// styles and two variables (one with an encoded line break).
void Configure(TQuilPrinter& p) {
    p.SetPageOrientation(1);
    p.SetPageWidthDmm(2100);
    p.SetPageHeightDmm(2970);
    p.SetPageLeftMargin(120);
    p.SetPageRightMargin(-30);
    p.SetPageTopMargin(140);
    p.SetPageBottomMargin(160);
    p.SetAutoZoom(true);
    p.SetPageZoomWidth(0.4776);
    p.SetPageZoomHeight(1.0);
    p.SetPageVerticalBands(3);
    p.SetPageVerticalBandDmm(990);
    p.SetPageFrame(5);
    p.SetCenterStyle(2);
    p.CreateStyle("Titolo", 340, 1);
    p.CreateStyle("Corpo", 0, 0);
    p.SetVarStr("copie", "2");
    p.SetVarStr("intestazione", "Condominio\xA7Via Roma|1");
}

// The page values of an engine in one comparable line.
std::string PageOf(const TQuilPrinter& p) {
    char line[256];
    std::snprintf(line, sizeof line, "%d %d %d %d %d %d %d %d %g %g %d %d %d %d",
                  p.PageOrientation(), p.PageWidthDmm(), p.PageHeightDmm(), p.PageLeftMargin(),
                  p.PageRightMargin(), p.PageTopMargin(), p.PageBottomMargin(), p.AutoZoom(),
                  p.PageZoomWidth(), p.PageZoomHeight(), p.PageVerticalBands(),
                  p.PageVerticalBandDmm(), p.PageFrame(), p.CenterStyle());
    return line;
}

std::string Golden() {
    return testsupport::ReadWholeFile(NIMBRA_PRINT_TEST_DIR "/configuration.xml");
}

// A document with a module whose Page holds only the given children.
void PageWith(clsXML& root, const char* name, const char* xml) {
    root.Parse(clsString("<Module Name=\"") + name + "\"><Page>" + xml + "</Page></Module>");
}

} // namespace

TEST(Quilprinterconfig, ExportMatchesTheGoldenDocument) {
    TQuilPrinter p(nullptr);
    Configure(p);
    clsXML root;
    ASSERT_TRUE(p.ExportConfiguration(&root, "Riparto"));
    EXPECT_EQ(std::string(root.ToXmlText().c_str()), Golden());
}

// Export into a fresh engine: the same page values, named styles and
// variables.
TEST(Quilprinterconfig, RoundTripIntoAFreshEngine) {
    TQuilPrinter from(nullptr);
    Configure(from);
    clsXML root;
    ASSERT_TRUE(from.ExportConfiguration(&root, "Riparto"));
    clsXML reread;
    ASSERT_GT(reread.Parse(root.ToXmlText()), 0);
    TQuilPrinter to(nullptr);
    to.SetVarStr("vecchia", "x");
    ASSERT_TRUE(to.LoadConfiguration(&reread, "Riparto"));
    EXPECT_EQ(PageOf(to), PageOf(from));
    EXPECT_EQ(to.GetStylesCount(), 2);
    EXPECT_EQ(to.GetStyle("Titolo"), 0);
    EXPECT_EQ(to.GetStyleP("Titolo")->Frame, 340);
    EXPECT_EQ(to.GetStyleP("Corpo")->Frame, 0);
    EXPECT_EQ(to.GetVarStr("intestazione"), "Condominio\nVia Roma\t1");
    EXPECT_EQ(to.GetVarInt("copie", 0), 2);
    EXPECT_FALSE(to.VarExists("vecchia"));
}

// Exporting twice keeps one Module and rewrites its values; a variable the
// engine dropped stays in the document.
TEST(Quilprinterconfig, ExportingTwiceKeepsOneModule) {
    TQuilPrinter p(nullptr);
    Configure(p);
    clsXML root;
    ASSERT_TRUE(p.ExportConfiguration(&root, "Primo"));
    p.SetPageLeftMargin(7);
    p.RemoveVar("copie");
    ASSERT_TRUE(p.ExportConfiguration(&root, "Secondo"));
    EXPECT_EQ(root.ChildCount(), 1);
    clsXML* module = root.Child("Module");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->Attribute("Name"), "Secondo");
    EXPECT_EQ(module->Child("Page")->ChildText("LeftMargin"), "7");
    EXPECT_EQ(module->Child("Parameters")->ChildText("copie"), "2");
}

struct ZoomCase {
    const char* text;
    double zoom;
};

TEST(Quilprinterconfig, ZoomAndAutoZoomAsRead) {
    const ZoomCase zooms[] = {
        {"50", 0.5},
        {"250", 1.0}, // above 2 is not a zoom the engine makes
        {"200", 2.0},
        {"", 1.0},
        {"47.76", 0.4776},
        {"1", 0.01},
        // Zooms nothing can be drawn with read as full size: 0 divided by
        // zero, the others drew every page blank.
        {"0", 1.0},
        {"-50", 1.0},
        {"nan", 1.0},
        {"inf", 1.0},
        {"-inf", 1.0},
        {"abc", 1.0},
        {"0.5", 1.0}, // below 0.01
    };
    for (const ZoomCase& c : zooms) {
        SCOPED_TRACE(c.text);
        clsXML root;
        PageWith(root, "M", (std::string("<ZoomWidth>") + c.text + "</ZoomWidth>").c_str());
        TQuilPrinter p(nullptr);
        ASSERT_TRUE(p.LoadConfiguration(&root, "M"));
        EXPECT_DOUBLE_EQ(p.PageZoomWidth(), c.zoom);
        EXPECT_DOUBLE_EQ(p.PageZoomHeight(), 1.0);
    }
    const std::pair<const char*, bool> autos[] = {
        {"S\xEC", true},  {"No", false}, {"", false}, {"0", false},
        {"false", false}, {"n", false},  {"1", true},
    };
    for (const auto& [text, on] : autos) {
        SCOPED_TRACE(text);
        clsXML root;
        PageWith(root, "M", (std::string("<AutoZoom>") + text + "</AutoZoom>").c_str());
        TQuilPrinter p(nullptr);
        p.SetAutoZoom(!on);
        ASSERT_TRUE(p.LoadConfiguration(&root, "M"));
        EXPECT_EQ(p.AutoZoom(), on);
    }
}

// Missing page elements read their defaults; a Width of 0 reads 0; text
// without digits reads 0.
TEST(Quilprinterconfig, MissingPageValuesReadTheirDefaults) {
    clsXML root;
    PageWith(root, "M", "<Width>0</Width><Orientation>x</Orientation>");
    TQuilPrinter p(nullptr);
    Configure(p);
    ASSERT_TRUE(p.LoadConfiguration(&root, "M"));
    EXPECT_EQ(PageOf(p), "0 0 2970 50 50 50 50 0 1 1 0 0 0 0");
    clsXML other;
    PageWith(other, "M", "<Height>1000</Height>");
    ASSERT_TRUE(p.LoadConfiguration(&other, "M"));
    EXPECT_EQ(p.PageWidthDmm(), 2100);
    EXPECT_EQ(p.PageHeightDmm(), 1000);
}

// A module the document does not hold: no styles, no variables, the page
// as it was, false. A module without Page keeps the page too.
TEST(Quilprinterconfig, MissingModuleOrPage) {
    TQuilPrinter p(nullptr);
    Configure(p);
    const std::string page = PageOf(p);
    clsXML root;
    PageWith(root, "M", "<Width>1</Width>");
    EXPECT_FALSE(p.LoadConfiguration(&root, "Altro"));
    EXPECT_EQ(p.GetStylesCount(), 0);
    EXPECT_FALSE(p.VarExists("copie"));
    EXPECT_EQ(PageOf(p), page);
    EXPECT_FALSE(p.LoadConfiguration(nullptr, "M"));

    clsXML bare;
    bare.Parse("<Module Name=\"M\"><Parameters><a>1</a><b/></Parameters></Module>");
    EXPECT_TRUE(p.LoadConfiguration(&bare, "M"));
    EXPECT_EQ(PageOf(p), page);
    EXPECT_EQ(p.GetVarStr("a"), "1");
    EXPECT_TRUE(p.VarExists("b"));
}

// Damaged documents never crash: what cannot be read is left out.
TEST(Quilprinterconfig, DamagedDocuments) {
    const char* const texts[] = {
        "<Module Name=\"M\"><Page><Width>12</Page></Module>",
        "<Module Name=\"M\"><Styles><Style>unnamed</Style><Style Name=\"\"/></Styles></Module>",
        "<Module Name=\"M\"><Page/><Styles/><Parameters/></Module>",
        "<Module",
        "",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        clsXML root;
        root.Parse(text);
        TQuilPrinter p(nullptr);
        Configure(p);
        p.LoadConfiguration(&root, "M");
        EXPECT_EQ(p.GetStylesCount(), 0);
    }
}

// Lengths beyond the largest sheet refuse the whole module: the engine keeps
// its page, styles and variables and is told why. The largest length itself
// is read.
TEST(Quilprinterconfig, LengthsBeyondTheLargestSheetRefuseTheModule) {
    const struct {
        const char* xml;
        const char* named; // in the refusal
    } cases[] = {
        {"<Page><Width>50001</Width></Page>", "Width 50001"},
        {"<Page><Height>-50001</Height></Page>", "Height -50001"},
        {"<Page><LeftMargin>2000000000</LeftMargin></Page>", "LeftMargin"},
        {"<Page><BottomMargin>60000</BottomMargin></Page>", "BottomMargin"},
        // A band height that stacked three times wrapped round below zero.
        {"<Page><VerticalBandDmm>1500000000</VerticalBandDmm></Page>", "VerticalBandDmm"},
        // Each within the sheet, the stack of bands not.
        {"<Page><VerticalBands>3</VerticalBands><VerticalBandDmm>20000</VerticalBandDmm></Page>",
         "VerticalBands 3 x 20000"},
        {"<Page><PageFrame>99999</PageFrame></Page>", "PageFrame"},
        {"<Styles><Style Name=\"A\"><PenWidthDmm>50001</PenWidthDmm></Style></Styles>",
         "PenWidthDmm 50001"},
        {"<Styles><Style Name=\"A\"><Font><Size>100000</Size></Font></Style></Styles>",
         "Size 100000"},
        {"<Styles><Style Name=\"A\"/><Style Name=\"B\"><Pen><Width>70000</Width></Pen></Style>"
         "</Styles>",
         "\xAB"
         "B\xBB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        clsXML root;
        ASSERT_GT(root.Parse(clsString("<Module Name=\"M\">") + c.xml +
                             "<Parameters><nuova>1</nuova></Parameters></Module>"),
                  0);
        TQuilPrinter p(nullptr);
        Configure(p);
        const std::string page = PageOf(p);
        clsString refusal;
        EXPECT_FALSE(p.LoadConfiguration(&root, "M", &refusal));
        EXPECT_TRUE(refusal.Contains(c.named, true)) << refusal.c_str();
        EXPECT_TRUE(refusal.Contains("oltre il massimo", true)) << refusal.c_str();
        EXPECT_EQ(PageOf(p), page);
        EXPECT_EQ(p.GetStylesCount(), 2);
        EXPECT_EQ(p.GetStyle("A"), -1);
        EXPECT_EQ(p.GetVarStr("copie"), "2");
        EXPECT_FALSE(p.VarExists("nuova"));
    }
    clsXML root;
    PageWith(root, "M", "<Width>50000</Width><Height>-50000</Height>");
    TQuilPrinter p(nullptr);
    clsString refusal;
    ASSERT_TRUE(p.LoadConfiguration(&root, "M", &refusal));
    EXPECT_EQ(p.PageWidthDmm(), 50000);
    EXPECT_EQ(p.PageHeightDmm(), -50000);
    EXPECT_TRUE(refusal.IsEmpty());
}

// The stored text cut at every element boundary and at random points, as
// XML and as the older module text: each refused, naming where it came from
// and the line where it stopped, with nothing read.
TEST(Quilprinterconfig, ATextCutShortIsRefusedWithItsLine) {
    const std::string moduleText = "{Riparto\t{Page\tPageWidth=2100\tPageHeight=2970\t}\t"
                                   "{Styles\t*Titolo\tFrame=340\t*Corpo\tFrame=0\t}\t"
                                   "\n{Variables\tcopie=2\t}\t}\t";
    const struct {
        std::string text;
        char boundary;
    } forms[] = {{Golden(), '>'}, {moduleText, '\t'}};
    for (const auto& form : forms) {
        clsXML whole;
        clsString refusal;
        ASSERT_TRUE(ReadConfigurationText(form.text.c_str(), "prova", whole, refusal));
        TQuilPrinter p(nullptr);
        ASSERT_TRUE(p.LoadConfiguration(&whole, "Riparto"));
        ASSERT_EQ(p.GetStylesCount(), 2);
        const std::vector<int> cuts = printtest::CutPoints(form.text, form.boundary);
        ASSERT_GT(cuts.size(), 10u);
        for (int cut : cuts) {
            const std::string text = form.text.substr(0, cut);
            SCOPED_TRACE(text);
            clsXML document;
            clsString why;
            EXPECT_FALSE(ReadConfigurationText(text.c_str(), "prova", document, why));
            EXPECT_EQ(document.ChildCount(), 0);
            const std::string trimmed = text.substr(0, text.find_last_not_of(" \t\r\n") + 1);
            const int lines =
                1 + static_cast<int>(std::count(trimmed.begin(), trimmed.end(), '\n'));
            EXPECT_EQ(std::string(why.c_str()),
                      "prova: configurazione di stampa danneggiata o incompleta (riga " +
                          std::to_string(lines) + ").");
        }
    }
}
