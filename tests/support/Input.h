// Input: what a person does to a control, sent to its widget as Qt events,
// for the tests of windowed code.
#pragma once

#include "platform/vcl/gui/Controls.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace vcltest {

// A left-button event at (x, y) of the widget.
inline void SendMouse(QWidget* w, QEvent::Type type, int x, int y) {
    QPointF local(x, y);
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, w->mapToGlobal(local), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

inline void SendMouse(TControl* control, QEvent::Type type, int x, int y) {
    SendMouse(control->Widget(), type, x, y);
}

// A press and a release of key; text is what it types (UTF-16).
inline void SendKey(QWidget* w, int key, const QString& text,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(w, &release);
}

inline void SendKey(TControl* control, int key, const QString& text,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    SendKey(control->Widget(), key, text, modifiers);
}

// Types each character of text (UTF-8) as its own key.
inline void TypeText(TControl* control, const char* text) {
    for (QChar c : QString::fromUtf8(text))
        SendKey(control, c.isLetter() ? c.toUpper().unicode() : c.unicode(), QString(c),
                c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
}

// A turn of the wheel at (20, 20) of the control's client area; delta in
// 120ths of a notch.
inline void SendWheel(TControl* control, int delta) {
    QWidget* viewport = control->ClientWidget();
    QPointF at(20, 20);
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &event);
}

inline void SendFocus(TControl* control, bool in, Qt::FocusReason reason) {
    QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut, reason);
    QCoreApplication::sendEvent(control->Widget(), &event);
}

} // namespace vcltest
