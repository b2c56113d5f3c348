// Clsvclapplication: the application frame (clsVCLApplication) and its bridge
// to the package library (clsQuilCall), with the command documents the frame
// hands to that library.
//
// The frame holds the application's identity, its command-line options and
// per-user registry settings, shows (and optionally speaks) its messages and
// passes every web and speech request to the package library, one blocking
// call each.
//
// Invariants:
//   1. The first frame constructed is the global frame (GlobalApplication());
//      a later frame never replaces it, and a frame clears the pointer only
//      when it is the one destroyed.
//   2. The constructor reads the registry and the command line (ParamStr
//      reads /proc/self/cmdline) and, only with a web site, makes one
//      start-up request through the package library; so a frame may be built
//      before main, before any Qt object exists.
//   3. The bridge is empty or fully loaded: a library is kept only when it has
//      "CallRegisterUser" and "CallFreeUser" and registered a user above 0;
//      any failed load leaves every handle and the user zero, so the next
//      request tries again.
//   4. Answers of the library are assembled from buffers of the sizes it
//      reports, so any byte (NUL included) passes unchanged.
//   5. The speech state (last text, stopwatch) is one per process, shared by
//      all frames; it only grows stale, it is never reset.
//   6. Everything runs on the main thread.
#pragma once

#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "win/Winlibrary.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace quilbase {
class clsXML;
}
class TZorvanArchive;

// --- Package bridge (Quilcallbridge.cpp) ---------------------------------------

class clsQuilCall {
public:
    using RegisterUserProc = int (*)();
    using FreeUserProc = void (*)(int user);
    using ExecuteProc = int (*)(int user, const char* data, int length);
    using GetBufferSizeProc = int (*)(int user);
    using PopBufferProc = int (*)(int user, char* buffer);

    clsQuilCall() = default;
    ~clsQuilCall();
    clsQuilCall(const clsQuilCall&) = delete;
    clsQuilCall& operator=(const clsQuilCall&) = delete;

    // True at once when a library is loaded, whatever the path.
    bool Load(const quilbase::clsString& path);
    // 0 when the library executed the request; answer gets its buffers,
    // after "Errore\r\n" when it failed. 1 when no usable library is loaded.
    int Execute(const quilbase::clsXML& request, quilbase::clsString& answer);
    // The empty state (the library is neither told nor unloaded).
    void Reset();

    bool Loaded() const { return module_ != nullptr; }
    int User() const { return user_; }
    const quilbase::clsString& Path() const { return path_; }

private:
    HMODULE module_ = nullptr;
    RegisterUserProc registerUser_ = nullptr;
    FreeUserProc freeUser_ = nullptr;
    ExecuteProc execute_ = nullptr;
    GetBufferSizeProc getBufferSize_ = nullptr;
    PopBufferProc popBuffer_ = nullptr;
    int user_ = 0;
    quilbase::clsString path_;
};

// Request types of a command document: 1 get, 2 patch, anything else post.
constexpr int kRequestGet = 1;
constexpr int kRequestPatch = 2;
constexpr int kRequestPost = 3;

// Fills the command document under root:
//   quil / commands / command type="get|patch|post"
//       fields / field name="..."   (one per field, in list order)
//       url                          (the address)
// False, root untouched, when url is empty.
bool BuildCommand(quilbase::clsXML& root, const quilbase::clsString& url,
                  const quilbase::clsStrings& fields, int type);

// --- Release list (Frameweb.cpp) ----------------------------------------------

// One release of the program update's release list.
struct UpdateRelease {
    quilbase::clsString address;
    quilbase::clsString digest;
    quilbase::clsString setup; // the setup's file name, never a path
};

// Reads the downloaded list and deletes it. The release is taken from the
// line after the first line that equals header (letter case ignored, nothing
// trimmed); a missing field stays empty. False when no line is the header or
// the setup's name is no file.
bool ReadReleaseList(const quilbase::clsString& listFile, const quilbase::clsString& header,
                     UpdateRelease& release);

// --- Addresses of the web settings (Frameweb.cpp) ------------------------------

// An address of the web settings as the program uses it, or why it cannot
// be used, in words for a person naming the setting and its file: "l'indirizzo
// del sito del produttore non \xE8 impostato ([web] host nel file ...)", or
// that the one set cannot be read.
struct WebAddress {
    quilbase::clsString address;
    quilbase::clsString fault; // empty when the address can be used
};

// An address reads when it has no blank, control or non-ASCII byte and any
// scheme it names is http or https (the package library's only ones).
bool ReadableAddress(std::string_view address);
// The maker's host ([web] host, kept as it is written): updates,
// downloads, the assistance.
WebAddress MakerHost();
// The tariff service ([web] tariffService), kept obfuscated: the text that
// clsString::Obfuscate gives of the address (Base64 of eight random bytes
// and the address, scrambled with the built-in key); the address made plain.
WebAddress TariffService();

// --- Frame object (Clsvclapplication.cpp) --------------------------------------

// Progress of a transfer: bytes done and expected (0 when unknown).
using TQuilProgressEvent = std::function<void(std::int64_t done, std::int64_t total)>;

class clsVCLApplication {
public:
    // The registry value of the extra setting.
    static constexpr const char* kExtraSettingName = "ExtraSetting";

    clsVCLApplication(const quilbase::clsString& name, const quilbase::clsString& tag,
                      const quilbase::clsString& webSite, bool diagnosticMode);
    clsVCLApplication(const clsVCLApplication&) = delete;
    clsVCLApplication& operator=(const clsVCLApplication&) = delete;

    // Virtual operations, in slot order.
    virtual ~clsVCLApplication();                                                        // 1
    virtual bool AcceptPrivacy();                                                        // 2
    virtual bool Message(const quilbase::clsString& text, bool warning, bool yesNo);     // 3
    virtual void ShowStatus(const quilbase::clsString& text);                            // 4
    virtual bool Update(TQuilProgressEvent progress, const quilbase::clsString& folder); // 5
    virtual void OpenWebSite();                                                          // 6
    virtual void SetArchive(TZorvanArchive* archive);                                    // 7
    virtual void OpenArchive(const quilbase::clsString& path);                           // 8
    // The archive's saves and writes (9 to 13) answer whether they were made:
    // [[nodiscard]], and GCC's own attribute, which GCC 12 checks on virtual
    // calls too (Zorvanarchive.h says the same of the archive's writes).
    [[nodiscard, gnu::warn_unused_result]] virtual bool SaveArchive();   // 9
    [[nodiscard, gnu::warn_unused_result]] virtual bool CloseArchive();  // 10
    [[nodiscard, gnu::warn_unused_result]] virtual bool CreateArchive(); // 11
    [[nodiscard, gnu::warn_unused_result]] virtual int UpgradeArchive(); // 12
    [[nodiscard, gnu::warn_unused_result]] virtual bool
    DeleteOrphans(const quilbase::clsString& table, const quilbase::clsString& keyField,
                  const quilbase::clsString& parentTable, const quilbase::clsString& linkField,
                  const quilbase::clsString& extraCondition);              // 13
    virtual bool HideMainWindow();                                         // 14
    virtual quilbase::clsString UploadUrl();                               // 15

    // The string value under "\Software\Quil\<name>", or defaultValue.
    quilbase::clsString RegRead(const quilbase::clsString& valueName,
                                const quilbase::clsString& defaultValue);
    // False when the value could not be written; RegWriteError then says why
    // (it keeps the last failure's reason).
    bool RegWrite(const quilbase::clsString& valueName, const quilbase::clsString& value);
    const quilbase::clsString& RegWriteError() const { return regWriteError_; }
    // True when the package library took the request (see Speak's steps in
    // Clsvclapplication.cpp).
    bool Speak(const quilbase::clsString& text, bool stop = false, bool test = false);
    // The archive handling (Framearchive.cpp). CreateArchive fills a new
    // archive (nothing here) and answers whether it holds what it should.
    // SaveArchive answers whether
    // the open archive is saved (true when none is open); CloseArchive closes
    // it once saved and otherwise leaves it open, changes and all, answering
    // false: so does OpenArchive, which opens nothing then. NewArchive leaves
    // the component disconnected on the new file and answers whether the file
    // was made and saved; PrepareArchive answers whether the file at the
    // component's path exists afterwards (false without a component), and
    // tells the person why a model file that is there could not be copied
    // when no download took its place. Where a folder stands at the data
    // file's path, or its folder is a file or cannot be made, nothing is
    // copied or downloaded: the caller tells of what stands there.
    [[nodiscard]] bool NewArchive(const quilbase::clsString& path);
    bool PrepareArchive();
    // 0 when the package library executed the request. 1 when it did not,
    // also when the request raised (a library that reports absurd buffer
    // sizes, no memory left, a box that cannot be shown): PackageError then
    // says why.
    int CallPackage(const quilbase::clsXML& request, quilbase::clsString& answer);
    // Why the last request raised; empty when it raised nothing (every
    // request starts it empty).
    const quilbase::clsString& PackageError() const { return packageError_; }
    // Why the last UpgradeArchive stopped short (it answered -1), in the
    // program's words; empty when it did not.
    const quilbase::clsString& UpgradeError() const { return upgradeError_; }

    // --- Web traffic (Frameweb.cpp) ---
    // A get of the address without pairs, else a post of its query pairs (a
    // pair named "?..." is dropped); the answer replaces fileName when that is
    // given. True when the request succeeded with a non-empty answer.
    bool Download(const quilbase::clsString& url, const quilbase::clsString& fileName,
                  TQuilProgressEvent progress = {}, const quilbase::clsString& user = {},
                  const quilbase::clsString& password = {});
    // True when the library executed the request (false for an empty url).
    bool WebRequest(const quilbase::clsString& url, quilbase::clsString& answer,
                    const quilbase::clsStrings& fields, int type);
    // Posts file under fieldName, in chunks of chunkSize bytes when that is
    // above 0 and below its size; ok (when given) tells whether every part was
    // taken. The reply of the last request.
    quilbase::clsString PostFile(const quilbase::clsString& url, const quilbase::clsString& file,
                                 const quilbase::clsString& fieldName, bool* ok, int chunkSize,
                                 const quilbase::clsStrings& fields);
    using TQuilStatusCallback = void (*)(const quilbase::clsString& text);
    // Downloads the setup of section's release, checks it and, after the
    // user's yes, opens it; true only then.
    bool UpdateProgram(const quilbase::clsString& section, const quilbase::clsString& folder,
                       TQuilProgressEvent progress, TQuilStatusCallback status);
    // Starts the remote-assistance tool, fetching it first when missing.
    bool RemoteAssistance(TQuilProgressEvent progress = {});

    // --- Accessors ---
    TZorvanArchive* Archive() const { return archive_; }
    clsQuilCall& Bridge() { return quilCall_; }
    int MouseWheel() const { return mouseWheel_; }
    bool DecimalPointIsComma() const { return decimalPointIsComma_; }
    bool SpeechOn() const { return speechOn_; }
    void SetSpeechOn(bool on) { speechOn_ = on; }
    bool StartupOk() const { return startupOk_; }
    bool DiagnosticMode() const { return diagnosticMode_; }
    int Profiler() const { return profiler_; }
    int Voice() const { return voice_; }
    void SetVoice(int voice) { voice_ = (voice >= 0 && voice <= 2) ? voice : 0; }
    int RepeatInterval() const { return repeatInterval_; }
    void SetRepeatInterval(int ms) { repeatInterval_ = ms; }
    int Volume() const { return volume_; }
    void SetVolume(int percent) { volume_ = percent; }
    int Pitch() const { return pitch_; }
    void SetPitch(int pitch) { pitch_ = pitch; }
    const quilbase::clsString& Name() const { return name_; }
    const quilbase::clsString& Tag() const { return tag_; }
    const quilbase::clsString& WebSite() const { return webSite_; }
    const quilbase::clsString& Version() const { return version_; }
    int ExtraSetting() const { return extraSetting_; }
    int NewsUpdate() const { return newsUpdate_; }
    const quilbase::clsString& ProgramPath() const { return programPath_; }
    const quilbase::clsStrings& Options() const { return options_; }
    bool PrivacyAccepted() const { return privacyAccepted_; }
    // The number OpenWebSite sends after "&k=".
    int SiteCode() const { return siteCode_; }

protected:
    // Kept by an UpgradeArchive for UpgradeError.
    quilbase::clsString upgradeError_;

private:
    TZorvanArchive* archive_ = nullptr;
    clsQuilCall quilCall_;
    int mouseWheel_ = 0;
    bool decimalPointIsComma_ = false;
    bool speechOn_ = false;
    bool startupOk_ = false;
    bool diagnosticMode_ = false;
    int profiler_ = 0;
    int voice_ = 0;
    int repeatInterval_ = 1000;
    int volume_ = 70;
    int pitch_ = -4;
    quilbase::clsString name_;
    quilbase::clsString tag_;
    quilbase::clsString webSite_;
    quilbase::clsString version_;
    int extraSetting_ = 0;
    int newsUpdate_ = 1;
    quilbase::clsString programPath_;
    quilbase::clsStrings options_;
    bool privacyAccepted_ = true;
    quilbase::clsString regWriteError_;
    quilbase::clsString packageError_;
    int siteCode_ = 1;
};

// The global frame: the first one constructed, null when none lives.
clsVCLApplication* GlobalApplication();
