// The residual over three units, by each of its rules: the cent left over
// the shares' floors goes to the largest exact remainder, and between
// remainders that are equal, to the unit first by Ordine; a rule that has
// nothing to share by says so, and one that lacks its reading is refused.
#include "calc/Clsriparto.h"
#include "platform/vcl/core/Modal.h"
#include "tests/calc/Support.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Interno {
    int ordine;
    int persone;
    const char* finale;  // its final reading; the initial is 100 times its number
    const char* residuo; // its value in the residual reading
};

// Units 1, 2 and 3 of condominium 1, read on 1/1/2023 and 1/7/2023 over
// the period 1/1/2023 to 30/6/2023 (181 days: billed as read); a tariff of
// one item of 1.010,21 a person, or of none.
class Residuo : public calctest::ArchivioCalcolo {
protected:
    // idLetturaResiduo 0: no residual reading is chosen.
    void Riparto(int tipoResiduo, const char* totale, bool perPersona,
                 const std::vector<Interno>& interni, int idLetturaResiduo = 12) {
        Riga("Condomini", "idCondominio,Nome", "1,'Tigli'");
        Riga("Letture", "idLettura,idCondominio,Data,UM", "10,1,'01/01/2023','mc'");
        Riga("Letture", "idLettura,idCondominio,Data,UM", "11,1,'01/07/2023','mc'");
        Riga("Letture", "idLettura,idCondominio,Data,UM", "12,1,'01/07/2023','millesimi'");
        const char* dettaglio = "idDettaglio,idLettura,idInterno,Lettura,NumPersone";
        for (std::size_t i = 0; i < interni.size(); ++i) {
            const Interno& u = interni[i];
            const std::string id = std::to_string(i + 1);
            const std::string persone = std::to_string(u.persone);
            const std::string iniziale = std::to_string(100 * (i + 1));
            Riga("Interni", "idInterno,idCondominio,Ordine,Interno",
                 id + ",1," + std::to_string(u.ordine) + ",'u" + id + "'");
            Riga("Dettagli", dettaglio, "1" + id + ",10," + id + "," + iniziale + "," + persone);
            Riga("Dettagli", dettaglio, "2" + id + ",11," + id + "," + u.finale + "," + persone);
            Riga("Dettagli", dettaglio, "3" + id + ",12," + id + "," + u.residuo + ",0");
        }
        Riga("Tariffe", "idTariffa,Ordine,Nome", "1,1,'Tariffa'");
        if (perPersona)
            Riga("Voci", "idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo",
                 "1,1,1,0,6,'Per persona',1010.21");
        Riga("Riparti",
             "idRiparto,idCondominio,idTariffa,idLetturaIniziale,idLetturaFinale,"
             "idLetturaResiduo,Data,DataInizio,DataFine,Totale,Qta,TipoResiduo",
             "1,1,1,10,11," + std::to_string(idLetturaResiduo) +
                 ",'15/07/2023','01/01/2023','30/06/2023'," + totale + ",0," +
                 std::to_string(tipoResiduo));
    }

    // Each unit's total in cents, by its number.
    static std::vector<std::int64_t> Totali(const clsRiparto& riparto, std::size_t interni) {
        std::vector<std::int64_t> totali(interni, -1);
        for (int i = 0; i < riparto.Calcoli.Count(); ++i) {
            const clsCalcolo& r = *riparto.Calcoli.Get(i);
            if (!r.IsTotale)
                totali.at(static_cast<std::size_t>(r.idInterno) - 1) = Centesimi(r.Totale);
        }
        return totali;
    }

    const TModalHookScope modale{[](TModalRequest& r) { return MessageBoxDefault(r.Flags); }};
};

struct Pareggio {
    const char* perche;
    int tipoResiduo;
    const char* totale;
    bool perPersona;
    std::vector<Interno> interni;
    std::vector<std::int64_t> attesi; // the units' totals, in cents
};

std::ostream& operator<<(std::ostream& out, const Pareggio& c) {
    return out << c.perche;
}

class Pareggi : public Residuo, public ::testing::WithParamInterface<Pareggio> {};

// Shares that tie exactly at half a cent: the floors leave one cent, which
// the unit first by Ordine takes, whatever its number. Worked in binary
// fractions, the shares' rounding noise gave it to either.
TEST_P(Pareggi, TheCentOfATieGoesToTheUnitFirstByOrdine) {
    const Pareggio& c = GetParam();
    Riparto(c.tipoResiduo, c.totale, c.perPersona, c.interni);
    clsRiparto riparto(archivio.get(), 1);
    ASSERT_TRUE(riparto.Calcola()) << riparto.Motivo().ToStd();
    EXPECT_EQ(Totali(riparto, c.interni.size()), c.attesi);
}

const Pareggio kPareggi[] = {
    // Amounts 5.051,05, 1.010,21 and 6.061,26 over a bill of 6.061,26:
    // shares -2.525,525, -505,105 and -3.030,63.
    {"by the units' totals",
     1,
     "6061.26",
     true,
     {{1, 5, "110", "0"}, {2, 1, "210", "0"}, {3, 6, "310", "0"}},
     {252553, 50510, 303063}},
    {"by the units' totals, the second unit first",
     1,
     "6061.26",
     true,
     {{2, 5, "110", "0"}, {1, 1, "210", "0"}, {3, 6, "310", "0"}},
     {252552, 50511, 303063}},
    // 6,30 by consumptions 5,25, 1,05 and 6,30: 2,625, 0,525 and 3,15.
    {"by billed consumption",
     0,
     "6.30",
     false,
     {{1, 1, "105.25", "0"}, {2, 1, "201.05", "0"}, {3, 1, "306.30", "0"}},
     {263, 52, 315}},
    {"by billed consumption, the second unit first",
     0,
     "6.30",
     false,
     {{2, 1, "105.25", "0"}, {1, 1, "201.05", "0"}, {3, 1, "306.30", "0"}},
     {262, 53, 315}},
    // 6,42 by thousandths 5,35, 1,07 and 6,42: 2,675, 0,535 and 3,21.
    {"by the residual reading",
     2,
     "6.42",
     false,
     {{1, 1, "110", "5.35"}, {2, 1, "210", "1.07"}, {3, 1, "310", "6.42"}},
     {268, 53, 321}},
    {"by the residual reading, the second unit first",
     2,
     "6.42",
     false,
     {{2, 1, "110", "5.35"}, {1, 1, "210", "1.07"}, {3, 1, "310", "6.42"}},
     {267, 54, 321}},
    // Units of one Ordine go by their number.
    {"by the residual reading, two units of one Ordine",
     2,
     "6.42",
     false,
     {{1, 1, "110", "5.35"}, {1, 1, "210", "1.07"}, {3, 1, "310", "6.42"}},
     {268, 53, 321}},
    // A rule the program does not know shares in equal parts: 1,00 in three.
    {"in equal parts",
     5,
     "1.00",
     false,
     {{1, 1, "110", "0"}, {2, 1, "210", "0"}, {3, 1, "310", "0"}},
     {34, 33, 33}},
    {"in equal parts, the second unit first",
     5,
     "1.00",
     false,
     {{2, 1, "110", "0"}, {1, 1, "210", "0"}, {3, 1, "310", "0"}},
     {33, 34, 33}},
};

INSTANTIATE_TEST_SUITE_P(Casi, Pareggi, ::testing::ValuesIn(kPareggi));

struct Regola {
    const char* perche;
    int tipoResiduo;
    int idLetturaResiduo;
    const char* totale;
    bool perPersona;
    std::vector<Interno> interni;
    const char* motivo;      // the refusal, or nullptr when it computes
    const char* partiUguali; // why the residual went in equal parts
    std::vector<std::int64_t> attesi;
};

std::ostream& operator<<(std::ostream& out, const Regola& c) {
    return out << c.perche;
}

class Regole : public Residuo, public ::testing::WithParamInterface<Regola> {};

// A residual rule with nothing to share by gives equal parts and says why;
// one without the reading it shares by is refused, naming the field, when
// there is a residual to share.
TEST_P(Regole, ARuleThatCannotApplyIsRefusedOrSaid) {
    const Regola& c = GetParam();
    Riparto(c.tipoResiduo, c.totale, c.perPersona, c.interni, c.idLetturaResiduo);
    clsRiparto riparto(archivio.get(), 1);
    const bool calcolato = riparto.Calcola();
    if (c.motivo) {
        EXPECT_FALSE(calcolato);
        EXPECT_EQ(riparto.Motivo().ToStd(), c.motivo);
        EXPECT_EQ(Conta("select * from TotaliRate"), 0);
        return;
    }
    ASSERT_TRUE(calcolato) << riparto.Motivo().ToStd();
    EXPECT_EQ(riparto.ResiduoInPartiUguali().ToStd(), c.partiUguali);
    EXPECT_EQ(Totali(riparto, c.interni.size()), c.attesi);
}

// Consumptions 10, 20 and 30, thousandths 1, 2 and 3.
const std::vector<Interno> kTre = {{1, 1, "110", "1"}, {2, 2, "220", "2"}, {3, 3, "330", "3"}};
const std::vector<Interno> kFermi = {{1, 1, "100", "1"}, {2, 2, "200", "2"}, {3, 3, "300", "3"}};
const std::vector<Interno> kSenzaMillesimi = {
    {1, 1, "110", "0"}, {2, 2, "220", "0"}, {3, 3, "330", "0"}};

const char* const kSenzaLettura =
    "il residuo si ripartisce \"In base a Millesimi o altra Lettura\" e manca la \"Lettura/Mill. "
    "residuo\": sceglila nel riparto o cambia il modo di ripartire il residuo";

const Regola kRegole[] = {
    {"by consumption", 0, 12, "6.00", false, kTre, nullptr, "", {100, 200, 300}},
    {"by consumption, nobody consumed",
     0,
     12,
     "6.00",
     false,
     kFermi,
     nullptr,
     "nessun interno ha un consumo fatturato",
     {200, 200, 200}},
    // 6.061,26 of amounts by 1, 2 and 3 persons, and 6,00 over them.
    {"by the units' totals", 1, 12, "6067.26", true, kTre, nullptr, "", {101121, 202242, 303363}},
    {"by the units' totals, no amounts",
     1,
     12,
     "6.00",
     false,
     kTre,
     nullptr,
     "i totali degli interni sommano a zero",
     {200, 200, 200}},
    {"by the residual reading", 2, 12, "6.00", false, kTre, nullptr, "", {100, 200, 300}},
    {"by the residual reading, its values all 0",
     2,
     12,
     "6.00",
     false,
     kSenzaMillesimi,
     nullptr,
     "i valori della lettura del residuo sommano a zero per gli interni del riparto",
     {200, 200, 200}},
    {"by the residual reading, none chosen", 2, 0, "6.00", false, kTre, kSenzaLettura, nullptr, {}},
    // 1.010,21 a person bills the whole 6.061,26: nothing to share.
    {"by the residual reading, none chosen, no residual",
     2,
     0,
     "6061.26",
     true,
     kTre,
     nullptr,
     "",
     {101021, 202042, 303063}},
    {"a rule the program does not know",
     5,
     12,
     "6.00",
     false,
     kTre,
     nullptr,
     "il modo di ripartire il residuo n. 5 non \xE8 previsto",
     {200, 200, 200}},
};

INSTANTIATE_TEST_SUITE_P(Casi, Regole, ::testing::ValuesIn(kRegole));

} // namespace
