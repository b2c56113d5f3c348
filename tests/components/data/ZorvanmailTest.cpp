#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "components/data/Zorvanarchive.h"
#include "components/data/Zorvanscope.h"
#include "platform/vcl/core/Dates.h"
#include "table/Clsrowset.h"
#include "tests/support/NoRootFileRights.h"
#include "tests/support/Recorder.h"
#include "tests/support/Sessionmarks.h"
#include "tests/support/TempDir.h"
#include "utilities/core/Utilitiescomuni.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

using quilbase::clsString;
using testsupport::FilesIn;
using testsupport::MarksOf;
using testsupport::ReadWholeFile;
using testsupport::TempDir;
using testsupport::WriteWholeFile;

namespace {

// An archive component that records the new rows and the integer writes the
// mail store makes, and fails on request where a remote archive could.
class Scripted : public TZorvanArchive {
public:
    using TZorvanArchive::TZorvanArchive;

    int SqlNewDataRow(const int handle, bool flag) override {
        const std::string table = TableOf(handle);
        calls.push_back("new " + table);
        if (table == throwOnNewRow) throw std::runtime_error("connection lost");
        if (table == refuseNewRow) return -1;
        return TZorvanArchive::SqlNewDataRow(handle, flag);
    }
    int SqlSetIntFieldByName(const int handle, const clsString& field, const int value,
                             const int index) override {
        calls.push_back(field == "Type" ? "Type=" + std::to_string(value) : field.ToStd());
        return TZorvanArchive::SqlSetIntFieldByName(handle, field, value, index);
    }
    int SetBlob(int id, const clsString& data, const clsString& fileName, int cryptCode) override {
        if (fileName.ToStd() == refuseBlobOf) return 0;
        return TZorvanArchive::SetBlob(id, data, fileName, cryptCode);
    }

    std::vector<std::string> calls;
    std::string refuseNewRow, throwOnNewRow, refuseBlobOf;

private:
    std::string TableOf(int handle) {
        const std::string sql = SqlGetQuery(handle).ToStd();
        return sql.find("ZSYSMAILATT") != std::string::npos ? "ZSYSMAILATT" : "ZSYSMAILS";
    }
};

// A new archive in a temporary folder, its blobs in a folder of their own.
class MailStore : public ::testing::Test {
protected:
    void SetUp() override {
        blobs = dir.File("blobs");
        ASSERT_EQ(mkdir(blobs.c_str(), 0700), 0);
        ASSERT_TRUE(archive.New(dir.File("a.qvx").c_str(), blobs.c_str()));
        archive.SetTcpLog(&log);
    }

    // A file of the folder with the bytes; its path.
    std::string File(const char* name, std::string_view bytes) {
        WriteWholeFile(dir.File(name), std::string(bytes));
        return dir.File(name);
    }

    int Store(const std::string& attachments, int type = 0, int cryptCode = 0) {
        return archive.StoreMail("anna@a.it", "bruno@b.it", "carla@c.it", "Lettura",
                                 "Testo della mail", attachments.c_str(), "extra",
                                 static_cast<zorvan::archivio_mailtypes>(type), cryptCode);
    }

    // The fields of every row of the table, as texts.
    std::vector<std::vector<std::string>> Rows(const char* table,
                                               const std::vector<const char*>& fields) {
        std::vector<std::vector<std::string>> rows;
        const TZorvanQueryHandle h(archive, clsString("select * from ") + table);
        for (; !archive.SqlEof(h.Get()); archive.SqlNext(h.Get())) {
            rows.emplace_back();
            for (const char* field : fields)
                rows.back().push_back(
                    archive.SqlGetTextFieldByName(h.Get(), field, kPlainField).ToStd());
        }
        return rows;
    }

    // The contents of the mail's attachments, in row order, through the blob
    // each row names.
    std::vector<std::string> Attachments(int mail) {
        std::vector<std::string> contents;
        for (const auto& row : Rows("ZSYSMAILATT", {"idMail", "idBlob"}))
            if (row[0] == std::to_string(mail))
                contents.push_back(archive.GetBlob(std::stoi(row[1])).ToStd());
        return contents;
    }

    // The rows a query sees (a deleted row stays in its table until a save).
    int RowCount(const char* table) { return static_cast<int>(Rows(table, {}).size()); }

    TempDir dir;
    std::string blobs;
    testsupport::RecordingLog log;
    Scripted archive{nullptr};
};

TEST_F(MailStore, TheMailRowHoldsTheCallsTextsTodayAndTheUser) {
    const int user = archive.Login("anna", "", "");
    ASSERT_GT(user, 0);
    const std::string before = DateToText(Now(), false).c_str();
    const int id = Store("");
    const std::string after = DateToText(Now(), false).c_str();
    ASSERT_GT(id, 0);

    const auto rows = Rows(
        "ZSYSMAILS", {"idMail", "idUser", "Type", "To", "CC", "CCN", "Subject", "Text", "Extra"});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{std::to_string(id), std::to_string(user), "0",
                                                 "anna@a.it", "bruno@b.it", "carla@c.it", "Lettura",
                                                 "Testo della mail", "extra"}));
    const std::string date = Rows("ZSYSMAILS", {"Date"})[0][0];
    EXPECT_TRUE(date == before || date == after) << date << " " << before;
    EXPECT_TRUE(Attachments(id).empty());
    EXPECT_EQ(RowCount("ZSYSBLOBS"), 0);

    // Each mail its own id.
    const int second = Store("");
    EXPECT_GT(second, id);
    EXPECT_EQ(RowCount("ZSYSMAILS"), 2);
}

// Every piece of the list is tried; only files with bytes are stored.
TEST_F(MailStore, AttachmentsAreTheFilesWithBytesAmongThePieces) {
    const std::string a = File("a.txt", "primo");
    const std::string b = File("b.bin", std::string_view("se\0condo", 8));
    const std::string empty = File("vuoto.txt", "");
    const std::string odd = File("l'apostrofo \"e\" le virgolette.txt", "terzo");
    const std::string missing = dir.File("manca.txt");
    struct Case {
        std::string list;
        std::vector<std::string> stored;
    };
    const Case cases[] = {
        {"", {}},
        {a + "||" + b, {"primo", std::string("se\0condo", 8)}},
        {"|" + a + "|", {"primo"}},
        {empty, {}},
        {missing + "|" + a, {"primo"}},
        {dir.Path(), {}}, // a folder reads no bytes
        // Quotes are ordinary characters of a path.
        {odd, {"terzo"}},
    };
    for (const Case& c : cases) {
        const int rowsBefore = RowCount("ZSYSMAILATT");
        const int blobsBefore = RowCount("ZSYSBLOBS");
        const int id = Store(c.list);
        ASSERT_GT(id, 0) << c.list;
        // Every new row names this mail, one blob each.
        const int stored = static_cast<int>(c.stored.size());
        EXPECT_EQ(Attachments(id), c.stored) << c.list;
        EXPECT_EQ(RowCount("ZSYSMAILATT") - rowsBefore, stored) << c.list;
        EXPECT_EQ(RowCount("ZSYSBLOBS") - blobsBefore, stored) << c.list;
    }
}

TEST_F(MailStore, AFileTheUserCannotReadIsSkipped) {
    const std::string secret = File("segreto.txt", "riservato");
    const std::string a = File("a.txt", "primo");
    ASSERT_EQ(chmod(secret.c_str(), 0), 0);
    // The ordinary user reaches the folder and writes the blobs.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0711), 0);
    ASSERT_EQ(chmod(blobs.c_str(), 0777), 0);
    int id = 0;
    {
        testsupport::NoRootFileRights user;
        id = Store(secret + "|" + a);
    }
    ASSERT_GT(id, 0);
    EXPECT_EQ(Attachments(id), std::vector<std::string>{"primo"});
    EXPECT_EQ(RowCount("ZSYSBLOBS"), 1);
}

TEST_F(MailStore, TheBlobKeepsThePathAndTheBytesComeBackDeciphered) {
    const std::string bytes("dati\0binari\xff", 12);
    const std::string path = File("allegato.bin", bytes);
    const int id = Store(path, 0, 7);
    ASSERT_GT(id, 0);
    const auto rows = Rows("ZSYSMAILATT", {"idBlob"});
    ASSERT_EQ(rows.size(), 1u);
    const int blob = std::stoi(rows[0][0]);
    EXPECT_EQ(archive.GetBlob(blob).ToStd(), bytes);
    EXPECT_EQ(archive.GetBlobFileName(blob).ToStd(), path);
    EXPECT_EQ(Rows("ZSYSBLOBS", {"CryptCode"}), (std::vector<std::vector<std::string>>{{"7"}}));
    // The side file holds the cipher text, not the bytes.
    const std::vector<std::string> sideFiles = FilesIn(blobs);
    ASSERT_EQ(sideFiles.size(), 1u);
    EXPECT_EQ(ReadWholeFile(blobs + "/" + sideFiles[0]).find("dati"), std::string::npos);
}

// A reader that sees a mail type other than 0 sees the whole mail.
TEST_F(MailStore, TheTypeIsWrittenOnlyAfterTheLastAttachmentRow) {
    const std::string a = File("a.txt", "primo");
    const std::string b = File("b.txt", "secondo");
    const std::vector<std::string> attachment = {"new ZSYSMAILATT", "idMail", "idBlob",
                                                 "CryptCode"};
    std::vector<std::string> expected = {"new ZSYSMAILS", "idUser", "Type=0"};
    expected.insert(expected.end(), attachment.begin(), attachment.end());
    expected.insert(expected.end(), attachment.begin(), attachment.end());

    const int id = Store(a + "|" + b, 3);
    ASSERT_GT(id, 0);
    expected.push_back("Type=3");
    EXPECT_EQ(archive.calls, expected);
    EXPECT_EQ(Rows("ZSYSMAILS", {"Type"}), (std::vector<std::vector<std::string>>{{"3"}}));

    // Type 0 is written once, first.
    archive.calls.clear();
    Store(a + "|" + b, 0);
    expected.pop_back();
    EXPECT_EQ(archive.calls, expected);
}

TEST_F(MailStore, NothingIsWrittenWithoutAConnectionOrAMailTable) {
    const std::string a = File("a.txt", "primo");
    archive.SetConnected(false);
    ASSERT_FALSE(archive.GetEngine()->GetModified());
    EXPECT_EQ(Store(a), 0);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(archive.calls.empty());
    // Queries see nothing now: the engine's tables themselves.
    for (const char* table : {"ZSYSMAILS", "ZSYSMAILATT", "ZSYSBLOBS"})
        EXPECT_EQ(archive.GetEngine()->FindRowSet(table)->GetRowCount(), 0) << table;
    EXPECT_FALSE(archive.GetEngine()->GetModified());
    EXPECT_TRUE(FilesIn(blobs).empty());

    // No mail table: the attachments are not even read.
    archive.SetConnected(true);
    ASSERT_TRUE(archive.GetConnected());
    ASSERT_GE(archive.RemoveTable("ZSYSMAILS", false), 0);
    EXPECT_EQ(Store(a), 0);
    EXPECT_EQ(RowCount("ZSYSBLOBS"), 0);
    EXPECT_TRUE(FilesIn(blobs).empty());
}

// What cannot be stored leaves no row and no blob; the rest is still written.
TEST_F(MailStore, AnAttachmentThatCannotBeStoredLeavesNothingBehind) {
    const std::string a = File("a.txt", "primo");
    const std::string b = File("b.txt", "secondo");

    archive.refuseBlobOf = a;
    int id = Store(a + "|" + b);
    ASSERT_GT(id, 0);
    EXPECT_EQ(Attachments(id), std::vector<std::string>{"secondo"});
    EXPECT_EQ(RowCount("ZSYSBLOBS"), 1);
    archive.refuseBlobOf.clear();

    // The blob is stored before its row is asked for: it goes again.
    archive.refuseNewRow = "ZSYSMAILATT";
    id = Store(a + "|" + b);
    EXPECT_GT(id, 0);
    EXPECT_TRUE(Attachments(id).empty());
    EXPECT_EQ(RowCount("ZSYSBLOBS"), 1);
    EXPECT_EQ(FilesIn(blobs).size(), 1u);
    EXPECT_EQ(RowCount("ZSYSMAILS"), 2);

    // No mail row: no mail at all.
    archive.refuseNewRow = "ZSYSMAILS";
    EXPECT_EQ(Store(a), 0);
    EXPECT_EQ(RowCount("ZSYSMAILS"), 2);
    EXPECT_EQ(RowCount("ZSYSBLOBS"), 1);
}

TEST_F(MailStore, NoQueryStaysOpenAlsoWhenAnOperationRaises) {
    const std::string a = File("a.txt", "primo");
    const testsupport::SessionMarks before = MarksOf(*archive.GetEngine());
    EXPECT_GT(Store(a + "|" + a), 0);
    EXPECT_EQ(MarksOf(*archive.GetEngine()), before);
    archive.throwOnNewRow = "ZSYSMAILATT";
    EXPECT_THROW(Store(a), std::runtime_error);
    EXPECT_EQ(MarksOf(*archive.GetEngine()), before);
    archive.throwOnNewRow = "ZSYSMAILS";
    EXPECT_THROW(Store(a), std::runtime_error);
    EXPECT_EQ(MarksOf(*archive.GetEngine()), before);
}

} // namespace
