// Failures that reach the user with their reason, through the main window
// over the sample apportionment: a PDF that cannot be made says why, and a
// chooser that fails goes on to the caller (the event loop shows it) with
// the form gone and the data as it was.
#include "app/Cornice.h"
#include "app/Mainnimbra.h"
#include "app/Paginastampe.h"
#include "app/Sceltalista.h"
#include "components/controls/Zorvandataset.h"
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Actnlist.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "print/Quilgrid.h"
#include "print/Quilstyle.h"
#include "tests/app/Finestra.h"
#include "tests/app/Finestrastampe.h"
#include "tests/support/Openerrecorder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

using apptest::Finestra;

namespace {

class Avvisi : public apptest::FinestraStampe {
protected:
    // The print page showing the template of that name.
    void Stampa(const char* nome) {
        w->Stampe().CreaStampa();
        w->cornice->MostraScheda(w->tbsStampe);
        auto* moduli = w->Find<TZorvanDataSet>("tblModuli");
        ASSERT_GE(moduli->FindRowByStrName("Nome", nome, TZorvanDataSet::dsFindFirst), 0) << nome;
        w->Stampe().CreaStampa();
        ASSERT_NE(w->Stampe().StampaCorrente, nullptr) << nome;
    }

    apptest::Copione script;
};

} // namespace

// A page too large for any sheet is refused by the print: the warning names
// the file and gives the print's reason, and nothing is written or opened.
TEST_F(Avvisi, APdfThatCannotBeMadeSaysWhy) {
    testsupport::OpenerRecorder opener(File("opener"));
    Stampa("Tabella di riparto");
    w->Stampe().grdPrint->SetPageWidthDmm(kMaxPageDmm + 100);
    const std::string pdf = File("riparto.pdf");
    script.files = {pdf};
    script.shots = "avviso-pdf-motivo";
    w->Find<TAction>("actPDF")->Execute();
    ASSERT_EQ(script.messages.size(), 1u);
    const std::string& avviso = script.messages[0];
    EXPECT_EQ(avviso.rfind("Non riesco a creare il file PDF " + pdf + ": pagina di ", 0), 0u)
        << avviso;
    EXPECT_NE(avviso.find("non stampata: un lato supera il massimo di 5.000 mm."), std::string::npos)
        << avviso;
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_TRUE(opener.Drain().empty());
}

// The list of the item kinds fails while it is shown: the error reaches the
// caller, the form is gone, the item keeps its kind, and the list works
// again afterwards.
TEST_F(Finestra, AnItemKindChooserThatFailsReachesTheCallerAndLeavesNothingBehind) {
    Condominio();
    Vai("tblTariffe", "idTariffa", 2);
    Vai("tblVoci", "idVoce", 23);
    const int tipo = Int("select Tipo from Voci where idVoce=23");
    ASSERT_NE(tipo, 6);
    script.choose = [](TfrmSceltaLista&) { throw Exception("Elenco non disponibile"); };
    try {
        w->cmdAiuto->Click();
        ADD_FAILURE() << "the failure was swallowed";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Elenco non disponibile");
    }
    EXPECT_EQ(frmSceltaLista, nullptr);
    EXPECT_EQ(Int("select Tipo from Voci where idVoce=23"), tipo);
    EXPECT_TRUE(script.messages.empty());

    script.choose = [](TfrmSceltaLista& f) {
        f.lst->SetItemIndex(6);
        f.actOk->Execute();
    };
    w->cmdAiuto->Click();
    EXPECT_EQ(script.choosers, 2);
    EXPECT_EQ(Int("select Tipo from Voci where idVoce=23"), 6);
}
