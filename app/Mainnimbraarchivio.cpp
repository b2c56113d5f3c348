// Mainnimbra (archive): the main window's archive: opening it (a new one,
// another one, a backup in place of a damaged one), saving it (under its
// name, another name, or as recovered work at the close), merging another
// archive into it, the title naming it, and the settings that remember it.
//
// Every question box asks with Yes and No and the question icon; only Yes
// goes on.
#include "app/Mainnimbra.h"

#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Clsfile.h"
#include "QuilBase/Clsrecord.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "QuilBase/Filereplace.h"
#include "QuilBase/Scopes.h"
#include "app/Clsnimbra.h"
#include "app/Cornice.h"
#include "app/Formati.h"
#include "app/Immagini.h"
#include "app/Mainnimbracomuni.h"
#include "app/Modello.h"
#include "app/Nimbradipendenti.h"
#include "app/Paginainterni.h"
#include "app/Paginaletture.h"
#include "app/Paginariparti.h"
#include "app/Paginastampe.h"
#include "app/righe/Pagine.h"
#include "app/Paginatariffe.h"
#include "app/Paginausi.h"
#include "app/Sceltalista.h"
#include "app/Scritture.h"
#include "app/Splash.h"
#include "app/Tariffecaricate.h"
#include "archive/Clsarchivio.h"
#include "calc/Risposte.h"
#include "components/controls/Zorvancheckbox.h"
#include "components/controls/Zorvancombobox.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatasource.h"
#include "components/controls/Zorvandatetimepicker.h"
#include "components/controls/Zorvanedit.h"
#include "components/controls/Zorvangrid.h"
#include "components/controls/Zorvaninput.h"
#include "components/controls/Zorvanmemo.h"
#include "components/controls/Zorvanradiogroup.h"
#include "components/data/Zorvanscope.h"
#include "platform/pdf/Wppdf.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/core/Settings.h"
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Actnlist.h"
#include "platform/vcl/gui/Canvas.h"
#include "platform/vcl/gui/Clipbrd.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Dialogs.h"
#include "platform/vcl/gui/Extctrls.h"
#include "platform/vcl/gui/Grids.h"
#include "platform/vcl/gui/Imglist.h"
#include "platform/vcl/gui/Menus.h"
#include "platform/vcl/gui/Scrollbar.h"
#include "platform/vcl/gui/Scrollbox.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "print/Clsstampa.h"
#include "print/Quilgrid.h"
#include "print/Quilgridcontainer.h"
#include "print/Quilstyle.h"
#include "remote/Zorvanclient.h"
#include "schema/Regole.h"
#include "schema/Regoleresiduo.h"
#include "schema/Tipivoce.h"
#include "table/Clstableinfo.h"
#include "table/Fieldinput.h"
#include "utilities/core/Clsmousewait.h"
#include "utilities/core/Utilitiescomuni.h"
#include "utilities/gui/Utilitiesgrafiche.h"
#include "win/Winenv.h"
#include "win/Winfile.h"
#include "win/Winpath.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

using mainnimbra::Chiedi;
using mainnimbra::ChiediSostituzione;
using mainnimbra::NomeLibero;
using mainnimbra::Numero;
using mainnimbra::Paragrafo;
using mainnimbra::Quanti;
using quilbase::clsCStrings;
using quilbase::clsIntegers;
using quilbase::clsString;
using quilbase::Decimal;

namespace {

constexpr const char* kSettingsKey = "\\Software\\Quil\\Nimbra";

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

// The kinds a person picks by name, which a merge keeps apart: uses are
// offered to be merged, tariffs and templates renamed (kUso, kTariffa,
// kModulo: their places here).
enum { kUso, kTariffa, kModulo };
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

} // namespace

void TfrmMainNimbra::AggiornaTitolo() {
    AnsiString caption = "Nimbra " + ProgramVersion(true);
    if (archivio->GetConnected()) {
        const clsString file = archivio->GetArchive();
        caption += " - " + ToAnsi(file);
        // The archive a backup stands for, by its name where it is beside it.
        if (const AnsiString di = cornice->CopiaDi(); !di.IsEmpty())
            caption += " (copia di riserva di " +
                       (ExtractFilePath(di) == ExtractFilePath(ToAnsi(file)) ? ExtractFileName(di)
                                                                              : di) +
                       ")";
        else if (archivio->WouldOverwriteDamaged(file))
            caption += " (danneggiato)";
        else if (!archivio->WhyNotWritable(file).IsEmpty())
            caption += " (sola lettura)";
    }
    SetCaption(caption);
    MostraSenzaArchivio();
}

namespace {

constexpr const char* kNessunArchivio = "Nessun archivio aperto: aprine uno o creane uno nuovo.";

// The commands that do not act on the archive's data, which run without one.
constexpr std::string_view kSenzaArchivio[] = {
    "actNuovo",        "actCarica",          "actMostra",          "actHelp",
    "actImpostazioni", "actImpostaStampante", "actManuale",         "actAssistenzaRemota",
    "actAggiornaNimbra",
};

} // namespace

void TfrmMainNimbra::MostraSenzaArchivio() {
    const bool aperto = archivio->GetConnected();
    // The print page lists the templates, which need no archive.
    constexpr std::string_view kStampe = "tbsStampe";
    for (const mainnimbra::PageRow& page : mainnimbra::kPages) {
        if (page.sheet != kStampe) {
            Find<TLabel>(page.label)->SetCaption(aperto ? AnsiString(page.labelCaption)
                                                        : kNessunArchivio);
            Find<TWinControl>(page.pane)->SetEnabled(aperto);
        }
        for (const mainnimbra::GridRow& grid : page.grids)
            if (grid.sheet != kStampe) Find<TWinControl>(grid.name)->SetEnabled(aperto);
    }
}

bool TfrmMainNimbra::ArchivioPerComando(const TAction* action) {
    if (archivio->GetConnected()) return true;
    const std::string_view name = action ? action->Name().c_str() : "";
    if (std::find(std::begin(kSenzaArchivio), std::end(kSenzaArchivio), name) !=
        std::end(kSenzaArchivio))
        return true;
    AppWarning(kNessunArchivio);
    return false;
}

bool TfrmMainNimbra::SalvaArchivio() {
    // A row left empty is no work to save, nor one its table refused.
    cornice->TogliRigheVuote();
    cornice->LasciaRigheIncomplete();
    if (!archivio->GetConnected() || !archivio->GetModified()) return true;
    const clsString file = archivio->GetArchive();
    // What the opening itself added to a file that cannot take it is no
    // change of the person's: it goes, and nothing is written.
    const auto soloApertura = [&] {
        if (archivio->GetChangeCount() != cambiAperto_) return false;
        archivio->SetModified(false);
        return true;
    };
    if (const AnsiString di = cornice->CopiaDi(); !di.IsEmpty()) {
        AnsiString perche;
        if (soloApertura() || SalvaNellOriginale(perche)) return true;
        return SalvaAltrove("\xE8 una copia di riserva, e il suo lavoro andava in " + di +
                            ", che non lo pu\xF2 prendere: " + WithoutFinalStops(perche));
    }
    // What loaded only in part, a file made read-only, one another program
    // holds or saved since: the work goes to a file of its own, never over
    // the file (invariant 8).
    const clsString ostacolo = archivio->WhyNotWritable(file);
    if (!ostacolo.IsEmpty() && soloApertura()) return true;
    if (ostacolo.IsEmpty() && archivio->Save(false)) {
        AvvisaSalvataggioNonConfermato(ToAnsi(file));
        return true;
    }
    const AnsiString motivo = ToAnsi(ostacolo.IsEmpty() ? archivio->GetSaveError() : ostacolo);
    return SalvaAltrove(motivo.IsEmpty() ? AnsiString("il salvataggio non \xE8 riuscito") : motivo);
}


void TfrmMainNimbra::AvvisaSalvataggioNonConfermato(const AnsiString& path) {
    const AnsiString motivo = ToAnsi(archivio->GetUnconfirmedSave());
    if (motivo.IsEmpty()) return;
    AppWarning("L'archivio " + path +
               " \xE8 salvato, ma il sistema non ha potuto confermare che sia scritto sul "
               "disco: " +
               motivo + ". Se ora va via la corrente, questo salvataggio potrebbe andare perso.");
}

void TfrmMainNimbra::ChiudiArchivio() {
    if (!archivio->GetConnected()) return;
    // Work saved elsewhere now is told again at the next start.
    const quilbase::clsFlagScope chiudendo(chiudendo_);
    SalvaArchivio();
    archivio->SetConnected(false);
}

namespace {

// What a person is told of a file whose load failed once it was there
// (the archive's GetLoadAnswer): what could not be read.
AnsiString NonLetto(TZorvanArchive& archivio) {
    const AnsiString path = ToAnsi(archivio.GetDamagedFile());
    const AnsiString resta = " Il file resta com'\xE8 e non verr\xE0 scritto.";
    // A file that ends before the archive does is the commonest damage: a
    // copy cut short.
    if (archivio.GetEngine() && archivio.GetEngine()->WasCutShort())
        return "L'archivio " + path +
               " \xE8 danneggiato: il file finisce prima del tempo (forse una copia interrotta) "
               "e non si \xE8 potuto leggere per intero." +
               resta;
    switch (archivio.GetLoadAnswer()) {
    case zorvan::clsArchivio::kLoadNotArchive:
        return "Il file " + path + " non \xE8 un archivio di Nimbra: non si pu\xF2 aprire." + resta;
    case zorvan::clsArchivio::kLoadNewerFormat:
        return "L'archivio " + path +
               " \xE8 di una versione pi\xF9 recente di Nimbra: questa non lo sa leggere." + resta;
    default:
        return "L'archivio " + path +
               " \xE8 danneggiato: una sua parte non si legge, e non si \xE8 potuto aprire." + resta;
    }
}

} // namespace

bool TfrmMainNimbra::ApriArchivio(bool nuovo, const AnsiString& altrimenti) {
    const quilbase::clsString asked = archivio->GetArchive();
    // What stands at the path and cannot be an archive is neither passed
    // over for the per-user archive nor written: the person hears of it and
    // chooses.
    if (!archivio->GetConnected()) {
        if (const AnsiString detto = NonArchivio(ToAnsi(asked)); !detto.IsEmpty()) {
            AggiornaTitolo();
            return NonApribile(ToAnsi(asked), detto, altrimenti);
        }
    }
    Applicazione.SetArchive(archivio);
    // Only a path where nothing is takes the per-user archive: a file there,
    // whatever its size, is the one to open (or to tell of).
    const bool found =
        FileExists(ToAnsi(asked)) ? true : Applicazione.PrepareArchive();
    // The path the frame prepared: a new archive and the opening both start from it.
    const quilbase::clsString path = archivio->GetArchive();
    // The per-user archive taken in place of one that is not there is told
    // of, and kept, in the same way.
    if (!archivio->GetConnected() && path != asked) {
        if (const AnsiString detto = NonArchivio(ToAnsi(path)); !detto.IsEmpty()) {
            AggiornaTitolo();
            return NonApribile(ToAnsi(path), detto, altrimenti);
        }
    }
    if (!found && !path.IsEmpty()) {
        // No model file and no download: a first start still ends on an
        // archive of its own rather than a window over nothing.
        if (!Applicazione.NewArchive(path)) cornice->AvvisaSalvataggioFallito(ToAnsi(path));
        nuovo = true;
    }
    Applicazione.OpenArchive(path);
    // A backup opened in place of its archive is never written itself.
    if (const AnsiString di = cornice->CopiaDi(); !di.IsEmpty())
        archivio->ReadOnly("\xE8 una copia di riserva dell'archivio " + ToCls(di) +
                           ", e il lavoro va in quello");
    if (!archivio->GetDamagedFile().IsEmpty()) {
        // What was read of a file that loaded only in part stays open when
        // no backup takes its place.
        if (archivio->GetConnected()) {
            if (ApriCopiaDiRiserva()) return archivio->GetConnected();
        } else {
            AggiornaTitolo();
            return NonApribile(ToAnsi(path), NonLetto(*archivio), altrimenti);
        }
    }
    // An upgrade that stopped leaves the file as it was: nothing more is
    // written into the archive it left half done.
    const bool aggiornato = Applicazione.UpgradeArchive() >= 0;
    if (!aggiornato)
        AppWarning("Non riesco ad aggiornare l'archivio " + ToAnsi(path) + ": " +
                   ToAnsi(Applicazione.UpgradeError()) + ". Il file resta com'era.");
    // The content the model file would have brought. The data sets read
    // the archive as it connected, without it: they read it again, and the
    // print page builds on its templates.
    if (aggiornato && nuovo && CreaModello(*archivio)) {
        if (!Applicazione.SaveArchive()) cornice->AvvisaSalvataggioFallito(ToAnsi(path));
        for (int i = 0; i < ComponentCount(); ++i)
            if (auto* dataSet = dynamic_cast<TZorvanDataSet*>(Components(i))) dataSet->Reload(true);
        if (pag->ActivePage() == tbsStampe) stampe_->CreaStampa();
    }
    // Slip templates as an earlier release wrote them print amounts as
    // today's do; a file that cannot take them keeps them in memory only.
    if (aggiornato && !nuovo && AggiornaModelli(*archivio) &&
        archivio->WhyNotWritable(path).IsEmpty() && !Applicazione.SaveArchive())
        cornice->AvvisaSalvataggioFallito(ToAnsi(path));
    cambiAperto_ = archivio->GetChangeCount();
    AggiornaTitolo();
    DiciSolaLettura();
    return archivio->GetConnected() && archivio->GetArchive() == asked;
}

AnsiString TfrmMainNimbra::NonArchivio(const AnsiString& path) {
    if (path.IsEmpty()) return AnsiString();
    const clsString file = ToCls(path);
    switch (quilbase::BlockOf(file)) {
    case quilbase::ReplaceBlock::linkToNothing:
        return "L'archivio " + path + " " + ToAnsi(TZorvanArchive::LinkToNothing(file)) +
               ". Il collegamento resta com'\xE8 e n\xE9 al suo posto n\xE9 dove rimanda verr\xE0 "
               "scritto nulla.";
    case quilbase::ReplaceBlock::folderAtPath:
        return "Al posto dell'archivio " + path +
               " c'\xE8 una cartella: non si pu\xF2 aprire. La cartella resta com'\xE8 e al suo "
               "posto non verr\xE0 scritto nulla.";
    case quilbase::ReplaceBlock::folderIsFile:
        return "La cartella dell'archivio " + path + " \xE8 un file (" +
               ToAnsi(quilbase::BlockingFolder(file)) +
               "): l'archivio non si pu\xF2 aprire. Il file resta com'\xE8 e non verr\xE0 "
               "scritto.";
    default:
        break;
    }
    if (!FileExists(path) || zorvan::clsArchivio::IsArchiveFile(file)) return AnsiString();
    if (quilbase::FileSize(file) == 0)
        return "Il file " + path +
               " \xE8 vuoto: non \xE8 un archivio di Nimbra e non si pu\xF2 aprire. Il file "
               "resta com'\xE8 e non verr\xE0 scritto.";
    return "Il file " + path +
           " non \xE8 un archivio di Nimbra: non si pu\xF2 aprire. Il file resta com'\xE8 e non "
           "verr\xE0 scritto.";
}

void TfrmMainNimbra::DiciSolaLettura() {
    // A backup open in place of its archive is said by ApriCopia.
    if (!archivio->GetConnected() || !archivio->GetDamagedFile().IsEmpty() || !cornice->CopiaDi().IsEmpty())
        return;
    const clsString file = archivio->GetArchive();
    const AnsiString motivo = ToAnsi(archivio->WhyNotWritable(file));
    // Said once for a file, not again at each reading of it (a merge, a
    // tariff file loaded), until it can be written or another opens.
    const AnsiString gia = solaLetturaDetta_;
    solaLetturaDetta_ = motivo.IsEmpty() ? AnsiString() : ToAnsi(file);
    if (motivo.IsEmpty() || gia == ToAnsi(file)) return;
    const AnsiString altri = ToAnsi(archivio->GetHeldBy());
    AppWarning((altri.IsEmpty() ? "L'archivio " + ToAnsi(file) + " \xE8 aperto in sola lettura: " +
                                      motivo + "."
                                : "L'archivio " + ToAnsi(file) +
                                      " \xE8 aperto anche in un altro programma (" + altri +
                                      "): qui \xE8 aperto in sola lettura.") +
               "\r\rPuoi consultarlo e modificarlo, ma le modifiche non si salveranno nel suo "
               "file: per tenerle, salvale con un altro nome (\"Salva archivio...\"). Alla "
               "chiusura, se ce ne sono ancora, te lo chieder\xF2.");
}

namespace {

// A backup for a person: its name and when it was written, as the table
// of formats writes a date and its time.
AnsiString CopiaDiRiserva(const clsString& path) {
    OsFileInfo info;
    quilbase::clsDateTime quando;
    const AnsiString nome = ExtractFileName(ToAnsi(path));
    if (!OsStat(path.View(), info) || !quando.SetFromTime(info.modified)) return nome;
    return nome + ", del " + ToAnsi(formati::DataEOra(quando));
}

// The question that offers the backups beside a file (at least one), after
// what detto says of it, newest first, then the chooser when there are
// more; No leaves what altrimenti says. The backup chosen, or empty.
clsString ScegliCopia(const AnsiString& detto, const AnsiString& altrimenti,
                      const quilbase::clsStrings& copie) {
    const AnsiString offerta = copie.Count() == 1
                                   ? "\r\rAccanto c'\xE8 una copia di riserva (" +
                                         CopiaDiRiserva(copie.ValueAt(0)) + "). Vuoi aprirla?"
                                   : "\r\rAccanto ci sono " + mainnimbra::Quanti(copie.Count()) +
                                         " copie di riserva; la pi\xF9 recente \xE8 " +
                                         CopiaDiRiserva(copie.ValueAt(0)) + ". Vuoi aprirne una?";
    if (!mainnimbra::Chiedi(detto + offerta + "\r\rNo: " + altrimenti, true)) return clsString();
    if (copie.Count() == 1) return copie.ValueAt(0);
    quilbase::clsCStrings voci;
    for (int i = 0; i < copie.Count(); ++i)
        voci.AddValue(ToCls(CopiaDiRiserva(copie.ValueAt(i))), 1);
    const int scelta = TfrmSceltaLista::ScegliDaLista(
        "Copie di riserva", "Scegli la copia di riserva da aprire.", voci, false, nullptr);
    if (scelta < 0 || scelta >= copie.Count()) return clsString();
    return copie.ValueAt(scelta);
}

} // namespace

bool TfrmMainNimbra::ApriCopiaDiRiserva() {
    const AnsiString path = ToAnsi(archivio->GetDamagedFile());
    AnsiString detto = "L'archivio " + path +
                       " \xE8 danneggiato: se ne \xE8 potuta leggere solo una parte" +
                       ToAnsi(TabelleMancanti(*archivio)) +
                       ". Il file resta com'\xE8 e non verr\xE0 salvato sopra.";
    const AnsiString tieni = "resta aperto quello che si \xE8 letto; per tenerlo, salvalo con un "
                             "altro nome (\"Salva archivio...\").";
    quilbase::clsStrings copie;
    zorvan::clsArchivio::ListBackups(archivio->GetDamagedFile(), copie);
    AggiornaTitolo();
    if (copie.Count() == 0) {
        AppWarning(detto + "\r\rNon ci sono copie di riserva: " + tieni);
        return false;
    }
    const clsString copia = ScegliCopia(detto, tieni, copie);
    return !copia.IsEmpty() && ApriCopia(copia, path);
}

bool TfrmMainNimbra::NonApribile(const AnsiString& path, const AnsiString& detto,
                                 const AnsiString& altrimenti) {
    const bool aperto = archivio->GetConnected();
    // The archive the window stays on: the one open, or the one its caller
    // opens again.
    const AnsiString rimane = aperto ? ToAnsi(archivio->GetArchive()) : altrimenti;
    const AnsiString resta = "resta aperto l'archivio " + rimane + ".";
    quilbase::clsStrings copie;
    zorvan::clsArchivio::ListBackups(ToCls(path), copie);
    if (copie.Count() > 0) {
        const clsString copia = ScegliCopia(
            detto,
            !rimane.IsEmpty()
                ? resta
                : AnsiString("la finestra resta senza archivio: puoi crearne uno nuovo "
                             "(\"Nuovo archivio...\") o aprirne un altro (\"Apri "
                             "archivio...\")."),
            copie);
        // What is open is saved before it gives way.
        if (copia.IsEmpty() || (aperto && !SalvaArchivio())) return false;
        return ApriCopia(copia, path);
    }
    if (!rimane.IsEmpty()) {
        AppWarning(detto + "\r\rResta aperto l'archivio " + rimane + ".");
        return false;
    }
    switch (AppMessageBox(detto + "\r\rNon ci sono copie di riserva.\r\rS\xEC: un nuovo archivio "
                                  "con un altro nome (\"Nuovo archivio...\").\rNo: un altro "
                                  "archivio (\"Apri archivio...\").\rAnnulla: la finestra resta "
                                  "senza archivio.",
                          false, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        actNuovoExecute(this);
        break;
    case IDNO:
        actCaricaExecute(nullptr);
        break;
    default:
        break;
    }
    return false;
}

// The backup is read in place of the archive; the file it stands for
// stays as it is, and so does the backup (ApriArchivio keeps it read only).
bool TfrmMainNimbra::ApriCopia(const clsString& copia, const AnsiString& originale) {
    Applicazione.SetArchive(archivio);
    if (!Applicazione.CloseArchive()) return false;
    archivio->SetArchive(copia);
    cornice->CopiaAperta(copia, originale);
    ApriArchivio();
    if (cornice->CopiaDi().IsEmpty()) return true;
    // Where the work will go: the archive's own name when it can take it
    // (the file there is kept aside), else another name.
    const AnsiString dove =
        !archivio->WhyNotWritable(ToCls(originale)).IsEmpty()
            ? AnsiString("al primo salvataggio ti chieder\xF2 un altro nome per il lavoro.")
        : FileExists(originale)
            ? "al primo salvataggio il lavoro andr\xE0 in " + originale +
                  ", e il file che ora \xE8 l\xEC rester\xE0 accanto, com'\xE8, col nome " +
                  mainnimbra::NomeDanneggiato(originale) + "."
            : "al primo salvataggio il lavoro andr\xE0 in " + originale + ".";
    AppInformation("Ho aperto la copia di riserva " + CopiaDiRiserva(copia) +
                   ", al posto dell'archivio " + originale +
                   ", che resta com'\xE8.\r\rLa copia non verr\xE0 scritta: " + dove);
    return true;
}

bool TfrmMainNimbra::SalvaNellOriginale(AnsiString& motivo) {
    const AnsiString originale = cornice->CopiaDi();
    const AnsiString daParte =
        FileExists(originale) ? mainnimbra::NomeDanneggiato(originale) : AnsiString();
    const clsString ostacolo = archivio->WhyNotWritable(ToCls(originale));
    if (ostacolo.IsEmpty() && archivio->SaveAs(ToCls(originale), {.keepOldAs = ToCls(daParte)})) {
        AggiornaTitolo();
        SalvaImpostazioni();
        if (!archivio->GetUnconfirmedSave().IsEmpty())
            AvvisaSalvataggioNonConfermato(originale);
        else if (!SessionEnding())
            AppInformation("Ho salvato il lavoro nell'archivio " + originale +
                           (daParte.IsEmpty() ? AnsiString(".")
                                              : "; il file che vi stava, com'era, \xE8 accanto "
                                                "col nome " +
                                                    daParte + "."));
        return true;
    }
    motivo = ToAnsi(ostacolo.IsEmpty() ? archivio->GetSaveError() : ostacolo);
    if (motivo.IsEmpty()) motivo = "il salvataggio non \xE8 riuscito";
    return false;
}



// --- Archive commands -------------------------------------------------------------

// The dialog offers a file beside the open archive, never that one.
void TfrmMainNimbra::actNuovoExecute(TObject*) {
    dlgSave->SetFileName(NomeNuovoArchivio(archivio->GetArchive()));
    const AnsiString chosen = scritture::Scegli(*cornice, "actNuovo");
    if (chosen.IsEmpty()) return;
    const clsString path = ToCls(chosen);
    // The open archive keeps what was typed since its last save: the
    // component itself saves on a change of file only with AutoSave. When
    // it cannot be saved it stays open, changes and all.
    if (!SalvaArchivio()) return;
    const clsString previous = archivio->GetArchive();
    Applicazione.SetArchive(archivio);
    if (!Applicazione.CloseArchive()) {
        cornice->AvvisaSalvataggioFallito(ToAnsi(previous));
        return;
    }
    archivio->SetArchive(path);
    // A new file that cannot be written leaves the window on the archive it had.
    if (!Applicazione.NewArchive(path)) {
        cornice->AvvisaSalvataggioFallito(ToAnsi(path));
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
            cornice->AvvisaSalvataggioFallito(ToAnsi(previous));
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
    cornice->TogliRigheVuote();
    cornice->LasciaRigheIncomplete();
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
    const AnsiString di = cornice->CopiaDi();
    AnsiString offerto = ToAnsi(current);
    if (!di.IsEmpty() && archivio->WhyNotWritable(ToCls(di)).IsEmpty()) {
        offerto = di;
    } else if (!di.IsEmpty() || !archivio->WhyNotWritable(current).IsEmpty()) {
        const std::vector<AnsiString> posti = DoveRecuperare(current);
        offerto = posti.empty() ? NomeRecuperato(current) : posti.front();
    }
    dlgSave->SetFileName(offerto);
    const AnsiString path = scritture::Scegli(*cornice, "actSalva");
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
        cornice->AvvisaSalvataggioFallito(path);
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
        // What the merge does with each name: the tariffs and templates take
        // the next free number of it, the uses are offered to be merged.
        std::vector<clsString> numerati;
        if (omonimi[kTariffa] > 0)
            numerati.emplace_back(omonimi[kTariffa] == 1 ? "la tariffa" : "le tariffe");
        if (omonimi[kModulo] > 0)
            numerati.emplace_back(omonimi[kModulo] == 1 ? "il modulo di stampa"
                                                        : "i moduli di stampa");
        std::vector<clsString> esiti;
        if (!numerati.empty())
            esiti.push_back(ElencoNomi(numerati) +
                            (omonimi[kTariffa] + omonimi[kModulo] == 1
                                 ? " prenderebbe il primo numero libero del suo nome"
                                 : " prenderebbero il primo numero libero del loro nome"));
        if (omonimi[kUso] > 0)
            esiti.emplace_back(omonimi[kUso] == 1
                                   ? "per l'uso ti chiederei se accorparlo a quello che c'\xE8 gi\xE0"
                                   : "per gli usi ti chiederei se accorparli a quelli che ci sono "
                                     "gi\xE0");
        perche = "L'archivio " + path + " ha " + Elenco(kGeneriNominati, omonimi, " e ") +
                 (nomi == 1 ? " con un nome che c'\xE8 gi\xE0 nell'archivio aperto: unendolo, "
                            : " con nomi che ci sono gi\xE0 nell'archivio aperto: unendolo, ") +
                 ToAnsi(ElencoNomi(esiti, ", e ")) + ".";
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
    const std::vector<int> moduli = Chiavi(*archivio, kModuliNominati);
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
        // out the same way; a template keeps no name in use either.
        DistinguiCaricate(*archivio, kTariffeNominate, tariffe, &rinominate);
        DistinguiCaricate(*archivio, kModuliNominati, moduli, &rinominate);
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





namespace {

// The dialogs whose file names the window keeps, in the order it keeps them.
constexpr const char* kKeptDialogs[] = {"dlgOpen", "dlgSave", "dlgLoadTxt", "dlgSaveTxt",
                                        "dlgSavePDF"};

// The largest whole number a range of the message can name digit for digit.
constexpr std::uint64_t kEsatto = std::uint64_t{1} << 53;

// A line of the settings file that could not be used, and what is used
// instead.
AnsiString NonUsata(const quilbase::UnusableSetting& u) {
    using Fault = quilbase::UnusableSetting::Fault;
    const AnsiString gruppo = "[" + AnsiString(Utf8ToCp1252(u.group).c_str()) + "]";
    const AnsiString chiave = AnsiString(Utf8ToCp1252(u.key).c_str());
    const AnsiString riga = gruppo + " " + chiave + "=" + AnsiString(Utf8ToCp1252(u.value).c_str());
    const AnsiString usato = u.used.empty()
                                 ? AnsiString("uso il valore predefinito, vuoto")
                                 : "uso " + AnsiString(Utf8ToCp1252(u.used).c_str());
    const auto limite = [](std::uint64_t n) {
        return ToAnsi(formati::Testo(formati::Formato::Limite, static_cast<double>(n)));
    };
    switch (u.fault) {
    case Fault::UnknownGroup:
        return gruppo + ": non \xE8 un gruppo di impostazioni, le sue righe non sono lette";
    case Fault::UnknownKey:
        return riga + ": non \xE8 un'impostazione, la riga non \xE8 letta";
    case Fault::Damaged:
        return riga + ": manca la virgoletta di chiusura; " + usato;
    case Fault::Empty:
        return gruppo + " " + chiave + ": \xE8 vuoto, serve un nome; " + usato;
    case Fault::OutOfRange:
        break;
    }
    if (u.to > kEsatto) return riga + ": non \xE8 un numero intero di 64 bit; " + usato;
    AnsiString fino = limite(u.to);
    if (!u.bound.empty()) fino += " (" + AnsiString(u.bound.c_str()) + ")";
    return riga + ": non \xE8 un numero intero da " + limite(u.from) + " a " + fino + "; " + usato;
}

} // namespace

void TfrmMainNimbra::DiciImpostazioniNonUsate() {
    const std::vector<quilbase::UnusableSetting>& nonUsate = Settings().unusable;
    if (nonUsate.empty()) return;
    AnsiString testo = "Nel file delle impostazioni " +
                       AnsiString(Utf8ToCp1252(SettingsFilePath()).c_str()) +
                       " ci sono righe che non posso usare: Nimbra parte con i valori indicati.\n";
    for (const quilbase::UnusableSetting& u : nonUsate)
        testo += "\n" + NonUsata(u) + ".";
    AppWarning(testo);
}

// A setting that is missing or cannot be read gives its default
// (RegReadString), one that cannot be written stays as it was
// (RegWriteString): nothing here raises.
void TfrmMainNimbra::LeggiImpostazioni() {
    for (const char* name : kKeptDialogs) {
        std::string value = std::string(name) + ":FileName";
        Find<TOpenDialog>(name)->SetFileName(
            ToAnsi(RegReadString(kSettingsKey, value.c_str(), "")));
    }
    // Paths read "/" between their parts, whatever an earlier version stored.
    archivio->SetArchive(ToCls(ExpandFileName(ToAnsi(
        RegReadString(kSettingsKey, "Archive", dlgOpen->FileName().c_str()).ReplaceChar('\\', '/')))));
}

void TfrmMainNimbra::DiciRecuperato() {
    const AnsiString da = ToAnsi(RegReadString(kSettingsKey, "Recuperato", ""));
    if (da.IsEmpty()) return;
    const AnsiString motivo = ToAnsi(RegReadString(kSettingsKey, "RecuperatoMotivo", ""));
    const AnsiString aperto = archivio->GetConnected() ? ToAnsi(archivio->GetArchive()) : "";
    // Where the work went; the archive open now may be another one, when a
    // second program on the same archive closed normally after it.
    AnsiString dove = ToAnsi(RegReadString(kSettingsKey, "RecuperatoIn", ""));
    if (dove.IsEmpty()) dove = ToAnsi(archivio->GetArchive());
    // Said once.
    RegWriteString(kSettingsKey, "Recuperato", clsString());
    RegWriteString(kSettingsKey, "RecuperatoMotivo", clsString());
    RegWriteString(kSettingsKey, "RecuperatoIn", clsString());
    const AnsiString dopo =
        dove == aperto       ? AnsiString(", che ora \xE8 aperto.")
        : !FileExists(dove) ? AnsiString(", che ora non c'\xE8 pi\xF9.")
                            : ": per riprendere quel lavoro aprilo con \"Apri archivio...\".";
    AppInformation("Alla chiusura precedente l'archivio " + da +
                   (motivo.IsEmpty() ? AnsiString(" era danneggiato: quello che se ne era letto, "
                                                  "con le modifiche di allora,")
                                     : " non si poteva salvare (" + motivo +
                                           "): il lavoro di allora") +
                   " \xE8 stato salvato in " + dove + dopo +
                   // Open again, it may have changed since.
                   (mainnimbra::FileAlSuoPosto(da) && da != dove && da != aperto
                        ? " " + da + " \xE8 rimasto com'era."
                        : AnsiString()));
}

void TfrmMainNimbra::SalvaImpostazioni() {
    // Settings that cannot be written (a settings file that does not read is
    // left as it is) are told once, with the first write's reason: the next
    // start would otherwise open on other folders and archive without a word.
    quilbase::clsString motivo;
    bool scritte = true;
    const auto scrivi = [&](const char* name, const quilbase::clsString& value) {
        quilbase::clsString why;
        if (RegWriteString(kSettingsKey, name, value, HKEY_CURRENT_USER, &why)) return;
        if (scritte) motivo = why;
        scritte = false;
    };
    for (const char* name : kKeptDialogs) {
        std::string value = std::string(name) + ":FileName";
        scrivi(value.c_str(), ToCls(Find<TOpenDialog>(name)->FileName()));
    }
    // A backup open in place of its archive, its work not saved: the next
    // start meets the archive again, and its backups.
    const AnsiString di = cornice->CopiaDi();
    scrivi("Archive", di.IsEmpty() ? archivio->GetArchive() : ToCls(di));
    if (!recuperatoDa_.IsEmpty()) {
        scrivi("Recuperato", ToCls(recuperatoDa_));
        scrivi("RecuperatoMotivo", ToCls(recuperatoMotivo_));
        scrivi("RecuperatoIn", archivio->GetArchive());
    }
    if (scritte) return;
    AppWarning("Non riesco a salvare le impostazioni: " +
               (motivo.IsEmpty() ? AnsiString("errore sconosciuto")
                                 : WithoutFinalStops(ToAnsi(motivo))) +
               ". Al prossimo avvio non ritroverai l'archivio e le cartelle di questa volta.");
}
