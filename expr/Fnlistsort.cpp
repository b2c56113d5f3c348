// Fnlistsort: FSORT, FMUL and FSUM, the functions that sort a list held in one
// text or multiply and add its numbers. A list's separator is the first byte
// of its argument's text (the NUL byte when that text is empty, which cuts
// nothing). Items that are not numbers count as 0; an empty item clears a
// product or sum, in single mode the whole result and in column mode its
// column, for good. Every result is a text.
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "expr/Builtins.h"
#include "expr/Clsparser.h"

#include <iterator>
#include <optional>
#include <vector>

using quilbase::clsString;

namespace zorvan {

namespace {

char SeparatorOf(const clsString& text) {
    return text.c_str()[0];
}

clsString NumberText(double value) {
    clsString text;
    text.SetDouble(value);
    return text;
}

// FSORT(list, separator): the items in ascending order, letter case ignored.
int Fsort(BuiltinCall& call) {
    if (call.n != 2) return call.Fail(kErrParameterCount);
    const char separator = SeparatorOf(call.ArgText(1));
    quilbase::clsStrings items;
    items.Split(call.ArgText(0), separator, quilbase::clsStrings::kSplitKeyValue);
    items.Sort(nullptr);
    clsString joiner;
    joiner += separator;
    call.Result().SetText(items.Join(joiner));
    return kErrOk;
}

// One item of a number list: its value, or nothing when it is empty.
using Item = std::optional<double>;

Item NextItem(const clsString& list, char separator, int& pos) {
    clsString item = quilbase::GetToken(list, separator, pos);
    item.TrimRight(' ');
    if (item.IsEmpty()) return std::nullopt;
    return item.ToDouble(0);
}

// FMUL and FSUM share everything but the operation.
int Fold(BuiltinCall& call, bool product) {
    if (call.n < 1) return call.Fail(kErrParameterCount);
    const auto combine = [product](double a, double b) { return product ? a * b : a + b; };
    const char separator = SeparatorOf(call.ArgText(0));
    const bool single = call.n == 2;
    const int firstList = single ? 1 : 2;

    double total = product ? 1 : 0;
    std::vector<Item> columns;
    for (int i = firstList; i < call.n; ++i) {
        clsString list = call.ArgText(i);
        list.TrimRight(' ');
        if (list.IsEmpty()) return call.Fail(kErrEmptyList);
        int pos = 0;
        if (single) {
            while (pos != -1) {
                const Item item = NextItem(list, separator, pos);
                if (!item) {
                    total = 0;
                    break;
                }
                total = combine(total, *item);
            }
        } else if (i == firstList) {
            while (pos != -1)
                columns.push_back(NextItem(list, separator, pos));
        } else {
            // A later list reaches only as far as the columns; a missing item
            // empties its column like an empty one.
            for (Item& column : columns) {
                const Item item = pos != -1 ? NextItem(list, separator, pos) : std::nullopt;
                if (!item)
                    column.reset();
                else if (column)
                    *column = combine(*column, *item);
            }
        }
    }

    if (single) {
        call.Result().SetText(NumberText(total));
        return kErrOk;
    }
    const clsString joiner = call.ArgText(1);
    clsString result;
    for (std::size_t k = 0; k < columns.size(); ++k) {
        if (k > 0) result += joiner;
        if (columns[k]) result += NumberText(*columns[k]);
    }
    call.Result().SetText(result);
    return kErrOk;
}

int Fmul(BuiltinCall& call) {
    return Fold(call, true);
}

int Fsum(BuiltinCall& call) {
    return Fold(call, false);
}

const BuiltinEntry kEntries[] = {
    {fnFSORT, &Fsort},
    {fnFMUL, &Fmul},
    {fnFSUM, &Fsum},
};

} // namespace

const BuiltinFamily kListSortFunctions = {kEntries, static_cast<int>(std::size(kEntries))};

} // namespace zorvan
