// Archivesheetimport: outside data into the sheets of clsArchivio.
//
// Separated text lands in the cells of one sheet, line i in row first + i and
// field j in column first + j; a field beginning with "=" is a formula. An
// XML document (an XBRL instance) becomes variables of the session, one per
// text element, named element + ":" + its contextRef; then every cell that
// carries a Reference formula receives that formula's result as its value.
// ReadXbrlInstance reads an instance's contexts and facts for the sheet
// control's import.
//
// Invariants:
//   1. A merge only adds and updates cell records, never removes one; an
//      address already present is updated in place, so it stays unique.
//   2. Both Formula and Value of every reached cell are written: a formula
//      empties the value, a plain field empties the formula.
//   3. Rows and columns beyond kSheetMaxRow and kSheetMaxColumn are not
//      written.
//   4. An XML document is read whole before anything changes: a text cut
//      short, damaged or without an element defines no variable and
//      recomputes no cell.
//   5. A merge finds each address's record through an index of the query's
//      records made once per merge, so its time grows with the records and
//      the fields, never with their product. The record found is the first
//      of its address, as a search from the query's first row finds it.
//      Likewise a document's variables are handed to the session in the
//      order it keeps them, so each lands after the ones before it.
#include "QuilBase/Clscollection.h"
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "QuilBase/Clsxml.h"
#include "archive/Archivescope.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "table/Clsrow.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zorvan {

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsString;
using quilbase::clsStrings;
using quilbase::clsXML;

namespace {

// One key per sheet address.
std::uint64_t AddressKey(std::int64_t row, std::int64_t column) {
    return (static_cast<std::uint64_t>(row) << 32) | static_cast<std::uint32_t>(column);
}

// The variable lines ("name=value") sorted by name as the session keeps its
// variables, lines of one name in their order, so that each is added after
// those before it instead of moving the session's sorted list once per line.
clsCStrings InVariableOrder(const clsCStrings& lines) {
    struct Line {
        clsString name;
        const clsString* text;
    };
    std::vector<Line> sorted;
    sorted.reserve(static_cast<std::size_t>(lines.Count()));
    for (int i = 0; i < lines.Count(); ++i)
        if (const clsString* line = lines.Get(i)) {
            const int equal = line->Find('=');
            sorted.push_back({equal < 0 ? *line : quilbase::SubString(*line, 0, equal), line});
        }
    std::stable_sort(sorted.begin(), sorted.end(), [](const Line& a, const Line& b) {
        return quilbase::CompareKeys<clsString>(a.name, b.name) < 0;
    });
    clsCStrings out;
    for (const Line& line : sorted)
        out.AddValue(*line.text, 1);
    return out;
}

// The name without its namespace prefix: "xbrli:context" gives "context".
clsString LocalName(const clsString& name) {
    const int colon = name.Find(':');
    return colon < 0 ? name : quilbase::SubString(name, colon + 1);
}

bool HasLocalName(const clsXML& node, const char* local) {
    return LocalName(node.Name()).Compare(local, false) == 0;
}

// The text of the child named second of the child named first (local
// names); empty when either is absent.
clsString LocalPathText(const clsXML& node, const char* first, const char* second) {
    for (int i = 0; i < node.ChildCount(); ++i) {
        const clsXML* child = node.ChildAt(i);
        if (!child || !HasLocalName(*child, first)) continue;
        for (int j = 0; j < child->ChildCount(); ++j)
            if (const clsXML* leaf = child->ChildAt(j); leaf && HasLocalName(*leaf, second))
                return leaf->Text();
        return clsString();
    }
    return clsString();
}

// Calls visit for node and every node below it, in document order, each
// before its children.
template <class Visit> void Walk(const clsXML& node, Visit&& visit) {
    visit(node);
    for (int i = 0; i < node.ChildCount(); ++i)
        if (const clsXML* child = node.ChildAt(i)) Walk(*child, visit);
}

// The label of a fact: its local name, a blank before every capital but the
// first.
clsString FactLabel(const clsString& name) {
    const clsString local = LocalName(name);
    clsString label;
    for (int i = 0; i < local.Length(); ++i) {
        const char c = local[i];
        if (c >= 'A' && c <= 'Z' && i > 0) label += ' ';
        label += c;
    }
    return label;
}

// One piece of a fact line: a TAB inside would move the later pieces to
// other columns.
clsString Piece(const clsString& text) {
    return text.ReplaceChar('\t', ' ');
}

} // namespace

bool clsArchivio::MergeSheetFromCSV(int idSheet, int firstRow, int firstColumn,
                                    const clsCStrings& lines, char separator, char quote) {
    if (!current_ || firstRow <= 0 || firstColumn <= 0 || idSheet < 0) return true;
    const clsQueryHandle query(*this,
                               clsString("select * from ZSYST_CELLS where idSheet=") + idSheet +
                                   " and Row>=" + firstRow + " and Column>=" + firstColumn +
                                   " order by Row,Column",
                               0);
    const int handle = query.Get();
    if (handle < 0) return true;
    const int sheetCol = SqlGetFieldColumn(handle, "idSheet");
    const int rowCol = SqlGetFieldColumn(handle, "Row");
    const int columnCol = SqlGetFieldColumn(handle, "Column");
    const int formulaCol = SqlGetFieldColumn(handle, "Formula");
    const int valueCol = SqlGetFieldColumn(handle, "Value");
    // Each address's first record, found once (invariant 5).
    std::unordered_map<std::uint64_t, int> records;
    if (const clsRowSet* rowSet = Handle(handle)) {
        records.reserve(static_cast<std::size_t>(rowSet->GetRowCount()));
        for (int r = 0; r < rowSet->GetRowCount(); ++r) {
            const clsRow* record = rowSet->GetRow(r);
            if (!record || record->GetInt(sheetCol, -1) != idSheet) continue;
            records.emplace(AddressKey(record->GetInt(rowCol, -1), record->GetInt(columnCol, -1)),
                            r);
        }
    }

    for (int i = 0; i < lines.Count(); ++i) {
        const std::int64_t row = std::int64_t(firstRow) + i;
        if (row > kSheetMaxRow) break;
        const clsString* line = lines.Get(i);
        if (!line) continue;
        clsStrings pieces;
        pieces.Split(*line, separator);
        for (int j = 0; j < pieces.Count(); ++j) {
            const std::int64_t column = std::int64_t(firstColumn) + j;
            if (column > kSheetMaxColumn) break;
            // The piece is the list's own, taken rather than copied.
            clsString* const held = pieces.GetValue(j);
            clsString piece = held ? std::move(*held) : clsString();
            piece.Unquote(true, quote);
            const auto found = records.find(AddressKey(row, column));
            if (found != records.end()) {
                SqlSetCurrentRow(handle, found->second);
            } else {
                const int made = SheetNewRow(handle);
                if (made < 0) continue;
                records.emplace(AddressKey(row, column), made);
                SqlSetIntFieldByColumn(handle, sheetCol, idSheet);
                SqlSetIntFieldByColumn(handle, rowCol, static_cast<int>(row));
                SqlSetIntFieldByColumn(handle, columnCol, static_cast<int>(column));
            }
            const bool formula = piece.Length() > 0 && piece[0] == '=';
            const clsString& none = quilbase::EmptyString();
            SqlSetTextFieldByColumn(handle, formulaCol, formula ? piece : none);
            SqlSetTextFieldByColumn(handle, valueCol, formula ? none : piece);
        }
    }
    return true;
}

const clsXML* clsArchivio::ReadSheetXML(const clsString& xml, clsXML& document,
                                        clsString& refusal) {
    const int read = document.Parse(xml);
    if (read < 0) {
        refusal = clsString("Il documento XML \xE8 interrotto o danneggiato alla riga ") +
                  quilbase::XmlFailureLine(xml, read) + ".";
        return nullptr;
    }
    for (int i = 0; i < document.ChildCount(); ++i)
        if (const clsXML* child = document.ChildAt(i);
            child && child->Type() != quilbase::xmlInstruction &&
            child->Type() != quilbase::xmlComment && child->Type() != quilbase::xmlCData)
            return child;
    // Nothing but a declaration, comments or blanks: the line where it ends.
    refusal = clsString("Il documento XML finisce alla riga ") +
              quilbase::XmlFailureLine(xml, -(xml.Length() + 1)) + " senza alcun elemento.";
    return nullptr;
}

bool clsArchivio::ReadXbrlInstance(const clsString& xml, XbrlInstance& instance,
                                   clsString& refusal) {
    instance = XbrlInstance();
    clsXML document;
    const clsXML* root = ReadSheetXML(xml, document, refusal);
    if (!root) return false;
    if (!HasLocalName(*root, "xbrl")) {
        refusal = "Il documento non \xE8 un'istanza XBRL: il suo elemento \xE8 " + root->Name() +
                  ", non xbrl.";
        return false;
    }

    // Contexts in the order of their dates: instants named i_1, i_2...,
    // the others d_1, d_2..., each a variable holding the context's id.
    // Names are matched by their local part, whatever the prefix.
    struct Context {
        clsString key;
        clsString id;
        bool instant;
    };
    std::vector<Context> contexts;
    // Elements that carry a context are the facts, in document order.
    std::vector<const clsXML*> facts;
    Walk(*root, [&](const clsXML& node) {
        if (HasLocalName(node, "context")) {
            const clsString instant = LocalPathText(node, "period", "instant");
            contexts.push_back({"|" + instant + "|" + LocalPathText(node, "period", "startDate"),
                                node.Attribute("id"), !instant.IsEmpty()});
        } else if (node.Attributes().Get("contextRef")) {
            facts.push_back(&node);
        }
    });
    std::stable_sort(contexts.begin(), contexts.end(), [](const Context& a, const Context& b) {
        return a.key.Compare(b.key, false) < 0;
    });
    // The variable of each context id; a repeated id takes the last.
    std::unordered_map<std::string, clsString> names;
    int instants = 0, durations = 0;
    for (const Context& context : contexts) {
        const clsString name =
            context.instant ? clsString("i_") + ++instants : clsString("d_") + ++durations;
        instance.variables.emplace_back(name, context.id);
        names[context.id.ToStd()] = name;
    }
    for (const clsXML* fact : facts) {
        const clsString context = fact->Attribute("contextRef");
        const auto named = names.find(context.ToStd());
        instance.lines.AddValue(
            Piece(context) + "\t" + Piece(FactLabel(fact->Name())) + "\t" + Piece(fact->Text()) +
                "\t" + Piece(fact->Attribute("unitRef")) + "\t" +
                (named == names.end() ? clsString() : Piece(named->second)) + "\t",
            1);
    }
    return true;
}

bool clsArchivio::SheetImportXML(const clsString& xml, clsString* refusal) {
    clsUser* user = current_;
    if (!user) return false;
    clsXML document;
    clsString why;
    if (!ReadSheetXML(xml, document, why)) {
        if (refusal) *refusal = why;
        return false;
    }
    clsCStrings attributes;
    attributes.AddValue(clsString("contextRef"), 1);
    clsCStrings lines;
    document.ExportLines(clsString(), attributes, lines);
    user->AddVariables(InVariableOrder(lines));

    const clsQueryHandle query(
        *this, "select * from ZSYST_CELLS where Reference>' ' order by Row,Column", 0);
    const int handle = query.Get();
    for (SqlFirst(handle); !SqlEof(handle); SqlNext(handle))
        SqlSetTextFieldByName(handle, "Value",
                              Compute(SqlGetTextFieldByName(handle, "Reference"), false, false));
    return true;
}

} // namespace zorvan
