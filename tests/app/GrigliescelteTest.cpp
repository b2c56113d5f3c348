// The grids' own lookup editors keep the panes' rule. As found by hand: in
// the readings' values, "zz" typed over a unit and Tab said nothing and the
// old unit came back; "zz" typed and a click on "Salva archivio..." ran the
// command; the apportionments' grid over a tariff did the same. Now a text
// that is one of the entries (letter case aside) is that entry, and any
// other is refused naming the field and its entries, the editor staying on
// it, and the gate before the commands sees it.
#include "app/Cornice.h"
#include "components/controls/Zorvangrid.h"
#include "tests/app/Finestraattiva.h"
#include "tests/app/Finestrastampe.h"
#include "tests/support/Input.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

class GriglieScelte : public apptest::FinestraRiparto {
protected:
    // Opens the editor of the grid's column of that title on its first row
    // and types text over what it shows.
    TZorvanGrid* Scrivendo(TTabSheet* page, const char* gridName, const char* title,
                           const std::string& text) {
        w->cornice->MostraScheda(page);
        auto* grid = w->Find<TZorvanGrid>(gridName);
        EXPECT_NE(grid, nullptr) << gridName;
        if (!grid) return nullptr;
        int col = -1;
        for (int k = grid->FixedCols(); k < grid->ColCount(); ++k)
            if (Trim(grid->ColumnTitle(k)) == title) col = k;
        EXPECT_GE(col, 0) << title;
        grid->SetFocus();
        grid->SetSelection({col, grid->FixedRows(), col, grid->FixedRows()});
        grid->ShowEditor();
        EXPECT_TRUE(grid->EditorMode());
        if (!grid->EditorMode()) return nullptr;
        vcltest::SendKey(grid->InplaceEditor(), Qt::Key_A, "", Qt::ControlModifier);
        vcltest::TypeText(grid->InplaceEditor(), text.c_str());
        return grid;
    }
};

// A reading's unit and an apportionment's tariff: a text of no entry is
// refused at Tab and at a command, once, and stays in the editor; an entry's
// name in other letter case is taken as that entry.
TEST_F(GriglieScelte, ALookupCellTakesAnEntryOrRefusesNamingItsEntries) {
    const struct {
        TTabSheet* TfrmMainNimbra::*page;
        const char* grid;
        const char* title;
        const char* sql;
        const char* before;
        const char* refused;
        const char* entry;
        const char* after;
    } cells[] = {
        {&TfrmMainNimbra::tbsLetture, "grdDettagli", "Interno",
         "select idInterno from Dettagli where idDettaglio=101", "1",
         "Il campo \"Interno\" non accetta \"zz\": vi si scrive una voce del suo elenco: \"1\", "
         "\"2\" o \"3\".",
         "3", "3"},
        {&TfrmMainNimbra::tbsRiparti, "grdRiparti", "Tariffa",
         "select idTariffa from Riparti where idRiparto=1", "1",
         "Il campo \"Tariffa\" non accetta \"zz\": vi si scrive una voce del suo elenco: "
         "\"Acqua\", \"Cinque voci\" o \"Usi\".",
         "cinque VOCI", "2"},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.grid);
        // Tab, then a command from its tool button.
        TZorvanGrid* grid = Scrivendo((*w).*c.page, c.grid, c.title, "zz");
        ASSERT_NE(grid, nullptr);
        script.Dimentica();
        Tasto(Qt::Key_Tab);
        EXPECT_EQ(script.messages, Rows{c.refused});
        EXPECT_EQ(Text(c.sql), c.before);
        EXPECT_TRUE(grid->EditorMode()) << "the editor stays on the text";
        EXPECT_EQ(grid->InplaceEditor()->Text().Str(), "zz");
        vcltest::SendKey(grid->InplaceEditor(), Qt::Key_Escape, "\x1B");

        grid = Scrivendo((*w).*c.page, c.grid, c.title, "zz");
        ASSERT_NE(grid, nullptr);
        script.Dimentica();
        script.files = {dir.File("copia.dat")};
        apptest::Clicca(w->Find<TControl>("actSalvaArchivio"));
        EXPECT_EQ(script.messages, Rows{c.refused}) << "the command stops over it";
        EXPECT_TRUE(script.offered.empty()) << "no save dialog";
        EXPECT_FALSE(std::filesystem::exists(dir.File("copia.dat")));
        EXPECT_EQ(Text(c.sql), c.before);
        vcltest::SendKey(grid->InplaceEditor(), Qt::Key_Escape, "\x1B");
        script.files.clear();

        // An entry, letter case aside.
        grid = Scrivendo((*w).*c.page, c.grid, c.title, c.entry);
        ASSERT_NE(grid, nullptr);
        script.Dimentica();
        Tasto(Qt::Key_Tab);
        EXPECT_TRUE(script.messages.empty()) << script.messages.front();
        EXPECT_EQ(Text(c.sql), c.after);
    }
}

// As found by hand: a reading's date typed as 31/06/2025 in the grid, Tab
// (refused, said once), then "Calcola riparto": nothing happened and
// nothing was said. Now the command, and each after it, says that the cell
// holds a text not taken, naming it, until it is put right.
TEST_F(GriglieScelte, ACommandOverADateTheGridRefusedSaysWhyItStops) {
    TZorvanGrid* grid =
        Scrivendo(w->tbsLetture, "grdLetture", "Data", "31/06/2025");
    ASSERT_NE(grid, nullptr);
    const std::string before = Text("select Data from Letture where idLettura=1");
    script.Dimentica();
    Tasto(Qt::Key_Tab);
    ASSERT_EQ(script.messages.size(), 1u) << "refused once";
    for (int turn = 0; turn < 2; ++turn) {
        script.Dimentica();
        Azione("actRicalcola");
        EXPECT_EQ(script.messages,
                  Rows{"Non vado avanti: \"31/06/2025\", scritto nel campo \"Data di "
                       "riferimento\", non \xE8 stato accettato. Correggilo."})
            << turn;
        EXPECT_TRUE(grid->EditorMode());
    }
    EXPECT_EQ(Text("select Data from Letture where idLettura=1"), before);
}

} // namespace
