/*
 * Drives a grid of cell records bound to a data set and compares it with a small archive that is
 * written anew for each test. SetUp saves and opens that archive and places the sheet; Show then
 * chooses the query, links the source and connects, which is what fills the grid. The tests type,
 * drag, draw or import through the grid and read the outcome from the records, after a Reload
 * where the change went into the archive. Drawing is judged by the fonts noted in DrawCell and by
 * the pixels of a Shot. Grid addresses are column first and record addresses row first, so A2 is
 * grid (1,2) but record (2,1).
 */
#include "components/controls/Zorvansheet.h"

#include "QuilBase/Basesettings.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatasource.h"
#include "platform/vcl/core/Modal.h"
#include "tests/support/Boundforms.h"
#include "tests/support/Ink.h"
#include "tests/support/Input.h"
#include "tests/support/Sheets.h"
#include "tests/support/Shots.h"
#include "utilities/core/Utilitiescomuni.h"
#include "utilities/gui/Utilitiesgrafiche.h"

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

using quilbase::clsCStrings;
using quilbase::clsString;
using vcltest::SendMouse;

namespace {

// The sheet with its handlers in reach, recording how each data cell was
// drawn and every call of the size handlers.
class TTestSheet : public TZorvanSheet {
public:
    explicit TTestSheet(TComponent* owner = nullptr) : TZorvanSheet(owner) {}

    using TZorvanSheet::GetEditText;
    using TZorvanSheet::SelectCell;
    using TZorvanSheet::SetEditText;

    // The canvas font as the base class left it after drawing one cell.
    struct Drawn {
        TColor colour;
        int size;
        TFontStyles style;
    };
    // Keyed column first, like the grid. A cell drawn again replaces its entry, and entries stay
    // until a test clears the map, so clear it before asking what one drawing did.
    std::map<std::pair<int, int>, Drawn> drawn;
    // Nothing resets the counters, and binding already raises them; a test takes the value
    // beforehand and looks at the difference.
    int widthChanges = 0;
    int heightChanges = 0;

protected:
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override {
        // The base class has to draw first: it puts the cell's style on the canvas, and the font
        // read before it would be that of another cell.
        TZorvanSheet::DrawCell(col, row, rect, state);
        const TFont* font = Canvas()->Font();
        drawn[{col, row}] = {font->Color(), font->Size(), font->Style()};
    }
    void ColWidthsChanged() override {
        ++widthChanges;
        TZorvanSheet::ColWidthsChanged();
    }
    void RowHeightsChanged() override {
        ++heightChanges;
        TZorvanSheet::RowHeightsChanged();
    }
};

// The sheets of the archive the tests open:
//
//   sheet 1 "S1"   ColumnWidths 0, 300, -150 (A wide, B hidden, C default)
//                  RowHeights   0, 0, 0, 80
//     (1,1) 10        (1,2) 32        (1,3) "centre" style 1
//     (2,1) =$S1.A1*2 (2,3) "plain" style 0
//     (3,1) "framed" style 2
//     (4,3) "last" style 9 (no such style)
//   sheet 2 "S2"   no sizes, one cell at (2,2)
//   sheet 9        no record, one cell at (1,1)
//
//   style 1  Align 2, Color red, BackColor yellow, Size 12, Bold
//   style 2  DrawFormula repeating the text three times, no Size
constexpr TColor kRed = 0x0000FF;
// The low byte is red and the middle one green, so 0x00FFFF is both at full strength.
constexpr TColor kYellow = 0x00FFFF;

// Builds the records in an engine of its own and saves them to path. A failed ASSERT returns from
// this function only, before SaveAs, so the caller goes on without a fresh file and has to check
// its own connection.
void WriteSheets(const std::string& path) {
    zorvan::clsArchivio engine;
    testsupport::SheetRecords records;
    ASSERT_TRUE(records.Open(engine));
    zorvan::clsRowSet* styles = records.styles;
    const int centred = styles->NewRow(false);
    styles->SetIntFieldByName("Align", 2, centred);
    styles->SetIntFieldByName("Color", kRed, centred);
    styles->SetIntFieldByName("BackColor", kYellow, centred);
    styles->SetTextFieldByName("Size", "12", centred);
    styles->SetIntFieldByName("Bold", 1, centred);
    const int framed = styles->NewRow(false);
    styles->SetIntFieldByName("BackColor", 0xFFFFFF, framed);
    styles->SetTextFieldByName("DrawFormula",
                               "FV('#TEXT#') & ' ' & FV('#TEXT#') & ' ' & FV('#TEXT#')", framed);

    const int s1 = records.AddSheet("S1");
    const int s2 = records.AddSheet("S2");
    // The ids are checked here because the queries, the formula "$S1.A1*2" and the tests count on
    // sheet 1 being "S1" and sheet 2 "S2".
    ASSERT_EQ(s1, 1);
    ASSERT_EQ(s2, 2);
    // Element 0 belongs to the header, so element n is the size of grid column n. Zero or no
    // element at all means the grid's default, and a minus sign hides the column while keeping the
    // width to show it with.
    records.SetSizes(s1, "ColumnWidths", {0, 300, -150});
    records.SetSizes(s1, "RowHeights", {0, 0, 0, 80});
    records.AddCell(s1, 1, 1, "", "10");
    records.AddCell(s1, 1, 2, "", "32");
    records.cells->SetTextFieldByName("idStyle", "1", records.AddCell(s1, 1, 3, "", "centre"));
    // The value starts empty and is filled when the formula is computed: 10 * 2 = 20.
    records.AddCell(s1, 2, 1, "$S1.A1*2", "");
    records.cells->SetTextFieldByName("idStyle", "0", records.AddCell(s1, 2, 3, "", "plain"));
    records.cells->SetTextFieldByName("idStyle", "2", records.AddCell(s1, 3, 1, "", "framed"));
    records.cells->SetTextFieldByName("idStyle", "9", records.AddCell(s1, 4, 3, "", "last"));
    records.AddCell(s2, 2, 2, "", "due");
    records.AddCell(9, 1, 1, "", "alone");
    ASSERT_TRUE(engine.SaveAs(clsString(path.c_str()), 0, quilbase::GetArchiveSettings().defaultKey,
                              {}, ""));
}

// The sheet reads its id from the digits right after "idSheet=" in this text, so a blank after the
// equals sign would leave it without a sheet.
constexpr const char* kSheet1 = "select * from ZSYST_CELLS where idSheet=1";
constexpr const char* kNoRecord = "select * from ZSYST_CELLS where idSheet=9";

// Rewriting the archive in SetUp keeps the records a test changes away from the next test. The
// sheet is left unbound, so that a test can look at it before it has any data.
class SheetControl : public testsupport::BoundFormTest {
protected:
    void SetUp() override {
        BoundFormTest::SetUp();
        const std::string path = dir.File("fogli.qvx");
        WriteSheets(path);
        archive.SetArchive(clsString(path.c_str()));
        archive.SetConnected(true);
        ASSERT_TRUE(archive.GetConnected());
        dataSet->SetSql(kSheet1);
        // Made without an owner, as the unique_ptr is what deletes it.
        sheet = std::make_unique<TTestSheet>(nullptr);
        // The test of the starting defaults finds the sheet among the source's clients by this
        // name.
        sheet->SetName("Foglio");
        Place(sheet.get(), 0, 0, 440, 250);
    }

    // Bound and connected, editing and column sizing on.
    void Show(const char* sql = kSheet1) {
        dataSet->SetSql(sql);
        sheet->SetOptions(sheet->Options() << goEditing << goColSizing);
        sheet->SetZorvanDataSource(source.get());
        // Linking a source shows nothing by itself; the notification of the connection builds the
        // grid. The source is therefore set first and the data set connected last.
        dataSet->SetConnected(true);
        ASSERT_TRUE(dataSet->GetConnected());
    }

    std::string Text(int col, int row) { return sheet->GetCellText(col, row).c_str(); }

    // The data-set row of a sheet address; -1 when none.
    int RecordAt(int row, int column) {
        // Searched on each call instead of remembered, as a Reload can change which row holds an
        // address.
        for (int r = 0; r < dataSet->GetRowCount(); ++r)
            if (dataSet->GetIntFieldByName("Row", r, kPlainField) == row &&
                dataSet->GetIntFieldByName("Column", r, kPlainField) == column)
                return r;
        return -1;
    }

    std::string Cell(int row, int column, const char* field) {
        const int r = RecordAt(row, column);
        return r < 0 ? "<none>" : dataSet->GetTextFieldByName(field, r, kPlainField).ToStd();
    }

    // Converts with the sheet's own canvas, as the grid's sizes depend on its resolution.
    int Pixels(int dmm) { return DmmToPixels(sheet->Canvas(), dmm, 0); }

    // Drawing here has effects: it computes formulas, writes their values and may set column
    // widths. The pending paint is delivered first and grab() then paints again, so one Shot can
    // draw a cell more than once and tests should not count on an exact number of drawings.
    QImage Shot() {
        sheet->Invalidate();
        QCoreApplication::processEvents();
        return sheet->ClientWidget()->grab().toImage();
    }

    // Evaluates the name as an expression. A variable that does not exist gives an empty text, and
    // a name with signs such as # or : in it has to be asked for through FV('...').
    std::string Variable(const char* name) { return archive.Compute(name).ToStd(); }

    std::unique_ptr<TTestSheet> sheet;
    // The warnings shown, answered OK.
    std::vector<std::string> warnings;
    // Declared after warnings, so it is set up later and destroyed earlier, and the hook has the
    // vector to write to for as long as it is in place.
    const TModalHookScope boxes{[this](TModalRequest& r) {
        warnings.push_back(r.Text.Str());
        return IDOK;
    }};
};

// --- Shape, headers, texts --------------------------------------------------------

TEST_F(SheetControl, HasOneEmptyRowAndColumnAfterItsLastCellAndNamesThemInItsHeaders) {
    Show();
    EXPECT_EQ(sheet->GetSheetID(), 1);
    // The last cell is at row 4, column 3: header + 4 + one empty row = 6 rows, and header + 3 +
    // one empty column = 5 columns. The D below names that empty column.
    EXPECT_EQ(sheet->RowCount(), 6);
    EXPECT_EQ(sheet->ColCount(), 5);
    EXPECT_EQ(Text(1, 0) + Text(2, 0) + Text(3, 0) + Text(4, 0), "ABCD");
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(Text(0, r), std::to_string(r));
    EXPECT_EQ(Text(0, 0), "");
    EXPECT_EQ(Text(1, 1), "10");
    EXPECT_EQ(Text(3, 1), "centre");
    EXPECT_EQ(Text(2, 2), ""); // no record
}

TEST_F(SheetControl, FindsItsSheetInTheQueryTextUnlessGivenOne) {
    const std::pair<const char*, int> cases[] = {
        {kSheet1, 1},
        {"select * from ZSYST_CELLS where idSheet=2 order by Row", 2},
        {"select * from ZSYST_CELLS", -1},                  // nothing to find
        {"select * from ZSYST_CELLS where idSheet= 2", -1}, // no number after "="
    };
    for (const auto& [sql, id] : cases) {
        SCOPED_TRACE(sql);
        // An id already found counts as given and would be kept, so it is cleared before each
        // query.
        sheet->SetSheetID(-1);
        Show(sql);
        EXPECT_EQ(sheet->GetSheetID(), id);
        // Disconnecting lets the next Show connect anew, and it is the connection that looks for
        // the id.
        dataSet->SetConnected(false);
    }
    // A sheet set by hand stays.
    sheet->SetSheetID(2);
    Show(kSheet1);
    EXPECT_EQ(sheet->GetSheetID(), 2);
    // The shape follows the sheet id and not the query: header + 2 + one empty row = 4, where
    // sheet 1, named in the query, would give 6.
    EXPECT_EQ(sheet->RowCount(), 4); // sheet 2's single cell at row 2
}

TEST_F(SheetControl, AnUnboundSheetShowsNothingAndDoesNothing) {
    EXPECT_EQ(Text(1, 0), "");
    EXPECT_EQ(Text(0, 1), "");
    // A text that no computation gives, to show that the error parameter is not written at all
    // without a data set.
    clsString error("untouched");
    EXPECT_EQ(sheet->Compute("1+1", error).ToStd(), "");
    EXPECT_EQ(error.ToStd(), "untouched");
    EXPECT_FALSE(sheet->Compute());
    EXPECT_FALSE(sheet->FillSheet());
    EXPECT_FALSE(sheet->HideSheetElements(1, 1, 1, 1));
    EXPECT_FALSE(sheet->ImportXBRL("<xbrl/>"));
    EXPECT_LT(sheet->SelectDataSetRow(1, 1, false), 0);
    EXPECT_TRUE(sheet->SelectCell(1, 1));
}

TEST_F(SheetControl, StartsWithItsDefaultsAndJoinsItsSourceForEveryKind) {
    EXPECT_EQ(sheet->RowCount(), 5);
    EXPECT_EQ(sheet->FixedRows(), 1);
    EXPECT_EQ(sheet->FixedCols(), 1);
    EXPECT_EQ(sheet->DefaultColWidth(), 64);
    EXPECT_EQ(sheet->DefaultRowHeight(), 24);
    EXPECT_TRUE(sheet->DefaultDrawing());
    EXPECT_FALSE(sheet->GetShowHidden());
    EXPECT_EQ(sheet->GetSheetID(), -1);
    sheet->SetZorvanDataSource(source.get());
    EXPECT_EQ(sheet->GetNotify()->GetSource("FZorvanDataSource"), source.get());
    // Starts at 0, so a sheet missing from the source's clients fails the comparison below like
    // one with a wrong mask.
    int mask = 0;
    for (int i = 0; i < source->GetNotify()->GetClientCount(); ++i)
        if (const clsClient* client = source->GetNotify()->GetClient(i);
            client && client->Name == "Foglio")
            mask = client->Mask;
    EXPECT_EQ(mask, 0xFFFF);
    EXPECT_EQ(sheet->ColCount(), 5) << "linking shows nothing";
    // The source is destroyed before the sheet. The sheet must have dropped its pointer by then,
    // or it would go on using a deleted object.
    source.reset();
    EXPECT_EQ(sheet->GetZorvanDataSource(), nullptr);
}

TEST_F(SheetControl, ADetailFindsItsSheetAgainWhenItsMasterMoves) {
    auto master = MakeDataSet("Fogli", "select * from ZSYST_SHEETS");
    // The text has no "idSheet=", so the sheet can only learn its id through the master: 1 from
    // the master's first row, 2 from its second.
    dataSet->SetSql("select * from ZSYST_CELLS");
    dataSet->MasterFields = "idSheet";
    dataSet->SetMasterSource(master.get());
    sheet->SetZorvanDataSource(source.get());
    // The master connects first, so that it has a current row by the time the detail asks for its
    // cells.
    master->SetConnected(true);
    dataSet->SetConnected(true);
    ASSERT_TRUE(dataSet->GetConnected());
    EXPECT_EQ(sheet->GetSheetID(), 1);
    EXPECT_EQ(sheet->RowCount(), 6);
    master->SetCurrentRow(1);
    EXPECT_EQ(sheet->GetSheetID(), 2);
    EXPECT_EQ(sheet->RowCount(), 4);
    EXPECT_EQ(Text(2, 2), "due");
    // The master is local and dies at the end of the test, while the data set belongs to the
    // fixture and lives longer, so the link is undone here.
    dataSet->SetMasterSource(nullptr);
}

TEST_F(SheetControl, AnAddressBeyondTheSheetsLimitsNeitherOverflowsNorMovesTheSelection) {
    Show(kNoRecord);
    // A cell at the last address the fields hold, in the sheet without its
    // record: put there by the engine, as the data set writes no cell of a
    // sheet the archive lacks.
    ASSERT_EQ(archive.SqlExecute("insert into ZSYST_CELLS(idSheet,Row,Column) "
                                 "values(9,2147483647,2147483647)"),
              1);
    // The insert went through the engine, so the data set has to read its rows again before the
    // grid can learn of the new cell.
    ASSERT_TRUE(dataSet->Reload(true));
    // 2147483647 is the largest 32-bit int, and adding the header and the empty row to it would
    // overflow. The address is held to the sheet's limit first and the 2 added after that.
    EXPECT_EQ(sheet->RowCount(), zorvan::clsArchivio::kSheetMaxRow + 2);
    EXPECT_EQ(sheet->ColCount(), zorvan::clsArchivio::kSheetMaxColumn + 2);
    // A known starting place. The record made current next lies outside the grid, so the selection
    // has nowhere to follow it and must still be here afterwards.
    sheet->SetSelection({1, 1, 1, 1});
    dataSet->SetCurrentRow(RecordAt(2147483647, 2147483647));
    EXPECT_EQ(sheet->Row(), 1);
    EXPECT_EQ(sheet->Col(), 1);
}

// --- Typing and formulas ---------------------------------------------------------------

TEST_F(SheetControl, TypingIntoAnEmptyCellMakesItsRecordOnTheSheet) {
    Show();
    sheet->SetEditText(2, 2, "");
    EXPECT_EQ(RecordAt(2, 2), -1) << "an empty text makes no record";
    sheet->SetEditText(2, 2, "nuovo");
    ASSERT_GE(RecordAt(2, 2), 0);
    EXPECT_EQ(Cell(2, 2, "Value"), "nuovo");
    EXPECT_EQ(Cell(2, 2, "Formula"), "");
    // The typed cell gives only a row and a column; the sheet id has to be added by the control,
    // or the query would lose the record on the next Reload.
    EXPECT_EQ(Cell(2, 2, "idSheet"), "1");
    // Read again from the archive, the cell is still on its sheet.
    ASSERT_TRUE(dataSet->Reload(true));
    EXPECT_EQ(Text(2, 2), "nuovo");
}

TEST_F(SheetControl, TypingIntoAFormulaCellChangesItsValueUntilItIsDrawnAgain) {
    Show();
    ASSERT_TRUE(sheet->Compute()); // every cell a variable
    // Compute has stored the value in the record, so the text reads 10 * 2 = 20 before anything is
    // drawn.
    EXPECT_EQ(Text(1, 2), "20");
    sheet->SetEditText(1, 2, "99");
    EXPECT_EQ(Cell(2, 1, "Value"), "99");
    EXPECT_EQ(Cell(2, 1, "Formula"), "$S1.A1*2");
    // Typing replaced only the value. Drawing computes the formula that is still there and writes
    // 20 over the 99.
    Shot();
    EXPECT_EQ(Cell(2, 1, "Value"), "20");
}

TEST_F(SheetControl, DrawingAFormulaCellWritesItsValueAndErrorAndSoModifiesTheArchive) {
    Show();
    ASSERT_TRUE(sheet->Compute());
    const int row = RecordAt(2, 1);
    // An expression that breaks off after its operator cannot be evaluated, so drawing it has to
    // end in an error.
    EXPECT_TRUE(dataSet->SetTextFieldByName("Formula", "1/", row, kPlainField));
    // Cleared after the test's own write, so that only the drawing can raise the flag again.
    archive.SetModified(false);
    Shot();
    EXPECT_TRUE(archive.GetModified());
    EXPECT_EQ(Cell(2, 1, "Value"), "");
    EXPECT_NE(Cell(2, 1, "Error"), "");
    clsString error;
    // The failed formula leaves the other cells' variables usable: A1 is still 10, and 10 + 1 =
    // 11.
    EXPECT_EQ(sheet->Compute("$S1.A1+1", error).ToStd(), "11");
}

// The failed cell A2 is drawn as the mark typed as a value into the plain
// cell C2 is.
TEST_F(SheetControl, AFormulaThatFailsShowsTheErrorMark) {
    Show();
    ASSERT_TRUE(sheet->Compute());
    EXPECT_TRUE(dataSet->SetTextFieldByName("Formula", "1/0", RecordAt(2, 1), kPlainField));
    // The mark goes into the same row as the failed cell, so both have the same height and their
    // ink can be compared from top to bottom.
    EXPECT_TRUE(dataSet->SetTextFieldByName("Value", kErrorMark, RecordAt(2, 3), kPlainField));
    QImage image = Shot();
    image.save(QString::fromStdString(testsupport::ShotPath("sheet-error.png")));
    EXPECT_EQ(Cell(2, 1, "Value"), "");
    EXPECT_NE(Cell(2, 1, "Error"), "");
    const testsupport::InkBox failed = testsupport::DarkInk(image, sheet->CellRect(1, 2));
    const testsupport::InkBox mark = testsupport::DarkInk(image, sheet->CellRect(3, 2));
    // Two blank cells would agree in every measure below, so there must be ink before the
    // comparison means anything.
    ASSERT_FALSE(failed.Empty());
    EXPECT_EQ(failed.left, mark.left);
    EXPECT_EQ(failed.Width(), mark.Width());
    EXPECT_EQ(failed.top, mark.top);
    EXPECT_EQ(failed.bottom, mark.bottom);
    // Mended, it shows its value again.
    EXPECT_TRUE(dataSet->SetTextFieldByName("Formula", "3*2", RecordAt(2, 1), kPlainField));
    image = Shot();
    EXPECT_EQ(Cell(2, 1, "Value"), "6");
    // A single digit is narrower than the mark, which shows that the mark itself is gone from the
    // picture and not only from the record.
    EXPECT_LT(testsupport::DarkInk(image, sheet->CellRect(1, 2)).Width(), mark.Width());
}

TEST_F(SheetControl, ARecalculationThatNeverSettlesStopsAndFails) {
    Show();
    // A1 now depends on itself and grows by 1 with each pass, so no pass agrees with the one
    // before. Compute has to give up by itself and answer false; otherwise the test would hang.
    EXPECT_TRUE(dataSet->SetTextFieldByName("Formula", "$S1.A1+1", RecordAt(1, 1), kPlainField));
    EXPECT_FALSE(sheet->Compute());
    // Without the formula A1 is a plain value again, and the same sheet settles, so the failure
    // leaves nothing behind that blocks a later Compute.
    EXPECT_TRUE(dataSet->SetTextFieldByName("Formula", "", RecordAt(1, 1), kPlainField));
    EXPECT_TRUE(sheet->Compute());
}

// --- Sizes ------------------------------------------------------------------------------------

TEST_F(SheetControl, StoredSizesAreShownAndHiddenOnesOnlyWithShowHidden) {
    Show();
    EXPECT_EQ(sheet->ColWidths(1), Pixels(300));
    EXPECT_EQ(sheet->ColWidths(2), 0);
    // Column 3 lies past the end of the stored widths and takes the default, as row 1 does below
    // with its stored 0.
    EXPECT_EQ(sheet->ColWidths(3), sheet->DefaultColWidth());
    EXPECT_EQ(sheet->RowHeights(3), Pixels(80));
    EXPECT_EQ(sheet->RowHeights(1), sheet->DefaultRowHeight());
    sheet->SetShowHidden(true);
    // The minus sign only hides: -150 is shown with a width of 150.
    EXPECT_EQ(sheet->ColWidths(2), Pixels(150));
    // Showing stores nothing: the column is still hidden in the record.
    sheet->SetShowHidden(false);
    EXPECT_EQ(sheet->ColWidths(2), 0);
}

TEST_F(SheetControl, ADraggedWidthIsStoredAndShownAgain) {
    Show();
    const int changes = sheet->widthChanges;
    // The right edge of the header cell of column C is where a drag changes that column's width. A
    // height of 5 pixels is still inside the 24-pixel header row.
    const TRect title = sheet->CellRect(3, 0);
    SendMouse(sheet->ClientWidget(), QEvent::MouseButtonPress, title.Right, 5);
    SendMouse(sheet->ClientWidget(), QEvent::MouseMove, title.Right + 40, 5);
    SendMouse(sheet->ClientWidget(), QEvent::MouseButtonRelease, title.Right + 40, 5);
    const int dragged = sheet->ColWidths(3);
    ASSERT_GT(dragged, sheet->DefaultColWidth());
    EXPECT_GT(sheet->widthChanges, changes);
    // ShowData sets the sizes from the stored record again, so a width that is still there
    // afterwards has been stored and not just kept by the grid.
    sheet->ShowData();
    EXPECT_EQ(sheet->ColWidths(3), dragged);
    EXPECT_EQ(sheet->ColWidths(2), 0) << "a hidden column stays hidden";
    EXPECT_EQ(sheet->ColWidths(1), Pixels(300));
    // A height set in code is stored the same way, the header's element as 0.
    sheet->SetRowHeights(2, 40);
    sheet->ShowData();
    // The height is stored in tenths of a millimetre, and the way there and back may round. The
    // expected value takes the same two steps instead of assuming 40.
    EXPECT_EQ(sheet->RowHeights(2), Pixels(PixelsToDmm(sheet->Canvas(), 40, 0)));
    // Reads the sheet's record through the engine, so what is checked is the stored list and not
    // the grid's picture of it. The handle has to be closed when done.
    const int handle = archive.SqlQuery("select * from ZSYST_SHEETS where idSheet=1", "");
    archive.SqlFirst(handle);
    EXPECT_EQ(archive.SqlGetIntFieldByName(handle, "RowHeights", 0), 0);
    // The drag stored the widths while column 2 was shown as 0; its record must still hold -150,
    // or the width to show it with would be lost.
    EXPECT_EQ(archive.SqlGetIntFieldByName(handle, "ColumnWidths", 2), -150);
    archive.SqlClose(handle);
}

TEST_F(SheetControl, ASheetWithoutItsRecordDrawsEveryCellHidden) {
    Show(kNoRecord);
    ASSERT_EQ(sheet->GetSheetID(), 9);
    // Taken after Show, so that the difference below counts only the changes made by drawing.
    const int changes = sheet->widthChanges;
    // Drawn twice, as the widths are set while the first drawing is still under way.
    Shot();
    Shot();
    for (int c = 1; c < sheet->ColCount(); ++c)
        EXPECT_EQ(sheet->ColWidths(c), 0) << c;
    // Set while drawing, each width reached the handler as a change in code.
    EXPECT_GE(sheet->widthChanges - changes, sheet->ColCount() - 1);
    sheet->SetShowHidden(true);
    // Emptied so that the entry found below can only come from the drawing with hidden cells
    // shown.
    sheet->drawn.clear();
    Shot();
    EXPECT_EQ(sheet->drawn.count({1, 1}), 1u);
}

TEST_F(SheetControl, TheSizeOperationsStoreTheGridsDefaultsInTenthsOfAMillimetre) {
    Show();
    sheet->DefaultSheetColumnWidths();
    sheet->ShowData();
    // The default is stored in tenths of a millimetre, so the width shown is the default taken
    // there and back, which may differ from it by rounding.
    const int width =
        DmmToPixels(sheet->Canvas(), PixelsToDmm(sheet->Canvas(), sheet->DefaultColWidth(), 0), 0);
    EXPECT_EQ(sheet->ColWidths(1), width);
    EXPECT_EQ(sheet->ColWidths(2), width) << "hidden ones too";
    ASSERT_TRUE(sheet->HideSheetElements(1, 0, 1, 1));
    EXPECT_EQ(sheet->ColWidths(1), 0) << "hiding rebuilds";
}

// --- Drawing ----------------------------------------------------------------------------------

TEST_F(SheetControl, CellsAreDrawnInTheirStyles) {
    Show();
    sheet->SetSelection({4, 5, 4, 5}); // away from the cells looked at
    const QImage image = Shot();
    const auto& plain = sheet->drawn.at({3, 2});
    EXPECT_EQ(plain.colour, clBlack);
    EXPECT_EQ(plain.size, 10);
    const TRect plainRect = sheet->CellRect(3, 2);
    // Two pixels in from the bottom left corner, where the text leaves the background bare.
    EXPECT_EQ(image.pixelColor(plainRect.Left + 2, plainRect.Bottom - 2), QColor(Qt::white));
    const auto& styled = sheet->drawn.at({3, 1});
    EXPECT_EQ(styled.colour, kRed);
    EXPECT_EQ(styled.size, 12);
    EXPECT_TRUE(styled.style.Contains(fsBold)) << "the style's Bold";
    // Centred: as much yellow left of the ink as right of it.
    const TRect r = sheet->CellRect(3, 1);
    // The scan runs along one line through the middle of the cell, where the text crosses it.
    const int y = (r.Top + r.Bottom) / 2;
    int first = -1, last = -1;
    // Any pixel that is not exactly yellow counts as ink, so the softened edges of the letters are
    // included.
    for (int x = r.Left; x < r.Right; ++x)
        if (image.pixelColor(x, y).rgb() != QColor(Qt::yellow).rgb()) {
            if (first < 0) first = x;
            last = x;
        }
    ASSERT_GE(first, 0);
    // In a cell 64 pixels wide with ink from 10 to 53 the margins are 10 and 64 - 1 - 53 = 10.
    // Three pixels are allowed for rounding and for the shape of the letters.
    EXPECT_NEAR(first - r.Left, r.Right - 1 - last, 3);
    // An id naming no style draws as the plain style, not black on black.
    const auto& missing = sheet->drawn.at({3, 4});
    EXPECT_EQ(missing.size, 10);
    const TRect m = sheet->CellRect(3, 4);
    EXPECT_EQ(image.pixelColor(m.Left + 2, m.Bottom - 2), QColor(Qt::white));
    // A style without a size keeps the grid's.
    EXPECT_EQ(sheet->drawn.at({1, 3}).size, sheet->Font()->Size());
    // A header is black on grey.
    const TRect h = sheet->CellRect(1, 0);
    EXPECT_EQ(image.pixelColor(h.Left + 3, h.Bottom - 3), QColor(0xC0, 0xC0, 0xC0));
}

TEST_F(SheetControl, ADrawFormulaIsFedTheCellsTextAndItsResultIsShown) {
    Show();
    // Takes the name that drawing uses for the cell's text, to show below that the earlier value
    // is put back and not overwritten or removed.
    archive.AddVariable2("#TEXT#", "outside");
    const QImage image = Shot();

    // "framed" three times over: far wider than the cell's own text.
    const TRect r = sheet->CellRect(1, 3);
    int first = -1, last = -1;
    for (int x = r.Left; x < r.Right; ++x)
        for (int y = r.Top; y < r.Bottom; ++y)
            if (image.pixelColor(x, y) != QColor(Qt::white)) {
                if (first < 0) first = x;
                last = x;
            }
    // The canvas still holds the font of whatever was drawn last. Style 2 has no size of its own,
    // so the grid's font is the right one to measure with.
    sheet->Canvas()->SetFont(sheet->Font());
    ASSERT_GE(first, 0);
    // Three copies with their blanks are wider than two, while the cell's own text alone would
    // fall well short.
    EXPECT_GT(last - first, 2 * sheet->Canvas()->TextWidth("framed"));
    // The variable named the cell's text only while the cell was drawn.
    EXPECT_EQ(Variable("FV('#TEXT#')"), "outside");
    EXPECT_EQ(Text(1, 3), "framed") << "the cell keeps its own text";
}

// --- Cursor -----------------------------------------------------------------------------------

TEST_F(SheetControl, TheSelectionFollowsTheDataSetAndMovesIt) {
    Show();
    dataSet->SetCurrentRow(RecordAt(2, 3));
    EXPECT_EQ(sheet->Row(), 2);
    EXPECT_EQ(sheet->Col(), 3);
    // The other direction: selecting A1 in the grid has to make its record the current one.
    sheet->SetSelection({1, 1, 1, 1});
    EXPECT_EQ(dataSet->GetCurrentRow(), RecordAt(1, 1));
    // The editor, open when the cursor moves, opens again on the new cell.
    sheet->ShowEditor();
    ASSERT_TRUE(sheet->EditorMode());
    dataSet->SetCurrentRow(RecordAt(4, 3));
    EXPECT_EQ(sheet->Row(), 4);
    EXPECT_EQ(sheet->Col(), 3);
    EXPECT_TRUE(sheet->EditorMode());
    // An editor that merely stayed open would still show A1's text; it has to have taken the text
    // of the new cell.
    EXPECT_EQ(sheet->InplaceEditor()->Text(), AnsiString("last"));
}

TEST_F(SheetControl, EachKindOfNotificationRebuildsHidesTheEditorOrLeavesBoth) {
    struct Case {
        enmNotifyMessage kind;
        bool rebuilds, hides;
    };
    const Case cases[] = {
        {nmDisconnected, false, true},      {nmConnected, true, false},
        {nmReloaded, true, false},          {nmDataChanged, false, false},
        {nmCursorWillChange, false, false}, {nmArrayIndexChanged, false, false},
        {nmRowAdded, false, false},         {nmStructureChanged, false, false},
        {nmReloadRequest, false, false},    {nmClientRemoved, false, true},
    };
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        sheet->SetRowCount(20); // a rebuild makes it 6 again
        sheet->SetSelection({1, 1, 1, 1});
        // Opened again for each case, since the one before may have closed it.
        sheet->ShowEditor();
        ASSERT_TRUE(sheet->EditorMode());
        // Handed straight to the sheet, so the data set itself stays connected and unchanged, and
        // the cases after nmDisconnected still have cells to rebuild from.
        const clsNotifyMessage message(dataSet.get(), c.kind, 0, 0);
        EXPECT_TRUE(sheet->NotifyMe(&message));
        EXPECT_EQ(sheet->RowCount(), c.rebuilds ? 6 : 20);
        // A rebuild closes the editor too, so it survives only where a kind neither hides nor
        // rebuilds; nmConnected, for one, has hides false and still ends with the editor closed.
        EXPECT_EQ(sheet->EditorMode(), !c.hides && !c.rebuilds);
    }
    EXPECT_FALSE(sheet->NotifyMe(nullptr));
    // A reload rebuilds: a cell typed far away grows the grid.
    sheet->SetEditText(4, 5, "far");
    ASSERT_TRUE(dataSet->Reload(true));
    EXPECT_EQ(sheet->RowCount(), 7);
}

// --- Sheet operations
// -----------------------------------------------------------------------------

TEST_F(SheetControl, FillSheetAddsTheMissingRecordsOnce) {
    Show();
    EXPECT_TRUE(sheet->FillSheet());
    // Every address up to the last row and column now has its record, so the second call finds
    // nothing to add and says so with false.
    EXPECT_FALSE(sheet->FillSheet());
    ASSERT_TRUE(dataSet->Reload(true));
    // The sheet starts with 7 records, so 5 were added. They are counted after the Reload, which
    // brings them into the data set.
    EXPECT_EQ(dataSet->GetRowCount(), 12); // 4 rows by 3 columns
}

TEST_F(SheetControl, InsertedRowsGetTheDefaultHeightInTenthsOfAMillimetre) {
    Show();
    // One new row at row 2. The cells from row 2 on move down by one and the stored heights move
    // with them, so the 80 of row 3 is found at row 4 below.
    ASSERT_TRUE(sheet->InsertSheetElements(2, 1, 1, 0));
    EXPECT_EQ(sheet->RowCount(), 6) << "the grid waits for the next rebuild";
    ASSERT_TRUE(dataSet->Reload(true));
    // The formula moved from row 2 to row 3 with its cell; its text stays the same, as A1 lies
    // above the new row.
    EXPECT_EQ(Cell(3, 1, "Formula"), "$S1.A1*2");
    EXPECT_EQ(sheet->RowHeights(2),
              DmmToPixels(sheet->Canvas(),
                          PixelsToDmm(sheet->Canvas(), sheet->DefaultRowHeight(), 0), 0));
    EXPECT_EQ(sheet->RowHeights(4), Pixels(80));
    // Removing moves the cells back; the stored sizes stay.
    ASSERT_TRUE(sheet->RemoveSheetElements(2, 1, 1, 0));
    ASSERT_TRUE(dataSet->Reload(true));
    EXPECT_EQ(Cell(2, 1, "Formula"), "$S1.A1*2");
    sheet->DefaultSheetRowHeights();
    sheet->ShowData();
    // Row 4 still had its 80 after the removal; giving the rows their default height is what makes
    // it equal to row 2.
    EXPECT_EQ(sheet->RowHeights(4), sheet->RowHeights(2));
}

TEST_F(SheetControl, MergedLinesStartAtTheGridsAddress) {
    Show();
    clsCStrings lines;
    lines.AddValue("x;y", 1);
    // The address is row first: the line starts at B3, and its second part goes one column on, to
    // C3.
    ASSERT_TRUE(sheet->MergeSheetFromCSV(3, 2, lines, ';', 0));
    ASSERT_TRUE(dataSet->Reload(true));
    EXPECT_EQ(Cell(3, 2, "Value"), "x");
    EXPECT_EQ(Cell(3, 3, "Value"), "y");
}

// --- XBRL import
// ----------------------------------------------------------------------------------

// Two instant contexts and one duration context, not in date order; a fact
// naming an unknown context; a text that looks like a formula; a TAB; texts
// that start or end with quotes.
const char* const kInstance =
    "<xbrl>"
    "<context id=\"Late\"><period><instant>2024-12-31</instant></period></context>"
    "<context id=\"Year\"><period><startDate>2024-01-01</startDate>"
    "<endDate>2024-12-31</endDate></period></context>"
    "<context id=\"Early\"><period><instant>2023-12-31</instant></period></context>"
    "<itcc-ci:TotaleAttivo contextRef=\"Late\" unitRef=\"eur\">1500</itcc-ci:TotaleAttivo>"
    "<itcc-ci:UtileEsercizio contextRef=\"Year\" unitRef=\"eur\">=1+1</itcc-ci:UtileEsercizio>"
    "<itcc-ci:Note contextRef=\"Altro\" unitRef=\"pz&#9;n\">a&#9;b</itcc-ci:Note>"
    "<itcc-ci:Sede contextRef=\"Late\">&quot;Roma&quot;</itcc-ci:Sede>"
    "<itcc-ci:Schermo contextRef=\"Late\">12\"</itcc-ci:Schermo>"
    "<itcc-ci:Motto contextRef=\"Late\">'a ''b'' c'</itcc-ci:Motto>"
    "</xbrl>";

TEST_F(SheetControl, AnXbrlInstanceNamesItsContextsByDateAndFillsTheFactLines) {
    Show();
    // A variable from before the import, to see whether it survives.
    archive.AddVariable2("prima", "c'era");
    ASSERT_TRUE(sheet->ImportXBRL(kInstance));
    // Numbered by date within each kind and not by place in the text: "Late" comes first in the
    // instance but is the second instant. The duration has its own count under d_.
    EXPECT_EQ(Variable("i_1"), "Early");
    EXPECT_EQ(Variable("i_2"), "Late");
    EXPECT_EQ(Variable("d_1"), "Year");
    EXPECT_EQ(Variable("prima"), "") << "the variables were cleared";
    ASSERT_TRUE(dataSet->Reload(true));
    // Row 1 kept; the cells below it replaced by one line per fact.
    EXPECT_EQ(Cell(1, 1, "Value"), "10");
    EXPECT_EQ(Cell(1, 3, "Value"), "centre");
    // One row per fact: context, name split into words at its capitals, value, unit, and the
    // variable of its context. "Altro" names no context, so its last cell is empty, and the tabs
    // in its unit and value have become blanks.
    const char* const expected[6][5] = {
        {"Late", "Totale Attivo", "1500", "eur", "i_2"},
        {"Year", "Utile Esercizio", "=1+1", "eur", "d_1"},
        {"Altro", "Note", "a b", "pz n", ""},
        {"Late", "Sede", "\"Roma\"", "", "i_2"},
        {"Late", "Schermo", "12\"", "", "i_2"},
        {"Late", "Motto", "'a ''b'' c'", "", "i_2"},
    };
    for (int line = 0; line < 6; ++line)
        for (int c = 0; c < 5; ++c) {
            SCOPED_TRACE(testing::Message() << "line " << line << " column " << c + 1);
            EXPECT_EQ(Cell(line + 2, c + 1, "Value"), expected[line][c]);
            EXPECT_EQ(Cell(line + 2, c + 1, "Formula"), "") << "outside text is no formula";
        }
    EXPECT_EQ(RecordAt(4, 6), -1);
    // The 3 cells of row 1 and 6 facts of 5 cells each. Empty units and variables get their
    // records too, or the count would fall short of 30.
    EXPECT_EQ(dataSet->GetRowCount(), 3 + 30);
    EXPECT_TRUE(warnings.empty());
}

// An instance as a filer's software writes it: a declaration, namespaces
// declared on the root, every element of the instance's own vocabulary
// prefixed, three contexts with entity and period, three units and 50 facts
// (two in every ten a text that starts or ends with a quote), each on its
// line.
struct RealInstance {
    std::string text;
    // Context, label, value, unit, context variable of each fact.
    std::vector<std::vector<std::string>> facts;
};

// Writes the text and the expected cells in one loop, so the two cannot drift apart when the
// instance is changed.
RealInstance MakeRealInstance() {
    RealInstance made;
    std::string& t = made.text;
    t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<xbrli:xbrl xmlns:xbrli=\"http://www.xbrl.org/2003/instance\"\n"
        "    xmlns:link=\"http://www.xbrl.org/2003/linkbase\"\n"
        "    xmlns:xlink=\"http://www.w3.org/1999/xlink\"\n"
        "    xmlns:iso4217=\"http://www.xbrl.org/2003/iso4217\"\n"
        "    xmlns:it-gaap=\"http://www.infocamere.it/itnn/fr/itcc/ci/2018-11-04\">\n"
        "  <link:schemaRef xlink:type=\"simple\" xlink:href=\"itcc-ci-2018-11-04.xsd\"/>\n";
    // The variable is what the dates must lead to: c2024 is listed first, yet c2023 is the earlier
    // instant and gets i_1.
    const struct {
        const char* id;
        const char* period;
        const char* variable;
    } contexts[] = {
        {"c2024", "<xbrli:instant>2024-12-31</xbrli:instant>", "i_2"},
        {"d2024",
         "<xbrli:startDate>2024-01-01</xbrli:startDate><xbrli:endDate>2024-12-31</xbrli:endDate>",
         "d_1"},
        {"c2023", "<xbrli:instant>2023-12-31</xbrli:instant>", "i_1"},
    };
    for (const auto& c : contexts)
        t += std::string("  <xbrli:context id=\"") + c.id +
             "\">\n    <xbrli:entity><xbrli:identifier scheme=\"http://www.infocamere.it\">"
             "01234567890</xbrli:identifier></xbrli:entity>\n    <xbrli:period>" +
             c.period + "</xbrli:period>\n  </xbrli:context>\n";
    const char* const units[] = {"eur", "shares", "pure"};
    t += "  <xbrli:unit id=\"eur\"><xbrli:measure>iso4217:EUR</xbrli:measure></xbrli:unit>\n"
         "  <xbrli:unit id=\"shares\"><xbrli:measure>xbrli:shares</xbrli:measure></xbrli:unit>\n"
         "  <xbrli:unit id=\"pure\"><xbrli:measure>xbrli:pure</xbrli:measure></xbrli:unit>\n";
    for (int i = 0; i < 50; ++i) {
        // Contexts and units both repeat after three facts, so a context goes with the same unit
        // throughout: c2024 with eur, d2024 with shares, c2023 with pure.
        const auto& c = contexts[i % 3];
        const char* unit = units[i % 3];
        const std::string number = std::to_string(i + 1);
        std::string written = std::to_string((i + 1) * 1000);
        std::string value = written;
        // Written and value differ only here, where the quotes go in as entities and must come out
        // as plain quotes. For i = 4 that is fact 5, with the value "Voce 5" netta and the context
        // d2024, as 4 % 3 = 1.
        if (i % 10 == 4) {
            written = "&quot;Voce " + number + "&quot; netta";
            value = "\"Voce " + number + "\" netta";
        } else if (i % 10 == 9) {
            written = value = number + "\"";
        }
        t += std::string("  <it-gaap:VoceDiBilancio") + number + " contextRef=\"" + c.id +
             "\" unitRef=\"" + unit + "\" decimals=\"0\">" + written + "</it-gaap:VoceDiBilancio" +
             number + ">\n";
        // The digits stay joined to the last word, as only capitals start a new one.
        made.facts.push_back({c.id, "Voce Di Bilancio" + number, value, unit, c.variable});
    }
    t += "</xbrli:xbrl>\n";
    return made;
}

TEST_F(SheetControl, ARealInstanceIsReadByLocalNamesWithItsContexts) {
    Show();
    const RealInstance instance = MakeRealInstance();
    ASSERT_TRUE(sheet->ImportXBRL(clsString(std::string_view(instance.text))));
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(Variable("i_1"), "c2023");
    EXPECT_EQ(Variable("i_2"), "c2024");
    EXPECT_EQ(Variable("d_1"), "d2024");
    // Each fact is a variable as well, named by its element with prefix and its context. The
    // colons keep the name from standing in an expression by itself, hence FV.
    EXPECT_EQ(Variable("FV('it-gaap:VoceDiBilancio5:d2024')"), "\"Voce 5\" netta");
    ASSERT_TRUE(dataSet->Reload(true));
    EXPECT_EQ(Cell(1, 1, "Value"), "10");
    for (int line = 0; line < 50; ++line)
        for (int c = 0; c < 5; ++c) {
            SCOPED_TRACE(testing::Message() << "fact " << line + 1 << " column " << c + 1);
            EXPECT_EQ(Cell(line + 2, c + 1, "Value"), instance.facts[line][c]);
        }
    // The 3 kept cells of row 1 and 250 written ones, 253 in all.
    EXPECT_EQ(dataSet->GetRowCount(), 3 + 50 * 5);
}

// The real instance cut at every tag's edge and at random points, and texts
// that are no instance: each refused with one warning (naming the line where
// a cut text ends); the variables and the cells stay as they were.
TEST_F(SheetControl, AnXbrlTextRefusedChangesNothing) {
    Show();
    const std::string text = MakeRealInstance().text;
    // The place of the last '>'. A cut up to here loses at least that sign and leaves the root
    // open; one place further on only the line end would be missing, and the text would be a whole
    // instance.
    const std::size_t whole = text.rfind('>');
    struct Case {
        std::string text;
        std::string named;
    };
    std::vector<Case> cases;
    // The line named: where a tag cut open starts (the root's spans lines),
    // else the last line with text.
    const auto cut = [&](std::size_t at) {
        const std::string piece = text.substr(0, at);
        const std::size_t open = piece.rfind('<');
        // The cut is inside a tag if the last '<' has no '>' after it.
        const bool inTag = open != std::string::npos &&
                           (piece.rfind('>') == std::string::npos || piece.rfind('>') < open);
        const std::string ended =
            inTag ? piece.substr(0, open) : piece.substr(0, piece.find_last_not_of(" \n") + 1);
        cases.push_back(
            {piece, "riga " + std::to_string(1 + std::count(ended.begin(), ended.end(), '\n'))});
    };
    // Cuts right before each tag and right after each one.
    for (std::size_t at = 0; at <= whole; ++at)
        if (text[at] == '<' || (at > 0 && text[at - 1] == '>')) cut(at);
    // A fixed seed, so that a failing cut comes back on the next run.
    std::mt19937 random(68);
    for (int i = 0; i < 60; ++i)
        cut(std::uniform_int_distribution<std::size_t>(0, whole)(random));
    std::string deep;
    // Three hundred elements, properly nested and closed, so it is no broken tag that gets this
    // text refused.
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    for (int i = 0; i < 300; ++i)
        deep += "</a>";
    cases.push_back({"<xbrl><context></xbrl>", "riga 1"});
    cases.push_back({"<a>\n<b></a></b>", "riga 2"});
    cases.push_back({deep, "riga 1"});
    cases.push_back({"<!-- solo un commento -->", "riga 1"});
    // Well formed, but with another root. Here the warning has to name the root found instead of a
    // line.
    cases.push_back({"<?xml version=\"1.0\"?>\n<bilancio/>", "bilancio"});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(c.text.size() > 60 ? c.text.size() - 60 : 0));
        // Set again for each case, so that one case that clears the variables does not make the
        // following ones fail with it.
        archive.AddVariable2("prima", "c'era");
        warnings.clear();
        const int records = dataSet->GetRowCount();
        EXPECT_FALSE(sheet->ImportXBRL(clsString(std::string_view(c.text))));
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(c.named), std::string::npos) << warnings[0];
        EXPECT_EQ(Variable("prima"), "c'era");
        // Read again from the archive, as the rows in the data set could still look right after
        // the stored cells had changed.
        ASSERT_TRUE(dataSet->Reload(true));
        EXPECT_EQ(dataSet->GetRowCount(), records);
        EXPECT_EQ(Cell(2, 1, "Formula"), "$S1.A1*2");
        EXPECT_EQ(Cell(4, 3, "Value"), "last");
    }
}

// An archive without a session takes no cell: the import answers false
// instead of done with nothing written, and the cells stay as they were.
TEST_F(SheetControl, AnXbrlImportThatWritesNoCellIsNoSuccess) {
    Show();
    const int records = dataSet->GetRowCount();
    // No user has this id, which leaves the engine without a current user; the next line makes
    // sure of it.
    archive.SetUserId(99);
    ASSERT_EQ(archive.GetEngine()->GetCurrentUser(), nullptr);
    EXPECT_FALSE(sheet->ImportXBRL(kInstance));
    // The user comes back before the cells are read, so that the comparison shows what is stored
    // and is not itself affected by the missing session.
    archive.SetUserId(1);
    ASSERT_NE(archive.GetEngine()->GetCurrentUser(), nullptr);
    ASSERT_TRUE(dataSet->Reload(true));
    EXPECT_EQ(dataSet->GetRowCount(), records);
    EXPECT_EQ(Cell(2, 1, "Formula"), "$S1.A1*2");
    EXPECT_EQ(Cell(4, 3, "Value"), "last");
}

TEST_F(SheetControl, AnXbrlImportWithoutASheetIsRefused) {
    // Without "idSheet=" in the text and without a master the sheet finds no id and stays at -1.
    Show("select * from ZSYST_CELLS");
    ASSERT_EQ(sheet->GetSheetID(), -1);
    archive.AddVariable2("prima", "c'era");
    EXPECT_FALSE(sheet->ImportXBRL(kInstance));
    // The refusal has to come before the variables are cleared, which a successful import does.
    EXPECT_EQ(Variable("prima"), "c'era");
}

// --- Picture
// ---------------------------------------------------------------------------------------

TEST_F(SheetControl, Picture) {
    // Makes a picture to look at and checks only that it exists and can be saved. The formulas are
    // computed first and the selection is put on A2, the cell with the formula.
    Show();
    ASSERT_TRUE(sheet->Compute());
    sheet->SetSelection({1, 2, 1, 2});
    const QImage image = Shot();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(QString::fromStdString(testsupport::ShotPath("sheet.png"))));
}

} // namespace
