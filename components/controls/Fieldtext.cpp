// Fieldtext: the one judgement of a text written into a field of a data
// set (declared in Fieldtext.h), and its parts: the type, range, required
// value and application's check of the field (TZorvanDataSet::CheckInput),
// the row's owner, and the entries of a linked field.
#include "components/controls/Fieldtext.h"

#include "components/controls/Zorvaninput.h"
#include "table/Fieldinput.h"
#include "utilities/core/Utilitiescomuni.h"

#include <optional>
#include <string>
#include <vector>

using quilbase::clsString;

// The text a key is compared by: trimmed, and a whole number in its plain
// decimal form ("07" and " 7" are 7). A text that is no number stays as
// written and names no numeric key.
std::string LinkKeyText(const clsString& value, const bool numeric) {
    clsString text = value;
    text.Trim(' ');
    std::string key = text.ToStd();
    if (!numeric || key.empty()) return key;
    std::size_t at = key[0] == '-' || key[0] == '+' ? 1 : 0;
    if (at == key.size()) return key;
    for (std::size_t k = at; k < key.size(); ++k)
        if (key[k] < '0' || key[k] > '9') return key;
    return quilbase::Decimal(text.ToInt()).ToStd();
}

zorvan::FieldInput TZorvanDataSet::CheckInput(const int column, const clsString& typed,
                                              const TTextFrom from, const RowValue& row) {
    const char letter = GetFieldTypeByColumn(column);
    const zorvan::FieldRange range = GetInputRange(column);
    zorvan::FieldInput answer = from == TTextFrom::Line
                                    ? zorvan::CheckLineText(letter, typed, range)
                                    : zorvan::CheckFieldInput(letter, typed, range);
    const AnsiString field = ToAnsi(GetFieldName(column));
    if (!answer.accepted || field.IsEmpty()) return answer;
    if (IsFieldRequired(column) && clsString(answer.stored).Trim().IsEmpty()) {
        answer.accepted = false;
        answer.refusal = ToCls(RequiredRefusal(column));
        return answer;
    }
    for (const auto& [name, check] : FInputChecks) {
        if (!check || !SameText(ToAnsi(name), field)) continue;
        const clsString why = check(answer.stored, row ? row : ValuesAt(GetCurrentRow()));
        if (!why.IsEmpty()) {
            answer.accepted = false;
            answer.takes = why;
        }
        break;
    }
    return answer;
}

TZorvanDataSet::TFieldText JudgeFieldText(TZorvanDataSet& dataSet, const int column,
                                          const clsString& text, const FieldTextOptions& options) {
    const TZorvanDataSet::TTextFrom from = options.from;
    const TZorvanDataSet::TLinkBy by = options.by;
    TZorvanDataSet::LinkKeys own;
    TZorvanDataSet::LinkKeys& seen = options.seen ? *options.seen : own;
    const TZorvanDataSet::RowValue rowValue =
        options.rowValue ? options.rowValue : dataSet.ValuesAt(dataSet.GetCurrentRow());
    const AnsiString& named = options.label;
    // A control's own list stands for the lookup where it gives one.
    TZorvanDataSet::LinkLookup listed;
    if (options.choices) listed.choices = *options.choices;
    const auto lookupOf = [&]() -> const TZorvanDataSet::LinkLookup* {
        return options.choices ? &listed : dataSet.LinkedChoices(column, rowValue, seen);
    };
    TZorvanDataSet::TFieldText answer;
    const AnsiString label = named.IsEmpty() ? dataSet.FieldLabel(column) : named;
    // A column of the row's owner takes the owner the page shows: an empty
    // text or a key 0 is that owner, another one is refused naming both.
    if (const std::optional<clsString> owner = dataSet.OwnerKey(column)) {
        clsString name = text;
        name.TrimBlanks();
        const bool numeric = (dataSet.GetFieldTypeByColumn(column) | 0x20) == 'l';
        const zorvan::FieldInput asNumber = dataSet.CheckInput(column, name, from, rowValue);
        std::string key = asNumber.accepted ? LinkKeyText(asNumber.stored, numeric) : std::string();
        if (!asNumber.accepted || key.empty()) {
            // A name of an entry of the column's lookup names its key.
            if (const TZorvanDataSet::LinkLookup* lookup = lookupOf();
                lookup && lookup->choices)
                for (const TZorvanDataSet::LinkChoice& choice : *lookup->choices) {
                    clsString shown = choice.text;
                    if (!name.IsEmpty() && SameText(ToAnsi(shown.TrimBlanks()), ToAnsi(name)))
                        key = choice.key;
                }
        }
        const std::string ownerKey = LinkKeyText(*owner, numeric);
        if (name.IsEmpty() || key == ownerKey || (numeric && key == "0")) {
            answer.accepted = true;
            answer.stored = *owner;
            return answer;
        }
        const AnsiString given =
            key.empty() ? AnsiString() : dataSet.OwnerName(column, key.c_str(), seen);
        AnsiString shown = dataSet.OwnerName(column, *owner, seen);
        if (shown.IsEmpty()) shown = "chiave " + ToAnsi(*owner);
        // A key of no row names nothing to choose.
        answer.refusal =
            given.IsEmpty()
                ? "Il campo \"" + label + "\" non ha un valore di chiave \"" + ToAnsi(name) +
                      "\": questa pagina mostra le righe di " + shown + "."
                : "La riga \xE8 di " + given + " (" + label +
                      "), ma questa pagina mostra quelle di " + shown + ": scegli " + given +
                      " per scriverla.";
        return answer;
    }
    const TZorvanDataSet::LinkLookup* lookup = lookupOf();
    if (!lookup || !lookup->choices) {
        const zorvan::FieldInput input = dataSet.CheckInput(column, text, from, rowValue);
        answer.accepted = input.accepted;
        if (input.accepted)
            answer.stored = input.stored;
        else
            answer.refusal = TypedRefusal(label, ToAnsi(text), input);
        return answer;
    }
    clsString name = text;
    name.TrimBlanks();
    if (name.IsEmpty()) {
        answer.refusal = dataSet.RequiredRefusal(column);
        answer.accepted = answer.refusal.IsEmpty();
        return answer;
    }
    const bool numeric = (dataSet.GetFieldTypeByColumn(column) | 0x20) == 'l';
    const zorvan::FieldInput asNumber = dataSet.CheckInput(column, name, from, rowValue);
    const std::string key = asNumber.accepted ? LinkKeyText(asNumber.stored, numeric) : std::string();
    const auto take = [&](const std::string& stored) {
        answer.accepted = true;
        answer.stored = clsString(stored.c_str());
        return answer;
    };
    const auto byKey = [&]() -> std::optional<std::string> {
        if (by == TZorvanDataSet::TLinkBy::Text || key.empty()) return std::nullopt;
        // A table's lookup names no row with 0: the row stands for none.
        if (key == "0" && (!lookup->fixedList || dataSet.EmptyLinkAllowed(column))) return key;
        for (const TZorvanDataSet::LinkChoice& choice : *lookup->choices)
            if (choice.key == key) return key;
        return std::nullopt;
    };
    if (by == TZorvanDataSet::TLinkBy::KeyOrText)
        if (const std::optional<std::string> found = byKey()) return take(*found);
    std::vector<AnsiString> entries;
    for (const TZorvanDataSet::LinkChoice& choice : *lookup->choices) {
        clsString shown = choice.text;
        shown.TrimBlanks();
        if (SameText(ToAnsi(shown), ToAnsi(name))) return take(choice.key);
        entries.push_back(ToAnsi(shown));
    }
    if (by == TZorvanDataSet::TLinkBy::TextOrKey)
        if (const std::optional<std::string> found = byKey()) return take(*found);
    // Under its own name a number is a key, and is told as one.
    if (by == TZorvanDataSet::TLinkBy::KeyOrText && !key.empty())
        answer.refusal = "Il campo \"" + label + "\" non ha un valore di chiave \"" + ToAnsi(name) +
                         "\".";
    else
        answer.refusal =
            TypedRefusal(label, ToAnsi(text), EntriesTaken(entries, ToAnsi(text)).c_str());
    return answer;
}
