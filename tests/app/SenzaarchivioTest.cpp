// The window with no archive open, as found by hand after a start that
// opened none (a damaged file, then Annulla): a condominium's name typed in
// its pane and F10 said nothing and kept nothing. Now every page says that
// no archive is open, its pane and grid take no typing, and a command that
// works on the archive's data says why it does nothing; the commands that
// open or make an archive still run.
#include "app/Cornice.h"
#include "components/controls/Zorvangrid.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "tests/app/Finestra.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using apptest::Finestra;
using Rows = std::vector<std::string>;

const char* const kNessunArchivio = "Nessun archivio aperto: aprine uno o creane uno nuovo.";

struct Pagina {
    const char* label;
    const char* pane;
    const char* grid;
    const char* shown; // the heading with an archive open
};

const Pagina kPagine[] = {
    {"lblUsi", "pagDatiUsi", "grdUsi", "Destinazioni d'uso"},
    {"lblTariffe", "pagDatiTariffe", "grdTariffe", "Tariffe"},
    {"lblCondomini", "pagDatiCondomini", "grdCondomini", "Condom\xECni"},
    {"lblPersone", "pagDatiPersone", "grdPersone", "Persone"},
    {"lblInterni", "pagDatiInterni", "grdInterni", "Interni"},
    {"lblLetture", "pagDatiLetture", "grdLetture", "Letture dei contatori"},
    {"lblRiparti", "pagDatiRiparti", "grdRiparti", "Riparti"},
};

TEST_F(Finestra, WithNoArchiveThePagesTakeNoTypingAndSayWhy) {
    Condominio();
    w->archivio->SetConnected(false);
    w->AggiornaTitolo();
    for (const Pagina& p : kPagine) {
        EXPECT_EQ(w->Find<TLabel>(p.label)->Caption().Str(), kNessunArchivio) << p.label;
        EXPECT_FALSE(w->Find<TWinControl>(p.pane)->Enabled()) << p.pane;
        EXPECT_FALSE(w->Find<TWinControl>(p.grid)->Enabled()) << p.grid;
    }
    w->cornice->MostraScheda(w->tbsCondomini);
    Foto("senza-archivio");

    // A command on the data says why it does nothing, however it is given.
    for (const char* action : {"actOk", "actNew", "actDelete", "actRicalcola", "actSalva"}) {
        script.messages.clear();
        Azione(action);
        EXPECT_EQ(script.messages, Rows{kNessunArchivio}) << action;
    }
    EXPECT_FALSE(w->archivio->GetConnected());

    // "Nuovo archivio..." still runs, and its archive gives the pages back.
    script.messages.clear();
    script.files = {dir.File("nuovo.dat")};
    Azione("actNuovo");
    ASSERT_TRUE(w->archivio->GetConnected());
    for (const Pagina& p : kPagine) {
        EXPECT_EQ(w->Find<TLabel>(p.label)->Caption().Str(), p.shown) << p.label;
        EXPECT_TRUE(w->Find<TWinControl>(p.pane)->Enabled()) << p.pane;
        EXPECT_TRUE(w->Find<TWinControl>(p.grid)->Enabled()) << p.grid;
    }
}

} // namespace
