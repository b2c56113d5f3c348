// The print commands of the menus "Riparti" and "Stampe" chosen on each of
// the window's pages, as a person chooses them from the menu: each acts
// (a box, a dialog, the print page it works on) or says why. Before,
// "Stampa su carta" and "Copia stampa negli appunti" chosen on a data page
// did nothing and said nothing.
#include "app/Cornice.h"
#include "app/Paginastampe.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Menus.h"
#include "tests/app/Finestrastampe.h"
#include "tests/support/Fileprinter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class ComandiDiStampa : public apptest::FinestraTabella {};

TEST_F(ComandiDiStampa, EachPrintCommandActsOrSaysWhyOnEveryPage) {
    std::vector<TMenuItem*> comandi;
    TMenuItem* barra = w->MainMenu1->Items();
    for (int m = 0; m < barra->Count(); ++m) {
        TMenuItem* menu = barra->Items(m);
        if (menu->Caption() != "&Riparti" && menu->Caption() != "&Stampe") continue;
        for (int i = 0; i < menu->Count(); ++i)
            if (!menu->Items(i)->IsLine()) comandi.push_back(menu->Items(i));
    }
    ASSERT_EQ(comandi.size(), 10u) << "two in Riparti, eight in Stampe";
    // Paper goes to a file; what each command shows is counted, then
    // answered as a person who prints answers it.
    testsupport::FilePrinter carta(File("carta.pdf"), 72);
    int chieste = 0;
    TModalHookScope conta([&](TModalRequest& r) {
        ++chieste;
        return Risposta(r);
    });
    for (int p = 0; p < w->pag->PageCount(); ++p) {
        TTabSheet* pagina = w->pag->Pages(p);
        for (TMenuItem* comando : comandi) {
            SCOPED_TRACE(pagina->Caption().Str() + ": " + comando->Caption().Str());
            w->cornice->MostraScheda(pagina);
            ASSERT_EQ(w->cornice->PaginaAttiva(), pagina);
            chieste = 0;
            comando->Click();
            EXPECT_TRUE(chieste > 0 || w->cornice->PaginaAttiva() != pagina)
                << "the command did nothing and said nothing";
        }
    }
}

} // namespace
