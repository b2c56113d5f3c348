// Clsvclapplication (frame object): construction, registry settings, messages,
// speech, and the update slot that is built later.
#include "frame/core/Clsvclapplication.h"

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clstimer.h"
#include "QuilBase/Clsxml.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/core/Sysutils.h"
#include "utilities/core/Utilitiescomuni.h"

#include <memory>

using quilbase::clsString;
using quilbase::clsXML;

namespace {

constexpr const char* kRegistryKey = "\\Software\\Quil\\";
// What No to the assistance's appointment does: nothing else is asked, and
// the program stays as it was.
constexpr const char* kRefusedPrivacyText =
    "Non hai accettato la nomina: l'assistenza remota non parte.\n\nIl programma resta aperto "
    "e puoi continuare a lavorare. Se chiederai di nuovo l'assistenza remota, ti verr\xE0 "
    "mostrata di nuovo la nomina e potrai accettarla.";
// The consent to the technician's temporary appointment as data processor.
constexpr int kAssistanceConsent = 2;

// Indexed by the frame's voice.
constexpr const char* kVoices[] = {"", "Gender=Male", "Gender=Female"};

clsVCLApplication* gApplication = nullptr;

// The last text handed to the library and the time since, for every frame.
struct SpeechState {
    clsString lastText;
    quilbase::clsTimer stopwatch{"speech", true};
};

SpeechState& Speech() {
    static SpeechState state;
    return state;
}

// The decimal number at the start of the text ("12abc" is 12), as atol reads it.
int Number(const clsString& text) {
    return quilbase::Atol32(text.c_str());
}

} // namespace

clsVCLApplication* GlobalApplication() {
    return gApplication;
}

clsVCLApplication::clsVCLApplication(const clsString& name, const clsString& tag,
                                     const clsString& webSite, bool diagnosticMode)
    : diagnosticMode_(diagnosticMode), name_(name), tag_(tag), webSite_(webSite) {
    if (!gApplication) gApplication = this;

    extraSetting_ = Number(RegRead(kExtraSettingName, "0"));
    newsUpdate_ = Number(RegRead("AggiornaNotizie", "1"));
    mouseWheel_ = Number(RegRead("MouseWheel", "0"));
    decimalPointIsComma_ = Number(RegRead("bDecimalPointIsComma", "0")) != 0;
    version_ = ToCls(ProgramVersion(false));
    profiler_ = Number(RegRead("profiler", "0"));

    programPath_ = ToCls(ParamStr(0));
    for (int i = 1; i <= ParamCount(); ++i) {
        const clsString argument = ToCls(ParamStr(i));
        const int equals = argument.Find('=');
        if (equals < 0)
            options_.Put(argument, clsString());
        else
            options_.Put(quilbase::Left(argument, equals), quilbase::Rest(argument, equals + 1));
    }
    if (!webSite_.IsEmpty())
        startupOk_ = Download(webSite_ + quilbase::GetWebSettings().startupRequestPath + "0",
                              clsString(), {}, clsString(), clsString());
}

clsVCLApplication::~clsVCLApplication() {
    if (gApplication == this) gApplication = nullptr;
}

// --- Registry ------------------------------------------------------------------

clsString clsVCLApplication::RegRead(const clsString& valueName, const clsString& defaultValue) {
    const clsString key = kRegistryKey + name_;
    const clsString value = RegReadString(key.c_str(), valueName.c_str(), "");
    return value.IsEmpty() ? defaultValue : value;
}

bool clsVCLApplication::RegWrite(const clsString& valueName, const clsString& value) {
    const clsString key = kRegistryKey + name_;
    return RegWriteString(key.c_str(), valueName.c_str(), value, HKEY_CURRENT_USER,
                          &regWriteError_);
}

// --- Messages and speech ---------------------------------------------------------

bool clsVCLApplication::Message(const clsString& text, bool warning, bool yesNo) {
    if (clsVCLApplication* global = GlobalApplication()) {
        global->Speak(clsString(), true);
        global->Speak(text);
    }
    const int flags =
        (warning ? MB_ICONEXCLAMATION : MB_ICONINFORMATION) | (yesNo ? MB_YESNO : MB_OK);
    return ModalMessageBox(ToAnsi(text), ToAnsi(name_), flags) == IDYES;
}

// Steps: speech off answers false; the same text (ignoring case) within the
// repeat interval is skipped, stop and test requests included; otherwise the
// stopwatch restarts, the text becomes the last text and the voice request
// goes to the library.
bool clsVCLApplication::Speak(const clsString& text, bool stop, bool test) {
    SpeechState& state = Speech();
    if (!speechOn_) return false;
    if (text.Length() == state.lastText.Length() && text.Compare(state.lastText, false) == 0 &&
        state.stopwatch.Elapsed() < repeatInterval_)
        return false;
    state.stopwatch.Start();
    state.lastText = text;

    clsXML root;
    clsXML* voice = root.AddElement("voice");
    voice->SetAttribute("engine", "VOICE");
    if (stop || test) {
        voice->SetAttribute("command", stop ? "STOP" : "TEST");
    } else {
        clsString markup = clsString("<voice required='Language=410;") + kVoices[voice_] + "'>";
        if (pitch_ != 0) markup += clsString("<pitch absmiddle='") + pitch_ + "'>";
        if (volume_ != 100) markup += clsString("<volume level='") + volume_ + "'>";
        markup += quilbase::Replace(text, " file", " fail");
        voice->AddTextElement("text", markup);
    }
    clsString answer;
    return CallPackage(root, answer) == 0;
}

// --- Consent, site, window --------------------------------------------------------

bool clsVCLApplication::AcceptPrivacy() {
    privacyAccepted_ = true;
    const clsString text = AcceptanceText(kAssistanceConsent);
    if (!text.IsEmpty()) privacyAccepted_ = Message(text, false, true);
    // An answer that cannot be stored is still the answer for this time;
    // the person learns why it was not kept.
    if (!RegWrite("privacy", privacyAccepted_ ? "6" : "0"))
        Message(clsString("Non riesco a registrare la tua risposta: ") +
                    ToCls(WithoutFinalStops(ToAnsi(regWriteError_))) + ".",
                true, false);
    if (!privacyAccepted_) Message(kRefusedPrivacyText, true, false);
    return privacyAccepted_;
}

void clsVCLApplication::ShowStatus(const clsString&) {}

void clsVCLApplication::OpenWebSite() {
    const clsString address =
        webSite_ + "?application=" + quilbase::UrlEncode(name_) + "&k=" + siteCode_;
    ShellOpen(ToAnsi(address));
}

bool clsVCLApplication::HideMainWindow() {
    return options_.ValueOf("-hide").Compare("true", false) == 0;
}

clsString clsVCLApplication::UploadUrl() {
    return quilbase::GetWebSettings().host + "/main-upload.php";
}
