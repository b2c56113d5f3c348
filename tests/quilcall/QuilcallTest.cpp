// The package library loaded as the frame loads it, against the loopback
// server and a recording speech program.
#include "quilcall/Quilcall.h"

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsxml.h"
#include "tests/support/EnvScope.h"
#include "tests/support/Fifo.h"
#include "tests/support/Hangbound.h"
#include "tests/support/Loopbackserver.h"
#include "tests/support/TempDir.h"

#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using quilbase::clsString;
using quilbase::clsXML;
using testsupport::EnvScope;
using testsupport::Fifo;
using testsupport::LoopbackServer;
using testsupport::TempDir;

namespace {

// The high half is widened to 64 bits before the shift, so that moving it up by 32 keeps its bits
// and leaves room for the low half.
std::uint64_t DefaultKey() {
    const quilbase::PackageSettings& package = quilbase::DefaultPackageSettings();
    return (std::uint64_t{package.requestKeyHigh} << 32) | package.requestKeyLow;
}

// The library through its five entry points, one registered user.
class Library {
public:
    // Every pointer starts out null and the user at 0, so when loading fails the early return
    // leaves an object whose Ready() answers false and whose destructor does nothing.
    Library() {
        // RTLD_NOW resolves the library's symbols while it loads, so an unresolved one fails here
        // and not in the middle of a test. RTLD_LOCAL keeps its names out of the global lookup, so
        // the tests reach them through dlsym.
        handle_ = dlopen(NIMBRA_QUILCALL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!handle_) return;
        reg_ = reinterpret_cast<int (*)()>(dlsym(handle_, "CallRegisterUser"));
        free_ = reinterpret_cast<void (*)(int)>(dlsym(handle_, "CallFreeUser"));
        execute_ = reinterpret_cast<int (*)(int, const char*, int)>(dlsym(handle_, "CallExecute"));
        size_ = reinterpret_cast<int (*)(int)>(dlsym(handle_, "CallGetBufferSize"));
        pop_ = reinterpret_cast<int (*)(int, char*)>(dlsym(handle_, "CallPopBuffer"));
        user_ = reg_();
    }
    // The user is freed before the library is closed, because free_ points into the library's
    // code.
    ~Library() {
        if (free_) free_(user_);
        if (handle_) dlclose(handle_);
    }
    // The fixture asserts this before a test body runs; the other methods call through the
    // pointers unchecked.
    bool Ready() const {
        return handle_ && reg_ && free_ && execute_ && size_ && pop_ && user_ > 0;
    }
    int User() const { return user_; }
    // Registers a further user. The caller has to hand it to Free itself, as the destructor frees
    // the constructor's user alone.
    int Register() { return reg_(); }
    void Free(int user) { free_(user); }

    // Scrambles the text, executes it and collects the answer's buffers.
    int Run(const clsString& xml, std::string& answer, std::uint64_t key = DefaultKey(),
            int user = 0, std::vector<int>* sizes = nullptr) {
        // Registered users are above 0, so 0 is free to stand for the user made by the
        // constructor.
        if (user == 0) user = user_;
        // Scrambling works in place, so it is done on a copy and the caller can run the same
        // request again with another key.
        clsString text = xml;
        text.Scramble(key);
        const int result = execute_(user, text.c_str(), text.Length());
        // Cleared even when the request was refused, so an empty answer afterwards shows that
        // nothing was queued and not that an earlier text was left over.
        answer.clear();
        // The size has to be asked before each pop, since it tells how much room the next buffer
        // needs. A non-zero pop means the queue is empty: that round's buffer is dropped. An
        // answer of 48 buffers therefore takes 49 rounds.
        for (;;) {
            const int size = size_(user);
            std::string buffer(static_cast<std::size_t>(size), '\0');
            if (pop_(user, buffer.data()) != 0) break;
            answer += buffer;
            if (sizes) sizes->push_back(size);
        }
        // The queue is drained whatever the result was, so an error's text reaches the caller and
        // does not run into the next answer.
        return result;
    }

private:
    void* handle_ = nullptr;
    int (*reg_)() = nullptr;
    void (*free_)(int) = nullptr;
    int (*execute_)(int, const char*, int) = nullptr;
    int (*size_)(int) = nullptr;
    int (*pop_)(int, char*) = nullptr;
    int user_ = 0;
};

using Fields = std::vector<std::pair<std::string, std::string>>;

// Builds quil/commands/command with the type as an attribute, one field element for each pair and
// the address in a url element, and returns it as plain XML text; Library::Run does the
// scrambling.
clsString WebRequest(const std::string& type, const std::string& url, const Fields& fields) {
    clsXML root;
    clsXML* command = root.AddTree("quil(commands(command(fields)))")
                          ? root.FindPath("quil/commands/command")
                          : nullptr;
    command->SetAttribute("type", type.c_str());
    // The tree made above already holds the fields element, so it is looked up and not added. With
    // no fields it stays in the request, empty.
    clsXML* list = command->Child("fields");
    for (const auto& [name, value] : fields)
        list->AddTextElement("field", clsString(value))->SetAttribute("name", name.c_str());
    command->AddTextElement("url", clsString(url));
    return root.ToXmlText(clsString(), false);
}

// A command goes out as an attribute and the text is then ignored, which is why callers pass ""
// beside TEST and STOP. A null command sends the text to be spoken.
clsString VoiceRequest(const char* command, const std::string& text) {
    clsXML root;
    clsXML* voice = root.AddElement("voice");
    voice->SetAttribute("engine", "VOICE");
    if (command)
        voice->SetAttribute("command", command);
    else
        voice->AddTextElement("text", clsString(text));
    return root.ToXmlText(clsString(), false);
}

// Each test gets its own settings directory, library instance and server. The settings file is
// rewritten in the middle of some tests, after the library was loaded, so those tests count on it
// being read no earlier than their first request.
class Quilcall : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(library_.Ready()) << dlerror();
        WriteSettings("");
    }
    // The settings file, with the recording speech program. The stall time-out
    // is short only where a test waits for it: elsewhere a busy machine may
    // keep the loopback server from answering for a while, and only a hang
    // ends the request.
    void WriteSettings(const std::string& extra, int stallMs = testsupport::kHangBoundMs) {
        std::filesystem::create_directories(dir_.File("nimbra"));
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before the next request. The extra text follows the [speech] section: it has to open its
        // own section unless its keys belong there.
        std::ofstream(dir_.File("nimbra/settings.ini"))
            << "[web]\nconnectTimeoutMs=" << testsupport::kHangBoundMs
            << "\nstallTimeoutMs=" << stallMs << "\n\n[speech]\nprogram=" << speechProgram_ << "\n"
            << extra;
    }

    // The order of these members matters. The variable needs the directory's path and is set
    // before the library is loaded; in reverse order, the library is closed while both still
    // exist.
    TempDir dir_;
    EnvScope config_{"XDG_CONFIG_HOME", dir_.Path().c_str()};
    // A test that changes this has to call WriteSettings again for the library to see it.
    std::string speechProgram_ = NIMBRA_SPEECH_RECORDER;
    Library library_;
    LoopbackServer server_;
};

// --- Web requests -------------------------------------------------------------

TEST_F(Quilcall, GetSendsTheFieldsAsTheQueryAndNeverAFile) {
    // The address below already has a query, so the fields must join x=0 and not replace it, and
    // the value "x y&z" comes back whole only if its blank and ampersand are escaped.
    server_.Serve("/dati", 200, "risposta");
    std::string answer;
    ASSERT_EQ(library_.Run(WebRequest("get", server_.Url("/dati?x=0"),
                                      {{"a", "1"}, {"b", "x y&z"}, {"?file", "/etc/hostname"}}),
                           answer),
              0);
    EXPECT_EQ(answer, "risposta");
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].query.find("a")->second, "1");
    EXPECT_EQ(requests[0].query.find("b")->second, "x y&z");
    EXPECT_EQ(requests[0].query.find("x")->second, "0");
    // The upload field is dropped under both spellings, with and without its question mark, so
    // neither the path nor the file leaves the machine.
    EXPECT_EQ(requests[0].query.count("?file") + requests[0].query.count("file"), 0u);
}

TEST_F(Quilcall, PostSendsAnEncodedForm) {
    server_.Serve("/invia", 200, "ok");
    std::string answer;
    ASSERT_EQ(
        library_.Run(WebRequest("post", server_.Url("/invia"), {{"nome", "Rossi & C."}}), answer),
        0);
    EXPECT_EQ(answer, "ok");
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    // An ampersand sent as it stands would end the value at "Rossi " and start another field.
    EXPECT_EQ(requests[0].query.find("nome")->second, "Rossi & C.");
}

TEST_F(Quilcall, AFileFieldMakesAMultipartFormWithItsOtherFields) {
    server_.Serve("/carica", 200, "caricato");
    const std::string file = dir_.File("pezzo.bin");
    // The length is given because the zero byte would otherwise end the text: 5 bytes, the zero
    // and 7 more make 13.
    const std::string content("parte\0seconda", 13);
    testsupport::WriteWholeFile(file, content);
    for (const char* type : {"patch", "post"}) {
        std::string answer;
        EXPECT_EQ(library_.Run(WebRequest(type, server_.Url("/carica"),
                                          {{"?file", file}, {"append", "true"}}),
                               answer),
                  0)
            << type;
        EXPECT_EQ(answer, "caricato");
    }
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "PATCH");
    EXPECT_EQ(requests[1].method, "POST");
    for (const auto& request : requests) {
        ASSERT_EQ(request.parts.size(), 2u);
        // The parts are told apart by name, so the test does not depend on their order. The field
        // "?file" travels as "file", with the last piece of its path as the file name.
        for (const auto& part : request.parts) {
            if (part.name == "file") {
                EXPECT_EQ(part.fileName, "pezzo.bin");
                EXPECT_EQ(part.content, content);
            } else {
                EXPECT_EQ(part.name, "append");
                EXPECT_EQ(part.content, "true");
            }
        }
    }
}

TEST_F(Quilcall, AMissingUploadFileSendsNothing) {
    std::string answer;
    EXPECT_NE(library_.Run(
                  WebRequest("post", server_.Url("/carica"), {{"?file", dir_.File("manca.bin")}}),
                  answer),
              0);
    // The file has to be opened before the server is contacted: a failure found later would leave
    // a request recorded here.
    EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(Quilcall, AnErrorStatusAnswersItWithTheBody) {
    std::string answer;
    // This path was never given to the server, which answers with its own 404 and text. The status
    // itself is the result, where a 200 gives 0.
    EXPECT_EQ(library_.Run(WebRequest("get", server_.Url("/manca"), {}), answer), 404);
    EXPECT_EQ(answer, "not found");
    server_.Serve("/rotto", 500, "guasto");
    EXPECT_EQ(library_.Run(WebRequest("post", server_.Url("/rotto"), {}), answer), 500);
    EXPECT_EQ(answer, "guasto");
}

TEST_F(Quilcall, TransportFailuresAnswerNonZero) {
    std::string answer;
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(testsupport::ClosedLoopbackPort()) + "/";
    EXPECT_NE(library_.Run(WebRequest("get", refused, {}), answer), 0);
    EXPECT_FALSE(answer.empty()); // the transport's own text
    // Other schemes are refused before anything is read.
    for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", ""})
        EXPECT_NE(library_.Run(WebRequest("get", url, {}), answer), 0) << url;
}

TEST_F(Quilcall, AStallIsEndedByTheStallTimeOut) {
    // Replaces the long time-out that SetUp wrote, and has to come before the request.
    WriteSettings("", 1000);
    server_.Stall("/ferma");
    std::string answer;
    EXPECT_NE(library_.Run(WebRequest("get", server_.Url("/ferma"), {}), answer), 0);
}

TEST_F(Quilcall, RedirectsAreFollowedFiveTimesAtMost) {
    server_.Serve("/fine", 200, "arrivato");
    // Each address leads to the one before it and /r1 leads to /fine. From /r5 that makes five
    // redirects, which arrive; from /r6 it makes six, which fail.
    for (int i = 1; i <= 6; ++i)
        server_.Redirect("/r" + std::to_string(i), i == 1 ? "/fine" : "/r" + std::to_string(i - 1));
    // A redirect must not open a scheme that is refused when asked for directly.
    server_.Redirect("/altrove", "ftp://127.0.0.1/x");
    std::string answer;
    EXPECT_EQ(library_.Run(WebRequest("get", server_.Url("/r5"), {}), answer), 0);
    EXPECT_EQ(answer, "arrivato");
    EXPECT_NE(library_.Run(WebRequest("get", server_.Url("/r6"), {}), answer), 0);
    EXPECT_NE(library_.Run(WebRequest("get", server_.Url("/altrove"), {}), answer), 0);
}

TEST_F(Quilcall, ALargeBodyArrivesByteForByteIn64KiBBuffers) {
    std::string body(3 * 1024 * 1024, '\0');
    // Every seventh byte is zero, which would cut the body wherever it was handled as a C string.
    // The others change with their place, such as 248 at index 8, so lost or shifted bytes show.
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i % 7 == 0 ? 0 : (i * 31) & 0xFF);
    server_.Serve("/grande", 200, body);
    std::string answer;
    std::vector<int> sizes;
    ASSERT_EQ(library_.Run(WebRequest("get", server_.Url("/grande"), {}), answer, DefaultKey(), 0,
                           &sizes),
              0);
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of 3 MiB.
    EXPECT_TRUE(answer == body);
    // 3 MiB divided by 64 KiB is 48 with nothing left over, so the last buffer is full as well.
    ASSERT_EQ(sizes.size(), 48u);
    for (int size : sizes)
        EXPECT_EQ(size, quilcall::kAnswerBufferSize);
}

// --- Users and the request key ------------------------------------------------

TEST_F(Quilcall, EachUserHasItsOwnQueue) {
    server_.Serve("/a", 200, "primo");
    const int other = library_.Register();
    ASSERT_GT(other, 0);
    ASSERT_NE(other, library_.User());
    std::string answer;
    EXPECT_EQ(library_.Run(WebRequest("get", server_.Url("/a"), {}), answer, DefaultKey(), other),
              0);
    EXPECT_EQ(answer, "primo");
    library_.Free(other);
    // A freed or unknown user is refused and has nothing queued.
    EXPECT_NE(library_.Run(WebRequest("get", server_.Url("/a"), {}), answer, DefaultKey(), other),
              0);
    // The answer still held "primo" before this call; Run emptied it and found no buffer to add.
    EXPECT_EQ(answer, "");
}

TEST_F(Quilcall, TheRequestKeyComesFromTheSettingsFile) {
    server_.Serve("/a", 200, "ok");
    const clsString request = WebRequest("get", server_.Url("/a"), {});
    // The key as the program's settings place writes it: 64 bits, here in hex.
    WriteSettings("[package]\nrequestKey=0x2A600003039\n");
    std::string answer;
    EXPECT_NE(library_.Run(request, answer), 0); // the built-in key no longer fits
    // The high half of the key in the file is 0x2A6, or 678, and the low half is 0x3039, or 12345.
    EXPECT_EQ(library_.Run(request, answer, (std::uint64_t{678} << 32) | 12345u), 0);
    EXPECT_EQ(answer, "ok");
}

// --- Speech -------------------------------------------------------------------

struct Spoken {
    int pid = 0;
    std::vector<std::string> args;
    std::string text;
};

// Takes one record of the recording program apart: its process number, one argument to a line, a
// line "--", then the text and END. Reading up to END also waits until the program has written
// everything.
Spoken ReadSpoken(Fifo& fifo) {
    std::string all = fifo.ReadUntil("END\n");
    Spoken spoken;
    std::size_t pos = all.find('\n');
    spoken.pid = std::stoi(all.substr(0, pos));
    for (std::size_t start = pos + 1; (pos = all.find('\n', start)) != std::string::npos;
         start = pos + 1) {
        std::string line = all.substr(start, pos - start);
        if (line == "--") {
            // The text is cut by length and may hold line breaks of its own. For "Ciao" the 9
            // bytes "Ciao\nEND\n" remain, and 9 - 5 leaves 4.
            spoken.text = all.substr(pos + 1, all.size() - (pos + 1) - 5); // before "\nEND\n"
            break;
        }
        spoken.args.push_back(line);
    }
    return spoken;
}

// The markup's tags are never closed, yet they must be read and removed. Language 410 gives "it",
// Female adds "+f3", the pitch of -4 turns 50 into 30 and the volume goes over as 70.
TEST_F(Quilcall, SpeechHandsTheBareTextAndTheMappedVoiceToTheProgram) {
    Fifo fifo(dir_.File("voce"));
    EnvScope out("NIMBRA_TEST_SPEECH_OUT", fifo.Path().c_str());
    std::string answer;
    ASSERT_EQ(library_.Run(VoiceRequest(nullptr, "<voice required='Language=410;Gender=Female'>"
                                                 "<pitch absmiddle='-4'><volume level='70'>"
                                                 "Buongiorno, \xE8 pronto il fail"),
                           answer),
              0);
    Spoken spoken = ReadSpoken(fifo);
    EXPECT_EQ(spoken.args,
              (std::vector<std::string>{"-v", "it+f3", "-p", "30", "-a", "70", "--stdin"}));
    EXPECT_EQ(spoken.text, "Buongiorno, \xC3\xA8 pronto il fail"); // UTF-8 for the program

    // No pitch and no volume: the program's own middle and amplitude.
    ASSERT_EQ(library_.Run(VoiceRequest(nullptr, "<voice required='Language=410;'>Ciao"), answer),
              0);
    spoken = ReadSpoken(fifo);
    EXPECT_EQ(spoken.args,
              (std::vector<std::string>{"-v", "it", "-p", "50", "-a", "100", "--stdin"}));
    EXPECT_EQ(spoken.text, "Ciao");

    // The request carries no text, so the sentence spoken is the library's own.
    ASSERT_EQ(library_.Run(VoiceRequest("TEST", ""), answer), 0);
    EXPECT_EQ(ReadSpoken(fifo).text, "Questa \xC3\xA8 una prova della voce.");
}

TEST_F(Quilcall, StopEndsTheProgramStillSpeaking) {
    Fifo fifo(dir_.File("voce"));
    EnvScope out("NIMBRA_TEST_SPEECH_OUT", fifo.Path().c_str());
    // Keeps the recording program alive after it has written its record, so that there is
    // something to stop.
    EnvScope hold("NIMBRA_TEST_SPEECH_HOLD", "1");
    std::string answer;
    ASSERT_EQ(library_.Run(VoiceRequest(nullptr, "Un testo lungo"), answer), 0);
    // Waiting for the record gives the process number and proves that the program had started
    // before STOP is sent.
    const Spoken spoken = ReadSpoken(fifo);
    ASSERT_GT(spoken.pid, 0);
    // Signal 0 delivers nothing and only asks whether the process exists.
    EXPECT_EQ(kill(spoken.pid, 0), 0); // still speaking
    EXPECT_EQ(library_.Run(VoiceRequest("STOP", ""), answer), 0);
    // An ended child that nobody has waited for still answers 0 here, so ESRCH shows that STOP
    // also collected it before returning.
    EXPECT_EQ(kill(spoken.pid, 0), -1); // ended and collected
    EXPECT_EQ(errno, ESRCH);
}

TEST_F(Quilcall, WithoutASpeechProgramSpeechFails) {
    // Names a file that was never made in the test's directory, so the program cannot be started.
    speechProgram_ = dir_.File("nessuno");
    WriteSettings("");
    std::string answer;
    EXPECT_NE(library_.Run(VoiceRequest(nullptr, "Ciao"), answer), 0);
    EXPECT_NE(library_.Run(VoiceRequest("TEST", ""), answer), 0);
    EXPECT_EQ(library_.Run(VoiceRequest("STOP", ""), answer), 0); // nothing to stop
}

// The library reads the settings file by the program's rules: the last line
// of a key wins, names ignore letter case, a quoted text takes its escapes.
TEST_F(Quilcall, TheSettingsFileReadsAsTheProgramReadsIt) {
    // Replaces the path's leading slash by its escape, \x2F. Unless the escape is undone, the
    // setting names no existing program.
    std::string escaped =
        std::string("\"\\x2F") + std::string(NIMBRA_SPEECH_RECORDER).substr(1) + "\"";
    speechProgram_ = dir_.File("nessuno");
    // The extra lines repeat a key already written with an unusable program, under other letter
    // case, so speech works only if the later one wins. The number without digits must not spoil
    // the rest of the file.
    WriteSettings("[Speech]\nPROGRAM = " + escaped + "\n[web]\nconnectTimeoutMs=0x\n");
    Fifo fifo(dir_.File("voce"));
    EnvScope out("NIMBRA_TEST_SPEECH_OUT", fifo.Path().c_str());
    std::string answer;
    ASSERT_EQ(library_.Run(VoiceRequest("TEST", ""), answer), 0);
    EXPECT_EQ(ReadSpoken(fifo).text, "Questa \xC3\xA8 una prova della voce.");
}

} // namespace
