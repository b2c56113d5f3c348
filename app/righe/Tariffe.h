// The rows of the tariffs ("Tariffe") and the items of the tariff chosen ("Voci"):
// two pages of one controller (Paginatariffe.h).
#pragma once

#include "app/righe/Righe.h"
#include "schema/Tipivoce.h"

namespace mainnimbra::righe {

using tabelle::Tabella;

// Constant rows that describe two linked pages, the tariffs (kTariffe) and the items of the tariff
// chosen (kVoci). The link between them is tblVoci, which names the first page's tblTariffe as its
// master and idTariffa as the linking column. Renaming that data set therefore touches both pages.
inline constexpr PaneSheetRow kFogliTariffe[] = {
    {"tbsTariffa", "Tariffa"},
};
// No master is named, so the list holds the tariffs of the whole archive, not those of one
// condominium.
inline constexpr DataSetRow kDataSetTariffe[] = {
    {"tblTariffe", "tbsTariffe", Tabella::Tariffe,
     Tutto(Tabella::Tariffe, Di(COLONNA(Tariffe, Ordine), COLONNA(Tariffe, idTariffa))), "", "",
     "datTariffe"},
};
inline constexpr GridRow kGriglieTariffe[] = {
    {"grdTariffe", "tbsTariffe", "datTariffe",
     Di(COLONNA(Tariffe, idTariffa), COLONNA(Tariffe, Ordine)), CAMPO(Tariffe, Ordine)},
};
// Three controls are bound to the same Note column, one memo and two of kind fkHidden. A change to
// that column's binding has to be made in all three.
inline constexpr FieldRow kCampiTariffe[] = {
    Bound("tbsTariffa", "txtTariffaNome", fkEdit, "datTariffe", COLONNA(Tariffe, Nome)),
    Bound("tbsTariffa", "dtpDataTariffa", fkDate, "datTariffe", COLONNA(Tariffe, Data)),
    Bound("tbsTariffa", "memNoteTariffa", fkMemo, "datTariffe", COLONNA(Tariffe, Note)),
    Bound("tbsTariffa", "memTariffaNoteNascoste", fkHidden, "datTariffe", COLONNA(Tariffe, Note)),
    Bound("tbsTariffa", "txtNoteTariffe", fkHidden, "datTariffe", COLONNA(Tariffe, Note)),
};

inline constexpr PageRow kTariffe{
    .sheet = "tbsTariffe",
    .caption = "Tariffe",
    .label = "lblTariffe",
    .labelCaption = "Tariffe",
    .pane = "pagDatiTariffe",
    .dataSet = "tblTariffe",
    .paneSheets = kFogliTariffe,
    .dataSets = kDataSetTariffe,
    .grids = kGriglieTariffe,
    .fields = kCampiTariffe,
};

inline constexpr PaneSheetRow kFogliVoci[] = {
    {"tbsVoce", "Voce"},
};
// With tariff 7 chosen, tblVoci holds the items whose idTariffa is 7. tblUsiView has no master, so
// the same uses are on offer whatever the tariff.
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
// Minimo is exclusive and Massimo inclusive, as lblFascia tells the user: with bands 0 to 50 and
// 50 to 100, a consumption of 50 falls in the first and 51 in the second, so adjoining bands share
// a limit without overlapping. An empty idUso is a meaningful value, not a missing one: the item
// then applies to all units.
inline constexpr FieldRow kCampiVoci[] = {
    Bound("tbsVoce", "txtVociNome", fkEdit, "datVoci", COLONNA(Voci, Nome)),
    Bound("tbsVoce", "optVociTipo", fkRadio, "datVoci", COLONNA(Voci, Tipo)),
    Control("tbsVoce", "cmdAiuto", fkBeside, "", "?"),
    Bound("tbsVoce", "txtVociPrezzo", fkEdit, "datVoci", COLONNA(Voci, Prezzo)),
    Bound("tbsVoce", "txtVociFormula", fkEdit, "datVoci", COLONNA(Voci, Formula)),
    Bound("tbsVoce", "txtVociIVA", fkEdit, "datVoci", COLONNA(Voci, IVA)),
    Bound("tbsVoce", "txtVociMinimo", fkEdit, "datVoci", COLONNA(Voci, Minimo)),
    Bound("tbsVoce", "txtVociMassimo", fkEdit, "datVoci", COLONNA(Voci, Massimo)),
    Control("tbsVoce", "lblFascia", fkNote, "", "min < consumo <= max"),
    Bound("tbsVoce", "ckVociInfinito", fkCheck, "datVoci", COLONNA(Voci, Infinito)),
    Bound("tbsVoce", "cmbUsoVoce", fkCombo, "datVoci", COLONNA(Voci, idUso)),
    Control("tbsVoce", "lblUsoVoce", fkNote, "",
            "NB: lascia vuota la destinazione d'uso per applicare questa voce a tutti gli interni  "
            "(nessuna destinazione = tutte le destinazioni)"),
    Bound("tbsVoce", "ckRiproporziona", fkCheck, "datVoci", COLONNA(Voci, Riproporziona)),
    Bound("tbsVoce", "ckVociPerPersone", fkCheck, "datVoci", COLONNA(Voci, PerNumPersone)),
    Bound("tbsVoce", "txtVociMinimi", fkEdit, "datVoci", COLONNA(Voci, Minimi)),
    Bound("tbsVoce", "txtVociMassimi", fkEdit, "datVoci", COLONNA(Voci, Massimi)),
};
// The combo writes idUso into datVoci, while its choices come from this separate source, so
// picking a use does not move or edit the list of uses.
inline constexpr ViewRow kVisteVoci[] = {
    {"cmbUsoVoce", "datUsiView"},
};
// The row holds the function that gives the labels, which keeps their wording with the item types
// in Tipivoce.h.
inline constexpr ItemsRow kOpzioniVoci[] = {
    {"optVociTipo", EtichetteTipiVoce},
};
// The key is the control's name in kCampiVoci. For a band marked so, the upper half of the rule in
// lblFascia does not apply.
inline constexpr HintRow kSuggerimentiVoci[] = {
    {"ckVociInfinito", "indica l'ultima fascia, senza limite massimo"},
};

// Of its two data sets the page names tblVoci as its own; tblUsiView only feeds the combo.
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
