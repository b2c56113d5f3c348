// The consent to remote assistance that the frame cannot store: the answer
// holds for this time and the person is told why it was not kept.
#include "frame/core/Clsvclapplication.h"

#include "platform/vcl/core/Modal.h"
#include "tests/support/Brokensettings.h"
#include "tests/support/EnvScope.h"
#include "tests/support/TempDir.h"
#include "utilities/core/Utilitiescomuni.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Before, the failed write was dropped: the consent box alone (and the
// refusal's box after a No), and the next start asked as if never answered
// without anyone knowing why.
TEST(FramePrivacy, AnAnswerThatCannotBeStoredSaysWhy) {
    for (const testsupport::BrokenSettings& broken : testsupport::kBrokenSettings) {
        for (const int answer : {IDYES, IDNO}) {
            SCOPED_TRACE(std::string(broken.what) + (answer == IDYES ? ", Yes" : ", No"));
            testsupport::TempDir dir;
            testsupport::EnvScope config("XDG_CONFIG_HOME", dir.Path().c_str());
            testsupport::BreakSettings(dir.Path(), broken);
            clsVCLApplication frame("Nimbra", "NBX", "", false);
            std::vector<TModalRequest> boxes;
            TModalHookScope responder([&](TModalRequest& r) {
                boxes.push_back(r);
                return boxes.size() == 1 ? answer : IDOK;
            });
            EXPECT_EQ(frame.AcceptPrivacy(), answer == IDYES);
            ASSERT_EQ(boxes.size(), answer == IDYES ? 2u : 3u);
            EXPECT_EQ(boxes[0].Text.Str(), std::string(AcceptanceText(2).View()));
            EXPECT_EQ(boxes[1].Text.Str(), std::string("Non riesco a registrare la tua risposta: ") +
                                               broken.reason + ".");
            EXPECT_EQ(boxes[1].Flags, MB_ICONEXCLAMATION | MB_OK);
            // A No is still told what it does, after the warning.
            if (answer == IDNO) {
                EXPECT_EQ(boxes[2].Text.Str().rfind("Non hai accettato la nomina", 0), 0u);
            }
            if (broken.settingsFile) {
                EXPECT_EQ(testsupport::ReadWholeFile(testsupport::SettingsFileUnder(dir.Path())),
                          broken.settingsFile);
            }
        }
    }
}

} // namespace
