// "Salva archivio..." offers the open archive and saves onto it without a
// question; another file that exists is replaced only after Yes.
#include "platform/vcl/gui/Dialogs.h"
#include "tests/app/Finestra.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// "Salva archivio..." offers the open archive; saving onto it asks nothing
// (the dialog is not told to ask either). Another file that exists is
// replaced only after Yes: No offers the dialog again.
class SalvaArchivio : public apptest::Finestra {
protected:
    struct Richiesta {
        int flags;
        std::string offered;
    };
    std::vector<Richiesta> dialogs;
    std::vector<std::string> boxes;
    std::vector<int> boxFlags;
    std::vector<std::string> files;
    std::vector<int> answers;

    void Salva() {
        TModalHookScope hook([this](TModalRequest& r) {
            if (r.Kind == mkSaveDialog) {
                dialogs.push_back({r.Flags, r.Value.Str()});
                if (files.empty()) return IDCANCEL;
                r.Value = files.front().c_str();
                files.erase(files.begin());
                return IDOK;
            }
            if (r.Kind != mkMessageBox) return IDCANCEL;
            boxes.push_back(r.Text.Str());
            boxFlags.push_back(r.Flags);
            if (answers.empty()) return IDCANCEL;
            const int a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
        Azione("actSalva");
    }
};

TEST_F(SalvaArchivio, OntoTheOpenArchiveNothingIsAsked) {
    const std::string aperto = w->archivio->GetArchive().ToStd();
    ASSERT_TRUE(std::filesystem::exists(aperto));
    Sql("insert into Condomini(idCondominio,Nome) values(7,'Salvato')");
    files = {aperto};
    Salva();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].offered, aperto);
    EXPECT_FALSE(dialogs[0].flags & (1 << ofOverwritePrompt)) << "the dialog asks nothing";
    // Nor does the window: it says what it wrote where.
    EXPECT_EQ(boxes, std::vector<std::string>{"Ho salvato l'archivio nel file " + aperto + "."});
    // The file holds the row.
    TZorvanArchive letto(nullptr);
    letto.SetName("Letto");
    letto.SetArchive(aperto.c_str());
    letto.SetConnected(true);
    ASSERT_TRUE(letto.GetConnected());
    EXPECT_EQ(letto.QueryStr("select Nome from Condomini where idCondominio=7", "").ToStd(),
              "Salvato");
    letto.SetConnected(false);
}

TEST_F(SalvaArchivio, AnotherFileThatExistsIsReplacedOnlyAfterYes) {
    const std::string altro = dir.File("altro.dat");
    testsupport::WriteWholeFile(altro, "non toccare");
    files = {altro};
    answers = {IDNO};
    Salva();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Il file " + altro + " esiste gi\xE0.\r\rVuoi sostituirlo?");
    EXPECT_EQ(boxFlags[0] & MB_DEFMASK, MB_DEFBUTTON2) << "No is the default";
    EXPECT_EQ(dialogs.size(), 2u) << "after No the dialog again, then cancelled";
    EXPECT_EQ(testsupport::ReadWholeFile(altro), "non toccare");

    boxes.clear();
    dialogs.clear();
    files = {altro};
    answers = {IDYES};
    Salva();
    EXPECT_EQ(boxes, (std::vector<std::string>{"Il file " + altro +
                                                   " esiste gi\xE0.\r\rVuoi sostituirlo?",
                                               "Ho salvato l'archivio nel file " + altro + "."}));
    EXPECT_NE(testsupport::ReadWholeFile(altro), "non toccare");
    EXPECT_EQ(w->archivio->GetArchive().ToStd(), altro);
}

} // namespace
