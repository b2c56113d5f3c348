// The rows of the condominiums' page, the master of the pages after it (its
// controller, Paginacondomini.h).
#pragma once

#include "app/righe/Righe.h"

namespace mainnimbra::righe {

using tabelle::Tabella;

// Declares the condominiums' page as constant rows: a pane sheet, a data set, the grid that lists
// it and the fields that edit it, gathered in kCondomini. Grid and fields reach the data set
// through the data source name datCondomini. Other pages' data sets name tblCondomini as their
// master, so this page must stay ahead of them in kPages.
inline constexpr PaneSheetRow kFogliCondomini[] = {
    {"tbsCondominio", "Condominio"},
};
// The empty master and master field leave the list unfiltered. Ordine sorts first, and Nome
// decides between rows with the same Ordine.
inline constexpr DataSetRow kDataSetCondomini[] = {
    {"tblCondomini", "tbsCondomini", Tabella::Condomini,
     Tutto(Tabella::Condomini, Di(COLONNA(Condomini, Ordine), COLONNA(Condomini, Nome))), "", "",
     "datCondomini"},
};
// A dragged row rewrites Ordine, the first sort column of the query above; with another column
// here the drag would not set the order.
inline constexpr GridRow kGriglieCondomini[] = {
    {"grdCondomini", "tbsCondomini", "datCondomini",
     Di(COLONNA(Condomini, idCondominio), COLONNA(Condomini, Ordine),
        COLONNA(Condomini, TipoPagamento)),
     CAMPO(Condomini, Ordine)},
};
// Bound takes each label from the column's rules, so captions change there, not here. A column
// whose rules give a choice cannot be an fkEdit or fkMemo: the check in Pagine.h refuses it.
inline constexpr FieldRow kCampiCondomini[] = {
    Bound("tbsCondominio", "txtCondNome", fkEdit, "datCondomini", COLONNA(Condomini, Nome)),
    Bound("tbsCondominio", "txtCondIndirizzo", fkEdit, "datCondomini", COLONNA(Condomini, Indirizzo)),
    Bound("tbsCondominio", "txtCondIndirizzo2", fkEdit, "datCondomini", COLONNA(Condomini, Indirizzo2)),
    Bound("tbsCondominio", "txtCondCAP", fkEdit, "datCondomini", COLONNA(Condomini, CAP)),
    Bound("tbsCondominio", "txtCondComune", fkEdit, "datCondomini", COLONNA(Condomini, Comune)),
    Bound("tbsCondominio", "txtCondProvincia", fkEdit, "datCondomini", COLONNA(Condomini, Provincia)),
    Bound("tbsCondominio", "txtCondTelefono", fkEdit, "datCondomini", COLONNA(Condomini, Telefono)),
    Bound("tbsCondominio", "txtCondFax", fkEdit, "datCondomini", COLONNA(Condomini, Fax)),
    Bound("tbsCondominio", "txtCondEMail", fkEdit, "datCondomini", COLONNA(Condomini, EMail)),
    Bound("tbsCondominio", "txtCondCF", fkEdit, "datCondomini", COLONNA(Condomini, CF)),
    Bound("tbsCondominio", "txtCondIBAN", fkEdit, "datCondomini", COLONNA(Condomini, IBAN)),
    Bound("tbsCondominio", "memNoteCondominio", fkMemo, "datCondomini", COLONNA(Condomini, Note)),
};

// The escape \xEC ends at the n, which is no hex digit; a letter from a to f there would be read
// as part of it. The kinds of row not set here stay empty spans, so the page adds nothing to
// kViews, kItems, kHints or kPaneBars.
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
