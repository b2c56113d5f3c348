/*
 * Drives a grid control with synthetic keys, clicks, drags, wheel turns and direct calls, and
 * checks what it asks of a subclass, what it paints and where its cursor, editor and scroll bar
 * end up. TRecordingGrid stands between the test and TCustomGrid: its overrides log the call, let
 * an optional callback interfere, and in most cases pass on to the base. The expected values lean
 * on a new grid's defaults: 5 by 5 cells with one fixed row and column, cells of 64 x 24 with a
 * line after each, and the cursor at (1,1). Logs pile up through a test, so setup that would
 * itself be recorded has to be cleared before the step under test.
 */
#include "platform/vcl/gui/Grids.h"

#include "tests/support/Input.h"
#include "tests/support/Shots.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

using vcltest::SendKey;
using vcltest::SendMouse;

namespace {

using Cell = std::pair<int, int>;

// A grid that records what the base asks of it and keeps the texts it is
// handed, as the system's grids keep theirs in a data set.
class TRecordingGrid : public TCustomGrid {
public:
    explicit TRecordingGrid(TComponent* owner = nullptr) : TCustomGrid(owner) {}

    std::function<bool(int, int)> allow; // SelectCell's answer; empty: yes
    std::vector<Cell> asked;             // SelectCell's questions
    std::vector<std::string> edits;      // SetEditText's texts, in order
    std::vector<Cell> drawn;             // DrawCell's cells, in order
    // Runs inside DrawCell, after the cell is logged and before its text is looked up, so a test
    // can change the grid in the middle of a paint.
    std::function<void(int, int)> onDraw;
    // Keyed by (column, row), like each Cell here. DrawCell paints from it and the editor reads
    // and writes it, so a test can change a cell without the grid knowing by writing here
    // directly.
    std::map<Cell, std::string> texts;
    std::vector<std::string> keys; // KeyDown and KeyPress, with the cell they found
    std::function<void(WORD&)> onKeyDown;
    int colWidthsChanged = 0, rowHeightsChanged = 0;
    std::vector<Cell> columnMoves, rowMoves;
    TEditStyle style = esSimple;
    // Copied into the editor once, in CreateEditor: set it before the grid first opens its editor,
    // or it has no effect. The pick items, in contrast, are read at each drop-down.
    int dropDownRows = 7;
    std::vector<std::string> pick;
    int pickAsks = 0;

    using TCustomGrid::MoveColumn;

protected:
    // The question is logged before the answer is given, so a refused move shows up in asked as
    // well.
    bool SelectCell(int col, int row) override {
        asked.push_back({col, row});
        return allow ? allow(col, row) : true;
    }
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState) override {
        drawn.push_back({col, row});
        if (onDraw) onDraw(col, row);
        auto found = texts.find({col, row});
        if (found == texts.end()) return;
        // With a clear brush the text goes over the background already painted, highlight or
        // button face, instead of filling the rectangle anew.
        Canvas()->Brush()->SetStyle(bsClear);
        Canvas()->TextRect(rect, rect.Left + 2, rect.Top + 3, found->second.c_str());
    }
    // Uses find and not operator[], so that merely opening an editor on a cell without text adds
    // no empty entry to texts.
    AnsiString GetEditText(int col, int row) override {
        auto found = texts.find({col, row});
        return found == texts.end() ? AnsiString() : AnsiString(found->second.c_str());
    }
    // Logs each hand-over even when the text is unchanged, which is how the tests tell a keystroke
    // from the second hand-over on closing. The text is stored too, so the next GetEditText
    // returns it.
    void SetEditText(int col, int row, const AnsiString& value) override {
        edits.push_back(value.c_str());
        texts[{col, row}] = value.c_str();
    }
    TEditStyle GetEditStyle(int, int) override { return style; }
    // The editor is created with the grid as its owner, and its callback holds the grid's this, so
    // it must not outlive the grid.
    TInplaceEdit* CreateEditor() override {
        auto* editor = new TInplaceEditList(this);
        editor->SetDropDownRows(dropDownRows);
        editor->OnGetPickListItems = [this](int, int, TStrings* items) {
            ++pickAsks;
            for (const std::string& s : pick)
                items->Add(s.c_str());
        };
        return editor;
    }
    // Logs the key and the cell before anything acts on them, so the log shows the cursor as it
    // was before the move. The onKeyDown hook comes next and may set the key to 0; the base then
    // receives that 0 and does nothing with it.
    void KeyDown(WORD& key, TShiftState shift) override {
        keys.push_back("down " + std::to_string(key) + (shift.Contains(ssCtrl) ? " ctrl" : "") +
                       " at " + std::to_string(Col()) + "," + std::to_string(Row()));
        if (onKeyDown) onKeyDown(key);
        TCustomGrid::KeyDown(key, shift);
    }
    void KeyPress(char& key) override {
        // The cast keeps characters above 127 from being logged as negative numbers where char is
        // signed.
        keys.push_back("press " + std::to_string(static_cast<unsigned char>(key)) + " at " +
                       std::to_string(Col()) + "," + std::to_string(Row()));
        TCustomGrid::KeyPress(key);
    }
    void ColWidthsChanged() override {
        ++colWidthsChanged;
        TCustomGrid::ColWidthsChanged();
    }
    void RowHeightsChanged() override {
        ++rowHeightsChanged;
        TCustomGrid::RowHeightsChanged();
    }
    void ColumnMoved(int from, int to) override { columnMoves.push_back({from, to}); }
    void RowMoved(int from, int to) override { rowMoves.push_back({from, to}); }
};

// Null until the grid has created its editor. The first key of a test therefore goes to the grid's
// own widget, and this is called afresh for each later key, not once at the start.
QWidget* EditorWidget(TRecordingGrid& grid) {
    return grid.InplaceEditor() ? grid.InplaceEditor()->Widget() : nullptr;
}

// Null when there is no editor or it is not a list editor. The static_cast is unchecked and relies
// on the pick list being built on a QListWidget.
QListWidget* PickListOf(TRecordingGrid& grid) {
    auto* editor = dynamic_cast<TInplaceEditList*>(grid.InplaceEditor());
    return editor ? static_cast<QListWidget*>(editor->PickList()->Widget()) : nullptr;
}

// A press and release of the left button in the middle of a cell.
void ClickCell(TCustomGrid& grid, int col, int row) {
    // The cell must be in view. For the default cell (3,1) the rectangle is 195..259 by 25..49, so
    // the click lands at (227,37); a cell scrolled out has an empty rectangle and the click would
    // land at (0,0), on the fixed corner.
    const TRect r = grid.CellRect(col, row);
    const int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
    SendMouse(grid.ClientWidget(), QEvent::MouseButtonPress, x, y);
    SendMouse(grid.ClientWidget(), QEvent::MouseButtonRelease, x, y);
}

// Moves in two steps, to the midpoint and then to the end, before the release. Tests that count
// calls per step depend on this: a drag of 30 pixels is seen as 15 and then 30.
void Drag(TCustomGrid& grid, int x0, int y0, int x1, int y1) {
    SendMouse(grid.ClientWidget(), QEvent::MouseButtonPress, x0, y0);
    SendMouse(grid.ClientWidget(), QEvent::MouseMove, (x0 + x1) / 2, (y0 + y1) / 2);
    SendMouse(grid.ClientWidget(), QEvent::MouseMove, x1, y1);
    SendMouse(grid.ClientWidget(), QEvent::MouseButtonRelease, x1, y1);
}

// grab renders the widget before it returns, so the DrawCell calls can be read from drawn straight
// afterwards, without a shown window or an event loop.
void Paint(TCustomGrid& grid) {
    grid.Widget()->grab();
}

} // namespace

// Runs one action per row of the table and compares the questions put to SelectCell with the cell
// the cursor ends on. A refusal must leave Col, Row and the selection as they were, and a move
// that leads nowhere must not ask at all. The wheel counts as a cursor move here, one row down
// from (2,2) to (2,3), and Ctrl+End goes to the last row in the same column, (2,4).
TEST(Grids, EveryMoveOfTheCursorAsksSelectCellFirst) {
    struct Case {
        const char* what;
        std::function<void(TRecordingGrid&)> act;
        bool allow;
        std::vector<Cell> asked;
        Cell at; // Col, Row afterwards
    } cases[] = {
        {"Down",
         [](TRecordingGrid& g) { SendKey(g.Widget(), Qt::Key_Down, {}); },
         true,
         {{2, 3}},
         {2, 3}},
        {"Down refused",
         [](TRecordingGrid& g) { SendKey(g.Widget(), Qt::Key_Down, {}); },
         false,
         {{2, 3}},
         {2, 2}},
        {"Right refused",
         [](TRecordingGrid& g) { SendKey(g.Widget(), Qt::Key_Right, {}); },
         false,
         {{3, 2}},
         {2, 2}},
        {"Left",
         [](TRecordingGrid& g) { SendKey(g.Widget(), Qt::Key_Left, {}); },
         true,
         {{1, 2}},
         {1, 2}},
        // The fixed column is never a place for the cursor: nothing to ask.
        {"Left twice",
         [](TRecordingGrid& g) {
             SendKey(g.Widget(), Qt::Key_Left, {});
             SendKey(g.Widget(), Qt::Key_Left, {});
         },
         true,
         {{1, 2}},
         {1, 2}},
        {"Ctrl+End",
         [](TRecordingGrid& g) { SendKey(g.Widget(), Qt::Key_End, {}, Qt::ControlModifier); },
         true,
         {{2, 4}},
         {2, 4}},
        {"click", [](TRecordingGrid& g) { ClickCell(g, 3, 1); }, true, {{3, 1}}, {3, 1}},
        {"click refused", [](TRecordingGrid& g) { ClickCell(g, 3, 1); }, false, {{3, 1}}, {2, 2}},
        // A click on a fixed cell moves nothing.
        {"click on a title", [](TRecordingGrid& g) { ClickCell(g, 3, 0); }, true, {}, {2, 2}},
        {"Row in code", [](TRecordingGrid& g) { g.SetRow(4); }, true, {{2, 4}}, {2, 4}},
        {"Row in code refused", [](TRecordingGrid& g) { g.SetRow(4); }, false, {{2, 4}}, {2, 2}},
        {"Row set to itself", [](TRecordingGrid& g) { g.SetRow(2); }, false, {}, {2, 2}},
        {"Col in code refused", [](TRecordingGrid& g) { g.SetCol(1); }, false, {{1, 2}}, {2, 2}},
        {"Selection in code",
         [](TRecordingGrid& g) {
             // The right and bottom corner becomes the cursor, so nine selected cells give a
             // single question, for (3,3).
             g.SetSelection({1, 1, 3, 3});
         },
         true,
         {{3, 3}},
         {3, 3}},
        {"Selection in code refused",
         [](TRecordingGrid& g) {
             // The whole selection hangs on that one answer: when (3,3) is refused, the rectangle
             // is dropped too, not just the cursor's move.
             g.SetSelection({1, 1, 3, 3});
         },
         false,
         {{3, 3}},
         {2, 2}},
        {"wheel", [](TRecordingGrid& g) { vcltest::SendWheel(&g, -120); }, true, {{2, 3}}, {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRecordingGrid grid;
        // From (2,2) there is a scrolling cell in each direction, so every case has room to move.
        // These two calls ask SelectCell themselves, which is why asked is cleared and the
        // refusing answer installed only after them.
        grid.SetRow(2);
        grid.SetCol(2);
        grid.asked.clear();
        grid.allow = [&c](int, int) { return c.allow; };
        c.act(grid);
        EXPECT_EQ(grid.asked, c.asked);
        EXPECT_EQ(Cell(grid.Col(), grid.Row()), c.at);
        if (!c.allow) {
            // A refusal leaves the selection on the cell too.
            const TGridRect s = grid.Selection();
            EXPECT_EQ(s, (TGridRect{2, 2, 2, 2}));
        }
    }
}

// The edits column is the full sequence of hand-overs: one per keystroke, plus one when the editor
// closes. So F2, x, Enter gives "oldx" twice, and Escape adds the opening text as a last entry,
// which overwrites what was typed.
TEST(Grids, EditorHandsOverEveryChangeAndEscapeGivesBackTheOpeningText) {
    struct Case {
        const char* what;
        std::function<void(TRecordingGrid&)> act;
        std::vector<std::string> edits;
        std::string text; // the cell's text afterwards
        bool editorOpen;
    } cases[] = {
        {"typing abc then Escape",
         [](TRecordingGrid& g) {
             // The first letter goes to the grid, which opens the editor with that letter in place
             // of the old text: the first hand-over is "a", not "olda".
             SendKey(g.Widget(), Qt::Key_A, "a");
             SendKey(EditorWidget(g), Qt::Key_B, "b");
             SendKey(EditorWidget(g), Qt::Key_C, "c");
             SendKey(EditorWidget(g), Qt::Key_Escape, {});
         },
         {"a", "ab", "abc", "old"},
         "old",
         false},
        {"F2, a letter at the end, Enter",
         [](TRecordingGrid& g) {
             // F2 opens the editor on the existing text with the caret at its end, so x gives
             // "oldx" rather than replacing "old".
             SendKey(g.Widget(), Qt::Key_F2, {});
             SendKey(EditorWidget(g), Qt::Key_X, "x");
             SendKey(EditorWidget(g), Qt::Key_Return, "\r");
         },
         {"oldx", "oldx"},
         "oldx",
         false},
        {"Enter opens without a hand-over",
         [](TRecordingGrid& g) { SendKey(g.Widget(), Qt::Key_Return, "\r"); },
         {},
         "old",
         true},
        {"typing then Down closes and moves",
         [](TRecordingGrid& g) {
             SendKey(g.Widget(), Qt::Key_Z, "z");
             // The closing hand-over has to come before the cursor moves. In the other order the
             // second "z" would be written to (1,2), the cell below.
             SendKey(EditorWidget(g), Qt::Key_Down, {});
         },
         {"z", "z"},
         "z",
         false},
        {"EditorMode in code", [](TRecordingGrid& g) { g.SetEditorMode(true); }, {}, "old", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRecordingGrid grid;
        grid.SetOptions(grid.Options() << goEditing);
        // Has to be in place before the action runs, since the editor takes its opening text from
        // here and Escape restores that text.
        grid.texts[{1, 1}] = "old";
        c.act(grid);
        EXPECT_EQ(grid.edits, c.edits);
        EXPECT_EQ(grid.texts[Cell(1, 1)], c.text);
        EXPECT_EQ(grid.EditorMode(), c.editorOpen);
        // Closing hides the editor and keeps the object, so it must exist after every case, also
        // the ones that end closed. The assertion guards the dereference that follows.
        ASSERT_NE(grid.InplaceEditor(), nullptr);
        EXPECT_EQ(grid.InplaceEditor()->Visible(), c.editorOpen);
    }
}

// A cell written elsewhere while its editor stands open: the editor not
// edited shows the new text, and Escape then gives that back; an edited one
// keeps the person's text.
TEST(Grids, InvalidateEditorRereadsAnEditorNotEdited) {
    // The two passes differ in one keystroke before the cell is rewritten. That key alone decides
    // whether InvalidateEditor rereads the cell, and so which text Escape returns: "new" when
    // reread, "old" when not.
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "edited" : "not edited");
        TRecordingGrid grid;
        grid.SetOptions(grid.Options() << goEditing);
        grid.texts[{1, 1}] = "old";
        grid.SetEditorMode(true);
        if (edited) SendKey(EditorWidget(grid), Qt::Key_X, "x");
        // Taken from the editor instead of written as a literal, so the test does not depend on
        // where the caret stood when x was typed.
        const std::string typed = grid.InplaceEditor()->Text().Str();
        // Goes straight into the map, past SetEditText, so the editor cannot know of it until
        // InvalidateEditor is called.
        grid.texts[{1, 1}] = "new";
        grid.InvalidateEditor();
        EXPECT_EQ(grid.InplaceEditor()->Text().Str(), edited ? typed : "new");
        // Drops the hand-over made by typing x, leaving Escape's as the one entry to compare. The
        // unedited editor hands its text over on Escape as well.
        grid.edits.clear();
        SendKey(EditorWidget(grid), Qt::Key_Escape, {});
        EXPECT_EQ(grid.edits, std::vector<std::string>{edited ? "old" : "new"}) << "Escape's text";
    }
}

TEST(Grids, TheEditorOpensOnlyWithEditingOnAScrollingCell) {
    TRecordingGrid grid;
    SendKey(grid.Widget(), Qt::Key_A, "a");
    EXPECT_FALSE(grid.EditorMode());
    // The editor is created on first need: a letter typed without goEditing does not even make
    // one.
    EXPECT_EQ(grid.InplaceEditor(), nullptr);
    // goRowSelect wins over goEditing. ShowEditor then does nothing and does not throw, and it
    // works again once goRowSelect is taken out.
    grid.SetOptions(grid.Options() << goEditing << goRowSelect);
    grid.ShowEditor();
    EXPECT_FALSE(grid.EditorMode());
    grid.SetOptions(grid.Options() >> goRowSelect);
    grid.ShowEditor();
    ASSERT_TRUE(grid.EditorMode());
    // The editor lies on the cell, and follows it when the column widens.
    const TRect cell = grid.CellRect(1, 1);
    EXPECT_EQ(grid.InplaceEditor()->BoundsRect(), cell);
    // The editor is a child of the client widget, which puts its bounds in the same coordinates as
    // CellRect; the comparison above rests on that.
    EXPECT_EQ(grid.InplaceEditor()->Widget()->parentWidget(), grid.ClientWidget());
    // The new width is checked with no paint in between, so the editor must be moved during the
    // call itself.
    grid.SetColWidths(1, 100);
    EXPECT_EQ(grid.InplaceEditor()->Width(), 100);
}

// Follows keys along two routes: from the grid's widget, and from the open editor, which keeps the
// keys that edit its text and forwards the rest to the grid's KeyDown or KeyPress.
TEST(Grids, KeysReachTheSubclassBeforeTheBaseAndTheEditorPassesTheMovingOnes) {
    TRecordingGrid grid;
    grid.SetOptions(grid.Options() << goEditing);
    SendKey(grid.Widget(), Qt::Key_Down, {});
    // One entry, not two: Down carries no character, so no KeyPress follows it.
    ASSERT_EQ(grid.keys.size(), 1u);
    EXPECT_EQ(grid.keys[0], "down 40 at 1,1"); // before the move
    EXPECT_EQ(grid.Row(), 2);

    // A key the subclass clears stops there.
    grid.onKeyDown = [](WORD& key) {
        if (key == VK_DOWN) key = 0;
    };
    SendKey(grid.Widget(), Qt::Key_Down, {});
    EXPECT_EQ(grid.Row(), 2);
    grid.onKeyDown = nullptr;

    // The cursor is at (1,2) by now. The keys logged so far are cleared so that the list below
    // starts with what the editor passes on.
    grid.ShowEditor();
    grid.keys.clear();
    QWidget* editor = EditorWidget(grid);
    SendKey(editor, Qt::Key_Left, {});
    SendKey(editor, Qt::Key_Delete, {});
    EXPECT_TRUE(grid.keys.empty()) << grid.keys[0]; // the text's own keys
    // Plain Delete stayed in the text, but with Ctrl it is forwarded and logged as "down 46 ctrl".
    SendKey(editor, Qt::Key_Delete, {}, Qt::ControlModifier);
    // Enter closes the editor, so the next Enter has to go to the grid's widget and opens it again
    // at the same cell.
    SendKey(editor, Qt::Key_Return, "\r");
    SendKey(grid.Widget(), Qt::Key_Return, "\r"); // opens it again
    SendKey(EditorWidget(grid), Qt::Key_Down, {});
    // Enter typed on the grid itself comes as KeyDown and KeyPress; through
    // the editor, as the character alone.
    EXPECT_EQ(grid.keys,
              (std::vector<std::string>{"down 46 ctrl at 1,2", "press 13 at 1,2", "down 13 at 1,2",
                                        "press 13 at 1,2", "down 40 at 1,2"}));
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_FALSE(grid.EditorMode());
}

// Sends each key to whichever widget has the focus, so the focus itself is under test: a key that
// reached the wrong widget would change the list of edits at the end.
TEST(Grids, OnAWindowTheFocusGoesToTheEditorAndBack) {
    TWinControl form(nullptr);
    form.SetBounds(0, 0, 400, 200);
    TRecordingGrid grid;
    grid.SetOptions(grid.Options() << goEditing << goTabs);
    grid.SetParent(&form);
    form.Widget()->show();
    // Qt reports a focus widget only within the active window. Without this call focusWidget could
    // be null when the first key is sent.
    QApplication::setActiveWindow(form.Widget());
    grid.SetFocus();
    ASSERT_TRUE(grid.Focused());
    auto type = [](int key, const QString& text) {
        SendKey(QApplication::focusWidget(), key, text);
    };
    type(Qt::Key_H, "h");
    ASSERT_TRUE(grid.EditorMode());
    EXPECT_TRUE(grid.InplaceEditor()->Focused());
    // Reaches the editor only because opening it took the focus from the grid.
    type(Qt::Key_I, "i");
    // Tab while typing: the next cell, the editor open there (invariant 9).
    type(Qt::Key_Tab, "\t");
    EXPECT_EQ(Cell(grid.Col(), grid.Row()), Cell(2, 1));
    EXPECT_TRUE(grid.EditorMode());
    EXPECT_TRUE(grid.InplaceEditor()->Focused());
    type(Qt::Key_Escape, {});
    EXPECT_TRUE(grid.Focused());
    type(Qt::Key_Return, "\r");
    EXPECT_TRUE(grid.InplaceEditor()->Focused());
    type(Qt::Key_Escape, {});
    EXPECT_TRUE(grid.Focused());
    // In order: "h" and "hi" as typed, "hi" again when Tab closes the editor on (1,1), then an
    // empty text for each of the two Escapes on (2,1), which had no text to give back.
    EXPECT_EQ(grid.edits, (std::vector<std::string>{"h", "hi", "hi", "", ""}));
    EXPECT_EQ(grid.texts[Cell(1, 1)], "hi");
    // Takes the grid off the form while both still exist, so neither destructor meets the other as
    // parent or child.
    grid.SetParent(nullptr);
}

TEST(Grids, ThePickListIsFilledAtEveryDropDownAndShowsDropDownRows) {
    TRecordingGrid grid;
    grid.SetOptions(grid.Options() << goEditing);
    grid.style = esPickList;
    grid.dropDownRows = 3;
    grid.pick = {"uno", "due", "tre", "quattro", "cinque"};
    // The second item of the list, which is why row 1 is expected to be current after the
    // drop-down.
    grid.texts[{1, 1}] = "due";
    grid.SetEditorMode(true);
    auto* editor = dynamic_cast<TInplaceEditList*>(grid.InplaceEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->EditStyle(), esPickList);
    EXPECT_EQ(grid.pickAsks, 0); // not before a drop-down

    SendKey(EditorWidget(grid), Qt::Key_F4, {});
    QListWidget* list = PickListOf(grid);
    ASSERT_TRUE(editor->ListVisible());
    EXPECT_EQ(grid.pickAsks, 1);
    EXPECT_EQ(list->count(), 5);
    EXPECT_EQ(list->currentRow(), 1); // the editor's text
    // Height without the frame, divided by the height of one row, gives the rows in view: 3 of the
    // 5 items, as dropDownRows asks.
    EXPECT_EQ((list->height() - 2 * list->frameWidth()) / list->sizeHintForRow(0), 3);
    // Escape in the list closes the list alone. Nothing is handed over, and the editor stays open
    // for the next drop-down.
    SendKey(list, Qt::Key_Escape, {});
    EXPECT_FALSE(editor->ListVisible());
    EXPECT_TRUE(grid.edits.empty());

    // Asked again at the next drop-down: the items may depend on the moment.
    grid.pick = {"a", "b"};
    SendKey(EditorWidget(grid), Qt::Key_Down, {}, Qt::AltModifier);
    ASSERT_TRUE(editor->ListVisible());
    EXPECT_EQ(grid.pickAsks, 2);
    EXPECT_EQ(list->count(), 2);
    // dropDownRows is an upper limit: with two items the list shrinks to two rows and does not
    // stay at three.
    EXPECT_EQ((list->height() - 2 * list->frameWidth()) / list->sizeHintForRow(0), 2);
    list->setCurrentRow(1);
    // Enter in the list hands the chosen item over once and leaves the editor open.
    SendKey(list, Qt::Key_Return, "\r");
    EXPECT_FALSE(editor->ListVisible());
    EXPECT_EQ(grid.edits, std::vector<std::string>{"b"});
    EXPECT_TRUE(grid.EditorMode());

    // Closing the editor closes the list.
    SendKey(EditorWidget(grid), Qt::Key_F4, {});
    ASSERT_TRUE(editor->ListVisible());
    grid.HideEditor();
    EXPECT_FALSE(editor->ListVisible());
    // A grid that goes with its list shown takes the list along.
    grid.SetEditorMode(true);
    SendKey(EditorWidget(grid), Qt::Key_F4, {});
    EXPECT_TRUE(editor->ListVisible());
}

// The counters add up over the whole test, so each expected number includes the calls before it.
// Setting a size to the value it already has must not count.
TEST(Grids, SizeChangesInCodeAndByDragCallTheChangeHandlersOnce) {
    TRecordingGrid grid;
    grid.SetColWidths(2, 80);
    EXPECT_EQ(grid.colWidthsChanged, 1);
    grid.SetColWidths(2, 80); // no change
    EXPECT_EQ(grid.colWidthsChanged, 1);
    grid.SetRowHeights(1, 30);
    EXPECT_EQ(grid.rowHeightsChanged, 1);
    // One call for all the columns together, and it also replaces the 80 set on column 2 by
    // itself.
    grid.SetDefaultColWidth(50);
    EXPECT_EQ(grid.colWidthsChanged, 2);
    EXPECT_EQ(grid.ColWidths(2), 50);

    // Dragging a border needs goColSizing; without it the drag moves nothing.
    const int border = grid.CellRect(2, 0).Right;
    Drag(grid, border, 5, border + 30, 5);
    EXPECT_EQ(grid.ColWidths(2), 50);
    EXPECT_EQ(grid.colWidthsChanged, 2);
    grid.SetOptions(grid.Options() << goColSizing << goRowSizing);
    // The width follows the pointer as it moves: 50 + 15 = 65, then 50 + 30 = 80. That makes two
    // calls, from 2 to 4, and the release adds none.
    Drag(grid, border, 5, border + 30, 5);
    EXPECT_EQ(grid.ColWidths(2), 80);
    EXPECT_EQ(grid.colWidthsChanged, 4); // one per step of the drag
    const int bottom = grid.CellRect(0, 1).Bottom;
    // Pressed at x = 5, in the fixed column, where row borders can be dragged. The height goes
    // from 30 to 25 to 20, so the count rises from 1 to 3.
    Drag(grid, 5, bottom, 5, bottom - 10);
    EXPECT_EQ(grid.RowHeights(1), 20);
    EXPECT_EQ(grid.rowHeightsChanged, 3);
    // Only in the fixed row: the same x lower down is a cell.
    Drag(grid, border, 40, border + 30, 40);
    EXPECT_EQ(grid.ColWidths(2), 80);
}

// Uses 100000 rows so that painting cells out of view, or scrolling in pixels, would show up at
// once in the counts. Row 0 is fixed, so a scroll bar value of v puts row v + 1 on top.
TEST(Grids, PaintDrawsTheVisibleCellsOnlyAndScrollsByRows) {
    TRecordingGrid grid;
    grid.SetColCount(30);
    grid.SetRowCount(100000);
    grid.SetBounds(0, 0, 300, 200);
    QScrollBar* bar = grid.ScrollArea()->verticalScrollBar();
    const int visibleRows = grid.VisibleRowCount();
    // The range counts rows: the last page starts where the last rows fit.
    EXPECT_EQ(bar->maximum(), 100000 - visibleRows - 1);
    // If 6 rows fit, the last page starts at row 99994 and shows 99994 to 99999; the bar's maximum
    // is one less, 99993.
    EXPECT_EQ(bar->pageStep(), visibleRows);

    // Lists the rows painted, merging only neighbours that are equal. It relies on the grid
    // drawing row by row; drawn column by column, the same rows would be listed over and over.
    auto shownRows = [&grid] {
        std::vector<int> rows;
        for (const Cell& c : grid.drawn)
            if (rows.empty() || rows.back() != c.second) rows.push_back(c.second);
        return rows;
    };
    auto expectVisibleOnly = [&grid](int firstRow, int firstCol) {
        // 25 and 65 are the cell sizes with their line. The + 1 stands for the cell cut off at the
        // edge, so a client height of 190 gives 7 + 1 = 8 rows, the fixed one included. It holds
        // while the client size is no exact multiple of a cell.
        const int rowsShown = grid.ClientHeight() / 25 + 1, colsShown = grid.ClientWidth() / 65 + 1;
        // An exact count, so a cell drawn twice fails as much as one left out.
        EXPECT_EQ(grid.drawn.size(), static_cast<std::size_t>(rowsShown * colsShown));
        for (const Cell& c : grid.drawn) {
            EXPECT_TRUE(c.first == 0 || (c.first >= firstCol && c.first < firstCol + colsShown));
            EXPECT_TRUE(c.second == 0 || (c.second >= firstRow && c.second < firstRow + rowsShown));
        }
    };
    Paint(grid);
    expectVisibleOnly(1, 1);

    grid.drawn.clear();
    bar->setValue(50000);
    EXPECT_EQ(grid.TopRow(), 50001);
    Paint(grid);
    expectVisibleOnly(50001, 1);
    ASSERT_FALSE(grid.drawn.empty());
    EXPECT_EQ(shownRows().front(), 0); // the fixed row stays put
    EXPECT_EQ(grid.CellRect(1, 50001).Top, 25);
    // A cell scrolled out of view has an empty rectangle, not one with negative coordinates.
    EXPECT_EQ(grid.CellRect(1, 1), TRect());

    // Moving the cursor out of view scrolls to it by rows.
    grid.SetRow(99999);
    // Scrolls just far enough: row 99999 becomes the last one wholly in view, not the top one.
    EXPECT_EQ(grid.TopRow(), 100000 - visibleRows);
    EXPECT_EQ(bar->value(), bar->maximum());
    grid.SetCol(29);
    EXPECT_GT(grid.LeftCol(), 1);
    EXPECT_EQ(grid.CellRect(0, 99999).Left, 0); // the fixed column stays put

    // Invalidating a cell repaints that cell alone; a row or a column, its cells.
    grid.drawn.clear();
    // A full repaint first, which leaves nothing else waiting to be drawn and gives the number of
    // cells of column 0 in view, against which InvalidateCol is checked further down.
    grid.Invalidate();
    Paint(grid);
    const auto column0 = std::count_if(grid.drawn.begin(), grid.drawn.end(),
                                       [](const Cell& c) { return c.first == 0; });
    grid.drawn.clear();
    grid.InvalidateCell(29, 99999);
    Paint(grid);
    EXPECT_EQ(grid.drawn, std::vector<Cell>{Cell(29, 99999)});
    grid.drawn.clear();
    grid.InvalidateRow(99998);
    Paint(grid);
    EXPECT_EQ(shownRows(), std::vector<int>{99998});
    grid.drawn.clear();
    grid.InvalidateCol(0);
    Paint(grid);
    EXPECT_EQ(grid.drawn.size(), static_cast<std::size_t>(column0));
    EXPECT_EQ(column0, 1 + visibleRows); // at the end, the last row fits wholly
}

TEST(Grids, ADrawCellThatChangesTheGridEndsThePaintSafely) {
    TRecordingGrid grid;
    int beyond = 0; // cells drawn that the grid no longer has
    // Changes the layout from inside DrawCell, in two places. Once the row count has dropped to 2,
    // a paint that went on with its old bounds would ask for (2,2), and beyond would count it.
    grid.onDraw = [&grid, &beyond](int col, int row) {
        if (col >= grid.ColCount() || row >= grid.RowCount()) ++beyond;
        if (col == 2 && row == 1) grid.SetColWidths(2, 0); // a column hidden while drawn
        if (col == 1 && row == 2) grid.SetRowCount(2);
    };
    Paint(grid);
    EXPECT_EQ(beyond, 0);
    // This and the next check also prove that both triggers were reached within the one call of
    // Paint.
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.ColWidths(2), 0);
    // Removed so that the second paint shows the grid as the changes left it, with no further
    // change while it draws.
    grid.onDraw = nullptr;
    grid.drawn.clear();
    Paint(grid);                      // the grid asked for another paint
    EXPECT_EQ(grid.drawn.size(), 8u); // 2 rows of 5 columns, one of them 0 wide
}

TEST(Grids, CellGeometryAndMouseToCell) {
    TRecordingGrid grid;
    // 64 x 24 cells, each with its line after it.
    EXPECT_EQ(grid.CellRect(1, 1), TRect(65, 25, 129, 49));
    struct Case {
        int x, y;
        Cell cell;
    } cases[] = {
        {0, 0, {0, 0}},      {65, 25, {1, 1}},
        {128, 48, {1, 1}},   {129, 49, {1, 1}}, // the lines belong to the cell before them
        {130, 50, {2, 2}},   {-1, 5, {-1, -1}},
        {5, 4000, {-1, -1}}, {4000, 5, {-1, -1}},
    };
    for (const Case& c : cases) {
        // Start at a valid cell, so that a result of (-1,-1) proves MouseToCell wrote both values.
        // A point beyond one edge gives -1 for both, even where the other coordinate is over a
        // cell, as with (5,4000).
        int col = 0, row = 0;
        grid.MouseToCell(c.x, c.y, col, row);
        EXPECT_EQ(Cell(col, row), c.cell) << c.x << "," << c.y;
    }
    // Without lines the cells touch.
    grid.SetOptions(TGridOptions{});
    // Cell (2,2) now starts at 2 * 64 = 128 and 2 * 24 = 48; with lines it started at 130 and 50.
    EXPECT_EQ(grid.CellRect(2, 2), TRect(128, 48, 192, 72));
}

TEST(Grids, DraggedColumnsAndRowsMoveTheirSizesThenTellTheSubclass) {
    TRecordingGrid grid;
    // The odd width marks the column, so its new place can be told from the widths alone.
    grid.SetColWidths(2, 90);
    // Measured once for both drags, which holds because the first one must change nothing. The 20
    // pixels inward keep the press clear of the borders.
    const TRect from = grid.CellRect(2, 0), to = grid.CellRect(4, 0);
    Drag(grid, from.Left + 20, 10, to.Left + 20, 10);
    EXPECT_TRUE(grid.columnMoves.empty()); // needs goColMoving
    grid.SetOptions(grid.Options() << goColMoving << goRowMoving);
    // The second index is where the column ends up: widths 64, 64, 90, 64, 64 become 64, 64, 64,
    // 64, 90, with columns 3 and 4 each moving one to the left.
    Drag(grid, from.Left + 20, 10, to.Left + 20, 10);
    EXPECT_EQ(grid.columnMoves, std::vector<Cell>{Cell(2, 4)});
    EXPECT_EQ(grid.ColWidths(4), 90);
    EXPECT_EQ(grid.ColWidths(2), 64);

    grid.SetRowHeights(3, 40);
    const TRect r3 = grid.CellRect(0, 3), r1 = grid.CellRect(0, 1);
    // The same in the other direction: row 3 goes up to 1, and the rows in between move down by
    // one.
    Drag(grid, 10, r3.Top + 5, 10, r1.Top + 5);
    EXPECT_EQ(grid.rowMoves, std::vector<Cell>{Cell(3, 1)});
    EXPECT_EQ(grid.RowHeights(1), 40);
    // A press and release on the same title moves nothing.
    ClickCell(grid, 3, 0);
    EXPECT_EQ(grid.columnMoves.size(), 1u);
}

TEST(Grids, BadIndexesAndCountsAreRefused) {
    struct Case {
        const char* what;
        std::function<void(TCustomGrid&)> act;
    } cases[] = {
        {"Row past the end", [](TCustomGrid& g) { g.SetRow(5); }},
        {"negative Col", [](TCustomGrid& g) { g.SetCol(-1); }},
        {"width of a missing column", [](TCustomGrid& g) { g.SetColWidths(5, 10); }},
        {"height of a negative row", [](TCustomGrid& g) { g.SetRowHeights(-1, 10); }},
        {"as many fixed columns as columns", [](TCustomGrid& g) { g.SetFixedCols(5); }},
        {"negative fixed rows", [](TCustomGrid& g) { g.SetFixedRows(-1); }},
    };
    // Valid indexes run from 0 to 4, and at least one column must stay unfixed. The checks after
    // the throw make sure the refused call left cursor and column count untouched.
    for (const Case& c : cases) {
        TRecordingGrid grid;
        EXPECT_THROW(c.act(grid), EInvalidGridOperation) << c.what;
        EXPECT_EQ(Cell(grid.Col(), grid.Row()), Cell(1, 1)) << c.what;
        EXPECT_EQ(grid.ColCount(), 5) << c.what;
    }
    // A smaller count takes the cursor along, without asking.
    TRecordingGrid grid;
    grid.SetRow(4);
    grid.asked.clear();
    // Rows 0 to 2 remain, so the cursor goes from 4 to 2. Shrinking adapts the cursor and the
    // fixed rows to the new count, where the setters above throw.
    grid.SetRowCount(3);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_TRUE(grid.asked.empty());
    grid.SetRowCount(1); // takes the fixed row along
    EXPECT_EQ(grid.FixedRows(), 0);
}

TEST(Grids, SampleGridPicture) {
    TRecordingGrid grid;
    grid.SetOptions(grid.Options() << goEditing);
    grid.SetBounds(0, 0, 330, 150);
    grid.SetColCount(8);
    grid.SetRowCount(20);
    // Titles in the fixed row run from "Col A" to "Col G". The cells below hold r * 10 + c, so the
    // picture shows at a glance whether a text is in its place: column 3 of row 2 reads 23.
    for (int c = 1; c < 8; ++c)
        grid.texts[{c, 0}] = std::string("Col ") + char('A' + c - 1);
    for (int r = 1; r < 20; ++r) {
        grid.texts[{0, r}] = std::to_string(r);
        for (int c = 1; c < 8; ++c)
            grid.texts[{c, r}] = std::to_string(r * 10 + c);
    }
    grid.style = esPickList;
    // The cursor lands on (2,3) and the editor opens there, leaving (1,1) uncovered for the
    // highlight check.
    grid.SetSelection({1, 1, 2, 3});
    grid.ShowEditor();
    ASSERT_TRUE(grid.EditorMode());
    const QImage image = grid.Widget()->grab().toImage();
    EXPECT_TRUE(image.save(QString::fromStdString(testsupport::ShotPath("grid-sample.png"))));
    // A selected cell is highlighted; the fixed cells have the button face.
    const QPoint selected = grid.ClientWidget()->mapTo(grid.Widget(), QPoint(70, 28));
    // grab pictures the whole widget, frame included, so client points are mapped before they are
    // looked up. (70,28) is 5 across and 3 down in cell (1,1), and (30,5) is in the fixed corner.
    // Both lookups count on one image pixel per widget pixel.
    const QPoint fixed = grid.ClientWidget()->mapTo(grid.Widget(), QPoint(30, 5));
    EXPECT_EQ(image.pixelColor(selected), ToQColor(clHighlight));
    EXPECT_EQ(image.pixelColor(fixed), ToQColor(clBtnFace));
}

// The string grid keeps its texts, also past its present size, and hands
// them to the editor.
TEST(StringGrid, KeepsTexts) {
    TStringGrid grid(nullptr);
    grid.SetColCount(3);
    grid.SetRowCount(2);
    grid.SetCells(2, 1, "uno");
    // Outside the grid's 3 columns and 2 rows, yet it is kept and readable at once, and growing
    // the grid later neither loses nor moves it.
    grid.SetCells(5, 7, "fuori");
    // A negative index is dropped without an exception, and reading it back gives an empty text,
    // unlike SetRow or SetCol, which throw.
    grid.SetCells(-1, 0, "no");
    EXPECT_EQ(std::string(grid.Cells(2, 1).c_str()), "uno");
    EXPECT_EQ(std::string(grid.Cells(5, 7).c_str()), "fuori");
    EXPECT_EQ(std::string(grid.Cells(0, 0).c_str()), "");
    EXPECT_EQ(std::string(grid.Cells(-1, 0).c_str()), "");
    grid.SetRowCount(8);
    grid.SetColCount(6);
    EXPECT_EQ(std::string(grid.Cells(5, 7).c_str()), "fuori");
    grid.Refresh();
}
