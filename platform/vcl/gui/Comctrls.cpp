#include "platform/vcl/gui/Comctrls.h"

#include "QuilBase/Scopes.h"
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Bridge.h"
#include "platform/vcl/gui/Imglist.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QValidator>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

namespace {

// A Qt display format for a VCL date format: d..dddd, m..mmmm (M in Qt), yy
// and yyyy; "/" is DateSeparator; anything else shows as it is.
QString QtDateFormat(const AnsiString& format, char separator) {
    QString out;
    std::string_view f = format.View();
    std::size_t i = 0;
    auto literal = [&out](const QString& text) {
        out += QLatin1Char('\'');
        out += QString(text).replace(QLatin1Char('\''), QStringLiteral("''"));
        out += QLatin1Char('\'');
    };
    while (i < f.size()) {
        char c = f[i];
        char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        std::size_t run = 1;
        while (i + run < f.size() && (f[i + run] | 0x20) == lower && lower >= 'a' && lower <= 'z')
            ++run;
        if (lower == 'd')
            out += QString(static_cast<qsizetype>(std::min<std::size_t>(run, 4)), QLatin1Char('d'));
        else if (lower == 'm')
            out += QString(static_cast<qsizetype>(std::min<std::size_t>(run, 4)), QLatin1Char('M'));
        else if (lower == 'y')
            out += run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        else if (c == '/')
            literal(ToQString(AnsiString(separator)));
        else
            literal(ToQString(AnsiString(std::string_view(f.substr(i, run)))));
        i += run;
    }
    return out;
}

class DateWidget : public TBridge<QDateEdit> {
public:
    using TBridge<QDateEdit>::TBridge;

protected:
    // Windows turns the wheel for the focused window only: a field the mouse
    // merely passes over keeps its day.
    void wheelEvent(QWheelEvent* e) override {
        if (!hasFocus()) return e->ignore();
        TBridge<QDateEdit>::wheelEvent(e);
    }
    // An empty field stands on its first day; its calendar opens on today's
    // month instead of that one. A typed date is read before it opens.
    void mousePressEvent(QMouseEvent* e) override {
        RunHandler(this, [this] { ReadTyped(); });
        TBridge<QDateEdit>::mousePressEvent(e);
        if (date() == minimumDate() && calendarWidget()) {
            const QDate today = QDate::currentDate();
            calendarWidget()->setCurrentPage(today.year(), today.month());
        }
    }
    // The typed date is read before the control hears that the focus left.
    void focusOutEvent(QFocusEvent* e) override {
        bool refused = false;
        RunHandler(this, [&] { refused = !ReadTyped(); });
        TBridge<QDateEdit>::focusOutEvent(e);
        // Back to the refused text for correction, as a refused number is:
        // the field's own leaving wrote its date's text over it.
        if (!refused) return;
        setFocus();
        ShowText(typed_);
        lineEdit()->selectAll();
    }
    // Invariant 8: digits and separators make a typed text of their own,
    // which the field's sections would otherwise take apart.
    void PassKey(QKeyEvent* e) override {
        const QString text = e->text();
        const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (plain && text.size() == 1 && (text[0].isDigit() || IsSeparator(text[0]))) {
            // A refused text stands selected: the first key replaces it.
            if (!typing_ || WholeTextSelected()) typed_.clear();
            typing_ = true;
            typed_ += text;
            ShowText(typed_);
            return e->accept();
        }
        // Erasing the whole text empties the field (invariant 8).
        const bool erase = e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace;
        if (plain && erase && !typing_ && WholeTextSelected()) {
            typing_ = true;
            typed_.clear();
            ShowText(typed_);
            return e->accept();
        }
        if (typing_) {
            // Pressing a modifier, or selecting or copying the typed text,
            // reads nothing: a refused date is not said again, and the keys
            // after it reach it.
            if (IsModifier(e->key())) return e->accept();
            if (e->matches(QKeySequence::SelectAll)) {
                lineEdit()->selectAll();
                return e->accept();
            }
            if (e->matches(QKeySequence::Copy)) {
                lineEdit()->copy();
                return e->accept();
            }
            switch (e->key()) {
            case Qt::Key_Backspace:
                typed_.chop(1);
                ShowText(typed_);
                return e->accept();
            case Qt::Key_Escape:
                typing_ = false;
                ShowText(Shown());
                return e->accept();
            case Qt::Key_Return:
            case Qt::Key_Enter:
                ReadTyped();
                return e->accept();
            default:
                // Any other key acts on the date typed; a refused one
                // stays for correction.
                if (!ReadTyped()) return e->accept();
                break;
            }
        }
        TBridge<QDateEdit>::PassKey(e);
    }

public:
    // A date set from code drops what was being typed.
    void DropTyped() { typing_ = false; }
    bool Typing() const { return typing_; }
    const QString& Typed() const { return typed_; }

private:
    static bool IsModifier(int key) {
        return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt ||
               key == Qt::Key_Meta || key == Qt::Key_AltGr;
    }
    static bool IsSeparator(QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.');
    }
    bool WholeTextSelected() const {
        const QString text = lineEdit()->text().trimmed();
        return !text.isEmpty() && lineEdit()->selectedText().trimmed() == text;
    }
    // The text the field shows for its date.
    QString Shown() const {
        return date() == minimumDate() ? specialValueText() : textFromDateTime(dateTime());
    }
    // The field's text, written past the field's own parsing.
    void ShowText(const QString& text) {
        QSignalBlocker quiet(lineEdit());
        // Nor its validator's: it would turn a refused 31/02 into 29/02.
        const QValidator* validator = lineEdit()->validator();
        lineEdit()->setValidator(nullptr);
        lineEdit()->setText(text);
        lineEdit()->setValidator(validator);
        lineEdit()->setCursorPosition(static_cast<int>(text.size()));
    }
    // False when the typed text was refused: it stays in the field, still
    // typed and selected, the date as it was.
    bool ReadTyped() {
        if (!typing_) return true;
        typing_ = false;
        // The typed text stays in sight while it is judged, so a refusal's
        // box stands over what it refuses, not over the date of before.
        auto* picker = dynamic_cast<TDateTimePicker*>(control);
        if (!picker || picker->TakeTyped(FromQString(typed_))) {
            ShowText(Shown());
            return true;
        }
        typing_ = true;
        ShowText(typed_);
        lineEdit()->selectAll();
        return false;
    }

    QString typed_;
    bool typing_ = false;
};

// The page control's tabs: with the focus, the active tab's caption is
// framed by a dotted rectangle, as Windows marks it.
class PageTabs : public QTabBar {
public:
    using QTabBar::QTabBar;
    // Asked before a press on another tab picks it; false keeps the page.
    // pressed runs once the press is handled.
    std::function<bool()> mayLeave;
    std::function<void()> pressed;

protected:
    // The click has given the page control the focus before its press
    // reaches the bar (the control's click focus), so a control that wrote
    // nothing has said so already; a press on another tab then asks
    // mayLeave.
    void mousePressEvent(QMouseEvent* e) override {
        const int index = tabAt(e->pos());
        if (e->button() == Qt::LeftButton && index >= 0 && index != currentIndex() && mayLeave &&
            !mayLeave()) {
            e->accept();
            return;
        }
        QTabBar::mousePressEvent(e);
        if (pressed) pressed();
    }
    void paintEvent(QPaintEvent* e) override {
        QTabBar::paintEvent(e);
        if (!hasFocus() || currentIndex() < 0) return;
        QPainter painter(this);
        QPen pen(palette().color(QPalette::WindowText));
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        painter.drawRect(tabRect(currentIndex()).adjusted(3, 3, -4, -4));
    }
};

QDate QtDate(TDateTime value) {
    int y = 0, m = 0, d = 0;
    DecodeDate(value, y, m, d);
    return QDate(y, m, d);
}

bool IsDestroying(const TComponent* c) {
    return c->ComponentState().Contains(csDestroying);
}

} // namespace

TDateTimePicker::TDateTimePicker(TComponent* owner)
    : TWinControl(owner, MakeWidget<DateWidget>(this)), value_(Now()) {
    QDateEdit* field = Field();
    field->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    field->setDisplayFormat(
        QtDateFormat(FormatSettings.ShortDateFormat, FormatSettings.DateSeparator));
    // The first day of the range is the empty field, shown blank.
    field->setDateRange(QDate(99, 12, 31), QDate(9999, 12, 31));
    field->setSpecialValueText(QStringLiteral(" "));
    field->setCalendarPopup(true);
    SetDate(value_);
    QObject::connect(field, &QDateEdit::dateChanged, field,
                     [this, field] { RunHandler(field, [this] { DayPicked(); }); });
    SetTabStop(true);
}

TDateTimePicker::~TDateTimePicker() {
    Destroying();
    DetachWidget();
    Field()->blockSignals(true);
}

QDateEdit* TDateTimePicker::Field() const {
    return static_cast<QDateEdit*>(Widget());
}

void TDateTimePicker::SetDate(TDateTime value) {
    value_ = value;
    empty_ = false;
    static_cast<DateWidget*>(Field())->DropTyped();
    QSignalBlocker block(Field());
    Field()->setDate(QtDate(value));
}

void TDateTimePicker::SetEmpty() {
    value_ = 0;
    empty_ = true;
    static_cast<DateWidget*>(Field())->DropTyped();
    QSignalBlocker block(Field());
    Field()->setDate(Field()->minimumDate());
}

AnsiString TDateTimePicker::Text() const {
    return empty_ ? AnsiString() : FormatDateTime(FormatSettings.ShortDateFormat, value_);
}

void TDateTimePicker::SetText(const AnsiString& text) {
    TDateTime value = 0;
    if (TryStrToDateTime(text, value)) SetDate(value);
}

void TDateTimePicker::DayPicked() {
    const QDate day = Field()->date();
    if (day == Field()->minimumDate()) return;
    empty_ = false;
    TDateTime date = 0;
    if (!TryEncodeDate(day.year(), day.month(), day.day(), date)) return;
    // The time of day rides along; before 30/12/1899 it counts the other way.
    const double time = std::fabs(value_ - std::trunc(value_));
    value_ = date < 0 ? date - time : date + time;
}

bool TDateTimePicker::TakeTyped(const AnsiString& typed) {
    if (Trim(typed).IsEmpty()) {
        SetEmpty();
        return true;
    }
    TDateTime day = 0;
    if (!ReadTypedDate(typed, day)) {
        TypedDateRefused(typed);
        return false;
    }
    // As a day picked: the field shows it, and DayPicked keeps the time.
    Field()->setDate(QtDate(day));
    return true;
}

bool TDateTimePicker::Typing() const {
    return static_cast<const DateWidget*>(Field())->Typing();
}

AnsiString TDateTimePicker::TypedText() const {
    const auto* field = static_cast<const DateWidget*>(Field());
    return field->Typing() ? FromQString(field->Typed()) : AnsiString();
}

bool ReadTypedDate(const AnsiString& text, TDateTime& day) {
    const std::string typed = Trim(text).Str();
    if (typed.empty()) return false;
    const char separator = FormatSettings.DateSeparator;
    std::string dated;
    if (std::all_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        if (typed.size() != 6 && typed.size() != 8) return false;
        // The fields in the order of the format: two digits each, the year
        // what is left.
        std::string order;
        for (char c : FormatSettings.ShortDateFormat.Str()) {
            const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            if ((lower == 'd' || lower == 'm' || lower == 'y') &&
                order.find(lower) == std::string::npos)
                order += lower;
        }
        if (order.size() != 3) order = "dmy";
        std::size_t at = 0;
        for (char field : order) {
            const std::size_t width = field == 'y' ? typed.size() - 4 : 2;
            if (!dated.empty()) dated += separator;
            dated += typed.substr(at, width);
            at += width;
        }
    } else {
        for (char c : typed) {
            if (c == '/' || c == '-' || c == '.')
                dated += separator;
            else if (c >= '0' && c <= '9')
                dated += c;
            else
                return false;
        }
    }
    TDateTime value = 0;
    if (!TryStrToDateTime(AnsiString(dated.c_str()), value)) return false;
    day = value;
    return true;
}

void TDateTimePicker::WndProc(TMessage& message) {
    if (message.Msg == WM_GETDLGCODE) {
        message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return;
    }
    TWinControl::WndProc(message);
}

// --- TTabSheet ------------------------------------------------------------------

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
    SetVisible(false);
}

TTabSheet::~TTabSheet() {
    Destroying();
    SetPageControl(nullptr);
}

void TTabSheet::SetPageControl(TPageControl* pc) {
    if (pc == pageControl_) return;
    if (pageControl_) pageControl_->RemovePage(this);
    if (pc) pc->InsertPage(this);
}

void TTabSheet::SetCaption(const AnsiString& value) {
    caption_ = value;
    if (pageControl_) pageControl_->PageChanged(this);
}

void TTabSheet::SetImageIndex(int value) {
    imageIndex_ = value;
    if (pageControl_) pageControl_->PageChanged(this);
}

int TTabSheet::PageIndex() const {
    if (!pageControl_) return -1;
    for (int i = 0; i < pageControl_->PageCount(); ++i)
        if (pageControl_->Pages(i) == this) return i;
    return -1;
}

// --- TPageControl ---------------------------------------------------------------

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner) {
    auto* tabs = new PageTabs(Widget());
    tabs->mayLeave = [this] {
        // The click's focus went elsewhere only when a control kept it. The
        // window's own focus is asked: a refusal's box, just closed, may
        // leave the window not active yet, with no focus widget at all.
        const QWidget* focus = bar_->window()->focusWidget();
        if (focus && focus != bar_) return false;
        bool allowed = false;
        RunHandler(bar_, [&] { allowed = CanLeavePage(); });
        if (allowed) leaveAsked_ = true;
        return allowed;
    };
    tabs->pressed = [this] { leaveAsked_ = false; };
    bar_ = tabs;
    bar_->setDrawBase(true);
    bar_->setExpanding(false);
    bar_->show();
    QObject::connect(bar_, &QTabBar::tabBarClicked, bar_,
                     [this](int index) { RunHandler(bar_, [this, index] { TabPicked(index); }); });
    // Code moves the bar's tab with its signals blocked: a change heard here
    // is the user's, by the arrow keys.
    QObject::connect(bar_, &QTabBar::currentChanged, bar_,
                     [this](int index) { RunHandler(bar_, [this, index] { TabPicked(index); }); });
    // The focus the control takes is the tab bar's, which marks the tab.
    Widget()->setFocusProxy(bar_);
    SetTabStop(true);
    SetBounds(Left(), Top(), 289, 193);
}

TPageControl::~TPageControl() {
    Destroying();
    for (TTabSheet* page : std::vector<TTabSheet*>(pages_))
        page->pageControl_ = nullptr;
    pages_.clear();
}

TTabSheet* TPageControl::Pages(int index) const {
    if (index < 0 || index >= PageCount()) return nullptr;
    return pages_[static_cast<std::size_t>(index)];
}

void TPageControl::InsertPage(TTabSheet* page) {
    page->pageControl_ = this;
    pages_.push_back(page);
    page->SetParent(this);
    {
        QSignalBlocker quiet(bar_);
        bar_->addTab(ToQString(page->Caption()));
    }
    PageChanged(page);
    if (!active_)
        Show(page);
    else
        page->SetVisible(false);
    Layout();
}

void TPageControl::RemovePage(TTabSheet* page) {
    int index = page->PageIndex();
    if (index < 0) return;
    pages_.erase(pages_.begin() + index);
    {
        QSignalBlocker quiet(bar_);
        bar_->removeTab(index);
    }
    page->pageControl_ = nullptr;
    if (!IsDestroying(page)) page->SetParent(nullptr);
    if (active_ == page) {
        active_ = nullptr;
        Show(Pages(std::min(index, PageCount() - 1)));
    }
}

void TPageControl::PageChanged(TTabSheet* page) {
    int index = page->PageIndex();
    if (index < 0) return;
    bar_->setTabText(index, ToQString(page->Caption()));
    bar_->setTabIcon(index, images_ ? images_->Icon(page->ImageIndex()) : QIcon());
    Layout();
}

void TPageControl::SetActivePage(TTabSheet* page) {
    if (page && page->PageControl() != this) return;
    Show(page);
}

void TPageControl::Show(TTabSheet* page) {
    if (page == active_) return;
    TTabSheet* previous = active_;
    active_ = page;
    if (page) {
        QSignalBlocker quiet(bar_);
        bar_->setCurrentIndex(page->PageIndex());
        page->SetVisible(true);
    }
    if (previous && !IsDestroying(previous)) previous->SetVisible(false);
    Layout();
}

bool TPageControl::CanLeavePage() {
    // A control on the page writes what it holds as the focus leaves it;
    // one that keeps the focus (its text refused) keeps the page too.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != bar_ && Widget()->isAncestorOf(focus)) {
        Widget()->setFocus(Qt::TabFocusReason);
        if (QApplication::focusWidget() != bar_) return false;
    }
    bool allowed = true;
    if (OnChanging) OnChanging(this, allowed);
    return allowed;
}

void TPageControl::TabPicked(int index) {
    TTabSheet* page = Pages(index);
    if (!page || page == active_ || picking_) return;
    // A click's press asked already (PageTabs); the arrows and turns ask here.
    if (!std::exchange(leaveAsked_, false) && !CanLeavePage()) {
        QSignalBlocker quiet(bar_);
        if (active_) bar_->setCurrentIndex(active_->PageIndex());
        return;
    }
    {
        const quilbase::clsFlagScope picking(picking_);
        Show(page);
    }
    if (OnChange) OnChange(this);
}

bool TPageControl::TurnPage(bool goForward) {
    const int count = PageCount();
    if (count == 0 || !CanFocus()) return false;
    // The turn is handled, whether the page may be left or not.
    if (!CanLeavePage()) return true;
    leaveAsked_ = true;
    const int at = std::max(0, ActivePageIndex());
    TabPicked(goForward ? (at + 1) % count : (at + count - 1) % count);
    return true;
}

void TPageControl::SetTabPosition(TTabPosition value) {
    tabPosition_ = value;
    bar_->setShape(value == tpBottom ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
    Layout();
}

void TPageControl::SetImages(TImageList* images) {
    if (images_) RemoveFreeNotification(images_);
    images_ = images;
    if (images_) FreeNotification(images_);
    for (TTabSheet* page : pages_)
        PageChanged(page);
}

void TPageControl::Resize() {
    Layout();
    TWinControl::Resize();
}

void TPageControl::Layout() {
    int barHeight = bar_->sizeHint().height();
    int top = tabPosition_ == tpTop ? barHeight : 0;
    int barTop = tabPosition_ == tpTop ? 0 : std::max(0, Height() - barHeight);
    bar_->setGeometry(0, barTop, Width(), barHeight);
    // Sheets sit inside a 2-pixel frame, as Windows draws the page control's.
    int pageHeight = std::max(0, Height() - barHeight - 4);
    for (TTabSheet* page : pages_)
        page->SetBounds(2, top + 2, std::max(0, Width() - 4), pageHeight);
}

void TPageControl::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation == opRemove && component == images_) images_ = nullptr;
}

// --- TToolBar -------------------------------------------------------------------

TToolBar::TToolBar(TComponent* owner) : TWinControl(owner) {
    // Like its buttons, a click on it leaves the focus where it was: a
    // command of the toolbar acts on the control the person was in.
    Widget()->setFocusPolicy(Qt::NoFocus);
    SetAlign(alTop);
    SetBounds(Left(), Top(), 150, 29);
}

TToolBar::~TToolBar() {
    Destroying();
}

void TToolBar::SetButtonWidth(int value) {
    buttonWidth_ = value;
    ArrangeButtons();
}

void TToolBar::SetButtonHeight(int value) {
    buttonHeight_ = value;
    ArrangeButtons();
}

void TToolBar::SetShowCaptions(bool value) {
    showCaptions_ = value;
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* button = dynamic_cast<TToolButton*>(Controls(i))) button->UpdateLook();
    ArrangeButtons();
}

void TToolBar::SetImages(TImageList* images) {
    if (images_) RemoveFreeNotification(images_);
    images_ = images;
    if (images_) FreeNotification(images_);
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* b = dynamic_cast<TToolButton*>(Controls(i))) b->UpdateLook();
    ArrangeButtons(); // the picture's height changes the captions' room
}

int TToolBar::ArrangeButtons() {
    // Invariant 7: ButtonWidth when every caption fits in it, else the
    // widest caption's width.
    std::vector<TToolButton*> buttons;
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* b = dynamic_cast<TToolButton*>(Controls(i)); b && b->Visible())
            buttons.push_back(b);
    bool fit = true;
    for (TToolButton* b : buttons)
        fit = b->FitCaption(buttonWidth_, buttonHeight_) && fit;
    int buttonWidth = buttonWidth_;
    if (!fit) {
        for (TToolButton* b : buttons)
            buttonWidth = std::max(buttonWidth, b->CaptionWidth());
        for (TToolButton* b : buttons)
            b->FitCaption(buttonWidth, buttonHeight_);
    }
    int x = 0, y = 0, widest = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (!c->Visible()) continue;
        auto* b = dynamic_cast<TToolButton*>(c);
        int width = c->Width();
        if (b) {
            bool line = b->Style() == tbsSeparator || b->Style() == tbsDivider;
            width = line ? 8 : buttonWidth;
        }
        if (wrapable_ && x > 0 && x + width > Width()) {
            x = 0;
            y += buttonHeight_;
        }
        int height = b ? buttonHeight_ : std::min(c->Height(), buttonHeight_);
        // Other controls sit in the middle of the row.
        c->SetBounds(x, y + (buttonHeight_ - height) / 2, width, height);
        x += width;
        widest = std::max(widest, x);
    }
    return widest;
}

void TToolBar::Resize() {
    ArrangeButtons();
    TWinControl::Resize();
}

void TToolBar::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation == opRemove && component == images_) images_ = nullptr;
}

// --- TToolButton ----------------------------------------------------------------

namespace {

class ToolButtonWidget : public TBridge<QToolButton> {
public:
    using TBridge<QToolButton>::TBridge;
};

} // namespace

TToolButton::TToolButton(TComponent* owner)
    : TWinControl(owner, MakeWidget<ToolButtonWidget>(this)) {
    Button()->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Button()->setAutoRaise(true);
    Button()->setFocusPolicy(Qt::NoFocus);
}

TToolButton::~TToolButton() {
    Destroying();
    SetAction(nullptr);
    DetachWidget();
}

QToolButton* TToolButton::Button() const {
    return static_cast<QToolButton*>(Widget());
}

void TToolButton::SetParent(TWinControl* parent) {
    TWinControl::SetParent(parent);
    if (auto* bar = dynamic_cast<TToolBar*>(parent)) bar->ArrangeButtons();
    UpdateLook();
}

AnsiString TToolButton::Caption() const {
    return action_ && caption_.IsEmpty() ? action_->Caption() : caption_;
}

void TToolButton::SetCaption(const AnsiString& value) {
    caption_ = value;
    UpdateLook();
}

AnsiString TToolButton::Hint() const {
    return action_ && hint_.IsEmpty() ? action_->Hint() : hint_;
}

void TToolButton::SetHint(const AnsiString& value) {
    hint_ = value;
    UpdateLook();
}

void TToolButton::SetAction(TAction* action) {
    if (action_) action_->RemoveClient(this);
    action_ = action;
    if (action_) action_->AddClient(this);
    UpdateLook();
}

void TToolButton::ActionFreed() {
    action_ = nullptr;
    UpdateLook();
}

void TToolButton::SetStyle(TToolButtonStyle value) {
    style_ = value;
    if (auto* bar = dynamic_cast<TToolBar*>(Parent())) bar->ArrangeButtons();
    UpdateLook();
}

int TToolButton::ImageIndex() const {
    return action_ && imageIndex_ < 0 ? action_->ImageIndex() : imageIndex_;
}

void TToolButton::SetImageIndex(int value) {
    imageIndex_ = value;
    UpdateLook();
}

void TToolButton::UpdateLook() {
    bool line = style_ == tbsSeparator || style_ == tbsDivider;
    auto* bar = dynamic_cast<TToolBar*>(Parent());
    if (bar) {
        // One caption decides the width of all (invariant 7).
        if (ShownCaption() != fitted_) bar->ArrangeButtons();
    } else {
        Button()->setFont(Font()->ToQFont());
        Button()->setText(ToQString(ShownCaption()));
    }
    // The action's key follows its hint, as the VCL's hints show it.
    AnsiString tip = Hint();
    const AnsiString keys = action_ ? ShortCutToText(action_->ShortCut()) : AnsiString();
    if (!tip.IsEmpty() && !keys.IsEmpty()) tip += " (" + keys + ")";
    Button()->setToolTip(ToQString(tip));
    TImageList* images = bar ? bar->Images() : nullptr;
    if (images && !line) {
        Button()->setIcon(images->Icon(ImageIndex()));
        Button()->setIconSize(QSize(images->Width(), images->Height()));
    } else {
        Button()->setIcon(QIcon());
    }
    Button()->setEnabled(!line && (!action_ || action_->Enabled()));
    Button()->setCheckable(style_ == tbsCheck);
    Button()->setChecked(style_ == tbsCheck && down_);
    if (action_ && Visible() != action_->Visible()) SetVisible(action_->Visible());
}

AnsiString TToolButton::ShownCaption() const {
    if (style_ == tbsSeparator || style_ == tbsDivider) return AnsiString();
    // A bar without captions shows the pictures alone, as the VCL does.
    auto* bar = dynamic_cast<TToolBar*>(Parent());
    return !bar || bar->ShowCaptions() ? Caption() : AnsiString();
}

namespace {

// The text plus the frame and margins the button draws around it.
constexpr int kCaptionPadding = 8;
// The smallest pixel size a caption steps down to.
constexpr int kSmallestCaptionPixels = 6;

// Breaks text into lines no wider than width: at spaces, which a break
// swallows, and after "/" and "-", which stay. False when a piece alone is
// wider.
bool WrapCaption(const QString& text, const QFontMetrics& metrics, int width, QStringList& lines) {
    lines.clear();
    QStringList pieces;
    QString piece;
    for (QChar c : text) {
        piece += c;
        if (c == QLatin1Char(' ') || c == QLatin1Char('/') || c == QLatin1Char('-')) {
            pieces << piece;
            piece.clear();
        }
    }
    if (!piece.isEmpty()) pieces << piece;
    bool fits = true;
    QString current;
    for (const QString& p : pieces) {
        const QString joined = current + p;
        if (!current.trimmed().isEmpty() && metrics.horizontalAdvance(joined.trimmed()) > width) {
            lines << current.trimmed();
            current = p;
        } else {
            current = joined;
        }
        if (metrics.horizontalAdvance(current.trimmed()) > width) fits = false;
    }
    if (!current.trimmed().isEmpty()) lines << current.trimmed();
    return fits;
}

// The height lines of text take in this font.
int LinesHeight(const QFontMetrics& metrics, int lines) {
    return lines <= 0 ? 0 : (lines - 1) * metrics.lineSpacing() + metrics.height();
}

} // namespace

int TToolButton::CaptionWidth() const {
    const QString text = ToQString(ShownCaption());
    if (text.isEmpty()) return 0;
    return QFontMetrics(Font()->ToQFont()).horizontalAdvance(text) + kCaptionPadding;
}

bool TToolButton::FitCaption(int width, int height) {
    QToolButton* button = Button();
    QFont font = Font()->ToQFont();
    fitted_ = ShownCaption();
    const QString text = ToQString(fitted_);
    auto show = [&](const QString& shown) {
        button->setFont(font);
        button->setText(shown);
    };
    if (text.isEmpty()) {
        show(text);
        return true;
    }
    // The style draws the caption inside the button's frame, below the
    // picture and the 4 pixels it keeps under it.
    const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    const int room = width - kCaptionPadding;
    int rows = height - 2 * frame;
    auto* bar = dynamic_cast<TToolBar*>(Parent());
    if (bar && bar->Images()) rows -= bar->Images()->Height() + 4;
    QStringList lines;
    for (int pixels = QFontInfo(font).pixelSize(); pixels >= kSmallestCaptionPixels; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        if (WrapCaption(text, metrics, room, lines) &&
            LinesHeight(metrics, static_cast<int>(lines.size())) <= rows) {
            show(lines.join(QLatin1Char('\n')));
            return true;
        }
    }
    font = Font()->ToQFont();
    show(text);
    return false;
}

void TToolButton::FontChanged() {
    TWinControl::FontChanged();
    if (auto* bar = dynamic_cast<TToolBar*>(Parent())) bar->ArrangeButtons();
}

void TToolButton::SetDown(bool value) {
    down_ = value;
    UpdateLook();
}

void TToolButton::Click() {
    if (style_ == tbsSeparator || style_ == tbsDivider) return;
    if (style_ == tbsCheck) SetDown(!down_);
    if (action_) {
        action_->Execute();
        return;
    }
    TWinControl::Click();
}

// --- TStatusBar -----------------------------------------------------------------

TStatusBar::TStatusBar(TComponent* owner) : TCustomControl(owner) {
    SetColor(clBtnFace);
    SetAlign(alBottom);
    SetBounds(Left(), Top(), Width(), 19);
}

TStatusBar::~TStatusBar() {
    Destroying();
}

TStatusPanel* TStatusBar::AddPanel() {
    panels_.push_back(std::make_unique<TStatusPanel>());
    Invalidate();
    return panels_.back().get();
}

TStatusPanel* TStatusBar::Panels(int index) const {
    if (index < 0 || index >= PanelCount()) return nullptr;
    return panels_[static_cast<std::size_t>(index)].get();
}

void TStatusBar::SetPanelText(int index, const AnsiString& text) {
    TStatusPanel* panel = Panels(index);
    if (!panel) return;
    panel->Text = text;
    Invalidate();
}

void TStatusBar::Paint() {
    TCanvas* c = Canvas();
    c->Font()->Assign(Font());
    c->Brush()->SetColor(Color());
    c->FillRect(ClientRect());
    c->Pen()->SetColor(clBtnShadow);
    int x = 0;
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        const TStatusPanel& p = *panels_[i];
        int right = i + 1 == panels_.size() ? ClientWidth() : x + p.Width;
        TRect cell(x + 2, 2, right - 2, ClientHeight() - 1);
        int width = c->TextWidth(p.Text);
        int tx = cell.Left + 2;
        if (p.Alignment == taCenter) tx = cell.Left + (cell.Width() - width) / 2;
        if (p.Alignment == taRightJustify) tx = cell.Right - 2 - width;
        c->Brush()->SetStyle(bsClear);
        c->TextRect(cell, tx, cell.Top + (cell.Height() - c->TextHeight(p.Text)) / 2, p.Text);
        c->MoveTo(right - 1, 2);
        c->LineTo(right - 1, ClientHeight() - 1);
        x = right;
    }
}

// --- TProgressBar ---------------------------------------------------------------

namespace {

class ProgressWidget : public TBridge<QProgressBar> {
public:
    using TBridge<QProgressBar>::TBridge;
};

} // namespace

TProgressBar::TProgressBar(TComponent* owner)
    : TWinControl(owner, MakeWidget<ProgressWidget>(this)) {
    Bar()->setTextVisible(false);
    Apply();
    SetBounds(Left(), Top(), 150, 16);
}

TProgressBar::~TProgressBar() {
    Destroying();
    DetachWidget();
}

QProgressBar* TProgressBar::Bar() const {
    return static_cast<QProgressBar*>(Widget());
}

void TProgressBar::SetMin(int value) {
    min_ = value;
    Apply();
}

void TProgressBar::SetMax(int value) {
    max_ = value;
    Apply();
}

void TProgressBar::SetPosition(int value) {
    position_ = value;
    Apply();
}

void TProgressBar::Apply() {
    if (max_ < min_) max_ = min_;
    position_ = std::clamp(position_, min_, max_);
    Bar()->setRange(min_, max_);
    Bar()->setValue(position_);
}

// --- TPageScroller --------------------------------------------------------------

namespace {

constexpr int kArrowWidth = 16;

// How far down the visible controls of c reach.
int Depth(const TWinControl* c) {
    int bottom = 0;
    for (int i = 0; i < c->ControlCount(); ++i)
        if (c->Controls(i)->Visible())
            bottom = std::max(bottom, c->Controls(i)->Top() + c->Controls(i)->Height());
    return bottom;
}

} // namespace

TPageScroller::TPageScroller(TComponent* owner) : TWinControl(owner) {
    // It holds a toolbar, and takes no focus from a click as the toolbar.
    Widget()->setFocusPolicy(Qt::NoFocus);
    for (bool right : {false, true}) {
        auto* arrow = new QToolButton(Widget());
        arrow->setArrowType(right ? Qt::RightArrow : Qt::LeftArrow);
        arrow->setAutoRepeat(true);
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->hide();
        QObject::connect(arrow, &QToolButton::clicked, arrow, [this, arrow, right] {
            RunHandler(arrow, [this, right] {
                SetPosition(position_ + (right ? increment_ : -increment_));
            });
        });
        (right ? right_ : left_) = arrow;
    }
}

TPageScroller::~TPageScroller() {
    Destroying();
}

void TPageScroller::SetControl(TWinControl* control) {
    if (control_) RemoveFreeNotification(control_);
    control_ = control;
    if (control_) {
        FreeNotification(control_);
        control_->SetParent(this);
        control_->SetAlign(alNone);
    }
    Place();
}

void TPageScroller::SetOrientation(TPageScrollerOrientation value) {
    orientation_ = value;
    left_->setArrowType(value == soVertical ? Qt::UpArrow : Qt::LeftArrow);
    right_->setArrowType(value == soVertical ? Qt::DownArrow : Qt::RightArrow);
    Place();
}

void TPageScroller::SetPosition(int value) {
    position_ = value;
    Place();
}

void TPageScroller::Place() {
    if (!control_) {
        position_ = 0;
        left_->hide();
        right_->hide();
        return;
    }
    int hidden = 0;
    if (orientation_ == soVertical) {
        // The width first: a tool bar lays its rows out at it.
        control_->SetBounds(0, control_->Top(), ClientWidth(), control_->Height());
        auto* bar = dynamic_cast<TToolBar*>(control_);
        const int height = bar ? Depth(bar) : control_->Height();
        hidden = std::max(0, height - ClientHeight());
        position_ = std::clamp(position_, 0, hidden);
        control_->SetBounds(0, -position_, ClientWidth(), std::max(height, ClientHeight()));
        left_->setGeometry(0, 0, ClientWidth(), kArrowWidth);
        right_->setGeometry(0, ClientHeight() - kArrowWidth, ClientWidth(), kArrowWidth);
    } else {
        int width = control_->Width();
        if (auto* bar = dynamic_cast<TToolBar*>(control_))
            width = std::max(width, bar->ArrangeButtons());
        hidden = std::max(0, width - ClientWidth());
        position_ = std::clamp(position_, 0, hidden);
        control_->SetBounds(-position_, 0, width, ClientHeight());
        left_->setGeometry(0, 0, kArrowWidth, ClientHeight());
        right_->setGeometry(ClientWidth() - kArrowWidth, 0, kArrowWidth, ClientHeight());
    }
    left_->setVisible(position_ > 0);
    right_->setVisible(position_ < hidden);
    left_->raise();
    right_->raise();
}

void TPageScroller::Resize() {
    Place();
    TWinControl::Resize();
}

void TPageScroller::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation == opRemove && component == control_) control_ = nullptr;
}
