// Quilcallspeech: speech requests, run by the speech program of the settings.
//
// The frame sends the Windows speech markup:
//   <voice required='Language=410;Gender=Male'><pitch absmiddle='-4'><volume level='70'>text
// Language 410 is Italian; the program gets the voice ("it", "+m3" or "+f3"
// for the gender), the pitch (absmiddle -10..10 around espeak-ng's middle 50,
// five steps each) and the amplitude (the volume's percent of its default 100)
// as arguments, and the text without markup on its standard input.
#include "quilcall/Quilcallparts.h"
#include "win/Winpath.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace quilcall {
namespace {

constexpr const char* kTestSentence = "Questa \xE8 una prova della voce.";

std::mutex gSpeechLock;
pid_t gSpeaking = 0;

// The value of name='value' inside a tag; empty when absent.
std::string TagValue(const std::string& tag, const std::string& name) {
    const std::size_t at = tag.find(name + "='");
    if (at == std::string::npos) return {};
    const std::size_t start = at + name.size() + 2;
    const std::size_t end = tag.find('\'', start);
    return end == std::string::npos ? std::string() : tag.substr(start, end - start);
}

int ToNumber(const std::string& text, int fallback) {
    if (text.empty()) return fallback;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return end == text.c_str() ? fallback : static_cast<int>(value);
}

// Ends the program still speaking (callers hold gSpeechLock).
void StopSpeaking() {
    if (gSpeaking <= 0) return;
    kill(gSpeaking, SIGTERM);
    waitpid(gSpeaking, nullptr, 0);
    gSpeaking = 0;
}

// Writes all bytes to the pipe; a reader that went away (EPIPE) must not
// raise SIGPIPE in the caller's process, so the signal is blocked and taken.
void WriteAll(int fd, const std::string& bytes) {
    sigset_t pipeSignal, old;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
    std::size_t done = 0;
    bool broken = false;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            broken = errno == EPIPE;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (broken) {
        const timespec none{0, 0};
        sigtimedwait(&pipeSignal, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

int Speak(const SpeechMarkup& speech, const LibrarySettings& settings) {
    if (settings.speechProgram.empty()) return 1;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return 1;
    const std::string pitch = std::to_string(speech.pitch);
    const std::string amplitude = std::to_string(speech.amplitude);
    std::vector<std::string> args = {
        settings.speechProgram, "-v", speech.voice, "-p", pitch, "-a", amplitude, "--stdin"};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[0]);
    if (failed != 0) {
        close(pipeEnds[1]);
        return 1;
    }
    gSpeaking = pid;
    WriteAll(pipeEnds[1], Cp1252ToUtf8(speech.text));
    close(pipeEnds[1]);
    return 0;
}

} // namespace

SpeechMarkup ReadSpeechMarkup(const std::string& markup) {
    SpeechMarkup speech;
    speech.voice = "it";
    std::size_t pos = 0;
    while (pos < markup.size()) {
        const std::size_t open = markup.find('<', pos);
        speech.text +=
            markup.substr(pos, open == std::string::npos ? std::string::npos : open - pos);
        if (open == std::string::npos) break;
        const std::size_t close = markup.find('>', open);
        if (close == std::string::npos) break; // a cut tag is not spoken
        const std::string tag = markup.substr(open, close - open + 1);
        if (tag.rfind("<voice", 0) == 0) {
            const std::string required = TagValue(tag, "required");
            if (required.find("Gender=Male") != std::string::npos) speech.voice = "it+m3";
            if (required.find("Gender=Female") != std::string::npos) speech.voice = "it+f3";
        } else if (tag.rfind("<pitch", 0) == 0) {
            const int middle = std::clamp(ToNumber(TagValue(tag, "absmiddle"), 0), -10, 10);
            speech.pitch = std::min(99, 50 + 5 * middle);
        } else if (tag.rfind("<volume", 0) == 0) {
            speech.amplitude = std::clamp(ToNumber(TagValue(tag, "level"), 100), 0, 200);
        }
        pos = close + 1;
    }
    return speech;
}

int RunSpeech(const quilbase::clsXML& voice, const LibrarySettings& settings) {
    std::lock_guard<std::mutex> guard(gSpeechLock);
    const quilbase::clsString command = voice.Attribute("command");
    StopSpeaking();
    if (command == "STOP") return 0;
    if (command == "TEST") return Speak(ReadSpeechMarkup(kTestSentence), settings);
    return Speak(ReadSpeechMarkup(voice.ChildText("text").ToStd()), settings);
}

} // namespace quilcall
