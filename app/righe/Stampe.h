// The rows of the print templates ("Stampe"): their list, the preview and the
// template's cells; the print page's own components (its designer's strips,
// its preview's buttons) are in Stampe*.def (its controller, Paginastampe.h).
#pragma once

#include "app/righe/Righe.h"

namespace mainnimbra::righe {

using tabelle::Tabella;

inline constexpr PaneSheetRow kFogliStampe[] = {
    {"tbsAnteprima", "Anteprima", Contenuto::Anteprima},
    {"tbsPersonalizza", "Celle del Modulo", Contenuto::Elenco},
};
inline constexpr DataSetRow kDataSetStampe[] = {
    {"tblModuli", "tbsStampe", std::nullopt, Sql("select * from ZSYSMODULI order by Nome"), "", "",
     "datModuli"},
    {"tblCelleModulo", "tbsStampe", std::nullopt,
     Sql("select * from ZSYSCELLEMODULO order by Ordine,y,x"), "tblModuli", "idModulo",
     "datCelleModulo"},
};
inline constexpr GridRow kGriglieStampe[] = {
    {"grdModuli", "tbsStampe", "datModuli",
     Scritte("idModulo,idSubKey,Sql,Rotture,Configurazione,Sistema"), "Ordine"},
    {"grdCelleModulo", "tbsPersonalizza", "datCelleModulo", Scritte("idModulo,idCellaModulo"),
     "Ordine"},
};
inline constexpr ItemsRow kOpzioniStampe[] = {
    {"rdgSubKey", [] { return "Riparto|Bollettini generici|Bollettini postali"; }},
};
inline constexpr HintRow kSuggerimentiStampe[] = {
    {"txtRound", "arrotondamento posizione celle in decimi di mm"},
    {"shp", "fai doppio click per cambiare lo stile"},
    {"newShape", "fai doppio click per cambiare lo stile"},
};

inline constexpr PageRow kStampe{
    .sheet = "tbsStampe",
    .caption = "Stampe",
    .label = "lblStampe",
    .labelCaption = " Moduli di stampa",
    .pane = "pagStampe",
    .dataSet = "tblModuli",
    .paneSheets = kFogliStampe,
    .dataSets = kDataSetStampe,
    .grids = kGriglieStampe,
    .items = kOpzioniStampe,
    .hints = kSuggerimentiStampe,
};

} // namespace mainnimbra::righe
