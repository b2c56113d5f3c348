// The rows of the meter readings of the condominium chosen ("Letture"), each with
// a value for every unit (its controller, Paginaletture.h).
#pragma once

#include "app/righe/Righe.h"

namespace mainnimbra::righe {

using tabelle::Tabella;

// Declares the readings' page, where two grids share the main sheet: the readings above and the
// values of the chosen reading below. tblLetture follows the condominium and tblDettagli follows
// the reading, so moving in the upper grid changes what the lower one shows. The pane edits the
// reading itself.
inline constexpr PaneSheetRow kFogliLetture[] = {
    {"tbsLettura", "Lettura"},
};
// tblLetture comes first because it is the master of tblDettagli. Data orders the readings that
// share an Ordine.
inline constexpr DataSetRow kDataSetLetture[] = {
    {"tblLetture", "tbsLetture", Tabella::Letture,
     Tutto(Tabella::Letture, Di(COLONNA(Letture, Ordine), COLONNA(Letture, Data))), "tblCondomini",
     CAMPO(Letture, idCondominio), "datLetture"},
    {"tblDettagli", "tbsLetture", Tabella::Dettagli,
     Tutto(Tabella::Dettagli, Di(COLONNA(Dettagli, Ordine), COLONNA(Dettagli, idInterno))),
     "tblLetture", CAMPO(Dettagli, idLettura), "datDettagli"},
};
// grdDettagli takes a height of 260 at the bottom, and grdLetture, left at 0, fills the rest. The
// four hidden columns of grdDettagli are the most Di accepts.
inline constexpr GridRow kGriglieLetture[] = {
    {"grdLetture", "tbsLetture", "datLetture",
     Di(COLONNA(Letture, idCondominio), COLONNA(Letture, idLettura)), CAMPO(Letture, Ordine)},
    {"grdDettagli", "tbsLetture", "datDettagli",
     Di(COLONNA(Dettagli, idLettura), COLONNA(Dettagli, idDettaglio),
        COLONNA(Dettagli, idCondominio), COLONNA(Dettagli, Ordine)),
     CAMPO(Dettagli, Ordine), 260},
};
// Two memos are bound to Note: the visible one, and an fkHidden one that Bound gives an empty
// label. The caption of cmdCreaLetture is empty because the button takes it from its action.
inline constexpr FieldRow kCampiLetture[] = {
    Bound("tbsLettura", "dtpDataLettura", fkDate, "datLetture", COLONNA(Letture, Data)),
    Bound("tbsLettura", "txtUMLetture", fkEdit, "datLetture", COLONNA(Letture, UM)),
    Bound("tbsLettura", "memNoteLetture", fkMemo, "datLetture", COLONNA(Letture, Note)),
    Bound("tbsLettura", "memLettureNoteNascoste", fkHidden, "datLetture", COLONNA(Letture, Note)),
    Control("tbsLettura", "cmdCreaLetture", fkButton, "actCreaLetture", ""),
};
// The space after \xE0 ends the escape; without it the d would be read as a hex digit.
inline constexpr HintRow kSuggerimentiLetture[] = {
    {"txtUMLetture", "Unit\xE0 di misura (solitamente mc)"},
};

// The fields must be set in the order PageRow declares them, as designated initializers require.
inline constexpr PageRow kLetture{
    .sheet = "tbsLetture",
    .caption = "Letture ",
    .label = "lblLetture",
    .labelCaption = "Letture dei contatori",
    .pane = "pagDatiLetture",
    .dataSet = "tblLetture",
    .paneSheets = kFogliLetture,
    .dataSets = kDataSetLetture,
    .grids = kGriglieLetture,
    .fields = kCampiLetture,
    .hints = kSuggerimentiLetture,
};

} // namespace mainnimbra::righe
