// Arrivi: the release that brought each table and field of the schema which
// the first archives lacked, and what the rows written before it hold in the
// field. The upgrade (app/Nimbraupgrade.cpp) makes them in this order, so an
// upgraded archive has its fields in the order the releases added them.
//
// Invariants:
//   1. The rows are in release order; a table or field the schema declares
//      and no row names is made after the last release's step, in the
//      schema's order.
//   2. Each row names a table or a field of the schema (COLONNA and Tabella
//      do not build otherwise).
#pragma once

#include "schema/Tabelle.h"

#include <algorithm>

namespace arrivi {

// A table or field of the schema that a release brought: the release, the
// table, the field (none: the table) and, for a field, what the rows written
// before it hold (empty: an empty cell).
struct Arrivo {
    int release;
    tabelle::Tabella tabella;
    // The field's place among the table's; -1 for the table.
    int posto;
    const char* valore;

    constexpr Arrivo(int r, tabelle::Tabella t) : release(r), tabella(t), posto(-1), valore("") {}
    constexpr Arrivo(int r, tabelle::Colonna c, const char* v = "")
        : release(r), tabella(c.tabella), posto(static_cast<int>(c.posto)), valore(v) {}
};

// Items written before 34 are rescaled yearly, before 40 by persons; units
// and details written before 40 count one person.
inline constexpr Arrivo kArrivi[] = {
    {27, tabelle::Tabella::Usi},
    {28, tabelle::Tabella::NuoveTariffe},
    {29, tabelle::Tabella::Rate},
    {32, tabelle::Tabella::Parametri},
    {34, COLONNA(Voci, Riproporziona), "1"},
    {35, COLONNA(Dettagli, Data)},
    {35, COLONNA(Riparti, Qta)},
    {36, COLONNA(Riparti, DataInizio)},
    {36, COLONNA(Riparti, DataFine)},
    {38, COLONNA(Dettagli, idCondominio)},
    {39, tabelle::Tabella::TotaliRate},
    {40, COLONNA(Dettagli, NumPersone), "1"},
    {40, COLONNA(Interni, NumPersone), "1"},
    {40, COLONNA(Voci, PerNumPersone), "1"},
    {43, COLONNA(Voci, Minimi)},
    {43, COLONNA(Voci, Massimi)},
};
static_assert(std::ranges::is_sorted(kArrivi, {}, &Arrivo::release));

} // namespace arrivi
