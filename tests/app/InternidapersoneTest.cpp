// "Crea interni da persone" says how many units it is about to make and
// asks first; then it says what it made, or why it made nothing.
#include "app/Cornice.h"
#include "components/controls/Zorvanedit.h"
#include "platform/vcl/core/Modal.h"
#include "tests/app/Finestra.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using apptest::Finestra;

namespace {

using Rows = std::vector<std::string>;

// Before, the units were made at once and nothing was said.
TEST_F(Finestra, UnitsFromPeopleAreMadeOnlyAfterYesAndTold) {
    Condominio();
    Sql("insert into Persone(idPersona,idCondominio,Nominativo) values(6,1,'Viola')");
    Rileggi();
    w->cornice->MostraScheda(w->tbsInterni);
    script.shots = "interni-da-persone";
    script.flags.clear();
    script.answers = {IDNO};
    Azione("actCreaInterniDaPersone");
    EXPECT_EQ(script.messages, Rows{"Creo 3 interni, uno per ogni persona senza interno?"});
    ASSERT_EQ(script.flags.size(), 1u);
    EXPECT_EQ(script.flags[0] & MB_TYPEMASK, MB_YESNO) << "No and Cancel would do the same";
    EXPECT_EQ(script.flags[0] & MB_ICONMASK, MB_ICONQUESTION);
    EXPECT_EQ(Count("select * from Interni"), 3) << "No makes nothing";

    script.messages.clear();
    script.answers = {IDYES};
    Azione("actCreaInterniDaPersone");
    EXPECT_EQ(script.messages, (Rows{"Creo 3 interni, uno per ogni persona senza interno?",
                                     "Ho creato 3 interni, numerati da 4 a 6."}));
    EXPECT_EQ(Column("select Interno,idInterno from Interni where idInterno>3 order by idInterno"),
              (Rows{"4", "5", "6"}));
    // The data pane shows the unit made last, as the grid does.
    Application->ProcessMessages();
    EXPECT_EQ(w->Find<TZorvanEdit>("txtInterno")->Text().Str(), "6");
    EXPECT_EQ(w->Find<TZorvanEdit>("txtPersone")->Text().Str(), "1");

    script.messages.clear();
    Azione("actCreaInterniDaPersone");
    EXPECT_EQ(script.messages, Rows{"Il condominio Aurora non ha persone senza interno: non ho "
                                    "creato nessun interno."});
    EXPECT_EQ(Count("select * from Interni"), 6);
}

// The count reads as an Italian reads it, and one unit is said in the
// singular.
TEST_F(Finestra, TheQuestionCountsThePeopleWithoutAUnitInItalian) {
    Condominio();
    w->cornice->MostraScheda(w->tbsInterni);
    Sql("delete from Persone where idPersona=5");
    Rileggi();
    script.shots = "interni-da-persone-conto";
    script.answers = {IDYES};
    Azione("actCreaInterniDaPersone");
    EXPECT_EQ(script.messages, (Rows{"Creo 1 interno per l'unica persona senza interno?",
                                     "Ho creato 1 interno, il numero 4."}));

    for (int i = 0; i < 1000; ++i)
        Sql("insert into Persone(idCondominio,Nominativo) values(1,'Persona " + std::to_string(i) +
            "')");
    Rileggi();
    script.messages.clear();
    script.answers = {IDNO};
    Azione("actCreaInterniDaPersone");
    EXPECT_EQ(script.messages, Rows{"Creo 1.000 interni, uno per ogni persona senza interno?"});
    EXPECT_EQ(Count("select * from Interni"), 4);
}

// The numbers the new units take read as every count in the sentence does,
// the units there are counted first. Before, "Ho creato 1.000 interni,
// numerati da 1 a 1000", one sentence, two ways of writing a thousand.
TEST_F(Finestra, TheNumbersOfTheUnitsMadeReadAsTheirCountDoes) {
    Condominio();
    w->cornice->MostraScheda(w->tbsInterni);
    for (int i = 4; i <= 1000; ++i)
        Sql("insert into Interni(idCondominio,Interno) values(1,'" + std::to_string(i) + "')");
    Sql("insert into Persone(idPersona,idCondominio,Nominativo) values(6,1,'Viola')");
    Rileggi();
    script.shots = "interni-da-persone-numerati";
    script.answers = {IDYES};
    Azione("actCreaInterniDaPersone");
    EXPECT_EQ(script.messages, (Rows{"Creo 3 interni, uno per ogni persona senza interno?",
                                     "Ho creato 3 interni, numerati da 1.001 a 1.003."}));
    EXPECT_EQ(Column("select Interno,idInterno from Interni where idInterno>1000 order by "
                     "idInterno"),
              (Rows{"1001", "1002", "1003"}));
}

} // namespace
