// Archiveupgrade: older archive files brought to the current shape while and
// after they are loaded.
//
// Files of format versions 7 to 37 are read by the same loader as the current
// one. Legacy fields go from each table as it is read; after the load, fields
// and tables that later versions added are added, one step per version at
// which they appeared. Nothing is written back here: the next save writes the
// current version.
//
// Invariants:
//   1. The stored version is not changed by an upgrade.
//   2. Every step can meet a table in any state: adding a field that exists,
//      or to a missing table, does nothing.
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"

namespace zorvan {

using quilbase::clsString;

namespace {

// Fields of the oldest files that later versions dropped.
const char* const kLegacyFields[] = {"p_Controllo", "p_Proponi", "p_Codice",   "p_Quantita",
                                     "p_Anarif",    "p_Prezzo",  "p_Italiano", "p_Inglese",
                                     "p_Francese",  "p_Tedesco", "upsize_ts",  "HIDE_LEVEL"};
// One more legacy field of files up to version 17.
const char kLegacyField17[] = "p_Note";

bool HasField(clsArchivio& archive, const char* table, const char* field) {
    clsTableInfo definition;
    return archive.GetTableInfo(table, definition) && definition.FindField(field) >= 0;
}

} // namespace

void clsArchivio::UpgradeTableWhileLoading(clsRowSet& table) {
    const int v = version_;
    if (v < 14)
        for (const char* field : kLegacyFields)
            table.RemoveField(field);
    if (v <= 17) table.RemoveField(kLegacyField17);
    if (table.GetName().Compare("ZSYST_STYLES", false) == 0 && table.FindField("DrawFormula") < 0)
        table.AddField("DrawFormula", 'T', clsString(), false);
}

void clsArchivio::UpgradeAfterLoading() {
    const int v = version_;
    auto add = [this](const char* table, const char* field, char letter, const char* text) {
        AddField(table, field, letter, text, false);
    };
    if (v < 13) add("ZSYSFOLDERS", "Type", 'L', "0");
    if (v < 14) add("ZSYSFOLDERS", "Type", 'L', "0");
    if (v < 20) {
        add("ZSYSUSERS", "idUser", 'L', "0");
        clsTableInfo definition;
        if (GetTableInfo("ZSYSUSERS", definition)) {
            definition.SetAutoIncColumn(definition.FindField("idUser"));
            definition.SetAutoIncCounter(definition.GetRowCount());
            SetTableInfo(definition);
        }
    }
    if (v < 21) add("ZSYSBLOBS", "FileName", 'T', "");
    if (v < 22) add("ZSYSMAILS", "Extra", 'T', "");
    if (v < 23) {
        RemoveTable("ZSYSBLOBS", false);
        RemoveTable("ZSYSMAILATT", false);
        CreateSystemTables();
    }
    if (v < 24) add("ZSYSBLOBS", "CryptCode", 'L', "");
    if (v < 25) {
        RenumberTrashFolder();
        AddFolder("ZSYSTRASH", kTrashFolder, 4);
    }
    if (v < 28) add("ZSYSODBC", "Server", 'T', "");
    if (v < 30) add("ZSYSBLOBS", "BlobID", 'U', "");
    if (v <= 31 && GetOption("UNITS").IsEmpty()) {
        SetOption("UNITS", "dmm", false);
        ConvertSheetSizes();
    }
    if (v < 33) add("ZSYSCELLEMODULO", "Sfondo", 'T', "");
    if (v < 34) add("ZSYSCELLEMODULO", "Pagina", 'L', "");
    if (v <= 34) {
        if (!HasField(*this, "ZSYSCELLEMODULO", "Sfondo"))
            add("ZSYSCELLEMODULO", "Sfondo", 'T', "");
        if (!HasField(*this, "ZSYSCELLEMODULO", "Pagina"))
            add("ZSYSCELLEMODULO", "Pagina", 'L', "");
    }
    if (v < 35) add("ZSYSCELLEMODULO", "Flags", 'L', "");
    if (v < 36) CreateSystemTables("ZSYSFILES");
    if (v < 38) {
        if (!HasField(*this, "ZSYSCELLEMODULO", "Flags")) add("ZSYSCELLEMODULO", "Flags", 'L', "");
        if (!HasField(*this, "ZSYSCELLEMODULO", "Pagina"))
            add("ZSYSCELLEMODULO", "Pagina", 'L', "");
    }
}

void clsArchivio::ConvertSheetSizes() {
    clsRowSet* sheets = FindRowSet("ZSYST_SHEETS");
    if (!sheets) return;
    // Sizes stored as pixels at 96 per inch become tenths of a millimetre.
    for (const char* field : {"ColumnWidths", "RowHeights"}) {
        const int col = sheets->FindField(field);
        if (col < 0) continue;
        for (int row = 0; row < sheets->GetRowCount(); ++row) {
            const int count = sheets->GetFieldArrayCount(col, row);
            for (int j = 0; j < count; ++j)
                sheets->SetIntField(
                    col,
                    static_cast<int>(static_cast<long long>(sheets->GetIntField(col, row, j)) *
                                     254 / 96),
                    row, j);
        }
    }
}

} // namespace zorvan
