// Workbookfolder: a test's own folder for the spreadsheet program: a workbook
// file to open, the temporary folder (where the program writes its pastes)
// inside it, and the desktop's opener recorded. TMPDIR and PATH are put back
// when it goes.
#pragma once

#include "tests/support/EnvScope.h"
#include "tests/support/Openerrecorder.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

class WorkbookFolder {
public:
    WorkbookFolder() {
        std::filesystem::create_directories(Temp());
        WriteWholeFile(Book(), "the user's workbook");
    }

    // The workbook to open.
    std::string Book() const { return dir.File("book.xlsx"); }
    // The temporary folder, with its trailing "/".
    std::string Temp() const { return dir.File("tmp/"); }
    // The workbooks written so far.
    std::vector<std::string> Written() const { return FilesIn(Temp()); }

    TempDir dir;
    EnvScope tmp{"TMPDIR", Temp().c_str()};
    OpenerRecorder opener{dir.File("opener")};
};

} // namespace testsupport
