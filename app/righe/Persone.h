// The rows of the persons of the condominium chosen ("Persone") (its controller,
// Paginapersone.h).
#pragma once

#include "app/righe/Righe.h"

namespace mainnimbra::righe {

using tabelle::Tabella;

// Declares the persons' page: a grid of the chosen condominium's persons and a pane sheet that
// edits the current one, both through datPersone. The sheets tbsPersone (the page) and tbsPersona
// (the pane) differ by one letter, and PageOfSheet answers this page for either.
inline constexpr PaneSheetRow kFogliPersone[] = {
    {"tbsPersona", "Persona"},
};
// This is the data set that writes Persone; the units' page reads the same table through
// tblPersoneView, which writes nothing. Persons with the same Ordine are sorted by Nominativo.
inline constexpr DataSetRow kDataSetPersone[] = {
    {"tblPersone", "tbsPersone", Tabella::Persone,
     Tutto(Tabella::Persone, Di(COLONNA(Persone, Ordine), COLONNA(Persone, Nominativo))),
     "tblCondomini", CAMPO(Persone, idCondominio), "datPersone"},
};
// Four hidden columns is the limit of Di, so hiding a fifth means enlarging the array in Colonne
// and the assertion in Di. TipoPagamento is hidden here and has no field in the pane either, so
// this page does not show it.
inline constexpr GridRow kGrigliePersone[] = {
    {"grdPersone", "tbsPersone", "datPersone",
     Di(COLONNA(Persone, idCondominio), COLONNA(Persone, idPersona), COLONNA(Persone, Ordine),
        COLONNA(Persone, TipoPagamento)),
     CAMPO(Persone, Ordine)},
};
// The rows appear in the pane from top to bottom in this order. Each must name tbsPersona or the
// page's own sheet, and a source that some data set declares, or the build stops in Pagine.h.
inline constexpr FieldRow kCampiPersone[] = {
    Bound("tbsPersona", "txtPersonaNominativo", fkEdit, "datPersone", COLONNA(Persone, Nominativo)),
    Bound("tbsPersona", "txtPersonaIndirizzo", fkEdit, "datPersone", COLONNA(Persone, Indirizzo)),
    Bound("tbsPersona", "txtPersonaIndirizzo2", fkEdit, "datPersone", COLONNA(Persone, Indirizzo2)),
    Bound("tbsPersona", "txtPersonaCAP", fkEdit, "datPersone", COLONNA(Persone, CAP)),
    Bound("tbsPersona", "txtPersonaComune", fkEdit, "datPersone", COLONNA(Persone, Comune)),
    Bound("tbsPersona", "txtPersonaProvincia", fkEdit, "datPersone", COLONNA(Persone, Provincia)),
    Bound("tbsPersona", "txtPersonaTelefono", fkEdit, "datPersone", COLONNA(Persone, Telefono)),
    Bound("tbsPersona", "txtPersonaCellulare", fkEdit, "datPersone", COLONNA(Persone, Cellulare)),
    Bound("tbsPersona", "txtPersonaEMail", fkEdit, "datPersone", COLONNA(Persone, EMail)),
    Bound("tbsPersona", "txtPersonaCF", fkEdit, "datPersone", COLONNA(Persone, CF)),
    Bound("tbsPersona", "txtPersonaIBAN", fkEdit, "datPersone", COLONNA(Persone, IBAN)),
    Bound("tbsPersona", "memNotePersona", fkMemo, "datPersone", COLONNA(Persone, Note)),
};

// dataSet is what the record bar moves and must match a name in kDataSetPersone. The spans only
// point at the arrays above, which is why those are declared first.
inline constexpr PageRow kPersone{
    .sheet = "tbsPersone",
    .caption = "Persone ",
    .label = "lblPersone",
    .labelCaption = "Persone",
    .pane = "pagDatiPersone",
    .dataSet = "tblPersone",
    .paneSheets = kFogliPersone,
    .dataSets = kDataSetPersone,
    .grids = kGrigliePersone,
    .fields = kCampiPersone,
};

} // namespace mainnimbra::righe
