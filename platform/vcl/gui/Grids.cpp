/*
 * Draws and runs a grid of cells that scrolls under fixed columns and rows, with an in-place
 * editor, a pick-list variant of that editor and a grid that stores strings. Keys, mouse and
 * scroll bars change a small shared state: the current cell, the anchor at the selection's other
 * corner, the first scrolling cell and the editor mode. Geometry, scroll ranges, editor position
 * and painting are all worked out from that state and from two vectors of sizes, whose lengths are
 * the column and row counts. The grid asks SelectCell before the user moves the current cell, and
 * text passes between editor and subclass through GetEditText and SetEditText. After a change of
 * size, count or first cell, UpdateScrollBars has to run before PlaceEditor, because it may move
 * the first scrolling cell.
 */
#include "platform/vcl/gui/Grids.h"

#include "QuilBase/Scopes.h"
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Bridge.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <utility>

namespace {

// Whether the press being handled came from the window system, which gave
// the click's focus before the press reached the grid (controls live on the
// main thread only).
bool pressGaveFocus = false;

// The grid's scroll area: keys it leaves are not scrolled by Qt (the grid
// navigates itself), bars are read by the grid, and viewport resizes reach it.
class TGridArea : public TBridge<QAbstractScrollArea> {
public:
    using TBridge<QAbstractScrollArea>::TBridge;

protected:
    // Left empty because a moved bar reaches the grid through valueChanged and BarMoved, which
    // sets the new first cell and invalidates the grid itself.
    void scrollContentsBy(int, int) override {}
    bool viewportEvent(QEvent* e) override {
        // Noted before the base class handles the press, since MouseDown reads the flag and clears
        // it. A spontaneous event is one from the window system; one sent by code gives false.
        if (e->type() == QEvent::MouseButtonPress) pressGaveFocus = e->spontaneous();
        bool done = TBridge<QAbstractScrollArea>::viewportEvent(e);
        // The grid is told after the base class has dealt with the resize, so it measures the
        // viewport at its new size.
        if (e->type() == QEvent::Resize && control)
            if (auto* grid = dynamic_cast<TCustomGrid*>(control))
                RunHandler(this, [grid] { grid->ViewportResized(); });
        return done;
    }
    // A typed character Windows-1252 cannot hold would reach the grid as
    // "?": it opens the editor as any typed character does and goes on to it
    // as it was typed, so the cell's own check sees it and refuses it.
    void keyPressEvent(QKeyEvent* e) override {
        auto* grid = dynamic_cast<TCustomGrid*>(control);
        const QString text = e->text();
        const QList<uint> points = text.toUcs4();
        // Only the first code point is tested, so a character outside the basic plane, which takes
        // two QChars, counts as one. Ctrl and Alt combinations are commands and not typing.
        const bool typed = !points.isEmpty() &&
                           QChar::isPrint(static_cast<char32_t>(points.front())) &&
                           !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        // OpenEditorForTyping comes last in the condition because it has an effect: it opens the
        // editor and empties it. If the editor is already open or may not open, it returns false
        // and the key takes the normal path below.
        if (grid && typed && !UnheldCharacters(text).IsEmpty() && grid->OpenEditorForTyping()) {
            QCoreApplication::sendEvent(grid->InplaceEditor()->Widget(), e);
            return;
        }
        TBridge<QAbstractScrollArea>::keyPressEvent(e);
    }
    void PassKey(QKeyEvent* e) override { e->ignore(); }
};

// Keys of the pick list's popup: Enter takes the item, Escape leaves it;
// Tab and Shift+Tab take it and go on to the next cell or the one before
// (Grids invariant 9).
class TPopupKeys : public QObject {
public:
    // The parent is the list being watched, so Qt deletes the filter together with it. The same
    // object is handed to RunHandler as the sender.
    TPopupKeys(QObject* parent, std::function<void(bool)> close,
               std::function<void(bool)> tab)
        : QObject(parent), close_(std::move(close)), tab_(std::move(tab)) {}

protected:
    // Returning true keeps the key from the list widget, which would otherwise act on it as well.
    // Other keys, such as the arrows, go through and move the list's current item.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const auto* press = static_cast<QKeyEvent*>(e);
        const int key = press->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunHandler(parent(), [this, key] { close_(key != Qt::Key_Escape); });
            return true;
        }
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            const bool back = key == Qt::Key_Backtab || (press->modifiers() & Qt::ShiftModifier);
            // The list closes first so that the chosen text is in the editor when the Tab moves
            // on; leaving the cell then hands that text to the grid.
            RunHandler(parent(), [this, back] {
                close_(true);
                tab_(back);
            });
            return true;
        }
        return false;
    }

private:
    // Called with true to take the chosen item, false to leave the text as it was.
    std::function<void(bool)> close_;
    // Called with true to go to the cell before, false for the next one.
    std::function<void(bool)> tab_;
};

// Used when the editor's own dropDownRows_ is zero or negative.
constexpr int kDefaultDropDownRows = 7;
// How near a border, in pixels, the mouse sizes a column or row.
constexpr int kSizingMargin = 3;

[[noreturn]] void IndexOutOfRange() {
    throw EInvalidGridOperation("Grid index out of range");
}

// Right and Bottom lie outside a rectangle, so two that only touch do not meet: 0 to 64 and 64 to
// 128 share no pixel.
bool Meets(const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

} // namespace

// --- TInplaceEdit ----------------------------------------------------------------

TInplaceEdit::TInplaceEdit(TComponent* owner) : TCustomEdit(owner) {
    // The grid's lines already surround the cell, and a frame would take room from the text. The
    // editor is also left out of the tab order, as it is reached through its cell.
    Edit()->setFrame(false);
    SetTabStop(false);
}

TInplaceEdit::~TInplaceEdit() {
    Destroying();
}

// Sorts keys between the text and the grid. Up, Down, Page Up, Page Down and Escape go to the
// grid, as do Tab without Alt and Ctrl with Delete, Home or End. Left, Right and plain Home or End
// stay with the text unless the grid's KeepsKey claims them.
void TInplaceEdit::KeyDown(WORD& key, TShiftState shift) {
    if (grid_) {
        bool toGrid = false;
        switch (key) {
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_ESCAPE:
            toGrid = true;
            break;
        case VK_TAB:
            toGrid = !shift.Contains(ssAlt);
            break;
        case VK_DELETE:
        case VK_HOME:
        case VK_END:
            toGrid = shift.Contains(ssCtrl);
            break;
        default:
            break;
        }
        if (toGrid || grid_->KeepsKey(key, shift)) {
            grid_->EditorKeyDown(key, shift);
            // Zeroed whatever the grid did with it, so the key has no second effect in the text.
            // The grid may have closed this editor or moved it to another cell by now.
            key = 0;
            return;
        }
    }
    TCustomEdit::KeyDown(key, shift);
}

// The grid sees the character first. While the editor is open the grid's KeyPress uses up only
// Enter, so a printable character comes back unchanged and is typed by the base class.
void TInplaceEdit::KeyPress(char& key) {
    if (grid_) {
        grid_->EditorKeyPress(key);
        // The grid's keys: never typed into the text.
        if (key == '\t' || key == '\x1B' || key == '\r') key = 0;
        if (key == 0) return;
    }
    TCustomEdit::KeyPress(key);
}

// Reports each change of the text to the grid at once, so the cell follows the typing and does not
// wait for the editor to close. While quiet_ is set the text is being loaded, and the grid must
// not take it for an edit.
void TInplaceEdit::Change() {
    TCustomEdit::Change();
    if (grid_ && !quiet_) grid_->EditorChanged(Text());
}

bool TInplaceEdit::KeepsKey(WORD key, TShiftState shift) {
    return grid_ && grid_->KeepsKey(key, shift);
}

void TInplaceEdit::WndProc(TMessage& message) {
    if (message.Msg == WM_GETDLGCODE) {
        // Tab moves to the next cell while the editor is open (invariant 9).
        message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (grid_ ? DLGC_WANTTAB : 0);
        return;
    }
    TCustomEdit::WndProc(message);
}

// Reads the cell that col_ and row_ name, so ShowEditor has to set them before it calls this.
void TInplaceEdit::UpdateContents() {
    if (grid_) PutQuietly(grid_->GetEditText(col_, row_));
}

// Replaces the text without a SetEditText call to the grid. The inner block ends the quiet state
// right after SetText, so later typing is reported again. Clearing the modified mark keeps loaded
// text from counting as the user's change.
void TInplaceEdit::PutQuietly(const AnsiString& text) {
    {
        const quilbase::clsFlagScope quiet(quiet_);
        SetText(text);
    }
    SetModified(false);
}

// --- TInplaceEditList ------------------------------------------------------------

TInplaceEditList::TInplaceEditList(TComponent* owner)
    : TInplaceEdit(owner), pickList_(std::make_unique<TCustomListBox>(nullptr)) {
    // The list has no owner component and is held by pickList_. As a Qt::Popup it is a window of
    // its own, so it can reach beyond the grid's edges, and a click outside closes it.
    auto* list = static_cast<QListWidget*>(pickList_->Widget());
    list->setWindowFlags(Qt::Popup);
    list->setFocusPolicy(Qt::StrongFocus);
    list->installEventFilter(new TPopupKeys(
        list, [this](bool accept) { CloseUp(accept); },
        [this](bool back) {
            // Sends a Tab down the same path as one pressed in the editor, so wrapping and
            // reopening in the next cell are handled in one place, TCustomGrid::KeyDown.
            WORD key = VK_TAB;
            if (Grid()) Grid()->EditorKeyDown(key, back ? TShiftState{ssShift} : TShiftState{});
        }));
    QObject::connect(list, &QListWidget::itemClicked, list,
                     [this, list] { RunHandler(list, [this] { CloseUp(true); }); });
    // A child of the line edit, so it moves and hides with it. Without NoFocus a click on the
    // button would take the focus out of the text; the arrow cursor replaces the text cursor the
    // button would inherit.
    button_ = new QToolButton(Edit());
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setCursor(Qt::ArrowCursor);
    button_->hide();
    QObject::connect(button_, &QToolButton::clicked, button_,
                     [this] { RunHandler(button_, [this] { ButtonPressed(); }); });
}

TInplaceEditList::~TInplaceEditList() {
    Destroying();
    // The connected lambdas hold this object's pointer, and the button belongs to the line edit,
    // which outlives this body. Cutting the signals here keeps a late click from calling into a
    // half-destroyed editor.
    QObject::disconnect(button_, nullptr, nullptr, nullptr);
    QObject::disconnect(pickList_->Widget(), nullptr, nullptr, nullptr);
}

bool TInplaceEditList::ListVisible() const {
    return pickList_->Widget()->isVisible();
}

// Gives the button the width of a scroll bar in the current style, and 0 for the simple style,
// which has no button.
int TInplaceEditList::ButtonWidth() const {
    if (editStyle_ == esSimple) return 0;
    return Edit()->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

void TInplaceEditList::SetEditStyle(TEditStyle style) {
    // Stored first because ButtonWidth, used further down, depends on it.
    editStyle_ = style;
    if (style == esSimple) {
        button_->hide();
        Edit()->setTextMargins(0, 0, 0, 0);
        return;
    }
    if (style == esPickList) {
        button_->setArrowType(Qt::DownArrow);
        button_->setText(QString());
    } else {
        button_->setArrowType(Qt::NoArrow);
        button_->setText(QStringLiteral("..."));
    }
    // The right margin keeps the text from running under the button. For the simple style above it
    // goes back to zero, so the text has the whole cell again.
    Edit()->setTextMargins(0, 0, ButtonWidth(), 0);
    BoundsChanged();
    button_->show();
}

// Puts the button at the right edge over the full height. PlaceEditor calls it after each change
// of bounds, since the button does not follow the editor's size by itself.
void TInplaceEditList::BoundsChanged() {
    const int w = ButtonWidth();
    button_->setGeometry(Width() - w, 0, w, Height());
}

// The open list belongs to the cell being left, so it closes without taking an item. The style
// comes before the text because each cell may have a different one.
void TInplaceEditList::UpdateContents() {
    CloseUp(false);
    if (Grid()) SetEditStyle(Grid()->GetEditStyle(EditCol(), EditRow()));
    TInplaceEdit::UpdateContents();
}

void TInplaceEditList::Closing() {
    CloseUp(false);
}

// Fills the list afresh at each opening, so the items can depend on the cell and on what has been
// entered elsewhere. Does nothing for other styles or when the list is already open.
void TInplaceEditList::DropDown() {
    if (editStyle_ != esPickList || ListVisible()) return;
    TStrings* items = pickList_->Items();
    items->Clear();
    if (OnGetPickListItems) OnGetPickListItems(EditCol(), EditRow(), items);
    // Marks the item equal to the editor's text. If there is none the index is -1, and closing
    // with accept then leaves the text alone.
    pickList_->SetItemIndex(items->IndexOf(Text()));
    auto* list = static_cast<QListWidget*>(pickList_->Widget());
    list->setFont(Edit()->font());
    // Shows at most dropDownRows_ rows, or 7 if that is not positive, and never fewer than one.
    // With dropDownRows_ at 0, 20 items give 7 rows and a scroll bar, 3 items give 3 rows without
    // one, and an empty list is still one row high.
    const int rows = std::max(
        1, std::min(dropDownRows_ > 0 ? dropDownRows_ : kDefaultDropDownRows, items->Count()));
    // An empty list has no row to measure, so the font's height stands in.
    const int rowHeight =
        items->Count() > 0 ? list->sizeHintForRow(0) : QFontMetrics(list->font()).height();
    const int height = rows * rowHeight + 2 * list->frameWidth();
    list->setVerticalScrollBarPolicy(items->Count() > rows ? Qt::ScrollBarAlwaysOn
                                                           : Qt::ScrollBarAlwaysOff);
    // The popup is a window of its own, so its place is given in screen coordinates: directly
    // below the editor and as wide as it.
    list->setGeometry(QRect(Edit()->mapToGlobal(QPoint(0, Height())), QSize(Width(), height)));
    list->show();
    if (list->currentRow() >= 0) list->scrollToItem(list->currentItem());
    list->setFocus(Qt::PopupFocusReason);
}

// Hides the list first: setting the text runs the grid's handlers, and any of them that closes the
// editor finds the list already shut. The text is set without the quiet flag, so Change reports
// the choice to the grid as an edit. With no current item, accept changes nothing.
void TInplaceEditList::CloseUp(bool accept) {
    if (!ListVisible()) return;
    pickList_->Widget()->hide();
    const int index = pickList_->ItemIndex();
    if (accept && index >= 0) {
        SetText(pickList_->Items()->Strings(index));
        SelectAll();
    }
}

void TInplaceEditList::KeyDown(WORD& key, TShiftState shift) {
    // F4, Alt+Up and Alt+Down open and close the list. They must be caught before the inherited
    // KeyDown, which passes Up and Down to the grid and would leave the cell.
    const bool dropKey =
        key == VK_F4 || ((key == VK_DOWN || key == VK_UP) && shift.Contains(ssAlt));
    if (dropKey && editStyle_ == esPickList) {
        if (ListVisible())
            CloseUp(true);
        else
            DropDown();
        key = 0;
        return;
    }
    // Ctrl+Enter is the keyboard's way to press the "..." button.
    if (key == VK_RETURN && editStyle_ == esEllipsis && shift.Contains(ssCtrl)) {
        EditButtonClick();
        key = 0;
        return;
    }
    TInplaceEdit::KeyDown(key, shift);
}

// Unlike the keys, a press of the button on an open list closes it without taking the current
// item.
void TInplaceEditList::ButtonPressed() {
    if (editStyle_ == esPickList) {
        if (ListVisible())
            CloseUp(false);
        else
            DropDown();
    } else if (editStyle_ == esEllipsis) {
        EditButtonClick();
    }
}

void TInplaceEditList::EditButtonClick() {
    if (OnEditButtonClick) OnEditButtonClick(this);
}

// --- TCustomGrid: size and settings ----------------------------------------------

TCustomGrid::TCustomGrid(TComponent* owner)
    : TCustomControl(owner, MakeWidget<TGridArea>(this)), colWidths_(5, 64), rowHeights_(5, 24) {
    QAbstractScrollArea* area = ScrollArea();
    QObject::connect(area->verticalScrollBar(), &QScrollBar::valueChanged, area,
                     [this, area](int v) { RunHandler(area, [this, v] { BarMoved(true, v); }); });
    QObject::connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, area,
                     [this, area](int v) { RunHandler(area, [this, v] { BarMoved(false, v); }); });
    SetTabStop(true);
    SetBounds(0, 0, 320, 120);
    UpdateScrollBars();
}

TCustomGrid::~TCustomGrid() {
    Destroying();
    // The bars' lambdas hold this object's pointer, so they are disconnected before the grid's
    // members go away.
    QAbstractScrollArea* area = ScrollArea();
    QObject::disconnect(area->verticalScrollBar(), nullptr, area, nullptr);
    QObject::disconnect(area->horizontalScrollBar(), nullptr, area, nullptr);
    DetachWidget();
}

// Keeps at least one column and keeps fixedCols_ below the count. With two fixed columns, a new
// count of 2 first lowers the fixed ones to 1, and the clamps below then work with the new value.
// Added columns get the default width. The current cell is pulled back without asking SelectCell.
void TCustomGrid::SetColCount(int value) {
    value = std::max(1, value);
    if (value == ColCount()) return;
    if (value <= fixedCols_) SetFixedCols(value - 1);
    colWidths_.resize(static_cast<std::size_t>(value), defaultColWidth_);
    const int last = value - 1;
    current_.X = std::min(current_.X, last);
    anchor_.X = std::min(anchor_.X, last);
    topLeft_.X = std::clamp(topLeft_.X, fixedCols_, std::max(fixedCols_, last));
    // The editor's column is gone, so there is no cell to hand its text to. An editor still inside
    // the grid stays open.
    if (editorMode_ && editor_ && editor_->col_ > last) HideEditorWith(false);
    UpdateScrollBars();
    Invalidate();
}

// The same rules as SetColCount, for rows.
void TCustomGrid::SetRowCount(int value) {
    value = std::max(1, value);
    if (value == RowCount()) return;
    if (value <= fixedRows_) SetFixedRows(value - 1);
    rowHeights_.resize(static_cast<std::size_t>(value), defaultRowHeight_);
    const int last = value - 1;
    current_.Y = std::min(current_.Y, last);
    anchor_.Y = std::min(anchor_.Y, last);
    topLeft_.Y = std::clamp(topLeft_.Y, fixedRows_, std::max(fixedRows_, last));
    if (editorMode_ && editor_ && editor_->row_ > last) HideEditorWith(false);
    UpdateScrollBars();
    Invalidate();
}

// At least one scrolling column must remain, so a value equal to the column count is refused with
// an exception. The editor hands its text over before the cursor is moved, and SelectCell is not
// asked.
void TCustomGrid::SetFixedCols(int value) {
    if (value < 0) IndexOutOfRange();
    if (value >= ColCount())
        throw EInvalidGridOperation("Fixed column count must be less than column count");
    if (value == fixedCols_) return;
    HideEditorWith(true);
    fixedCols_ = value;
    // The cursor starts again at the first scrolling cell.
    topLeft_.X = current_.X = anchor_.X = value;
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetFixedRows(int value) {
    if (value < 0) IndexOutOfRange();
    if (value >= RowCount())
        throw EInvalidGridOperation("Fixed row count must be less than row count");
    if (value == fixedRows_) return;
    HideEditorWith(true);
    fixedRows_ = value;
    topLeft_.Y = current_.Y = anchor_.Y = value;
    UpdateScrollBars();
    Invalidate();
}

// Only an index outside the grid throws; a fixed column is accepted here, though keys and mouse do
// not go there. SelectCell may still refuse the move, and then the current cell stays.
void TCustomGrid::SetCol(int value) {
    if (value < 0 || value >= ColCount()) IndexOutOfRange();
    if (value != current_.X) FocusCell(value, current_.Y, true);
}

void TCustomGrid::SetRow(int value) {
    if (value < 0 || value >= RowCount()) IndexOutOfRange();
    if (value != current_.Y) FocusCell(current_.X, value, true);
}

// Out of range gives the default width here, while the setter throws, so callers may ask about any
// index.
int TCustomGrid::ColWidths(int index) const {
    if (index < 0 || index >= ColCount()) return defaultColWidth_;
    return colWidths_[static_cast<std::size_t>(index)];
}

void TCustomGrid::SetColWidths(int index, int value) {
    if (index < 0 || index >= ColCount()) IndexOutOfRange();
    // A negative width becomes 0, which hides the column but keeps its place in the counts.
    // Dragging a border far to the left relies on this.
    value = std::max(0, value);
    int& width = colWidths_[static_cast<std::size_t>(index)];
    if (width == value) return;
    width = value;
    ColWidthsChanged();
}

int TCustomGrid::RowHeights(int index) const {
    if (index < 0 || index >= RowCount()) return defaultRowHeight_;
    return rowHeights_[static_cast<std::size_t>(index)];
}

void TCustomGrid::SetRowHeights(int index, int value) {
    if (index < 0 || index >= RowCount()) IndexOutOfRange();
    value = std::max(0, value);
    int& height = rowHeights_[static_cast<std::size_t>(index)];
    if (height == value) return;
    height = value;
    RowHeightsChanged();
}

// Also overwrites every width set one by one. The test looks at the actual widths and not at the
// old default, as single columns may differ from it; the new default is kept in either case, for
// columns added later.
void TCustomGrid::SetDefaultColWidth(int value) {
    value = std::max(0, value);
    defaultColWidth_ = value;
    if (std::all_of(colWidths_.begin(), colWidths_.end(), [value](int w) { return w == value; }))
        return;
    std::fill(colWidths_.begin(), colWidths_.end(), value);
    ColWidthsChanged();
}

void TCustomGrid::SetDefaultRowHeight(int value) {
    value = std::max(0, value);
    defaultRowHeight_ = value;
    if (std::all_of(rowHeights_.begin(), rowHeights_.end(), [value](int h) { return h == value; }))
        return;
    std::fill(rowHeights_.begin(), rowHeights_.end(), value);
    RowHeightsChanged();
}

void TCustomGrid::SetDefaultDrawing(bool value) {
    if (value == defaultDrawing_) return;
    defaultDrawing_ = value;
    Invalidate();
}

void TCustomGrid::SetOptions(TGridOptions value) {
    if (value == options_) return;
    options_ = value;
    // Both cases make editing impossible, so an open editor closes and its text is kept. Row
    // selection then drops any stretched range by bringing the anchor back to the current cell.
    if (!value.Contains(goEditing) || value.Contains(goRowSelect)) HideEditorWith(true);
    if (value.Contains(goRowSelect)) anchor_ = current_;
    UpdateScrollBars();
    PlaceEditor();
    Invalidate();
}

void TCustomGrid::SetFixedColor(TColor value) {
    if (value == fixedColor_) return;
    fixedColor_ = value;
    Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle value) {
    if (value == scrollBars_) return;
    scrollBars_ = value;
    UpdateScrollBars();
}

void TCustomGrid::SetEditorMode(bool value) {
    if (value)
        ShowEditor();
    else
        HideEditor();
}

void TCustomGrid::FontChanged() {
    TCustomControl::FontChanged();
    if (editor_) editor_->SetFont(Font());
}

void TCustomGrid::WndProc(TMessage& message) {
    // The grid asks for Tab only with goTabs; without it Tab goes on to the next control. An open
    // editor answers this message itself.
    if (message.Msg == WM_GETDLGCODE) {
        message.Result =
            DLGC_WANTARROWS | DLGC_WANTCHARS | (options_.Contains(goTabs) ? DLGC_WANTTAB : 0);
        return;
    }
    TCustomControl::WndProc(message);
}

// --- Geometry ----------------------------------------------------------------------

int TCustomGrid::LineX(bool fixed) const {
    // The width of the line to the right of a cell: one pixel or none. All geometry adds it after
    // the cell, so layout, hit testing and painting must use the same fixed or scrolling choice
    // for a column.
    return options_.Contains(fixed ? goFixedVertLine : goVertLine) ? 1 : 0;
}

int TCustomGrid::LineY(bool fixed) const {
    return options_.Contains(fixed ? goFixedHorzLine : goHorzLine) ? 1 : 0;
}

// Includes the lines after the fixed columns, so it is also the x at which the first scrolling
// column starts.
int TCustomGrid::FixedWidth() const {
    int w = 0;
    for (int c = 0; c < fixedCols_; ++c)
        w += colWidths_[static_cast<std::size_t>(c)] + LineX(true);
    return w;
}

int TCustomGrid::FixedHeight() const {
    int h = 0;
    for (int r = 0; r < fixedRows_; ++r)
        h += rowHeights_[static_cast<std::size_t>(r)] + LineY(true);
    return h;
}

// The left edge of a column in the viewport, or -1 if it is not shown. With one fixed column,
// widths of 64, lines of 1 and column 3 first, column 3 is at 65, column 4 at 130, and columns 1
// and 2 give -1 as they are scrolled out. A column cut by the right edge still has an x.
int TCustomGrid::ColumnX(int col) const {
    if (col < 0 || col >= ColCount()) return -1;
    int x = 0;
    if (col < fixedCols_) {
        for (int c = 0; c < col; ++c)
            x += colWidths_[static_cast<std::size_t>(c)] + LineX(true);
        return x;
    }
    if (col < topLeft_.X) return -1;
    x = FixedWidth();
    const int limit = ClientWidth();
    for (int c = topLeft_.X; c < col; ++c) {
        x += colWidths_[static_cast<std::size_t>(c)] + LineX(false);
        if (x >= limit) return -1;
    }
    return x < limit ? x : -1;
}

int TCustomGrid::RowY(int row) const {
    if (row < 0 || row >= RowCount()) return -1;
    int y = 0;
    if (row < fixedRows_) {
        for (int r = 0; r < row; ++r)
            y += rowHeights_[static_cast<std::size_t>(r)] + LineY(true);
        return y;
    }
    if (row < topLeft_.Y) return -1;
    y = FixedHeight();
    const int limit = ClientHeight();
    for (int r = topLeft_.Y; r < row; ++r) {
        y += rowHeights_[static_cast<std::size_t>(r)] + LineY(false);
        if (y >= limit) return -1;
    }
    return y < limit ? y : -1;
}

// The whole cell without its lines, even where it runs past the viewport. The editor is placed
// with this box so that it keeps the cell's full size; a cell that is not shown gives an empty
// rectangle.
TRect TCustomGrid::CellBox(int col, int row) const {
    const int x = ColumnX(col), y = RowY(row);
    if (x < 0 || y < 0) return TRect();
    return Bounds(x, y, colWidths_[static_cast<std::size_t>(col)],
                  rowHeights_[static_cast<std::size_t>(row)]);
}

// The same box cut to the viewport, for callers that want only the visible part.
TRect TCustomGrid::CellRect(int col, int row) const {
    TRect r = CellBox(col, row);
    r.Right = std::min(r.Right, ClientWidth());
    r.Bottom = std::min(r.Bottom, ClientHeight());
    if (r.Right <= r.Left || r.Bottom <= r.Top) return TRect();
    return r;
}

void TCustomGrid::MouseToCell(int x, int y, int& col, int& row) const {
    TGridCoord at = MouseCoord(x, y);
    col = at.X;
    row = at.Y;
}

TGridCoord TCustomGrid::MouseCoord(int x, int y) const {
    // The line after a cell belongs to the cell.
    auto find = [](int p, int fixed, int first, int count, int limit, const std::vector<int>& sizes,
                   int fixedLine, int line) {
        if (p < 0 || p >= limit) return -1;
        int at = 0;
        for (int i = 0; i < fixed; ++i) {
            at += sizes[static_cast<std::size_t>(i)] + fixedLine;
            if (p < at) return i;
        }
        for (int i = first; i < count && at < limit; ++i) {
            at += sizes[static_cast<std::size_t>(i)] + line;
            if (p < at) return i;
        }
        return -1;
    };
    TGridCoord c{find(x, fixedCols_, topLeft_.X, ColCount(), ClientWidth(), colWidths_, LineX(true),
                      LineX(false)),
                 find(y, fixedRows_, topLeft_.Y, RowCount(), ClientHeight(), rowHeights_,
                      LineY(true), LineY(false))};
    // A miss in one direction makes both -1, so callers may test either coordinate alone.
    if (c.X < 0 || c.Y < 0) return {-1, -1};
    return c;
}

// Counts the scrolling rows that fit wholly, each with its line. In a height of 120, with rows of
// 24, lines of 1 and one fixed row, the edges are at 50, 75, 100 and 125, so three rows count. The
// result can be 0, which is why paging uses at least 1.
int TCustomGrid::VisibleRowCount() const {
    const int limit = ClientHeight();
    int y = FixedHeight(), n = 0;
    for (int r = topLeft_.Y; r < RowCount(); ++r) {
        y += rowHeights_[static_cast<std::size_t>(r)] + LineY(false);
        if (y > limit) break;
        ++n;
    }
    return n;
}

int TCustomGrid::VisibleColCount() const {
    const int limit = ClientWidth();
    int x = FixedWidth(), n = 0;
    for (int c = topLeft_.X; c < ColCount(); ++c) {
        x += colWidths_[static_cast<std::size_t>(c)] + LineX(false);
        if (x > limit) break;
        ++n;
    }
    return n;
}

namespace {

// The first of the items ending at last that fit wholly into room (at least
// last itself, never before first).
int FirstFitting(const std::vector<int>& sizes, int last, int first, int line, int room) {
    // For sizes of 24, lines of 1, last 4, first 1 and a room of 80, the sum goes 25, 50, 75; the
    // next step would make 100, so the answer is 2. An item larger than the room still returns
    // itself.
    int used = sizes[static_cast<std::size_t>(last)] + line;
    int i = last;
    while (i - 1 >= first && used + sizes[static_cast<std::size_t>(i - 1)] + line <= room) {
        --i;
        used += sizes[static_cast<std::size_t>(i)] + line;
    }
    return i;
}

} // namespace

// The first row that brings the last one wholly into view. Scrolling stops there, so no empty
// space opens below the last row while there are rows to fill it.
int TCustomGrid::MaxTopRow() const {
    if (RowCount() <= fixedRows_) return fixedRows_;
    return FirstFitting(rowHeights_, RowCount() - 1, fixedRows_, LineY(false),
                        ClientHeight() - FixedHeight());
}

int TCustomGrid::MaxLeftCol() const {
    if (ColCount() <= fixedCols_) return fixedCols_;
    return FirstFitting(colWidths_, ColCount() - 1, fixedCols_, LineX(false),
                        ClientWidth() - FixedWidth());
}

// --- Scrolling -----------------------------------------------------------------------

void TCustomGrid::UpdateScrollBars() {
    QAbstractScrollArea* area = ScrollArea();
    const bool v = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
    const bool h = scrollBars_ == ssHorizontal || scrollBars_ == ssBoth;
    area->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // A bar that shows or hides changes the room; twice settles it.
    for (int pass = 0; pass < 2; ++pass) {
        const QSize before = ClientWidget()->size();
        topLeft_.Y = std::clamp(topLeft_.Y, fixedRows_, std::max(fixedRows_, MaxTopRow()));
        topLeft_.X = std::clamp(topLeft_.X, fixedCols_, std::max(fixedCols_, MaxLeftCol()));
        // Setting range and value fires valueChanged, and a bar that appears resizes the viewport.
        // BarMoved and ViewportResized both return while this flag is set; otherwise they would
        // call back into this method.
        updatingBars_ = true;
        QScrollBar* vb = area->verticalScrollBar();
        vb->setRange(0, std::max(0, MaxTopRow() - fixedRows_));
        vb->setPageStep(std::max(1, VisibleRowCount()));
        vb->setValue(topLeft_.Y - fixedRows_);
        QScrollBar* hb = area->horizontalScrollBar();
        hb->setRange(0, std::max(0, MaxLeftCol() - fixedCols_));
        hb->setPageStep(std::max(1, VisibleColCount()));
        hb->setValue(topLeft_.X - fixedCols_);
        updatingBars_ = false;
        // An unchanged viewport means that the ranges fit the room they were worked out for, so
        // the second pass is not needed.
        if (ClientWidget()->size() == before) break;
    }
}

void TCustomGrid::BarMoved(bool vertical, int value) {
    if (updatingBars_) return;
    if (vertical)
        SetTopRow(value + fixedRows_);
    else
        SetLeftCol(value + fixedCols_);
}

// Every scroll, by bar, key or ClampInView, ends here or in SetLeftCol. The value is clamped and
// not refused, and an unchanged row returns early without a repaint.
void TCustomGrid::SetTopRow(int value) {
    value = std::clamp(value, fixedRows_, std::max(fixedRows_, MaxTopRow()));
    if (value == topLeft_.Y) return;
    topLeft_.Y = value;
    UpdateScrollBars();
    PlaceEditor();
    Invalidate();
}

void TCustomGrid::SetLeftCol(int value) {
    value = std::clamp(value, fixedCols_, std::max(fixedCols_, MaxLeftCol()));
    if (value == topLeft_.X) return;
    topLeft_.X = value;
    UpdateScrollBars();
    PlaceEditor();
    Invalidate();
}

// Scrolls as little as is needed to show a cell whole. A cell before the view becomes the first
// one; a cell after it becomes the last, with as many before it as fit. A fixed coordinate is in
// view already and leaves its direction alone.
void TCustomGrid::ClampInView(TGridCoord at) {
    int top = topLeft_.Y, left = topLeft_.X;
    if (at.Y >= fixedRows_) {
        if (at.Y < top)
            top = at.Y;
        else if (at.Y >= top + VisibleRowCount())
            top = FirstFitting(rowHeights_, at.Y, fixedRows_, LineY(false),
                               ClientHeight() - FixedHeight());
    }
    if (at.X >= fixedCols_) {
        if (at.X < left)
            left = at.X;
        else if (at.X >= left + VisibleColCount())
            left = FirstFitting(colWidths_, at.X, fixedCols_, LineX(false),
                                ClientWidth() - FixedWidth());
    }
    SetTopRow(top);
    SetLeftCol(left);
}

void TCustomGrid::ViewportResized() {
    if (updatingBars_) return;
    UpdateScrollBars();
    PlaceEditor();
}

void TCustomGrid::Resize() {
    UpdateScrollBars();
    PlaceEditor();
    TCustomControl::Resize();
}

// --- The current cell and the selection ------------------------------------------------

TGridRect TCustomGrid::Selection() const {
    TGridRect r{std::min(current_.X, anchor_.X), std::min(current_.Y, anchor_.Y),
                std::max(current_.X, anchor_.X), std::max(current_.Y, anchor_.Y)};
    if (options_.Contains(goRowSelect)) {
        r.Left = fixedCols_;
        r.Right = ColCount() - 1;
    }
    return r;
}

// The way the current cell moves for keys, mouse and the Col and Row setters. SelectCell is asked
// before anything changes, so a refusal returns false with cell, selection and editor as they
// were.
bool TCustomGrid::FocusCell(int col, int row, bool moveAnchor) {
    if (col != current_.X || row != current_.Y) {
        if (!SelectCell(col, row)) return false;
        // The editor keeps its own column and row, so its text goes to the cell it was opened on.
        // With goAlwaysShowEditor the ShowEditor call below does this handover as it moves to the
        // new cell.
        if (!options_.Contains(goAlwaysShowEditor)) HideEditorWith(true);
    }
    current_ = {col, row};
    if (moveAnchor) anchor_ = current_;
    ClampInView(current_);
    Invalidate();
    if (options_.Contains(goAlwaysShowEditor)) ShowEditor();
    return true;
}

// The bottom right corner becomes the current cell and the top left one the anchor. Values outside
// the scrolling cells are clamped; SelectCell may refuse the corner, and then nothing changes.
void TCustomGrid::SetSelection(const TGridRect& value) {
    // std::clamp needs its lower bound to be no greater than the upper one, hence the max.
    auto inside = [](int v, int lo, int hi) { return std::clamp(v, lo, std::max(lo, hi)); };
    TGridCoord corner{inside(value.Right, fixedCols_, ColCount() - 1),
                      inside(value.Bottom, fixedRows_, RowCount() - 1)};
    TGridCoord start{inside(value.Left, fixedCols_, ColCount() - 1),
                     inside(value.Top, fixedRows_, RowCount() - 1)};
    if (corner.X != current_.X || corner.Y != current_.Y) {
        if (!SelectCell(corner.X, corner.Y)) return;
        if (!options_.Contains(goAlwaysShowEditor)) HideEditorWith(true);
    }
    current_ = corner;
    anchor_ = start;
    ClampInView(current_);
    Invalidate();
}

bool TCustomGrid::IsSelected(int col, int row) const {
    const TGridRect s = Selection();
    return col >= s.Left && col <= s.Right && row >= s.Top && row <= s.Bottom;
}

void TCustomGrid::MoveBy(int dCol, int dRow, TShiftState shift) {
    auto clampCol = [this](int c) {
        return std::clamp(c, fixedCols_, std::max(fixedCols_, ColCount() - 1));
    };
    auto clampRow = [this](int r) {
        return std::clamp(r, fixedRows_, std::max(fixedRows_, RowCount() - 1));
    };
    // Shift stretches the selection: the anchor moves, the current cell stays.
    const bool stretch = shift.Contains(ssShift) && options_.Contains(goRangeSelect) &&
                         !options_.Contains(goEditing) && !options_.Contains(goRowSelect);
    if (stretch) {
        TGridCoord to{clampCol(anchor_.X + dCol), clampRow(anchor_.Y + dRow)};
        // At the edge of the grid the clamped target equals the old cell, and the key does
        // nothing. The same test below keeps SelectCell from being asked again about the current
        // cell.
        if (to == anchor_) return;
        anchor_ = to;
        ClampInView(anchor_);
        Invalidate();
        return;
    }
    // Moves the current cell by the given steps, limited to the scrolling cells. From row 2 with
    // one fixed row, a step of -5 stops at row 1.
    TGridCoord to{clampCol(current_.X + dCol), clampRow(current_.Y + dRow)};
    if (to == current_) return;
    FocusCell(to.X, to.Y, true);
}

// --- The editor --------------------------------------------------------------------

TInplaceEdit* TCustomGrid::CreateEditor() {
    return new TInplaceEdit(this);
}

bool TCustomGrid::CanEditShow() {
    return options_.Contains(goEditing) && !options_.Contains(goRowSelect);
}

// Opens the editor on the current cell, or moves it there. It does nothing on a fixed cell or when
// CanEditShow says no, so callers must check editorMode_ afterwards and not assume that it opened.
void TCustomGrid::ShowEditor() {
    if (current_.X < fixedCols_ || current_.Y < fixedRows_ || !CanEditShow()) return;
    // The editor is made at first use and kept for later cells. CreateEditor may return null, and
    // the grid then has no editor.
    if (!editor_) {
        TInplaceEdit* editor = CreateEditor();
        if (!editor) return;
        editor->grid_ = this;
        editor->SetVisible(false);
        editor->SetFont(Font());
        editor->SetParent(this);
        // The editor lies on the cells: a child of the viewport.
        editor->Widget()->setParent(ClientWidget());
        editor_ = editor;
    }
    // Already open on this cell: returning here keeps the typed text and the text Escape goes back
    // to.
    if (editorMode_ && editor_->col_ == current_.X && editor_->row_ == current_.Y) return;
    // Hands the previous cell's text over while col_ and row_ still name that cell.
    HideEditorWith(true);
    editorMode_ = true;
    editor_->col_ = current_.X;
    editor_->row_ = current_.Y;
    editor_->UpdateContents();
    // The text at opening is what CancelEdit restores, and InvalidateEditor compares with it to
    // see whether anything was typed. It is read back from the editor, so it is the text as the
    // editor holds it.
    editor_->opening_ = editor_->Text();
    PlaceEditor();
    editor_->SelectAll();
    // The focus follows only if the grid had it, so opening the editor from code does not take it
    // away from another control.
    if (Focused() && editor_->CanFocus()) editor_->SetFocus();
    InvalidateCell(current_.X, current_.Y);
}

void TCustomGrid::PlaceEditor() {
    if (!editor_ || !editorMode_) return;
    const TRect r = CellBox(editor_->col_, editor_->row_);
    // The cell is scrolled out or has no size. Only the widget is hidden; edit mode stays on, and
    // a later call shows the editor again with its text.
    if (r.Width() <= 0 || r.Height() <= 0) {
        editor_->SetVisible(false);
        return;
    }
    editor_->SetBoundsRect(r);
    editor_->BoundsChanged();
    editor_->SetVisible(true);
}

void TCustomGrid::HideEditor() {
    HideEditorWith(true);
}

// Loads the cell again when its value changed from outside, but only while the editor still has
// its opening text, so unfinished typing is not lost.
void TCustomGrid::InvalidateEditor() {
    if (!editorMode_ || !editor_ || editor_->Text() != editor_->opening_) return;
    editor_->UpdateContents();
    editor_->opening_ = editor_->Text();
}

// Closes the editor; with handOver its text goes to the cell once more through SetEditText.
// Without it the cell keeps what the last change gave it, which suits a cell that is gone or has
// just been restored.
void TCustomGrid::HideEditorWith(bool handOver) {
    if (!editorMode_ || !editor_) return;
    // Cleared first: a SetEditText that hides the editor again finds it closed.
    editorMode_ = false;
    editor_->Closing();
    // Asked before the widget is hidden, because Qt takes the focus from a hidden widget. The grid
    // then takes it back, so that keys go on working.
    const bool hadFocus = editor_->Widget()->hasFocus();
    if (handOver) SetEditText(editor_->col_, editor_->row_, editor_->Text());
    editor_->SetVisible(false);
    if (hadFocus) Widget()->setFocus(Qt::OtherFocusReason);
    InvalidateCell(editor_->col_, editor_->row_);
}

// Typing has been reached to the cell change by change, so closing is not enough: the opening text
// is put back into both editor and cell, and the editor then closes without handing anything over.
void TCustomGrid::CancelEdit() {
    if (!editorMode_ || !editor_) return;
    editor_->Closing();
    editor_->PutQuietly(editor_->opening_);
    SetEditText(editor_->col_, editor_->row_, editor_->opening_);
    HideEditorWith(false);
}

void TCustomGrid::EditorChanged(const AnsiString& text) {
    if (editorMode_ && editor_) SetEditText(editor_->col_, editor_->row_, text);
}

// Keys passed on by the editor run through the grid's own KeyDown, so they follow the same rules
// as with the editor closed.
void TCustomGrid::EditorKeyDown(WORD& key, TShiftState shift) {
    KeyDown(key, shift);
}

void TCustomGrid::EditorKeyPress(char& key) {
    KeyPress(key);
}

// --- Handlers the subclasses replace ------------------------------------------------------

bool TCustomGrid::SelectCell(int, int) {
    return true;
}

void TCustomGrid::DrawCell(int, int, const TRect&, TGridDrawState) {}

AnsiString TCustomGrid::GetEditText(int, int) {
    return AnsiString();
}

void TCustomGrid::SetEditText(int, int, const AnsiString&) {}

TEditStyle TCustomGrid::GetEditStyle(int, int) {
    return esSimple;
}

void TCustomGrid::ColWidthsChanged() {
    UpdateScrollBars();
    PlaceEditor();
    Invalidate();
}

void TCustomGrid::RowHeightsChanged() {
    UpdateScrollBars();
    PlaceEditor();
    Invalidate();
}

void TCustomGrid::ColumnMoved(int, int) {}

void TCustomGrid::RowMoved(int, int) {}

namespace {

// Where index i goes when the item at from moves to to.
int Moved(int i, int from, int to) {
    // Moving item 1 to 3 sends 1 to 3, 2 to 1 and 3 to 2. Moving 3 to 1 sends 3 to 1, 1 to 2 and 2
    // to 3. Indexes outside the span stay, so the current cell and the anchor follow their
    // contents.
    if (i == from) return to;
    if (from < to && i > from && i <= to) return i - 1;
    if (from > to && i >= to && i < from) return i + 1;
    return i;
}

template <class V> void MoveItem(std::vector<V>& items, int from, int to) {
    V item = items[static_cast<std::size_t>(from)];
    items.erase(items.begin() + from);
    // The target is the item's final index, counted after the removal: a, b, c, d with 1 moved to
    // 3 becomes a, c, d, b.
    items.insert(items.begin() + to, item);
}

} // namespace

void TCustomGrid::MoveColumn(int fromIndex, int toIndex) {
    if (fromIndex < 0 || fromIndex >= ColCount() || toIndex < 0 || toIndex >= ColCount())
        IndexOutOfRange();
    if (fromIndex == toIndex) return;
    // The editor must hand over before the columns change places, as its column number is only
    // right in the old order.
    HideEditorWith(true);
    MoveItem(colWidths_, fromIndex, toIndex);
    current_.X = Moved(current_.X, fromIndex, toIndex);
    anchor_.X = Moved(anchor_.X, fromIndex, toIndex);
    Invalidate();
    // Called last, so an override finds the widths, the current cell and the anchor already in the
    // new order.
    ColumnMoved(fromIndex, toIndex);
}

void TCustomGrid::MoveRow(int fromIndex, int toIndex) {
    if (fromIndex < 0 || fromIndex >= RowCount() || toIndex < 0 || toIndex >= RowCount())
        IndexOutOfRange();
    if (fromIndex == toIndex) return;
    HideEditorWith(true);
    MoveItem(rowHeights_, fromIndex, toIndex);
    current_.Y = Moved(current_.Y, fromIndex, toIndex);
    anchor_.Y = Moved(anchor_.Y, fromIndex, toIndex);
    Invalidate();
    RowMoved(fromIndex, toIndex);
}

// --- Painting ----------------------------------------------------------------------

void TCustomGrid::InvalidateCell(int col, int row) {
    TRect r = CellBox(col, row);
    // A cell that is not shown has neither width nor height. One with only a zero width goes on,
    // as its line still needs painting; the extra pixel each way takes in the lines.
    if (r.Width() <= 0 && r.Height() <= 0) return;
    InvalidateRect(TRect(r.Left, r.Top, r.Right + 1, r.Bottom + 1));
}

void TCustomGrid::InvalidateRow(int row) {
    const int y = RowY(row);
    if (y < 0) return;
    InvalidateRect(TRect(0, y, ClientWidth(), y + RowHeights(row) + 1));
}

void TCustomGrid::InvalidateCol(int col) {
    const int x = ColumnX(col);
    if (x < 0) return;
    InvalidateRect(TRect(x, 0, x + ColWidths(col) + 1, ClientHeight()));
}

// Lays out the visible columns and rows once, then paints each cell that meets the clip rectangle,
// lines first and contents after.
void TCustomGrid::Paint() {
    TCanvas* canvas = Canvas();
    const TRect clip = canvas->ClipRect();
    const int width = ClientWidth(), height = ClientHeight();
    // The shown columns and rows: fixed ones, then from LeftCol / TopRow on.
    struct Span {
        int index, at;
    };
    std::vector<Span> cols, rows;
    int x = 0;
    for (int c = 0; c < ColCount() && x < width; ++c) {
        // Jumps from the fixed columns to the first scrolling one. With one fixed column and
        // column 3 first, the loop visits 0, 3, 4 and so on, while x runs on without a gap.
        if (c == fixedCols_) c = std::max(c, topLeft_.X);
        if (c >= ColCount()) break;
        cols.push_back({c, x});
        x += colWidths_[static_cast<std::size_t>(c)] + LineX(c < fixedCols_);
    }
    int y = 0;
    for (int r = 0; r < RowCount() && y < height; ++r) {
        if (r == fixedRows_) r = std::max(r, topLeft_.Y);
        if (r >= RowCount()) break;
        rows.push_back({r, y});
        y += rowHeights_[static_cast<std::size_t>(r)] + LineY(r < fixedRows_);
    }
    // A DrawCell may change sizes or counts (it then invalidates, and the
    // grid paints again): the cells already laid out are checked each time.
    for (const Span& row : rows) {
        if (row.index >= RowCount()) break;
        const int h = rowHeights_[static_cast<std::size_t>(row.index)];
        for (const Span& col : cols) {
            if (col.index >= ColCount() || row.index >= RowCount()) break;
            const int w = colWidths_[static_cast<std::size_t>(col.index)];
            const bool fixed = col.index < fixedCols_ || row.index < fixedRows_;
            const int lineX = LineX(col.index < fixedCols_), lineY = LineY(row.index < fixedRows_);
            const TRect cell = Bounds(col.at, row.at, w, h);
            // The lines count as part of the cell here, so a clip that covers only a line still
            // gets it painted.
            if (!Meets(TRect(cell.Left, cell.Top, cell.Right + lineX, cell.Bottom + lineY), clip))
                continue;
            if (lineX || lineY) {
                // Set again for each cell, because DrawCell shares this canvas and may have left
                // another brush.
                canvas->Brush()->SetStyle(bsSolid);
                canvas->Brush()->SetColor(fixed ? clBlack : clSilver);
                if (lineX)
                    canvas->FillRect(
                        TRect(cell.Right, cell.Top, cell.Right + 1, cell.Bottom + lineY));
                if (lineY)
                    canvas->FillRect(
                        TRect(cell.Left, cell.Bottom, cell.Right + lineX, cell.Bottom + 1));
            }
            if (w > 0 && h > 0 && Meets(cell, clip))
                DrawOneCell(canvas, col.index, row.index, cell);
        }
    }
}

void TCustomGrid::DrawOneCell(TCanvas* canvas, int col, int row, const TRect& rect) {
    const bool fixed = col < fixedCols_ || row < fixedRows_;
    TGridDrawState state;
    if (fixed) {
        state << gdFixed;
    } else {
        if (IsSelected(col, row)) state << gdSelected;
        // Typing in the editor counts as the grid having focus, since the editor is part of it to
        // the user.
        const bool hasFocus = Focused() || (editor_ && editor_->Focused());
        if (col == current_.X && row == current_.Y && hasFocus) state << gdFocused;
    }
    // Each cell starts from the grid's font; assigned only when a cell changed
    // it, as a new font is measured again.
    TFont* font = canvas->Font();
    if (font->Name() != Font()->Name() || font->Height() != Font()->Height() ||
        !(font->Style() == Font()->Style()) || font->Color() != Font()->Color() ||
        font->Charset() != Font()->Charset())
        canvas->SetFont(Font());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetColor(clBlack);
    // The focused cell is drawn as plain unless the options ask for it highlighted.
    const bool highlight = state.Contains(gdSelected) &&
                           (!state.Contains(gdFocused) || options_.Contains(goDrawFocusSelected) ||
                            options_.Contains(goRowSelect));
    if (defaultDrawing_) {
        canvas->Brush()->SetColor(fixed ? fixedColor_ : highlight ? clHighlight : Color());
        // This alters the canvas font, and the comparison above then finds a different colour at
        // the next cell and restores the grid's font.
        if (highlight) canvas->Font()->SetColor(clHighlightText);
        canvas->FillRect(rect);
    } else {
        // Without default drawing the cell is not filled; the subclass finds a suitable brush
        // colour and paints the background itself.
        canvas->Brush()->SetColor(fixed ? fixedColor_ : Color());
    }
    DrawCell(col, row, rect, state);
    if (!defaultDrawing_) return;
    if (fixed && Ctl3D() && options_.Contains(goFixedVertLine) &&
        options_.Contains(goFixedHorzLine)) {
        // The raised edge of a fixed cell.
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(clBtnHighlight);
        // The light edges stop a pixel short and the dark ones come after them, so the corners at
        // the top right and bottom left are dark.
        canvas->FillRect(TRect(rect.Left, rect.Top, rect.Right - 1, rect.Top + 1));
        canvas->FillRect(TRect(rect.Left, rect.Top, rect.Left + 1, rect.Bottom - 1));
        canvas->Brush()->SetColor(clBtnShadow);
        canvas->FillRect(TRect(rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom));
        canvas->FillRect(TRect(rect.Right - 1, rect.Top, rect.Right, rect.Bottom));
    }
    // Drawn after DrawCell so that the contents do not cover it. An open editor marks the cell
    // itself, and in row selection the whole row is highlighted instead.
    if (state.Contains(gdFocused) && !editorMode_ && !options_.Contains(goRowSelect)) {
        canvas->Brush()->SetStyle(bsClear);
        canvas->Pen()->SetStyle(psDot);
        canvas->Pen()->SetColor(highlight ? clHighlightText : Font()->Color());
        canvas->Rectangle(rect);
        canvas->Pen()->SetStyle(psSolid);
        canvas->Brush()->SetStyle(bsSolid);
    }
}

// --- Keys and mouse --------------------------------------------------------------------

void TCustomGrid::KeyDown(WORD& key, TShiftState shift) {
    // The inherited method goes first and takes the key by reference, so the switch acts on
    // whatever it leaves; a key set to 0 there matches no case.
    TCustomControl::KeyDown(key, shift);
    const bool ctrl = shift.Contains(ssCtrl);
    switch (key) {
    case VK_UP:
        MoveBy(0, -1, shift);
        break;
    case VK_DOWN:
        MoveBy(0, 1, shift);
        break;
    case VK_LEFT:
    case VK_RIGHT: {
        const int d = key == VK_LEFT ? -1 : 1;
        // With whole rows selected there is no column to move to, so Left and Right scroll the
        // view.
        if (options_.Contains(goRowSelect))
            SetLeftCol(LeftCol() + d);
        else
            MoveBy(d, 0, shift);
        break;
    }
    case VK_PRIOR:
    case VK_NEXT: {
        const int page = std::max(1, VisibleRowCount());
        MoveBy(0, key == VK_PRIOR ? -page : page, shift);
        break;
    }
    case VK_HOME:
        if (ctrl)
            MoveBy(0, fixedRows_ - current_.Y, shift);
        else
            MoveBy(fixedCols_ - current_.X, 0, shift);
        break;
    case VK_END:
        if (ctrl)
            MoveBy(0, RowCount() - 1 - current_.Y, shift);
        else
            MoveBy(ColCount() - 1 - current_.X, 0, shift);
        break;
    case VK_TAB:
        if ((options_.Contains(goTabs) || editorMode_) && !shift.Contains(ssAlt)) {
            // Tab goes along the row and on to the next one; a value being
            // typed goes on being typed in the next cell (invariant 9).
            const bool editing = editorMode_;
            int c = current_.X, r = current_.Y;
            if (shift.Contains(ssShift)) {
                // Wraps at the ends. With five columns, one of them fixed, Tab from column 4 goes
                // to column 1 of the next row, and from the last row to the first scrolling one.
                // Shift+Tab takes the same way back.
                if (--c < fixedCols_) {
                    c = ColCount() - 1;
                    if (--r < fixedRows_) r = RowCount() - 1;
                }
            } else if (++c >= ColCount()) {
                c = fixedCols_;
                if (++r >= RowCount()) r = fixedRows_;
            }
            // If SelectCell refuses, FocusCell returns false and the editor stays open on its old
            // cell.
            if ((c != current_.X || r != current_.Y) && FocusCell(c, r, true) && editing)
                ShowEditor();
        }
        break;
    case VK_F2:
        ShowEditor();
        // ShowEditor leaves the whole text selected, so the next character would replace it.
        // Moving the caret to the end lets the user add to the text.
        if (editorMode_ && editor_) editor_->SetSelStart(editor_->Text().Length());
        break;
    case VK_ESCAPE:
        CancelEdit();
        break;
    default:
        break;
    }
}

void TCustomGrid::KeyPress(char& key) {
    TCustomControl::KeyPress(key);
    if (key == '\r') {
        // Enter opens and closes the editor. With goAlwaysShowEditor it stays open, but the key is
        // used up all the same.
        if (options_.Contains(goEditing) && !options_.Contains(goAlwaysShowEditor)) {
            if (editorMode_)
                HideEditor();
            else
                ShowEditor();
        }
        key = 0;
        return;
    }
    // Made unsigned because characters from 128 up are negative in a signed char and would fail
    // the test for printable ones.
    const auto c = static_cast<unsigned char>(key);
    if (c >= 32 && c != 127 && OpenEditorForTyping()) {
        // The typed character replaces the text, as one change.
        editor_->SetText(AnsiString(key));
        editor_->SetSelStart(1);
        key = 0;
    }
}

// Opens the editor emptied for a first typed character. Emptying is quiet, so the cell is not told
// of a passing empty text, while the opening text remembered by ShowEditor still lets Escape
// restore the old value. False means that the caller must handle the key some other way.
bool TCustomGrid::OpenEditorForTyping() {
    if (editorMode_ || !options_.Contains(goEditing)) return false;
    ShowEditor();
    if (!editorMode_ || !editor_) return false;
    editor_->PutQuietly(AnsiString());
    return true;
}

// Finds the column whose right border is near x, within the fixed rows only. With a width of 64
// the first border is at 64, so x from 61 to 67 gives column 0. Where borders lie close together
// the leftmost one wins. Returns -1 for none.
int TCustomGrid::SizingColAt(int x, int y) const {
    if (!options_.Contains(goColSizing) || y < 0 || y >= FixedHeight()) return -1;
    int at = 0;
    for (int c = 0; c < ColCount() && at < ClientWidth(); ++c) {
        if (c == fixedCols_) c = std::max(c, topLeft_.X);
        if (c >= ColCount()) break;
        at += colWidths_[static_cast<std::size_t>(c)];
        if (std::abs(x - at) <= kSizingMargin) return c;
        at += LineX(c < fixedCols_);
    }
    return -1;
}

int TCustomGrid::SizingRowAt(int x, int y) const {
    if (!options_.Contains(goRowSizing) || x < 0 || x >= FixedWidth()) return -1;
    int at = 0;
    for (int r = 0; r < RowCount() && at < ClientHeight(); ++r) {
        if (r == fixedRows_) r = std::max(r, topLeft_.Y);
        if (r >= RowCount()) break;
        at += rowHeights_[static_cast<std::size_t>(r)];
        if (std::abs(y - at) <= kSizingMargin) return r;
        at += LineY(r < fixedRows_);
    }
    return -1;
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // Taken and cleared in one step, so the answer holds for this press only.
    const bool gaveFocus = std::exchange(pressGaveFocus, false);
    if (button == mbLeft) {
        if (CanFocus() && !Focused() && !(editor_ && editor_->Focused())) {
            // The click's own focus came before this press: a control that
            // kept it (its text refused as it was left, said then) keeps the
            // grid as it was, and the click moves nothing.
            // The window's own focus: a refusal's box, just closed, may
            // leave the window not active yet, with no focus widget at all.
            const QWidget* focus = Widget()->window()->focusWidget();
            if (gaveFocus && focus && focus != Widget() &&
                !Widget()->isAncestorOf(focus)) {
                TCustomControl::MouseDown(button, shift, x, y);
                return;
            }
            Widget()->setFocus(Qt::MouseFocusReason);
        }
        const TGridCoord at = MouseCoord(x, y);
        const bool onData = at.X >= fixedCols_ && at.Y >= fixedRows_;
        if (shift.Contains(ssDouble)) {
            // The first click of the pair has moved the current cell here, so the second only has
            // to open the editor; if SelectCell refused that move, the cells differ and nothing
            // opens.
            if (onData && at == current_) ShowEditor();
        } else if (int c = SizingColAt(x, y); c >= 0) {
            state_ = TGridState::ColSizing;
            dragIndex_ = c;
            dragOrigin_ = ColWidths(c);
            dragStart_ = x;
        } else if (int r = SizingRowAt(x, y); r >= 0) {
            state_ = TGridState::RowSizing;
            dragIndex_ = r;
            dragOrigin_ = RowHeights(r);
            dragStart_ = y;
        } else if (at.X >= 0 && at.Y >= 0) {
            if (at.Y < fixedRows_ && at.X >= fixedCols_ && options_.Contains(goColMoving)) {
                // Only remembers which column was pressed; the move itself happens in MouseUp,
                // where the target is known.
                state_ = TGridState::ColMoving;
                dragIndex_ = at.X;
            } else if (at.X < fixedCols_ && at.Y >= fixedRows_ && options_.Contains(goRowMoving)) {
                state_ = TGridState::RowMoving;
                dragIndex_ = at.Y;
            } else if (onData) {
                // A click on the cell that is already current opens the editor; on another cell
                // the first click only selects it.
                if (at == current_ && options_.Contains(goEditing) && !editorMode_) {
                    ShowEditor();
                } else if (shift.Contains(ssShift) && options_.Contains(goRangeSelect) &&
                           !options_.Contains(goEditing) && !options_.Contains(goRowSelect)) {
                    anchor_ = at;
                    Invalidate();
                } else if (FocusCell(at.X, at.Y, true) && options_.Contains(goRangeSelect) &&
                           !options_.Contains(goEditing)) {
                    state_ = TGridState::Selecting;
                }
            }
        }
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomGrid::MouseMove(TShiftState shift, int x, int y) {
    switch (state_) {
    case TGridState::ColSizing:
        // Worked out from the size at the press and not step by step, so nothing adds up over many
        // moves. A width of 64 pressed at x 62 and dragged to 82 becomes 84; a negative result is
        // stored as 0.
        SetColWidths(dragIndex_, dragOrigin_ + x - dragStart_);
        break;
    case TGridState::RowSizing:
        SetRowHeights(dragIndex_, dragOrigin_ + y - dragStart_);
        break;
    case TGridState::Selecting: {
        const TGridCoord at = MouseCoord(x, y);
        // Outside the cells both coordinates are -1 and fail this test, so the selection keeps its
        // last corner.
        if (at.X >= fixedCols_ && at.Y >= fixedRows_ && !(at == anchor_)) {
            anchor_ = options_.Contains(goRowSelect) ? TGridCoord{current_.X, at.Y} : at;
            // A corner that is only partly visible scrolls into view, which lets the drag go on
            // past the edge cell by cell.
            ClampInView(anchor_);
            Invalidate();
        }
        break;
    }
    case TGridState::Normal: {
        const TCursor wanted = SizingColAt(x, y) >= 0   ? crHSplit
                               : SizingRowAt(x, y) >= 0 ? crVSplit
                                                        : crDefault;
        if (wanted != Cursor()) SetCursor(wanted);
        break;
    }
    default:
        break;
    }
    TCustomControl::MouseMove(shift, x, y);
}

void TCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    const TGridState state = state_;
    // Reset before the move, so that handlers called by MoveColumn or MoveRow find the grid idle.
    state_ = TGridState::Normal;
    if (state == TGridState::ColMoving || state == TGridState::RowMoving) {
        const TGridCoord at = MouseCoord(x, y);
        // Released outside the cells the position is -1, and over a fixed column it is below
        // fixedCols_; either way the drag ends without a move.
        if (state == TGridState::ColMoving && at.X >= fixedCols_ && at.X != dragIndex_)
            MoveColumn(dragIndex_, at.X);
        if (state == TGridState::RowMoving && at.Y >= fixedRows_ && at.Y != dragIndex_)
            MoveRow(dragIndex_, at.Y);
    }
    dragIndex_ = -1;
    TCustomControl::MouseUp(button, shift, x, y);
}

bool TCustomGrid::DoMouseWheelDown(TShiftState shift, const TPoint& mousePos) {
    // The inherited method goes first and can use up the turn. Otherwise the wheel moves the
    // current row by one, and the view follows through FocusCell; the result is true even at the
    // last row.
    if (TCustomControl::DoMouseWheelDown(shift, mousePos)) return true;
    if (current_.Y < RowCount() - 1) SetRow(current_.Y + 1);
    return true;
}

bool TCustomGrid::DoMouseWheelUp(TShiftState shift, const TPoint& mousePos) {
    if (TCustomControl::DoMouseWheelUp(shift, mousePos)) return true;
    if (current_.Y > fixedRows_) SetRow(current_.Y - 1);
    return true;
}

// --- TStringGrid -----------------------------------------------------------------------

TStringGrid::TStringGrid(TComponent* owner) : TCustomGrid(owner) {}

TStringGrid::~TStringGrid() = default;

// Texts are stored row by row and only as far as something was written, so the table may be
// smaller than the grid. Anything beyond it reads as an empty string.
AnsiString TStringGrid::Cells(int col, int row) const {
    if (col < 0 || row < 0 || row >= static_cast<int>(texts_.size())) return AnsiString();
    const auto& line = texts_[row];
    return col < static_cast<int>(line.size()) ? line[col] : AnsiString();
}

void TStringGrid::SetCells(int col, int row, const AnsiString& value) {
    if (col < 0 || row < 0) return;
    // Grows to the written cell whatever the grid's counts are, so text can be stored before the
    // rows or columns exist. Only negative indexes are ignored.
    if (row >= static_cast<int>(texts_.size())) texts_.resize(row + 1);
    auto& line = texts_[row];
    if (col >= static_cast<int>(line.size())) line.resize(col + 1);
    // The editor reports its text at each change and again on closing; this test keeps the
    // repeated text from causing another repaint.
    if (line[col] == value) return;
    line[col] = value;
    InvalidateRect(CellRect(col, row));
}

void TStringGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
    TCustomGrid::DrawCell(col, row, rect, state);
    // The background is already filled when default drawing is on. The text starts two pixels in
    // from the left and top and is clipped to the cell.
    const AnsiString text = Cells(col, row);
    if (!text.IsEmpty()) Canvas()->TextRect(rect, rect.Left + 2, rect.Top + 2, text);
}

AnsiString TStringGrid::GetEditText(int col, int row) {
    return Cells(col, row);
}

// Reached at each change in the editor, so Cells gives the text being typed even before the editor
// closes.
void TStringGrid::SetEditText(int col, int row, const AnsiString& value) {
    SetCells(col, row, value);
}
