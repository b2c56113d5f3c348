// Frameweb (frame object): downloads, uploads, the program update and remote
// assistance. Every request is one blocking call into the package library.
//
// Release list (text, CR LF or LF lines), one section per release:
//
//   | line            | content                                         |
//   |-----------------|-------------------------------------------------|
//   | header          | "[<name>]", matched whole, letter case ignored  |
//   | the next line   | setup address TAB MD5 (32 hex digits) [TAB ...] |
//
// Any other line is ignored.
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsfile.h"
#include "QuilBase/Clsxml.h"
#include "QuilBase/Paths.h"
#include "QuilBase/Scopes.h"
#include "QuilBase/Settingsfile.h"
#include "frame/core/Clspackage.h"
#include "frame/core/Clsvclapplication.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/core/Sysutils.h"
#include "utilities/core/Clsmousewait.h"
#include "utilities/core/Utilitiescomuni.h"
#include "win/Winenv.h"
#include "win/Winpath.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

using quilbase::clsString;
using quilbase::clsStrings;
using quilbase::clsXML;

namespace {

constexpr const char* kSentMark = "[OK]";
constexpr const char* kReleaseListPath = "/release/release.txt";
constexpr const char* kInstallQuestion = "\r\rAvvio l'installazione?";
constexpr const char* kAssistanceStarted =
    "Ho avviato l'assistenza remota: segui le istruzioni nella sua finestra.";
constexpr const char* kAssistancePageOpened =
    "\r\rHo aperto nel browser la pagina dell'assistenza.";

// The setup's file name from its address; empty for a name that is no file
// ("", "." or "..", or one holding a NUL byte, where the file system would
// cut it).
clsString SetupName(const clsString& address) {
    const clsString name = quilbase::ExtractFileName(address);
    if (name == "." || name == ".." || name.View().find('\0') != std::string_view::npos)
        return clsString();
    return name;
}

// The sentence, then why (without its own full stops) when there is a why,
// then one full stop.
clsString Because(const char* sentence, const clsString& why) {
    if (why.IsEmpty()) return clsString(sentence) + ".";
    return clsString(sentence) + ": " + ToCls(WithoutFinalStops(ToAnsi(why))) + ".";
}

// The folder, without separators at its end, a separator and the name.
clsString JoinOnce(clsString folder, const clsString& name) {
    while (folder.Length() > 0 && quilbase::IsPathSeparator(folder[folder.Length() - 1]))
        folder = quilbase::Left(folder, folder.Length() - 1);
    return folder + "/" + name;
}

// True when the file's MD5 is the digest (letter case ignored).
bool DigestMatches(const clsString& path, const clsString& digest) {
    clsString bytes;
    bytes.LoadFromFile(path);
    const clsString actual = quilbase::Md5Digest(bytes);
    return actual.Length() == digest.Length() && actual.Compare(digest, false) == 0;
}

// True when the file's SHA-256 is the trusted digest; an empty trusted
// digest trusts nothing.
bool TrustedPackage(const clsString& path, const clsString& trusted) {
    if (trusted.Length() != 64) return false;
    clsString bytes;
    bytes.LoadFromFile(path);
    return quilbase::Sha256Digest(bytes).Compare(trusted, false) == 0;
}

// Why an address kept under the key of [web] cannot be used, naming the
// setting and its file; empty when it can.
clsString AddressFault(const clsString& kept, bool readable, const char* what, const char* key,
                       const char* form = "") {
    const clsString where = clsString("[web] ") + key + " nel file delle impostazioni " +
                            clsString(FromOsPath(quilbase::SettingsFilePath()));
    if (kept.IsEmpty())
        return clsString("l'indirizzo ") + what + " non \xE8 impostato (" + where + ")";
    if (!readable)
        return clsString("l'indirizzo ") + what + " scritto in " + where + " non si legge" + form;
    return clsString();
}

// Only the letters of Base64 (Base64Encode's own, "=" to pad).
bool IsBase64(std::string_view text) {
    for (const char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '+' || c == '/' || c == '='))
            return false;
    return true;
}

} // namespace

// --- Addresses of the web settings ------------------------------------------------------

bool ReadableAddress(std::string_view address) {
    if (address.empty()) return false;
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) return false;
    }
    const std::size_t scheme = address.find("://");
    if (scheme == std::string_view::npos) return true;
    std::string name(address.substr(0, scheme));
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return (name == "http" || name == "https") && address.size() > scheme + 3;
}

WebAddress MakerHost() {
    const clsString host = quilbase::GetWebSettings().host;
    const bool readable = ReadableAddress(host.View());
    return {readable ? host : clsString(),
            AddressFault(host, readable, "del sito del produttore", "host")};
}

WebAddress TariffService() {
    const clsString kept = quilbase::GetWebSettings().tariffService;
    clsString address = kept;
    // Eight random bytes come before the address.
    if (IsBase64(kept.View())) address.Deobfuscate();
    const bool readable = IsBase64(kept.View()) && ReadableAddress(address.View());
    return {readable ? address : clsString(),
            AddressFault(kept, readable, "del servizio delle tariffe", "tariffService",
                         " (va scritto nella forma offuscata)")};
}

// Reads the downloaded list and deletes it. The release is taken from the
// line after the first line that equals header (letter case ignored, nothing
// trimmed); a missing field stays empty. False when no line is the header or
// the setup's name is no file.
bool ReadReleaseList(const clsString& listFile, const clsString& header, UpdateRelease& release) {
    clsString text;
    text.LoadFromFile(listFile);
    quilbase::RemoveFile(listFile);
    clsStrings lines;
    lines.SetLines(text);
    for (int i = 0; i < lines.Count(); ++i) {
        const clsString line = lines.ValueAt(i);
        if (line.Length() != header.Length() || line.Compare(header, false) != 0) continue;
        if (i + 1 < lines.Count()) {
            clsStrings fields;
            fields.Split(lines.ValueAt(i + 1), '\t');
            if (fields.Count() > 0) release.address = fields.ValueAt(0);
            if (fields.Count() > 1) release.digest = fields.ValueAt(1);
        }
        release.setup = SetupName(release.address);
        return !release.setup.IsEmpty();
    }
    return false;
}

// --- Requests -------------------------------------------------------------------------

bool clsVCLApplication::WebRequest(const clsString& url, clsString& answer,
                                   const clsStrings& fields, int type) {
    clsXML root;
    if (!BuildCommand(root, url, fields, type)) return false;
    return CallPackage(root, answer) == 0;
}

bool clsVCLApplication::Download(const clsString& url, const clsString& fileName,
                                 TQuilProgressEvent, const clsString&, const clsString&) {
    clsStrings pairs;
    const clsString base = pairs.ParseQuery(url);
    // Only PostFile uploads: a pair that would name a local file is dropped.
    clsStrings fields;
    for (int i = 0; i < pairs.Count(); ++i) {
        const clsString name = pairs.KeyAt(i);
        if (name.Length() > 0 && name[0] == '?') continue;
        fields.Put(name, pairs.ValueAt(i));
    }
    clsString answer;
    const bool hasPairs = pairs.Count() > 0;
    const bool done = WebRequest(base, answer, fields, hasPairs ? kRequestPost : kRequestGet);
    // An empty answer is no file: whatever the file held stays.
    if (!done || answer.IsEmpty()) return false;
    if (!fileName.IsEmpty()) answer.SaveToFile(fileName, true);
    return true;
}

// Steps: one request when chunkSize is 0 or not below the size; else each
// chunk goes as a file of the original name inside a new temporary folder,
// "append" = "true" from the second on, and the first reply without "[OK]"
// stops the upload. A chunk that cannot be read (the file shrank or fails)
// fails it. The chunk file and
// its folder go at the end.
clsString clsVCLApplication::PostFile(const clsString& url, const clsString& file,
                                      const clsString& fieldName, bool* ok, int chunkSize,
                                      const clsStrings& fields) {
    const std::int64_t size = quilbase::FileSize(file);
    clsString reply;
    bool sent = false;
    if (chunkSize <= 0 || chunkSize >= size) {
        clsStrings request(fields);
        request.Put("?" + fieldName, file);
        sent = WebRequest(url, reply, request, kRequestPost);
    } else {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(
            std::fopen(OsPath(file.View()).c_str(), "rb"), &std::fclose);
        // Unbuffered: each chunk is read from the file as it is then.
        if (in) std::setvbuf(in.get(), nullptr, _IONBF, 0);
        const clsString folder = in ? TempFolder(true) : clsString();
        if (in && !folder.IsEmpty()) {
            clsString chunkFile = folder;
            chunkFile.AppendPathPart(quilbase::ExtractFileName(file));
            std::string buffer(static_cast<std::size_t>(chunkSize), '\0');
            sent = true;
            bool first = true;
            for (std::int64_t offset = 0; offset < size && sent; offset += chunkSize) {
                if (std::feof(in.get())) break;
                const std::int64_t percent = (offset * 100 + size / 2) / size;
                ShowStatus(clsString("Invio ") + static_cast<int>(percent) + "%");
                const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in.get());
                // Short of the size it had: the upload would be incomplete.
                if (got == 0) {
                    sent = false;
                    break;
                }
                clsString chunk;
                chunk.SetBytes(buffer.data(), static_cast<int>(got));
                if (!chunk.SaveToFile(chunkFile, true)) {
                    sent = false;
                    break;
                }
                clsStrings request(fields);
                request.Put("?" + fieldName, chunkFile);
                if (!first) request.Put("append", "true");
                first = false;
                sent = WebRequest(url, reply, request, kRequestPost) &&
                       reply.Contains(kSentMark, false);
            }
            ShowStatus(sent ? "Invio 100%" : "Invio fallito!");
            quilbase::RemoveFile(chunkFile);
            std::error_code ignored;
            std::filesystem::remove(OsPath(folder.View()), ignored);
        }
    }
    if (ok) *ok = sent;
    return reply;
}

// --- Program update ---------------------------------------------------------------------

namespace {

// Downloads the release list from the maker's host into a new temporary
// file whose name begins with the prefix, saying so first; answers the
// file's name, or an empty text and why when there is no host to ask or the
// download failed.
clsString DownloadReleaseList(clsVCLApplication& frame, const char* prefix,
                              TQuilProgressEvent progress,
                              const std::function<void(const clsString&)>& say, clsString& why) {
    const WebAddress maker = MakerHost();
    why = maker.fault;
    if (!why.IsEmpty()) return clsString();
    const clsString list = TempFileName(prefix, "txt");
    say("download di release.txt...");
    if (frame.Download(maker.address + kReleaseListPath, list, progress)) return list;
    why = frame.PackageError();
    return clsString();
}

} // namespace

bool clsVCLApplication::Update(TQuilProgressEvent progress, const clsString& folder) {
    clsMouseWait hourglass;
    bool result = false;
    bool declined = false;
    // Why a download raised, or why there is nothing to download from, for
    // the closing warning.
    clsString why;
    const clsString list = DownloadReleaseList(
        *this, "quil", progress, [this](const clsString& text) { ShowStatus(text); }, why);
    if (!list.IsEmpty()) {
        UpdateRelease release;
        if (ReadReleaseList(list, "[" + name_ + "]", release)) {
            const clsString& setup = release.setup;
            const clsString targetFolder = folder.IsEmpty() ? TempFolder() : folder;
            const clsString target = JoinOnce(targetFolder, setup);
            ShowStatus("download di " + setup);
            quilbase::RemoveFile(target);
            const bool downloaded = Download(release.address, target, progress);
            if (!downloaded) why = PackageError();
            if (downloaded) {
                ShowStatus("verifica file...");
                if (DigestMatches(target, release.digest)) {
                    ShowStatus("avvio setup...");
                    // The setup runs only when the user says so.
                    if (Message("Ho scaricato il file\r\r" + targetFolder + "\r\r" + setup +
                                    kInstallQuestion,
                                false, true)) {
                        ShellOpen(ToAnsi(target));
                        result = true;
                    } else {
                        declined = true;
                    }
                } else {
                    ShowStatus("verifica fallita!");
                    quilbase::RemoveFile(target);
                }
            }
        }
    }
    if (!result && !declined)
        Message(Because("Errore: non riesco ad aggiornare il programma", why), true, false);
    return result;
}

bool clsVCLApplication::UpdateProgram(const clsString& section, const clsString& folder,
                                      TQuilProgressEvent progress, TQuilStatusCallback status) {
    const auto say = [status](const clsString& text) {
        if (status) status(text);
    };
    // Why a download raised, or why there is nothing to download from, for
    // the closing warning.
    clsString why;
    const clsString list = DownloadReleaseList(*this, "qvxrel", progress, say, why);
    if (!list.IsEmpty()) {
        UpdateRelease release;
        if (ReadReleaseList(list, section, release)) {
            const clsString& setup = release.setup;
            const clsString target = folder + "/" + setup;
            say("download di " + setup);
            quilbase::RemoveFile(target);
            const bool downloaded = Download(release.address, target, progress);
            if (!downloaded) why = PackageError();
            if (downloaded) {
                say("verifica file...");
                if (DigestMatches(target, release.digest)) {
                    say("avvio setup...");
                    const clsString text = "Il download del file \r\r" + target +
                                           "\r\r \xE8 stato completato." + kInstallQuestion;
                    if (AppMessageBox(ToAnsi(text), false, MB_ICONINFORMATION | MB_YESNO) != IDYES)
                        return false;
                    ShellOpen(ToAnsi(target));
                    return true;
                }
                say("verifica fallita!");
                quilbase::RemoveFile(target);
                AppInformation(
                    ToAnsi("Errore: il download del file \r" + target + "\r non \xE8 riuscito!"));
                return false;
            }
        }
    }
    Message(Because("Non riesco a scaricare il file dal server", why), true, false);
    return false;
}

// --- Remote assistance ------------------------------------------------------------------

// Steps: consent; the tool program (the file named after the tool in
// <APPDATA>/QUIL/Help) runs when it is there; otherwise its package is
// downloaded, and only a package whose SHA-256 is the trusted one is
// extracted and its program made executable. Every way the tool does not
// start (a failed download too) opens the assistance page, and the status
// names what was raised on the way, when something was; with no site set
// nothing is downloaded or opened, and the status says so. A box tells the
// outcome: the tool started, or why not and whether the page opened.
bool clsVCLApplication::RemoteAssistance(TQuilProgressEvent progress) {
    clsMouseWait hourglass;
    if (!AcceptPrivacy()) return false;
    const quilbase::PackageSettings& package = quilbase::GetPackageSettings();
    const WebAddress maker = MakerHost();
    const clsString& host = maker.address;
    // Why the tool did not start, for the status and the box.
    clsString why;
    const bool started = quilbase::KeepingReason(false, why, [&] {
        ShowStatus("Attendi...");
        const clsString tool = package.assistanceTool;
        const clsString toolFolder = clsString(GetAppDataFolder()) + "QUIL/Help";
        const clsString program = JoinOnce(toolFolder, tool);
        if (!tool.IsEmpty() && !FileExists(ToAnsi(program))) {
            // Without a site there is nothing to download from.
            if (!maker.fault.IsEmpty()) {
                why = maker.fault;
                return false;
            }
            ShowStatus("Scarico l'assistenza remota...");
            ForceDirectories(ToAnsi(toolFolder));
            const clsString packageFile = JoinOnce(toolFolder, tool + ".dat");
            quilbase::RemoveFile(packageFile);
            if (!Download(host + "/download/" + tool + ".zip", packageFile, progress)) {
                why = PackageError();
                return false;
            }
            if (TrustedPackage(packageFile, package.assistanceSha256)) {
                clsPackage::Extract(packageFile, toolFolder, clsString(), nullptr);
                std::error_code ignored;
                std::filesystem::permissions(OsPath(program.View()),
                                             std::filesystem::perms::owner_exec,
                                             std::filesystem::perm_options::add, ignored);
            } else {
                quilbase::RemoveFile(packageFile);
            }
        }
        if (!tool.IsEmpty() && FileExists(ToAnsi(program))) {
            ShowStatus("Apro l'assistenza remota...");
            if (!ShellOpen(ToAnsi(program))) {
                why = "non riesco ad avviare " + program;
                return false;
            }
            ShowStatus("Ok");
            return true;
        }
        return false;
    });
    if (started) {
        Message(kAssistanceStarted, false, false);
        return true;
    }
    const clsString status = Because("Software di Assistenza non disponibile", why);
    ShowStatus(status);
    // Nor is there a page to open.
    if (!maker.fault.IsEmpty()) {
        Message(status, true, false);
        return false;
    }
    const clsString page = host + "/index-assistenza-quil.php";
    Message(status + (ShellOpen(ToAnsi(page))
                          ? clsString(kAssistancePageOpened)
                          : "\r\rNon riesco ad aprire la pagina dell'assistenza " + page + "."),
            true, false);
    return false;
}
