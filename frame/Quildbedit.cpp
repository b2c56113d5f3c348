/*
 * Carries text both ways between a memo and one data set field. Typing runs Change, which works
 * out the formatted text, hands a value to SaveField and puts the formatted text back into the
 * control. A new field value comes in through the hidden edit's OnChange to DataChange, whose
 * SetText may run Change again, this time formatting without saving. changeGuard_ and
 * loadingGuard_ break these two loops. DoExit makes a last write, the one that turns a typed
 * formula into its result.
 */
#include "frame/Quildbedit.h"

#include "archive/Clsarchivio.h"
#include "utilities/Utilitiescomuni.h"

#include <string>

namespace {

// Raises a guard for a scope and lowers it however the scope ends.
class TGuardUp {
public:
    explicit TGuardUp(bool& guard) : guard_(guard) { guard_ = true; }
    // The flag ends at false whatever it held before, so a second guard nested on the same flag
    // would lower it too early. Change avoids this by returning when its flag is already up.
    ~TGuardUp() { guard_ = false; }
    TGuardUp(const TGuardUp&) = delete;
    TGuardUp& operator=(const TGuardUp&) = delete;

private:
    bool& guard_;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

QuilDbEdit::QuilDbEdit(TComponent* owner) : TCustomMemo(owner) {}

QuilDbEdit::~QuilDbEdit() {
    // Called in the body, where this class's overrides still answer; once the base destructor runs
    // they are no longer reached.
    Destroying();
}

// Turning formatting off restores none of the three memo settings, and the text already shown
// stays as it is until the next change.
void QuilDbEdit::SetFormatted(bool value) {
    if (value == formatted_) return;
    formatted_ = value;
    if (value) {
        SetWantReturns(false);
        SetWantTabs(false);
        SetWordWrap(false);
    }
}

void QuilDbEdit::SetDataSource(TDataSource* value) {
    if (value == dataSource_) return;
    WatchComponent(dataSource_, value);
    // Linking reads the member and not the argument, so the member has to be changed first.
    LinkDataSource();
}

void QuilDbEdit::SetDataField(const AnsiString& value) {
    if (value == dataField_) return;
    dataField_ = value;
    LinkDataSource();
}

void QuilDbEdit::Notification(TComponent* component, TOperation operation) {
    TCustomMemo::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == dataSource_) dataSource_ = nullptr;
    // With the edit forgotten, BoundField gives null and SaveField does nothing until
    // LinkDataSource makes a new one.
    if (component == dataEdit_) dataEdit_ = nullptr;
}

void QuilDbEdit::LinkDataSource() {
    if (!dataEdit_) {
        dataEdit_ = new TDBEdit(this);
    }
    dataEdit_->SetDataSource(dataSource_);
    dataEdit_->SetDataField(dataField_);
    dataEdit_->OnChange = [this](TObject* sender) { DataChange(sender); };
    // Lowered last: on the first link both guards are still up while the edit is being bound, so
    // Change cannot format or save through a half-made binding.
    changeGuard_ = false;
    loadingGuard_ = false;
}

TField* QuilDbEdit::BoundField() const {
    return dataEdit_ ? dataEdit_->Field() : nullptr;
}

// Decides how Change formats and how SaveField writes. Types not listed here, and a missing field,
// count as Other, whose text passes through unformatted.
QuilDbEdit::TKind QuilDbEdit::Kind() const {
    TField* field = BoundField();
    if (!field) return TKind::Other;
    switch (field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftLargeint:
    case ftFMTBcd:
        return TKind::Numeric;
    case ftAutoInc:
        return TKind::AutoInc;
    case ftDate:
    case ftDateTime:
        return TKind::Date;
    default:
        return TKind::Other;
    }
}

void QuilDbEdit::DataChange(TObject*) {
    if (!dataEdit_ || changeGuard_) return;
    // Change may run from the SetText below: it still formats the loaded value, but SaveField
    // returns early, so loading never puts the data set into editing.
    TGuardUp loading(loadingGuard_);
    SetText(dataEdit_->Text());
    if (selectAllOnEnter_) SelectAll();
}

void QuilDbEdit::Change() {
    if (changeGuard_) return;
    TGuardUp changing(changeGuard_);
    int caret = SelStart();
    const AnsiString text = Text();
    AnsiString display;
    AnsiString plain;
    const TKind kind = Kind();
    if (formatted_ && BoundField()) {
        switch (kind) {
        case TKind::Numeric:
        case TKind::AutoInc:
            FormatNumeric(text, display, plain, caret);
            // A lone minus is a number just being started: the field gets 0 while the display
            // keeps the "-".
            if (plain == "-") plain = "0";
            // A formula is not written while it is being typed; DoExit works it out. An AutoInc
            // value is formatted but never written from here.
            if (kind != TKind::AutoInc && !text.IsEmpty() && text[1] != '=') SaveField(plain);
            break;
        case TKind::Date:
            try {
                FormatDate(text, display, plain, caret);
                SaveField(display);
            } catch (...) {
            }
            break;
        case TKind::Other:
            SaveField(text);
            display = text;
            break;
        }
    } else {
        SaveField(text);
        display = text;
    }
    // Setting the text can move the caret, so it is set only when formatting changed something,
    // and the adjusted caret is put back afterwards.
    if (Text() != display) {
        SetText(display);
        SetSelStart(caret);
    }
}

// Gives the bare number behind a formatted text, moving the caret back by what was removed before
// it. With decimal "," and thousand ".", "1.234,56" and caret 8 give "1234,56", caret 7 and
// decimal position 4. Anything but a formatted, bound Numeric field gets its text back with both
// positions untouched.
AnsiString QuilDbEdit::DeleteFormat(AnsiString text, int& decimalPosition, int& caret) {
    if (!formatted_ || !BoundField() || text.IsEmpty() || Kind() != TKind::Numeric) return text;
    const AnsiString given = text;
    try {
        const char decimal = FormatSettings.DecimalSeparator;
        const char thousand = FormatSettings.ThousandSeparator;
        std::string s = text.Str();
        if (s[0] == '=') {
            std::string formula = s.substr(1);
            // The formula language takes "." for decimals and "," between arguments, while the
            // user types the local decimal separator and ";". With decimal ",", "=1,5*2" is
            // computed as "1.5*2"; the result is turned back to the local separator below.
            for (char& c : formula) {
                if (c == decimal)
                    c = '.';
                else if (c == ';')
                    c = ',';
            }
            zorvan::clsArchivio archive;
            std::string result = ToAnsi(archive.Compute(ToCls(AnsiString(formula)))).Str();
            for (char& c : result)
                if (c == '.') c = decimal;
            s = result;
        }
        if (auto lf = s.find('\n'); lf != std::string::npos) s.erase(lf);
        int shift = 0;
        for (int i = 0; i < caret && i < static_cast<int>(s.size()); ++i)
            if (s[i] == thousand) ++shift;
        caret -= shift;
        shift = 0;
        for (int i = 0; i < caret && i < static_cast<int>(s.size()); ++i)
            if (s[i] == ' ') ++shift;
        caret -= shift;
        std::string plain;
        for (char c : s)
            if (c != thousand && c != ' ') plain += c;
        const auto point = plain.find(decimal);
        // Without a decimal separator the position is the length, so grouping counts from the end
        // of the number.
        decimalPosition =
            point == std::string::npos ? static_cast<int>(plain.size()) : static_cast<int>(point);
        return AnsiString(plain);
    } catch (...) {
        return given;
    }
}

void QuilDbEdit::FormatNumeric(AnsiString text, AnsiString& display, AnsiString& plain,
                               int& caret) {
    try {
        if (text.IsEmpty()) {
            display = plain = AnsiString();
            return;
        }
        if (text[1] == '=') {
            display = plain = text;
            return;
        }
        int decimalPosition = 0;
        plain = DeleteFormat(text, decimalPosition, caret);
        if (decimalPosition == 0) decimalPosition = plain.Length();
        std::string grouped = plain.Str();
        // Works from right to left, so an insertion never shifts the places still to come.
        // "1234567" with caret 7 becomes "1234,567" at p = 4 and "1,234,567" at p = 1, and the
        // caret ends at 9.
        for (int p = decimalPosition - 3; p > 0; p -= 3) {
            // Keeps a separator from following the sign: "-123456" becomes "-123,456" and not
            // "-,123,456".
            if (grouped[p - 1] == '-') break;
            grouped.insert(grouped.begin() + p, FormatSettings.ThousandSeparator);
            if (p <= caret) ++caret;
        }
        display = AnsiString(grouped);
    } catch (...) {
        // The outputs keep what was set.
    }
}

void QuilDbEdit::FormatDate(AnsiString text, AnsiString& display, AnsiString&, int& caret) {
    try {
        const char separator = FormatSettings.DateSeparator;
        const char time = FormatSettings.TimeSeparator;
        std::string s = text.Str();
        // Runs backwards because an erase shifts only characters already looked at.
        for (int i = static_cast<int>(s.size()) - 1; i >= 0; --i) {
            const char c = s[i];
            if (IsDigit(c) || c == separator || c == ' ' || c == time) continue;
            s.erase(i, 1);
            if (i < caret) --caret;
        }
        // The end of the part that starts at from: the next separator, or the
        // end of the text.
        auto partEnd = [&](size_t from) {
            const size_t at = s.find(separator, from);
            return at == std::string::npos ? s.size() : at;
        };
        size_t monthStart = std::string::npos;
        const size_t dayEnd = partEnd(0);
        // More than two characters mean that day and month run together. With separator "/",
        // "25122024" and caret 8 become "25/122024" here and "25/12/2024" in the month step, the
        // caret going to 9 and then 10.
        if (dayEnd > 2) {
            s.insert(s.begin() + 2, separator);
            monthStart = 3;
            if (caret > 2) ++caret;
        } else if (dayEnd < s.size()) {
            monthStart = dayEnd + 1;
        }
        size_t yearStart = std::string::npos;
        if (monthStart != std::string::npos && monthStart <= s.size()) {
            const size_t b = monthStart;
            const size_t monthEnd = partEnd(b);
            if (monthEnd - b > 2) {
                s.insert(s.begin() + static_cast<long>(b) + 2, separator);
                yearStart = b + 3;
                if (caret >= static_cast<int>(b) + 2) ++caret;
            } else if (monthEnd < s.size()) {
                yearStart = monthEnd + 1;
            }
        }
        if (yearStart != std::string::npos && yearStart <= s.size()) {
            const size_t d = yearStart;
            // The last part keeps four characters: "25/12/20245" becomes "25/12/2024", and a caret
            // past the new end is pulled back.
            if (partEnd(d) - d > 4) {
                s.erase(d + 4);
                caret = std::min(caret, static_cast<int>(s.size()));
            }
        }
        int seen = 0;
        for (int i = 0; i < static_cast<int>(s.size()); ++i) {
            // Only the first two separators stay, so "1/2/3/4" becomes "1/2/34". The index steps
            // back after an erase because the next character has moved into its place.
            if (s[i] != separator || ++seen <= 2) continue;
            s.erase(i, 1);
            if (i < caret) --caret;
            --i;
        }
        // A caret right before a separator steps over it, so in "25/1" position 2 becomes 3 and
        // the next digit goes to the month.
        if (caret >= 0 && caret < static_cast<int>(s.size()) && s[caret] == separator) ++caret;
        display = AnsiString(s);
    } catch (...) {
        // The outputs keep what was set.
    }
}

void QuilDbEdit::SaveField(AnsiString text) {
    TDataSet* dataSet = dataSource_ ? dataSource_->DataSet() : nullptr;
    TField* field = BoundField();
    if (!dataSet || !dataSet->Active() || loadingGuard_ || !field) return;
    try {
        // A field takes a value only while its data set is editing or inserting, so browsing is
        // switched to editing first.
        if (dataSet->State() == dsBrowse) dataSet->Edit();
        if (Kind() == TKind::Date) {
            const double value = ParseDateTime(ToCls(text));
            // Once the parse has returned, a text under four characters or a value of 0 clears the
            // field instead of storing a date.
            if (text.Length() >= 4 && value != 0)
                field->SetAsDateTime(value);
            else
                field->Clear();
        } else {
            field->SetText(text);
        }
    } catch (...) {
        // The field keeps what the failed write left.
    }
}

void QuilDbEdit::KeyPress(char& key) {
    TCustomMemo::KeyPress(key);
    // The inherited handling sees Enter first; the zeroed key then adds no line break.
    if (key == '\r' && !multiLine_) key = 0;
}

void QuilDbEdit::DoEnter() {
    TCustomMemo::DoEnter();
    if (selectAllOnEnter_) SelectAll();
}

void QuilDbEdit::DoExit() {
    TCustomMemo::DoExit();
    try {
        int decimalPosition = 0;
        int caret = 0;
        // The change guard is down here, so the field's notification can reach DataChange, which
        // replaces a typed formula with the stored result. Both positions are throwaway values.
        SaveField(DeleteFormat(Text(), decimalPosition, caret));
    } catch (...) {
    }
}
