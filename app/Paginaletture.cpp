// Paginaletture: the controller of the readings' page (Paginaletture.h).
#include "app/Paginaletture.h"

#include "QuilBase/Clsstring.h"
#include "QuilBase/Scopes.h"
#include "app/Cornice.h"
#include "app/Mainnimbracomuni.h"
#include "app/righe/Letture.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvangrid.h"
#include "components/data/Zorvanscope.h"
#include "remote/Zorvanclient.h"
#include "platform/vcl/gui/Comctrls.h"
#include "schema/Tabelle.h"
#include "utilities/core/Utilitiescomuni.h"

#include <algorithm>
#include <utility>

using mainnimbra::NonScritto;
using mainnimbra::Quanti;
using mainnimbra::ScriviInEvento;
using quilbase::clsString;
using quilbase::Decimal;

namespace {

// A number of persons as a whole number, within what an integer holds.
int WholePersons(double persons) {
    if (!(persons > 0)) return 0;
    return static_cast<int>(std::min(persons, 2147483647.0));
}

} // namespace

PaginaLetture::PaginaLetture(Cornice& cornice) : Pagina(cornice, {&mainnimbra::righe::kLetture}) {
    Comanda("actCreaLetture", [this] { actCreaLettureExecute(nullptr); });
    auto* dettagli = cornice.Find<TZorvanDataSet>("tblDettagli");
    dettagli->OnCursorChanged = [this](TObject* s) { tblDettagliCursorChanged(s); };
    dettagli->OnNewRecord = [this](TObject* s) { tblDettagliNewRecord(s); };
    dettagli->OnAfterSaveField = [this](TObject* s, const clsString& field) {
        tblDettagliAfterSaveField(s, field);
    };
}

void PaginaLetture::Mostrata(TTabSheet* foglio) {
    tblDettagliCursorChanged(foglio);
}

void PaginaLetture::actCreaLettureExecute(TObject*) {
    const int condominio =
        cornice_.Find<TZorvanDataSet>("tblCondomini")->GetIntFieldByName(CAMPO(Condomini, idCondominio), kCurrentRow, kPlainField);
    if (condominio == 0) {
        AppInformation("Scegli prima un condominio: le letture si creano per i suoi interni.");
        return;
    }
    const int lettura =
        cornice_.Find<TZorvanDataSet>("tblLetture")
            ->GetIntFieldByName(CAMPO(Letture, idLettura), kCurrentRow, kPlainField);
    if (lettura == 0) {
        AppInformation("Aggiungi prima una lettura: le righe si creano per la lettura scelta.");
        return;
    }
    TZorvanDataSet* dettagli = cornice_.Find<TZorvanDataSet>("tblDettagli");
    auto* grid = cornice_.Find<TZorvanGrid>("grdDettagli");
    int interni = 0;
    int fatti = 0;
    int rifiutati = 0;
    // A field the archive did not take stops the command: its row goes.
    AnsiString nonScritto;
    // One redraw at the end rather than one for every new detail.
    grid->EnableUpdates(false);
    {
        const TZorvanQueryHandle query(
            cornice_.Archivio(), tabelle::SelezionaTutto(COLONNA(Interni, idCondominio), condominio) +
                           tabelle::OrdinatoPer({COLONNA(Interni, Ordine)}));
        for (; !cornice_.Archivio().SqlEof(query.Get()); cornice_.Archivio().SqlNext(query.Get())) {
            const int interno =
                cornice_.Archivio().SqlGetIntFieldByName(query.Get(), CAMPO(Interni, idInterno), kPlainField);
            if (interno == 0) continue;
            ++interni;
            const int existing = cornice_.Archivio().QueryInt(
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
                 WholePersons(cornice_.Archivio().SqlGetDoubleFieldByName(
                     query.Get(), CAMPO(Interni, NumPersone), kPlainField))},
                {CAMPO(Dettagli, Ordine),
                 cornice_.Archivio().SqlGetIntFieldByName(query.Get(), CAMPO(Interni, Ordine), kPlainField)}};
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

void PaginaLetture::tblDettagliNewRecord(TObject*) {
    TZorvanDataSet& dettagli = *cornice_.Find<TZorvanDataSet>("tblDettagli");
    const double persone =
        cornice_.Find<TZorvanDataSet>("tblInterni")
            ->GetDoubleFieldByName(CAMPO(Interni, NumPersone), kCurrentRow, kPlainField);
    ScriviInEvento(dettagli, CAMPO(Dettagli, NumPersone), persone);
    // A value belongs to its reading's condominium, as "Crea letture" makes
    // them: its unit is one of that condominium's, which the grid shows by
    // name.
    const int condominio =
        cornice_.Find<TZorvanDataSet>("tblLetture")
            ->GetIntFieldByName(CAMPO(Letture, idCondominio), kCurrentRow, kPlainField);
    ScriviInEvento(dettagli, CAMPO(Dettagli, idCondominio), condominio);
}

void PaginaLetture::tblDettagliAfterSaveField(TObject*, const clsString& field) {
    // The row was made with the persons of the unit shown on the units'
    // page: the unit chosen in it is the one the value is read for. The
    // written row stands current while this runs.
    if (!SameText(ToAnsi(field), CAMPO(Dettagli, idInterno))) return;
    TZorvanDataSet& dettagli = *cornice_.Find<TZorvanDataSet>("tblDettagli");
    const int interno =
        dettagli.GetIntFieldByName(CAMPO(Dettagli, idInterno), kCurrentRow, kPlainField);
    if (interno <= 0) return;
    const double persone = cornice_.Archivio().QueryDouble(
        tabelle::Seleziona(COLONNA(Interni, NumPersone), COLONNA(Interni, idInterno), interno), 0);
    ScriviInEvento(dettagli, CAMPO(Dettagli, NumPersone), persone);
}

// The current detail's unit and person in the status bar, only while the
// readings page shows it; nothing is written.
void PaginaLetture::tblDettagliCursorChanged(TObject*) {
    if (cornice_.PaginaAttiva() != Foglio()) return;
    const int interno =
        cornice_.Find<TZorvanDataSet>("tblDettagli")
            ->GetIntFieldByName(CAMPO(Dettagli, idInterno), kCurrentRow, kPlainField);
    AnsiString text;
    if (interno != 0) {
        using tabelle::Qualificato;
        const TZorvanQueryHandle query(
            cornice_.Archivio(),
            tabelle::SelezionaTutto(tabelle::Tabella::Interni) +
                tabelle::UnisciA(COLONNA(Interni, idPersona), COLONNA(Persone, idPersona)) +
                " where " + Qualificato(COLONNA(Interni, idInterno)) + "=" + Decimal(interno));
        if (!cornice_.Archivio().SqlEof(query.Get()))
            text = ToAnsi(cornice_.Archivio().SqlGetTextFieldByName(
                              query.Get(), Qualificato(COLONNA(Interni, Interno)), kPlainField) +
                          ":" +
                          cornice_.Archivio().SqlGetTextFieldByName(
                              query.Get(), Qualificato(COLONNA(Persone, Nominativo)), kPlainField));
    }
    cornice_.SegnaStato(text, 1);
}
