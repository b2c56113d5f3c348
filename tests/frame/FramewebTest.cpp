// The frame's downloads, uploads, update and remote assistance, through the
// real package library and a loopback web server.
#include "QuilBase/Basesettings.h"
#include "frame/Clsvclapplication.h"
#include "platform/vcl/Modal.h"
#include "tests/support/EnvScope.h"
#include "tests/support/Loopbackserver.h"
#include "tests/support/Openerrecorder.h"
#include "tests/support/TempDir.h"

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
    explicit RecordingFrame(const std::string& name)
        : clsVCLApplication(name.c_str(), "NBX", "", false) {}
    // Keeps the texts in the order they arrive, so a test can compare the whole course of an
    // upload.
    void ShowStatus(const clsString& text) override { statuses.push_back(Std(text)); }
    std::vector<std::string> statuses;
};

// The value of a request's field, from the form or the query; "<none>" when
// it is missing.
std::string Field(const LoopbackServer::Request& request, const std::string& name) {
    // Parts are searched before the query, so a name present in both gives the part's content.
    for (const LoopbackServer::Part& part : request.parts)
        if (part.name == name) return part.content;
    auto it = request.query.find(name);
    return it == request.query.end() ? "<none>" : it->second;
}

// Gives each test its own folders, environment and web server. Package and web settings are shared
// by the whole process, so they are saved on the way in and put back by the destructor; otherwise
// a later test would call a server that is gone.
class Web : public ::testing::Test {
protected:
    Web() {
        // The members are already built when this body runs, so the folders and the server's
        // address can be used here.
        savedPackage_ = quilbase::GetPackageSettings();
        savedWeb_ = quilbase::GetWebSettings();
        for (const char* folder : {"data", "config", "tmp"})
            std::filesystem::create_directories(dir_.File(folder));
        quilbase::PackageSettings package = savedPackage_;
        package.libraryFileName = NIMBRA_QUILCALL_LIBRARY;
        quilbase::SetPackageSettings(package);
        quilbase::WebSettings web = savedWeb_;
        web.host = server_.Url("").c_str();
        // Bounds the wait for a connection, so a case that cannot connect does not hang the run.
        web.connectTimeoutMs = 5000;
        quilbase::SetWebSettings(web);
    }
    ~Web() override {
        quilbase::SetPackageSettings(savedPackage_);
        quilbase::SetWebSettings(savedWeb_);
    }

    // A name of its own for each case, so settings and copies never meet.
    static std::string AppName() {
        // Needs a running test: current_test_info() is null outside one.
        return std::string("NimbraWeb") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    std::string Tmp() const { return dir_.File("tmp"); }
    // The entries of the temporary folder.
    std::vector<std::string> TmpEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Tmp()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // The order of the members matters. The folder comes first because the environment scopes take
    // their paths from it, and as members go in reverse order, the environment is restored before
    // the folder is removed.
    TempDir dir_;
    EnvScope data_{"XDG_DATA_HOME", dir_.File("data").c_str()};
    EnvScope config_{"XDG_CONFIG_HOME", dir_.File("config").c_str()};
    EnvScope tmp_{"TMPDIR", dir_.File("tmp").c_str()};
    LoopbackServer server_;
    quilbase::PackageSettings savedPackage_;
    quilbase::WebSettings savedWeb_;
};

// --- Download and WebRequest ------------------------------------------------------------

TEST_F(Web, DownloadGetsWithoutPairsAndPostsThePairsOfItsQuery) {
    RecordingFrame frame(AppName());
    // The length 8 keeps the NUL and the "uno" after it, so a download that treated the answer as
    // a C string would come out short.
    server_.Serve("/lista.txt", 200, std::string("riga\0uno", 8));
    const std::string target = dir_.File("lista.txt");
    ASSERT_TRUE(frame.Download(server_.Url("/lista.txt").c_str(), target.c_str()));
    EXPECT_EQ(testsupport::ReadWholeFile(target), std::string("riga\0uno", 8));

    server_.Serve("/dat.php", 200, "contenuto");
    // A pair named like a file field must not upload the local file.
    const std::string secret = dir_.File("segreto");
    testsupport::WriteWholeFile(secret, "non deve partire");
    // The last pair is named "?file" and its value is the path of an existing local file. The %20
    // in the other pair must arrive as a space.
    const std::string url = server_.Url("/dat.php?type=archive&dat=Nome%20Due&?file=") + secret;
    ASSERT_TRUE(frame.Download(url.c_str(), target.c_str()));
    EXPECT_EQ(testsupport::ReadWholeFile(target), "contenuto");

    const std::vector<LoopbackServer::Request> seen = server_.Requests();
    // Asserted before the indexing below, which would otherwise read past the end.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_TRUE(seen[0].query.empty());
    EXPECT_EQ(seen[1].method, "POST");
    EXPECT_EQ(seen[1].path, "/dat.php");
    EXPECT_EQ(Field(seen[1], "type"), "archive");
    EXPECT_EQ(Field(seen[1], "dat"), "Nome Due");
    // The pair is left out altogether: neither "file" nor "?file" reaches the server.
    EXPECT_EQ(Field(seen[1], "file"), "<none>");
    EXPECT_EQ(Field(seen[1], "?file"), "<none>");
    // No part at all and none of the local file's words in the body: the content cannot have
    // travelled under another name either.
    EXPECT_TRUE(seen[1].parts.empty());
    EXPECT_EQ(seen[1].body.find("non deve partire"), std::string::npos);
}

TEST_F(Web, DownloadWritesNothingUnlessTheAnswerCameWithBytes) {
    RecordingFrame frame(AppName());
    server_.Serve("/vuoto", 200, "");
    const std::string target = dir_.File("tenuto.txt");
    // The target already holds text, so a failed download that truncated or replaced it would
    // show.
    testsupport::WriteWholeFile(target, "prima");
    struct Case {
        std::string url;
    } cases[] = {
        {server_.Url("/vuoto")}, // empty answer
        {server_.Url("/manca")}, // 404
        {"http://127.0.0.1:" + std::to_string(testsupport::ClosedLoopbackPort()) + "/x"},
        {""}, // no address
    };
    // The cases fail in different ways: an answer without bytes, a path the server does not know,
    // a port nobody listens on and no address at all.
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
    fields.Put("a", "1");
    EXPECT_TRUE(frame.WebRequest(server_.Url("/eco").c_str(), answer, fields, kRequestPatch));
    EXPECT_EQ(Std(answer), "risposta");
    EXPECT_EQ(server_.Requests().at(0).method, "PATCH");
    EXPECT_FALSE(frame.WebRequest(server_.Url("/manca").c_str(), answer, fields, kRequestGet));
    // A search backwards from position 0 can match only at the start, so this tests a prefix: what
    // follows the first line is left open.
    EXPECT_EQ(Std(answer).rfind("Errore\r\n", 0), 0u);
    EXPECT_FALSE(frame.WebRequest("", answer, fields, kRequestGet));
}

// --- PostFile -------------------------------------------------------------------------

class Upload : public Web {
protected:
    Upload() {
        source_ = dir_.File("dati.bin");
        // The values run from 0 to 249, so NUL and line end bytes are included, and since no value
        // repeats, a lost or swapped chunk changes the joined bytes.
        for (int i = 0; i < 250; ++i)
            bytes_ += static_cast<char>(i);
        testsupport::WriteWholeFile(source_, bytes_);
        fields_.Put("utente", "rossi");
    }
    // Serves the upload, answering "[OK]" (or the given reply) to each part.
    void Answer(std::vector<std::string> replies) {
        // The counter lives inside the mutable handler and moves on with each request: the first
        // request gets the first reply, and after the last one every request gets "[ok]".
        server_.Respond("/main-upload.php",
                        [replies, n = std::size_t{0}](const LoopbackServer::Request&) mutable {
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
    // 250 is exactly the file's size, the edge at which the file still goes out whole.
    for (int chunk : {0, 250, 1000}) {
        RecordingFrame frame(AppName());
        // Set again in each round, which starts a fresh handler whose counter is at 0.
        Answer({"fatto [OK]"});
        bool ok = false;
        const clsString reply =
            frame.PostFile(Url().c_str(), source_.c_str(), "file", &ok, chunk, fields_);
        EXPECT_TRUE(ok) << chunk;
        EXPECT_EQ(Std(reply), "fatto [OK]");
        // Progress texts belong to uploads in chunks; a single request shows none.
        EXPECT_TRUE(frame.statuses.empty());
    }
    const std::vector<LoopbackServer::Request> seen = server_.Requests();
    ASSERT_EQ(seen.size(), 3u);
    for (const LoopbackServer::Request& r : seen) {
        // The whole file in one field and no "append" mark tell this apart from an upload in one
        // chunk after another.
        EXPECT_EQ(Field(r, "file"), bytes_);
        EXPECT_EQ(Field(r, "utente"), "rossi");
        EXPECT_EQ(Field(r, "append"), "<none>");
    }
    EXPECT_EQ(fields_.Count(), 1); // the caller's fields stay as they were
}

TEST_F(Upload, ChunksGoInOrderWithAppendFromTheSecond) {
    RecordingFrame frame(AppName());
    // The mark is accepted in any letter case and with other text around it.
    Answer({"[OK]", "ok [ok]", "[Ok]"});
    bool ok = false;
    frame.PostFile(Url().c_str(), source_.c_str(), "file", &ok, 100, fields_);
    EXPECT_TRUE(ok);
    // The 250 bytes go as 100, 100 and 50. A status comes before each part with the share already
    // sent, 0/250, 100/250 and 200/250, and a last one follows at the end.
    EXPECT_EQ(frame.statuses,
              (std::vector<std::string>{"Invio 0%", "Invio 40%", "Invio 80%", "Invio 100%"}));
    const std::vector<LoopbackServer::Request> seen = server_.Requests();
    ASSERT_EQ(seen.size(), 3u);
    std::string joined;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        joined += Field(seen[i], "file");
        EXPECT_EQ(Field(seen[i], "append"), i == 0 ? "<none>" : "true") << i;
        EXPECT_EQ(Field(seen[i], "utente"), "rossi");
        // Each part must carry the name of the source file, not that of the temporary chunk file
        // it was read from.
        for (const LoopbackServer::Part& part : seen[i].parts) {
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
    // Starts as true, so the false below must have been written by PostFile.
    bool ok = true;
    const clsString reply =
        frame.PostFile(Url().c_str(), source_.c_str(), "file", &ok, 100, fields_);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Std(reply), "errore");
    // Three parts were due; the second reply lacks the mark, so the third is not sent.
    EXPECT_EQ(server_.Requests().size(), 2u);
    EXPECT_EQ(frame.statuses,
              (std::vector<std::string>{"Invio 0%", "Invio 40%", "Invio fallito!"}));
    EXPECT_TRUE(TmpEntries().empty());
}

TEST_F(Upload, AChunkThatCannotBeReadFailsTheUpload) {
    RecordingFrame frame(AppName());
    // The file shrinks while its first part travels.
    server_.Respond("/main-upload.php", [this](const LoopbackServer::Request&) {
        // Runs while the first request is being answered, after its 100 bytes were read. The
        // second chunk would start at offset 100, which is now the end of the file.
        std::filesystem::resize_file(source_, 100);
        return LoopbackServer::Reply{200, "[OK]"};
    });
    bool ok = true;
    frame.PostFile(Url().c_str(), source_.c_str(), "file", &ok, 100, fields_);
    EXPECT_FALSE(ok);
    // The first part was accepted, so the failure comes from reading the second, before any
    // request for it.
    EXPECT_EQ(server_.Requests().size(), 1u);
    EXPECT_EQ(frame.statuses.back(), "Invio fallito!");
    EXPECT_TRUE(TmpEntries().empty());
}

TEST_F(Upload, AMissingFileSendsNothingInChunks) {
    RecordingFrame frame(AppName());
    // With no replies given, the server would accept whatever arrives, so the failure cannot come
    // from its answer.
    Answer({});
    bool ok = true;
    frame.PostFile(Url().c_str(), dir_.File("manca.bin").c_str(), "file", &ok, 100, fields_);
    EXPECT_FALSE(ok); // its size is unknown: one request, which the library refuses
    EXPECT_TRUE(server_.Requests().empty());
    EXPECT_TRUE(TmpEntries().empty());
}

} // namespace
