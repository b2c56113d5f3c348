// What a person typed and has not yet left: every command of the main window
// takes it first (written, or refused with the field's warning and the
// command not run), whether it comes from a tool button, the menu or a key.
#include "app/Cornice.h"
#include "app/Mainnimbra.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatetimepicker.h"
#include "components/controls/Zorvanedit.h"
#include "components/controls/Zorvanmemo.h"
#include "platform/vcl/gui/Actnlist.h"
#include "tests/app/Finestraattiva.h"
#include "tests/app/Finestrastampe.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Every action of the window's list, as its table names them.
constexpr const char* kAzioni[] = {
#define NIMBRA_ACTION(name, category, caption, hint, shortCut) #name,
#include "app/righe/Azioni.def"
#undef NIMBRA_ACTION
};

class Digitato : public apptest::FinestraAttiva {
protected:
    // Whether the focus stands in the control (or in a part of it).
    static bool FuocoIn(TWinControl* control) {
        for (TControl* c = FindControl(GetFocus()); c; c = c->Parent())
            if (c == control) return true;
        return false;
    }
    // The action's own handler replaced by one that notes, when it runs, what
    // the archive holds then: the gate before it has done its work.
    struct Spia {
        bool ran = false;
        std::string seen;
    };
    void Spiata(const char* action, Spia& spia, const std::string& sql) {
        auto* a = w->Find<TAction>(action);
        ASSERT_NE(a, nullptr) << action;
        a->OnExecute = [this, &spia, sql](TObject*) {
            spia.ran = true;
            spia.seen = Text(sql);
        };
    }
};

// Every action of the window, with a person's telephone being typed in its
// field: when the command starts, the archive holds what was typed. With a
// text the field refuses (a number of persons written in words) the command
// does not run, the warning is said once, and the text stays in its field,
// with the focus, for correction. Before, of the window's commands only a few wrote what was
// typed; the others acted on the old value, and the rows shown again after
// them put it back over the typing.
TEST_F(Digitato, EveryActionTakesWhatIsBeingTypedBeforeItActs) {
    const std::string telefono = "select Telefono from Persone where idPersona=4";
    const std::string persone = "select NumPersone from Interni where idInterno=2";
    int n = 0;
    for (const char* action : kAzioni) {
        SCOPED_TRACE(action);
        auto* campo = Fuoco<TZorvanEdit>(w->tbsPersone, "txtPersonaTelefono");
        ASSERT_NE(campo, nullptr);
        Vai("tblPersone", "idPersona", 4);
        campo->SetFocus();
        const std::string typed = "0382 " + std::to_string(100 + ++n);
        Tasto(Qt::Key_A, Qt::ControlModifier);
        Scrivi(typed);
        Spia taken;
        Spiata(action, taken, telefono);
        script.Dimentica();
        ASSERT_TRUE(w->Find<TAction>(action)->Execute());
        EXPECT_TRUE(taken.ran) << "the command ran";
        EXPECT_EQ(taken.seen, typed) << "what was typed, stored before the command acted";
        EXPECT_TRUE(script.messages.empty()) << script.messages.front();

        // Refused: the command stops there.
        auto* numero = Fuoco<TZorvanEdit>(w->tbsInterni, "txtPersone");
        ASSERT_NE(numero, nullptr);
        Vai("tblInterni", "idInterno", 2);
        numero->SetFocus();
        Tasto(Qt::Key_A, Qt::ControlModifier);
        Scrivi("due");
        Spia refused;
        Spiata(action, refused, persone);
        script.Dimentica();
        w->Find<TAction>(action)->Execute();
        EXPECT_FALSE(refused.ran) << "the command did not run";
        ASSERT_EQ(script.messages.size(), 1u);
        EXPECT_EQ(script.messages[0].rfind("Il campo \"Numero Persone\" non accetta \"due\": ", 0),
                  0u)
            << script.messages[0];
        EXPECT_EQ(Text(persone), "2.5") << "as it was";
        EXPECT_EQ(numero->Text().Str(), "due") << "kept for correction";
        EXPECT_TRUE(FuocoIn(numero)) << "with the focus";
        Tasto(Qt::Key_Escape);
    }
}

// The faults as a new administrator met them: a value typed into a field and
// the calculation asked for at once, from the tool button or the menu. The
// calculation runs over what was typed, and the field shows it after.
class Calcolo : public apptest::FinestraRiparto {
protected:
    // The item of the main menu, opened with a click and clicked.
    void Menu(const char* top, const char* item) {
        QMenu* menu = apptest::ApriMenu(*w, top);
        ASSERT_NE(menu, nullptr) << top;
        ASSERT_TRUE(apptest::CliccaVoce(menu, item)) << item;
    }
    // The total of the instalments the calculation wrote, in cents.
    int TotaleRate() {
        int cents = 0;
        for (const std::string& importo : Column("select Importo from TotaliRate where idRiparto=1"))
            cents += static_cast<int>(std::stod(importo) * 100 + 0.5);
        return cents;
    }
};

TEST_F(Calcolo, TheCalculationRunsOnWhatWasJustTypedFromTheToolButtonOrTheMenu) {
    const struct {
        TTabSheet* TfrmMainNimbra::*page;
        const char* dataSet;
        const char* key;
        int row;
        const char* control;
        const char* typed;
        const char* sql;
    } fields[] = {
        {&TfrmMainNimbra::tbsRiparti, "tblRiparti", "idRiparto", 1, "txtTotale", "350",
         "select Totale from Riparti where idRiparto=1"},
        {&TfrmMainNimbra::tbsRiparti, "tblRiparti", "idRiparto", 1, "txtDataFine", "28/02/2025",
         "select DataFine from Riparti where idRiparto=1"},
        {&TfrmMainNimbra::tbsPersone, "tblPersone", "idPersona", 1, "txtPersonaTelefono", "0382 5544",
         "select Telefono from Persone where idPersona=1"},
        {&TfrmMainNimbra::tbsLetture, "tblLetture", "idLettura", 11, "memNoteLetture",
         "contatori nuovi", "select Note from Letture where idLettura=11"},
        {&TfrmMainNimbra::tbsLetture, "tblLetture", "idLettura", 11, "txtUMLetture", "m3",
         "select UM from Letture where idLettura=11"},
    };
    const struct {
        const char* what;
        std::function<void()> calcola;
    } ways[] = {
        {"the tool button", [this] { apptest::Clicca(w->Find<TControl>("ToolButton8")); }},
        {"the menu", [this] { Menu("Riparti", "Calcola riparto"); }},
    };
    for (const auto& way : ways) {
        for (const auto& f : fields) {
            SCOPED_TRACE(std::string(way.what) + ", " + f.control);
            Sql("update Riparti set Totale=70,DataFine='31/03/2025' where idRiparto=1");
            Sql("update Persone set Telefono='' where idPersona=1");
            Sql("update Letture set Note='',UM='mc' where idLettura=11");
            Rileggi();
            w->cornice->MostraScheda((*w).*f.page);
            Vai(f.dataSet, f.key, f.row);
            auto* control = w->Find<TWinControl>(f.control);
            ASSERT_NE(control, nullptr);
            control->SetFocus();
            if (!dynamic_cast<TZorvanDateTimePicker*>(control)) Tasto(Qt::Key_A, Qt::ControlModifier);
            Scrivi(f.typed);
            script.Dimentica();
            way.calcola();
            EXPECT_EQ(Text(f.sql), f.typed) << "stored";
            ASSERT_FALSE(script.messages.empty()) << "the calculation said what it did";
            const std::string& riepilogo = script.messages.back();
            EXPECT_EQ(riepilogo.rfind("Riparto calcolato per ", 0), 0u) << riepilogo;
            const bool totale = std::string(f.control) == "txtTotale";
            EXPECT_NE(riepilogo.find(totale ? "totale 350,00 \x80" : "totale 70,00 \x80"),
                      std::string::npos)
                << riepilogo;
            EXPECT_EQ(TotaleRate(), totale ? 35000 : 7000) << "the instalments of the bill typed";
            // Shown again after the command, the field shows what it holds.
            if (auto* edit = dynamic_cast<TZorvanEdit*>(control)) {
                EXPECT_EQ(edit->Text().Str(), f.typed);
            }
            if (auto* memo = dynamic_cast<TZorvanMemo*>(control)) {
                EXPECT_EQ(memo->Text().Str(), f.typed);
            }
            if (auto* picker = dynamic_cast<TZorvanDateTimePicker*>(control)) {
                EXPECT_EQ(picker->Text().Str(), f.typed);
            }
        }
    }

    // A total the field refuses: said once, nothing calculated, the text kept.
    w->cornice->MostraScheda(w->tbsRiparti);
    Vai("tblRiparti", "idRiparto", 1);
    auto* totale = w->Find<TZorvanEdit>("txtTotale");
    totale->SetFocus();
    Tasto(Qt::Key_A, Qt::ControlModifier);
    Scrivi("3.500");
    script.Dimentica();
    apptest::Clicca(w->Find<TControl>("ToolButton8"));
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].rfind("Il campo \"Importo da ripartire\" non accetta \"3.500\"", 0),
              0u)
        << script.messages[0];
    EXPECT_EQ(Int("select Totale from Riparti where idRiparto=1"), 70);
    EXPECT_EQ(totale->Text().Str(), "3.500");
}

} // namespace
