// "Nuovo archivio..." never empties the open archive: its dialog offers a
// free name beside it, refuses the open archive's own file and replaces
// another file only after Yes; the new archive's uses and templates show at
// once.
#include "app/Paginastampe.h"
#include "app/Cornice.h"
#include "platform/vcl/core/Modal.h"
#include "tests/app/Finestra.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using apptest::CondominiNelFile;
using Rows = std::vector<std::string>;

class NuovoArchivio : public apptest::Finestra {
protected:
    void SetUp() override {
        Finestra::SetUp();
        if (HasFatalFailure()) return;
        Condominio();
        mio = dir.File("mio.dat");
        ASSERT_NO_FATAL_FAILURE(SalvaCome(mio));
        script.Dimentica();
    }
    std::string mio;
};

// Before, the dialog offered the open archive's own file and Enter made it
// an empty archive.
TEST_F(NuovoArchivio, EnterOnTheOfferedNameMakesANewArchiveBesideTheOpenOne) {
    const std::string primo = dir.File("Nuovo archivio.dat");
    const std::string secondo = dir.File("Nuovo archivio 2.dat");
    script.files = {apptest::kInvio};
    Azione("actNuovo");
    EXPECT_EQ(script.offered, Rows{primo});
    EXPECT_EQ(w->archivio->GetArchive().ToStd(), primo);
    EXPECT_EQ(Count("select * from Condomini"), 0);
    EXPECT_EQ(CondominiNelFile(mio), Rows{"Aurora"}) << "the archive of before keeps its rows";

    // The next new archive takes the next free name, whichever is open.
    script.offered.clear();
    script.files = {apptest::kInvio};
    Azione("actNuovo");
    EXPECT_EQ(script.offered, Rows{secondo});
    EXPECT_EQ(w->archivio->GetArchive().ToStd(), secondo);
    EXPECT_TRUE(script.messages.empty()) << script.messages[0];
}

// The open archive's own file, however it is written, is refused with a
// message that names it as a person reads it (before, "/cartella/./mio.dat")
// and the dialog comes again; cancelling it changes nothing.
TEST_F(NuovoArchivio, TheOpenArchivesOwnFileIsRefused) {
    script.shots = "nuovo-archivio-aperto";
    const std::string altroNome = dir.File("./mio.dat");
    script.files = {altroNome};
    Azione("actNuovo");
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0],
              "Il file " + mio +
                  " \xE8 l'archivio aperto: il nuovo archivio lo svuoterebbe. Scegli un altro "
                  "nome.");
    EXPECT_EQ(script.offered,
              (Rows{dir.File("Nuovo archivio.dat"), dir.File("Nuovo archivio.dat")}))
        << "after the message the dialog again on the free name, then cancelled";
    EXPECT_EQ(w->archivio->GetArchive().ToStd(), mio);
    EXPECT_TRUE(w->archivio->GetConnected());
    EXPECT_EQ(Count("select * from Condomini"), 1);
    EXPECT_EQ(CondominiNelFile(mio), Rows{"Aurora"});
}

// Another file that exists is replaced only after Yes; No is the default
// and offers the dialog again.
TEST_F(NuovoArchivio, AnotherFileThatExistsIsReplacedOnlyAfterYes) {
    script.shots = "nuovo-archivio-sostituisci";
    const std::string altro = dir.File("altro.dat");
    testsupport::WriteWholeFile(altro, "non toccare");
    script.files = {altro};
    script.answers = {IDNO};
    Azione("actNuovo");
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0], "Il file " + altro + " esiste gi\xE0.\r\rVuoi sostituirlo?");
    EXPECT_EQ(script.flags[0] & MB_TYPEMASK, MB_YESNO);
    EXPECT_EQ(script.flags[0] & MB_DEFMASK, MB_DEFBUTTON2) << "No is the default";
    EXPECT_EQ(script.offered.size(), 2u) << "after No the dialog again, then cancelled";
    EXPECT_EQ(testsupport::ReadWholeFile(altro), "non toccare");
    EXPECT_EQ(w->archivio->GetArchive().ToStd(), mio);
    EXPECT_EQ(Count("select * from Condomini"), 1);

    script.files = {altro};
    script.answers = {IDYES};
    Azione("actNuovo");
    EXPECT_EQ(w->archivio->GetArchive().ToStd(), altro);
    EXPECT_EQ(CondominiNelFile(altro), Rows{});
    EXPECT_EQ(CondominiNelFile(mio), Rows{"Aurora"});
}

// Before, the pages showed the uses and templates only after a reload, and
// the print page went on saying no template was chosen.
TEST_F(NuovoArchivio, TheNewArchivesUsesAndTemplatesShowAtOnce) {
    w->cornice->MostraScheda(w->tbsStampe);
    script.files = {dir.File("fresco.dat")};
    Azione("actNuovo");
    ASSERT_EQ(w->archivio->GetArchive().ToStd(), dir.File("fresco.dat"));
    EXPECT_EQ(Data("tblModuli")->GetRowCount(), 3);
    EXPECT_EQ(Data("tblModuli")->GetTextFieldByName("Nome", kCurrentRow, kPlainField).ToStd(),
              "Bollettini generici");
    EXPECT_EQ(w->Stampe().NessunaStampa().Str(), "Nessun condominio scelto: non c'\xE8 niente da stampare.");
    Foto("nuovo-archivio-stampe");
    w->cornice->MostraScheda(w->tbsUsi);
    EXPECT_EQ(Data("tblUsi")->GetRowCount(), Count("select * from Usi"));
    EXPECT_GE(Data("tblUsi")->GetRowCount(), 8);
    Foto("nuovo-archivio-usi");
}

} // namespace
