// Nimbradipendenti: the rows that depend on a row of the application's
// tables, found through the references the schema declares beside its fields
// (schema/Nimbraschema.def, "idTariffa L>Tariffe") and followed
// to the end (a condominium's units, the units' readings, ...), the question
// that names them and their deletion. The window's delete commands use it,
// so that no row is left referring to one that is gone; the archive engine's
// own delete operations stay as they are.
//
// Invariants:
//   1. The dependants never hold the row they were found for, and each row
//      once, whatever the number of paths that reach it.
//   2. Tables come in the order of the schema, rows in the order found.
#pragma once

#include "platform/vcl/core/Sysutils.h"

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TZorvanArchive;
struct TImportLeftOut;

namespace nimbra {

// A row of tabella refers through its field campo to the row of riferita
// whose key field chiaveRiferita holds the same value (0 refers to none);
// chiave is tabella's own key field.
struct Riferimento {
    std::string_view tabella, chiave, campo, riferita, chiaveRiferita;
};

// Every reference a deletion follows: the schema's, in its order, then the
// print templates' (a template's cells refer to it).
std::span<const Riferimento> Riferimenti();

struct Dipendenti {
    // Table name and the keys of its rows.
    std::vector<std::pair<std::string, std::vector<int>>> tabelle;
    // Likewise, the rows that hold nothing (an instalment without date and
    // share): deleted with the others, named by no question.
    std::vector<std::pair<std::string, std::vector<int>>> vuote;

    bool Vuoti() const { return tabelle.empty() && vuote.empty(); }
};

// The rows that depend on the row of the table with that key; none for a
// table no reference names, a key of 0 or less, or a closed archive.
Dipendenti TrovaDipendenti(TZorvanArchive& archivio, const std::string& tabella, int chiave);

// The one question of a deletion, naming the row and what goes with it:
// "Cancello la tariffa Acqua e le sue 4 voci?", "Cancello la rata n. 2 del
// 31/10/2024 (50 %)?"; the plain question of the delete commands for a row
// of a table it does not know.
AnsiString DomandaCancellazione(TZorvanArchive& archivio, const std::string& tabella, int chiave,
                                const Dipendenti& dipendenti);

// Deletes the dependants; false when a statement was refused.
bool CancellaDipendenti(TZorvanArchive& archivio, const Dipendenti& dipendenti);

// What a merge or a load says of the rows it left out because the row they
// belong to did not come: "2 rate senza il loro riparto non sono state
// unite.", a line per table. participio is the verb's stem ("unit",
// "caricat", "importat"); empty when nothing was left out.
AnsiString DettoSenzaRiferite(const std::vector<TImportLeftOut>& lasciate, const char* participio);

// The key field of one of the application's tables; empty for others.
std::string ChiaveDi(const std::string& tabella);

} // namespace nimbra
