// The settings file, read over the compiled-in values as the program reads
// it at start. What is read keeps the reader's promises (a time-out, cap or
// resolution is above 0, a program or file name is not empty); each text,
// written back through the same store, reads back the same; applied, the
// remote login reads its digest setting. The defaults are put back after.
#include "platform/vcl/Settings.h"

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "fuzz/Fuzzing.h"
#include "platform/win/Winpath.h"
#include "remote/Zorvanserver.h"

#include <QSettings>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// QSettings keeps the files it read: each input is a file of its own name,
// so an unchanged size and time never serve the previous input's values.
std::string NextName() {
    static unsigned counter = 0;
    return "settings" + std::to_string(++counter) + ".ini";
}

struct Text {
    const char* group;
    const char* key;
    const quilbase::clsString& value;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Input input(data, size);
    const std::string path = fuzzing::WriteTemp(NextName().c_str(), input.Rest());
    const NimbraSettings s = ReadSettingsFile(path);
    ::unlink(path.c_str());

    if (s.web.connectTimeoutMs <= 0 || s.web.stallTimeoutMs <= 0 || s.remote.frameCap == 0 ||
        s.remote.receiveTimeoutMs <= 0 || s.print.pdfResolution <= 0)
        Fail("a number that must be above 0 is not");
    if (s.package.libraryFileName.IsEmpty() || s.package.diagnosticLibraryFileName.IsEmpty() ||
        s.package.diagnosticDumpFile.IsEmpty() || s.package.assistanceTool.IsEmpty() ||
        s.speech.program.IsEmpty())
        Fail("a name that must not be empty is");

    const Text texts[] = {
        {"web", "host", s.web.host},
        {"web", "site", s.web.site},
        {"web", "tariffService", s.web.tariffService},
        {"web", "startupRequestPath", s.web.startupRequestPath},
        {"package", "library", s.package.libraryFileName},
        {"package", "assistanceSha256", s.package.assistanceSha256},
        {"speech", "program", s.speech.program},
        {"remote", "acceptedUser", s.remote.acceptedUser},
        {"remote", "passwordDigest", s.remote.passwordDigest},
    };
    const std::string copy = fuzzing::WriteTemp(NextName().c_str(), "");
    {
        QSettings ini(QString::fromStdString(copy), QSettings::IniFormat);
        for (const Text& t : texts)
            ini.setValue(QString::fromLatin1(t.group) + '/' + QString::fromLatin1(t.key),
                         QString::fromStdString(Cp1252ToUtf8(t.value.ToStd())));
    }
    const NimbraSettings again = ReadSettingsFile(copy);
    ::unlink(copy.c_str());
    const Text back[] = {
        {"web", "host", again.web.host},
        {"web", "site", again.web.site},
        {"web", "tariffService", again.web.tariffService},
        {"web", "startupRequestPath", again.web.startupRequestPath},
        {"package", "library", again.package.libraryFileName},
        {"package", "assistanceSha256", again.package.assistanceSha256},
        {"speech", "program", again.speech.program},
        {"remote", "acceptedUser", again.remote.acceptedUser},
        {"remote", "passwordDigest", again.remote.passwordDigest},
    };
    for (std::size_t i = 0; i < std::size(texts); ++i)
        if (texts[i].value.View() != back[i].value.View()) {
            std::fprintf(stderr, "%s/%s does not read back\n", texts[i].group, texts[i].key);
            std::abort();
        }

    ApplySettings(s);
    RemoteLoginAccepted(s.remote.acceptedUser, "password");
    ApplySettings(DefaultSettings());
    return 0;
}
