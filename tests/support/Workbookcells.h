// Workbookcells: the cells of a workbook file's (.xlsx) first sheet, read
// back through the ZIP reader for tests of what the program writes.
//
// A cell of xl/worksheets/sheet1.xml is <c r="B3" [t="s"]><v>value</v></c>:
// with t="s" the value is the index of a text of xl/sharedStrings.xml (each
// <si> one text, the <t> pieces inside it joined), otherwise the value is the
// number as written.
#pragma once

#include <map>
#include <ostream>
#include <string>

namespace testsupport {

struct WorkbookCell {
    std::string text; // UTF-8, entities decoded; a number as the file writes it
    bool number = false;
    bool operator==(const WorkbookCell&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const WorkbookCell& cell) {
    return out << (cell.number ? "number " : "text ") << '"' << cell.text << '"';
}

// The cells by address ("A1"); false when the file cannot be read as a
// workbook.
bool ReadWorkbookCells(const std::string& path, std::map<std::string, WorkbookCell>& cells);

} // namespace testsupport
