// Commands whose writes the archive refuses stop there and say why; nothing
// after a refused write claims that the work was done. Before, "Carica
// tariffe" said "Tariffe caricate" over a save that failed (and lost the
// import and the work before it by opening the file again), "Calcola
// riparto" called a calculation done whose instalments were never written,
// and "Crea letture" made rows whose fields the archive had not taken.
#include "app/Cornice.h"
#include "platform/vcl/core/Modal.h"
#include "tests/app/Finestra.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using apptest::Finestra;

namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::string>;

void MakeReadOnly(const std::string& file, bool readOnly) {
    fs::permissions(file, readOnly ? fs::perms::owner_read | fs::perms::group_read |
                                         fs::perms::others_read
                                   : fs::perms::owner_read | fs::perms::owner_write);
}

bool AnyStartsWith(const Rows& messages, const std::string& start) {
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& m) { return m.rfind(start, 0) == 0; });
}

TEST_F(Finestra, TariffsLoadedIntoAnArchiveThatCannotBeSavedStayOpenAndAreNotCalledLoaded) {
    Condominio();
    const std::string file = dir.File("tariffe.dat");
    ASSERT_TRUE(w->archivio->ExportArchive(file.c_str(), "Usi,Tariffe,Voci"));
    const std::string open = w->archivio->GetArchive().ToStd();
    const std::string before = testsupport::ReadWholeFile(open);
    MakeReadOnly(open, true);
    script.files = {file};
    script.answers = {IDNO}; // the uses are not merged
    Azione("actCaricaTariffe");
    MakeReadOnly(open, false);

    ASSERT_FALSE(script.messages.empty());
    EXPECT_EQ(script.messages.back(), "Non riesco a salvare l'archivio " + open +
                                          ": il file o la sua cartella sono in sola lettura. Il "
                                          "file resta com'era.");
    EXPECT_FALSE(AnyStartsWith(script.messages, "Tariffe caricate")) << script.messages.back();
    EXPECT_EQ(testsupport::ReadWholeFile(open), before);
    // The import and the work typed before it are still in the open archive,
    // shown on their pages, for a save once the file can be written.
    ASSERT_TRUE(w->archivio->GetConnected());
    EXPECT_EQ(Count("select * from Tariffe"), 6);
    EXPECT_EQ(Count("select * from Condomini"), 1);
    EXPECT_EQ(Data("tblTariffe")->GetRowCount(), 6);
    EXPECT_TRUE(w->archivio->GetModified());
}

TEST_F(Finestra, ACalculationWhoseInstalmentsCannotBeWrittenIsRefusedNotCalledDone) {
    RipartoDiTreInterni();
    // An archive without the table of the units' instalments.
    ASSERT_EQ(w->archivio->RemoveTable("TotaliRate", false), 1);
    Rileggi();
    w->tblCondomini->First();
    Vai("tblRiparti", "idRiparto", 1);
    script.Dimentica();
    Azione("actRicalcola");
    EXPECT_EQ(script.messages,
              Rows{"Non riesco a calcolare il riparto.\n\nLe rate degli interni non si possono "
                   "scrivere nell'archivio: restano quelle del calcolo precedente"});
}

TEST_F(Finestra, ReadingRowsWhoseFieldsTheArchiveRefusesAreTakenBackAndTold) {
    Condominio();
    // An archive whose details lack a field the command writes.
    ASSERT_EQ(w->archivio->RemoveField("Dettagli", "NumPersone"), 1);
    Rileggi();
    w->cornice->MostraScheda(w->tbsLetture);
    Vai("tblLetture", "idLettura", 10);
    script.messages.clear();
    Azione("actCreaLetture");
    EXPECT_EQ(script.messages,
              Rows{"Non ho creato le righe di lettura. Il campo \"NumPersone\" non \xE8 stato "
                   "scritto: l'archivio non l'ha preso."});
    EXPECT_EQ(Count("select * from Dettagli where idLettura=10"), 0) << "no half-made row";
    EXPECT_EQ(Data("tblDettagli")->GetRowCount(), 0);
}

// An archive of an earlier release that its upgrade cannot take further (its
// readings' details are gone) opens with a warning naming the step's write,
// and its file keeps its release: before, every step's refusal passed in
// silence and the file was saved as upgraded.
TEST_F(Finestra, AnArchiveWhoseUpgradeStopsSaysWhyAndKeepsItsRelease) {
    const std::string file = w->archivio->GetArchive().ToStd();
    ASSERT_EQ(w->archivio->RemoveTable("Dettagli", false), 1);
    w->archivio->SetUserRelease(27);
    ASSERT_TRUE(w->archivio->Save(false));
    script.files = {file};
    Azione("actCarica");
    EXPECT_EQ(script.messages,
              Rows{"Non riesco ad aggiornare l'archivio " + file +
                   ": il campo Data della tabella Dettagli non si pu\xF2 aggiungere. Il file resta "
                   "com'era."});
    ASSERT_TRUE(w->archivio->GetConnected());
    TZorvanArchive saved(nullptr);
    saved.SetArchive(file.c_str());
    saved.SetConnected(true);
    ASSERT_TRUE(saved.GetConnected());
    EXPECT_EQ(saved.GetUserRelease(), 27);
}

} // namespace
