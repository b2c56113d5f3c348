// Boardinput: positions written piece by piece and a mouse that presses,
// drags, hovers and releases on a board control's widget, for the board
// control tests.
#pragma once

#include "platform/vcl/gui/Controls.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <initializer_list>
#include <string>
#include <utility>

namespace chesstest {

inline constexpr const char* kStart =
    "RNBQKBNRPPPPPPPP--------------------------------pppppppprnbqkbnrW+++++";

// The index of a square name ("e2" is 52).
inline int At(const char* name) {
    return (name[0] - 'a') + 8 * (7 - (name[1] - '1'));
}

// A position string with the given pieces (lower case White), side to move,
// en-passant field '+' and every castling flag kept.
inline std::string Place(std::initializer_list<std::pair<const char*, char>> pieces,
                         char side = 'W') {
    std::string p(64, '-');
    for (const auto& [name, letter] : pieces)
        p[static_cast<std::size_t>(At(name))] = letter;
    return p + side + "+++++";
}

// The mouse over one control, as Qt reports it to the control's widget.
class BoardMouse {
public:
    explicit BoardMouse(TControl* control) : widget_(control->Widget()) {}

    void Press(int x, int y) { Send(QEvent::MouseButtonPress, x, y, Qt::LeftButton); }
    void Drag(int x, int y) { Send(QEvent::MouseMove, x, y, Qt::LeftButton); }
    void Hover(int x, int y) { Send(QEvent::MouseMove, x, y, Qt::NoButton); }
    void Release(int x, int y) { Send(QEvent::MouseButtonRelease, x, y, Qt::NoButton); }
    // Press at one point, drag half way and on to the other, release there.
    void DragAndDrop(int x1, int y1, int x2, int y2) {
        Press(x1, y1);
        Drag((x1 + x2) / 2, (y1 + y2) / 2);
        Drag(x2, y2);
        Release(x2, y2);
    }

private:
    void Send(QEvent::Type type, int x, int y, Qt::MouseButtons held) {
        QPointF local(x, y);
        Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, widget_->mapToGlobal(local), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(widget_, &event);
    }

    QWidget* widget_;
};

} // namespace chesstest
