#include "app/Nimbradipendenti.h"

#include "QuilBase/Clsstring.h"
#include "app/Formati.h"
#include "calc/Calcrecords.h"
#include "components/data/Zorvanarchive.h"
#include "components/data/Zorvanscope.h"
#include "schema/Tabelle.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <set>
#include <string_view>

namespace nimbra {

namespace {

// The print templates' tables are the archive engine's (ZSYS...): the
// schema does not declare them, so their one reference is written here.
constexpr Riferimento kCelleDelModulo{"ZSYSCELLEMODULO", "idCellaModulo", "idModulo",
                                      "ZSYSMODULI", "idModulo"};

// The references of the schema (schema/Nimbraschema.def), by their names,
// then the templates'.
constexpr auto kRiferimenti = [] {
    std::array<Riferimento, std::size(tabelle::kRiferimenti) + 1> riferimenti{};
    std::size_t n = 0;
    for (const tabelle::Riferimento& r : tabelle::kRiferimenti)
        riferimenti[n++] = {tabelle::Nome(r.tabella), tabelle::Di(r.tabella).chiave,
                            tabelle::Campo(r.tabella, r.posto), tabelle::Nome(r.riferita),
                            tabelle::Di(r.riferita).chiave};
    riferimenti[n] = kCelleDelModulo;
    return riferimenti;
}();

// How the questions name a table's rows: the row being deleted (its article
// and noun, then the field that tells it apart, when a field alone does),
// one of its dependants, several; feminine nouns take "la sua"/"le sue".
struct Nome {
    std::string_view tabella, soggetto, uno, tanti;
    bool femminile;
    std::string_view campo = {};
};

// In the order of the schema: the questions list the dependants so.
constexpr Nome kNomi[] = {
    {TABELLA(Tariffe), "la tariffa", "tariffa", "tariffe", true, CAMPO(Tariffe, Nome)},
    {TABELLA(Usi), "l'uso", "uso", "usi", false, CAMPO(Usi, Nome)},
    {TABELLA(Voci), "la voce", "voce", "voci", true, CAMPO(Voci, Nome)},
    {TABELLA(Condomini), "il condominio", "condominio", "condomini", false, CAMPO(Condomini, Nome)},
    {TABELLA(Persone), "la persona", "persona", "persone", true, CAMPO(Persone, Nominativo)},
    {TABELLA(Interni), "l'interno", "interno", "interni", false, CAMPO(Interni, Interno)},
    {TABELLA(Parametri), "il parametro", "parametro", "parametri", false, CAMPO(Parametri, Nome)},
    {TABELLA(Letture), "la data di lettura", "data di lettura", "date di lettura", true},
    {TABELLA(Dettagli), "la lettura", "lettura", "letture", true},
    {TABELLA(Riparti), "il riparto", "riparto", "riparti", false},
    {TABELLA(Valori), "il valore", "valore", "valori", false},
    {TABELLA(Rate), "la rata", "rata", "rate", true},
    {TABELLA(TotaliRate), "il totale di rata", "totale di rata", "totali di rata", false},
    // The print templates' tables are the archive engine's.
    {"ZSYSMODULI", "il modulo", "modulo", "moduli", false, "Nome"},
    {"ZSYSCELLEMODULO", "la cella", "cella", "celle", true},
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
    return tabella == TABELLA(Rate) &&
           clsRata::Vuota(
               archivio.SqlGetDateFieldByName(h, CAMPO(Rate, Data), kPlainField),
               archivio.SqlGetDoubleFieldByName(h, CAMPO(Rate, Percentuale), kPlainField));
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
    const std::string campi = r.tabella == TABELLA(Rate) ? "*" : std::string(r.chiave);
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

std::span<const Riferimento> Riferimenti() {
    return kRiferimenti;
}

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

namespace {

// A number within the question, as every sentence of the window writes one.
std::string Conto(int n) {
    return formati::Testo(formati::Formato::Conteggio, n).ToStd();
}

std::string DataDi(const quilbase::clsDateTime& data) {
    return data.HasNoDate() ? std::string() : formati::Data(data).ToStd();
}

// The statement that reads the row of table whose key field holds chiave.
quilbase::clsString Riga(const std::string& tabella, int chiave) {
    return ("select * from " + tabella + " where " + ChiaveDi(tabella) + "=" +
            std::to_string(chiave))
        .c_str();
}

bool Trovata(TZorvanArchive& archivio, const TZorvanQueryHandle& riga) {
    return riga.Valid() && !archivio.SqlEof(riga.Get());
}

// The place of an instalment among those of its apportionment, counted as
// the Rateazione grid lists them and the calculation numbers them.
int PostoRata(TZorvanArchive& archivio, int idRata, int idRiparto) {
    const TZorvanQueryHandle query(
        archivio, tabelle::Seleziona(COLONNA(Rate, idRata), COLONNA(Rate, idRiparto), idRiparto));
    int posto = 1;
    for (const int h = query.Get(); h >= 0 && !archivio.SqlEof(h); archivio.SqlNext(h), ++posto)
        if (archivio.SqlGetIntFieldByName(h, CAMPO(Rate, idRata), kPlainField) == idRata)
            return posto;
    return 0;
}

// What tells the row apart after its noun: " Acqua", " del 01/01/2025",
// " n. 2 del 31/10/2024 (50 %)"; empty when the row is not there.
std::string Segni(TZorvanArchive& archivio, const Nome& nome, int chiave) {
    const std::string tabella(nome.tabella);
    const TZorvanQueryHandle riga(archivio, Riga(tabella, chiave));
    if (!Trovata(archivio, riga)) return {};
    const int h = riga.Get();
    const auto testo = [&](const char* campo) {
        return archivio.SqlGetTextFieldByName(h, campo, kPlainField).Trim().ToStd();
    };
    const auto data = [&](const char* campo) {
        return DataDi(archivio.SqlGetDateFieldByName(h, campo, kPlainField));
    };
    if (!nome.campo.empty()) {
        const std::string valore = testo(std::string(nome.campo).c_str());
        return valore.empty() ? " senza nome" : " " + valore;
    }
    const auto del = [](const std::string& giorno) {
        return giorno.empty() ? std::string(" senza data") : " del " + giorno;
    };
    if (tabella == TABELLA(Letture)) return del(data(CAMPO(Letture, Data)));
    if (tabella == TABELLA(Dettagli)) {
        // The unit and the date of the reading the value belongs to; a row
        // of no unit is said to be one, so that it is not taken for the
        // whole reading of its date.
        const int idInterno =
            archivio.SqlGetIntFieldByName(h, CAMPO(Dettagli, idInterno), kPlainField);
        const int idLettura =
            archivio.SqlGetIntFieldByName(h, CAMPO(Dettagli, idLettura), kPlainField);
        std::string chi;
        const TZorvanQueryHandle interno(
            archivio, tabelle::SelezionaTutto(COLONNA(Interni, idInterno), idInterno));
        if (Trovata(archivio, interno))
            chi =
                archivio.SqlGetTextFieldByName(interno.Get(), CAMPO(Interni, Interno), kPlainField)
                    .ToStd();
        const TZorvanQueryHandle lettura(
            archivio, tabelle::SelezionaTutto(COLONNA(Letture, idLettura), idLettura));
        return (chi.empty() ? std::string(" senza interno") : " dell'interno " + chi) +
               (Trovata(archivio, lettura) ? del(DataDi(archivio.SqlGetDateFieldByName(
                                                 lettura.Get(), CAMPO(Letture, Data), kPlainField)))
                                           : std::string());
    }
    if (tabella == TABELLA(Riparti)) {
        // The bill's number and date, else the period it bills.
        const std::string numero = testo(CAMPO(Riparti, Numero));
        std::string quando = data(CAMPO(Riparti, Data));
        const std::string inizio = data(CAMPO(Riparti, DataInizio));
        const std::string fine = data(CAMPO(Riparti, DataFine));
        if (!quando.empty())
            quando = " del " + quando;
        else if (!inizio.empty() && !fine.empty())
            quando = " dal " + inizio + " al " + fine;
        const std::string fattura = numero.empty() ? std::string() : " della fattura " + numero;
        return fattura.empty() && quando.empty() ? " senza data" : fattura + quando;
    }
    if (tabella == TABELLA(Rate)) {
        const int posto =
            PostoRata(archivio, chiave,
                      archivio.SqlGetIntFieldByName(h, CAMPO(Rate, idRiparto), kPlainField));
        const double quota =
            archivio.SqlGetDoubleFieldByName(h, CAMPO(Rate, Percentuale), kPlainField);
        return (posto > 0 ? " n. " + Conto(posto) : std::string()) + del(data(CAMPO(Rate, Data))) +
               " (" + formati::Testo(formati::Formato::Percentuale, quota).ToStd() + " %)";
    }
    if (tabella == "ZSYSCELLEMODULO") {
        // A cell is known by its text, a long formula by its start, and by
        // where it stands, in tenths of a millimetre as the designer says.
        constexpr std::size_t kLunga = 40;
        std::string valore = testo("Testo");
        if (valore.size() > kLunga) valore = valore.substr(0, kLunga - 3) + "...";
        return (valore.empty() ? std::string(" senza testo") : " \xAB" + valore + "\xBB") +
               " a x=" + Conto(archivio.SqlGetIntFieldByName(h, "X", kPlainField)) +
               " y=" + Conto(archivio.SqlGetIntFieldByName(h, "Y", kPlainField));
    }
    return {};
}

// "le sue 4 voci", "il suo riparto".
std::string Suoi(const Nome* n, std::string_view tabella, int quante) {
    const bool femminile = n && n->femminile;
    const char* suo =
        quante == 1 ? (femminile ? "la sua " : "il suo ") : (femminile ? "le sue " : "i suoi ");
    const std::string_view nome = n ? (quante == 1 ? n->uno : n->tanti) : tabella;
    return suo + (quante == 1 ? std::string() : Conto(quante) + " ") + std::string(nome);
}

} // namespace

AnsiString DomandaCancellazione(TZorvanArchive& archivio, const std::string& tabella, int chiave,
                                const Dipendenti& dipendenti) {
    const Nome* soggetto = NomeDi(tabella);
    if (!soggetto) return "Cancello la scheda selezionata?";
    // The row, then each kind of row that goes with it, the last after "e".
    // A reading date still without its date is no "data di lettura senza
    // data": it is named by what it is, the page's reading of the meters.
    const std::string segni = Segni(archivio, *soggetto, chiave);
    const std::string riga = tabella == TABELLA(Letture) && segni == " senza data"
                                 ? "la lettura dei contatori senza data"
                                 : std::string(soggetto->soggetto) + segni;
    std::vector<std::string> parti{riga};
    for (const auto& [nome, chiavi] : dipendenti.tabelle)
        parti.push_back(Suoi(NomeDi(nome), nome, static_cast<int>(chiavi.size())));
    std::string elenco;
    for (std::size_t i = 0; i < parti.size(); ++i) {
        if (i > 0) elenco += i + 1 == parti.size() ? " e " : ", ";
        elenco += parti[i];
    }
    return ("Cancello " + elenco + "?").c_str();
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
