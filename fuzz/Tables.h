// Tables: the small tables that the harnesses run statements, formulas and
// imports on, and that the seed generator writes. Persone has a column of
// every value type, single and array, with an auto-increment id; Citta is a
// second table to join with.
#pragma once

#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "tests/support/Archives.h"

#include <cstdint>

namespace fuzzing {

inline constexpr const char* kPersoneFields =
    "Id,Nome,Eta,Saldo,Nato,Peso,Attivo,Iniziale,Quota,Codice,Voti,Note,Idcitta";
inline constexpr const char* kPersoneLetters = "LTICDFBHSUltL";
// The record-store key of Persone, which its rows' store records carry.
inline constexpr std::uint64_t kStoreTableKey = 1;

// Persone with three rows and Citta with two; Persone, or null when a
// definition was refused.
inline zorvan::clsRowSet* AddSmallTables(zorvan::clsArchivio& archive) {
    zorvan::clsRowSet* persone =
        testsupport::AddTable(archive, "Persone", kPersoneFields, kPersoneLetters, 0, 0);
    zorvan::clsRowSet* citta = testsupport::AddTable(archive, "Citta", "Idcitta,Nome", "LT", 0, 0);
    if (!persone || !citta) return nullptr;
    testsupport::AddValues(*persone, {"", "Anna", "34", "12.50", "01/02/1990 10:30:00", "61.5", "1",
                                      "A", "1.25", "18446744073709551615", "7", "uno", "1"});
    testsupport::AddValues(
        *persone, {"", "Bruno \"B\"", "-3", "-0.01", "", "-1e300", "0", "", "0", "0", "", "", "2"});
    testsupport::AddValues(*persone,
                           {"", "", "", "", "29/02/2000", "", "", "z", "", "", "", "", "9"});
    testsupport::AddValues(*citta, {"", "Roma"});
    testsupport::AddValues(*citta, {"", "Milano"});
    return persone;
}

} // namespace fuzzing
