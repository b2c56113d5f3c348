// Sheets: an archive with the three sheet tables and helpers that add sheets
// and cells and read them back, for the sheet tests.
#pragma once

#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "tests/support/Archives.h"

#include <gtest/gtest.h>
#include <vector>

namespace testsupport {

// The archive's sheet table of that name when it has one, else a new one of
// the definition the archive uses (ZSYST_STYLES, ZSYST_SHEETS, ZSYST_CELLS);
// null for another name.
inline zorvan::clsRowSet* SheetTable(zorvan::clsArchivio& archive, const char* name) {
    static const struct {
        const char* name;
        const char* fields;
        const char* letters;
    } kTables[] = {
        {"ZSYST_STYLES",
         "idStyle,Name,Font,Size,Color,BackColor,Bold,Italic,Strikethrough,Underline,Margins,"
         "Align,DrawFormula",
         "LTTFLLLLLLLLT"},
        {"ZSYST_SHEETS", "idSheet,idStyle,Name,Code,Order,ColumnWidths,RowHeights", "LLTTLll"},
        {"ZSYST_CELLS",
         "idCell,idSheet,Row,Column,Protection,Type,Format,idStyle,Formula,Value,Validation,"
         "Reference,Error,Width,Height",
         "LLLLLLLTTTTTTLL"},
    };
    if (zorvan::clsRowSet* table = archive.FindRowSet(name)) return table;
    for (const auto& t : kTables)
        if (quilbase::clsString(name) == t.name)
            return AddTable(archive, t.name, t.fields, t.letters, 0, 0);
    return nullptr;
}

// The three sheet tables of an archive with helpers that add and read their
// records.
class SheetRecords {
public:
    // Finds or makes the three tables of archive; false when one is missing.
    bool Open(zorvan::clsArchivio& archive) {
        styles = SheetTable(archive, "ZSYST_STYLES");
        sheets = SheetTable(archive, "ZSYST_SHEETS");
        cells = SheetTable(archive, "ZSYST_CELLS");
        return styles && sheets && cells;
    }

    // A sheet with the code; its id.
    int AddSheet(const char* code) {
        const int row = sheets->NewRow(false);
        sheets->SetTextFieldByName("Code", code, row);
        return sheets->GetIntFieldByName("idSheet", row);
    }

    // Stores the sizes as the sheet's ColumnWidths or RowHeights.
    void SetSizes(int sheet, const char* field, std::vector<int> sizes) {
        const int row = sheets->FindRowByIntName("idSheet", sheet, false, false);
        for (int i = 0; i < static_cast<int>(sizes.size()); ++i)
            sheets->SetIntFieldByName(field, sizes[i], row, i);
    }

    std::vector<int> Sizes(int sheet, const char* field) const {
        const int row = sheets->FindRowByIntName("idSheet", sheet, false, false);
        const int col = sheets->FindField(field);
        std::vector<int> sizes;
        for (int i = 0; i < sheets->GetFieldArrayCount(col, row); ++i)
            sizes.push_back(sheets->GetIntField(col, row, i));
        return sizes;
    }

    // A cell record; its row in the cells table.
    int AddCell(int sheet, int row, int column, const quilbase::clsString& formula,
                const quilbase::clsString& value, const quilbase::clsString& error = "") {
        const int at = cells->NewRow(false);
        cells->SetIntFieldByName("idSheet", sheet, at);
        cells->SetIntFieldByName("Row", row, at);
        cells->SetIntFieldByName("Column", column, at);
        cells->SetTextFieldByName("Formula", formula, at);
        cells->SetTextFieldByName("Value", value, at);
        cells->SetTextFieldByName("Error", error, at);
        return at;
    }

    // The row of the cells table at the address; -1 when none, -2 when more
    // than one record holds it.
    int CellAt(int sheet, int row, int column) const {
        int found = -1;
        for (int r = 0; r < cells->GetRowCount(); ++r) {
            if (!cells->GetRow(r) || cells->IsRowDeleted(r)) continue;
            if (cells->GetIntFieldByName("idSheet", r) != sheet ||
                cells->GetIntFieldByName("Row", r) != row ||
                cells->GetIntFieldByName("Column", r) != column)
                continue;
            if (found >= 0) return -2;
            found = r;
        }
        return found;
    }

    quilbase::clsString Field(int sheet, int row, int column, const char* field) const {
        const int at = CellAt(sheet, row, column);
        return at < 0 ? quilbase::clsString("<none>") : cells->GetTextFieldByName(field, at);
    }

    int LiveCells() const {
        int count = 0;
        for (int r = 0; r < cells->GetRowCount(); ++r)
            count += cells->GetRow(r) && !cells->IsRowDeleted(r);
        return count;
    }

    zorvan::clsRowSet* styles = nullptr;
    zorvan::clsRowSet* sheets = nullptr;
    zorvan::clsRowSet* cells = nullptr;
};

class SheetArchive : public ::testing::Test, public SheetRecords {
protected:
    void SetUp() override { ASSERT_TRUE(Open(archive)); }

    zorvan::clsArchivio archive;
};

} // namespace testsupport
