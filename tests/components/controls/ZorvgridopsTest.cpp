/*
 * Operates an editable grid as a user would, with keys sent to its editor, mouse presses and
 * moves, wheel turns and menu clicks, and checks the current cell, the rows, the selection and the
 * clipboard. Keys reach the grid through the editor, so a test first opens it with SetCellFocus.
 * Message boxes are answered from a prepared list, which also records their texts and flags. Tests
 * that need other options or a fresh state replace the fixture's grid with a new one.
 */
#include "components/controls/Zorvgrid.h"
#include "components/controls/Zorvmemo.h"
#include "platform/vcl/gui/Clipbrd.h"
#include "platform/vcl/gui/Menus.h"
#include "tests/support/Cellgrid.h"
#include "tests/support/Input.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using quilbase::clsCInts;
using testsupport::ShownForm;
using testsupport::TCellGrid;
using vcltest::SendKey;

namespace {

// A grid of 4 columns and 40 rows on a shown form, editing on; the cells
// read "c:r" until written.
class ZorvGridCommands : public ::testing::Test {
protected:
    ZorvGridCommands() { grid = Make(); }

    // Builds a grid with editing and row selection on, plus any extra options. Options are set
    // before Fill, so the first paint already uses them. Loops over cases call it again to keep
    // one case from affecting the next.
    std::unique_ptr<TCellGrid> Make(TZorvGridOptions extra = {}) {
        auto made = std::make_unique<TCellGrid>();
        shown.Place(made.get(), 0, 0, 400, 300);
        made->SetOptions(TZorvGridOptions{mgEditing, mgCanSelectRow} + extra);
        made->Fill(4, 40);
        return made;
    }

    // The answers the message boxes get, in turn, and what they asked.
    TModalHookScope Answer(std::vector<int> answers) {
        // The list is a member and the hook reads it through the fixture, so a test can assign new
        // replies later without installing another hook. Callers keep the returned scope in a
        // local for as long as boxes may appear.
        replies = std::move(answers);
        return TModalHookScope([this](TModalRequest& r) {
            asked.push_back(r.Text.Str());
            flags.push_back(r.Flags);
            // With no reply left the box is cancelled, so a question the test did not plan for
            // cannot block it and still shows up in the recorded texts.
            if (replies.empty()) return IDCANCEL;
            const int reply = replies.front();
            replies.erase(replies.begin());
            return reply;
        });
    }

    // The key goes to the editor's widget, not to the grid itself, so the editor has to exist
    // before this is called.
    void Key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const char* text = "") {
        SendKey(grid->Editor()->Widget(), qtKey, QString::fromLatin1(text), modifiers);
    }

    std::vector<int> Selected() {
        clsCInts rows;
        grid->GetSelectedRows(rows);
        std::vector<int> out;
        for (int i = 0; i < rows.Count(); ++i)
            out.push_back(rows.ValueAt(i));
        return out;
    }

    // The point in the middle of a cell (column -1: the row header).
    int X(int col) {
        // Columns are 60 wide, so column 2 gives the fixed width plus 150. Scrolled-out columns
        // are not taken into account, unlike rows in Y.
        return col < 0 ? grid->GetFixedColWidth() / 2 : grid->GetFixedColWidth() + 60 * col + 30;
    }
    // Adds one row height for the column headers and goes 4 pixels into the row: with row 0 shown
    // first, row 3 gives 4 * rh + 4.
    int Y(int row) { return (row - grid->GetFirstRow() + 1) * grid->GetRowHeight() + 4; }

    // Declared before the grid, and so destroyed after it.
    ShownForm shown;
    std::unique_ptr<TCellGrid> grid;
    std::vector<int> replies, flags;
    std::vector<std::string> asked;
};

} // namespace

// --- Keys --------------------------------------------------------------------------------

TEST_F(ZorvGridCommands, TheKeyTable) {
    const Qt::KeyboardModifiers none = Qt::NoModifier, alt = Qt::AltModifier,
                                shift = Qt::ShiftModifier;
    // Marks a caret that is not checked. As a row it means the starting row plus one page, because
    // the page size depends on the font.
    constexpr int kAny = -1;
    // The cell texts here, such as "1:5", are three characters long, so caret 3 is the end and
    // caret 0 the start. Moves wrap at the sides: Right at the end of (3,5) leads to (0,6) and
    // Left at the start of (0,5) to (3,4). A key the grid has used is replaced by Home or End,
    // which then puts the caret at that side of the new text.
    const struct {
        const char* name;
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        int col, row, caret;
        bool maximized;
        int colAfter, rowAfter; // the current cell after the key
        WORD keyAfter;          // the key the grid left for the editor
        int caretAfter;         // in the editor's text afterwards
    } cases[] = {
        {"Down", Qt::Key_Down, none, 1, 5, 1, false, 1, 6, VK_HOME, 0},
        {"Up", Qt::Key_Up, none, 1, 5, 2, false, 1, 4, VK_HOME, 0},
        {"Up on row 0", Qt::Key_Up, none, 1, 0, 2, false, 1, 0, VK_HOME, 0},
        {"Right at the end", Qt::Key_Right, none, 1, 5, 3, false, 2, 5, VK_END, 3},
        {"Right inside", Qt::Key_Right, none, 1, 5, 1, false, 1, 5, VK_RIGHT, 2},
        {"Right in the last column", Qt::Key_Right, none, 3, 5, 3, false, 0, 6, VK_END, 3},
        {"Left at 0", Qt::Key_Left, none, 1, 5, 0, false, 0, 5, VK_HOME, 0},
        {"Left at 0 in column 0", Qt::Key_Left, none, 0, 5, 0, false, 3, 4, VK_HOME, 0},
        {"Left inside", Qt::Key_Left, none, 1, 5, 2, false, 1, 5, VK_LEFT, 1},
        {"Home", Qt::Key_Home, none, 1, 5, 2, false, 1, 5, VK_HOME, 0},
        {"End", Qt::Key_End, none, 1, 5, 1, false, 1, 5, VK_END, 3},
        {"Alt+Home", Qt::Key_Home, alt, 2, 5, 2, false, 0, 5, VK_HOME, kAny},
        {"Alt+End", Qt::Key_End, alt, 1, 5, 1, false, 3, 5, VK_END, kAny},
        {"Page Down", Qt::Key_PageDown, none, 1, 5, 1, false, 1, kAny, VK_HOME, 0},
        {"Alt+Page Down", Qt::Key_PageDown, alt, 1, 5, 1, false, 1, 39, VK_HOME, 0},
        {"Alt+Page Up", Qt::Key_PageUp, alt, 1, 5, 1, false, 1, 0, VK_HOME, 0},
        {"Page Up above row 0", Qt::Key_PageUp, none, 1, 5, 1, false, 1, 0, VK_HOME, 0},
        {"Shift+Down on the last row", Qt::Key_Down, shift, 1, 39, 0, false, 1, 39, VK_HOME, 0},
        // The maximized editor keeps these for itself.
        {"Down maximized", Qt::Key_Down, none, 1, 5, 1, true, 1, 5, VK_DOWN, kAny},
        {"Up maximized", Qt::Key_Up, none, 1, 5, 1, true, 1, 5, VK_UP, kAny},
        {"Page Down maximized", Qt::Key_PageDown, none, 1, 5, 1, true, 1, 5, VK_NEXT, kAny},
        {"Page Up maximized", Qt::Key_PageUp, none, 1, 5, 1, true, 1, 5, VK_PRIOR, kAny},
        {"Left at 0 maximized", Qt::Key_Left, none, 1, 5, 0, true, 1, 5, VK_LEFT, 0},
        {"Right at the end maximized", Qt::Key_Right, none, 1, 5, 3, true, 1, 5, VK_RIGHT, 3},
    };
    for (const auto& c : cases) {
        grid = Make();
        ASSERT_TRUE(grid->SetCellFocus(c.col, c.row)) << c.name;
        // The editor is maximized after it has been opened on its cell; from then on the arrow and
        // page keys must reach it unchanged.
        if (c.maximized) grid->SetMaximizeEditor(true);
        grid->Editor()->SetSelStart(c.caret);
        // The page is measured before the key is sent, since the key scrolls the grid and changes
        // both rows it is taken from.
        const int page = grid->GetLastVisibleRow() - grid->GetFirstRow() + 1;
        Key(c.qtKey, c.modifiers);
        EXPECT_EQ(grid->GetCol(), c.colAfter) << c.name;
        // Page Down goes from the current row by the number of rows shown: if rows 0 to 13 were
        // visible, row 5 would lead to row 19.
        EXPECT_EQ(grid->GetRow(), c.rowAfter == kAny ? c.row + page : c.rowAfter) << c.name;
        EXPECT_EQ(grid->keyAfter, c.keyAfter) << c.name;
        if (c.caretAfter != kAny) {
            EXPECT_EQ(grid->Editor()->SelStart(), c.caretAfter) << c.name;
        }
        // Whatever the key did, the editor must keep the focus, or the next key would miss the
        // grid's handling.
        EXPECT_TRUE(grid->Editor()->Focused()) << c.name;
        EXPECT_EQ(grid->GetMaximizeEditor(), c.maximized) << c.name;
    }
}

TEST_F(ZorvGridCommands, DownOnTheLastRowAppendsARowAndShiftOrAltSelectTheRowLeft) {
    ASSERT_TRUE(grid->SetCellFocus(1, 39));
    // Row 39 is the last of 40, so going down adds row 40 and opens the editor on it.
    Key(Qt::Key_Down);
    EXPECT_EQ(grid->GetRowCount(), 41);
    EXPECT_EQ(grid->GetRow(), 40);
    EXPECT_EQ(grid->Editor()->Text(), "1:40");

    ASSERT_TRUE(grid->SetCellFocus(1, 5));
    Key(Qt::Key_Down, Qt::ShiftModifier); // selects 5
    Key(Qt::Key_Down, Qt::AltModifier);   // toggles 6
    Key(Qt::Key_Up, Qt::AltModifier);     // toggles 7
    // Down from 5 and 6 led to row 7 and Up led back to 6. Each key marks the row it leaves, not
    // the one it reaches, so the selection is 5, 6 and 7.
    EXPECT_EQ(grid->GetRow(), 6);
    EXPECT_EQ(Selected(), (std::vector<int>{5, 6, 7}));
    Key(Qt::Key_Up, Qt::AltModifier); // toggles 6 back
    EXPECT_EQ(Selected(), (std::vector<int>{5, 7}));
    // Shift on the last row selects it and stays.
    grid->SetCellFocus(1, 40);
    // Without Shift this key would have appended a row; with it the row count has to stay at 41.
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid->GetRow(), 40);
    EXPECT_EQ(grid->GetRowCount(), 41);
    EXPECT_EQ(Selected(), (std::vector<int>{5, 7, 40}));
}

TEST_F(ZorvGridCommands, EscapeTogglesTheMaximizedEditor) {
    ASSERT_TRUE(grid->SetCellFocus(1, 5));
    Key(Qt::Key_Escape);
    EXPECT_TRUE(grid->GetMaximizeEditor());
    // Escape is replaced by Home as well, so the editor does not receive the Escape itself.
    EXPECT_EQ(grid->keyAfter, VK_HOME);
    // The maximized editor covers the whole control of 400 by 300 less one pixel to the right and
    // below.
    EXPECT_EQ(grid->Editor()->BoundsRect(), TRect(0, 0, 399, 299));
    EXPECT_TRUE(grid->Editor()->Focused());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(grid->GetMaximizeEditor());
    // Back in its cell the editor is about as wide as a column of 60, far below the maximized 399.
    EXPECT_LT(grid->Editor()->Width(), 100);
}

TEST_F(ZorvGridCommands, EnterMovesRightOrDownAndTheMaximizedEditorKeepsIt) {
    // Enter normally goes one column to the right and wraps from the last column to the start of
    // the next row. With mgLineFeedByRow it goes down and keeps the column.
    const struct {
        TZorvGridOptions extra;
        int col, row, colAfter, rowAfter;
    } cases[] = {
        {{}, 1, 5, 2, 5},
        {{}, 3, 5, 0, 6},
        {{mgLineFeedByRow}, 1, 5, 1, 6},
    };
    for (const auto& c : cases) {
        grid = Make(c.extra);
        ASSERT_TRUE(grid->SetCellFocus(c.col, c.row));
        grid->Editor()->SetText("scritto");
        // The carriage return is sent along as the key's text, as a real Enter key does.
        Key(Qt::Key_Return, Qt::NoModifier, "\r");
        EXPECT_EQ(grid->GetCol(), c.colAfter) << c.col << "," << c.row;
        EXPECT_EQ(grid->GetRow(), c.rowAfter) << c.col << "," << c.row;
        // Moving on by Enter also writes the edited text back to the cell that was left.
        EXPECT_EQ(grid->Cell(c.col, c.row), "scritto");
        EXPECT_TRUE(grid->Editor()->Focused());
    }
    // Continues with the grid of the last case. A maximized editor needs Enter for its own text,
    // so the current cell must not move.
    grid->SetMaximizeEditor(true);
    const int col = grid->GetCol(), row = grid->GetRow();
    Key(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(grid->GetCol(), col);
    EXPECT_EQ(grid->GetRow(), row);
}

TEST_F(ZorvGridCommands, AltInsertAppendsARowAndGoesThere) {
    ASSERT_TRUE(grid->SetCellFocus(2, 5));
    // The row is appended at the end, not inserted at row 5, and the column is kept.
    Key(Qt::Key_Insert, Qt::AltModifier);
    EXPECT_EQ(grid->GetRowCount(), 41);
    EXPECT_EQ(grid->GetCol(), 2);
    EXPECT_EQ(grid->GetRow(), 40);
    // Insert without Alt belongs to the editor and must not add a row.
    Key(Qt::Key_Insert);
    EXPECT_EQ(grid->GetRowCount(), 41);
}

// --- Deleting a row ---------------------------------------------------------------------------

TEST_F(ZorvGridCommands, AltDeleteAsksWithTheRowNumberAndDeletesOnlyOnYes) {
    // The question names the row as its header shows it, so row 4 becomes 5 when headers start
    // from one. The case with IDYES has to stay last, because the check after the loop reads the
    // grid it leaves behind.
    const struct {
        TZorvGridOptions extra;
        int reply;
        const char* question;
        int rowsAfter;
    } cases[] = {
        {{}, IDNO, "Delete row 4?", 40},
        {{}, IDCANCEL, "Delete row 4?", 40},
        {{mgRowHeadersStartFromOne}, IDNO, "Delete row 5?", 40},
        {{}, IDYES, "Delete row 4?", 39},
    };
    for (const auto& c : cases) {
        grid = Make(c.extra);
        // Both records grow with each box, so they are emptied for each case to hold just its own
        // question.
        asked.clear();
        flags.clear();
        const auto answer = Answer({c.reply});
        // Marks the row below the one to be deleted, which makes it possible to see the rows move
        // up.
        grid->cells[{1, 5}] = "quinta";
        ASSERT_TRUE(grid->SetCellFocus(1, 4));
        Key(Qt::Key_Delete, Qt::AltModifier);
        EXPECT_EQ(asked, (std::vector<std::string>{c.question}));
        // The second button, No, is the default, so an Enter pressed too quickly deletes nothing.
        EXPECT_EQ(flags, (std::vector<int>{MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2}));
        EXPECT_EQ(grid->GetRowCount(), c.rowsAfter);
        // After a deletion the key becomes Home for the newly shown text; when the user declines,
        // Delete is passed on unchanged.
        EXPECT_EQ(grid->keyAfter, c.reply == IDYES ? VK_HOME : VK_DELETE);
        EXPECT_EQ(grid->GetRow(), 4);
    }
    EXPECT_EQ(grid->Cell(1, 4), "quinta"); // the row below moved up
}

TEST_F(ZorvGridCommands, DeletingTheLastRowMovesToTheNewLastRow) {
    // The placeholder appears twice, and both places must be filled in.
    grid->TextAskDeleteRow = "Via la riga #row# (#row#)?";
    const auto answer = Answer({IDYES});
    ASSERT_TRUE(grid->SetCellFocus(2, 39));
    Key(Qt::Key_Delete, Qt::AltModifier);
    EXPECT_EQ(asked, (std::vector<std::string>{"Via la riga 39 (39)?"}));
    EXPECT_EQ(grid->GetRowCount(), 39);
    // Row 39 no longer exists after the deletion, so the current cell moves up to 38 and the
    // editor shows that row's text.
    EXPECT_EQ(grid->GetRow(), 38);
    EXPECT_EQ(grid->Editor()->Text(), "2:38");
}

// The row is counted as every sentence of the program counts ("1.000
// interni"). Before, "Delete row 1234?".
TEST_F(ZorvGridCommands, TheQuestionCountsTheRowAsTheProgramCounts) {
    // The grid needs more than 1234 rows here, because the thousands separator appears from four
    // digits on.
    grid->Fill(4, 1300);
    const auto answer = Answer({IDNO});
    ASSERT_TRUE(grid->SetCellFocus(1, 1234));
    Key(Qt::Key_Delete, Qt::AltModifier);
    EXPECT_EQ(asked, (std::vector<std::string>{"Delete row 1.234?"}));
    EXPECT_EQ(grid->GetRowCount(), 1300);
}

// --- Mouse --------------------------------------------------------------------------------------

TEST_F(ZorvGridCommands, ShiftClicksOnRowHeadersFlipTheRunAbove) {
    for (int r : {0, 1, 2})
        grid->SelectRow(r);
    // The click takes row 5 and the rows above it that are in the same state: 5, 4 and 3 are
    // unselected, row 2 ends the run, and the three are switched on.
    grid->MouseDown(mbLeft, TShiftState{ssShift}, X(-1), Y(5));
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    grid->MouseDown(mbLeft, TShiftState{ssShift}, X(-1), Y(1)); // a selected run flips off
    EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4, 5}));
    // Without Shift the click affects row 9 alone and leaves the other selected rows as they are.
    grid->MouseDown(mbLeft, TShiftState{}, X(-1), Y(9));
    EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4, 5, 9}));

    // The new set replaces the old one, so mgCanSelectRow is gone and clicks on row headers no
    // longer select.
    grid->SetOptions(TZorvGridOptions{mgEditing});
    grid->MouseDown(mbLeft, TShiftState{}, X(-1), Y(12));
    EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4, 5, 9}));
}

TEST_F(ZorvGridCommands, AClickOnACellMovesThereAndItsReleaseOpensTheEditor) {
    grid->MouseDown(mbLeft, TShiftState{}, X(2), Y(3));
    EXPECT_EQ(grid->GetCol(), 2);
    EXPECT_EQ(grid->GetRow(), 3);
    EXPECT_FALSE(grid->EditorVisible());
    // The pressed row is remembered until the button is released, which sets it back to -1.
    EXPECT_EQ(grid->GetDragRow(), 3);
    grid->MouseUp(mbLeft, TShiftState{}, X(2), Y(3));
    EXPECT_TRUE(grid->EditorVisible());
    EXPECT_TRUE(grid->Editor()->Focused());
    EXPECT_EQ(grid->Editor()->Text(), "2:3");
    EXPECT_EQ(grid->GetDragRow(), -1);
}

TEST_F(ZorvGridCommands, CtrlClicksInTheHeaderRowPickAndDropAColumn) {
    const int header = grid->GetRowHeight() / 2;
    // The first click with Ctrl remembers the column; the second gives the target, reports the
    // move from 1 to 3 and clears the pick.
    grid->MouseDown(mbLeft, TShiftState{ssCtrl}, X(1), header);
    EXPECT_EQ(grid->GetMovingCol(), 1);
    grid->MouseDown(mbLeft, TShiftState{ssCtrl}, X(3), header);
    EXPECT_EQ(grid->GetMovingCol(), -1);
    EXPECT_EQ(grid->log, (std::vector<std::string>{"move 1->3"}));
    // A click outside the header row forgets the pick.
    grid->MouseDown(mbLeft, TShiftState{ssCtrl}, X(0), header);
    grid->MouseDown(mbLeft, TShiftState{}, X(0), Y(2));
    EXPECT_EQ(grid->GetMovingCol(), -1);
}

TEST_F(ZorvGridCommands, ADragInTheHeaderRowResizesTheColumn) {
    const int header = grid->GetRowHeight() / 2;
    const int x = X(0);
    // A press without Ctrl in the header row starts resizing the column under the mouse instead of
    // picking it for a move.
    grid->MouseDown(mbLeft, TShiftState{}, x, header);
    EXPECT_EQ(grid->GetDragCol(), 0);
    grid->MouseMove(TShiftState{ssLeft}, x + 15, header);
    // The column grows by the distance moved: 60 + 15 = 75.
    EXPECT_EQ(grid->ColWidths().ValueAt(0), 75);
    EXPECT_EQ(grid->Cursor(), crHSplit);
    // From x + 15 this step is -215 and would make the width negative. It is refused as a whole,
    // so the column stays at 75 and is not cut to 0.
    grid->MouseMove(TShiftState{ssLeft}, x - 200, header); // never below 0
    EXPECT_EQ(grid->ColWidths().ValueAt(0), 75);
    // A release in the header row leaves the resize going: the next click
    // there goes on with the same column.
    grid->MouseUp(mbLeft, TShiftState{}, x - 200, header);
    EXPECT_EQ(grid->GetDragCol(), 0);
    // Steps count from the last point, also one whose step was refused.
    grid->MouseDown(mbLeft, TShiftState{}, x - 195, header);
    // The last point was x - 200, so this press counts as a step of +5 and 75 becomes 80.
    EXPECT_EQ(grid->ColWidths().ValueAt(0), 80);
    // A click on a cell of the current row ends it.
    grid->MouseDown(mbLeft, TShiftState{}, X(1), Y(0));
    grid->MouseUp(mbLeft, TShiftState{}, X(1), Y(0));
    EXPECT_EQ(grid->GetDragCol(), -1);
    EXPECT_TRUE(grid->EditorVisible());
}

TEST_F(ZorvGridCommands, TheWheelMovesTheRowByTheScrollLines) {
    // The row numbers below rest on three lines a notch: one notch down goes to row 3, two more
    // add six rows and lead to 9.
    ASSERT_EQ(Mouse->WheelScrollLines(), 3);
    vcltest::SendWheel(grid.get(), -WHEEL_DELTA);
    EXPECT_EQ(grid->GetRow(), 3);
    vcltest::SendWheel(grid.get(), -2 * WHEEL_DELTA);
    EXPECT_EQ(grid->GetRow(), 9);
    // The multiplication by three lines has to come before the division: 60 / 120 on its own would
    // truncate to 0 and a half notch would do nothing.
    grid->DoMouseWheel(TShiftState{}, 60, TPoint(0, 0)); // -180 / 120 truncates to -1
    EXPECT_EQ(grid->GetRow(), 8);
    // Twenty notches up would be 60 rows, far above row 0. Such a move is dropped as a whole and
    // does not stop at the first row.
    vcltest::SendWheel(grid.get(), 20 * WHEEL_DELTA);
    EXPECT_EQ(grid->GetRow(), 8); // above row 0: nowhere
}

// --- The menu
// --------------------------------------------------------------------------------------

TEST_F(ZorvGridCommands, TheMenuHasCopyAndPasteInThatOrder) {
    // The menu must be made before it can be read. Its items carry their position as tag, and the
    // clipboard tests below click them by index.
    grid->MakePopupMenu();
    TMenuItem* items = grid->GetPopupMenu()->Items();
    ASSERT_EQ(items->Count(), 2);
    EXPECT_EQ(items->Items(0)->Caption(), "Copy to clipboard");
    EXPECT_EQ(items->Items(0)->Tag(), 0);
    EXPECT_EQ(items->Items(1)->Caption(), "Paste from clipboard");
    EXPECT_EQ(items->Items(1)->Tag(), 1);
    grid->PopupCommand(grid.get()); // not a menu item: nothing
}

TEST_F(ZorvGridCommands, ARightClickPopsTheMenuUpAtThePoint) {
    // The menu is closed by the event loop as soon as it runs; nothing
    // waits on time.
    QPoint shownAt;
    QStringList captions;
    // Runs while the menu is open, so position and captions have to be read before it is closed.
    // If no popup is active it does nothing.
    const auto closeMenu = [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        shownAt = menu->pos();
        for (QAction* action : menu->actions())
            captions << action->text();
        menu->close();
    };
    // The timer is set before the click, because the popup runs its own event loop and MouseDown
    // does not return until the menu is closed.
    QTimer::singleShot(0, closeMenu);
    grid->MouseDown(mbRight, TShiftState{}, X(1), Y(2));
    ASSERT_NE(grid->GetPopupMenu(), nullptr);
    EXPECT_EQ(captions, (QStringList{"Copy to clipboard", "Paste from clipboard"}));
    // The menu reports its position on the screen, so the clicked point is converted from the
    // grid's own coordinates.
    const TPoint at = grid->ClientToScreen(TPoint(X(1), Y(2)));
    EXPECT_EQ(shownAt, QPoint(at.x, at.y));
    TPopupMenu* first = grid->GetPopupMenu();
    // A single-shot timer fires once, so the second popup needs its own to be closed.
    QTimer::singleShot(0, closeMenu);
    grid->MouseDown(mbRight, TShiftState{}, X(0), Y(0));
    EXPECT_EQ(grid->GetPopupMenu(), first); // made once
    EXPECT_EQ(grid->GetRow(), 0);           // the right button moves nothing
}

TEST_F(ZorvGridCommands, CopyPutsEveryRowOnTheClipboardJoinedByCrLf) {
    // A plain grid without the options of Make: copying works with neither editing nor row
    // selection switched on.
    grid = std::make_unique<TCellGrid>();
    shown.Place(grid.get(), 0, 0, 400, 300);
    grid->Fill(2, 3);
    grid->MakePopupMenu();
    const auto answer = Answer({IDYES});
    grid->GetPopupMenu()->Items()->Items(0)->Click();
    EXPECT_EQ(asked, (std::vector<std::string>{"Do you want to copy all the rows to clipboard?"}));
    // Copying destroys nothing in the grid, and unlike the delete question this one does not make
    // No the default.
    EXPECT_EQ(flags, (std::vector<int>{MB_YESNO | MB_ICONQUESTION}));
    // Tabs separate the columns and CR LF the rows; no line end follows the last row. All rows go
    // out although none was selected.
    EXPECT_EQ(Clipboard()->AsText(), "0:0\t1:0\r\n0:1\t1:1\r\n0:2\t1:2");
    EXPECT_TRUE(Selected().empty());
}

TEST_F(ZorvGridCommands, CopyWithNoRowsOrNoYesLeavesTheClipboardAsItWas) {
    grid = std::make_unique<TCellGrid>();
    shown.Place(grid.get(), 0, 0, 400, 300);
    grid->Fill(2, 0);
    grid->MakePopupMenu();
    // A known text makes it visible if the command writes anything at all, even an empty string.
    Clipboard()->SetAsText("prima");
    const auto answer = Answer({IDYES});
    grid->GetPopupMenu()->Items()->Items(0)->Click();
    // Even with yes as the prepared answer, a grid without rows must not overwrite the clipboard.
    EXPECT_EQ(Clipboard()->AsText(), "prima");

    grid->Fill(2, 3);
    // Assigning replaces whatever the first click left in the list, so the next box gets No.
    replies = {IDNO};
    grid->GetPopupMenu()->Items()->Items(0)->Click();
    EXPECT_EQ(Clipboard()->AsText(), "prima");
}

TEST_F(ZorvGridCommands, PasteWritesTabSeparatedLinesFromTheCurrentCellAddingRows) {
    grid = std::make_unique<TCellGrid>();
    shown.Place(grid.get(), 0, 0, 400, 300);
    grid->Fill(4, 6);
    grid->MakePopupMenu();
    // Pasting starts at the current cell, here in the last row, so the lines after the first need
    // new rows.
    grid->SetColRow(2, 5, false);
    // The lines end once with CR LF and once with a bare LF, and both must separate rows without
    // leaving a CR in a cell.
    Clipboard()->SetAsText("a\tb\r\nc\td\ne\tf");
    const auto answer = Answer({IDYES, IDYES});
    grid->GetPopupMenu()->Items()->Items(1)->Click();
    EXPECT_EQ(asked.size(), 2u);
    // Three lines from row 5 fill rows 5, 6 and 7, so two rows are added to the six.
    EXPECT_EQ(grid->GetRowCount(), 8);
    // The third entry is the row number, kept as text because the table holds strings; it is
    // turned back into a number in the loop.
    const char* const written[][3] = {{"a", "b", "5"}, {"c", "d", "6"}, {"e", "f", "7"}};
    for (const auto& w : written) {
        EXPECT_EQ(grid->Cell(2, std::stoi(w[2])), w[0]);
        EXPECT_EQ(grid->Cell(3, std::stoi(w[2])), w[1]);
    }
    // Columns to the left of the starting one keep their own text, even in an added row.
    EXPECT_EQ(grid->Cell(1, 6), "1:6");
    // The closing reload puts the current cell at the start.
    EXPECT_EQ(grid->GetCol(), 0);
    EXPECT_EQ(grid->GetRow(), 0);
}

TEST_F(ZorvGridCommands, PasteStopsAtTheEndWithoutAutomaticRowsAndWithoutTwoYeses) {
    grid = std::make_unique<TCellGrid>();
    shown.Place(grid.get(), 0, 0, 400, 300);
    grid->SetOptions(TZorvGridOptions{mgNoAutomaticAddRow});
    grid->Fill(4, 6);
    grid->MakePopupMenu();
    grid->SetColRow(0, 5, false);
    // Five values and a second line are more than the grid has room for from the last row of four
    // columns.
    Clipboard()->SetAsText("x\ty\tz\tw\tv\r\nnot\tthis");
    const auto answer = Answer({IDYES, IDNO});
    grid->GetPopupMenu()->Items()->Items(1)->Click();
    // A yes to the first question and a no to the second must leave the starting cell unwritten.
    EXPECT_EQ(grid->Cell(0, 5), "0:5");

    replies = {IDYES, IDYES};
    grid->GetPopupMenu()->Items()->Items(1)->Click();
    // The second line would need row 6. With automatic rows switched off pasting ends there, so
    // the row count stays at 6 and the cell of that row still reads "0:6".
    EXPECT_EQ(grid->GetRowCount(), 6);
    EXPECT_EQ(grid->Cell(3, 5), "w");
    EXPECT_EQ(grid->Cell(4, 5), "v"); // past the last column too
    EXPECT_EQ(grid->Cell(0, 6), "0:6");
}
