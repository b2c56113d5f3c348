#include "platform/vcl/gui/Scrollbox.h"

#include "QuilBase/Scopes.h"
#include "platform/vcl/gui/Bridge.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

namespace {

// Pixels left round a child scrolled into view.
constexpr int kInView = 4;

// The content the children sit on. Its size is the scroll range, not the
// box's (Qt's resizes stay here); it tells the box when a child joins,
// leaves, moves, resizes, shows or hides.
class ScrollBoxContent : public TBridge<QWidget> {
public:
    using TBridge<QWidget>::TBridge;

protected:
    void resizeEvent(QResizeEvent* e) override { QWidget::resizeEvent(e); }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildRemoved) {
            auto* child = static_cast<QChildEvent*>(e)->child();
            if (e->type() == QEvent::ChildAdded && child->isWidgetType())
                child->installEventFilter(this);
            Changed();
        }
        return TBridge<QWidget>::event(e);
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            Changed();
            break;
        default:
            break;
        }
        return TBridge<QWidget>::eventFilter(watched, e);
    }

private:
    void Changed() {
        if (auto* box = dynamic_cast<TScrollBox*>(control))
            RunHandler(this, [box] { box->UpdateRange(); });
    }
};

} // namespace

TScrollBox::TScrollBox(TComponent* owner)
    : TWinControl(owner, new ScrollBoxContent(this)), area_(new QScrollArea) {
    area_->setFocusPolicy(Qt::NoFocus);
    area_->setWidgetResizable(false);
    area_->setWidget(Widget());
    // The content lets the box's parent show through, as a control does.
    Widget()->setAutoFillBackground(false);
    area_->hide();
    Widget()->setFocusPolicy(Qt::NoFocus);
    Widget()->show();
    QObject::connect(qApp, &QApplication::focusChanged, Widget(), [this](QWidget*, QWidget* now) {
        if (!now || ComponentState().Contains(csDestroying) || !Widget()->isAncestorOf(now)) return;
        RunHandler(Widget(), [this, now] { InView(now); });
    });
}

TScrollBox::~TScrollBox() {
    Destroying();
    DetachWidget();
    // The children go with the box's content widget, after this body: the
    // content leaves the scroll area before the area goes.
    area_->takeWidget();
    delete area_;
    area_ = nullptr;
}

void TScrollBox::SetParent(TWinControl* parent) {
    // The area first: it never shows as a window of its own.
    area_->setParent(parent ? parent->Widget() : nullptr);
    TWinControl::SetParent(parent);
    Place();
    UpdateVisibility();
}

void TScrollBox::SetBorderStyle(TBorderStyle value) {
    borderStyle_ = value;
    area_->setFrameShape(value == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
    UpdateRange();
}

void TScrollBox::WidgetPlaced() {
    Place();
}

void TScrollBox::UpdateVisibility() {
    // The content always shows inside the area; the area stands for the box.
    const bool shown = Visible() && Parent() != nullptr;
    const bool inside = area_ && Widget()->parentWidget() == area_->viewport();
    Widget()->setVisible(inside || shown);
    if (area_) area_->setVisible(shown && area_->parentWidget() != nullptr);
}

void TScrollBox::Place() {
    if (!area_) return;
    // The base put the content where the box goes: it goes back inside.
    if (Widget()->parentWidget() != area_->viewport()) {
        Widget()->setParent(area_->viewport());
        Widget()->show();
    }
    area_->setGeometry(Left(), Top(), Width(), Height());
    UpdateRange();
}

void TScrollBox::UpdateRange() {
    if (updating_ || !area_ || ComponentState().Contains(csDestroying)) return;
    const quilbase::clsFlagScope busy(updating_);
    int right = 0, bottom = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (!c->Visible() || c->Align() != alNone) continue;
        right = std::max(right, c->Left() + c->Width());
        bottom = std::max(bottom, c->Top() + c->Height());
    }
    const int frame = area_->frameWidth();
    const int bar = area_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area_);
    const int width = std::max(0, Width() - 2 * frame);
    const int height = std::max(0, Height() - 2 * frame);
    bool across = false, down = false;
    for (int pass = 0; pass < 2; ++pass) {
        down = bottom > height - (across ? bar : 0);
        across = right > width - (down ? bar : 0);
    }
    const int oldWidth = clientWidth_, oldHeight = clientHeight_;
    clientWidth_ = std::max(0, width - (down ? bar : 0));
    clientHeight_ = std::max(0, height - (across ? bar : 0));
    area_->setHorizontalScrollBarPolicy(across ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    area_->setVerticalScrollBarPolicy(down ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const int contentWidth = std::max(clientWidth_, right);
    const int contentHeight = std::max(clientHeight_, bottom);
    Widget()->resize(contentWidth, contentHeight);
    // The bars as the area sets them once it lays itself out, set now, so
    // a hidden box scrolls as a shown one.
    QScrollBar* h = area_->horizontalScrollBar();
    QScrollBar* v = area_->verticalScrollBar();
    h->setRange(0, contentWidth - clientWidth_);
    h->setPageStep(std::max(1, clientWidth_));
    v->setRange(0, contentHeight - clientHeight_);
    v->setPageStep(std::max(1, clientHeight_));
    Widget()->move(-h->value(), -v->value());
    if (clientWidth_ != oldWidth || clientHeight_ != oldHeight) AlignControls();
}

void TScrollBox::ScrollInView(TControl* control) {
    if (control) InView(control->Widget());
}

void TScrollBox::InView(QWidget* widget) {
    if (!area_ || !Widget()->isAncestorOf(widget)) return;
    const QPoint at = widget->mapTo(Widget(), QPoint(0, 0));
    const QSize size = widget->size();
    auto scroll = [](QScrollBar* bar, int start, int length, int room) {
        start -= kInView;
        length += 2 * kInView;
        int value = bar->value();
        if (start + length > value + room) value = start + length - room;
        if (start < value) value = start;
        bar->setValue(value);
    };
    scroll(area_->horizontalScrollBar(), at.x(), size.width(), clientWidth_);
    scroll(area_->verticalScrollBar(), at.y(), size.height(), clientHeight_);
    Widget()->move(-area_->horizontalScrollBar()->value(), -area_->verticalScrollBar()->value());
}
