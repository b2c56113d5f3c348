// A setting the frame cannot write answers false and says why.
#include "frame/core/Clsvclapplication.h"

#include "tests/support/Brokensettings.h"
#include "tests/support/EnvScope.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <string>

using quilbase::clsString;

namespace {

std::string Std(const clsString& text) {
    return std::string(text.View());
}

// Before, the failure's reason was dropped: false and nothing more.
TEST(FrameRegWrite, AFailedWriteKeepsItsReason) {
    for (const testsupport::BrokenSettings& c : testsupport::kBrokenSettings) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        // The variable is redirected before the settings are broken and the frame is built, so
        // what the frame meets is the damage in the temporary folder.
        testsupport::EnvScope config("XDG_CONFIG_HOME", dir.Path().c_str());
        const std::string file = testsupport::SettingsFileUnder(dir.Path());
        testsupport::BreakSettings(dir.Path(), c);
        clsVCLApplication frame("Nimbra", "NBX", "", false);
        // The reason starts empty, so the text found after RegWrite can only come from that failed
        // write.
        EXPECT_EQ(Std(frame.RegWriteError()), "");
        EXPECT_FALSE(frame.RegWrite("Archivio", "b.dat"));
        EXPECT_NE(Std(frame.RegWriteError()).find(c.reason), std::string::npos)
            << Std(frame.RegWriteError());
        // Some cases carry no file content to compare. Where there is one, the failed write must
        // have left it exactly as it was.
        if (c.settingsFile) {
            EXPECT_EQ(testsupport::ReadWholeFile(file), c.settingsFile);
        }
    }
}

} // namespace
