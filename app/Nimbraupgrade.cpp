// Clsnimbra (upgrades): the release steps that bring an archive written by an
// earlier release to the current schema, one pass in release order.
//
// Each step takes the archive from its release to the next; a step may
// cover several releases (29-30, 40-42) and runs when any of them is due.
// Step 27 must come before everything that names Usi or idUso, and the
// assignment of details in step 38 after the steps before it.
#include "QuilBase/Clsstring.h"
#include "app/Clsnimbra.h"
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

// Linked fields of releases 29 to 39: six kinds of item, and the person of a
// unit chosen among those of its condominium.
constexpr const char* kVociSixKinds =
    "idTariffa=Tariffe.idTariffa:Nome,Tipo=|'0':'A fasce'|'1':'A lettura'|'2':'Fisso per "
    "interno'|'3':'Variabile parti uguali'|'4':'Variabile al consumo'|'5':'Formula',idUso=Usi."
    "idUso:Nome";
constexpr const char* kInterniRestricted =
    "idCondominio=Condomini.idCondominio:Nome,idPersona=Persone.idPersona?idCondominio=#"
    "idCondominio#:Nominativo,idUso=Usi.idUso:Nome";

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
// but belongs to no unit.
void AssignDetailsToCondominiums(TZorvanArchive& archive) {
    const auto unitCondominium = CondominiumOf(archive, "Interni", "idInterno");
    const auto readingCondominium = CondominiumOf(archive, "Letture", "idLettura");
    const TZorvanQueryHandle query(archive, "select * from Dettagli");
    const int h = query.Get();
    for (; !archive.SqlEof(h); archive.SqlNext(h)) {
        const auto reading =
            readingCondominium.find(archive.SqlGetIntFieldByName(h, "idLettura", kPlainField));
        const auto unit =
            unitCondominium.find(archive.SqlGetIntFieldByName(h, "idInterno", kPlainField));
        if (reading != readingCondominium.end())
            archive.SqlSetIntFieldByName(h, "idCondominio", reading->second, kPlainField);
        if (reading == readingCondominium.end() || unit == unitCondominium.end() ||
            unit->second != reading->second)
            archive.SqlSetIntFieldByName(h, "idInterno", 0, kPlainField);
    }
}

// A row's fields reach a default as variables under the table's name, so the
// old index is named through it: a bare "Uso" is unknown there and would
// leave every item and unit without its use.
void Step27(clsNimbra&, TZorvanArchive& a) {
    CreateNimbraTable(a, NimbraTable::Usi);
    for (const char* table : {"Voci", "Interni"}) {
        a.AddField(table, "idUso", 'L', clsString(table) + ".Uso+1");
        a.RemoveField(table, "Uso");
    }
    InserisciUsi(a);
}

void Step28(clsNimbra&, TZorvanArchive& a) {
    CreateNimbraTable(a, NimbraTable::NuoveTariffe);
}

void Step29To30(clsNimbra&, TZorvanArchive& a) {
    a.SetLinkedFields("Voci", kVociSixKinds);
    a.SetLinkedFields("Interni", kInterniRestricted);
    CreateNimbraTable(a, NimbraTable::Rate);
}

// Templates named like "riparto" print the apportionment table, those named
// like "bollett" the postal payment slips.
void Step31(clsNimbra&, TZorvanArchive& a) {
    a.SqlExecute("update ZSYSMODULI set idSubKey=0 where Nome#'riparto'");
    a.SqlExecute("update ZSYSMODULI set idSubKey=2 where Nome#'bollett'");
}

void Step32(clsNimbra&, TZorvanArchive& a) {
    CreateNimbraTable(a, NimbraTable::Parametri);
}

void Step33(clsNimbra&, TZorvanArchive& a) {
    a.AddField("Riparti", "Acconto", 'L', "");
}

void Step34(clsNimbra&, TZorvanArchive& a) {
    a.RemoveField("Riparti", "Acconto");
    a.AddField("Voci", "Riproporziona", 'L', "");
    a.SqlExecute("update Voci set Riproporziona=1");
}

void Step35(clsNimbra&, TZorvanArchive& a) {
    a.AddField("Dettagli", "Data", 'D', "");
    a.AddField("Riparti", "Qta", 'F', "");
}

void Step36(clsNimbra&, TZorvanArchive& a) {
    a.AddField("Riparti", "DataInizio", 'D', "");
    a.AddField("Riparti", "DataFine", 'D', "");
    a.RemoveField("Riparti", "DataRiferimento");
}

void Step37(clsNimbra& nimbra, TZorvanArchive&) {
    nimbra.UnisciUsiOmonimi();
}

void Step38(clsNimbra&, TZorvanArchive& a) {
    a.AddField("Dettagli", "idCondominio", 'L', "");
    a.SetLinkedFields("Dettagli", NimbraTableLinks(NimbraTable::Dettagli));
    AssignDetailsToCondominiums(a);
}

void Step39(clsNimbra&, TZorvanArchive& a) {
    zorvan::clsTableInfo info;
    if (!a.GetTableInfo("TotaliRate", info)) CreateNimbraTable(a, NimbraTable::TotaliRate);
}

void Step40To42(clsNimbra&, TZorvanArchive& a) {
    a.AddField("Dettagli", "NumPersone", 'F', "1");
    a.AddField("Interni", "NumPersone", 'F', "1");
    a.AddField("Voci", "PerNumPersone", 'L', "1");
    a.SetLinkedFields("Voci", NimbraTableLinks(NimbraTable::Voci));
}

void Step43(clsNimbra&, TZorvanArchive& a) {
    a.AddField("Voci", "Minimi", 'T', "");
    a.AddField("Voci", "Massimi", 'T', "");
}

struct UpgradeStep {
    int first;
    int last;
    void (*run)(clsNimbra&, TZorvanArchive&);
};

constexpr UpgradeStep kSteps[] = {
    {27, 27, Step27}, {28, 28, Step28}, {29, 30, Step29To30}, {31, 31, Step31}, {32, 32, Step32},
    {33, 33, Step33}, {34, 34, Step34}, {35, 35, Step35},     {36, 36, Step36}, {37, 37, Step37},
    {38, 38, Step38}, {39, 39, Step39}, {40, 42, Step40To42}, {43, 43, Step43},
};
static_assert(kSteps[0].first == clsNimbra::kFirstStep);
static_assert(kSteps[std::size(kSteps) - 1].last == clsNimbra::kLastStep);

} // namespace

void InserisciUsi(TZorvanArchive& a) {
    int n = 0;
    for (const char* name : kUsi)
        a.SqlExecute(clsString("insert into Usi(Ordine,Nome) values(") + ++n + "," +
                     quilbase::Quote(name) + ")");
}

// An archive that did not load stays disconnected: nothing can be stored in
// it, so nothing runs and nothing claims to have been saved.
int clsNimbra::UpgradeArchive() {
    TZorvanArchive* archive = Archive();
    if (!archive || !archive->GetConnected()) return 0;
    const clsNotifyPause pause(archive->GetNotify());
    const int release = std::max(archive->GetUserRelease(), kFirstStep);
    if (release > kLastStep) return 0;
    for (const UpgradeStep& step : kSteps)
        if (step.last >= release) step.run(*this, *archive);
    archive->SetUserRelease(kCurrentRelease);
    SaveArchive();
    return 1;
}

// The table's own order decides which row of a name is met first; names
// compare byte for byte, so uses of an empty name merge among themselves.
void clsNimbra::UnisciUsiOmonimi() {
    TZorvanArchive* archive = Archive();
    if (!archive) return;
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
            if (kept != keptKey.end() && kept->second != kept->first)
                archive->SqlSetIntFieldByName(query.Get(), "idUso", kept->second, kPlainField);
        }
    }
    for (const int key : duplicates)
        archive->SqlExecute(clsString("delete from Usi where idUso=") + key);
}
