// The frame's downloads, uploads, update and remote assistance, through the
// real package library and a loopback web server.
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Settingsfile.h"
#include "components/data/Zorvanarchive.h"
#include "frame/core/Clsvclapplication.h"
#include "platform/vcl/core/Modal.h"
#include "tests/support/EnvScope.h"
#include "tests/support/Loopbackserver.h"
#include "tests/support/Openerrecorder.h"
#include "tests/support/Packagepacker.h"
#include "tests/support/TempDir.h"
#include "tests/support/Webscope.h"
#include "utilities/core/Utilitiescomuni.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using quilbase::clsString;
using quilbase::clsStrings;
using testsupport::EnvScope;
using testsupport::LoopbackServer;
using testsupport::OpenerRecorder;
using testsupport::TempDir;

namespace {

std::string Std(const clsString& text) {
    return text.ToStd();
}

// A frame that keeps its status texts.
class RecordingFrame : public clsVCLApplication {
public:
    // Leaving webSite empty, as the default does, keeps construction off the network, so a case's
    // request count starts at zero. A status shown while the base class is being constructed would
    // not land in statuses, because virtual calls made then do not reach this override.
    explicit RecordingFrame(const std::string& name, const std::string& webSite = "")
        : clsVCLApplication(name.c_str(), "NBX", webSite.c_str(), false) {}
    // Replaces the base display rather than adding to it, and keeps the texts in call order, so
    // cases can compare the whole sequence.
    void ShowStatus(const clsString& text) override { statuses.push_back(Std(text)); }
    std::vector<std::string> statuses;
};

// The value of a request's field, from the form or the query; "<none>" when
// it is missing.
std::string Field(const LoopbackServer::Request& request, const std::string& name) {
    for (const LoopbackServer::Part& part : request.parts)
        if (part.name == name) return part.content;
    auto it = request.query.find(name);
    return it == request.query.end() ? "<none>" : it->second;
}

// Gives each case its own folders, environment, loopback server and web settings. The frame under
// test is built in the test body, after all of these are in place, and so works against the
// temporary folders and the local server.
class Web : public ::testing::Test {
protected:
    // Runs after the member initialisers, so the variables already point at these folders before
    // they exist. They must be there before a case lists the temporary folder, since
    // directory_iterator throws on a missing one.
    Web() {
        for (const char* folder : {"data", "config", "tmp"})
            std::filesystem::create_directories(dir_.File(folder));
    }

    // A name of its own for each case, so settings and copies never meet.
    static std::string AppName() {
        return std::string("NimbraWeb") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    std::string Tmp() const { return dir_.File("tmp"); }
    // The names in a folder.
    static std::vector<std::string> Entries(const std::string& folder) {
        // directory_iterator gives entries in no fixed order, so the result suits an emptiness
        // check or a folder with one file; comparing several names would need a sort first.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }
    // Cases call this after an operation to check that its working files were removed; TMPDIR
    // points here through tmp_.
    std::vector<std::string> TmpEntries() const { return Entries(Tmp()); }

    // Declaration order matters from here down: the scopes below build their values from dir_, and
    // members are destroyed in reverse, so the folder outlives the variables that name it.
    TempDir dir_;
    EnvScope data_{"XDG_DATA_HOME", dir_.File("data").c_str()};
    EnvScope config_{"XDG_CONFIG_HOME", dir_.File("config").c_str()};
    EnvScope tmp_{"TMPDIR", dir_.File("tmp").c_str()};
    EnvScope appData_{"APPDATA", nullptr};
    LoopbackServer server_;
    // Has to follow server_, whose address it takes as the web host. Moving it above would read
    // the address of a server not yet constructed.
    testsupport::WebScope web_{NIMBRA_QUILCALL_LIBRARY, server_.Url("")};
};

// --- Download and WebRequest ------------------------------------------------------------

TEST_F(Web, DownloadGetsWithoutPairsAndPostsThePairsOfItsQuery) {
    RecordingFrame frame(AppName());
    // The length is given because the text holds a NUL after "riga": 4 + 1 + 3 = 8 bytes. Built
    // from the bare literal the string would stop at 4, and a download that cuts at NUL would go
    // unnoticed.
    server_.Serve("/lista.txt", 200, std::string("riga\0uno", 8));
    const std::string target = dir_.File("lista.txt");
    ASSERT_TRUE(frame.Download(server_.Url("/lista.txt").c_str(), target.c_str()));
    EXPECT_EQ(testsupport::ReadWholeFile(target), std::string("riga\0uno", 8));

    server_.Serve("/dat.php", 200, "contenuto");
    // A pair named like a file field must not upload the local file.
    const std::string secret = dir_.File("segreto");
    testsupport::WriteWholeFile(secret, "non deve partire");
    // The query holds three pairs: type=archive, dat with an encoded space, and one whose name
    // begins with a stray "?" and whose value is the path of the local file. The checks below
    // expect the first two to arrive decoded and the third to be dropped.
    const std::string url = server_.Url("/dat.php?type=archive&dat=Nome%20Due&?file=") + secret;
    ASSERT_TRUE(frame.Download(url.c_str(), target.c_str()));
    EXPECT_EQ(testsupport::ReadWholeFile(target), "contenuto");

    const std::vector<LoopbackServer::Request> seen = server_.Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_TRUE(seen[0].query.empty());
    EXPECT_EQ(seen[1].method, "POST");
    EXPECT_EQ(seen[1].path, "/dat.php");
    EXPECT_EQ(Field(seen[1], "type"), "archive");
    EXPECT_EQ(Field(seen[1], "dat"), "Nome Due");
    // Both spellings are looked up, so the pair must be gone whether or not the sender strips its
    // "?".
    EXPECT_EQ(Field(seen[1], "file"), "<none>");
    EXPECT_EQ(Field(seen[1], "?file"), "<none>");
    EXPECT_TRUE(seen[1].parts.empty());
    // Searches the raw body as well as the parsed parts, so the file's content would be found even
    // if it travelled in a form the server does not split into parts.
    EXPECT_EQ(seen[1].body.find("non deve partire"), std::string::npos);
}

TEST_F(Web, DownloadWritesNothingUnlessTheAnswerCameWithBytes) {
    RecordingFrame frame(AppName());
    server_.Serve("/vuoto", 200, "");
    const std::string target = dir_.File("tenuto.txt");
    // Existing content is needed to see the rule: a failed download that created, emptied or
    // shortened the target would no longer read "prima".
    testsupport::WriteWholeFile(target, "prima");
    struct Case {
        std::string url;
    } cases[] = {
        {server_.Url("/vuoto")}, // empty answer
        {server_.Url("/manca")}, // 404
        {"http://127.0.0.1:" + std::to_string(testsupport::ClosedLoopbackPort()) + "/x"},
        {""}, // no address
    };
    // One file serves the four cases in turn, so damage done by one of them also shows in those
    // after it.
    for (const Case& c : cases) {
        EXPECT_FALSE(frame.Download(c.url.c_str(), target.c_str())) << c.url;
        EXPECT_EQ(testsupport::ReadWholeFile(target), "prima") << c.url;
    }
    // Without a file name the answer only decides the result.
    server_.Serve("/pieno", 200, "x");
    EXPECT_TRUE(frame.Download(server_.Url("/pieno").c_str(), ""));
}

TEST_F(Web, WebRequestHandsBackTheLibrarysAnswer) {
    RecordingFrame frame(AppName());
    server_.Serve("/eco", 200, "risposta");
    clsString answer;
    clsStrings fields;
    // The same single field goes with the three calls; only the address and the request kind
    // change between them.
    fields.Put("a", "1");
    EXPECT_TRUE(frame.WebRequest(server_.Url("/eco").c_str(), answer, fields, kRequestPatch));
    EXPECT_EQ(Std(answer), "risposta");
    EXPECT_EQ(server_.Requests().at(0).method, "PATCH");
    EXPECT_FALSE(frame.WebRequest(server_.Url("/manca").c_str(), answer, fields, kRequestGet));
    // rfind with position 0 tests for a prefix. The answer still held "risposta" from the first
    // call, so this also shows that a failure overwrites it with an error text.
    EXPECT_EQ(Std(answer).rfind("Errore\r\n", 0), 0u);
    EXPECT_FALSE(frame.WebRequest("", answer, fields, kRequestGet));
}

// --- PostFile -------------------------------------------------------------------------

class Upload : public Web {
protected:
    // Writes 250 bytes with the values 0 to 249, so NUL, CR and LF are among them and no value
    // occurs twice. A part that is lost, doubled, cut or out of order therefore changes the joined
    // result.
    Upload() {
        source_ = dir_.File("dati.bin");
        for (int i = 0; i < 250; ++i)
            bytes_ += static_cast<char>(i);
        testsupport::WriteWholeFile(source_, bytes_);
        fields_.Put("utente", "rossi");
    }
    // Serves the upload, answering "[OK]" (or the given reply) to each part.
    void Answer(std::vector<std::string> replies) {
        // The replies and their counter live inside the handler, so a further call to Answer
        // starts again from the first reply. The lambda is mutable because it advances its own
        // counter.
        server_.Respond("/main-upload.php",
                        [replies, n = std::size_t{0}](const LoopbackServer::Request&) mutable {
                            // Requests beyond the given replies get "[ok]", which the upload takes
                            // as success. A case therefore lists replies only as far as the one it
                            // is about, and an unexpected extra request shows up in the request
                            // count.
                            const std::string body =
                                n < replies.size() ? replies[n] : std::string("[ok]");
                            ++n;
                            return LoopbackServer::Reply{200, body};
                        });
    }
    std::string Url() const { return server_.Url("/main-upload.php"); }

    std::string source_;
    std::string bytes_;
    clsStrings fields_;
};

TEST_F(Upload, ChunkSizeZeroOrAboveTheSizeSendsOneRequest) {
    // The file has 250 bytes, so 250 tests the boundary: a chunk equal to the size still goes as
    // one request. Zero means no splitting, and 1000 is larger than the file.
    for (int chunk : {0, 250, 1000}) {
        RecordingFrame frame(AppName());
        Answer({"fatto [OK]"});
        bool ok = false;
        const clsString reply =
            frame.PostFile(Url().c_str(), source_.c_str(), "file", &ok, chunk, fields_);
        EXPECT_TRUE(ok) << chunk;
        EXPECT_EQ(Std(reply), "fatto [OK]");
        // Progress texts belong to the split upload; a single request shows none.
        EXPECT_TRUE(frame.statuses.empty());
    }
    const std::vector<LoopbackServer::Request> seen = server_.Requests();
    // One request for each of the three chunk sizes, since the server keeps them across the loop.
    ASSERT_EQ(seen.size(), 3u);
    for (const LoopbackServer::Request& r : seen) {
        EXPECT_EQ(Field(r, "file"), bytes_);
        EXPECT_EQ(Field(r, "utente"), "rossi");
        EXPECT_EQ(Field(r, "append"), "<none>");
    }
    EXPECT_EQ(fields_.Count(), 1); // the caller's fields stay as they were
}

TEST_F(Upload, ChunksGoInOrderWithAppendFromTheSecond) {
    RecordingFrame frame(AppName());
    // The three replies vary the case of the mark and put text before it, so the check for success
    // has to ignore case and look inside the reply.
    Answer({"[OK]", "ok [ok]", "[Ok]"});
    bool ok = false;
    frame.PostFile(Url().c_str(), source_.c_str(), "file", &ok, 100, fields_);
    EXPECT_TRUE(ok);
    // Chunks of 100 split 250 bytes into 100, 100 and 50. The percentage shown before each part is
    // what has already gone: 0/250 = 0, 100/250 = 40, 200/250 = 80; the 100% follows the last
    // accepted part.
    EXPECT_EQ(frame.statuses,
              (std::vector<std::string>{"Invio 0%", "Invio 40%", "Invio 80%", "Invio 100%"}));
    const std::vector<LoopbackServer::Request> seen = server_.Requests();
    ASSERT_EQ(seen.size(), 3u);
    std::string joined;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        joined += Field(seen[i], "file");
        // The first part has no append field at all, rather than one set to false; a receiver can
        // tell a new file from a continuation by its presence.
        EXPECT_EQ(Field(seen[i], "append"), i == 0 ? "<none>" : "true") << i;
        EXPECT_EQ(Field(seen[i], "utente"), "rossi");
        for (const LoopbackServer::Part& part : seen[i].parts) {
            // Parts travel by way of a temporary chunk file, yet must carry the name of the
            // source, or the server would see a different file name.
            if (part.name == "file") {
                EXPECT_EQ(part.fileName, "dati.bin");
            }
        }
    }
    EXPECT_EQ(joined, bytes_);
    EXPECT_TRUE(TmpEntries().empty()); // the chunk file and its folder are gone
}

TEST_F(Upload, TheFirstPartNotTakenStopsTheUpload) {
    RecordingFrame frame(AppName());
    Answer({"[OK]", "errore"});
    // Starts as true so that the check below proves PostFile writes the failure into it; a false
    // start would pass even if it were left untouched.
    bool ok = true;
    const clsString reply =
        frame.PostFile(Url().c_str(), source_.c_str(), "file", &ok, 100, fields_);
    EXPECT_FALSE(ok);
    // The caller gets the reply of the part that was refused, not the earlier "[OK]".
    EXPECT_EQ(Std(reply), "errore");
    // The third part, bytes 200 to 249, is not sent once the second has been refused.
    EXPECT_EQ(server_.Requests().size(), 2u);
    EXPECT_EQ(frame.statuses,
              (std::vector<std::string>{"Invio 0%", "Invio 40%", "Invio fallito!"}));
    EXPECT_TRUE(TmpEntries().empty());
}

TEST_F(Upload, AChunkThatCannotBeReadFailsTheUpload) {
    RecordingFrame frame(AppName());
    // The file shrinks while its first part travels.
    server_.Respond("/main-upload.php", [this](const LoopbackServer::Request&) {
        // The handler runs while the first part is being answered. The second part would begin at
        // byte 100, which is now the end of the file, so there is nothing left to read for it.
        std::filesystem::resize_file(source_, 100);
        return LoopbackServer::Reply{200, "[OK]"};
    });
    bool ok = true;
    frame.PostFile(Url().c_str(), source_.c_str(), "file", &ok, 100, fields_);
    EXPECT_FALSE(ok);
    // The server accepted the first part, so the failure comes from the read, and it stops the
    // upload before a second request is made.
    EXPECT_EQ(server_.Requests().size(), 1u);
    EXPECT_EQ(frame.statuses.back(), "Invio fallito!");
    EXPECT_TRUE(TmpEntries().empty());
}

TEST_F(Upload, AMissingFileSendsNothingInChunks) {
    RecordingFrame frame(AppName());
    // With no replies listed a request would be answered "[ok]", so the false result below cannot
    // come from the server.
    Answer({});
    bool ok = true;
    frame.PostFile(Url().c_str(), dir_.File("manca.bin").c_str(), "file", &ok, 100, fields_);
    EXPECT_FALSE(ok); // its size is unknown: one request, which the library refuses
    EXPECT_TRUE(server_.Requests().empty());
    EXPECT_TRUE(TmpEntries().empty());
}

// --- Update and UpdateProgram ------------------------------------------------------------

std::vector<std::string> gStatus;
// UpdateProgram reports through a callback passed to it, not through ShowStatus, so its texts go
// to this shared vector. It outlives a single frame and has to be cleared before each run whose
// texts are compared.
void RecordStatus(const clsString& text) {
    gStatus.push_back(Std(text));
}

// How far an update gets: Opened means the setup was downloaded, matched its digest and was
// started; Declined is the same up to the question, answered no; DigestFailed means it was
// downloaded but did not match and was deleted; Failed means the list gave no release.
enum class Outcome { Opened, Declined, DigestFailed, Failed };

// Serves both as the body of the setup download and as the input of setupMd5_, so the two agree by
// construction.
constexpr const char* kSetup = "MZ setup di prova";

class Release : public Web {
protected:
    // Creates the target folder and serves the setup, but no release list: a case has to serve its
    // own, and one that does not sees the list's download fail.
    Release() {
        std::filesystem::create_directories(Folder());
        setupMd5_ = Std(quilbase::Md5Digest(clsString(kSetup)));
        server_.Serve("/files/setup-nimbra.exe", 200, kSetup);
        gStatus.clear();
    }
    std::string Folder() const { return dir_.File("setups"); }
    std::string SetupUrl() const { return server_.Url("/files/setup-nimbra.exe"); }
    std::vector<std::string> FolderEntries() const { return Entries(Folder()); }

    std::string setupMd5_;
};

// One release list and what it should lead to. Besides the two marks named below, a list may hold
// "<HU>" for the header in upper case and "<SETUP>" for the setup's address without a digest;
// RunReleaseCase fills those in.
struct ReleaseCase {
    const char* what;
    // The list, with "<H>" for the header and "<L>" for the line after it.
    std::string list;
    std::string digest; // "<MD5>", "<md5>" or a literal
    Outcome outcome;
    // Used for the yes/no question alone; a message box without that choice is answered with OK.
    int answer = IDYES;
};

// Fills in "<H>" and "<L>" wherever they occur. "<HU>" does not contain "<H>", so it passes
// through unchanged for the caller to replace.
std::string Expand(std::string text, const std::string& header, const std::string& line) {
    // Each search starts again from the beginning of the text, so a replacement that contained its
    // own mark would loop forever.
    for (auto [mark, with] : {std::pair<std::string, std::string>{"<H>", header}, {"<L>", line}})
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
            text.replace(at, mark.size(), with);
    return text;
}

// The failing cases mark the limits of the format: the header must be the whole line, apart from
// case, and needs a line after it. A line with an address but no digest still counts as a release,
// so its setup is downloaded and then fails the comparison, which is why "one field" gives
// DigestFailed and not Failed.
std::vector<ReleaseCase> ReleaseCases() {
    return {
        {"header in other case, CR LF", "[Altro]\r\nx\ty\r\n<HU>\r\n<L>\r\n", "<MD5>",
         Outcome::Opened},
        {"LF lines, lower-case digest, further fields", "<H>\n<L>\textra\n", "<md5>",
         Outcome::Opened},
        {"the user says no", "<H>\n<L>\n", "<MD5>", Outcome::Declined, IDNO},
        {"header with trailing blanks", "<H>  \n<L>\n", "<MD5>", Outcome::Failed},
        {"header as last line", "prima\n<H>", "<MD5>", Outcome::Failed},
        {"no header", "[Altro]\n<L>\n", "<MD5>", Outcome::Failed},
        {"wrong digest", "<H>\n<L>\n", "00000000000000000000000000000000", Outcome::DigestFailed},
        {"one field", "<H>\n<SETUP>\n", "", Outcome::DigestFailed},
    };
}

// Runs one case through Update (update true) or UpdateProgram.
void RunReleaseCase(LoopbackServer& server, const ReleaseCase& c, bool update,
                    const std::string& appName, const std::string& folder,
                    const std::string& setupUrl, const std::string& md5, OpenerRecorder& opener) {
    SCOPED_TRACE(std::string(c.what) + (update ? " (Update)" : " (UpdateProgram)"));
    // Update derives the header from the application's name, while UpdateProgram is handed one by
    // its caller, so the list must be written to suit the operation being run.
    const std::string header = update ? "[" + appName + "]" : "[Nimbra]";
    std::string upper = header;
    for (char& ch : upper)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // The two marks stand for the real digest as computed and in lower case; other text is used as
    // it is, including the empty one.
    std::string digest = c.digest == "<MD5>"   ? md5
                         : c.digest == "<md5>" ? Std(quilbase::LowerCase(clsString(md5.c_str())))
                                               : c.digest;
    // The release line is the address, a tab and the digest. For a further-fields case
    // "<L>\textra" becomes address, tab, digest, tab, extra.
    std::string list = Expand(c.list, header, setupUrl + "\t" + digest);
    for (std::size_t at; (at = list.find("<HU>")) != std::string::npos;)
        list.replace(at, 4, upper);
    for (std::size_t at; (at = list.find("<SETUP>")) != std::string::npos;)
        list.replace(at, 7, setupUrl);
    // Served again for each run at the address both operations read, so a run sees its own list
    // and not the previous one.
    server.Serve("/release/release.txt", 200, list);

    std::vector<TModalRequest> boxes;
    // Records a box before answering it, so the count below covers the question and the error
    // messages alike.
    TModalHookScope responder([&](TModalRequest& r) {
        boxes.push_back(r);
        return (r.Flags & MB_YESNO) ? c.answer : IDOK;
    });
    RecordingFrame frame(appName);
    gStatus.clear();
    const bool result = update ? frame.Update({}, folder.c_str())
                               : frame.UpdateProgram("[Nimbra]", folder.c_str(), {}, RecordStatus);
    // The two operations report along different paths; picking the vector here lets the same
    // expectations cover both.
    const std::vector<std::string>& statuses = update ? frame.statuses : gStatus;
    const std::string target = folder + "/setup-nimbra.exe";
    EXPECT_EQ(result, c.outcome == Outcome::Opened);
    // Reading the list is the first step whatever the outcome. at() throws on an empty vector,
    // where [] would be undefined.
    EXPECT_EQ(statuses.at(0), "download di release.txt...");
    // Stops here if no box was shown, because boxes[0] is read next. ASSERT returns from this
    // function only, so the calling loop goes on to the next case.
    ASSERT_EQ(boxes.size(), 1u);
    const std::string text = boxes[0].Text.Str();
    switch (c.outcome) {
    case Outcome::Opened:
    case Outcome::Declined:
        // Opened and Declined share the same texts: "avvio setup..." is reported even when the
        // answer is no, so the statuses alone cannot tell the two apart.
        EXPECT_EQ(statuses, (std::vector<std::string>{"download di release.txt...",
                                                      "download di setup-nimbra.exe",
                                                      "verifica file...", "avvio setup..."}));
        // Update names the folder and the file separately, UpdateProgram the joined path. The byte
        // E8 is "è" in Windows-1252, one byte and not UTF-8, and the space after it ends the hex
        // escape.
        EXPECT_EQ(text, update ? "Ho scaricato il file\r\r" + folder +
                                     "\r\rsetup-nimbra.exe\r\rAvvio l'installazione?"
                               : "Il download del file \r\r" + target +
                                     "\r\r \xE8 stato completato.\r\rAvvio l'installazione?");
        EXPECT_EQ(boxes[0].Flags & (MB_ICONINFORMATION | MB_YESNO), MB_ICONINFORMATION | MB_YESNO);
        EXPECT_EQ(testsupport::ReadWholeFile(target), kSetup); // kept either way
        if (c.outcome == Outcome::Opened) {
            EXPECT_EQ(opener.Next(), target);
        } else {
            EXPECT_TRUE(opener.Drain().empty());
        }
        break;
    case Outcome::DigestFailed:
        EXPECT_EQ(statuses.back(), "verifica fallita!");
        // The setup had already been written by the time it was compared, so a mismatch has to
        // delete it again.
        EXPECT_FALSE(std::filesystem::exists(target));
        // UpdateProgram has a message of its own for a bad digest, while Update gives the same
        // text as for a missing release.
        EXPECT_EQ(text, update
                            ? "Errore: non riesco ad aggiornare il programma."
                            : "Errore: il download del file \r" + target + "\r non \xE8 riuscito!");
        EXPECT_TRUE(opener.Drain().empty());
        break;
    case Outcome::Failed:
        EXPECT_EQ(text, update ? "Errore: non riesco ad aggiornare il programma."
                               : "Non riesco a scaricare il file dal server.");
        EXPECT_EQ(boxes[0].Flags & MB_ICONEXCLAMATION, MB_ICONEXCLAMATION);
        EXPECT_TRUE(opener.Drain().empty());
        break;
    }
    // A kept setup would otherwise still be there for the next run and could hide a download that
    // did not happen. Removing a file that does not exist is no error.
    std::filesystem::remove(target);
}

TEST_F(Release, EachReleaseListGivesItsOutcomeInBothOperations) {
    // One recorder serves the 16 runs, eight lists through two operations, so something opened by
    // one run and not consumed would surface in a later one.
    OpenerRecorder opener(dir_.File("opener"));
    for (bool update : {true, false})
        for (const ReleaseCase& c : ReleaseCases())
            RunReleaseCase(server_, c, update, AppName(), Folder(), SetupUrl(), setupMd5_, opener);
    EXPECT_TRUE(TmpEntries().empty()); // the release lists went
}

TEST_F(Release, ASetupNameThatIsNoFileFailsAndTouchesNothing) {
    OpenerRecorder opener(dir_.File("opener"));
    // Joined to the folder, an empty name, "." or ".." would point at the folder or its parent.
    // This file shows that a clean-up after the failure did not reach the folder's content.
    testsupport::WriteWholeFile(Folder() + "/resta.txt", "resta");
    for (const char* address : {"/files/", "/files/.", "/files/.."}) {
        for (bool update : {true, false}) {
            SCOPED_TRACE(address);
            server_.Serve("/release/release.txt", 200,
                          "[Nimbra]\n" + server_.Url(address) + "\t" + setupMd5_ + "\n");
            std::vector<TModalRequest> boxes;
            TModalHookScope responder([&](TModalRequest& r) {
                // Agrees to whatever is asked, so a question shown by mistake would lead on to
                // opening something, and the recorder would catch it.
                boxes.push_back(r);
                return IDYES;
            });
            // The frame is named "Nimbra" so that the header Update derives equals the one
            // UpdateProgram is given, and one list fits both.
            RecordingFrame frame("Nimbra");
            const bool result =
                update ? frame.Update({}, Folder().c_str())
                       : frame.UpdateProgram("[Nimbra]", Folder().c_str(), {}, RecordStatus);
            EXPECT_FALSE(result);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].Text.Str(), update ? "Errore: non riesco ad aggiornare il programma."
                                                  : "Non riesco a scaricare il file dal server.");
            EXPECT_EQ(FolderEntries(), std::vector<std::string>{"resta.txt"});
        }
    }
    // The name is rejected before the download: the list is fetched, but no request goes out for
    // the setup address.
    for (const LoopbackServer::Request& r : server_.Requests())
        EXPECT_EQ(r.path, "/release/release.txt");
    EXPECT_TRUE(opener.Drain().empty());
}

// The list read alone: the release is the line after its header, and a
// setup name that is no file (empty, ".", "..", one with a NUL byte, which
// the file system would cut) takes none; the list goes once read.
TEST(ReleaseList, TakesTheLineAfterItsHeaderWhenItNamesAFile) {
    const struct {
        // A std::string rather than a char pointer, because two addresses contain a NUL. Their
        // explicit lengths, 17 and 23, keep the bytes after it; without them the cases would
        // become ".." and "set".
        std::string address;
        const char* setup; // nullptr: no release
    } cases[] = {
        {"http://h/rel/setup.exe", "setup.exe"},
        {"C:\\rel\\setup.exe", "setup.exe"},
        {"http://h/rel/", nullptr},
        {"http://h/rel/..", nullptr},
        {std::string("http://h/rel/..\0x", 17), nullptr},
        {std::string("http://h/rel/set\0up.exe", 23), nullptr},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const std::string list = dir.File("release.txt");
        // Rewritten on each pass because reading deletes it. The entry under "[Altro]" comes first
        // and must be skipped, and the wanted header is in upper case while "[Nimbra]" is asked
        // for.
        testsupport::WriteWholeFile(list,
                                    "[Altro]\r\nx.exe\r\n[NIMBRA]\r\n" + c.address + "\tmd5\r\n");
        UpdateRelease release;
        EXPECT_EQ(ReadReleaseList(clsString(list), "[Nimbra]", release), c.setup != nullptr);
        if (c.setup) {
            // Only the last part of the address is kept, with "/" and "\" both taken as
            // separators.
            EXPECT_EQ(release.setup, clsString(c.setup));
            EXPECT_EQ(release.digest, clsString("md5"));
        }
        // The list goes even when no release was taken from it.
        EXPECT_FALSE(std::filesystem::exists(list));
    }
}

// Without a host the message says that its address is not set, naming the
// setting; without a list, that the download failed.
TEST_F(Release, WithoutAWebHostOrAListEveryUpdateFailsWithItsMessage) {
    // Begins with a colon because it continues the failure sentence in place of its full stop; the
    // comparison below adds either this text or ".".
    const std::string notSet = ": l'indirizzo del sito del produttore non \xE8 impostato ([web] "
                               "host nel file delle impostazioni " +
                               quilbase::SettingsFilePath() + ").";
    // A copy of the settings with the loopback host, taken before the loop so that the second pass
    // can put the host back.
    const quilbase::WebSettings served = quilbase::GetWebSettings();
    // The first pass has no host. The second has one, but the fixture serves no release list, so
    // the request is made and fails.
    for (bool noHost : {true, false}) {
        quilbase::WebSettings web = served;
        if (noHost) web.host = "";
        quilbase::SetWebSettings(web);
        for (bool update : {true, false}) {
            std::vector<TModalRequest> boxes;
            TModalHookScope responder([&](TModalRequest& r) {
                boxes.push_back(r);
                return IDOK;
            });
            RecordingFrame frame(AppName());
            EXPECT_FALSE(update
                             ? frame.Update({}, Folder().c_str())
                             : frame.UpdateProgram("[Nimbra]", Folder().c_str(), {}, RecordStatus));
            ASSERT_EQ(boxes.size(), 1u);
            const std::string failed = update ? "Errore: non riesco ad aggiornare il programma"
                                              : "Non riesco a scaricare il file dal server";
            EXPECT_EQ(boxes[0].Text.Str(), failed + (noHost ? notSet : "."));
        }
    }
    EXPECT_TRUE(FolderEntries().empty());
}

// --- RemoteAssistance -----------------------------------------------------------------

class Assist : public Web {
protected:
    // Builds a package holding one entry, a shell script under the name the settings give to the
    // tool, and serves it for download. No digest is set here; a case that wants the package
    // accepted calls Trust first.
    Assist() {
        quilbase::PackageSettings package = quilbase::GetPackageSettings();
        package.assistanceTool = "QuilAiuto";
        quilbase::SetPackageSettings(package);
        // The script writes into the recorder's FIFO, the same channel that receives opened
        // addresses. One call to Next therefore tells whether the tool ran or the page was opened.
        script_ = "#!/bin/sh\nprintf 'tool ran\\n' >> '" + opener_.FifoPath() + "'\n";
        const quilbase::PackageSettings& s = quilbase::GetPackageSettings();
        // An empty key text: the key numbers are all 0.
        const testsupport::PackerKeys keys{0u - s.chunkKeyConstant, s.positionCheckXor,
                                           s.unscrambleMask};
        testsupport::PackedEntry entry;
        entry.name = "QuilAiuto";
        entry.data = script_;
        package_ = testsupport::PackPackage({entry}, keys);
        server_.Serve("/download/QuilAiuto.zip", 200, package_);
    }
    // Lies under the folder XDG_DATA_HOME names, so an installed tool belongs to one case and is
    // gone with its temporary folder.
    std::string ToolFolder() const { return dir_.File("data") + "/QUIL/Help"; }
    std::string Program() const { return ToolFolder() + "/QuilAiuto"; }
    // Sets the digest the downloaded package is compared with. It changes one field of a copy and
    // stores the whole back, so the tool name set by the constructor is kept.
    void Trust(const std::string& digest) {
        quilbase::PackageSettings package = quilbase::GetPackageSettings();
        package.assistanceSha256 = digest.c_str();
        quilbase::SetPackageSettings(package);
    }
    std::string PackageDigest() const {
        clsString bytes;
        // The length is passed because the package is binary and may hold NUL bytes.
        bytes.SetBytes(package_.data(), static_cast<int>(package_.size()));
        return Std(quilbase::Sha256Digest(bytes, true));
    }
    // Runs RemoteAssistance answering consent with consent; the other boxes
    // are kept in boxes_.
    bool Run(RecordingFrame& frame, int consent = IDYES) {
        // Leaves only the boxes of the latest run, for cases that call this more than once.
        boxes_.clear();
        TModalHookScope responder([this, consent](TModalRequest& r) {
            // The consent question is the yes/no box; it is answered without being kept, so boxes_
            // holds just the messages that report a result.
            if (r.Flags & MB_YESNO) return consent;
            boxes_.push_back(r.Text.Str());
            return IDOK;
        });
        return frame.RemoteAssistance();
    }
    std::string Page() const { return server_.Url("/index-assistenza-quil.php"); }

    // Constructed before the constructor body runs, which needs its FIFO path for the script.
    OpenerRecorder opener_{dir_.File("opener")};
    std::string script_;
    std::string package_;
    std::vector<std::string> boxes_;
};

constexpr const char* kStarted =
    "Ho avviato l'assistenza remota: segui le istruzioni nella sua finestra.";
constexpr const char* kMissing = "Software di Assistenza non disponibile.";

TEST_F(Assist, ARefusedConsentEndsBeforeAnything) {
    RecordingFrame frame(AppName());
    // With the right digest set, the download could succeed, so the refusal is the one thing that
    // ends the run.
    Trust(PackageDigest());
    EXPECT_FALSE(Run(frame, IDNO));
    // The refusal is stored under the application's own key. The default is empty, so "0" shows
    // that a value was really written.
    EXPECT_EQ(Std(RegReadString(("\\Software\\Quil\\" + AppName()).c_str(), "privacy", "")), "0");
    EXPECT_TRUE(frame.statuses.empty());
    EXPECT_TRUE(server_.Requests().empty());
    EXPECT_TRUE(opener_.Drain().empty());
}

TEST_F(Assist, AnInstalledToolStartsWithoutADownload) {
    std::filesystem::create_directories(ToolFolder());
    testsupport::WriteWholeFile(Program(), script_);
    // The file is written as plain data, and the script cannot be started without the execute
    // permission.
    std::filesystem::permissions(Program(), std::filesystem::perms::owner_all);
    RecordingFrame frame(AppName());
    EXPECT_TRUE(Run(frame));
    EXPECT_EQ(opener_.Next(), "tool ran");
    EXPECT_EQ(frame.statuses,
              (std::vector<std::string>{"Attendi...", "Apro l'assistenza remota...", "Ok"}));
    EXPECT_EQ(boxes_, (std::vector<std::string>{kStarted}));
    EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(Assist, AVerifiedPackageIsExtractedAndItsToolRuns) {
    Trust(PackageDigest()); // lower case matches as well
    RecordingFrame frame(AppName());
    EXPECT_TRUE(Run(frame));
    // The line comes from the script itself, so the package was unpacked intact and its content
    // executed.
    EXPECT_EQ(opener_.Next(), "tool ran");
    EXPECT_EQ(frame.statuses,
              (std::vector<std::string>{"Attendi...", "Scarico l'assistenza remota...",
                                        "Apro l'assistenza remota...", "Ok"}));
    // Unlike the installed case, nothing in the test sets the execute bit here; the extraction has
    // to do it.
    const auto perms = std::filesystem::status(Program()).permissions();
    EXPECT_NE(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
    ASSERT_EQ(server_.Requests().size(), 1u);
    EXPECT_EQ(server_.Requests()[0].method, "GET");
}

TEST_F(Assist, AnUntrustedPackageIsDeletedAndThePageOpens) {
    // Three digests that must not match: none at all, one of the right length with the wrong
    // value, and the right one without its first character. The last shows that a partial match is
    // not enough.
    for (const std::string& trusted :
         {std::string(), std::string(64, '0'), PackageDigest().substr(1)}) {
        SCOPED_TRACE(trusted);
        Trust(trusted);
        RecordingFrame frame(AppName());
        EXPECT_FALSE(Run(frame));
        EXPECT_EQ(opener_.Next(), Page());
        EXPECT_EQ(frame.statuses.back(), "Software di Assistenza non disponibile.");
        // Neither the extracted program nor the .dat file may stay, or the next run could find a
        // tool already installed and start it without a download.
        EXPECT_FALSE(std::filesystem::exists(Program()));
        EXPECT_FALSE(std::filesystem::exists(ToolFolder() + "/QuilAiuto.dat"));
    }
    EXPECT_TRUE(opener_.Drain().empty()); // the tool never ran
}

// A download that fails is one more way the tool is not there: the status
// and a box say so, and the assistance page opens.
TEST_F(Assist, AFailedDownloadSaysTheToolIsMissingAndOpensThePage) {
    // The digest is right, so the failure can come only from the 404 that replaces the
    // constructor's reply.
    Trust(PackageDigest());
    server_.Serve("/download/QuilAiuto.zip", 404, "");
    RecordingFrame frame(AppName());
    EXPECT_FALSE(Run(frame));
    EXPECT_EQ(frame.statuses,
              (std::vector<std::string>{"Attendi...", "Scarico l'assistenza remota...", kMissing}));
    EXPECT_EQ(opener_.Next(), Page());
    EXPECT_EQ(boxes_,
              (std::vector<std::string>{std::string(kMissing) +
                                        "\r\rHo aperto nel browser la pagina dell'assistenza."}));
    EXPECT_FALSE(std::filesystem::exists(Program()));
}

// Where nothing opens the page either, the box says that too.
TEST_F(Assist, APageNothingOpensIsSaid) {
    RecordingFrame frame(AppName());
    // Made after opener_, this recorder is the one that receives the address until the case ends.
    // It records the page and still reports failure, which leads to the other message.
    OpenerRecorder failing(dir_.File("failing"), 3);
    EXPECT_FALSE(Run(frame));
    EXPECT_EQ(failing.Next(), Page());
    EXPECT_EQ(boxes_, (std::vector<std::string>{std::string(kMissing) +
                                                "\r\rNon riesco ad aprire la pagina "
                                                "dell'assistenza " +
                                                Page() + "."}));
}

} // namespace

// --- The default data file and the start-up request ---------------------------------------

TEST_F(Web, WithoutDataFileOrModelTheDefaultFileIsDownloaded) {
    const std::string name = AppName();
    server_.Serve("/download-dat.php", 200, std::string(1500, 'q'));
    RecordingFrame frame(name);
    TZorvanArchive archive(nullptr);
    // Names a file that does not exist. With no default file and no model for this application
    // name either, the download is the last source left.
    archive.SetArchive(dir_.File("nessuno.dat").c_str());
    frame.SetArchive(&archive);
    EXPECT_TRUE(frame.PrepareArchive());
    // The frame writes the path with "\\" as the system does; the file system takes "/".
    std::string path = Std(archive.GetArchive());
    std::replace(path.begin(), path.end(), '\\', '/');
    // Looks for the end of the path rather than comparing the whole, since the part before it
    // depends on the temporary folder.
    EXPECT_NE(path.find("/QUIL/" + name + "/" + name + ".dat"), std::string::npos) << path;
    EXPECT_EQ(testsupport::ReadWholeFile(path), std::string(1500, 'q'));
    const std::vector<LoopbackServer::Request> seen = server_.Requests();
    // One request is enough, and it names the application, so the server can tell which data file
    // is wanted.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/download-dat.php");
    EXPECT_EQ(Field(seen[0], "type"), "archive");
    EXPECT_EQ(Field(seen[0], "dat"), name);
}

TEST_F(Web, AFrameWithAWebSiteMakesTheStartUpRequest) {
    // Frames without a web site make none: every other case here counts the
    // requests of such a frame.
    quilbase::WebSettings web = quilbase::GetWebSettings();
    // Ends in "v=" because the frame appends the value itself. The setting and the reply must be
    // in place before the frame is built, since its constructor makes the request.
    web.startupRequestPath = "/avvio.php?v=";
    quilbase::SetWebSettings(web);
    server_.Serve("/avvio.php", 200, "ok");
    RecordingFrame frame(AppName(), server_.Url(""));
    const std::vector<LoopbackServer::Request> seen = server_.Requests();
    // Read straight after construction without waiting, so the request must be finished when the
    // constructor returns.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/avvio.php");
    EXPECT_EQ(Field(seen[0], "v"), "0");
}
