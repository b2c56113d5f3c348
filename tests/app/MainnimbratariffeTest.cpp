// The main window's tariff files: saved and loaded through its actions, and
// downloaded from a tariff service on a loopback web server through the real
// package library.
#include "app/Cornice.h"
#include "QuilBase/Settingsfile.h"
#include "platform/vcl/gui/Actnlist.h"
#include "tests/app/Finestra.h"
#include "tests/support/Loopbackserver.h"
#include "tests/support/Webscope.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using apptest::Finestra;
using testsupport::LoopbackServer;

namespace {

using Rows = std::vector<std::string>;

// Saves the three sample tariffs to a file, then loads that file twice into a new archive. The
// totals show that loading adds rows and never replaces them, and the links between rows are then
// followed copy by copy.
TEST_F(Finestra, SavedTariffsLoadIntoAnEmptyArchiveAsNewRowsAndTwiceAsTwoCopies) {
    Condominio();
    const std::string file = dir.File("tariffe.dat");
    script.files = {file};
    Azione("actSalvaTariffe");
    EXPECT_EQ(script.messages,
              (Rows{"Tariffe salvate nel file\n" + file + "\n\n3 tariffe con 10 voci e 8 usi."}));
    // Saving tariffs is an export: the open archive must not take the exported file as its own
    // path, or later edits would go there.
    EXPECT_EQ(w->archivio->GetArchive().ToStd().find("tariffe.dat"), std::string::npos)
        << "the archive keeps its own path";

    script.files = {dir.File("vuoto.dat")};
    Azione("actNuovo");
    ASSERT_TRUE(w->archivio->GetConnected());
    EXPECT_EQ(Count("select * from Tariffe"), 0);
    // The count of uses is taken as a baseline and not assumed to be zero, so the loop checks only
    // what each load adds.
    const int usi = Count("select * from Usi");
    // Totals grow by one whole file per pass: 3 tariffs, 10 items and 8 more uses after the first,
    // then 6, 20 and 16 more after the second.
    for (int copies = 1; copies <= 2; ++copies) {
        script.files = {file};
        script.answers = {IDNO}; // the uses are not merged
        Azione("actCaricaTariffe");
        ASSERT_TRUE(w->archivio->GetConnected());
        EXPECT_EQ(Count("select * from Tariffe"), 3 * copies);
        EXPECT_EQ(Count("select * from Voci"), 10 * copies);
        EXPECT_EQ(Count("select * from Usi"), usi + 8 * copies);
    }
    // Every copy of the band item points at a copy of its tariff and use;
    // the second copy of the tariff is named apart.
    std::vector<int> usiCopiati;
    Rows tariffe;
    // Ordering by idVoce fixes the sequence the names are compared in: the plain "Acqua" first,
    // the renamed copy second.
    for (const std::string& key :
         Column("select idVoce from Voci where Nome='Prima fascia' order by idVoce")) {
        const std::string where = " where idVoce=" + key;
        const int uso = Int("select idUso from Voci" + where);
        usiCopiati.push_back(uso);
        EXPECT_EQ(Text("select Nome from Usi where idUso=" + std::to_string(uso)), "Domestico");
        tariffe.push_back(Text("select Nome from Tariffe where idTariffa=" +
                               std::to_string(Int("select idTariffa from Voci" + where))));
    }
    EXPECT_EQ(tariffe, (Rows{"Acqua", "Acqua (2)"}));
    // This has to be an ASSERT, because the next line indexes both elements.
    ASSERT_EQ(usiCopiati.size(), 2u);
    EXPECT_NE(usiCopiati[0], usiCopiati[1]) << "each copy has its own use";
    w->cornice->MostraScheda(w->tbsTariffe);
    Foto("tariffe-caricate");
}

TEST_F(Finestra, TariffsThatCannotBeSavedAreReportedNotOk) {
    Condominio();
    // The folder "manca" is never created, so the save fails on the path and not on the data.
    script.files = {dir.File("manca/tariffe.dat")};
    Azione("actSalvaTariffe");
    EXPECT_EQ(script.messages, (Rows{"Non riesco a salvare le tariffe nel file " +
                                     dir.File("manca/tariffe.dat") + ": la cartella non esiste."}));
    EXPECT_FALSE(std::filesystem::exists(dir.File("manca/tariffe.dat")));
}

TEST_F(Finestra, AFileThatIsNoArchiveLoadsNothingAndSaysSo) {
    Condominio();
    const std::string file = dir.File("rotto.dat");
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the action reads it.
    std::ofstream(file) << "questo non \xE8 un archivio";
    script.files = {file};
    // Taken after the sample archive is open, so any reopening caused by the failed load would
    // raise the count and show up below.
    const std::uint64_t loads = w->archivio->GetLoadCount();
    Azione("actCaricaTariffe");
    EXPECT_TRUE(script.Showed("Non riesco a caricare questa tariffa!"));
    EXPECT_EQ(Count("select * from Tariffe"), 3);
    EXPECT_EQ(w->archivio->GetLoadCount(), loads) << "neither saved nor opened again";
}

// Fixture for the download tests: a loopback server plays the tariff service, and a file exported
// from the sample archive stands ready to be served.
class ServizioTariffe : public Finestra {
protected:
    // The web settings and the service address are in place before the base SetUp runs. The export
    // comes last because it needs the archive that Condominio() opens.
    void SetUp() override {
        web_.emplace(NIMBRA_QUILCALL_LIBRARY, "");
        Servizio("/servizio/");
        Finestra::SetUp();
        Condominio();
        // The file the service gives: this archive's tariffs.
        ASSERT_TRUE(
            w->archivio->ExportArchive(dir.File("servita.dat").c_str(), "Usi,Tariffe,Voci"));
    }
    // Reverse of SetUp: the base fixture is torn down while the web settings are still in force,
    // and only then are they dropped.
    void TearDown() override {
        Finestra::TearDown();
        web_.reset();
    }
    // The service's address as the settings keep it.
    void Servizio(const std::string& path) { web_->SetTariffService(server.Url(path)); }
    // Local copy of the downloaded list: expected after a good download, and gone after a failed
    // one.
    std::string ListaLocale() const { return dir.File("data") + "/QUIL/Nimbra/tariffe.txt"; }
    Rows Percorsi() const {
        Rows paths;
        for (const LoopbackServer::Request& r : server.Requests())
            paths.push_back(r.path);
        return paths;
    }

    // Declared before web_, so it is destroyed after it.
    LoopbackServer server;

private:
    std::optional<testsupport::WebScope> web_;
};

constexpr const char* kNoConnection = "Non riesco a connettermi al sito per scaricare le tariffe "
                                      "aggiornate. Verifica la connessione internet.";

// Follows the whole path: list fetched, rows offered in the chooser, chosen file fetched, kept and
// loaded. The list names a.dat, but the request is for a.zip and the copy in tmp is a.dat again.
TEST_F(ServizioTariffe, TheChosenTariffIsFetchedAsZipKeptUnderItsNameAndLoaded) {
    // Fields are separated by tabs, with the name in the fifth. The lines mix CRLF and LF endings,
    // and the empty second line makes "L'orto" number 3.
    server.Serve("/servizio/tariffe.txt", 200,
                 "a.dat\t01/01/2025\t01/01/2025\t31/12/2025\tAcqua 2025\r\n"
                 "\n"
                 "b.dat\t01/06/2025\t01/06/2025\t31/12/2025\tL'orto\textra\n");
    server.Serve("/servizio/a.zip", 200, testsupport::ReadWholeFile(dir.File("servita.dat")));
    Rows ordini, nomi;
    // Runs while the action is still waiting on the chooser, so the NuoveTariffe rows are read as
    // the person would see them.
    script.choose = [&](TfrmSceltaLista& f) {
        EXPECT_EQ(f.Caption(), "Seleziona Tariffa");
        ordini = Column("select Ordine from NuoveTariffe order by Ordine");
        nomi = Column("select Nome,Ordine from NuoveTariffe order by Ordine");
        apptest::Scegli("idNuovaTariffa",
                        Int("select idNuovaTariffa from NuoveTariffe where Ordine=1"))(f);
    };
    Azione("actScaricaTariffe");
    EXPECT_EQ(script.messages[0], "Scarico le tariffe aggiornate da Internet?");
    EXPECT_EQ(ordini, (Rows{"1", "3"})) << "the empty line uses its number up";
    EXPECT_EQ(nomi, (Rows{"Acqua 2025", "L'orto"})) << "the quote survives, the sixth field goes";
    EXPECT_EQ(Percorsi(), (Rows{"/servizio/tariffe.txt", "/servizio/a.zip"}));
    EXPECT_TRUE(std::filesystem::exists(dir.File("tmp") + "/a.dat"));
    // The archive's own 3 plus the 3 in the served file, which was exported from this same
    // archive.
    EXPECT_EQ(Count("select * from Tariffe"), 6) << "loaded next to the archive's own";
    EXPECT_TRUE(std::filesystem::exists(ListaLocale()));
    w->cornice->MostraScheda(w->tbsTariffe);
    Foto("tariffe-scaricate");
}

TEST_F(ServizioTariffe, AnErrorPageGivesTheMessageAndNoRows) {
    // The status is 200, so only the content can show that this is not a list; its line has no
    // tabs.
    server.Serve("/servizio/tariffe.txt", 200, "<html><body>Errore</body></html>\n");
    Azione("actScaricaTariffe");
    EXPECT_TRUE(script.Showed(kNoConnection));
    EXPECT_EQ(Count("select * from NuoveTariffe"), 0);
    EXPECT_EQ(script.choosers, 0);
}

TEST_F(ServizioTariffe, AFailedListDownloadShowsNoStaleList) {
    server.Serve("/servizio/tariffe.txt", 200, "a.dat\t\t\t\tAcqua\n");
    Azione("actScaricaTariffe"); // the chooser is cancelled
    // Without a first list that was really offered, the check for a stale one would prove nothing.
    ASSERT_EQ(script.choosers, 1);
    Servizio("/altrove/"); // answers 404
    script.messages.clear();
    Azione("actScaricaTariffe");
    EXPECT_TRUE(script.Showed(kNoConnection));
    // The counter runs over the whole test, so staying at 1 means the second attempt opened no
    // chooser.
    EXPECT_EQ(script.choosers, 1) << "the old list is not offered";
    EXPECT_FALSE(std::filesystem::exists(ListaLocale()));
}

// Both downloads succeed here; the failure comes only when the reply is loaded, and the archive
// keeps its 3 tariffs.
TEST_F(ServizioTariffe, AReplyThatIsNoArchiveChangesNothing) {
    server.Serve("/servizio/tariffe.txt", 200, "a.dat\t\t\t\tAcqua\n");
    server.Serve("/servizio/a.zip", 200, "non sono un archivio");
    script.choose = [&](TfrmSceltaLista& f) {
        apptest::Scegli("idNuovaTariffa",
                        Int("select idNuovaTariffa from NuoveTariffe where Ordine=1"))(f);
    };
    Azione("actScaricaTariffe");
    EXPECT_TRUE(script.Showed("Non riesco a caricare questa tariffa!"));
    EXPECT_EQ(Count("select * from Tariffe"), 3);
}

// Before, a service address that was not set, or not in the obfuscated form
// the program reads, gave "Verifica la connessione internet", sending the
// person to a connection that was fine. Now the message says which: not
// set, or set and not readable, naming the setting and its file.
TEST_F(ServizioTariffe, AnAddressNotSetOrThatCannotBeReadIsSaidNamingTheSetting) {
    const std::string where =
        "[web] tariffService nel file delle impostazioni " + quilbase::SettingsFilePath();
    const std::string prima = "Non riesco a scaricare le tariffe aggiornate: ";
    const std::string nonSiLegge = prima + "l'indirizzo del servizio delle tariffe scritto in " +
                                   where + " non si legge (va scritto nella forma offuscata).";
    // Puts an address in the form the settings keep, so the cases built with it are refused for
    // the address itself: an ftp scheme, or a space inside.
    const auto offuscato = [](const std::string& address) {
        return quilbase::clsString(address.c_str()).Obfuscate().ToStd();
    };
    // The text stored in the setting, and the message it must lead to.
    struct Caso {
        std::string kept;
        std::string detto;
    };
    const Caso casi[] = {
        {"", prima + "l'indirizzo del servizio delle tariffe non \xE8 impostato (" + where + ")."},
        {server.Url("/servizio/"), nonSiLegge}, // as typed, not obfuscated
        {offuscato("ftp://127.0.0.1/servizio/"), nonSiLegge},
        {offuscato("http://127.0.0.1/ servizio/"), nonSiLegge},
        {"abc", nonSiLegge},
    };
    // A valid list is on offer, so an empty request log means the address was refused before
    // anything was sent.
    server.Serve("/servizio/tariffe.txt", 200, "a.dat\t\t\t\tAcqua\n");
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.kept);
        // Read, change one field, write back: the other web settings stay as the fixture left
        // them.
        quilbase::WebSettings web = quilbase::GetWebSettings();
        web.tariffService = c.kept.c_str();
        quilbase::SetWebSettings(web);
        script.messages.clear();
        Azione("actScaricaTariffe");
        // The whole list is compared: the question still comes first, then the one message for
        // this case, and nothing else.
        EXPECT_EQ(script.messages, (Rows{"Scarico le tariffe aggiornate da Internet?", c.detto}));
    }
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(script.choosers, 0);
}

TEST_F(ServizioTariffe, NoAnswerButYesDownloadsNothing) {
    server.Serve("/servizio/tariffe.txt", 200, "a.dat\t\t\t\tAcqua\n");
    // The other tests script no answer to this question and the download goes ahead, so the No has
    // to be given explicitly.
    script.answers = {IDNO};
    Azione("actScaricaTariffe");
    EXPECT_TRUE(server.Requests().empty());
}

} // namespace
