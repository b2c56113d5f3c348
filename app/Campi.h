// Campi: the rows of the main window's data panes (Mainnimbra.def,
// NIMBRA_FIELD and NIMBRA_CONTROL) as one table, for the code that builds
// the panes and the code that finds a field in them (the focus, the label a
// warning names).
//
// Invariants:
//   1. kFields holds the rows in the order of the file: top to bottom within
//      each pane sheet.
//   2. A row bound to a column takes its label and its choice from the
//      column's rules (schema/Colonne.def); a choice (fkCombo) has one, and
//      only a choice has one (checked while compiling).
#pragma once

#include "schema/Regole.h"
#include "schema/Tabelle.h"

#include <optional>

namespace mainnimbra {

// The kinds of a pane's row, by the names the file's rows give them.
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

// A row of NIMBRA_FIELD or NIMBRA_CONTROL.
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

constexpr FieldRow Bound(const char* sheet, const char* name, FieldKind kind, const char* source,
                         tabelle::Colonna colonna) {
    const tabelle::Regola regola = tabelle::RegolaDi(colonna);
    return {sheet, name, kind, source, colonna.nome, kind == fkHidden ? "" : regola.etichetta,
            regola.scelta};
}

inline constexpr FieldRow kFields[] = {
#define NIMBRA_FIELD(sheet, name, kind, source, table, column)                                     \
    Bound(#sheet, #name, fk##kind, #source, COLONNA(table, column)),
#define NIMBRA_CONTROL(sheet, name, kind, action, caption)                                         \
    {#sheet, #name, fk##kind, "none", action, caption, std::nullopt},
#include "app/Mainnimbra.def"
#undef NIMBRA_CONTROL
#undef NIMBRA_FIELD
};

// A choice lists a table's rows by a column its rules name.
static_assert(
    [] {
        for (const FieldRow& row : kFields)
            if ((row.kind == fkCombo) != row.scelta.has_value()) return false;
        return true;
    }(),
    "every choice of the panes has its column's rule of a choice, and only a choice has one");

} // namespace mainnimbra
