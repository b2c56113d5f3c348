// The rows of the units of the condominium chosen ("Interni") and their parameters
// (its controller, Paginainterni.h).
#pragma once

#include "app/righe/Righe.h"

namespace mainnimbra::righe {

using tabelle::Tabella;

inline constexpr PaneSheetRow kFogliInterni[] = {
    {"tabInterni", "Interno"},
    {"tbsParametri", "Parametri"},
};
inline constexpr DataSetRow kDataSetInterni[] = {
    {"tblInterni", "tbsInterni", Tabella::Interni,
     Tutto(Tabella::Interni, Di(COLONNA(Interni, Ordine), COLONNA(Interni, idInterno))),
     "tblCondomini", CAMPO(Interni, idCondominio), "datInterni"},
    {"tblPersoneView", "tbsInterni", std::nullopt, Tutto(Tabella::Persone), "tblCondomini",
     CAMPO(Persone, idCondominio), "datPersoneView"},
    {"tblUsiView2", "tbsInterni", std::nullopt,
     Tutto(Tabella::Usi, Di(COLONNA(Usi, Ordine), COLONNA(Usi, Nome))), "", "", "datUsiView2"},
    {"tblParametri", "tbsParametri", Tabella::Parametri, Tutto(Tabella::Parametri), "tblInterni",
     CAMPO(Parametri, idInterno), "datParametri"},
};
inline constexpr GridRow kGriglieInterni[] = {
    {"grdInterni", "tbsInterni", "datInterni",
     Di(COLONNA(Interni, idCondominio), COLONNA(Interni, idInterno), COLONNA(Interni, Ordine)),
     CAMPO(Interni, Ordine)},
    {"grdParametri", "tbsParametri", "datParametri",
     Di(COLONNA(Parametri, idParametro), COLONNA(Parametri, idInterno)), ""},
};
inline constexpr FieldRow kCampiInterni[] = {
    Bound("tabInterni", "ZorvanEdit2", fkEdit, "datInterni", COLONNA(Interni, Interno)),
    Bound("tabInterni", "lkcmbPersonaInterno", fkCombo, "datInterni", COLONNA(Interni, idPersona)),
    Control("tabInterni", "cmdIntPer", fkBeside, "", "..."),
    Bound("tabInterni", "cmbUsoInterno", fkCombo, "datInterni", COLONNA(Interni, idUso)),
    Control("tabInterni", "cmdIntUsi", fkBeside, "", "..."),
    Bound("tabInterni", "txtPersone", fkEdit, "datInterni", COLONNA(Interni, NumPersone)),
    Bound("tabInterni", "memNoteInterno", fkMemo, "datInterni", COLONNA(Interni, Note)),
};
inline constexpr ViewRow kVisteInterni[] = {
    {"lkcmbPersonaInterno", "datPersoneView"},
    {"cmbUsoInterno", "datUsiView2"},
};
inline constexpr HintRow kSuggerimentiInterni[] = {
    {"grdInterni", "Per cambiare l'ordine degli interni, anche nelle stampe, trascina la "
                   "riga dalla casella grigia a sinistra"},
};
inline constexpr PaneBarRow kBarreInterni[] = {
    {"tbsParametri", "tlbParametri", "cmdParametro", "aggiungi parametro"},
};

inline constexpr PageRow kInterni{
    .sheet = "tbsInterni",
    .caption = "Interni ",
    .label = "Label14",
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
