// The main window worked with the mouse as a person works it: a date typed
// into a picker, then a click elsewhere (another field, the record bar's ✓,
// the grid, another page). Clicks and keys go through Qt's window-system
// queue, so the focus leaves the picker as it does on a screen.
#include "app/Cornice.h"
#include "app/Mainnimbra.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatetimepicker.h"
#include "components/controls/Zorvanedit.h"
#include "components/controls/Zorvangrid.h"
#include "platform/vcl/gui/Comctrls.h"
#include "tests/app/Finestraattiva.h"
#include "tests/app/Finestrastampe.h"
#include "tests/support/Hangbound.h"

#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using apptest::Clicca;

class Clicchi : public apptest::FinestraAttiva {
protected:
    TZorvanDateTimePicker* Picker() {
        return w->Find<TZorvanDateTimePicker>("dtpDataLettura");
    }
    // The Letture page shown, "+" clicked: a new reading, current.
    int NuovaLettura() {
        w->cornice->MostraScheda(w->tbsLetture);
        const int prima = Count("select idLettura from Letture");
        Clicca(w->Find<TControl>("cmdNew"));
        EXPECT_EQ(Count("select idLettura from Letture"), prima + 1) << "the new reading";
        return Data("tblLetture")->GetIntFieldByName("idLettura", kCurrentRow, kPlainField);
    }
};

// However the focus leaves the picker after a date is typed into it, the
// date lands in the new reading; a day that does not exist is refused with
// the warning naming the field, and nothing is written.
TEST_F(Clicchi, ADateTypedIntoThePickerLandsWhereverThePersonClicksNext) {
    const struct {
        const char* what;
        std::function<void()> away;
    } ways[] = {
        {"a click on Unita' di misura, mc, a click on the check mark",
         [this] {
             Clicca(w->Find<TControl>("txtUMLetture"));
             Scrivi("mc");
             Clicca(w->Find<TControl>("cmdOk"));
         }},
        {"a click on the check mark", [this] { Clicca(w->Find<TControl>("cmdOk")); }},
        {"a click on the readings' grid", [this] { Clicca(w->Find<TControl>("grdLetture")); }},
        {"a click on the notes", [this] { Clicca(w->Find<TControl>("memNoteLetture")); }},
        {"a click on another page's tab",
         [this] {
             auto* bar = w->pag->Widget()->findChild<QTabBar*>();
             ASSERT_NE(bar, nullptr);
             const QRect tab = bar->tabRect(w->tbsInterni->PageIndex());
             QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier,
                               bar->mapTo(w->Widget(), tab.center()));
             EXPECT_EQ(w->pag->ActivePage(), w->tbsInterni) << "the page turned";
         }},
    };
    for (const auto& way : ways) {
        const int id = NuovaLettura();
        ASSERT_GT(id, 0) << way.what;
        script.messages.clear();
        Clicca(Picker());
        Scrivi("01/06/2025");
        way.away();
        EXPECT_EQ(Text("select Data from Letture where idLettura=" + std::to_string(id)),
                  "01/06/2025")
            << way.what;
        EXPECT_TRUE(script.messages.empty()) << way.what << ": " << script.messages.front();
    }
    const int id = NuovaLettura();
    script.messages.clear();
    Clicca(Picker());
    Scrivi("31/02/2025");
    Clicca(w->Find<TControl>("txtUMLetture"));
    EXPECT_EQ(Text("select Data from Letture where idLettura=" + std::to_string(id)), "");
    EXPECT_EQ(script.messages,
              std::vector<std::string>{"Il campo \"Data di riferimento\" non accetta \"31/02/2025\": "
                                       "vi si scrive una data che esista, come 31/12/2024."});
}

// A cell editor of the readings' grid left open on Data (a second click on
// the cell opens it, and it follows the new row) must not hand its opening
// text back over the date the picker wrote: the date stays when the editor
// closes, at the check mark or when another row is clicked.
TEST_F(Clicchi, ACellEditorOpenOnTheSameFieldKeepsTheDateThePickerWrote) {
    w->cornice->MostraScheda(w->tbsLetture);
    auto* grid = w->Find<TZorvanGrid>("grdLetture");
    ASSERT_NE(grid, nullptr);
    // Data is the grid's first column (the keys are hidden).
    CliccaCella(grid, grid->FixedCols(), grid->FixedRows());
    CliccaCella(grid, grid->FixedCols(), grid->FixedRows());
    ASSERT_TRUE(grid->EditorMode()) << "the second click opened the cell's editor";
    const int id = NuovaLettura();
    ASSERT_GT(id, 0);
    const std::string data = "select Data from Letture where idLettura=" + std::to_string(id);
    Clicca(Picker());
    Scrivi("01/06/2025");
    Clicca(w->Find<TControl>("txtUMLetture"));
    Scrivi("mc");
    Clicca(w->Find<TControl>("cmdOk"));
    EXPECT_EQ(Text(data), "01/06/2025") << "after the check mark";
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->InplaceEditor()->Text().Str(), "01/06/2025")
        << "the editor left open shows what the cell holds";
    // Another row: the editor closes and the pane shows that row.
    CliccaCella(grid, grid->FixedCols(), grid->FixedRows());
    EXPECT_EQ(Text(data), "01/06/2025") << "after the row changed";
    EXPECT_EQ(Text("select UM from Letture where idLettura=" + std::to_string(id)), "mc");
    EXPECT_TRUE(script.messages.empty()) << script.messages.front();
}

// A number typed, the check mark, a click back into the field and another
// number: the field shows the stored value selected whole, and the click
// keeps it so, as the click that enters a field does, so the second number
// replaces the first instead of joining it. So also when the row is read
// again while the field has the focus.
TEST_F(Clicchi, AClickIntoAFieldShowingTheStoredValueKeepsItSelectedSoTypingReplacesIt) {
    const struct {
        const char* field;
        TTabSheet* page;
        const char* dataSet;
        const char* key;
        int id;
        const char* stored;
        bool reread;
    } cases[] = {
        {"txtVociMassimo", w->tbsVoci, "tblTariffe", "idTariffa", 1,
         "select Massimo from Voci where idVoce=1", false},
        {"txtVociPrezzo", w->tbsVoci, "tblTariffe", "idTariffa", 1,
         "select Prezzo from Voci where idVoce=1", true},
        {"txtPersone", w->tbsInterni, "tblInterni", "idInterno", 3,
         "select NumPersone from Interni where idInterno=3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + (c.reread ? ", read again" : ""));
        w->cornice->MostraScheda(c.page);
        Vai(c.dataSet, c.key, c.id);
        auto* field = w->Find<TZorvanEdit>(c.field);
        ASSERT_NE(field, nullptr);
        Clicca(field);
        ASSERT_TRUE(field->Focused());
        Scrivi("300");
        Clicca(w->Find<TControl>("cmdOk"));
        ASSERT_EQ(Text(c.stored), "300");
        ASSERT_TRUE(field->Focused()) << "the check mark leaves the focus where it was";
        if (c.reread) Rileggi();
        Clicca(field);
        EXPECT_EQ(field->SelLength(), 3) << "the click kept the value selected";
        Scrivi("250");
        Clicca(w->Find<TControl>("cmdOk"));
        EXPECT_EQ(Text(c.stored), "250");
        // The person's own editing: a click after typing only places the caret.
        Scrivi("1");
        Clicca(field);
        EXPECT_EQ(field->SelLength(), 0) << "the click placed the caret";
        Tasto(Qt::Key_Escape);
        EXPECT_TRUE(script.messages.empty()) << script.messages.front();
    }
}

} // namespace
