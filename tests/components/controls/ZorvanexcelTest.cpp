#include "components/controls/Zorvanexcel.h"

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "components/controls/Zorvandataset.h"
#include "components/data/Zorvanarchive.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/gui/Clipbrd.h"
#include "table/Clsrowset.h"
#include "tests/support/Archives.h"
#include "tests/support/FullDisk.h"
#include "tests/support/NoRootFileRights.h"
#include "tests/support/TempDir.h"
#include "tests/support/Workbookcells.h"
#include "tests/support/Workbookfolder.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

using quilbase::clsString;

namespace {

using Cells = testsupport::WorkbookCells;
using Seen = std::vector<std::string>;
using testsupport::NumberCell;
using testsupport::TextCell;
using testsupport::TextGrid;
using testsupport::WorkbookCellsOf;

// A table of n text fields c1..cn with one row whose values are v1..vn.
void AddWideTable(zorvan::clsArchivio& engine, const std::string& name, int n) {
    std::string fields;
    for (int c = 1; c <= n; ++c)
        fields += (c > 1 ? ",c" : "c") + std::to_string(c);
    zorvan::clsRowSet* table =
        testsupport::AddTable(engine, name.c_str(), fields.c_str(), std::string(n, 'T').c_str());
    ASSERT_NE(table, nullptr);
    const int row = table->NewRow(false);
    for (int c = 0; c < n; ++c)
        table->SetTextField(c, ("v" + std::to_string(c + 1)).c_str(), row, 0);
}

// A field of each type, columns A to M: text and char (a run, A:B), money,
// double, float, int, short, unsigned 64-bit, bool, date, and arrays of
// money, text (L) and double.
constexpr const char* kTypeFields =
    "Cap,Lettera,Importo,Reale,Singolo,Lungo,Corto,Grande,Vero,Data,Quote,Codici,Misure";
constexpr const char* kTypeLetters = "THCFSLIUBDctf";

// An archive in the test's workbook folder, connected, every automation call
// noted as name(arguments)@locale, and every message box noted and answered.
//
//   Lettere  Prima Seconda     a b / c d / e f
//   Numeri   Intero Reale Nome 7 1.5 x
//   Vuota    Nome              (no rows)
//   Larga26, Larga27, Larga52  c1..cn, one row v1..vn
//   Tipi     a field of each type, two rows (kTypes)
class ExcelExport : public ::testing::Test, protected testsupport::WorkbookFolder {
protected:
    void SetUp() override {
        {
            zorvan::clsArchivio engine;
            zorvan::clsRowSet* letters =
                testsupport::AddTable(engine, "Lettere", "Prima,Seconda", "TT");
            ASSERT_NE(letters, nullptr);
            testsupport::AddValues(*letters, {"a", "b"});
            testsupport::AddValues(*letters, {"c", "d"});
            testsupport::AddValues(*letters, {"e", "f"});
            zorvan::clsRowSet* numbers =
                testsupport::AddTable(engine, "Numeri", "Intero,Reale,Nome", "LFT");
            ASSERT_NE(numbers, nullptr);
            testsupport::AddValues(*numbers, {"7", "1.5", "x"});
            ASSERT_NE(testsupport::AddTable(engine, "Vuota", "Nome", "T"), nullptr);
            zorvan::clsRowSet* types =
                testsupport::AddTable(engine, "Tipi", kTypeFields, kTypeLetters);
            ASSERT_NE(types, nullptr);
            testsupport::AddValues(*types, {"00123", "7", "123456789.99", "1234567.89", "1.1", "42",
                                            "-7", "6000000000", "1", "04/01/2024", "12.50", "0042",
                                            "0.30000000000000004"});
            testsupport::AddValues(*types, {"1.5", "x", "-0.05", "-0.000123", "1200000", "0", "0",
                                            "18446744073709551615", "0", "", "97907496623422.71",
                                            "", "123456789012345"});
            for (const int n : {26, 27, 52})
                AddWideTable(engine, "Larga" + std::to_string(n), n);
            ASSERT_TRUE(engine.SaveAs(clsString(Archive().c_str()), 0,
                                      quilbase::GetArchiveSettings().defaultKey, {}, ""));
        }
        archive.SetName("Archivio");
        archive.SetArchive(clsString(Archive().c_str()));
        archive.SetConnected(true);
        ASSERT_TRUE(archive.GetConnected());
        oldHook = SetOleCallHook([this](const TOleCall& call) {
            std::string args;
            for (const Variant& arg : call.args)
                args += (args.empty() ? "" : ",") + Shown(arg);
            calls.push_back(call.name.Str() + "(" + args + ")@" + std::to_string(call.locale));
        });
    }

    void TearDown() override { SetOleCallHook(std::move(oldHook)); }

    static std::string Shown(const Variant& value) {
        switch (value.VType()) {
        case varBoolean:
            return value.AsBool() ? "true" : "false";
        case varInteger:
            return std::to_string(value.AsInt());
        case varOleStr:
            return value.AsText().ToAnsi().Str();
        default:
            return "?";
        }
    }

    // A connected data set over the table.
    std::unique_ptr<TZorvanDataSet> DataSet(const std::string& table) {
        auto made = std::make_unique<TZorvanDataSet>(nullptr);
        made->SetName(AnsiString(table));
        made->SetSql(AnsiString("select * from " + table));
        made->SetZorvanArchive(&archive);
        made->SetConnected(true);
        EXPECT_TRUE(made->GetConnected());
        return made;
    }

    // Opens the workbook and sends the data set; the file handed to the opener.
    std::string Send(TZorvanDataSet* dataSet) {
        excel.SetZorvanDataSet(dataSet);
        EXPECT_TRUE(excel.OleOpen(clsString(Book().c_str())));
        EXPECT_TRUE(excel.OleSendData());
        EXPECT_TRUE(boxes.empty());
        return opener.Next();
    }

    // The clipboard's text as it was put (the layer's reading adds CRs).
    static std::string ClipboardAsPut() {
        return QGuiApplication::clipboard()->text().toStdString();
    }

    std::string Archive() const { return dir.File("export.qvx"); }
    TZorvanArchive archive{nullptr};
    TZorvanExcel excel{nullptr};
    Seen calls;
    TOleCallHook oldHook;
    std::vector<TModalRequest> boxes;
    TModalHookScope responder{[this](TModalRequest& request) {
        boxes.push_back(request);
        return IDOK;
    }};
};

// The calls of a successful OleOpen of the fixture's workbook.
Seen OpenCalls(const std::string& book, bool visible) {
    return {std::string("Visible(") + (visible ? "true" : "false") + ")@2048", "Workbooks()@2048",
            "Open(" + book + ")@2048"};
}

} // namespace

TEST_F(ExcelExport, StartsClosedWithoutADataSet) {
    EXPECT_FALSE(excel.OleVisible());
    EXPECT_FALSE(excel.GetOleConnected());
    EXPECT_EQ(excel.GetZorvanDataSet(), nullptr);
    EXPECT_TRUE(excel.OleSave(clsString(Book().c_str())));
    // Without a data set nothing is called at all.
    EXPECT_TRUE(excel.OleSendData());
    EXPECT_TRUE(calls.empty());
}

TEST_F(ExcelExport, RowsGoToTheClipboardAndIntoTheSheetInOnePaste) {
    auto letters = DataSet("Lettere");
    const std::string file = Send(letters.get());
    EXPECT_TRUE(excel.GetOleConnected());
    EXPECT_EQ(ClipboardAsPut(), "a\tb\nc\td\ne\tf\n");
    Seen expected = OpenCalls(Book(), false);
    // Both columns are text: one run, formatted over the same cells.
    for (const char* call :
         {"Visible(true)@2048", "ActiveSheet()@2048", "Range(A1,B3)@2048", "Range(A1,B3)@2048",
          "NumberFormat(@)@2048", "PasteSpecial()@2048", "Visible(true)@2048"})
        expected.push_back(call);
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(WorkbookCellsOf(file), TextGrid({{"a", "b"}, {"c", "d"}, {"e", "f"}}));
    EXPECT_TRUE(opener.Drain().empty());
    EXPECT_EQ(Written().size(), 1u);
}

TEST_F(ExcelExport, OleVisibleIsPutWhenOpening) {
    excel.SetOleVisible(true);
    EXPECT_TRUE(excel.OleOpen(clsString(Book().c_str())));
    EXPECT_EQ(calls, OpenCalls(Book(), true));
}

TEST_F(ExcelExport, NumbersAreStoredAsNumbers) {
    auto numbers = DataSet("Numeri");
    EXPECT_EQ(WorkbookCellsOf(Send(numbers.get())),
              (Cells{{"A1", NumberCell("7")}, {"B1", NumberCell("1.5")}, {"C1", TextCell("x")}}));
}

// Money and numbers become number cells, exact (money from its mantissa),
// while they have at most 15 significant digits; text fields stay texts also
// when they read as numbers; dates keep their text. Arrays go as their
// elements' type.
TEST_F(ExcelExport, MoneyAndNumbersBecomeNumberCellsAndTextFieldsStayTexts) {
    auto types = DataSet("Tipi");
    // The money's own text is exact too, as the data set's edits show it.
    EXPECT_EQ(types->GetTextFieldByColumn(2, 0, kPlainField).ToStd(), "123456789.99");
    const std::string date = types->GetTextFieldByColumn(9, 0, kPlainField).ToStd();
    ASSERT_FALSE(date.empty());
    const Cells cells = WorkbookCellsOf(Send(types.get()));
    EXPECT_EQ(cells, (Cells{{"A1", TextCell("00123")},
                            {"B1", TextCell("7")},
                            {"C1", NumberCell("123456789.99")},
                            {"D1", NumberCell("1234567.89")},
                            {"E1", NumberCell("1.1")},
                            {"F1", NumberCell("42")},
                            {"G1", NumberCell("-7")},
                            {"H1", NumberCell("6000000000")},
                            {"I1", NumberCell("1")},
                            {"J1", TextCell(date)},
                            {"K1", NumberCell("12.5")},
                            {"L1", TextCell("0042")},
                            {"M1", NumberCell("0.3")},
                            {"A2", TextCell("1.5")},
                            {"B2", TextCell("x")},
                            {"C2", NumberCell("-0.05")},
                            {"D2", NumberCell("-0.000123")},
                            {"E2", NumberCell("1200000")},
                            {"F2", NumberCell("0")},
                            {"G2", NumberCell("0")},
                            // Beyond 15 digits a number would lose some: kept whole.
                            {"H2", TextCell("18446744073709551615")},
                            {"I2", NumberCell("0")},
                            {"K2", TextCell("97907496623422.71")},
                            {"M2", NumberCell("123456789012345")}}));
    // The text format goes on each run of text columns before the paste.
    const auto at = [&](const char* call) {
        return std::find(calls.begin(), calls.end(), std::string(call) + "@2048") - calls.begin();
    };
    const auto paste = at("PasteSpecial()");
    const auto run = at("Range(A1,B2)");
    const auto array = at("Range(L1,L2)");
    ASSERT_LT(paste, static_cast<std::ptrdiff_t>(calls.size()));
    EXPECT_LT(run, paste);
    EXPECT_LT(array, paste);
    EXPECT_EQ(calls[run + 1], "NumberFormat(@)@2048");
    EXPECT_EQ(calls[array + 1], "NumberFormat(@)@2048");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "NumberFormat(@)@2048"), 2);
}

TEST_F(ExcelExport, TheLastColumnIsNamedByItsLetters) {
    const std::pair<const char*, const char*> cases[] = {
        {"Larga26", "Z1"}, {"Larga27", "AA1"}, {"Larga52", "AZ1"}};
    for (const auto& [table, last] : cases) {
        SCOPED_TRACE(table);
        calls.clear();
        auto wide = DataSet(table);
        const Cells cells = WorkbookCellsOf(Send(wide.get()));
        EXPECT_NE(std::find(calls.begin(), calls.end(), std::string("Range(A1,") + last + ")@2048"),
                  calls.end());
        const auto found = cells.find(last);
        ASSERT_NE(found, cells.end());
        EXPECT_EQ(found->second, TextCell("v" + std::to_string(wide->GetColCount())));
        EXPECT_EQ(cells.size(), static_cast<std::size_t>(wide->GetColCount()));
    }
}

// The handlers see every row before its values, and a changed value reaches
// the sheet while the data set keeps its own.
TEST_F(ExcelExport, HandlersSeeEachRowAndMayChangeValuesOnTheWay) {
    auto letters = DataSet("Lettere");
    Seen seen;
    excel.OnSendRow = [&](TObject* sender, int row, int rowCount) {
        EXPECT_EQ(sender, &excel);
        seen.push_back("row " + std::to_string(row) + "/" + std::to_string(rowCount));
    };
    excel.OnSendColumn = [&](TObject* sender, int row, int column, clsString& value) {
        EXPECT_EQ(sender, &excel);
        seen.push_back(std::to_string(row) + "." + std::to_string(column) + " " + value.ToStd());
        if (value == "d") value = "D changed";
    };
    EXPECT_EQ(WorkbookCellsOf(Send(letters.get())),
              TextGrid({{"a", "b"}, {"c", "D changed"}, {"e", "f"}}));
    EXPECT_EQ(seen, (Seen{"row 0/3", "0.0 a", "0.1 b", "row 1/3", "1.0 c", "1.1 d", "row 2/3",
                          "2.0 e", "2.1 f"}));
    EXPECT_EQ(ClipboardAsPut(), "a\tb\nc\tD changed\ne\tf\n");
    EXPECT_EQ(letters->GetTextFieldByColumn(1, 1, kPlainField).ToStd(), "d");
}

// No rows (or no archive, whose row count is -1) makes a last cell that is
// none: the export ends at Range, says so, answers false and writes nothing.
TEST_F(ExcelExport, WithoutRowsTheExportEndsAtTheRange) {
    auto empty = DataSet("Vuota");
    TZorvanDataSet unlinked(nullptr);
    unlinked.SetName("Scollegato");
    // The last call is the range; its last cell ends with the row count (the
    // unlinked data set has no columns either).
    const std::pair<TZorvanDataSet*, const char*> cases[] = {{empty.get(), "A0)@2048"},
                                                             {&unlinked, "-1)@2048"}};
    for (const auto& [dataSet, last] : cases) {
        SCOPED_TRACE(last);
        Clipboard()->SetAsText("before");
        calls.clear();
        boxes.clear();
        excel.SetZorvanDataSet(dataSet);
        ASSERT_TRUE(excel.OleOpen(clsString(Book().c_str())));
        EXPECT_FALSE(excel.OleSendData());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Flags, MB_ICONEXCLAMATION);
        EXPECT_TRUE(boxes[0].Text.Str().starts_with(
            "Non riesco a inviare i dati al foglio di calcolo.\n\nRange: "))
            << boxes[0].Text.Str();
        ASSERT_FALSE(calls.empty());
        EXPECT_TRUE(calls.back().starts_with("Range(A1,")) << calls.back();
        EXPECT_TRUE(calls.back().ends_with(last)) << calls.back();
        EXPECT_EQ(ClipboardAsPut(), "before");
        EXPECT_TRUE(Written().empty());
        EXPECT_TRUE(opener.Drain().empty());
    }
}

TEST_F(ExcelExport, OpeningAMissingFileAnswersFalse) {
    EXPECT_FALSE(excel.OleOpen(clsString(dir.File("missing.xlsx").c_str())));
    EXPECT_FALSE(excel.GetOleConnected());
    // The program was started and shown as asked before the open failed.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], "Visible(false)@2048");
}

// After a failed open the export reaches no workbook, not even the one an
// earlier open gave.
TEST_F(ExcelExport, AFailedOpenKeepsNoEarlierWorkbook) {
    auto letters = DataSet("Lettere");
    excel.SetZorvanDataSet(letters.get());
    ASSERT_TRUE(excel.OleOpen(clsString(Book().c_str())));
    EXPECT_FALSE(excel.OleOpen(clsString(dir.File("missing.xlsx").c_str())));
    calls.clear();
    EXPECT_FALSE(excel.OleSendData());
    EXPECT_EQ(calls, (Seen{"Visible(true)@2048", "ActiveSheet()@2048"}));
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(boxes.size(), 1u);
}

// A workbook that cannot be written ends the export with false, and the user
// is told which one and why; nothing is left behind nor handed to the opener.
TEST_F(ExcelExport, AWorkbookThatCannotBeWrittenIsToldAndAnswersFalse) {
    auto letters = DataSet("Lettere");
    excel.SetZorvanDataSet(letters.get());
    struct Case {
        const char* what;
        std::function<bool()> send;
        const char* reason; // the system's words; empty: libxlsxwriter's
    };
    const Case cases[] = {
        {"no temporary folder",
         [&] {
             std::filesystem::remove_all(Temp());
             return excel.OleSendData();
         },
         std::strerror(ENOENT)},
        {"a read-only temporary folder",
         [&] {
             std::filesystem::permissions(Temp(), std::filesystem::perms::owner_read |
                                                      std::filesystem::perms::owner_exec);
             testsupport::NoRootFileRights user;
             return excel.OleSendData();
         },
         std::strerror(EACCES)},
        // The new file is made; the workbook's parts cannot be written.
        {"a full disk",
         [&] {
             testsupport::FullDisk full;
             EXPECT_TRUE(full.Active());
             return excel.OleSendData();
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(excel.OleOpen(clsString(Book().c_str())));
        boxes.clear();
        EXPECT_FALSE(c.send());
        std::filesystem::create_directories(Temp());
        std::filesystem::permissions(Temp(), std::filesystem::perms::owner_all);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Flags, MB_ICONEXCLAMATION);
        const std::string text = boxes[0].Text.Str();
        const std::string start = "Non riesco a scrivere la cartella di lavoro " + Temp();
        EXPECT_TRUE(text.starts_with(start)) << text;
        const std::size_t colon = text.find(".xlsx: ");
        ASSERT_NE(colon, std::string::npos) << text;
        const std::string reason = text.substr(colon + 7);
        if (*c.reason) {
            EXPECT_EQ(reason, std::string(c.reason) + ".");
        } else {
            EXPECT_GT(reason.size(), 1u) << text;
            EXPECT_FALSE(reason.ends_with("..")) << text;
        }
        EXPECT_TRUE(Written().empty());
        EXPECT_TRUE(opener.Drain().empty());
    }
}

// Each export made visible is opened once, and the user's workbook is never
// written: same bytes and time before and after.
TEST_F(ExcelExport, EachExportOpensItsOwnFileAndTheOpenedOneIsNeverTouched) {
    const std::string before = testsupport::ReadWholeFile(Book());
    const auto time = std::filesystem::last_write_time(Book());
    auto letters = DataSet("Lettere");
    const std::string first = Send(letters.get());
    EXPECT_TRUE(excel.OleSendData());
    const std::string second = opener.Next();
    EXPECT_TRUE(opener.Drain().empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(Written().size(), 2u);
    EXPECT_EQ(WorkbookCellsOf(second), WorkbookCellsOf(first));
    EXPECT_EQ(testsupport::ReadWholeFile(Book()), before);
    EXPECT_EQ(std::filesystem::last_write_time(Book()), time);
}

TEST_F(ExcelExport, ADestroyedDataSetIsForgotten) {
    TComponent form(nullptr);
    auto* owned = new TZorvanExcel(&form);
    auto* sibling = new TZorvanDataSet(&form);
    sibling->SetName("Fratello");
    owned->SetZorvanDataSet(sibling);
    auto alone = DataSet("Lettere");
    excel.SetZorvanDataSet(alone.get());
    // One of the same owner, and one of none.
    delete sibling;
    alone.reset();
    EXPECT_EQ(owned->GetZorvanDataSet(), nullptr);
    EXPECT_EQ(excel.GetZorvanDataSet(), nullptr);
    EXPECT_TRUE(excel.OleSendData());
    EXPECT_TRUE(calls.empty());
}

// A data set replaced by another is no longer watched: its going leaves the
// new link alone.
TEST_F(ExcelExport, AReplacedDataSetNoLongerClearsTheLink) {
    auto first = DataSet("Lettere");
    auto second = DataSet("Numeri");
    excel.SetZorvanDataSet(first.get());
    excel.SetZorvanDataSet(second.get());
    first.reset();
    EXPECT_EQ(excel.GetZorvanDataSet(), second.get());
}
