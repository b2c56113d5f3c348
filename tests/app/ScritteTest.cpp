// Words the window shows beside the data, as found by hand: the status bar
// kept the preview's "pagina 1/2" on every other page; the items' heading
// named no tariff after the program started again, where it had named it
// before.
#include "app/Cornice.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "tests/app/Finestra.h"

#include <gtest/gtest.h>
#include <string>

namespace {

class Scritte : public apptest::Finestra {
protected:
    void SetUp() override {
        Finestra::SetUp();
        if (HasFatalFailure()) return;
        SuRipartoDiTreInterni();
    }
    std::string Intestazione() { return w->Find<TLabel>("lblVoci")->Caption().Str(); }
};

TEST_F(Scritte, TheItemsHeadingNamesTheTariffAfterARestartAsBefore) {
    const std::string file = dir.File("tariffe.dat");
    SalvaCome(file);
    w->cornice->MostraScheda(w->tbsVoci);
    const std::string prima = Intestazione();
    EXPECT_EQ(prima, "Voci della tariffa: Acqua");
    TCloseAction action = caHide;
    w->FormClose(w.get(), action);
    w->Hide();
    w.reset();
    w = std::make_unique<TfrmMainNimbra>(nullptr);
    w->SplashMilliseconds = 0;
    w->Show();
    w->FormActivate(w.get());
    ASSERT_EQ(w->archivio->GetArchive().ToStd(), file);
    w->cornice->MostraScheda(w->tbsVoci);
    EXPECT_EQ(Intestazione(), prima);
}

TEST_F(Scritte, ThePreviewsPageNumberStaysOnThePreview) {
    w->cornice->MostraScheda(w->tbsStampe);
    const auto pagina = [&] { return w->lblStato->Panels(2)->Text.Str(); };
    ASSERT_EQ(pagina().rfind("pagina ", 0), 0u) << pagina();
    for (TTabSheet* page : {w->tbsUsi, w->tbsVoci, w->tbsLetture, w->tbsRiparti}) {
        SCOPED_TRACE(page->Caption().Str());
        w->cornice->MostraScheda(page);
        EXPECT_EQ(pagina(), "");
    }
    w->cornice->MostraScheda(w->tbsStampe);
    EXPECT_EQ(pagina().rfind("pagina ", 0), 0u) << pagina();
}

} // namespace
