// Tipivoce: the kinds of a tariff item, one table (Tipivoce.def) with each
// kind's stored number, its name in the archive, its label and its help.
//
// Invariants:
//   1. The stored kinds are numbered 0, 1, 2... in table order with no gap,
//      so a kind's number is its place in a choice that lists them.
//   2. The kinds the calculation makes (7 to 9) follow the stored ones and
//      have no texts; kTipiVoce lists only the stored ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

enum enmTipoVoce : std::int32_t {
#define TIPO_VOCE(name, number, archivio, etichetta, aiuto) name = number,
#define TIPO_VOCE_CALCOLATO(name, number) name = number,
#include "schema/Tipivoce.def"
#undef TIPO_VOCE_CALCOLATO
#undef TIPO_VOCE
};

// A kind the archive stores, with its texts.
struct TipoVoce {
    enmTipoVoce tipo;
    // Its name in the archive's linked field of Tipo.
    const char* archivio;
    // What the item page's choice shows.
    const char* etichetta;
    // The rule, its lines apart by TAB characters.
    const char* aiuto;
};

inline constexpr TipoVoce kTipiVoce[] = {
#define TIPO_VOCE(name, number, archivio, etichetta, aiuto) {name, archivio, etichetta, aiuto},
#define TIPO_VOCE_CALCOLATO(name, number)
#include "schema/Tipivoce.def"
#undef TIPO_VOCE_CALCOLATO
#undef TIPO_VOCE
};

static_assert(
    [] {
        for (std::size_t i = 0; i < std::size(kTipiVoce); ++i)
            if (kTipiVoce[i].tipo != static_cast<std::int32_t>(i)) return false;
        return true;
    }(),
    "the stored kinds are numbered from 0 in table order");

// Whether tipo is the number of a kind the archive stores.
constexpr bool TipoVoceMemorizzato(std::int32_t tipo) {
    return tipo >= 0 && static_cast<std::size_t>(tipo) < std::size(kTipiVoce);
}

// The value list of a linked field of Tipo, "|'0':'A fasce'|'1':'A lettura'..."
// of the first quanti stored kinds, as an archive stores it.
inline std::string ElencoTipiVoce(std::size_t quanti = std::size(kTipiVoce)) {
    std::string elenco;
    for (std::size_t i = 0; i < quanti && i < std::size(kTipiVoce); ++i)
        elenco += "|'" + std::to_string(i) + "':'" + kTipiVoce[i].archivio + "'";
    return elenco;
}

// The labels of the stored kinds in number order, '|' apart, as their radio
// group lists them.
inline const char* EtichetteTipiVoce() {
    static const std::string etichette = [] {
        std::string testo;
        for (const TipoVoce& tipo : kTipiVoce)
            testo += (testo.empty() ? "" : "|") + std::string(tipo.etichetta);
        return testo;
    }();
    return etichette.c_str();
}
