/*
 * Drives a data-bound grid on a shown form by method calls, mouse, menu commands and typed keys,
 * then checks the grid and the data set behind it, since an edit must land in the second and show
 * in the first. Two fixtures build the grid between BeginLoading and EndLoading and bind it to the
 * base fixture's source. Cells can be focused or measured once the set is connected and the grid
 * painted, so helpers do both before a test goes on. The later tests follow a typed or pasted text
 * until it is stored, refused with a warning or read back from a saved file.
 */
#include "components/controls/Zorvgridtcp.h"

#include "components/controls/Zorvarrayindex.h"
#include "components/controls/Zorvedittcp.h"
#include "components/controls/Zorvmemo.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/gui/Clipbrd.h"
#include "platform/vcl/gui/Menus.h"
#include "tests/support/Campi.h"
#include "tests/support/Input.h"
#include "tests/support/Letture.h"
#include "tests/support/Recorder.h"
#include "tests/support/Shots.h"
#include "tests/support/Shownform.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using quilbase::clsCInts;
using quilbase::clsStrings;
using testsupport::kLettureRows;
using testsupport::kTariffa;
using testsupport::kTypedCases;
using testsupport::kValori;
using testsupport::kVociRows;
using testsupport::TypedCase;

namespace {

// The grid with its mouse and menu within a test's reach.
class TShownGrid : public TZorvGridTcp {
public:
    using TZorvGridTcp::MakePopupMenu;
    using TZorvGridTcp::MouseDown;
    using TZorvGridTcp::MouseMove;
    using TZorvGridTcp::TZorvGridTcp;
};

// A grid "Griglia" on "Fonte", built as a form builds it (its properties set
// between BeginLoading and EndLoading), editing on, on a shown form.
class ZorvGridTcp : public testsupport::LettureTest {
protected:
    // The base must run first, because it makes the source bound here. The name and the source are
    // set before EndLoading, which hands them on to the index buttons. The data set is not
    // connected yet: a test does that through Show or ConnectAt.
    void SetUp() override {
        LettureTest::SetUp();
        grid = new TShownGrid(&owner);
        owner.BeginLoading();
        grid->SetName("Griglia");
        grid->SetZorvanDataSource(source.get());
        grid->SetOptions(grid->GetOptions() + TZorvGridOptions{mgEditing});
        owner.EndLoading();
        shown.Place(grid, 0, 0, 560, 300);
    }

    // Runs before any destructor, so the grid goes while the form, the source and the data set
    // still stand.
    void TearDown() override { owner.DestroyComponents(); }

    // Paints, which measures the rows.
    QImage Shot() {
        // Pending layout and resize events are handled first, so the grab paints the grid at its
        // final size.
        QCoreApplication::processEvents();
        return grid->Widget()->grab().toImage();
    }

    // The hidden list is set before the connection, so the first fill already leaves those columns
    // out. A failed ASSERT returns from this helper alone; the calling test goes on.
    void Show(const char* hidden) {
        grid->HiddenColumns = hidden;
        ConnectAt(0);
        ASSERT_TRUE(grid->GetConnected());
        Shot();
    }

    // Indexed by grid column, so with hidden fields a position here is not the field's number in
    // the data set.
    std::vector<std::string> Headers() {
        std::vector<std::string> out;
        for (int c = 0; c < grid->GetColCount(); ++c)
            out.push_back(grid->GetColHeader(c).ToStd());
        return out;
    }

    // The editor's frame at the cell: its rectangle, 2 pixels narrower.
    TRect Frame(int col, int row) {
        // Only the right edge moves: the editor keeps the cell's left, top and height. A cell that
        // cannot be measured fails the test without stopping it.
        TRect cell;
        EXPECT_TRUE(grid->GetCellRect(cell, col, row));
        cell.Right -= 2;
        return cell;
    }

    // Declared before owner, hence destroyed after it: components placed on the form are gone
    // before the form is.
    testsupport::ShownForm shown;
    TComponent owner{nullptr};
    // Owned by owner, which frees it.
    TShownGrid* grid = nullptr;
};

} // namespace

// --- Filling --------------------------------------------------------------------------------

TEST_F(ZorvGridTcp, HiddenColumnsDropTheirFieldsAndTheRestKeepTheDataSetsOrder) {
    using Names = std::vector<std::string>;
    // sourceCols holds, for each grid column, the data set's column it shows. With Nome (1) and
    // Note (4) hidden, what is left is 0, 2, 3, so grid column 1 reads field 2, Valori.
    struct Case {
        const char* hidden;
        Names headers;
        std::vector<int> sourceCols;
    } cases[] = {
        {"Nome, Note", {"idLettura", "Valori", "idTariffa"}, {0, 2, 3}},
        {" nome ,NOTE", {"idLettura", "Valori", "idTariffa"}, {0, 2, 3}},
        {"Sconosciuto", {"idLettura", "Nome", "Valori", "idTariffa", "Note"}, {0, 1, 2, 3, 4}},
        {"", {"idLettura", "Nome", "Valori", "idTariffa", "Note"}, {0, 1, 2, 3, 4}},
    };
    // One connection serves all the cases; each then changes the list and reloads, which shows
    // that a list set later takes effect too.
    ConnectAt(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hidden);
        grid->HiddenColumns = c.hidden;
        EXPECT_TRUE(grid->Reload(true));
        EXPECT_TRUE(grid->GetConnected());
        EXPECT_EQ(Headers(), c.headers);
        EXPECT_EQ(grid->GetRowCount(), kLettureRows);
        std::vector<int> sourceCols;
        for (int col = 0; col < grid->GetColCount(); ++col)
            sourceCols.push_back(grid->GetSourceCol(col));
        EXPECT_EQ(sourceCols, c.sourceCols);
        // The column count is one past the last index, so it and -1 name no column and both answer
        // -1.
        EXPECT_EQ(grid->GetSourceCol(grid->GetColCount()), -1);
        EXPECT_EQ(grid->GetSourceCol(-1), -1);
        // The last column shifts most when fields are dropped: in the first two cases it is grid
        // column 2 over field 3, in the others column 4 over field 4. Its text must come from the
        // field, not from the grid's own number.
        const int last = grid->GetColCount() - 1;
        EXPECT_EQ(grid->GetCellText(last, 4).ToStd(), Field(grid->GetSourceCol(last), 4));
    }
    // Letter case and blanks aside, cells read the shown field.
    EXPECT_EQ(grid->GetCellText(2, 4).ToStd(), "v 4.0");
    // The last case hides nothing, so grid column 2 is Valori, which holds an array, and column 1
    // is Nome, which does not.
    EXPECT_TRUE(grid->IsArray(2));
    EXPECT_FALSE(grid->IsArray(1));
}

TEST_F(ZorvGridTcp, AReloadWithoutAConnectedSourceLeavesItEmptyAndDisconnected) {
    Show("");
    ASSERT_EQ(grid->GetColCount(), 5);
    // Five columns are showing at this point, so the zeros below prove that the failed reload
    // emptied the grid and did not just leave it unfilled.
    dataSet->SetConnected(false);
    EXPECT_FALSE(grid->Reload(true));
    EXPECT_EQ(grid->GetColCount(), 0);
    EXPECT_EQ(grid->GetRowCount(), 0);
    EXPECT_FALSE(grid->GetConnected());
    // With no cells left, reading one gives an empty text and an array test gives false, even for
    // column 2, which was the array column a moment ago.
    EXPECT_EQ(grid->GetCellText(0, 0).ToStd(), "");
    EXPECT_FALSE(grid->IsArray(2));

    // No owner, source or form: each operation must give up with false or 0 instead of reaching
    // for a data set.
    TShownGrid unbound(nullptr);
    EXPECT_FALSE(unbound.Reload(true));
    EXPECT_EQ(unbound.GetColCount(), 0);
    EXPECT_EQ(unbound.GetRowCount(), 0);
    EXPECT_FALSE(unbound.AddRows(1));
    EXPECT_EQ(unbound.DeleteRow(0), 0);
    EXPECT_EQ(unbound.DuplicateRow(0), 0);
    clsStrings lines;
    EXPECT_FALSE(unbound.SaveToList(lines, clsCInts(), {.trim = true, .header = true}));
}

TEST_F(ZorvGridTcp, TheSourceGoingClearsTheLink) {
    Show("");
    // Destroys the source while the grid still points at it. The data set lives on, but the grid
    // reached it through that source, so both getters must answer null and the reload must fail.
    source.reset();
    EXPECT_EQ(grid->GetZorvanDataSource(), nullptr);
    EXPECT_EQ(grid->GetZorvanDataSet(), nullptr);
    EXPECT_FALSE(grid->GetConnected());
    EXPECT_FALSE(grid->Reload(true));
}

// --- Cursor ---------------------------------------------------------------------------------

TEST_F(ZorvGridTcp, AMoveToAnotherRowMovesTheDataSetAMoveWithinTheRowDoesNot) {
    Show("");
    // This first move happens before the watcher is linked, so its notices are not counted and the
    // next move starts from a known row.
    grid->SetRow(3);
    EXPECT_EQ(dataSet->GetCurrentRow(), 3);
    testsupport::Recorder watcher("Osservatore");
    watcher.LinkTo(dataSet.get(), dataSet->GetNotify());
    grid->SetRow(7);
    EXPECT_EQ(dataSet->GetCurrentRow(), 7);
    EXPECT_EQ(watcher.seen.size(), 2u); // 32 and 64
    // Cleared so that the column move is judged alone: it stays on row 7 and must send no notice
    // at all.
    watcher.seen.clear();
    grid->SetCol(3);
    EXPECT_EQ(grid->GetCol(), 3);
    EXPECT_EQ(dataSet->GetCurrentRow(), 7);
    EXPECT_TRUE(watcher.seen.empty());
    // The other way: the data set's cursor moves the grid.
    dataSet->SetCurrentRow(5);
    EXPECT_EQ(grid->GetRow(), 5);
    // The watcher is a local and goes before the fixture's data set, so the link is ended while
    // both still stand.
    watcher.LinkTo(nullptr, nullptr);
}

TEST_F(ZorvGridTcp, AReloadLeavesTheDataSetsCursorWhereItWas) {
    Show("");
    // Row 4 differs from row 0, where the set was connected, so a reload that put the cursor back
    // at the start would show up here.
    dataSet->SetCurrentRow(4);
    ASSERT_EQ(grid->GetRow(), 4);
    EXPECT_TRUE(grid->Reload(true));
    EXPECT_EQ(dataSet->GetCurrentRow(), 4);
    EXPECT_EQ(grid->GetRow(), 4);
}

// --- Columns --------------------------------------------------------------------------------

TEST_F(ZorvGridTcp, AWidthDraggedTo80IsStoredAndComesBackAfterAReload) {
    Show("Nome");
    // Half a row's height is a y inside the header, where a press and a drag change the width of a
    // column.
    const int header = grid->GetRowHeight() / 2;
    const int width = grid->ColWidths().ValueAt(1);
    // The middle of grid column 1: past the fixed column, past column 0, then half its own width.
    // The pointer then travels by 80 less the present width, so a column of 64 is dragged 16 to
    // the right and one of 100 is dragged 20 to the left; both end at 80.
    const int x = grid->GetFixedColWidth() + grid->ColWidths().ValueAt(0) + width / 2;
    grid->MouseDown(mbLeft, TShiftState{}, x, header);
    grid->MouseMove(TShiftState{ssLeft}, x + 80 - width, header);
    EXPECT_EQ(grid->ColWidths().ValueAt(1), 80);
    // Stored under the field's number in the data set, not the grid's: with Nome hidden, grid
    // column 1 is Valori. The reload then fetches the width from there.
    EXPECT_EQ(dataSet->GetColWidth(kValori), 80);
    EXPECT_TRUE(grid->Reload(true));
    EXPECT_EQ(grid->ColWidths().ValueAt(1), 80);
    // A refused change stores nothing.
    EXPECT_FALSE(grid->ChangeColWidth(1, -200));
    // With one of the five fields hidden, the columns run from 0 to 3, so 9 names none; the -200
    // above could leave no width over zero. Both answer false and the stored 80 stands.
    EXPECT_FALSE(grid->ChangeColWidth(9, 10));
    EXPECT_EQ(dataSet->GetColWidth(kValori), 80);
}

TEST_F(ZorvGridTcp, ExchangingAndMovingColumnsReordersTheDataSetsFields) {
    Show("");
    // The exchange is made in the data set, whose fields 0 and 1 trade places, and the grid's
    // headers follow it while it stays connected.
    grid->ExchangeColumns(0, 1);
    EXPECT_EQ(dataSet->GetFieldName(0).ToStd(), "Nome");
    EXPECT_EQ(dataSet->GetFieldName(1).ToStd(), "idLettura");
    EXPECT_EQ(Headers(),
              (std::vector<std::string>{"Nome", "idLettura", "Valori", "idTariffa", "Note"}));
    EXPECT_TRUE(grid->GetConnected());
    // Takes the last column to the front. The whole order is then compared with the data set's own
    // names, so the two may not drift apart in any column.
    grid->MoveColumn(4, 0);
    clsStrings names;
    dataSet->GetFieldNames(names);
    for (int c = 0; c < grid->GetColCount(); ++c)
        EXPECT_EQ(grid->GetColHeader(c).ToStd(), names.ValueAt(c).ToStd());
    EXPECT_EQ(grid->GetColHeader(0).ToStd(), "Note");
}

// --- Rows and text --------------------------------------------------------------------------

TEST_F(ZorvGridTcp, RowsAreAddedDuplicatedAndDeletedInTheDataSet) {
    Show("");
    EXPECT_TRUE(grid->AddRows(2));
    EXPECT_EQ(dataSet->GetRowCount(), kLettureRows + 2);
    // DuplicateRow and DeleteRow answer how many rows they made or removed, while AddRows answers
    // whether it worked. After two rows added and one duplicated the set holds three more than at
    // the start; the deletion takes one back.
    EXPECT_EQ(grid->DuplicateRow(3), 1);
    EXPECT_EQ(dataSet->GetRowCount(), kLettureRows + 3);
    EXPECT_EQ(grid->DeleteRow(0), 1);
    // Reloaded before the counts are compared, so the grid's count is that of a fresh fill.
    EXPECT_TRUE(grid->Reload(true));
    EXPECT_EQ(grid->GetRowCount(), dataSet->GetRowCount());
}

TEST_F(ZorvGridTcp, TheCopyCommandCopiesTheDataSetsLines) {
    Show("Nome, Note");
    // Lists every row by its index, each with the value 1, so the data set writes all of them for
    // the comparison.
    clsCInts rows;
    for (int r = 0; r < kLettureRows; ++r)
        rows.AddValue(r, 1);
    clsStrings expected;
    ASSERT_TRUE(
        dataSet->SaveToList(expected, {.trim = true, .listedOnly = true, .header = true}, rows));
    // A text that differs from the expected one, so a copy command that did nothing could not
    // pass.
    Clipboard()->SetAsText("prima");
    // Answers Yes to each box while it is in scope; otherwise the command's question would wait
    // for a user.
    const TModalHookScope yes([](TModalRequest&) { return IDYES; });
    grid->MakePopupMenu();
    grid->GetPopupMenu()->Items()->Items(0)->Click();
    const std::string copied = Clipboard()->AsText().Str();
    EXPECT_EQ(copied, expected.Join("\r\n").ToStd());
    // Every field, the hidden ones too, with the names first.
    EXPECT_EQ(copied.rfind("\"idLettura\"", 0), 0u);
    // Note is hidden in the grid, so its text in the copy proves that the lines come from the data
    // set and not from the shown cells.
    EXPECT_NE(copied.find("nota 9"), std::string::npos);
}

TEST_F(ZorvGridTcp, SavingSelectedRowsWritesTheDataSetsTextOfThoseRows) {
    Show("Note");
    grid->SelectRow(2);
    grid->SelectRow(5);
    const std::string path = dir.File("righe.txt");
    // Answers 1 with two rows selected: it reports that the save worked, not how many rows were
    // written.
    EXPECT_EQ(grid->SaveSelectedRows(path.c_str(), {.trim = true, .header = true}), 1);
    clsCInts rows;
    rows.AddValue(2, 1);
    rows.AddValue(5, 1);
    const std::string expected = dir.File("attese.txt");
    // The data set writes the same two rows into a second file, and the files are compared whole,
    // so the grid may add or drop nothing of its own.
    ASSERT_TRUE(dataSet->SaveToTxt(expected.c_str(),
                                   {.trim = true, .listedOnly = true, .header = true}, rows));
    EXPECT_EQ(testsupport::ReadWholeFile(path), testsupport::ReadWholeFile(expected));
    // Two empty files would be equal too; this asks for a text of row 5, from a column the grid
    // hides.
    EXPECT_NE(testsupport::ReadWholeFile(path).find("nota 5"), std::string::npos);
}

// A paste from the menu is checked whole by the rules the data set keeps
// (a linked key names a row of its lookup, a new row holds what it must)
// before a cell is written or a row made: refused anywhere, it leaves every
// row as it was and says so once. Before, the lines above a tariff of no row
// stayed written, and so did the rows made for lines past the last row.
TEST_F(ZorvGridTcp, APasteTheDataSetWouldRefuseAnywhereLeavesEveryRowAsItWas) {
    Show("");
    // Ties idTariffa to the lookup's keys, so a number such as 5, which names no row there, must
    // be refused although the field itself could hold it.
    dataSet->SetLinkedFields("idTariffa=Tariffe.idTariffa:Nome");
    std::vector<std::string> boxes;
    // Keeps the text of each box in the order shown and answers by its buttons: Yes where it asks
    // yes or no, OK for a plain warning. The order matters below, where the third box is the
    // refusal.
    const TModalHookScope answers([&](TModalRequest& r) {
        boxes.push_back(r.Text.Str());
        return (r.Flags & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
    });
    // The whole data set as one text, taken before and after a paste: a changed cell or an added
    // row alters it.
    const auto rows = [&] {
        clsStrings lines;
        EXPECT_TRUE(dataSet->SaveToList(lines, {}));
        return lines.Join("\n").ToStd();
    };
    grid->MakePopupMenu();
    TMenuItem* paste = grid->GetPopupMenu()->Items()->Items(1);
    const struct {
        const char* what;
        int row; // from the column idTariffa
        const char* text;
        const char* refusal; // how the one warning begins; nullptr: pasted
        bool nameRequired = false; // from this case on
    } cases[] = {
        {"a tariff of no row below a changed line", 0, "9\tprima\r\n5\tseconda",
         "Non ho incollato nulla (riga 2 del testo). Il campo \"idTariffa\" non ha un valore di "
         "chiave \"5\"."},
        {"a tariff of no row past the last row", 8, "\r\n\r\n5",
         "Non ho incollato nulla (riga 3 del testo). Il campo \"idTariffa\" non ha un valore di "
         "chiave \"5\"."},
        {"a piece its field does not hold", 1, "9\r\n7x",
         "Non ho incollato nulla (riga 2 del testo). Il campo \"idTariffa\" non accetta "
         "\"7x\": vi si scrive una voce del suo elenco"},
        {"a new row without the name it must hold", 9, "7\r\n12\tnuova",
         "Non ho incollato nulla (riga 2 del testo). Il campo \"Nome\" non pu\xF2 restare vuoto: "
         "scrivi un valore.",
         true},
        {"tariffs the lookup holds", 1, "7\tuno\r\n12", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Nothing lifts this again, so the last case runs under it too; that case pastes over rows
        // 1 and 2, which exist already, and makes no new row.
        if (c.nameRequired) dataSet->SetFieldRequired("Nome");
        const std::string before = rows();
        boxes.clear();
        // The paste starts from the grid's current cell, so the cursor is put there before the
        // command is clicked.
        ASSERT_TRUE(grid->SetColRow(kTariffa, c.row, false));
        Clipboard()->SetAsText(c.text);
        paste->Click();
        // The two questions first.
        ASSERT_GE(boxes.size(), 2u);
        // A case without a refusal must show the two questions and no third box, and must change
        // the text of the rows.
        if (!c.refusal) {
            EXPECT_EQ(boxes.size(), 2u);
            EXPECT_NE(rows(), before);
            continue;
        }
        // One warning, which begins with the refusal (a type's own range follows).
        ASSERT_EQ(boxes.size(), 3u);
        EXPECT_EQ(boxes[2].rfind(c.refusal, 0), 0u) << boxes[2];
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(dataSet->GetRowCount(), kLettureRows);
        EXPECT_EQ(grid->GetRowCount(), kLettureRows);
    }
    // Checks the one paste that went through: "7\tuno" filled idTariffa and Note of row 1, and the
    // 12 on the second line went to row 2.
    EXPECT_EQ(Field(kTariffa, 1), "7");
    EXPECT_EQ(Field(4, 1), "uno");
    EXPECT_EQ(Field(kTariffa, 2), "12");
}

TEST_F(ZorvGridTcp, TheEditorWritesAChangedCellIntoTheDataSet) {
    Show("");
    ASSERT_TRUE(grid->SetCellFocus(4, 6));
    ASSERT_TRUE(grid->EditorVisible());
    EXPECT_EQ(grid->Editor()->Text(), "nota 6");
    grid->Editor()->SetText("nuova");
    // Leaving the row is what stores the text. The write must come before the cursor moves, or
    // "nuova" would land in row 2 instead of row 6.
    grid->SetRow(2);
    EXPECT_EQ(Field(4, 6), "nuova");
    EXPECT_EQ(dataSet->GetCurrentRow(), 2);
    // A cell written from code goes straight to the field.
    grid->SetCellText(1, 8, "Otto");
    EXPECT_EQ(Field(1, 8), "Otto");
}

// --- The editor and the index buttons -------------------------------------------------------

TEST_F(ZorvGridTcp, OnTheArrayColumnTheButtonsSitAtTheEditorsRightEnd) {
    Show("Nome"); // Valori is the grid's column 1
    TZorvArrayIndex* index = grid->ArrayIndex();
    ASSERT_NE(index, nullptr);
    ASSERT_TRUE(grid->SetCellFocus(1, 2));
    const TRect frame = Frame(1, 2);
    EXPECT_TRUE(index->Visible());
    EXPECT_EQ(index->GetColumn(), kValori);
    EXPECT_EQ(index->Parent(), grid);
    // The buttons take the right end of the frame at its full height and the editor stops where
    // they begin. With a right edge at 200 and buttons 60 wide, they run from 140 to 200 and the
    // editor ends at 140.
    EXPECT_EQ(index->BoundsRect(),
              TRect(frame.Right - index->Width(), frame.Top, frame.Right, frame.Bottom));
    TZorvMemo* editor = grid->Editor();
    EXPECT_EQ(editor->Left() + editor->Width(), index->Left());
    EXPECT_EQ(editor->Top(), frame.Top);
    EXPECT_EQ(editor->Text(), "v 2.0");

    // ">" shows the next element in the editor and the cell.
    index->Button(2)->Click();
    EXPECT_EQ(dataSet->GetFieldArrayIndex(kValori), 1);
    EXPECT_EQ(editor->Text(), "v 2.1");
    EXPECT_EQ(grid->GetCellText(1, 2).ToStd(), "v 2.1");

    // Another column: no buttons, the editor whole again.
    ASSERT_TRUE(grid->SetCellFocus(2, 2));
    EXPECT_FALSE(index->Visible());
    const TRect other = Frame(2, 2);
    EXPECT_EQ(editor->Left() + editor->Width(), other.Right);
    // Back on the array column without the editor: no buttons either.
    grid->SetCol(1);
    EXPECT_FALSE(grid->EditorVisible());
    EXPECT_FALSE(index->Visible());
}

TEST_F(ZorvGridTcp, AMaximizedEditorLiesBelowTheHeaderAndTakesReturnsTabsAndWraps) {
    Show("");
    ASSERT_TRUE(grid->SetCellFocus(4, 1));
    // Measured before maximizing. The header is as high as this row, so the height also gives the
    // top of the enlarged editor.
    const int h = Frame(4, 1).Height();
    grid->SetMaximizeEditor(true);
    TZorvMemo* editor = grid->Editor();
    EXPECT_EQ(editor->Top(), h);
    // Fills what the header leaves, one pixel short of the bottom: a grid height of 300 and a
    // header of 20 give 279.
    EXPECT_EQ(editor->Height(), grid->GetGridHeight() - h - 1);
    EXPECT_TRUE(editor->WantReturns());
    EXPECT_TRUE(editor->WantTabs());
    EXPECT_TRUE(editor->WordWrap());
    grid->SetMaximizeEditor(false);
    // Back in its cell the editor gives Return and Tab up again, so that they can serve to leave
    // the cell.
    EXPECT_FALSE(editor->WantReturns());
    EXPECT_FALSE(editor->WantTabs());
    EXPECT_FALSE(editor->WordWrap());
}

// --- The child ------------------------------------------------------------------------------

TEST_F(ZorvGridTcp, LoadedNamesTheChildAfterTheGridAndBindsIt) {
    TZorvArrayIndex* index = grid->ArrayIndex();
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->Name(), "Griglia_ArrayIndex");
    EXPECT_EQ(index->GetZorvanDataSource(), source.get());
    // The child is a client of the source in its own right, listed under the name it took from the
    // grid.
    EXPECT_TRUE(HasClient(source->GetNotify(), "Griglia_ArrayIndex"));
    // SetUp adds mgEditing alone, so this option comes from the grid itself.
    EXPECT_TRUE(grid->GetOptions().Contains(mgCanSelectRow));

    // Built in code without EndLoading: the child stays unnamed and unbound.
    auto* plain = new TShownGrid(&owner);
    plain->SetName("Nuda");
    plain->SetZorvanDataSource(source.get());
    EXPECT_EQ(plain->ArrayIndex()->Name(), "");
    EXPECT_EQ(plain->ArrayIndex()->GetZorvanDataSource(), nullptr);
}

// --- Picture --------------------------------------------------------------------------------

TEST_F(ZorvGridTcp, Picture) {
    auto* edit = new TZorvEditTcp(&owner);
    owner.BeginLoading();
    edit->SetName("Valori");
    edit->SetZorvanDataSource(source.get());
    edit->FieldName = "Valori";
    owner.EndLoading();
    shown.Place(edit, 10, 320, 300, 28);
    grid->SetBounds(0, 0, 560, 300);
    Show("Note");
    // The width is set in the data set, not in the grid, so the reload after it is what brings it
    // on screen.
    dataSet->SetColWidth(kValori, 140);
    ASSERT_TRUE(grid->Reload(true));
    grid->SetRow(3);
    // With Note hidden, nothing before Valori is dropped, so it keeps column 2 here. The buttons
    // show up with the editor, and the click then moves to the next element.
    ASSERT_TRUE(grid->SetCellFocus(2, 3));
    grid->ArrayIndex()->Button(2)->Click();
    // The edit stands on the same field of the same data set and is reloaded after the click,
    // before the picture is taken.
    edit->Reload(true);
    ASSERT_TRUE(edit->SetEditor(true, false));
    QCoreApplication::processEvents();
    // Grabs the whole form, grid and edit together. The test asks that the picture exists and is
    // saved; it does not compare its pixels.
    const QImage image = shown.form.Widget()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(QString::fromStdString(testsupport::ShotPath("bound-grid.png"))));
}

// --- Typed text and keys --------------------------------------------------------------------

namespace {

// A grid "Griglia" on "Fonte" over Campi, editing on, on a shown form, the
// data set connected on row 0.
class GridTyping : public testsupport::CampiTest {
protected:
    void SetUp() override {
        CampiTest::SetUp();
        grid = MakeGrid("Griglia", source.get());
        ConnectAt(0);
        ASSERT_TRUE(grid->GetConnected());
    }

    void TearDown() override { owner.DestroyComponents(); }

    // Builds a grid in one loading pass, so its index buttons are named and bound as well. The
    // name and source are parameters because the key test needs a second grid over another data
    // set.
    TShownGrid* MakeGrid(const char* name, TZorvanDataSource* on) {
        auto* made = new TShownGrid(&owner);
        owner.BeginLoading();
        made->SetName(name);
        made->SetZorvanDataSource(on);
        made->SetOptions(made->GetOptions() + TZorvGridOptions{mgEditing});
        owner.EndLoading();
        shown.Place(made, 0, 0, 600, 400);
        return made;
    }

    // The shown column of a field; paints first, which measures the rows.
    int Column(const char* field) {
        // A field that is not shown fails the test but still returns column 0, so the calls that
        // follow have a cell to work on.
        QCoreApplication::processEvents();
        grid->Widget()->grab();
        for (int c = 0; c < grid->GetColCount(); ++c)
            if (grid->GetColHeader(c).ToStd() == field) return c;
        ADD_FAILURE() << "no column " << field;
        return 0;
    }

    // Opens the editor on the cell and types text over what it shows.
    void TypeInto(int col, int row, const char* typed) {
        // The text is cleared by code, then typed key by key, so whatever the editor does with a
        // user's keys applies to it.
        ASSERT_TRUE(grid->SetCellFocus(col, row));
        grid->Editor()->SetText("");
        vcltest::TypeText(grid->Editor(), typed);
    }

    // Sends a key that carries no text. Return is sent directly elsewhere, because it must bring
    // its "\r".
    void Key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        vcltest::SendKey(grid->Editor(), qtKey, QString(), modifiers);
    }

    testsupport::ShownForm shown;
    TComponent owner{nullptr};
    TShownGrid* grid = nullptr;
};

} // namespace

TEST_F(GridTyping, EachTypedTextIsStoredAsTypedOrRefusedWhereItEnters) {
    // Taken before any typing, to be set against what the cases leave behind.
    const testsupport::SavedArchive before(Path());
    // Case n works on row n, so no case finds a value that another one wrote.
    for (int row = 0; row < static_cast<int>(std::size(kTypedCases)); ++row) {
        const TypedCase& c = kTypedCases[row];
        SCOPED_TRACE(std::string(c.field) + " <- \"" + c.typed + "\"");
        const int col = Column(c.field);
        const std::string stored = Field(c.field, row);
        TypeInto(col, row, c.typed);
        Key(Qt::Key_Down);
        // A case with a stored text is one that must be accepted: Down writes it, raises no
        // warning and goes to the next row.
        if (c.stored) {
            EXPECT_TRUE(TakeWarnings().empty());
            EXPECT_EQ(grid->GetRow(), row + 1);
            EXPECT_EQ(Field(c.field, row), c.stored);
            continue;
        }
        ExpectOneWarning(c.field, c.warned);
        // The editor keeps the text on its cell; the field keeps its value.
        EXPECT_EQ(grid->GetRow(), row);
        EXPECT_EQ(dataSet->GetCurrentRow(), row);
        EXPECT_TRUE(grid->EditorVisible());
        EXPECT_EQ(grid->Editor()->Text().Str(), testsupport::Shown(c.typed).Str());
        EXPECT_EQ(Field(c.field, row), stored);
        // Escape brings the stored value back; leaving then writes nothing.
        Key(Qt::Key_Escape);
        EXPECT_EQ(grid->Editor()->Text().Str(), testsupport::ShownValue(*dataSet, c.field, stored));
        EXPECT_FALSE(grid->GetMaximizeEditor());
        Key(Qt::Key_Down);
        EXPECT_TRUE(TakeWarnings().empty());
        EXPECT_EQ(grid->GetRow(), row + 1);
        EXPECT_EQ(Field(c.field, row), stored);
    }
    ExpectCasesSaved(before);
}

TEST_F(GridTyping, ARefusedTextStopsEveryWayOutOfTheCellWithOneWarningEach) {
    const int col = Column("Intero");
    // Each way out, from row 3 of a grid whose editor holds a refused text.
    const struct {
        // Each way runs after the text is typed, so it meets the editor already changed. Typing
        // leaves the caret at the end, where Right leaves the cell; Left does so at position 0,
        // hence the caret move in that entry.
        const char* name;
        std::function<void()> leave;
    } ways[] = {
        {"Enter", [&] { vcltest::SendKey(grid->Editor(), Qt::Key_Return, "\r"); }},
        {"Right at the end", [&] { Key(Qt::Key_Right); }},
        {"Left at 0",
         [&] {
             grid->Editor()->SetSelStart(0);
             Key(Qt::Key_Left);
         }},
        {"Page Down", [&] { Key(Qt::Key_PageDown); }},
        {"Alt+Insert", [&] { Key(Qt::Key_Insert, Qt::AltModifier); }},
        {"a click on another row", [&] { grid->SetRow(6); }},
        {"the scroll bar", [&] { grid->SetFirstRow(2); }},
        {"Escape (the maximized editor)", [&] { Key(Qt::Key_Escape); }},
        {"leaving the editor", [&] { shown.other.SetFocus(); }},
    };
    // Kept for Alt+Insert, which must not add its row while the text is refused.
    const int rows = dataSet->GetRowCount();
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        TypeInto(col, 3, "3.7");
        way.leave();
        ExpectOneWarning("Intero", "3.7");
        EXPECT_EQ(grid->GetCol(), col);
        EXPECT_EQ(grid->GetRow(), 3);
        // The scroll bar way asks for row 2 at the top; the view has to stay at row 0 with the
        // refused cell in sight.
        EXPECT_EQ(grid->GetFirstRow(), 0);
        EXPECT_FALSE(grid->GetMaximizeEditor());
        EXPECT_EQ(grid->Editor()->Text(), "3.7");
        EXPECT_EQ(dataSet->GetRowCount(), rows);
        EXPECT_EQ(Field("Intero", 3), "70000");
        // Holds even for the last way, which gives the focus to another control: the refusal
        // brings it back.
        EXPECT_TRUE(grid->Editor()->Focused());
        // Pressed after a refusal, so it restores the stored value. The Escape in the table comes
        // before any refusal, and there it tries to enlarge the editor and is stopped.
        Key(Qt::Key_Escape);
        EXPECT_EQ(grid->Editor()->Text(), "70000");
        EXPECT_TRUE(TakeWarnings().empty());
    }
}

TEST_F(GridTyping, ATextTheDataSetDoesNotTakeIsToldAndStaysInTheCell) {
    const int col = Column("Testo");
    TypeInto(col, 2, "nuovo");
    // Set once the text is typed, so the field would accept it and the refusal comes from the data
    // set when the row is left.
    dataSet->SetReadOnly(true);
    Key(Qt::Key_Down);
    ExpectOneWarning("Testo", "non \xE8 stato scritto: i dati sono di sola lettura.");
    EXPECT_EQ(grid->GetRow(), 2);
    EXPECT_EQ(grid->Editor()->Text(), "nuovo");
    EXPECT_EQ(Field("Testo", 2), "testo 2");
    // A cell written from code is told the same way.
    grid->SetCellText(col, 4, "altro");
    ExpectOneWarning("Testo", "sola lettura");
    EXPECT_EQ(Field("Testo", 4), "testo 4");
    // The editor kept its text through both warnings, so the next Down stores "nuovo" with nothing
    // typed again.
    dataSet->SetReadOnly(false);
    Key(Qt::Key_Down);
    EXPECT_TRUE(TakeWarnings().empty());
    EXPECT_EQ(grid->GetRow(), 3);
    EXPECT_EQ(Field("Testo", 2), "nuovo");
}

TEST_F(GridTyping, LinesTypedInTheMaximizedEditorAreHeldAsTyped) {
    ASSERT_TRUE(grid->SetCellFocus(Column("Testo"), 2));
    // On an unchanged cell Escape opens the maximized editor.
    Key(Qt::Key_Escape);
    ASSERT_TRUE(grid->GetMaximizeEditor());
    grid->Editor()->SetText("");
    vcltest::TypeText(grid->Editor(), "uno");
    // Here Return starts a new line, while in the editor's ordinary size it leaves the cell.
    vcltest::SendKey(grid->Editor(), Qt::Key_Return, "\r");
    vcltest::TypeText(grid->Editor(), "due");
    // This Escape closes the enlarged editor and writes its text; the break is stored as a
    // carriage return and a line feed.
    Key(Qt::Key_Escape);
    EXPECT_TRUE(TakeWarnings().empty());
    EXPECT_FALSE(grid->GetMaximizeEditor());
    EXPECT_EQ(Field("Testo", 2), "uno\r\ndue");
}

TEST_F(GridTyping, ACursorMovedElsewhereWarnsOnceAndLeavesTheRowsValue) {
    const int col = Column("Intero");
    TypeInto(col, 2, "abc");
    // Another control, or code, moves the data set's cursor: the row is left
    // whatever the editor holds.
    dataSet->SetCurrentRow(5);
    ExpectOneWarning("Intero", "abc");
    EXPECT_EQ(grid->GetRow(), 5);
    EXPECT_EQ(grid->Editor()->Text(), "70000");
    // Were the dropped text still counted as an edit, the move to row 6 would warn again or write
    // it into row 5.
    EXPECT_FALSE(grid->Modified());
    grid->SetRow(6);
    EXPECT_TRUE(TakeWarnings().empty());
    EXPECT_EQ(SaveAndRead()->Text("Campi", "Intero", 2), "70000");
}

TEST_F(GridTyping, APasteIsCheckedWholeBeforeAnyCellIsWritten) {
    const int col = Column("Intero");
    // The pasted lines hold two pieces each, so the paste relies on Singolo standing right after
    // Intero.
    ASSERT_EQ(grid->GetColHeader(col + 1).ToStd(), "Singolo");
    grid->MakePopupMenu();
    TMenuItem* paste = grid->GetPopupMenu()->Items()->Items(1);
    // The questions, then the refusal naming the field and the text.
    const auto expectRefusal = [&](const char* field, const char* named) {
        const std::vector<std::string> seen = TakeWarnings();
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_NE(seen[2].find(std::string("\"") + field + "\""), std::string::npos) << seen[2];
        EXPECT_NE(seen[2].find(named), std::string::npos) << seen[2];
    };

    // The third line's float is refused: nothing of the paste is written.
    ASSERT_TRUE(grid->SetCellFocus(col, 4));
    // The lines are meant for rows 4 to 6. The first two are good, with a comma as the decimal
    // sign; "1e3" on the third is not a form the field takes, so rows 4 and 5 must keep 70000 and
    // 0.5 as well.
    Clipboard()->SetAsText("1\t1,5\r\n2\t2,5\r\n3\t1e3\r\n");
    paste->Click();
    expectRefusal("Singolo", "1e3");
    for (int row = 4; row < 7; ++row) {
        EXPECT_EQ(Field("Intero", row), "70000");
        EXPECT_EQ(Field("Singolo", row), "0.5");
    }
    // Text Windows-1252 cannot hold is refused naming its characters.
    ASSERT_TRUE(grid->SetCellFocus(Column("Testo"), 4));
    // Put on the clipboard through Qt, as Unicode. The second line starts with the bytes D0 96,
    // which are U+0416 in UTF-8, the character the refusal must name; the good first line must not
    // be written either.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("uno\t1\r\n\xD0\x96\xD0\xB8\t0"));
    paste->Click();
    expectRefusal("Testo", "U+0416");
    EXPECT_EQ(Field("Testo", 4), "testo 4");
    EXPECT_EQ(Field("Testo", 5), "testo 5");

    ASSERT_TRUE(grid->SetCellFocus(col, 4));
    // The third line starts with a tab, so its piece for Intero is empty and 0 replaces the 70000
    // there, while "0,25" is stored as 0.25.
    Clipboard()->SetAsText("1\t1,5\r\n-2\t2,5\r\n\t0,25");
    paste->Click();
    EXPECT_EQ(TakeWarnings().size(), 2u);
    EXPECT_EQ(Field("Intero", 4), "1");
    EXPECT_EQ(Field("Singolo", 4), "1.5");
    EXPECT_EQ(Field("Intero", 5), "-2");
    EXPECT_EQ(Field("Singolo", 5), "2.5");
    EXPECT_EQ(Field("Intero", 6), "0");
    EXPECT_EQ(Field("Singolo", 6), "0.25");
}

TEST_F(GridTyping, ShowingAndLeavingEveryFieldWritesNothing) {
    int writes = 0;
    // Counts every field the data set stores, so even a write of an unchanged value would be
    // noticed.
    dataSet->OnAfterSaveField = [&](TObject*, const quilbase::clsString&) { ++writes; };
    Column("Testo");
    for (int col = 0; col < grid->GetColCount(); ++col) {
        SCOPED_TRACE(grid->GetColHeader(col).ToStd());
        // Takes each column through the ways out of a cell: enlarging and back, down and up,
        // Return, loss of focus, and a cursor moved by the data set. None may store a text that
        // was merely shown.
        ASSERT_TRUE(grid->SetCellFocus(col, 1));
        Key(Qt::Key_Escape); // the maximized editor, and back
        Key(Qt::Key_Escape);
        Key(Qt::Key_Down);
        Key(Qt::Key_Up);
        vcltest::SendKey(grid->Editor(), Qt::Key_Return, "\r");
        ASSERT_TRUE(grid->SetCellFocus(col, 1));
        shown.other.SetFocus();
        dataSet->SetCurrentRow(3);
    }
    EXPECT_EQ(writes, 0);
    EXPECT_FALSE(dataSet->GetModified());
    EXPECT_TRUE(TakeWarnings().empty());

    // The cell's text loaded again from code is no edit either.
    ASSERT_TRUE(grid->SetCellFocus(Column("Testo"), 2));
    ASSERT_TRUE(dataSet->SetTextFieldByColumn(1, "dal codice", 2, kPlainField));
    // The write just made from code may have been counted, so the count starts again for what the
    // grid does.
    writes = 0;
    // Loads the cell's text into the open editor without marking it as edited; leaving the row
    // then stores nothing.
    grid->SetText();
    EXPECT_EQ(grid->Editor()->Text(), "dal codice");
    grid->SetRow(4);
    EXPECT_EQ(writes, 0);
}

TEST_F(GridTyping, RowOperationsOverAThousandRowsLeaveEveryKeyUniqueAndNotZero) {
    auto voci = MakeDataSet("Voci", testsupport::kVoci);
    // This source and its data set are locals, while the grid belongs to the fixture's owner. The
    // grid therefore outlives them and loses its source when the test body ends.
    auto fonte = std::make_unique<TZorvanDataSource>(nullptr);
    fonte->SetName("FonteVoci");
    fonte->SetZorvanDataSet(voci.get());
    TShownGrid* keys = MakeGrid("GrigliaVoci", fonte.get());
    grid = keys; // Key() and TypeInto() act on it
    // Connected after the grid is bound, so the connection itself fills the grid.
    voci->SetConnected(true);
    ASSERT_EQ(voci->GetRowCount(), kVociRows);
    ASSERT_EQ(voci->GetAutoIncColumn(), 0);
    QCoreApplication::processEvents();
    keys->Widget()->grab();
    // Reads a row's key from the data set, not from the grid. Keys start one above the row number:
    // row 10 holds 11 and row 20 holds 21.
    const auto key = [&](int row) { return voci->GetIntFieldByName("idVoce", row, kPlainField); };

    // Typing: the key column's editor opens read-only, and a text put in it
    // all the same is never written.
    ASSERT_TRUE(keys->SetCellFocus(0, 10));
    EXPECT_TRUE(keys->Editor()->ReadOnly());
    vcltest::TypeText(keys->Editor(), "5");
    EXPECT_EQ(keys->Editor()->Text().Str(), "11");
    // Text set by code gets past the read-only editor, so the refusal to write it must come from
    // further on. SetCellText below goes round the editor altogether and must leave the key alone
    // too.
    keys->Editor()->SetText("5");
    Key(Qt::Key_Down);
    EXPECT_EQ(key(10), 11);
    ASSERT_TRUE(keys->SetCellFocus(1, 10));
    EXPECT_FALSE(keys->Editor()->ReadOnly());
    keys->SetCellText(0, 20, "3");
    EXPECT_EQ(key(20), 21);

    // Appending, duplicating and the grid commands.
    EXPECT_TRUE(keys->AddRows(2));
    EXPECT_EQ(keys->DuplicateRow(0), 1);
    EXPECT_EQ(keys->DuplicateRow(kVociRows - 1), 1);
    // Brings the rows added so far into the grid before rows are selected and focused in it.
    ASSERT_TRUE(keys->Reload(true));
    for (int row = 1; row <= 5; ++row)
        keys->SelectRow(row);
    EXPECT_EQ(keys->DuplicateSelectedRows(), 5);
    ASSERT_TRUE(keys->SetCellFocus(1, 30));
    Key(Qt::Key_Insert, Qt::AltModifier);
    ASSERT_TRUE(keys->SetCellFocus(1, keys->GetRowCount() - 1));
    // Down on the last row appends a new one.
    Key(Qt::Key_Down);
    ASSERT_TRUE(keys->SetCellFocus(1, 40));
    Key(Qt::Key_Delete, Qt::AltModifier); // asks; the hook answers Yes
    const int before = voci->GetRowCount();
    // Two rows appended, two duplicated one by one, five duplicated by selection, one inserted,
    // one appended with Down and one deleted: ten more than at the start.
    EXPECT_EQ(before, kVociRows + 2 + 2 + 5 + 1 + 1 - 1);

    // A paste from the key column: each key finds the row it updates; a key
    // that names no row, 0 or none makes a new row with a key of its own.
    TakeWarnings();
    ASSERT_TRUE(keys->SetCellFocus(0, 0));
    // The pieces are idVoce, Nome and Valore. Keys 5 and 7 name rows and update them wherever they
    // stand; the empty key, the 0 and 99999 name none and make three new rows. Row 0, where the
    // paste starts, keeps "voce 0", because position does not count here.
    Clipboard()->SetAsText("5\tcinque\t55\r\n"
                           "\tnuova\t1\r\n"
                           "0\tzero\t0\r\n"
                           "99999\tignota\t9\r\n"
                           "7\tsette\t77");
    keys->MakePopupMenu();
    keys->GetPopupMenu()->Items()->Items(1)->Click();
    EXPECT_EQ(TakeWarnings().size(), 2u); // the two questions
    EXPECT_EQ(voci->GetRowCount(), before + 3);
    const int five = voci->FindRowByIntName("idVoce", 5, TZorvanDataSet::dsLocateFirst);
    ASSERT_GE(five, 0);
    EXPECT_EQ(voci->GetTextFieldByName("Nome", five, kPlainField).ToStd(), "cinque");
    EXPECT_EQ(voci->GetIntFieldByName("Valore", five, kPlainField), 55);
    EXPECT_EQ(voci->GetTextFieldByName("Nome", 0, kPlainField).ToStd(), "voce 0");
    // The unknown key is not kept: the row "ignota" gets a key of its own, above those the table
    // came with.
    EXPECT_LT(voci->FindRowByIntName("idVoce", 99999, TZorvanDataSet::dsLocateFirst), 0);
    const int unknown = voci->FindRowByStrName("Nome", "ignota", TZorvanDataSet::dsLocateFirst);
    ASSERT_GE(unknown, 0);
    EXPECT_GT(key(unknown), kVociRows);

    std::set<int> seen;
    for (int row = 0; row < voci->GetRowCount(); ++row) {
        EXPECT_NE(key(row), 0) << "row " << row;
        // insert answers false for a key already in the set, so a repeated key is reported at its
        // second row.
        EXPECT_TRUE(seen.insert(key(row)).second) << "key " << key(row) << " twice";
    }
    // And so in the saved file.
    const std::unique_ptr<testsupport::SavedArchive> saved = SaveAndRead();
    std::set<std::string> savedKeys;
    for (int row = 0; row < saved->RowCount("Voci"); ++row) {
        const std::string k = saved->Text("Voci", "idVoce", row);
        EXPECT_NE(k, "0");
        EXPECT_TRUE(savedKeys.insert(k).second) << "key " << k << " twice";
    }
    // Drops the fixture's pointer only; the grid is still owned by owner, which frees it in
    // TearDown.
    grid = nullptr;
}
