// The rows of the persons of the condominium chosen ("Persone") (its controller,
// Paginapersone.h).
#pragma once

#include "app/righe/Righe.h"

namespace mainnimbra::righe {

using tabelle::Tabella;

inline constexpr PaneSheetRow kFogliPersone[] = {
    {"TabSheet6", "Persona"},
};
inline constexpr DataSetRow kDataSetPersone[] = {
    {"tblPersone", "tbsPersone", Tabella::Persone,
     Tutto(Tabella::Persone, Di(COLONNA(Persone, Ordine), COLONNA(Persone, Nominativo))),
     "tblCondomini", CAMPO(Persone, idCondominio), "datPersone"},
};
inline constexpr GridRow kGrigliePersone[] = {
    {"grdPersone2", "tbsPersone", "datPersone",
     Di(COLONNA(Persone, idCondominio), COLONNA(Persone, idPersona), COLONNA(Persone, Ordine),
        COLONNA(Persone, TipoPagamento)),
     CAMPO(Persone, Ordine)},
};
inline constexpr FieldRow kCampiPersone[] = {
    Bound("TabSheet6", "ZorvanEdit5", fkEdit, "datPersone", COLONNA(Persone, Nominativo)),
    Bound("TabSheet6", "ZorvanEdit6", fkEdit, "datPersone", COLONNA(Persone, Indirizzo)),
    Bound("TabSheet6", "ZorvanEdit23", fkEdit, "datPersone", COLONNA(Persone, Indirizzo2)),
    Bound("TabSheet6", "ZorvanEdit7", fkEdit, "datPersone", COLONNA(Persone, CAP)),
    Bound("TabSheet6", "ZorvanEdit11", fkEdit, "datPersone", COLONNA(Persone, Comune)),
    Bound("TabSheet6", "ZorvanEdit12", fkEdit, "datPersone", COLONNA(Persone, Provincia)),
    Bound("TabSheet6", "ZorvanEdit17", fkEdit, "datPersone", COLONNA(Persone, Telefono)),
    Bound("TabSheet6", "ZorvanEdit18", fkEdit, "datPersone", COLONNA(Persone, Cellulare)),
    Bound("TabSheet6", "ZorvanEdit19", fkEdit, "datPersone", COLONNA(Persone, EMail)),
    Bound("TabSheet6", "ZorvanEdit20", fkEdit, "datPersone", COLONNA(Persone, CF)),
    Bound("TabSheet6", "ZorvanEdit21", fkEdit, "datPersone", COLONNA(Persone, IBAN)),
    Bound("TabSheet6", "ZorvanMemo1", fkMemo, "datPersone", COLONNA(Persone, Note)),
};

inline constexpr PageRow kPersone{
    .sheet = "tbsPersone",
    .caption = "Persone ",
    .label = "Label12",
    .labelCaption = "Persone",
    .pane = "pagDatiPersone",
    .dataSet = "tblPersone",
    .paneSheets = kFogliPersone,
    .dataSets = kDataSetPersone,
    .grids = kGrigliePersone,
    .fields = kCampiPersone,
};

} // namespace mainnimbra::righe
