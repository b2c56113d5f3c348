// The settings file, read over the compiled-in values as the program reads
// it at start. What is read keeps the reader's promises (a time-out, cap or
// resolution is above 0, a program or file name is not empty); written
// again by the settings writer it reads back to the same values; applied,
// the remote login reads its digest setting. The defaults are put back
// after.
#include "platform/vcl/core/Settings.h"

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "fuzz/Fuzzing.h"
#include "remote/Zorvanserver.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Input input(data, size);
    const NimbraSettings s = ReadSettingsFile(fuzzing::WriteTemp("settings.ini", input.Rest()));

    if (s.web.connectTimeoutMs <= 0 || s.web.stallTimeoutMs <= 0 || s.remote.frameCap == 0 ||
        s.remote.receiveTimeoutMs <= 0 || s.print.pdfResolution <= 0)
        fuzzing::Fail("a number that must be above 0 is not");
    if (s.package.libraryFileName.IsEmpty() || s.package.diagnosticLibraryFileName.IsEmpty() ||
        s.package.diagnosticDumpFile.IsEmpty() || s.package.assistanceTool.IsEmpty() ||
        s.speech.program.IsEmpty())
        fuzzing::Fail("a name that must not be empty is");

    // Every value the file gave, written as the program writes settings,
    // reads back byte for byte.
    const std::string written = SettingsFileText(s);
    if (SettingsFileText(ReadSettingsText(written)) != written)
        fuzzing::Fail("the written settings do not read back as they were");

    ApplySettings(s);
    RemoteLoginAccepted(s.remote.acceptedUser, "password");
    ApplySettings(DefaultSettings());
    return 0;
}
