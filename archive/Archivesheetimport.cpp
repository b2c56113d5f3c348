// Archivesheetimport: outside data into the sheets of clsArchivio.
//
// Separated text lands in the cells of one sheet, line i in row first + i and
// field j in column first + j; a field beginning with "=" is a formula. An
// XML document (an XBRL instance) becomes variables of the session, one per
// text element, named element + ":" + its contextRef; then every cell that
// carries a Reference formula receives that formula's result as its value.
// ReadXbrlInstance reads an instance's contexts and facts for the sheet
// control's import, and from the same reading the variables SheetImportXML
// would define, which SheetImportValues then hands to the session: the
// control reads the text once.
//
// Invariants:
//   1. A merge only adds and updates cell records, never removes one; an
//      address already present is updated in place, so it stays unique.
//   2. Both Formula and Value of every reached cell are written: a formula
//      empties the value, a plain field empties the formula.
//   3. Rows and columns beyond kSheetMaxRow and kSheetMaxColumn are not
//      written. A merge answers false when a cell within the grid could not
//      be written (no session, the sheet's records not read, a record not
//      made): an import never says done having written nothing.
//   4. An XML document is read whole before anything changes: a text cut
//      short, damaged or without an element defines no variable and
//      recomputes no cell.
//   5. A merge finds each address's record through an index of the query's
//      records made once per merge, so its time grows with the records and
//      the fields, never with their product. The record found is the first
//      of its address, as a search from the query's first row finds it.
//      Likewise a document's variables are handed to the session in the
//      order it keeps them, so each lands after the ones before it.
#include "QuilBase/Baseutils.h"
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
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zorvan {

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsString;
using quilbase::clsXML;

namespace {

// One key per sheet address.
std::uint64_t AddressKey(std::int64_t row, std::int64_t column) {
    return (static_cast<std::uint64_t>(row) << 32) | static_cast<std::uint32_t>(column);
}

// Puts the variable lines ("name=value") in the order the session keeps its
// variables, sorted by name, lines of one name in their order, so that each
// is added after those before it instead of moving the session's sorted list
// once per line. The lines keep their buffers; empty slots go.
void InVariableOrder(clsCStrings& lines) {
    // Each name a view of its line, which stays where it is.
    struct Line {
        std::string_view name;
        clsString* text;
    };
    std::vector<Line> sorted;
    sorted.reserve(static_cast<std::size_t>(lines.Count()));
    for (int i = 0; i < lines.Count(); ++i)
        if (clsString* line = lines.Get(i)) {
            const int equal = line->Find('=');
            const std::string_view whole = line->View();
            sorted.push_back(
                {equal < 0 ? whole : whole.substr(0, static_cast<std::size_t>(equal)), line});
        }
    std::stable_sort(sorted.begin(), sorted.end(), [](const Line& a, const Line& b) {
        return quilbase::CompareKeyBytes(a.name, b.name) < 0;
    });
    // The same items back in their new order, in the slots already there.
    lines.Clear({.deleteItems = false, .keepBuffer = true});
    for (const Line& line : sorted)
        lines.Add(line.text);
}

const clsString& ContextRef() {
    static const clsString name("contextRef");
    return name;
}

// The line a text element gives the session, "name:contextRef=text", as
// clsXML::ExportLines makes it; context is the element's contextRef (null:
// none).
clsString ValueLine(std::string_view name, const clsString* context, std::string_view text) {
    clsString line;
    // Exact, and two bytes over: an append fills the buffer only to three
    // bytes short of its capacity.
    const int size =
        static_cast<int>(name.size() + text.size()) + (context ? context->Length() : 0) + 2;
    line.Reserve(size + 2, {.exact = true});
    line.Append(name.data(), static_cast<int>(name.size()));
    line += ':';
    if (context) line += *context;
    line += '=';
    line.Append(text.data(), static_cast<int>(text.size()));
    return line;
}

// What an XML document gives the session: one line "name:contextRef=text"
// per text element, in the order the session keeps its variables.
clsCStrings DocumentValues(const clsXML& document) {
    clsCStrings attributes;
    attributes.AddValue(clsString("contextRef"), 1);
    clsCStrings lines;
    document.ExportLines(clsString(), attributes, lines);
    InVariableOrder(lines);
    return lines;
}

// The name without its namespace prefix: "xbrli:context" gives "context".
// The prefix ends at the first colon before any NUL byte.
std::string_view LocalName(std::string_view name) {
    const std::size_t colon = name.substr(0, name.find('\0')).find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The local name compared as a text with local, letter case aside.
bool HasLocalName(std::string_view name, const char* local) {
    const std::string_view own = LocalName(name);
    if (own.empty()) return *local == 0;
    return quilbase::CompareTextViews(own, local, false) == 0;
}

// The nodes of a document as the XBRL reading walks them, read as a tree
// (clsXML) or as records (clsXMLNodes, RecordNodes below).
struct TreeNodes {
    using Node = const clsXML*;

    std::string_view Name(Node node) const { return node->Name().View(); }
    std::string_view Text(Node node) const { return node->Text().View(); }
    int Type(Node node) const { return node->Type(); }
    bool Attribute(Node node, const clsString& key, clsString& value) const {
        const int at = node->Attributes().Find(key);
        const clsString* found = at < 0 ? nullptr : node->Attributes().GetValue(at);
        if (found) value = *found;
        return found != nullptr;
    }
    // visit(child) for each child in order, until it answers false.
    template <class Visit> void Children(Node node, Visit&& visit) const {
        for (int i = 0; i < node->ChildCount(); ++i)
            if (const clsXML* child = node->ChildAt(i); child && !visit(child)) return;
    }
    // visit(node, top) for every node below the document, in document order,
    // each before its children; top is the document's child it is under
    // (or is).
    template <class Visit> void Walk(Visit&& visit) const {
        Children(&document, [&](Node top) {
            WalkBelow(top, top, visit);
            return true;
        });
    }
    template <class Visit> void WalkBelow(Node node, Node top, Visit& visit) const {
        visit(node, top);
        Children(node, [&](Node child) {
            WalkBelow(child, top, visit);
            return true;
        });
    }

    const clsXML& document;
};

struct RecordNodes {
    using Node = int;
    static constexpr Node kNone = quilbase::clsXMLNodes::kNone;

    std::string_view Name(Node node) const { return nodes.Name(node); }
    std::string_view Text(Node node) const { return nodes.Text(node); }
    int Type(Node node) const { return nodes.Type(node); }
    bool Attribute(Node node, const clsString& key, clsString& value) const {
        return nodes.Attribute(node, key, value);
    }
    template <class Visit> void Children(Node node, Visit&& visit) const {
        for (Node child = nodes.FirstChild(node); child != kNone; child = nodes.NextSibling(child))
            if (!visit(child)) return;
    }
    // The records are in document order already.
    template <class Visit> void Walk(Visit&& visit) const {
        Node top = kNone;
        for (Node node = 1; node < nodes.Count(); ++node) {
            if (nodes.Parent(node) == 0) top = node;
            visit(node, top);
        }
    }

    const quilbase::clsXMLNodes& nodes;
};

// The document's first element, as ReadSheetXML answers it; kNone when it
// holds nothing but a declaration, comments or blanks.
template <class Nodes>
typename Nodes::Node RootElement(const Nodes& nodes, typename Nodes::Node document) {
    typename Nodes::Node root = Nodes::kNone;
    nodes.Children(document, [&](typename Nodes::Node child) {
        const int type = nodes.Type(child);
        if (type == quilbase::xmlInstruction || type == quilbase::xmlComment ||
            type == quilbase::xmlCData)
            return true;
        root = child;
        return false;
    });
    return root;
}

// The text of the child named second of the child named first (local
// names); empty when either is absent.
template <class Nodes>
clsString LocalPathText(const Nodes& nodes, typename Nodes::Node node, const char* first,
                        const char* second) {
    using Node = typename Nodes::Node;
    clsString text;
    nodes.Children(node, [&](Node child) {
        if (!HasLocalName(nodes.Name(child), first)) return true;
        nodes.Children(child, [&](Node leaf) {
            if (!HasLocalName(nodes.Name(leaf), second)) return true;
            text = clsString(nodes.Text(leaf));
            return false;
        });
        return false;
    });
    return text;
}

// Appends text to line as one piece of a fact line, then the TAB that ends
// it: a TAB inside would move the later pieces to other columns, so it
// becomes a blank.
void AppendPiece(clsString& line, std::string_view text) {
    const int start = line.Length();
    line.Append(text.data(), static_cast<int>(text.size()));
    char* const at = line.Buffer();
    for (int i = start; at && i < line.Length(); ++i)
        if (at[i] == '\t') at[i] = ' ';
    line += '\t';
}

// Appends the label of a fact as AppendPiece does: its local name, a blank
// before every capital but the first.
void AppendLabel(clsString& line, std::string_view name) {
    const std::string_view local = LocalName(name);
    for (std::size_t i = 0; i < local.size(); ++i) {
        const char c = local[i];
        if (c >= 'A' && c <= 'Z' && i > 0) line += ' ';
        line += c == '\t' ? ' ' : c;
    }
    line += '\t';
}

} // namespace

bool clsArchivio::MergeSheetFromCSV(int idSheet, int firstRow, int firstColumn,
                                    const clsCStrings& lines, char separator, char quote) {
    if (firstRow <= 0 || firstColumn <= 0 || idSheet < 0) return true;
    if (!current_) return false;
    const clsQueryHandle query(*this,
                               clsString("select * from ZSYST_CELLS where idSheet=") + idSheet +
                                   " and Row>=" + firstRow + " and Column>=" + firstColumn +
                                   " order by Row,Column",
                               QueryRows::All);
    const int handle = query.Get();
    if (handle < 0) return false;
    const int sheetCol = SqlGetFieldColumn(handle, "idSheet");
    const int rowCol = SqlGetFieldColumn(handle, "Row");
    const int columnCol = SqlGetFieldColumn(handle, "Column");
    const int formulaCol = SqlGetFieldColumn(handle, "Formula");
    const int valueCol = SqlGetFieldColumn(handle, "Value");
    // Each address's first record, found once (invariant 5).
    std::unordered_map<std::uint64_t, int> records;
    clsRowSet* const rowSet = Handle(handle);
    // A record made here is never looked for again (each address comes once
    // in a merge), nor read through the query, which ends with the merge: it
    // is made in the table itself, without a row of the query referring to
    // it. A query that is its own table makes it as before.
    clsRowSet* const table =
        rowSet && rowSet->GetRootTable() != rowSet ? rowSet->GetRootTable() : nullptr;
    if (rowSet) {
        records.reserve(static_cast<std::size_t>(rowSet->GetRowCount()));
        for (int r = 0; r < rowSet->GetRowCount(); ++r) {
            const clsRow* record = rowSet->GetRow(r);
            if (!record || record->GetInt(sheetCol, -1) != idSheet) continue;
            records.emplace(AddressKey(record->GetInt(rowCol, -1), record->GetInt(columnCol, -1)),
                            r);
        }
    }

    bool written = true;
    for (int i = 0; i < lines.Count(); ++i) {
        const std::int64_t row = std::int64_t(firstRow) + i;
        if (row > kSheetMaxRow) break;
        const clsString* line = lines.Get(i);
        if (!line) continue;
        // The pieces between separators, read in place: a separator at the
        // end opens no empty piece after it, the empty line has none.
        const std::string_view text = line->View();
        std::size_t start = 0;
        for (int j = 0; start < text.size(); ++j) {
            const std::int64_t column = std::int64_t(firstColumn) + j;
            if (column > kSheetMaxColumn) break;
            std::size_t end = text.find(separator, start);
            if (end == std::string_view::npos) end = text.size();
            clsString piece(text.substr(start, end - start));
            start = end + 1;
            piece.Unquote(true, quote);
            const bool formula = piece.Length() > 0 && piece[0] == '=';
            const clsString& none = quilbase::EmptyString();
            const auto found = records.find(AddressKey(row, column));
            if (found == records.end() && table) {
                clsRowData* const made = table->NewRowData();
                if (!made) {
                    written = false;
                    continue;
                }
                SetModified();
                made->ClearMarked();
                // Each column as the query's row would have written it.
                const auto setInt = [&](int col, int value) {
                    made->SetInt(rowSet->MapColumn(col), value, rowSet->GetFieldArrayIndex(col));
                };
                const auto setText = [&](int col, const clsString& value) {
                    made->SetString(rowSet->MapColumn(col), value, rowSet->GetFieldArrayIndex(col));
                };
                setInt(sheetCol, idSheet);
                setInt(rowCol, static_cast<int>(row));
                setInt(columnCol, static_cast<int>(column));
                setText(formulaCol, formula ? piece : none);
                setText(valueCol, formula ? none : piece);
                continue;
            }
            if (found != records.end()) {
                SqlSetCurrentRow(handle, found->second);
            } else {
                if (SheetNewRow(handle) < 0) {
                    written = false;
                    continue;
                }
                SqlSetIntFieldByColumn(handle, sheetCol, idSheet);
                SqlSetIntFieldByColumn(handle, rowCol, static_cast<int>(row));
                SqlSetIntFieldByColumn(handle, columnCol, static_cast<int>(column));
            }
            SqlSetTextFieldByColumn(handle, formulaCol, formula ? piece : none);
            SqlSetTextFieldByColumn(handle, valueCol, formula ? none : piece);
        }
    }
    return written;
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

namespace {

// ReadXbrlInstance on a document read whole, whose first element is root.
template <class Nodes>
bool ReadInstance(const Nodes& nodes, typename Nodes::Node root,
                  clsArchivio::XbrlInstance& instance, clsString& refusal) {
    using Node = typename Nodes::Node;
    if (!HasLocalName(nodes.Name(root), "xbrl")) {
        refusal = "Il documento non \xE8 un'istanza XBRL: il suo elemento \xE8 " +
                  clsString(nodes.Name(root)) + ", non xbrl.";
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
    // Elements that carry a context are the facts, in document order; each
    // one's context is read again when its line is made.
    std::vector<Node> facts;
    // One walk of the whole document gives the root's contexts and facts and
    // the session's lines of every text element (DocumentValues' lines).
    clsCStrings& valueLines = instance.values;
    const clsString& contextRef = ContextRef();
    const clsString id("id");
    nodes.Walk([&](Node node, Node top) {
        clsString context;
        const bool hasContext = nodes.Attribute(node, contextRef, context);
        if (nodes.Type(node) == quilbase::xmlText)
            valueLines.Add(new clsString(
                ValueLine(nodes.Name(node), hasContext ? &context : nullptr, nodes.Text(node))));
        if (top != root) return;
        if (HasLocalName(nodes.Name(node), "context")) {
            const clsString instant = LocalPathText(nodes, node, "period", "instant");
            clsString key = "|" + instant + "|" + LocalPathText(nodes, node, "period", "startDate");
            clsString name;
            nodes.Attribute(node, id, name);
            contexts.push_back({std::move(key), std::move(name), !instant.IsEmpty()});
        } else if (hasContext) {
            facts.push_back(node);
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
    // Each line is made in one buffer of its final size and handed over,
    // not copied.
    const clsString unitRef("unitRef");
    instance.lines.SetCapacity(static_cast<int>(facts.size()));
    for (const Node fact : facts) {
        clsString context;
        nodes.Attribute(fact, contextRef, context);
        const std::string_view name = nodes.Name(fact);
        const std::string_view text = nodes.Text(fact);
        clsString unit;
        nodes.Attribute(fact, unitRef, unit);
        const auto named = names.find(context.ToStd());
        const clsString& variable = named == names.end() ? quilbase::EmptyString() : named->second;
        clsString line;
        // The exact size, and two bytes over as ValueLine's: the label is
        // its local name and a blank before each capital but the first. A
        // line too long for a text is left to the appends, which refuse it.
        const std::string_view local = LocalName(name);
        const auto capitals =
            local.empty() ? 0 : std::count_if(local.begin() + 1, local.end(), [](char c) {
                return c >= 'A' && c <= 'Z';
            });
        const std::int64_t size = std::int64_t(context.Length()) + std::int64_t(local.size()) +
                                  capitals + std::int64_t(text.size()) + unit.Length() +
                                  variable.Length() + 5;
        if (size < INT_MAX - 16) line.Reserve(static_cast<int>(size) + 2, {.exact = true});
        AppendPiece(line, context.View());
        AppendLabel(line, name);
        AppendPiece(line, text);
        AppendPiece(line, unit.View());
        AppendPiece(line, variable.View());
        instance.lines.Add(new clsString(std::move(line)));
    }
    // What SheetImportXML would hand the session, from this same reading.
    InVariableOrder(valueLines);
    return true;
}

} // namespace

bool clsArchivio::ReadXbrlInstance(const clsString& xml, XbrlInstance& instance,
                                   clsString& refusal) {
    instance = XbrlInstance();
    // The records take a document without a tree of objects; one they do
    // not take whole (a refusal to word, a directive) is read as a tree.
    {
        quilbase::clsXMLNodes records;
        const RecordNodes nodes{records};
        if (records.Read(xml)) {
            const int root = RootElement(nodes, 0);
            if (root != RecordNodes::kNone) return ReadInstance(nodes, root, instance, refusal);
        }
    }
    clsXML document;
    const clsXML* root = ReadSheetXML(xml, document, refusal);
    return root && ReadInstance(TreeNodes{document}, root, instance, refusal);
}

bool clsArchivio::SheetImportXML(const clsString& xml, clsString* refusal) {
    if (!current_) return false;
    clsXML document;
    clsString why;
    if (!ReadSheetXML(xml, document, why)) {
        if (refusal) *refusal = why;
        return false;
    }
    return SheetImportValues(DocumentValues(document));
}

bool clsArchivio::SheetImportValues(const clsCStrings& values) {
    clsUser* user = current_;
    if (!user) return false;
    user->AddVariables(values);

    const clsQueryHandle query(
        *this, "select * from ZSYST_CELLS where Reference>' ' order by Row,Column", QueryRows::All);
    const int handle = query.Get();
    for (SqlFirst(handle); !SqlEof(handle); SqlNext(handle))
        SqlSetTextFieldByName(handle, "Value",
                              Compute(SqlGetTextFieldByName(handle, "Reference"), false, false));
    return true;
}

} // namespace zorvan
