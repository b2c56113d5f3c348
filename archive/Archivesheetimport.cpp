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
//      order it keeps them, with their room made first, so each lands after
//      the ones before it and none moves; their lines lie in one text
//      (ValueLines), not in a string apiece.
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
#include "table/Rowsetslots.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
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

// The name of a variable line, what the session sorts it by: the bytes
// before its first "=" (looked for up to a NUL, as clsString::Find looks),
// the whole line without one.
std::string_view LineName(std::string_view line) {
    const std::size_t equal = line.substr(0, line.find('\0')).find('=');
    return equal == std::string_view::npos ? line : line.substr(0, equal);
}

const clsString& ContextRef() {
    static const clsString name("contextRef");
    return name;
}

// Room for a line of length bytes at the end of the last chunk of values,
// or in a new one: a chunk is never grown, so lines never move. Chunks
// double from 4 KiB up to 1 MiB, a line longer than that having one of its
// own.
std::string& ChunkFor(clsArchivio::ValueLines& values, std::size_t length) {
    constexpr std::size_t kFirst = std::size_t{4} << 10, kLargest = std::size_t{1} << 20;
    std::vector<std::string>& chunks = values.chunks;
    if (!chunks.empty() && chunks.back().capacity() - chunks.back().size() >= length)
        return chunks.back();
    const std::size_t grown =
        chunks.empty() ? kFirst : std::min(kLargest, 2 * chunks.back().capacity());
    chunks.emplace_back().reserve(std::max(grown, length));
    return chunks.back();
}

// Appends the line whose pieces are given, one after the other.
void AddLine(clsArchivio::ValueLines& values, std::initializer_list<std::string_view> pieces) {
    std::size_t length = 0;
    for (const std::string_view piece : pieces)
        length += piece.size();
    std::string& chunk = ChunkFor(values, length);
    const std::size_t at = chunk.size();
    for (const std::string_view piece : pieces)
        chunk.append(piece);
    values.lines.push_back(
        {static_cast<std::uint32_t>(values.chunks.size() - 1), static_cast<std::uint32_t>(at),
         static_cast<std::uint32_t>(length),
         static_cast<std::uint32_t>(LineName(std::string_view(chunk).substr(at)).size())});
}

// Appends the line a text element gives the session, "name:contextRef=text",
// as clsXML::ExportLines makes it; context is the element's contextRef (null:
// none).
void AddValueLine(clsArchivio::ValueLines& values, std::string_view name, const clsString* context,
                  std::string_view text) {
    AddLine(values, {name, ":", context ? context->View() : std::string_view(), "=", text});
}

// Puts the lines in the order the session keeps its variables, sorted by
// name, lines of one name in their order, so that each is added after those
// before it instead of moving the session's sorted list once per line.
void InVariableOrder(clsArchivio::ValueLines& values) {
    using Line = clsArchivio::ValueLines::Line;
    if (values.lines.empty()) return;
    const auto name = [&values](const Line& line) {
        return std::string_view(values.chunks[line.chunk].data() + line.at, line.nameLength);
    };
    // The bytes all names begin with order none of them: each is first
    // ordered by the eight after them as CompareKeyBytes orders them
    // (folded, big end first, a name that ends there padded with 0), and
    // only names equal so far are compared whole.
    const std::string_view first = name(values.lines.front());
    std::size_t common = first.size();
    for (const Line& line : values.lines) {
        const std::string_view other = name(line);
        common = static_cast<std::size_t>(
            std::mismatch(first.begin(),
                          first.begin() +
                              static_cast<std::ptrdiff_t>(std::min(common, other.size())),
                          other.begin())
                .first -
            first.begin());
    }
    struct Keyed {
        std::uint64_t key;
        Line line;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(values.lines.size());
    for (const Line& line : values.lines) {
        const std::string_view rest = name(line).substr(common);
        std::uint64_t key = 0;
        for (std::size_t i = 0; i < 8; ++i)
            key = key << 8 |
                  (i < rest.size() ? quilbase::FoldUpper(static_cast<unsigned char>(rest[i])) : 0);
        keyed.push_back({key, line});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [&name](const Keyed& a, const Keyed& b) {
        if (a.key != b.key) return a.key < b.key;
        return quilbase::CompareKeyBytes(name(a.line), name(b.line)) < 0;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        values.lines[i] = keyed[i].line;
}

// What an XML document gives the session: one line "name:contextRef=text"
// per text element, in the order the session keeps its variables.
clsArchivio::ValueLines DocumentValues(const clsXML& document) {
    clsCStrings attributes;
    attributes.AddValue(clsString("contextRef"), 1);
    clsCStrings lines;
    document.ExportLines(clsString(), attributes, lines);
    clsArchivio::ValueLines values;
    for (int i = 0; i < lines.Count(); ++i)
        if (const clsString* line = lines.Get(i)) AddLine(values, {line->View()});
    InVariableOrder(values);
    return values;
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

// Visits each piece of a merge's lines that lands in the grid, in order,
// with its row and column (line i in row firstRow + i, piece j in column
// firstColumn + j): the pieces between separators, read in place; a
// separator at the end opens no empty piece after it, the empty line has
// none. A row beyond kSheetMaxRow ends the lines, a column beyond
// kSheetMaxColumn its line.
template <class Visit>
void ForEachPiece(const clsCStrings& lines, int firstRow, int firstColumn, char separator,
                  Visit&& visit) {
    for (int i = 0; i < lines.Count(); ++i) {
        const std::int64_t row = std::int64_t(firstRow) + i;
        if (row > clsArchivio::kSheetMaxRow) return;
        const clsString* line = lines.Get(i);
        if (!line) continue;
        const std::string_view text = line->View();
        std::size_t start = 0;
        for (int j = 0; start < text.size(); ++j) {
            const std::int64_t column = std::int64_t(firstColumn) + j;
            if (column > clsArchivio::kSheetMaxColumn) break;
            std::size_t end = text.find(separator, start);
            if (end == std::string_view::npos) end = text.size();
            visit(row, column, text.substr(start, end - start));
            start = end + 1;
        }
    }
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

    // Room for every record the merge makes, at once: the table's slots
    // would grow by a quarter at a time, copying them each time, and the
    // cell heap map its slabs one by one. Without it the merge only runs
    // slower.
    if (table) {
        std::int64_t made = 0;
        ForEachPiece(lines, firstRow, firstColumn, separator,
                     [&](std::int64_t row, std::int64_t column, std::string_view) {
                         made += records.find(AddressKey(row, column)) == records.end();
                     });
        if (made <= INT_MAX) clsRowSetSlots::ReserveRows(*table, static_cast<int>(made));
    }

    bool written = true;
    ForEachPiece(
        lines, firstRow, firstColumn, separator,
        [&](std::int64_t row, std::int64_t column, std::string_view text) {
            clsString piece(text);
            piece.Unquote(true, quote);
            const bool formula = piece.Length() > 0 && piece[0] == '=';
            const clsString& none = quilbase::EmptyString();
            const auto found = records.find(AddressKey(row, column));
            if (found == records.end() && table) {
                clsRowData* const made = table->NewRowData();
                if (!made) {
                    written = false;
                    return;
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
                return;
            }
            if (found != records.end()) {
                SqlSetCurrentRow(handle, found->second);
            } else {
                if (SheetNewRow(handle) < 0) {
                    written = false;
                    return;
                }
                SqlSetIntFieldByColumn(handle, sheetCol, idSheet);
                SqlSetIntFieldByColumn(handle, rowCol, static_cast<int>(row));
                SqlSetIntFieldByColumn(handle, columnCol, static_cast<int>(column));
            }
            SqlSetTextFieldByColumn(handle, formulaCol, formula ? piece : none);
            SqlSetTextFieldByColumn(handle, valueCol, formula ? none : piece);
        });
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
    clsArchivio::ValueLines& values = instance.values;
    const clsString& contextRef = ContextRef();
    const clsString id("id");
    nodes.Walk([&](Node node, Node top) {
        clsString context;
        const bool hasContext = nodes.Attribute(node, contextRef, context);
        if (nodes.Type(node) == quilbase::xmlText)
            AddValueLine(values, nodes.Name(node), hasContext ? &context : nullptr,
                         nodes.Text(node));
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
    // The variable of each context id, by the id's bytes; a repeated id
    // takes the last.
    struct Named {
        std::string_view id;
        const clsString* variable;
    };
    std::vector<Named> names;
    names.reserve(contexts.size());
    int instants = 0, durations = 0;
    instance.variables.reserve(contexts.size());
    for (const Context& context : contexts) {
        clsString name =
            context.instant ? clsString("i_") + ++instants : clsString("d_") + ++durations;
        instance.variables.emplace_back(std::move(name), context.id);
    }
    for (const auto& [variable, contextId] : instance.variables)
        names.push_back({contextId.View(), &variable});
    // Sorted by id, those of one id in their order: the last of an id's
    // run is the one that counts.
    const auto byId = [](const Named& a, const Named& b) { return a.id < b.id; };
    std::stable_sort(names.begin(), names.end(), byId);
    const auto variableOf = [&](const clsString& context) -> const clsString& {
        const auto after =
            std::upper_bound(names.begin(), names.end(), Named{context.View(), nullptr}, byId);
        if (after == names.begin() || (after - 1)->id != context.View())
            return quilbase::EmptyString();
        return *(after - 1)->variable;
    };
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
        const clsString& variable = variableOf(context);
        clsString line;
        // The exact size, and two bytes over (an append fills a buffer only
        // to three bytes short of its capacity): the label is its local
        // name and a blank before each capital but the first. A line too
        // long for a text is left to the appends, which refuse it.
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
    InVariableOrder(values);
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

bool clsArchivio::SheetImportValues(const ValueLines& values) {
    clsUser* user = current_;
    if (!user) return false;
    user->ReserveVariables(values.lines.size());
    for (const ValueLines::Line& line : values.lines)
        user->AddVariableLine(values.View(line));

    const clsQueryHandle query(
        *this, "select * from ZSYST_CELLS where Reference>' ' order by Row,Column", QueryRows::All);
    const int handle = query.Get();
    for (SqlFirst(handle); !SqlEof(handle); SqlNext(handle))
        SqlSetTextFieldByName(handle, "Value",
                              Compute(SqlGetTextFieldByName(handle, "Reference"), false, false));
    return true;
}

} // namespace zorvan
