#include "archive/Clsarchivio.h"
#include "calc/Calcrecords.h"
#include "calc/Clsriparto.h"
#include "calc/Risposte.h"
#include "platform/vcl/core/Modal.h"
#include "table/Clsrowset.h"
#include "tests/calc/Support.h"
#include "tests/support/KindFormScope.h"
#include "tests/support/Raisingcell.h"
#include "tests/support/Sessionmarks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using quilbase::clsDateTime;
using quilbase::clsString;

namespace {

class CalcArchive : public calctest::ArchivioCalcolo {
protected:
    // Message boxes answered and remembered.
    std::vector<std::string> messaggi;
    TModalHookScope modale{[this](TModalRequest& r) {
        messaggi.push_back(r.Text.c_str());
        return IDOK;
    }};

    struct Rata {
        int idInterno, idPersona, ordine;
        double importo;
        std::string data;
    };
    std::vector<Rata> RateScritte(int idRiparto) {
        std::vector<Rata> rate;
        const int h = archivio->SqlQuery(("select * from TotaliRate where idRiparto=" +
                                          std::to_string(idRiparto) + " order by idInterno,Ordine")
                                             .c_str(),
                                         clsString());
        while (!archivio->SqlEof(h)) {
            rate.push_back(
                {archivio->SqlGetIntFieldByName(h, "idInterno", kPlainField),
                 archivio->SqlGetIntFieldByName(h, "idPersona", kPlainField),
                 archivio->SqlGetIntFieldByName(h, "Ordine", kPlainField),
                 archivio->SqlGetDoubleFieldByName(h, "Importo", kPlainField),
                 archivio->SqlGetDateFieldByName(h, "Data", kPlainField).DateText().ToStd()});
            archivio->SqlNext(h);
        }
        archivio->SqlClose(h);
        return rate;
    }

    // Rows into the fixture's archive.
    testsupport::RowInserter Inserisci() {
        return [this](const char* table, const char* fields, const std::string& values) {
            Riga(table, fields, values);
        };
    }

    // Apportionment 9 of the worked example's readings under tariff 5,
    // whose items the test adds.
    void RipartoDiFormule() {
        Riga("Riparti",
             "idRiparto,idCondominio,idTariffa,idLetturaIniziale,idLetturaFinale,"
             "Data,DataInizio,DataFine,Totale,Qta,TipoResiduo",
             "9,1,5,10,11,'15/04/2023','01/01/2023','31/03/2023',1000,0,1");
        Riga("Tariffe", "idTariffa,Ordine,Nome,Data", "5,3,'Formule','01/01/2023'");
    }

    // The calculation's row of a unit, or null.
    static const clsCalcolo* RigaDi(const clsRiparto& riparto, int idInterno) {
        for (int i = 0; i < riparto.Calcoli.Count(); ++i)
            if (riparto.Calcoli.Get(i)->idInterno == idInterno) return riparto.Calcoli.Get(i);
        return nullptr;
    }

    // The worked apportionment again, over archive tables emptied first.
    void EsempioDaCapo() {
        for (const char* tabella :
             {"Riparti", "Condomini", "Persone", "Usi", "Interni", "Letture", "Dettagli",
              "Parametri", "Rate", "Tariffe", "Voci", "TotaliRate"})
            ASSERT_EQ(archivio->SqlExecute((std::string("delete from ") + tabella).c_str()), 1);
        Esempio();
    }

    // Money on paper adds up, counted in whole cents: every cell is cents; a
    // row's Totale and its total cell are the sum of its other cells; the
    // totals row's cells are the columns' sums; the units' totals are the
    // bill; and each unit's instalments in TotaliRate are its total, none of
    // them below 0 when the total is not.
    void AddUpToTheCent(const clsRiparto& riparto) {
        const int righe = riparto.Calcoli.Count() - 1;
        ASSERT_GE(righe, 1);
        const clsCalcolo& totali = *riparto.Calcoli.Get(righe);
        ASSERT_TRUE(totali.IsTotale);
        const int celle = totali.Importi.Count();
        std::vector<std::int64_t> colonne(static_cast<size_t>(celle), 0);
        std::map<int, std::int64_t> interni;
        std::int64_t bolletta = 0;
        for (int i = 0; i < righe; ++i) {
            const clsCalcolo& r = *riparto.Calcoli.Get(i);
            SCOPED_TRACE("unit " + std::to_string(r.idInterno));
            ASSERT_EQ(r.Importi.Count(), celle);
            std::int64_t somma = 0;
            for (int k = 0; k < celle; ++k) {
                const double importo = r.GetImporto(k).Importo;
                ASSERT_EQ(importo, DaCentesimi(Centesimi(importo))) << "cell " << k;
                colonne[k] += Centesimi(importo);
                if (k < celle - 1) somma += Centesimi(importo);
            }
            EXPECT_EQ(Centesimi(r.Totale), somma);
            EXPECT_EQ(r.GetImporto(celle - 1).Importo, r.Totale);
            interni[r.idInterno] = somma;
            bolletta += somma;
        }
        for (int k = 0; k < celle; ++k)
            EXPECT_EQ(Centesimi(totali.GetImporto(k).Importo), colonne[k]) << "column " << k;
        EXPECT_EQ(bolletta, Centesimi(riparto.Totale));
        std::map<int, std::int64_t> rate;
        for (const Rata& r : RateScritte(riparto.idRiparto)) {
            ASSERT_EQ(r.importo, DaCentesimi(Centesimi(r.importo))) << r.idInterno;
            if (interni[r.idInterno] >= 0) {
                EXPECT_GE(r.importo, 0) << r.idInterno;
            }
            rate[r.idInterno] += Centesimi(r.importo);
        }
        if (!rate.empty()) {
            EXPECT_EQ(rate, interni);
        }
    }
};

TEST_F(CalcArchive, HeadingsNameTheUseTheBandAndTheColumns) {
    Esempio();
    const struct {
        int idUso, tipo;
        double minimo, massimo;
        bool infinito, riproporziona, perPersona;
        const char* attesa;
    } cases[] = {
        {1, tvFascia, 0, 50, false, false, false,
         "Domestico\xA7"
         "Base\xA7"
         "fascia 0-50 #um#\xA7\t#um#\t\x80"},
        {0, tvFascia, 100, 0, true, true, true,
         "ogni uso\xA7"
         "Base\xA7"
         "fascia oltre 100 #um#\xA7 all'anno per persona\t#um#\t\x80"},
        // Bounds with decimals as their forms show them, not "0.5-1.25".
        {1, tvFascia, 0.5, 1.25, false, false, false,
         "Domestico\xA7"
         "Base\xA7"
         "fascia 0,5-1,25 #um#\xA7\t#um#\t\x80"},
        {0, tvFisso, 0, 0, false, false, false,
         "ogni uso\xA7"
         "Base\t\x80"},
        // A use that no longer exists: the heading starts with the name.
        {9, tvFisso, 0, 0, false, false, false, "Base\t\x80"},
    };
    for (const auto& c : cases) {
        clsVoce voce;
        voce.Archivio = archivio.get();
        voce.Nome = "Base";
        voce.idUso = c.idUso;
        voce.Tipo = c.tipo;
        voce.Minimo = c.minimo;
        voce.Massimo = c.massimo;
        voce.Infinito = c.infinito;
        voce.Riproporziona = c.riproporziona;
        voce.PerNumPersone = c.perPersona;
        EXPECT_EQ(voce.Intestazione().ToStd(), c.attesa);
    }
}

TEST_F(CalcArchive, DaysCountBothEndsAndTheYearOfTheEnd) {
    Esempio();
    const struct {
        const char *inizio, *fine;
        double giorni, anno;
    } cases[] = {
        {"01/01/2023", "31/12/2023", 365, 365},
        {"01/01/2024", "31/12/2024", 366, 366},
        {"01/03/2023", "28/02/2023", 1, 365},
        {"01/01/2023", "31/03/2023", 90, 365},
    };
    for (const auto& c : cases) {
        clsRiparto riparto(archivio.get(), 7);
        riparto.idCondominio = 1;
        riparto.DataInizio = clsDateTime(clsString(c.inizio));
        riparto.DataFine = clsDateTime(clsString(c.fine));
        ASSERT_TRUE(riparto.CaricaLetture());
        EXPECT_EQ(riparto.Giorni, c.giorni) << c.inizio << " " << c.fine;
        EXPECT_EQ(riparto.GiorniAnno, c.anno) << c.fine;
        EXPECT_EQ(riparto.Letture.Count(), 3);
    }
}

TEST_F(CalcArchive, LoadingKeepsItemsOfTheUnitsUsesAndDetailsInUnitOrder) {
    Esempio();
    Riga("Voci", "idVoce,idTariffa,Ordine,idUso,Tipo,Nome", "7,3,1,5,2,'Di nessuno'");
    clsRiparto riparto(archivio.get(), 7);
    ASSERT_TRUE(riparto.Carica());
    auto variabile = [&](const char* nome) {
        const clsString* valore = riparto.Variabili.GetValue(nome);
        return valore ? valore->ToStd() : std::string("<none>");
    };
    EXPECT_EQ(variabile("cond_Nome"), "Condominio Aurora");
    EXPECT_EQ(variabile("cond_IBAN"), "IT00X");
    EXPECT_EQ(variabile("cond_Fax"), "");
    EXPECT_EQ(riparto.Variabili.Count(), 12);
    EXPECT_EQ(riparto.Usi.Count(), 2);
    ASSERT_TRUE(riparto.Tariffa);
    ASSERT_EQ(riparto.Tariffa->Voci.Count(), 6); // the item of use 5 stays out
    EXPECT_EQ(riparto.Tariffa->Voci.Get(1)->Nome.ToStd(), "Eccedenza");
    const clsLettura* finale = riparto.Letture.GetValue(1);
    ASSERT_EQ(finale->Dettagli.Count(), 3); // the empty detail went first
    EXPECT_EQ(finale->Dettagli.Get(0)->idInterno, 1);
    // A detail without a date carries its reading's.
    EXPECT_EQ(finale->Dettagli.Get(0)->Data.DateText().ToStd(), "02/03/2023");
    // No row: the first field of nothing, 0 (detail 7 was the one).
    EXPECT_EQ(Conta("select idDettaglio from Dettagli where idInterno=0"), 0);
    EXPECT_EQ(Conta("select idDettaglio from Dettagli where idInterno=2 and idLettura=11"), 5);
}

TEST_F(CalcArchive, TheWorkedApportionmentGivesEveryValue) {
    Esempio();
    clsRiparto riparto(archivio.get(), 7);
    ASSERT_TRUE(riparto.Calcola());
    EXPECT_TRUE(messaggi.empty());
    EXPECT_EQ(riparto.Giorni, 90);
    EXPECT_EQ(riparto.GiorniAnno, 365);
    EXPECT_NEAR(riparto.TotaleImporti, 546.04, 1e-9);
    EXPECT_NEAR(riparto.Residuo, 53.96, 1e-9);

    ASSERT_EQ(riparto.Calcoli.Count(), 4);
    // Rows by Ordine: units 2, 3, 1, then the totals row.
    const int ordine[] = {2, 3, 1, -1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(riparto.Calcoli.Get(i)->idInterno, ordine[i]);

    struct Atteso {
        double periodo, fattura;
        std::vector<std::pair<double, double>> celle; // (Quantita, Importo)
        double totale;
    };
    // Cells: six items, VAT 10, 22, 0 (Imponibile in the first), residual, total.
    const Atteso unita[] = {
        {60,
         120,
         {{100, 50},
          {20, 25},
          {0, 24},
          {0, 9},
          {0, 0},
          {0, 10},
          {99, 9.90},
          {19, 4.18},
          {0, 0},
          {250, 13.49},
          {0, 145.57}},
         145.57},
        {120,
         240,
         {{100, 50},
          {140, 175},
          {0, 48},
          {0, 9},
          {0, 0},
          {0, 20},
          {273, 27.30},
          {29, 6.38},
          {0, 0},
          {0, 0},
          {0, 335.68}},
         335.68},
        {30,
         60,
         {{60, 30},
          {0, 0},
          {0, 12},
          {0, 9},
          {0, 15},
          {0, 5},
          {42, 4.20},
          {14, 3.08},
          {15, 0},
          {750, 40.47},
          {0, 118.75}},
         118.75},
    };
    const int posizione[] = {2, 0, 1}; // where units 1, 2, 3 ended up
    for (int u = 0; u < 3; ++u) {
        const clsCalcolo& r = *riparto.Calcoli.Get(posizione[u]);
        SCOPED_TRACE("unit " + std::to_string(u + 1));
        EXPECT_EQ(r.Giorni, 60);
        EXPECT_NEAR(r.ConsumoInPeriodo, unita[u].periodo, 1e-9);
        EXPECT_NEAR(r.ConsumoInFattura, unita[u].fattura, 1e-9);
        ASSERT_EQ(r.Importi.Count(), 11);
        for (int k = 0; k < 11; ++k) {
            const clsImporto c = r.GetImporto(k);
            const double quantita = k >= 6 && k <= 8 ? c.Imponibile : c.Quantita;
            EXPECT_NEAR(quantita, unita[u].celle[k].first, 1e-9) << "cell " << k;
            EXPECT_NEAR(c.Importo, unita[u].celle[k].second, 1e-9) << "cell " << k;
        }
        EXPECT_TRUE(r.GetImporto(1).DueColonne); // a band of another use keeps two columns
        EXPECT_NEAR(r.Totale, unita[u].totale, 1e-9);
    }

    const clsCalcolo& totali = *riparto.Calcoli.Get(3);
    EXPECT_TRUE(totali.IsTotale);
    EXPECT_EQ(totali.Giorni, 90);
    // The units' consumptions and persons are summed by the print that
    // shows them, from the rows, column by column of its table.
    ASSERT_EQ(totali.Importi.Count(), 11);
    EXPECT_NEAR(totali.GetImporto(9).Quantita, 1000, 1e-9);
    EXPECT_NEAR(totali.GetImporto(9).Importo, 53.96, 1e-9);
    EXPECT_NEAR(totali.GetImporto(10).Importo, 600.00, 1e-9);
    EXPECT_NEAR(totali.GetImporto(6).IVA, 30, 1e-9);
    EXPECT_NEAR(totali.GetImporto(7).IVA, 66, 1e-9);
    EXPECT_NEAR(totali.GetImporto(8).IVA, 0, 1e-9);
    EXPECT_TRUE(totali.GetImporto(10).IsTotale);

    // One VAT item per rate, which every row's cell of that rate names.
    ASSERT_EQ(riparto.VociAggiunte.Count(), 5);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(riparto.VociAggiunte.Get(i)->Nome.ToStd(), "Imposta");
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(riparto.Calcoli.Get(r)->GetImporto(6 + i).Voce, riparto.VociAggiunte.Get(i));
    }
    EXPECT_EQ(riparto.VociAggiunte.Get(3)->Nome.ToStd(), "Residuo");
    EXPECT_EQ(riparto.VociAggiunte.Get(4)->Nome.ToStd(), "Totale");

    const auto rate = RateScritte(7);
    // Each unit's total by largest remainder: 10070.4, 10070.4 and 13427.2
    // cents give the first 30 % the cent left; 3562.5 and 3562.5 tie, and
    // the first of them takes it.
    const std::vector<double> importi = {43.67,  43.67, 58.23, 100.71, 100.70,
                                         134.27, 35.63, 35.62, 47.50};
    const char* date[] = {"31/05/2023", "31/08/2023", "30/11/2023"};
    ASSERT_EQ(rate.size(), importi.size());
    for (size_t i = 0; i < rate.size(); ++i) {
        EXPECT_EQ(rate[i].idInterno, static_cast<int>(i / 3) + 1);
        EXPECT_EQ(rate[i].idPersona, 21 + static_cast<int>(i / 3));
        EXPECT_EQ(rate[i].ordine, static_cast<int>(i % 3) + 1);
        EXPECT_NEAR(rate[i].importo, importi[i], 1e-9);
        EXPECT_EQ(rate[i].data, date[i % 3]);
    }

    AddUpToTheCent(riparto);

    // Running it again rewrites the instalments rather than adding to them.
    clsRiparto ancora(archivio.get(), 7);
    ASSERT_TRUE(ancora.Calcola());
    EXPECT_EQ(RateScritte(7).size(), 9u);
}

// The worked two units (tests/support/Workedapportionment.h): the VAT and the
// residual's shares are cents on their rows, so unit 1 pays what its cells
// add up to, 114.12, and the instalments of TotaliRate are those cents.
TEST_F(CalcArchive, TheWorkedTwoUnitsPayWhatTheirCellsAddUpTo) {
    testsupport::WorkedTwoUnits(Inserisci());
    clsRiparto riparto(archivio.get(), 20);
    ASSERT_TRUE(riparto.Calcola());
    EXPECT_TRUE(messaggi.empty());
    EXPECT_NEAR(riparto.TotaleImporti, 163.93, 1e-9);
    EXPECT_NEAR(riparto.Residuo, 6.88, 1e-9);
    ASSERT_EQ(riparto.Calcoli.Count(), 3);
    // Acqua, Quota fissa, VAT 10 % and 22 %, the residual, the total.
    const struct {
        int idInterno;
        std::int64_t importi[6];
        std::int64_t imponibili[2];
    } righe[] = {
        {21, {9394, 500, 939, 110, 469, 11412}, {9394, 500}},
        {22, {4400, 500, 440, 110, 219, 5669}, {4400, 500}},
        {-1, {13794, 1000, 1379, 220, 688, 17081}, {13794, 1000}},
    };
    for (int i = 0; i < 3; ++i) {
        const clsCalcolo& r = *riparto.Calcoli.Get(i);
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(r.idInterno, righe[i].idInterno);
        ASSERT_EQ(r.Importi.Count(), 6);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(Centesimi(r.GetImporto(k).Importo), righe[i].importi[k]) << "cell " << k;
        EXPECT_EQ(Centesimi(r.GetImporto(2).Imponibile), righe[i].imponibili[0]);
        EXPECT_EQ(Centesimi(r.GetImporto(3).Imponibile), righe[i].imponibili[1]);
    }
    EXPECT_EQ(Centesimi(riparto.Calcoli.Get(0)->Totale), 11412);
    const std::int64_t rate[] = {3424, 3423, 4565, 1701, 1701, 2267};
    const auto scritte = RateScritte(20);
    ASSERT_EQ(scritte.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(Centesimi(scritte[i].importo), rate[i]) << i;
    AddUpToTheCent(riparto);
}

// Formula items read, on every row, the cells before them by column (a band
// has two), their sum, the row's reading, persons and days, the item's price
// and the unit's parameters, as the texts the calculation writes: each unit
// sees its own values, set again row after row and formula after formula.
TEST_F(CalcArchive, FormulasReadEachRowsOwnCellsAndValues) {
    Esempio();
    RipartoDiFormule();
    const char* voce = "idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,Minimo,Massimo,Formula,IVA";
    Riga("Voci", voce, "21,5,1,0,0,'Fascia',0.5,0,1000,'',0");
    Riga("Voci", voce, "22,5,2,0,2,'Fisso',3.25,0,0,'',0");
    Riga("Voci", voce, "23,5,3,0,5,'Totale',0,0,0,'TOTALE',0");
    Riga("Voci", voce, "24,5,4,0,5,'Lettura',0,0,0,'C*100+LETTURA',0");
    Riga("Voci", voce, "25,5,5,0,5,'Persone',0,0,0,'NUMPERSONE*1000+GIORNI',0");
    Riga("Voci", voce, "26,5,6,0,5,'Quota',0,0,0,'D+QUOTA',0");
    Riga("Voci", voce, "27,5,7,0,5,'Testi',7.5,0,0,'PREZZO+FLEN(C)*10+FLEN(D)',0");
    clsRiparto riparto(archivio.get(), 9);
    ASSERT_TRUE(riparto.Calcola());
    // Band quantity (A), then the amounts B to H in cents.
    const struct {
        int idInterno;
        double quantita;
        std::int64_t importi[7];
    } unita[] = {
        {1, 60, {3000, 325, 3325, 36500, 206000, 3425, 5250}},
        {2, 120, {6000, 325, 6325, 40500, 406000, 6525, 5250}},
        {3, 30, {1500, 325, 1825, 34500, 306000, 1875, 5250}},
    };
    for (const auto& u : unita) {
        SCOPED_TRACE("unit " + std::to_string(u.idInterno));
        const clsCalcolo* r = RigaDi(riparto, u.idInterno);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->GetImporto(0).Quantita, u.quantita);
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ(Centesimi(r->GetImporto(k).Importo), u.importi[k]) << "cell " << k;
    }
}

// A formula may clear every variable (FSETVARS with keep 0): each formula
// after it, on this row and the next, still reads the row's own cells, their
// sum and its reading.
TEST_F(CalcArchive, FormulasReadTheirRowAfterAFormulaClearedTheVariables) {
    const struct {
        const char* perche;
        const char* svuota;
    } cases[] = {
        {"no formula clears", "0"},
        {"a formula clears", "FSETVARS(1,2,0)*0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.perche);
        EsempioDaCapo();
        RipartoDiFormule();
        const char* voce =
            "idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,Minimo,Massimo,Formula,IVA";
        Riga("Voci", voce, "21,5,1,0,2,'Fisso',3.25,0,0,'',0");
        Riga("Voci", voce, "22,5,2,0,5,'Svuota',0,0,0,'" + std::string(c.svuota) + "',0");
        Riga("Voci", voce, "23,5,3,0,5,'Legge',0,0,0,'A*2+TOTALE+LETTURA',0");
        clsRiparto riparto(archivio.get(), 9);
        ASSERT_TRUE(riparto.Calcola());
        // A twice, the cells' sum (A alone), then the unit's reading.
        const struct {
            int idInterno;
            std::int64_t legge;
        } unita[] = {{1, 650 + 325 + 4000}, {2, 650 + 325 + 8000}, {3, 650 + 325 + 2000}};
        for (const auto& u : unita) {
            SCOPED_TRACE("unit " + std::to_string(u.idInterno));
            const clsCalcolo* r = RigaDi(riparto, u.idInterno);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(Centesimi(r->GetImporto(0).Importo), 325);
            EXPECT_EQ(Centesimi(r->GetImporto(2).Importo), u.legge);
        }
    }
}

// Two thousand units whose amounts, VAT and residual shares all round: the
// units' totals add up to the bill, each row's cells to its total, each
// unit's instalments to its total.
TEST_F(CalcArchive, TwoThousandUnitsPayTheBillToTheCent) {
    testsupport::ManyUnits(Inserisci(), 2000);
    clsRiparto riparto(archivio.get(), 30);
    ASSERT_TRUE(riparto.Calcola());
    ASSERT_EQ(riparto.Calcoli.Count(), 2001);
    EXPECT_GT(std::fabs(riparto.Residuo), 1000) << "a residual to share";
    EXPECT_EQ(RateScritte(30).size(), 6000u);
    AddUpToTheCent(riparto);
}

// Twelve units stored in the reverse order of their ids, more than a scan
// of five would look through: each row still finds its own unit by id (its
// order, its payer, its name in a refusal), and the units stay in ascending
// idInterno, marked sorted so a lookup by id halves.
TEST_F(CalcArchive, UnitsStoredInAnyOrderAreFoundByTheirId) {
    const struct {
        const char* perche;
        const char* modifica;
        const char* motivo; // none when it computes
    } cases[] = {
        {"as they are", nullptr, nullptr},
        {"a reading below the one before",
         "update Dettagli set Lettura=900 where idDettaglio=20007",
         "la lettura dell'interno 7 \xE8 minore della precedente"},
        {"a payer that is gone", "delete from Persone where idPersona=1009",
         "l'interno 9 si riferisce a una persona che non esiste pi\xF9 (n. 1009)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.perche);
        EXPECT_EQ(archivio->SqlExecute("delete from Interni"), 1);
        for (const char* table : {"Condomini", "Persone", "Letture", "Tariffe", "Voci", "Dettagli",
                                  "Riparti", "Rate", "TotaliRate"}) {
            EXPECT_EQ(archivio->SqlExecute(("delete from " + std::string(table)).c_str()), 1);
        }
        std::vector<std::string> interni;
        const testsupport::RowInserter riga = Inserisci();
        testsupport::ManyUnits(
            [&](const char* table, const char* fields, const std::string& values) {
                if (std::string(table) == "Interni")
                    interni.push_back(values);
                else
                    riga(table, fields, values);
            },
            12);
        for (auto it = interni.rbegin(); it != interni.rend(); ++it)
            riga("Interni", "idInterno,idCondominio,Ordine,Interno,idPersona,idUso", *it);
        if (c.modifica) {
            ASSERT_EQ(archivio->SqlExecute(c.modifica), 1);
        }
        clsRiparto riparto(archivio.get(), 30);
        const bool calcolato = riparto.Calcola();
        ASSERT_EQ(riparto.Interni.Count(), 12);
        EXPECT_TRUE(riparto.Interni.IsSorted());
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(*riparto.Interni.GetKey(i), 1001 + i);
        if (c.motivo) {
            EXPECT_FALSE(calcolato);
            EXPECT_EQ(riparto.Motivo().ToStd(), c.motivo);
            continue;
        }
        ASSERT_TRUE(calcolato) << riparto.Motivo().ToStd();
        ASSERT_EQ(riparto.Calcoli.Count(), 13);
        // Unit 1000 + u has Ordine 12 - u: by Ordine, the last unit comes first.
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(riparto.Calcoli.Get(i)->idInterno, 1012 - i);
            EXPECT_EQ(riparto.Calcoli.Get(i)->Ordine, i);
            EXPECT_EQ(riparto.Calcoli.Get(i)->idUso, 2);
        }
        const auto rate = RateScritte(30);
        EXPECT_EQ(rate.size(), 36u);
        for (const Rata& r : rate)
            EXPECT_EQ(r.idPersona, r.idInterno);
        AddUpToTheCent(riparto);
    }
}

TEST_F(CalcArchive, NoUnitsOrNoApportionmentComputesNothing) {
    Esempio();
    Riga("Riparti", "idRiparto,idCondominio,idTariffa,idLetturaIniziale,Totale", "8,5,3,10,100");
    Riga("TotaliRate", "idTotaleRata,idRiparto,idInterno,Importo", "1,8,1,12");
    for (const int id : {8, 99, 0}) {
        clsRiparto riparto(archivio.get(), id);
        EXPECT_FALSE(riparto.Calcola()) << id;
        EXPECT_EQ(riparto.Calcoli.Count(), 0);
    }
    EXPECT_EQ(RateScritte(8).size(), 1u);
}

TEST_F(CalcArchive, NoFinalReadingLeavesOnlyTheResidualItem) {
    Esempio();
    Riga("Riparti",
         "idRiparto,idCondominio,idTariffa,idLetturaIniziale,DataInizio,DataFine,Totale,"
         "TipoResiduo",
         "8,1,3,10,'01/01/2023','31/03/2023',100,0");
    Riga("Rate", "idRata,idRiparto,Data,Percentuale", "9,8,'31/05/2023',100");
    clsRiparto riparto(archivio.get(), 8);
    ASSERT_TRUE(riparto.Calcola()) << riparto.Motivo().ToStd();
    EXPECT_EQ(riparto.Calcoli.Count(), 0);
    ASSERT_EQ(riparto.VociAggiunte.Count(), 1);
    EXPECT_EQ(riparto.VociAggiunte.Get(0)->Nome.ToStd(), "Residuo");
    EXPECT_EQ(riparto.Residuo, 100);
    EXPECT_TRUE(RateScritte(8).empty());
    EXPECT_TRUE(messaggi.empty());
}

// Each unit's two values are paired by the unit. Before, the rows were
// paired by position and the walk stopped at the first gap: a unit missing
// from the final reading left out every unit after it ("0 interni" when it
// was the first), and one missing at the end went unnamed.
TEST_F(CalcArchive, AUnitMissingFromAReadingIsLeftOutAloneAndNamed) {
    const struct {
        const char* perche;
        std::vector<int> cancellati; // details deleted
        std::vector<int> pagano;     // units billed
        std::vector<std::string> esclusi;
        bool avviso;
    } cases[] = {
        {"the first unit's final value gone",
         {4},
         {2, 3},
         {"Scala A non ha la lettura finale"},
         true},
        {"the last unit's final value gone",
         {6},
         {1, 2},
         {"Negozio non ha la lettura finale"},
         true},
        {"an initial value gone", {2}, {1, 3}, {"Scala B non ha la lettura iniziale"}, true},
        // Named in the units' order (Ordine): Scala B, Negozio, Scala A.
        {"two units, one of each",
         {4, 3},
         {2},
         {"Negozio non ha la lettura iniziale", "Scala A non ha la lettura finale"},
         true},
        // A unit in neither reading: named by the summary, no box of its own.
        {"both values of a unit gone",
         {2, 5},
         {1, 3},
         {"Scala B non ha n\xE9 la lettura iniziale n\xE9 quella finale"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.perche);
        EsempioDaCapo();
        for (const int d : c.cancellati)
            ASSERT_EQ(archivio->SqlExecute(
                          ("delete from Dettagli where idDettaglio=" + std::to_string(d)).c_str()),
                      1);
        messaggi.clear();
        clsRiparto riparto(archivio.get(), 7);
        ASSERT_TRUE(riparto.Calcola()) << riparto.Motivo().ToStd();
        std::vector<int> pagano;
        for (int i = 0; i < riparto.Calcoli.Count() - 1; ++i)
            pagano.push_back(riparto.Calcoli.Get(i)->idInterno);
        std::sort(pagano.begin(), pagano.end());
        EXPECT_EQ(pagano, c.pagano);
        std::vector<std::string> esclusi;
        for (const clsString& e : riparto.Esclusi)
            esclusi.push_back(e.ToStd());
        EXPECT_EQ(esclusi, c.esclusi);
        std::string elenco;
        for (const std::string& e : c.esclusi)
            elenco += (elenco.empty() ? "" : "\n") + e;
        EXPECT_EQ(riparto.ElencoEsclusi().ToStd(), elenco);
        if (c.avviso) {
            EXPECT_EQ(messaggi, std::vector<std::string>{
                                    "Mancano le letture di qualche interno: chi non le ha tutte "
                                    "e due resta fuori dal riparto.\n\n" +
                                    elenco + "."});
        } else {
            EXPECT_TRUE(messaggi.empty());
        }
        std::set<int> rate;
        for (const auto& r : RateScritte(7))
            rate.insert(r.idInterno);
        EXPECT_EQ(rate, std::set<int>(c.pagano.begin(), c.pagano.end()));
        AddUpToTheCent(riparto);
    }
}

TEST_F(CalcArchive, TwoValuesOfOneUnitInAReadingAreRefusedNamingIt) {
    Esempio();
    Riga("Dettagli", "idDettaglio,idLettura,Ordine,idInterno,Lettura,NumPersone",
         "40,11,5,2,590,4");
    Riga("TotaliRate", "idTotaleRata,idRiparto,idInterno,Importo", "1,7,1,12");
    clsRiparto riparto(archivio.get(), 7);
    EXPECT_FALSE(riparto.Calcola());
    EXPECT_EQ(riparto.Motivo().ToStd(),
              "la lettura finale del riparto ha due valori dell'interno Scala B: cancella quello "
              "in pi\xF9");
    EXPECT_EQ(riparto.Calcoli.Count(), 0);
    EXPECT_EQ(RateScritte(7).size(), 1u) << "the instalments of before stay";
}

// The consumption is spread over the days between the readings: before, a
// reading without its date counted from day 0 of the calendar, and its
// units were billed over centuries of days. The residual reading is taken
// by its values only.
TEST_F(CalcArchive, AnInitialOrFinalReadingWithoutItsDateIsRefusedNamingIt) {
    const struct {
        int lettura;
        const char* motivo; // "" computes
    } cases[] = {
        {10, "la lettura iniziale del riparto (n. 10) non ha la \"Data di riferimento\": "
             "scrivila nella scheda Letture"},
        {11, "la lettura finale del riparto (n. 11) non ha la \"Data di riferimento\": scrivila "
             "nella scheda Letture"},
        {12, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lettura);
        EsempioDaCapo();
        ASSERT_EQ(archivio->SqlExecute(
                      ("update Letture set Data='' where idLettura=" + std::to_string(c.lettura))
                          .c_str()),
                  1);
        clsRiparto riparto(archivio.get(), 7);
        EXPECT_EQ(riparto.Calcola(), !*c.motivo);
        EXPECT_EQ(riparto.Motivo().ToStd(), c.motivo);
        if (*c.motivo) {
            EXPECT_EQ(riparto.Calcoli.Count(), 0);
            EXPECT_TRUE(RateScritte(7).empty());
        }
    }
}

// Items of a use no billed unit has reach nobody, the model's "Ogni uso"
// among them: named by use, in the tariff's order. Items of use 0 reach
// every unit.
TEST_F(CalcArchive, ItemsThatReachNoUnitAreNamedByUse) {
    Esempio();
    Riga("Usi", "idUso,Nome", "3,'Ogni uso'");
    const char* voce = "idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,IVA";
    Riga("Voci", voce, "7,3,7,3,2,'V1',10,0");
    Riga("Voci", voce, "8,3,8,3,2,'V2',20,0");
    {
        clsRiparto riparto(archivio.get(), 7);
        ASSERT_TRUE(riparto.Calcola()) << riparto.Motivo().ToStd();
        EXPECT_EQ(riparto.ContaVociSenzaInterni(), 2);
        EXPECT_EQ(riparto.ElencoVociSenzaInterni().ToStd(), "V1, V2 (uso Ogni uso)");
    }
    // The shop (the only unit of use 2) left out: its item reaches nobody too.
    ASSERT_EQ(archivio->SqlExecute("delete from Dettagli where idDettaglio=6"), 1);
    {
        clsRiparto riparto(archivio.get(), 7);
        ASSERT_TRUE(riparto.Calcola()) << riparto.Motivo().ToStd();
        EXPECT_EQ(riparto.ContaVociSenzaInterni(), 3);
        EXPECT_EQ(riparto.ElencoVociSenzaInterni().ToStd(),
                  "Per persona (uso Commerciale); V1, V2 (uso Ogni uso)");
    }
    // Without a unit billed there is nobody to name them against.
    ASSERT_EQ(archivio->SqlExecute("update Riparti set idLetturaFinale=0 where idRiparto=7"), 1);
    clsRiparto riparto(archivio.get(), 7);
    ASSERT_TRUE(riparto.Calcola());
    EXPECT_EQ(riparto.ContaVociSenzaInterni(), 0);
}

TEST_F(CalcArchive, WithoutInstalmentsNothingIsWritten) {
    Esempio();
    ASSERT_EQ(archivio->SqlExecute("delete from Rate where idRiparto=7"), 1);
    clsRiparto riparto(archivio.get(), 7);
    ASSERT_TRUE(riparto.Calcola());
    EXPECT_EQ(riparto.Calcoli.Count(), 4);
    EXPECT_TRUE(RateScritte(7).empty());
}

TEST_F(CalcArchive, NothingConsumedBillsNothingAndNeverNaN) {
    Esempio();
    ASSERT_EQ(archivio->SqlExecute("update Dettagli set Lettura=1000 where idDettaglio=4"), 1);
    ASSERT_EQ(archivio->SqlExecute("update Dettagli set Lettura=500 where idDettaglio=5"), 1);
    ASSERT_EQ(archivio->SqlExecute("update Dettagli set Lettura=300 where idDettaglio=6"), 1);
    clsRiparto riparto(archivio.get(), 7);
    ASSERT_TRUE(riparto.Calcola());
    EXPECT_EQ(riparto.TotaleConsumoInPeriodo, 0);
    for (int i = 0; i < riparto.Calcoli.Count(); ++i) {
        const clsCalcolo& r = *riparto.Calcoli.Get(i);
        EXPECT_EQ(r.ConsumoInFattura, 0);
        EXPECT_FALSE(std::isnan(r.Totale));
        for (int k = 0; k < r.Importi.Count(); ++k)
            EXPECT_FALSE(std::isnan(r.GetImporto(k).Importo)) << i << " " << k;
    }
    for (const auto& r : RateScritte(7))
        EXPECT_FALSE(std::isnan(r.importo));
}

// --- Exceptions through the calculation ----------------------------------------------
// In each case one column read by the calculation raises whenever it is read
// (through the archive component, as a remote archive's getter may), inside
// the named block. The exception reaches the caller, and the engine's
// session keeps no result and no scope of the calculation.

struct ThroughCase {
    const char* block;
    const char* table;
    const char* field;
    // A row made on its own instead of the whole calculation.
    bool row = false;
};

std::ostream& operator<<(std::ostream& out, const ThroughCase& c) {
    return out << c.block;
}

class CalcThrough : public CalcArchive, public ::testing::WithParamInterface<ThroughCase> {};

TEST_P(CalcThrough, AnExceptionLeavesNoResultOrScopeBehind) {
    const ThroughCase& c = GetParam();
    Esempio();
    zorvan::clsArchivio& engine = *archivio->GetEngine();
    ASSERT_TRUE(testsupport::MakeColumnRaise(*engine.FindRowSet(c.table), c.field));
    const testsupport::SessionMarks before = testsupport::MarksOf(engine);
    clsRiparto riparto(archivio.get(), 7);
    if (c.row) {
        const clsDateTime data(clsString("01/01/2023"));
        EXPECT_THROW(clsCalcolo(&riparto, 1, 0, 10, data, data, 2, false), std::runtime_error);
    } else {
        EXPECT_THROW(riparto.Calcola(), std::runtime_error);
    }
    EXPECT_EQ(testsupport::MarksOf(engine), before);
}

const ThroughCase kThroughCases[] = {
    {"the apportionment's query", "Riparti", "Totale"},
    {"the units' query", "Interni", "idPersona"},
    {"each reading's query", "Letture", "Data"},
    {"a reading's details", "Dettagli", "NumPersone"},
    {"the tariff's query", "Tariffe", "Ordine"},
    {"the tariff's items", "Voci", "Prezzo"},
    {"the instalments' query", "Rate", "Percentuale"},
    {"a formula item's parameters and variable scope", "Parametri", "Valore"},
    {"a row's unit", "Interni", "idUso", true},
};

INSTANTIATE_TEST_SUITE_P(Blocks, CalcThrough, ::testing::ValuesIn(kThroughCases));

} // namespace

// The apportionment 8: two fixed items of 0.10 and 0.20 for every unit, no
// VAT, shared by totals, and the bill given.
class Residuo : public CalcArchive {
protected:
    void SetUp() override {
        CalcArchive::SetUp();
        Esempio();
        Riga("Tariffe", "idTariffa,Ordine,Nome,Data", "4,2,'Fissa','01/01/2023'");
        const char* voce = "idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,IVA";
        Riga("Voci", voce, "7,4,1,0,2,'Acqua',0.1,0");
        Riga("Voci", voce, "8,4,2,0,2,'Fogna',0.2,0");
    }
    void Bolletta(const char* totale) {
        EXPECT_EQ(archivio->SqlExecute("delete from Riparti where idRiparto=8"), 1);
        Riga("Riparti",
             "idRiparto,idCondominio,idTariffa,idLetturaIniziale,idLetturaFinale,"
             "Data,DataInizio,DataFine,Totale,TipoResiduo",
             std::string("8,1,4,10,11,'15/04/2023','01/01/2023','31/03/2023',") + totale + ",1");
    }
    static bool HaResiduo(const clsRiparto& riparto) {
        for (int i = 0; i < riparto.VociAggiunte.Count(); ++i)
            if (riparto.VociAggiunte.Get(i)->Nome == "Residuo") return true;
        return false;
    }
};

TEST_F(Residuo, ABillEqualToTheAmountsToTheCentHasNoResidualItem) {
    Bolletta("0.9");
    clsRiparto riparto(archivio.get(), 8);
    ASSERT_TRUE(riparto.Calcola());
    // Three units of 0.10 + 0.20, added up in cents rather than in binary.
    EXPECT_EQ(riparto.TotaleImporti, 0.9);
    EXPECT_FALSE(HaResiduo(riparto));
    ASSERT_EQ(riparto.Calcoli.Count(), 4);
    for (int i = 0; i < riparto.Calcoli.Count(); ++i) {
        // Two items, the VAT cell and the total.
        EXPECT_EQ(riparto.Calcoli.Get(i)->Importi.Count(), 4) << i;
    }
    EXPECT_NEAR(riparto.Calcoli.Get(3)->GetImporto(3).Importo, 0.9, 1e-9);
}

TEST_F(Residuo, OnlyHalfACentOrMoreIsShared) {
    const struct {
        const char* totale;
        bool residuo;
    } cases[] = {
        {"0.9049", false}, {"0.8951", false}, {"0.906", true}, {"0.894", true}, {"1.9", true},
    };
    for (const auto& c : cases) {
        Bolletta(c.totale);
        clsRiparto riparto(archivio.get(), 8);
        ASSERT_TRUE(riparto.Calcola()) << c.totale;
        EXPECT_EQ(HaResiduo(riparto), c.residuo) << c.totale;
        EXPECT_EQ(riparto.Calcoli.Get(0)->Importi.Count(), c.residuo ? 5 : 4) << c.totale;
    }
}

// Units 1, 2 and 3 of 0.30 each share a residual of a cent or two by their
// totals, equal remainders all: the units' order (Ordine, then idInterno)
// says who takes it.
TEST_F(Residuo, ACentBetweenEqualRemaindersGoesToTheUnitFirstInOrder) {
    const struct {
        const char* perche;
        int ordini[3]; // of units 1, 2, 3
        const char* totale;
        std::int64_t attesi[3]; // the residual's cents of units 1, 2, 3
    } cases[] = {
        {"a cent to the first by Ordine", {3, 1, 2}, "0.91", {0, 1, 0}},
        {"two cents to the first two", {3, 1, 2}, "0.92", {0, 1, 1}},
        // -1/3 of a cent each floors to -1: two of them get one back.
        {"a cent less for the last", {3, 1, 2}, "0.89", {-1, 0, 0}},
        {"the same Ordine: by idInterno", {1, 1, 1}, "0.91", {1, 0, 0}},
        {"Ordine first, then idInterno", {1, 2, 1}, "0.92", {1, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.perche);
        for (int u = 1; u <= 3; ++u)
            ASSERT_EQ(archivio->SqlExecute(
                          ("update Interni set Ordine=" + std::to_string(c.ordini[u - 1]) +
                           " where idInterno=" + std::to_string(u))
                              .c_str()),
                      1);
        Bolletta(c.totale);
        clsRiparto riparto(archivio.get(), 8);
        ASSERT_TRUE(riparto.Calcola());
        ASSERT_EQ(riparto.Calcoli.Count(), 4);
        for (int i = 0; i < 3; ++i) {
            const clsCalcolo& r = *riparto.Calcoli.Get(i);
            // Two items, the VAT cell, the residual and the total.
            ASSERT_EQ(r.Importi.Count(), 5);
            EXPECT_EQ(Centesimi(r.GetImporto(3).Importo), c.attesi[r.idInterno - 1])
                << "unit " << r.idInterno;
        }
        AddUpToTheCent(riparto);
    }
}

// A unit's instalments share its total by largest remainder: they add up to
// it, a cent between equal remainders goes to the earlier instalment, and
// none goes below 0 however small the total.
TEST_F(Residuo, AUnitsInstalmentsAddUpToItsTotalAndNoneIsNegative) {
    const struct {
        const char* perche;
        const char* totale; // shared by totals: a third of it each
        std::vector<const char*> percentuali;
        std::vector<std::int64_t> attese; // every unit's, in cents
    } cases[] = {
        // Rounded one by one, each 0.005 would be a cent and the last -0.04.
        {"ten of 10 % of 0.05",
         "0.15",
         std::vector<const char*>(10, "10"),
         {1, 1, 1, 1, 1, 0, 0, 0, 0, 0}},
        {"33.33, 33.33 and 33.34 % of 100.00",
         "300",
         {"33.33", "33.33", "33.34"},
         {3333, 3333, 3334}},
        {"33.33, 33.33 and 33.34 % of 100.01",
         "300.03",
         {"33.33", "33.33", "33.34"},
         {3333, 3333, 3335}},
        {"50 and 50 % of 0.03", "0.09", {"50", "50"}, {2, 1}},
        {"one of 100 %", "0.9", {"100"}, {30}},
        // No percentages at all: the last carries the whole total.
        {"percentages of 0", "0.9", {"0", "0", "0"}, {0, 0, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.perche);
        EXPECT_EQ(archivio->SqlExecute("delete from Rate where idRiparto=8"), 1);
        for (size_t j = 0; j < c.percentuali.size(); ++j)
            Riga("Rate", "idRata,idRiparto,Data,Percentuale",
                 std::to_string(100 + j) + ",8,'31/05/2023'," + c.percentuali[j]);
        Bolletta(c.totale);
        clsRiparto riparto(archivio.get(), 8);
        ASSERT_TRUE(riparto.Calcola());
        const auto rate = RateScritte(8);
        ASSERT_EQ(rate.size(), 3 * c.attese.size());
        for (size_t i = 0; i < rate.size(); ++i)
            EXPECT_EQ(Centesimi(rate[i].importo), c.attese[i % c.attese.size()])
                << "unit " << rate[i].idInterno << ", instalment " << rate[i].ordine;
        AddUpToTheCent(riparto);
    }
}

TEST(PersoneIntere, TruncatesAndClampsToTheIntRange) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double persone;
        int attese;
    } cases[] = {
        {3, 3},
        {2.9, 2},
        {0, 0},
        {-0.5, 0},
        {-7, 0},
        {-inf, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {2147483646.5, 2147483646},
        {2147483647, kMassimoPersone},
        // Past the last int: a cast would be undefined.
        {2147483647.5, kMassimoPersone},
        {2147483648.0, kMassimoPersone},
        {1e20, kMassimoPersone},
        {inf, kMassimoPersone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PersoneIntere(c.persone), c.attese) << c.persone;
}

// Bands by person count pick the first band for nobody and the last for
// more persons than bands.
TEST_F(CalcArchive, PersonCountsOutOfRangePickTheFirstOrTheLastBand) {
    Esempio();
    Riga("Voci",
         "idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,Infinito,PerNumPersone,IVA,Minimi,"
         "Massimi",
         "7,3,7,0,0,'Per fasce',1,0,1,0,'0,50,100','1000,1000,1000'");
    // Units 1, 2 and 3 are billed 120, 240 and 60.
    ASSERT_EQ(
        archivio->SqlExecute("update Dettagli set NumPersone=30000000000 where idDettaglio=1"), 1);
    ASSERT_EQ(archivio->SqlExecute("update Dettagli set NumPersone=-7 where idDettaglio=2"), 1);
    ASSERT_EQ(archivio->SqlExecute("update Dettagli set NumPersone=2.9 where idDettaglio=3"), 1);
    clsRiparto riparto(archivio.get(), 7);
    ASSERT_TRUE(riparto.Calcola());
    const struct {
        int posizione; // rows in Ordine: units 2, 3, 1
        double quantita;
    } cases[] = {{2, 120 - 100}, {0, 240 - 0}, {1, 60 - 50}};
    for (const auto& c : cases) {
        const clsImporto cella = riparto.Calcoli.Get(c.posizione)->GetImporto(6);
        EXPECT_NEAR(cella.Quantita, c.quantita, 1e-9) << c.posizione;
        EXPECT_NEAR(cella.Importo, c.quantita, 1e-9) << c.posizione;
    }
}

// The worked condominium billed again as apportionment 9, with its own
// bill, rule, readings and tariff.
class Bolletta : public CalcArchive {
public:
    struct Dati {
        int tariffa = 3;
        int finale = 11;
        int residuo = 12;
        const char* inizio = "01/01/2023";
        const char* fine = "31/03/2023";
        const char* totale = "600";
        double qta = 0;
        int tipo = 0;
    };

protected:
    void SetUp() override {
        CalcArchive::SetUp();
        Esempio();
    }

    void Scrivi(const Dati& b) {
        Riga("Riparti",
             "idRiparto,idCondominio,idTariffa,idLetturaIniziale,idLetturaFinale,"
             "idLetturaResiduo,Data,DataInizio,DataFine,Totale,Qta,TipoResiduo",
             "9,1," + std::to_string(b.tariffa) + ",10," + std::to_string(b.finale) + "," +
                 std::to_string(b.residuo) + ",'15/04/2023','" + b.inizio + "','" + b.fine + "'," +
                 b.totale + "," + std::to_string(b.qta) + "," + std::to_string(b.tipo));
    }

    // The units' totals, the totals row left out.
    static double SommaInterni(const clsRiparto& riparto) {
        double somma = 0;
        for (int i = 0; i < riparto.Calcoli.Count(); ++i)
            if (!riparto.Calcoli.Get(i)->IsTotale) somma += riparto.Calcoli.Get(i)->Totale;
        return somma;
    }

    static const clsImporto* CellaResiduo(const clsCalcolo& riga) {
        for (int k = 0; k < riga.Importi.Count(); ++k) {
            const clsImporto* cella = riga.Importi.Get(k);
            if (cella->Voce && cella->Voce->Tipo == tvResiduo) return cella;
        }
        return nullptr;
    }
};

TEST_F(Bolletta, WithNothingToShareByTheResidualGoesInEqualParts) {
    const struct {
        const char* perche;
        Dati bolletta;
    } cases[] = {
        {"no consumption to bill 1000 by", {.finale = 10, .qta = 1000, .tipo = 0}},
        {"a tariff without items: no amounts", {.tariffa = 99, .tipo = 1}},
        {"a rule the program does not know", {.tipo = 5}},
    };
    // A tariff that is there, without items.
    Riga("Tariffe", "idTariffa,Ordine,Nome,Data", "99,9,'Vuota','01/01/2023'");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.perche);
        EXPECT_EQ(archivio->SqlExecute("delete from Riparti where idRiparto=9"), 1);
        Scrivi(c.bolletta);
        clsRiparto riparto(archivio.get(), 9);
        ASSERT_TRUE(riparto.Calcola());
        ASSERT_EQ(riparto.Calcoli.Count(), 4);
        for (int i = 0; i < 3; ++i) {
            const clsImporto* cella = CellaResiduo(*riparto.Calcoli.Get(i));
            ASSERT_NE(cella, nullptr) << i;
            // Cents shared in equal parts: each within a cent of a third.
            EXPECT_NEAR(cella->Importo, riparto.Residuo / 3, 0.01) << i;
        }
        EXPECT_NEAR(SommaInterni(riparto), 600, 0.005);
        AddUpToTheCent(riparto);
        EXPECT_FALSE(riparto.ResiduoInPartiUguali().IsEmpty()) << "the summary says why";
    }
}

// As found by an independent computation of the bill: price 48,449 times a
// billed consumption of 105 is exactly 5.087,145, but the product as a
// double lies just below and the cell printed 5.087,14. Every kind of item
// whose exact amount ends on a half cent above 1.000 \x80 rounds it away from
// zero, and the VAT on it follows. Unit 1 of the worked bill: billed
// consumption 60 of 210, 2 persons, one of 3 units; 90 days of 365.
TEST_F(Bolletta, EveryHalfCentGoesAwayFromZeroWhateverTheItem) {
    const struct {
        const char* voce;
        int tipo;
        const char* prezzo;
        bool riproporziona;
        std::int64_t centesimi; // unit 1's cell
        std::int64_t iva;       // its VAT at 10 %
    } cases[] = {
        {"the worked price times a consumption of 105", 1, "48.449 * 1.75", false, 508715, 50872},
        {"a band of 60", 0, "20.00125", false, 120008, 12001},
        {"by reading, 60", 1, "20.00425", false, 120026, 12003},
        {"fixed", 2, "1216.235", false, 121624, 12162},
        {"fixed over 90 days of 365", 2, "4929.5075", true, 121550, 12155},
        {"equal parts of 3", 3, "3600.015", false, 120001, 12000},
        {"by consumption, 60 of 210", 4, "4200.0175", false, 120001, 12000},
        {"per person, 2", 6, "600.1175", false, 120024, 12002},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.voce);
        for (const char* sql : {"delete from Voci where idTariffa=50",
                                "delete from Tariffe where idTariffa=50",
                                "delete from Riparti where idRiparto=9"})
            EXPECT_GE(archivio->SqlExecute(sql), 0) << sql;
        Riga("Tariffe", "idTariffa,Ordine,Nome,Data", "50,5,'Mezzi centesimi','01/01/2023'");
        // The worked price stands alone: a consumption of 105 is 60 x 1,75.
        const bool lavorato = std::string(c.prezzo).find('*') != std::string::npos;
        Riga("Voci",
             "idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,Minimo,Massimo,Infinito,"
             "Riproporziona,PerNumPersone,Formula,IVA",
             "50,50,1,0," + std::to_string(c.tipo) + ",'Voce'," +
                 (lavorato ? std::string("48.449") : std::string(c.prezzo)) + ",0,1000,0," +
                 (c.riproporziona ? "1" : "0") + ",0,'',10");
        Scrivi({.tariffa = 50, .qta = lavorato ? 367.5 : 0});
        clsRiparto riparto(archivio.get(), 9);
        ASSERT_TRUE(riparto.Calcola()) << riparto.Motivo().ToStd();
        const clsCalcolo* uno = nullptr;
        for (int i = 0; i < riparto.Calcoli.Count(); ++i)
            if (riparto.Calcoli.Get(i)->idInterno == 1) uno = riparto.Calcoli.Get(i);
        ASSERT_NE(uno, nullptr);
        if (lavorato) {
            ASSERT_DOUBLE_EQ(uno->ConsumoInFattura, 105);
        }
        EXPECT_EQ(Centesimi(uno->GetImporto(0).Importo), c.centesimi);
        const clsImporto* iva = nullptr;
        for (int k = 0; k < uno->Importi.Count(); ++k)
            if (uno->Importi.Get(k)->Voce && uno->Importi.Get(k)->Voce->Tipo == tvImposta)
                iva = uno->Importi.Get(k);
        ASSERT_NE(iva, nullptr);
        EXPECT_EQ(Centesimi(iva->Importo), c.iva);
        AddUpToTheCent(riparto);
    }
}

// As found: an item of a use deleted since stopped the calculation. It
// bills nobody, and the summary names it beside the items of uses no unit
// has.
TEST_F(Bolletta, AnItemOfAUseThatIsGoneBillsNobodyAndIsNamed) {
    ASSERT_EQ(archivio->SqlExecute("update Voci set idUso=4 where idVoce=2"), 1);
    Scrivi({});
    clsRiparto riparto(archivio.get(), 9);
    ASSERT_TRUE(riparto.Calcola()) << riparto.Motivo().ToStd();
    EXPECT_EQ(riparto.ElencoVociSenzaInterni().ToStd(),
              "Eccedenza (uso n. 4, che non esiste pi\xF9)");
    for (int i = 0; i < riparto.Calcoli.Count(); ++i) {
        const clsCalcolo& r = *riparto.Calcoli.Get(i);
        for (int k = 0; k < r.Importi.Count(); ++k)
            if (const clsVoce* voce = r.Importi.Get(k)->Voce; voce && voce->idVoce == 2) {
                ADD_FAILURE() << "unit " << r.idInterno << " billed by Eccedenza";
            }
    }
    AddUpToTheCent(riparto);
}

// One bill: either the calculation refuses it, saying why, or the units'
// totals add up to the bill.
struct Caso {
    const char* perche;
    Bolletta::Dati bolletta = {};
    const char* modifica = nullptr; // one statement before the calculation
    int risposta = IDNO;            // to a question about a reading
    const char* motivo = nullptr;   // the refusal; none when it computes
};

std::ostream& operator<<(std::ostream& out, const Caso& c) {
    return out << c.perche;
}

class Bollette : public Bolletta, public ::testing::WithParamInterface<Caso> {};

TEST_P(Bollette, RefuseSayingWhyOrTheUnitsPayTheBill) {
    const Caso& c = GetParam();
    Scrivi(c.bolletta);
    if (c.modifica) {
        ASSERT_GE(archivio->SqlExecute(c.modifica), 1);
    }
    Riga("Rate", "idRata,idRiparto,Data,Percentuale", "9,9,'31/05/2023',100");
    Riga("TotaliRate", "idTotaleRata,idRiparto,idInterno,Importo", "1,9,1,12");
    const TModalHookScope modale{[&](TModalRequest&) { return c.risposta; }};
    clsRiparto riparto(archivio.get(), 9);
    const bool calcolato = riparto.Calcola();
    const auto rate = RateScritte(9);
    if (c.motivo) {
        EXPECT_FALSE(calcolato);
        EXPECT_EQ(riparto.Motivo().ToStd(), c.motivo);
        EXPECT_EQ(riparto.Calcoli.Count(), 0);
        EXPECT_EQ(riparto.VociAggiunte.Count(), 0);
        ASSERT_EQ(rate.size(), 1u) << "the instalments written before stay";
        EXPECT_EQ(rate[0].importo, 12);
    } else {
        ASSERT_TRUE(calcolato);
        EXPECT_TRUE(riparto.Motivo().IsEmpty());
        EXPECT_GT(riparto.Calcoli.Count(), 1);
        EXPECT_NEAR(SommaInterni(riparto), std::stod(c.bolletta.totale), 0.005);
        AddUpToTheCent(riparto);
        EXPECT_EQ(rate.size(), static_cast<size_t>(riparto.Calcoli.Count() - 1));
    }
}

const Caso kBollette[] = {
    {.perche = "by consumption", .bolletta = {.tipo = 0}},
    {.perche = "by consumption, billed 1000", .bolletta = {.qta = 1000, .tipo = 0}},
    // The final reading is the initial one: nothing consumed anywhere.
    {.perche = "by consumption, billed 1000, none consumed",
     .bolletta = {.finale = 10, .qta = 1000, .tipo = 0}},
    {.perche = "by consumption, none consumed", .bolletta = {.finale = 10, .tipo = 0}},
    {.perche = "by amounts", .bolletta = {.tipo = 1}},
    {.perche = "by amounts, none consumed", .bolletta = {.finale = 10, .tipo = 1}},
    // The residual reading also names unit 9, which is gone: it is ignored.
    {.perche = "by the residual reading", .bolletta = {.tipo = 2}},
    {.perche = "by the residual reading, none consumed", .bolletta = {.finale = 10, .tipo = 2}},
    // The rule has nothing to share by, and the person chose it.
    {.perche = "by a residual reading that is not there",
     .bolletta = {.residuo = 0, .tipo = 2},
     .motivo = "il residuo si ripartisce \"In base a Millesimi o altra Lettura\" e manca la "
               "\"Lettura/Mill. residuo\": sceglila nel riparto o cambia il modo di ripartire "
               "il residuo"},
    // Its share of the equal parts item falls into the residual.
    {.perche = "a unit without readings",
     .bolletta = {.tipo = 0},
     .modifica = "delete from Dettagli where idInterno=2"},
    {.perche = "a lower reading confirmed",
     .bolletta = {.tipo = 0},
     .modifica = "update Dettagli set Lettura=900 where idDettaglio=4",
     .risposta = IDYES},
    {.perche = "a lower reading not confirmed",
     .bolletta = {.tipo = 0},
     .modifica = "update Dettagli set Lettura=900 where idDettaglio=4",
     .motivo = "la lettura dell'interno Scala A \xE8 minore della precedente"},
    // The consumption is brought to the period: none to bring it to.
    {.perche = "no start",
     .bolletta = {.inizio = ""},
     .motivo = "manca l'inizio del periodo fatturato"},
    {.perche = "no end", .bolletta = {.fine = ""}, .motivo = "manca la fine del periodo fatturato"},
    {.perche = "end before start",
     .bolletta = {.inizio = "31/03/2023", .fine = "01/01/2023"},
     .motivo = "la fine del periodo fatturato (01/01/2023) precede il suo inizio (31/03/2023)"},
    {.perche = "a bill of nothing",
     .bolletta = {.totale = "0"},
     .motivo = "il totale della bolletta deve essere maggiore di zero"},
    {.perche = "a credit note",
     .bolletta = {.totale = "-100"},
     .motivo = "il totale della bolletta deve essere maggiore di zero"},
    // Doubles hold no cents this far: the sums would print nonsense.
    {.perche = "a bill beyond money",
     .bolletta = {.totale = "100000000000000000000"},
     .motivo = "il totale della bolletta supera i valori che il programma pu\xF2 tenere"},
    // The initial reading is looked at first, so it is the one named.
    {.perche = "a unit deleted after its readings",
     .modifica = "delete from Interni where idInterno=2",
     .motivo = "la lettura del 01/01/2023 si riferisce a un interno che non esiste pi\xF9 (n. 2)"},
    {.perche = "a final reading of another unit",
     .modifica = "update Dettagli set idInterno=8 where idDettaglio=6",
     .motivo = "la lettura del 02/03/2023 si riferisce a un interno che non esiste pi\xF9 (n. 8)"},
    // The whole bill would be a residual.
    {.perche = "a tariff deleted after the bill",
     .modifica = "delete from Tariffe where idTariffa=3",
     .motivo = "la tariffa del riparto non esiste pi\xF9 (n. 3)"},
    // The unit of the use is refused; its item alone would bill nobody.
    {.perche = "a use deleted after its items",
     .modifica = "delete from Usi where idUso=2",
     .motivo = "l'interno Negozio si riferisce a un uso che non esiste pi\xF9 (n. 2)"},
    // Before, refused; it bills nobody and the summary names it
    // (Bolletta.AnItemOfAUseThatIsGoneBillsNobodyAndIsNamed).
    {.perche = "an item of a use that is not there, of no unit",
     .modifica = "update Voci set idUso=4 where idVoce=2"},
    // Nobody would pay the unit's instalments.
    {.perche = "a person deleted after the units",
     .modifica = "delete from Persone where idPersona=22",
     .motivo = "l'interno Scala B si riferisce a una persona che non esiste pi\xF9 (n. 22)"},
    // Every unit has the item: the first row in unit order is named.
    {.perche = "an amount beyond money",
     .modifica = "update Voci set Prezzo=100000000000000000000 where idVoce=4",
     .motivo = "un importo dell'interno Scala A supera i valori che il programma pu\xF2 tenere"},
    // Each unit's 60,000 billion is held to the cent; the three together are not.
    {.perche = "amounts adding up beyond money",
     .modifica = "update Voci set Prezzo=200000000000000 where idVoce=4",
     .motivo = "il totale degli importi supera i valori che il programma pu\xF2 tenere"},
};

INSTANTIATE_TEST_SUITE_P(Casi, Bollette, ::testing::ValuesIn(kBollette));

TEST_F(Bolletta, OnlyARefusalHasAReason) {
    clsRiparto riparto(archivio.get(), 7);
    ASSERT_TRUE(riparto.Calcola());
    EXPECT_TRUE(riparto.Motivo().IsEmpty());
    // A bill that cannot be loaded has no reason of its own to give.
    clsRiparto assente(archivio.get(), 99);
    ASSERT_FALSE(assente.Calcola());
    EXPECT_TRUE(assente.Motivo().IsEmpty());
}

// Instalment percentages that do not add up to 100 are rescaled only when
// the user says so; the question writes the sum as Italians do.
TEST_F(Bolletta, InstalmentsNotAddingUpTo100AreRescaledOnlyOnYes) {
    const struct {
        const char* perche;
        std::vector<const char*> percentuali;
        int risposta;
        const char* domanda; // none: nothing is asked
        const char* motivo;  // none: computed
    } cases[] = {
        {"90 %, rescaled",
         {"30", "60"},
         IDYES,
         "Le rate sommano al 90%: le riproporziono a 100%?",
         nullptr},
        {"90 %, not rescaled",
         {"30", "60"},
         IDNO,
         "Le rate sommano al 90%: le riproporziono a 100%?",
         "le rate sommano al 90% invece che al 100%"},
        {"33.5 %, not rescaled",
         {"33.5"},
         IDNO,
         "Le rate sommano al 33,5%: le riproporziono a 100%?",
         "le rate sommano al 33,5% invece che al 100%"},
        {"110 %, rescaled",
         {"50", "50", "10"},
         IDYES,
         "Le rate sommano al 110%: le riproporziono a 100%?",
         nullptr},
        // 33.33 + 33.33 + 33.34 is not 100 in binary.
        {"100 %", {"33.33", "33.33", "33.34"}, IDNO, nullptr, nullptr},
        {"0 %: the last carries the total", {"0", "0"}, IDNO, nullptr, nullptr},
        {"no instalments", {}, IDNO, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.perche);
        EXPECT_EQ(archivio->SqlExecute("delete from Riparti where idRiparto=9"), 1);
        EXPECT_EQ(archivio->SqlExecute("delete from Rate where idRiparto=9"), 1);
        EXPECT_EQ(archivio->SqlExecute("delete from TotaliRate where idRiparto=9"), 1);
        Scrivi({});
        for (size_t j = 0; j < c.percentuali.size(); ++j)
            Riga("Rate", "idRata,idRiparto,Data,Percentuale",
                 std::to_string(90 + j) + ",9,'31/05/2023'," + c.percentuali[j]);
        Riga("TotaliRate", "idTotaleRata,idRiparto,idInterno,Importo", "1,9,1,12");
        std::vector<TModalRequest> domande;
        const TModalHookScope modale{[&](TModalRequest& r) {
            domande.push_back(r);
            return c.risposta;
        }};
        clsRiparto riparto(archivio.get(), 9);
        const bool calcolato = riparto.Calcola();
        const auto rate = RateScritte(9);
        // What the percentages add up to as stored.
        const auto percentuali = [&] {
            double stored = 0;
            const int h = archivio->SqlQuery("select Percentuale from Rate where idRiparto=9", "");
            for (; h >= 0 && !archivio->SqlEof(h); archivio->SqlNext(h))
                stored += archivio->SqlGetDoubleFieldByName(h, "Percentuale", kPlainField);
            if (h >= 0) archivio->SqlClose(h);
            return stored;
        };
        double somma = 0;
        for (const char* p : c.percentuali)
            somma += std::stod(p);
        if (c.domanda && c.risposta == IDYES) {
            // Yes keeps the rescaled percentages: the next calculation finds
            // 100 and asks no more.
            EXPECT_NEAR(percentuali(), 100, 1e-9);
            clsRiparto ancora(archivio.get(), 9);
            EXPECT_TRUE(ancora.Calcola());
            EXPECT_EQ(domande.size(), 1u);
        } else {
            EXPECT_DOUBLE_EQ(percentuali(), somma) << "the percentages stay as typed";
        }
        if (c.domanda) {
            ASSERT_EQ(domande.size(), 1u);
            EXPECT_EQ(std::string(domande[0].Text.c_str()), c.domanda);
            EXPECT_EQ(domande[0].Flags & MB_TYPEMASK, MB_YESNO);
            EXPECT_EQ(domande[0].Flags & MB_DEFMASK, MB_DEFBUTTON2);
        } else {
            EXPECT_TRUE(domande.empty());
        }
        if (c.motivo) {
            EXPECT_FALSE(calcolato);
            EXPECT_EQ(riparto.Motivo().ToStd(), c.motivo);
            EXPECT_EQ(riparto.Calcoli.Count(), 0);
            ASSERT_EQ(rate.size(), 1u) << "the instalments written before stay";
            EXPECT_EQ(rate[0].importo, 12);
            continue;
        }
        ASSERT_TRUE(calcolato);
        ASSERT_EQ(rate.size(), 3 * c.percentuali.size());
        AddUpToTheCent(riparto);
        // Each instalment its part of the percentages' sum, within a cent.
        for (const Rata& r : rate) {
            const clsCalcolo* riga = RigaDi(riparto, r.idInterno);
            ASSERT_NE(riga, nullptr);
            const double parte = somma != 0 ? std::stod(c.percentuali[r.ordine - 1]) / somma
                                            : (r.ordine == int(c.percentuali.size()) ? 1 : 0);
            EXPECT_NEAR(r.importo, riga->Totale * parte, 0.01) << r.idInterno << " " << r.ordine;
        }
    }
}

// As found: instalments of 10, 25 and 40 % (75, rescaled on Yes) of 534,85
// gave 71,31 / 178,29 / 285,25. Their exact shares are 71,3133.. /
// 178,2833.. / 285,2533..: equal remainders, so the cent left over goes to
// the first, on the calculation that rescales and on every one after it,
// which finds the percentages stored as 13,3333333333 and so on.
TEST_F(Bolletta, RescaledInstalmentsAreExactSharesTiesByOrder) {
    Riga("Tariffe", "idTariffa,Ordine,Nome,Data", "60,6,'Fissa','01/01/2023'");
    Riga("Voci",
         "idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,Minimo,Massimo,Infinito,"
         "Riproporziona,PerNumPersone,Formula,IVA",
         "60,60,1,0,2,'Quota',534.85,0,0,0,0,0,'',0");
    Scrivi({.tariffa = 60, .totale = "1604.55"});
    const char* percentuali[] = {"10", "25", "40"};
    for (int j = 0; j < 3; ++j)
        Riga("Rate", "idRata,idRiparto,Data,Percentuale",
             std::to_string(90 + j) + ",9,'31/05/2023'," + percentuali[j]);
    int domande = 0;
    const TModalHookScope modale{[&](TModalRequest&) {
        ++domande;
        return IDYES;
    }};
    for (const char* volta : {"rescaling", "after the rescale"}) {
        SCOPED_TRACE(volta);
        clsRiparto riparto(archivio.get(), 9);
        ASSERT_TRUE(riparto.Calcola()) << riparto.Motivo().ToStd();
        const auto rate = RateScritte(9);
        ASSERT_EQ(rate.size(), 9u);
        for (const Rata& r : rate) {
            SCOPED_TRACE(r.idInterno);
            const double attese[] = {71.32, 178.28, 285.25};
            EXPECT_DOUBLE_EQ(r.importo, attese[r.ordine - 1]) << r.ordine;
        }
    }
    EXPECT_EQ(domande, 1);
}

// The instalments' question and refusals write a share as a percentage and
// an instalment's place as a count, in the forms the application's table
// installs at start. Before, always as a form shows a field.
TEST_F(Bolletta, TheInstalmentsSayTheirNumbersInTheFormsOfTheirKinds) {
    using quilbase::NumberForm;
    using quilbase::NumberKind;
    const testsupport::KindFormScope percento(NumberKind::kPercent,
                                              {2, NumberForm::kFixed, NumberForm::kPlain});
    const testsupport::KindFormScope conto(NumberKind::kCount,
                                           {1, NumberForm::kFixed, NumberForm::kPlain});
    const struct {
        const char* perche;
        std::vector<const char*> rate; // date, share
        const char* domanda;           // none: nothing is asked
        const char* motivo;
    } cases[] = {
        {"a sum of 33.5",
         {"'31/05/2023',33.5"},
         "Le rate sommano al 33,50%: le riproporziono a 100%?",
         "le rate sommano al 33,50% invece che al 100%"},
        {"the second without its date",
         {"'31/05/2023',70", "'',30"},
         nullptr,
         "manca la data della rata n. 2,0 (30,00 %)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.perche);
        EXPECT_EQ(archivio->SqlExecute("delete from Riparti where idRiparto=9"), 1);
        EXPECT_EQ(archivio->SqlExecute("delete from Rate where idRiparto=9"), 1);
        Scrivi({});
        for (size_t j = 0; j < c.rate.size(); ++j)
            Riga("Rate", "idRata,idRiparto,Data,Percentuale",
                 std::to_string(90 + j) + ",9," + c.rate[j]);
        std::vector<std::string> domande;
        const TModalHookScope modale{[&](TModalRequest& r) {
            domande.push_back(r.Text.c_str());
            return IDNO;
        }};
        clsRiparto riparto(archivio.get(), 9);
        EXPECT_FALSE(riparto.Calcola());
        EXPECT_EQ(domande,
                  c.domanda ? std::vector<std::string>{c.domanda} : std::vector<std::string>{});
        EXPECT_EQ(riparto.Motivo().ToStd(), c.motivo);
    }
}

TEST_F(Bolletta, AReadingBelowTheOneBeforeAsksNamingTheUnit) {
    Scrivi({});
    // Unit 1 ("Scala A") read 1000, then 900: a meter replaced, or a mistake.
    ASSERT_EQ(archivio->SqlExecute("update Dettagli set Lettura=900 where idDettaglio=4"), 1);
    for (const int risposta : {IDYES, IDNO}) {
        SCOPED_TRACE(risposta == IDYES ? "yes" : "no");
        std::vector<TModalRequest> domande;
        const TModalHookScope modale{[&](TModalRequest& r) {
            domande.push_back(r);
            return risposta;
        }};
        clsRiparto riparto(archivio.get(), 9);
        EXPECT_EQ(riparto.Calcola(), risposta == IDYES);
        ASSERT_EQ(domande.size(), 1u);
        EXPECT_EQ(std::string(domande[0].Text.c_str()),
                  "La lettura dell'interno Scala A \xE8 minore della precedente (contatore "
                  "sostituito?).\n\nContinuo il calcolo?");
        EXPECT_EQ(domande[0].Flags & MB_TYPEMASK, MB_YESNO);
        // No is the answer of a careless Enter.
        EXPECT_EQ(domande[0].Flags & MB_DEFMASK, MB_DEFBUTTON2);
        if (risposta == IDYES) {
            EXPECT_TRUE(riparto.Motivo().IsEmpty());
            EXPECT_NEAR(SommaInterni(riparto), 600, 0.005);
        } else {
            EXPECT_EQ(riparto.Motivo().ToStd(),
                      "la lettura dell'interno Scala A \xE8 minore della precedente");
            EXPECT_EQ(riparto.Calcoli.Count(), 0);
        }
    }
}

// The window's preview calculates the same apportionment at every refresh,
// zoom and template, and asked each time. With the answers kept, a question
// is asked once; it is asked again when the readings it was about change,
// or when the answers are dropped (a calculation a person asks for). A No
// kept refuses without a box and says how to be asked again.
TEST_F(Bolletta, AQuestionAnsweredIsAskedAgainOnlyWhenItsDataChange) {
    Scrivi({});
    ASSERT_EQ(archivio->SqlExecute("update Dettagli set Lettura=900 where idDettaglio=4"), 1);
    clsRisposte risposte;
    std::vector<std::string> domande;
    int risposta = IDYES;
    const TModalHookScope modale{[&](TModalRequest& r) {
        domande.push_back(r.Text.c_str());
        return risposta;
    }};
    const auto calcola = [&] {
        clsRiparto riparto(archivio.get(), 9);
        riparto.Risposte = &risposte;
        const bool calcolato = riparto.Calcola();
        return std::pair(calcolato, riparto.Motivo().ToStd());
    };
    const std::string motivo = "la lettura dell'interno Scala A \xE8 minore della precedente";
    const struct {
        const char* passo;
        std::function<void()> prima;
        int risposta;
        std::size_t domande; // asked so far
        bool calcolato;
        std::string motivo;
    } passi[] = {
        {"asked", [] {}, IDYES, 1, true, ""},
        {"the same data", [] {}, IDNO, 1, true, ""},
        {"the final reading changed",
         [&] {
             ASSERT_EQ(archivio->SqlExecute("update Dettagli set Lettura=800 where idDettaglio=4"),
                       1);
         },
         IDNO,
         2, false, motivo},
        {"the No kept", [] {}, IDYES, 2, false,
         motivo + " (hai risposto No; \"Calcola riparto\" lo chiede di nuovo)"},
        {"the answers dropped", [&] { risposte.Dimentica(9); }, IDYES, 3, true, ""},
        {"another apportionment's answers dropped", [&] { risposte.Dimentica(8); }, IDNO, 3, true,
         ""},
    };
    for (const auto& p : passi) {
        SCOPED_TRACE(p.passo);
        p.prima();
        risposta = p.risposta;
        const auto [calcolato, detto] = calcola();
        EXPECT_EQ(domande.size(), p.domande);
        EXPECT_EQ(calcolato, p.calcolato);
        EXPECT_EQ(detto, p.motivo);
    }
    // Without a place for the answers every calculation asks.
    risposta = IDYES;
    clsRiparto riparto(archivio.get(), 9);
    EXPECT_TRUE(riparto.Calcola());
    EXPECT_EQ(domande.size(), 4u);
}

// The instalments' question likewise: a No kept until a share changes.
TEST_F(Bolletta, InstalmentsNotAddingUpTo100AreAskedAgainOnlyWhenAShareChanges) {
    Scrivi({});
    Riga("Rate", "idRata,idRiparto,Data,Percentuale", "90,9,'31/05/2023',30");
    Riga("Rate", "idRata,idRiparto,Data,Percentuale", "91,9,'30/06/2023',60");
    clsRisposte risposte;
    int domande = 0;
    const TModalHookScope modale{[&](TModalRequest&) {
        ++domande;
        return IDNO;
    }};
    const struct {
        const char* quota;
        bool ricordata;
    } passi[] = {{"60", false}, {"60", true}, {"65", false}};
    for (const auto& p : passi) {
        ASSERT_EQ(archivio->SqlExecute(clsString("update Rate set Percentuale=") + p.quota +
                                       " where idRata=91"),
                  1);
        clsRiparto riparto(archivio.get(), 9);
        riparto.Risposte = &risposte;
        EXPECT_FALSE(riparto.Calcola()) << p.quota;
        EXPECT_EQ(riparto.RispostaRicordata(), p.ricordata) << p.quota;
    }
    EXPECT_EQ(domande, 2);
}
