// The rows of the apportionments of the condominium chosen ("Riparti") and their
// instalments (its controller, Paginariparti.h).
#pragma once

#include "app/righe/Righe.h"
#include "schema/Regoleresiduo.h"

namespace mainnimbra::righe {

using tabelle::Tabella;

// Constant rows that describe one page: its pane sheets, data sets, grids, fields, combo lists and
// radio labels, gathered at the end in kRiparti. The rows refer to each other by name. A data set
// row ends with its source, such as datRiparti, and grids, fields and views name that source
// again, so a rename must reach all of them.
inline constexpr PaneSheetRow kFogliRiparti[] = {
    {"tbsDatiRiparti", "Riparto"},
    {"tbsRateazione", "Rateazione", Contenuto::Elenco},
};
// The chain runs from tblCondomini through idCondominio to tblRiparti, and from there through
// idRiparto to tblRate. tblLettureView hangs on the condominium too, so its readings belong to the
// same one as the apportionments; tblTariffeView has no master, because tariffs are not tied to a
// condominium.
inline constexpr DataSetRow kDataSetRiparti[] = {
    {"tblRiparti", "tbsRiparti", Tabella::Riparti,
     Tutto(Tabella::Riparti, Di(COLONNA(Riparti, Ordine), COLONNA(Riparti, Data))), "tblCondomini",
     CAMPO(Riparti, idCondominio), "datRiparti"},
    {"tblLettureView", "tbsRiparti", std::nullopt, Tutto(Tabella::Letture), "tblCondomini",
     CAMPO(Letture, idCondominio), "datLettureView"},
    {"tblRate", "tbsRateazione", Tabella::Rate, Tutto(Tabella::Rate), "tblRiparti",
     CAMPO(Rate, idRiparto), "datRate"},
    {"tblTariffeView", "tbsRiparti", std::nullopt, Tutto(Tabella::Tariffe), "", "",
     "datTariffeView"},
};
inline constexpr GridRow kGriglieRiparti[] = {
    {"grdRiparti", "tbsRiparti", "datRiparti",
     Di(COLONNA(Riparti, idCondominio), COLONNA(Riparti, idRiparto)), CAMPO(Riparti, Ordine)},
    {"grdRate", "tbsRateazione", "datRate",
     Di(COLONNA(Rate, idRiparto), COLONNA(Rate, idRata), COLONNA(Rate, Ordine)),
     CAMPO(Rate, Ordine), 0, true},
};
// The combos store an id in datRiparti; what they offer comes from kVisteRiparti. lblIvaCompresa
// has no source or column: it only tells the user that Totale is entered with VAT included.
inline constexpr FieldRow kCampiRiparti[] = {
    Bound("tbsDatiRiparti", "cmbLetturaIniziale", fkCombo, "datRiparti",
          COLONNA(Riparti, idLetturaIniziale)),
    Bound("tbsDatiRiparti", "cmbLetturaFinale", fkCombo, "datRiparti",
          COLONNA(Riparti, idLetturaFinale)),
    Bound("tbsDatiRiparti", "cmbLetturaResiduo", fkCombo, "datRiparti",
          COLONNA(Riparti, idLetturaResiduo)),
    Bound("tbsDatiRiparti", "txtNumero", fkEdit, "datRiparti", COLONNA(Riparti, Numero)),
    Bound("tbsDatiRiparti", "datdataFattura", fkDate, "datRiparti", COLONNA(Riparti, Data)),
    Bound("tbsDatiRiparti", "txtDataInizio", fkDate, "datRiparti", COLONNA(Riparti, DataInizio)),
    Bound("tbsDatiRiparti", "txtDataFine", fkDate, "datRiparti", COLONNA(Riparti, DataFine)),
    Bound("tbsDatiRiparti", "lkcmbTariffaFattura", fkCombo, "datRiparti",
          COLONNA(Riparti, idTariffa)),
    Bound("tbsDatiRiparti", "txtTotale", fkEdit, "datRiparti", COLONNA(Riparti, Totale)),
    Control("tbsDatiRiparti", "lblIvaCompresa", fkNote, "", "iva compresa"),
    Bound("tbsDatiRiparti", "txtQta", fkEdit, "datRiparti", COLONNA(Riparti, Qta)),
    Bound("tbsDatiRiparti", "optTipoResiduo", fkRadio, "datRiparti",
          COLONNA(Riparti, TipoResiduo)),
};
// Each name must match a combo of kCampiRiparti. The three reading combos share one source, so
// they choose from the same readings.
inline constexpr ViewRow kVisteRiparti[] = {
    {"cmbLetturaIniziale", "datLettureView"},
    {"cmbLetturaFinale", "datLettureView"},
    {"cmbLetturaResiduo", "datLettureView"},
    {"lkcmbTariffaFattura", "datTariffeView"},
};
inline constexpr ItemsRow kOpzioniRiparti[] = {
    {"optTipoResiduo", EtichetteRegoleResiduo},
};

// Designated initializers must keep the member order of PageRow. Hints are left out and take their
// default.
inline constexpr PageRow kRiparti{
    .sheet = "tbsRiparti",
    .caption = "Riparti ",
    .label = "lblRiparti",
    .labelCaption = "Riparti",
    .pane = "pagDatiRiparti",
    .dataSet = "tblRiparti",
    .paneSheets = kFogliRiparti,
    .dataSets = kDataSetRiparti,
    .grids = kGriglieRiparti,
    .fields = kCampiRiparti,
    .views = kVisteRiparti,
    .items = kOpzioniRiparti,
};

} // namespace mainnimbra::righe
