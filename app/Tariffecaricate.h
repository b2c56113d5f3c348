// Tariffecaricate: what a tariff file loaded, or a tariff duplicated, leaves
// beside the archive's own rows, and how the program sorts it out: copies of
// a tariff get names of their own, and uses brought in again can be merged
// into the ones already there. A print template's copy, and templates
// imported or merged, are named by the same rule.
//
// A tariff file loads as new rows (nothing is matched): its tariffs come in
// beside those of the same name, and its items point at copies of their
// uses, which no unit has. The main window renames the copies at once and
// offers to merge the uses. A merged archive brings its tariffs and uses in
// the same way, and is sorted out the same way.
//
// Invariants:
//   1. Names are the same when they have the same length and compare equal
//      ignoring case, as the uses merged on request compare them.
//   2. A copy's name is its base name followed by " (n)", n the smallest
//      from 2 that no other row of its table has. The base name is the name without
//      the number a copy took, " (2)" to " (999)", so a copy of a copy
//      counts on from the name it copies ("Acqua (3)", never "Acqua (2)
//      (2)"); a bracketed year stays part of the name. The rows renamed
//      (tariffs, print templates) are only the loaded ones, in key order,
//      and the first of a name keeps it when no row of before has it.
//   3. A loaded use is merged only into a use of before of the same name,
//      not empty (the first of them by key when there are several): its
//      items and units point to that use, then it is deleted. Nothing else
//      changes, so nothing is lost.
#pragma once

#include "QuilBase/Clsstring.h"
#include "schema/Tabelle.h"

#include <vector>

class TZorvanArchive;

// Invariant 1.
bool StessoNome(const quilbase::clsString& a, const quilbase::clsString& b);

// A table whose rows a person tells apart by name: the table, its key and
// the field of the name.
struct TabellaNominata {
    const char* tabella = nullptr;
    const char* chiave = nullptr;
    const char* nome = nullptr;
};
inline constexpr TabellaNominata kTariffeNominate{TABELLA(Tariffe), CAMPO(Tariffe, idTariffa),
                                                  CAMPO(Tariffe, Nome)};
inline constexpr TabellaNominata kUsiNominati{TABELLA(Usi), CAMPO(Usi, idUso), CAMPO(Usi, Nome)};
// The print templates' table is the archive engine's, not the schema's.
inline constexpr TabellaNominata kModuliNominati{"ZSYSMODULI", "idModulo", "Nome"};

// A table a merge or a load appends, and its key, which the import
// renumbers.
struct TabellaUnita {
    const char* tabella = nullptr;
    const char* chiave = nullptr;
};
// As the archive's import names it: "<table>,<key>".
quilbase::clsString VoceDiUnione(const TabellaUnita& unita);

// The keys of a table's rows, ascending.
std::vector<int> Chiavi(TZorvanArchive& archive, const TabellaNominata& table);
// How many rows a table has; 0 when it cannot be read.
int ContaRighe(TZorvanArchive& archive, const char* table);

// A row of a table a person tells apart by name: its key and name.
struct RigaNominata {
    int chiave = 0;
    quilbase::clsString nome;
};
// Every row of such a table, in key order.
std::vector<RigaNominata> RigheNominate(TZorvanArchive& archive, const TabellaNominata& table);

// The name a copy of the row named nome takes in table (a tariff, a print
// module; invariant 2): no row of it but the one whose key field holds
// chiave has it.
quilbase::clsString NomeCopia(TZorvanArchive& archive, const TabellaNominata& table,
                              const quilbase::clsString& nome, int chiave);

// The rows of table whose field holds da copied as rows of a (the archive's
// DuplicateRecords: a tariff's items, a module's cells); empty when every
// one was copied, else the warning for the person: how many of them, named
// by what (voci, celle).
quilbase::clsString CopiaRighe(TZorvanArchive& archive, const char* table, const char* field,
                               int da, int a, const char* idField, const char* what);

// Whether a row of table other than the one whose key is chiave (0: none,
// a row still to be made) has the name nome (invariant 1).
bool NomeInUso(TZorvanArchive& archive, const TabellaNominata& table,
               const quilbase::clsString& nome, int chiave);

// Renames each row of table whose key is not among prima and whose name a
// row of prima, or a loaded one before it, has (a tariff or a print
// template a load or a merge brought); answers how many were renamed, or
// -1 when a statement was refused. The new names go to rinominate when
// given, in key order.
int DistinguiCaricate(TZorvanArchive& archive, const TabellaNominata& table,
                      const std::vector<int>& prima,
                      std::vector<quilbase::clsString>* rinominate = nullptr);

// What a tariff file holds, or would: "3 tariffe con 10 voci e 8 usi".
quilbase::clsString ContenutoTariffe(TZorvanArchive& archive);

// The names as a list to read: "A, B e C", the last joined by ultimo.
quilbase::clsString ElencoNomi(const std::vector<quilbase::clsString>& nomi,
                               const char* ultimo = " e ");
// A file the engine read only in part (IsCorrupted): what it lacks of the
// tables of tabelle, named by the window's pages that show it, in their
// order, as ' (mancano i dati delle pagine "Usi" e "Voci")'; empty when it
// has them all. With no tabelle, every table of the schema.
quilbase::clsString TabelleMancanti(TZorvanArchive& archive,
                                    const std::vector<quilbase::clsString>& tabelle = {});
// How a load or a merge refuses such a file, after its name: " \xE8
// danneggiato, se ne \xE8 potuta leggere solo una parte" and the tables of
// tabelle it lacks.
quilbase::clsString LettoInParte(TZorvanArchive& archive,
                                 const std::vector<quilbase::clsString>& tabelle);

// What a load or a merge says of the tariffs it renamed (the names they
// have now): a paragraph of its own, empty when none was.
quilbase::clsString DettoRinominate(const std::vector<quilbase::clsString>& rinominate);

// A loaded use and the use of before of the same name it can be merged into.
struct UsoDoppio {
    int caricato = 0;
    int presente = 0;
    quilbase::clsString nome;
};

// The uses whose key is not among prima that have the name of a use of
// prima, in key order.
std::vector<UsoDoppio> UsiGiaPresenti(TZorvanArchive& archive, const std::vector<int>& prima);

// Merges each loaded use into its use of before (invariant 3); false when a
// statement was refused.
bool AccorpaUsiCaricati(TZorvanArchive& archive, const std::vector<UsoDoppio>& doppi);

// After a load, when doppi is not empty: asks "Accorpa usi duplicati?"
// (Yes and No), naming the uses; on Yes merges them, and says so when a
// statement was refused. chi opens the question ("Le tariffe caricate
// hanno"), esito says what Yes and No leave. True when the uses were merged.
bool OffriAccorpaUsi(TZorvanArchive& archive, const std::vector<UsoDoppio>& doppi, const char* chi,
                     const char* esito);
