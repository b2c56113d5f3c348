/*
 * Turns Qt widget events into VCL-style control events, and control properties back into widget
 * state. The bridged widget calls the Widget... entry points; these update the control's own
 * fields and call virtual methods such as MouseDown, Resize or DoEnter, which fire the On...
 * handlers. Setters go the other way: they store the value first, then push it to the widget and
 * realign where placement depends on it. Custom and graphic controls share TBacking, which decides
 * how much of a backing image to repaint before it is copied to the widget. Two process-wide sets,
 * the live handles and the entered controls, tie the controls together; each windowed control must
 * leave both before it dies.
 */
#include "platform/vcl/gui/Controls.h"

#include "QuilBase/Scopes.h"
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Bridge.h"
#include "platform/vcl/gui/Menus.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QStyleHints>
#include <QWidget>
#include <algorithm>
#include <set>

namespace {

using TControlWidget = TBridge<QWidget>;

// A scroll area that leaves the viewport's pixels where they are when a bar
// moves: the control paints what the bars say.
class TScrollAreaWidget : public TBridge<QAbstractScrollArea> {
public:
    using TBridge<QAbstractScrollArea>::TBridge;

protected:
    // control is null once DetachWidget has run, and a bar can still move while the widget is
    // being torn down.
    void scrollContentsBy(int, int) override {
        if (control) control->Invalidate();
    }
};

TMouse gMouse;

// The set holds addresses, so a handle can be looked up without reading the memory it points to.
// Being a local static, it exists by the time the first control registers, whatever the order of
// static initialisation.
std::set<const HWND__*>& LiveHandles() {
    static std::set<const HWND__*> handles;
    return handles;
}

// The controls that had OnEnter with no OnExit since: one per window at most.
std::set<TWinControl*>& EnteredControls() {
    static std::set<TWinControl*> controls;
    return controls;
}

} // namespace

TMouse* Mouse = &gMouse;

// The desktop setting is read at each call, so a change made while the program runs is picked up.
int TMouse::WheelScrollLines() const {
    int lines = QGuiApplication::styleHints()->wheelScrollLines();
    return lines > 0 ? lines : 3;
}

QAbstractScrollArea* MakeScrollArea(TControl* control) {
    return MakeWidget<TScrollAreaWidget>(control);
}

// --- TControl ------------------------------------------------------------------

TControl::TControl(TComponent* owner) : TControl(owner, MakeWidget<TControlWidget>(this)) {}

TControl::TControl(TComponent* owner, QWidget* widget)
    : TComponent(owner), widget_(widget), font_(std::make_unique<TFont>()) {
    // Without a parent the widget would be a top-level window of its own; UpdateVisibility shows
    // it once SetParent has given it a place.
    widget_->hide();
    // The VCL reports every move over a control, a button held or not.
    widget_->setMouseTracking(true);
    // Runs for a change made by the program and for one copied from the parent; inheritingFont_
    // tells them apart, so only the first switches ParentFont off. The change then goes down the
    // tree: each child still following its parent takes the font through InheritFont, and its own
    // handler does the same for its children.
    font_->OnChange = [this](TObject*) {
        if (!inheritingFont_) parentFont_ = false;
        FontChanged();
        if (auto* windowed = dynamic_cast<TWinControl*>(this))
            for (TControl* child : windowed->controls_)
                if (child->parentFont_) child->InheritFont();
    };
    widget_->setFont(font_->ToQFont());
}

// The flag is up only while Assign runs. Without it the font's OnChange would take the copy for a
// change by the program and clear parentFont_, and the control would stop following its parent
// after the first time.
void TControl::InheritFont() {
    if (!parent_ || !parentFont_) return;
    const quilbase::clsFlagScope inheriting(inheritingFont_);
    font_->Assign(parent_->Font());
}

// Switching it on without a parent only records the wish; SetParent calls InheritFont when the
// control joins one.
void TControl::SetParentFont(bool value) {
    parentFont_ = value;
    if (value) InheritFont();
}

void TControl::SetHint(const AnsiString& value) {
    hint_ = value;
    widget_->setToolTip(ToQString(value));
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
    WatchComponent(popupMenu_, menu);
}

// Drops the pointer when the menu goes, since WidgetMouseRelease tests only for null before it
// calls Popup.
void TControl::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == popupMenu_) popupMenu_ = nullptr;
}

// The link is cut before SetParent, because reparenting and hiding the widget can raise events
// that must not reach a half-destroyed control. SetParent(nullptr) also takes the control out of
// its parent's list, which the loop in ~TWinControl relies on to end. The widget goes last, when
// ~TWinControl has already freed the child controls with their widgets; otherwise Qt would delete
// those child widgets first and the children would delete them again.
TControl::~TControl() {
    Destroying();
    ForgetDrag(this);
    DetachWidget();
    SetParent(nullptr);
    delete widget_;
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent == this) throw EInvalidOperation("A control cannot be its own parent");
    TWinControl* old = parent_;
    if (old)
        old->controls_.erase(std::remove(old->controls_.begin(), old->controls_.end(), this),
                             old->controls_.end());
    // Both lists are brought up to date before Qt is touched, so events raised by the reparenting
    // already see the new parent.
    parent_ = parent;
    if (parent) parent->controls_.push_back(this);
    // A windowed control leaving in its destructor is no TWinControl here any
    // more; ~TWinControl has taken it out of the tab list already.
    if (auto* windowed = dynamic_cast<TWinControl*>(this)) {
        if (old) std::erase(old->tabList_, windowed);
        if (parent) parent->tabList_.push_back(windowed);
    }
    // Qt hides a widget when its parent changes and places it relative to the new one, so the
    // geometry and then the visibility have to be set again after this call.
    widget_->setParent(parent ? parent->widget_ : nullptr);
    widget_->setGeometry(left_, top_, width_, height_);
    if (parent) InheritFont();
    UpdateVisibility();
    if (align_ != alNone) {
        // Each parent is realigned: the old one gives the freed space to the children it keeps,
        // the new one makes room. A parent that is being destroyed is skipped.
        if (old && !old->ComponentState().Contains(csDestroying)) old->AlignControls();
        if (parent) parent->AlignControls();
    }
}

void TControl::DetachWidget() {
    if (auto* link = dynamic_cast<TWidgetLink*>(widget_)) link->control = nullptr;
}

void TControl::UpdateVisibility() {
    widget_->setVisible(visible_ && parent_ != nullptr);
}

// The fields are stored before setGeometry, so a resize event coming back through WidgetResized
// finds the same size and stops there. WidgetPlaced comes next, then the children are aligned, and
// only then does Resize fire, so its handler sees the children in their new places. An aligned
// control finally asks its parent to lay out again, which may move this one back.
void TControl::SetBounds(int left, int top, int width, int height) {
    // Clamped before the comparison: a width of -5 on a control 0 wide is no change and fires
    // nothing.
    width = std::max(0, width);
    height = std::max(0, height);
    bool moved = left != left_ || top != top_;
    bool resized = width != width_ || height != height_;
    if (!moved && !resized) return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    widget_->setGeometry(left, top, width, height);
    WidgetPlaced();
    if (resized) {
        if (auto* self = dynamic_cast<TWinControl*>(this)) self->AlignControls();
        Resize();
    }
    if (parent_ && align_ != alNone) parent_->AlignControls();
}

// A resize event that follows from setGeometry is silent too, because WidgetResized finds the size
// already stored.
void TControl::UpdateBoundsRect(const TRect& r) {
    left_ = r.Left;
    top_ = r.Top;
    width_ = std::max(0, r.Width());
    height_ = std::max(0, r.Height());
    widget_->setGeometry(left_, top_, width_, height_);
    WidgetPlaced();
}

// Takes over a size that Qt gave the widget, such as a window stretched by the user. Position is
// not touched, and the equal-size test drops the echo of the control's own setGeometry calls.
void TControl::WidgetResized(int width, int height) {
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    if (auto* self = dynamic_cast<TWinControl*>(this)) self->AlignControls();
    Resize();
}

int TControl::ClientWidth() const {
    return width_;
}
int TControl::ClientHeight() const {
    return height_;
}

// Goes through ClientWidget, so for a control wrapping a scroll area the origin is the viewport's
// corner and not that of the frame.
TPoint TControl::ScreenToClient(const TPoint& p) const {
    QPoint local = ClientWidget()->mapFromGlobal(QPoint(p.x, p.y));
    return {local.x(), local.y()};
}

TPoint TControl::ClientToScreen(const TPoint& p) const {
    QPoint global = ClientWidget()->mapToGlobal(QPoint(p.x, p.y));
    return {global.x(), global.y()};
}

// Walks the list backwards because the last child is on top. Bounds are half open: a child with
// Left 10 and Width 5 holds x from 10 to 14, and one of zero width or height is never hit.
TControl* TWinControl::ControlAtPos(const TPoint& pos, bool allowDisabled,
                                    bool allowWinControls) const {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        if (!c->Visible() || (!allowDisabled && !c->Enabled())) continue;
        if (!allowWinControls && dynamic_cast<TWinControl*>(c)) continue;
        if (pos.x >= c->Left() && pos.x < c->Left() + c->Width() && pos.y >= c->Top() &&
            pos.y < c->Top() + c->Height())
            return c;
    }
    return nullptr;
}

// The list order and Qt's stacking change together, since ControlAtPos reads the list to find the
// topmost child. The tab order is kept apart and does not change.
void TControl::BringToFront() {
    if (parent_) {
        auto& siblings = parent_->controls_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        siblings.push_back(this);
    }
    widget_->raise();
}

// Alignment leaves hidden children out, so the parent is laid out again to hand over or take back
// the space.
void TControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    UpdateVisibility();
    if (parent_ && align_ != alNone) parent_->AlignControls();
}

void TControl::SetEnabled(bool enabled) {
    enabled_ = enabled;
    widget_->setEnabled(enabled);
}

void TControl::SetAlign(TAlign align) {
    if (align == align_) return;
    align_ = align;
    if (parent_) parent_->AlignControls();
}

void TControl::SetColor(TColor color) {
    if (color == color_) return;
    color_ = color;
    Invalidate();
}

void TControl::SetCursor(TCursor cursor) {
    cursor_ = cursor;
    if (cursor == crDefault)
        widget_->unsetCursor();
    else
        widget_->setCursor(QtCursorShape(cursor));
}

// The colour is set under both palette roles because Qt widgets differ in which they draw with:
// labels use WindowText, entry fields use Text.
void TControl::FontChanged() {
    widget_->setFont(font_->ToQFont());
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::WindowText, ToQColor(font_->Color()));
    palette.setColor(QPalette::Text, ToQColor(font_->Color()));
    widget_->setPalette(palette);
    Invalidate();
}

// update() only queues a paint event, and Qt merges several into one; Update below paints at once.
void TControl::Invalidate() {
    ClientWidget()->update();
}

void TControl::InvalidateRect(const TRect& r) {
    ClientWidget()->update(QRect(r.Left, r.Top, r.Width(), r.Height()));
}

// Invalidate must come first: for a control with a backing image, Update alone would copy the old
// image to the screen when nothing is marked.
void TControl::Repaint() {
    Invalidate();
    Update();
}

void TControl::Update() {
    ClientWidget()->repaint();
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
    TMessage message{msg, wParam, lParam, 0};
    WndProc(message);
    return message.Result;
}

void TControl::WndProc(TMessage& message) {
    Dispatch(&message);
}

// Qt reports a double click as press, release, double click, release. The first pair gives
// MouseDown, Click, MouseUp; the double click gives DblClick, MouseDown; and since clicked_ is
// cleared here, the last release gives MouseUp alone.
void TControl::WidgetMousePress(TMouseButton button, TShiftState shift, int x, int y,
                                bool doubleClick) {
    if (doubleClick) {
        clicked_ = false;
        DblClick();
        MouseDown(button, shift << ssDouble, x, y);
        return;
    }
    if (button == mbLeft) clicked_ = true;
    MouseDown(button, shift, x, y);
    // The drag is armed after MouseDown, so a handler that changes DragMode still decides whether
    // this press can start one.
    if (button == mbLeft && dragMode_ == dmAutomatic) BeginDrag(false);
}

void TControl::WidgetMouseRelease(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && Dragging()) {
        // Moves the drag to the release point first, so that the drop goes to the control there
        // and not to the one under the last reported move.
        DragTo(ClientToScreen({x, y}));
        EndDrag(true);
    }
    if (button == mbLeft && clicked_) {
        // Cleared before Click runs, so a release arriving while the handler is busy, for instance
        // in a modal dialog, cannot click again. A release outside the client area gives no Click,
        // but MouseUp still follows.
        clicked_ = false;
        if (ClientRect().Contains({x, y})) Click();
    }
    MouseUp(button, shift, x, y);
    // Comes after MouseUp, so that handler has finished before the menu opens.
    if (button == mbRight && popupMenu_ && ClientRect().Contains({x, y})) {
        TPoint at = ClientToScreen({x, y});
        popupMenu_->Popup(at.x, at.y);
    }
}

void TControl::WidgetMouseMove(TShiftState shift, int x, int y) {
    if (Dragging()) DragTo(ClientToScreen({x, y}));
    MouseMove(shift, x, y);
}

bool TControl::WidgetMouseWheel(TShiftState shift, int wheelDelta, const TPoint& screenPos) {
    return DoMouseWheel(shift, wheelDelta, screenPos);
}

bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, const TPoint& mousePos) {
    bool handled = false;
    if (OnMouseWheel) OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
    if (handled) return true;
    // Fine-grained wheels send parts of a notch: whole notches count.
    wheelAccumulator_ += wheelDelta;
    // Three turns of 50 add up to 150: the third calls DoMouseWheelUp once and leaves 30 for the
    // next turn. A single turn of -240 calls DoMouseWheelDown twice. The remainder keeps its sign,
    // so turning back first uses up what was left. A turn taken by OnMouseWheel never enters the
    // sum.
    while (std::abs(wheelAccumulator_) >= WHEEL_DELTA) {
        if (wheelAccumulator_ < 0) {
            wheelAccumulator_ += WHEEL_DELTA;
            handled = DoMouseWheelDown(shift, mousePos);
        } else {
            wheelAccumulator_ -= WHEEL_DELTA;
            handled = DoMouseWheelUp(shift, mousePos);
        }
    }
    return handled;
}

bool TControl::DoMouseWheelDown(TShiftState, const TPoint&) {
    return false;
}

bool TControl::DoMouseWheelUp(TShiftState, const TPoint&) {
    return false;
}

bool TControl::PaintWidget(QWidget*) {
    return false;
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

// --- TWinControl ---------------------------------------------------------------

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {
    Init();
}

TWinControl::TWinControl(TComponent* owner, QWidget* widget) : TControl(owner, widget) {
    Init();
}

// Shared by both constructors. The handle's address is registered here and stays valid until the
// destructor removes it. ClickFocus matches the initial tabStop_ of false: the mouse can focus the
// control, Tab cannot.
void TWinControl::Init() {
    LiveHandles().insert(&handle_);
    brush_ = std::make_unique<TBrush>();
    brush_->SetColor(Color());
    Widget()->setFocusPolicy(Qt::ClickFocus);
}

// The tab list is cleaned here because ~TControl can no longer recognise this object as windowed.
// The handle is withdrawn before the children go, so a message sent to it during their destruction
// finds no control.
TWinControl::~TWinControl() {
    Destroying();
    if (TWinControl* parent = Parent()) std::erase(parent->tabList_, this);
    LiveHandles().erase(&handle_);
    EnteredControls().erase(this);
    // Each child removes itself from controls_ through SetParent(nullptr) in its own destructor,
    // so the list shrinks by one at every turn, last child first.
    while (!controls_.empty())
        delete controls_.back();
}

int TWinControl::TabOrder() const {
    const TWinControl* parent = Parent();
    if (!parent) return -1;
    const auto& list = parent->tabList_;
    const auto at = std::find(list.begin(), list.end(), this);
    return at == list.end() ? -1 : static_cast<int>(at - list.begin());
}

// The control is taken out before clamping, so the upper limit is the size of the list without it.
// With A, B, C, giving A the value 9 clamps to 2 and yields B, C, A; a negative value puts it
// first.
void TWinControl::SetTabOrder(int value) {
    TWinControl* parent = Parent();
    if (!parent) return;
    auto& list = parent->tabList_;
    std::erase(list, this);
    const int at = std::clamp(value, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + at, this);
}

// Depth first, each control before its own children: A holding A1 and A2, followed by B, gives A,
// A1, A2, B. Results are appended, which the recursion depends on.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
    for (TWinControl* c : tabList_) {
        list.push_back(c);
        c->GetTabOrderList(list);
    }
}

// Hidden and disabled controls are in the list too; CanFocus weeds them out while searching,
// looking at their parents as well. That way a current control which has just been disabled still
// marks the place to go on from.
TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) const {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return nullptr;
    const std::size_t count = list.size();
    const auto at = std::find(list.begin(), list.end(), current);
    // From outside the list Tab starts at the first control, Shift+Tab at the last.
    const std::size_t start = at != list.end() ? static_cast<std::size_t>(at - list.begin())
                              : goForward      ? count - 1
                                               : 0;
    std::size_t i = start;
    do {
        // Steps round the list in either direction. With 4 controls, forward from 3 gives 4 % 4 =
        // 0, and back from 0 gives (0 + 4 - 1) % 4 = 3; adding count first keeps the unsigned
        // index from wrapping below zero. The starting control is tested last, so it is the answer
        // when no other fits.
        i = goForward ? (i + 1) % count : (i + count - 1) % count;
        TWinControl* c = list[i];
        if (c->CanFocus() && (!checkTabStop || c->TabStop()) &&
            (!checkParent || c->Parent() == this))
            return c;
    } while (i != start);
    return nullptr;
}

// The last argument ties the depth to the tab stops: with checkTabStop the search covers controls
// at every level, without it only the direct children.
void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
    if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, !checkTabStop))
        next->Widget()->setFocus(goForward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

TControl* TWinControl::Controls(int index) const {
    if (index < 0 || index >= ControlCount()) return nullptr;
    return controls_[static_cast<std::size_t>(index)];
}

void TWinControl::SetFocus() {
    if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    Widget()->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const {
    return Widget()->hasFocus();
}

// Visible and Enabled are each control's own flags, so the whole chain up to the window has to be
// checked.
bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

// StrongFocus accepts focus by click and by Tab, ClickFocus by click only, so clicking works
// either way.
void TWinControl::SetTabStop(bool value) {
    tabStop_ = value;
    Widget()->setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
}

// The brush follows even when the colour equals the current one, in which case the base returns
// early.
void TWinControl::SetColor(TColor color) {
    brush_->SetColor(color);
    TControl::SetColor(color);
}

// Lays the children out in passes, each cutting its strip off the rectangle that is left. In a 100
// x 80 area, an alTop child 20 high gets (0, 0, 100, 20), an alLeft child 30 wide then gets (0,
// 20, 30, 60), and an alClient child fills (30, 20, 70, 60). Children with alNone or alCustom
// belong to no pass and keep their bounds.
void TWinControl::AlignControls() {
    if (ComponentState().Contains(csDestroying)) return;
    // A set instead of one flag: while this control is being laid out, its children may lay out
    // their own, but none of them twice at once.
    static thread_local std::set<TWinControl*> aligning;
    if (!aligning.insert(this).second) return; // setting a child's bounds comes back here
    TRect rest = AlignRect();
    static constexpr TAlign kOrder[] = {alTop, alBottom, alLeft, alRight, alClient};
    for (TAlign align : kOrder) {
        // Controls of one alignment stack in the order of their position.
        std::vector<TControl*> group;
        // The group is collected before any bounds are set, because a Resize handler may reorder
        // controls_, which would upset a loop running over it.
        for (TControl* c : controls_)
            if (c->Align() == align && c->Visible()) group.push_back(c);
        // For alBottom and alRight the child reaching furthest comes first and so stays nearest
        // the edge. The sort is stable: children at the same position keep their order in
        // controls_.
        std::stable_sort(group.begin(), group.end(), [align](TControl* a, TControl* b) {
            switch (align) {
            case alBottom:
                return a->Top() + a->Height() > b->Top() + b->Height();
            case alLeft:
                return a->Left() < b->Left();
            case alRight:
                return a->Left() + a->Width() > b->Left() + b->Width();
            default:
                return a->Top() < b->Top();
            }
        });
        for (TControl* c : group) {
            switch (align) {
            case alTop:
                c->SetBounds(rest.Left, rest.Top, rest.Width(), c->Height());
                // The height is read again after SetBounds, since an override or a Resize handler
                // may have changed it; the strip removed is the one the control really has. The
                // other edges do the same.
                rest.Top += c->Height();
                break;
            case alBottom:
                c->SetBounds(rest.Left, rest.Bottom - c->Height(), rest.Width(), c->Height());
                rest.Bottom -= c->Height();
                break;
            case alLeft:
                c->SetBounds(rest.Left, rest.Top, c->Width(), rest.Height());
                rest.Left += c->Width();
                break;
            case alRight:
                c->SetBounds(rest.Right - c->Width(), rest.Top, c->Width(), rest.Height());
                rest.Right -= c->Width();
                break;
            default:
                // rest is not reduced here, so several alClient children all get the same
                // rectangle and lie over each other.
                c->SetBounds(rest.Left, rest.Top, rest.Width(), rest.Height());
                break;
            }
        }
    }
    aligning.erase(this);
}

// grab() renders the widget with its children into an image, so the control does not have to be
// uncovered on the screen. An empty control draws nothing.
void TWinControl::PaintTo(TCanvas* canvas, int x, int y) {
    if (!canvas || Width() == 0 || Height() == 0) return;
    QImage image = Widget()->grab().toImage();
    canvas->DrawImage(Bounds(x, y, image.width(), image.height()), image,
                      TRect(0, 0, image.width(), image.height()));
}

bool TWinControl::WidgetKeyDown(WORD& key, TShiftState shift) {
    KeyDown(key, shift);
    return key == 0;
}

bool TWinControl::WidgetKeyUp(WORD& key, TShiftState shift) {
    KeyUp(key, shift);
    return key == 0;
}

bool TWinControl::WidgetKeyPress(char& key) {
    KeyPress(key);
    return key == 0;
}

// entered_ and the EnteredControls set always change together, and before the handler is called,
// so a handler that moves the focus again finds them up to date. Example: A has the focus and the
// window goes inactive, so A stays entered. If the focus is then given to B, the window's return
// brings B in, and A gets OnExit before B gets OnEnter.
void TWinControl::WidgetFocus(bool in, bool passing) {
    if (!in) {
        // Focus lent to another window or a popup comes back here: no exit.
        if (passing || !entered_) return;
        entered_ = false;
        EnteredControls().erase(this);
        DoExit();
        return;
    }
    // Coming back from a popup or another window finds the control still entered, so OnEnter does
    // not fire twice.
    if (entered_) return;
    // The focus moved while the window was inactive: the control that had it
    // never heard, and exits now.
    std::vector<TWinControl*> left;
    // Gathered in a vector first, because the loop below erases from the set and the exit handlers
    // may change it too. Only controls of the same window are picked.
    for (TWinControl* other : EnteredControls())
        if (other->Widget()->window() == Widget()->window()) left.push_back(other);
    for (TWinControl* other : left) {
        other->entered_ = false;
        EnteredControls().erase(other);
        other->DoExit();
    }
    entered_ = true;
    EnteredControls().insert(this);
    DoEnter();
}

namespace {

// The control at the top of control's parents: its window.
TWinControl* WindowOf(TWinControl* control) {
    while (control->Parent())
        control = control->Parent();
    return control;
}

} // namespace

void TWinControl::WidgetTab(bool goForward) {
    if (ComponentState().Contains(csDestroying)) return;
    TWinControl* window = WindowOf(this);
    // The search starts from the control that really has the focus. When that lies in another
    // window, or no control has it, the one that received the key is used instead.
    TWinControl* current = FindControl(GetFocus());
    if (!current || WindowOf(current) != window) current = this;
    window->SelectNext(current, goForward, true);
}

bool TWinControl::WidgetDialogKey(WORD key) {
    if (ComponentState().Contains(csDestroying)) return false;
    // A key that the control with the focus let through to its parents is
    // no longer a dialog key.
    if (FindControl(GetFocus()) != this) return false;
    // Asked through Perform, so a control answers for itself in its message handling; one that
    // wants all keys gets Enter and Escape as plain keys.
    if (Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS) return false;
    return WindowOf(this)->DialogKey(key);
}

bool TWinControl::WidgetPageKey(bool goForward) {
    if (ComponentState().Contains(csDestroying)) return false;
    TWinControl* focused = FindControl(GetFocus());
    std::vector<TWinControl*> around;
    for (TWinControl* c = focused ? focused : this; c; c = c->Parent())
        around.push_back(c);
    // The outermost first, as the window offers a dialog key from the top.
    for (auto c = around.rbegin(); c != around.rend(); ++c)
        if ((*c)->TurnPage(goForward)) return true;
    return false;
}

// Goes down the tree in the order of controls_ and stops at the first taker. The base takes
// nothing itself, so a control that reacts to the key overrides this.
bool TWinControl::DialogKey(WORD key) {
    for (TControl* c : controls_)
        if (auto* windowed = dynamic_cast<TWinControl*>(c); windowed && windowed->DialogKey(key))
            return true;
    return false;
}

void TWinControl::SetExStyle(LONG style) {
    if (style == exStyle_) return;
    exStyle_ = style;
    ExStyleChanged();
}

void TWinControl::KeyDown(WORD& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(WORD& key, TShiftState shift) {
    if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(char& key) {
    if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

// --- Backing image -------------------------------------------------------------

TControlCanvas::TControlCanvas(TControl* control)
    : control_(control), image_(std::make_unique<QImage>()) {}

// Release must run while image_ still exists: members are destroyed only after this body, and the
// canvas may still be drawing on the image.
TControlCanvas::~TControlCanvas() {
    Release();
}

// A client area with no width or no height gets a null image and no device. The pixels of a new
// image are undefined, so a caller that gets true has to repaint all of it.
bool TControlCanvas::Fit(int width, int height) {
    if (image_->width() == width && image_->height() == height) return false;
    Release();
    *image_ = width > 0 && height > 0 ? QImage(width, height, QImage::Format_RGB32) : QImage();
    // 96 dots per inch over 0.0254 metres per inch is 3779.5, rounded to 3780; it agrees with the
    // 96 given to SetDevice.
    image_->setDotsPerMeterX(3780);
    image_->setDotsPerMeterY(3780);
    SetDevice(image_->isNull() ? nullptr : image_.get(), 96);
    return true;
}

// Opens a painter of its own, and Qt allows one at a time on an image, hence Release first.
void TControlCanvas::Erase(TColor color, const QRegion& area) {
    Release();
    QPainter painter(image_.get());
    painter.setClipRegion(area);
    painter.fillRect(image_->rect(), ToQColor(color));
}

const QImage& TControlCanvas::Image() {
    Release();
    return *image_;
}

// The backing image and what is out of date in it, shared by custom and graphic controls. It is
// either wholly dirty, damaged in part, or current; Paint brings it up to date and copies it to
// the widget.
struct TBacking {
    std::unique_ptr<TControlCanvas> canvas;
    bool dirty = true; // the whole image
    QRegion damage;    // parts of it, when not dirty
    bool painting = false;

    TCanvas* Canvas(TControl* control) {
        if (!canvas) {
            canvas = std::make_unique<TControlCanvas>(control);
            canvas->Fit(control->ClientWidth(), control->ClientHeight());
            // Drawing outside Paint shows at once; inside Paint the paint shows it.
            canvas->OnChange = [this, control](TObject*) {
                // Asks only for the image to be shown again. Calling the control's Invalidate here
                // would mark it dirty, and the next paint would erase what has just been drawn.
                if (!painting) control->ClientWidget()->update();
            };
        }
        return canvas.get();
    }

    void Invalidate() {
        dirty = true;
        damage = QRegion();
    }

    // While the whole image is dirty a single rectangle adds nothing, so damage stays empty until
    // the next Paint clears the flag.
    void InvalidateRect(const TRect& r) {
        if (!dirty) damage += QRect(r.Left, r.Top, r.Width(), r.Height());
    }

    // Called for each paint event of the widget. When nothing is marked, say after another window
    // uncovered it, the image is copied without running the control's Paint.
    bool Paint(TControl* control, QWidget* target, const std::function<void()>& paint) {
        Canvas(control);
        if (canvas->Fit(control->ClientWidth(), control->ClientHeight())) Invalidate();
        QRect whole(0, 0, control->ClientWidth(), control->ClientHeight());
        QRegion area = dirty ? QRegion(whole) : damage.intersected(whole);
        if (!area.isEmpty() && !canvas->Image().isNull()) {
            // Taken before Paint: an Invalidate made by Paint asks for another one.
            dirty = false;
            damage = QRegion();
            try {
                const quilbase::clsFlagScope busy(painting);
                canvas->ResetState();
                if (area != QRegion(whole)) canvas->ClipToRegion(area);
                canvas->Erase(control->Color(), area);
                paint();
            } catch (...) {
                // busy has gone out of scope by now, so painting is down again; the reset also
                // drops the clip before the exception goes on, as later drawing on the canvas must
                // not be confined to the old damage.
                canvas->ResetState();
                throw;
            }
            canvas->ResetState(); // drawing from handlers is not clipped to the damage
        }
        QPainter painter(target);
        painter.drawImage(0, 0, canvas->Image());
        return true;
    }
};

TCustomControl::TCustomControl(TComponent* owner)
    : TWinControl(owner), backing_(std::make_unique<TBacking>()) {
    // The image covers the whole widget, so Qt need not fill the background first, which would
    // flicker.
    Widget()->setAttribute(Qt::WA_OpaquePaintEvent);
}

TCustomControl::TCustomControl(TComponent* owner, QAbstractScrollArea* area)
    : TWinControl(owner, area), area_(area), backing_(std::make_unique<TBacking>()) {
    area->viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    area->setFocusPolicy(Widget()->focusPolicy());
}

int TCustomControl::ClientWidth() const {
    return area_ ? area_->viewport()->width() : TWinControl::ClientWidth();
}

int TCustomControl::ClientHeight() const {
    return area_ ? area_->viewport()->height() : TWinControl::ClientHeight();
}

QWidget* TCustomControl::ClientWidget() const {
    return area_ ? area_->viewport() : Widget();
}

void TCustomControl::WidgetPlaced() {
    // The area lays out its viewport and bars when it hears of its new size;
    // a hidden widget hears of it only when shown, so it is told now, before
    // Resize reads the client size.
    if (!area_ || !area_->testAttribute(Qt::WA_PendingResizeEvent)) return;
    // Sent directly, not posted, so the viewport has its new size when this returns. Clearing the
    // attribute afterwards keeps Qt from delivering the same resize again on show.
    QResizeEvent event(area_->size(), QSize());
    QCoreApplication::sendEvent(area_, &event);
    area_->setAttribute(Qt::WA_PendingResizeEvent, false);
}

// The link is cut here and not left to ~TControl, because backing_ dies with this class and a
// paint event arriving later would reach for it.
TCustomControl::~TCustomControl() {
    Destroying();
    DetachWidget();
}

TCanvas* TCustomControl::Canvas() {
    return backing_->Canvas(this);
}

void TCustomControl::Invalidate() {
    backing_->Invalidate();
    TWinControl::Invalidate();
}

void TCustomControl::InvalidateRect(const TRect& r) {
    backing_->InvalidateRect(r);
    TWinControl::InvalidateRect(r);
}

// Paint is protected and virtual, so it is handed over as a call; TBacking then needs to know
// neither of the two classes that use it.
bool TCustomControl::PaintWidget(QWidget* target) {
    return backing_->Paint(this, target, [this] { Paint(); });
}

TGraphicControl::TGraphicControl(TComponent* owner)
    : TControl(owner), backing_(std::make_unique<TBacking>()) {
    Widget()->setAttribute(Qt::WA_OpaquePaintEvent);
}

TGraphicControl::~TGraphicControl() {
    Destroying();
    DetachWidget();
}

TCanvas* TGraphicControl::Canvas() {
    return backing_->Canvas(this);
}

void TGraphicControl::SetEnabled(bool enabled) {
    TControl::SetEnabled(enabled);
    Widget()->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

void TGraphicControl::Invalidate() {
    backing_->Invalidate();
    TControl::Invalidate();
}

void TGraphicControl::InvalidateRect(const TRect& r) {
    backing_->InvalidateRect(r);
    TControl::InvalidateRect(r);
}

bool TGraphicControl::PaintWidget(QWidget* target) {
    return backing_->Paint(this, target, [this] { Paint(); });
}

// --- Window calls --------------------------------------------------------------

TWinControl* FindControl(HWND handle) {
    // The set is searched before the handle is read, so one whose control is gone is never
    // dereferenced.
    if (!handle || !LiveHandles().count(handle)) return nullptr;
    return handle->control;
}

// Climbs from the focused widget, since that may be an inner part of a control. A detached widget
// has a null control, and one wrapping a control that is not windowed fails the cast; in both
// cases the climb goes on to the next parent.
HWND GetFocus() {
    for (QObject* o = QApplication::focusWidget(); o; o = o->parent())
        if (auto* link = dynamic_cast<TWidgetLink*>(o))
            if (auto* control = dynamic_cast<TWinControl*>(link->control)) return control->Handle();
    return nullptr;
}

LRESULT SendMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam) {
    TWinControl* control = FindControl(handle);
    return control ? control->Perform(msg, wParam, lParam) : 0;
}

BOOL InvalidateRect(HWND handle, const RECT* rect, BOOL) {
    TWinControl* control = FindControl(handle);
    if (!control) return 0;
    // Both calls are virtual, so a control with a backing image marks the image as well as the
    // widget.
    if (rect)
        control->InvalidateRect(*rect);
    else
        control->Invalidate();
    return 1;
}

LONG GetWindowLong(HWND handle, int index) {
    TWinControl* control = FindControl(handle);
    return control && index == GWL_EXSTYLE ? control->ExStyle() : 0;
}

// Storing the value already held still answers it, but SetExStyle then does not call
// ExStyleChanged.
LONG SetWindowLong(HWND handle, int index, LONG value) {
    TWinControl* control = FindControl(handle);
    if (!control || index != GWL_EXSTYLE) return 0;
    LONG old = control->ExStyle();
    control->SetExStyle(value);
    return old;
}
