// Clsnimbra (upgrades): brings an archive written by an earlier release to
// the current schema, one pass in release order.
//
// What an archive lacks is found by comparing it with the schema
// (schema/Nimbraschema.def): every table and field the schema declares and the
// archive has not is made, of the schema's type. The releases' own steps
// stay only for what the schema cannot say: values moved from a field that
// goes (the uses of release 27), fields that go, linked-field texts
// rewritten, rows rewritten (templates, merged uses, details given their
// condominium). kArrivi (schema/Arrivi.h) says when a release brought a
// table or field, so an upgraded archive has its fields in the order the
// releases added them, and what the rows written before it hold. A step may cover several releases
// (29-30, 40-42) and runs when any of them is due; the tables and fields a
// release brought are made before its step. Step 27 must come before
// everything that names Usi or idUso, and the assignment of details in step
// 38 after the steps before it. Every write goes through Passi, which keeps
// the first write that did not hold: the upgrade stops after that release
// (invariant 5 of Clsnimbra.h).
#include "QuilBase/Clsstring.h"
#include "app/Clsnimbra.h"
#include "components/data/Clscomponentnotify.h"
#include "components/data/Zorvanarchive.h"
#include "components/data/Zorvanscope.h"
#include "schema/Arrivi.h"
#include "schema/Nimbraschema.h"
#include "schema/Tabelle.h"
#include "table/Clstableinfo.h"
#include "utilities/core/Clsmousewait.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

using quilbase::clsString;
using tabelle::Colonna;
using tabelle::Tabella;

namespace {

// The uses every archive has had since release 27, in key order from 1: an
// old use index n becomes the key n + 1.
constexpr const char* kUsi[] = {
    "Ogni uso",   "Domestico",        "Commerciale", "Artigianale",
    "Zootecnico", "Utenze pubbliche", "Altri usi",   "Domestico non residente"};

// Linked fields of releases 29 to 39: the kinds of item before "Per
// persona", which release 40 brought, and the person of a unit chosen among
// those of its condominium.
constexpr auto kVociSixKinds = nimbraschema::CollegamentiVoci<tvPerPersona>();
constexpr const char* kInterniRestricted =
    "idCondominio=Condomini.idCondominio:Nome,idPersona=Persone.idPersona?idCondominio=#"
    "idCondominio#:Nominativo,idUso=Usi.idUso:Nome";

using arrivi::Arrivo;
using arrivi::kArrivi;

clsString NomeDi(Tabella t) {
    return clsString(tabelle::Nome(t));
}

// The writes of the upgrade. A table or field is made only where the
// archive lacks it, so an archive upgraded again finds it in place. The
// first write that does not hold keeps why, and every later write of the
// upgrade is skipped.
class Passi {
public:
    explicit Passi(TZorvanArchive& archive) : a_(archive) {}

    TZorvanArchive& Archivio() { return a_; }
    bool Ok() const { return motivo_.IsEmpty(); }
    const clsString& Motivo() const { return motivo_; }

    void Crea(Tabella t) {
        if (!Ok() || HaTabella(t)) return;
        if (!CreateNimbraTable(a_, static_cast<NimbraTable>(static_cast<int>(t))) || !HaTabella(t))
            motivo_ = "la tabella " + NomeDi(t) + " non si pu\xF2 creare";
    }
    // The field as the schema declares it, its cells given by valore (an
    // expression over the row's fields, named under the table's name).
    void Campo(Colonna c, const clsString& valore) { Campo(c.tabella, c.posto, valore); }
    void Campo(tabelle::Tabella t, std::size_t posto, const clsString& valore) {
        const clsString table = NomeDi(t);
        const clsString field(tabelle::Campo(t, posto));
        if (!Ok() || HaCampo(table, field)) return;
        const char letter = tabelle::Di(t).lettere[posto];
        if (a_.AddField(table, field, letter, valore) < 0 && !HaCampo(table, field))
            motivo_ = Descrivi(table, field) + " non si pu\xF2 aggiungere";
    }
    // A field the schema no longer has.
    void SenzaCampo(tabelle::Tabella t, const char* field) {
        const clsString table = NomeDi(t);
        if (Ok() && a_.RemoveField(table, field) != 1 && HaCampo(table, field))
            motivo_ = Descrivi(table, field) + " non si pu\xF2 togliere";
    }
    void Esegui(const clsString& sql) {
        if (Ok() && a_.SqlExecute(sql) != 1) motivo_ = "l'archivio non ha eseguito \"" + sql + "\"";
    }
    // A write of the step's own that did not hold.
    void Fallito(const clsString& motivo) {
        if (Ok()) motivo_ = motivo;
    }
    void Arrivato(const Arrivo& a) {
        if (a.posto < 0)
            Crea(a.tabella);
        else
            Campo(a.tabella, static_cast<std::size_t>(a.posto), a.valore);
    }
    // Every table and field of the schema the archive still lacks.
    void TuttoLoSchema() {
        for (std::size_t k = 0; k < std::size(tabelle::kTabelle); ++k) {
            const auto t = static_cast<tabelle::Tabella>(k);
            Crea(t);
            for (std::size_t i = 0; i < tabelle::NumeroCampi(t); ++i)
                Campo(t, i, "");
        }
    }

private:
    static clsString Descrivi(const clsString& table, const clsString& field) {
        return "il campo " + field + " della tabella " + table;
    }
    bool HaTabella(Tabella t) {
        zorvan::clsTableInfo info;
        return a_.GetTableInfo(NomeDi(t), info);
    }
    bool HaCampo(const clsString& table, const clsString& field) {
        zorvan::clsTableInfo info;
        return a_.GetTableInfo(table, info) && info.FindField(field) >= 0;
    }

    TZorvanArchive& a_;
    clsString motivo_;
};
// Key -> condominium of every row of the key's table.
std::unordered_map<int, int> CondominiumOf(TZorvanArchive& archive, Colonna key,
                                           Colonna condominio) {
    std::unordered_map<int, int> map;
    const TZorvanQueryHandle query(archive, tabelle::SelezionaTutto(key.tabella));
    for (; !archive.SqlEof(query.Get()); archive.SqlNext(query.Get()))
        map[archive.SqlGetIntFieldByName(query.Get(), key.nome, kPlainField)] =
            archive.SqlGetIntFieldByName(query.Get(), condominio.nome, kPlainField);
    return map;
}

// A detail takes its reading's condominium; one whose unit is gone, whose
// reading is gone, or whose unit lies in another condominium keeps its value
// but belongs to no unit. False at the first write refused.
bool AssignDetailsToCondominiums(TZorvanArchive& archive) {
    const auto unitCondominium =
        CondominiumOf(archive, COLONNA(Interni, idInterno), COLONNA(Interni, idCondominio));
    const auto readingCondominium =
        CondominiumOf(archive, COLONNA(Letture, idLettura), COLONNA(Letture, idCondominio));
    const TZorvanQueryHandle query(archive, tabelle::SelezionaTutto(Tabella::Dettagli));
    const int h = query.Get();
    for (; !archive.SqlEof(h); archive.SqlNext(h)) {
        const auto reading = readingCondominium.find(
            archive.SqlGetIntFieldByName(h, CAMPO(Dettagli, idLettura), kPlainField));
        const auto unit = unitCondominium.find(
            archive.SqlGetIntFieldByName(h, CAMPO(Dettagli, idInterno), kPlainField));
        if (reading != readingCondominium.end() &&
            archive.SqlSetIntFieldByName(h, CAMPO(Dettagli, idCondominio), reading->second,
                                         kPlainField) != 0)
            return false;
        if ((reading == readingCondominium.end() || unit == unitCondominium.end() ||
             unit->second != reading->second) &&
            archive.SqlSetIntFieldByName(h, CAMPO(Dettagli, idInterno), 0, kPlainField) != 0)
            return false;
    }
    return true;
}

// The old index becomes a key. A row's fields reach a default as variables
// under the table's name, so the old index is named through it: a bare "Uso"
// is unknown there and would leave every item and unit without its use.
void Step27(clsNimbra&, Passi& p) {
    for (const Colonna& uso : kUsoDi) {
        p.Campo(uso, NomeDi(uso.tabella) + ".Uso+1");
        p.SenzaCampo(uso.tabella, "Uso");
    }
    if (p.Ok() && !InserisciUsi(p.Archivio())) p.Fallito("gli usi non si possono inserire");
}

void Step29To30(clsNimbra&, Passi& p) {
    if (!p.Ok()) return;
    p.Archivio().SetLinkedFields(NomeDi(Tabella::Voci), kVociSixKinds.data());
    p.Archivio().SetLinkedFields(NomeDi(Tabella::Interni), kInterniRestricted);
}

// Templates named like "riparto" print the apportionment table, those named
// like "bollett" the postal payment slips.
void Step31(clsNimbra&, Passi& p) {
    p.Esegui("update ZSYSMODULI set idSubKey=0 where Nome#'riparto'");
    p.Esegui("update ZSYSMODULI set idSubKey=2 where Nome#'bollett'");
}

// Release 33 kept a down payment in Riparti that 34 took away again.
void Step34(clsNimbra&, Passi& p) {
    p.SenzaCampo(Tabella::Riparti, "Acconto");
}

void Step36(clsNimbra&, Passi& p) {
    p.SenzaCampo(Tabella::Riparti, "DataRiferimento");
}

void Step37(clsNimbra& nimbra, Passi& p) {
    if (p.Ok() && !nimbra.UnisciUsiOmonimi())
        p.Fallito("gli usi con lo stesso nome non si possono accorpare");
}

void Step38(clsNimbra&, Passi& p) {
    if (!p.Ok()) return;
    p.Archivio().SetLinkedFields(NomeDi(Tabella::Dettagli),
                                 NimbraTableLinks(NimbraTable::Dettagli));
    if (!AssignDetailsToCondominiums(p.Archivio()))
        p.Fallito("le righe di lettura non si possono assegnare ai loro condomini");
}

void Step40To42(clsNimbra&, Passi& p) {
    if (p.Ok())
        p.Archivio().SetLinkedFields(NomeDi(Tabella::Voci), NimbraTableLinks(NimbraTable::Voci));
}

struct UpgradeStep {
    int first;
    int last;
    void (*run)(clsNimbra&, Passi&);
};

constexpr UpgradeStep kSteps[] = {
    {27, 27, Step27}, {29, 30, Step29To30}, {31, 31, Step31}, {34, 34, Step34},
    {36, 36, Step36}, {37, 37, Step37},     {38, 38, Step38}, {40, 42, Step40To42},
};
static_assert(kSteps[0].first == clsNimbra::kFirstStep);
static_assert(std::ranges::all_of(kArrivi, [](const Arrivo& a) {
    return a.release >= clsNimbra::kFirstStep && a.release <= clsNimbra::kLastStep;
}));

} // namespace

bool InserisciUsi(TZorvanArchive& a) {
    int n = 0;
    for (const char* name : kUsi)
        if (a.SqlExecute(tabelle::Inserisci({COLONNA(Usi, Ordine), COLONNA(Usi, Nome)}) +
                         " values(" + ++n + "," + quilbase::Quote(name) + ")") != 1)
            return false;
    return true;
}

// An archive that did not load stays disconnected: nothing can be stored in
// it, so nothing runs and nothing claims to have been saved. One that a step
// could not take further keeps its release and is not saved.
int clsNimbra::UpgradeArchive() {
    upgradeError_.Clear();
    TZorvanArchive* archive = Archive();
    if (!archive || !archive->GetConnected()) return 0;
    const clsNotifyPause pause(archive->GetNotify());
    const int release = std::max(archive->GetUserRelease(), kFirstStep);
    if (release > kLastStep) return 0;
    Passi passi(*archive);
    for (int r = kFirstStep; r <= kLastStep && passi.Ok(); ++r) {
        for (const Arrivo& a : kArrivi)
            if (a.release == r) passi.Arrivato(a);
        for (const UpgradeStep& step : kSteps)
            if (step.first == r && step.last >= release) step.run(*this, passi);
    }
    passi.TuttoLoSchema();
    if (!passi.Ok()) {
        upgradeError_ = passi.Motivo();
        return -1;
    }
    archive->SetUserRelease(kCurrentRelease);
    // The stamp alone is a change to save, when the archive lacked nothing.
    archive->SetModified(true);
    if (SaveArchive()) return 1;
    upgradeError_ = archive->GetSaveError().IsEmpty()
                        ? clsString("il salvataggio non \xE8 riuscito")
                        : archive->GetSaveError();
    return -1;
}

// The table's own order decides which row of a name is met first; names
// compare byte for byte, so uses of an empty name merge among themselves.
bool clsNimbra::UnisciUsiOmonimi() {
    TZorvanArchive* archive = Archive();
    if (!archive) return false;
    const clsMouseWait wait;
    std::map<std::string, int> keyOfName;
    std::unordered_map<int, int> keptKey;
    std::vector<int> duplicates;
    {
        const TZorvanQueryHandle query(*archive, tabelle::SelezionaTutto(Tabella::Usi));
        for (; !archive->SqlEof(query.Get()); archive->SqlNext(query.Get())) {
            const int key =
                archive->SqlGetIntFieldByName(query.Get(), CAMPO(Usi, idUso), kPlainField);
            const std::string name =
                archive->SqlGetTextFieldByName(query.Get(), CAMPO(Usi, Nome), kPlainField).ToStd();
            const auto [first, added] = keyOfName.emplace(name, key);
            if (added) {
                keptKey[key] = key;
            } else {
                keptKey[key] = first->second;
                duplicates.push_back(key);
            }
        }
    }
    for (const Colonna& uso : kUsoDi) {
        const TZorvanQueryHandle query(*archive, tabelle::SelezionaTutto(uso.tabella));
        for (; !archive->SqlEof(query.Get()); archive->SqlNext(query.Get())) {
            const auto kept =
                keptKey.find(archive->SqlGetIntFieldByName(query.Get(), uso.nome, kPlainField));
            if (kept != keptKey.end() && kept->second != kept->first &&
                archive->SqlSetIntFieldByName(query.Get(), uso.nome, kept->second, kPlainField) !=
                    0)
                return false;
        }
    }
    for (const int key : duplicates)
        if (archive->SqlExecute(tabelle::Cancella(COLONNA(Usi, idUso), key)) != 1) return false;
    return true;
}
