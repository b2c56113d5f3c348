// Paginainterni: the controller of the units' page (Paginainterni.h).
#include "app/Paginainterni.h"

#include "QuilBase/Clsstring.h"
#include "QuilBase/Scopes.h"
#include "app/Cornice.h"
#include "app/Mainnimbracomuni.h"
#include "app/Sceltalista.h"
#include "app/righe/Interni.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvangrid.h"
#include "components/data/Zorvanscope.h"
#include "platform/vcl/core/Modal.h"
#include "remote/Zorvanclient.h"
#include "schema/Tabelle.h"
#include "utilities/core/Utilitiescomuni.h"

#include <algorithm>
#include <utility>
#include <vector>

using mainnimbra::Chiedi;
using mainnimbra::NonScritto;
using mainnimbra::Quanti;
using mainnimbra::Scrivi;
using mainnimbra::ScriviInEvento;
using quilbase::clsString;
using quilbase::Decimal;

namespace {

// Chooses a row of the list sql selects (its key column chiave) for the
// field campo of the current unit; nothing without a condominium or a
// choice.
void ScegliPerInterno(const Cornice& w, const char* caption, const char* prompt,
                      const clsString& sql, const char* chiave, const char* campo) {
    if (w.CondominioScelto() == 0)
        return;
    const int chosen =
        TfrmSceltaLista::Scegli(&w.Archivio(), caption, prompt, sql.c_str(), chiave, chiave);
    // A cancelled choice leaves the unit as it was: only a key above 0 is written.
    if (chosen <= 0) return;
    TZorvanDataSet* interni = w.Find<TZorvanDataSet>("tblInterni");
    // A refused write returns before the refresh, as there is no new value to show.
    if (!Scrivi(*interni, campo, chosen)) return;
    interni->Refresh(nmDataChanged);
}


} // namespace

// Comanda and ComandaPulsante pass over a name they do not find, but the data set and the grid
// below are used unchecked, so the window must have both before this controller is made. Their two
// events are set directly and do not run as commands of the frame.
PaginaInterni::PaginaInterni(Cornice& cornice) : Pagina(cornice, {&mainnimbra::righe::kInterni}) {
    Comanda("actCreaInterniDaPersone", [this] { actCreaInterniDaPersoneExecute(nullptr); });
    ComandaPulsante("cmdIntPer", [this] { cmdIntPerClick(nullptr); });
    ComandaPulsante("cmdIntUsi", [this] { cmdIntUsiClick(nullptr); });
    ComandaPulsante("cmdParametro", [this] { cmdParametroClick(nullptr); });
    cornice.Find<TZorvanDataSet>("tblInterni")->OnNewRecord = [this](TObject* s) {
        tblInterniNewRecord(s);
    };
    cornice.Find<TZorvanGrid>("grdInterni")->OnRowMoved = [this](TObject* s) {
        grdInterniRowMoved(s);
    };
}

// The views of people and uses are read again first and the grid is drawn last, so that it shows
// the units with names changed on other pages in the meantime.
void PaginaInterni::Mostrata(TTabSheet*) {
    for (const char* vista : {"tblPersoneView", "tblUsiViewInterni"})
        cornice_.Find<TZorvanDataSet>(vista)->Reload(true);
    cornice_.Find<TZorvanGrid>("grdInterni")->ShowData();
}

// Asks first, with the count: a condominium of many people gets as many
// units at once. Then says what it made.
void PaginaInterni::actCreaInterniDaPersoneExecute(TObject*) {
    const int condominio =
        cornice_.Find<TZorvanDataSet>("tblCondomini")->GetIntFieldByName(CAMPO(Condomini, idCondominio), kCurrentRow, kPlainField);
    // Without a current condominium there is nobody to make units for, and the command ends before
    // it reads or asks anything.
    if (condominio == 0) return;
    TZorvanDataSet* persone = cornice_.Find<TZorvanDataSet>("tblPersone");
    TZorvanDataSet* interni = cornice_.Find<TZorvanDataSet>("tblInterni");
    persone->Reload(true);
    // The numbers go on from the units there are: a count that cannot be
    // read would number the new ones from the start.
    const int count = interni->GetRowCount();
    if (count < 0) {
        // The reason loses its own final stops because the sentence adds one; without a reason, a
        // general text takes its place.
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
        // Both joined tables have an idPersona, so the person's key is read under its qualified
        // name; the bare name could mean the unit's.
        const clsString persona = Qualificato(COLONNA(Persone, idPersona));
        // Joins each person to the units that name it and keeps those whose unit side has
        // idPersona 0, the people with no unit, within this condominium alone. The pairs are
        // gathered before anything is written, so the new units cannot change the rows being
        // walked.
        const TZorvanQueryHandle query(
            cornice_.Archivio(),
            tabelle::SelezionaTutto(tabelle::Tabella::Persone) +
                tabelle::UnisciA(COLONNA(Persone, idPersona), COLONNA(Interni, idPersona)) +
                " where " + Qualificato(COLONNA(Interni, idPersona)) + "=0 and " +
                Qualificato(COLONNA(Persone, idCondominio)) + "=" + Decimal(condominio));
        // The number moves on with every row, also one whose key reads 0 and is left out. With 5
        // units and three rows of which the second has key 0, the pairs carry the numbers 6 and 8.
        for (int number = count + 1; query.Valid() && !cornice_.Archivio().SqlEof(query.Get());
             cornice_.Archivio().SqlNext(query.Get()), ++number)
            if (const int idPersona =
                    cornice_.Archivio().SqlGetIntFieldByName(query.Get(), persona, kPlainField))
                nuovi.emplace_back(idPersona, number);
    }
    const int n = static_cast<int>(nuovi.size());
    if (n == 0) {
        const AnsiString nome = ToAnsi(
            cornice_.Find<TZorvanDataSet>("tblCondomini")->GetTextFieldByName(CAMPO(Condomini, Nome), kCurrentRow, kPlainField)
                .Trim());
        AppInformation("Il condominio" + (nome.IsEmpty() ? AnsiString() : " " + nome) +
                       " non ha persone senza interno: non ho creato nessun interno.");
        return;
    }
    const AnsiString domanda =
        n == 1 ? AnsiString("Creo 1 interno per l'unica persona senza interno?")
               : "Creo " + Quanti(n) + " interni, uno per ogni persona senza interno?";
    // Nothing has been written up to here, so any answer but yes leaves the archive as it was.
    if (AppMessageBox(domanda, false, MB_ICONQUESTION | MB_YESNO) != IDYES) return;
    int fatti = 0;
    int primo = 0;
    int ultimo = 0;
    // A field the archive refuses stops the command: its unit goes, and the
    // count says the rest were not made.
    AnsiString nonScritto;
    for (const auto& [persona, number] : nuovi) {
        // A row that cannot be made is passed over and the next person is tried. Its number is not
        // given to another, since the numbers were fixed with the pairs.
        if (interni->NewDataRow({.move = true}) < 0) continue;
        // Only the person and the number are written here; the number of people and the order are
        // the business of tblInterniNewRecord, the data set's handler for new rows. The number
        // goes in as text because Interno is a text field.
        if (!interni->SetIntFieldByName(CAMPO(Interni, idPersona), persona, kCurrentRow,
                                        kPlainField))
            nonScritto = NonScritto(*interni, CAMPO(Interni, idPersona), kCurrentRow);
        else if (!interni->SetTextFieldByName(CAMPO(Interni, Interno), Decimal(number), kCurrentRow,
                                              kPlainField))
            nonScritto = NonScritto(*interni, CAMPO(Interni, Interno), kCurrentRow);
        // A text in nonScritto is the sign of a refusal. The row just made is still the current
        // one, so it is the half-filled unit that goes; units finished earlier stay.
        if (!nonScritto.IsEmpty()) {
            // A clean-up after the refusal, which the warning tells.
            quilbase::AfterFailure(interni->DeleteRow(interni->GetCurrentRow()));
            break;
        }
        // primo is taken from the first unit really made, not from the first pair: if number 6
        // makes no row and 7 and 8 do, the message names 7 and 8.
        if (fatti++ == 0) primo = number;
        ultimo = number;
    }
    // The fields were written after the row was shown: the pane shows them.
    if (fatti > 0) interni->Refresh(nmDataChanged);
    persone->Reload(true);
    // The numbers as the counts beside them read.
    AnsiString numerati = ", numerati da " + Quanti(primo) + " a " + Quanti(ultimo);
    // One or two units are named singly, more as a range. With none made, the text built from the
    // two zeros is not used by the branch below.
    if (fatti == 1) numerati = ", il numero " + Quanti(primo);
    if (fatti == 2) numerati = ", i numeri " + Quanti(primo) + " e " + Quanti(ultimo);
    // nonScritto stays empty when rows were only passed over, not refused in a field, so the
    // warnings add the reason just when there is one.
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

// Offers only the people of the current condominium, so a unit is not given a person of another
// one. The chosen key goes into the unit's idPersona.
void PaginaInterni::cmdIntPerClick(TObject*) {
    const int condominio =
        cornice_.Find<TZorvanDataSet>("tblCondomini")->GetIntFieldByName(CAMPO(Condomini, idCondominio), kCurrentRow, kPlainField);
    ScegliPerInterno(
        cornice_, "Seleziona la persona", "Scegli la Persona da associare all'interno.",
        tabelle::Seleziona({COLONNA(Persone, idPersona), COLONNA(Persone, Nominativo)}) +
            tabelle::Dove(COLONNA(Persone, idCondominio), condominio),
        CAMPO(Persone, idPersona), CAMPO(Interni, idPersona));
}

// The uses belong to no single condominium, so the list is not filtered, only sorted by name.
void PaginaInterni::cmdIntUsiClick(TObject*) {
    ScegliPerInterno(cornice_, "Seleziona la destinazione d'uso",
                     "Scegli la destinazione d'uso dell'interno.",
                     tabelle::Seleziona({COLONNA(Usi, idUso), COLONNA(Usi, Nome)}) +
                         tabelle::OrdinatoPer({COLONNA(Usi, Nome)}),
                     CAMPO(Usi, idUso), CAMPO(Interni, idUso));
}

// Adds one parameter of the same name and starting value to each unit that tblInterni walks, after
// a single confirmation for all of them.
void PaginaInterni::cmdParametroClick(TObject*) {
    // Either box cancelled makes nothing.
    AnsiString nome;
    // An empty name ends the command like a cancelled box, while an empty value further down is
    // accepted; the "0" is only what the box proposes.
    if (!InputQuery("Creazione Parametro", "Nome del Parametro?", nome) || nome.IsEmpty()) return;
    AnsiString valore = "0";
    if (!InputQuery("Creazione Parametro", "Valore predefinito del Parametro?", valore)) return;
    const clsString question = "Creo il Parametro " + quilbase::Quote(ToCls(nome)) + "=" +
                               quilbase::Quote(ToCls(valore)) + "?";
    if (!Chiedi(question.c_str())) return;
    TZorvanDataSet* interni = cornice_.Find<TZorvanDataSet>("tblInterni");
    TZorvanDataSet* parametri = cornice_.Find<TZorvanDataSet>("tblParametri");
    // The new row is given a name and a value but no unit key here, so the walk must stand on a
    // unit before its parameter is made.
    for (interni->First(); !interni->Eof(); interni->Next()) {
        if (parametri->NewDataRow({.move = true}) < 0) continue;
        // The value is not tried once the name is refused. Either refusal removes the unfinished
        // row and stops the walk, while parameters already given to earlier units remain.
        if (!Scrivi(*parametri, CAMPO(Parametri, Nome), ToCls(nome)) ||
            !Scrivi(*parametri, CAMPO(Parametri, Valore), ToCls(valore))) {
            // A clean-up after the refusal, which the warning tells.
            quilbase::AfterFailure(parametri->DeleteRow(parametri->GetCurrentRow()));
            break;
        }
    }
    // The walk ends past the last unit, so the data set is put back on a row; that is the first
    // one, not the one chosen before the command.
    interni->First();
}

// A new unit comes after the last one of its condominium, in every list
// and print, whatever order a drag left the others in.
void PaginaInterni::tblInterniNewRecord(TObject*) {
    TZorvanDataSet* interni = cornice_.Find<TZorvanDataSet>("tblInterni");
    ScriviInEvento(*interni, CAMPO(Interni, NumPersone), 1.0);
    const int condominio =
        cornice_.Find<TZorvanDataSet>("tblCondomini")->GetIntFieldByName(CAMPO(Condomini, idCondominio), kCurrentRow, kPlainField);
    // The new unit's key keeps it out of the search below, so its own order cannot be taken for
    // the highest.
    const int nuovo =
        interni->GetIntFieldByName(CAMPO(Interni, idInterno), kCurrentRow, kPlainField);
    const clsString ordine = CAMPO(Interni, Ordine);
    const clsString interno = CAMPO(Interni, idInterno);
    // Sorted downwards by order and then by key, so the first row alone gives the answer: orders
    // 1, 3 and 3 put a 3 on top, and the new unit gets 4.
    const TZorvanQueryHandle ultimo(
        cornice_.Archivio(), tabelle::Seleziona({COLONNA(Interni, Ordine), COLONNA(Interni, idInterno)}) +
                       tabelle::Dove(COLONNA(Interni, idCondominio), condominio) + " and " +
                       interno + "<>" + Decimal(nuovo) + " order by " + ordine + " desc," +
                       interno + " desc");
    // The first unit of a condominium has nothing to follow and keeps the order it was made with.
    if (!ultimo.Valid() || cornice_.Archivio().SqlEof(ultimo.Get())) return;
    // At the top of the range the order is shared, and the key comes after.
    const int piuAlto = cornice_.Archivio().SqlGetIntFieldByName(ultimo.Get(), ordine, kPlainField);
    // Lowering the value before adding 1 avoids an overflow: 7 gives 8, and INT_MAX gives INT_MAX
    // again.
    ScriviInEvento(*interni, CAMPO(Interni, Ordine), std::min(piuAlto, INT_MAX - 1) + 1);
}

// Copies the order of each unit of the condominium to its reading details, which keep an order of
// their own. If unit 12 now has order 3, every detail with idInterno 12 gets 3, whichever reading
// it belongs to.
void PaginaInterni::grdInterniRowMoved(TObject*) {
    const int condominio =
        cornice_.Find<TZorvanDataSet>("tblCondomini")->GetIntFieldByName(CAMPO(Condomini, idCondominio), kCurrentRow, kPlainField);
    if (condominio == 0) return;
    {
        const TZorvanQueryHandle query(
            cornice_.Archivio(), tabelle::Seleziona({COLONNA(Interni, idInterno), COLONNA(Interni, Ordine)}) +
                           tabelle::Dove(COLONNA(Interni, idCondominio), condominio));
        for (; !cornice_.Archivio().SqlEof(query.Get()); cornice_.Archivio().SqlNext(query.Get())) {
            const int interno =
                cornice_.Archivio().SqlGetIntFieldByName(query.Get(), CAMPO(Interni, idInterno), kPlainField);
            // Details that belong to no unit hold 0 in idInterno; an update for key 0 would give
            // them all one order.
            if (interno == 0) continue;
            const int ordine =
                cornice_.Archivio().SqlGetIntFieldByName(query.Get(), CAMPO(Interni, Ordine), kPlainField);
            // The first refusal ends the walk, so the warning appears once and not for each
            // remaining unit; units already handled keep their details' new order.
            if (cornice_.Archivio().SqlExecute(tabelle::Aggiorna(COLONNA(Dettagli, Ordine), Decimal(ordine)) +
                                     tabelle::Dove(COLONNA(Dettagli, idInterno), interno)) != 1) {
                AppWarning("Le righe di lettura non seguono il nuovo ordine degli interni: "
                           "l'archivio non ha accettato la modifica.");
                break;
            }
        }
    }
    // Runs after a refusal too, since some details may have changed by then, and only once the
    // query is closed.
    cornice_.Find<TZorvanDataSet>("tblDettagli")->Reload(true);
}
