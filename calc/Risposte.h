// Risposte: the answers a person gave to the calculation's questions (a
// reading below the one before it, instalments that do not add up to 100),
// kept beyond one calculation by whoever calculates the same apportionment
// again and again: the main window builds its preview afresh at every
// refresh, zoom, template and cell, and asked the same question each time.
// A question whose answer cannot change until the data it asks about do is
// asked once; the answer holds for that apportionment until those data
// change. A notice about data (units left out for want of readings) is kept
// the same way, as said, and said once.
//
// Invariants:
//   1. An answer is kept under its apportionment and its question, with the
//      data it was given about (impronta): asked about other data, the
//      question counts as not answered, and the new answer replaces the old.
//   2. Dimentica(idRiparto) drops every answer of that apportionment: the
//      next calculation asks again, as one a person asks for does.
#pragma once

#include "QuilBase/Clsstring.h"

#include <map>
#include <optional>
#include <string>
#include <utility>

class clsRisposte {
public:
    // The answer kept for the question about these data; none when it was
    // not asked, or asked about other data.
    std::optional<bool> Data(int idRiparto, const quilbase::clsString& domanda,
                             const quilbase::clsString& impronta) const;
    void Ricorda(int idRiparto, const quilbase::clsString& domanda,
                 const quilbase::clsString& impronta, bool si);
    void Dimentica(int idRiparto);

private:
    struct Risposta {
        std::string impronta;
        bool si = false;
    };
    std::map<std::pair<int, std::string>, Risposta> risposte_;
};
