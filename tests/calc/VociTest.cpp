// The items a calculation takes, over the worked apportionment 7 (columns:
// Base A and B, Eccedenza C and D, Depurazione E, Quota fissa F, Per
// persona G, the formula Quota H): a stored kind the program does not know
// is refused, and so is a formula that reads a column its row has not
// reached yet; a formula never reads what another unit's row left.
#include "calc/Clsriparto.h"
#include "platform/vcl/core/Modal.h"
#include "tests/calc/Support.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Caso {
    const char* perche;
    std::vector<const char*> modifiche; // statements before the calculation
    const char* motivo;                 // the refusal; none when it computes
};

std::ostream& operator<<(std::ostream& out, const Caso& c) {
    return out << c.perche;
}

class Voci : public calctest::ArchivioCalcolo, public ::testing::WithParamInterface<Caso> {};

TEST_P(Voci, AnItemThatCannotBeBilledAsWrittenIsRefusedNamingIt) {
    const Caso& c = GetParam();
    clsRiparto riparto(archivio.get(), 7);
    CalcolaEsempio(riparto, c.modifiche, c.motivo);
}

// A formula item V1 listed before every other item: its own column is A.
std::string PrimaFormula(const char* formula) {
    return std::string("insert into Voci(idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,Formula) "
                       "values(8,3,0,0,5,'V1',1,'") +
           formula + "')";
}

const std::string kPrimaA = PrimaFormula("A+PREZZO");
const std::string kPrimaD = PrimaFormula("d*2");
const std::string kPrimaNelTesto = PrimaFormula("PREZZO+FLEN(\"D\")");

const Caso kCasi[] = {
    {"the worked formula", {}, nullptr},
    {"a formula of the columns before it",
     {"update Voci set Formula='A+G*2' where idVoce=6"},
     nullptr},
    {"a formula of its own column",
     {"update Voci set Formula='QUOTA*H' where idVoce=6"},
     "la formula della voce Quota (QUOTA*H) usa la colonna H, calcolata dopo"},
    {"a formula listed before the column it reads",
     {kPrimaA.c_str()},
     "la formula della voce V1 (A+PREZZO) usa la colonna A, calcolata dopo"},
    // Names are read whatever their letter case: d is column D.
    {"a column named in lower case",
     {kPrimaD.c_str()},
     "la formula della voce V1 (d*2) usa la colonna D, calcolata dopo"},
    // A text is no name. Before, a formula that could not be worked out
    // billed 0,00 under "Riparto calcolato" and its cost went into the
    // residual: one no unit can work out is refused, naming what it lacks.
    {"a column's letter in a text", {kPrimaNelTesto.c_str()}, nullptr},
    {"a column past the tariff's",
     {"update Voci set Formula='QUOTA*PREZZO+0*ZZ' where idVoce=6"},
     "la formula della voce Quota (QUOTA*PREZZO+0*ZZ) usa ZZ, che non \xE8 una colonna della "
     "tariffa (vanno dalla A alla H), un valore della riga n\xE9 un parametro di qualche "
     "interno"},
    {"a name that is nothing",
     {"update Voci set Formula='PIPPO*2' where idVoce=6"},
     "la formula della voce Quota (PIPPO*2) usa PIPPO, che non \xE8 una colonna della tariffa "
     "(vanno dalla A alla H), un valore della riga n\xE9 un parametro di qualche interno"},
    // As a tester found: a parameter of two letters was called a column.
    {"a parameter of two letters no unit has",
     {"update Voci set Formula='MQ*2' where idVoce=6"},
     "la formula della voce Quota (MQ*2) usa MQ, che non \xE8 una colonna della tariffa "
     "(vanno dalla A alla H), un valore della riga n\xE9 un parametro di qualche interno"},
    // As a tester found: one that fails for every unit went through, its
    // amount into the residual.
    {"a formula that fails for every unit",
     {"update Voci set Formula='PREZZO/0' where idVoce=6"},
     "la formula della voce Quota (PREZZO/0) non si calcola per nessun interno: un calcolo non "
     "ha risultato, come una divisione per zero"},
    {"a formula that cannot be read",
     {"update Voci set Formula='QUOTA*' where idVoce=6"},
     "la formula della voce Quota (QUOTA*) non si legge: a un operatore o a una funzione "
     "mancano dei valori"},
    {"a function that is not there",
     {"update Voci set Formula='RADICE(QUOTA)' where idVoce=6"},
     "la formula della voce Quota (RADICE(QUOTA)) non si legge: non conosco la funzione "
     "\"RADICE\""},
    // Only the kinds an item page offers bill: the others would bill
    // nothing, or a column of another width.
    {"a kind the program does not know",
     {"update Voci set Tipo=12 where idVoce=3"},
     "la voce Depurazione ha un tipo che il programma non conosce (n. 12)"},
    {"a negative kind",
     {"update Voci set Tipo=-1 where idVoce=4"},
     "la voce Quota fissa ha un tipo che il programma non conosce (n. -1)"},
    {"the residual's kind",
     {"update Voci set Tipo=7 where idVoce=3"},
     "la voce Depurazione ha un tipo che il programma non conosce (n. 7)"},
    {"the VAT's kind",
     {"update Voci set Tipo=8 where idVoce=3"},
     "la voce Depurazione ha un tipo che il programma non conosce (n. 8)"},
    {"the total's kind",
     {"update Voci set Tipo=9 where idVoce=3"},
     "la voce Depurazione ha un tipo che il programma non conosce (n. 9)"},
};

INSTANTIATE_TEST_SUITE_P(Casi, Voci, ::testing::ValuesIn(kCasi));

class Formule : public calctest::ArchivioCalcolo {
protected:
    const TModalHookScope modale{[](TModalRequest& r) { return MessageBoxDefault(r.Flags); }};
};

// As found: a formula that failed for a unit (a parameter it lacks, a
// division by zero) billed it 0,00 under "Riparto calcolato" alone. Those
// units still pay 0 for it, and the summary names the item, the units and
// why; the units it works for pay what it gives.
TEST_F(Formule, AFormulaThatFailsForSomeUnitsBillsThem0AndSaysWhy) {
    const struct {
        const char* perche;
        const char* formula;
        const char* elenco;
        double importi[3]; // units 1, 2, 3
    } cases[] = {
        {"a parameter one unit has", "MQ*2", "Quota (MQ*2) per Scala A, Negozio: manca il parametro MQ",
         {0, 160, 0}},
        {"a division by zero for one unit", "PREZZO/(QUOTA-1)",
         "Quota (PREZZO/(QUOTA-1)) per Scala A: un calcolo non ha risultato, come una divisione "
         "per zero",
         {0, 10, -20}},
    };
    Esempio();
    Riga("Parametri", "idParametro,idInterno,Nome,Valore", "9,2,'MQ',80");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.perche);
        ASSERT_EQ(archivio->SqlExecute(("update Voci set Formula='" + std::string(c.formula) +
                                        "' where idVoce=6")
                                           .c_str()),
                  1);
        clsRiparto riparto(archivio.get(), 7);
        ASSERT_TRUE(riparto.Calcola()) << riparto.Motivo().ToStd();
        EXPECT_EQ(riparto.ElencoFormuleFallite().ToStd(), c.elenco);
        for (int i = 0; i < riparto.Calcoli.Count(); ++i) {
            const clsCalcolo& r = *riparto.Calcoli.Get(i);
            if (r.IsTotale) continue;
            for (int k = 0; k < r.Importi.Count(); ++k)
                if (r.Importi.Get(k)->Voce && r.Importi.Get(k)->Voce->idVoce == 6) {
                    EXPECT_DOUBLE_EQ(r.Importi.Get(k)->Importo, c.importi[r.idInterno - 1])
                        << "unit " << r.idInterno;
                }
        }
    }
}

// A formula that reads a later column by a name it builds reads nothing:
// before, every unit after the first read what the unit before it was
// charged for that column.
TEST_F(Formule, ALaterColumnReadByItsNameIsNeverAnotherUnits) {
    Esempio();
    ASSERT_EQ(archivio->SqlExecute(PrimaFormula("PREZZO+FVARN(\"C\")").c_str()), 1);
    clsRiparto riparto(archivio.get(), 7);
    ASSERT_TRUE(riparto.Calcola()) << riparto.Motivo().ToStd();
    ASSERT_EQ(riparto.Calcoli.Count(), 4);
    for (int i = 0; i < 3; ++i) {
        const clsCalcolo& r = *riparto.Calcoli.Get(i);
        EXPECT_EQ(r.GetImporto(0).Importo, 1) << "unit " << r.idInterno;
        EXPECT_GT(r.GetImporto(1).Importo, 0) << "unit " << r.idInterno << ": Base";
    }
}

} // namespace
