// A save of the archive that fails says why: the window's warning carries the
// reason the archive component kept from its last attempt, for the save as
// (which said nothing at all) and for the ordinary save before another
// archive opens (which said only what might have happened).
#include "tests/app/Finestra.h"

#include <algorithm>
#include <filesystem>
#include <string>

using apptest::Finestra;

namespace {

namespace fs = std::filesystem;

// The archive's file as the system takes it.
std::string OnDisk(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

void MakeReadOnly(const std::string& file, bool readOnly) {
    fs::permissions(file, readOnly ? fs::perms::owner_read | fs::perms::group_read |
                                         fs::perms::others_read
                                   : fs::perms::owner_read | fs::perms::owner_write);
}

struct SaveAsCase {
    const char* what;
    // Where the save as writes: a file in a folder that is not there, or
    // the open archive's own file made read-only.
    bool openArchive;
    const char* reason;
};

const SaveAsCase kSaveAs[] = {
    {"a folder that is not there", false, "la cartella non esiste"},
    {"the open archive made read-only", true, "il file o la sua cartella sono in sola lettura"},
};

TEST_F(Finestra, ASaveAsThatFailsSaysWhy) {
    for (const SaveAsCase& c : kSaveAs) {
        SCOPED_TRACE(c.what);
        script.messages.clear();
        const std::string open = w->archivio->GetArchive().ToStd();
        const std::string target = c.openArchive ? open : dir.File("manca/copia.dat");
        if (c.openArchive) MakeReadOnly(OnDisk(open), true);
        script.files = {target};
        Azione("actSalva");
        if (c.openArchive) MakeReadOnly(OnDisk(open), false);
        ASSERT_EQ(script.messages.size(), 1u);
        // Only a file that is there is said to stay as it was.
        EXPECT_EQ(script.messages[0], "Non riesco a salvare l'archivio " + target + ": " +
                                          c.reason +
                                          (c.openArchive ? ". Il file resta com'era." : "."));
        EXPECT_EQ(w->archivio->GetArchive().ToStd(), open) << "the archive keeps its path";
        EXPECT_FALSE(fs::exists(dir.File("manca")));
    }
}

// The save before another archive opens, onto a file made read-only: the
// reason, and the work kept: another name, or (No) the archive stays open
// with it and the other does not open.
TEST_F(Finestra, AnOrdinarySaveThatFailsGivesTheReasonNotAGuess) {
    const std::string open = w->archivio->GetArchive().ToStd();
    Condominio();
    MakeReadOnly(OnDisk(open), true);
    const std::string other = dir.File("altro.dat");
    fs::copy_file(OnDisk(open), other);
    script.files = {other};
    script.answers = {IDNO};
    Azione("actCarica");
    MakeReadOnly(OnDisk(open), false);
    ASSERT_EQ(script.messages.size(), 1u) << testing::PrintToString(script.messages);
    EXPECT_EQ(script.messages[0], "Non riesco a salvare l'archivio " + open +
                                      ": il file \xE8 in sola lettura. Il file resta "
                                      "com'era.\r\rVuoi salvare il lavoro con un altro "
                                      "nome?\r\rNo: resta aperto questo archivio, con il "
                                      "lavoro.");
    EXPECT_EQ(w->archivio->GetArchive().ToStd(), open);
    EXPECT_EQ(Text("select Nome from Condomini"), "Aurora");
}

} // namespace
