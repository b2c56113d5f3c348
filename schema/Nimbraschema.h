// Nimbraschema: the texts of the schema (schema/Nimbraschema.def) that come from
// the tables below it: the linked fields of Voci name the item kinds of
// schema/Tipivoce.def by the numbers the archive stores, and the columns they
// link through the schema's declarations (schema/Tabelle.h).
//
// Invariants:
//   1. The texts are made while compiling: the schema's table is constant,
//      so it holds before any object is built, whatever the order in which
//      the program's parts start.
#pragma once

#include "schema/Tabelle.h"
#include "schema/Tipivoce.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

namespace nimbraschema {

// Writes the linked fields of Voci with the first quanti kinds into out (when
// given) and answers their length: "|'0':'A fasce'|'1':'A lettura'..." between
// the tariff's link and the use's.
constexpr std::size_t ScriviCollegamenti(std::size_t quanti, char* out) {
    std::size_t n = 0;
    const auto scrivi = [&](std::string_view testo) {
        for (char c : testo) {
            if (out) out[n] = c;
            ++n;
        }
    };
    // "<campo>=<table>.<chiave>:<shown>": the field looks up the row whose
    // key it holds and shows that row's field.
    const auto collega = [&](tabelle::Colonna campo, tabelle::Colonna chiave,
                             tabelle::Colonna mostrato) {
        scrivi(campo.nome);
        scrivi("=");
        scrivi(tabelle::Nome(chiave.tabella));
        scrivi(".");
        scrivi(chiave.nome);
        scrivi(":");
        scrivi(mostrato.nome);
    };
    collega(COLONNA(Voci, idTariffa), COLONNA(Tariffe, idTariffa), COLONNA(Tariffe, Nome));
    scrivi(",");
    scrivi(CAMPO(Voci, Tipo));
    scrivi("=");
    for (std::size_t i = 0; i < quanti && i < std::size(kTipiVoce); ++i) {
        char cifre[20] = {};
        std::size_t k = 0;
        for (std::size_t v = i; k == 0 || v > 0; v /= 10)
            cifre[k++] = static_cast<char>('0' + v % 10);
        scrivi("|'");
        while (k > 0)
            scrivi(std::string_view(&cifre[--k], 1));
        scrivi("':'");
        scrivi(kTipiVoce[i].archivio);
        scrivi("'");
    }
    scrivi(",");
    collega(COLONNA(Voci, idUso), COLONNA(Usi, idUso), COLONNA(Usi, Nome));
    return n;
}

// The linked fields of Voci naming the first quanti kinds of item, ending
// with a NUL: an older release knew fewer kinds than today's.
template <std::size_t quanti> constexpr auto CollegamentiVoci() {
    std::array<char, ScriviCollegamenti(quanti, nullptr) + 1> testo{};
    ScriviCollegamenti(quanti, testo.data());
    return testo;
}

// Today's, with every kind, as the schema's row of Voci holds it.
inline constexpr auto kCollegamentiVoci = CollegamentiVoci<std::size(kTipiVoce)>();

} // namespace nimbraschema
