/*
 * Checks a grid that shows a data set, one column for each field not hidden and one row for each
 * record, below a title row and beside a fixed column zero. Grid row n therefore stands for data
 * row n - 1. Notifications from the data set rebuild the grid or move its cursor, while the
 * in-place editor writes into the current record. Show sets the hidden columns and options first
 * and connects last, because the connection is what builds the columns. Drawing is judged from the
 * pixels of a grabbed image and from the font styles the test grid records.
 */
#include "components/Zorvangrid.h"

#include "components/Zorvandataset.h"
#include "components/Zorvandatasource.h"
#include "tests/support/Boundforms.h"
#include "tests/support/Shots.h"
#include "tests/vcl/Input.h"
#include "utilities/Utilitiescomuni.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

using quilbase::clsCStrings;
using quilbase::clsPCollection;
using quilbase::clsString;
using vcltest::SendKey;
using vcltest::SendMouse;
using vcltest::TypeText;

namespace {

// Interni's idCondominio shown by the name of its condominium.
const char* const kLinked = "idCondominio=Condomini.idCondominio:Nome";

// The grid with its handlers in reach, recording the font style each data
// cell was drawn with.
class TTestGrid : public TZorvanGrid {
public:
    explicit TTestGrid(TComponent* owner = nullptr) : TZorvanGrid(owner) {}

    using TZorvanGrid::ColWidthsChanged;
    using TZorvanGrid::DblClick;
    using TZorvanGrid::GetEditStyle;
    using TZorvanGrid::GetEditText;
    using TZorvanGrid::MoveColumn;
    using TZorvanGrid::MoveRow;
    using TZorvanGrid::SetEditText;

    // Keyed by column and row; a repaint of a cell replaces its entry.
    std::map<std::pair<int, int>, TFontStyles> styles;

protected:
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override {
        // The base draws first, so the font read afterwards is the one it left on the canvas for
        // this cell.
        TZorvanGrid::DrawCell(col, row, rect, state);
        styles[{col, row}] = Canvas()->Font()->Style();
    }
};

class DataGrid : public testsupport::BoundFormTest {
protected:
    void SetUp() override {
        BoundFormTest::SetUp();
        grid = new TTestGrid(nullptr);
        grid->SetName("Griglia");
        Place(grid, 0, 0, 600, 250);
    }

    // The grid is created without an owner, so it is deleted here, once the base has finished. It
    // can outlive the source because it forgets a source that is destroyed.
    void TearDown() override {
        BoundFormTest::TearDown();
        delete grid;
    }

    // Bound and connected with the cursor on data row 0; the editing option on.
    void Show(const char* hidden = "") {
        grid->SetHiddenColumns(hidden);
        grid->SetOptions(grid->Options() << goEditing);
        grid->SetZorvanDataSource(source.get());
        ConnectAt(0);
    }

    std::string Text(int col, int row) { return grid->GetEditText(col, row).c_str(); }

    // The shown titles, "|" between them.
    std::string Titles() {
        std::string out;
        for (int c = grid->FixedCols(); c < grid->ColCount(); ++c)
            out += (c > grid->FixedCols() ? "|" : "") + Text(c, 0);
        return out;
    }

    // Looks a field up by its shown title, since the grid's cells hold titles and not field names.
    // A hidden field gives -1, which callers must check before using the column.
    int GridCol(const char* field) {
        for (int c = grid->FixedCols(); c < grid->ColCount(); ++c)
            if (Text(c, 0) == ToAnsi(TZorvanGrid::TitleOf(field)).c_str()) return c;
        return -1;
    }

    QImage Shot() {
        // Pending events are handled first so that the image shows the grid's latest state.
        QCoreApplication::processEvents();
        return grid->ClientWidget()->grab().toImage();
    }

    // The columns of the cell that carry ink (not the cell's background).
    std::pair<int, int> InkSpan(const QImage& image, int col, int row) {
        // The offsets returned count from the cell's left edge, and a blank cell gives -1 for
        // both. The cell must lie inside the image.
        const TRect r = grid->CellRect(col, row);
        // The background is sampled in the lower left corner, clear of the text. The loops below
        // leave out the outermost pixels so that grid lines do not count as ink.
        const QColor ground = image.pixelColor(r.Left + 2, r.Bottom - 3);
        int first = -1, last = -1;
        for (int x = r.Left + 1; x < r.Right - 1; ++x)
            for (int y = r.Top + 1; y < r.Bottom - 2; ++y)
                if (image.pixelColor(x, y) != ground) {
                    if (first < 0) first = x - r.Left;
                    last = x - r.Left;
                }
        return {first, last};
    }

    // Null when no editor is open or when it is of another type.
    TInplaceEditList* Editor() { return dynamic_cast<TInplaceEditList*>(grid->InplaceEditor()); }

    TTestGrid* grid = nullptr;
};

// --- Columns, titles, row numbers --------------------------------------------------------

TEST(DataGridTitles, FollowTheRuleForIdsAndCapitals) {
    const std::pair<const char*, const char*> cases[] = {
        {"idUso", " Uso"},
        {"Nome", " Nome"},
        {"CodiceFiscale", " Codice Fiscale"},
        {"IBAN", " IBAN"},
        {"numeroPersone", "numero Persone"},
        {"id", ""},
        {"idea", "ea"},       // "id" goes whatever follows it
        {"IdUso", " Id Uso"}, // only a lowercase "id" is dropped
    };
    // The lowercase id goes first, then a space is put before a capital that does not follow
    // another capital: idUso becomes Uso and then " Uso", while IBAN gets a single space in front.
    for (const auto& [name, title] : cases)
        EXPECT_EQ(TZorvanGrid::TitleOf(name).ToStd(), title) << name;
}

TEST_F(DataGrid, ShowsEveryFieldButTheHiddenOnesUnderTheirTitles) {
    Show();
    EXPECT_EQ(Titles(), " Interno| Condominio| Nome| Ordine| Quota| Importo| Data| Matricola");
    // Five records and the title row.
    EXPECT_EQ(grid->RowCount(), 6);
    EXPECT_EQ(Text(3, 1), "Rossi");
    EXPECT_EQ(Text(3, 5), "Gialli");
    EXPECT_EQ(Text(0, 0), "");

    // Blanks around the names and letter case do not matter.
    const char* const spellings[] = {"idInterno,Quota", "idInterno, Quota", " IDINTERNO , quota"};
    for (const char* hidden : spellings) {
        grid->SetHiddenColumns(hidden);
        // The setter alone changes nothing on screen, so the rebuild is asked for.
        grid->ShowData();
        EXPECT_EQ(Titles(), " Condominio| Nome| Ordine| Importo| Data| Matricola") << hidden;
        // With idInterno hidden, Nome moves from column 3 to column 2.
        EXPECT_EQ(Text(2, 1), "Rossi") << hidden;
    }
    // Every field hidden: one blank column.
    grid->SetHiddenColumns("idInterno,idCondominio,Nome,Ordine,Quota,Importo,Data,Matricola");
    grid->ShowData();
    // Column zero and the blank column.
    EXPECT_EQ(grid->ColCount(), 2);
    EXPECT_EQ(Text(1, 1), "");
}

TEST_F(DataGrid, SettingHiddenColumnsDoesNotRebuild) {
    Show();
    grid->SetHiddenColumns("Nome");
    // Still column zero and all eight fields, until the next rebuild.
    EXPECT_EQ(grid->ColCount(), 9);
    EXPECT_EQ(grid->GetHiddenColumns(), "Nome");
}

TEST_F(DataGrid, RowNumbersAndTheWidthOfColumnZero) {
    Show();
    EXPECT_EQ(Text(0, 1), "");
    grid->ShowRowNumber = true;
    EXPECT_EQ(Text(0, 1), "1");
    EXPECT_EQ(Text(0, 5), "5");
    // Six grid rows: the width of "7x".
    grid->Canvas()->SetFont(grid->Font());
    EXPECT_EQ(grid->ColWidths(0), grid->Canvas()->TextWidth("7x"));
}

TEST_F(DataGrid, UnboundOrDisconnectedShowsOneBlankCellAndRefusesMoves) {
    grid->ShowData();
    EXPECT_EQ(grid->ColCount(), 2);
    EXPECT_EQ(grid->RowCount(), 2);
    // Row 3 has to exist, so that the refusal below comes from the missing data and not from the
    // range.
    grid->SetRowCount(4);
    grid->SetRow(3);
    EXPECT_EQ(grid->Row(), 1);
    grid->Canvas()->SetFont(grid->Font());
    // The number measured is one more than the row count: four rows give 5x, as six give 7x above.
    EXPECT_EQ(grid->ColWidths(0), grid->Canvas()->TextWidth("5x"));
    grid->SetZorvanDataSource(source.get()); // data set not connected
    grid->SetRow(3);
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(Text(1, 0), "");
}

// --- Drawing --------------------------------------------------------------------------------

TEST_F(DataGrid, EvenRowsAreShadedButTheCurrentCell) {
    Show();
    // The current cell is put in an even row on purpose. Row 2 must then be shaded in columns 1
    // and 4 but not in column 2.
    grid->SetSelection({2, 2, 2, 2});
    const QImage image = Shot();
    const QColor shade = ToQColor(0xF6F6F6);
    auto ground = [&](int col, int row) {
        const TRect r = grid->CellRect(col, row);
        // Sampled close to the bottom edge, so that the text does not get in the way.
        return image.pixelColor((r.Left + r.Right) / 2, r.Bottom - 3);
    };
    for (int row : {2, 4}) {
        EXPECT_EQ(ground(1, row), shade) << row;
        EXPECT_EQ(ground(4, row), shade) << row;
    }
    for (int row : {1, 3, 5})
        EXPECT_NE(ground(1, row), shade) << row;
    EXPECT_NE(ground(2, 2), shade); // the current cell
}

TEST_F(DataGrid, LinkedFieldsAreItalicLeftTextsAndDatesLeftNumbersRight) {
    archive.SetLinkedFields("Interni", kLinked);
    Show("Matricola"); // all columns in view
    const QImage image = Shot();
    // The width of column 1 stands for every column in the checks below.
    const int width = grid->ColWidths(1);
    struct Case {
        const char* field;
        bool left, italic;
    } const cases[] = {
        {"idCondominio", true, true}, {"Nome", true, false},   {"Data", true, false},
        {"idInterno", false, false},  {"Quota", false, false}, {"Importo", false, false},
        {"Ordine", false, false},
    };
    for (const Case& c : cases) {
        const int col = GridCol(c.field);
        ASSERT_GE(col, 0) << c.field;
        const auto [first, last] = InkSpan(image, col, 3);
        ASSERT_GE(first, 0) << c.field;
        // With a width of 90, a text on the left has to start before 30 and one on the right has
        // to end after 60.
        if (c.left)
            EXPECT_LT(first, width / 3) << c.field;
        else
            EXPECT_GT(last, width * 2 / 3) << c.field;
        // Filled while the image was grabbed. For a cell that was never drawn, the lookup would
        // add an empty style and read as not italic.
        EXPECT_EQ(grid->styles[std::make_pair(col, 3)].Contains(fsItalic), c.italic) << c.field;
    }
    EXPECT_EQ(Text(GridCol("idCondominio"), 3), "Betulle");
}

// --- Editing -----------------------------------------------------------------------------------

TEST_F(DataGrid, TypingIntoTheBlankRowOfAnEmptyDataSetMakesTheFirstRow) {
    // The query that yields no rows has to be in place before Show connects.
    dataSet->SetSql(testsupport::kNoInterni);
    Show();
    ASSERT_EQ(dataSet->GetRowCount(), 0);
    // The title row and one blank row to type into.
    EXPECT_EQ(grid->RowCount(), 2);
    grid->SetCol(3);
    // This key both opens the editor and becomes its first letter; the other three go to the
    // editor itself and complete Zeta.
    SendKey(grid, 'Z', "Z", Qt::ShiftModifier);
    ASSERT_TRUE(grid->EditorMode());
    TypeText(grid->InplaceEditor(), "eta");
    // Four keystrokes make one row, not four.
    EXPECT_EQ(dataSet->GetRowCount(), 1);
    EXPECT_EQ(FieldText("Nome", 0), "Zeta");
}

TEST_F(DataGrid, APickWritesItsKeyAPartialTextNothingAndEscapeUndoes) {
    archive.SetLinkedFields("Interni", kLinked);
    Show();
    const int col = GridCol("idCondominio");
    EXPECT_EQ(grid->GetEditStyle(col, 1), esPickList);
    EXPECT_EQ(grid->GetEditStyle(GridCol("Nome"), 1), esSimple);
    grid->SetSelection({col, 3, col, 3}); // Verdi, in Betulle (2)
    grid->ShowEditor();
    ASSERT_NE(Editor(), nullptr);
    Editor()->DropDown();
    QListWidget* list = static_cast<QListWidget*>(Editor()->PickList()->Widget());
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text().toStdString(), "Aurora");
    // Aurora has the key 1, and closing the list with true accepts the pick and writes that key at
    // once.
    Editor()->PickList()->SetItemIndex(0);
    Editor()->CloseUp(true);
    EXPECT_EQ(FieldText("idCondominio", 2), "1");

    // Typed: the parts name nothing and write nothing; the whole name writes.
    Editor()->SetText("Bet");
    EXPECT_EQ(FieldText("idCondominio", 2), "1");
    Editor()->SetText("");
    EXPECT_EQ(FieldText("idCondominio", 2), "1");
    Editor()->SetText("Betulle");
    EXPECT_EQ(FieldText("idCondominio", 2), "2");
    // Closing and reopening makes Betulle the opening text that Escape has to bring back.
    grid->HideEditor();

    // Escape gives the opening text back, and with it the opening key.
    grid->ShowEditor();
    Editor()->SetText("Aurora");
    EXPECT_EQ(FieldText("idCondominio", 2), "1");
    SendKey(grid->InplaceEditor(), Qt::Key_Escape, "\x1B");
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(FieldText("idCondominio", 2), "2");
    // None of the writes above may append a row.
    EXPECT_EQ(dataSet->GetRowCount(), 5);
}

TEST_F(DataGrid, PlainFieldsAreWrittenAtEachKeystrokeAndEscapeUndoesThem) {
    Show();
    grid->SetSelection({3, 2, 3, 2});
    grid->ShowEditor();
    // Unlike a linked column, a plain one takes a partial text: Bia is in the record while the
    // editor is still open.
    grid->InplaceEditor()->SetText("Bia");
    EXPECT_EQ(FieldText("Nome", 1), "Bia");
    SendKey(grid->InplaceEditor(), Qt::Key_Escape, "\x1B");
    EXPECT_EQ(FieldText("Nome", 1), "Bianchi");
}

// --- Notifications -----------------------------------------------------------------------------

TEST_F(DataGrid, ARowAppendedByTheDataSetGrowsTheGridByOneAndFurtherRowsAreIgnored) {
    Show();
    ASSERT_EQ(grid->RowCount(), 6);
    // The new record has index 5, which is grid row 6, the last of seven.
    EXPECT_EQ(dataSet->NewDataRow(true, false), 5);
    EXPECT_EQ(grid->RowCount(), 7);
    EXPECT_EQ(grid->Row(), 6);
    EXPECT_EQ(grid->Col(), 1);

    // Two rows on while the grid does not listen: the second is beyond it.
    EXPECT_TRUE(grid->EnableUpdates(false));
    dataSet->NewDataRow(true, false);
    dataSet->NewDataRow(true, false);
    EXPECT_FALSE(grid->EnableUpdates(true));
    // The two unheard records have the indexes 6 and 7. Index 7 needs nine grid rows, but the grid
    // has seven and grows by one at most, so it stays as it is. NotifyMe still answers true,
    // unlike with updates off.
    const clsNotifyMessage moved(dataSet.get(), nmCursorChanged, dataSet->GetSqlId(), 7);
    EXPECT_TRUE(grid->NotifyMe(&moved));
    EXPECT_EQ(grid->RowCount(), 7);
    EXPECT_EQ(grid->Row(), 6);
}

TEST_F(DataGrid, WithUpdatesOffEveryKindIsIgnoredEvenConnectAndReload) {
    Show();
    EXPECT_TRUE(grid->EnableUpdates(false));
    EXPECT_FALSE(grid->EnableUpdates(false));
    grid->SetHiddenColumns("Nome");
    dataSet->SetConnected(false);
    dataSet->SetConnected(true); // kind 2
    dataSet->Reload(true);       // kinds 1, 2, 4
    // Neither the new hidden list nor the reload was taken up, so all nine columns remain.
    EXPECT_EQ(grid->ColCount(), 9);
    for (enmNotifyMessage kind : {nmConnected, nmReloaded, nmCursorChanged}) {
        const clsNotifyMessage m(dataSet.get(), kind, 0, 0);
        EXPECT_FALSE(grid->NotifyMe(&m)) << kind;
    }
    EXPECT_FALSE(grid->EnableUpdates(true));
    dataSet->Reload(true);
    // The reload is heard this time and applies the waiting hidden list: nine columns less Nome.
    EXPECT_EQ(grid->ColCount(), 8);
}

TEST_F(DataGrid, MovingTheGridMovesTheDataSetAndBack) {
    Show();
    grid->SetRow(4);
    // The title row makes the difference of one, in both directions.
    EXPECT_EQ(dataSet->GetCurrentRow(), 3);
    dataSet->SetCurrentRow(1);
    EXPECT_EQ(grid->Row(), 2);
}

TEST_F(DataGrid, ADestroyedSourceIsForgotten) {
    Show();
    // The source goes while the grid is still bound to it; the grid must drop its pointer and show
    // a blank cell.
    source.reset();
    EXPECT_EQ(grid->GetZorvanDataSource(), nullptr);
    EXPECT_EQ(Text(3, 1), "");
}

} // namespace
