// Clsnimbra (upgrades): the release steps that bring an archive written by an
// earlier release to the current schema, one pass in release order.
//
// Each step takes the archive from its release to the next; a step may
// cover several releases (29-30, 40-42) and runs when any of them is due.
// Step 27 must come before everything that names Usi or idUso, and the
// assignment of details in step 38 after the steps before it. The steps
// write through Passi, which keeps the first write that did not hold: the
// upgrade stops after that step (invariant 5 of Clsnimbra.h).
#include "QuilBase/Clsstring.h"
#include "app/Clsnimbra.h"
#include "app/Nimbraschema.h"
#include "components/data/Clscomponentnotify.h"
#include "components/data/Zorvanarchive.h"
#include "components/data/Zorvanscope.h"
#include "table/Clstableinfo.h"
#include "utilities/core/Clsmousewait.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

using quilbase::clsString;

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

// The writes of the steps. A write holds when what it makes is there
// afterwards, whoever made it: a table or field that an earlier run added is
// the refusal expected of an archive upgraded again. The first write that
// does not hold keeps why, and every later write of the upgrade is skipped.
class Passi {
public:
    explicit Passi(TZorvanArchive& archive) : a_(archive) {}

    TZorvanArchive& Archivio() { return a_; }
    bool Ok() const { return motivo_.IsEmpty(); }
    const clsString& Motivo() const { return motivo_; }

    void Tabella(NimbraTable table) {
        if (!Ok() || CreateNimbraTable(a_, table)) return;
        zorvan::clsTableInfo info;
        if (!a_.GetTableInfo(NimbraTableName(table), info))
            motivo_ = clsString("la tabella ") + NimbraTableName(table) + " non si pu\xF2 creare";
    }
    void Campo(const char* table, const char* field, char type, const clsString& value) {
        if (Ok() && a_.AddField(table, field, type, value) < 0 && !HaCampo(table, field))
            motivo_ = Campo(table, field) + " non si pu\xF2 aggiungere";
    }
    void SenzaCampo(const char* table, const char* field) {
        if (Ok() && a_.RemoveField(table, field) != 1 && HaCampo(table, field))
            motivo_ = Campo(table, field) + " non si pu\xF2 togliere";
    }
    void Esegui(const clsString& sql) {
        if (Ok() && a_.SqlExecute(sql) != 1) motivo_ = "l'archivio non ha eseguito \"" + sql + "\"";
    }
    // A write of the step's own that did not hold.
    void Fallito(const clsString& motivo) {
        if (Ok()) motivo_ = motivo;
    }

private:
    static clsString Campo(const char* table, const char* field) {
        return clsString("il campo ") + field + " della tabella " + table;
    }
    bool HaCampo(const char* table, const char* field) {
        zorvan::clsTableInfo info;
        return a_.GetTableInfo(table, info) && info.FindField(field) >= 0;
    }

    TZorvanArchive& a_;
    clsString motivo_;
};

// Key -> idCondominio of every row of a table.
std::unordered_map<int, int> CondominiumOf(TZorvanArchive& archive, const char* table,
                                           const char* key) {
    std::unordered_map<int, int> map;
    const TZorvanQueryHandle query(archive, clsString("select * from ") + table);
    for (; !archive.SqlEof(query.Get()); archive.SqlNext(query.Get()))
        map[archive.SqlGetIntFieldByName(query.Get(), key, kPlainField)] =
            archive.SqlGetIntFieldByName(query.Get(), "idCondominio", kPlainField);
    return map;
}

// A detail takes its reading's condominium; one whose unit is gone, whose
// reading is gone, or whose unit lies in another condominium keeps its value
// but belongs to no unit. False at the first write refused.
bool AssignDetailsToCondominiums(TZorvanArchive& archive) {
    const auto unitCondominium = CondominiumOf(archive, "Interni", "idInterno");
    const auto readingCondominium = CondominiumOf(archive, "Letture", "idLettura");
    const TZorvanQueryHandle query(archive, "select * from Dettagli");
    const int h = query.Get();
    for (; !archive.SqlEof(h); archive.SqlNext(h)) {
        const auto reading =
            readingCondominium.find(archive.SqlGetIntFieldByName(h, "idLettura", kPlainField));
        const auto unit =
            unitCondominium.find(archive.SqlGetIntFieldByName(h, "idInterno", kPlainField));
        if (reading != readingCondominium.end() &&
            archive.SqlSetIntFieldByName(h, "idCondominio", reading->second, kPlainField) != 0)
            return false;
        if ((reading == readingCondominium.end() || unit == unitCondominium.end() ||
             unit->second != reading->second) &&
            archive.SqlSetIntFieldByName(h, "idInterno", 0, kPlainField) != 0)
            return false;
    }
    return true;
}

// A row's fields reach a default as variables under the table's name, so the
// old index is named through it: a bare "Uso" is unknown there and would
// leave every item and unit without its use.
void Step27(clsNimbra&, Passi& p) {
    p.Tabella(NimbraTable::Usi);
    for (const char* table : {"Voci", "Interni"}) {
        p.Campo(table, "idUso", 'L', clsString(table) + ".Uso+1");
        p.SenzaCampo(table, "Uso");
    }
    if (p.Ok() && !InserisciUsi(p.Archivio())) p.Fallito("gli usi non si possono inserire");
}

void Step28(clsNimbra&, Passi& p) {
    p.Tabella(NimbraTable::NuoveTariffe);
}

void Step29To30(clsNimbra&, Passi& p) {
    if (!p.Ok()) return;
    p.Archivio().SetLinkedFields("Voci", kVociSixKinds.data());
    p.Archivio().SetLinkedFields("Interni", kInterniRestricted);
    p.Tabella(NimbraTable::Rate);
}

// Templates named like "riparto" print the apportionment table, those named
// like "bollett" the postal payment slips.
void Step31(clsNimbra&, Passi& p) {
    p.Esegui("update ZSYSMODULI set idSubKey=0 where Nome#'riparto'");
    p.Esegui("update ZSYSMODULI set idSubKey=2 where Nome#'bollett'");
}

void Step32(clsNimbra&, Passi& p) {
    p.Tabella(NimbraTable::Parametri);
}

void Step33(clsNimbra&, Passi& p) {
    p.Campo("Riparti", "Acconto", 'L', "");
}

void Step34(clsNimbra&, Passi& p) {
    p.SenzaCampo("Riparti", "Acconto");
    p.Campo("Voci", "Riproporziona", 'L', "");
    p.Esegui("update Voci set Riproporziona=1");
}

void Step35(clsNimbra&, Passi& p) {
    p.Campo("Dettagli", "Data", 'D', "");
    p.Campo("Riparti", "Qta", 'F', "");
}

void Step36(clsNimbra&, Passi& p) {
    p.Campo("Riparti", "DataInizio", 'D', "");
    p.Campo("Riparti", "DataFine", 'D', "");
    p.SenzaCampo("Riparti", "DataRiferimento");
}

void Step37(clsNimbra& nimbra, Passi& p) {
    if (p.Ok() && !nimbra.UnisciUsiOmonimi())
        p.Fallito("gli usi con lo stesso nome non si possono accorpare");
}

void Step38(clsNimbra&, Passi& p) {
    p.Campo("Dettagli", "idCondominio", 'L', "");
    if (!p.Ok()) return;
    p.Archivio().SetLinkedFields("Dettagli", NimbraTableLinks(NimbraTable::Dettagli));
    if (!AssignDetailsToCondominiums(p.Archivio()))
        p.Fallito("le righe di lettura non si possono assegnare ai loro condomini");
}

void Step39(clsNimbra&, Passi& p) {
    p.Tabella(NimbraTable::TotaliRate);
}

void Step40To42(clsNimbra&, Passi& p) {
    p.Campo("Dettagli", "NumPersone", 'F', "1");
    p.Campo("Interni", "NumPersone", 'F', "1");
    p.Campo("Voci", "PerNumPersone", 'L', "1");
    if (p.Ok()) p.Archivio().SetLinkedFields("Voci", NimbraTableLinks(NimbraTable::Voci));
}

void Step43(clsNimbra&, Passi& p) {
    p.Campo("Voci", "Minimi", 'T', "");
    p.Campo("Voci", "Massimi", 'T', "");
}

struct UpgradeStep {
    int first;
    int last;
    void (*run)(clsNimbra&, Passi&);
};

constexpr UpgradeStep kSteps[] = {
    {27, 27, Step27}, {28, 28, Step28}, {29, 30, Step29To30}, {31, 31, Step31}, {32, 32, Step32},
    {33, 33, Step33}, {34, 34, Step34}, {35, 35, Step35},     {36, 36, Step36}, {37, 37, Step37},
    {38, 38, Step38}, {39, 39, Step39}, {40, 42, Step40To42}, {43, 43, Step43},
};
static_assert(kSteps[0].first == clsNimbra::kFirstStep);
static_assert(kSteps[std::size(kSteps) - 1].last == clsNimbra::kLastStep);

} // namespace

bool InserisciUsi(TZorvanArchive& a) {
    int n = 0;
    for (const char* name : kUsi)
        if (a.SqlExecute(clsString("insert into Usi(Ordine,Nome) values(") + ++n + "," +
                         quilbase::Quote(name) + ")") != 1)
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
    for (const UpgradeStep& step : kSteps) {
        if (step.last >= release) step.run(*this, passi);
        if (!passi.Ok()) {
            upgradeError_ = passi.Motivo();
            return -1;
        }
    }
    archive->SetUserRelease(kCurrentRelease);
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
        const TZorvanQueryHandle query(*archive, "select * from Usi");
        for (; !archive->SqlEof(query.Get()); archive->SqlNext(query.Get())) {
            const int key = archive->SqlGetIntFieldByName(query.Get(), "idUso", kPlainField);
            const std::string name =
                archive->SqlGetTextFieldByName(query.Get(), "Nome", kPlainField).ToStd();
            const auto [first, added] = keyOfName.emplace(name, key);
            if (added) {
                keptKey[key] = key;
            } else {
                keptKey[key] = first->second;
                duplicates.push_back(key);
            }
        }
    }
    for (const char* table : {"Voci", "Interni"}) {
        const TZorvanQueryHandle query(*archive, clsString("select * from ") + table);
        for (; !archive->SqlEof(query.Get()); archive->SqlNext(query.Get())) {
            const auto kept =
                keptKey.find(archive->SqlGetIntFieldByName(query.Get(), "idUso", kPlainField));
            if (kept != keptKey.end() && kept->second != kept->first &&
                archive->SqlSetIntFieldByName(query.Get(), "idUso", kept->second, kPlainField) != 0)
                return false;
        }
    }
    for (const int key : duplicates)
        if (archive->SqlExecute(clsString("delete from Usi where idUso=") + key) != 1) return false;
    return true;
}
