// "Unisci archivio..." with a file whose uses, tariffs or templates the open
// archive has by name (an older copy of it, say) asks first, saying what it
// would add; after the merge it offers to merge the uses of one name.
#include "platform/vcl/core/Modal.h"
#include "tests/app/Finestra.h"
#include "tests/support/Archives.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

// The open archive and an older copy of it, saved before a person was
// renamed: not every row of the copy is in the open archive any more.
class UnisciCopia : public apptest::Finestra {
protected:
    void SetUp() override {
        Finestra::SetUp();
        if (HasFatalFailure()) return;
        Condominio();
        vecchio = dir.File("vecchio.dat");
        ASSERT_NO_FATAL_FAILURE(SalvaCome(vecchio));
        Sql("update Persone set Nominativo='Rossi Mario' where idPersona=1");
        mio = dir.File("mio.dat");
        ASSERT_NO_FATAL_FAILURE(SalvaCome(mio));
        script.Dimentica();
    }
    // The rows of the tables a merge tells.
    std::vector<int> Conta() {
        std::vector<int> n;
        for (const char* t :
             {"Condomini", "Persone", "Interni", "Letture", "Tariffe", "Voci", "Usi", "ZSYSMODULI"})
            n.push_back(Count(std::string("select * from ") + t));
        return n;
    }
    std::string Domanda() const {
        return "L'archivio " + vecchio +
               " ha 8 usi, 3 tariffe e 3 moduli di stampa con nomi che ci sono gi\xE0 "
               "nell'archivio aperto: unendolo, le tariffe e i moduli di stampa prenderebbero "
               "il primo numero libero del loro nome, e per gli usi ti chiederei se accorparli "
               "a quelli che ci sono gi\xE0.\r\r"
               "Aggiungerei: 1 condominio, 5 persone, 3 interni, 1 lettura, 3 tariffe, 10 voci, "
               "8 usi, 3 moduli.\r\rLo unisco lo stesso?";
    }
    std::string vecchio;
    std::string mio;
};

// Before, the copy merged at once: every use and template twice under one
// name, and nothing asked.
TEST_F(UnisciCopia, IsMergedOnlyAfterAQuestionThatSaysWhatItWouldAdd) {
    script.shots = "unisci-copia-vecchia";
    const std::vector<int> prima = Conta();
    script.files = {vecchio};
    script.answers = {IDNO};
    Azione("actUnisci");
    EXPECT_EQ(script.messages, Rows{Domanda()});
    ASSERT_EQ(script.flags.size(), 1u);
    EXPECT_EQ(script.flags[0] & MB_TYPEMASK, MB_YESNO);
    EXPECT_EQ(script.flags[0] & MB_DEFMASK, MB_DEFBUTTON2) << "No is the default";
    EXPECT_EQ(Conta(), prima);
}

// Yes merges; the uses of one name are then offered to be merged, and the
// answer decides whether each name keeps one use or two. The tariffs and
// print templates brought in are told apart by name, as loaded tariffs are.
TEST_F(UnisciCopia, AfterTheMergeTheUsesOfOneNameAreOfferedToBeMerged) {
    script.shots = "unisci-accorpa";
    const Rows usi = Column("select idUso from Usi");
    const std::vector<int> prima = Conta();
    struct Caso {
        const char* what;
        int accorpa;
        int usi;
        std::string aggiunti;
    } const casi[] = {
        // The renamed tariffs are named, as "Carica tariffe" names them;
        // before, the summary did not say which.
        {"uses kept apart", IDNO, 16,
         "Aggiunti: 1 condominio, 5 persone, 3 interni, 1 lettura, 3 tariffe, 10 voci, 8 usi, 3 "
         "moduli.\n\nCon un nome che c'era gi\xE0, ora si chiamano Acqua (2), Cinque voci (2), "
         "Usi (2), Tabella di riparto (2), Bollettini generici (2) e Bollettini postali (2)."},
        {"uses merged", IDYES, 8,
         "Aggiunti: 1 condominio, 5 persone, 3 interni, 1 lettura, 3 tariffe, 10 voci, 3 "
         "moduli.\n\nCon un nome che c'era gi\xE0, ora si chiamano Acqua (2), Cinque voci (2), "
         "Usi (2), Tabella di riparto (2), Bollettini generici (2) e Bollettini postali (2)."},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.what);
        // Each case merges into a copy of the open archive as it was.
        const std::string file = dir.File(std::string(c.what) + ".dat");
        std::filesystem::copy_file(mio, file);
        script.files = {file};
        Azione("actCarica");
        ASSERT_EQ(w->archivio->GetArchive().ToStd(), file);
        ASSERT_EQ(Conta(), prima);
        script.Dimentica();

        script.files = {vecchio};
        script.answers = {IDYES, c.accorpa};
        Azione("actUnisci");
        ASSERT_EQ(script.messages.size(), 3u);
        EXPECT_EQ(script.messages[0], Domanda());
        EXPECT_EQ(script.messages[1],
                  "L'archivio unito ha usi che ci sono gi\xE0: Ogni uso, Domestico, Commerciale, "
                  "Artigianale, Zootecnico, Utenze pubbliche, Altri usi e Domestico non "
                  "residente.\n\n"
                  "Accorpa usi duplicati?\n\nS\xEC: le voci e gli interni uniti passano agli usi "
                  "gi\xE0 presenti.\nNo: restano usi a parte con lo stesso nome, ciascuno con le "
                  "sue voci e i suoi interni.");
        EXPECT_EQ(script.flags[1] & MB_TYPEMASK, MB_YESNO);
        EXPECT_EQ(script.messages[2], c.aggiunti);
        EXPECT_EQ(Count("select * from Usi"), c.usi);
        EXPECT_EQ(Data("tblUsi")->GetRowCount(), c.usi) << "the page shows it at once";
        EXPECT_EQ(Count("select * from Condomini"), 2);
        const Rows tariffe = Column("select Nome,idTariffa from Tariffe order by idTariffa");
        EXPECT_EQ(tariffe,
                  (Rows{"Acqua", "Cinque voci", "Usi", "Acqua (2)", "Cinque voci (2)", "Usi (2)"}));
        // So are the print templates: no two of one name. Before, the
        // merged ones kept the names of those there were.
        EXPECT_EQ(Column("select Nome,idModulo from ZSYSMODULI order by idModulo"),
                  (Rows{"Tabella di riparto", "Bollettini generici", "Bollettini postali",
                        "Tabella di riparto (2)", "Bollettini generici (2)",
                        "Bollettini postali (2)"}));
        if (c.accorpa == IDYES) {
            // The merged units and items point at the uses there were.
            for (const char* sql : {"select idUso from Interni", "select idUso from Voci"})
                for (const std::string& uso : Column(sql))
                    EXPECT_TRUE(uso == "0" || std::count(usi.begin(), usi.end(), uso) == 1)
                        << sql << " " << uso;
        }
    }
}

// The fixture's apportionment with two instalments of 50 %, saved as
// mio.dat, the archive the window holds.
class UnisciParziale : public apptest::Finestra {
protected:
    void SetUp() override {
        Finestra::SetUp();
        if (HasFatalFailure()) return;
        RipartoDiTreInterni();
        Sql("update Rate set Percentuale=50 where idRata=1");
        Sql("insert into Rate(idRata,idRiparto,Data,Percentuale) values(2,1,'31/05/2025',50)");
        Rileggi();
        mio = dir.File("mio.dat");
        ASSERT_NO_FATAL_FAILURE(SalvaCome(mio));
        script.Dimentica();
    }
    // The rows of the tables a file brings in.
    std::vector<int> Conta() {
        std::vector<int> n;
        for (const char* t : {"Condomini", "Persone", "Interni", "Letture", "Dettagli", "Riparti",
                              "Rate", "Tariffe", "Voci", "Usi", "ZSYSMODULI", "ZSYSCELLEMODULO"})
            n.push_back(Count(std::string("select * from ") + t));
        return n;
    }
    std::string mio;
};

// A copy of the open archive whose header states 10 tables where it holds
// 35: opened, it is named damaged; its apportionments, tariffs, items and
// uses are not read, the instalments of its apportionment are. Before,
// "Unisci archivio..." merged it at once and saved the open archive: the
// copy's two instalments joined the open archive's apportionment of the
// same key, which then had four ("Le rate sommano al 200%"). Every command
// that brings another file's rows in now refuses it, naming what it lacks,
// and changes and saves nothing.
TEST_F(UnisciParziale, AFileReadOnlyInPartIsRefusedByEveryCommandThatBringsItsRowsIn) {
    const std::string copia = dir.File("copia.dat");
    testsupport::WriteWholeFile(copia,
                                testsupport::WithTableCount(testsupport::ReadWholeFile(mio), 10));
    const std::string salvato = testsupport::ReadWholeFile(mio);
    const std::vector<int> prima = Conta();
    const bool modificato = w->archivio->GetModified();
    const char* const inParte = " \xE8 danneggiato, se ne \xE8 potuta leggere solo una parte";
    const struct {
        const char* azione;
        std::string detto;
    } casi[] = {
        {"actUnisci", "Non ho unito nulla: l'archivio " + copia + inParte +
                          " (mancano i dati delle pagine \"Usi\", \"Tariffe\", \"Voci\" e "
                          "\"Riparti\")."},
        {"actCaricaTariffe", "Non ho caricato nulla: il file " + copia + inParte +
                                 " (mancano i dati delle pagine \"Usi\", \"Tariffe\" e "
                                 "\"Voci\")."},
        {"actImportaModulo", "Non ho importato nulla: il file " + copia + inParte + "."},
    };
    script.shots = "unisci-parziale";
    for (const auto& c : casi) {
        SCOPED_TRACE(c.azione);
        script.Dimentica();
        script.files = {copia};
        Azione(c.azione);
        EXPECT_EQ(script.messages, Rows{c.detto});
        EXPECT_EQ(Conta(), prima);
        EXPECT_EQ(Count("select * from Rate where idRiparto=1"), 2);
        EXPECT_EQ(w->archivio->GetModified(), modificato);
        EXPECT_TRUE(testsupport::ReadWholeFile(mio) == salvato) << "nothing saved";
    }
}

// A whole file whose instalments lost their apportionment (deleted by a
// statement, which leaves the instalments): before, the merge brought them
// and they joined the open archive's apportionment of the same key. Rows
// whose parent the file does not bring stay out, and the summary counts
// them.
TEST_F(UnisciParziale, RowsWhoseParentTheFileDoesNotBringAreLeftOutAndCounted) {
    Sql("delete from Riparti where idRiparto=1");
    const std::string altro = dir.File("altro.dat");
    ASSERT_NO_FATAL_FAILURE(SalvaCome(altro));
    script.files = {mio};
    Azione("actCarica");
    ASSERT_EQ(w->archivio->GetArchive().ToStd(), mio);
    ASSERT_EQ(Count("select * from Rate where idRiparto=1"), 2);
    script.Dimentica();
    script.shots = "unisci-orfani";
    script.files = {altro};
    // The copy question, then the uses of one name kept apart.
    script.answers = {IDYES, IDNO};
    Azione("actUnisci");
    ASSERT_FALSE(script.messages.empty());
    EXPECT_EQ(script.messages.back(),
              "Aggiunti: 1 condominio, 5 persone, 3 interni, 2 letture, 3 tariffe, 10 voci, 8 "
              "usi, 3 moduli.\n\nCon un nome che c'era gi\xE0, ora si chiamano Acqua (2), Cinque "
              "voci (2), Usi (2), Tabella di riparto (2), Bollettini generici (2) e Bollettini "
              "postali (2).\n\n2 rate senza il loro riparto non sono state unite.");
    EXPECT_EQ(Count("select * from Rate where idRiparto=1"), 2);
    EXPECT_EQ(Count("select * from Rate"), 2);
}

// The path beside: a tariff file whose items name a use it does not hold.
// Before, they came in pointing at whichever use had that key here.
TEST_F(UnisciParziale, ATariffFilesItemsWithoutTheirUseAreLeftOutAndCounted) {
    const std::string file = dir.File("tariffe.dat");
    Sql("delete from Usi where idUso=3");
    script.files = {file};
    Azione("actSalvaTariffe");
    Sql("insert into Usi(idUso,Nome) values(3,'Commerciale')");
    Rileggi();
    script.Dimentica();
    script.files = {file};
    script.answers = {IDNO};
    Azione("actCaricaTariffe");
    ASSERT_FALSE(script.messages.empty());
    EXPECT_EQ(script.messages.back(),
              "Tariffe caricate dal file\n" + file +
                  "\n\n3 tariffe con 10 voci e 7 usi.\n\nCon un nome che c'era gi\xE0, ora si "
                  "chiamano Acqua (2), Cinque voci (2) e Usi (2).\n\n3 voci senza il loro uso non "
                  "sono state caricate.");
    EXPECT_EQ(Count("select * from Voci"), 10 + 7);
    EXPECT_EQ(Count("select * from Voci where idUso=3"), 3) << "only this archive's own";
}

} // namespace
