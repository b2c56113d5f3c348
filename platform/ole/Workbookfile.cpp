#include "platform/ole/Workbookfile.h"

#include "platform/ole/Comobj.h"
#include "win/Winfile.h"
#include "win/Winpath.h"

#include <string>
#include <xlsxwriter.h>

void WriteWorkbookFile(const AnsiString& path, const TSheetCells& cells) {
    const std::string osPath = OsPath(path.View());
    lxw_workbook* workbook = workbook_new(osPath.c_str());
    // It fails only when memory does: the file is opened when it closes.
    if (!workbook) throw EWorkbookError(path, lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED));
    lxw_error error = LXW_NO_ERROR;
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    if (!sheet) error = LXW_ERROR_MEMORY_MALLOC_FAILED;
    for (auto it = cells.begin(); sheet && it != cells.end() && error == LXW_NO_ERROR; ++it) {
        const auto row = static_cast<lxw_row_t>(it->first.first);
        const auto column = static_cast<lxw_col_t>(it->first.second);
        const TSheetCell& cell = it->second;
        if (cell.isNumber) {
            error = worksheet_write_number(sheet, row, column, cell.number, nullptr);
        } else {
            const std::string utf8 = Cp1252ToUtf8(cell.text.View());
            error = worksheet_write_string(sheet, row, column, utf8.c_str(), nullptr);
        }
    }
    // Closing writes the file and frees the workbook, also after a failed
    // write; what it wrote then goes.
    const lxw_error closed = workbook_close(workbook);
    if (error == LXW_NO_ERROR) error = closed;
    if (error == LXW_NO_ERROR) return;
    OsDeleteFile(path.View());
    throw EWorkbookError(path, lxw_strerror(error));
}
