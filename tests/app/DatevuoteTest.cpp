// A date a person empties: the text selected, Canc (or Backspace), then the
// focus away. Before, the picker wrote nothing and showed the old date
// again, without a word: "Data fattura" could never be emptied. Now an
// emptied date is written as the empty date; a reading's date, which its
// consumption needs, is refused with a message naming the field.
#include "app/Cornice.h"
#include "components/controls/Zorvandatetimepicker.h"
#include "tests/app/Finestraattiva.h"
#include "tests/app/Finestrastampe.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using apptest::Clicca;

class DateVuote : public apptest::FinestraAttiva {
protected:
    void SetUp() override {
        FinestraAttiva::SetUp();
        if (HasFatalFailure()) return;
        Sql("insert into Riparti(idRiparto,idCondominio,idTariffa,idLetturaIniziale,Numero,Data,"
            "DataInizio,DataFine,Totale) values(1,1,1,10,'F-1','01/07/2024','01/01/2024',"
            "'01/07/2024',70)");
        Rileggi();
    }
    // The picker's text selected, then erased with key.
    void Svuota(const char* picker, Qt::Key key) {
        Clicca(w->Find<TControl>(picker));
        Tasto(Qt::Key_A, Qt::ControlModifier);
        Tasto(key);
    }
};

TEST_F(DateVuote, AnEmptiedDateIsWrittenEmptyHoweverTheFocusLeaves) {
    const struct {
        const char* what;
        const char* picker;
        const char* field;
        Qt::Key key;
        std::function<void()> away;
    } cases[] = {
        {"Data fattura, Canc, Tab, the check mark", "datdataFattura", "Data", Qt::Key_Delete,
         [this] {
             Tasto(Qt::Key_Tab);
             Clicca(w->Find<TControl>("cmdOk"));
         }},
        {"Fine periodo fatturato, Backspace, a click on the check mark", "txtDataFine", "DataFine",
         Qt::Key_Backspace, [this] { Clicca(w->Find<TControl>("cmdOk")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        w->cornice->MostraScheda(w->tbsRiparti);
        Sql(std::string("update Riparti set ") + c.field + "='01/07/2024' where idRiparto=1");
        Rileggi();
        script.Dimentica();
        Svuota(c.picker, c.key);
        c.away();
        EXPECT_EQ(Text(std::string("select ") + c.field + " from Riparti where idRiparto=1"), "");
        EXPECT_TRUE(w->Find<TZorvanDateTimePicker>(c.picker)->Empty());
        EXPECT_EQ(script.messages, std::vector<std::string>{});
    }
}

TEST_F(DateVuote, AReadingsDateCannotBeEmptiedAndSaysSo) {
    w->cornice->MostraScheda(w->tbsLetture);
    script.Dimentica();
    Svuota("dtpDataLettura", Qt::Key_Delete);
    Tasto(Qt::Key_Tab);
    EXPECT_EQ(script.messages,
              std::vector<std::string>{"Il campo \"Data di riferimento\" non pu\xF2 restare vuoto: "
                                       "scrivi una data."});
    EXPECT_EQ(Text("select Data from Letture where idLettura=10"), "01/01/2025");
    auto* picker = w->Find<TZorvanDateTimePicker>("dtpDataLettura");
    EXPECT_FALSE(picker->Empty());
    EXPECT_EQ(picker->Text().Str(), "01/01/2025");
}

} // namespace
