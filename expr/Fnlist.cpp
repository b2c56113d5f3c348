// Fnlist: the list functions FNOREP, FANY and FMIX. A list is one text cut
// at a one-byte separator: two separators in a row hold an empty item, a
// separator at the very end opens none, and an empty list has no items.
//
// FANY evaluates its formula once per item on an evaluation level of its
// own, so the operand and operator stacks of the calling formula stay as they
// were; variables are not scoped by levels, so what the formula sets stays
// set. Levels nest only as deep as clsParser::kMaxNestedLevels: a formula that names
// itself through a variable fails instead of exhausting the native stack.
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "expr/Builtins.h"
#include "expr/Clsparser.h"
#include "expr/Parserlevel.h"

#include <cstdint>
#include <iterator>

using quilbase::clsString;

namespace zorvan {

namespace {

// The one separator byte of a text; 0 when the text is not exactly one byte.
char OneByte(const clsString& text) {
    return text.Length() == 1 ? text[0] : 0;
}

// The count in front of an item's count separator (the whole item without
// one), read as atol reads: blanks, a sign, digits; 0 without digits.
std::int64_t CountOf(const clsString& item, char countSeparator) {
    const int at = item.Find(countSeparator, 0, true);
    const clsString count = at < 0 ? item : quilbase::Left(item, at);
    return quilbase::Atol32(count.c_str());
}

// FNOREP(list, separator [, count separator]): every repeated item emptied in
// place (letter case ignored); with a count separator the key is the part
// after it, and the counts in front of it are added up in the first item.
int Fnorep(BuiltinCall& call) {
    if (call.n != 2 && call.n != 3) return call.Fail(kErrParameterCount);
    const clsString separatorText = call.ArgText(1);
    if (separatorText.Length() != 1) return call.Fail(kErrParameter2);
    const char separator = separatorText[0];
    const bool counted = call.n == 3;
    char countSeparator = 0;
    if (counted) {
        const clsString text = call.ArgText(2);
        if (text.Length() != 1) return call.Fail(kErrParameter3);
        countSeparator = text[0];
    }
    const clsString list = call.ArgText(0);
    if (list.IsEmpty()) {
        call.Result().SetText(clsString());
        return kErrOk;
    }

    quilbase::clsStrings items;
    int pos = 0;
    while (pos != -1) {
        const clsString item = quilbase::GetToken(list, separator, pos);
        clsString key = item;
        if (counted) {
            const int at = item.Find(countSeparator, 0, true);
            key = at < 0 ? clsString() : quilbase::SubString(item, at + 1);
        }
        const int first = items.Find(key);
        if (first < 0) {
            items.Put(key, item);
            continue;
        }
        if (counted) {
            const clsString stored = items.ValueAt(first);
            clsString sum;
            sum.SetInt64(CountOf(stored, countSeparator) + CountOf(item, countSeparator));
            sum += countSeparator;
            sum += key;
            items.SetValueAt(first, sum);
        }
        // A repetition keeps its place as an empty item without a key, so
        // that no later item is taken for a repetition of it.
        items.Add(clsString());
    }
    clsString joiner;
    joiner += separator;
    call.Result().SetText(items.Join(joiner));
    return kErrOk;
}

// FANY(list, separator, formula, joiner): the formula evaluated for each item
// ("#ANY#" replaced by the item, "|" standing for a double quote), the
// results joined. The first failing item fails the call with its own code.
int Fany(BuiltinCall& call) {
    if (call.n != 4) return call.Fail(kErrParameterCount);
    const char separator = OneByte(call.ArgText(1));
    if (separator == 0) return call.Fail(kErrParameterCount);
    const clsString formula = call.ArgText(2).ReplaceChar('|', '"');
    const clsString joiner = call.ArgText(3);
    const clsString list = call.ArgText(0);
    if (list.IsEmpty()) {
        call.Result().SetText(clsString());
        return kErrOk;
    }
    if (call.parser.GetLevel() >= clsParser::kMaxNestedLevels) return call.Fail(kErrGeneric);

    clsString joined;
    int pos = 0;
    for (bool firstItem = true; pos != -1; firstItem = false) {
        const clsString item = quilbase::GetToken(list, separator, pos);
        const clsString itemFormula =
            quilbase::Replace(formula, "#ANY#", item, {.caseSensitive = false});
        clsString result;
        int code = 0;
        {
            clsParserLevel level(&call.parser);
            code = call.parser.Solve(itemFormula, result, call.applySubstitutions, false);
        }
        // An exception inside the evaluation answers -1, which is no code of
        // the table.
        if (code != 0) return call.Fail(code > 0 ? code : kErrGeneric);
        if (!firstItem) joined += joiner;
        joined += result;
    }
    call.Result().SetText(joined);
    return kErrOk;
}

// FMIX(list1, separator1, list2, separator2, middle, joiner): item pairs,
// as many as the longer list has items, the shorter one giving empty items.
int Fmix(BuiltinCall& call) {
    if (call.n != 6) return call.Fail(kErrParameterCount);
    const char separator1 = OneByte(call.ArgText(1));
    const char separator2 = OneByte(call.ArgText(3));
    if (separator1 == 0 || separator2 == 0) return call.Fail(kErrParameterCount);
    const clsString list1 = call.ArgText(0);
    const clsString list2 = call.ArgText(2);
    const clsString middle = call.ArgText(4);
    const clsString joiner = call.ArgText(5);
    int pos1 = list1.IsEmpty() ? -1 : 0;
    int pos2 = list2.IsEmpty() ? -1 : 0;
    clsString joined;
    for (bool firstPair = true; pos1 != -1 || pos2 != -1; firstPair = false) {
        const clsString item1 = quilbase::GetToken(list1, separator1, pos1);
        const clsString item2 = quilbase::GetToken(list2, separator2, pos2);
        if (!firstPair) joined += joiner;
        joined += item1;
        joined += middle;
        joined += item2;
    }
    call.Result().SetText(joined);
    return kErrOk;
}

const BuiltinEntry kEntries[] = {
    {fnFNOREP, &Fnorep},
    {fnFANY, &Fany},
    {fnFMIX, &Fmix},
};

} // namespace

const BuiltinFamily kListFunctions = {kEntries, static_cast<int>(std::size(kEntries))};

} // namespace zorvan
