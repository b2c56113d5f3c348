// A save past the process's file-size limit: the program refuses it with
// its reason, as on a full disk, keeps the old file and goes on. Before, the
// limit's signal ended the program in the middle of the save, and with it
// everything not yet saved. The program runs in a process of its own, which
// starts with the signals' own actions as a program does.
#include "app/Nimbraentry.h"
#include "tests/app/Finestra.h"
#include "tests/support/Childrun.h"
#include "tests/support/EnvScope.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr const char* kChildVariable = "NIMBRA_SAVE_LIMIT_CHILD";

class SalvataggioLimite : public apptest::Finestra {
protected:
    void SetUp() override {
        if (!std::getenv(kChildVariable))
            GTEST_SKIP() << "runs as the child of Program.ASavePastTheFileSizeLimitIsRefused";
        Finestra::SetUp();
    }
};

TEST_F(SalvataggioLimite, ASavePastTheFileSizeLimitIsRefusedWithItsReason) {
    std::signal(SIGXFSZ, SIG_DFL);
    Condominio();
    std::string open = w->archivio->GetArchive().ToStd();
    std::replace(open.begin(), open.end(), '\\', '/');
    const std::string before = testsupport::ReadWholeFile(open);
    ASSERT_FALSE(before.empty());
    bool saved = true;
    // The program's own start; the limit is the archive's size, which the
    // new content passes.
    EXPECT_EQ(RunNimbra([&] {
                  rlimit old{};
                  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
                  rlimit limit = old;
                  limit.rlim_cur = before.size();
                  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
                  saved = w->SalvaArchivio();
                  ::setrlimit(RLIMIT_FSIZE, &old);
              }),
              0);
    EXPECT_FALSE(saved);
    ASSERT_EQ(script.messages.size(), 1u);
    // The reason, and another name offered (No: the archive stays open with
    // its work).
    EXPECT_EQ(script.messages[0],
              "Non riesco a salvare l'archivio " + w->archivio->GetArchive().ToStd() +
                  ": il file supererebbe la dimensione che il sistema consente. Il file resta "
                  "com'era.\r\rVuoi salvare il lavoro con un altro nome?\r\rNo: resta aperto "
                  "questo archivio, con il lavoro.");
    EXPECT_EQ(testsupport::ReadWholeFile(open), before);
    // No temporary of the refused save is left beside it.
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(open).parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".~new"), std::string::npos)
            << entry.path();
    // The work is still there: a save within the limit keeps it.
    EXPECT_TRUE(w->SalvaArchivio());
    EXPECT_NE(testsupport::ReadWholeFile(open), before);
}

TEST(Program, ASavePastTheFileSizeLimitIsRefused) {
    testsupport::EnvScope child(kChildVariable, "1");
    EXPECT_EQ(testsupport::RunSelf("SalvataggioLimite.*"), 0);
}

} // namespace
