// The window's questions as a person meets them: each reached through its
// command, with its buttons and its default. A question that deletes has
// Si and No, No the default, so a hurried Return keeps the row; no question
// offers a button that does what another does.
#include "app/Paginastampe.h"
#include "app/Cornice.h"
#include "components/controls/Zorvangrid.h"
#include "platform/vcl/gui/Menus.h"
#include "tests/app/Finestra.h"

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using apptest::Finestra;

namespace {

using Rows = std::vector<std::string>;

constexpr int kSiNo = MB_YESNO | MB_ICONQUESTION;
constexpr int kSiNoNo = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;

class Domande : public Finestra {
public:
    // What the cases of the table reach.
    using Finestra::Azione;
    using Finestra::Data;
    using Finestra::Fuoco;
    using Finestra::Premi;
    using Finestra::Rileggi;
    using Finestra::script;
    using Finestra::Sql;
    using Finestra::Vai;
    using Finestra::w;

    // The fixture's condominium with a second reading of the three units
    // and an apportionment over both, which the print page can show.
    void Riparto() {
        RipartoDiTreInterni();
        // A reading date with no readings: its delete takes nothing with it.
        Sql("insert into Letture(idLettura,idCondominio,Data,UM) values(12,1,'30/06/2025','mc')");
        Rileggi();
        w->tblCondomini->First();
    }
    // The print page on the template of that name.
    void Modulo(const char* nome) {
        w->cornice->MostraScheda(w->tbsStampe);
        ASSERT_GE(Data("tblModuli")->FindRowByStrName("Nome", nome, TZorvanDataSet::dsFindFirst),
                  0)
            << nome;
        w->Stampe().CreaStampa();
    }
};

// A question and its flags (buttons, icon, default).
using Chiesta = std::pair<std::string, int>;

struct Caso {
    const char* comando;
    std::function<void(Domande&)> chiedi; // reaches the questions, answering No
    std::vector<Chiesta> domande;
};

std::ostream& operator<<(std::ostream& out, const Caso& c) {
    return out << c.comando;
}

const Caso kCasi[] = {
    {"Cancella scheda, a reading date with no readings",
     [](Domande& d) {
         d.w->cornice->MostraScheda(d.w->tbsLetture);
         d.Vai("tblLetture", "idLettura", 12);
         d.Azione("actDelete");
     },
     {{"Cancello la data di lettura del 30/06/2025?", kSiNoNo}}},
    // Named by what it is, not as "la data di lettura senza data".
    {"Cancella scheda, a reading date still without its date",
     [](Domande& d) {
         d.Sql("insert into Letture(idLettura,idCondominio,Data,UM) values(13,1,'','mc')");
         d.Rileggi();
         d.w->tblCondomini->First();
         d.w->cornice->MostraScheda(d.w->tbsLetture);
         d.Vai("tblLetture", "idLettura", 13);
         d.Azione("actDelete");
     },
     {{"Cancello la lettura dei contatori senza data?", kSiNoNo}}},
    // Only the row goes: the question named the reading of that date whole.
    {"Ctrl+Canc in the values' grid, a row of no unit",
     [](Domande& d) {
         d.Sql("insert into Dettagli(idDettaglio,idCondominio,idLettura,idInterno,Lettura) "
               "values(200,1,12,0,5)");
         d.Rileggi();
         d.w->tblCondomini->First();
         d.w->cornice->MostraScheda(d.w->tbsLetture);
         d.Vai("tblLetture", "idLettura", 12);
         auto* grid = d.Fuoco<TZorvanGrid>(d.w->tbsLetture, "grdDettagli");
         ASSERT_NE(grid, nullptr);
         d.Vai("tblDettagli", "idDettaglio", 200);
         d.Premi(Qt::Key_Delete, Qt::ControlModifier);
     },
     {{"Cancello la lettura senza interno del 30/06/2025?", kSiNoNo}}},
    {"Cancella scheda, a person with a unit",
     [](Domande& d) {
         d.w->cornice->MostraScheda(d.w->tbsPersone);
         d.Vai("tblPersone", "idPersona", 1);
         d.Azione("actDelete");
     },
     {{"Cancello la persona Rossi, il suo interno e le sue 2 letture?", kSiNoNo}}},
    {"Ctrl+Canc in the people's grid, a person without a unit",
     [](Domande& d) {
         auto* grid = d.Fuoco<TZorvanGrid>(d.w->tbsPersone, "grdPersone");
         ASSERT_NE(grid, nullptr);
         d.Vai("tblPersone", "idPersona", 4);
         d.Premi(Qt::Key_Delete, Qt::ControlModifier);
     },
     {{"Cancello la persona Neri?", kSiNoNo}}},
    {"Cancella scheda, a tariff",
     [](Domande& d) {
         d.w->cornice->MostraScheda(d.w->tbsTariffe);
         d.Vai("tblTariffe", "idTariffa", 2);
         d.Azione("actDelete");
     },
     {{"Cancello la tariffa Cinque voci e le sue 5 voci?", kSiNoNo}}},
    {"Cancella scheda, an apportionment",
     [](Domande& d) {
         d.w->cornice->MostraScheda(d.w->tbsRiparti);
         d.Vai("tblRiparti", "idRiparto", 1);
         d.Azione("actDelete");
     },
     {{"Cancello il riparto della fattura F-1 dal 01/01/2025 al 31/03/2025 e la sua rata?",
       kSiNoNo}}},
    {"elimina la cella",
     [](Domande& d) {
         d.Modulo("Bollettini generici");
         d.Data("tblCelleModulo")->First();
         d.w->Find<TMenuItem>("cmnEliminaCella")->Click();
     },
     {{"Cancello la cella \xAB''\xBB a x=0 y=0?", kSiNoNo}}},
    {"Nuovo on the print page",
     [](Domande& d) {
         d.Modulo("Tabella di riparto");
         d.Azione("actNew");
     },
     {{"Vuoi creare un nuovo modulo?", kSiNoNo}}},
    {"Duplica modulo di stampa",
     [](Domande& d) {
         d.Modulo("Tabella di riparto");
         d.Azione("actDuplicaModulo");
     },
     {{"Duplico il Modulo Tabella di riparto?", kSiNo}}},
    {"Copia stampa negli appunti",
     [](Domande& d) {
         d.Modulo("Tabella di riparto");
         d.Azione("actCopiaStampa");
     },
     {{"Copio la stampa negli appunti?", kSiNo}}},
    {"Duplica Tariffa",
     [](Domande& d) {
         d.Vai("tblTariffe", "idTariffa", 1);
         d.Azione("actDuplicaTariffa");
     },
     {{"Duplico la tariffa Acqua?", kSiNo}}},
    {"aggiungi parametro",
     [](Domande& d) {
         d.script.inputs = {std::string("QUOTA"), std::string("2")};
         d.w->cmdParametro->Click();
     },
     {{"Creo il Parametro 'QUOTA'='2'?", kSiNo}}},
    {"Accorpa usi duplicati",
     [](Domande& d) { d.w->cmdAccorpaUsi->Click(); },
     {{"Accorpo gli usi che hanno lo stesso nome?", kSiNo}}},
    {"Scarica tariffe",
     [](Domande& d) { d.Azione("actScaricaTariffe"); },
     {{"Scarico le tariffe aggiornate da Internet?", kSiNo}}},
    {"Aggiorna Nimbra",
     [](Domande& d) { d.Azione("actAggiornaNimbra"); },
     {{"Vuoi aggiornare Nimbra?", kSiNo}}},
    {"Crea interni da persone",
     [](Domande& d) { d.Azione("actCreaInterniDaPersone"); },
     {{"Creo 2 interni, uno per ogni persona senza interno?", kSiNo}}},
};

class Questioni : public Domande, public ::testing::WithParamInterface<Caso> {};

TEST_P(Questioni, OfferSiAndNoOnlyAndADeleteDefaultsToNo) {
    const Caso& c = GetParam();
    Riparto();
    script.Dimentica();
    script.answers = {IDNO};
    c.chiedi(*this);
    std::vector<Chiesta> domande;
    for (std::size_t i = 0; i < script.messages.size(); ++i)
        if ((script.flags[i] & MB_TYPEMASK) != MB_OK)
            domande.emplace_back(script.messages[i], script.flags[i]);
    EXPECT_EQ(domande, c.domande);
}

INSTANTIATE_TEST_SUITE_P(Comandi, Questioni, ::testing::ValuesIn(kCasi));

// Return on the delete question of a reading date, as it was found: the
// date stays.
TEST_F(Domande, ReturnOnADeleteQuestionKeepsTheRow) {
    Riparto();
    w->cornice->MostraScheda(w->tbsLetture);
    Vai("tblLetture", "idLettura", 12);
    script.messages.clear();
    script.answers = {apptest::kPredefinita};
    script.shots = "domanda-cancella";
    Azione("actDelete");
    EXPECT_EQ(script.messages, Rows{"Cancello la data di lettura del 30/06/2025?"});
    EXPECT_EQ(Count("select * from Letture where idLettura=12"), 1);
}

} // namespace
