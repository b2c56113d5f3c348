// "Unisci archivio..." with a file whose uses, tariffs or templates the open
// archive has by name (an older copy of it, say) asks first, saying what it
// would add; after the merge it offers to merge the uses of one name.
#include "platform/vcl/core/Modal.h"
#include "tests/app/Finestra.h"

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
               "nell'archivio aperto: unendolo, quei nomi comparirebbero due volte.\r\r"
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
// answer decides whether each name keeps one use or two. The tariffs
// brought in are told apart by name, as loaded tariffs are.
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
         "moduli.\n\nCon un nome che c'era gi\xE0, ora si chiamano Acqua (2), Cinque voci (2) "
         "e Usi (2)."},
        {"uses merged", IDYES, 8,
         "Aggiunti: 1 condominio, 5 persone, 3 interni, 1 lettura, 3 tariffe, 10 voci, 3 "
         "moduli.\n\nCon un nome che c'era gi\xE0, ora si chiamano Acqua (2), Cinque voci (2) "
         "e Usi (2)."},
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
        if (c.accorpa == IDYES) {
            // The merged units and items point at the uses there were.
            for (const char* sql : {"select idUso from Interni", "select idUso from Voci"})
                for (const std::string& uso : Column(sql))
                    EXPECT_TRUE(uso == "0" || std::count(usi.begin(), usi.end(), uso) == 1)
                        << sql << " " << uso;
        }
    }
}

} // namespace
