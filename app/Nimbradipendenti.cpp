#include "app/Nimbradipendenti.h"

#include "QuilBase/Clsstring.h"
#include "app/Formati.h"
#include "calc/Calcrecords.h"
#include "components/data/Zorvanarchive.h"
#include "components/data/Zorvanscope.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <string_view>

namespace nimbra {

namespace {

struct Riferimento {
    std::string_view tabella, chiave, campo, riferita, chiaveRiferita;
};

constexpr Riferimento kRiferimenti[] = {
#define NIMBRA_RIFERIMENTO(tabella, chiave, campo, riferita, chiaveRiferita)                       \
    {#tabella, #chiave, #campo, #riferita, #chiaveRiferita},
#include "app/Nimbrariferimenti.def"
#undef NIMBRA_RIFERIMENTO
};

// How the questions name a table's rows: the row being deleted, one of its
// dependants, several; feminine nouns take "quella"/"quelle".
struct Nome {
    std::string_view tabella, soggetto, uno, tanti;
    bool femminile;
};

// In the order of the schema: the questions list the dependants so.
constexpr Nome kNomi[] = {
    {"Tariffe", "La tariffa", "tariffa", "tariffe", true},
    {"Usi", "L'uso", "uso", "usi", false},
    {"Voci", "La voce", "voce", "voci", true},
    {"Condomini", "Il condominio", "condominio", "condomini", false},
    {"Persone", "La persona", "persona", "persone", true},
    {"Interni", "L'interno", "interno", "interni", false},
    {"Parametri", "Il parametro", "parametro", "parametri", false},
    {"Letture", "La data di lettura", "data di lettura", "date di lettura", true},
    {"Dettagli", "La lettura", "lettura", "letture", true},
    {"Riparti", "Il riparto", "riparto", "riparti", false},
    {"Valori", "Il valore", "valore", "valori", false},
    {"Rate", "La rata", "rata", "rate", true},
    {"TotaliRate", "Il totale di rata", "totale di rata", "totali di rata", false},
    {"ZSYSMODULI", "Il modulo", "modulo", "moduli", false},
    {"ZSYSCELLEMODULO", "La cella", "cella", "celle", true},
};

const Nome* NomeDi(std::string_view tabella) {
    for (const Nome& nome : kNomi)
        if (nome.tabella == tabella) return &nome;
    return nullptr;
}

int Ordine(std::string_view tabella) {
    for (std::size_t i = 0; i < std::size(kNomi); ++i)
        if (kNomi[i].tabella == tabella) return static_cast<int>(i);
    return static_cast<int>(std::size(kNomi));
}

// A row that holds nothing: an instalment without date and share, which
// the calculation does not bill either.
bool Vuota(TZorvanArchive& archivio, std::string_view tabella, int h) {
    return tabella == "Rate" &&
           clsRata::Vuota(archivio.SqlGetDateFieldByName(h, "Data", kPlainField),
                          archivio.SqlGetDoubleFieldByName(h, "Percentuale", kPlainField));
}

// The key of a row of the table whose field holds the value, and whether
// the row holds nothing.
struct Chiave {
    int chiave;
    bool vuota;
};

std::vector<Chiave> Chiavi(TZorvanArchive& archivio, const Riferimento& r, int valore) {
    std::vector<Chiave> chiavi;
    // Only instalments are told apart by their other fields.
    const std::string campi = r.tabella == "Rate" ? "*" : std::string(r.chiave);
    const std::string sql = "select " + campi + " from " + std::string(r.tabella) + " where " +
                            std::string(r.campo) + "=" + std::to_string(valore);
    const TZorvanQueryHandle query(archivio, quilbase::clsString(sql.c_str()));
    if (!query.Valid()) return chiavi;
    const quilbase::clsString campo(std::string(r.chiave).c_str());
    while (!archivio.SqlEof(query.Get())) {
        const int chiave = archivio.SqlGetIntFieldByName(query.Get(), campo, kPlainField);
        if (chiave > 0) chiavi.push_back({chiave, Vuota(archivio, r.tabella, query.Get())});
        if (archivio.SqlNext(query.Get()) < 0) break;
    }
    return chiavi;
}

} // namespace

std::string ChiaveDi(const std::string& tabella) {
    for (const Riferimento& r : kRiferimenti) {
        if (r.tabella == tabella) return std::string(r.chiave);
        if (r.riferita == tabella) return std::string(r.chiaveRiferita);
    }
    return {};
}

Dipendenti TrovaDipendenti(TZorvanArchive& archivio, const std::string& tabella, int chiave) {
    Dipendenti out;
    if (chiave <= 0 || !archivio.GetConnected()) return out;
    // Per table, the keys met (the row itself among them) and, in the order
    // found, those that depend on it.
    struct Trovate {
        std::set<int> viste;
        std::vector<int> dipendenti;
        std::vector<int> vuote;
    };
    std::map<std::string, Trovate, std::less<>> perTabella;
    perTabella[tabella].viste.insert(chiave);
    std::deque<std::pair<std::string, int>> daVedere{{tabella, chiave}};
    while (!daVedere.empty()) {
        const auto [riferita, valore] = daVedere.front();
        daVedere.pop_front();
        for (const Riferimento& r : kRiferimenti) {
            if (r.riferita != riferita) continue;
            Trovate& trovate = perTabella[std::string(r.tabella)];
            for (const auto& [trovata, vuota] : Chiavi(archivio, r, valore)) {
                if (!trovate.viste.insert(trovata).second) continue;
                (vuota ? trovate.vuote : trovate.dipendenti).push_back(trovata);
                daVedere.emplace_back(std::string(r.tabella), trovata);
            }
        }
    }
    for (auto& [nome, trovate] : perTabella) {
        if (!trovate.dipendenti.empty())
            out.tabelle.emplace_back(nome, std::move(trovate.dipendenti));
        if (!trovate.vuote.empty()) out.vuote.emplace_back(nome, std::move(trovate.vuote));
    }
    for (auto* elenco : {&out.tabelle, &out.vuote})
        std::stable_sort(elenco->begin(), elenco->end(), [](const auto& a, const auto& b) {
            return Ordine(a.first) < Ordine(b.first);
        });
    return out;
}

AnsiString DomandaCancellazione(const std::string& tabella, const Dipendenti& dipendenti) {
    const Nome* soggetto = NomeDi(tabella);
    if (dipendenti.tabelle.empty() || !soggetto) return "Cancello la scheda selezionata?";
    std::string elenco;
    int totale = 0;
    bool femminili = true;
    for (std::size_t i = 0; i < dipendenti.tabelle.size(); ++i) {
        const auto& [nome, chiavi] = dipendenti.tabelle[i];
        const Nome* n = NomeDi(nome);
        const int quante = static_cast<int>(chiavi.size());
        totale += quante;
        femminili = femminili && n && n->femminile;
        if (i > 0) elenco += i + 1 == dipendenti.tabelle.size() ? " e " : ", ";
        elenco += formati::Testo(formati::Formato::Conteggio, quante).ToStd() + " " +
                  std::string(n ? (quante == 1 ? n->uno : n->tanti) : std::string_view(nome));
    }
    const char* pronome =
        femminili ? (totale == 1 ? "quella" : "quelle") : (totale == 1 ? "quello" : "quelli");
    return (std::string(soggetto->soggetto) + " ha " + elenco + ": cancello anche " + pronome + "?")
        .c_str();
}

AnsiString DettoSenzaRiferite(const std::vector<TImportLeftOut>& lasciate, const char* participio) {
    std::string detto;
    for (const TImportLeftOut& l : lasciate) {
        if (l.rows <= 0) continue;
        const bool una = l.rows == 1;
        // A table of the schema by its nouns; another by its own name.
        const Nome* righe = NomeDi(l.table.ToStd());
        const Nome* riferita = NomeDi(l.parent.ToStd());
        const std::string nome =
            righe ? std::string(una ? righe->uno : righe->tanti) : l.table.ToStd();
        const std::string padre = riferita ? std::string(riferita->uno) : l.parent.ToStd();
        const bool femminile = righe && righe->femminile;
        const char* suo = riferita && riferita->femminile ? (una ? "la sua " : "la loro ")
                                                          : (una ? "il suo " : "il loro ");
        const char* stato = femminile ? (una ? "stata " : "state ") : (una ? "stato " : "stati ");
        const char* finale = femminile ? (una ? "a" : "e") : (una ? "o" : "i");
        if (!detto.empty()) detto += "\n";
        detto += formati::Testo(formati::Formato::Conteggio, l.rows).ToStd() + " " + nome +
                 " senza " + suo + padre + (una ? " non \xE8 " : " non sono ") + stato +
                 participio + finale + ".";
    }
    return detto.c_str();
}

bool CancellaDipendenti(TZorvanArchive& archivio, const Dipendenti& dipendenti) {
    bool ok = true;
    std::vector<std::pair<std::string, std::vector<int>>> tutte = dipendenti.tabelle;
    tutte.insert(tutte.end(), dipendenti.vuote.begin(), dipendenti.vuote.end());
    for (const auto& [tabella, chiavi] : tutte) {
        const std::string chiave = ChiaveDi(tabella);
        if (chiave.empty()) continue;
        // One statement a table: "K=4;9" reads as K=4 or K=9.
        std::string sql = "delete from " + tabella + " where " + chiave + "=";
        for (std::size_t i = 0; i < chiavi.size(); ++i) {
            if (i > 0) sql += ';';
            sql += std::to_string(chiavi[i]);
        }
        ok = archivio.SqlExecute(quilbase::clsString(sql.c_str())) == 1 && ok;
    }
    return ok;
}

} // namespace nimbra
