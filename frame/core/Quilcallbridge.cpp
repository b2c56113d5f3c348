// Clsvclapplication (package bridge): clsQuilCall, BuildCommand and the
// frame's CallPackage.
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsxml.h"
#include "QuilBase/Scopes.h"
#include "frame/core/Clsvclapplication.h"
#include "utilities/core/Utilitiescomuni.h"

#include <string>

using quilbase::clsString;
using quilbase::clsStrings;
using quilbase::clsXML;

namespace {

constexpr const char* kMissingLibraryText =
    "Non trovo QuilCall.DLL!\n\nProva ad aggiornare il programma ed eventualmente contatta "
    "l'assistenza.";
constexpr const char* kFailedAnswer = "Errore\r\n";

template <class Proc> Proc Entry(HMODULE module, const char* name) {
    return reinterpret_cast<Proc>(GetProcAddress(module, name));
}

// The high half is widened to 64 bits before the shift, or its bits would be lost: high 1 and low
// 2 give 4294967298.
std::uint64_t RequestKey() {
    const quilbase::PackageSettings& package = quilbase::GetPackageSettings();
    return (std::uint64_t{package.requestKeyHigh} << 32) | package.requestKeyLow;
}

} // namespace

// --- clsQuilCall ---------------------------------------------------------------

clsQuilCall::~clsQuilCall() {
    // A set module_ means Load registered a user. That user is released first, because freeUser_
    // points into the library that FreeLibrary unloads.
    if (!module_) return;
    if (freeUser_) freeUser_(user_);
    FreeLibrary(module_);
    Reset();
}

// Only forgets the handles and leaves path_ as it is; callers unload the library themselves
// beforehand.
void clsQuilCall::Reset() {
    module_ = nullptr;
    registerUser_ = nullptr;
    freeUser_ = nullptr;
    execute_ = nullptr;
    getBufferSize_ = nullptr;
    popBuffer_ = nullptr;
    user_ = 0;
}

// Once a library is loaded, later calls return true whatever path they give, and path_ keeps the
// one that worked. module_ is set only after registration succeeds, so a failed attempt leaves the
// object ready for another path.
bool clsQuilCall::Load(const clsString& path) {
    if (module_) return true;
    Reset();
    path_ = path;
    HMODULE module = LoadLibrary(path.c_str());
    if (!module) return false;
    registerUser_ = Entry<RegisterUserProc>(module, "CallRegisterUser");
    freeUser_ = Entry<FreeUserProc>(module, "CallFreeUser");
    execute_ = Entry<ExecuteProc>(module, "CallExecute");
    getBufferSize_ = Entry<GetBufferSizeProc>(module, "CallGetBufferSize");
    popBuffer_ = Entry<PopBufferProc>(module, "CallPopBuffer");
    // A missing registration entry counts as user 0 and so takes the same failure path as a
    // refused registration. The other three entries are not checked until Execute.
    const int user = (registerUser_ && freeUser_) ? registerUser_() : 0;
    if (user <= 0) {
        FreeLibrary(module);
        Reset();
        return false;
    }
    module_ = module;
    user_ = user;
    return true;
}

int clsQuilCall::Execute(const clsXML& request, clsString& answer) {
    answer.Clear();
    // Returns 1 with an empty answer when nothing can be called; the library's own result may also
    // be 1.
    if (!module_ || !execute_ || !getBufferSize_ || !popBuffer_ || user_ == 0) return 1;
    clsString text = request.ToXmlText(clsString(), false);
    text.Scramble(RequestKey());
    const int result = execute_(user_, text.c_str(), text.Length());
    if (result != 0) answer = kFailedAnswer;
    // Buffers are drained even after a failed result, so their text follows the error line: the 8
    // characters of kFailedAnswer and buffers of 3 and 5 bytes give 16. A negative size or a
    // nonzero pop ends the loop; a size of 0 does not.
    for (;;) {
        const int size = getBufferSize_(user_);
        if (size < 0) break; // no buffer can have that size
        std::string buffer(static_cast<std::size_t>(size), '\0');
        if (popBuffer_(user_, buffer.data()) != 0) break;
        answer.Append(buffer.data(), size);
    }
    return result;
}

// --- Command documents -----------------------------------------------------------

bool BuildCommand(clsXML& root, const clsString& url, const clsStrings& fields, int type) {
    // Refused before root is touched, so the caller's document stays as it was.
    if (url.IsEmpty()) return false;
    static const clsString chain = "quil(commands(command(fields)))";
    root.AddTree(chain);
    clsXML* command = root.FindPath("quil/commands/command");
    if (!command) return true;
    // Any type other than the two tested is sent as post.
    command->SetAttribute("type", type == kRequestGet     ? "get"
                                  : type == kRequestPatch ? "patch"
                                                          : "post");
    command->AddTextElement("url", url);
    // Each key becomes the name attribute and its value the text: key a with value 1 gives <field
    // name="a">1</field>.
    if (clsXML* list = command->Child("fields"))
        for (int i = 0; i < fields.Count(); ++i)
            list->AddTextElement("field", fields.ValueAt(i))->SetAttribute("name", fields.KeyAt(i));
    return true;
}

// --- clsVCLApplication::CallPackage ----------------------------------------------

namespace {

// Where a diagnostic request is written: a bare name lands in the temporary
// folder.
clsString DumpPath(const clsString& name) {
    // Find gives a position, so 0 also counts as found: a name that starts with a separator is
    // kept whole.
    if (name.Find('/') >= 0 || name.Find('\\') >= 0) return name;
    clsString path = TempFolder();
    path.AppendPathPart(name);
    return path;
}

} // namespace

int clsVCLApplication::CallPackage(const clsXML& request, clsString& answer) {
    // Cleared first so that an earlier call's reason does not outlast it.
    packageError_.Clear();
    return quilbase::KeepingReason(1, packageError_, [&] {
        const quilbase::PackageSettings& package = quilbase::GetPackageSettings();
        const clsString fileName =
            DiagnosticMode() ? package.diagnosticLibraryFileName : package.libraryFileName;
        // In diagnostic mode the request is kept as text, replacing the last.
        if (DiagnosticMode())
            request.ToXmlText().SaveToFile(DumpPath(package.diagnosticDumpFile), true);
        clsString nextToProgram = ToCls(ProgramFolder());
        nextToProgram.AppendPathPart(fileName);
        // The bare name is tried second, leaving the search to LoadLibrary. After one success the
        // first Load returns at once, so a later change of diagnostic mode does not switch
        // libraries.
        if (quilCall_.Load(nextToProgram) || quilCall_.Load(fileName))
            return quilCall_.Execute(request, answer);
        AppInformation(kMissingLibraryText);
        return 1;
    });
}
