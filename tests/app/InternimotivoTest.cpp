// Units made from the people when the units' count cannot be read (a remote
// archive that lost its connection raises): the window says why and makes
// nothing, instead of numbering the new units from the start.
#include "app/Cornice.h"
#include "components/data/Zorvanarchive.h"
#include "platform/vcl/core/Sysutils.h"
#include "tests/app/Finestra.h"

#include <string>

using apptest::Finestra;

namespace {

// An archive whose row counts raise, as a remote one does once its
// connection is gone.
class CountsRaise : public TZorvanArchive {
public:
    using TZorvanArchive::TZorvanArchive;
    int SqlGetRowCount(const int) override { throw Exception("connessione persa."); }
};

// Before, the count read as -1 and the action went on silently: no unit
// made (the archive refused them all), nothing said.
TEST_F(Finestra, UnitsFromPeopleThatCannotCountTheUnitsSayWhy) {
    Condominio();
    w->cornice->MostraScheda(w->tbsInterni);
    script.shots = "interni-motivo";
    TZorvanDataSet* interni = Data("tblInterni");
    CountsRaise lost(nullptr);
    interni->SetZorvanArchive(&lost);
    Azione("actCreaInterniDaPersone");
    interni->SetZorvanArchive(w->archivio);
    interni->Reload(true);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0], "Non riesco a creare gli interni: connessione persa.");
    EXPECT_EQ(Count("select * from Interni"), 3) << "no unit made";
    // With the count read again, the same action makes the two units, after
    // its question, and says so.
    script.messages.clear();
    Azione("actCreaInterniDaPersone");
    EXPECT_EQ(script.messages,
              (std::vector<std::string>{"Creo 2 interni, uno per ogni persona senza interno?",
                                        "Ho creato 2 interni, i numeri 4 e 5."}));
    EXPECT_EQ(Column("select Interno,idInterno from Interni where idInterno>3 order by idInterno"),
              (std::vector<std::string>{"4", "5"}));
}

} // namespace
