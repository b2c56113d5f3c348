// "Importa da file..." as found by hand: rows whose keys exist were
// overwritten with only "N righe, K nuove" said, and a tariff export
// imported on the uses' page kept the columns that matched and became a use
// named after the tariff. Now a file whose columns are not of the page's
// table is refused naming both, and an import says which rows it changed,
// added and left as they were.
#include "app/Cornice.h"
#include "tests/app/Finestra.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

class ImportaDaFile : public apptest::Finestra {
protected:
    void SetUp() override {
        Finestra::SetUp();
        if (HasFatalFailure()) return;
        Condominio();
    }
    // "Esporta su file..." of the page into file.
    void Esporta(TTabSheet* page, const std::string& file) {
        w->cornice->MostraScheda(page);
        script.files = {file};
        Azione("actEsportaSuFile");
        ASSERT_TRUE(std::filesystem::exists(file));
        script.Dimentica();
    }
    void Importa(TTabSheet* page, const std::string& file) {
        w->cornice->MostraScheda(page);
        script.Dimentica();
        script.files = {file};
        Azione("actImportaDaFile");
    }
};

// The tariffs' file on the uses' page, or a file of the uses without their
// key, is refused with the columns it has and those the page expects.
TEST_F(ImportaDaFile, AFileOfAnotherTableIsRefusedNamingItsColumnsAndThePages) {
    const std::string tariffe = dir.File("tariffe.txt");
    Esporta(w->tbsTariffe, tariffe);
    const std::string senzaChiave = dir.File("usi.txt");
    testsupport::WriteWholeFile(senzaChiave, "\"Nome\"\t\"Note\"\r\n\"Orto\"\t\"\"\r\n");
    const Rows usi = Column("select Nome from Usi order by Nome");
    const struct {
        std::string file;
        std::string detto;
    } casi[] = {
        {tariffe, "perch\xE9 le colonne \"idTariffa\" e \"Data\" del file non sono di questa "
                  "tabella e manca la sua colonna \"idUso\". Il file ha le colonne idTariffa, "
                  "Ordine, Nome, Data, Note; questa tabella ha le colonne idUso, Nome, Note, "
                  "Ordine."},
        {senzaChiave, "perch\xE9 manca la colonna \"idUso\" di questa tabella. Il file ha le "
                      "colonne Nome, Note; questa tabella ha le colonne idUso, Nome, Note, "
                      "Ordine."},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.file);
        script.shots = "importa-colonne";
        Importa(w->tbsUsi, c.file);
        EXPECT_EQ(script.messages,
                  Rows{"Non ho importato nulla dal file " + c.file + ", " + c.detto});
        EXPECT_EQ(Column("select Nome from Usi order by Nome"), usi) << "no use was added";
    }
}

// Back over rows some of which changed since: the message counts the rows
// changed, added and left as they were, and names the file.
TEST_F(ImportaDaFile, AnImportSaysWhatItChangedAddedAndLeftAsItWas) {
    const std::string persone = dir.File("persone.txt");
    Esporta(w->tbsPersone, persone);
    Sql("update Persone set Telefono='0382 1' where idPersona=2");
    Sql("update Persone set Telefono='0382 2' where idPersona=4");
    Importa(w->tbsPersone, persone);
    EXPECT_EQ(script.messages, Rows{"Ho importato il file " + persone +
                                    ": 2 righe cambiate, nessuna nuova, 3 lasciate com'erano."});
    EXPECT_EQ(Column("select Telefono from Persone where idPersona=2"), Rows{""});

    // A line with an empty key makes a row; one line of a row changed.
    const std::string nuove = dir.File("nuove.txt");
    testsupport::WriteWholeFile(nuove, "\"idPersona\"\t\"idCondominio\"\t\"Nominativo\"\r\n"
                                       "\t1\t\"Viola\"\r\n"
                                       "1\t1\t\"Rossi Mario\"\r\n");
    Importa(w->tbsPersone, nuove);
    EXPECT_EQ(script.messages, Rows{"Ho importato il file " + nuove +
                                    ": 1 riga cambiata, 1 nuova, nessuna lasciata com'era."});
    EXPECT_EQ(Column("select Nominativo from Persone where idPersona=1"), Rows{"Rossi Mario"});
    EXPECT_EQ(Count("select * from Persone where Nominativo='Viola'"), 1);
}

} // namespace
