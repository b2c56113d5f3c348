// ReplaceFileSafely after the move: a folder that cannot be synced leaves the
// new file in place, answers true and says why in errno; a replacement whose
// every step was done leaves errno at 0.
#include "QuilBase/Filereplace.h"

#include "tests/support/NoDescriptorsLeft.h"
#include "tests/support/TempDir.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using quilbase::clsFile;
using quilbase::clsString;
using testsupport::FilesIn;
using testsupport::ReadWholeFile;
using testsupport::TempDir;
using testsupport::WriteWholeFile;

namespace {

constexpr int kMoveStep = 9;

struct Case {
    const char* name;
    bool descriptorsLeft; // from the move on
    int errnoAfter;
};

class FileReplaceFolder : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override { quilbase::SetReplaceStepHook(nullptr); }
};

TEST_P(FileReplaceFolder, TheNewFileStandsAndErrnoTellsWhetherTheFolderWasSynced) {
    const Case& c = GetParam();
    TempDir dir;
    WriteWholeFile(dir.File("a.dat"), "old");
    std::unique_ptr<testsupport::NoDescriptorsLeft> exhausted;
    quilbase::SetReplaceStepHook([&](int step) {
        if (step == kMoveStep && !c.descriptorsLeft)
            exhausted = std::make_unique<testsupport::NoDescriptorsLeft>();
        return true;
    });
    quilbase::ReplaceOptions options;
    options.backup = clsString(dir.File("a.bak").c_str());
    errno = EINVAL; // what came before must not show through
    const bool replaced = quilbase::ReplaceFileSafely(
        clsString(dir.File("a.dat").c_str()),
        [](clsFile& file) { return file.WriteBytes("new", 3); }, options);
    const int reason = errno;
    exhausted.reset();
    EXPECT_TRUE(replaced);
    EXPECT_EQ(reason, c.errnoAfter);
    EXPECT_EQ(ReadWholeFile(dir.File("a.dat")), "new");
    EXPECT_EQ(ReadWholeFile(dir.File("a.bak")), "old");
    EXPECT_EQ(FilesIn(dir.Path()).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileReplaceFolder,
                         ::testing::Values(Case{"FolderSynced", true, 0},
                                           Case{"NoDescriptorForTheFolder", false, EMFILE}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
