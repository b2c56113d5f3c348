// Righe: the kinds of row a page of the main window is declared in. Each
// page has a table of its own (app/righe/<page>.h): its sheet and heading,
// the sheets of its data pane, its data sets, grids, the rows of its pane
// (fields bound to the schema's columns, buttons, notes), the lists its
// choices show, its radio groups' items, its tool tips. The window builds
// the page's components from it, the page's controller finds them by the
// names it gives, and the tests read the same rows.
//
// Invariants:
//   1. Every name is a component's name (FindComponent finds it); every
//      column is the schema's, checked while compiling (COLONNA).
//   2. A page's rows come in the order the window builds them; a data set's
//      master comes before it, on its page or a page before.
//   3. A row bound to a column takes its label and its choice from the
//      column's rules (schema/Colonne.def): a choice (fkCombo) has one, and
//      only a choice has one (checked while compiling, Pagine.h).
#pragma once

#include "QuilBase/Clsstring.h"
#include "schema/Regole.h"
#include "schema/Tabelle.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>

namespace mainnimbra {

// The kinds of a pane's row.
namespace tipi {
enum FieldKind {
    fkEdit,
    fkMemo,
    fkCheck,
    fkRadio,
    fkDate,
    fkCombo,
    fkButton,
    fkBeside,
    fkNote,
    fkHidden
};
} // namespace tipi
using namespace tipi;

// What a pane sheet's tab pictures: a record's fields, a list (a grid of
// details), the print's preview.
enum class Contenuto { Scheda, Elenco, Anteprima };

// A sheet of a page's data pane, in tab order.
struct PaneSheetRow {
    const char* sheet;
    const char* caption;
    Contenuto contenuto = Contenuto::Scheda;
};

// A few columns of one table, as a field list names them ("a,b"), or a list
// written out where the archive engine's own table has them.
struct Colonne {
    std::array<tabelle::Colonna, 4> colonne{};
    std::size_t quante = 0;
    const char* scritte = nullptr;

    std::span<const tabelle::Colonna> Dichiarate() const {
        return std::span(colonne).first(quante);
    }
    quilbase::clsString Testo() const {
        return scritte ? quilbase::clsString(scritte) : tabelle::Campi(Dichiarate());
    }
};

template <class... C> constexpr Colonne Di(C... colonne) {
    static_assert(sizeof...(C) <= 4);
    return {{colonne...}, sizeof...(C), nullptr};
}
constexpr Colonne Scritte(const char* scritte) {
    return {{}, 0, scritte};
}

// The query of a data set: every row of a schema's table, in the order of
// some of its columns, or a query written out.
struct Query {
    std::optional<tabelle::Tabella> tabella;
    Colonne ordine;
    const char* sql = nullptr;

    quilbase::clsString Testo() const {
        if (sql) return sql;
        quilbase::clsString testo = tabelle::SelezionaTutto(*tabella);
        if (ordine.quante) testo += tabelle::OrdinatoPer(ordine.Dichiarate());
        return testo;
    }
};

constexpr Query Tutto(tabelle::Tabella t, Colonne ordine = {}) {
    return {t, ordine, nullptr};
}
constexpr Query Sql(const char* sql) {
    return {std::nullopt, {}, sql};
}

// A data set: the sheet it sits on, the schema's table whose rows it writes
// and whose columns' rules (schema/Colonne.def) it keeps (none: a view a
// choice lists, which writes nothing, or a table of the print templates),
// its query, its master ("" none) and the fields that follow it, the data
// source that shows it.
struct DataSetRow {
    const char* dataSet;
    const char* sheet;
    std::optional<tabelle::Tabella> tabella;
    Query query;
    const char* master;
    const char* masterFields;
    const char* source;
};

// A grid: its sheet, data source, hidden columns, the field a row dragged to
// another place rewrites ("" none); the height it takes at the bottom of its
// place under a grid that fills the rest (0: it fills its place); whether Tab
// goes to the next cell of the row (a row typed along, as the instalments).
struct GridRow {
    const char* name;
    const char* sheet;
    const char* source;
    Colonne hidden;
    const char* rowMoving;
    int heightAtBottom = 0;
    bool tabAlongRow = false;
};

// A row of a data pane, top to bottom: a control bound to a column of the
// schema, labelled as the column's rules say (a check box's caption, a
// radio group's title, the label left of the others), or a control of no
// column: Button (a row of its own; with an action, it runs it and takes
// its caption and hint), Beside (a small button right of the control
// above), Note (a label alone).
struct FieldRow {
    const char* sheet;
    const char* name;
    FieldKind kind;
    const char* source; // "none" for none
    // The column's name; a button's action ("" none).
    const char* field;
    // The column's label ("" for a hidden memo); a button's or note's caption.
    const char* label;
    // A choice's table and shown column.
    std::optional<tabelle::Scelta> scelta;
};

// A control bound to a column: Edit, Memo, Check, Radio, Date, Combo (its
// choice too from the column's rules), Hidden (a memo of no height).
constexpr FieldRow Bound(const char* sheet, const char* name, FieldKind kind, const char* source,
                         tabelle::Colonna colonna) {
    const tabelle::Regola regola = tabelle::RegolaDi(colonna);
    return {sheet,        name,         kind,
            source,       colonna.nome, kind == fkHidden ? "" : regola.etichetta,
            regola.scelta};
}
// A control of no column: Button, Beside, Note.
constexpr FieldRow Control(const char* sheet, const char* name, FieldKind kind, const char* action,
                           const char* caption) {
    return {sheet, name, kind, "none", action, caption, std::nullopt};
}

// A choice and the data source of the view it lists; what it shows and the
// key it stores come from its column's rules.
struct ViewRow {
    const char* control;
    const char* view;
};

// A radio group's items in value order, '|' apart.
struct ItemsRow {
    const char* control;
    const char* (*items)();
};

// A control's tool tip.
struct HintRow {
    const char* control;
    const char* hint;
};

// A strip over a pane sheet's grid with a button of captions.
struct PaneBarRow {
    const char* sheet;
    const char* bar;
    const char* button;
    const char* caption;
};

// A main page: its sheet and caption, the heading over its grids, its data
// pane, the data set the record bar moves on it, and its rows.
struct PageRow {
    const char* sheet;
    const char* caption;
    const char* label;
    const char* labelCaption;
    const char* pane;
    const char* dataSet;
    std::span<const PaneSheetRow> paneSheets = {};
    std::span<const DataSetRow> dataSets = {};
    std::span<const GridRow> grids = {};
    std::span<const FieldRow> fields = {};
    std::span<const ViewRow> views = {};
    std::span<const ItemsRow> items = {};
    std::span<const HintRow> hints = {};
    std::span<const PaneBarRow> bars = {};
};

} // namespace mainnimbra
