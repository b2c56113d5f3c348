/*
 * Tests the striped data grid by drawing it to an image and reading pixels back, and by sending it
 * keys and moving its data set. The fixture builds twelve records, sets the stripe colours but
 * leaves both stripes off, and shows the form; a test then turns on what it needs and moves the
 * current record. Grid and data set meet in the shared source, so moving the record also moves the
 * highlight and the visible window. Two free functions put one field type through a formatted edit
 * and through a grid, and a test compares their answers type by type. Tests that change the global
 * FormatSettings keep a copy to put back.
 */
#include "frame/controls/Quildbgrid.h"

#include "frame/controls/Quildbedit.h"
#include "frame/controls/Quiltreeview.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/gui/Forms.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "tests/frame/controls/Tables.h"
#include "tests/support/Input.h"
#include "tests/support/Shots.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

using frametest::I;
using frametest::MakeTable;
using frametest::Null;
using frametest::S;

// The colours differ from one another, so a single background pixel tells which painting rule won
// in a cell.
constexpr TColor kDefault = RGB(255, 255, 255);
constexpr TColor kRows = RGB(220, 230, 255);
constexpr TColor kColumns = RGB(255, 240, 200);
constexpr TColor kBoth = RGB(200, 255, 200);
constexpr TColor kHighlight = RGB(0, 0, 128);
constexpr TColor kRed = RGB(255, 0, 0);

// Rebuilds the pixel with RGB, so that it has the same byte layout as the constants above and can
// be compared with them directly.
TColor ColorAt(const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return RGB(c.red(), c.green(), c.blue());
}

// Twelve records with an amount, a note and a town looked up by key; the
// grid shows six of them at a time.
struct Grid : ::testing::Test {
    // Declared before data, so it is destroyed after it: the lookup field in data refers to this
    // table for as long as data lives.
    std::unique_ptr<TClientDataSet> towns = MakeTable({{"TID", ftInteger}, {"TNAME", ftString, 12}},
                                                      {{I(1), S("Roma")}, {I(2), S("Bari")}});
    std::unique_ptr<TClientDataSet> data;
    TDataSource source{nullptr};
    TForm form{nullptr};
    // Owned by the form, which deletes it; the fixture must not.
    TQuilDBGrid* grid = new TQuilDBGrid(&form);
    int selectCalls = 0;

    void SetUp() override {
        data = MakeTable({{"ID", ftAutoInc},
                          {"NAME", ftString, 12},
                          {"AMOUNT", ftFloat},
                          {"NOTE", ftString, 12},
                          {"TOWN", ftInteger}},
                         {});
        // The lookup field is added between Close and Open, before there are records, so each
        // record appended below already has its town name looked up from TOWN.
        data->Close();
        data->AddLookupField("TOWNNAME", ftString, "TOWN", towns.get(), "TID", "TNAME");
        data->Open();
        // Odd records get town 2 and even ones town 1, so the first record, current after SetUp,
        // has 1 % 2 + 1 = 2. Amounts rise by 1.5: record 4 has 6.0 and record 5 has 7.5.
        for (int i = 1; i <= 12; ++i) {
            data->Append();
            data->FieldByName("NAME")->SetAsString(AnsiString("Nome ") + AnsiString(i));
            data->FieldByName("AMOUNT")->SetAsFloat(i * 1.5);
            data->FieldByName("TOWN")->SetAsInteger(i % 2 + 1);
            // The literal is split after the section sign because a hex escape takes every hex
            // digit that follows, and the b would be read as part of it.
            if (i == 3)
                data->FieldByName("NOTE")->SetAsString("a\xA7"
                                                       "b");
            if (i == 5) data->FieldByName("NOTE")->SetAsString("a b");
            data->Post();
        }
        // Appending leaves the last record current. Going back to the first puts the window at the
        // top, where grid row n shows record n.
        data->First();
        source.SetDataSet(data.get());
        form.SetBounds(0, 0, 700, 300);
        grid->SetParent(&form);
        // Seven rows of 19 pixels, the titles and six records, plus 4: 137 pixels. The tests that
        // scroll count on exactly six visible records.
        grid->SetBounds(0, 0, 680, 7 * 19 + 4);
        grid->SetDataSource(&source);
        grid->SetColorDefault(kDefault);
        grid->SetColorRows(kRows);
        grid->SetColorColumns(kColumns);
        grid->SetColorColumnsRows(kBoth);
        grid->SetColorHighlight(kHighlight);
        grid->SetColorHighlightText(RGB(255, 255, 255));
        grid->SetColorText(RGB(0, 0, 0));
        form.Show();
    }

    // Pending events are handled first, so that layout and repaints caused by the test's last
    // changes are done before the picture is taken.
    QImage Shot() {
        QCoreApplication::processEvents();
        return grid->ClientWidget()->grab().toImage();
    }
    // The background of a cell: a pixel near its right edge, where no text of
    // these columns reaches.
    TColor Back(const QImage& image, int col, int row) {
        const TRect r = grid->CellRect(col, row);
        return ColorAt(image, r.Right - 3, r.Bottom - 2);
    }
    // Gives the grid's own column number, which counts the fixed columns too: with one fixed
    // column, the second data column is 2. A field without a column gives -1.
    int Col(const char* field) {
        for (int c = 0; c < grid->ColumnCount(); ++c)
            if (grid->ColumnField(c)->FieldName() == field) return c + grid->FixedCols();
        return -1;
    }
};

// Uses a grid of its own, since SetUp has already coloured the fixture's.
TEST_F(Grid, ANewGridIsAllBlackWithNoStripes) {
    TQuilDBGrid fresh(nullptr);
    EXPECT_EQ(fresh.GetColorDefault(), 0);
    EXPECT_EQ(fresh.GetColorHighlight(), 0);
    EXPECT_EQ(fresh.GetColorHighlightText(), 0);
    EXPECT_EQ(fresh.GetColorColumns(), 0);
    EXPECT_EQ(fresh.GetColorRows(), 0);
    EXPECT_EQ(fresh.GetColorText(), 0);
    EXPECT_EQ(fresh.GetColorColumnsRows(), 0);
    EXPECT_FALSE(fresh.GetPaintColumns());
    EXPECT_FALSE(fresh.GetPaintRows());
}

TEST_F(Grid, WithoutStripesCellsAreTheDataGridsOwn) {
    grid->OnSelectBackColor = [&](TObject*, int, int, TDataSet*, TColor&, TColor&) {
        ++selectCalls;
    };
    const QImage image = Shot();
    // Color may be a system colour, so it is resolved first and cut to its three colour bytes to
    // match what ColorAt returns. Row 2 is read because row 1 holds the current record.
    EXPECT_EQ(Back(image, Col("NAME"), 2), ColorToRGB(grid->Color()) & 0xFFFFFF);
    EXPECT_EQ(selectCalls, 0);
}

TEST_F(Grid, WithoutStripesTheGridLooksLikeThePlainDataGrid) {
    // Same size and same source as the striped grid, so both have the same current record and
    // window. It lies on top of the other grid, which does no harm: grab draws each widget by
    // itself.
    auto* plain = new TDBGrid(&form);
    plain->SetParent(&form);
    plain->SetBounds(0, 0, grid->Width(), grid->Height());
    plain->SetDataSource(&source);
    auto* elsewhere = new TButton(&form); // the focus, away from both grids
    elsewhere->SetParent(&form);
    elsewhere->SetBounds(0, 250, 80, 24);
    elsewhere->SetFocus();
    data->MoveBy(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(Shot(), plain->ClientWidget()->grab().toImage());
}

TEST_F(Grid, RowStripesFollowTheirRecordsWhenScrolled) {
    grid->SetPaintRows(true);
    const int name = Col("NAME");
    QImage image = Shot();
    for (int row = 1; row <= 6; ++row) {
        SCOPED_TRACE(row);
        if (row == grid->Row()) continue; // the current record's row is highlighted elsewhere
        // Records count from 0 and row 1 shows record 0, so rows 2, 4 and 6 have the stripe.
        EXPECT_EQ(Back(image, name, row), (row - 1) % 2 ? kRows : kDefault);
    }
    // The seventh record: the window moves by one.
    data->MoveBy(6);
    // Record 6, counted from 0, does not fit in a window over records 0 to 5, so the window starts
    // at record 1.
    EXPECT_EQ(grid->ScrollOffset(), 1);
    image = Shot();
    for (int row = 1; row <= 6; ++row) {
        SCOPED_TRACE(row);
        // The stripe goes with the record and not with the row on screen: once record 1 stands in
        // row 1, that row is striped, though it was plain before the scroll.
        const int record = grid->DataLink()->FirstRecord() + row - 1;
        EXPECT_EQ(Back(image, name, row), record % 2 ? kRows : kDefault);
    }
}

TEST_F(Grid, ColumnsAndRowsMeetInTheirOwnColour) {
    grid->SetPaintRows(true);
    grid->SetPaintColumns(true);
    // The sixth record becomes current, so the highlight is in row 6 and rows 1 and 2 show their
    // stripes alone.
    data->MoveBy(5); // the current record out of the way
    const QImage image = Shot();
    EXPECT_EQ(Back(image, 2, 2), kBoth);    // second data column, second data row
    EXPECT_EQ(Back(image, 2, 1), kColumns); // second data column, first data row
    EXPECT_EQ(Back(image, 3, 2), kRows);
    EXPECT_EQ(Back(image, 3, 1), kDefault);
}

TEST_F(Grid, TheSelectedCellIsHighlightedWhateverTheStripes) {
    grid->SetPaintRows(true);
    grid->SetPaintColumns(true);
    // The second record and column 2 meet where both stripes cross. Without the highlight this
    // cell would be kBoth, so the test shows that the selection wins over the strongest stripe
    // case.
    data->MoveBy(1);
    grid->SetCol(2);
    const QImage image = Shot();
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(Back(image, 2, 2), kHighlight);
}

TEST_F(Grid, TheColourHookPaintsARowButNotTheFixedColumn) {
    grid->SetPaintRows(true);
    data->MoveBy(5);
    std::vector<TDataSet*> sets;
    // The hook changes the background through its reference argument, and row is the grid's row
    // number with the titles as row 0. The data sets are only collected here and checked after the
    // drawing.
    grid->OnSelectBackColor = [&](TObject* sender, int, int row, TDataSet* ds, TColor& back,
                                  TColor&) {
        EXPECT_EQ(sender, grid);
        sets.push_back(ds);
        if (row == 3) back = kRed;
    };
    const QImage image = Shot();
    ASSERT_FALSE(sets.empty());
    EXPECT_EQ(sets.front(), data.get());
    for (int col = 1; col < grid->ColCount(); ++col)
        EXPECT_EQ(Back(image, col, 3), kRed) << col;
    EXPECT_NE(Back(image, 0, 3), kRed);
    // The red given for row 3 must not carry over to cells of another row.
    EXPECT_NE(Back(image, 2, 2), kRed);
}

TEST_F(Grid, ASectionSignShowsAsABlank) {
    grid->SetPaintColumns(true);
    data->Last();
    const QImage image = Shot();
    const int note = Col("NOTE");
    const TRect sign = grid->CellRect(note, 3);  // "a§b"
    const TRect blank = grid->CellRect(note, 5); // "a b"
    EXPECT_EQ(image.copy(sign.Left, sign.Top, sign.Width(), sign.Height()),
              image.copy(blank.Left, blank.Top, blank.Width(), blank.Height()));
}

TEST_F(Grid, CtrlDeleteDeletesNothingAndDeleteReachesTheGrid) {
    std::vector<WORD> heard;
    // The handler hears what is left of the key after the grid's own handling, so a key the grid
    // has used up arrives as 0.
    grid->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { heard.push_back(key); };
    vcltest::SendKey(grid, Qt::Key_Delete, QString(), Qt::ControlModifier);
    EXPECT_EQ(data->RecordCount(), 12);
    vcltest::SendKey(grid, Qt::Key_Delete, QString());
    EXPECT_EQ(data->RecordCount(), 12);
    // The grid's own handling runs after Ctrl+Delete too, with the key gone.
    EXPECT_EQ(heard, (std::vector<WORD>{0, VK_DELETE}));
}

TEST_F(Grid, BackspaceOnALookupColumnEmptiesItsKeyWhileEditing) {
    grid->SetCol(Col("TOWNNAME"));
    ASSERT_EQ(grid->SelectedField()->FieldName(), "TOWNNAME");
    vcltest::SendKey(grid, Qt::Key_Backspace, "\b");
    // The first record's town is 2, and the key press in browse state must neither clear it nor
    // start an edit.
    EXPECT_EQ(data->FieldByName("TOWN")->AsInteger(), 2); // browsing: only the grid heard it
    data->Edit();
    vcltest::SendKey(grid, Qt::Key_Backspace, "\b");
    // The column shows a looked-up name, so emptying it means clearing TOWN, the field that is
    // really stored. The name then becomes null by itself, as there is no key left to look up.
    EXPECT_TRUE(data->FieldByName("TOWN")->IsNull());
    EXPECT_TRUE(data->FieldByName("TOWNNAME")->IsNull());
    data->Cancel();
}

TEST_F(Grid, ANestedScrollOnTheSameThreadIsSkipped) {
    int scrolls = 0;
    grid->OnScroll = [&](TObject*) {
        // Next has gone to the second record, so six further would be the eighth, outside the
        // window of six. Only the first call moves on, which keeps the handler from repeating
        // itself.
        if (++scrolls == 1) data->MoveBy(6); // would scroll again from inside
    };
    data->Next();
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(grid->ScrollOffset(), 0); // the nested move of the window was dropped
    data->Next();
    // A later scroll is reported again, so the guard is released once the outer scroll has ended.
    EXPECT_EQ(scrolls, 2);
}

// What a formatted edit does with a person's typing, read from the edit
// alone: "1234" grouped as a number (written, or never for a counter the
// data set numbers), given date separators, or kept as typed, and then
// letters taken as a text or refused.
enum class Typing { Number, Counter, Date, Value, Text, Raised };

// Types into an edit over a fresh table with one null record and sorts the type by what the edit
// shows, then by what the field holds. The separators must already be set by the caller, because
// the shown text is compared with "1.234" and "12/34". On an exception the message goes into
// raised; otherwise raised is left as it was.
Typing TypingOf(TFieldType type, std::string& raised) {
    // Answers a message box with OK at once, so that a refusal shown as a box cannot stop the test
    // waiting for a person.
    TModalHookScope quiet{[](TModalRequest&) { return IDOK; }};
    auto data = MakeTable({{"V", type, 20}}, {{Null}});
    TDataSource source(nullptr);
    source.SetDataSet(data.get());
    QuilDbEdit edit(nullptr);
    edit.SetFormatted(true);
    edit.SetDataSource(&source);
    edit.SetDataField("V");
    TField* field = data->FieldByName("V");
    try {
        vcltest::TypeText(&edit, "1234");
        const std::string shown = edit.Text().c_str();
        // The edit groups the digits in both cases, and the field decides between them: if it
        // holds 1234 the number was written, if not the type counts as a counter.
        if (shown == "1.234") return field->AsString() == "1234" ? Typing::Number : Typing::Counter;
        if (shown == "12/34") return Typing::Date;
        // Selecting everything makes the letters replace the digits; without it a text field would
        // hold "1234ab" and be taken for a Value.
        edit.SelectAll();
        vcltest::TypeText(&edit, "ab");
        return field->AsString() == "ab" ? Typing::Text : Typing::Value;
    } catch (const std::exception& e) {
        raised = e.what();
        return Typing::Raised;
    }
}

enum class Place { Left, Centre, Right };

// Where a striped grid puts the value of a field of the type in a wide
// cell: by the blank left on either side of its ink.
Place PlaceOf(TFieldType type) {
    auto data = MakeTable({{"V", type, 20}}, {{Null}});
    data->Edit();
    // The type decides how the integer 1 is kept and shown; only the place of the result matters
    // here, not its text.
    data->FieldByName("V")->SetValue(I(1)); // "1", "True" or a day of 1899
    data->Post();
    TDataSource source(nullptr);
    source.SetDataSet(data.get());
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 120);
    auto* grid = new TQuilDBGrid(&form);
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 380, 100);
    grid->SetDataSource(&source);
    // Default, stripe and highlight backgrounds are all white and both text colours black, so a
    // dark pixel inside the cell can only be ink of the value.
    grid->SetColorDefault(kDefault);
    grid->SetColorRows(kDefault);
    grid->SetColorText(RGB(0, 0, 0));
    grid->SetColorHighlight(kDefault); // the value's row is the current one
    grid->SetColorHighlightText(RGB(0, 0, 0));
    // Turned on to measure the striped grid's own painting; the stripe cannot be seen, as it has
    // the default colour.
    grid->SetPaintRows(true);
    // The column is much wider than any of these values, so left, centre and right give clearly
    // different margins.
    grid->SetColWidths(1, 300);
    form.Show();
    QCoreApplication::processEvents();
    const QImage image = grid->ClientWidget()->grab().toImage();
    const TRect r = grid->CellRect(1, 1);
    const TRect cell(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2); // inside the focus dots
    // The bounds start crossed, so the first dark pixel sets both. If there is no dark pixel,
    // before is the width and after is one less, and the answer is Centre.
    int first = cell.Right;
    int last = cell.Left;
    for (int x = cell.Left; x < cell.Right; ++x)
        for (int y = cell.Top; y < cell.Bottom; ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    // In a cell 296 pixels wide, ink from 2 to 8 leaves 2 before and 295 - 8 = 287 after, which is
    // Left. A difference of up to 4 pixels still counts as centred.
    const int before = first - cell.Left;
    const int after = cell.Right - 1 - last;
    if (std::abs(before - after) <= 4) return Place::Centre;
    return before < after ? Place::Left : Place::Right;
}

// Whatever a type's value is, the edit takes it as the grid shows it: a
// number the edit groups stands to the right, a text it takes as typed to
// the left, and a date, a yes or no, a time or a counter in the middle.
TEST(FieldKinds, TheEditsInputRuleAndTheGridsPlaceAgreeForEveryFieldType) {
    // FormatSettings is global, so the copy is put back at the end for the tests that follow. The
    // separators are fixed because TypingOf compares against them literally.
    TFormatSettings saved = FormatSettings;
    FormatSettings.ThousandSeparator = '.';
    FormatSettings.DecimalSeparator = ',';
    FormatSettings.DateSeparator = '/';
    FormatSettings.TimeSeparator = ':';
    // Raised has no entry on purpose: a type whose edit throws is not found here, and the test
    // fails with the exception's message.
    const std::map<Typing, Place> agreed = {
        {Typing::Number, Place::Right}, {Typing::Counter, Place::Centre},
        {Typing::Date, Place::Centre},  {Typing::Value, Place::Centre},
        {Typing::Text, Place::Left},
    };
    // Both lists of names are indexed by the enum's value, so they must keep the order of Typing
    // and Place.
    const char* typings[] = {"number", "counter", "date", "value", "text", "raised"};
    const char* places[] = {"left", "centre", "right"};
    // Runs over the enum by number from ftUnknown on; a type added after ftFMTBcd is tested only
    // if this bound moves with it.
    for (int t = ftUnknown; t <= ftFMTBcd; ++t) { // ftFMTBcd: the last type
        const auto type = static_cast<TFieldType>(t);
        std::string raised;
        const Typing typing = TypingOf(type, raised);
        const Place place = PlaceOf(type);
        const auto want = agreed.find(typing);
        EXPECT_TRUE(want != agreed.end() && want->second == place)
            << "type " << t << ": the edit takes it as a " << typings[static_cast<int>(typing)]
            << (raised.empty() ? "" : " (" + raised + ")") << ", the grid puts it "
            << places[static_cast<int>(place)];
    }
    FormatSettings = saved;
}

// The screenshot: a striped grid beside a tree view and a formatted edit.
TEST_F(Grid, Screenshot) {
    TFormatSettings saved = FormatSettings;
    grid->SetPaintRows(true);
    grid->SetPaintColumns(true);
    grid->SetColorText(RGB(20, 20, 60));
    grid->OnSelectBackColor = [&](TObject*, int, int, TDataSet* ds, TColor& back, TColor&) {
        // Amounts are 1.5 times the record number: the fourth has exactly 6 and keeps its stripes,
        // the fifth has 7.5 and is the first one tinted.
        if (ds->FieldByName("AMOUNT")->AsFloat() > 6) back = RGB(255, 210, 210);
    };
    form.SetBounds(0, 0, 940, 200);
    grid->SetBounds(8, 8, 600, 7 * 19 + 4);
    // Makes the fourth record current, so the window stays at the top and tinted rows are in view
    // below the highlight.
    data->MoveBy(3);

    // The null IDs are numbered by the table from 1, so a PARENT of 1 means Casa.
    auto rooms = MakeTable(
        {{"ID", ftAutoInc}, {"NAME", ftString, 20}, {"PARENT", ftInteger}, {"ICON", ftInteger}},
        {{Null, S("Casa"), Null, Null},
         {Null, S("Cucina"), I(1), Null},
         {Null, S("Bagno"), I(1), Null},
         {Null, S("Ufficio"), Null, Null}});
    TClientDataSet children(nullptr);
    // A second cursor on the same records with a position of its own. Ordered by PARENT and tied
    // to the ID of rooms, it holds only the children of the current room.
    children.CloneCursor(rooms.get());
    TDataSource roomSource(nullptr), childSource(nullptr);
    roomSource.SetDataSet(rooms.get());
    childSource.SetDataSet(&children);
    children.SetIndexFieldNames("PARENT");
    children.SetMasterFields("ID");
    children.SetMasterSource(&roomSource);
    auto* tree = new TQuilTreeView(&form);
    tree->SetParent(&form);
    tree->SetBounds(620, 8, 300, 140);
    tree->SetListField("NAME");
    tree->SetKeyField("ID");
    tree->SetLinkField("PARENT");
    tree->SetKeyFieldSlave("ID");
    tree->SetIconField("ICON");
    tree->SetHideLinked(true);
    tree->SetDataSourceMaster(&roomSource);
    tree->SetDataSourceSlave(&childSource);
    tree->Reload();
    // Selecting the first node loads its children, so this must come before FullExpand, which
    // would otherwise have nothing to open under it.
    tree->SetSelected(tree->Items()->GetFirstNode());
    tree->FullExpand();

    auto amounts = MakeTable({{"AMOUNT", ftFloat}}, {{Null}});
    TDataSource amountSource(nullptr);
    amountSource.SetDataSet(amounts.get());
    auto* edit = new QuilDbEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(620, 160, 300, 24);
    edit->SetFormatted(true);
    edit->SetDataSource(&amountSource);
    edit->SetDataField("AMOUNT");
    // Set before the typing, since the edit groups the digits with the separators in force at that
    // moment.
    FormatSettings.ThousandSeparator = '.';
    FormatSettings.DecimalSeparator = ',';
    vcltest::TypeText(edit, "1234567,89");
    EXPECT_EQ(edit->Text(), "1.234.567,89");

    QCoreApplication::processEvents();
    const QImage shot = form.Widget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(
        shot.save(QString::fromStdString(testsupport::ShotPath("frame-data-controls.png"))));
    FormatSettings = saved;
}

} // namespace
