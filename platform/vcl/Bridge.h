// Bridge: the Qt side of a control. TBridge<W> is the widget class W with its
// events handed to the control that owns it, in the VCL's order; the control
// cuts the link before it frees the widget, so no event reaches a control
// being destroyed. Private to vcl_gui.
#pragma once

#include "platform/vcl/Controls.h"
#include "platform/vcl/Modal.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWidget>
#include <utility>

TShiftState ShiftFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
// False for buttons the VCL does not report.
bool MouseButtonFromQt(Qt::MouseButton button, TMouseButton& out);
// The virtual key of a Qt key; 0 for keys without one.
WORD VirtualKeyFromQt(int key);
Qt::CursorShape QtCursorShape(TCursor cursor);
// Throws EInvalidOperation when there is no Qt application with widgets or
// when called off the main thread.
void RequireWidgets();

// What the control reaches its widget through, whatever the widget's class.
class TWidgetLink {
public:
    virtual ~TWidgetLink() = default;
    TControl* control = nullptr;
};

template <class W> class TBridge : public W, public TWidgetLink {
public:
    template <class... Args>
    explicit TBridge(TControl* owner, Args&&... args) : W(std::forward<Args>(args)...) {
        control = owner;
    }

protected:
    TWinControl* WinControl() const { return dynamic_cast<TWinControl*>(control); }

    void paintEvent(QPaintEvent* e) override {
        if (control && control->PaintWidget(this)) return;
        W::paintEvent(e);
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
        if (control) control->WidgetResized(e->size().width(), e->size().height());
    }
    void keyPressEvent(QKeyEvent* e) override {
        TWinControl* wc = WinControl();
        if (!wc) return W::keyPressEvent(e);
        WORD key = VirtualKeyFromQt(e->key());
        if (key != 0 && wc->WidgetKeyDown(key, ShiftFromQt(e->modifiers(), Qt::NoButton))) return;
        QString text = e->text();
        if (text.size() == 1 && text.at(0).unicode() >= 32) {
            AnsiString typed = FromQString(text);
            char c = typed[1];
            if (wc->WidgetKeyPress(c)) return;
            if (c != typed[1]) {
                // The handler changed the character: the widget gets the new one.
                QKeyEvent changed(e->type(), e->key(), e->modifiers(), ToQString(AnsiString(c)));
                return W::keyPressEvent(&changed);
            }
        }
        W::keyPressEvent(e);
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        TWinControl* wc = WinControl();
        WORD key = VirtualKeyFromQt(e->key());
        if (wc && key != 0 && wc->WidgetKeyUp(key, ShiftFromQt(e->modifiers(), Qt::NoButton)))
            return;
        W::keyReleaseEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override {
        W::focusInEvent(e);
        if (TWinControl* wc = WinControl()) wc->WidgetFocus(true);
    }
    void focusOutEvent(QFocusEvent* e) override {
        W::focusOutEvent(e);
        if (TWinControl* wc = WinControl()) wc->WidgetFocus(false);
    }

private:
    // Positions relative to the control's own widget, also for scroll areas
    // whose events arrive from their viewport.
    QPoint Pos(QMouseEvent* e) const { return this->mapFromGlobal(e->globalPosition().toPoint()); }
};

// A new widget of class W for control (see RequireWidgets).
template <class W, class... Args> W* MakeWidget(TControl* control, Args&&... args) {
    RequireWidgets();
    return new W(control, std::forward<Args>(args)...);
}
