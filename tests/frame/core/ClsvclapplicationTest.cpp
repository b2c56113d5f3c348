// The frame object and its package bridge, over stand-in package libraries
// built next to this program (doubles/Quilcalldouble.cpp).
#include "frame/core/Clsvclapplication.h"

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsxml.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/core/Sysutils.h"
#include "tests/support/Childrun.h"
#include "tests/support/EnvScope.h"
#include "tests/support/Fifo.h"
#include "tests/support/TempDir.h"
#include "utilities/core/Utilitiescomuni.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using quilbase::clsString;
using quilbase::clsStrings;
using quilbase::clsXML;
using testsupport::EnvScope;
using testsupport::Fifo;
using testsupport::TempDir;

namespace {

// Only the variable's presence counts: the code tests getenv for null and never looks at the
// value. In an ordinary run it is unset, so gEarlyFrame stays null and the tests start without a
// global frame. Being constexpr, the name is ready before gEarlyFrame's initializer reads it.
constexpr const char* kChildVariable = "NIMBRA_TEST_FRAME_CHILD";

// In a child run, the frame is built as the application builds it: before main.
std::unique_ptr<clsVCLApplication>
    gEarlyFrame(std::getenv(kChildVariable) ? new clsVCLApplication("Nimbra", "NBX", "", false)
                                            : nullptr);

std::string Std(const clsString& text) {
    return text.ToStd();
}

// Joins the two halves of the key. The high half is widened before the shift so that its bits are
// kept: high 1 and low 2 give 0x100000002.
std::uint64_t RequestKey() {
    const quilbase::PackageSettings& package = quilbase::GetPackageSettings();
    return (std::uint64_t{package.requestKeyHigh} << 32) | package.requestKeyLow;
}

class Frame : public ::testing::Test {
protected:
    // Package settings are shared by the whole process, so each test saves them here and the
    // destructor puts them back. Without this, a library name set by one test would reach the
    // next.
    Frame() { saved_ = quilbase::GetPackageSettings(); }
    ~Frame() override { quilbase::SetPackageSettings(saved_); }

    // The library CallPackage loads: lib<name>.so.
    static void UseLibrary(const std::string& name) {
        // Starts from the current settings, so only the library name changes. Tests call this
        // before they build the frame they send requests through.
        quilbase::PackageSettings settings = quilbase::GetPackageSettings();
        settings.libraryFileName = ("lib" + name + ".so").c_str();
        quilbase::SetPackageSettings(settings);
    }
    // Path of a double built next to this program.
    static clsString Double(const std::string& name) {
        // The file name is joined with no separator, so the folder text has to end with one.
        return ToCls(ProgramFolder()) + ("lib" + name + ".so").c_str();
    }
    // The double's log, one line per call.
    std::vector<std::string> Log() const {
        // Only lines closed by a newline are returned; an unfinished last line is dropped.
        // "register\nfree 7\n" gives two entries, an empty text gives none.
        std::vector<std::string> lines;
        const std::string all = testsupport::ReadWholeFile(log_);
        for (std::size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos;
             start = end + 1)
            lines.push_back(all.substr(start, end - start));
        return lines;
    }
    // Searching backwards from position 0 can match only at the start of the line, so each
    // "execute" line adds 1 and the register and free lines add 0.
    int Executes() const {
        int n = 0;
        for (const std::string& line : Log())
            n += line.rfind("execute", 0) == 0;
        return n;
    }
    // The last request the double received, unscrambled.
    clsString LastRequest() const {
        // The key comes from the settings in force now, so they must still hold the key the
        // request was scrambled with.
        clsString text(testsupport::ReadWholeFile(log_ + ".request"));
        return text.Unscramble(RequestKey());
    }
    // Runs this program again with only filter's test and the arguments.
    int RunChild(const std::string& filter, const std::vector<std::string>& arguments) {
        // The variable stays set until RunSelf has returned. The child also inherits the fixture's
        // environment, so both processes use the same registry folder, and the child hands back
        // its findings by writing a registry value that the parent then reads.
        EnvScope child(kChildVariable, "1");
        return testsupport::RunSelf(filter, arguments);
    }

    // The order of these members matters. config_ and log_ take their paths from dir_, and
    // logVariable_ takes its value from log_. Destruction runs the other way, so the variables are
    // put back before dir_ goes.
    TempDir dir_;
    EnvScope config_{"XDG_CONFIG_HOME", dir_.Path().c_str()};
    std::string log_ = dir_.File("log");
    EnvScope logVariable_{"NIMBRA_TEST_DOUBLE_LOG", log_.c_str()};
    quilbase::PackageSettings saved_;
};

// An empty answer can mean a missing value or one stored empty, since the default is empty too.
clsString Registry(const char* value) {
    return RegReadString("\\Software\\Quil\\Nimbra", value, "");
}

// --- Bridge ------------------------------------------------------------------------

TEST_F(Frame, ALibraryIsKeptOnlyWhenItRegisteredAUserAndCanFreeIt) {
    struct Case {
        const char* library;
        bool loads;
    } cases[] = {
        {"quilcalldouble", true},
        {"quilcalldouble_refused", false}, // CallRegisterUser answers 0
        {"quilcalldouble_nofree", false},  // registers, but could never free
        {"nessuna", false},
    };
    // Each case needs a fresh bridge, because one that is already loaded answers true for any
    // path.
    for (const Case& c : cases) {
        clsQuilCall bridge;
        EXPECT_EQ(bridge.Load(Double(c.library)), c.loads) << c.library;
        EXPECT_EQ(bridge.Loaded(), c.loads) << c.library;
        // The double gives out user number 7, the same number it logs when the user is freed. A
        // bridge that kept no library reports 0.
        EXPECT_EQ(bridge.User(), c.loads ? 7 : 0) << c.library;
        // The path is remembered even when the load fails.
        EXPECT_EQ(Std(bridge.Path()), Std(Double(c.library)));
        clsXML request;
        // Begins with an old text to show that a failed Execute empties the answer: for "nessuna"
        // the result is 1 and "vecchia" becomes "".
        clsString answer = "vecchia";
        EXPECT_EQ(bridge.Execute(request, answer), c.loads ? 0 : 1) << c.library;
        if (!c.loads) {
            EXPECT_EQ(Std(answer), "");
        }
    }
}

TEST_F(Frame, ALoadedBridgeAnswersTrueForAnyPathAndFreesItsUserWhenDestroyed) {
    {
        clsQuilCall bridge;
        ASSERT_TRUE(bridge.Load(Double("quilcalldouble")));
        // True here does not mean that the given path was loaded. The bridge keeps its first
        // library, and the path stays that of the first load.
        EXPECT_TRUE(bridge.Load("/nessun/posto.so"));
        EXPECT_EQ(Std(bridge.Path()), Std(Double("quilcalldouble")));
    }
    // The log is read after the inner scope closes, because the user is freed by the bridge's
    // destructor. The single "register" shows that the second Load registered nobody.
    EXPECT_EQ(Log(), (std::vector<std::string>{"register", "free 7"}));
}

TEST_F(Frame, ExecuteSendsScrambledCrLfXmlAndCollectsEveryBufferByteForByte) {
    struct Case {
        const char* library;
        int result;
        // A std::string with an explicit length, since building it from a plain literal would stop
        // at the first zero byte. Three words of 3 bytes and three zeros make 12; "Errore\r\n"
        // adds 8 in front, giving 20. On failure, that prefix comes even when the double returns
        // no data.
        std::string answer;
    } cases[] = {
        {"quilcalldouble", 0, std::string("uno\0due\0\0tre", 12)},
        {"quilcalldouble_failed", 5, std::string("Errore\r\nuno\0due\0\0tre", 20)},
        {"quilcalldouble_empty", 0, ""},
        {"quilcalldouble_failedempty", 5, "Errore\r\n"},
    };
    for (const Case& c : cases) {
        clsQuilCall bridge;
        ASSERT_TRUE(bridge.Load(Double(c.library)));
        clsXML request;
        clsStrings fields;
        fields.Put("a", "1");
        ASSERT_TRUE(BuildCommand(request, "http://127.0.0.1/x", fields, kRequestGet));
        clsString answer;
        EXPECT_EQ(bridge.Execute(request, answer), c.result) << c.library;
        // Compares the whole view, zero bytes included; a comparison through c_str() would see
        // only "uno".
        EXPECT_TRUE(answer.View() == c.answer) << c.library;
        EXPECT_EQ(Std(LastRequest()), Std(request.ToXmlText(clsString(), false)));
        // The equality above would also hold if neither text had line breaks, so their presence is
        // checked apart.
        EXPECT_NE(Std(LastRequest()).find("\r\n"), std::string::npos);
    }
}

// --- Command documents ----------------------------------------------------------------

TEST(FrameCommand, TheDocumentHoldsTheFieldsInOrderThenTheAddress) {
    // A type that is none of the three constants, such as 0, is written as "post".
    struct Case {
        int type;
        const char* text;
    } cases[] = {
        {kRequestGet, "get"}, {kRequestPatch, "patch"}, {kRequestPost, "post"}, {0, "post"}};
    for (const Case& c : cases) {
        clsXML root;
        clsStrings fields;
        fields.Put("nome", "Rossi");
        fields.Put("?file", "/tmp/a.txt");
        fields.Put("nome", "Bianchi"); // a repeated name stays, in order
        ASSERT_TRUE(BuildCommand(root, "http://h/p", fields, c.type));
        clsXML* command = root.FindPath("quil/commands/command");
        // Stops the test here when the path is not found, as the lines below dereference the
        // pointer.
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(Std(command->Attribute("type")), c.text);
        ASSERT_EQ(command->ChildCount(), 2);
        EXPECT_EQ(Std(command->ChildAt(0)->Name()), "fields");
        EXPECT_EQ(Std(command->ChildAt(1)->Name()), "url");
        EXPECT_EQ(Std(command->ChildAt(1)->Text()), "http://h/p");
        // Fields are compared by position, not looked up by name: "nome" appears twice, and a
        // lookup could not tell the two apart or show their order.
        const clsXML* list = command->ChildAt(0);
        ASSERT_EQ(list->ChildCount(), 3);
        const char* expected[][2] = {
            {"nome", "Rossi"}, {"?file", "/tmp/a.txt"}, {"nome", "Bianchi"}};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Std(list->ChildAt(i)->Attribute("name")), expected[i][0]);
            EXPECT_EQ(Std(list->ChildAt(i)->Text()), expected[i][1]);
        }
    }
}

TEST(FrameCommand, NoFieldsStillGiveAnEmptyFieldsElementAndNoAddressNothing) {
    clsXML root;
    // An empty address is refused before anything is added to root, which is why the same root can
    // be used for the next call.
    EXPECT_FALSE(BuildCommand(root, "", clsStrings(), kRequestGet));
    EXPECT_EQ(root.ChildCount(), 0);
    ASSERT_TRUE(BuildCommand(root, "http://h/", clsStrings(), kRequestGet));
    // With true the text comes out on one line, unlike the CR LF form that is sent to the library.
    // The empty list keeps separate opening and closing tags.
    EXPECT_EQ(Std(root.ToXmlText(clsString(), true)),
              "<quil><commands><command type=\"get\"><fields></fields><url>http://h/</url>"
              "</command></commands></quil>");
}

// --- CallPackage -------------------------------------------------------------------------

TEST_F(Frame, CallPackageLoadsTheLibraryNextToTheProgram) {
    // Only a file name is set, with no folder; the frame itself looks in the program's folder.
    UseLibrary("quilcalldouble");
    clsVCLApplication frame("Nimbra", "NBX", "", false);
    clsXML request;
    clsString answer;
    EXPECT_EQ(frame.CallPackage(request, answer), 0);
    EXPECT_TRUE(answer.View() == std::string_view("uno\0due\0\0tre", 12));
}

TEST_F(Frame, DiagnosticModeLoadsItsOwnLibraryAndKeepsTheLastRequest) {
    // The ordinary library name leads nowhere, so a result of 0 can only come from the diagnostic
    // library, chosen by the frame's last argument.
    UseLibrary("quilcall_manca");
    // Copied after UseLibrary has run; a copy taken earlier would undo its library name when set
    // below.
    quilbase::PackageSettings settings = quilbase::GetPackageSettings();
    settings.diagnosticLibraryFileName = "libquilcalldouble.so";
    settings.diagnosticDumpFile = dir_.File("request.xml").c_str();
    quilbase::SetPackageSettings(settings);
    clsVCLApplication frame("Nimbra", "NBX", "", true);
    for (const char* url : {"http://127.0.0.1/uno", "http://127.0.0.1/due"}) {
        clsXML request;
        ASSERT_TRUE(BuildCommand(request, url, clsStrings(), kRequestGet));
        clsString answer;
        EXPECT_EQ(frame.CallPackage(request, answer), 0) << url;
    }
    // The dump is replaced at each request, not appended to: after "uno" and "due" only "due" is
    // in it, though both requests reached the library.
    const std::string dump = testsupport::ReadWholeFile(dir_.File("request.xml"));
    EXPECT_NE(dump.find("http://127.0.0.1/due"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("http://127.0.0.1/uno"), std::string::npos) << dump;
    EXPECT_EQ(Executes(), 2);
}

TEST_F(Frame, AMissingLibraryShowsItsMessageAtEveryRequest) {
    UseLibrary("quilcall_manca");
    std::vector<TModalRequest> boxes;
    // Answers the message boxes in place of a user. It is declared after boxes, which its lambda
    // holds by reference, so it goes away first.
    TModalHookScope responder([&](TModalRequest& r) {
        boxes.push_back(r);
        return IDOK;
    });
    clsVCLApplication frame("Nimbra", "NBX", "", false);
    clsXML request;
    clsString answer;
    EXPECT_EQ(frame.CallPackage(request, answer), 1);
    // A failed load does not silence later requests: the second call fails with 1 again and shows
    // a second box.
    EXPECT_EQ(frame.CallPackage(request, answer), 1);
    ASSERT_EQ(boxes.size(), 2u);
    for (const TModalRequest& box : boxes) {
        // The text names QuilCall.DLL whatever file name the settings hold.
        EXPECT_EQ(box.Text.Str(), "Non trovo QuilCall.DLL!\n\nProva ad aggiornare il programma ed "
                                  "eventualmente contatta l'assistenza.");
        EXPECT_EQ(box.Caption.Str(), ApplicationTitle().Str());
        EXPECT_EQ(box.Flags, MB_ICONINFORMATION | MB_OK);
    }
}

TEST_F(Frame, ABareLibraryNameIsFoundThroughTheSystemSearch) {
    const std::string bare = ProgramFolder().Str() + "bare";
    // The dynamic loader reads LD_LIBRARY_PATH when a process starts, so changing it here has no
    // effect on this process's own loads. That is why the call is made in a child.
    EnvScope path("LD_LIBRARY_PATH", bare.c_str());
    EXPECT_EQ(RunChild("FrameChild.CallsTheBareLibrary", {}), 0);
    EXPECT_EQ(Std(Registry("Risposta")), "0 uno");
}

TEST(FrameChild, CallsTheBareLibrary) {
    // An ordinary run of the whole program also reaches this test, where it has no prepared
    // environment and must be skipped.
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs as a child of the frame tests";
    quilbase::PackageSettings settings = quilbase::GetPackageSettings();
    settings.libraryFileName = "libquilcalldouble_bare.so"; // not next to the program
    quilbase::SetPackageSettings(settings);
    // gEarlyFrame already exists in a child run, so this frame is not the global one and is called
    // directly.
    clsVCLApplication frame("Nimbra", "NBX", "", false);
    clsXML request;
    clsString answer;
    const int result = frame.CallPackage(request, answer);
    // Starting from an empty clsString makes each + append text, the number included. Passing
    // c_str() cuts the answer at its first zero byte, so the value becomes "0 uno".
    frame.RegWrite("Risposta", clsString() + result + " " + answer.c_str());
}

// --- Construction ---------------------------------------------------------------------

TEST_F(Frame, TheFrameBuiltBeforeMainReadsTheCommandLineAndTheRegistry) {
    // Options are expected as name=value joined by "|". A bare "x" becomes "x=", and a repeated
    // name is kept in order. "-hide" without a value does not hide the window, while "-hide=TRUE"
    // does. For the news value "12abc" counts as 12, "0" stays 0, and a missing or empty value
    // gives 1.
    struct Case {
        std::vector<std::string> arguments;
        const char* newsValue; // null: not written
        std::string options;
        bool hide;
        int news;
    } cases[] = {
        {{}, nullptr, "", false, 1},
        {{"-hide=TRUE"}, "12abc", "-hide=TRUE", true, 12},
        {{"-hide"}, "0", "-hide=", false, 0},
        {{"a=b=c", "x", "a=d"}, "", "a=b=c|x=|a=d", false, 1}, // empty value: the default
    };
    // These four values stay the same for every case and produce the closing "/3/1/7/5" of each
    // report.
    RegWriteString("\\Software\\Quil\\Nimbra", "MouseWheel", "3");
    RegWriteString("\\Software\\Quil\\Nimbra", "bDecimalPointIsComma", "1");
    RegWriteString("\\Software\\Quil\\Nimbra", clsVCLApplication::kExtraSettingName, "7");
    RegWriteString("\\Software\\Quil\\Nimbra", "profiler", "5");
    for (const Case& c : cases) {
        // Clears the last report, so a child that wrote nothing cannot pass on the text of the
        // case before.
        RegWriteString("\\Software\\Quil\\Nimbra", "Risposta", "");
        // Registry values last from one case to the next, so the case that needs this one missing
        // has to come first; no later case could get back to that state.
        if (c.newsValue) RegWriteString("\\Software\\Quil\\Nimbra", "AggiornaNotizie", c.newsValue);
        ASSERT_EQ(RunChild("FrameChild.ReportsWhatItReadBeforeMain", c.arguments), 0);
        // The second case, for example, expects "-hide=TRUE/hide/12/3/1/7/5".
        EXPECT_EQ(Std(Registry("Risposta")), c.options + "/" + (c.hide ? "hide" : "show") + "/" +
                                                 std::to_string(c.news) + "/3/1/7/5");
    }
}

TEST(FrameChild, ReportsWhatItReadBeforeMain) {
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs as a child of the frame tests";
    ASSERT_NE(gEarlyFrame, nullptr);
    clsVCLApplication& frame = *gEarlyFrame;
    EXPECT_EQ(GlobalApplication(), &frame);
    EXPECT_EQ(Std(frame.ProgramPath()), ParamStr(0).Str());
    clsString options;
    for (int i = 0; i < frame.Options().Count(); ++i)
        options.AppendWithSeparator(frame.Options().KeyAt(i) + "=" + frame.Options().ValueAt(i),
                                    "|", false);
    // Packs everything into one value because the parent can read only the registry. The order and
    // the slashes must match the text the parent builds.
    frame.RegWrite("Risposta", options + "/" + (frame.HideMainWindow() ? "hide" : "show") + "/" +
                                   frame.NewsUpdate() + "/" + frame.MouseWheel() + "/" +
                                   (frame.DecimalPointIsComma() ? 1 : 0) + "/" +
                                   frame.ExtraSetting() + "/" + frame.Profiler());
}

TEST_F(Frame, RegistryValuesAreNumbersAtTheStartOfTheText) {
    RegWriteString("\\Software\\Quil\\Nimbra", "MouseWheel", "3 righe");
    RegWriteString("\\Software\\Quil\\Nimbra", "bDecimalPointIsComma", "1");
    RegWriteString("\\Software\\Quil\\Nimbra", clsVCLApplication::kExtraSettingName, "7");
    RegWriteString("\\Software\\Quil\\Nimbra", "profiler", "5");
    clsVCLApplication frame("Nimbra", "NBX", "", false);
    EXPECT_EQ(frame.MouseWheel(), 3);
    EXPECT_TRUE(frame.DecimalPointIsComma());
    EXPECT_EQ(frame.ExtraSetting(), 7);
    EXPECT_EQ(frame.Profiler(), 5);
    // Nothing in this test writes the news value, so this is the default.
    EXPECT_EQ(frame.NewsUpdate(), 1);
    // The byte 0x80 is not valid UTF-8 on its own, so this shows that bytes are stored unchanged.
    // The value is then read back under a name in lower case: names match without regard to case.
    EXPECT_TRUE(frame.RegWrite("Archivio", "dati \x80.dat"));
    EXPECT_EQ(Std(frame.RegRead("archivio", "nessuno")), "dati \x80.dat");
    EXPECT_EQ(Std(frame.RegRead("Manca", "nessuno")), "nessuno");
}

TEST_F(Frame, RegWriteAnswersFalseWhenTheRegistryCannotBeWritten) {
    testsupport::WriteWholeFile(dir_.File("nimbra"), "x"); // the registry's folder is a file
    clsVCLApplication frame("Nimbra", "NBX", "", false);
    // The frame can still be built without a usable registry. Writing reports the failure, and
    // reading falls back to the caller's default.
    EXPECT_FALSE(frame.RegWrite("Archivio", "x"));
    EXPECT_EQ(Std(frame.RegRead("Archivio", "nessuno")), "nessuno");
}

TEST_F(Frame, TheFirstFrameStaysTheGlobalOne) {
    // Relies on gEarlyFrame being null in an ordinary run and on no frame of an earlier test still
    // being the global one.
    ASSERT_EQ(GlobalApplication(), nullptr);
    clsVCLApplication first("Nimbra", "NBX", "", false);
    {
        clsVCLApplication second("Altro", "ALT", "", false);
        EXPECT_EQ(GlobalApplication(), &first);
    }
    // Destroying the second frame must not clear the pointer, which still belongs to the first.
    EXPECT_EQ(GlobalApplication(), &first);
}

// --- Messages and speech ------------------------------------------------------------------

TEST_F(Frame, MessageShowsTheBoxAndAnswersTrueOnlyForYes) {
    // warning chooses the icon and yesNo the buttons, independently of each other. IDOK gives
    // false, so a plain message never answers true.
    struct Case {
        bool warning, yesNo;
        int answer;
        int flags;
        bool result;
    } cases[] = {
        {false, false, IDOK, MB_ICONINFORMATION | MB_OK, false},
        {true, false, IDOK, MB_ICONEXCLAMATION | MB_OK, false},
        {false, true, IDYES, MB_ICONINFORMATION | MB_YESNO, true},
        {false, true, IDNO, MB_ICONINFORMATION | MB_YESNO, false},
        {true, true, IDYES, MB_ICONEXCLAMATION | MB_YESNO, true},
    };
    clsVCLApplication frame("Nimbra", "NBX", "", false);
    for (const Case& c : cases) {
        TModalRequest seen;
        TModalHookScope responder([&](TModalRequest& r) {
            seen = r;
            return c.answer;
        });
        EXPECT_EQ(frame.Message("Attenzione", c.warning, c.yesNo), c.result);
        EXPECT_EQ(seen.Flags, c.flags);
        EXPECT_EQ(seen.Text.Str(), "Attenzione");
        EXPECT_EQ(seen.Caption.Str(), "Nimbra");
    }
    EXPECT_EQ(Executes(), 0); // speech is off
}

TEST_F(Frame, MessageStopsThenSpeaksItsTextEveryTime) {
    UseLibrary("quilcalldouble");
    TModalHookScope responder([](TModalRequest&) { return IDOK; });
    clsVCLApplication frame("Nimbra", "NBX", "", false);
    frame.SetSpeechOn(true);
    // Long enough that the second message surely falls within the interval, where Speak alone
    // would skip the same text.
    frame.SetRepeatInterval(3600 * 1000);
    frame.Message("Messaggio ripetuto", false, false);
    const clsString spoken = LastRequest();
    frame.Message("Messaggio ripetuto", false, false);
    // The first stop may be skipped (an empty last text within the interval).
    EXPECT_GE(Executes(), 3);
    // Each message sends a stop and then its text, so two messages make four calls, or three when
    // the first stop is skipped. The stop in between has an empty text, so the repeated message no
    // longer equals the last text.
    EXPECT_LE(Executes(), 4);
    EXPECT_EQ(Std(LastRequest()), Std(spoken));
    clsXML document(spoken);
    EXPECT_NE(Std(document.PathText("voice/text")).find("Messaggio ripetuto"), std::string::npos);
}

TEST_F(Frame, SpeakSkipsTheSameTextWithinTheRepeatInterval) {
    UseLibrary("quilcalldouble");
    clsVCLApplication frame("Nimbra", "NBX", "", false);
    EXPECT_FALSE(frame.Speak("spento")); // speech off
    EXPECT_EQ(Executes(), 0);

    frame.SetSpeechOn(true);
    frame.SetRepeatInterval(3600 * 1000);
    EXPECT_TRUE(frame.Speak("Testo uno"));
    // False means the text was not sent, as the unchanged count confirms.
    EXPECT_FALSE(frame.Speak("TESTO UNO")); // same text, without regard to case
    EXPECT_EQ(Executes(), 1);
    EXPECT_TRUE(frame.Speak("Testo due"));
    EXPECT_EQ(Executes(), 2);
    // An interval of 0 turns the skipping off, even for the text just spoken.
    frame.SetRepeatInterval(0);
    EXPECT_TRUE(frame.Speak("Testo due"));
    EXPECT_EQ(Executes(), 3);
}

TEST_F(Frame, SpeakSendsTheMarkupByteForByte) {
    UseLibrary("quilcalldouble");
    clsVCLApplication frame("Nimbra", "NBX", "", false);
    frame.SetSpeechOn(true);
    frame.SetRepeatInterval(0);
    struct Case {
        // Voice 2 gives Female, 1 gives Male and 0 leaves the gender out. Pitch 0 and volume 100
        // add no tag. "file" is replaced inside words too, so "filetto" becomes "failtto". The
        // tags are left open, so the markup is compared as plain text.
        int voice, pitch, volume;
        const char* text;
        const char* markup;
    } cases[] = {
        {2, -4, 70, "Apri il file e il filetto",
         "<voice required='Language=410;Gender=Female'><pitch absmiddle='-4'>"
         "<volume level='70'>Apri il fail e il failtto"},
        {1, 0, 100, "Ciao", "<voice required='Language=410;Gender=Male'>Ciao"},
        {0, 3, 100, "Ciao", "<voice required='Language=410;'><pitch absmiddle='3'>Ciao"},
    };
    for (const Case& c : cases) {
        frame.SetVoice(c.voice);
        frame.SetPitch(c.pitch);
        frame.SetVolume(c.volume);
        ASSERT_TRUE(frame.Speak(c.text));
        clsXML document(LastRequest());
        const clsXML* voice = document.FindPath("voice");
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(Std(voice->Attribute("engine")), "VOICE");
        EXPECT_EQ(Std(voice->ChildText("text")), c.markup);
    }
    // When both flags are set, stop wins. All three calls have the same empty text and are sent
    // only because the repeat interval is 0.
    for (auto [stop, test, command] :
         {std::tuple{true, false, "STOP"}, {false, true, "TEST"}, {true, true, "STOP"}}) {
        ASSERT_TRUE(frame.Speak("", stop, test));
        clsXML document(LastRequest());
        EXPECT_EQ(Std(document.FindPath("voice")->Attribute("command")), command);
        EXPECT_EQ(document.FindPath("voice")->ChildCount(), 0);
    }
}

// --- Consent, site, window, upload ---------------------------------------------------------------

TEST_F(Frame, AcceptPrivacyAsksEveryTimeAndStoresTheAnswer) {
    clsVCLApplication frame("Nimbra", "NBX", "", false);
    // Yes, no, yes: a refusal withdraws an earlier consent, and a later yes restores it.
    for (int answer : {IDYES, IDNO, IDYES}) {
        std::vector<TModalRequest> boxes;
        TModalHookScope responder([&](TModalRequest& r) {
            boxes.push_back(r);
            // The box is pushed before the size is read, so size 1 means the question itself. The
            // notice that follows a refusal gets IDOK.
            return boxes.size() == 1 ? answer : IDOK;
        });
        EXPECT_EQ(frame.AcceptPrivacy(), answer == IDYES);
        EXPECT_EQ(frame.PrivacyAccepted(), answer == IDYES);
        // A yes is stored as 6, the value of IDYES in the Windows API. A no is stored as 0, not as
        // the 7 of IDNO.
        EXPECT_EQ(Std(Registry("privacy")), answer == IDYES ? "6" : "0");
        ASSERT_EQ(boxes.size(), answer == IDYES ? 1u : 2u);
        EXPECT_EQ(boxes[0].Text.Str(), Std(AcceptanceText(2)));
        EXPECT_EQ(boxes[0].Flags, MB_ICONINFORMATION | MB_YESNO);
        if (answer == IDNO) {
            EXPECT_EQ(boxes[1].Flags, MB_ICONEXCLAMATION | MB_OK);
            // The program goes on: the answer says so.
            EXPECT_EQ(boxes[1].Text.Str().rfind("Non hai accettato la nomina", 0), 0u);
            EXPECT_EQ(boxes[1].Text.Str().find("chiuder"), std::string::npos);
        }
    }
}

TEST_F(Frame, OpenWebSiteHandsTheAddressToTheBrowser) {
    // An xdg-open stand-in first on PATH writes the address it gets.
    Fifo fifo(dir_.File("aperto"));
    const std::string bin = dir_.File("bin");
    std::filesystem::create_directories(bin);
    // The doubled backslashes leave \n for the shell's printf to turn into line breaks. The END
    // line tells the reader below that the address is complete.
    testsupport::WriteWholeFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\nEND\\n' \"$1\" > \"" +
                                                       fifo.Path() + "\"\n");
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    const std::string path = bin + ":" + std::getenv("PATH");
    EnvScope pathScope("PATH", path.c_str());
    clsVCLApplication frame("Nimbra Due", "NBX", "http://127.0.0.1/sito", false);
    frame.OpenWebSite();
    // Reading the pipe waits for the script to write, so the test needs no delay. The space in the
    // application's name arrives as %20.
    EXPECT_EQ(fifo.ReadUntil("END\n"), "http://127.0.0.1/sito?application=Nimbra%20Due&k=1\nEND\n");
}

TEST_F(Frame, TheUploadAddressFollowsTheWebHost) {
    // The fixture restores only the package settings, so the web settings are saved and put back
    // here. The check before the restore is an EXPECT, which lets the test go on after a failure;
    // an ASSERT would leave the changed host behind.
    const quilbase::WebSettings saved = quilbase::GetWebSettings();
    quilbase::WebSettings web = saved;
    web.host = "https://127.0.0.1";
    quilbase::SetWebSettings(web);
    clsVCLApplication frame("Nimbra", "NBX", "", false);
    EXPECT_EQ(Std(frame.UploadUrl()), "https://127.0.0.1/main-upload.php");
    quilbase::SetWebSettings(saved);
    EXPECT_FALSE(frame.HideMainWindow()); // no "-hide" on this program's command line
}

} // namespace
