// Spreadsheetfixture: a spreadsheet application with a workbook opened from a
// file of the test's own folder (testsupport::WorkbookFolder), and its active
// sheet.
#pragma once

#include "platform/ole/Comobj.h"
#include "tests/support/Workbookfolder.h"

#include <gtest/gtest.h>

namespace oletest {

class SpreadsheetTest : public ::testing::Test, protected testsupport::WorkbookFolder {
protected:
    void SetUp() override {
        app = CreateOleObject("Excel.Application");
        books = app.Exec(Function("Workbooks"));
        book = books.Exec(Function("Open") << WideString(Book().c_str()));
        sheet = book.Exec(PropertyGet("ActiveSheet"));
    }

    // The sheet's range from first to last.
    Variant RangeOf(const char* first, const char* last) const {
        return sheet.Exec(PropertyGet("Range") << first << last);
    }

    Variant app;
    Variant books;
    Variant book;
    Variant sheet;
};

} // namespace oletest
