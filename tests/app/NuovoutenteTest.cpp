// A first start used as a new user would: a condominium, two people, units
// made from them, two readings with their details, a tariff with a band
// item, an apportionment with two instalments, through the window's
// actions, bound edits and data sets; then its table and postal slips to
// PDF. A picture of the window after every step.
//
// The print page builds its prints with its own unit; here the two prints
// are made directly on the print classes, as that page would.
#include "app/Cornice.h"
#include "app/Clsstampabollettinipostali.h"
#include "app/Clsstampariparto.h"
#include "components/controls/Zorvancombobox.h"
#include "components/controls/Zorvanedit.h"
#include "platform/pdf/Wppdf.h"
#include "platform/vcl/gui/Actnlist.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "print/Quilgrid.h"
#include "tests/app/Finestra.h"
#include "tests/support/Pdfpages.h"
#include "tests/support/Typing.h"

#include <string>
#include <vector>

using apptest::Finestra;

namespace {

class NuovoUtente : public Finestra {
protected:
    // Types into a bound edit and confirms with F10.
    void Scrivi(const char* edit, const char* text) {
        auto* e = w->Find<TZorvanEdit>(edit);
        ASSERT_NE(e, nullptr) << edit;
        QApplication::setActiveWindow(w->Widget());
        e->SetFocus();
        testsupport::Type(*e, text);
        Azione("actOk");
    }
    int Modulo(const char* nome) {
        return Int(std::string("select idModulo from ZSYSMODULI where Nome='") + nome + "'");
    }
    // The print's pages to a PDF; its text.
    std::string Pdf(TQuilGrid& grid, const std::string& name) {
        TWPPDFPrinter pdf(nullptr);
        pdf.SetFileName(dir.File(name + ".pdf").c_str());
        EXPECT_EQ(grid.PrintAll(&pdf, 0, {}, nullptr, nullptr), grid.TotalPages());
        EXPECT_EQ(
            static_cast<int>(testsupport::PdfPagesToPng(dir.File(name + ".pdf"), name, 100).size()),
            grid.TotalPages());
        return testsupport::PdfText(dir.File(name + ".pdf"));
    }
};

TEST_F(NuovoUtente, FromAnEmptyStartToTheApportionmentsPrints) {
    int step = 0;
    auto foto = [&](const char* what) {
        Foto("nuovo-utente-" + std::to_string(++step) + "-" + what);
    };

    // A condominium.
    w->cornice->MostraScheda(w->tbsCondomini);
    Azione("actNew");
    Scrivi("txtCondNome", "Condominio Aurora");
    Scrivi("txtCondIndirizzo", "Via Roma 1");
    Scrivi("txtCondCAP", "27100");
    Scrivi("txtCondComune", "Pavia");
    Scrivi("txtCondProvincia", "PV");
    Scrivi("txtCondIBAN", "IT60X0542811101000000123456");
    EXPECT_EQ(Text("select Nome from Condomini"), "Condominio Aurora");
    foto("condominio");

    // Two people.
    w->cornice->MostraScheda(w->tbsPersone);
    for (const char* nome : {"Rossi Mario", "Bianchi Anna"}) {
        Azione("actNew");
        Scrivi("txtPersonaNominativo", nome);
    }
    EXPECT_EQ(Count("select * from Persone where idCondominio=1"), 2);
    foto("persone");

    // Units from the people, each of domestic use.
    w->cornice->MostraScheda(w->tbsInterni);
    Azione("actCreaInterniDaPersone");
    TZorvanDataSet* interni = Data("tblInterni");
    ASSERT_EQ(interni->GetRowCount(), 2);
    const int domestico = Int("select idUso from Usi where Nome='Domestico'");
    for (int row = 0; row < 2; ++row) {
        interni->SetCurrentRow(row);
        script.choose = apptest::Scegli("idUso", domestico);
        w->cmdIntUsi->Click();
    }
    EXPECT_EQ(Column("select idUso from Interni"),
              (std::vector<std::string>{std::to_string(domestico), std::to_string(domestico)}));
    // The data pane's boxes name the person and the use of the current unit,
    // though both lists were read before these rows existed.
    EXPECT_EQ(std::string(w->Find<TZorvanComboBox>("lkcmbPersonaInterno")->Text().c_str()),
              "Bianchi Anna");
    EXPECT_EQ(std::string(w->Find<TZorvanComboBox>("cmbUsoInterno")->Text().c_str()), "Domestico");
    foto("interni");

    // Two readings, their details made by the button and filled in the grid's data set.
    w->cornice->MostraScheda(w->tbsLetture);
    TZorvanDataSet* letture = Data("tblLetture");
    TZorvanDataSet* dettagli = Data("tblDettagli");
    const struct {
        const char* data;
        double valori[2];
    } readings[] = {{"01/01/2025", {100, 200}}, {"30/06/2025", {150, 230}}};
    for (const auto& r : readings) {
        Azione("actNew");
        EXPECT_TRUE(letture->SetTextFieldByName("Data", r.data, kCurrentRow, kPlainField));
        EXPECT_TRUE(letture->SetTextFieldByName("UM", "mc", kCurrentRow, kPlainField));
        letture->Refresh(nmDataChanged);
        w->cmdCreaLetture->Click();
        ASSERT_EQ(dettagli->GetRowCount(), 2);
        for (int row = 0; row < 2; ++row) {
            EXPECT_TRUE(dettagli->SetDoubleFieldByName("Lettura", r.valori[row], row, kPlainField));
        }
        dettagli->Refresh(nmDataChanged);
        foto("lettura");
    }
    const std::vector<std::string> keys =
        Column("select idLettura,Data from Letture order by Data");
    ASSERT_EQ(keys.size(), 2u);

    // A tariff: a band without end at 1 per mc and a fixed 10 a unit.
    w->cornice->MostraScheda(w->tbsTariffe);
    Azione("actNew");
    Scrivi("txtTariffaNome", "Tariffa 2025");
    foto("tariffa");
    w->cornice->MostraScheda(w->tbsVoci);
    // The tariff named after it was made heads its items.
    EXPECT_EQ(w->Find<TLabel>("lblVoci")->Caption(), "Voci della tariffa: Tariffa 2025");
    TZorvanDataSet* voci = Data("tblVoci");
    Azione("actNew");
    Scrivi("txtVociNome", "Consumo");
    EXPECT_TRUE(voci->SetIntFieldByName("Tipo", 0, kCurrentRow, kPlainField));
    EXPECT_TRUE(voci->SetDoubleFieldByName("Prezzo", 1, kCurrentRow, kPlainField));
    EXPECT_TRUE(voci->SetIntFieldByName("Infinito", 1, kCurrentRow, kPlainField));
    Azione("actNew"); // repeats the band: made fixed here
    Scrivi("txtVociNome", "Quota fissa");
    EXPECT_TRUE(voci->SetIntFieldByName("Tipo", 2, kCurrentRow, kPlainField));
    EXPECT_TRUE(voci->SetDoubleFieldByName("Prezzo", 10, kCurrentRow, kPlainField));
    EXPECT_TRUE(voci->SetIntFieldByName("Infinito", 0, kCurrentRow, kPlainField));
    voci->Refresh(nmDataChanged);
    EXPECT_EQ(Count("select * from Voci"), 2);
    foto("voci");

    // The apportionment of the half year, in two instalments.
    w->cornice->MostraScheda(w->tbsRiparti);
    TZorvanDataSet* riparti = Data("tblRiparti");
    Azione("actNew");
    const int tariffa = Int("select idTariffa from Tariffe");
    EXPECT_TRUE(riparti->SetIntFieldByName("idTariffa", tariffa, kCurrentRow, kPlainField));
    EXPECT_TRUE(riparti->SetIntFieldByName("idLetturaIniziale", std::stoi(keys[0]), kCurrentRow,
                                           kPlainField));
    EXPECT_TRUE(riparti->SetIntFieldByName("idLetturaFinale", std::stoi(keys[1]), kCurrentRow,
                                           kPlainField));
    EXPECT_TRUE(riparti->SetTextFieldByName("Data", "15/07/2025", kCurrentRow, kPlainField));
    EXPECT_TRUE(riparti->SetTextFieldByName("DataInizio", "01/01/2025", kCurrentRow, kPlainField));
    EXPECT_TRUE(riparti->SetTextFieldByName("DataFine", "30/06/2025", kCurrentRow, kPlainField));
    riparti->Refresh(nmDataChanged);
    Scrivi("txtNumero", "F-1");
    Scrivi("txtTotale", "100");
    TZorvanDataSet* rate = Data("tblRate");
    for (const char* data : {"31/07/2025", "30/09/2025"}) {
        ASSERT_GE(rate->NewDataRow({.move = true}), 0);
        EXPECT_TRUE(rate->SetTextFieldByName("Data", data, kCurrentRow, kPlainField));
        EXPECT_TRUE(rate->SetIntFieldByName("Percentuale", 50, kCurrentRow, kPlainField));
    }
    rate->Refresh(nmDataChanged);
    const int riparto = riparti->GetIntFieldByName("idRiparto", kCurrentRow, kPlainField);
    ASSERT_GT(riparto, 0);
    EXPECT_EQ(Count("select * from Rate where idRiparto=" + std::to_string(riparto)), 2);
    EXPECT_EQ(std::string(w->Find<TZorvanComboBox>("lkcmbTariffaFattura")->Text().c_str()),
              "Tariffa 2025");
    EXPECT_EQ(std::string(w->Find<TZorvanComboBox>("cmbLetturaFinale")->Text().c_str()),
              "30/06/2025");
    foto("riparto");

    // Its table: consumption 50 and 30 at 1, and 10 each.
    {
        TQuilGrid grid(nullptr);
        clsStampaRiparto stampa(w->archivio, Modulo("Tabella di riparto"), riparto);
        ASSERT_TRUE(stampa.Riparto().Calcola());
        stampa.AttachPrinter(&grid, false, quilbase::clsString(), 0);
        ASSERT_TRUE(stampa.Print(0));
        const std::string text = Pdf(grid, "nuovo-utente-tabella");
        for (const char* word :
             {"Condominio Aurora", "Rossi Mario", "Bianchi Anna", "60,00", "40,00", "100,00"})
            EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
    }
    // Its postal slips: half of each unit's amount twice.
    {
        TQuilGrid grid(nullptr);
        clsStampaBollettiniPostali stampa(w->archivio, Modulo("Bollettini postali"), riparto);
        ASSERT_TRUE(stampa.Riparto().Calcola());
        stampa.AttachPrinter(&grid, false, quilbase::clsString(), 0);
        ASSERT_TRUE(stampa.Print(riparto));
        EXPECT_EQ(stampa.Sets().Count(), 4) << "two instalments for each of two units";
        const std::string text = Pdf(grid, "nuovo-utente-postali");
        for (const char* word : {"IT60X0542811101000000123456", "30,00 \xE2\x82\xAC",
                                 "20,00 \xE2\x82\xAC", "Rossi Mario", "Bianchi Anna"})
            EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
    }
}

} // namespace
