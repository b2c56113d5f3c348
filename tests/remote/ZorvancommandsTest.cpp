/*
 * Checks the generated table of remote commands against a second copy written out by hand, so that
 * a change in either one alone shows as a failure. The first test indexes the generated rows by
 * number, compares each handwritten row with its counterpart and strikes it off, and then reports
 * whatever is left over. The second test leaves the handwritten copy aside and holds the generated
 * numbers to fixed ranges, then pins a few named constants to their values. Neither test opens a
 * connection or packs a request; only the descriptions of the commands are compared.
 */
#include "remote/Zorvancommands.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

using qsockets::RemoteCommandRow;
using qsockets::RemoteCommandTable;

// The remote command table as the protocol fixes it: number, operation, the
// request's kinds after the number, the reply's kinds after the error code
// ("&" marks a value that travels both ways, "-" none). Transcribed by hand
// from the protocol's description; the generated table must say the same.
const RemoteCommandRow kProtocol[] = {
    {2, "VirtualFunction", "intmap&, strings&", "int, intmap&, strings&"},
    {3, "Reload", "bool", "bool"},
    {12, "SetVariables", "strings", "int"},
    {13, "AddRecord", "string, string, string", "int"},
    {14, "AddRecordFromStrings", "string, string, cstrings", "int"},
    {15, "AddRecords", "string, string, cstrings", "int"},
    {16, "PushVariables", "-", "int"},
    {17, "PopVariables", "-", "int"},
    {18, "AddVariable", "string", "int"},
    {19, "AddVariables", "cstrings", "int"},
    {20, "AddVariable2", "string, string", "int"},
    {21, "SetConstantsFromTable", "string", "int"},
    {22, "ClearVariables", "-", "-"},
    {23, "SqlAddVariables", "int, string", "int"},
    {24, "EnableDebugLog", "int", "-"},
    {25, "Login", "string, string, string", "int"},
    {26, "Save", "bool", "bool, string"}, // the string: why the save failed
    {27, "ExportArchive", "string, string", "bool"},
    {28, "TestForSave", "-", "bool"},
    {29, "LinkODBC", "-", "bool"},
    {30, "GetTableInfo", "string, tableinfo&", "bool, tableinfo&"},
    {31, "SetTableInfo", "tableinfo", "bool"},
    {32, "CreateTable", "tableinfo", "bool"},
    {33, "CreateUserTables", "string", "bool"},
    {34, "DeleteUserTables", "-", "bool"},
    {35, "RemoveUser", "int", "bool"},
    {36, "RemovePeerUser", "string", "bool"},
    {37, "CreateTables", "strings", "bool"},
    {38, "SqlGetTableInfo", "int, tableinfo&", "bool, tableinfo&"},
    {39, "SqlSetTableInfo", "int, tableinfo", "bool"},
    {40, "SqlGetSourceTableInfo", "int, tableinfo&", "bool, tableinfo&"},
    {41, "SqlSetSourceTableInfo", "int, tableinfo", "bool"},
    {42, "SqlSetPrefix", "int, string, bool", "bool"},
    {43, "SqlFindRowByIntColumn", "int, int, int, bool, bool", "int"},
    {44, "SqlFindRowByStrColumn", "int, int, string, bool, bool", "int"},
    {45, "SqlFindRowByIntName", "int, string, int, bool, bool", "int"},
    {46, "SqlFindRowByStrName", "int, string, string, bool, bool", "int"},
    {47, "SqlFindRowByColumns", "int, cints, cints, bool, bool", "int"},
    {48, "IsCorrupted", "-", "bool"},
    {49, "NewAutoincValue", "string", "int"},
    {50, "FoldersContains", "string, string", "bool"},
    {51, "ListTables", "strings&, int, bool, bool", "int, strings&"},
    {52, "SearchTablesByValues", "string, strings, strings&, cints&, int32",
     "int, strings&, cints&"},
    {53, "RenameTable", "string, string", "int"},
    {54, "RemoveTable", "string, bool", "int"},
    {55, "DuplicateTable", "string, string, bool", "bool"},
    {56, "MoveTable", "string, string", "bool"},
    {57, "MoveTables", "string, string", "int"},
    {58, "GetFolderId", "string", "int"},
    {59, "GetTableId", "string", "int"},
    {60, "SqlClose", "int", "int"},
    {61, "SqlReload", "int", "int"},
    {62, "SqlReloadFromMasterSources", "int, string, string", "int"},
    {63, "SqlGetFields", "int, strings&, string&", "int, strings&, string&"},
    {64, "SqlGetLinkedFields", "int, strings&", "int, strings&"},
    {65, "SqlGetLinkedFields", "int", "string"},
    {66, "SqlSetLinkedFields", "int, string", "-"},
    {67, "GetLinkedFields", "string", "string"},
    {68, "SetLinkedFields", "string, string", "-"},
    {69, "SetOrderBy", "string, string", "-"},
    {70, "SqlGetLinkedFieldValue", "int, string, string", "string"},
    {71, "SqlGetLinkedFieldKey", "int, string, string", "string"},
    {72, "SqlGetQuery", "int", "string"},
    {73, "SqlGetQueryWhere", "int", "string"},
    {74, "SqlReloadLinkedField", "int, string, int", "int"},
    {75, "SqlGetLinkedFieldValues", "int, string, strings&", "int, strings&"},
    {76, "SqlMergeLinkedFields", "int, string", "int"},
    {77, "SqlExecute", "string", "int"},
    {78, "SqlExecuteCount", "string", "int"},
    {79, "ExecuteScript", "strings, strings&", "int, strings&"},
    {80, "SqlQuery", "string, string", "int"},
    {81, "QueryInt", "string, int, bool", "int"},
    {82, "QueryDouble", "string, double, bool", "double"},
    {83, "QueryStr", "string, string, bool", "string"},
    {84, "SqlGetRowIdObj", "int, int", "uint"},
    {85, "SqlFindRowByIdObj", "int, uint", "int"},
    {86, "SqlSetCurrentRow", "int, int", "int"},
    {87, "SqlGetCurrentRow", "int", "int"},
    {88, "SqlSetTextFieldByColumn", "int, int, string, int", "int"},
    {89, "SqlSetTextFieldByName", "int, string, string, int", "int"},
    {90, "SqlSetIntFieldByColumn", "int, int, int, int", "int"},
    {91, "SqlSetIntFieldByName", "int, string, int, int", "int"},
    {92, "SqlSetU64FieldByColumn", "int, int, int64, int", "int"},
    {93, "SqlSetU64FieldByName", "int, string, int64, int", "int"},
    {94, "SqlSetDoubleFieldByColumn", "int, int, double, int", "int"},
    {95, "SqlSetDoubleFieldByName", "int, string, double, int", "int"},
    {96, "SqlSetCurrFieldByColumn", "int, int, currency, int", "int"},
    {97, "SqlSetCurrFieldByName", "int, string, currency, int", "int"},
    {98, "SqlSetDateFieldByColumn", "int, int, datetime, int", "int"},
    {99, "SqlSetDateFieldByName", "int, string, datetime, int", "int"},
    {100, "SqlSetIntFieldByNameRow", "int, int, string, int, int", "int"},
    {101, "SetIntFields", "string, string, string, int", "-"},
    {102, "SetTextFields", "string, string, string, string", "-"},
    {103, "SetTextFieldsByPrimaryKey", "string, string, cstrings, string", "-"},
    {104, "SqlNewDataRow", "int, bool", "int"},
    {105, "SqlDeleteRow", "int, int", "bool"},
    {106, "SqlDeleteRows", "int, cints", "bool"},
    {107, "SqlFilterRows", "int, string", "int"},
    {108, "SqlDistinctRows", "int, string, bool, cints", "int"},
    {109, "SqlGetDeleted", "int, int", "bool"},
    {110, "SqlCopyRow", "int, int, int", "int"},
    {111, "ListRecords", "string, string, int, string, cints&, string", "int, cints&"},
    {112, "SqlDuplicateRow", "int, int, bool", "int"},
    {113, "DuplicateRecord", "string, string, int, string, int, bool", "int"},
    {114, "DuplicateRecords", "string, string, int, int, string, cints&, string, int, bool",
     "int, cints&"},
    {115, "SqlSort", "int, string", "int"},
    {116, "SqlJoin", "string, int, string, string, string, string, int", "int"},
    {117, "SqlAddField", "int, string, byte, string, bool", "int"},
    {118, "AddField", "string, string, byte, string", "int"},
    {119, "SqlUpdateField", "int, string, string, bool, bool, bool, cints", "int"},
    {120, "SqlSplitColumn", "int, string, byte, bool, cints", "int"},
    {121, "SqlMergeColumn", "int, string, byte, bool, cints", "int"},
    {122, "UpdateField", "string, string, string, bool, bool, bool, cints", "int"},
    {123, "SplitColumn", "string, string, byte, bool, cints", "int"},
    {124, "MergeColumn", "string, string, byte, bool, cints", "int"},
    {125, "RemoveField", "string, string", "int"},
    {126, "RenameField", "string, string, string", "int"},
    {127, "SetAutoInc", "string, int, int", "bool"},
    {128, "SetAutoIncIndex", "string, int", "bool"},
    {129, "SetAutoIncValue", "string, int", "bool"},
    {130, "MoveRow", "string, int, int, string", "bool"},
    {131, "SqlMoveRow", "int, int, int, string", "bool"},
    {132, "SqlGetTextFieldByColumnRow", "int, int, int, int", "string"},
    {133, "SqlGetTextFieldByColumn", "int, int, int", "string"},
    {134, "SqlGetTextFieldByNameRow", "int, int, string, int", "string"},
    {135, "SqlGetTextFieldByName", "int, string, int", "string"},
    {136, "SqlGetIntFieldByColumn", "int, int, int", "int"},
    {137, "SqlGetIntFieldByName", "int, string, int", "int"},
    {138, "SqlGetIntFieldByNameRow", "int, int, string, int", "int"},
    {139, "SqlGetU64FieldByColumn", "int, int, int", "int64"},
    {140, "SqlGetU64FieldByName", "int, string, int", "int64"},
    {141, "SqlGetDoubleFieldByColumn", "int, int, int", "double"},
    {142, "SqlGetDoubleFieldByName", "int, string, int", "double"},
    {143, "SqlGetCurrFieldByColumn", "int, int, int", "currency"},
    {144, "SqlGetCurrFieldByName", "int, string, int", "currency"},
    {145, "SqlGetDateFieldByColumn", "int, int, int", "datetime"},
    {146, "SqlGetDateFieldByName", "int, string, int", "datetime"},
    {147, "SqlGetMaxColumnWidth", "int, int", "int"},
    {148, "SqlGetFieldTypeByColumn", "int, int", "byte"},
    {149, "SqlGetFieldName", "int, int", "string"},
    {150, "SqlGetFieldColumn", "int, string", "int"},
    {151, "SqlGetRowCount", "int", "int"},
    {152, "SqlGetColCount", "int", "int"},
    {153, "SqlGetColWidth", "int, int", "int"},
    {154, "SqlSetColWidth", "int, int, int", "int"},
    {155, "SqlGetRowHeight", "int, int", "int"},
    {156, "AddFolder", "string, int, int", "int"},
    {157, "SqlSetRowHeight", "int, int, int", "-"},
    {158, "SetSmartExpression", "bool", "-"},
    {159, "Compute", "string", "string"},
    {160, "Solve", "string, string&, bool", "int, string&"},
    {161, "ComputeSheets", "-", "bool"},
    {162, "FillSheet", "int, int, int", "int"},
    {163, "DefaultSheetColRowDim", "int, bool, int", "-"},
    {164, "InsertSheetElements", "int, int, int, int, int, int, int", "bool"},
    {165, "RemoveSheetElements", "int, int, int, int, int", "bool"},
    {166, "MergeSheetFromCSV", "int, int, int, cstrings, byte, byte", "bool"},
    {167, "UpdateSheetFormula", "string, string, int, int, int, int", "string"},
    {168, "SetSheetColRowDims", "int, cints, bool", "-"},
    {169, "GetSheetColRowDims", "int, cints&, bool, int", "int, cints&"},
    {170, "HideShowSheetElements", "int, int, int, int, int", "bool"},
    {171, "SheetImportXML", "string", "bool"},
    {172, "GetSheetFontStyles", "int", "int"},
    {173, "SqlGetSheetFontStyles", "int", "int"},
    {174, "GetError", "string&", "int, string&"},
    {175, "GetOption", "string", "string"},
    {176, "SetOption", "string, string, bool", "-"},
    {177, "SqlIsArray", "int, int", "bool"},
    {178, "SqlClearMasterSources", "int", "-"},
    {179, "SqlAddMasterSource", "int, master", "int"},
    {180, "SqlSetFieldArrayIndex", "int, int, int", "int"},
    {181, "SqlGetFieldArrayIndex", "int, int", "int"},
    {182, "SqlGetFieldArrayCount", "int, int, int", "int"},
    {183, "SqlMergeFromTxt", "int, string, bool, bool, bool, bool", "bool"},
    {184, "SqlMergeFromList", "int, cstrings, bool, bool, bool, bool", "bool"},
    {185, "SqlSaveToTxt", "int, string, bool, int, bool, cints, bool", "bool"},
    {186, "SqlSaveToList", "int, strings&, bool, int, bool, cints, bool", "bool, strings&"},
    {187, "SqlGetFieldValues", "int, string, strings&", "int, strings&"},
    {188, "SqlGetRecords", "int, string, stringslist&", "int, stringslist&"},
    {189, "SqlGetMasterDestFields", "int, cints&", "int, cints&"},
    {190, "SqlSetAllFieldValues", "int, cstrings", "int"},
    {191, "SqlGetAllFieldValues", "int, cstrings&", "cstrings&"},
    {192, "SqlBof", "int", "bool"},
    {193, "SqlEof", "int", "bool"},
    {194, "SqlLast", "int", "int"},
    {195, "SqlFirst", "int", "int"},
    {196, "SqlNext", "int", "int"},
    {197, "SqlPrevious", "int", "int"},
    {198, "TrimAll", "-", "bool"},
    {199, "ExchangeFields", "string, int, int", "bool"},
    {200, "SqlExchangeFields", "int, int, int", "bool"},
    {201, "SqlMoveField", "int, int, int", "bool"},
    {202, "ListVariables", "strings&", "int, strings&"},
    {203, "CleanDeletedObjectsList", "-", "-"},
    {204, "GetBlob", "int", "string"},
    {205, "GetBlobFileName", "int", "string"},
    {206, "SetBlob", "int, string, string, int", "int"},
    {207, "DeleteBlob", "int", "int"},
    {208, "GetStatistic", "int", "int"},
};

// The comparison has to run both ways. Walking the handwritten rows finds a command that is
// missing or differs, and the leftovers in the map find one that was added only to the generated
// table. A new command therefore needs its row in both places before this passes.
TEST(RemoteCommandTable, MatchesTheProtocolRowByRow) {
    // Keyed by number because operation names repeat: 64 and 65 are both SqlGetLinkedFields, one
    // taking "int, strings&" and the other just "int". A map keyed by name would merge the two.
    std::map<int, const RemoteCommandRow*> generated;
    // The map keeps the addresses of the rows, not copies, so the rows must outlive this loop for
    // the comparisons below to read them. When a number comes twice, emplace leaves the first row
    // in place and returns false in second, which fails the expectation; the later row is then not
    // compared with anything.
    for (const RemoteCommandRow& row : RemoteCommandTable())
        EXPECT_TRUE(generated.emplace(row.command, &row).second) << "twice: " << row.command;

    // Each handwritten row uses up its match, so the order of the generated table does not matter.
    // A number written twice in kProtocol would also fail, since its second lookup finds the entry
    // already erased.
    for (const RemoteCommandRow& expected : kProtocol) {
        // The checks below print only the values they compare, and many rows share texts such as
        // "int" or "bool". The trace adds the command number to each failure, so the row at fault
        // can be told.
        SCOPED_TRACE(expected.command);
        const auto found = generated.find(expected.command);
        // This must be an ASSERT, since the lines below dereference the iterator and end() cannot
        // be dereferenced. A missing command therefore ends the whole test: later rows are not
        // compared and the leftovers are not listed until it is there.
        ASSERT_NE(found, generated.end());
        // The three columns use EXPECT, so one run shows every column that differs in a row and
        // then goes on to the next row.
        EXPECT_EQ(found->second->operation, expected.operation);
        // The kinds are compared as one text, so their order, the "&" marks and the comma with its
        // space all count. For 63 the text is "int, strings&, string&"; "int, string&, strings&"
        // would fail, although it lists the same kinds.
        EXPECT_EQ(found->second->arguments, expected.arguments);
        // The reply needs its own check because it does not follow from the request.
        // SqlGetAllFieldValues (191) answers "cstrings&" alone, while SqlGetFieldValues (187)
        // answers "int, strings&" with a leading result.
        EXPECT_EQ(found->second->reply, expected.reply);
        // Erasing comes last because it invalidates the iterator that the comparisons read
        // through. It happens even when a column differed, so such a row is reported as different
        // and not a second time as unknown to the protocol.
        generated.erase(found);
    }
    // No command beyond the protocol's.
    for (const auto& [command, row] : generated)
        ADD_FAILURE() << "not in the protocol: " << command << " " << row->operation;
}

// This guards the numbering without relying on kProtocol. A row numbered 7 added to both tables
// would satisfy the row by row test, and only this one would catch it.
TEST(RemoteCommandTable, NumbersTheClientNeverSendsHaveNoRow) {
    // An empty table would pass through this loop without a single check; it is the row by row
    // test that fails then, at its first lookup, command 2.
    for (const RemoteCommandRow& row : RemoteCommandTable()) {
        EXPECT_GE(row.command, 2);
        // The upper bound is the constant itself, so a row past the end fails here unless the
        // constant was raised with it, and in that case the literal 208 below fails instead.
        EXPECT_LE(row.command, qsockets::kLastCommand);
        // Both ends of the gap belong to it. Reload at 3 and SetVariables at 12 pass, since each
        // fails one half of the condition, while 4 and 11 meet both halves and are refused.
        EXPECT_FALSE(row.command >= 4 && row.command <= 11) << row.command;
    }
    // Literals are used on purpose of the check: 208 is the number of GetStatistic, the last row
    // of kProtocol. Extending the protocol means changing this line together with the tables.
    EXPECT_EQ(qsockets::kLastCommand, 208);
    // The row by row test ties the number 25 to the name Login but never reads this constant, so a
    // wrong value would go unnoticed there. ServerPeersTest writes its own login request with a
    // plain 25, which has to agree with it too.
    EXPECT_EQ(qsockets::kCommandLogin, 25);
    EXPECT_EQ(qsockets::kCommandReload, 3);
    // This is the number of the EnableDebugLog row, whose reply is "-": no value follows the error
    // code.
    EXPECT_EQ(qsockets::kCommandEnableDebugLog, 24);
}

} // namespace
