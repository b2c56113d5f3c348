// Bridge: the Qt side of a control. TBridge<W> is the widget class W with its
// events handed to the control that owns it, in the VCL's order; the control
// cuts the link before it frees the widget, so no event reaches a control
// being destroyed. Private to vcl_gui.
//
// Keys go KeyDown (virtual key), KeyPress (the Windows-1252 character, for
// every character below 256, control characters included), then the widget;
// KeyUp comes with the release. A key that KeyDown rewrites to another
// non-zero key goes on as that key (a new key event); a key or character set
// to 0 stops there. Tab moves the focus before any of this unless the control
// wants it (WM_GETDLGCODE answers DLGC_WANTTAB), in the layer's tab order
// rather than Qt's focus chain; Enter and Escape go to the window's buttons
// first, Ctrl+Tab and Ctrl+PgDn to the page controls (invariants 14, 15 and
// 16 of Controls).
//
// Every way Qt calls the layer (a widget's events, a scroll area's viewport
// events, the signals the controls connect) runs through RunHandler, so an
// exception a handler throws while a loop runs stops at the layer's edge and
// never crosses Qt's frames.
#pragma once

#include "platform/vcl/core/Modal.h"
#include "platform/vcl/gui/Controls.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWheelEvent>
#include <QWidget>
#include <optional>
#include <type_traits>
#include <utility>

TShiftState ShiftFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
// False for buttons the VCL does not report.
bool MouseButtonFromQt(Qt::MouseButton button, TMouseButton& out);
// The virtual key of a Qt key (keypad keys come with Qt::KeypadModifier); 0
// for keys without one.
WORD VirtualKeyFromQt(int key, Qt::KeyboardModifiers modifiers);
// The Qt key of a virtual key's plain key, and whether it is on the keypad.
int QtKeyFromVirtualKey(WORD vk, bool& keypad);
// The key sequence of a short cut (Actnlist's packing: the virtual key in
// the low byte, scShift, scCtrl and scAlt above); empty for none.
QKeySequence QtKeyOfShortCut(WORD shortCut);
// What the virtual key's plain key types (the letter in capitals with shift).
QString TextOfVirtualKey(WORD vk, bool shift);
// The character KeyPress gets for a key event; false when it types none.
bool CharFromKeyEvent(const QKeyEvent& e, char& c);
// The Qt key that types control character c; key for any other character.
int QtKeyOfChar(char c, int key);
Qt::CursorShape QtCursorShape(TCursor cursor);
// Throws EInvalidOperation when there is no Qt application with widgets or
// when called off the main thread.
void RequireWidgets();
// Colour of a text widget's background (where the text is typed or listed).
void SetBaseColor(QWidget* widget, TColor color);

// True while an exception that leaves a handler is the application's to
// handle: a loop of the layer or of Qt runs on the main thread (Forms.h,
// invariant 12).
bool HandlerExceptionsHandled();
// Inside a catch block: the application handles the exception, the sender
// being the control of receiver or of its nearest parent (else the
// application).
void HandleHandlerException(QObject* receiver);

// Runs f, layer code that Qt called for receiver, under the application's
// exception handling; with no loop running an exception goes on to the code
// that sent the event.
template <class F> void RunHandler(QObject* receiver, F&& f) {
    if (!HandlerExceptionsHandled()) {
        std::forward<F>(f)();
        return;
    }
    try {
        std::forward<F>(f)();
    } catch (...) {
        HandleHandlerException(receiver);
    }
}

// The widget class W; a scroll area's viewport events reach the handlers
// through viewportEvent rather than event, so they run guarded here.
template <class W, bool = std::is_base_of_v<QAbstractScrollArea, W>> class TBridgeBase : public W {
public:
    using W::W;
};

template <class W> class TBridgeBase<W, true> : public W {
public:
    using W::W;

protected:
    bool viewportEvent(QEvent* e) override {
        bool done = true;
        RunHandler(this, [&] { done = W::viewportEvent(e); });
        return done;
    }
};

// What the control reaches its widget through, whatever the widget's class.
class TWidgetLink {
public:
    virtual ~TWidgetLink() = default;
    TControl* control = nullptr;
};

template <class W> class TBridge : public TBridgeBase<W>, public TWidgetLink {
public:
    template <class... Args>
    explicit TBridge(TControl* owner, Args&&... args)
        : TBridgeBase<W>(std::forward<Args>(args)...) {
        control = owner;
    }

protected:
    TWinControl* WinControl() const { return dynamic_cast<TWinControl*>(control); }

    // A scroll area's paint events are its viewport's.
    void paintEvent(QPaintEvent* e) override {
        if (control && control->PaintWidget(control->ClientWidget())) return;
        W::paintEvent(e);
    }
    void wheelEvent(QWheelEvent* e) override {
        int delta = e->angleDelta().y();
        if (control && delta != 0) {
            QPoint at = e->globalPosition().toPoint();
            if (control->WidgetMouseWheel(ShiftFromQt(e->modifiers(), e->buttons()), delta,
                                          TPoint(at.x(), at.y()))) {
                e->accept();
                return;
            }
        }
        W::wheelEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override {
        W::mousePressEvent(e);
        // QWidget hands a double click on to mousePressEvent as well; the
        // double click is reported by mouseDoubleClickEvent alone.
        if (e->type() == QEvent::MouseButtonDblClick) return;
        TMouseButton button;
        if (control && MouseButtonFromQt(e->button(), button))
            control->WidgetMousePress(button, ShiftFromQt(e->modifiers(), e->buttons()), Pos(e).x(),
                                      Pos(e).y(), false);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        W::mouseDoubleClickEvent(e);
        TMouseButton button;
        if (control && MouseButtonFromQt(e->button(), button))
            control->WidgetMousePress(button, ShiftFromQt(e->modifiers(), e->buttons()), Pos(e).x(),
                                      Pos(e).y(), true);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        W::mouseReleaseEvent(e);
        TMouseButton button;
        if (control && MouseButtonFromQt(e->button(), button))
            control->WidgetMouseRelease(button, ShiftFromQt(e->modifiers(), e->buttons()),
                                        Pos(e).x(), Pos(e).y());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        W::mouseMoveEvent(e);
        if (control)
            control->WidgetMouseMove(ShiftFromQt(e->modifiers(), e->buttons()), Pos(e).x(),
                                     Pos(e).y());
    }
    void resizeEvent(QResizeEvent* e) override {
        W::resizeEvent(e);
        // A scroll area hands its viewport's resizes here too: only the
        // widget's own size is the control's.
        if (control && e->size() == this->size())
            control->WidgetResized(e->size().width(), e->size().height());
    }
    bool event(QEvent* e) override {
        bool done = true;
        RunHandler(this, [&] { done = Deliver(e); });
        return done;
    }
    // The event as the widget class and the control take it.
    bool Deliver(QEvent* e) {
        // A key the control keeps comes to it before any short cut of its
        // window.
        if (e->type() == QEvent::ShortcutOverride)
            if (TWinControl* wc = WinControl()) {
                auto* key = static_cast<QKeyEvent*>(e);
                const WORD vk = VirtualKeyFromQt(key->key(), key->modifiers());
                if (vk && wc->KeepsKey(vk, ShiftFromQt(key->modifiers(), Qt::NoButton))) {
                    e->accept();
                    return true;
                }
            }
        if (e->type() == QEvent::KeyPress && control) {
            auto* key = static_cast<QKeyEvent*>(e);
            if (IsTab(*key) && WantsTab()) {
                // The control takes Tab before the focus could move, and keeps
                // it: a Tab handed back to the parents would move the focus.
                keyPressEvent(key);
                key->accept();
                return true;
            }
        }
        return W::event(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        TWinControl* wc = WinControl();
        if (!wc) return PassKey(e);
        const Qt::KeyboardModifiers modifiers = e->modifiers();
        QKeyEvent* current = e;
        std::optional<QKeyEvent> rewritten, retyped;
        WORD key = VirtualKeyFromQt(e->key(), modifiers);
        if (bool forward = true; IsPageKey(*e, forward) && wc->WidgetPageKey(forward)) {
            e->accept();
            return;
        }
        if ((key == VK_RETURN || key == VK_ESCAPE) &&
            !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) &&
            wc->WidgetDialogKey(key)) {
            e->accept();
            return;
        }
        if (key != 0) {
            const WORD pressed = key;
            if (wc->WidgetKeyDown(key, ShiftFromQt(modifiers, Qt::NoButton))) return;
            if (key != pressed) {
                bool keypad = false;
                int qtKey = QtKeyFromVirtualKey(key, keypad);
                rewritten.emplace(e->type(), qtKey,
                                  (modifiers & ~Qt::KeypadModifier) |
                                      (keypad ? Qt::KeypadModifier : Qt::NoModifier),
                                  TextOfVirtualKey(key, modifiers & Qt::ShiftModifier));
                current = &*rewritten;
            }
        }
        char c = 0;
        if (CharFromKeyEvent(*current, c)) {
            const char typed = c;
            if (wc->WidgetKeyPress(c)) return;
            if (c != typed) {
                // The handler changed the character: the widget gets the new one.
                retyped.emplace(e->type(), QtKeyOfChar(c, current->key()), current->modifiers(),
                                ToQString(AnsiString(c)));
                current = &*retyped;
            }
        }
        if (IsTab(*current) && !WantsTab()) {
            // Tab belongs to the form: it moves the focus (Qt tried already
            // for a Tab that was pressed) and is never typed.
            if (current != e)
                this->focusNextPrevChild(current->key() == Qt::Key_Tab &&
                                         !(current->modifiers() & Qt::ShiftModifier));
            e->ignore();
            return;
        }
        PassKey(current);
        e->setAccepted(current->isAccepted());
    }
    // Tab moves the focus in the layer's tab order. Qt asks here too when the
    // widget with the focus is hidden or disabled: that move stays Qt's.
    bool focusNextPrevChild(bool next) override {
        TWinControl* wc = WinControl();
        QWidget* focus = QApplication::focusWidget();
        if (!wc || (focus && (!focus->isVisible() || !focus->isEnabled())))
            return W::focusNextPrevChild(next);
        RunHandler(this, [&] { wc->WidgetTab(next); });
        return true;
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        TWinControl* wc = WinControl();
        WORD key = VirtualKeyFromQt(e->key(), e->modifiers());
        // A held key repeats its presses alone: the one release comes when it
        // is let go (X11 pairs each repeat with a release).
        if (wc && key != 0 && !e->isAutoRepeat() &&
            wc->WidgetKeyUp(key, ShiftFromQt(e->modifiers(), Qt::NoButton)))
            return;
        W::keyReleaseEvent(e);
    }
    // Hands a key the control's handlers let through to the widget class.
    virtual void PassKey(QKeyEvent* e) { W::keyPressEvent(e); }
    void focusInEvent(QFocusEvent* e) override {
        W::focusInEvent(e);
        if (TWinControl* wc = WinControl()) wc->WidgetFocus(true, Passing(e->reason()));
    }
    void focusOutEvent(QFocusEvent* e) override {
        W::focusOutEvent(e);
        // A popup that puts the focus on a widget of its own (the list of a
        // combo box) takes it with another reason after the popup one.
        if (TWinControl* wc = WinControl())
            wc->WidgetFocus(false, Passing(e->reason()) || QApplication::activePopupWidget());
    }

private:
    // Reasons for which the focus leaves the window's controls only for a while.
    static bool Passing(Qt::FocusReason reason) {
        return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
               reason == Qt::MenuBarFocusReason;
    }
    static bool IsTab(const QKeyEvent& e) {
        return (e.key() == Qt::Key_Tab || e.key() == Qt::Key_Backtab) &&
               !(e.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    }
    // Ctrl+Tab and Ctrl+PgDn turn forward, with Shift or PgUp back.
    static bool IsPageKey(const QKeyEvent& e, bool& forward) {
        const Qt::KeyboardModifiers m = e.modifiers();
        if (!(m & Qt::ControlModifier) || (m & Qt::AltModifier)) return false;
        switch (e.key()) {
        case Qt::Key_Tab:
            forward = !(m & Qt::ShiftModifier);
            return true;
        case Qt::Key_Backtab:
        case Qt::Key_PageUp:
            forward = false;
            return true;
        case Qt::Key_PageDown:
            forward = true;
            return true;
        default:
            return false;
        }
    }
    bool WantsTab() const {
        TWinControl* wc = WinControl();
        return wc && (wc->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB);
    }
    // Positions in the control's client area, also for scroll areas whose
    // events arrive from their viewport.
    QPoint Pos(QMouseEvent* e) const {
        return control->ClientWidget()->mapFromGlobal(e->globalPosition().toPoint());
    }
};

// A new widget of class W for control (see RequireWidgets).
template <class W, class... Args> W* MakeWidget(TControl* control, Args&&... args) {
    RequireWidgets();
    return new W(control, std::forward<Args>(args)...);
}
