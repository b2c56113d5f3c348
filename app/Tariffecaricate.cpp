/*
 * Reconciles rows loaded into an archive with the rows it already had: finds names that clash,
 * numbers the duplicates, merges repeated uses and words the messages that report the outcome.
 * Nothing is kept between calls; what tells a loaded row from an earlier one is the key list
 * prima, which must hold the keys from before the load. Name searches work on an in-memory list
 * read by RigheNominate. UsiGiaPresenti pairs loaded uses with earlier ones, and OffriAccorpaUsi
 * asks the user and has AccorpaUsiCaricati merge them. That pairing must come before
 * DistinguiCaricate runs on the uses, since renamed rows no longer match.
 */
#include "app/Tariffecaricate.h"

#include "QuilBase/Clscstrings.h"
#include "app/Clsnimbra.h"
#include "app/Formati.h"
#include "components/data/Zorvanarchive.h"
#include "components/data/Zorvanscope.h"
#include "platform/vcl/core/Modal.h"
#include "utilities/core/Utilitiescomuni.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

using quilbase::clsString;
using quilbase::Decimal;

namespace {

bool Tra(const std::vector<int>& chiavi, int chiave) {
    return std::find(chiavi.begin(), chiavi.end(), chiave) != chiavi.end();
}

// The name without the number a copy took (invariant 2).
clsString NomeBase(const clsString& nome) {
    const std::string testo = nome.ToStd();
    // The last " (" is searched, so inner brackets stay in the name. At position 0 the whole name
    // is returned, because cutting there would leave an empty base.
    const std::size_t aperta = testo.rfind(" (");
    if (testo.empty() || testo.back() != ')' || aperta == std::string::npos || aperta == 0)
        return nome;
    // For "Acqua (12)" aperta is 5 and the size 10, so two characters from position 7 give "12".
    // The closing bracket checked above keeps the length from going below zero.
    const std::string numero = testo.substr(aperta + 2, testo.size() - aperta - 3);
    const bool cifre = std::all_of(numero.begin(), numero.end(),
                                   [](char c) { return c >= '0' && c <= '9'; });
    // Just the numbers 2 to 999 without a leading zero count as a copy's: "Acqua (2)" gives
    // "Acqua", while "Acqua (1)", "Acqua (02)" and "Acqua (2024)" stay whole. The empty test is
    // needed because all_of is true for "()".
    if (!cifre || numero.empty() || numero.size() > 3 || numero[0] == '0' || numero == "1")
        return nome;
    return clsString(std::string_view(testo).substr(0, aperta));
}

// The first name from " (2)" on of the base name that no row but escludi
// has.
clsString NomeLibero(const std::vector<RigaNominata>& righe, const clsString& nome, int escludi) {
    // Starting from the base keeps numbers from piling up: a copy of "Acqua (2)" becomes "Acqua
    // (3)", not "Acqua (2) (2)". The loop ends because the finite list can take only so many
    // numbers.
    const clsString base = NomeBase(nome);
    for (int n = 2;; ++n) {
        const clsString candidato = base + " (" + Decimal(n) + ")";
        const bool preso = std::any_of(righe.begin(), righe.end(), [&](const RigaNominata& r) {
            return r.chiave != escludi && StessoNome(r.nome, candidato);
        });
        if (!preso) return candidato;
    }
}

} // namespace

// The searches for taken and repeated names below all use this test, so a change here alters
// renaming, merging and the in-use check together.
bool StessoNome(const clsString& a, const clsString& b) {
    return a.Length() == b.Length() && a.Compare(b, false) == 0;
}

clsString VoceDiUnione(const TabellaUnita& unita) {
    return clsString(unita.tabella) + "," + unita.chiave;
}

// The key order matters to callers: DistinguiCaricate lets the lowest loaded key keep a name, and
// UsiGiaPresenti picks the lowest earlier key. A query that is not valid gives an empty list, the
// same as a table without rows.
std::vector<RigaNominata> RigheNominate(TZorvanArchive& archive, const TabellaNominata& table) {
    std::vector<RigaNominata> righe;
    const TZorvanQueryHandle query(archive, clsString("select ") + table.chiave + "," + table.nome +
                                                " from " + table.tabella + " order by " +
                                                table.chiave);
    for (; query.Valid() && !archive.SqlEof(query.Get()); archive.SqlNext(query.Get()))
        righe.push_back({archive.SqlGetIntFieldByName(query.Get(), table.chiave, kPlainField),
                         archive.SqlGetTextFieldByName(query.Get(), table.nome, kPlainField)});
    return righe;
}

std::vector<int> Chiavi(TZorvanArchive& archive, const TabellaNominata& table) {
    std::vector<int> chiavi;
    for (const RigaNominata& r : RigheNominate(archive, table))
        chiavi.push_back(r.chiave);
    return chiavi;
}

// A failed query and a negative row count both come back as 0.
int ContaRighe(TZorvanArchive& archive, const char* table) {
    const TZorvanQueryHandle query(archive, clsString("select * from ") + table);
    return query.Get() < 0 ? 0 : std::max(0, archive.SqlGetRowCount(query.Get()));
}

// The result always carries a number, even when nome itself is free. The row chiave is left out of
// the search, so a copy already stored under a numbered name does not block that name for itself.
clsString NomeCopia(TZorvanArchive& archive, const TabellaNominata& table, const clsString& nome,
                    int chiave) {
    return NomeLibero(RigheNominate(archive, table), nome, chiave);
}

// Returns an empty string when at least as many rows were copied as da had, otherwise the sentence
// for the user. Rows already copied are not taken back here on a shortfall.
clsString CopiaRighe(TZorvanArchive& archive, const char* table, const char* field, int da, int a,
                     const char* idField, const char* what) {
    int righe = 0;
    {
        // The count is taken before the copy adds rows, and the block ends the handle's life
        // before DuplicateRecords runs on the same archive.
        const TZorvanQueryHandle query(archive, clsString("select ") + idField + " from " + table +
                                                    " where " + field + "=" + Decimal(da));
        if (query.Valid()) righe = archive.SqlGetRowCount(query.Get());
    }
    quilbase::clsCInts ids;
    const int copiate =
        archive.DuplicateRecords(table, field, da, a, idField, ids, clsString(), 0, false);
    if (copiate >= righe) return clsString();
    const auto conta = [](int n) { return formati::Testo(formati::Formato::Conteggio, n); };
    return "La copia ha " + conta(copiate) + " " + what + " su " + conta(righe) +
           ": l'archivio non ha accettato le altre.";
}

// Passing the key of the row being edited as chiave lets that row keep its own name without being
// reported as a clash.
bool NomeInUso(TZorvanArchive& archive, const TabellaNominata& table, const clsString& nome,
               int chiave) {
    const std::vector<RigaNominata> righe = RigheNominate(archive, table);
    return std::any_of(righe.begin(), righe.end(), [&](const RigaNominata& r) {
        return r.chiave != chiave && StessoNome(r.nome, nome);
    });
}

// Returns how many rows were renamed, or -1 at the first update that fails; renames made before
// that stay in the archive and in rinominate. The list may be null, and names are appended to what
// it holds. With "Acqua" there before and two more loaded, the loaded ones become "Acqua (2)" and
// "Acqua (3)".
int DistinguiCaricate(TZorvanArchive& archive, const TabellaNominata& table,
                      const std::vector<int>& prima, std::vector<clsString>* rinominate) {
    std::vector<RigaNominata> righe = RigheNominate(archive, table);
    // The rows a loaded one must not share its name with: those of
    // before, then each loaded one as it is named.
    std::vector<int> nominate = prima;
    int quante = 0;
    for (RigaNominata& caricata : righe) {
        if (Tra(prima, caricata.chiave)) continue;
        // The row's own key is not in nominate yet, so it cannot match itself.
        const bool doppia = std::any_of(righe.begin(), righe.end(), [&](const RigaNominata& r) {
            return Tra(nominate, r.chiave) && StessoNome(r.nome, caricata.nome);
        });
        // Added even when the name is kept, so a later loaded row with the same name is the one
        // renamed.
        nominate.push_back(caricata.chiave);
        if (!doppia) continue;
        // The new name is written into righe too, so the next search sees it as taken. The search
        // covers loaded rows not yet reached: with "Acqua (2)" further down the list, this one
        // gets "Acqua (3)".
        caricata.nome = NomeLibero(righe, caricata.nome, caricata.chiave);
        const clsString sql = clsString("update ") + table.tabella + " set " + table.nome + "=" +
                              quilbase::Quote(caricata.nome) + " where " + table.chiave + "=" +
                              Decimal(caricata.chiave);
        if (archive.SqlExecute(sql) != 1) return -1;
        if (rinominate) rinominate->push_back(caricata.nome);
        ++quante;
    }
    return quante;
}

clsString ContenutoTariffe(TZorvanArchive& archive) {
    const auto conta = [&archive](const char* table, const char* una, const char* piu) {
        // Only a count of exactly 1 takes the singular word; 0 takes the plural.
        const int n = ContaRighe(archive, table);
        return formati::Testo(formati::Formato::Conteggio, static_cast<double>(n)) + " " +
               (n == 1 ? una : piu);
    };
    return conta(TABELLA(Tariffe), "tariffa", "tariffe") + " con " +
           conta(TABELLA(Voci), "voce", "voci") + " e " + conta(TABELLA(Usi), "uso", "usi");
}

// Puts ultimo before the last name and commas between the others: with " e " as ultimo, three
// names read "A, B e C" and two "A e B". The first position is tested first, so a single name gets
// no separator.
clsString ElencoNomi(const std::vector<clsString>& nomi, const char* ultimo) {
    clsString elenco;
    for (std::size_t i = 0; i < nomi.size(); ++i)
        elenco += (i == 0 ? "" : i + 1 == nomi.size() ? ultimo : ", ") + nomi[i];
    return elenco;
}

namespace {

// The window's pages over the archive's data, in their tab order: a person
// knows the data by the page that shows it.
constexpr const char* kPagine[] = {"Usi",      "Tariffe", "Voci",    "Condom\xECni", "Persone",
                                   "Interni",  "Letture", "Riparti", "Stampe"};

// The page (in kPagine) that shows what a table of the schema keeps.
int PaginaDi(NimbraTable tabella) {
    // The numbers returned are positions in kPagine, so reordering that array means changing them
    // here as well. Tables that share a page share a number, which lets TabelleMancanti name the
    // page once.
    switch (tabella) {
    case NimbraTable::Usi:
        return 0;
    case NimbraTable::Tariffe:
    case NimbraTable::NuoveTariffe:
        return 1;
    case NimbraTable::Voci:
        return 2;
    case NimbraTable::Condomini:
        return 3;
    case NimbraTable::Persone:
        return 4;
    case NimbraTable::Interni:
    case NimbraTable::Parametri:
        return 5;
    case NimbraTable::Letture:
    case NimbraTable::Dettagli:
        return 6;
    case NimbraTable::Riparti:
    case NimbraTable::Valori:
    case NimbraTable::Rate:
    case NimbraTable::TotaliRate:
        return 7;
    case NimbraTable::Moduli:
    case NimbraTable::CelleModulo:
        return 8;
    }
    return 8;
}

// The page of any table the window shows: the schema's, and the print
// templates' own (the archive engine's); -1 for none.
int PaginaDi(const clsString& tabella) {
    // Turns a name back into its schema value by trying each in turn, then hands it to the
    // overload above.
    for (int t = 0; t < kNimbraTableCount; ++t)
        if (tabella.Compare(NimbraTableName(static_cast<NimbraTable>(t)), false) == 0)
            return PaginaDi(static_cast<NimbraTable>(t));
    if (tabella.Compare("ZSYSMODULI", false) == 0 || tabella.Compare("ZSYSCELLEMODULO", false) == 0)
        return 8;
    return -1;
}

} // namespace

// An empty tabelle means every table of the schema. The result is empty when nothing is missing,
// and otherwise starts with a space and a bracket, so callers can append it to a sentence
// directly.
clsString TabelleMancanti(TZorvanArchive& archive, const std::vector<clsString>& tabelle) {
    std::vector<clsString> cercate = tabelle;
    if (cercate.empty())
        for (int t = 0; t < kNimbraTableCount; ++t)
            cercate.emplace_back(NimbraTableName(static_cast<NimbraTable>(t)));
    // Each page once, in the window's order; a table no page shows by its
    // own name, after them.
    bool manca[std::size(kPagine)] = {};
    // If the tables for Riparti and Valori are both missing, the flag for their page is set twice
    // but the page is listed once.
    std::vector<clsString> altre;
    for (const clsString& name : cercate) {
        if (archive.FindRowSet(name)) continue;
        if (const int pagina = PaginaDi(name); pagina >= 0)
            manca[pagina] = true;
        else
            altre.push_back(name);
    }
    std::vector<clsString> nomi;
    for (std::size_t p = 0; p < std::size(kPagine); ++p)
        if (manca[p]) nomi.push_back(clsString("\"") + kPagine[p] + "\"");
    for (const clsString& name : altre)
        nomi.push_back("\"" + name + "\"");
    if (nomi.empty()) return clsString();
    return (nomi.size() == 1 ? " (mancano i dati della pagina " : " (mancano i dati delle pagine ") +
           ElencoNomi(nomi) + ")";
}

clsString LettoInParte(TZorvanArchive& archive, const std::vector<clsString>& tabelle) {
    // The text begins with a space because it continues a sentence whose subject the caller
    // supplies. The space after each \xE8 also ends the escape, which would otherwise take in any
    // hex digits that follow.
    return " \xE8 danneggiato, se ne \xE8 potuta leggere solo una parte" +
           TabelleMancanti(archive, tabelle);
}

clsString DettoRinominate(const std::vector<clsString>& rinominate) {
    if (rinominate.empty()) return clsString();
    return clsString("\n\nCon un nome che c'era gi\xE0, ") +
           (rinominate.size() == 1 ? "ora si chiama " : "ora si chiamano ") +
           ElencoNomi(rinominate) + ".";
}

// Each pair holds the loaded key, the earlier key and the earlier row's name. Loaded uses without
// a name are never paired, and the use with key 0 is never offered as the one to keep. An empty
// prima yields no pairs.
std::vector<UsoDoppio> UsiGiaPresenti(TZorvanArchive& archive, const std::vector<int>& prima) {
    const std::vector<RigaNominata> usi = RigheNominate(archive, kUsiNominati);
    std::vector<UsoDoppio> doppi;
    for (const RigaNominata& caricato : usi) {
        if (Tra(prima, caricato.chiave) || caricato.nome.IsEmpty()) continue;
        const auto presente = std::find_if(usi.begin(), usi.end(), [&](const RigaNominata& r) {
            return r.chiave != 0 && Tra(prima, r.chiave) && StessoNome(r.nome, caricato.nome);
        });
        if (presente != usi.end())
            doppi.push_back({caricato.chiave, presente->chiave, presente->nome});
    }
    return doppi;
}

// A pair that fails makes the result false but does not stop the following ones, and nothing
// already moved is put back.
bool AccorpaUsiCaricati(TZorvanArchive& archive, const std::vector<UsoDoppio>& doppi) {
    bool ok = true;
    for (const UsoDoppio& d : doppi) {
        // The use goes only once nothing points at it any more.
        const bool spostato = std::ranges::all_of(kUsoDi, [&](tabelle::Colonna uso) {
            return archive.SqlExecute(tabelle::Aggiorna(uso, Decimal(d.presente)) +
                                      tabelle::Dove(uso, d.caricato)) == 1;
        });
        if (!spostato ||
            archive.SqlExecute(tabelle::Cancella(COLONNA(Usi, idUso), d.caricato)) != 1)
            ok = false;
    }
    return ok;
}

// The loaded items point at copies of the uses, which the units of before
// do not have.
bool OffriAccorpaUsi(TZorvanArchive& archive, const std::vector<UsoDoppio>& doppi, const char* chi,
                     const char* esito) {
    // True means that every pair was merged. False covers no pairs, a refusal and a failed merge
    // alike, and after a failure some pairs may already be merged.
    if (doppi.empty()) return false;
    // Several loaded uses can match the same earlier one, so each name is put in the question
    // once.
    std::vector<clsString> nomi;
    for (const UsoDoppio& d : doppi)
        if (std::none_of(nomi.begin(), nomi.end(),
                         [&](const clsString& n) { return StessoNome(n, d.nome); }))
            nomi.push_back(d.nome);
    const clsString domanda = clsString(chi) + " usi che ci sono gi\xE0: " + ElencoNomi(nomi) +
                              ".\n\nAccorpa usi duplicati?\n\n" + esito;
    if (AppMessageBox(ToAnsi(domanda), false, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    if (AccorpaUsiCaricati(archive, doppi)) return true;
    AppWarning("Non riesco ad accorpare gli usi.");
    return false;
}
