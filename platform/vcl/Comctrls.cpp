/*
 * Keeps a date and time in value_ and lets a QDateEdit show and change its day. SetDate pushes a
 * value into the field with signals blocked, while a change made in the field comes back through
 * dateChanged to DayPicked, which stores it without writing to the field again. Text and SetText
 * work on value_, not on what the field displays. The display format is translated once, in the
 * constructor.
 */
#include "platform/vcl/Comctrls.h"

#include "platform/vcl/Bridge.h"
#include "platform/vcl/Sysutils.h"

#include <QDateEdit>
#include <QSignalBlocker>
#include <cmath>

namespace {

// A Qt display format for a VCL date format: d..dddd, m..mmmm (M in Qt), yy
// and yyyy; "/" is DateSeparator; anything else shows as it is.
QString QtDateFormat(const AnsiString& format, char separator) {
    QString out;
    std::string_view f = format.View();
    std::size_t i = 0;
    // The quotes keep Qt from reading a letter of the text as part of the date.
    auto literal = [&out](const QString& text) {
        out += QLatin1Char('\'');
        out += QString(text).replace(QLatin1Char('\''), QStringLiteral("''"));
        out += QLatin1Char('\'');
    };
    // With "/" as separator, "dd/mm/yyyy" becomes dd'/'MM'/'yyyy: each turn takes one run of the
    // same letter in either case, or one other character.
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
        // An ignored wheel event goes on to the parent widget, so a scrolling container can still
        // use it.
        if (!hasFocus()) return e->ignore();
        TBridge<QDateEdit>::wheelEvent(e);
    }
};

QDate QtDate(TDateTime value) {
    int y = 0, m = 0, d = 0;
    DecodeDate(value, y, m, d);
    return QDate(y, m, d);
}

} // namespace

TDateTimePicker::TDateTimePicker(TComponent* owner)
    : TWinControl(owner, MakeWidget<DateWidget>(this)), value_(Now()) {
    QDateEdit* field = Field();
    field->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    field->setDisplayFormat(
        QtDateFormat(FormatSettings.ShortDateFormat, FormatSettings.DateSeparator));
    // Set before SetDate, because QDateEdit starts with a later minimum (in 1752) and would move
    // an older date up to it.
    field->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
    field->setCalendarPopup(true);
    SetDate(value_);
    // Connected last, so that setting up the format, range and first date cannot reach DayPicked.
    QObject::connect(field, &QDateEdit::dateChanged, field, [this] { DayPicked(); });
    SetTabStop(true);
}

TDateTimePicker::~TDateTimePicker() {
    Destroying();
    DetachWidget();
    // The connected lambda holds this; a dateChanged after this point would write to a picker that
    // is going away.
    Field()->blockSignals(true);
}

QDateEdit* TDateTimePicker::Field() const {
    return static_cast<QDateEdit*>(Widget());
}

void TDateTimePicker::SetDate(TDateTime value) {
    value_ = value;
    // Without the blocker, a value outside the field's range would come back changed: a date in
    // the year 50 shows as 01/01/0100, and DayPicked would then store that day in value_.
    QSignalBlocker block(Field());
    Field()->setDate(QtDate(value));
}

AnsiString TDateTimePicker::Text() const {
    return FormatDateTime(FormatSettings.ShortDateFormat, value_);
}

void TDateTimePicker::SetText(const AnsiString& text) {
    TDateTime value = 0;
    // A text that parses replaces the whole value, time of day included, unlike a day picked in
    // the field.
    if (TryStrToDateTime(text, value)) SetDate(value);
}

void TDateTimePicker::DayPicked() {
    const QDate day = Field()->date();
    TDateTime date = 0;
    if (!TryEncodeDate(day.year(), day.month(), day.day(), date)) return;
    // The time of day rides along; before 30/12/1899 it counts the other way.
    const double time = std::fabs(value_ - std::trunc(value_));
    // For 29/12/1899 06:00 value_ is -1.25, so time is 0.25; picking 27/12/1899 gives date -3 and
    // the result -3.25, still 06:00. Adding would give -2.75, which is another day and hour.
    value_ = date < 0 ? date - time : date + time;
}

void TDateTimePicker::WndProc(TMessage& message) {
    // Claims the arrow keys and typed characters for the field, which needs them to move between
    // day, month and year; the base class is not asked, so its answer cannot replace this one.
    if (message.Msg == WM_GETDLGCODE) {
        message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return;
    }
    TWinControl::WndProc(message);
}
