// The main window's handlers of units, people, uses, readings, tariffs,
// items and parameters, driven through its actions, buttons and data sets
// over one small condominium.
#include "app/Cornice.h"
#include "components/controls/Zorvancombobox.h"
#include "components/controls/Zorvandatetimepicker.h"
#include "components/controls/Zorvanedit.h"
#include "components/controls/Zorvangrid.h"
#include "components/controls/Zorvanradiogroup.h"
#include "platform/vcl/gui/Actnlist.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "schema/Tipivoce.h"
#include "tests/app/Finestra.h"
#include "tests/support/Typing.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <deque>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

using apptest::Finestra;

namespace {

using Rows = std::vector<std::string>;

// The fixture has five people and three units, so the command adds units 4 and 5 for people 4 and
// 5, each named by the next number. A second run must add nothing, which shows that the command
// looks for people without a unit instead of making one unit per person.
TEST_F(Finestra, UnitsComeFromThePeopleWithoutOneAndOnlyOnce) {
    Condominio();
    w->cornice->MostraScheda(w->tbsInterni);
    Azione("actCreaInterniDaPersone");
    // The expected rows hold the first selected field only; the key is in the select so that the
    // rows can be sorted by it. The queries of this kind further down work the same way.
    EXPECT_EQ(
        Column("select Interno,idInterno from Interni where idCondominio=1 order by idInterno"),
        (Rows{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(
        Column("select idPersona,idInterno from Interni where idInterno>3 order by idInterno"),
        (Rows{"4", "5"}));
    EXPECT_EQ(
        Column("select NumPersone,idInterno from Interni where idInterno>3 order by idInterno"),
        (Rows{"1", "1"}))
        << "a new unit starts with one person";
    Foto("dati-interni-da-persone");
    Azione("actCreaInterniDaPersone");
    EXPECT_EQ(Count("select * from Interni"), 5) << "every person has a unit now";
}

// The two buttons write to the unit that is current, so unit 3 is selected first and every check
// reads that row. script.choose plays the user's part in the chooser: a function makes the choice,
// a null one cancels.
TEST_F(Finestra, ThePersonAndUseChoosersWriteTheChoiceAndCancelKeepsIt) {
    Condominio();
    Vai("tblInterni", "idInterno", 3);
    script.choose = apptest::Scegli("idPersona", 5);
    w->cmdIntPer->Click();
    script.choose = apptest::Scegli("idUso", 4);
    w->cmdIntUsi->Click();
    EXPECT_EQ(Int("select idPersona from Interni where idInterno=3"), 5);
    EXPECT_EQ(Int("select idUso from Interni where idInterno=3"), 4);
    script.choose = nullptr; // cancelled
    w->cmdIntPer->Click();
    EXPECT_EQ(Int("select idPersona from Interni where idInterno=3"), 5);
    // The cancelled chooser counts too: it did open, so the person's unchanged 5 comes from the
    // cancel and not from a button that did nothing.
    EXPECT_EQ(script.choosers, 3);
}

// Each case rebuilds the eight uses, points one item and one unit at a use, and checks that both
// references follow the merge. Names are compared without regard to case: "BAGNO" is use 2 and
// "Bagno" use 7, so 7 goes and what pointed at 7 points at 2. Two empty names match each other and
// nothing else, so 6 goes into 5 and not into use 1, "Ogni uso".
TEST_F(Finestra, UsesOfEqualNamesMergeIntoTheFirstNeverIntoNoUse) {
    Condominio();
    struct Case {
        const char* what;
        std::vector<std::string> names; // of the uses 1..8
        int from;                       // the use items and units point at
        int into;                       // where they point afterwards
        Rows left;                      // the uses' keys afterwards
        std::string said;               // as found, "Fatto!" whatever it did
    } cases[] = {
        {"case only",
         {"Ogni uso", "BAGNO", "Commerciale", "Artigianale", "Zootecnico", "Orto", "Bagno",
          "Altri"},
         7,
         2,
         {"1", "2", "3", "4", "5", "6", "8"},
         "Ho accorpato gli usi con lo stesso nome, con le loro voci e i loro interni:\n"
         "\"Bagno\" in \"BAGNO\"."},
        {"two empty names",
         {"Ogni uso", "Domestico", "Commerciale", "Artigianale", "", "", "Box", "Altri"},
         6,
         5,
         {"1", "2", "3", "4", "5", "7", "8"},
         "Ho accorpato gli usi con lo stesso nome, con le loro voci e i loro interni:\n"
         "un uso senza nome in un uso senza nome."},
        {"distinct names",
         {"Ogni uso", "Domestico", "Commerciale", "Artigianale", "Zootecnico", "Orto", "Box",
          "Altri"},
         6,
         6,
         {"1", "2", "3", "4", "5", "6", "7", "8"},
         "Non ho accorpato nulla: non ci sono usi con lo stesso nome."},
    };
    // All cases run on the same window, so whatever an earlier merge left in the uses, the item,
    // the unit and the messages is set again before the next one.
    for (const Case& c : cases) {
        Sql("delete from Usi");
        // Key and order are both the name's index plus one, so a case must list exactly eight
        // names; names[6] is use 7.
        for (int i = 0; i < 8; ++i)
            Sql("insert into Usi(idUso,Ordine,Nome) values(" + std::to_string(i + 1) + "," +
                std::to_string(i + 1) + ",'" + c.names[static_cast<std::size_t>(i)] + "')");
        // Item 1 and unit 1 are the witnesses: a merge that only deleted the second use would
        // leave them pointing at a key that is gone.
        Sql("update Voci set idUso=" + std::to_string(c.from) + " where idVoce=1");
        Sql("update Interni set idUso=" + std::to_string(c.from) + " where idInterno=1");
        script.messages.clear();
        // The one scripted No is spent on the first click. The second click finds no answer left,
        // and its question then counts as accepted, which is how the merge goes ahead.
        script.answers = {IDNO};
        w->cmdAccorpaUsi->Click();
        EXPECT_EQ(Count("select * from Usi"), 8) << c.what << ": No changes nothing";
        w->cmdAccorpaUsi->Click();
        // The three messages in order are the question refused, the question accepted and the
        // result. The refused click adds no message of its own after its question.
        EXPECT_EQ(script.messages, (Rows{"Accorpo gli usi che hanno lo stesso nome?",
                                         "Accorpo gli usi che hanno lo stesso nome?", c.said}))
            << c.what;
        EXPECT_EQ(Column("select idUso from Usi order by idUso"), c.left) << c.what;
        EXPECT_EQ(Int("select idUso from Voci where idVoce=1"), c.into) << c.what;
        EXPECT_EQ(Int("select idUso from Interni where idInterno=1"), c.into) << c.what;
    }
}

TEST_F(Finestra, AMergeOfUsesThatCannotRunIsReported) {
    // With the connection closed the command cannot read the uses at all, so no condominium is set
    // up. The failure has to be told, and the success message must not follow it.
    w->archivio->SetConnected(false);
    w->cmdAccorpaUsi->Click();
    EXPECT_TRUE(script.Showed("Non riesco ad accorpare gli usi."));
    EXPECT_FALSE(script.Showed("Fatto!"));
}

// Before, "Crea letture" that made no row said nothing: a second press, a
// condominium without units or without a reading looked like a command that
// did not work. Rows made show in the grid without a word.
TEST_F(Finestra, MakingReadingRowsThatMakesNoneSaysWhy) {
    Condominio();
    // Condominium 2 starts with neither units nor readings. The test then removes one lack at a
    // time, so that each message can have only one cause.
    Sql("insert into Condomini(idCondominio,Nome) values(2,'Borgo')");
    Rileggi();
    w->cornice->MostraScheda(w->tbsLetture);
    Vai("tblLetture", "idLettura", 10);
    script.messages.clear();
    Azione("actCreaLetture");
    EXPECT_TRUE(script.messages.empty()) << "the rows made show";
    // This stops the test when the first press made no rows, since the next message is right only
    // if all three units already have theirs.
    ASSERT_EQ(Count("select * from Dettagli where idLettura=10"), 3);
    Azione("actCreaLetture");
    EXPECT_EQ(script.messages,
              Rows{"Ogni interno ha gi\xE0 la sua riga in questa lettura: non ho creato nulla."});

    Vai("tblCondomini", "idCondominio", 2);
    script.messages.clear();
    Azione("actCreaLetture");
    EXPECT_EQ(script.messages,
              Rows{"Aggiungi prima una lettura: le righe si creano per la lettura scelta."});
    // With a reading in place, the lack of units is the only reason left. Reading 20 belongs to
    // condominium 2, so that condominium is selected again after the data sets are reread, and
    // before the reading is looked for.
    Sql("insert into Letture(idLettura,idCondominio,Data,UM) values(20,2,'01/01/2025','mc')");
    Rileggi();
    Vai("tblCondomini", "idCondominio", 2);
    Vai("tblLetture", "idLettura", 20);
    script.messages.clear();
    Azione("actCreaLetture");
    EXPECT_EQ(script.messages,
              Rows{"Il condominio non ha interni: non ho creato nessuna riga di lettura."});
    EXPECT_EQ(Count("select * from Dettagli where idLettura=20"), 0);
}

// The rows come in the order of the units, here 2, 3, 1, and not in the order of their keys;
// sorting by idDettaglio shows the order in which they were made. Ordine is numbered afresh from 1
// along that sequence.
TEST_F(Finestra, DetailsAreMadeOnceInTheUnitsOrderWithWholePersons) {
    Condominio();
    w->cornice->MostraScheda(w->tbsLetture);
    Vai("tblLetture", "idLettura", 10);
    w->cmdCreaLetture->Click();
    // This is the common tail of four queries. It starts with a comma because it follows the one
    // field under test, and it adds the key that the rows are sorted by.
    const char* byKey = ",idDettaglio from Dettagli where idLettura=10 order by idDettaglio";
    EXPECT_EQ(Column(std::string("select idInterno") + byKey), (Rows{"2", "3", "1"}));
    EXPECT_EQ(Column(std::string("select Ordine") + byKey), (Rows{"1", "2", "3"}));
    EXPECT_EQ(Column(std::string("select NumPersone") + byKey), (Rows{"2", "1", "2"}))
        << "2.5 persons become 2";
    EXPECT_EQ(Column(std::string("select idCondominio") + byKey), (Rows{"1", "1", "1"}));
    EXPECT_EQ(Data("tblDettagli")->GetRowCount(), 3) << "reloaded once at the end";
    Foto("dati-letture-dettagli");
    Azione("actCreaLetture");
    EXPECT_EQ(Count("select * from Dettagli"), 3) << "nothing missing the second time";

    // A detail added by hand takes the persons of the current unit as they are.
    Vai("tblInterni", "idInterno", 2);
    // The move option makes the new row current, so the next line can read it through kCurrentRow.
    // A result below 0 would mean that no row was made.
    ASSERT_GE(Data("tblDettagli")->NewDataRow({.move = true}), 0);
    // Unit 2 holds 2.5 persons. The command above stored 2 for it, while a row added by hand keeps
    // the fraction, so the two ways must not be made to share one conversion.
    EXPECT_DOUBLE_EQ(Data("tblDettagli")->GetDoubleFieldByName("NumPersone", kCurrentRow, kPlainField), 2.5);

    // The current detail names its unit and person in the status bar.
    Vai("tblDettagli", "idInterno", 3);
    EXPECT_EQ(w->lblStato->Panels(1)->Text, "3:Verdi");
}

// The current reading's unit and person show in the status bar on the
// readings page only; away from it the panel is empty, also when the
// readings move meanwhile.
TEST_F(Finestra, TheReadingsUnitShowsInTheStatusBarOnlyOnItsPage) {
    Condominio();
    Sql("insert into Dettagli(idDettaglio,idCondominio,idLettura,idInterno,Lettura) "
        "values(100,1,10,1,5)");
    Rileggi();
    w->cornice->MostraScheda(w->tbsLetture);
    Vai("tblDettagli", "idDettaglio", 100);
    EXPECT_EQ(w->lblStato->Panels(1)->Text.Str(), "1:Rossi");
    for (const char* pagina : {"tbsUsi", "tbsTariffe", "tbsVoci", "tbsCondomini", "tbsPersone",
                               "tbsInterni", "tbsRiparti", "tbsStampe"}) {
        w->cornice->MostraScheda(w->Find<TTabSheet>(pagina));
        EXPECT_EQ(w->lblStato->Panels(1)->Text.Str(), "") << pagina;
        // Reloading and moving the hidden readings sets off the same row changes as on their own
        // page. The panel must stay empty through them, so what it shows depends on the page as
        // well as on the current row.
        Data("tblDettagli")->Reload(true);
        Data("tblDettagli")->First();
        EXPECT_EQ(w->lblStato->Panels(1)->Text.Str(), "") << pagina;
    }
    // Coming back must fill the panel by the change of page alone, since no row is moved between
    // this line and the check.
    w->cornice->MostraScheda(w->tbsLetture);
    EXPECT_EQ(w->lblStato->Panels(1)->Text.Str(), "1:Rossi");
}

// The apportionment's tariff drops down with every tariff in sight, not
// the first ten before a scroll bar.
TEST_F(Finestra, TheApportionmentsTariffListShowsEveryTariff) {
    Condominio();
    // The fixture has tariffs 1 to 3; these eleven, 4 to 14, bring the list to the 14 rows checked
    // below, which is more than the ten that a Qt combo box shows by default.
    for (int i = 4; i <= 14; ++i)
        Sql("insert into Tariffe(idTariffa,Ordine,Nome) values(" + std::to_string(i) + "," +
            std::to_string(i) + ",'Tariffa " + std::to_string(i) + "')");
    Sql("insert into Riparti(idRiparto,idCondominio,idTariffa,Numero) values(1,1,1,'F-1')");
    Rileggi();
    w->cornice->MostraScheda(w->tbsRiparti);
    auto* combo = qobject_cast<QComboBox*>(w->Find<TZorvanComboBox>("lkcmbTariffaFattura")->Widget());
    ASSERT_NE(combo, nullptr);
    // The rows are laid out when the list opens, so it has to be open before their rectangles are
    // measured.
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    ASSERT_EQ(view->model()->rowCount(), 14);
    // Both rectangles are in the viewport's coordinates, and contains() asks for the whole row:
    // one that is cut by the lower edge fails just as one out of sight does.
    for (int i = 0; i < 14; ++i)
        EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(view->model()->index(i, 0))))
            << i;
    view->window()->grab().toImage().save(
        QString::fromStdString(testsupport::ShotPath("riparto-tariffe.png")));
    combo->hidePopup();
}

// A new item is prepared from the last one of its tariff: name, kind, use and tariff carry over,
// and the new band starts at 30, where the last one ends. Its own end and its price start at 0, to
// be filled in by the user.
TEST_F(Finestra, ANewItemContinuesTheLastBandOfItsTariff) {
    Condominio();
    w->cornice->MostraScheda(w->tbsVoci);
    Vai("tblTariffe", "idTariffa", 1);
    EXPECT_EQ(w->Find<TLabel>("lblVoci")->Caption(), "Voci della tariffa: Acqua");
    TZorvanDataSet* voci = Data("tblVoci");
    ASSERT_GE(voci->NewDataRow({.move = true}), 0);
    const int nuova = voci->GetIntFieldByName("idVoce", kCurrentRow, kPlainField);
    EXPECT_GT(nuova, 0);
    // The values are read with a query by the new key, which shows that the row prepared by the
    // handler has reached the archive and not only the grid's data set.
    const std::string where = " from Voci where idVoce=" + std::to_string(nuova);
    EXPECT_EQ(Text("select Nome" + where), "Prima fascia");
    EXPECT_EQ(Int("select Tipo" + where), 0);
    EXPECT_EQ(Int("select idUso" + where), 2);
    EXPECT_EQ(Int("select idTariffa" + where), 1);
    EXPECT_EQ(Text("select Minimo" + where), "30");
    EXPECT_EQ(Text("select Massimo" + where), "0");
    EXPECT_EQ(Text("select Prezzo" + where), "0");
    Foto("dati-voce-nuova");

    // The first item of a tariff keeps the empty row's defaults.
    Sql("insert into Tariffe(idTariffa,Ordine,Nome) values(4,4,'Vuota')");
    // The tariff was inserted by a direct statement, so the data set has to be reread before Vai
    // can find it.
    Data("tblTariffe")->Reload(true);
    Vai("tblTariffe", "idTariffa", 4);
    ASSERT_GE(voci->NewDataRow({.move = true}), 0);
    EXPECT_EQ(voci->GetTextFieldByName("Nome", kCurrentRow, kPlainField).ToStd(), "");
    EXPECT_EQ(voci->GetIntFieldByName("idTariffa", kCurrentRow, kPlainField), 4);
}

TEST_F(Finestra, ATariffIsDuplicatedWithItsFiveItems) {
    Condominio();
    Vai("tblTariffe", "idTariffa", 2);
    Azione("actDuplicaTariffa");
    EXPECT_EQ(script.messages, (Rows{"Duplico la tariffa Cinque voci?"}));
    // The copy becomes the current tariff, and its key is read from there. The fixture's keys end
    // at 3, so a larger one cannot be the original.
    const int copia = Data("tblTariffe")->GetIntFieldByName("idTariffa", kCurrentRow, kPlainField);
    EXPECT_GT(copia, 3);
    EXPECT_EQ(Text("select Nome from Tariffe where idTariffa=" + std::to_string(copia)),
              "Cinque voci (2)");
    // Each field is compared between copy and original with both sides sorted by Ordine, which
    // pairs the items even though their keys differ. The count after the loop states the five
    // items outright, as two empty lists would also be equal.
    for (const char* f : {"Ordine", "Nome", "Prezzo", "Tipo", "IVA"}) {
        const std::string sql = std::string("select ") + f + ",Ordine from Voci where idTariffa=";
        EXPECT_EQ(Column(sql + std::to_string(copia) + " order by Ordine"),
                  Column(sql + "2 order by Ordine"))
            << f;
    }
    EXPECT_EQ(Count("select * from Voci where idTariffa=" + std::to_string(copia)), 5);

    script.answers = {IDNO};
    Vai("tblTariffe", "idTariffa", 1);
    Azione("actDuplicaTariffa");
    EXPECT_EQ(Count("select * from Tariffe"), 4) << "No duplicates nothing";
}

// The current item decides what is copied: item 32 belongs to use 3, so the three items of use 3
// in tariff 3 are the source, and the chooser gives the target, use 6. The copies are numbered on
// from the tariff's highest order, 11, as 12, 13 and 14, and the source items stay.
TEST_F(Finestra, TheItemsOfAUseAreCopiedOntoAnotherAfterTheHighestOrder) {
    Condominio();
    w->cornice->MostraScheda(w->tbsVoci);
    Vai("tblTariffe", "idTariffa", 3);
    Vai("tblVoci", "idVoce", 32);
    script.choose = apptest::Scegli("idUso", 6);
    Azione("actDuplicaVociUso");
    ASSERT_EQ(script.choosers, 1);
    EXPECT_EQ(
        Column("select Ordine,idVoce from Voci where idTariffa=3 and idUso=6 order by idVoce"),
        (Rows{"12", "13", "14"}));
    EXPECT_EQ(Column("select Nome,idVoce from Voci where idTariffa=3 and idUso=6 order by idVoce"),
              (Rows{"Commerciale 0", "Commerciale 1", "Commerciale 2"}));
    EXPECT_EQ(Count("select * from Voci where idTariffa=3 and idUso=3"), 3);
    EXPECT_EQ(Data("tblVoci")->GetCurrentRow(), Data("tblVoci")->GetRowCount() - 1)
        << "the last item is current";
    Foto("dati-voci-uso-duplicate");

    // Cancelled: nothing copied, and the item stays current.
    script.choose = nullptr;
    Vai("tblVoci", "idVoce", 32);
    Azione("actDuplicaVociUso");
    // The tariff has its four original items and the three copies of the first run; a cancelled
    // run that copied anyway would give ten.
    EXPECT_EQ(Count("select * from Voci where idTariffa=3"), 7);
    EXPECT_EQ(Data("tblVoci")->GetIntFieldByName("idVoce", kCurrentRow, kPlainField), 32);
}

// The window's delete asks its one question (MainnimbracancellaTest); the
// data set's own delete of a tariff asks no second one and takes its items.
TEST_F(Finestra, DeletingATariffTakesItsItemsWithoutASecondQuestion) {
    Condominio();
    TZorvanDataSet* tariffe = Data("tblTariffe");
    tariffe->First(); // the first tariff, "Acqua"
    // The row is deleted through the data set itself and not through the window's command, so any
    // question recorded here would come from the data set.
    EXPECT_TRUE(tariffe->DeleteRow(kCurrentRow));
    EXPECT_EQ(script.messages, Rows{});
    EXPECT_EQ(Count("select * from Tariffe where idTariffa=1"), 0);
    EXPECT_EQ(Count("select * from Voci where idTariffa=1"), 0);
    EXPECT_EQ(Count("select * from Voci"), 9) << "the others' items stay";
}

TEST_F(Finestra, AParameterIsAddedToEveryUnit) {
    Condominio();
    Sql("insert into Interni(idInterno,idCondominio,Interno,Ordine) values(4,1,'4',4)");
    Data("tblInterni")->Reload(true);
    // The command asks for the name first and then for the value, and takes these two in that
    // order. The question that follows has no scripted answer and counts as accepted.
    script.inputs = {std::string("QUOTA"), std::string("2")};
    w->cmdParametro->Click();
    EXPECT_EQ(script.messages, (Rows{"Creo il Parametro 'QUOTA'='2'?"}));
    EXPECT_EQ(Column("select idInterno from Parametri order by idInterno"),
              (Rows{"1", "2", "3", "4"}));
    EXPECT_EQ(Column("select Nome from Parametri"), (Rows{"QUOTA", "QUOTA", "QUOTA", "QUOTA"}));
    EXPECT_EQ(Column("select Valore from Parametri"), (Rows{"2", "2", "2", "2"}));
    EXPECT_EQ(Data("tblInterni")->GetCurrentRow(), 0) << "back on the first unit";

    script.inputs = {std::string("")}; // no name: nothing asked, nothing added
    w->cmdParametro->Click();
    EXPECT_EQ(Count("select * from Parametri"), 4);
}

// Either box cancelled makes nothing and asks nothing. Before, the value's
// box cancelled answered "0", and the question offered the parameter with it.
TEST_F(Finestra, ACancelledParameterBoxAddsNothing) {
    Condominio();
    // An empty optional is a box that was cancelled, which differs from an empty text that was
    // confirmed. The first list cancels the name, the second gives the name and cancels the value.
    for (const auto& inputs : {std::deque<std::optional<std::string>>{std::nullopt},
                               std::deque<std::optional<std::string>>{std::string("QUOTA"),
                                                                      std::nullopt}}) {
        script.messages.clear();
        script.inputs = inputs;
        w->cmdParametro->Click();
        // GoogleTest evaluates the streamed part only when the check fails, so front() is reached
        // only when there is a message to show.
        EXPECT_TRUE(script.messages.empty()) << script.messages.front();
        EXPECT_EQ(Count("select * from Parametri"), 0);
    }
}

TEST_F(Finestra, F10StoresTheTextBeingTyped) {
    Condominio();
    auto* nome = Fuoco<TZorvanEdit>(w->tbsCondomini, "txtCondNome");
    ASSERT_NE(nome, nullptr);
    ASSERT_TRUE(nome->Focused());
    testsupport::Type(*nome, "Aurora Nuova");
    // The action runs while the edit still has the focus, so the typed text has not been stored by
    // leaving the field; the command itself has to store it and then give the focus back.
    Azione("actOk");
    EXPECT_EQ(Text("select Nome from Condomini where idCondominio=1"), "Aurora Nuova");
    EXPECT_TRUE(nome->Focused()) << "the focus comes back";
    Foto("dati-f10");
}

// Ok refuses a condominium, a person or a unit without a name (blanks are
// none), naming the field and putting the focus on it; once named, Ok goes
// through without a word.
TEST_F(Finestra, OkRefusesARowWithoutItsNameNamingTheField) {
    Condominio();
    struct Case {
        TTabSheet* page;
        const char* edit;
        const char* typed;
        const char* text;
    } cases[] = {
        {w->tbsCondomini, "txtCondNome", "",
         "Il condominio non ha un nome: scrivilo nel campo \"Nome del condominio\"."},
        {w->tbsPersone, "txtPersonaNominativo", "   ",
         "La persona non ha un nome: scrivilo nel campo \"Nome della persona\"."},
        {w->tbsInterni, "txtInterno", "", "L'interno non ha un nome: scrivilo nel campo \"Interno\"."},
    };
    // Each case makes a new row, so the refusal concerns a row that has no name yet and leaves the
    // fixture's rows alone. The person's case types three blanks, which must count as no name.
    for (const Case& c : cases) {
        auto* edit = Fuoco<TZorvanEdit>(c.page, c.edit);
        ASSERT_NE(edit, nullptr) << c.edit;
        Azione("actNew");
        edit->SetFocus();
        testsupport::Type(*edit, c.typed);
        script.messages.clear();
        script.shots = std::string("dati-senza-nome-") + c.edit;
        Azione("actOk");
        EXPECT_EQ(script.messages, Rows{c.text}) << c.edit;
        EXPECT_TRUE(edit->Focused()) << c.edit;
        testsupport::Type(*edit, "Nuovo");
        // Messages and picture name are cleared before the second Ok, so that the empty list
        // expected below speaks of that press alone.
        script.messages.clear();
        script.shots.clear();
        Azione("actOk");
        EXPECT_EQ(script.messages, Rows{}) << c.edit;
    }
}

// Saving from the tool bar or the menu takes no focus: the text being typed
// is written first, so the file holds it.
TEST_F(Finestra, SavingWhileTypingSavesTheTypedText) {
    Condominio();
    auto* nome = Fuoco<TZorvanEdit>(w->tbsCondomini, "txtCondNome");
    ASSERT_NE(nome, nullptr);
    testsupport::Type(*nome, "Aurora Salvata");
    // The scripted answer to the file dialog is the archive's own path, so the save writes over
    // the open file and DiscardChanges can then go back to exactly what was saved.
    script.files = {w->archivio->GetArchive().ToStd()};
    Azione("actSalva");
    EXPECT_TRUE(nome->Focused());
    // The file as saved, whatever the window holds.
    w->archivio->DiscardChanges();
    EXPECT_EQ(Text("select Nome from Condomini where idCondominio=1"), "Aurora Salvata");
}

TEST_F(Finestra, TheItemKindChooserWritesTheChosenKind) {
    Condominio();
    Vai("tblTariffe", "idTariffa", 2);
    Vai("tblVoci", "idVoce", 23);
    // The position in the list is the number that gets stored: the seventh entry, index 6, must
    // end up as Tipo 6.
    script.choose = [](TfrmSceltaLista& f) {
        EXPECT_EQ(f.Caption(), "Tipo di riparto della Voce");
        f.lst->SetItemIndex(6);
        f.actOk->Execute();
    };
    w->cmdAiuto->Click();
    EXPECT_EQ(Int("select Tipo from Voci where idVoce=23"), 6);
}

// Every kind the archive stores, walked from the kinds' table: the item
// page's radio group shows its label at its number, the help on the kinds
// lists the label and tells its rule, and choosing it there writes its number.
TEST_F(Finestra, EveryItemKindIsOfferedExplainedAndWrittenByItsNumber) {
    Condominio();
    Vai("tblTariffe", "idTariffa", 2);
    Vai("tblVoci", "idVoce", 23);
    auto* gruppo = w->Find<TZorvanRadioGroup>("optVociTipo");
    ASSERT_NE(gruppo, nullptr);
    // The loop uses each kind's number as an index into this group, so a missing or extra entry
    // stops the test before any index is used.
    ASSERT_EQ(gruppo->Items()->Count(), static_cast<int>(std::size(kTipiVoce)));
    for (const TipoVoce& tipo : kTipiVoce) {
        const int numero = tipo.tipo;
        EXPECT_EQ(gruppo->Items()->Strings(numero).Str(), tipo.etichetta);
        std::string aiuto = tipo.aiuto;
        // The table's help text marks its line breaks with tabs, while the memo holds "\r\n".
        // Searching on from the same position is enough, because the text put in contains no tab:
        // "a\tb" becomes "a\r\nb".
        for (std::size_t at = aiuto.find('\t'); at != std::string::npos; at = aiuto.find('\t', at))
            aiuto.replace(at, 1, "\r\n");
        // The function refers to variables of this turn of the loop, so it has to run within it,
        // as the click below makes it do. A failed ASSERT leaves only this function, before the
        // choice is confirmed.
        script.choose = [&](TfrmSceltaLista& f) {
            ASSERT_EQ(f.lst->Items()->Count(), static_cast<int>(std::size(kTipiVoce)));
            EXPECT_EQ(f.lst->Items()->Strings(numero).Str(), tipo.etichetta);
            f.lst->SetItemIndex(numero);
            // The list's click handler is called directly after the index is set, so that the memo
            // shows the help for this kind before it is compared.
            f.lstClick(nullptr);
            EXPECT_EQ(f.mem->Text().Str(), aiuto) << tipo.etichetta;
            f.actOk->Execute();
        };
        w->cmdAiuto->Click();
        EXPECT_EQ(Int("select Tipo from Voci where idVoce=23"), numero) << tipo.etichetta;
    }
}

} // namespace

// The apportionment page of a condominium without apportionments: the date
// pickers show no day, and an amount the field cannot hold is refused where
// it is typed, before any row is made.
TEST_F(Finestra, AnEmptyApportionmentShowsNoDaysAndRefusesAWrongAmount) {
    Condominio();
    // The test relies on there being no row at all: the empty dates are those of a page without a
    // record, and the later counts of 0 and 1 show at which entry a row is made.
    ASSERT_EQ(Count("select * from Riparti"), 0);
    auto* totale = Fuoco<TZorvanEdit>(w->tbsRiparti, "txtTotale");
    ASSERT_NE(totale, nullptr);
    for (const char* date : {"datdataFattura", "txtDataInizio", "txtDataFine"}) {
        auto* picker = w->Find<TZorvanDateTimePicker>(date);
        ASSERT_NE(picker, nullptr) << date;
        EXPECT_TRUE(picker->Empty()) << date << " shows " << picker->Text().Str();
    }
    Foto("dati-riparto-date-vuote");

    script.shots = "dati-riparto-importo-rifiutato";
    testsupport::Type(*totale, "1e3");
    // Moving the focus away is what submits the amount. The refusal brings the focus back and
    // leaves the typed text in place, so the user can correct it.
    w->Find<TZorvanEdit>("txtNumero")->SetFocus();
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0], "Il campo \"Importo da ripartire\" non accetta \"1e3\": vi si scrive un "
                                  "numero, con la virgola o il punto prima dei decimali.");
    EXPECT_TRUE(totale->Focused());
    EXPECT_EQ(totale->Text(), "1e3");
    EXPECT_EQ(Count("select * from Riparti"), 0) << "no row for a refused entry";
    Foto("dati-riparto-importo-da-correggere");

    // The dot groups the thousands and the comma marks the decimals: "1.234,50" is stored as
    // 1234.5 and shown again as "1234,5". The messages are not cleared in between, so a size still
    // at 1 means that this entry raised none.
    testsupport::Type(*totale, "1.234,50");
    w->Find<TZorvanEdit>("txtNumero")->SetFocus();
    EXPECT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(Count("select * from Riparti"), 1);
    EXPECT_EQ(Text("select Totale from Riparti"), "1234.5");
    EXPECT_EQ(totale->Text(), "1234,5") << "what the field holds now";
    // Making the row must not put a date into the pickers: they stay empty until the user enters
    // one.
    for (const char* date : {"datdataFattura", "txtDataInizio", "txtDataFine"})
        EXPECT_TRUE(w->Find<TZorvanDateTimePicker>(date)->Empty()) << date;
    Foto("dati-riparto-nuovo");
}
