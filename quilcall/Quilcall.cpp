// Quilcall: the entry points, the users' answer queues and the settings file.
#include "quilcall/Quilcall.h"

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsxml.h"
#include "QuilBase/Settingsfile.h"
#include "quilcall/Quilcallparts.h"

#include <cstring>
#include <curl/curl.h>
#include <deque>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <optional>

using quilbase::clsString;
using quilbase::clsXML;

namespace quilcall {
namespace {

struct User {
    std::deque<std::string> buffers;
};

// Never destroyed: a host's global frame frees its user from its own exit
// handlers, which run after this library's when the library came later.
std::mutex& gLock = *new std::mutex;
std::map<int, User>& gUsers = *new std::map<int, User>;
int gNextUser = 1;

void Queue(User& user, const std::string& answer) {
    for (std::size_t at = 0; at < answer.size(); at += kAnswerBufferSize)
        user.buffers.push_back(answer.substr(at, kAnswerBufferSize));
}

// What a request asks for, read from its unscrambled XML text.
int Execute(const clsString& text, const LibrarySettings& settings, std::string& answer) {
    clsXML document(text);
    if (clsXML* voice = document.FindPath("voice"); voice && voice->Attribute("engine") == "VOICE")
        return RunSpeech(*voice, settings);
    clsXML* command = document.FindPath("quil/commands/command");
    if (!command) {
        answer = "richiesta non valida";
        return 1;
    }
    std::vector<WebField> fields;
    if (clsXML* list = command->Child("fields"))
        for (int i = 0; i < list->ChildCount(); ++i)
            if (const clsXML* field = list->ChildAt(i); field && field->Name() == "field")
                fields.push_back({field->Attribute("name").ToStd(), field->Text().ToStd()});
    return RunWebRequest(command->Attribute("type").ToStd(), command->ChildText("url").ToStd(),
                         fields, settings, answer);
}

} // namespace

LibrarySettings ReadLibrarySettings() {
    const quilbase::PackageSettings& package = quilbase::GetPackageSettings();
    const quilbase::WebSettings& web = quilbase::GetWebSettings();
    LibrarySettings settings;
    settings.requestKey = (std::uint64_t{package.requestKeyHigh} << 32) | package.requestKeyLow;
    settings.connectTimeoutMs = web.connectTimeoutMs;
    settings.stallTimeoutMs = web.stallTimeoutMs;
    settings.speechProgram = quilbase::GetSpeechSettings().program.ToStd();

    std::ifstream in(quilbase::SettingsFilePath(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Read by the program's own table of keys and rules of the file, so both
    // read one value alike; a missing, bad or out-of-range value keeps the
    // default.
    const quilbase::SettingsText ini(bytes);
    const quilbase::FileSettings read = quilbase::ReadFileSettings(ini);
    settings.requestKey =
        (std::uint64_t{read.package.requestKeyHigh} << 32) | read.package.requestKeyLow;
    settings.connectTimeoutMs = read.web.connectTimeoutMs;
    settings.stallTimeoutMs = read.web.stallTimeoutMs;
    // The program's path goes to the operating system as the file's bytes:
    // the settings' text is the system's code page, which not every path
    // fits.
    if (const std::string* program = ini.Value("speech", "program"); program && !program->empty())
        settings.speechProgram = *program;
    return settings;
}

} // namespace quilcall

using namespace quilcall;

extern "C" int CallRegisterUser() {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!ready) return 0;
    std::lock_guard<std::mutex> guard(gLock);
    const int user = gNextUser++;
    gUsers[user];
    return user;
}

extern "C" void CallFreeUser(int user) {
    std::lock_guard<std::mutex> guard(gLock);
    gUsers.erase(user);
}

extern "C" int CallExecute(int user, const char* data, int length) {
    {
        std::lock_guard<std::mutex> guard(gLock);
        auto it = gUsers.find(user);
        if (it == gUsers.end()) return 1;
        it->second.buffers.clear();
    }
    if (!data || length <= 0) return 1;
    const LibrarySettings settings = ReadLibrarySettings();
    clsString text;
    text.SetBytes(data, length);
    text.Unscramble(settings.requestKey);
    std::string answer;
    const int result = Execute(text, settings, answer);
    std::lock_guard<std::mutex> guard(gLock);
    auto it = gUsers.find(user);
    if (it == gUsers.end()) return 1; // freed meanwhile
    Queue(it->second, answer);
    return result;
}

extern "C" int CallGetBufferSize(int user) {
    std::lock_guard<std::mutex> guard(gLock);
    auto it = gUsers.find(user);
    if (it == gUsers.end() || it->second.buffers.empty()) return 0;
    return static_cast<int>(it->second.buffers.front().size());
}

extern "C" int CallPopBuffer(int user, char* buffer) {
    std::lock_guard<std::mutex> guard(gLock);
    auto it = gUsers.find(user);
    if (it == gUsers.end() || it->second.buffers.empty()) return 1;
    const std::string& front = it->second.buffers.front();
    if (!buffer) return 1;
    std::memcpy(buffer, front.data(), front.size());
    it->second.buffers.pop_front();
    return 0;
}
