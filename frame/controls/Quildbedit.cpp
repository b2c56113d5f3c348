#include "frame/controls/Quildbedit.h"

#include "QuilBase/Baseutils.h"
#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Scopes.h"
#include "archive/Clsarchivio.h"
#include "components/controls/Zorvaninput.h"
#include "table/Fieldinput.h"
#include "utilities/core/Utilitiescomuni.h"

#include <cmath>
#include <optional>
#include <string>

using quilbase::clsString;

namespace {

// The table engine's type letter (table/Fieldtypes) for what a field of the
// layer holds, by its kind. No letter holds a signed 64-bit whole number: a
// large integer takes the 32-bit range, which refuses a value rather than
// change it. The engine has no letter for a time of day: its field takes a
// text, which TypedValue reads as the data set does.
char TypeLetter(TFieldType type) {
    switch (FieldTypeKind(type)) {
    case TFieldTypeKind::Whole:
        return type == ftSmallint ? 'I' : type == ftWord ? 'U' : 'L';
    case TFieldTypeKind::Decimal:
        return type == ftCurrency ? 'C' : 'F';
    case TFieldTypeKind::Counter:
        return 'L';
    case TFieldTypeKind::Boolean:
        return 'B';
    case TFieldTypeKind::Date:
        return 'D';
    case TFieldTypeKind::Time:
    case TFieldTypeKind::Text:
        break;
    }
    return 'T';
}

// Where the layer holds less than the letter takes: a word has 16 bits, and
// money lives in a double, which holds every cent of an amount exactly (and
// shows it back as typed) only up to 15 digits.
constexpr std::uint64_t kWordMost = 65535;
constexpr const char* kWordTakes = "un numero intero da 0 a 65535";
constexpr double kMoneyBeyond = 1e13;
constexpr const char* kMoneyTakes =
    "un importo con al massimo 2 decimali, fino a 9.999.999.999.999,99";
constexpr const char* kTimeTakes = "un orario, come 10:30";

// The value the field gets for what a person typed, or nothing when the
// field cannot hold it as typed; with warn the refusal is told (one warning,
// through the door of components/Zorvaninput), else nothing is said.
std::optional<TFieldValue> TypedValue(const TField& field, const AnsiString& typed,
                                      const AnsiString& unheld, bool warn) {
    const char letter = TypeLetter(field.DataType());
    std::optional<clsString> stored;
    if (warn) {
        stored = AcceptTypedAs(letter, field.FieldName(), typed, unheld);
    } else if (unheld.IsEmpty()) {
        zorvan::FieldInput answer = zorvan::CheckFieldInput(letter, ToCls(typed));
        if (answer.accepted) stored = answer.stored;
    }
    if (!stored) return std::nullopt;
    const bool time = FieldTypeKind(field.DataType()) == TFieldTypeKind::Time;
    if (letter == 'T' && !time) return TFieldValue(typed);
    if (stored->IsEmpty()) return TFieldValue();
    const char* narrower = nullptr;
    TFieldValue value;
    switch (letter) {
    case 'T': { // a time, read as the data set reads it, which raises at any other text
        TDateTime read = 0;
        if (!TryStrToDateTime(typed, read)) narrower = kTimeTakes;
        value = read;
        break;
    }
    case 'D': {
        const quilbase::clsDateTime date = stored->ToDateTime();
        TDateTime day = 0;
        TDateTime time = 0;
        if (!TryEncodeDate(date.Year(), date.Month(), date.Day(), day) ||
            !TryEncodeTime(date.Hour(), date.Minute(), date.Second(), date.MsInMinute() % 1000,
                           time))
            return std::nullopt;
        value = day + time;
        break;
    }
    case 'F':
        value = stored->ToDouble();
        break;
    case 'C':
        value = stored->ToDouble();
        if (std::fabs(std::get<double>(value)) >= kMoneyBeyond) narrower = kMoneyTakes;
        break;
    case 'U':
        if (stored->ToUInt64() > kWordMost) narrower = kWordTakes;
        value = stored->ToInt64();
        break;
    default: // B I L: the plain digits
        value = stored->ToInt64();
        break;
    }
    if (narrower) {
        if (warn) AppWarning(TypedRefusal(field.FieldName(), typed, narrower));
        return std::nullopt;
    }
    return value;
}

} // namespace

QuilDbEdit::QuilDbEdit(TComponent* owner) : TCustomMemo(owner) {}

QuilDbEdit::~QuilDbEdit() {
    Destroying();
}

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
    if (component == dataEdit_) dataEdit_ = nullptr;
}

void QuilDbEdit::LinkDataSource() {
    if (!dataEdit_) {
        dataEdit_ = new TDBEdit(this);
    }
    dataEdit_->SetDataSource(dataSource_);
    dataEdit_->SetDataField(dataField_);
    dataEdit_->OnChange = [this](TObject* sender) { DataChange(sender); };
    changeGuard_ = false;
    loadingGuard_ = false;
    TField* field = BoundField();
    loaded_ = field ? field->Value() : TFieldValue();
    edited_ = false;
}

TField* QuilDbEdit::BoundField() const {
    return dataEdit_ ? dataEdit_->Field() : nullptr;
}

QuilDbEdit::TKind QuilDbEdit::Kind() const {
    TField* field = BoundField();
    if (!field) return TKind::Other;
    switch (FieldTypeKind(field->DataType())) {
    case TFieldTypeKind::Whole:
    case TFieldTypeKind::Decimal:
        return TKind::Numeric;
    case TFieldTypeKind::Counter:
        return TKind::AutoInc;
    case TFieldTypeKind::Date:
        return TKind::Date;
    case TFieldTypeKind::Boolean:
    case TFieldTypeKind::Time:
    case TFieldTypeKind::Text:
        break;
    }
    return TKind::Other;
}

void QuilDbEdit::DataChange(TObject*) {
    if (!dataEdit_ || changeGuard_) return;
    quilbase::clsFlagScope loading(loadingGuard_);
    TField* field = BoundField();
    loaded_ = field ? field->Value() : TFieldValue();
    SetText(dataEdit_->Text());
    edited_ = false;
    if (selectAllOnEnter_) SelectAll();
}

void QuilDbEdit::Change() {
    if (changeGuard_) return;
    quilbase::clsFlagScope changing(changeGuard_);
    if (!loadingGuard_) edited_ = true;
    int caret = SelStart();
    const AnsiString text = Text();
    AnsiString display = text;
    AnsiString written = text;
    AnsiString plain;
    const TKind kind = Kind();
    if (formatted_ && BoundField()) {
        switch (kind) {
        case TKind::Numeric:
        case TKind::AutoInc:
            FormatNumeric(text, display, plain, caret);
            written = NumberText(plain);
            break;
        case TKind::Date: {
            int at = caret;
            FormatDate(text, display, plain, at);
            // A text of which the formatting leaves nothing is no date at
            // all: it stays as typed, to be refused on leaving.
            if (display.IsEmpty() && !text.IsEmpty())
                display = text;
            else
                caret = at;
            written = display;
            break;
        }
        case TKind::Other:
            break;
        }
    }
    // Shown first, so that the characters the field cannot hold are those
    // still on screen.
    if (Text() != display) {
        SetText(display);
        SetSelStart(caret);
    }
    SaveField(written);
}

AnsiString QuilDbEdit::DeleteFormat(AnsiString text, int& decimalPosition, int& caret) {
    if (!formatted_ || !BoundField() || text.IsEmpty() || Kind() != TKind::Numeric) return text;
    // Text arithmetic, and a formula the archive engine works out (it
    // answers empty text when it cannot): nothing here raises.
    const char decimal = FormatSettings.DecimalSeparator;
    const char thousand = FormatSettings.ThousandSeparator;
    std::string s = text.Str();
    if (s[0] == '=') {
        std::string formula = s.substr(1);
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
    decimalPosition =
        point == std::string::npos ? static_cast<int>(plain.size()) : static_cast<int>(point);
    return AnsiString(plain);
}

void QuilDbEdit::FormatNumeric(AnsiString text, AnsiString& display, AnsiString& plain,
                               int& caret) {
    // Text arithmetic within the text's bounds: nothing raises (DeleteFormat answers).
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
    for (int p = decimalPosition - 3; p > 0; p -= 3) {
        if (grouped[p - 1] == '-') break;
        grouped.insert(grouped.begin() + p, FormatSettings.ThousandSeparator);
        if (p <= caret) ++caret;
    }
    display = AnsiString(grouped);
}

void QuilDbEdit::FormatDate(AnsiString text, AnsiString& display, AnsiString&, int& caret) {
    // Every insert and erase stays within the text: nothing raises.
    const char separator = FormatSettings.DateSeparator;
    const char time = FormatSettings.TimeSeparator;
    std::string s = text.Str();
    for (int i = static_cast<int>(s.size()) - 1; i >= 0; --i) {
        const char c = s[i];
        if (quilbase::IsAsciiDigit(c) || c == separator || c == ' ' || c == time) continue;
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
        if (partEnd(d) - d > 4) {
            s.erase(d + 4);
            caret = std::min(caret, static_cast<int>(s.size()));
        }
    }
    int seen = 0;
    for (int i = 0; i < static_cast<int>(s.size()); ++i) {
        if (s[i] != separator || ++seen <= 2) continue;
        s.erase(i, 1);
        if (i < caret) --caret;
        --i;
    }
    if (caret >= 0 && caret < static_cast<int>(s.size()) && s[caret] == separator) ++caret;
    display = AnsiString(s);
}

// The plain text of a formatted number as the door reads it. A lone "-" is
// 0 until its digits come. The edit has taken its thousand separators out,
// so the separator left is its decimal one, which goes over as the comma
// the door always reads as decimal.
AnsiString QuilDbEdit::NumberText(const AnsiString& plain) const {
    if (!formatted_ || Kind() != TKind::Numeric) return plain;
    if (plain == "-") return "0";
    std::string s = plain.Str();
    for (char& c : s)
        if (c == FormatSettings.DecimalSeparator) c = ',';
    return AnsiString(s);
}

void QuilDbEdit::Store(TField* field, const TFieldValue& value) {
    if (field->Value() == value) return;
    TDataSet* dataSet = field->DataSet();
    if (dataSet->State() == dsBrowse) dataSet->Edit();
    field->SetValue(value);
}

bool QuilDbEdit::SaveField(AnsiString text, bool warn) {
    TDataSet* dataSet = dataSource_ ? dataSource_->DataSet() : nullptr;
    TField* field = BoundField();
    if (!dataSet || !dataSet->Active() || loadingGuard_ || !field || Kind() == TKind::AutoInc)
        return false;
    // A write the data set refuses goes on to the handler's caller, the layer.
    const std::optional<TFieldValue> value = TypedValue(*field, text, UnheldCharacters(), warn);
    Store(field, value ? *value : loaded_);
    return value.has_value();
}

void QuilDbEdit::KeyPress(char& key) {
    TCustomMemo::KeyPress(key);
    if (key == '\r' && !multiLine_) key = 0;
}

void QuilDbEdit::DoEnter() {
    TCustomMemo::DoEnter();
    if (selectAllOnEnter_) SelectAll();
}

void QuilDbEdit::KeyDown(WORD& key, TShiftState shift) {
    TCustomMemo::KeyDown(key, shift);
    if (key != VK_ESCAPE || !edited_) return;
    // A key handler: a write that fails reaches the layer, which shows it.
    if (TField* field = BoundField()) {
        quilbase::clsFlagScope changing(changeGuard_);
        Store(field, loaded_);
    }
    DataChange(this);
}

void QuilDbEdit::DoExit() {
    TCustomMemo::DoExit();
    if (!edited_ || !BoundField()) return;
    // Leaving: what fails reaches the layer, which shows it.
    const AnsiString text = Text();
    int decimalPosition = 0;
    int caret = 0;
    AnsiString plain = DeleteFormat(text, decimalPosition, caret);
    // A formula that cannot be worked out is refused as it was typed.
    if (plain.IsEmpty()) plain = text;
    bool taken = false;
    {
        quilbase::clsFlagScope changing(changeGuard_);
        taken = SaveField(NumberText(plain), true);
    }
    // Leaving shows what the field now holds; a refused text stays.
    if (taken || Kind() == TKind::AutoInc) DataChange(this);
}
