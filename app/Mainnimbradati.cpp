// Mainnimbra (data): the main window's archive commands, the actions on the
// current page's rows, the general actions, and the handlers of the units,
// people, uses and readings pages; AssegnaComandi ties them to their actions,
// buttons and data-set events.
//
// Every question box asks with Yes, No and Cancel and the question icon;
// only Yes goes on.
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "QuilBase/Filereplace.h"
#include "QuilBase/Scopes.h"
#include "app/Clsnimbra.h"
#include "app/Mainnimbra.h"
#include "app/Mainnimbracomuni.h"
#include "app/Modello.h"
#include "app/Nimbradipendenti.h"
#include "app/Sceltalista.h"
#include "app/Scritture.h"
#include "app/Tariffecaricate.h"
#include "archive/Clsarchivio.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatasource.h"
#include "components/controls/Zorvangrid.h"
#include "components/data/Zorvanscope.h"
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Actnlist.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Dialogs.h"
#include "platform/vcl/gui/Extctrls.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "remote/Zorvanclient.h"
#include "schema/Tipivoce.h"
#include "table/Clstableinfo.h"
#include "utilities/core/Clsmousewait.h"
#include "utilities/core/Utilitiescomuni.h"
#include "win/Winenv.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <numeric>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

using mainnimbra::Chiedi;
using mainnimbra::ChiediCancellazione;
using mainnimbra::ChiediSostituzione;
using mainnimbra::NonScritto;
using mainnimbra::NomeLibero;
using mainnimbra::Numero;
using mainnimbra::Paragrafo;
using mainnimbra::Quanti;
using mainnimbra::Scrivi;
using mainnimbra::ScriviInEvento;
using mainnimbra::TestoInSospeso;
using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsIntegers;
using quilbase::clsString;
using quilbase::Decimal;

namespace {

// The tables a merge appends, in order: a table's references to the tables
// before it follow the renumbered rows. The print templates' tables are the
// archive engine's.
constexpr TabellaUnita kMergeItems[] = {
    {TABELLA(Usi), CAMPO(Usi, idUso)},
    {TABELLA(Tariffe), CAMPO(Tariffe, idTariffa)},
    {TABELLA(Voci), CAMPO(Voci, idVoce)},
    {TABELLA(Condomini), CAMPO(Condomini, idCondominio)},
    {TABELLA(Persone), CAMPO(Persone, idPersona)},
    {TABELLA(Interni), CAMPO(Interni, idInterno)},
    {TABELLA(Letture), CAMPO(Letture, idLettura)},
    {TABELLA(Riparti), CAMPO(Riparti, idRiparto)},
    {TABELLA(Dettagli), CAMPO(Dettagli, idDettaglio)},
    {TABELLA(Parametri), CAMPO(Parametri, idParametro)},
    {TABELLA(Rate), CAMPO(Rate, idRata)},
    {"ZSYSMODULI", "idModulo"},
    {"ZSYSCELLEMODULO", "idCellaModulo"},
};

// An apportionment names its readings under names of its own, which the
// merge does not follow: they are rewritten through the readings' map.
bool RemapApportionmentReadings(TZorvanArchive& archive, const clsIntegers& map) {
    // The map's keys: a key field, a tab, the key the row had.
    const std::string prefix = std::string(CAMPO(Riparti, idRiparto)) + "\t";
    constexpr tabelle::Colonna riparto = COLONNA(Riparti, idRiparto);
    for (int i = 0; i < map.Count(); ++i) {
        const clsString* key = map.GetKey(i);
        if (!key || key->ToStd().rfind(prefix, 0) != 0) continue;
        const int id = map.ValueAt(i);
        if (id <= 0) continue;
        for (const tabelle::Colonna field :
             {COLONNA(Riparti, idLetturaIniziale), COLONNA(Riparti, idLetturaFinale),
              COLONNA(Riparti, idLetturaResiduo)}) {
            const int old = archive.QueryInt(tabelle::Seleziona(field, riparto, id), 0);
            if (old == 0) continue;
            // A reading the merge did not bring is none here: its key would
            // name another reading of this archive.
            const int* mapped = map.Get(clsString(CAMPO(Letture, idLettura)) + "\t" + Decimal(old));
            const int now = mapped && *mapped > 0 ? *mapped : 0;
            if (archive.SqlExecute(tabelle::Aggiorna(field, Decimal(now)) +
                                   tabelle::Dove(riparto, id)) != 1)
                return false;
        }
    }
    return true;
}

// The kinds a merge tells, with their table, in the order a person reads
// them; the rows that belong to one of these (a reading's values, an
// apportionment's parameters and instalments, a template's cells) come with
// it and are not told apart.
struct Genere {
    const char* tabella;
    const char* uno;
    const char* molti;
    // The key and name fields, of the kinds a person picks by name.
    TabellaNominata nominata = {};
};
constexpr Genere kGeneriUniti[] = {
    {TABELLA(Condomini), "condominio", "condomini"},
    {TABELLA(Persone), "persona", "persone"},
    {TABELLA(Interni), "interno", "interni"},
    {TABELLA(Letture), "lettura", "letture"},
    {TABELLA(Riparti), "riparto", "riparti"},
    {TABELLA(Tariffe), "tariffa", "tariffe"},
    {TABELLA(Voci), "voce", "voci"},
    {TABELLA(Usi), "uso", "usi"},
    {"ZSYSMODULI", "modulo", "moduli"},
};

// Whether path names the archive's own file (also through another spelling
// or a link).
bool ArchivioAperto(const AnsiString& path, TZorvanArchive& archive) {
    return scritture::StessoFile(ToCls(path), archive.GetArchive());
}

AnsiString NomeNuovoArchivio(const clsString& archive) {
    return NomeLibero(archive, "Nuovo archivio");
}

// What was read of a damaged archive goes beside it: "<nome> (recuperato).dat".
AnsiString NomeRecuperato(const clsString& archive) {
    return NomeLibero(archive, ChangeFileExt(ExtractFileName(ToAnsi(archive)), "") + " (recuperato)");
}

// Each row of a table as one text of all its fields, in the order of names.
std::unordered_multiset<std::string> TestiRighe(TZorvanArchive& archive, const clsString& table,
                                                const std::vector<clsString>& names) {
    std::unordered_multiset<std::string> rows;
    const TZorvanQueryHandle query(archive, "select * from " + table);
    const int h = query.Get();
    for (; h >= 0 && !archive.SqlEof(h); archive.SqlNext(h)) {
        std::string row;
        for (const clsString& name : names) {
            row += archive.SqlGetTextFieldByName(h, name, kPlainField).ToStd();
            row += '\x1F';
        }
        rows.insert(std::move(row));
    }
    return rows;
}

// Whether every row the merge would take from source is already in target,
// field for field (the same archive, or a copy of it, maybe older); false
// when source has no such row.
bool RigheGiaPresenti(TZorvanArchive& target, TZorvanArchive& source) {
    int rows = 0;
    for (const TabellaUnita& item : kMergeItems) {
        const clsString table(item.tabella);
        std::vector<clsString> names;
        {
            const TZorvanQueryHandle query(source, "select * from " + table);
            zorvan::clsTableInfo info;
            if (query.Get() < 0 || !source.SqlGetTableInfo(query.Get(), info)) continue;
            for (int i = 0; i < info.GetFieldCount(); ++i)
                names.push_back(info.GetFieldName(i));
        }
        const auto from = TestiRighe(source, table, names);
        if (from.empty()) continue;
        auto into = TestiRighe(target, table, names);
        for (const std::string& row : from) {
            const auto found = into.find(row);
            if (found == into.end()) return false;
            into.erase(found);
        }
        rows += static_cast<int>(from.size());
    }
    return rows > 0;
}

// "1 condominio, 5 persone", the kinds counted above 0 only; the last one
// joined by ultimo (", " or " e ").
AnsiString Elenco(std::span<const Genere> generi, std::span<const int> n, const char* ultimo) {
    std::vector<clsString> parti;
    for (std::size_t i = 0; i < generi.size(); ++i)
        if (n[i] > 0)
            parti.push_back(
                ToCls(Quanti(n[i]) + " " + (n[i] == 1 ? generi[i].uno : generi[i].molti)));
    return ToAnsi(ElencoNomi(parti, ultimo));
}

// The rows of each kind a merge tells.
using Conti = std::array<int, std::size(kGeneriUniti)>;
Conti ContaGeneri(TZorvanArchive& archive) {
    Conti n{};
    for (std::size_t i = 0; i < n.size(); ++i)
        n[i] = ContaRighe(archive, kGeneriUniti[i].tabella);
    return n;
}

// The kinds a person picks by name: merged, each name would be there twice.
constexpr Genere kGeneriNominati[] = {
    {kUsiNominati.tabella, "uso", "usi", kUsiNominati},
    {kTariffeNominate.tabella, "tariffa", "tariffe", kTariffeNominate},
    {kModuliNominati.tabella, "modulo di stampa", "moduli di stampa", kModuliNominati},
};

// The rows of source whose name, not empty, a row of target has, kind by
// kind, named as uses and tariffs are told apart (StessoNome).
std::array<int, std::size(kGeneriNominati)> Omonimi(TZorvanArchive& target,
                                                    TZorvanArchive& source) {
    std::array<int, std::size(kGeneriNominati)> n{};
    for (std::size_t i = 0; i < n.size(); ++i) {
        const Genere& genere = kGeneriNominati[i];
        const std::vector<RigaNominata> presenti = RigheNominate(target, genere.nominata);
        for (const RigaNominata& riga : RigheNominate(source, genere.nominata))
            if (!riga.nome.IsEmpty() &&
                std::any_of(presenti.begin(), presenti.end(),
                            [&](const RigaNominata& p) { return StessoNome(p.nome, riga.nome); }))
                ++n[i];
    }
    return n;
}

// The descendant of root with the focus, the deepest one.
TWinControl* FocusedIn(TWinControl* root) {
    for (int i = 0; i < root->ControlCount(); ++i) {
        auto* child = dynamic_cast<TWinControl*>(root->Controls(i));
        if (!child) continue;
        if (TWinControl* found = FocusedIn(child)) return found;
        if (child->Focused()) return child;
    }
    return nullptr;
}

// The grid the focus is in: the focused control, or the grid whose cell
// editor it is.
TZorvanGrid* GrigliaAttiva(TfrmMainNimbra& w) {
    for (TControl* c = w.ControlloAttivo(); c; c = c->Parent())
        if (auto* grid = dynamic_cast<TZorvanGrid*>(c)) return grid;
    return nullptr;
}

// The rows of the grid's data set when they are a detail of the page's data
// set (an apportionment's instalments, a reading's values, a unit's
// parameters); null for the page's own grid and any other.
TZorvanDataSet* RigheDiDettaglio(const TfrmMainNimbra& w, TZorvanGrid* grid) {
    TZorvanDataSource* source = grid ? grid->GetZorvanDataSource() : nullptr;
    TZorvanDataSet* dataSet = source ? source->GetZorvanDataSet() : nullptr;
    if (!dataSet || dataSet == w.DataSetCorrente) return nullptr;
    for (TZorvanDataSet* d = dataSet->GetMasterSource(); d; d = d->GetMasterSource())
        if (d == w.DataSetCorrente) return dataSet;
    return nullptr;
}

// The grid the focus is in when its rows are a detail of the page's data
// set: the record bar's delete works on its rows there. Null elsewhere.
TZorvanGrid* GrigliaDettaglio(TfrmMainNimbra& w) {
    TZorvanGrid* grid = GrigliaAttiva(w);
    return RigheDiDettaglio(w, grid) ? grid : nullptr;
}

// "1 riga cambiata", "3 righe cambiate".
AnsiString Righe(int n, const char* one, const char* many) {
    return Quanti(n) + (n == 1 ? " riga " : " righe ") + (n == 1 ? one : many);
}

// What a paste did, or why it did nothing, in one sentence or two.
AnsiString EsitoIncolla(const TGridPaste& esito) {
    if (!esito.refusal.IsEmpty()) return esito.refusal;
    AnsiString text;
    if (esito.changed + esito.added == 0) {
        text = esito.same == 1 ? "Non ho cambiato nulla: la riga incollata \xE8 gi\xE0 uguale a "
                                 "quella della tabella."
                               : "Non ho cambiato nulla: le " + Quanti(esito.same) +
                                     " righe incollate sono gi\xE0 uguali a quelle della tabella.";
    } else {
        text = "Ho incollato i dati: ";
        if (esito.changed > 0) text += Righe(esito.changed, "cambiata", "cambiate");
        if (esito.changed > 0 && esito.added > 0) text += ", ";
        if (esito.added > 0) text += Righe(esito.added, "aggiunta", "aggiunte");
        if (esito.same > 0)
            text += "; " + Quanti(esito.same) +
                    (esito.same == 1 ? " riga era gi\xE0 uguale" : " righe erano gi\xE0 uguali");
        text += ".";
    }
    if (!esito.stopped.IsEmpty()) {
        text += " Mi sono fermato prima della fine: " + WithoutFinalStops(esito.stopped) + ".";
    }
    return text;
}

// The paste into the grid, told: what it changed and added, or why it did
// nothing.
void Incolla(TZorvanGrid* grid) {
    if (!grid) {
        AppWarning("Non ho incollato nulla: fai clic sulla tabella in cui incollare i dati, poi "
                   "scegli di nuovo \"Incolla dati\".");
        return;
    }
    const TGridPaste esito = grid->PasteClipboard();
    if (esito.refusal.IsEmpty() && esito.stopped.IsEmpty())
        AppInformation(EsitoIncolla(esito));
    else
        AppWarning(EsitoIncolla(esito));
}

// A number of persons as a whole number, within what an integer holds.
int WholePersons(double persons) {
    if (!(persons > 0)) return 0;
    return static_cast<int>(std::min(persons, 2147483647.0));
}

// Whether the data set writes a table whose new rows are kept only with a
// value (schema/Colonne.def).
bool ConObblighi(const mainnimbra::DataSetDiTabella& d) {
    return d.tabella && tabelle::HaObblighi(*d.tabella);
}

} // namespace

// --- Wiring -------------------------------------------------------------------

void TfrmMainNimbra::AssegnaComandi() {
    struct Command {
        const char* action;
        void (TfrmMainNimbra::*run)(TObject*);
    };
    const Command commands[] = {
        {"actNuovo", &TfrmMainNimbra::actNuovoExecute},
        {"actCarica", &TfrmMainNimbra::actCaricaExecute},
        {"actUnisci", &TfrmMainNimbra::actUnisciExecute},
        {"actSalva", &TfrmMainNimbra::actSalvaExecute},
        {"actMostraArchivio", &TfrmMainNimbra::actMostraArchivioExecute},
        {"actOk", &TfrmMainNimbra::actOkExecute},
        {"actNew", &TfrmMainNimbra::actNewExecute},
        {"actFirst", &TfrmMainNimbra::actFirstExecute},
        {"actPrevious", &TfrmMainNimbra::actPreviousExecute},
        {"actNext", &TfrmMainNimbra::actNextExecute},
        {"actLast", &TfrmMainNimbra::actLastExecute},
        {"actDelete", &TfrmMainNimbra::actDeleteExecute},
        {"actRefresh", &TfrmMainNimbra::actRefreshExecute},
        {"actHelp", &TfrmMainNimbra::actHelpExecute},
        {"actMostra", &TfrmMainNimbra::actMostraExecute},
        {"actIncolla", &TfrmMainNimbra::actIncollaExecute},
        {"actCancellaRiga", &TfrmMainNimbra::actCancellaRigaExecute},
        {"actEsportaSuFile", &TfrmMainNimbra::actEsportaSuFileExecute},
        {"actImportaDaFile", &TfrmMainNimbra::actImportaDaFileExecute},
        {"actCreaInterniDaPersone", &TfrmMainNimbra::actCreaInterniDaPersoneExecute},
        {"actCreaLetture", &TfrmMainNimbra::actCreaLettureExecute},
        {"actCaricaTariffe", &TfrmMainNimbra::actCaricaTariffeExecute},
        {"actSalvaTariffe", &TfrmMainNimbra::actSalvaTariffeExecute},
        {"actScaricaTariffe", &TfrmMainNimbra::actScaricaTariffeExecute},
        {"actDuplicaTariffa", &TfrmMainNimbra::actDuplicaTariffaExecute},
        {"actDuplicaVociUso", &TfrmMainNimbra::actDuplicaVociUsoExecute},
        {"actManuale", &TfrmMainNimbra::actManualeExecute},
        {"actAssistenzaRemota", &TfrmMainNimbra::actAssistenzaRemotaExecute},
        {"actAggiornaNimbra", &TfrmMainNimbra::actAggiornaNimbraExecute},
        // The print page's.
        {"actRicalcola", &TfrmMainNimbra::actRicalcolaExecute},
        {"actImpostaStampante", &TfrmMainNimbra::actImpostaStampanteExecute},
        {"actStampa", &TfrmMainNimbra::actStampaExecute},
        {"actPDF", &TfrmMainNimbra::actPDFExecute},
        {"actCopia", &TfrmMainNimbra::actCopiaExecute},
        {"actCopiaStampa", &TfrmMainNimbra::actCopiaStampaExecute},
        {"actDuplicaModulo", &TfrmMainNimbra::actDuplicaModuloExecute},
        {"actEsportaModulo", &TfrmMainNimbra::actEsportaModuloExecute},
        {"actImportaModulo", &TfrmMainNimbra::actImportaModuloExecute},
        {"actStileModulo", &TfrmMainNimbra::actStileModuloExecute},
    };
    for (const Command& c : commands)
        if (auto* a = Find<TAction>(c.action)) {
            auto run = c.run;
            // The record bar's own moves and entries show their rows
            // themselves (a new row stays the person's to fill in).
            static constexpr std::string_view kBarra[] = {"actOk",   "actNew",  "actFirst",
                                                          "actPrevious", "actNext", "actLast",
                                                          "actRefresh"};
            if (std::find(std::begin(kBarra), std::end(kBarra), c.action) != std::end(kBarra))
                a->OnExecute = [this, run](TObject* s) { (this->*run)(s); };
            else
                a->OnExecute = [this, run](TObject* s) { Comando([&] { (this->*run)(s); }); };
        }

    const Command buttons[] = {
        {"cmdAccorpaUsi", &TfrmMainNimbra::cmdAccorpaUsiClick},
        {"cmdAiuto", &TfrmMainNimbra::cmdAiutoClick},
        {"cmdIntPer", &TfrmMainNimbra::cmdIntPerClick},
        {"cmdIntUsi", &TfrmMainNimbra::cmdIntUsiClick},
        {"cmdParametro", &TfrmMainNimbra::cmdParametroClick},
    };
    for (const Command& c : buttons)
        if (auto* b = Find<TControl>(c.action)) {
            auto run = c.run;
            b->OnClick = [this, run](TObject* s) { Comando([&] { (this->*run)(s); }); };
        }

#define NIMBRA_DATASET_EVENT(dataSet, event, handler)                                              \
    Find<TZorvanDataSet>(#dataSet)->event = [this](auto&&... args) {                               \
        handler(std::forward<decltype(args)>(args)...);                                            \
    };
#include "app/Mainnimbra.def"
#undef NIMBRA_DATASET_EVENT

        // Ctrl+Canc in a grid deletes as the command does: after the question
        // naming the rows that depend on the row, and those rows with it.
        // Ctrl+V pastes as "Incolla dati" does, and says what it did. Ins in
        // a detail's grid adds a row there; in the page's own, "Nuovo".
#define NIMBRA_GRID(name, sheet, source, hidden, rowMoving)                                        \
    Find<TZorvanGrid>(#name)->OnDeleteRow = [this](TObject* s) {                                   \
        Comando([&] { CancellaRiga(dynamic_cast<TZorvanGrid*>(s)); });                             \
    };                                                                                             \
    Find<TZorvanGrid>(#name)->OnPaste = [this](TObject* s) {                                       \
        Comando([&] { Incolla(dynamic_cast<TZorvanGrid*>(s)); });                                  \
    };                                                                                             \
    Find<TZorvanGrid>(#name)->OnInsertRow = [this](TObject* s) {                                   \
        InserisciRiga(dynamic_cast<TZorvanGrid*>(s));                                              \
    };
#include "app/Mainnimbra.def"
#undef NIMBRA_GRID
    Find<TZorvanGrid>("grdInterni")->OnRowMoved = [this](TObject* s) { grdInterniRowMoved(s); };

    // A new row refused for a value its table requires stays in its form;
    // the cursor leaving it drops it.
    for (const mainnimbra::DataSetDiTabella& d : mainnimbra::kDataSetTabelle) {
        if (!ConObblighi(d)) continue;
        TZorvanDataSet* dataSet = Find<TZorvanDataSet>(d.dataSet);
        dataSet->OnCursorChanged = [this, dataSet, prima = dataSet->OnCursorChanged](TObject* s) {
            if (prima) prima(s);
            if (!dataSet->MakingRow()) LasciaRigheIncomplete(dataSet);
        };
    }
}

namespace {

// Runs work; each message box it shows is announced to prima, then answered
// by the hook that was there.
void AscoltaLeFinestre(const std::function<void()>& work, const std::function<void()>& prima) {
    const TModalHook fuori = SetModalHook(TModalHook());
    SetModalHook(fuori);
    const TModalHookScope ascolta([&](TModalRequest& r) {
        if (r.Kind == mkMessageBox) prima();
        const TModalHookScope risponde(fuori);
        return ModalAnswer(r);
    });
    work();
}

} // namespace

void TfrmMainNimbra::Comando(const std::function<void()>& run) {
    std::uint64_t mostrato = archivio->GetChangeCount();
    // Showing reads the rows, and the print it builds writes its totals: a
    // box it shows meanwhile does not show them again.
    bool mostrando = false;
    const auto mostra = [&] {
        if (mostrando || archivio->GetChangeCount() == mostrato) return;
        const quilbase::clsFlagScope scope(mostrando);
        MostraArchivio();
        mostrato = archivio->GetChangeCount();
    };
    // A box the command shows ("Fatto!") stands over the rows as they are
    // by then.
    AscoltaLeFinestre(run, mostra);
    mostra();
}

void TfrmMainNimbra::MostraArchivio() {
    if (!archivio->GetConnected()) return;
    // Every place first: a master read again moves its details.
    struct Letto {
        int depth;
        TZorvanDataSet* dataSet;
        TZorvanDataSet::TRowPlace place;
    };
    std::vector<Letto> letti;
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* dataSet = dynamic_cast<TZorvanDataSet*>(Components(i))) {
            int depth = 0;
            for (TZorvanDataSet* m = dataSet->GetMasterSource(); m && depth < 64; m = m->GetMasterSource())
                ++depth;
            letti.push_back({depth, dataSet, dataSet->Place()});
        }
    std::stable_sort(letti.begin(), letti.end(),
                     [](const Letto& a, const Letto& b) { return a.depth < b.depth; });
    {
        const quilbase::clsFlagScope rileggendo(rileggendo_);
        for (const Letto& l : letti)
            l.dataSet->Reread(l.place);
    }
    if (pag->ActivePage() != tbsStampe) return;
    const quilbase::clsFlagScope tace(stampaTace_);
    CreaStampa();
}

// --- Archive commands -------------------------------------------------------------

// The dialog offers a file beside the open archive, never that one.
void TfrmMainNimbra::actNuovoExecute(TObject*) {
    dlgSave->SetFileName(NomeNuovoArchivio(archivio->GetArchive()));
    const AnsiString chosen = scritture::Scegli(*this, "actNuovo");
    if (chosen.IsEmpty()) return;
    const clsString path = ToCls(chosen);
    // The open archive keeps what was typed since its last save: the
    // component itself saves on a change of file only with AutoSave. When
    // it cannot be saved it stays open, changes and all.
    if (!SalvaArchivio()) return;
    const clsString previous = archivio->GetArchive();
    Applicazione.SetArchive(archivio);
    if (!Applicazione.CloseArchive()) {
        AvvisaSalvataggioFallito(ToAnsi(previous));
        return;
    }
    archivio->SetArchive(path);
    // A new file that cannot be written leaves the window on the archive it had.
    if (!Applicazione.NewArchive(path)) {
        AvvisaSalvataggioFallito(ToAnsi(path));
        archivio->SetArchive(previous);
        ApriArchivio();
        return;
    }
    // A new archive starts with what a first start gets: without the uses
    // and the print templates nothing could be billed or printed.
    ApriArchivio(true);
}

void TfrmMainNimbra::actCaricaExecute(TObject* sender) {
    AnsiString path = ToAnsi(archivio->GetArchive());
    dlgOpen->SetFileName(path);
    if (sender != this || path.IsEmpty()) {
        if (!dlgOpen->Execute()) return;
        path = ExpandFileName(dlgOpen->FileName());
    }
    if (!path.IsEmpty()) {
        // What cannot be an archive, whatever its size, never touches the
        // archive that is open, unless a backup of it is opened instead.
        if (const AnsiString detto = NonArchivio(path); !detto.IsEmpty()) {
            NonApribile(path, detto);
            AggiornaTitolo();
            return;
        }
        if (!FileExists(path)) {
            // A file not there: its folder may not be there either.
            const bool cartella = quilbase::BlockOf(ToCls(path)) ==
                                  quilbase::ReplaceBlock::folderMissing;
            AppWarning("Non riesco ad aprire il file " + path + ": " +
                       (cartella ? "la cartella " +
                                       ToAnsi(quilbase::BlockingFolder(ToCls(path))) +
                                       " non esiste"
                                 : AnsiString("non esiste")) +
                       ".");
            AggiornaTitolo();
            return;
        }
        if (!SalvaArchivio()) {
            AggiornaTitolo();
            return;
        }
        const clsString previous = archivio->GetArchive();
        const bool wasOpen = archivio->GetConnected();
        Applicazione.SetArchive(archivio);
        if (!Applicazione.CloseArchive()) {
            AvvisaSalvataggioFallito(ToAnsi(previous));
            AggiornaTitolo();
            return;
        }
        archivio->SetArchive(ToCls(path));
        // A file that does not load whole has been told of (with its
        // backups): unless one of them was opened, the window goes back to
        // the archive it had, and the registry keeps that one's path.
        if (!ApriArchivio(false, wasOpen ? ToAnsi(previous) : AnsiString()) && wasOpen &&
            !archivio->GetConnected()) {
            archivio->SetArchive(previous);
            ApriArchivio();
        }
    }
    AggiornaTitolo();
}

void TfrmMainNimbra::actSalvaExecute(TObject*) {
    if (!archivio->GetConnected()) return;
    // A row left empty is no work to save, nor one its table refused.
    TogliRigheVuote();
    LasciaRigheIncomplete();
    SalvaConNome();
}

namespace {

// Where the work of an archive its file cannot take may go, in this order:
// "<nome> (recuperato).dat" beside it, in the user's data folder, in a
// folder of the user's own in the temporary folder, which only the user may
// read (the temporary folder is every user's). The archive may stand in the
// data folder itself, and that folder be read-only: each place is one where
// a new file may be written now, and none is named twice.
std::vector<AnsiString> DoveRecuperare(const clsString& archivio) {
    const AnsiString nome = ExpandFileName(ToAnsi(archivio));
    const AnsiString recuperato = ChangeFileExt(ExtractFileName(nome), "") + " (recuperato)";
    std::vector<AnsiString> posti;
    const auto prova = [&](const AnsiString& cartella) {
        const AnsiString path = NomeLibero(ToCls(cartella + ExtractFileName(nome)), recuperato);
        if (quilbase::BlockOf(ToCls(path)) != quilbase::ReplaceBlock::none) return;
        for (const AnsiString& posto : posti)
            if (ExtractFilePath(posto) == ExtractFilePath(path)) return;
        posti.push_back(path);
    };
    // Its own folder is never made again where it went missing.
    prova(ExtractFilePath(nome));
    const AnsiString dati = ExpandFileName(ToAnsi(GetEnvVar("APPDATA")) + "/QUIL/Nimbra/");
    ForceDirectories(dati);
    prova(dati);
    // The account's own name where the environment gives none, so no other
    // user's folder of the same name stands in the way.
    AnsiString utente = ToAnsi(GetEnvVar("USER"));
    if (utente.IsEmpty()) utente = AnsiString(UserName());
    if (utente.IsEmpty()) utente = "utente";
    const AnsiString temporanea = ExpandFileName(ToAnsi(GetEnvVar("TEMP")) + "/Nimbra-" + utente + "/");
    ForceDirectories(temporanea);
    // A folder another user made under that name stays theirs: not a place.
    std::error_code errore;
    std::filesystem::permissions(temporanea.c_str(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, errore);
    if (!errore) prova(temporanea);
    return posti;
}

} // namespace

bool TfrmMainNimbra::SalvaConNome() {
    const clsString current = archivio->GetArchive();
    // An archive its file cannot take is offered a name of its own, in a
    // folder this program can write (as found: beside it, in a read-only
    // folder, where the save then failed); a backup open in place of its
    // archive, the archive's own name.
    const AnsiString di = CopiaDi();
    AnsiString offerto = ToAnsi(current);
    if (!di.IsEmpty() && archivio->WhyNotWritable(ToCls(di)).IsEmpty()) {
        offerto = di;
    } else if (!di.IsEmpty() || !archivio->WhyNotWritable(current).IsEmpty()) {
        const std::vector<AnsiString> posti = DoveRecuperare(current);
        offerto = posti.empty() ? NomeRecuperato(current) : posti.front();
    }
    dlgSave->SetFileName(offerto);
    const AnsiString path = scritture::Scegli(*this, "actSalva");
    if (path.IsEmpty()) return false;
    // The archive's own name, for a backup open in its place: the file that
    // stands there goes aside as it was.
    if (!di.IsEmpty() && (path == di || scritture::StessoFile(ToCls(path), ToCls(di)))) {
        AnsiString perche;
        if (SalvaNellOriginale(perche)) return true;
        AppWarning("Non riesco a salvare l'archivio " + path + ": " + WithoutFinalStops(perche) +
                   "." + mainnimbra::RestaComEra(path));
        return false;
    }
    const bool saved = archivio->SaveAs(ToCls(path), {});
    // One word of what was written where; a save the disk could not confirm
    // says that instead.
    if (!saved)
        AvvisaSalvataggioFallito(path);
    else if (!archivio->GetUnconfirmedSave().IsEmpty())
        AvvisaSalvataggioNonConfermato(path);
    else
        AppInformation("Ho salvato l'archivio nel file " + path + ".");
    SalvaImpostazioni();
    AggiornaTitolo();
    return saved;
}


bool TfrmMainNimbra::SalvaAltrove(const AnsiString& motivo) {
    const AnsiString file = ToAnsi(archivio->GetArchive());
    // The close ends the archive whatever the answer: the work then goes
    // beside it. Another archive opened in its place waits for the work:
    // No keeps this one open, work and all.
    const bool chiude = chiudendo_ || SessionEnding();
    // Nobody answers at a session's end.
    if (!SessionEnding()) {
        const std::vector<AnsiString> posti = DoveRecuperare(archivio->GetArchive());
        // Only a file that is there is said to stay as it was.
        const AnsiString domanda =
            "Non riesco a salvare l'archivio " + file + ": " + WithoutFinalStops(motivo) + "." +
            mainnimbra::RestaComEra(file) +
            "\r\rVuoi salvare il lavoro con un altro nome?\r\rNo: " +
            (!chiude ? AnsiString("resta aperto questo archivio, con il lavoro.")
             : posti.empty()
                 ? AnsiString("non c'\xE8 una cartella dove salvarlo, e andr\xE0 perso.")
                 : "lo salvo in " + posti.front() + ".");
        if (Chiedi(domanda) && SalvaConNome()) return true;
        if (!chiude) return false;
    }
    const bool danneggiato = archivio->WouldOverwriteDamaged(archivio->GetArchive());
    return SalvaRecuperato(danneggiato ? AnsiString() : WithoutFinalStops(motivo));
}

bool TfrmMainNimbra::SalvaRecuperato(const AnsiString& motivo) {
    const AnsiString da = ToAnsi(archivio->GetArchive());
    // The first place that takes the work: a save that fails in one (a full
    // disk) tries the next.
    AnsiString path, perche;
    for (const AnsiString& posto : DoveRecuperare(archivio->GetArchive())) {
        if (archivio->SaveAs(ToCls(posto), {})) {
            path = posto;
            break;
        }
        perche = ToAnsi(archivio->GetSaveError());
    }
    if (path.IsEmpty()) {
        if (!SessionEnding())
            AppWarning("Non riesco a salvare il lavoro dell'archivio " + da +
                       " n\xE9 accanto ad esso, n\xE9 nella cartella dei dati, n\xE9 in quella "
                       "temporanea" +
                       (perche.IsEmpty() ? AnsiString() : ": " + WithoutFinalStops(perche)) +
                       ". Il lavoro di questa sessione non \xE8 salvato.");
        return false;
    }
    // Only the close writes it: the next start opens it, and says so again.
    recuperatoDa_ = da;
    recuperatoMotivo_ = motivo;
    AggiornaTitolo();
    if (!SessionEnding())
        AppInformation("Il lavoro \xE8 salvato nel file " + path +
                       (mainnimbra::FileAlSuoPosto(da) ? "; " + da + " \xE8 rimasto com'era."
                                                       : AnsiString(".")) +
                       " Al prossimo avvio si aprir\xE0 " + path + ".");
    return true;
}

void TfrmMainNimbra::actUnisciExecute(TObject*) {
    const clsMouseWait wait;
    if (!dlgOpen->Execute()) return;
    const AnsiString path = dlgOpen->FileName();
    const bool esiste = FileExists(path);
    if (!esiste || !zorvan::clsArchivio::IsArchiveFile(ToCls(path))) {
        AppWarning("Non ho unito nulla: il file " + path +
                   (esiste ? " non \xE8 un archivio." : " non esiste."));
        return;
    }
    merge->SetArchive(ToCls(path));
    merge->Reload(true);
    merge->SetConnected(true);
    if (!archivio->GetConnected() || !merge->GetConnected()) {
        AppWarning("Non ho unito nulla: non riesco ad aprire l'archivio " + path + ".");
        return;
    }
    // What was read of a damaged file would come without what it belongs
    // to: nothing of it is merged.
    if (!merge->GetDamagedFile().IsEmpty()) {
        std::vector<clsString> unite;
        for (const TabellaUnita& item : kMergeItems)
            unite.emplace_back(item.tabella);
        AppWarning("Non ho unito nulla: l'archivio " + path + ToAnsi(LettoInParte(*merge, unite)) +
                   ".");
        return;
    }
    // Merged into itself or a copy, every row would be there twice; merged
    // with rows of the same names (an older copy), those names would.
    const bool stesso = ArchivioAperto(path, *archivio);
    const auto omonimi = Omonimi(*archivio, *merge);
    const int nomi = std::accumulate(omonimi.begin(), omonimi.end(), 0);
    AnsiString perche;
    if (stesso || RigheGiaPresenti(*archivio, *merge)) {
        perche = (stesso ? "Il file " + path + " \xE8 l'archivio aperto"
                         : "Tutte le righe dell'archivio " + path +
                               " ci sono gi\xE0 in quello aperto: \xE8 una sua copia") +
                 ". Unendolo, ogni sua riga comparirebbe due volte.";
    } else if (nomi > 0) {
        perche = "L'archivio " + path + " ha " + Elenco(kGeneriNominati, omonimi, " e ") +
                 (nomi == 1 ? " con un nome che c'\xE8 gi\xE0 nell'archivio aperto: unendolo, "
                              "quel nome comparirebbe due volte."
                            : " con nomi che ci sono gi\xE0 nell'archivio aperto: unendolo, quei "
                              "nomi comparirebbero due volte.");
    }
    if (!perche.IsEmpty()) {
        const AnsiString aggiungerei = Elenco(kGeneriUniti, ContaGeneri(*merge), ", ");
        const AnsiString domanda =
            perche +
            (aggiungerei.IsEmpty() ? AnsiString() : "\r\rAggiungerei: " + aggiungerei + ".") +
            "\r\rLo unisco lo stesso?";
        if (AppMessageBox(domanda, true, MB_ICONQUESTION | MB_YESNO) != IDYES) return;
    }
    const Conti prima = ContaGeneri(*archivio);
    // What was there before: the merged rows are the others.
    const std::vector<int> usi = Chiavi(*archivio, kUsiNominati);
    const std::vector<int> tariffe = Chiavi(*archivio, kTariffeNominate);
    clsCStrings items;
    for (const TabellaUnita& item : kMergeItems)
        items.AddValue(VoceDiUnione(item), 1);
    clsIntegers map;
    std::vector<TImportLeftOut> lasciate;
    const bool unito = archivio->ImportArchiveWithMap(merge, items, map, &lasciate);
    const bool collegati = unito && RemapApportionmentReadings(*archivio, map);
    std::vector<clsString> rinominate;
    if (collegati) {
        // Tariffs and uses come in as a tariff file's do, and are sorted
        // out the same way.
        DistinguiTariffeCaricate(*archivio, tariffe, &rinominate);
        OffriAccorpaUsi(*archivio, UsiGiaPresenti(*archivio, usi), "L'archivio unito ha",
                        "S\xEC: le voci e gli interni uniti passano agli usi gi\xE0 presenti.\nNo: "
                        "restano usi a parte con lo stesso nome, ciascuno con le sue voci e i suoi "
                        "interni.");
    }
    ApriArchivio();
    const Conti dopo = ContaGeneri(*archivio);
    Conti aggiunti{};
    for (std::size_t i = 0; i < aggiunti.size(); ++i)
        aggiunti[i] = dopo[i] - prima[i];
    const AnsiString elenco = Elenco(kGeneriUniti, aggiunti, ", ");
    if (!unito)
        AppWarning("Non ho unito nulla: non riesco a leggere l'archivio " + path + ".");
    else if (!collegati)
        AppWarning("Ho unito l'archivio " + path +
                   ", ma i suoi riparti non sono collegati alle loro letture: l'archivio aperto "
                   "non ha accettato la modifica.");
    else if (elenco.IsEmpty())
        AppInformation("Non ho aggiunto nulla: l'archivio " + path + " non ha righe da unire.");
    else
        AppInformation("Aggiunti: " + elenco + "." + ToAnsi(DettoRinominate(rinominate)) +
                       Paragrafo(nimbra::DettoSenzaRiferite(lasciate, "unit")));
}

void TfrmMainNimbra::actMostraArchivioExecute(TObject*) {
    const AnsiString cartella = ExtractFilePath(ToAnsi(archivio->GetArchive()));
    if (ShellOpen(cartella)) return;
    AppWarning(
        "Non riesco ad aprire la cartella " + ExcludeTrailingPathDelimiter(cartella) +
        (DirectoryExists(cartella) ? ": nessun programma per le cartelle." : ": non c'\xE8."));
}

// --- The current page's rows ---------------------------------------------------------

bool TfrmMainNimbra::SenzaRigaMadre(TZorvanDataSet& dataSet) {
    if (dataSet.MasterHasRow()) return false;
    // The row a new one belongs to, as a person names it.
    static constexpr std::pair<const char*, const char*> kMadri[] = {
        {"tblCondomini", "un condominio"}, {"tblTariffe", "una tariffa"},
        {"tblInterni", "un interno"},      {"tblLetture", "una data di lettura"},
        {"tblRiparti", "un riparto"},      {"tblModuli", "un modulo"},
    };
    const AnsiString madre = dataSet.GetMasterSource()->Name();
    AnsiString nome = "una scheda";
    for (const auto& [dataSetMadre, detto] : kMadri)
        if (madre == dataSetMadre) nome = detto;
    AppWarning("Non c'\xE8 " + nome + " a cui aggiungere la nuova scheda: aggiungi prima " + nome +
               ".");
    return true;
}

void TfrmMainNimbra::InserisciRiga(TZorvanGrid* grid) {
    TZorvanDataSet* righe = RigheDiDettaglio(*this, grid);
    if (!righe) {
        if (auto* nuovo = Find<TAction>("actNew")) nuovo->Execute();
        return;
    }
    if (SenzaRigaMadre(*righe)) return;
    // Made as Down on the grid's last row makes one; left as it is made, it
    // goes again.
    try {
        quilbase::BestEffort(grid->AppendDataRow());
    } catch (const Exception& e) {
        AppWarning(e.Message());
    }
}

void TfrmMainNimbra::actNewExecute(TObject*) {
    if (!DataSetCorrente) return;
    // A data set refuses a new row by raising before it (the template list
    // asks first): its text is the answer, and the window goes on.
    try {
        // Left as it is made, the row goes again (TogliRigheVuote). A row
        // of the page's own table, wherever the focus stands: the form then
        // shows the row being made.
        if (SenzaRigaMadre(*DataSetCorrente)) return;
        if (DataSetCorrente->NewBlankRow() < 0) {
            const AnsiString perche = DataSetCorrente->RowRefusal();
            AppWarning("Non riesco ad aggiungere una riga: " +
                       (perche.IsEmpty() ? AnsiString("l'archivio non l'ha accettata") : perche) +
                       ".");
            return;
        }
    } catch (const Exception& e) {
        AppWarning(e.Message());
        return;
    }
    // A row made before and left without a value its table requires goes.
    LasciaRigheIncomplete(DataSetCorrente);
    DataSetCorrente->Refresh(nmCursorChanged);
    // Typed next, the row's first field: also after a click on the page's
    // tab, which keeps the focus on the tabs.
    FuocoNelModulo();
}

void TfrmMainNimbra::MuoviScheda(int (TZorvanDataSet::*move)()) {
    if (!DataSetCorrente) return;
    const int prima = DataSetCorrente->GetCurrentRow();
    (DataSetCorrente->*move)();
    // Past either end the cursor would stand on no row and the pane go
    // blank: it stays on the last or first row it was on.
    const int righe = DataSetCorrente->GetRowCount();
    const auto suUnaRiga = [righe](int row) { return row >= 0 && row < righe; };
    if (!suUnaRiga(DataSetCorrente->GetCurrentRow()) && suUnaRiga(prima))
        DataSetCorrente->SetCurrentRow(prima);
    DataSetCorrente->Refresh(nmCursorChanged);
}

void TfrmMainNimbra::actFirstExecute(TObject*) {
    MuoviScheda(&TZorvanDataSet::First);
}

void TfrmMainNimbra::actPreviousExecute(TObject*) {
    MuoviScheda(&TZorvanDataSet::Previous);
}

void TfrmMainNimbra::actNextExecute(TObject*) {
    MuoviScheda(&TZorvanDataSet::Next);
}

void TfrmMainNimbra::actLastExecute(TObject*) {
    MuoviScheda(&TZorvanDataSet::Last);
}

namespace {

// The table a data set's rows come from, as the engine knows its query.
std::string TabellaDi(TZorvanArchive& archivio, const TZorvanDataSet& dataSet) {
    zorvan::clsTableInfo info;
    if (!archivio.SqlGetSourceTableInfo(dataSet.GetSqlId(), info)) return {};
    return info.GetName().ToStd();
}

// Deletes a row of the data set with the rows that depend on it, after the
// question that names them (No deletes nothing). The row goes first, so a
// data set that refuses its delete keeps every dependant; then the window's
// data sets read the archive again.
template <class DeleteRow>
void CancellaConDipendenti(TfrmMainNimbra& w, TZorvanDataSet& dataSet, int row,
                           DeleteRow cancella) {
    // The rows left empty under the row are none of its dependants.
    w.TogliRigheVuote(&dataSet);
    const std::string tabella = TabellaDi(*w.archivio, dataSet);
    const std::string chiave = nimbra::ChiaveDi(tabella);
    const int id = chiave.empty() ? 0 : dataSet.GetIntFieldByName(chiave.c_str(), row, kPlainField);
    const nimbra::Dipendenti dipendenti = nimbra::TrovaDipendenti(*w.archivio, tabella, id);
    const AnsiString domanda = nimbra::DomandaCancellazione(*w.archivio, tabella, id, dipendenti);
    if (!ChiediCancellazione(domanda)) return;
    if (!cancella() || dipendenti.Vuoti()) return;
    if (!nimbra::CancellaDipendenti(*w.archivio, dipendenti))
        AppWarning("Non riesco a cancellare tutte le schede collegate.");
    // Read again where each stood: the condominium chosen stays chosen.
    w.MostraArchivio();
}

} // namespace

void TfrmMainNimbra::actDeleteExecute(TObject*) {
    if (!DataSetCorrente) return;
    // In a detail's grid the row that goes is the grid's, as with Ctrl+Canc
    // there: the bar's button and the key the hint names are one command.
    if (TZorvanGrid* dettaglio = GrigliaDettaglio(*this)) {
        CancellaRiga(dettaglio);
        return;
    }
    TZorvanDataSet& dataSet = *DataSetCorrente;
    CancellaConDipendenti(*this, dataSet, kCurrentRow, [&] { return dataSet.DeleteRow(kCurrentRow); });
}

void TfrmMainNimbra::actRefreshExecute(TObject*) {
    if (DataSetCorrente)
        DataSetCorrente->Reload(true);
    else
        CreaStampa();
}

void TfrmMainNimbra::actEsportaSuFileExecute(TObject*) {
    if (!DataSetCorrente) return;
    const AnsiString path = scritture::Scegli(*this, "actEsportaSuFile");
    if (path.IsEmpty()) return;
    // The engine leaves in errno what the system said to the call that failed.
    errno = 0;
    if (!DataSetCorrente->SaveToTxt(ToCls(path), {.header = true})) {
        const int error = errno;
        AppWarning("Non riesco a scrivere il file " + path + ": " +
                   mainnimbra::PercheNonScritto(error ? SysErrorMessage(error) : AnsiString()) +
                   ".");
        return;
    }
    const int righe = DataSetCorrente->GetRowCount();
    AppInformation("Ho esportato " + Quanti(righe) + (righe == 1 ? " riga" : " righe") +
                   " nel file " + path + ".");
}

namespace {

// Each row of the data set as its text export writes it, by its key.
std::map<std::string, std::string> RighePerChiave(TZorvanDataSet& dataSet) {
    std::map<std::string, std::string> righe;
    const int chiave = dataSet.GetAutoIncColumn();
    quilbase::clsStrings linee;
    if (chiave < 0 || !dataSet.SaveToList(linee, {})) return righe;
    for (int i = 0; i < linee.Count(); ++i) {
        int pos = 0;
        const clsString key = quilbase::GetTokenAt(linee.ValueAt(i), '\t', pos, chiave);
        righe.emplace(key.ToStd(), linee.ValueAt(i).ToStd());
    }
    return righe;
}

// The lines of a file of rows with its names (Esporta su file): how many
// name a row of righe by its key, and how many name none, which the merge
// makes rows of.
struct Linee {
    int esistenti = 0;
    int nuove = 0;
};
Linee ContaLinee(const AnsiString& path, TZorvanDataSet& dataSet,
                 const std::map<std::string, std::string>& righe) {
    Linee conto;
    clsString testo;
    if (testo.LoadFromFile(ToCls(path)) <= 0) return conto;
    const clsCStrings linee(testo);
    if (linee.Count() == 0) return conto;
    const int chiave = dataSet.GetAutoIncColumn();
    const AnsiString nomeChiave = chiave >= 0 ? ToAnsi(dataSet.GetFieldName(chiave)) : AnsiString();
    quilbase::clsStrings nomi;
    nomi.Split(linee.ValueAt(0), '\t');
    int dove = -1;
    for (int k = 0; k < nomi.Count() && dove < 0; ++k) {
        clsString nome = nomi.ValueAt(k);
        if (SameText(ToAnsi(nome.Unquote(true, 0)), nomeChiave)) dove = k;
    }
    for (int i = 1; i < linee.Count(); ++i) {
        clsString linea = linee.ValueAt(i);
        if (linea.Trim().IsEmpty()) continue;
        int pos = 0;
        clsString key =
            dove >= 0 ? quilbase::GetTokenAt(linee.ValueAt(i), '\t', pos, dove) : clsString();
        const int id = key.Unquote(true, 0).Trim().ToInt();
        if (id >= 1 && righe.count(quilbase::Decimal(id).ToStd()))
            ++conto.esistenti;
        else
            ++conto.nuove;
    }
    return conto;
}

// "1 riga cambiata", "2 nuove", "nessuna lasciata com'era".
AnsiString Conto(int n, const char* una, const char* molte) {
    if (n == 0) return AnsiString("nessuna ") + una;
    return Quanti(n) + " " + (n == 1 ? una : molte);
}

} // namespace

// A file cut short is refused whole by the engine, before any row changes.
void TfrmMainNimbra::actImportaDaFileExecute(TObject*) {
    if (!DataSetCorrente || !dlgLoadTxt->Execute()) return;
    const AnsiString path = dlgLoadTxt->FileName();
    const std::map<std::string, std::string> prima = RighePerChiave(*DataSetCorrente);
    const Linee linee = ContaLinee(path, *DataSetCorrente, prima);
    const bool unite = DataSetCorrente->MergeFromTxt(ToCls(path), {.withHeader = true});
    // A line that breaks a field's rule, or names that are not of this
    // table, keep every line out.
    if (!unite && !DataSetCorrente->MergeRefusal().IsEmpty()) {
        AppWarning("Non ho importato nulla dal file " + path + ", " +
                   DataSetCorrente->MergeRefusal());
        return;
    }
    // Lines with the key of a row update it, or leave it as it was; the
    // others are rows of their own. What changed is said whatever the
    // engine answered.
    const std::map<std::string, std::string> dopo = RighePerChiave(*DataSetCorrente);
    if (!unite && dopo == prima) {
        AppWarning("Non ho importato righe dal file " + path +
                   ": manca, non si legge, \xE8 troncato o non ha righe per questa scheda.");
        return;
    }
    int cambiate = 0;
    for (const auto& [chiave, riga] : prima) {
        const auto ora = dopo.find(chiave);
        if (ora == dopo.end() || ora->second != riga) ++cambiate;
    }
    AppInformation(
        "Ho importato il file " + path + ": " + Conto(cambiate, "riga cambiata", "righe cambiate") +
        ", " + Conto(linee.nuove, "nuova", "nuove") + ", " +
        Conto(std::max(0, linee.esistenti - cambiate), "lasciata com'era", "lasciate com'erano") +
        ".");
}

TWinControl* TfrmMainNimbra::ControlloAttivo() {
    return FocusedIn(this);
}

TZorvanDataSet* TfrmMainNimbra::TabellaDaCopiare() {
    if (TZorvanGrid* grid = GrigliaAttiva(*this))
        if (TZorvanDataSource* source = grid->GetZorvanDataSource())
            if (TZorvanDataSet* dataSet = source->GetZorvanDataSet()) return dataSet;
    return pag->ActivePage() == tbsLetture ? Find<TZorvanDataSet>("tblDettagli") : DataSetCorrente;
}

void TfrmMainNimbra::TogliRigheVuote(TZorvanDataSet* tranne) {
    // A refused entry is the person's, for the row it was typed on.
    if (TestoInSospeso(ControlloAttivo())) return;
    std::vector<TZorvanDataSet*> tenute;
    for (TZorvanDataSet* d = tranne; d; d = d->GetMasterSource())
        tenute.push_back(d);
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* dataSet = dynamic_cast<TZorvanDataSet*>(Components(i)))
            if (std::find(tenute.begin(), tenute.end(), dataSet) == tenute.end())
                dataSet->TakeBackBlankRow();
}

void TfrmMainNimbra::LasciaRigheIncomplete(TZorvanDataSet* soloDi) {
    if (lasciando_ || !archivio->GetConnected()) return;
    // A refused entry is the person's, for the row it was typed on.
    if (TestoInSospeso(ControlloAttivo())) return;
    const quilbase::clsFlagScope lasciando(lasciando_);
    AnsiString detto;
    bool dipendentiTolti = false;
    for (const mainnimbra::DataSetDiTabella& d : mainnimbra::kDataSetTabelle) {
        if (!ConObblighi(d)) continue;
        TZorvanDataSet* dataSet = Find<TZorvanDataSet>(d.dataSet);
        if (!dataSet || (soloDi && dataSet != soloDi)) continue;
        std::vector<unsigned int> righe = dataSet->IncompleteMadeRows();
        // Only the cursor moved: the row it stands on is the person's now.
        const unsigned int corrente =
            dataSet->GetCurrentRow() >= 0 ? static_cast<unsigned int>(dataSet->GetRowIdObj()) : 0;
        if (soloDi) std::erase(righe, corrente);
        if (righe.empty()) continue;
        const std::string tabella = TabellaDi(*archivio, *dataSet);
        const std::string chiave = nimbra::ChiaveDi(tabella);
        for (const unsigned int oggetto : righe) {
            const int row = dataSet->FindRowByIdObj(oggetto);
            if (row < 0) continue;
            const int id =
                chiave.empty() ? 0 : dataSet->GetIntFieldByName(chiave.c_str(), row, kPlainField);
            const nimbra::Dipendenti dipendenti = nimbra::TrovaDipendenti(*archivio, tabella, id);
            const bool suQuella = dataSet->GetCurrentRow() == row;
            // What goes is said by the words of the value it lacks.
            const int colonna = dataSet->MissingField(row);
            const tabelle::Regola manca = tabelle::RegolaDi(
                *d.tabella, colonna >= 0 ? dataSet->GetFieldName(colonna).ToStd() : std::string());
            if (!dataSet->DeleteRow(row)) continue;
            // The cursor that stood on it goes to the row before, as on a
            // blank row taken back: the pages under it show rows.
            if (const int righeRimaste = dataSet->GetRowCount(); suQuella && righeRimaste > 0)
                dataSet->SetCurrentRow(std::min(std::max(row - 1, 0), righeRimaste - 1));
            if (!dipendenti.Vuoti()) {
                dipendentiTolti = true;
                if (!nimbra::CancellaDipendenti(*archivio, dipendenti))
                    AppWarning("Non riesco a cancellare tutte le schede collegate.");
            }
            if (manca.obbligo)
                detto += (detto.IsEmpty() ? "" : "\n") + AnsiString(manca.obbligo->seLasciata);
        }
        if (soloDi && corrente != 0)
            if (const int row = dataSet->FindRowByIdObj(corrente); row >= 0)
                dataSet->SetCurrentRow(row);
    }
    if (dipendentiTolti) MostraArchivio();
    if (!detto.IsEmpty()) AppWarning(detto);
}

bool TfrmMainNimbra::ScriviDigitato() {
    // A field says something as it is left only to refuse what it held
    // (said once: left again as it was, it may say nothing).
    bool detto = false;
    TWinControl* attivo = nullptr;
    AscoltaLeFinestre([&] { attivo = ScriviControlloAttivo(); }, [&] { detto = true; });
    if (detto) return false;
    // Left again as it was, the field said nothing: the gate says why it
    // stops, so no command, page or row change stops in silence.
    if (TestoInSospeso(attivo)) {
        DiciInSospeso(attivo);
        return false;
    }
    return true;
}

// A bound control writes its text back when it loses the focus.
TWinControl* TfrmMainNimbra::ScriviControlloAttivo() {
    TWinControl* focused = ControlloAttivo();
    if (!focused) return nullptr;
    // Only a control that can take the focus is given it (SetFocus raises
    // for a hidden or disabled one).
    if (tlbRecord->CanFocus()) tlbRecord->SetFocus();
    if (focused->CanFocus()) focused->SetFocus();
    return focused;
}

void TfrmMainNimbra::actIncollaExecute(TObject*) {
    Incolla(GrigliaAttiva(*this));
}

void TfrmMainNimbra::actCancellaRigaExecute(TObject*) {
    CancellaRiga(GrigliaAttiva(*this));
}

void TfrmMainNimbra::CancellaRiga(TZorvanGrid* grid) {
    if (!grid) return;
    TZorvanDataSource* source = grid->GetZorvanDataSource();
    TZorvanDataSet* dataSet = source ? source->GetZorvanDataSet() : nullptr;
    if (!dataSet || grid->Row() < grid->FixedRows()) {
        grid->DeleteCurrentRow();
        return;
    }
    CancellaConDipendenti(*this, *dataSet, grid->Row() - grid->FixedRows(),
                          [grid] { return grid->DeleteCurrentRow(); });
}

void TfrmMainNimbra::actMostraExecute(TObject*) {
    static constexpr std::pair<const char*, const char*> kPanes[] = {
        {"tbsUsi", "pagDatiUsi"},         {"tbsTariffe", "pagDatiTariffe"},
        {"tbsVoci", "pagDatiVoce"},       {"tbsCondomini", "pagDatiCondomini"},
        {"tbsPersone", "pagDatiPersone"}, {"tbsInterni", "pagDatiInterni"},
        {"tbsLetture", "pagDatiLetture"}, {"tbsRiparti", "pagDatiRiparti"},
        {"tbsStampe", "pagStampe"},
    };
    TTabSheet* page = pag->ActivePage();
    if (!page) return;
    for (const auto& [sheet, paneName] : kPanes) {
        if (page != Find<TTabSheet>(sheet)) continue;
        auto* pane = Find<TPageControl>(paneName);
        pane->SetVisible(!pane->Visible());
        if (page == tbsStampe) {
            auto* panStampe = Find<TPanel>("panStampe");
            if (pane->Visible()) {
                panStampe->SetAlign(alLeft);
                panStampe->SetWidth(200);
            } else {
                panStampe->SetAlign(alClient);
            }
        }
        Repaint();
        return;
    }
}

// --- General actions -------------------------------------------------------------------

void TfrmMainNimbra::actManualeExecute(TObject*) {
    const AnsiString manuale = ProgramFolder() + "Nimbra.pdf";
    if (!FileExists(manuale))
        AppInformation("Il manuale di Nimbra non \xE8 installato: manca il file " + manuale + ".");
    else if (!ShellOpen(manuale))
        AppWarning("Non riesco ad aprire il manuale " + manuale + ".");
}

void TfrmMainNimbra::actHelpExecute(TObject*) {
    Beep();
}

void TfrmMainNimbra::ImpostaTitolo(const clsString& text) {
    if (frmMainNimbra) frmMainNimbra->SetCaption(ToAnsi(text));
}

void TfrmMainNimbra::actAggiornaNimbraExecute(TObject*) {
    const clsMouseWait wait;
    if (!Chiedi("Vuoi aggiornare Nimbra?")) return;
    const clsString folder = GetEnvVar("APPDATA") + "/QUIL/Nimbra/Setups";
    ForceDirectories(ToAnsi(folder));
    clsVCLApplication* frame = GlobalApplication();
    if (!frame) return;
    const bool started = frame->UpdateProgram(
        "[Nimbra]", folder,
        [this](std::int64_t done, std::int64_t total) { barStatoEnter(done, total); },
        &TfrmMainNimbra::ImpostaTitolo);
    // The steps of the download were shown in the title: it names the
    // archive again, whatever the outcome.
    AggiornaTitolo();
    if (started) Close();
}

void TfrmMainNimbra::actAssistenzaRemotaExecute(TObject*) {
    const clsMouseWait wait;
    if (clsVCLApplication* frame = GlobalApplication()) frame->RemoteAssistance();
}

void TfrmMainNimbra::cmdAiutoClick(TObject*) {
    clsCStrings lines;
    for (const TipoVoce& tipo : kTipiVoce)
        lines.AddValue(clsString(tipo.etichetta) + "\t" + tipo.aiuto, 1);
    const int chosen = TfrmSceltaLista::ScegliDaLista("Tipo di riparto della Voce",
                                                      "Scegli il tipo di riparto per questa Voce",
                                                      lines, false, nullptr);
    if (chosen < 0 || chosen >= static_cast<int>(std::size(kTipiVoce))) return;
    TZorvanDataSet* voci = Find<TZorvanDataSet>("tblVoci");
    if (!Scrivi(*voci, CAMPO(Voci, Tipo), chosen)) return;
    voci->Refresh(nmDataChanged);
}

// --- Units, people and uses ------------------------------------------------------------

// Asks first, with the count: a condominium of many people gets as many
// units at once. Then says what it made.
void TfrmMainNimbra::actCreaInterniDaPersoneExecute(TObject*) {
    const int condominio =
        tblCondomini->GetIntFieldByName(CAMPO(Condomini, idCondominio), kCurrentRow, kPlainField);
    if (condominio == 0) return;
    TZorvanDataSet* persone = Find<TZorvanDataSet>("tblPersone");
    TZorvanDataSet* interni = Find<TZorvanDataSet>("tblInterni");
    persone->Reload(true);
    // The numbers go on from the units there are: a count that cannot be
    // read would number the new ones from the start.
    const int count = interni->GetRowCount();
    if (count < 0) {
        const AnsiString motivo = ToAnsi(interni->GetReadError());
        AppWarning("Non riesco a creare gli interni: " +
                   (motivo.IsEmpty() ? AnsiString("non so quanti interni ci sono")
                                     : WithoutFinalStops(motivo)) +
                   ".");
        return;
    }
    // Each person without a unit with the number of the unit made for it:
    // a row that makes no unit still uses its number up.
    std::vector<std::pair<int, int>> nuovi;
    {
        using tabelle::Qualificato;
        const clsString persona = Qualificato(COLONNA(Persone, idPersona));
        const TZorvanQueryHandle query(
            *archivio,
            tabelle::SelezionaTutto(tabelle::Tabella::Persone) +
                tabelle::UnisciA(COLONNA(Persone, idPersona), COLONNA(Interni, idPersona)) +
                " where " + Qualificato(COLONNA(Interni, idPersona)) + "=0 and " +
                Qualificato(COLONNA(Persone, idCondominio)) + "=" + Decimal(condominio));
        for (int number = count + 1; query.Valid() && !archivio->SqlEof(query.Get());
             archivio->SqlNext(query.Get()), ++number)
            if (const int idPersona =
                    archivio->SqlGetIntFieldByName(query.Get(), persona, kPlainField))
                nuovi.emplace_back(idPersona, number);
    }
    const int n = static_cast<int>(nuovi.size());
    if (n == 0) {
        const AnsiString nome = ToAnsi(
            tblCondomini->GetTextFieldByName(CAMPO(Condomini, Nome), kCurrentRow, kPlainField)
                .Trim());
        AppInformation("Il condominio" + (nome.IsEmpty() ? AnsiString() : " " + nome) +
                       " non ha persone senza interno: non ho creato nessun interno.");
        return;
    }
    const AnsiString domanda =
        n == 1 ? AnsiString("Creo 1 interno per l'unica persona senza interno?")
               : "Creo " + Quanti(n) + " interni, uno per ogni persona senza interno?";
    if (AppMessageBox(domanda, false, MB_ICONQUESTION | MB_YESNO) != IDYES) return;
    int fatti = 0;
    int primo = 0;
    int ultimo = 0;
    // A field the archive refuses stops the command: its unit goes, and the
    // count says the rest were not made.
    AnsiString nonScritto;
    for (const auto& [persona, number] : nuovi) {
        if (interni->NewDataRow({.move = true}) < 0) continue;
        if (!interni->SetIntFieldByName(CAMPO(Interni, idPersona), persona, kCurrentRow,
                                        kPlainField))
            nonScritto = NonScritto(*interni, CAMPO(Interni, idPersona), kCurrentRow);
        else if (!interni->SetTextFieldByName(CAMPO(Interni, Interno), Decimal(number), kCurrentRow,
                                              kPlainField))
            nonScritto = NonScritto(*interni, CAMPO(Interni, Interno), kCurrentRow);
        if (!nonScritto.IsEmpty()) {
            // A clean-up after the refusal, which the warning tells.
            quilbase::AfterFailure(interni->DeleteRow(interni->GetCurrentRow()));
            break;
        }
        if (fatti++ == 0) primo = number;
        ultimo = number;
    }
    // The fields were written after the row was shown: the pane shows them.
    if (fatti > 0) interni->Refresh(nmDataChanged);
    persone->Reload(true);
    // The numbers as the counts beside them read.
    AnsiString numerati = ", numerati da " + Quanti(primo) + " a " + Quanti(ultimo);
    if (fatti == 1) numerati = ", il numero " + Quanti(primo);
    if (fatti == 2) numerati = ", i numeri " + Quanti(primo) + " e " + Quanti(ultimo);
    if (fatti == n)
        AppInformation("Ho creato " + Quanti(fatti) + (fatti == 1 ? " interno" : " interni") +
                       numerati + ".");
    else if (fatti == 0)
        AppWarning("Non ho creato nessun interno: l'archivio non li ha accettati." +
                   (nonScritto.IsEmpty() ? AnsiString() : " " + nonScritto));
    else
        AppWarning("Ho creato " + Quanti(fatti) + " su " + Quanti(n) + " interni" + numerati +
                   ": l'archivio non ha accettato gli altri " + Quanti(n - fatti) + "." +
                   (nonScritto.IsEmpty() ? AnsiString() : " " + nonScritto));
}

namespace {

// Chooses a row of the list sql selects (its key column chiave) for the
// field campo of the current unit; nothing without a condominium or a
// choice.
void ScegliPerInterno(TfrmMainNimbra& w, const char* caption, const char* prompt,
                      const clsString& sql, const char* chiave, const char* campo) {
    if (w.tblCondomini->GetIntFieldByName(CAMPO(Condomini, idCondominio), kCurrentRow,
                                          kPlainField) == 0)
        return;
    const int chosen =
        TfrmSceltaLista::Scegli(w.archivio, caption, prompt, sql.c_str(), chiave, chiave);
    if (chosen <= 0) return;
    TZorvanDataSet* interni = w.Find<TZorvanDataSet>("tblInterni");
    if (!Scrivi(*interni, campo, chosen)) return;
    interni->Refresh(nmDataChanged);
}

} // namespace

void TfrmMainNimbra::cmdIntPerClick(TObject*) {
    const int condominio =
        tblCondomini->GetIntFieldByName(CAMPO(Condomini, idCondominio), kCurrentRow, kPlainField);
    ScegliPerInterno(
        *this, "Seleziona la persona", "Scegli la Persona da associare all'interno.",
        tabelle::Seleziona({COLONNA(Persone, idPersona), COLONNA(Persone, Nominativo)}) +
            tabelle::Dove(COLONNA(Persone, idCondominio), condominio),
        CAMPO(Persone, idPersona), CAMPO(Interni, idPersona));
}

void TfrmMainNimbra::cmdIntUsiClick(TObject*) {
    ScegliPerInterno(*this, "Seleziona la destinazione d'uso",
                     "Scegli la destinazione d'uso dell'interno.",
                     tabelle::Seleziona({COLONNA(Usi, idUso), COLONNA(Usi, Nome)}) +
                         tabelle::OrdinatoPer({COLONNA(Usi, Nome)}),
                     CAMPO(Usi, idUso), CAMPO(Interni, idUso));
}

// A new unit comes after the last one of its condominium, in every list
// and print, whatever order a drag left the others in.
void TfrmMainNimbra::tblInterniNewRecord(TObject*) {
    TZorvanDataSet* interni = Find<TZorvanDataSet>("tblInterni");
    ScriviInEvento(*interni, CAMPO(Interni, NumPersone), 1.0);
    const int condominio =
        tblCondomini->GetIntFieldByName(CAMPO(Condomini, idCondominio), kCurrentRow, kPlainField);
    const int nuovo =
        interni->GetIntFieldByName(CAMPO(Interni, idInterno), kCurrentRow, kPlainField);
    const clsString ordine = CAMPO(Interni, Ordine);
    const clsString interno = CAMPO(Interni, idInterno);
    const TZorvanQueryHandle ultimo(
        *archivio, tabelle::Seleziona({COLONNA(Interni, Ordine), COLONNA(Interni, idInterno)}) +
                       tabelle::Dove(COLONNA(Interni, idCondominio), condominio) + " and " +
                       interno + "<>" + Decimal(nuovo) + " order by " + ordine + " desc," +
                       interno + " desc");
    if (!ultimo.Valid() || archivio->SqlEof(ultimo.Get())) return;
    // At the top of the range the order is shared, and the key comes after.
    const int piuAlto = archivio->SqlGetIntFieldByName(ultimo.Get(), ordine, kPlainField);
    ScriviInEvento(*interni, CAMPO(Interni, Ordine), std::min(piuAlto, INT_MAX - 1) + 1);
}

void TfrmMainNimbra::cmdAccorpaUsiClick(TObject*) {
    if (!Chiedi("Accorpo gli usi che hanno lo stesso nome?")) return;
    Applicazione.SetArchive(archivio);
    std::vector<clsNimbra::UsiAccorpati> accorpati;
    if (!Applicazione.AccorpaUsi(&accorpati)) {
        AppWarning("Non riesco ad accorpare gli usi.");
        return;
    }
    if (accorpati.empty()) {
        AppInformation("Non ho accorpato nulla: non ci sono usi con lo stesso nome.");
        return;
    }
    // Each use that took others, by name: "Bagno" in "BAGNO".
    const auto nome = [](const clsString& n) {
        return n.IsEmpty() ? clsString("un uso senza nome") : "\"" + n + "\"";
    };
    clsString detto = "Ho accorpato gli usi con lo stesso nome, con le loro voci e i loro interni:";
    for (const clsNimbra::UsiAccorpati& a : accorpati) {
        std::vector<clsString> doppi;
        for (const clsString& d : a.doppi)
            doppi.push_back(nome(d));
        detto += "\n" + ElencoNomi(doppi) + " in " + nome(a.nome);
    }
    AppInformation(ToAnsi(detto + "."));
}

// --- Readings -------------------------------------------------------------------------------

void TfrmMainNimbra::actCreaLettureExecute(TObject*) {
    const int condominio =
        tblCondomini->GetIntFieldByName(CAMPO(Condomini, idCondominio), kCurrentRow, kPlainField);
    if (condominio == 0) {
        AppInformation("Scegli prima un condominio: le letture si creano per i suoi interni.");
        return;
    }
    const int lettura =
        Find<TZorvanDataSet>("tblLetture")
            ->GetIntFieldByName(CAMPO(Letture, idLettura), kCurrentRow, kPlainField);
    if (lettura == 0) {
        AppInformation("Aggiungi prima una lettura: le righe si creano per la lettura scelta.");
        return;
    }
    TZorvanDataSet* dettagli = Find<TZorvanDataSet>("tblDettagli");
    auto* grid = Find<TZorvanGrid>("grdDettagli");
    int interni = 0;
    int fatti = 0;
    int rifiutati = 0;
    // A field the archive did not take stops the command: its row goes.
    AnsiString nonScritto;
    // One redraw at the end rather than one for every new detail.
    grid->EnableUpdates(false);
    {
        const TZorvanQueryHandle query(
            *archivio, tabelle::SelezionaTutto(COLONNA(Interni, idCondominio), condominio) +
                           tabelle::OrdinatoPer({COLONNA(Interni, Ordine)}));
        for (; !archivio->SqlEof(query.Get()); archivio->SqlNext(query.Get())) {
            const int interno =
                archivio->SqlGetIntFieldByName(query.Get(), CAMPO(Interni, idInterno), kPlainField);
            if (interno == 0) continue;
            ++interni;
            const int existing = archivio->QueryInt(
                tabelle::Seleziona({COLONNA(Dettagli, idDettaglio), COLONNA(Dettagli, idCondominio),
                                    COLONNA(Dettagli, idInterno), COLONNA(Dettagli, idLettura)}) +
                    tabelle::Dove(COLONNA(Dettagli, idInterno), interno) +
                    tabelle::E(COLONNA(Dettagli, idLettura), lettura),
                0);
            if (existing != 0) continue;
            const std::pair<const char*, int> campi[] = {
                {CAMPO(Dettagli, idInterno), interno},
                {CAMPO(Dettagli, idCondominio), condominio},
                {CAMPO(Dettagli, NumPersone),
                 WholePersons(archivio->SqlGetDoubleFieldByName(
                     query.Get(), CAMPO(Interni, NumPersone), kPlainField))},
                {CAMPO(Dettagli, Ordine),
                 archivio->SqlGetIntFieldByName(query.Get(), CAMPO(Interni, Ordine), kPlainField)}};
            const int righe = dettagli->GetRowCount();
            try {
                if (dettagli->NewDataRow({.move = true}) < 0) {
                    ++rifiutati;
                    continue;
                }
                for (const auto& [campo, valore] : campi)
                    if (!dettagli->SetIntFieldByName(campo, valore, kCurrentRow, kPlainField)) {
                        nonScritto = NonScritto(*dettagli, campo, kCurrentRow);
                        break;
                    }
            } catch (const Exception& e) {
                // The new row's own defaults refused: its event raises.
                nonScritto = e.Message();
            }
            if (!nonScritto.IsEmpty()) {
                // A clean-up after the refusal: a row it cannot take back
                // shows in the grid, under the warning.
                if (dettagli->GetRowCount() > righe)
                    quilbase::AfterFailure(dettagli->DeleteRow(dettagli->GetCurrentRow()));
                break;
            }
            ++fatti;
        }
    }
    grid->EnableUpdates(true);
    dettagli->Reload(true);
    // Rows made show in the grid; a command that made none says why.
    if (!nonScritto.IsEmpty())
        AppWarning((fatti == 0 ? AnsiString("Non ho creato le righe di lettura. ")
                               : "Ho creato solo " + Quanti(fatti) +
                                     (fatti == 1 ? " riga di lettura. " : " righe di lettura. ")) +
                   nonScritto);
    else if (rifiutati > 0)
        AppWarning("Non ho creato " + Quanti(rifiutati) +
                   (rifiutati == 1 ? " riga di lettura: l'archivio non l'ha accettata."
                                   : " righe di lettura: l'archivio non le ha accettate."));
    else if (interni == 0)
        AppInformation("Il condominio non ha interni: non ho creato nessuna riga di lettura.");
    else if (fatti == 0)
        AppInformation("Ogni interno ha gi\xE0 la sua riga in questa lettura: non ho creato nulla.");
}

void TfrmMainNimbra::grdInterniRowMoved(TObject*) {
    const int condominio =
        tblCondomini->GetIntFieldByName(CAMPO(Condomini, idCondominio), kCurrentRow, kPlainField);
    if (condominio == 0) return;
    {
        const TZorvanQueryHandle query(
            *archivio, tabelle::Seleziona({COLONNA(Interni, idInterno), COLONNA(Interni, Ordine)}) +
                           tabelle::Dove(COLONNA(Interni, idCondominio), condominio));
        for (; !archivio->SqlEof(query.Get()); archivio->SqlNext(query.Get())) {
            const int interno =
                archivio->SqlGetIntFieldByName(query.Get(), CAMPO(Interni, idInterno), kPlainField);
            if (interno == 0) continue;
            const int ordine =
                archivio->SqlGetIntFieldByName(query.Get(), CAMPO(Interni, Ordine), kPlainField);
            if (archivio->SqlExecute(tabelle::Aggiorna(COLONNA(Dettagli, Ordine), Decimal(ordine)) +
                                     tabelle::Dove(COLONNA(Dettagli, idInterno), interno)) != 1) {
                AppWarning("Le righe di lettura non seguono il nuovo ordine degli interni: "
                           "l'archivio non ha accettato la modifica.");
                break;
            }
        }
    }
    Find<TZorvanDataSet>("tblDettagli")->Reload(true);
}

void TfrmMainNimbra::tblDettagliNewRecord(TObject*) {
    TZorvanDataSet& dettagli = *Find<TZorvanDataSet>("tblDettagli");
    const double persone =
        Find<TZorvanDataSet>("tblInterni")
            ->GetDoubleFieldByName(CAMPO(Interni, NumPersone), kCurrentRow, kPlainField);
    ScriviInEvento(dettagli, CAMPO(Dettagli, NumPersone), persone);
    // A value belongs to its reading's condominium, as "Crea letture" makes
    // them: its unit is one of that condominium's, which the grid shows by
    // name.
    const int condominio =
        Find<TZorvanDataSet>("tblLetture")
            ->GetIntFieldByName(CAMPO(Letture, idCondominio), kCurrentRow, kPlainField);
    ScriviInEvento(dettagli, CAMPO(Dettagli, idCondominio), condominio);
}

void TfrmMainNimbra::tblDettagliAfterSaveField(TObject*, const clsString& field) {
    // The row was made with the persons of the unit shown on the units'
    // page: the unit chosen in it is the one the value is read for. The
    // written row stands current while this runs.
    if (!SameText(ToAnsi(field), CAMPO(Dettagli, idInterno))) return;
    TZorvanDataSet& dettagli = *Find<TZorvanDataSet>("tblDettagli");
    const int interno =
        dettagli.GetIntFieldByName(CAMPO(Dettagli, idInterno), kCurrentRow, kPlainField);
    if (interno <= 0) return;
    const double persone = archivio->QueryDouble(
        tabelle::Seleziona(COLONNA(Interni, NumPersone), COLONNA(Interni, idInterno), interno), 0);
    ScriviInEvento(dettagli, CAMPO(Dettagli, NumPersone), persone);
}

// The current detail's unit and person in the status bar, only while the
// readings page shows it; nothing is written.
void TfrmMainNimbra::tblDettagliCursorChanged(TObject*) {
    if (pag->ActivePage() != tbsLetture) return;
    const int interno =
        Find<TZorvanDataSet>("tblDettagli")
            ->GetIntFieldByName(CAMPO(Dettagli, idInterno), kCurrentRow, kPlainField);
    AnsiString text;
    if (interno != 0) {
        using tabelle::Qualificato;
        const TZorvanQueryHandle query(
            *archivio,
            tabelle::SelezionaTutto(tabelle::Tabella::Interni) +
                tabelle::UnisciA(COLONNA(Interni, idPersona), COLONNA(Persone, idPersona)) +
                " where " + Qualificato(COLONNA(Interni, idInterno)) + "=" + Decimal(interno));
        if (!archivio->SqlEof(query.Get()))
            text = ToAnsi(archivio->SqlGetTextFieldByName(
                              query.Get(), Qualificato(COLONNA(Interni, Interno)), kPlainField) +
                          ":" +
                          archivio->SqlGetTextFieldByName(
                              query.Get(), Qualificato(COLONNA(Persone, Nominativo)), kPlainField));
    }
    lblStato->SetPanelText(1, text);
}
