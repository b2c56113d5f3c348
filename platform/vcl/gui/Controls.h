// Controls: TControl and its windowed, custom-drawn and graphic forms, each a
// wrapper over one Qt widget, and the Windows window calls on their HWND.
//
// Invariants:
//   1. A control owns its widget; the widget's Qt parent is the widget of the
//      control's Parent, and a control shows only while it is Visible and has
//      a Parent (a control without one has no window on the screen).
//   2. A windowed control frees the controls it parents when it goes, as the
//      VCL does, before its own widget.
//   3. Left, Top, Width and Height are the control's own; the widget follows
//      them. Align places the parent's aligned children on every change of
//      its size or of theirs: top, bottom, left, right, then client.
//   4. Mouse events come in VCL order: MouseDown, Click, MouseUp; a double
//      click gives DblClick then MouseDown with ssDouble (no Click). MouseMove
//      comes with a button held or without one.
//   5. Messages are delivered synchronously: Perform -> WndProc -> Dispatch.
//   6. Custom and graphic controls keep a backing image (96 dpi): Paint and
//      drawing on Canvas from anywhere go to it, and the widget shows it. The
//      image is repainted (background in Color, then Paint) after Invalidate
//      or a size change; after InvalidateRect only the united damaged
//      rectangles are, with Paint clipped to them. The damage is taken
//      before Paint runs, so an Invalidate inside Paint paints again; each
//      Paint starts from a fresh canvas state. Repaint and Refresh are
//      Invalidate then Update.
//   7. An HWND is valid while its control lives; FindControl answers null
//      for any other.
//   8. Controls and the process-wide table of live HWNDs belong to the main
//      thread: a control made elsewhere raises EInvalidOperation in its
//      constructor before anything is built.
//   9. OnEnter and OnExit come in pairs as the focus moves between controls;
//      a window losing the activation, a popup or the menu bar taking the
//      focus for a while fire neither. A window that comes back with the
//      focus on another control than it had exits the old one first.
//  10. A custom control may wrap a Qt scroll area: it paints the viewport from
//      a backing image of the viewport's size, its client area is the
//      viewport (no frame, no scroll bars), and the subclass keeps the scroll
//      range in rows and columns. Wheel events reach DoMouseWheel with the
//      delta in 120ths of a notch and the mouse in screen coordinates.
//  11. A control with ParentFont (the default) takes its parent's font when
//      it joins it and whenever the parent's font changes; changing its own
//      font switches ParentFont off, as the VCL does.
//  12. A control with a PopupMenu shows it at the mouse when the right
//      button is released over it.
//  13. One drag at a time in the process: the control under the mouse is
//      asked DragOver as the drag enters, moves over and leaves it, and gets
//      DragDrop only when it accepted; a control that goes leaves the drag.
//      Disabled controls are passed over: their parent is under the mouse.
//  14. Tab and Shift+Tab move the focus in the tab order of the window (the
//      control without a Parent): its windowed children in TabOrder, each
//      followed by its own, round from the last to the first. They pass over
//      controls without TabStop and hidden or disabled ones (or in a hidden
//      or disabled parent). A control that wants Tab (DLGC_WANTTAB) keeps it.
//  15. Enter and Escape typed without Shift, Ctrl or Alt in a control that
//      does not want them (DLGC_WANTALLKEYS) go to the window's buttons
//      first: Enter clicks the button with the focus, or the Default one when
//      the focus is on no button; Escape clicks the Cancel button. The first
//      visible, enabled button found takes it, in the order the controls
//      joined their parents; only when none does, the key reaches the
//      control.
//  16. Ctrl+Tab and Ctrl+PgDn (Ctrl+Shift+Tab and Ctrl+PgUp back) turn the
//      page of the outermost page control around the control with the focus,
//      before any handler of the control hears the key; with none around it
//      the key goes on as any other.
#pragma once

#include "platform/vcl/core/Classes.h"
#include "platform/vcl/core/Messages.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/core/Types.h"
#include "platform/vcl/gui/Canvas.h"

#include <functional>
#include <memory>
#include <vector>

class QAbstractScrollArea;
class QImage;
class TPopupMenu;
class QRegion;
class QWidget;
class TWinControl;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;

using TMouseEvent =
    std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
using TKeyEvent = std::function<void(TObject* sender, WORD& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TObject* sender, char& key)>;
using TMouseWheelEvent = std::function<void(TObject* sender, TShiftState shift, int wheelDelta,
                                            const TPoint& mousePos, bool& handled)>;

// Drag and drop between controls (Dragdrop.cpp). The source object is the
// control being dragged unless OnStartDrag hands another one.
enum TDragMode { dmManual, dmAutomatic };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
using TStartDragEvent = std::function<void(TObject* sender, TObject*& dragObject)>;
using TDragOverEvent = std::function<void(TObject* sender, TObject* source, int x, int y,
                                          TDragState state, bool& accept)>;
using TDragDropEvent = std::function<void(TObject* sender, TObject* source, int x, int y)>;
using TEndDragEvent = std::function<void(TObject* sender, TObject* target, int x, int y)>;

// The wheel turns in notches of this many units.
constexpr int WHEEL_DELTA = 120;

// The mouse as the desktop sets it up.
class TMouse {
public:
    // Rows one notch of the wheel scrolls: the desktop's setting, 3 when it
    // gives none.
    int WheelScrollLines() const;
};

extern TMouse* Mouse;

struct HWND__ {
    TWinControl* control;
};

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int value) { SetBounds(value, top_, width_, height_); }
    void SetTop(int value) { SetBounds(left_, value, width_, height_); }
    void SetWidth(int value) { SetBounds(left_, top_, value, height_); }
    void SetHeight(int value) { SetBounds(left_, top_, width_, value); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
    void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
    virtual int ClientWidth() const;
    virtual int ClientHeight() const;
    TRect ClientRect() const { return TRect(0, 0, ClientWidth(), ClientHeight()); }
    TPoint ScreenToClient(const TPoint& p) const;
    TPoint ClientToScreen(const TPoint& p) const;
    // Puts the control above its siblings (last in the parent's Controls).
    void BringToFront();

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);
    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);
    TColor Color() const { return color_; }
    virtual void SetColor(TColor color);
    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* font) { font_->Assign(font); }
    // Invariant 11.
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool value);
    // The tool tip the control shows.
    AnsiString Hint() const { return hint_; }
    void SetHint(const AnsiString& value);
    // Invariant 12; a freed menu is forgotten.
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* menu);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);

    virtual void Invalidate();
    // Marks r (client coordinates) for repainting.
    virtual void InvalidateRect(const TRect& r);
    void Repaint();
    void Refresh() { Repaint(); }
    // Paints what is marked for repainting now.
    void Update();

    LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual void WndProc(TMessage& message);

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TMouseWheelEvent OnMouseWheel;

    // --- Drag and drop (Dragdrop.cpp) ---
    // With dmAutomatic a left press starts a drag once the mouse has moved
    // 5 pixels; the control under the mouse is asked DragOver at each move
    // (dsDragEnter, dsDragMove, dsDragLeave) and gets DragDrop at the
    // release when it accepted. EndDrag then tells the source.
    TDragMode DragMode() const { return dragMode_; }
    void SetDragMode(TDragMode value) { dragMode_ = value; }
    // Starts a drag now, or once the mouse has moved threshold pixels (-1: 5).
    void BeginDrag(bool immediate, int threshold = -1);
    bool Dragging() const;
    // Ends this control's drag: dropped on the accepting target, or not.
    void EndDrag(bool drop);
    // The drag goes on at screen point p (the mouse moved).
    void DragTo(const TPoint& p);
    // The base sets accept when OnDragOver is set and lets it decide.
    virtual void DragOver(TObject* source, int x, int y, TDragState state, bool& accept);
    virtual void DragDrop(TObject* source, int x, int y);
    TStartDragEvent OnStartDrag;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TEndDragEvent OnEndDrag;

    // Layer use: the widget, and the event entry points the widget calls.
    QWidget* Widget() const { return widget_; }
    // The widget that shows the client area (the viewport of a scroll area).
    virtual QWidget* ClientWidget() const { return widget_; }
    void WidgetMousePress(TMouseButton button, TShiftState shift, int x, int y, bool doubleClick);
    void WidgetMouseRelease(TMouseButton button, TShiftState shift, int x, int y);
    void WidgetMouseMove(TShiftState shift, int x, int y);
    // The widget chose or clicked from the keyboard (Space on a button or a
    // check box, an arrow moving a list's choice): a click, as the mouse's.
    void WidgetKeyClick() { Click(); }
    // True when the control took the turn (the widget then does not scroll).
    bool WidgetMouseWheel(TShiftState shift, int wheelDelta, const TPoint& screenPos);
    void WidgetResized(int width, int height);
    // Paints target from the backing image; false when the control has none
    // (the widget paints itself).
    virtual bool PaintWidget(QWidget* target);

protected:
    // Takes ownership of widget.
    TControl(TComponent* owner, QWidget* widget);
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    // OnMouseWheel first; when it leaves the turn, DoMouseWheelDown or
    // DoMouseWheelUp once for every whole notch turned so far. True: taken.
    virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, const TPoint& mousePos);
    virtual bool DoMouseWheelDown(TShiftState shift, const TPoint& mousePos);
    virtual bool DoMouseWheelUp(TShiftState shift, const TPoint& mousePos);
    virtual void Resize();
    // The font changed: the base gives the widget the font and text colour.
    virtual void FontChanged();
    // Takes r as the bounds without events (no Resize, no realignment).
    void UpdateBoundsRect(const TRect& r);
    // The widget has just been given the control's bounds.
    virtual void WidgetPlaced() {}
    virtual void UpdateVisibility();
    void Notification(TComponent* component, TOperation operation) override;
    // Cuts the widget's link to this control: its events reach no one from now
    // on. Destructors of controls whose widget events use their members call it.
    void DetachWidget();
    // Drag and drop: the drag starts (dragObject may be replaced) and ends;
    // the drag moves over this control at (x, y) before DragOver is asked.
    virtual void DoStartDrag(TObject*& dragObject);
    virtual void DoEndDrag(TObject* target, int x, int y);
    virtual void DragMoving(int x, int y, TDragState state) { (void)x, (void)y, (void)state; }

private:
    friend class TWinControl;
    TWinControl* parent_ = nullptr;
    QWidget* widget_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    bool clicked_ = false;
    int wheelAccumulator_ = 0;
    TAlign align_ = alNone;
    TDragMode dragMode_ = dmManual;
    TColor color_ = clWindow;
    TCursor cursor_ = crDefault;
    std::unique_ptr<TFont> font_;
    bool parentFont_ = true;
    bool inheritingFont_ = false;
    AnsiString hint_;
    TPopupMenu* popupMenu_ = nullptr;
    // Takes the parent's font under ParentFont (invariant 11).
    void InheritFont();
};

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TBevelKind { bkNone, bkTile, bkSoft, bkFlat };
enum TBorderStyle { bsNone, bsSingle };

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    // Null outside 0 .. ControlCount() - 1.
    TControl* Controls(int index) const;
    // The topmost visible child whose bounds hold pos (client coordinates);
    // disabled children only with allowDisabled, windowed ones only with
    // allowWinControls. Null when none.
    TControl* ControlAtPos(const TPoint& pos, bool allowDisabled,
                           bool allowWinControls = false) const;
    HWND Handle() { return &handle_; }
    bool HandleAllocated() const { return true; }

    void SetFocus();
    bool Focused() const;
    bool CanFocus() const;
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool value);
    // Place among the parent's windowed children in tab order (-1 without a
    // parent); setting it moves the control there (clamped) and shifts the
    // others, so the orders stay 0 .. n - 1.
    int TabOrder() const;
    void SetTabOrder(int value);
    // The control Tab (goForward) or Shift+Tab moves the focus to from
    // current, among this control's own in tab order (invariant 14); with
    // checkParent among its direct children only. Null when none; current
    // when it is the only one.
    TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                 bool checkParent) const;
    // Gives the focus to the control FindNextControl answers, as Tab does.
    void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);
    TBrush* Brush() const { return brush_.get(); }
    void SetColor(TColor color) override;

    // Kept for the code that sets them; the Qt frame does not change.
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool value) { ctl3D_ = value; }
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut value) { bevelInner_ = value; }
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut value) { bevelOuter_ = value; }
    TBevelKind BevelKind() const { return bevelKind_; }
    void SetBevelKind(TBevelKind value) { bevelKind_ = value; }

    // Places the aligned children (invariant 3) inside AlignRect.
    void AlignControls();
    // The part of the client area aligned children share.
    virtual TRect AlignRect() const { return ClientRect(); }
    // Draws the control as it looks, children included, at (x, y) of canvas.
    void PaintTo(TCanvas* canvas, int x, int y);

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

    // Layer use: keyboard and focus entry points of the widget. A key set to
    // 0 by the handlers is swallowed (true answered).
    bool WidgetKeyDown(WORD& key, TShiftState shift);
    bool WidgetKeyUp(WORD& key, TShiftState shift);
    bool WidgetKeyPress(char& key);
    // passing: the focus goes to or comes from another window, a popup or the
    // menu bar, and comes back (invariant 9).
    void WidgetFocus(bool in, bool passing);
    // Tab (goForward) or Shift+Tab typed in the control's window (invariant 14).
    void WidgetTab(bool goForward);
    // Enter or Escape typed in the control: true when a button of its window
    // took it (invariant 15).
    bool WidgetDialogKey(WORD key);
    // Ctrl+Tab or Ctrl+PgDn (goForward), or the keys back, typed in the
    // control: true when a page control turned its page (invariant 16).
    bool WidgetPageKey(bool goForward);
    // The window's extended style (GWL_EXSTYLE).
    LONG ExStyle() const { return exStyle_; }
    void SetExStyle(LONG style);
    // Text a person typed that the control's data has not taken: still
    // unwritten, or refused when the control was left and kept there for
    // correction. The bound controls answer it; others hold none.
    virtual bool HoldsUnwrittenEntry() const { return false; }
    // Layer use: a key the control acts on itself, which its window's short
    // cuts leave to it while it has the focus (none here).
    virtual bool KeepsKey(WORD key, TShiftState shift) {
        (void)key;
        (void)shift;
        return false;
    }

protected:
    TWinControl(TComponent* owner, QWidget* widget);
    virtual void KeyDown(WORD& key, TShiftState shift);
    virtual void KeyUp(WORD& key, TShiftState shift);
    virtual void KeyPress(char& key);
    virtual void DoEnter();
    virtual void DoExit();
    // A dialog key (Enter, Escape) offered to the controls in turn, children
    // included: true when one took it. Buttons take theirs (invariant 15).
    virtual bool DialogKey(WORD key);
    // A page control turns to its next (or previous) page and answers true;
    // other controls answer false.
    virtual bool TurnPage(bool goForward) {
        (void)goForward;
        return false;
    }
    // The extended style changed (WS_EX_RIGHT asks for right-aligned text).
    virtual void ExStyleChanged() {}

private:
    friend class TControl;
    void Init();
    // The windowed controls under this one in tab order (invariant 14).
    void GetTabOrderList(std::vector<TWinControl*>& list) const;
    HWND__ handle_{this};
    std::vector<TControl*> controls_;
    std::vector<TWinControl*> tabList_; // windowed children in tab order
    std::unique_ptr<TBrush> brush_;
    bool tabStop_ = false;
    bool entered_ = false; // OnEnter came and no OnExit has followed
    bool ctl3D_ = true;
    TBevelCut bevelInner_ = bvRaised;
    TBevelCut bevelOuter_ = bvLowered;
    TBevelKind bevelKind_ = bkNone;
    LONG exStyle_ = 0;
};

// The canvas of a custom or graphic control: a backing image of the
// control's size at 96 dpi.
class TControlCanvas : public TCanvas {
public:
    explicit TControlCanvas(TControl* control);
    ~TControlCanvas() override;
    TControl* Control() const { return control_; }
    // Layer use: resizes the image (content lost) when the size differs and
    // answers true when it did; fills area of it; the image itself.
    bool Fit(int width, int height);
    void Erase(TColor color, const QRegion& area);
    const QImage& Image();

private:
    TControl* control_;
    std::unique_ptr<QImage> image_;
};

struct TBacking;

class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;
    TCanvas* Canvas();
    void Invalidate() override;
    void InvalidateRect(const TRect& r) override;
    bool PaintWidget(QWidget* target) override;
    int ClientWidth() const override;
    int ClientHeight() const override;
    QWidget* ClientWidget() const override;
    // The scroll area the control wraps, or null.
    QAbstractScrollArea* ScrollArea() const { return area_; }

protected:
    // Wraps area (invariant 10) and takes ownership of it; area comes from
    // MakeScrollArea(this) or is a bridged widget of the layer.
    TCustomControl(TComponent* owner, QAbstractScrollArea* area);
    virtual void Paint() {}

    void WidgetPlaced() override;

private:
    QAbstractScrollArea* area_ = nullptr;
    std::unique_ptr<TBacking> backing_;
};

// A Qt scroll area whose events reach control, for TCustomControl's
// constructor. Moving a scroll bar repaints the control (its Paint reads the
// bars); the viewport's pixels are never shifted.
QAbstractScrollArea* MakeScrollArea(TControl* control);

class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;
    TCanvas* Canvas();
    // Disabled, it lets the mouse and the wheel through to the control under
    // it, as the VCL's parent passes them to the enabled control at the point.
    void SetEnabled(bool enabled) override;
    void Invalidate() override;
    void InvalidateRect(const TRect& r) override;
    bool PaintWidget(QWidget* target) override;

protected:
    virtual void Paint() {}

private:
    std::unique_ptr<TBacking> backing_;
};

// Layer use: a control that goes ends the drag it takes part in, unseen.
void ForgetDrag(TControl* control);

// --- Window calls -----------------------------------------------------------------

constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr LONG WS_EX_RIGHT = 0x1000;

// The live control of a handle, or null.
TWinControl* FindControl(HWND handle);
// The handle of the windowed control that holds the focus (its widget or a
// widget inside it), or null.
HWND GetFocus();
// Perform on the handle's control; 0 for a dead handle.
LRESULT SendMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam);
// Marks rect (null: the whole client area) of the handle's control for
// repainting; erase is accepted (the background is always painted).
BOOL InvalidateRect(HWND handle, const RECT* rect, BOOL erase);
// GWL_EXSTYLE is kept per control; other indexes answer 0 and keep nothing.
LONG GetWindowLong(HWND handle, int index);
// Answers the previous value.
LONG SetWindowLong(HWND handle, int index, LONG value);

// Virtual key codes of the keys the layer reports. Letters and digits are
// their capital ASCII codes ('A', '0'); the OEM keys are named after the
// Italian keyboard the system was written for.
constexpr WORD VK_BACK = 0x08;
constexpr WORD VK_TAB = 0x09;
constexpr WORD VK_CLEAR = 0x0C;
constexpr WORD VK_RETURN = 0x0D;
constexpr WORD VK_SHIFT = 0x10;
constexpr WORD VK_CONTROL = 0x11;
constexpr WORD VK_MENU = 0x12;
constexpr WORD VK_PAUSE = 0x13;
constexpr WORD VK_CAPITAL = 0x14;
constexpr WORD VK_ESCAPE = 0x1B;
constexpr WORD VK_SPACE = 0x20;
constexpr WORD VK_PRIOR = 0x21;
constexpr WORD VK_NEXT = 0x22;
constexpr WORD VK_END = 0x23;
constexpr WORD VK_HOME = 0x24;
constexpr WORD VK_LEFT = 0x25;
constexpr WORD VK_UP = 0x26;
constexpr WORD VK_RIGHT = 0x27;
constexpr WORD VK_DOWN = 0x28;
constexpr WORD VK_SNAPSHOT = 0x2C;
constexpr WORD VK_INSERT = 0x2D;
constexpr WORD VK_DELETE = 0x2E;
constexpr WORD VK_LWIN = 0x5B;
constexpr WORD VK_APPS = 0x5D;
constexpr WORD VK_NUMPAD0 = 0x60; // VK_NUMPAD1 .. VK_NUMPAD9 follow
constexpr WORD VK_NUMPAD1 = 0x61;
constexpr WORD VK_NUMPAD2 = 0x62;
constexpr WORD VK_NUMPAD3 = 0x63;
constexpr WORD VK_NUMPAD4 = 0x64;
constexpr WORD VK_NUMPAD5 = 0x65;
constexpr WORD VK_NUMPAD6 = 0x66;
constexpr WORD VK_NUMPAD7 = 0x67;
constexpr WORD VK_NUMPAD8 = 0x68;
constexpr WORD VK_NUMPAD9 = 0x69;
constexpr WORD VK_MULTIPLY = 0x6A;
constexpr WORD VK_ADD = 0x6B;
constexpr WORD VK_SEPARATOR = 0x6C;
constexpr WORD VK_SUBTRACT = 0x6D;
constexpr WORD VK_DECIMAL = 0x6E;
constexpr WORD VK_DIVIDE = 0x6F;
constexpr WORD VK_F1 = 0x70; // VK_F2 .. VK_F24 follow
constexpr WORD VK_F2 = 0x71;
constexpr WORD VK_F3 = 0x72;
constexpr WORD VK_F4 = 0x73;
constexpr WORD VK_F5 = 0x74;
constexpr WORD VK_F6 = 0x75;
constexpr WORD VK_F7 = 0x76;
constexpr WORD VK_F8 = 0x77;
constexpr WORD VK_F9 = 0x78;
constexpr WORD VK_F10 = 0x79;
constexpr WORD VK_F11 = 0x7A;
constexpr WORD VK_F12 = 0x7B;
constexpr WORD VK_NUMLOCK = 0x90;
constexpr WORD VK_SCROLL = 0x91;
constexpr WORD VK_OEM_1 = 0xBA;      // e grave, e acute, [
constexpr WORD VK_OEM_PLUS = 0xBB;   // + * ]
constexpr WORD VK_OEM_COMMA = 0xBC;  // , ;
constexpr WORD VK_OEM_MINUS = 0xBD;  // - _
constexpr WORD VK_OEM_PERIOD = 0xBE; // . :
constexpr WORD VK_OEM_2 = 0xBF;      // u grave, section sign
constexpr WORD VK_OEM_3 = 0xC0;      // o grave, c cedilla, @
constexpr WORD VK_OEM_4 = 0xDB;      // ' ?
constexpr WORD VK_OEM_5 = 0xDC;      // \ |
constexpr WORD VK_OEM_6 = 0xDD;      // i grave, ^
constexpr WORD VK_OEM_7 = 0xDE;      // a grave, degree sign, #
constexpr WORD VK_OEM_102 = 0xE2;    // < >
