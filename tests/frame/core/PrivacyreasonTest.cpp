// The consent to remote assistance that the frame cannot store: the answer
// holds for this time and the person is told why it was not kept.
#include "frame/core/Clsvclapplication.h"

#include "platform/vcl/core/Modal.h"
#include "tests/support/EnvScope.h"
#include "tests/support/TempDir.h"
#include "utilities/core/Utilitiescomuni.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Before, the failed write was dropped: the consent box alone (and the
// refusal's box after a No), and the next start asked as if never answered
// without anyone knowing why.
TEST(FramePrivacy, AnAnswerThatCannotBeStoredSaysWhy) {
    struct Case {
        const char* what;
        const char* settingsFile; // null: the registry's folder is a file
        int answer;
        const char* warning;
    };
    const Case cases[] = {
        {"the registry cannot be made, Yes", nullptr, IDYES,
         "Non riesco a registrare la tua risposta: la chiave non si apre."},
        {"the registry cannot be made, No", nullptr, IDNO,
         "Non riesco a registrare la tua risposta: la chiave non si apre."},
        {"a settings file that does not read", "[General\nArchivio=a.dat\n", IDYES,
         "Non riesco a registrare la tua risposta: il file delle impostazioni non si legge e "
         "resta com'era."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        testsupport::EnvScope config("XDG_CONFIG_HOME", dir.Path().c_str());
        const std::string file = dir.File("nimbra/registry/HKCU/Software/Quil/Nimbra.ini");
        if (c.settingsFile) {
            std::filesystem::create_directories(std::filesystem::path(file).parent_path());
            testsupport::WriteWholeFile(file, c.settingsFile);
        } else {
            testsupport::WriteWholeFile(dir.File("nimbra"), "x");
        }
        clsVCLApplication frame("Nimbra", "NBX", "", false);
        std::vector<TModalRequest> boxes;
        TModalHookScope responder([&](TModalRequest& r) {
            boxes.push_back(r);
            return boxes.size() == 1 ? c.answer : IDOK;
        });
        EXPECT_EQ(frame.AcceptPrivacy(), c.answer == IDYES);
        ASSERT_EQ(boxes.size(), c.answer == IDYES ? 2u : 3u);
        EXPECT_EQ(boxes[0].Text.Str(), std::string(AcceptanceText(2).View()));
        EXPECT_EQ(boxes[1].Text.Str(), c.warning);
        EXPECT_EQ(boxes[1].Flags, MB_ICONEXCLAMATION | MB_OK);
        // A No is still told what it does, after the warning.
        if (c.answer == IDNO)
            EXPECT_EQ(boxes[2].Text.Str().rfind("Non hai accettato la nomina", 0), 0u);
        if (c.settingsFile) {
            EXPECT_EQ(testsupport::ReadWholeFile(file), c.settingsFile);
        }
    }
}

} // namespace
