// The rows of the condominiums' page, the master of the pages after it (its
// controller, Paginacondomini.h).
#pragma once

#include "app/righe/Righe.h"

namespace mainnimbra::righe {

using tabelle::Tabella;

inline constexpr PaneSheetRow kFogliCondomini[] = {
    {"TabSheet1", "Condominio"},
};
inline constexpr DataSetRow kDataSetCondomini[] = {
    {"tblCondomini", "tbsCondomini", Tabella::Condomini,
     Tutto(Tabella::Condomini, Di(COLONNA(Condomini, Ordine), COLONNA(Condomini, Nome))), "", "",
     "datCondomini"},
};
inline constexpr GridRow kGriglieCondomini[] = {
    {"grdCondomini2", "tbsCondomini", "datCondomini",
     Di(COLONNA(Condomini, idCondominio), COLONNA(Condomini, Ordine),
        COLONNA(Condomini, TipoPagamento)),
     CAMPO(Condomini, Ordine)},
};
inline constexpr FieldRow kCampiCondomini[] = {
    Bound("TabSheet1", "txtCondNome", fkEdit, "datCondomini", COLONNA(Condomini, Nome)),
    Bound("TabSheet1", "txtCondIndirizzo", fkEdit, "datCondomini", COLONNA(Condomini, Indirizzo)),
    Bound("TabSheet1", "txtCondIndirizzo2", fkEdit, "datCondomini", COLONNA(Condomini, Indirizzo2)),
    Bound("TabSheet1", "txtCondCAP", fkEdit, "datCondomini", COLONNA(Condomini, CAP)),
    Bound("TabSheet1", "txtCondComune", fkEdit, "datCondomini", COLONNA(Condomini, Comune)),
    Bound("TabSheet1", "txtCondProvincia", fkEdit, "datCondomini", COLONNA(Condomini, Provincia)),
    Bound("TabSheet1", "txtCondTelefono", fkEdit, "datCondomini", COLONNA(Condomini, Telefono)),
    Bound("TabSheet1", "txtCondFax", fkEdit, "datCondomini", COLONNA(Condomini, Fax)),
    Bound("TabSheet1", "txtCondEMail", fkEdit, "datCondomini", COLONNA(Condomini, EMail)),
    Bound("TabSheet1", "txtCondCF", fkEdit, "datCondomini", COLONNA(Condomini, CF)),
    Bound("TabSheet1", "txtCondIBAN", fkEdit, "datCondomini", COLONNA(Condomini, IBAN)),
    Bound("TabSheet1", "memNoteCondominio", fkMemo, "datCondomini", COLONNA(Condomini, Note)),
};

inline constexpr PageRow kCondomini{
    .sheet = "tbsCondomini",
    .caption = "Condom\xECni ",
    .label = "lblCondomini",
    .labelCaption = "Condom\xECni",
    .pane = "pagDatiCondomini",
    .dataSet = "tblCondomini",
    .paneSheets = kFogliCondomini,
    .dataSets = kDataSetCondomini,
    .grids = kGriglieCondomini,
    .fields = kCampiCondomini,
};

} // namespace mainnimbra::righe
