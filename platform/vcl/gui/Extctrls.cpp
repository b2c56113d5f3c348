/*
 * Implements a radio group, an image, a panel, a paint box, a splitter and a shape on top of the
 * VCL base classes and Qt. In the radio group, a change of the string list rebuilds the buttons,
 * and a button that becomes checked comes back through one Qt signal, which stores the index and
 * then runs Click; a flag keeps rebuilds silent. The drawn controls keep their properties as plain
 * state, ask for a repaint when one changes, and draw in Paint. The splitter turns mouse moves
 * into a new size for the control beside it. The shape also cuts its widget's mask to fit, and has
 * to do so before painting.
 */
#include "platform/vcl/gui/Extctrls.h"

#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Bridge.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QGroupBox>
#include <QRadioButton>
#include <QRegion>
#include <QWidget>
#include <algorithm>

namespace {

// A button of a radio group: its keys and focus are the group's, its mouse,
// size and painting its own.
class GroupButton : public TBridge<QRadioButton> {
public:
    GroupButton(TControl* group, QWidget* parent) : TBridge<QRadioButton>(group, parent) {}

protected:
    // Naming QRadioButton steps over TBridge for these events. Key events have no override here,
    // so they still take TBridge's way to the group.
    void mousePressEvent(QMouseEvent* e) override { QRadioButton::mousePressEvent(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { QRadioButton::mouseReleaseEvent(e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { QRadioButton::mouseDoubleClickEvent(e); }
    void mouseMoveEvent(QMouseEvent* e) override { QRadioButton::mouseMoveEvent(e); }
    void wheelEvent(QWheelEvent* e) override { QRadioButton::wheelEvent(e); }
    void resizeEvent(QResizeEvent* e) override { QRadioButton::resizeEvent(e); }
    void paintEvent(QPaintEvent* e) override { QRadioButton::paintEvent(e); }
    void focusOutEvent(QFocusEvent* e) override {
        // The focus going to another button stays in the group.
        QWidget* next = QApplication::focusWidget();
        // control is null once the group's destructor has run. With no next widget, or one outside
        // the group, the event goes to TBridge as a real loss of focus.
        if (control && next && next != this && control->Widget()->isAncestorOf(next)) {
            QRadioButton::focusOutEvent(e);
            return;
        }
        TBridge<QRadioButton>::focusOutEvent(e);
    }
};

// The group box: a key its focused button leaves comes up here, and went
// through the group's handlers already.
class GroupBoxWidget : public TBridge<QGroupBox> {
public:
    using TBridge<QGroupBox>::TBridge;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        // An ignored key event travels on to the parent widget, so keys the group doesn't use stay
        // available further up.
        if (FromButton()) return e->ignore();
        TBridge<QGroupBox>::keyPressEvent(e);
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        if (FromButton()) return e->ignore();
        TBridge<QGroupBox>::keyReleaseEvent(e);
    }

private:
    // True when the focus is on a widget inside the box, not on the box itself.
    bool FromButton() const {
        QWidget* focus = QApplication::focusWidget();
        return focus && focus != this && isAncestorOf(focus);
    }
};

constexpr int kMaxColumns = 16;

} // namespace

TCustomRadioGroup::TCustomRadioGroup(TComponent* owner)
    : TWinControl(owner, MakeWidget<GroupBoxWidget>(this)),
      items_(std::make_unique<TStringList>()) {
    // The group box owns this object as its Qt parent. It must exist before items_->OnChange is
    // set, because rebuilding the buttons adds them to it.
    exclusive_ = new QButtonGroup(Group());
    // A move of the check toggles two buttons, one off and one on. Only the one going on counts,
    // so Click runs once, and updating_ holds it back during a rebuild.
    QObject::connect(exclusive_, &QButtonGroup::idToggled, Group(), [this](int id, bool checked) {
        RunHandler(Group(), [this, id, checked] {
            if (checked && !updating_) ButtonChecked(id);
        });
    });
    items_->OnChange = [this](TObject*) { ItemsChanged(); };
}

// The buttons are cut off from this object before its members go: no toggle signal may call back
// into it, and no button may keep a pointer to it. The cast holds because UpdateButtons creates
// nothing but GroupButtons.
TCustomRadioGroup::~TCustomRadioGroup() {
    Destroying();
    DetachWidget();
    exclusive_->blockSignals(true);
    for (QRadioButton* button : buttons_)
        static_cast<GroupButton*>(button)->control = nullptr;
}

QGroupBox* TCustomRadioGroup::Group() const {
    // The constructor hands the base class a GroupBoxWidget, which makes this cast valid.
    return static_cast<QGroupBox*>(Widget());
}

// With 3 buttons, 7 becomes 2 and -5 becomes -1; with no buttons the result is -1. Setting the
// current index again does nothing, so it doesn't click.
void TCustomRadioGroup::SetItemIndex(int value) {
    value = std::clamp(value, -1, static_cast<int>(buttons_.size()) - 1);
    if (value == itemIndex_) return;
    Uncheck(itemIndex_);
    // Stored before setChecked, whose signal runs Click: a handler that reads ItemIndex finds the
    // new value. For -1 no button is checked and Click doesn't run.
    itemIndex_ = value;
    if (value >= 0) buttons_[static_cast<std::size_t>(value)]->setChecked(true); // clicks
    UpdateFocusProxy();
}

void TCustomRadioGroup::SetColumns(int value) {
    value = std::clamp(value, 1, kMaxColumns);
    if (value == columns_) return;
    columns_ = value;
    ArrangeButtons();
}

AnsiString TCustomRadioGroup::Caption() const {
    return FromQString(Group()->title());
}

void TCustomRadioGroup::SetCaption(const AnsiString& caption) {
    Group()->setTitle(ToQString(caption));
}

void TCustomRadioGroup::Resize() {
    // The buttons are in their new places before the base class reacts to the size.
    ArrangeButtons();
    TWinControl::Resize();
}

void TCustomRadioGroup::FontChanged() {
    TWinControl::FontChanged();
    // Row positions depend on the height of the group's font, so this follows the base class's
    // handling of the change.
    ArrangeButtons();
}

void TCustomRadioGroup::ItemsChanged() {
    if (itemIndex_ >= items_->Count()) itemIndex_ = items_->Count() - 1;
    UpdateButtons();
}

// Fits the buttons to the lines by adding or deleting at the end only, then rewrites the texts.
// Existing buttons are reused, and a button's id stays equal to its index.
void TCustomRadioGroup::UpdateButtons() {
    updating_ = true;
    const std::size_t count = static_cast<std::size_t>(items_->Count());
    while (buttons_.size() > count) {
        delete buttons_.back(); // leaves the button group by itself
        buttons_.pop_back();
    }
    while (buttons_.size() < count) {
        auto* button = new GroupButton(this, Group());
        button->setFocusPolicy(Qt::StrongFocus);
        // The id is the button's index in buttons_; the toggle signal passes it to ButtonChecked
        // as the new item index.
        exclusive_->addButton(button, static_cast<int>(buttons_.size()));
        button->show();
        buttons_.push_back(button);
    }
    for (std::size_t i = 0; i < count; ++i) {
        buttons_[i]->setText(ToQString(items_->Strings(static_cast<int>(i))));
        if (static_cast<int>(i) != itemIndex_) Uncheck(static_cast<int>(i));
    }
    // Still under updating_, so restoring the check doesn't run Click. The flag may fall only
    // after this line.
    if (itemIndex_ >= 0) buttons_[static_cast<std::size_t>(itemIndex_)]->setChecked(true);
    updating_ = false;
    UpdateFocusProxy();
    ArrangeButtons();
}

void TCustomRadioGroup::ArrangeButtons() {
    // Also keeps perColumn at 1 or more, since it is a divisor below.
    if (buttons_.empty()) return;
    // The VCL's arrangement: columns of equal width from 8 pixels in, rows of
    // equal height below the caption, what does not divide spread above and
    // below.
    const int count = static_cast<int>(buttons_.size());
    // Rounded up: 7 buttons in 3 columns give 3 per column, filled 3, 3 and 1.
    const int perColumn = (count + columns_ - 1) / columns_;
    const int textHeight = QFontMetrics(Group()->font()).height();
    const int width = (Width() - 10) / columns_;
    // The style may draw the frame below the caption line rather than through
    // it: the rows then start inside the frame, never on its top line.
    const QRect inside = Group()->contentsRect();
    const int first = std::max(textHeight + 1, inside.top() + 1);
    // Never negative: a group too low for its caption gets rows of height 0.
    const int rest = std::max(0, std::min(Height() - 4, inside.bottom()) - first);
    const int height = rest / perColumn;
    // With rest 104 and 5 rows, each row is 20 high and 4 pixels are left over, so the rows start
    // 2 lower.
    const int top = first + (rest % perColumn) / 2;
    // The quotient is the column and the remainder the row: with 3 per column, button 4 stands in
    // column 1, row 1.
    for (int i = 0; i < count; ++i)
        buttons_[static_cast<std::size_t>(i)]->setGeometry(i / perColumn * width + 8,
                                                           i % perColumn * height + top,
                                                           std::max(0, width), std::max(0, height));
}

// Reached from a user's click and from SetItemIndex alike. The index and the focus proxy are set
// before Click, so handlers see the finished state.
void TCustomRadioGroup::ButtonChecked(int index) {
    itemIndex_ = index;
    UpdateFocusProxy();
    Click();
}

void TCustomRadioGroup::Uncheck(int index) {
    // Lets callers pass -1 for "nothing checked", or an index whose button is gone.
    if (index < 0 || index >= static_cast<int>(buttons_.size())) return;
    // An exclusive group keeps its checked button checked: it lets go for this.
    exclusive_->setExclusive(false);
    buttons_[static_cast<std::size_t>(index)]->setChecked(false);
    exclusive_->setExclusive(true);
}

// Needs itemIndex_ to be below the button count, so callers update the buttons and the index
// first.
void TCustomRadioGroup::UpdateFocusProxy() {
    // Focusing the group focuses its checked button, or the first.
    Group()->setFocusProxy(
        buttons_.empty() ? nullptr : buttons_[static_cast<std::size_t>(std::max(itemIndex_, 0))]);
}

// --- TImage ----------------------------------------------------------------------

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(std::make_unique<TPicture>()) {
    SetBounds(0, 0, 105, 105);
    picture_->OnChange = [this](TObject*) { Invalidate(); };
}

TImage::~TImage() {
    Destroying();
    // The picture is destroyed after this body; without its handler it can't ask a half-destroyed
    // control to repaint.
    picture_->OnChange = nullptr;
}

// Asking for the canvas can change the picture: without a graphic, it gets a bitmap of the
// control's present size. Later resizing of the control doesn't touch that bitmap here.
TCanvas* TImage::Canvas() {
    TGraphic* graphic = picture_->Graphic();
    if (!graphic) {
        TBitmap* bitmap = picture_->Bitmap();
        bitmap->SetSize(Width(), Height());
        return bitmap->Canvas();
    }
    if (!dynamic_cast<TBitmap*>(graphic))
        throw EInvalidOperation("Can only modify an image if it contains a bitmap");
    return static_cast<TBitmap*>(graphic)->Canvas();
}

void TImage::Paint() {
    // Qualified because TImage::Canvas hides it: that one draws into the picture, this one onto
    // the control.
    TCanvas* canvas = TGraphicControl::Canvas();
    TGraphic* graphic = picture_->Graphic();
    if (graphic && !graphic->Empty()) canvas->Draw(0, 0, graphic);
}

// --- TCustomPanel --------------------------------------------------------------------

namespace {

// One bevel of width lines inside r, which shrinks by width on every side.
void Bevel(TCanvas* canvas, TRect& r, TBevelCut cut, int width) {
    // bvNone takes no room, while bvSpace draws nothing but still shrinks r by width.
    if (cut == bvNone) return;
    const TColor topLeft = cut == bvLowered ? clBtnShadow : clBtnHighlight;
    const TColor bottomRight = cut == bvLowered ? clBtnHighlight : clBtnShadow;
    for (int i = 0; i < width; ++i) {
        if (cut != bvSpace) {
            canvas->Pen()->SetColor(topLeft);
            // One unbroken path: up the left side, along the top, then in the second colour down
            // the right side and back along the bottom. The second colour starts where the first
            // ended, so the order matters. The last line aims one pixel past the left edge,
            // because a GDI-style LineTo leaves out its end point.
            canvas->MoveTo(r.Left, r.Bottom - 1);
            canvas->LineTo(r.Left, r.Top);
            canvas->LineTo(r.Right - 1, r.Top);
            canvas->Pen()->SetColor(bottomRight);
            canvas->LineTo(r.Right - 1, r.Bottom - 1);
            canvas->LineTo(r.Left - 1, r.Bottom - 1);
        }
        r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    }
}

} // namespace

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
    SetBounds(Left(), Top(), 185, 41);
}

TCustomPanel::~TCustomPanel() {
    Destroying();
}

void TCustomPanel::SetCaption(const AnsiString& value) {
    if (value == caption_) return;
    caption_ = value;
    Invalidate();
}

void TCustomPanel::SetBevelWidth(int value) {
    // Values below 1 are ignored, not raised to 1; the old width stays.
    if (value < 1 || value == bevelWidth_) return;
    bevelWidth_ = value;
    Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle value) {
    if (value == borderStyle_) return;
    borderStyle_ = value;
    Invalidate();
}

void TCustomPanel::SetBorderWidth(int value) {
    if (value < 0 || value == borderWidth_) return;
    borderWidth_ = value;
    Invalidate();
}

// Works from the outside in, with r as the space left. For 185 x 41 with a single border, a raised
// outer bevel of 1 and a border width of 3, r goes from (0, 0, 185, 41) to (1, 1, 184, 40), (2, 2,
// 183, 39) and (5, 5, 180, 36), where the inner bevel begins.
void TCustomPanel::Paint() {
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    if (borderStyle_ == bsSingle) {
        canvas->Pen()->SetColor(clWindowFrame);
        canvas->Brush()->SetStyle(bsClear);
        canvas->Rectangle(r);
        r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    }
    Bevel(canvas, r, BevelOuter(), bevelWidth_);
    r = TRect(r.Left + borderWidth_, r.Top + borderWidth_, r.Right - borderWidth_,
              r.Bottom - borderWidth_);
    Bevel(canvas, r, BevelInner(), bevelWidth_);
    if (caption_.IsEmpty()) return;
    canvas->SetFont(Font());
    // Set again because the border may not have been drawn; a clear brush keeps the text from
    // painting a box over the background.
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut((Width() - canvas->TextWidth(caption_)) / 2,
                    (Height() - canvas->TextHeight(caption_)) / 2, caption_);
}

// --- TPaintBox ------------------------------------------------------------------

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 105, 105);
}

TPaintBox::~TPaintBox() {
    Destroying();
}

void TPaintBox::Paint() {
    if (OnPaint) OnPaint(this);
}

// --- TSplitter ------------------------------------------------------------------

TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner) {
    SetAlign(alLeft);
    SetBounds(Left(), Top(), 3, 100);
    SetCursor(crHSplit);
}

TSplitter::~TSplitter() {
    Destroying();
}

void TSplitter::Paint() {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
}

// Finds a visible control with the same alignment whose edge meets the splitter's exactly: with
// alLeft, one at 0 and 120 wide matches a splitter at 120. The first match in the parent's order
// wins; other alignments give null.
TControl* TSplitter::Neighbour() const {
    TWinControl* parent = Parent();
    if (!parent) return nullptr;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (c == this || !c->Visible() || c->Align() != Align()) continue;
        bool touches = false;
        switch (Align()) {
        case alLeft:
            touches = c->Left() + c->Width() == Left();
            break;
        case alRight:
            touches = Left() + Width() == c->Left();
            break;
        case alTop:
            touches = c->Top() + c->Height() == Top();
            break;
        case alBottom:
            touches = Top() + Height() == c->Top();
            break;
        default:
            break;
        }
        if (touches) return c;
    }
    return nullptr;
}

void TSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    dragging_ = true;
    // The grab point in the splitter's own coordinates, along the axis it moves on.
    start_ = Align() == alLeft || Align() == alRight ? x : y;
}

void TSplitter::MouseMove(TShiftState shift, int x, int y) {
    TGraphicControl::MouseMove(shift, x, y);
    TControl* c = dragging_ ? Neighbour() : nullptr;
    if (!c) return;
    bool across = Align() == alLeft || Align() == alRight;
    // start_ stays fixed during the drag because the splitter follows its neighbour. Grabbed at 1
    // and moved to 11, delta is 10; once the parent has realigned, the same pointer position reads
    // 1 again and delta is 0.
    int delta = (across ? x : y) - start_;
    if (delta == 0) return;
    // A neighbour on the right or bottom grows as the pointer moves towards smaller coordinates.
    if (Align() == alRight || Align() == alBottom) delta = -delta;
    // The lower limit holds here: at width 35 with minSize_ 30, a delta of -20 gives 30.
    if (across)
        c->SetWidth(std::max(minSize_, c->Width() + delta));
    else
        c->SetHeight(std::max(minSize_, c->Height() + delta));
}

void TSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseUp(button, shift, x, y);
    if (!dragging_) return;
    dragging_ = false;
    // Runs once per drag, at its end, even if no size changed. dragging_ is already false, so a
    // handler sees the drag as over.
    if (OnMoved) OnMoved(this);
}

// --- TShape ---------------------------------------------------------------------

TShape::TShape(TComponent* owner)
    : TGraphicControl(owner), pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()) {
    pen_->OnChange = [this](TObject*) {
        UpdateMask();
        Invalidate();
    };
    brush_->OnChange = [this](TObject*) {
        UpdateMask();
        Invalidate();
    };
    // Comes after the pen and brush exist, because a resize leads to UpdateMask, which reads both.
    SetBounds(Left(), Top(), 65, 65);
}

TShape::~TShape() {
    Destroying();
}

void TShape::SetShape(TShapeType value) {
    if (value == shape_) return;
    shape_ = value;
    UpdateMask();
    Invalidate();
}

// Insets the box by half the pen so that a thick line stays inside the control. At 65 x 65, pen 1
// gives (0, 0, 65, 65) and pen 4 gives (2, 2, 64, 64).
TRect TShape::Figure() const {
    const int pw = pen_->Width();
    int x = pw / 2, y = pw / 2;
    int w = Width() - pw + 1, h = Height() - pw + 1;
    // Pen 0 takes the same box as pen 1; without this it would reach one pixel past the control.
    if (pw == 0) {
        --w;
        --h;
    }
    // The largest centred square: 100 x 60 with pen 1 gives (20, 0, 80, 60).
    if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
        int side = std::min(w, h);
        x += (w - side) / 2;
        y += (h - side) / 2;
        w = h = side;
    }
    return TRect(x, y, x + w, y + h);
}

void TShape::Paint() {
    TCanvas* c = Canvas();
    c->Pen()->Assign(pen_.get());
    c->Brush()->Assign(brush_.get());
    const TRect f = Figure();
    const int w = f.Width(), h = f.Height();
    switch (shape_) {
    case stRectangle:
    case stSquare:
        c->Rectangle(f.Left, f.Top, f.Right, f.Bottom);
        break;
    case stRoundRect:
    case stRoundSquare:
        c->RoundRect(f.Left, f.Top, f.Right, f.Bottom, std::min(w, h) / 4, std::min(w, h) / 4);
        break;
    case stEllipse:
    case stCircle:
        c->Ellipse(f.Left, f.Top, f.Right, f.Bottom);
        break;
    }
}

void TShape::Resize() {
    TGraphicControl::Resize();
    // Figure depends on the control's size, so the mask is computed again after each resize.
    UpdateMask();
}

void TShape::WidgetPlaced() {
    TGraphicControl::WidgetPlaced();
    UpdateMask();
}

void TShape::UpdateMask() {
    // Set before the widget paints: a mask set while painting came after the
    // widget had covered its inside with its ground on the screen.
    QRegion keep;
    // In other cases keep stays empty, and setting an empty region removes the mask, so the whole
    // widget shows again.
    if (brush_->Style() == bsClear && (shape_ == stRectangle || shape_ == stSquare)) {
        const TRect f = Figure();
        const int line = std::max(1, pen_->Width());
        const QRect outer(f.Left, f.Top, std::max(0, f.Width()), std::max(0, f.Height()));
        // A ring: the box minus the same box moved in by the line width. At 65 x 65 with pen 1 it
        // is the outermost pixel on each side. The floors at 0 above cover a pen wider than the
        // control.
        keep = QRegion(outer).subtracted(QRegion(outer.adjusted(line, line, -line, -line)));
    }
    // An unchanged mask isn't set again, which spares the widget needless updates.
    if (Widget()->mask() != keep) Widget()->setMask(keep);
}
