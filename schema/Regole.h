// Regole: what a person meets of each column of the schema, as
// schema/Colonne.def declares it beside the schema: the label the form shows
// and messages name it by, whether every row holds a value, the numbers it
// keeps, the table it chooses a key of, a bank coordinate's check. The
// window reads them for its panes' labels and lookups and gives them to the
// data sets that write the table, whose one judgement of a field's text
// every path that writes it asks.
//
// Invariants:
//   1. A rule's column is one the schema declares (COLONNA, while
//      compiling), and no column has two rows: a column renamed or dropped
//      in the schema stops the build here too.
//   2. A chosen key is the key of the table its shown column belongs to: a
//      table's key is its first field (checked while compiling); a choice's
//      stesso is a column of that table too, and the schema declares the
//      column a reference to that table (checked while compiling).
//   3. Regola(c) is the row of c; a column with no row has none of the
//      rules and no label ("", the engine then names it by itself).
#pragma once

#include "schema/Tabelle.h"

#include <cstddef>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>

namespace tabelle {

inline constexpr double kNessunLimite = std::numeric_limits<double>::infinity();

// Every row holds a value: what a person reads when it is left empty (""
// for the engine's own words) and when a new row left without it goes.
struct Obbligo {
    const char* seVuoto;
    const char* seLasciata;
};

// The numbers the column keeps, both ends included.
struct Intervallo {
    double minimo;
    double massimo;
    bool soloInteri = false;
};

constexpr Intervallo Intero(double minimo, double massimo) {
    return {minimo, massimo, true};
}

// A key of the table of the shown column, which names it to a person;
// with stesso, only of its rows whose column stesso holds what the written
// row's own field of that name holds (a reading of the bill's condominium).
struct Scelta {
    Colonna mostrata;
    bool vuotaAmmessa = false;
    std::optional<Colonna> stesso = std::nullopt;

    // The key it stores: the first field of the shown column's table.
    constexpr Colonna Chiave() const {
        return {mostrata.tabella, Di(mostrata.tabella).chiave.data(), 0};
    }
};

constexpr Scelta SceltaOVuota(Colonna mostrata) {
    return {mostrata, true, std::nullopt};
}

constexpr Scelta SceltaDelloStesso(Colonna mostrata, Colonna stesso) {
    return {mostrata, false, stesso};
}

// A bank coordinate a bank takes, or none.
struct Iban {};

struct Regola {
    Colonna colonna;
    // "" none: shown with no label, or only in a grid, which titles it.
    const char* etichetta = "";
    std::optional<Obbligo> obbligo;
    std::optional<Intervallo> intervallo;
    std::optional<Scelta> scelta;
    bool iban = false;
};

// A column's row with no rule.
constexpr Regola SenzaRegole(Colonna c, const char* etichetta = "") {
    return {c, etichetta, std::nullopt, std::nullopt, std::nullopt, false};
}

namespace dettaglio {

constexpr void Metti(Regola& r, Obbligo o) {
    r.obbligo = o;
}
constexpr void Metti(Regola& r, Intervallo i) {
    r.intervallo = i;
}
constexpr void Metti(Regola& r, Scelta s) {
    r.scelta = s;
}
constexpr void Metti(Regola& r, Iban) {
    r.iban = true;
}

template <class... Parti> consteval Regola Colonna_(Colonna c, const char* etichetta, Parti... parti) {
    Regola r = SenzaRegole(c, etichetta);
    (Metti(r, parti), ...);
    return r;
}

} // namespace dettaglio

inline constexpr Regola kRegole[] = {
#define NIMBRA_COLUMN(tabella, campo, etichetta, ...)                                              \
    dettaglio::Colonna_(COLONNA(tabella, campo), etichetta __VA_OPT__(, ) __VA_ARGS__),
#include "schema/Colonne.def"
#undef NIMBRA_COLUMN
};

constexpr bool StessaColonna(Colonna a, Colonna b) {
    return a.tabella == b.tabella && a.posto == b.posto;
}

static_assert(
    [] {
        for (std::size_t i = 0; i < std::size(kRegole); ++i)
            for (std::size_t j = i + 1; j < std::size(kRegole); ++j)
                if (StessaColonna(kRegole[i].colonna, kRegole[j].colonna)) return false;
        return true;
    }(),
    "no column has two rows of rules");
static_assert(
    [] {
        for (const Regola& r : kRegole)
            if (r.scelta && r.scelta->stesso &&
                r.scelta->stesso->tabella != r.scelta->mostrata.tabella)
                return false;
        return true;
    }(),
    "a choice's rows are kept by a column of its own table");
static_assert(
    [] {
        for (const Regola& r : kRegole) {
            if (!r.scelta) continue;
            bool riferisce = false;
            for (const Riferimento& rif : kRiferimenti)
                riferisce = riferisce || (rif.tabella == r.colonna.tabella &&
                                          rif.posto == r.colonna.posto &&
                                          rif.riferita == r.scelta->mostrata.tabella);
            if (!riferisce) return false;
        }
        return true;
    }(),
    "a choice's column refers in the schema to the table it chooses from");

// The rules of column c (an empty row when it has none).
constexpr Regola RegolaDi(Colonna c) {
    for (const Regola& r : kRegole)
        if (StessaColonna(r.colonna, c)) return r;
    return SenzaRegole(c);
}

// The rules of the field named campo of table t (an empty row when it has
// none, or when t has no such field).
constexpr Regola RegolaDi(Tabella t, std::string_view campo) {
    const int posto = Posto(t, campo);
    if (posto < 0) return SenzaRegole({t, "", 0});
    return RegolaDi(Colonna{t, "", static_cast<std::size_t>(posto)});
}

// Its label: "" none.
constexpr const char* Etichetta(Colonna c) {
    return RegolaDi(c).etichetta;
}

// Whether a row of table t is confirmed only with a value in some column.
constexpr bool HaObblighi(Tabella t) {
    for (const Regola& r : kRegole)
        if (r.colonna.tabella == t && r.obbligo) return true;
    return false;
}

} // namespace tabelle
