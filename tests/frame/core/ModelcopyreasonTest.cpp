// A first start whose model file is there but cannot be copied to the
// default data file, with no download to make up for it, tells the person
// why; a copy that works, or no model at all, says nothing.
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "components/data/Zorvanarchive.h"
#include "frame/core/Clsvclapplication.h"
#include "platform/vcl/core/Modal.h"
#include "tests/support/EnvScope.h"
#include "tests/support/NoRootFileRights.h"
#include "tests/support/TempDir.h"
#include "utilities/core/Utilitiescomuni.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What stands where the default data file goes.
enum class Posto { libero, cartellaAlPosto, cartellaSolaLettura };

struct Case {
    const char* what;
    bool model; // a model file beside the program
    Posto posto;
    bool told;
};

const std::string kCopyMessage = "Non riesco a copiare l'archivio modello ";

const Case kCases[] = {
    {"the copy cannot be made", true, Posto::cartellaSolaLettura, true},
    {"the copy is made", true, Posto::libero, false},
    // Nothing is copied over a folder, nor said here: the window tells of
    // what stands there (before: «Cannot create file», in English).
    {"a folder where the copy goes", true, Posto::cartellaAlPosto, false},
    // A first start without a model makes an archive of its own: no fault.
    {"no model", false, Posto::cartellaAlPosto, false},
};

// Before, the copy's failure was dropped and the first start went on as if
// there had been no model.
TEST(ModelCopyReason, AModelThatCannotBeCopiedIsToldWithWhy) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        testsupport::EnvScope data{"XDG_DATA_HOME", dir.File("data").c_str()};
        testsupport::EnvScope appData{"APPDATA", nullptr};
        const quilbase::WebSettings savedWeb = quilbase::GetWebSettings();
        quilbase::WebSettings web = savedWeb;
        web.host = "";
        quilbase::SetWebSettings(web);
        const std::string name = "Modello" + std::to_string(getpid());
        const std::string model = ProgramFolder().Str() + "Modelli/" + name + ".dat";
        const std::string target = dir.File("data") + "/QUIL/" + name + "/" + name + ".dat";
        if (c.model) {
            fs::create_directories(fs::path(model).parent_path());
            testsupport::WriteWholeFile(model, "modello");
        }
        if (c.posto == Posto::cartellaAlPosto) fs::create_directories(target);
        if (c.posto == Posto::cartellaSolaLettura) {
            fs::create_directories(fs::path(target).parent_path());
            fs::permissions(fs::path(target).parent_path(),
                            fs::perms::owner_read | fs::perms::owner_exec);
        }

        // The copy's messages; the download that follows may complain of
        // its own (its library is not beside this test program).
        std::vector<std::string> shown;
        {
            TModalHookScope answer{[&](TModalRequest& r) {
                const std::string text = r.Text.Str();
                if (text.rfind(kCopyMessage, 0) == 0) shown.push_back(text);
                return IDOK;
            }};
            TZorvanArchive archive{nullptr};
            clsVCLApplication frame(name.c_str(), "NBX", "", false);
            frame.SetArchive(&archive);
            archive.SetArchive(dir.File("mio.dat").c_str());
            // A read-only folder refuses root too.
            std::optional<testsupport::NoRootFileRights> user;
            if (c.posto == Posto::cartellaSolaLettura) user.emplace();
            EXPECT_EQ(frame.PrepareArchive(), c.model && c.posto == Posto::libero);
        }
        std::error_code ignoredPermissions;
        fs::permissions(fs::path(target).parent_path(), fs::perms::owner_all, ignoredPermissions);
        quilbase::SetWebSettings(savedWeb);
        std::error_code ignored;
        fs::remove(model, ignored);
        fs::remove(fs::path(model).parent_path(), ignored); // only when empty

        if (!c.told) {
            EXPECT_TRUE(shown.empty()) << shown[0];
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        const std::string start = kCopyMessage + model + " in " + target + ": ";
        EXPECT_EQ(shown[0].substr(0, start.size()), start) << shown[0];
        // Why: what the write answered, naming the file, in Italian.
        EXPECT_EQ(shown[0], start + "Non riesco a creare il file " + target +
                                ": il file o la sua cartella sono in sola lettura.");
    }
}

} // namespace
