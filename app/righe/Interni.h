// The rows of the units of the condominium chosen ("Interni") and their parameters
// (its controller, Paginainterni.h).
#pragma once

#include "app/righe/Righe.h"

namespace mainnimbra::righe {

using tabelle::Tabella;

// Declares the units' page: a pane sheet with the unit's fields and one with the grid of its
// parameters. Selection runs down a chain, from tblCondomini to tblInterni by idCondominio, then
// to tblParametri by idInterno. Two more data sets only feed the choices of person and use.
inline constexpr PaneSheetRow kFogliInterni[] = {
    {"tbsInterno", "Interno"},
    {"tbsParametri", "Parametri", Contenuto::Elenco},
};
// tblParametri must follow tblInterni, its master, or the order check in Pagine.h fails.
// tblPersoneView has the same master as the units, so a unit is offered persons of its own
// condominium; tblUsiViewInterni has none and lists every use.
inline constexpr DataSetRow kDataSetInterni[] = {
    {"tblInterni", "tbsInterni", Tabella::Interni,
     Tutto(Tabella::Interni, Di(COLONNA(Interni, Ordine), COLONNA(Interni, idInterno))),
     "tblCondomini", CAMPO(Interni, idCondominio), "datInterni"},
    {"tblPersoneView", "tbsInterni", std::nullopt, Tutto(Tabella::Persone), "tblCondomini",
     CAMPO(Persone, idCondominio), "datPersoneView"},
    {"tblUsiViewInterni", "tbsInterni", std::nullopt,
     Tutto(Tabella::Usi, Di(COLONNA(Usi, Ordine), COLONNA(Usi, Nome))), "", "", "datUsiViewInterni"},
    {"tblParametri", "tbsParametri", Tabella::Parametri, Tutto(Tabella::Parametri), "tblInterni",
     CAMPO(Parametri, idInterno), "datParametri"},
};
// The empty last field of grdParametri means its rows cannot be dragged to a new order.
inline constexpr GridRow kGriglieInterni[] = {
    {"grdInterni", "tbsInterni", "datInterni",
     Di(COLONNA(Interni, idCondominio), COLONNA(Interni, idInterno), COLONNA(Interni, Ordine)),
     CAMPO(Interni, Ordine)},
    {"grdParametri", "tbsParametri", "datParametri",
     Di(COLONNA(Parametri, idParametro), COLONNA(Parametri, idInterno)), ""},
};
// Order matters here: an fkBeside button sits right of the control above it, so cmdIntPer and
// cmdIntUsi must each stay directly after their choice.
inline constexpr FieldRow kCampiInterni[] = {
    Bound("tbsInterno", "txtInterno", fkEdit, "datInterni", COLONNA(Interni, Interno)),
    Bound("tbsInterno", "lkcmbPersonaInterno", fkCombo, "datInterni", COLONNA(Interni, idPersona)),
    Control("tbsInterno", "cmdIntPer", fkBeside, "", "..."),
    Bound("tbsInterno", "cmbUsoInterno", fkCombo, "datInterni", COLONNA(Interni, idUso)),
    Control("tbsInterno", "cmdIntUsi", fkBeside, "", "..."),
    Bound("tbsInterno", "txtPersone", fkEdit, "datInterni", COLONNA(Interni, NumPersone)),
    Bound("tbsInterno", "memNoteInterno", fkMemo, "datInterni", COLONNA(Interni, Note)),
};
// Each fkCombo above needs a row here and each row here needs its fkCombo, or Pagine.h does not
// compile.
inline constexpr ViewRow kVisteInterni[] = {
    {"lkcmbPersonaInterno", "datPersoneView"},
    {"cmbUsoInterno", "datUsiViewInterni"},
};
// The hint describes the drag that grdInterni allows through its Ordine field, so the two change
// together.
inline constexpr HintRow kSuggerimentiInterni[] = {
    {"grdInterni", "Per cambiare l'ordine degli interni, anche nelle stampe, trascina la "
                   "riga dalla casella grigia a sinistra"},
};
// The bar must name the page's sheet or one of its pane sheets; here it is the sheet that holds
// grdParametri.
inline constexpr PaneBarRow kBarreInterni[] = {
    {"tbsParametri", "tlbParametri", "cmdParametro", "aggiungi parametro"},
};

// The page has no radio group, so items is left out and stays empty.
inline constexpr PageRow kInterni{
    .sheet = "tbsInterni",
    .caption = "Interni ",
    .label = "lblInterni",
    .labelCaption = "Interni",
    .pane = "pagDatiInterni",
    .dataSet = "tblInterni",
    .paneSheets = kFogliInterni,
    .dataSets = kDataSetInterni,
    .grids = kGriglieInterni,
    .fields = kCampiInterni,
    .views = kVisteInterni,
    .hints = kSuggerimentiInterni,
    .bars = kBarreInterni,
};

} // namespace mainnimbra::righe
