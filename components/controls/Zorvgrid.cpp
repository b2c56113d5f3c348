#include "components/controls/Zorvgrid.h"

#include "QuilBase/Scopes.h"
#include "components/controls/Zorvmemo.h"
#include "platform/vcl/gui/Menus.h"
#include "platform/vcl/gui/Scrollbar.h"
#include "utilities/core/Utilitiescomuni.h"
#include "utilities/gui/Utilitiesgrafiche.h"

#include <algorithm>

using quilbase::clsCInts;
using quilbase::clsString;
using quilbase::clsStrings;

namespace {

// Invariant 2: one of each for every grid of the process.
bool gPainting = false;
bool gSettingFirstRow = false;

// The word of the bitset that holds row r and the row's place in it; the
// unsigned division sends a negative row to a word that never exists.
unsigned WordOf(int r) {
    return static_cast<unsigned>(r) / 32;
}
// Row 70 lies in word 2 at place 6, since 70 = 2 * 32 + 6.
unsigned BitOf(int r) {
    return static_cast<unsigned>(r) % 32;
}

// Style bits every cell is drawn with: one line, cut at the character.
constexpr int kCellStyle = kTsFirstLine | kTsNoSyllables;

} // namespace

TZorvGrid::TZorvGrid(TComponent* owner) : TZorvScrolling(owner) {
    // The shift is made on an unsigned 1, so the mask of place 31 does not overflow a signed int.
    for (int i = 0; i < 32; ++i)
        FBitMask[i] = static_cast<int>(1u << i);
}

TZorvGrid::~TZorvGrid() {
    BeginDestruction();
}

// --- Painting --------------------------------------------------------------------------

void TZorvGrid::Paint() {
    RePaint(false);
}

void TZorvGrid::RePaint(bool headersOnly) {
    // A paint that starts while another is running is dropped, also when it belongs to another
    // grid.
    if (gPainting) return;
    const quilbase::clsFlagScope painting(gPainting);
    quilbase::Quietly([&] {
        TCanvas* canvas = Canvas();
        const TRect free = FreeRect();
        canvas->Brush()->SetColor(Color());
        canvas->Rectangle(free);
        // The loops below take their limits from GridWidth, GridHeight and RowHeight, so these
        // must be fresh.
        Measure();
        // Without column widths, as this class's Reload leaves them, only the background is drawn.
        if (FColWidths.Count() == 0) return;
        LastVisibleColumn = -1;

        const bool rowHeaders = ShowsRowHeaders();
        const bool colHeaders = ShowsColumnHeaders();
        const bool connected = GetConnected();

        // The headers are drawn by the same loops as the cells, as one row and one column before
        // the first. With FirstRow 5 and column headers, r starts at 4 for the header line and row
        // 5 comes one RowHeight lower.
        int r = colHeaders ? FirstRow - 1 : FirstRow;
        for (int y = 0; y < GridHeight && r < RowCount; y += RowHeight) {
            int c = rowHeaders ? FirstCol - 1 : FirstCol;
            for (int x = 0; x < GridWidth && c < ColCount; ++c) {
                const int w = c < FirstCol ? FixedColWidth : ColWidth(c);
                if (InsideRect(x, y, x + w, y + RowHeight, free.Left, free.Top, free.Right,
                               free.Bottom)) {
                    if (r < FirstRow) {
                        // The corner cell (c < FirstCol) stays blank: the
                        // title of a column scrolled out is not shown.
                        if (c >= FirstCol && colHeaders)
                            DrawColHeaderCell(c, x, 0, x + w, RowHeight, kZorvHeaderColor);
                    } else if (c < FirstCol) {
                        // Selection shows in the row header alone; the cells of a selected row
                        // keep their usual colours.
                        const TColor colour =
                            RowIsSelected(r) ? kZorvSelectedColor : kZorvHeaderColor;
                        if (rowHeaders)
                            DrawRowHeaderCell(Options.Contains(mgRowHeadersStartFromOne) ? r + 1
                                                                                         : r,
                                              x, y, x + w, y + RowHeight, colour);
                    } else {
                        // The current row's colour goes before the alternating ones.
                        const TColor colour = r == Row       ? kZorvCurrentRowColor
                                              : (r % 2 != 0) ? kZorvOddRowColor
                                                             : kZorvEvenRowColor;
                        if (!headersOnly && connected)
                            DrawCell(c, r, x, y, x + w, y + RowHeight, colour);
                    }
                    if (GridWidth >= x + w) LastVisibleColumn = c;
                }
                x += w;
            }
            // Not connected: the header row only.
            if (!connected) break;
            ++r;
        }
        // On a connected grid r has stopped one past the last row drawn. With rows 10 to 19 on
        // screen r is 20 and the page step is 9, so the last row drawn becomes the first of the
        // next page.
        GetVerticalScrollBar()->SetLargeChange(r + 1 > FirstRow ? r - FirstRow - 1 : 1);
    });
}

void TZorvGrid::Measure() {
    // TextHeight and TextWidth below depend on the canvas font, so the grid's font goes in first.
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    GridWidth = FreeWidth() - (GetShowScrollBars() ? GetVerticalScrollBar()->Width() : 0) - 2;
    GridHeight = FreeHeight() - (GetShowScrollBars() ? GetHorizontalScrollBar()->Height() : 0) - 2;
    RowHeight = canvas->TextHeight("W") + 6;
    // One line is set aside for the column headers, whether or not they show: a GridHeight of 210
    // with rows of 20 gives 10 - 1 = 9.
    VisibleRows = GridHeight / RowHeight - 1;
    // This is the row just after the wholly visible ones, cut at RowCount: FirstRow 0 with 9
    // visible rows gives 9.
    LastVisibleRow = std::min(FirstRow + VisibleRows, RowCount);
    LastVisibleColumn = -1;
    if (FColWidths.Count() == 0) return;
    // Measured for at least five digits, so the header column keeps its width while the grid has
    // up to 10000 rows.
    if (AutoSizeFixedCol)
        FixedColWidth = canvas->TextWidth(IntToStr(std::max(RowCount, 10000))) + 2 * InsideMargin;
    FHeaderHeight = ShowsColumnHeaders() ? RowHeight : 0;
    // The last column wholly inside GridWidth, as the paint finds it.
    int x = ShowsRowHeaders() ? FixedColWidth : 0;
    // With a header column of 50, columns of 100 and a GridWidth of 270, the right edges fall at
    // 150, 250 and 350, so the second column is the last whole one. If not even the first fits,
    // the value stays -1.
    for (int c = FirstCol; c < ColCount && x < GridWidth; ++c) {
        x += ColWidth(c);
        if (GridWidth >= x) LastVisibleColumn = c;
    }
}

bool TZorvGrid::HasRoom() const {
    // Meaningful only after Measure, which sets the sizes tested here.
    return RowHeight > 0 && VisibleRows > 0 && GridWidth > (ShowsRowHeaders() ? FixedColWidth : 0);
}

void TZorvGrid::DrawText(const clsString& text, int style, int Left, int Top, int Right, int Bottom,
                         TColor background) {
    quilbase::Quietly([&] {
        TextDraw({.canvas = Canvas(),
                  .text = text,
                  .rect = TRect(Left, Top, Right, Bottom),
                  .style = style,
                  .indent = InsideMargin,
                  .topOffset = InsideMargin,
                  .marginX = 0,
                  .marginY = 0,
                  .background = background});
    });
}

void TZorvGrid::DrawCell(int ACol, int ARow, int Left, int Top, int Right, int Bottom,
                         TColor Color) {
    quilbase::Quietly([&] {
        DrawText(GetCellText(ACol, ARow), GetFrame() | kCellStyle, Left, Top, Right, Bottom, Color);
    });
}

clsString TZorvGrid::GetColHeader(int ACol) const {
    return FColHeaders.ValueAt(ACol);
}

void TZorvGrid::DrawColHeaderCell(int ACol, int Left, int Top, int Right, int Bottom,
                                  TColor Color) {
    quilbase::Quietly([&] {
        // The column held in FMovingCol gets the selection colour in place of the one passed in.
        DrawText(GetColHeader(ACol), GetFrame() | kCellStyle | kTsCentre, Left, Top, Right, Bottom,
                 ACol == FMovingCol ? kZorvSelectedColor : Color);
    });
}

clsString TZorvGrid::GetRowHeader(int ARow) const {
    // ARow is the number to show, not always the row's index: RePaint has already added 1 when
    // headers start from one.
    return clsString(IntToStr(ARow).c_str());
}

void TZorvGrid::DrawRowHeaderCell(int ARow, int Left, int Top, int Right, int Bottom,
                                  TColor Color) {
    quilbase::Quietly([&] {
        DrawText(GetRowHeader(ARow), GetFrame() | kCellStyle | kTsCentre, Left, Top, Right, Bottom,
                 Color);
    });
}

int TZorvGrid::GetFrame() const {
    int frame = kTsRaised;
    if (Options.Contains(mgLeftLines)) frame |= kTsLeftLine;
    if (Options.Contains(mgTopLines)) frame |= kTsTopLine;
    if (Options.Contains(mgRightLines)) frame |= kTsRightLine;
    if (Options.Contains(mgBottomLines)) frame |= kTsBottomLine;
    return frame;
}

void TZorvGrid::RefreshRow(int ARow) {
    const int top = RowHeight * (ARow - FirstRow + 1) + 1;
    InvalidateRect(TRect(0, top, GridWidth, top + RowHeight - 2));
}

void TZorvGrid::RefreshCurrentRow() {
    RefreshRow(Row);
}

// --- Geometry -----------------------------------------------------------------------------

int TZorvGrid::ColWidth(int ACol) const {
    const int* width = FColWidths.Get(ACol);
    // A column without a stored width counts as 0 wide, so loops that add up widths pass over it.
    return width ? *width : 0;
}

int TZorvGrid::GetRowAt(int Y) const {
    // No row before the first paint has measured one.
    if (RowHeight <= 0) return -1;
    // With rows of 20, FirstRow 5 and column headers, a Y of 47 gives 2 + 5 - 1 = 6. A point on
    // the header line gives FirstRow - 1, and a point below the last row gives a number past the
    // end, so the caller must check the range.
    return Y / RowHeight + FirstRow - (ShowsColumnHeaders() ? 1 : 0);
}

bool TZorvGrid::GetCell(int X, int Y, int& ACol, int& ARow) const {
    int x = ShowsRowHeaders() ? FixedColWidth : 0;
    int c = FirstCol;
    // Adds widths until the sum passes X; the column that passed it is c - 1. A point on the row
    // headers passes at once and gives FirstCol - 1. Right of the last column the answer is false
    // and ACol stays untouched, though ARow is set.
    while (c < ColCount && x <= X)
        x += ColWidth(c++);
    ARow = GetRowAt(Y);
    if (x > X) {
        ACol = c - 1;
        return true;
    }
    return false;
}

bool TZorvGrid::GetCellRect(TRect& Rect, int ACol, int ARow) {
    Rect = TRect(0, 0, 1, 1);
    // ARow equal to RowCount is let through, the place just below the last row. On false the
    // caller keeps the one-pixel rectangle set above.
    if (ACol < 0 || ACol >= ColCount || ARow < 0 || ARow > RowCount || ACol < FirstCol ||
        ARow < FirstRow)
        return false;
    int left = ShowsRowHeaders() ? FixedColWidth : 0;
    for (int c = FirstCol; c < ACol; ++c)
        left += ColWidth(c);
    // FreeWidth() + 1 is the vertical bar's Left while the bars show, and
    // the client area's edge when they do not.
    Rect.Left = left;
    // The extra pixel reaches onto the line shared with the next cell. A left of 50, a width of
    // 100 and a FreeWidth of 120 give 121, not 151.
    Rect.Right = std::min(left + ColWidth(ACol) + 1, FreeWidth() + 1);
    Rect.Top = (ARow - FirstRow + (ShowsColumnHeaders() ? 1 : 0)) * RowHeight;
    Rect.Bottom = std::min(Rect.Top + RowHeight + 1, FreeHeight() + 1);
    return true;
}

bool TZorvGrid::ChangeColWidth(const int ACol, const int Delta) {
    int* width = FColWidths.Get(ACol);
    // A width may shrink to exactly 0 but not below; a refused change leaves it as it was.
    if (!width || *width + Delta < 0) return false;
    *width += Delta;
    return true;
}

TRect TZorvGrid::GetEditorFrame() {
    TRect rect(0, 0, 1, 1);
    // Measured as the next paint will find it, also before the first
    // one; with no room for a row nothing scrolls (it would run through
    // every row and leave the cell at the top left).
    Measure();
    if (!HasRoom()) {
        GetCellRect(rect, Col, Row);
        if (rect.Width() > 2) rect.Right -= 2;
        return rect;
    }
    // Scrolls until the current cell is wholly in view, each way in turn.
    const auto scroll = [&](auto outside, auto step) {
        while (!GetCellRect(rect, Col, Row) || outside(rect)) {
            const int firstRow = FirstRow, firstCol = FirstCol;
            step();
            // A step at either end of the grid changes nothing; without this test a cell larger
            // than the view would keep the loop running for ever.
            if (FirstRow == firstRow && FirstCol == firstCol) break;
        }
    };
    scroll([&](const TRect& r) { return r.Bottom > GridHeight; },
           [&] { SetFirstRow(FirstRow + 1); });
    scroll([](const TRect& r) { return r.Top < 0; }, [&] { SetFirstRow(FirstRow - 1); });
    scroll([&](const TRect& r) { return r.Right > GridWidth; }, [&] { SetFirstCol(FirstCol + 1); });
    scroll([](const TRect& r) { return r.Left < 0; }, [&] { SetFirstCol(FirstCol - 1); });
    // The test keeps the width above 0: a rectangle 3 wide becomes 1, while one of 2 or less is
    // left alone.
    if (rect.Width() > 2) rect.Right -= 2;
    return rect;
}

void TZorvGrid::EditorResized(const TRect& /*frame*/) {
    if (!FEditor) return;
    // Copied at each placing, so a changed grid font reaches the editor. The inset equals the
    // indent used by DrawText, which keeps the text in place when a cell opens.
    FEditor->Font()->Assign(Font());
    FEditor->SetTextInset(InsideMargin);
}

// --- Cells and the editor ---------------------------------------------------------------

bool TZorvGrid::SaveCellText(int /*ACol*/, int /*ARow*/, const clsString& /*Text*/) {
    // Accepts the text without storing it. A descendant that answers false has the text refused,
    // since SetSourceText passes the answer on to SaveEditorChanges.
    if (FEditor) FEditor->SetTag(0);
    return true;
}

void TZorvGrid::RowColChanged(int OldCol, int OldRow) {
    // The event takes the row before the column, the other way round from this method's
    // parameters.
    if (OnRowColChanged && (OldRow != Row || OldCol != Col))
        OnRowColChanged(this, OldRow, OldCol, Row, Col);
}

void TZorvGrid::ExchangeColumns(int /*From*/, int /*To*/) {}

void TZorvGrid::MoveColumn(int /*From*/, int /*To*/) {}

clsString TZorvGrid::GetCellText(int ACol, int ARow) {
    // Column first: the cell in column 2 of row 5 reads "(2,5)".
    return clsString("(") + ACol + "," + ARow + ")";
}

void TZorvGrid::SetCellText(int /*ACol*/, int /*ARow*/, const clsString& /*Text*/) {
    SaveEditorChanges(EditorVisible());
}

bool TZorvGrid::SelectCell(int ACol, int ARow, bool Edit) {
    if (ACol < 0 || ACol >= ColCount || ARow < 0) return false;
    // Choosing the row just below the last one adds a row, unless the option forbids it.
    if (ARow == RowCount && !Options.Contains(mgNoAutomaticAddRow)) {
        // The reload would drop what the editor holds.
        if (!SaveEditorChanges(EditorVisible())) return false;
        AddRows(1);
        // Reload sets the scroll range for the new count and sends the current cell back to the
        // start, so the move to ARow has to come after it.
        Reload(true);
    }
    // Tested again because an AddRows override may not have added the row. True means the request
    // was valid, not that the cell moved: SetColRow's answer is not passed on.
    if (ARow < RowCount) SetColRow(ACol, ARow, Edit);
    return true;
}

bool TZorvGrid::SetCellFocus(int ACol, int ARow) {
    // Invariant 6: a refused text holds the editor and the focus here,
    // and the move counts as made, so no second way is tried.
    if ((ACol != Col || ARow != Row) && !SaveEditorChanges(EditorVisible())) {
        // FEditor needs no test here, because SaveEditorChanges answers false only when there is
        // an editor.
        if (FEditor->CanFocus()) FEditor->SetFocus();
        return true;
    }
    // An EditColumn of 0 or more limits editing to that one column; a negative one allows each
    // column.
    if (SelectCell(ACol, ARow, true) && Options.Contains(mgEditing) && FEditor &&
        FEditor->CanFocus() && (EditColumn < 0 || EditColumn == ACol)) {
        FEditor->SetFocus();
        return true;
    }
    return false;
}

bool TZorvGrid::SaveText() {
    // Goes straight to SaveCellText, past the checks of SaveEditorChanges: an unchanged text is
    // stored too, and OldText is not updated.
    return SaveCellText(Col, Row, FEditor ? ToCls(FEditor->Text()) : clsString());
}

void TZorvGrid::SetText() {
    if (!FEditor) return;
    FEditor->SetText(ToAnsi(GetCellText(Col, Row)));
    OldText = GetEditText(); // loaded, not typed
}

AnsiString TZorvGrid::GetSourceText() {
    return ToAnsi(GetCellText(Col, Row));
}

bool TZorvGrid::SetSourceText(AnsiString text) {
    // The target is whatever Col and Row name at this moment, so a pending edit must be saved
    // before either of them changes.
    return SaveCellText(Col, Row, ToCls(text));
}

AnsiString TZorvGrid::GetEditText() {
    return FEditor ? FEditor->Text() : AnsiString();
}

void TZorvGrid::SetEditText(AnsiString text) {
    if (FEditor) FEditor->SetText(text);
}

// --- The current cell and scrolling ------------------------------------------------------

bool TZorvGrid::SetColRow(int ACol, int ARow, bool Edit) {
    // On the same cell with the editor closed the method goes on, which is how the editor gets
    // opened there.
    if (ACol == Col && ARow == Row && EditorVisible()) return true;
    const int oldCol = Col, oldRow = Row;
    if (!SaveEditorChanges(false)) return false; // invariant 6
    // Repaints the row being left while Row still names it; the call at the end does the same for
    // the new row.
    RefreshCurrentRow();
    // What is in view, as the next paint will find it, also before the
    // first one; a grid with no room for a row scrolls only back to the
    // cell.
    Measure();
    const bool room = HasRoom();
    // A column or row out of range is ignored by itself, so the other one can still move.
    if (ACol != Col && ACol >= 0 && ACol < ColCount) {
        Col = ACol;
        if (Col < FirstCol || (room && Col > LastVisibleColumn)) SetFirstCol(Col);
    }
    if (ARow != Row && ARow >= 0 && ARow < RowCount) {
        Row = ARow;
        // Moving up makes the row the first one shown. Moving down from FirstRow 0 with 9 visible
        // rows to row 12 makes row 3 the first; an editor opened there scrolls on through
        // GetEditorFrame if the row is not wholly in view.
        if (Row < FirstRow)
            SetFirstRow(Row);
        else if (room && Row >= FirstRow + VisibleRows)
            SetFirstRow(Row - VisibleRows);
    }
    // Opened only after the scrolling, since SetFirstRow and SetFirstCol hide the editor. It takes
    // the focus only if the grid had it.
    if (Edit && Options.Contains(mgEditing) && (EditColumn < 0 || EditColumn == ACol))
        SetEditor(true, Focused());
    // Called once Col and Row hold their new values, as it compares them with the old ones.
    RowColChanged(oldCol, oldRow);
    RefreshCurrentRow();
    return true;
}

void TZorvGrid::SetFirstRow(int value) {
    // The bar's change event comes back here.
    if (gSettingFirstRow) return;
    const quilbase::clsFlagScope setting(gSettingFirstRow);
    if (!SaveEditorChanges(false)) {
        // Invariant 6: the bar goes back to the rows shown.
        GetVerticalScrollBar()->SetPosition(FirstRow);
        return;
    }
    // A value below 0 becomes 0, while one of RowCount or more is ignored. The editor has been
    // hidden by now even if the first row stays the same.
    if (value < 0) value = 0;
    if (value != FirstRow && value < RowCount) {
        FirstRow = value;
        GetVerticalScrollBar()->SetPosition(value);
        Invalidate();
    }
}

void TZorvGrid::SetFirstCol(int value) {
    if (!SaveEditorChanges(false)) return; // invariant 6
    // Unlike in SetFirstRow, a negative value is ignored here, not raised to 0.
    if (value != FirstCol && value >= 0 && value < ColCount) {
        FirstCol = value;
        Invalidate();
    }
    if (FirstCol > ColCount || FirstCol < 0) FirstCol = 0;
}

void TZorvGrid::HorizontalScrollBarChanged(TObject* /*Sender*/) {
    SetFirstCol(GetHorizontalScrollBar()->Position());
}

void TZorvGrid::VerticalScrollBarChanged(TObject* /*Sender*/) {
    SetFirstRow(GetVerticalScrollBar()->Position());
}

// --- Size and settings --------------------------------------------------------------------

void TZorvGrid::SetRowCount(int value) {
    if (value == RowCount || value < 0) return;
    // 70 rows need 70 / 32 + 1 = 3 words. The words are not cut back when the count falls, and a
    // failed add ends the loop, which would otherwise not finish.
    while (FSelectedWords.Count() < value / 32 + 1)
        if (FSelectedWords.AddValue(0, 1) < 0) break;
    RowCount = value;
    Invalidate();
}

void TZorvGrid::SetColCount(int value) {
    if (value == ColCount) return;
    ColCount = value;
    Invalidate();
}

void TZorvGrid::SetInsideMargin(int value) {
    if (value == InsideMargin) return;
    InsideMargin = value;
    Invalidate();
    // Placing the editor again gives it the new inset through EditorResized; it also loads the
    // cell's text anew.
    SetEditor(EditorVisible(), false);
}

void TZorvGrid::SetOptions(TZorvGridOptions value) {
    if (value == Options) return;
    Options = value;
    Invalidate();
}

// --- Selection ------------------------------------------------------------------------------

void TZorvGrid::ChangeRowBit(int ARow, TRowBitChange change) {
    if (ARow >= RowCount) return;
    // Row 33 is found in word 1 with mask 2. A negative row finds no word, so no bit changes.
    if (int* word = FSelectedWords.Get(static_cast<int>(WordOf(ARow)))) {
        const int mask = FBitMask[BitOf(ARow)];
        switch (change) {
        case TRowBitChange::Flip:
            *word ^= mask;
            break;
        case TRowBitChange::Set:
            *word |= mask;
            break;
        case TRowBitChange::Clear:
            *word &= ~mask;
            break;
        }
    }
    RefreshRow(ARow);
}

void TZorvGrid::ToggleRow(int ARow) {
    ChangeRowBit(ARow, TRowBitChange::Flip);
}

void TZorvGrid::SelectRow(int ARow) {
    ChangeRowBit(ARow, TRowBitChange::Set);
}

void TZorvGrid::UnSelectRow(int ARow) {
    ChangeRowBit(ARow, TRowBitChange::Clear);
}

// Sets whole words, so bits past the last row are set too: with 40 rows and two words, places 40
// to 63 are also on. RowIsSelected compares with RowCount first and does not report them.
void TZorvGrid::SelectAllRows() {
    for (int i = 0; i < FSelectedWords.Count(); ++i)
        if (int* word = FSelectedWords.Get(i)) *word = -1;
    Invalidate();
}

void TZorvGrid::UnSelectAllRows() {
    for (int i = 0; i < FSelectedWords.Count(); ++i)
        if (int* word = FSelectedWords.Get(i)) *word = 0;
    Invalidate();
}

void TZorvGrid::ToggleAllRows() {
    // Goes row by row, so bits past the last row are left alone.
    for (int r = 0; r < RowCount; ++r)
        ToggleRow(r);
    Invalidate();
}

void TZorvGrid::SelectDuplicatedRows(const clsString& /*Columns*/) {
    Invalidate();
}

int TZorvGrid::GetSelectedRows(clsCInts& Rows) {
    // The caller's list is emptied first and then filled in ascending row order.
    Rows.Clear({.deleteItems = true});
    for (int r = 0; r < RowCount; ++r)
        if (RowIsSelected(r)) Rows.AddValue(r, 1);
    return Rows.Count();
}

bool TZorvGrid::RowIsSelected(int ARow) const {
    // Needed before the bit is read, because SelectAllRows also sets bits beyond the last row.
    if (ARow >= RowCount) return false;
    const int* word = FSelectedWords.Get(static_cast<int>(WordOf(ARow)));
    return word && (*word & FBitMask[BitOf(ARow)]) != 0;
}

// --- Rows -------------------------------------------------------------------------------------

bool TZorvGrid::AddRows(int Count) {
    SetRowCount(RowCount + Count);
    return true;
}

int TZorvGrid::DeleteSelectedRows() {
    // The list parameter is a reference and must be given, though deleting does not use it.
    clsStrings scratch;
    return ExecuteOnSelectedRows(0, clsString(), scratch, {});
}

int TZorvGrid::DuplicateSelectedRows() {
    int made = 0;
    // RowCount is read again on each pass, so rows added by a DuplicateRow override are visited
    // too.
    for (int r = 0; r < RowCount; ++r)
        if (RowIsSelected(r)) {
            made += DuplicateRow(r);
            UnSelectRow(r);
        }
    // Kept until after the loop, because Reload clears the selection that the loop reads.
    Reload(true);
    return made;
}

int TZorvGrid::CopySelectedRows(clsStrings& List, RowTextOptions options) {
    return ExecuteOnSelectedRows(2, clsString(), List, options);
}

int TZorvGrid::SaveSelectedRows(const clsString& FileName, RowTextOptions options) {
    clsStrings scratch;
    return ExecuteOnSelectedRows(1, FileName, scratch, options);
}

int TZorvGrid::ExecuteOnSelectedRows(int Action, const clsString& FileName, clsStrings& List,
                                     RowTextOptions options) {
    clsCInts rows;
    // With nothing selected the row operation is not called at all.
    if (GetSelectedRows(rows) == 0) return 0;
    // Action 0 answers with the number from DeleteRows; 1 (file) and 2 (list) answer 1 for success
    // and 0 for failure, not a number of rows.
    switch (Action) {
    case 0:
        return DeleteRows(rows);
    case 1:
        return SaveToTxt(FileName, rows, options) ? 1 : 0;
    case 2:
        return SaveToList(List, rows, options) ? 1 : 0;
    default:
        return 0;
    }
}

int TZorvGrid::DuplicateRow(const int /*ARow*/) {
    return 1;
}

int TZorvGrid::DeleteRow(const int /*ARow*/) {
    return 1;
}

int TZorvGrid::DeleteRows(const clsCInts& /*Rows*/) {
    return 0;
}

bool TZorvGrid::SaveToList(clsStrings& /*List*/, const clsCInts& /*Rows*/, RowTextOptions) {
    return false;
}

bool TZorvGrid::SaveToTxt(const clsString& /*FileName*/, const clsCInts& /*Rows*/,
                          RowTextOptions) const {
    return false;
}

// --- Reloading, notifications, focus ----------------------------------------------------------

bool TZorvGrid::Reload(const bool connect) {
    if (IsDestroying()) return false;
    SetConnected(false);
    // With Edit false the move opens no editor; SetEditor below then loads the text of the cell
    // that has become current.
    SetColRow(0, 0, false);
    try {
        SetEditor(false, false);
        FSelectedWords.Clear({.deleteItems = true});
        FColWidths.Clear({.deleteItems = true});
        LastVisibleRow = 0;
        FirstCol = 0;
        ResetScrollBars();
        // Starts with no row selected: 70 rows get three words of 0.
        if (RowCount > 0) FSelectedWords.AddValue(0, RowCount / 32 + 1);
        // SetColCount takes negative values as well, so the scroll ranges are held at 0 or more.
        GetVerticalScrollBar()->SetMax(std::max(RowCount, 0));
        GetHorizontalScrollBar()->SetMax(std::max(ColCount, 0));
        Invalidate();
        if (connect) SetConnected(true);
        // Loaded again after connecting, for a descendant whose cell texts can be read only while
        // connected.
        SetEditor(false, false);
        // Connecting reloads without connecting and takes the answer as
        // its outcome: a reload that did not fail is a success then.
        return connect ? GetConnected() : true;
    } catch (...) {
        SetConnected(false);
        return false;
    }
}

void TZorvGrid::DataChanged(const clsNotifyMessage* /*message*/) {
    SetEditor(EditorVisible(), false);
}

void TZorvGrid::CursorWillChange(const clsNotifyMessage* /*message*/) {
    if (!SaveEditorChanges(EditorVisible())) UndoEditorChanges(); // invariant 6
}

void TZorvGrid::CursorChanged(const clsNotifyMessage* message) {
    // Without a message the row stays where it is and the grid is only repainted.
    if (message) SetRow(message->Row);
    Invalidate();
}

void TZorvGrid::SetFocus() {
    // While an editor exists the focus is offered to it alone; the grid takes the focus itself
    // only without one.
    if (FEditor) {
        if (FEditor->CanFocus()) FEditor->SetFocus();
    } else if (CanFocus()) {
        TZorvScrolling::SetFocus();
    }
}
