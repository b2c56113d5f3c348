/*
 * Keeps range and position in the QScrollBar itself and here only the position last reported. A
 * user's move arrives through valueChanged, a setter's through SetParams, which silences that
 * signal. Both paths compare Position() with reported_ before calling Change, so one change gives
 * one OnChange.
 */
#include "platform/vcl/gui/Scrollbar.h"

#include "platform/vcl/gui/Bridge.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

namespace {

// The thickness of a Windows scroll bar at 96 dpi.
constexpr int kThickness = 17;

using ScrollBarWidget = TBridge<QScrollBar>;

} // namespace

TScrollBar::TScrollBar(TComponent* owner)
    : TWinControl(owner, MakeWidget<ScrollBarWidget>(this, Qt::Horizontal)) {
    QScrollBar* bar = Bar();
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setRange(0, 100);
    bar->setPageStep(1);
    bar->setSingleStep(1);
    SetBounds(Left(), Top(), 121, kThickness);
    QObject::connect(bar, &QScrollBar::valueChanged, bar, [this, bar](int) {
        RunHandler(bar, [this] {
            if (Position() != reported_) Change();
        });
    });
}

TScrollBar::~TScrollBar() {
    Destroying();
    DetachWidget();
    Bar()->blockSignals(true);
}

QScrollBar* TScrollBar::Bar() const {
    return static_cast<QScrollBar*>(Widget());
}

void TScrollBar::SetKind(TScrollBarKind value) {
    if (value == kind_) return;
    kind_ = value;
    Bar()->setOrientation(value == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
    // The sizes trade places: 121 by 17 becomes 17 by 121. Without the early return, setting the
    // same kind again would swap them back.
    SetBounds(Left(), Top(), Height(), Width());
}

int TScrollBar::Position() const {
    return Bar()->value();
}

int TScrollBar::Min() const {
    return Bar()->minimum();
}

int TScrollBar::Max() const {
    return Bar()->maximum();
}

void TScrollBar::SetParams(int position, int min, int max) {
    QScrollBar* bar = Bar();
    max = std::max(max, min);
    {
        // setRange can move the value itself: from 50, SetParams(150, 120, 200) passes through
        // 120, which unsilenced would reach OnChange before 150.
        const QSignalBlocker quiet(bar);
        bar->setRange(min, max);
        bar->setValue(std::clamp(position, min, max));
    }
    if (Position() != reported_) Change();
}

int TScrollBar::LargeChange() const {
    return Bar()->pageStep();
}

void TScrollBar::SetLargeChange(int value) {
    Bar()->setPageStep(value);
}

int TScrollBar::SmallChange() const {
    return Bar()->singleStep();
}

void TScrollBar::SetSmallChange(int value) {
    Bar()->setSingleStep(value);
}

void TScrollBar::Change() {
    // Stored first, so a handler that sets the position again is compared with this one.
    reported_ = Position();
    if (OnChange) OnChange(this);
}
