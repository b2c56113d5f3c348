// What a request to the package library raises is kept for the frame's
// warnings: the request answers as failed, PackageError says why, and the
// update's warning and the remote assistance's status name it.
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsxml.h"
#include "frame/core/Clsvclapplication.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/core/Sysutils.h"
#include "tests/support/EnvScope.h"
#include "tests/support/Openerrecorder.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using quilbase::clsString;
using testsupport::EnvScope;

namespace {

// A frame whose status line fails on one text and keeps the others.
class StatusFrame : public clsVCLApplication {
public:
    explicit StatusFrame(const char* name) : clsVCLApplication(name, "NBX", "", false) {}
    void ShowStatus(const clsString& text) override {
        if (text.ToStd() == failOn) throw Exception("la barra di stato non risponde.");
        statuses.push_back(text.ToStd());
    }
    std::string failOn;
    std::vector<std::string> statuses;
};

constexpr const char* kMissingLibraryBox = "Non trovo QuilCall.DLL!";

class PackageError : public ::testing::Test {
protected:
    PackageError() {
        for (const char* folder : {"data", "config", "tmp"})
            std::filesystem::create_directories(dir_.File(folder));
        saved_ = quilbase::GetPackageSettings();
        quilbase::PackageSettings package = saved_;
        package.libraryFileName = "libquilcall_manca.so";
        package.assistanceTool = "";
        quilbase::SetPackageSettings(package);
        savedWeb_ = quilbase::GetWebSettings();
        quilbase::WebSettings web = savedWeb_;
        web.host = "http://127.0.0.1:9";
        quilbase::SetWebSettings(web);
    }
    ~PackageError() override {
        quilbase::SetWebSettings(savedWeb_);
        quilbase::SetPackageSettings(saved_);
    }

    // The box that says the library is missing cannot be shown (it raises);
    // every other box is kept.
    int Answer(TModalRequest& r) {
        if (r.Text.Str().rfind(kMissingLibraryBox, 0) == 0) throw Exception("nessuna finestra");
        boxes.push_back(r.Text.Str());
        return (r.Flags & MB_YESNO) ? IDYES : IDOK;
    }

    testsupport::TempDir dir_;
    EnvScope data_{"XDG_DATA_HOME", dir_.File("data").c_str()};
    EnvScope config_{"XDG_CONFIG_HOME", dir_.File("config").c_str()};
    EnvScope tmp_{"TMPDIR", dir_.File("tmp").c_str()};
    quilbase::PackageSettings saved_;
    quilbase::WebSettings savedWeb_;
    std::vector<std::string> boxes;
};

// Before, the request answered 1 and nothing said why.
TEST_F(PackageError, ARequestThatRaisesAnswersFailedAndKeepsWhy) {
    StatusFrame frame("NimbraPacchetto");
    quilbase::clsXML request;
    clsString answer;
    {
        TModalHookScope hook([this](TModalRequest& r) { return Answer(r); });
        EXPECT_EQ(frame.CallPackage(request, answer), 1);
    }
    EXPECT_EQ(frame.PackageError(), clsString("nessuna finestra"));
    // A request that raises nothing starts the reason empty again.
    TModalHookScope quiet([](TModalRequest&) { return IDOK; });
    EXPECT_EQ(frame.CallPackage(request, answer), 1);
    EXPECT_EQ(frame.PackageError(), clsString());
}

// Before, both warnings said only that the download failed.
TEST_F(PackageError, TheUpdateWarningsNameWhatTheDownloadRaised) {
    struct Case {
        bool update;
        const char* warning;
    };
    const Case cases[] = {
        {true, "Errore: non riesco ad aggiornare il programma: nessuna finestra."},
        {false, "Non riesco a scaricare il file dal server: nessuna finestra."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        boxes.clear();
        StatusFrame frame("NimbraPacchetto");
        TModalHookScope hook([this](TModalRequest& r) { return Answer(r); });
        const clsString folder(dir_.File("tmp").c_str());
        EXPECT_FALSE(c.update ? frame.Update({}, folder)
                              : frame.UpdateProgram("[Nimbra]", folder, {}, nullptr));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], c.warning);
    }
}

// Before, the status said only that the tool was not available.
TEST_F(PackageError, TheAssistanceStatusNamesWhatWasRaisedAndThePageStillOpens) {
    testsupport::OpenerRecorder opener(dir_.File("opener"));
    StatusFrame frame("NimbraAssistenza");
    frame.failOn = "Attendi...";
    TModalHookScope hook([this](TModalRequest& r) { return Answer(r); });
    EXPECT_FALSE(frame.RemoteAssistance());
    ASSERT_FALSE(frame.statuses.empty());
    EXPECT_EQ(frame.statuses.back(),
              "Software di Assistenza non disponibile: la barra di stato non risponde.");
    EXPECT_EQ(opener.Next(), "http://127.0.0.1:9/index-assistenza-quil.php");
}

} // namespace
