// The user's commands on TZorvGrid: keys typed in the in-place editor, the
// Enter key, mouse clicks and drags on headers and cells, the wheel, the
// copy and paste menu, and deleting a row after a question. All of it works
// through the grid's virtual operations, so a descendant's data gets the
// same commands.
//
// Mouse states (all -1 when idle): a column picked for a move (FMovingCol,
// ended by the next Ctrl-click on a column or any click outside the header
// row); a column resize (FDragCol with FDragY inside the header row, ended
// only by a mouse-up on a cell of the current row); a pressed cell (FDragCol,
// FDragRow, ended by the mouse-up that opens the editor there).
#include "components/controls/Zorvgrid.h"
#include "components/controls/Zorvmemo.h"
#include "platform/vcl/gui/Clipbrd.h"
#include "platform/vcl/gui/Menus.h"
#include "utilities/core/Clsmousewait.h"
#include "utilities/core/Utilitiescomuni.h"
#include "utilities/gui/Utilitiesgrafiche.h"

using quilbase::clsString;
using quilbase::clsStrings;

namespace {

// Yes and No with the question icon: a Cancel would only do what No does.
constexpr int kQuestion = MB_YESNO | MB_ICONQUESTION;

const char* const kAskCopy = "Do you want to copy all the rows to clipboard?";
const char* const kAskPaste =
    "Do you want to PASTE TEXT from clipboard starting from the current cell?";
const char* const kAskPasteAgain =
    "This action can't be undone after confirmation. Do you want to continue?";

} // namespace

// --- Keys in the editor -------------------------------------------------------------------

bool TZorvGrid::EditorKeyDown(WORD& Key, TShiftState Shift) {
    const int col = Col, row = Row, colCount = ColCount, rowCount = RowCount;
    const int page = LastVisibleRow - FirstRow + 1;
    const bool alt = Shift.Contains(ssAlt), shift = Shift.Contains(ssShift);
    // "Move to (c, r); else to (c2, r2)": the second move when the first
    // left the editor without the focus.
    const auto moveElse = [this](int c, int r, int c2, int r2) {
        if (!SetCellFocus(c, r)) SetCellFocus(c2, r2);
    };
    bool handled = true;
    switch (Key) {
    case VK_ESCAPE:
        // A refused text gives way to the cell's value; otherwise the
        // text is written back and the editor maximized or restored.
        if (HoldsRefusedText()) {
            UndoEditorChanges();
            Key = VK_HOME;
            break;
        }
        if (!SaveEditorChanges(EditorVisible())) {
            Key = 0;
            break;
        }
        SetMaximizeEditor(!MaximizeEditor);
        SetFocus();
        Key = VK_HOME;
        break;
    case VK_PRIOR:
        if (MaximizeEditor) {
            handled = false;
            break;
        }
        moveElse(col, alt ? 0 : row - page, col, 0);
        Key = VK_HOME;
        break;
    case VK_NEXT:
        if (MaximizeEditor) {
            handled = false;
            break;
        }
        moveElse(col, alt ? rowCount - 1 : row + page, col, rowCount - 1);
        Key = VK_HOME;
        break;
    case VK_END:
        if (alt)
            SetCellFocus(colCount - 1, row);
        else
            handled = false;
        break;
    case VK_HOME:
        if (alt)
            SetCellFocus(0, row);
        else
            handled = false;
        break;
    case VK_LEFT:
        if (!FEditor || FEditor->SelStart() != 0) break; // the caret moves in the text
        if (MaximizeEditor) {
            handled = false;
            break;
        }
        moveElse(col - 1, row, colCount - 1, row - 1);
        Key = VK_HOME;
        break;
    case VK_RIGHT:
        if (!FEditor || FEditor->SelStart() < FEditor->Text().Length()) break;
        if (MaximizeEditor) {
            handled = false;
            break;
        }
        moveElse(col + 1, row, 0, row + 1);
        Key = VK_END;
        break;
    case VK_UP:
    case VK_DOWN: {
        if (MaximizeEditor) {
            handled = false;
            break;
        }
        // Shift selects, Alt toggles the row being left.
        if (shift)
            SelectRow(row);
        else if (alt)
            ToggleRow(row);
        if (Key == VK_UP)
            SetCellFocus(col, row - 1);
        else if ((!shift && !alt) || row < rowCount - 1)
            // Plain Down on the last row appends one; with Shift or Alt it stays.
            SetCellFocus(col, row + 1);
        Key = VK_HOME;
        break;
    }
    case VK_INSERT: {
        if (!alt) break;
        // The reload would drop what the editor holds.
        if (!SaveEditorChanges(EditorVisible())) {
            Key = 0;
            break;
        }
        AddRows(1);
        Reload(true);
        const int newCount = RowCount;
        if (MaximizeEditor) {
            handled = false;
            break;
        }
        moveElse(col, newCount - 1, col, newCount - 1);
        Key = VK_HOME;
        break;
    }
    case VK_DELETE: {
        if (!alt) break; // the editor deletes a character
        const int shown = Row + (Options.Contains(mgRowHeadersStartFromOne) ? 1 : 0);
        const AnsiString question = ReplaceAll(TextAskDeleteRow, "#row#", CountText(shown));
        if (AppMessageBox(question, true, kQuestion) != IDYES) break;
        DeleteRow(Row);
        SetCellFocus(col, Row < RowCount ? Row : RowCount - 1);
        Key = VK_HOME;
        break;
    }
    default:
        handled = false;
        break;
    }
    return handled;
}

bool TZorvGrid::EditorKeyPress(char& Key) {
    if (Key != '\r') return false;
    if (MaximizeEditor) return true; // the maximized editor breaks the line itself
    if (Options.Contains(mgLineFeedByRow))
        SetCellFocus(Col, Row + 1);
    else if (!SetCellFocus(Col + 1, Row))
        SetCellFocus(0, Row + 1);
    if (!SetCellFocus(Col, Row)) SetCellFocus(0, Row + 1);
    Key = 0;
    return true;
}

// --- Mouse ---------------------------------------------------------------------------------

void TZorvGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    int c = -1, r = -1;
    if (Button == mbLeft && 0 < Y && Y < FHeaderHeight) {
        if (Shift.Contains(ssCtrl)) {
            // Moving a column: the first Ctrl-click picks it, the second
            // drops it on the column under the point.
            if (FMovingCol >= 0) {
                if (GetCell(X, Y, c, r) && c >= 0) {
                    MoveColumn(FMovingCol, c);
                    FMovingCol = -1;
                }
            } else {
                FMovingCol = GetCell(X, Y, c, r) ? c : -1;
            }
            RePaint(true);
        } else if (FDragCol < 0) {
            if (GetCell(X, Y, c, r)) {
                FDragCol = c;
                FDragRow = r;
                FDragX = X;
                FDragY = Y;
                FDragFirstRow = FirstRow;
            }
        } else {
            ChangeColWidth(FDragCol, X - FDragX);
            RePaint(true);
            DrawLine(Canvas(), FDragX, 1, FDragX, FHeaderHeight - 1);
            FDragX = X;
            FDragY = Y;
        }
    } else if (Button == mbLeft) {
        FMovingCol = -1;
        if (X < FixedColWidth) {
            if (!Options.Contains(mgCanSelectRow)) return;
            r = GetRowAt(Y);
            if (r < 0) return;
            if (!Shift.Contains(ssShift)) {
                ToggleRow(r);
                return;
            }
            // The run of rows above r in r's state flips as a whole.
            const bool state = RowIsSelected(r);
            for (int k = r; k >= 0 && RowIsSelected(k) == state; --k) {
                ToggleRow(k);
                RefreshRow(k);
            }
        } else if (GetCell(X, Y, c, r)) {
            SelectCell(c, r, false);
            FDragCol = Col;
            FDragRow = Row;
            FDragFirstRow = FirstRow;
        }
    } else if (Button == mbRight) {
        MakePopupMenu();
        const TPoint at = ClientToScreen(TPoint(X, Y));
        FPopupMenu->Popup(at.x, at.y);
    }
}

void TZorvGrid::MouseMove(TShiftState Shift, int X, int Y) {
    if (0 < Y && Y < FHeaderHeight && Shift.Contains(ssLeft) && 0 < FDragY &&
        FDragY < FHeaderHeight) {
        SetCursor(Shift.Contains(ssCtrl) ? crDrag : crHSplit);
        ChangeColWidth(FDragCol, X - FDragX);
        RePaint(true);
        DrawLine(Canvas(), FDragX, 1, FDragX, FHeaderHeight - 1);
        FDragX = X;
        return;
    }
    int c = -1, r = -1;
    if (FDragRow > 0 && GetCell(X, Y, c, r) && r != FDragRow && Options.Contains(mgScroll)) {
        // The rows follow the mouse.
        SetFirstRow(FirstRow + FDragRow - r);
        FDragX = -1;
        FDragCol = -1;
    }
}

void TZorvGrid::MouseUp(TMouseButton /*Button*/, TShiftState /*Shift*/, int X, int Y) {
    int c = -1, r = -1;
    if (!GetCell(X, Y, c, r) || Row != FDragRow) return; // a resize goes on
    FDragFirstRow = FDragY = FDragX = FDragRow = FDragCol = -1;
    SetCellFocus(Col, Row);
    Invalidate();
}

bool TZorvGrid::DoMouseWheel(TShiftState Shift, int WheelDelta, const TPoint& MousePos) {
    const bool handled = TZorvScrolling::DoMouseWheel(Shift, WheelDelta, MousePos);
    if (!handled) SetRow(Row + (-WheelDelta * Mouse->WheelScrollLines()) / WHEEL_DELTA);
    return handled;
}

// --- The menu ------------------------------------------------------------------------------

void TZorvGrid::MakePopupMenu() {
    if (FPopupMenu) return;
    FPopupMenu = new TPopupMenu(this);
    const char* const captions[] = {"Copy to clipboard", "Paste from clipboard"};
    for (int tag = 0; tag < 2; ++tag) {
        auto* item = new TMenuItem(FPopupMenu);
        item->SetCaption(captions[tag]);
        item->SetTag(tag);
        item->OnClick = [this](TObject* sender) { PopupCommand(sender); };
        FPopupMenu->Items()->Add(item);
    }
}

bool TZorvGrid::Ask(const char* question) {
    return AppMessageBox(question, false, kQuestion) == IDYES;
}

void TZorvGrid::PopupCommand(TObject* Sender) {
    const clsMouseWait wait;
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item) return;
    if (item->Tag() == 0)
        CopyAllRows();
    else if (item->Tag() == 1)
        PasteFromClipboard();
}

void TZorvGrid::CopyAllRows() {
    if (!Ask(kAskCopy)) return;
    SelectAllRows();
    clsStrings list;
    CopySelectedRows(list, {.trim = true, .header = true});
    if (list.Count() > 0) Clipboard()->SetAsText(ToAnsi(list.Join("\r\n")));
    UnSelectAllRows();
}

void TZorvGrid::PasteFromClipboard() {
    // The current cell's pending text first, so the paste and it never
    // write over each other.
    if (!SaveEditorChanges(EditorVisible())) return;
    if (!Ask(kAskPaste) || !Ask(kAskPasteAgain)) return;
    clsStrings lines;
    lines.SetLines(ToCls(Clipboard()->AsText()));
    const int startCol = Col, startRow = Row;
    PasteLines(lines, startCol, startRow, Clipboard()->UnheldCharacters());
    SetColRow(startCol, startRow, true);
    Reload(true);
}

void TZorvGrid::PasteLines(const clsStrings& lines, int ACol, int ARow,
                           const AnsiString& /*unheld*/) {
    for (int i = 0; i < lines.Count(); ++i) {
        const int row = ARow + i;
        if (row >= RowCount) {
            if (Options.Contains(mgNoAutomaticAddRow)) break;
            AddRows(1);
        }
        const clsString line = lines.ValueAt(i);
        int col = ACol;
        for (int pos = 0; pos >= 0;)
            SetCellText(col++, row, quilbase::GetToken(line, '\t', pos));
    }
}
