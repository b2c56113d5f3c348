/*
 * Drives the template print from rows in a test archive to free cells on a grid. A test stores
 * templates and cells, connects the archive and gives bands to a small print class, whose Prepare
 * hands them over as variable lists. Print then draws the template once per accepted band, and the
 * test reads the grid's free cells back to compare page, place, text and key. The printer is
 * attached before Print, since without a grid the cells have nowhere to go. Cursor handles and a
 * query counter show what a print leaves open and how often it reads a template.
 */
#include "print/Clsstampamodulo.h"

#include "QuilBase/Clsstrings.h"
#include "platform/vcl/core/Sysutils.h"
#include "tests/print/Templates.h"
#include "tests/support/Fileprinter.h"
#include "tests/support/Pdfpages.h"
#include "utilities/core/Utilitiescomuni.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using quilbase::clsString;
using quilbase::clsStrings;

namespace printtest {
namespace {

// One band as a test writes it: variable names with their values, and a key. Key 0 stands for no
// key, so Prepare adds such a band without one.
struct Band {
    int key;
    std::vector<std::pair<const char*, const char*>> variables;
};

// The template print with the bands a test gives it.
class TBandPrint : public clsStampaModulo {
public:
    using clsStampaModulo::clsStampaModulo;
    // Runs inside Print, so bands must be filled before Print is called. The lists are added in
    // the order of the vector, which is the order the bands are drawn in.
    int Prepare(int) override {
        for (const Band& b : bands) {
            auto* list = new clsStrings();
            for (const auto& [name, value] : b.variables)
                list->Put(name, value);
            // A keyed band gets an extra empty cell that carries its key, while an unkeyed one
            // gets none, so the two must not be added the same way.
            if (b.key != 0)
                Bands.Add(b.key, list);
            else
                Bands.Add(list);
        }
        return Bands.Count();
    }
    // Bands are numbered from 1 here: with four bands and lastBand 3, the first three are drawn
    // and the fourth is refused. The INT_MAX default refuses none.
    bool AcceptBand(int band, int) override { return band <= lastBand; }

    std::vector<Band> bands;
    int lastBand = INT_MAX;
};

// What a free cell shows, for comparing a page at a time.
struct Placed {
    // The grid's page, counted from 0, while the _page variable a template text sees counts from
    // 1.
    int page;
    // The page within the template, its Pagina column, also from 0. A cell with Pagina 1 drawn for
    // the second band can sit on grid page 3 and still have 1 here.
    int freeCellPage;
    // Tenths of a millimetre, so 2970 is the height of an A4 sheet.
    int x, y, w, h;
    std::string text;
    // The archive's key of the template cell it was drawn from, or 0 on the empty cell that marks
    // a band's key.
    int sourceId;
    // The band's key on its marking cell, 0 on the cells drawn from the template.
    int record;
    bool operator==(const Placed&) const = default;
};

// GoogleTest finds this by the argument's namespace and uses it when a comparison fails; without
// it the report would show raw bytes.
std::ostream& operator<<(std::ostream& out, const Placed& p) {
    return out << "{page " << p.page << " pagina " << p.freeCellPage << " (" << p.x << "," << p.y
               << " " << p.w << "x" << p.h << ") '" << p.text << "' id " << p.sourceId << " rec "
               << p.record << "}";
}

// Adds a grid and shortcuts for filling, running and reading back to the archive fixture.
// Templates 1 and 2 are used by tests that never add them, so new templates here start from 3.
class ClsstampamoduloTest : public TemplateArchiveTest {
protected:
    // The fields of a row follow the table's columns: template, X, Y, W, H, style, order, text
    // expression, fixed character count, background, template page. A failed ASSERT leaves this
    // helper but not the test that called it.
    void AddCells(std::initializer_list<TemplateCell> cells) {
        for (const TemplateCell& c : cells)
            ASSERT_TRUE(AddTemplateCell(engine, c));
    }
    // Copies the cells of the fixture's grid in the order FreeCellsOf gives them, so comparisons
    // check drawing order too. Tests with a grid of their own call FreeCellsOf on it directly.
    std::vector<Placed> Cells() {
        std::vector<Placed> out;
        for (GTableCell* c : FreeCellsOf(grid))
            out.push_back({c->Page, c->FreeCellPage, c->XDmm, c->YDmm, c->WidthDmm, c->HeightDmm,
                           c->Text.ToStd(), c->SourceId, c->RecordNumber});
        return out;
    }
    // The key is given by the archive on insertion, so a test has to look it up by text. The text
    // must be unique within the template, and it is quoted because these expressions contain
    // apostrophes themselves.
    int CellKey(int modulo, const char* testo) {
        return archive
            .QueryStr(clsString("select idCellaModulo from ZSYSCELLEMODULO where "
                                "idModulo=") +
                          Number(modulo) + " and Testo=" + quilbase::Quote(testo),
                      clsString())
            .ToInt();
    }
    // count bands without a key, the print attached to g and run.
    bool Run(TBandPrint& print, TTemplateGrid& g, int count) {
        // Appends to the bands already there, so a second Run on the same print would draw the
        // earlier ones again.
        for (int i = 0; i < count; ++i)
            print.bands.push_back({0, {{"Nome", "x"}}});
        print.AttachPrinter(&g, false, "", 0);
        return print.Print(0);
    }

    TTemplateGrid grid;
};

TEST_F(ClsstampamoduloTest, BandsStackOnThePageWithTheirPageAndPositionInScope) {
    ASSERT_TRUE(AddTemplate(engine, 3, "Bande", "Bande"));
    AddCells({{3, 10, 20, 400, 50, "NOME", 1, "Nome & ' ' & _page & '/' & _band", 0, "", 0}});
    Connect();
    grid.SetPageVerticalBands(3);
    // Each band starts 990 below the one before: a cell at Y 20 lands at 20, 1010 and 2000. The
    // fourth band goes back to 20 on the next page, where its text reads "d 2/1".
    grid.SetPageVerticalBandDmm(990);
    TBandPrint print(&archive, 3);
    for (const char* nome : {"a", "b", "c", "d", "e"})
        print.bands.push_back({0, {{"Nome", nome}}});
    print.AttachPrinter(&grid, false, "", 0);
    // The banded print leaves the page's header and footer empty.
    grid.SetHeader("prima", 0, clsString(), 0, AnsiString(), ppStretch, 0, 0);
    ASSERT_TRUE(print.Print(0));
    const int id = CellKey(3, "Nome & ' ' & _page & '/' & _band");
    const std::vector<Placed> expected = {
        {0, 0, 10, 20, 400, 50, "a 1/1", id, 0},   {0, 0, 10, 1010, 400, 50, "b 1/2", id, 0},
        {0, 0, 10, 2000, 400, 50, "c 1/3", id, 0}, {1, 0, 10, 20, 400, 50, "d 2/1", id, 0},
        {1, 0, 10, 1010, 400, 50, "e 2/2", id, 0},
    };
    EXPECT_EQ(Cells(), expected);
    EXPECT_TRUE(grid.Header()->Cell(0)->Text.IsEmpty());
    EXPECT_TRUE(grid.Footer()->Text.IsEmpty());
    // One query per template per print, whatever the number of bands.
    EXPECT_EQ(archive.cellQueries, 1);
}

TEST_F(ClsstampamoduloTest, WithoutBandsPerPageEveryBandStartsAPage) {
    Connect();
    // 0 bands per page has to act like 1, not divide by zero or pile the bands on a single page.
    // The height of 990 is set to show that it plays no part when each band opens a page.
    for (int perPage : {0, 1}) {
        // A new grid for each round, so the free cells of the first are not counted in the second.
        TTemplateGrid g;
        g.SetPageVerticalBands(perPage);
        g.SetPageVerticalBandDmm(990);
        TBandPrint print(&archive, 2);
        Run(print, g, 3);
        std::vector<int> pages, tops;
        for (GTableCell* c : FreeCellsOf(g)) {
            pages.push_back(c->Page);
            tops.push_back(c->YDmm);
        }
        EXPECT_EQ(pages, (std::vector<int>{0, 1, 2})) << perPage;
        EXPECT_EQ(tops, (std::vector<int>{0, 0, 0})) << perPage;
    }
}

TEST_F(ClsstampamoduloTest, TemplatePagesTakePagesOfTheirOwn) {
    ASSERT_TRUE(AddTemplate(engine, 3, "Due pagine", ""));
    ASSERT_TRUE(AddTemplate(engine, 4, "Seconda", ""));
    // Fronte is on template page 0 and retro on page 1, so a band needs two grid pages even though
    // the grid allows three bands on one.
    AddCells({{3, 0, 0, 100, 10, "NOME", 1, "'fronte'", 0, "", 0},
              {3, 0, 0, 100, 10, "NOME", 1, "'retro'", 0, "", 1},
              {4, 0, 0, 100, 10, "NOME", 1, "'sola'", 0, "", 1}});
    Connect();
    grid.SetPageVerticalBands(3);
    grid.SetPageVerticalBandDmm(990);
    {
        TBandPrint print(&archive, 3);
        Run(print, grid, 2);
        std::vector<std::pair<int, std::string>> seen;
        for (const Placed& p : Cells())
            seen.push_back({p.page, p.text});
        EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{
                            {0, "fronte"}, {1, "retro"}, {2, "fronte"}, {3, "retro"}}));
    }
    // Cells only on Pagina 1: the band's own page stays empty before them.
    TTemplateGrid only;
    only.SetPageVerticalBands(3);
    TBandPrint print(&archive, 4);
    Run(print, only, 2);
    std::vector<int> pages;
    for (GTableCell* c : FreeCellsOf(only)) {
        pages.push_back(c->Page);
        EXPECT_EQ(c->FreeCellPage, 1);
    }
    // The first band owns pages 0 and 1 and the second 2 and 3. With nothing on template page 0,
    // grid pages 0 and 2 get no cell.
    EXPECT_EQ(pages, (std::vector<int>{1, 3}));
}

TEST_F(ClsstampamoduloTest, FixedWidthsPadAndCut) {
    ASSERT_TRUE(AddTemplate(engine, 3, "Larghezze", ""));
    // A positive count keeps the text's start and a negative one its end: 5 pads on the right, -5
    // on the left, 2 leaves "ab" and -2 leaves "bc". 0 leaves the length alone.
    AddCells({{3, 0, 0, 0, 0, "NOME", 1, "'abc'", 5, "", 0},
              {3, 0, 0, 0, 0, "NOME", 2, "'abc'", -5, "", 0},
              {3, 0, 0, 0, 0, "NOME", 3, "'abc'", 2, "", 0},
              {3, 0, 0, 0, 0, "NOME", 4, "'abc'", -2, "", 0},
              {3, 0, 0, 0, 0, "NOME", 5, "'abc'", 0, "", 0},
              // No size, no text, no background: nothing is added.
              {3, 0, 0, 0, 0, "NOME", 6, "''", 0, "", 0}});
    Connect();
    TBandPrint print(&archive, 3);
    Run(print, grid, 1);
    std::vector<std::string> texts;
    for (const Placed& p : Cells())
        texts.push_back(p.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"abc  ", "  abc", "ab", "bc", "abc"}));
}

TEST_F(ClsstampamoduloTest, BackgroundsNameAFileTurnThePageOrDrawAnotherTemplate) {
    ASSERT_TRUE(AddTemplate(engine, 3, "Sfondi", ""));
    // The prefix decides how a background is read: %exe% becomes the program's folder, ** turns
    // the page and is dropped from the file name, and a colon starts an expression giving a
    // template key, so ":1+1" draws template 2.
    AddCells({{3, 0, 0, 100, 10, "NOME", 1, "'exe'", 0, "%exe%logo.bmp", 0},
              {3, 0, 0, 100, 10, "NOME", 2, "'girata'", 0, "**ruota.bmp", 0},
              {3, 500, 300, 100, 10, "NOME", 3, "'rimando'", 0, ":1+1", 0},
              // A reference that gives no key draws nothing and has no picture.
              {3, 0, 0, 100, 10, "NOME", 4, "'nulla'", 0, ":'abc'", 0}});
    Connect();
    grid.SetPageVerticalBands(2);
    grid.SetPageVerticalBandDmm(1000);
    TBandPrint print(&archive, 3);
    Run(print, grid, 2);
    EXPECT_TRUE(grid.AskedPicture((clsString(ProgramFolder().c_str()) + "logo.bmp").c_str()));
    EXPECT_TRUE(grid.AskedPicture("ruota.bmp"));
    // Two bands fit on a page, so both are on page 0 and page 1 must stay unturned.
    EXPECT_TRUE(grid.Rotated(0));
    EXPECT_FALSE(grid.Rotated(1));
    // Template 2 drawn at the referring cell's place, in each band.
    std::vector<std::pair<int, int>> at;
    for (const Placed& p : Cells())
        if (p.text == "Ricevuta") at.push_back({p.x, p.y});
    // Template 2 has its cell at 0,0, so it takes the referring cell's 500,300; the second band
    // adds its height of 1000 and gives 1300.
    EXPECT_EQ(at, (std::vector<std::pair<int, int>>{{500, 300}, {500, 1300}}));
    for (GTableCell* c : FreeCellsOf(grid)) {
        // The referring cells are still drawn with their own text, but the reference must not be
        // tried as a picture file name.
        if (c->Text == "rimando" || c->Text == "nulla") {
            EXPECT_EQ(c->Picture, nullptr);
        }
    }
    // One query for template 3 and one for template 2, though each is drawn in two bands. The
    // reference to 'abc' costs none.
    EXPECT_EQ(archive.cellQueries, 2);
}

TEST_F(ClsstampamoduloTest, ASelfReferenceIsDrawnOnceAndATemplateTwiceWhenNamedTwice) {
    ASSERT_TRUE(AddTemplate(engine, 3, "Se stesso", ""));
    ASSERT_TRUE(AddTemplate(engine, 4, "Due volte", ""));
    AddCells({{3, 0, 0, 100, 10, "NOME", 1, "'io'", 0, ":3", 0}});
    AddCells({{4, 0, 0, 100, 10, "NOME", 1, "'uno'", 0, ":2", 0},
              {4, 0, 500, 100, 10, "NOME", 2, "'due'", 0, ":2", 0}});
    Connect();
    {
        TBandPrint print(&archive, 3);
        Run(print, grid, 1);
        // Drawing template 3 inside itself would never end, so the inner reference is passed over
        // and just the cell "io" remains.
        ASSERT_EQ(Cells().size(), 1u);
    }
    TTemplateGrid twice;
    TBandPrint print(&archive, 4);
    Run(print, twice, 1);
    int ricevute = 0;
    for (GTableCell* c : FreeCellsOf(twice))
        ricevute += c->Text == "Ricevuta";
    // The stop on self-reference must look at the templates being drawn at that moment. If it
    // remembered those already finished, the second ":2" would draw nothing and this would be 1.
    EXPECT_EQ(ricevute, 2);
}

TEST_F(ClsstampamoduloTest, ABandKeyMarksItsPageAndARefusedBandEndsThePrint) {
    Connect();
    grid.SetPageVerticalBands(1);
    TBandPrint print(&archive, 2);
    // The lists are empty because the text 'Ricevuta' needs no variable. Key 44 belongs to the
    // fourth band, which lastBand refuses, so it must not show up.
    print.bands = {{41, {}}, {0, {}}, {43, {}}, {44, {}}};
    print.lastBand = 3;
    print.AttachPrinter(&grid, false, "", 0);
    print.Print(0);
    const int id = CellKey(2, "'Ricevuta'");
    // The marking cell comes before the band's own cells on the page. Page 1 has none, because the
    // second band has no key.
    const std::vector<Placed> expected = {
        {0, 0, 0, 0, 0, 0, "", 0, 41},
        {0, 0, 0, 0, 400, 50, "Ricevuta", id, 0},
        {1, 0, 0, 0, 400, 50, "Ricevuta", id, 0},
        {2, 0, 0, 0, 0, 0, "", 0, 43},
        {2, 0, 0, 0, 400, 50, "Ricevuta", id, 0},
    };
    EXPECT_EQ(Cells(), expected);
}

TEST_F(ClsstampamoduloTest, WithoutATemplateKeyNothingIsDrawnAndEveryCursorIsClosed) {
    Connect();
    {
        TBandPrint print(&archive, 0);
        // Having no template counts as success: Print answers true without drawing or querying
        // cells.
        EXPECT_TRUE(Run(print, grid, 2));
        EXPECT_TRUE(Cells().empty());
        EXPECT_EQ(archive.cellQueries, 0);
    }
    // The cursors of a print are closed: a handle opened now reuses the slots.
    const int before = archive.SqlQuery("select * from ZSYSMODULI", clsString());
    archive.SqlClose(before);
    {
        TTemplateGrid g;
        TBandPrint print(&archive, 1);
        Run(print, g, 2);
    }
    // Called without a grid, the cells have nowhere to go: nothing happens.
    TBandPrint detached(&archive, 1);
    clsStampaModulo::CursorCache cache(true);
    int lastPagina = 0;
    int page = 0;
    // No printer was attached to this one. The call must answer true and return before opening a
    // cursor, which the empty cache shows.
    EXPECT_TRUE(detached.PrintCells(cache, 1, 0, 0, 0, lastPagina, page));
    EXPECT_EQ(cache.Count(), 0);
    const int after = archive.SqlQuery("select * from ZSYSMODULI", clsString());
    archive.SqlClose(after);
    EXPECT_EQ(after, before);
}

// Offsets that add up beyond the int range are held to it instead of
// wrapping round: a band height of 1.5e9 put band 3 at y = -1,294,967,246
// (no configuration gives such a height now; the grid's setter still can).
// A reference inside a cell at the bottom of the stack adds its own Y.
TEST_F(ClsstampamoduloTest, BandOffsetsAndReferencesNeverWrapRound) {
    ASSERT_TRUE(AddTemplate(engine, 3, "Bande", "Bande"));
    // Both Y values are within the limit of 50000 for a stored cell, so it is the band height that
    // goes out of range. The second cell has no size or text and adds nothing but the template it
    // refers to.
    AddCells({{3, 0, 40000, 10, 10, "NOME", 1, "'riga'", 0, "", 0},
              {3, 0, 50000, 0, 0, "NOME", 2, "''", 0, ":2", 0}});
    Connect();
    grid.SetPageVerticalBands(3);
    grid.SetPageVerticalBandDmm(1500000000);
    TBandPrint print(&archive, 3);
    ASSERT_TRUE(Run(print, grid, 3));
    std::vector<std::pair<std::string, int>> tops;
    for (const Placed& cell : Cells())
        tops.push_back({cell.text, cell.y});
    // Band 2 starts at 1,500,000,000 and still fits. Band 3 would start at 3,000,000,000, above
    // INT_MAX (2,147,483,647), so its cells stop at that value, the nested one included.
    const std::vector<std::pair<std::string, int>> expected = {
        {"riga", 40000},          {"Ricevuta", 50000}, {"riga", 1500040000},
        {"Ricevuta", 1500050000}, {"riga", INT_MAX},   {"Ricevuta", INT_MAX},
    };
    EXPECT_EQ(tops, expected);
}

// A cell with a position or size beyond the largest sheet is refused where
// it is read: the print raises naming the template and the cell, and its
// cursors are closed.
TEST_F(ClsstampamoduloTest, ACellBeyondTheLargestSheetIsRefused) {
    const struct {
        TemplateCell cell;
        const char* named;
    } cases[] = {
        {{3, 50001, 0, 10, 10, "NOME", 1, "'a'", 0, "", 0}, "X 50001"},
        {{3, 0, -2000000000, 10, 10, "NOME", 1, "'a'", 0, "", 0}, "Y -2000000000"},
        {{3, 0, 0, 1500000000, 10, "NOME", 1, "'a'", 0, "", 0}, "W 1500000000"},
        {{3, 0, 0, 10, 50001, "NOME", 1, "'a'", 0, "", 0}, "H 50001"},
    };
    ASSERT_TRUE(AddTemplate(engine, 3, "Grande", "Grande"));
    Connect();
    const int before = archive.SqlQuery("select * from ZSYSMODULI", clsString());
    archive.SqlClose(before);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        // Removes the cell of the previous round, so that the print reads just the one under test.
        EXPECT_EQ(archive.SqlExecute("delete from ZSYSCELLEMODULO where idModulo=3"), 1);
        const TemplateCell& cell = c.cell;
        // The case supplies X, Y, W and H; the other columns are fixed in the statement. The
        // tripled apostrophes store the expression 'a' with its quotes.
        ASSERT_EQ(archive.SqlExecute(
                      clsString("insert into ZSYSCELLEMODULO(idModulo,X,Y,W,H,Stile,Ordine,Testo,"
                                "Caratteri,Sfondo,Pagina) values(3,") +
                      Number(cell.x) + "," + Number(cell.y) + "," + Number(cell.w) + "," +
                      Number(cell.h) + ",'NOME',1,'''a''',0,'',0)"),
                  1);
        TTemplateGrid g;
        TBandPrint print(&archive, 3);
        try {
            Run(print, g, 1);
            ADD_FAILURE() << "printed";
        } catch (const Exception& e) {
            const std::string message = e.Message().c_str();
            // rfind from position 0 matches at the very start or not at all. The two escapes are
            // the angle quotes in the single-byte Western code page the messages use.
            EXPECT_EQ(message.rfind("Modulo \xABGrande\xBB: cella ", 0), 0u) << message;
            EXPECT_NE(message.find(std::string(c.named) + " oltre il massimo di 50000."),
                      std::string::npos)
                << message;
        }
        // A refused cell must leave nothing half drawn on the grid.
        EXPECT_TRUE(FreeCellsOf(g).empty());
    }
    // Four prints have raised by now. A cursor left open by one of them would hold its slot and
    // give this query another handle.
    const int after = archive.SqlQuery("select * from ZSYSMODULI", clsString());
    archive.SqlClose(after);
    EXPECT_EQ(after, before) << "every cursor closed";
}

// The fixture's slips, three to a page, printed to PDF: every band's values
// on its page, the pages kept as pictures.
TEST_F(ClsstampamoduloTest, BandedSlipsPrintToPdfWithEachBandsValues) {
    ASSERT_TRUE(AddTemplate(engine, 3, "Bollettino", "Bollettino"));
    AddCells({{3, 100, 60, 1900, 120, "TESTATA", 1, "'Bollettino di pagamento - acqua'", 0, "", 0},
              {3, 100, 260, 300, 80, "ETICHETTA", 2, "'Intestato a'", 0, "", 0},
              {3, 420, 260, 900, 80, "VALORE", 3, "Nome", 0, "", 0},
              {3, 100, 380, 300, 80, "ETICHETTA", 4, "'Importo'", 0, "", 0},
              {3, 420, 380, 400, 80, "VALORE", 5, "'EUR ' & Importo", 0, "", 0},
              {3, 100, 500, 300, 80, "ETICHETTA", 6, "'Causale'", 0, "", 0},
              {3, 420, 500, 1480, 80, "VALORE", 7, "Causale", 0, "", 0},
              {3, 1400, 800, 500, 60, "PIEDE", 8, "'bollettino ' & _page & '.' & _band", 0, "", 0},
              // The ricevuta template drawn inside the slip.
              {3, 1400, 260, 0, 0, "", 9, "''", 0, ":2", 0}});
    Connect();
    testsupport::TempDir out;
    testsupport::FilePrinter file(out.File("bollettini.pdf"), 100);
    grid.SetPageVerticalBands(3);
    // Three slips of 990 make 2970, the full height of an A4 page, so five slips take two pages.
    grid.SetPageVerticalBandDmm(990);
    TBandPrint print(&archive, 3);
    const char* units[][3] = {{"Rossi Mario", "35,50", "Acqua 2024 interno 1"},
                              {"Bianchi Anna", "12,00", "Acqua 2024 interno 2"},
                              {"Verdi Luca", "48,25", "Acqua 2024 interno 3"},
                              {"Neri Paola", "7,75", "Acqua 2024 interno 4"},
                              {"Gialli Ugo", "21,10", "Acqua 2024 interno 5"}};
    // Starts from 1, as 0 would leave the first band without a key and its page record could not
    // be checked.
    int key = 1;
    for (const auto& u : units)
        print.bands.push_back({key++, {{"Nome", u[0]}, {"Importo", u[1]}, {"Causale", u[2]}}});
    print.AttachPrinter(&grid, false, "", 0);
    grid.NeedStyle("TESTATA", "Verdana", 12, 0x10954, TFontStyles(), clBlack, 1, clBlack, clWhite,
                   bsSolid, 0);
    grid.NeedStyle("ETICHETTA", "Verdana", 9, 0x4, TFontStyles(), clBlack, 1, clBlack, clWhite,
                   bsSolid, 0);
    grid.NeedStyle("PIEDE", "Verdana", 8, 0x1000, TFontStyles(), clBlack, 1, clBlack, clWhite,
                   bsSolid, 0);
    // Print just lays the slips out as free cells on the grid. The pages reach the PDF file with
    // PrintAll, whose answer is the number of pages printed.
    ASSERT_TRUE(print.Print(0));
    ASSERT_EQ(grid.PrintAll("", 1, false, 1, -1, nullptr, nullptr), 2);
    const std::string text = testsupport::PdfText(file.Path());
    // The extracted text has a form feed between pages, so what comes before the first one is page
    // 1.
    const size_t split = text.find('\f');
    ASSERT_NE(split, std::string::npos);
    const std::string first = text.substr(0, split);
    const std::string second = text.substr(split + 1);
    for (int u = 0; u < 5; ++u) {
        const std::string& page = u < 3 ? first : second;
        // The label expected at the foot of each slip, both numbers from 1: for u = 4 it is page 2
        // and 4 % 3 + 1 = 2, so "bollettino 2.2".
        const std::string band =
            "bollettino " + std::to_string(u < 3 ? 1 : 2) + "." + std::to_string(u % 3 + 1);
        for (const char* value : units[u])
            EXPECT_NE(page.find(value), std::string::npos) << value << "\n" << page;
        EXPECT_NE(page.find(band), std::string::npos) << band << "\n" << page;
    }
    // The fourth slip opens page 2. Finding its name on page 1 would mean that the bands had run
    // over the page's end.
    EXPECT_EQ(first.find("Neri Paola"), std::string::npos);
    EXPECT_NE(first.find("Ricevuta"), std::string::npos);
    EXPECT_EQ(file.Pages("stampamodulo-slips", 100).size(), 2u);
    // Each page records the key of the last band it shows.
    ASSERT_GE(grid.PageRecords().Count(), 2);
    // Page 1 shows keys 1, 2 and 3 and records 3; page 2 shows 4 and 5 and records 5.
    EXPECT_EQ(grid.PageRecords().ValueAt(0), 3);
    EXPECT_EQ(grid.PageRecords().ValueAt(1), 5);
}

// A cell's text is read as Print reads it, over a band's variables and
// the band's place: where it breaks, why, in the words of a refusal; a text
// that reads, and without a band a name, are not held against it. The
// band's variables are gone afterwards.
TEST_F(ClsstampamoduloTest, ACellTextIsReadAsPrintReadsItAndWhereItBreaksIsSaid) {
    Connect();
    clsStrings band;
    band.Put("persona", "Rossi");
    // Positions count characters from 1. In "'Avviso' & pippo" the quoted text takes 1 to 8 and
    // the ampersand is at 10, so the name is reported at 12. An unclosed quote or parenthesis is
    // reported where it opens, not where the text ends.
    const struct {
        const char* text;
        bool withBand;
        const char* why; // empty when the text reads
    } cases[] = {
        {"'Avviso ' & persona & _page & _band", true, ""},
        {"", true, ""},
        {"   ", true, ""},
        {"'Avviso' & pippo(", true,
         "una formula che la stampa sa leggere, e questa si interrompe al carattere 12, dove non "
         "conosco la funzione \"pippo\""},
        {"'Avviso' & pippo", true,
         "una formula che la stampa sa leggere, e questa si interrompe al carattere 12, dove "
         "\"pippo\" non \xE8 una variabile della stampa (un testo va scritto tra apici)"},
        // Without a slip to print, a name is not held against the text.
        {"'Avviso' & pippo", false, ""},
        {"'Avviso' & (persona", true,
         "una formula che la stampa sa leggere, e questa si interrompe al carattere 12, dove la "
         "parentesi aperta non si chiude"},
        {"'Avviso & persona", false,
         "una formula che la stampa sa leggere, e questa si interrompe al carattere 1, dove "
         "l'apice che apre il testo non si chiude"},
        {"'TEST'X", false,
         "una formula che la stampa sa leggere, e questa si interrompe al carattere 7, dove manca "
         "un operatore tra due valori (& unisce due testi)"},
        {"X'TEST'", false,
         "una formula che la stampa sa leggere, e questa si interrompe al carattere 2, dove manca "
         "un operatore tra due valori (& unisce due testi)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A null band means that there are no variables to check names against. Unknown names then
        // pass, but quotes and missing operators are still judged.
        EXPECT_EQ(
            clsStampaModulo::WhyUnreadable(archive, c.withBand ? &band : nullptr, c.text).ToStd(),
            c.why);
        // The band sets persona to Rossi, so a variable left behind in the archive would compute
        // to that instead of an empty text.
        EXPECT_EQ(archive.Compute("persona").ToStd(), "") << "the band's variables are gone";
    }
    // A smart expression is read after its "=", and counted from the text's start.
    archive.SetSmartExpression(true);
    // The "=" counts as character 1, so persona takes 2 to 8 and the quote with no operator before
    // it is at 10.
    EXPECT_EQ(clsStampaModulo::WhyUnreadable(archive, &band, "=persona 'x'").ToStd(),
              "una formula che la stampa sa leggere, e questa si interrompe al carattere 10, dove "
              "manca un operatore tra due valori (& unisce due testi)");
    archive.SetSmartExpression(false);
    // Nothing to read it with: nothing held against it.
    archive.SetConnected(false);
    // The same text was refused at character 12 while connected. Without a connection the empty
    // answer means not judged, so a caller cannot take it as proof that the text reads.
    EXPECT_EQ(clsStampaModulo::WhyUnreadable(archive, &band, "'Avviso' & pippo(").ToStd(), "");
}

} // namespace
} // namespace printtest
