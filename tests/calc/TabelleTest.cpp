/*
 * Checks the table declarations in kTabelle in three ways. The first test looks up each field by
 * name and by position and rebuilds the declared field list, the second compares built SQL with
 * the exact text expected, and the third creates the tables in a temporary archive and selects
 * from each. The first and third walk kTabelle by index and turn that index into a Tabella, so
 * they need the enumerators to follow the array's order.
 */
#include "schema/Tabelle.h"

#include "QuilBase/Clsstrings.h"
#include "calc/Calcrecords.h"
#include "components/data/Zorvanarchive.h"
#include "components/data/Zorvanscope.h"
#include "tests/support/TempDir.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

using quilbase::clsString;
using tabelle::Tabella;

namespace {

// The cast checks nothing: k must be below the size of kTabelle, as the callers' loops and the
// modulo keep it. If the enumerators and the array fell out of step, the comparison with
// kTabelle[k].campi would fail.
Tabella TabellaN(std::size_t k) {
    return static_cast<Tabella>(k);
}

TEST(CalcTabelle, EveryDeclaredFieldIsFoundAtItsPlace) {
    for (std::size_t k = 0; k < std::size(tabelle::kTabelle); ++k) {
        const Tabella t = TabellaN(k);
        SCOPED_TRACE(std::string(tabelle::Nome(t)));
        std::string campi;
        for (std::size_t i = 0; i < tabelle::NumeroCampi(t); ++i) {
            EXPECT_EQ(tabelle::Posto(t, tabelle::Campo(t, i)), static_cast<int>(i));
            // The comma goes before every field but the first, so campi ends up in the
            // declaration's own form and can be compared whole.
            campi += (i ? "," : "") + std::string(tabelle::Campo(t, i));
        }
        EXPECT_EQ(campi, tabelle::kTabelle[k].campi);
        // lettere holds one character per field, so its length has to equal the field count.
        EXPECT_EQ(tabelle::NumeroCampi(t), tabelle::kTabelle[k].lettere.size());
        // The index one past the last field gives an empty name.
        EXPECT_TRUE(tabelle::Campo(t, tabelle::NumeroCampi(t)).empty());
        EXPECT_EQ(tabelle::Posto(t, "nessuno"), -1);
        // An insert names every field after the key.
        EXPECT_EQ(std::string(tabelle::CampiDopoLaChiave(t).c_str()),
                  campi.substr(campi.find(',') + 1));
    }
}

TEST(CalcTabelle, TheSqlTextsAreThoseOfTheDeclaredNames) {
    // Clauses made to be appended, such as " order by" and " left join", bring their own leading
    // space, so the expected texts must match to the blank.
    const struct {
        clsString testo;
        const char* atteso;
    } cases[] = {
        {tabelle::SelezionaTutto(Tabella::Parametri), "select * from Parametri"},
        {tabelle::SelezionaTutto(COLONNA(Riparti, idRiparto), 7),
         "select * from Riparti where idRiparto=7"},
        {tabelle::Seleziona(COLONNA(Persone, idPersona)), "select idPersona from Persone"},
        {tabelle::Seleziona(COLONNA(Usi, Nome), COLONNA(Usi, idUso), -3),
         "select Nome from Usi where idUso=-3"},
        {tabelle::OrdinatoPer({COLONNA(Voci, Ordine), COLONNA(Voci, idUso), COLONNA(Voci, idVoce)}),
         " order by Ordine,idUso,idVoce"},
        {tabelle::CampiDopoLaChiave(Tabella::TotaliRate),
         "idRiparto,idInterno,idPersona,Data,Importo,Ordine"},
        {tabelle::Campi({COLONNA(Dettagli, idLettura), COLONNA(Dettagli, Ordine)}),
         "idLettura,Ordine"},
        {tabelle::Qualificato(COLONNA(Persone, Nominativo)), "Persone.Nominativo"},
        {tabelle::Seleziona({COLONNA(Usi, idUso), COLONNA(Usi, Nome)}) +
             tabelle::Dove(COLONNA(Usi, idUso), 2),
         "select idUso,Nome from Usi where idUso=2"},
        {tabelle::SelezionaTutto(COLONNA(Voci, idTariffa), 1) + tabelle::E(COLONNA(Voci, idUso), 0),
         "select * from Voci where idTariffa=1 and idUso=0"},
        {tabelle::UnisciA(COLONNA(TotaliRate, idInterno), COLONNA(Interni, idInterno)),
         " left join Interni on TotaliRate.idInterno=Interni.idInterno"},
        {tabelle::Inserisci({COLONNA(Usi, Ordine), COLONNA(Usi, Nome)}),
         "insert into Usi(Ordine,Nome)"},
        {tabelle::Aggiorna(COLONNA(Tariffe, Nome), quilbase::Quote("Acqua")) +
             tabelle::Dove(COLONNA(Tariffe, idTariffa), 5),
         "update Tariffe set Nome='Acqua' where idTariffa=5"},
        {tabelle::Cancella(COLONNA(Voci, idTariffa), 4), "delete from Voci where idTariffa=4"},
        {clsString(TABELLA(NuoveTariffe)), "NuoveTariffe"},
    };
    // STREQ compares the characters; EXPECT_EQ on two char pointers would compare addresses.
    for (const auto& c : cases)
        EXPECT_STREQ(c.testo.c_str(), c.atteso);
    // posto counts from 0, so 3 is the fourth declared field; moving it stops the build.
    static_assert(COLONNA(Riparti, idLetturaIniziale).posto == 3);
    static_assert(COLONNA(Riparti, idLetturaIniziale).tabella == Tabella::Riparti);
}

// Every table made from its declaration: a select of it finds each declared
// column, by number, where the archive has it.
TEST(CalcTabelle, TheColumnsOfASelectAreFoundForEveryTable) {
    // Declared before the archive, so it is destroyed after it.
    testsupport::TempDir dir;
    TZorvanArchive archivio(nullptr);
    archivio.SetName("Archivio");
    const std::string base = dir.Path();
    ASSERT_TRUE(archivio.New((base + "/tabelle.qvx").c_str(), (base + "/blob").c_str()));
    quilbase::clsStrings gruppi;
    for (const tabelle::Dichiarazione& d : tabelle::kTabelle) {
        const std::string_view chiave = d.campi.substr(0, d.campi.find(','));
        // Each table adds seven strings to one flat list: name, fields, letters, the key twice and
        // two empty ones. Nothing marks where a table begins, so their number and order matter.
        for (std::string_view testo :
             {d.nome, d.campi, d.lettere, chiave, chiave, std::string_view(), std::string_view()})
            gruppi.Add(clsString(testo));
    }
    ASSERT_TRUE(archivio.CreateTables(gruppi));
    for (std::size_t k = 0; k < std::size(tabelle::kTabelle); ++k) {
        const Tabella t = TabellaN(k);
        SCOPED_TRACE(std::string(tabelle::Nome(t)));
        const TZorvanQueryHandle query(archivio, tabelle::SelezionaTutto(t));
        ASSERT_GE(query.Get(), 0);
        const clsColonne colonne(&archivio, query.Get(), t);
        for (std::size_t i = 0; i < tabelle::NumeroCampi(t); ++i) {
            // COLONNA takes names written in the source, so the loop builds the column from table
            // and position.
            const tabelle::Colonna c{t, "", i};
            EXPECT_EQ(colonne[c],
                      archivio.SqlGetFieldColumn(query.Get(), clsString(tabelle::Campo(t, i))));
            // Without this, two failed lookups that both gave -1 would count as equal.
            EXPECT_GE(colonne[c], 0) << tabelle::Campo(t, i);
        }
        // A column of another table is none of this select's.
        const Tabella altra = TabellaN((k + 1) % std::size(tabelle::kTabelle));
        // Position 0 exists in this select too, so only the differing table can make the result
        // -1.
        const tabelle::Colonna diAltra{altra, "", 0};
        EXPECT_EQ(colonne[diAltra], -1);
    }
}

} // namespace
