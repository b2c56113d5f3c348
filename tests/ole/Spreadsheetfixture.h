// Spreadsheetfixture: a spreadsheet application with a workbook opened from a
// file of a test's own folder, the temporary folder (where pastes are
// written) inside it, and the desktop's opener recorded.
#pragma once

#include "platform/ole/Comobj.h"
#include "tests/support/EnvScope.h"
#include "tests/support/Openerrecorder.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace oletest {

class SpreadsheetTest : public ::testing::Test {
protected:
    SpreadsheetTest() {
        std::filesystem::create_directories(Temp());
        testsupport::WriteWholeFile(Book(), "not read by anyone");
    }

    void SetUp() override {
        app = CreateOleObject("Excel.Application");
        books = app.Exec(Function("Workbooks"));
        book = books.Exec(Function("Open") << WideString(Book().c_str()));
        sheet = book.Exec(PropertyGet("ActiveSheet"));
    }

    std::string Book() const { return dir.File("book.xlsx"); }
    // The temporary folder, with its trailing "/".
    std::string Temp() const { return dir.File("tmp/"); }
    // The workbooks written so far.
    std::vector<std::string> Written() const { return testsupport::FilesIn(Temp()); }

    // The sheet's range from first to last.
    Variant RangeOf(const char* first, const char* last) const {
        return sheet.Exec(PropertyGet("Range") << first << last);
    }

    testsupport::TempDir dir;
    testsupport::EnvScope tmp{"TMPDIR", Temp().c_str()};
    testsupport::OpenerRecorder opener{dir.File("opener")};
    Variant app;
    Variant books;
    Variant book;
    Variant sheet;
};

} // namespace oletest
