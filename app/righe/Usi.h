// The rows of the uses of the units ("Usi"): their list and pane, the button that merges
// the duplicates (its controller, Paginausi.h).
#pragma once

#include "app/righe/Righe.h"

namespace mainnimbra::righe {

using tabelle::Tabella;

inline constexpr PaneSheetRow kFogliUsi[] = {
    {"tbsDatiUso", "Destinazione d'uso"},
};
inline constexpr DataSetRow kDataSetUsi[] = {
    {"tblUsi", "tbsUsi", Tabella::Usi,
     Tutto(Tabella::Usi, Di(COLONNA(Usi, Ordine), COLONNA(Usi, Nome))), "", "", "datUsi"},
};
inline constexpr GridRow kGriglieUsi[] = {
    {"grdUsi", "tbsUsi", "datUsi", Di(COLONNA(Usi, idUso), COLONNA(Usi, Ordine)),
     CAMPO(Usi, Ordine)},
};
inline constexpr FieldRow kCampiUsi[] = {
    Bound("tbsDatiUso", "txtUsoNome", fkEdit, "datUsi", COLONNA(Usi, Nome)),
    Bound("tbsDatiUso", "txtUsoNote", fkMemo, "datUsi", COLONNA(Usi, Note)),
    Control("tbsDatiUso", "cmdAccorpaUsi", fkButton, "", "Accorpa usi duplicati"),
};

inline constexpr PageRow kUsi{
    .sheet = "tbsUsi",
    .caption = "Usi",
    .label = "lblUsi",
    .labelCaption = "Destinazioni d'uso",
    .pane = "pagDatiUsi",
    .dataSet = "tblUsi",
    .paneSheets = kFogliUsi,
    .dataSets = kDataSetUsi,
    .grids = kGriglieUsi,
    .fields = kCampiUsi,
};

} // namespace mainnimbra::righe
