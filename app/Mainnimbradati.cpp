// Mainnimbra (data): the main window's record bar and the other commands on
// the current page's rows (new, move, delete, export, import, copy, paste),
// the progress bar and the general commands (manual, remote assistance).
//
// Every question box asks with Yes and No and the question icon; only Yes
// goes on.
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "QuilBase/Filereplace.h"
#include "QuilBase/Scopes.h"
#include "app/Clsnimbra.h"
#include "app/Cornice.h"
#include "app/Mainnimbra.h"
#include "app/Mainnimbracomuni.h"
#include "app/Modello.h"
#include "app/Nimbradipendenti.h"
#include "app/Paginastampe.h"
#include "app/Paginatariffe.h"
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
#include "platform/vcl/gui/Clipbrd.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Dialogs.h"
#include "platform/vcl/gui/Extctrls.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "print/Quilgrid.h"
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

// The grid the focus is in: the focused control, or the grid whose cell
// editor it is.
TZorvanGrid* GrigliaAttiva(const Cornice& w) {
    for (TControl* c = w.ControlloAttivo(); c; c = c->Parent())
        if (auto* grid = dynamic_cast<TZorvanGrid*>(c)) return grid;
    return nullptr;
}

// The rows of the grid's data set when they are a detail of the page's data
// set (an apportionment's instalments, a reading's values, a unit's
// parameters); null for the page's own grid and any other.
TZorvanDataSet* RigheDiDettaglio(const Cornice& w, TZorvanGrid* grid) {
    TZorvanDataSource* source = grid ? grid->GetZorvanDataSource() : nullptr;
    TZorvanDataSet* dataSet = source ? source->GetZorvanDataSet() : nullptr;
    if (!dataSet || dataSet == w.DataSetCorrente) return nullptr;
    for (TZorvanDataSet* d = dataSet->GetMasterSource(); d; d = d->GetMasterSource())
        if (d == w.DataSetCorrente) return dataSet;
    return nullptr;
}

// The grid the focus is in when its rows are a detail of the page's data
// set: the record bar's delete works on its rows there. Null elsewhere.
TZorvanGrid* GrigliaDettaglio(const Cornice& w) {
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




} // namespace




// --- The current page's rows ---------------------------------------------------------


void TfrmMainNimbra::InserisciRiga(TZorvanGrid* grid) {
    TZorvanDataSet* righe = RigheDiDettaglio(*cornice, grid);
    if (!righe) {
        if (auto* nuovo = Find<TAction>("actNew")) nuovo->Execute();
        return;
    }
    if (cornice->SenzaRigaMadre(*righe)) return;
    // Made as Down on the grid's last row makes one; left as it is made, it
    // goes again.
    try {
        quilbase::BestEffort(grid->AppendDataRow());
    } catch (const Exception& e) {
        AppWarning(e.Message());
    }
}

void TfrmMainNimbra::actNewExecute(TObject*) {
    if (!cornice->DataSetCorrente) return;
    // A data set refuses a new row by raising before it (the template list
    // asks first): its text is the answer, and the window goes on.
    try {
        // Left as it is made, the row goes again (TogliRigheVuote). A row
        // of the page's own table, wherever the focus stands: the form then
        // shows the row being made.
        if (cornice->SenzaRigaMadre(*cornice->DataSetCorrente)) return;
        if (cornice->DataSetCorrente->NewBlankRow() < 0) {
            const AnsiString perche = cornice->DataSetCorrente->RowRefusal();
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
    cornice->LasciaRigheIncomplete(cornice->DataSetCorrente);
    cornice->DataSetCorrente->Refresh(nmCursorChanged);
    // Typed next, the row's first field: also after a click on the page's
    // tab, which keeps the focus on the tabs.
    cornice->FuocoNelModulo();
}

void TfrmMainNimbra::actOkExecute(TObject*) {
    if (!cornice->DataSetCorrente) {
        stampe_->grdPrint->ShowPage(-1);
        return;
    }
    // What was typed is written (the window's gate): the row shows what it
    // holds now.
    if (cornice->ControlloAttivo()) cornice->DataSetCorrente->Refresh(nmCursorChanged);
    // A row is confirmed with every value its data set requires: the row
    // the person is on, or a row made since and left without one. The
    // person is taken to it and to the field.
    TZorvanDataSet& dataSet = *cornice->DataSetCorrente;
    if (const int row = dataSet.IncompleteRow(); row != kNoRow) {
        if (row != dataSet.GetCurrentRow()) dataSet.SetCurrentRow(row);
        const int column = dataSet.MissingField(kCurrentRow);
        AppWarning(dataSet.RequiredRefusal(column));
        cornice->FuocoSulCampo(dataSet, dataSet.GetFieldName(column));
        return;
    }
    // A row made and left as it was made is not one to keep.
    cornice->TogliRigheVuote();
}

void TfrmMainNimbra::MuoviScheda(int (TZorvanDataSet::*move)()) {
    if (!cornice->DataSetCorrente) return;
    const int prima = cornice->DataSetCorrente->GetCurrentRow();
    (cornice->DataSetCorrente->*move)();
    // Past either end the cursor would stand on no row and the pane go
    // blank: it stays on the last or first row it was on.
    const int righe = cornice->DataSetCorrente->GetRowCount();
    const auto suUnaRiga = [righe](int row) { return row >= 0 && row < righe; };
    if (!suUnaRiga(cornice->DataSetCorrente->GetCurrentRow()) && suUnaRiga(prima))
        cornice->DataSetCorrente->SetCurrentRow(prima);
    cornice->DataSetCorrente->Refresh(nmCursorChanged);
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


// Deletes a row of the data set with the rows that depend on it, after the
// question that names them (No deletes nothing). The row goes first, so a
// data set that refuses its delete keeps every dependant; then the window's
// data sets read the archive again.
template <class DeleteRow>
void CancellaConDipendenti(TfrmMainNimbra& w, TZorvanDataSet& dataSet, int row,
                           DeleteRow cancella) {
    // The rows left empty under the row are none of its dependants.
    w.cornice->TogliRigheVuote(&dataSet);
    const std::string tabella = w.cornice->TabellaDi(dataSet);
    const std::string chiave = nimbra::ChiaveDi(tabella);
    const int id = chiave.empty() ? 0 : dataSet.GetIntFieldByName(chiave.c_str(), row, kPlainField);
    const nimbra::Dipendenti dipendenti = nimbra::TrovaDipendenti(*w.archivio, tabella, id);
    const AnsiString domanda = nimbra::DomandaCancellazione(*w.archivio, tabella, id, dipendenti);
    if (!ChiediCancellazione(domanda)) return;
    if (!cancella() || dipendenti.Vuoti()) return;
    if (!nimbra::CancellaDipendenti(*w.archivio, dipendenti))
        AppWarning("Non riesco a cancellare tutte le schede collegate.");
    // Read again where each stood: the condominium chosen stays chosen.
    w.cornice->MostraArchivio();
}

} // namespace

void TfrmMainNimbra::actDeleteExecute(TObject*) {
    if (!cornice->DataSetCorrente) return;
    // In a detail's grid the row that goes is the grid's, as with Ctrl+Canc
    // there: the bar's button and the key the hint names are one command.
    if (TZorvanGrid* dettaglio = GrigliaDettaglio(*cornice)) {
        CancellaRiga(dettaglio);
        return;
    }
    TZorvanDataSet& dataSet = *cornice->DataSetCorrente;
    CancellaConDipendenti(*this, dataSet, kCurrentRow, [&] { return dataSet.DeleteRow(kCurrentRow); });
}

void TfrmMainNimbra::actRefreshExecute(TObject*) {
    if (cornice->DataSetCorrente)
        cornice->DataSetCorrente->Reload(true);
    else
        stampe_->CreaStampa();
}

void TfrmMainNimbra::actEsportaSuFileExecute(TObject*) {
    if (!cornice->DataSetCorrente) return;
    const AnsiString path = scritture::Scegli(*cornice, "actEsportaSuFile");
    if (path.IsEmpty()) return;
    // The engine leaves in errno what the system said to the call that failed.
    errno = 0;
    if (!cornice->DataSetCorrente->SaveToTxt(ToCls(path), {.header = true})) {
        const int error = errno;
        AppWarning("Non riesco a scrivere il file " + path + ": " +
                   mainnimbra::PercheNonScritto(error ? SysErrorMessage(error) : AnsiString()) +
                   ".");
        return;
    }
    const int righe = cornice->DataSetCorrente->GetRowCount();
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
    if (!cornice->DataSetCorrente || !dlgLoadTxt->Execute()) return;
    const AnsiString path = dlgLoadTxt->FileName();
    const std::map<std::string, std::string> prima = RighePerChiave(*cornice->DataSetCorrente);
    const Linee linee = ContaLinee(path, *cornice->DataSetCorrente, prima);
    const bool unite = cornice->DataSetCorrente->MergeFromTxt(ToCls(path), {.withHeader = true});
    // A line that breaks a field's rule, or names that are not of this
    // table, keep every line out.
    if (!unite && !cornice->DataSetCorrente->MergeRefusal().IsEmpty()) {
        AppWarning("Non ho importato nulla dal file " + path + ", " +
                   cornice->DataSetCorrente->MergeRefusal());
        return;
    }
    // Lines with the key of a row update it, or leave it as it was; the
    // others are rows of their own. What changed is said whatever the
    // engine answered.
    const std::map<std::string, std::string> dopo = RighePerChiave(*cornice->DataSetCorrente);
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


TZorvanDataSet* TfrmMainNimbra::TabellaDaCopiare() {
    if (TZorvanGrid* grid = GrigliaAttiva(*cornice))
        if (TZorvanDataSource* source = grid->GetZorvanDataSource())
            if (TZorvanDataSet* dataSet = source->GetZorvanDataSet()) return dataSet;
    return pag->ActivePage() == tbsLetture ? Find<TZorvanDataSet>("tblDettagli") : cornice->DataSetCorrente;
}





void TfrmMainNimbra::actCopiaExecute(TObject*) {
    if (pag->ActivePage() == tbsStampe) {
        stampe_->CopiaNegliAppunti();
        return;
    }
    TZorvanDataSet* tabella = TabellaDaCopiare();
    if (!tabella) return;
    quilbase::clsStrings righe;
    tabella->SaveToList(righe, {.header = true});
    std::string testo;
    for (int i = 0; i < righe.Count(); ++i) {
        if (i > 0) testo += '\n';
        testo += righe.ValueAt(i).ToStd();
    }
    Clipboard()->SetAsText(AnsiString(testo));
    AppInformation("Ho copiato la tabella di dati negli appunti.\r\rPuoi usare 'incolla speciale' "
                   "nel tuo foglio di calcolo, scegliendo il carattere di tabulazione come "
                   "separatore.");
}

void TfrmMainNimbra::Incolla(TZorvanGrid* grid) {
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

void TfrmMainNimbra::actIncollaExecute(TObject*) {
    Incolla(GrigliaAttiva(*cornice));
}

void TfrmMainNimbra::actCancellaRigaExecute(TObject*) {
    CancellaRiga(GrigliaAttiva(*cornice));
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

// --- The progress bar ---

void TfrmMainNimbra::barStatoEnter(TObject*) {
    AvanzaBarra();
}

void TfrmMainNimbra::barStatoEnter(std::int64_t done, std::int64_t total) {
    const auto conta = [](std::int64_t n) {
        return formati::Testo(formati::Formato::Conteggio, static_cast<double>(n));
    };
    clsString text = "byte trasferiti: " + conta(done / 1024);
    if (total > 0)
        text += "/" + conta(total / 1024) + " KB - " +
                formati::Testo(formati::Formato::Percentuale,
                               static_cast<double>(done * 100 / total)) +
                "%";
    else
        text += " KB";
    SetCaption(ToAnsi(text));
    AvanzaBarra();
}

void TfrmMainNimbra::AvanzaBarra() {
    const int next = barStato->Position() + 1;
    barStato->SetPosition(next > barStato->Max() ? 1 : next);
    barStato->Repaint();
    if (Application) Application->ProcessMessages();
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



void TfrmMainNimbra::actAssistenzaRemotaExecute(TObject*) {
    const clsMouseWait wait;
    if (clsVCLApplication* frame = GlobalApplication()) frame->RemoteAssistance();
}















