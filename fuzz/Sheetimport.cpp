// Outside data into a sheet: separated text merged into its cells, or an XML
// instance whose values the cells' Reference formulas take; the sheets are
// then calculated. The first byte chooses: bit 0 XML; for text, the next
// four bytes give the separator, the quote, the first row and the first
// column (1-based, so 0 reads as 1), and the rest holds the lines.
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "fuzz/Fuzzing.h"
#include "table/Clsrowset.h"

#include <algorithm>

namespace {

// A sheet with a formula cell and two cells that read an instance's values;
// the sheet's id, or -1.
int AddSheet(zorvan::clsArchivio& archive) {
    archive.CreateSystemTables();
    zorvan::clsRowSet* sheets = archive.FindRowSet("ZSYST_SHEETS");
    zorvan::clsRowSet* cells = archive.FindRowSet("ZSYST_CELLS");
    if (!sheets || !cells) return -1;
    const int sheetRow = sheets->NewRow(false);
    sheets->SetTextFieldByName("Code", "F1", sheetRow);
    const int sheet = sheets->GetIntFieldByName("idSheet", sheetRow);
    const struct {
        int row, column;
        const char* formula;
        const char* reference;
    } kCells[] = {
        {1, 1, "", "FV(\"Ricavi:c1\")"},
        {1, 2, "=A1*2", ""},
        {2, 1, "", "FV(\"Costi:c2\")"},
    };
    for (const auto& c : kCells) {
        const int at = cells->NewRow(false);
        cells->SetIntFieldByName("idSheet", sheet, at);
        cells->SetIntFieldByName("Row", c.row, at);
        cells->SetIntFieldByName("Column", c.column, at);
        cells->SetTextFieldByName("Formula", c.formula, at);
        cells->SetTextFieldByName("Reference", c.reference, at);
    }
    return sheet;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Input input(data, size);
    const std::uint8_t options = input.Byte();
    zorvan::clsArchivio archive;
    const int sheet = AddSheet(archive);
    if (sheet < 0) return 0;
    if (options & 1) {
        archive.SheetImportXML(quilbase::clsString(input.Rest()));
    } else {
        const auto separator = static_cast<char>(input.Byte());
        const auto quote = static_cast<char>(input.Byte());
        const int firstRow = std::max(1, int{input.Byte()});
        const int firstColumn = std::max(1, int{input.Byte()});
        quilbase::clsCStrings lines;
        lines.SetText(quilbase::clsString(input.Rest()), '\n', false, '\0');
        archive.MergeSheetFromCSV(sheet, firstRow, firstColumn, lines, separator, quote);
    }
    archive.ComputeSheets();
    return 0;
}
