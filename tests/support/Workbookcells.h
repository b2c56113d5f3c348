// Workbookcells: the cells of a workbook file's (.xlsx) first sheet, read
// back through the ZIP reader for tests of what the program writes.
//
// A cell of xl/worksheets/sheet1.xml is <c r="B3" [t="s"]><v>value</v></c>:
// with t="s" the value is the index of a text of xl/sharedStrings.xml (each
// <si> one text, the <t> pieces inside it joined), otherwise the value is the
// number as written.
#pragma once

#include <initializer_list>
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

inline WorkbookCell TextCell(const std::string& text) {
    return {text, false};
}

inline WorkbookCell NumberCell(const std::string& text) {
    return {text, true};
}

using WorkbookCells = std::map<std::string, WorkbookCell>;

// The cells by address ("A1"); false when the file cannot be read as a
// workbook.
bool ReadWorkbookCells(const std::string& path, WorkbookCells& cells);
// Text cells from A1, a row of texts per sheet row (columns A to Z); an
// empty text leaves its cell out.
WorkbookCells TextGrid(std::initializer_list<std::initializer_list<const char*>> rows);
// The cells; a failure of the running test when the file cannot be read.
WorkbookCells WorkbookCellsOf(const std::string& path);

} // namespace testsupport
