// A name typed into a lookup combo, as a person types it without opening the
// list: a name that is exactly one of its entries (letter case aside) is that
// entry, however the combo is left (Tab, a click, a command); any other is
// refused naming the field and the entries it could be, and stays for
// correction.
#include "app/Cornice.h"
#include "app/Mainnimbra.h"
#include "components/controls/Zorvancombobox.h"
#include "components/controls/Zorvanedit.h"
#include "tests/app/Finestraattiva.h"
#include "tests/app/Finestrastampe.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class Scelte : public apptest::FinestraAttiva {
protected:
    TZorvanComboBox* Combo(const char* name) { return w->Find<TZorvanComboBox>(name); }
    // The edit part of the focused combo.
    static QLineEdit* Riga() {
        auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
        if (!combo) combo = qobject_cast<QComboBox*>(QApplication::focusWidget()->parentWidget());
        return combo ? combo->lineEdit() : nullptr;
    }
    int Chiave(const char* field, const std::string& interno) {
        return Int(std::string("select ") + field + " from Interni where Interno='" + interno + "'");
    }
};

// As found: on Interni, Ins, the unit's name, Tab, a person's name, Tab Tab,
// a use's name, Tab, F10. Both combos showed the names, and both fields were
// stored empty: only a pick from the list wrote. Now a name typed whole, in
// any letter case, is that entry; "Domestico" is the use of that name, not
// "Domestico non residente".
TEST_F(Scelte, ANameTypedInALookupComboIsStoredAsThatEntry) {
    auto* nome = Fuoco<TZorvanEdit>(w->tbsInterni, "txtInterno");
    ASSERT_NE(nome, nullptr);
    Tasto(Qt::Key_Insert);
    ASSERT_TRUE(nome->Focused());
    Scrivi("u8");
    Tasto(Qt::Key_Tab);
    ASSERT_TRUE(Combo("lkcmbPersonaInterno")->Focused());
    Scrivi("neri");
    Tasto(Qt::Key_Tab);
    Tasto(Qt::Key_Tab);
    ASSERT_TRUE(Combo("cmbUsoInterno")->Focused());
    Scrivi("Domestico");
    Tasto(Qt::Key_Tab);
    Tasto(Qt::Key_F10);
    EXPECT_TRUE(script.messages.empty()) << script.messages.front();
    EXPECT_EQ(Chiave("idPersona", "u8"), 4);
    EXPECT_EQ(Chiave("idUso", "u8"), 2);
    // Another row and back: the row shows what it holds.
    const int u8 = Chiave("idInterno", "u8");
    Vai("tblInterni", "idInterno", 1);
    Vai("tblInterni", "idInterno", u8);
    EXPECT_EQ(Combo("lkcmbPersonaInterno")->Text().Str(), "Neri");
    EXPECT_EQ(Combo("cmbUsoInterno")->Text().Str(), "Domestico");

    // A click on another field takes the name as Tab does.
    Combo("cmbUsoInterno")->SetFocus();
    Tasto(Qt::Key_A, Qt::ControlModifier);
    Scrivi("COMMERCIALE");
    apptest::Clicca(w->Find<TControl>("txtPersone"));
    EXPECT_EQ(Chiave("idUso", "u8"), 3);
    EXPECT_EQ(Combo("cmbUsoInterno")->Text().Str(), "Commerciale");
}

// A name that is none of the entries is refused as it is left (Tab, a click,
// a command), naming the field and the entries it could be; it stays,
// selected, with the focus, for correction, and nothing is written. An
// emptied name empties the field.
TEST_F(Scelte, ANameThatIsNoEntryIsRefusedNamingTheEntriesItCouldBe) {
    w->cornice->MostraScheda(w->tbsInterni);
    Vai("tblInterni", "idInterno", 1);
    auto* persona = Fuoco<TZorvanComboBox>(w->tbsInterni, "lkcmbPersonaInterno");
    ASSERT_NE(persona, nullptr);
    const struct {
        const char* typed;
        const char* said;
    } cases[] = {
        {"Rossi Mario", "Il campo \"Persona\" non accetta \"Rossi Mario\": vi si scrive una voce del "
                        "suo elenco, come \"Rossi\"."},
        // The entries in the order of the alphabet, as every path names them.
        {"i", "Il campo \"Persona\" non accetta \"i\": vi si scrive una voce del suo elenco, come "
              "\"Bianchi\", \"Gialli\", \"Neri\", \"Rossi\" o \"Verdi\"."},
        {"Zanzi", "Il campo \"Persona\" non accetta \"Zanzi\": vi si scrive una voce del suo "
                  "elenco: \"Bianchi\", \"Gialli\", \"Neri\", \"Rossi\" o \"Verdi\"."},
    };
    const struct {
        const char* what;
        std::function<void()> leave;
    } ways[] = {
        {"Tab", [this] { Tasto(Qt::Key_Tab); }},
        {"a click on Numero Persone", [this] { apptest::Clicca(w->Find<TControl>("txtPersone")); }},
        {"F10", [this] { Tasto(Qt::Key_F10); }},
        {"a click on Calcola riparto", [this] { apptest::Clicca(w->Find<TControl>("ToolButton8")); }},
    };
    for (const auto& way : ways) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(way.what) + ": " + c.typed);
            persona->SetFocus();
            Tasto(Qt::Key_A, Qt::ControlModifier);
            Scrivi(c.typed);
            script.Dimentica();
            way.leave();
            EXPECT_EQ(script.messages, std::vector<std::string>{c.said});
            EXPECT_EQ(Int("select idPersona from Interni where idInterno=1"), 1) << "as it was";
            EXPECT_TRUE(persona->Focused()) << "the focus stays";
            QLineEdit* riga = Riga();
            ASSERT_NE(riga, nullptr);
            EXPECT_EQ(riga->text().toStdString(), c.typed);
            EXPECT_EQ(riga->selectedText().toStdString(), c.typed) << "selected, to be typed over";
        }
        // Typed over, the name is taken.
        Scrivi("Verdi");
        script.Dimentica();
        way.leave();
        for (const std::string& said : script.messages)
            EXPECT_NE(said.rfind("Il campo", 0), 0u) << way.what << ": " << said;
        EXPECT_EQ(Int("select idPersona from Interni where idInterno=1"), 3) << way.what;
        Sql("update Interni set idPersona=1 where idInterno=1");
        Rileggi();
        Vai("tblInterni", "idInterno", 1);
    }

    // Emptied, the unit has no person.
    persona->SetFocus();
    Tasto(Qt::Key_A, Qt::ControlModifier);
    Tasto(Qt::Key_Delete);
    Tasto(Qt::Key_Tab);
    EXPECT_EQ(Int("select idPersona from Interni where idInterno=1"), 0);
}

} // namespace
