// Regoleresiduo: the rules that share a bill's residual, one table
// (Regoleresiduo.def) with each rule's stored number, the label the bill's
// choice shows and what the calculation's summary says when the rule finds
// nothing to share by.
//
// Invariants:
//   1. The rules are numbered 0, 1, 2... in table order with no gap, so a
//      rule's number is its place in the choice that lists them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

enum class enmRegolaResiduo : std::int32_t {
#define REGOLA_RESIDUO(name, number, etichetta, senzaBase) name = number,
#include "schema/Regoleresiduo.def"
#undef REGOLA_RESIDUO
};

struct RegolaResiduo {
    enmRegolaResiduo regola;
    // What the bill's choice shows.
    const char* etichetta;
    // Why the rule gave equal parts, when it found nothing to share by.
    const char* senzaBase;
};

inline constexpr RegolaResiduo kRegoleResiduo[] = {
#define REGOLA_RESIDUO(name, number, etichetta, senzaBase)                                        \
    {enmRegolaResiduo::name, etichetta, senzaBase},
#include "schema/Regoleresiduo.def"
#undef REGOLA_RESIDUO
};

static_assert(
    [] {
        for (std::size_t i = 0; i < std::size(kRegoleResiduo); ++i)
            if (static_cast<std::size_t>(kRegoleResiduo[i].regola) != i) return false;
        return true;
    }(),
    "the rules are numbered from 0 in table order");

// The rule stored as numero; none for a number that is no rule.
constexpr std::optional<RegolaResiduo> RegolaDi(std::int32_t numero) {
    if (numero < 0 || static_cast<std::size_t>(numero) >= std::size(kRegoleResiduo))
        return std::nullopt;
    return kRegoleResiduo[numero];
}

// The labels in number order, as the bill's choice lists them ('|' apart).
inline const char* EtichetteRegoleResiduo() {
    static const std::string etichette = [] {
        std::string testo;
        for (const RegolaResiduo& r : kRegoleResiduo) {
            if (!testo.empty()) testo += '|';
            testo += r.etichetta;
        }
        return testo;
    }();
    return etichette.c_str();
}
