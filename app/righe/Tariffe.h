// The rows of the tariffs ("Tariffe") and the items of the tariff chosen ("Voci"):
// two pages of one controller (Paginatariffe.h).
#pragma once

#include "app/righe/Righe.h"
#include "schema/Tipivoce.h"

namespace mainnimbra::righe {

using tabelle::Tabella;

inline constexpr PaneSheetRow kFogliTariffe[] = {
    {"tbsTariffa", "Tariffa"},
};
inline constexpr DataSetRow kDataSetTariffe[] = {
    {"tblTariffe", "tbsTariffe", Tabella::Tariffe,
     Tutto(Tabella::Tariffe, Di(COLONNA(Tariffe, Ordine), COLONNA(Tariffe, idTariffa))), "", "",
     "datTariffe"},
};
inline constexpr GridRow kGriglieTariffe[] = {
    {"grdTariffe2", "tbsTariffe", "datTariffe",
     Di(COLONNA(Tariffe, idTariffa), COLONNA(Tariffe, Ordine)), CAMPO(Tariffe, Ordine)},
};
inline constexpr FieldRow kCampiTariffe[] = {
    Bound("tbsTariffa", "ZorvanEdit1", fkEdit, "datTariffe", COLONNA(Tariffe, Nome)),
    Bound("tbsTariffa", "dtpDataTariffa", fkDate, "datTariffe", COLONNA(Tariffe, Data)),
    Bound("tbsTariffa", "memNoteTariffa", fkMemo, "datTariffe", COLONNA(Tariffe, Note)),
    Bound("tbsTariffa", "ZorvanMemo2", fkHidden, "datTariffe", COLONNA(Tariffe, Note)),
    Bound("tbsTariffa", "txtNoteTariffe", fkHidden, "datTariffe", COLONNA(Tariffe, Note)),
};

inline constexpr PageRow kTariffe{
    .sheet = "tbsTariffe",
    .caption = "Tariffe",
    .label = "Label4",
    .labelCaption = "Tariffe",
    .pane = "pagDatiTariffe",
    .dataSet = "tblTariffe",
    .paneSheets = kFogliTariffe,
    .dataSets = kDataSetTariffe,
    .grids = kGriglieTariffe,
    .fields = kCampiTariffe,
};

inline constexpr PaneSheetRow kFogliVoci[] = {
    {"TabSheet4", "Voce"},
};
inline constexpr DataSetRow kDataSetVoci[] = {
    {"tblVoci", "tbsVoci", Tabella::Voci,
     Tutto(Tabella::Voci, Di(COLONNA(Voci, Ordine), COLONNA(Voci, idVoce))), "tblTariffe",
     CAMPO(Voci, idTariffa), "datVoci"},
    {"tblUsiView", "tbsVoci", std::nullopt,
     Tutto(Tabella::Usi, Di(COLONNA(Usi, Ordine), COLONNA(Usi, Nome))), "", "", "datUsiView"},
};
inline constexpr GridRow kGriglieVoci[] = {
    {"grdVoci", "tbsVoci", "datVoci",
     Di(COLONNA(Voci, idVoce), COLONNA(Voci, idTariffa), COLONNA(Voci, Ordine)),
     CAMPO(Voci, Ordine)},
};
inline constexpr FieldRow kCampiVoci[] = {
    Bound("TabSheet4", "txtVociNome", fkEdit, "datVoci", COLONNA(Voci, Nome)),
    Bound("TabSheet4", "optVociTipo", fkRadio, "datVoci", COLONNA(Voci, Tipo)),
    Control("TabSheet4", "cmdAiuto", fkBeside, "", "?"),
    Bound("TabSheet4", "txtVociPrezzo", fkEdit, "datVoci", COLONNA(Voci, Prezzo)),
    Bound("TabSheet4", "txtVociFormula", fkEdit, "datVoci", COLONNA(Voci, Formula)),
    Bound("TabSheet4", "txtVociIVA", fkEdit, "datVoci", COLONNA(Voci, IVA)),
    Bound("TabSheet4", "txtVociMinimo", fkEdit, "datVoci", COLONNA(Voci, Minimo)),
    Bound("TabSheet4", "txtVociMassimo", fkEdit, "datVoci", COLONNA(Voci, Massimo)),
    Control("TabSheet4", "lblFascia", fkNote, "", "min < consumo <= max"),
    Bound("TabSheet4", "ckVociInfinito", fkCheck, "datVoci", COLONNA(Voci, Infinito)),
    Bound("TabSheet4", "cmbUsoVoce", fkCombo, "datVoci", COLONNA(Voci, idUso)),
    Control("TabSheet4", "lblUsoVoce", fkNote, "",
            "NB: lascia vuota la destinazione d'uso per applicare questa voce a tutti gli interni  "
            "(nessuna destinazione = tutte le destinazioni)"),
    Bound("TabSheet4", "ckRiproporziona", fkCheck, "datVoci", COLONNA(Voci, Riproporziona)),
    Bound("TabSheet4", "ZorvanCheckBox1", fkCheck, "datVoci", COLONNA(Voci, PerNumPersone)),
    Bound("TabSheet4", "ZorvanEdit4", fkEdit, "datVoci", COLONNA(Voci, Minimi)),
    Bound("TabSheet4", "ZorvanEdit8", fkEdit, "datVoci", COLONNA(Voci, Massimi)),
};
inline constexpr ViewRow kVisteVoci[] = {
    {"cmbUsoVoce", "datUsiView"},
};
inline constexpr ItemsRow kOpzioniVoci[] = {
    {"optVociTipo", EtichetteTipiVoce},
};
inline constexpr HintRow kSuggerimentiVoci[] = {
    {"ckVociInfinito", "indica l'ultima fascia, senza limite massimo"},
};

inline constexpr PageRow kVoci{
    .sheet = "tbsVoci",
    .caption = "Voci",
    .label = "lblVoci",
    .labelCaption = " Voci della tariffa selezionata",
    .pane = "pagDatiVoce",
    .dataSet = "tblVoci",
    .paneSheets = kFogliVoci,
    .dataSets = kDataSetVoci,
    .grids = kGriglieVoci,
    .fields = kCampiVoci,
    .views = kVisteVoci,
    .items = kOpzioniVoci,
    .hints = kSuggerimentiVoci,
};

} // namespace mainnimbra::righe
