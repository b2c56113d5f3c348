/*
 * Runs the archive component's operations from the outside and compares what they answer, log,
 * notify and write to disk. A table holds one row per operation with fixed arguments and an
 * expected answer turned to text, so a single loop can check order and guard values first while
 * disconnected and then, for the S rows, while connected without a current session. The remaining
 * tests work on a real file: Connect writes it with a separate engine, opens it through the
 * component and empties the log, so it has to run before anything that needs a loaded archive. The
 * fixture's folder, log, component and marked out-parameters are shared by its tests' steps, and
 * the saving tests add a folder from which the handed-over mails are read back.
 */
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clscurrency.h"
#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "components/data/Zorvanarchive.h"
#include "platform/vcl/core/Sysutils.h"
#include "table/Clsmaster.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"
#include "tests/support/Archives.h"
#include "tests/support/EnvScope.h"
#include "tests/support/FullDisk.h"
#include "tests/support/Handlewrites.h"
#include "tests/support/Recorder.h"
#include "tests/support/TempDir.h"
#include "utilities/core/Utilitiescomuni.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <tuple>
#include <type_traits>
#include <vector>

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsCurrency;
using quilbase::clsDateTime;
using quilbase::clsString;
using quilbase::clsStrings;
using testsupport::AddTable;
using testsupport::AddValues;
using testsupport::EnvScope;
using testsupport::ReadWholeFile;
using testsupport::RecordingLog;
using testsupport::TempDir;
using zorvan::clsArchivio;
using zorvan::clsRowSet;

namespace {

// --- Answers as comparable text ---------------------------------------------------

std::string Show(bool v) {
    // Each overload leaves a trace of its type in the text, so that two answers with the same
    // value but different types do not compare equal by accident: an int 0 gives "0", an unsigned
    // 0 gives "0u" and a false gives "false".
    return v ? "true" : "false";
}
std::string Show(int v) {
    return std::to_string(v);
}
// The suffix keeps an unsigned answer apart from a signed one: 0 becomes "0u", never the "0" of an
// int.
std::string Show(unsigned int v) {
    return std::to_string(v) + "u";
}
// Takes the 64-bit answers, whose failure value has every bit set: ~0 gives
// "18446744073709551615ull", where a cut to 32 bits would give a different text.
std::string Show(std::uint64_t v) {
    return std::to_string(v) + "ull";
}
// std::to_string writes six decimals, so 0.0 is "0.000000" and -1.0 is "-1.000000"; differences
// below that precision do not show.
std::string Show(double v) {
    return std::to_string(v);
}
// Goes through unsigned char so that the text is the same whether plain char is signed or not: the
// expected static_cast<char>(255) reads "char 255" on either platform instead of "char -1" on one
// of them.
std::string Show(char v) {
    return "char " + std::to_string(static_cast<unsigned char>(v));
}
// The quotes make an empty answer visible in a failure message, as '' rather than as nothing at
// all.
std::string Show(const clsString& v) {
    return "'" + v.ToStd() + "'";
}
// Only null or not null is compared, because an address differs from run to run. Without this
// overload a row set pointer would convert to bool and be shown as "true" or "false".
std::string Show(const clsRowSet* v) {
    return v ? "a row set" : "null";
}
// The number of decimals is part of the text, so the same amount held with other decimals counts
// as a different answer.
std::string Show(const clsCurrency& v) {
    return std::to_string(static_cast<double>(v.ToDouble())) + "/" + std::to_string(v.Decimals());
}
std::string Show(const clsDateTime& v) {
    return "date " + std::to_string(v.ToDouble());
}

// Out-parameters (and the lists passed in), each holding a marker, so that a
// call that writes one shows in the fingerprint.
struct Outs {
    // Fills the out-parameters and the lists handed in with known values. The markers matter
    // because an operation that clears an out-parameter on its refusal would go unnoticed if that
    // parameter had been empty from the start.
    Outs() {
        strings.Put("marker", "1");
        inStrings.Put("Nome", "x");
        text = "marker";
        ints.AddValue(7, 1);
        inInts.AddValue(0, 1);
        cstrings.AddValue("marker", 1);
        inCStrings.AddValue("a=1", 1);
        records.Add(clsString("marker"), new clsStrings);
    }
    // Joins the out-parameters into one text that can be compared before and after a call. At the
    // start it begins with "marker=1;|marker|", so both an added pair and a cleared text change
    // it. The lists handed in are left out, as they are arguments and not answers.
    std::string Fingerprint() const {
        std::string f;
        for (int i = 0; i < strings.Count(); ++i)
            f += strings.KeyAt(i).ToStd() + "=" + strings.ValueAt(i).ToStd() + ";";
        f += "|" + text.ToStd() + "|";
        for (int i = 0; i < ints.Count(); ++i)
            f += std::to_string(ints.ValueAt(i)) + ";";
        for (int i = 0; i < cstrings.Count(); ++i)
            f += cstrings.ValueAt(i).ToStd() + ";";
        // Of info only the name goes in, and of records only the count; an operation that fills
        // either one is seen by these two values.
        f += "|" + info.GetName().ToStd() + "|" + std::to_string(records.Count());
        return f;
    }
    // Names that begin with "in" are passed as input; the plain ones beside them are what
    // operations write to. Keeping the two apart lets one Outs serve every row of the table.
    clsStrings strings, inStrings;
    clsString text;
    clsCInts ints, inInts;
    clsCStrings cstrings, inCStrings;
    zorvan::clsTableInfo info, inInfo;
    quilbase::clsCollection<clsStrings, clsString> records{true};
    clsString missing; // a path in a folder that does not exist
};

// The slot of a virtual operation in the virtual table (Itanium C++ ABI: the
// pointer holds the slot's byte offset, plus 1 except on ARM).
template <class M> long Slot(M member) {
    // Has the layout of a pointer to a member function under that ABI: two words, the first for
    // the function or the slot, the second for the adjustment of this. Only the first is read
    // here.
    struct {
        std::uintptr_t ptr;
        std::ptrdiff_t adj;
    } raw;
    // The bytes are copied without a conversion, so on an ABI whose member pointers have another
    // size this stops the build instead of giving meaningless slots.
    static_assert(sizeof(member) == sizeof(raw));
    // memcpy is the defined way to look at the bytes of a member pointer, since the language has
    // no cast from it to an integer.
    std::memcpy(&raw, &member, sizeof raw);
#if defined(__arm__) || defined(__aarch64__)
    // On ARM the mark for "virtual" is kept in the second word, so the first is the plain byte
    // offset: with pointers of 8 bytes, 24 is slot 3.
    return static_cast<long>(raw.ptr / sizeof(void*));
#else
    // Here the first word is the byte offset plus 1, which tells a virtual function from an
    // address. With pointers of 8 bytes the fourth virtual function is stored as 25, and (25 - 1)
    // / 8 gives slot 3. The member has to be virtual, or the word is an address and the result
    // means nothing.
    return static_cast<long>((raw.ptr - 1) / sizeof(void*));
#endif
}

// One operation as the table knows it. The position is written by hand, while the enum position
// and the slot are taken from the declarations, so the test compares three independent sources of
// the same order.
struct Row {
    int position;
    const char* name;
    // The letter decides what the loops may do with the row: S rows are called a second time on a
    // connected archive without a session, whereas calling a C row there would really run it.
    char guard; // C, S, E or '-' (works through other operations)
    int enumPosition;
    // The absolute slot depends on how many virtual functions the base classes have, so only its
    // distance from the first row's slot is compared.
    long slot; // in the virtual table
    // Already turned to text by Show, or the word "nothing" for an operation without an answer, so
    // that rows of different answer types fit in one vector.
    std::string answer;
    // Runs the operation with the row's fixed arguments and gives its answer as text. The Outs is
    // passed in rather than owned, so the caller can compare fingerprints around the call.
    std::function<std::string(TZorvanArchive&, Outs&)> call;
};

// A row per operation: its position, name, guard and the answer when the
// guard fails (disconnected; for the E rows, what they answer with these
// arguments on an archive that is not loaded).
#define OP(pos, id, guard, slot, answer, call)                                                     \
    Row {                                                                                          \
        pos, #id, guard, static_cast<int>(ZorvanOp::id), slot, Show(answer),                       \
            [](TZorvanArchive& a, [[maybe_unused]] Outs& o) {                                      \
                static_assert(std::is_same_v<decltype(a.call), decltype(answer)>);                 \
                return Show(a.call);                                                               \
            }                                                                                      \
    }
// The form for operations that answer nothing. The assertion on void makes the build fail if such
// an operation is given an answer later, so that its row has to move to OP and state the value it
// expects. The last parameter is pasted after "a." inside the lambda, which is why a row's
// arguments can use a and o.
#define VOP(pos, id, guard, slot, call)                                                            \
    Row {                                                                                          \
        pos, #id, guard, static_cast<int>(ZorvanOp::id), slot, "nothing",                          \
            [](TZorvanArchive& a, [[maybe_unused]] Outs& o) {                                      \
                static_assert(std::is_void_v<decltype(a.call)>);                                   \
                a.call;                                                                            \
                return std::string("nothing");                                                     \
            }                                                                                      \
    }

// The rows are built once, on the first call, and shared from then on. They must follow the order
// of the declarations, starting at position 12, with no gap: the test derives the expected
// position from the index. An operation with two overloads needs a static_cast to choose one
// before its slot can be taken, as the two SqlGetLinkedFields rows show, and each overload has its
// own enum name.
const std::vector<Row>& Operations() {
    static const std::vector<Row> rows = {
        OP(12, Reload, 'E', Slot(&TZorvanArchive::Reload), false, Reload(false)),
        OP(13, FindRowSet, 'C', Slot(&TZorvanArchive::FindRowSet), static_cast<clsRowSet*>(nullptr),
           FindRowSet("Clienti")),
        OP(14, DiscardChanges, 'C', Slot(&TZorvanArchive::DiscardChanges), -1, DiscardChanges()),
        OP(15, New, 'E', Slot(&TZorvanArchive::New), false, New(o.missing, "")),
        OP(16, SaveAs, 'C', Slot(&TZorvanArchive::SaveAs), false, SaveAs("Clienti", {})),
        OP(17, CopyToQvx, 'C', Slot(&TZorvanArchive::CopyToQvx), -1, CopyToQvx("Clienti", false)),
        OP(18, AddRow, 'C', Slot(&TZorvanArchive::AddRow), -1, AddRow("Clienti", "")),
        OP(19, MergeArchive, 'E', Slot(&TZorvanArchive::MergeArchive), 0,
           MergeArchive("Clienti", "Clienti", false)),
        OP(20, ImportArchive, 'C', Slot(&TZorvanArchive::ImportArchive), false,
           ImportArchive(&a, o.inCStrings)),
        OP(21, SetVariables, 'S', Slot(&TZorvanArchive::SetVariables), -1,
           SetVariables(o.inStrings)),
        OP(22, AddRecord, 'C', Slot(&TZorvanArchive::AddRecord), -1,
           AddRecord("Clienti", "Clienti", "Clienti")),
        OP(23, AddRecordFromStrings, 'C', Slot(&TZorvanArchive::AddRecordFromStrings), -1,
           AddRecordFromStrings("Clienti", "Clienti", o.inCStrings)),
        OP(24, AddRecords, 'C', Slot(&TZorvanArchive::AddRecords), -1,
           AddRecords("Clienti", "Clienti", o.inCStrings)),
        OP(25, PushVariables, 'S', Slot(&TZorvanArchive::PushVariables), 0, PushVariables()),
        OP(26, PopVariables, 'S', Slot(&TZorvanArchive::PopVariables), 0, PopVariables()),
        OP(27, AddVariable, 'S', Slot(&TZorvanArchive::AddVariable), 0, AddVariable("Clienti")),
        OP(28, AddVariables, 'S', Slot(&TZorvanArchive::AddVariables), 0,
           AddVariables(o.inCStrings)),
        OP(29, AddVariable2, 'S', Slot(&TZorvanArchive::AddVariable2), 0,
           AddVariable2("Clienti", "Clienti")),
        OP(30, SetConstantsFromTable, 'S', Slot(&TZorvanArchive::SetConstantsFromTable), 0,
           SetConstantsFromTable("Clienti")),
        VOP(31, ClearVariables, 'S', Slot(&TZorvanArchive::ClearVariables), ClearVariables()),
        OP(32, SqlAddVariables, 'C', Slot(&TZorvanArchive::SqlAddVariables), 0,
           SqlAddVariables(1, "Clienti")),
        VOP(33, EnableDebugLog, 'E', Slot(&TZorvanArchive::EnableDebugLog), EnableDebugLog(0)),
        OP(34, Login, 'E', Slot(&TZorvanArchive::Login), 2, Login("Clienti", "", "")),
        OP(35, Save, 'C', Slot(&TZorvanArchive::Save), false, Save(false)),
        OP(36, ExportArchive, 'C', Slot(&TZorvanArchive::ExportArchive), false,
           ExportArchive("Clienti", "Clienti")),
        OP(37, TestForSave, 'E', Slot(&TZorvanArchive::TestForSave), false, TestForSave()),
        OP(38, LinkODBC, 'C', Slot(&TZorvanArchive::LinkODBC), false, LinkODBC()),
        OP(39, GetTableInfo, 'C', Slot(&TZorvanArchive::GetTableInfo), false,
           GetTableInfo("Clienti", o.info)),
        OP(40, SetTableInfo, 'C', Slot(&TZorvanArchive::SetTableInfo), false,
           SetTableInfo(o.inInfo)),
        OP(41, CreateTable, 'C', Slot(&TZorvanArchive::CreateTable), false, CreateTable(o.inInfo)),
        OP(42, CreateUserTables, 'C', Slot(&TZorvanArchive::CreateUserTables), false,
           CreateUserTables("Clienti")),
        OP(43, DeleteUserTables, 'C', Slot(&TZorvanArchive::DeleteUserTables), false,
           DeleteUserTables()),
        OP(44, RemoveUser, 'C', Slot(&TZorvanArchive::RemoveUser), false, RemoveUser(1)),
        OP(45, RemovePeerUser, '-', Slot(&TZorvanArchive::RemovePeerUser), false,
           RemovePeerUser("Clienti")),
        OP(46, CreateTables, 'C', Slot(&TZorvanArchive::CreateTables), false,
           CreateTables(o.inStrings)),
        OP(47, CreateTablesFromStrings, '-', Slot(&TZorvanArchive::CreateTablesFromStrings), false,
           CreateTablesFromStrings(nullptr, 1)),
        OP(48, StoreMail, '-', Slot(&TZorvanArchive::StoreMail), 0,
           StoreMail("Clienti", "Clienti", "Clienti", "Clienti", "Clienti", "Clienti", "Clienti",
                     zorvan::amtWriting, 1)),
        OP(49, SqlGetTableInfo, 'C', Slot(&TZorvanArchive::SqlGetTableInfo), false,
           SqlGetTableInfo(1, o.info)),
        OP(50, SqlSetTableInfo, 'C', Slot(&TZorvanArchive::SqlSetTableInfo), false,
           SqlSetTableInfo(1, o.inInfo)),
        OP(51, SqlGetSourceTableInfo, 'C', Slot(&TZorvanArchive::SqlGetSourceTableInfo), false,
           SqlGetSourceTableInfo(1, o.info)),
        OP(52, SqlSetSourceTableInfo, 'C', Slot(&TZorvanArchive::SqlSetSourceTableInfo), false,
           SqlSetSourceTableInfo(1, o.inInfo)),
        OP(53, SqlSetPrefix, 'C', Slot(&TZorvanArchive::SqlSetPrefix), false,
           SqlSetPrefix(1, "Clienti", false)),
        OP(54, SqlFindRowByIntColumn, 'C', Slot(&TZorvanArchive::SqlFindRowByIntColumn), -1,
           SqlFindRowByIntColumn(1, 1, 1, false, false)),
        OP(55, SqlFindRowByStrColumn, 'C', Slot(&TZorvanArchive::SqlFindRowByStrColumn), -1,
           SqlFindRowByStrColumn(1, 1, "Clienti", false, false)),
        OP(56, SqlFindRowByIntName, 'C', Slot(&TZorvanArchive::SqlFindRowByIntName), -1,
           SqlFindRowByIntName(1, "Clienti", 1, false, false)),
        OP(57, SqlFindRowByStrName, 'C', Slot(&TZorvanArchive::SqlFindRowByStrName), -1,
           SqlFindRowByStrName(1, "Clienti", "Clienti", false, false)),
        OP(58, SqlFindRowByColumns, 'C', Slot(&TZorvanArchive::SqlFindRowByColumns), -1,
           SqlFindRowByColumns(1, o.inInts, o.inInts, false, false)),
        OP(59, IsCorrupted, 'C', Slot(&TZorvanArchive::IsCorrupted), true, IsCorrupted()),
        OP(60, NewAutoincValue, 'C', Slot(&TZorvanArchive::NewAutoincValue), 0,
           NewAutoincValue("Clienti")),
        OP(61, FoldersContains, 'C', Slot(&TZorvanArchive::FoldersContains), false,
           FoldersContains("Clienti", "Clienti")),
        OP(62, ListTables, 'C', Slot(&TZorvanArchive::ListTables), -1,
           ListTables(o.strings, 1)),
        OP(63, SearchTablesByValues, 'C', Slot(&TZorvanArchive::SearchTablesByValues), -1,
           SearchTablesByValues("Clienti", o.inStrings, o.strings, o.ints, 0)),
        OP(64, RenameTable, 'C', Slot(&TZorvanArchive::RenameTable), -1,
           RenameTable("Clienti", "Clienti")),
        OP(65, RemoveTable, 'C', Slot(&TZorvanArchive::RemoveTable), -1,
           RemoveTable("Clienti", false)),
        OP(66, DuplicateTable, 'C', Slot(&TZorvanArchive::DuplicateTable), false,
           DuplicateTable("Clienti", "Clienti", false)),
        OP(67, MoveTable, 'C', Slot(&TZorvanArchive::MoveTable), false,
           MoveTable("Clienti", "Clienti")),
        OP(68, MoveTables, 'C', Slot(&TZorvanArchive::MoveTables), 0,
           MoveTables("Clienti", "Clienti")),
        OP(69, GetFolderId, 'C', Slot(&TZorvanArchive::GetFolderId), -1, GetFolderId("Clienti")),
        OP(70, GetTableId, 'C', Slot(&TZorvanArchive::GetTableId), 0, GetTableId("Clienti")),
        OP(71, SqlClose, 'C', Slot(&TZorvanArchive::SqlClose), -1, SqlClose(1)),
        OP(72, SqlReload, 'C', Slot(&TZorvanArchive::SqlReload), -1, SqlReload(1)),
        OP(73, SqlReloadFromMasterSources, 'C', Slot(&TZorvanArchive::SqlReloadFromMasterSources),
           -1, SqlReloadFromMasterSources(1, "Clienti", "Clienti")),
        OP(74, SqlGetFields, 'C', Slot(&TZorvanArchive::SqlGetFields), -1,
           SqlGetFields(1, o.strings, o.text)),
        OP(75, SqlGetLinkedFields, 'C',
           Slot(static_cast<int (TZorvanArchive::*)(const int, clsStrings&) const>(
               &TZorvanArchive::SqlGetLinkedFields)),
           -1, SqlGetLinkedFields(1, o.strings)),
        OP(76, SqlGetLinkedFieldsText, 'C',
           Slot(static_cast<clsString (TZorvanArchive::*)(const int) const>(
               &TZorvanArchive::SqlGetLinkedFields)),
           clsString(), SqlGetLinkedFields(1)),
        VOP(77, SqlSetLinkedFields, 'C', Slot(&TZorvanArchive::SqlSetLinkedFields),
            SqlSetLinkedFields(1, "Clienti")),
        OP(78, GetLinkedFields, 'C', Slot(&TZorvanArchive::GetLinkedFields), clsString(),
           GetLinkedFields("Clienti")),
        VOP(79, SetLinkedFields, 'C', Slot(&TZorvanArchive::SetLinkedFields),
            SetLinkedFields("Clienti", "Clienti")),
        VOP(80, SetOrderBy, 'C', Slot(&TZorvanArchive::SetOrderBy),
            SetOrderBy("Clienti", "Clienti")),
        OP(81, SqlGetLinkedFieldValue, 'C', Slot(&TZorvanArchive::SqlGetLinkedFieldValue),
           clsString("-1"), SqlGetLinkedFieldValue(1, "Clienti", "Clienti")),
        OP(82, SqlGetLinkedFieldKey, 'C', Slot(&TZorvanArchive::SqlGetLinkedFieldKey),
           clsString("-1"), SqlGetLinkedFieldKey(1, "Clienti", "Clienti")),
        OP(83, SqlGetQuery, 'C', Slot(&TZorvanArchive::SqlGetQuery), clsString(), SqlGetQuery(1)),
        OP(84, SqlGetQueryWhere, 'C', Slot(&TZorvanArchive::SqlGetQueryWhere), clsString(),
           SqlGetQueryWhere(1)),
        OP(85, SqlReloadLinkedField, 'C', Slot(&TZorvanArchive::SqlReloadLinkedField), -1,
           SqlReloadLinkedField(1, "Clienti", 1)),
        OP(86, SqlGetLinkedFieldValues, 'C', Slot(&TZorvanArchive::SqlGetLinkedFieldValues), -1,
           SqlGetLinkedFieldValues(1, "Clienti", o.strings)),
        OP(87, SqlMergeLinkedFields, 'C', Slot(&TZorvanArchive::SqlMergeLinkedFields), -1,
           SqlMergeLinkedFields(1, "Clienti")),
        OP(88, SqlExecute, 'C', Slot(&TZorvanArchive::SqlExecute), -1, SqlExecute("Clienti")),
        OP(89, SqlExecuteCount, 'C', Slot(&TZorvanArchive::SqlExecuteCount), -1,
           SqlExecuteCount("Clienti")),
        OP(90, ExecuteScript, 'S', Slot(&TZorvanArchive::ExecuteScript), -1,
           ExecuteScript(o.inStrings, o.strings)),
        OP(91, SqlQuery, 'C', Slot(&TZorvanArchive::SqlQuery), -1, SqlQuery("Clienti", "Clienti")),
        OP(92, QueryInt, 'C', Slot(&TZorvanArchive::QueryInt), 0, QueryInt("Clienti", 1)),
        OP(93, QueryDouble, 'C', Slot(&TZorvanArchive::QueryDouble), 0.0,
           QueryDouble("Clienti", 1.5)),
        OP(94, QueryStr, 'C', Slot(&TZorvanArchive::QueryStr), clsString("Clienti"),
           QueryStr("Clienti", "Clienti")),
        OP(95, SqlGetRowIdObj, 'C', Slot(&TZorvanArchive::SqlGetRowIdObj), 0u,
           SqlGetRowIdObj(1, 1)),
        OP(96, SqlFindRowByIdObj, 'C', Slot(&TZorvanArchive::SqlFindRowByIdObj), -1,
           SqlFindRowByIdObj(1, 1u)),
        OP(97, SqlSetCurrentRow, 'C', Slot(&TZorvanArchive::SqlSetCurrentRow), -2,
           SqlSetCurrentRow(1, 1)),
        OP(98, SqlGetCurrentRow, 'C', Slot(&TZorvanArchive::SqlGetCurrentRow), -2,
           SqlGetCurrentRow(1)),
        OP(99, SqlSetTextFieldByColumn, 'C', Slot(&TZorvanArchive::SqlSetTextFieldByColumn), -1,
           SqlSetTextFieldByColumn(1, 1, "Clienti", 1)),
        OP(100, SqlSetTextFieldByName, 'C', Slot(&TZorvanArchive::SqlSetTextFieldByName), -1,
           SqlSetTextFieldByName(1, "Clienti", "Clienti", 1)),
        OP(101, SqlSetIntFieldByColumn, 'C', Slot(&TZorvanArchive::SqlSetIntFieldByColumn), -1,
           SqlSetIntFieldByColumn(1, 1, 1, 1)),
        OP(102, SqlSetIntFieldByName, 'C', Slot(&TZorvanArchive::SqlSetIntFieldByName), -1,
           SqlSetIntFieldByName(1, "Clienti", 1, 1)),
        OP(103, SqlSetU64FieldByColumn, 'C', Slot(&TZorvanArchive::SqlSetU64FieldByColumn), -1,
           SqlSetU64FieldByColumn(1, 1, 7u, 1)),
        OP(104, SqlSetU64FieldByName, 'C', Slot(&TZorvanArchive::SqlSetU64FieldByName), -1,
           SqlSetU64FieldByName(1, "Clienti", 7u, 1)),
        OP(105, SqlSetDoubleFieldByColumn, 'C', Slot(&TZorvanArchive::SqlSetDoubleFieldByColumn),
           -1, SqlSetDoubleFieldByColumn(1, 1, 1.5, 1)),
        OP(106, SqlSetDoubleFieldByName, 'C', Slot(&TZorvanArchive::SqlSetDoubleFieldByName), -1,
           SqlSetDoubleFieldByName(1, "Clienti", 1.5, 1)),
        OP(107, SqlSetCurrFieldByColumn, 'C', Slot(&TZorvanArchive::SqlSetCurrFieldByColumn), -1,
           SqlSetCurrFieldByColumn(1, 1, clsCurrency(1.0), 1)),
        OP(108, SqlSetCurrFieldByName, 'C', Slot(&TZorvanArchive::SqlSetCurrFieldByName), -1,
           SqlSetCurrFieldByName(1, "Clienti", clsCurrency(1.0), 1)),
        OP(109, SqlSetDateFieldByColumn, 'C', Slot(&TZorvanArchive::SqlSetDateFieldByColumn), -1,
           SqlSetDateFieldByColumn(1, 1, clsDateTime(), 1)),
        OP(110, SqlSetDateFieldByName, 'C', Slot(&TZorvanArchive::SqlSetDateFieldByName), -1,
           SqlSetDateFieldByName(1, "Clienti", clsDateTime(), 1)),
        OP(111, SqlSetIntFieldByNameRow, 'C', Slot(&TZorvanArchive::SqlSetIntFieldByNameRow), -1,
           SqlSetIntFieldByNameRow(1, 1, "Clienti", 1, 1)),
        VOP(112, SetIntFields, 'C', Slot(&TZorvanArchive::SetIntFields),
            SetIntFields("Clienti", "Clienti", "Clienti", 1)),
        VOP(113, SetTextFields, 'C', Slot(&TZorvanArchive::SetTextFields),
            SetTextFields("Clienti", "Clienti", "Clienti", "Clienti")),
        VOP(114, SetTextFieldsByPrimaryKey, 'C', Slot(&TZorvanArchive::SetTextFieldsByPrimaryKey),
            SetTextFieldsByPrimaryKey("Clienti", "Clienti", o.inCStrings, "Clienti")),
        OP(115, SqlNewDataRow, 'C', Slot(&TZorvanArchive::SqlNewDataRow), -1,
           SqlNewDataRow(1, false)),
        OP(116, SqlDeleteRow, 'C', Slot(&TZorvanArchive::SqlDeleteRow), false, SqlDeleteRow(1, 1)),
        OP(117, SqlDeleteRows, 'C', Slot(&TZorvanArchive::SqlDeleteRows), false,
           SqlDeleteRows(1, o.inInts)),
        OP(118, SqlFilterRows, 'C', Slot(&TZorvanArchive::SqlFilterRows), 0,
           SqlFilterRows(1, "Clienti")),
        OP(119, SqlDistinctRows, 'C', Slot(&TZorvanArchive::SqlDistinctRows), 0,
           SqlDistinctRows(1, "Clienti", false, o.inInts)),
        OP(120, SqlGetDeleted, 'C', Slot(&TZorvanArchive::SqlGetDeleted), false,
           SqlGetDeleted(1, 1)),
        OP(121, SqlCopyRow, 'C', Slot(&TZorvanArchive::SqlCopyRow), -1, SqlCopyRow(1, 1, 1)),
        OP(122, ListRecords, 'C', Slot(&TZorvanArchive::ListRecords), 0,
           ListRecords("Clienti", "Clienti", 1, "Clienti", o.ints, "Clienti")),
        OP(123, SqlDuplicateRow, 'C', Slot(&TZorvanArchive::SqlDuplicateRow), -1,
           SqlDuplicateRow(1, 1, false)),
        OP(124, DuplicateRecord, 'C', Slot(&TZorvanArchive::DuplicateRecord), 0,
           DuplicateRecord("Clienti", "Clienti", 1, "Clienti", 1, false)),
        OP(125, DuplicateRecords, 'C', Slot(&TZorvanArchive::DuplicateRecords), 0,
           DuplicateRecords("Clienti", "Clienti", 1, 1, "Clienti", o.ints, "Clienti", 1, false)),
        OP(126, SqlSort, 'C', Slot(&TZorvanArchive::SqlSort), -1, SqlSort(1, "Clienti")),
        OP(127, SqlJoin, 'C', Slot(&TZorvanArchive::SqlJoin), -1,
           SqlJoin("Clienti", 1, "Clienti", "Clienti", "Clienti", "Clienti", 1)),
        OP(128, SqlAddField, 'C', Slot(&TZorvanArchive::SqlAddField), -1,
           SqlAddField(1, "Clienti", ',', "Clienti", false)),
        OP(129, AddField, 'C', Slot(&TZorvanArchive::AddField), -1,
           AddField("Clienti", "Clienti", ',', "Clienti")),
        OP(130, SqlUpdateField, 'C', Slot(&TZorvanArchive::SqlUpdateField), -1,
           SqlUpdateField(1, "Clienti", "Clienti", false, false, false, o.inInts)),
        OP(131, SqlSplitColumn, 'C', Slot(&TZorvanArchive::SqlSplitColumn), -1,
           SqlSplitColumn(1, "Clienti", ',', false, o.inInts)),
        OP(132, SqlMergeColumn, 'C', Slot(&TZorvanArchive::SqlMergeColumn), -1,
           SqlMergeColumn(1, "Clienti", ',', false, o.inInts)),
        OP(133, UpdateField, 'C', Slot(&TZorvanArchive::UpdateField), -1,
           UpdateField("Clienti", "Clienti", "Clienti", false, false, false, o.inInts)),
        OP(134, SplitColumn, 'C', Slot(&TZorvanArchive::SplitColumn), -1,
           SplitColumn("Clienti", "Clienti", ',', false, o.inInts)),
        OP(135, MergeColumn, 'C', Slot(&TZorvanArchive::MergeColumn), -1,
           MergeColumn("Clienti", "Clienti", ',', false, o.inInts)),
        OP(136, RemoveField, 'C', Slot(&TZorvanArchive::RemoveField), -1,
           RemoveField("Clienti", "Clienti")),
        OP(137, RenameField, 'C', Slot(&TZorvanArchive::RenameField), -1,
           RenameField("Clienti", "Clienti", "Clienti")),
        OP(138, SetAutoInc, 'C', Slot(&TZorvanArchive::SetAutoInc), false,
           SetAutoInc("Clienti", 1, 1)),
        OP(139, SetAutoIncIndex, 'C', Slot(&TZorvanArchive::SetAutoIncIndex), false,
           SetAutoIncIndex("Clienti", 1)),
        OP(140, SetAutoIncValue, 'C', Slot(&TZorvanArchive::SetAutoIncValue), false,
           SetAutoIncValue("Clienti", 1)),
        OP(141, MoveRow, 'C', Slot(&TZorvanArchive::MoveRow), false,
           MoveRow("Clienti", 1, 1, "Clienti")),
        OP(142, SqlMoveRow, 'C', Slot(&TZorvanArchive::SqlMoveRow), false,
           SqlMoveRow(1, 1, 1, "Clienti")),
        OP(143, SqlGetTextFieldByColumnRow, 'C', Slot(&TZorvanArchive::SqlGetTextFieldByColumnRow),
           clsString(), SqlGetTextFieldByColumnRow(1, 1, 1, 1)),
        OP(144, SqlGetTextFieldByColumn, 'C', Slot(&TZorvanArchive::SqlGetTextFieldByColumn),
           clsString(), SqlGetTextFieldByColumn(1, 1, 1)),
        OP(145, SqlGetTextFieldByNameRow, 'C', Slot(&TZorvanArchive::SqlGetTextFieldByNameRow),
           clsString(), SqlGetTextFieldByNameRow(1, 1, "Clienti", 1)),
        OP(146, SqlGetTextFieldByName, 'C', Slot(&TZorvanArchive::SqlGetTextFieldByName),
           clsString(), SqlGetTextFieldByName(1, "Clienti", 1)),
        OP(147, SqlGetIntFieldByColumn, 'C', Slot(&TZorvanArchive::SqlGetIntFieldByColumn), -1,
           SqlGetIntFieldByColumn(1, 1, 1)),
        OP(148, SqlGetIntFieldByName, 'C', Slot(&TZorvanArchive::SqlGetIntFieldByName), -1,
           SqlGetIntFieldByName(1, "Clienti", 1)),
        OP(149, SqlGetIntFieldByNameRow, 'C', Slot(&TZorvanArchive::SqlGetIntFieldByNameRow), -1,
           SqlGetIntFieldByNameRow(1, 1, "Clienti", 1)),
        OP(150, SqlGetU64FieldByColumn, 'C', Slot(&TZorvanArchive::SqlGetU64FieldByColumn),
           ~std::uint64_t{0}, SqlGetU64FieldByColumn(1, 1, 1)),
        OP(151, SqlGetU64FieldByName, 'C', Slot(&TZorvanArchive::SqlGetU64FieldByName),
           ~std::uint64_t{0}, SqlGetU64FieldByName(1, "Clienti", 1)),
        OP(152, SqlGetDoubleFieldByColumn, 'C', Slot(&TZorvanArchive::SqlGetDoubleFieldByColumn),
           -1.0, SqlGetDoubleFieldByColumn(1, 1, 1)),
        OP(153, SqlGetDoubleFieldByName, 'C', Slot(&TZorvanArchive::SqlGetDoubleFieldByName), -1.0,
           SqlGetDoubleFieldByName(1, "Clienti", 1)),
        OP(154, SqlGetCurrFieldByColumn, 'C', Slot(&TZorvanArchive::SqlGetCurrFieldByColumn),
           clsCurrency(-1.0, 2), SqlGetCurrFieldByColumn(1, 1, 1)),
        OP(155, SqlGetCurrFieldByName, 'C', Slot(&TZorvanArchive::SqlGetCurrFieldByName),
           clsCurrency(-1.0, 2), SqlGetCurrFieldByName(1, "Clienti", 1)),
        OP(156, SqlGetDateFieldByColumn, 'C', Slot(&TZorvanArchive::SqlGetDateFieldByColumn),
           clsDateTime(-1), SqlGetDateFieldByColumn(1, 1, 1)),
        OP(157, SqlGetDateFieldByName, 'C', Slot(&TZorvanArchive::SqlGetDateFieldByName),
           clsDateTime(-1), SqlGetDateFieldByName(1, "Clienti", 1)),
        OP(158, SqlGetMaxColumnWidth, 'C', Slot(&TZorvanArchive::SqlGetMaxColumnWidth), -1,
           SqlGetMaxColumnWidth(1, 1)),
        OP(159, SqlGetFieldTypeByColumn, 'C', Slot(&TZorvanArchive::SqlGetFieldTypeByColumn),
           static_cast<char>(255), SqlGetFieldTypeByColumn(1, 1)),
        OP(160, SqlGetFieldName, 'C', Slot(&TZorvanArchive::SqlGetFieldName), clsString("-1"),
           SqlGetFieldName(1, 1)),
        OP(161, SqlGetFieldColumn, 'C', Slot(&TZorvanArchive::SqlGetFieldColumn), -1,
           SqlGetFieldColumn(1, "Clienti")),
        OP(162, SqlGetRowCount, 'C', Slot(&TZorvanArchive::SqlGetRowCount), -1, SqlGetRowCount(1)),
        OP(163, SqlGetColCount, 'C', Slot(&TZorvanArchive::SqlGetColCount), -1, SqlGetColCount(1)),
        OP(164, SqlGetColWidth, 'C', Slot(&TZorvanArchive::SqlGetColWidth), -1,
           SqlGetColWidth(1, 1)),
        OP(165, SqlSetColWidth, 'C', Slot(&TZorvanArchive::SqlSetColWidth), -1,
           SqlSetColWidth(1, 1, 1)),
        OP(166, SqlGetRowHeight, 'C', Slot(&TZorvanArchive::SqlGetRowHeight), -1,
           SqlGetRowHeight(1, 1)),
        OP(167, AddFolder, 'C', Slot(&TZorvanArchive::AddFolder), -1, AddFolder("Clienti", 1, 1)),
        VOP(168, SqlSetRowHeight, 'C', Slot(&TZorvanArchive::SqlSetRowHeight),
            SqlSetRowHeight(1, 1, 1)),
        VOP(169, SetSmartExpression, 'S', Slot(&TZorvanArchive::SetSmartExpression),
            SetSmartExpression(false)),
        OP(170, Compute, 'S', Slot(&TZorvanArchive::Compute), clsString(), Compute("Clienti")),
        OP(171, Solve, 'S', Slot(&TZorvanArchive::Solve), -1, Solve("Clienti", o.text, false)),
        OP(172, ComputeSheets, 'S', Slot(&TZorvanArchive::ComputeSheets), false, ComputeSheets()),
        OP(173, FillSheet, 'S', Slot(&TZorvanArchive::FillSheet), -1, FillSheet(1, 1, 1)),
        VOP(174, DefaultSheetColRowDim, 'S', Slot(&TZorvanArchive::DefaultSheetColRowDim),
            DefaultSheetColRowDim(1, false, 1)),
        OP(175, InsertSheetElements, 'S', Slot(&TZorvanArchive::InsertSheetElements), false,
           InsertSheetElements(1, 1, 1, 1, 1, 1, 1)),
        OP(176, RemoveSheetElements, 'S', Slot(&TZorvanArchive::RemoveSheetElements), false,
           RemoveSheetElements(1, 1, 1, 1, 1)),
        OP(177, MergeSheetFromCSV, 'S', Slot(&TZorvanArchive::MergeSheetFromCSV), false,
           MergeSheetFromCSV(1, 1, 1, o.inCStrings, ',', ',')),
        OP(178, UpdateSheetFormula, 'S', Slot(&TZorvanArchive::UpdateSheetFormula),
           clsString("Clienti"), UpdateSheetFormula("Clienti", "Clienti", 1, 1, 1, 1)),
        VOP(179, SetSheetColRowDims, 'S', Slot(&TZorvanArchive::SetSheetColRowDims),
            SetSheetColRowDims(1, o.inInts, false)),
        OP(180, GetSheetColRowDims, 'S', Slot(&TZorvanArchive::GetSheetColRowDims), 0,
           GetSheetColRowDims(1, o.ints, false, 1)),
        OP(181, HideShowSheetElements, 'S', Slot(&TZorvanArchive::HideShowSheetElements), false,
           HideShowSheetElements(1, 1, 1, 1, 1)),
        OP(182, SheetImportXML, 'S', Slot(&TZorvanArchive::SheetImportXML), false,
           SheetImportXML("Clienti")),
        OP(183, GetSheetFontStyles, 'S', Slot(&TZorvanArchive::GetSheetFontStyles), 0,
           GetSheetFontStyles(1)),
        OP(184, SqlGetSheetFontStyles, 'S', Slot(&TZorvanArchive::SqlGetSheetFontStyles), 0,
           SqlGetSheetFontStyles(1)),
        OP(185, GetError, 'S', Slot(&TZorvanArchive::GetError), -1, GetError(o.text)),
        OP(186, GetOption, 'C', Slot(&TZorvanArchive::GetOption), clsString("0"),
           GetOption("Clienti")),
        VOP(187, SetOption, 'C', Slot(&TZorvanArchive::SetOption),
            SetOption("Clienti", "Clienti", false)),
        OP(188, SqlIsArray, 'C', Slot(&TZorvanArchive::SqlIsArray), false, SqlIsArray(1, 1)),
        VOP(189, SqlClearMasterSources, 'C', Slot(&TZorvanArchive::SqlClearMasterSources),
            SqlClearMasterSources(1)),
        OP(190, SqlAddMasterSource, 'C', Slot(&TZorvanArchive::SqlAddMasterSource), -1,
           SqlAddMasterSource(1, zorvan::clsMaster())),
        OP(191, SqlSetFieldArrayIndex, 'C', Slot(&TZorvanArchive::SqlSetFieldArrayIndex), -1,
           SqlSetFieldArrayIndex(1, 1, 1)),
        OP(192, SqlGetFieldArrayIndex, 'C', Slot(&TZorvanArchive::SqlGetFieldArrayIndex), -1,
           SqlGetFieldArrayIndex(1, 1)),
        OP(193, SqlGetFieldArrayCount, 'C', Slot(&TZorvanArchive::SqlGetFieldArrayCount), -1,
           SqlGetFieldArrayCount(1, 1, 1)),
        OP(194, SqlMergeFromTxt, 'C', Slot(&TZorvanArchive::SqlMergeFromTxt), false,
           SqlMergeFromTxt(1, "Clienti", false, false, false, false)),
        OP(195, SqlMergeFromList, 'C', Slot(&TZorvanArchive::SqlMergeFromList), false,
           SqlMergeFromList(1, o.inCStrings, false, false, false, false)),
        OP(196, SqlSaveToTxt, 'C', Slot(&TZorvanArchive::SqlSaveToTxt), false,
           SqlSaveToTxt(1, "Clienti", false, 1, false, o.inInts, false)),
        OP(197, SqlSaveToList, 'C', Slot(&TZorvanArchive::SqlSaveToList), false,
           SqlSaveToList(1, o.strings, false, 1, false, o.inInts, false)),
        OP(198, SqlGetFieldValues, 'C', Slot(&TZorvanArchive::SqlGetFieldValues), -1,
           SqlGetFieldValues(1, "Clienti", o.strings)),
        OP(199, SqlGetRecords, 'C', Slot(&TZorvanArchive::SqlGetRecords), -1,
           SqlGetRecords(1, "Clienti", o.records)),
        OP(200, SqlGetMasterDestFields, 'C', Slot(&TZorvanArchive::SqlGetMasterDestFields), 0,
           SqlGetMasterDestFields(1, o.ints)),
        OP(201, SqlSetAllFieldValues, 'C', Slot(&TZorvanArchive::SqlSetAllFieldValues), -1,
           SqlSetAllFieldValues(1, o.inCStrings)),
        VOP(202, SqlGetAllFieldValues, 'C', Slot(&TZorvanArchive::SqlGetAllFieldValues),
            SqlGetAllFieldValues(1, o.cstrings)),
        OP(203, SqlBof, 'C', Slot(&TZorvanArchive::SqlBof), true, SqlBof(1)),
        OP(204, SqlEof, 'C', Slot(&TZorvanArchive::SqlEof), true, SqlEof(1)),
        OP(205, SqlLast, 'C', Slot(&TZorvanArchive::SqlLast), -1, SqlLast(1)),
        OP(206, SqlFirst, 'C', Slot(&TZorvanArchive::SqlFirst), -1, SqlFirst(1)),
        OP(207, SqlNext, 'C', Slot(&TZorvanArchive::SqlNext), -1, SqlNext(1)),
        OP(208, SqlPrevious, 'C', Slot(&TZorvanArchive::SqlPrevious), -1, SqlPrevious(1)),
        OP(209, TrimAll, 'C', Slot(&TZorvanArchive::TrimAll), false, TrimAll()),
        OP(210, ExchangeFields, 'C', Slot(&TZorvanArchive::ExchangeFields), false,
           ExchangeFields("Clienti", 1, 1)),
        OP(211, SqlExchangeFields, 'C', Slot(&TZorvanArchive::SqlExchangeFields), false,
           SqlExchangeFields(1, 1, 1)),
        OP(212, SqlMoveField, 'C', Slot(&TZorvanArchive::SqlMoveField), false,
           SqlMoveField(1, 1, 1)),
        OP(213, ListVariables, 'C', Slot(&TZorvanArchive::ListVariables), 1,
           ListVariables(o.strings)),
        VOP(214, CleanDeletedObjectsList, 'E', Slot(&TZorvanArchive::CleanDeletedObjectsList),
            CleanDeletedObjectsList()),
        OP(215, GetBlob, 'C', Slot(&TZorvanArchive::GetBlob), clsString(), GetBlob(1)),
        OP(216, GetBlobFileName, 'C', Slot(&TZorvanArchive::GetBlobFileName), clsString(),
           GetBlobFileName(1)),
        OP(217, SetBlob, 'C', Slot(&TZorvanArchive::SetBlob), 0,
           SetBlob(1, "Clienti", "Clienti", 1)),
        OP(218, DeleteBlob, 'C', Slot(&TZorvanArchive::DeleteBlob), false, DeleteBlob(1)),
        OP(219, GetStatistic, 'C', Slot(&TZorvanArchive::GetStatistic), 0, GetStatistic(1)),
    };
    // The reference stays valid for the whole run because the vector is static.
    return rows;
}

#undef OP
#undef VOP

// A client of the component that records the kinds it is told about.
class Listener : public TComponent {
public:
    // The hub is given this component as its owner, and the name is set so that the client is not
    // anonymous while it is linked.
    Listener() : TComponent(nullptr), hub(this) { SetName("Griglia"); }
    // Called in the body of the destructor, when hub and kinds still exist: members are destroyed
    // only after the body has ended.
    ~Listener() override { Destroying(); }

    // Offers the message to ReceiveNotification first. If that takes it, the kind has been
    // recorded by the lambda and the work is done; anything else goes on to TComponent, so
    // ordinary messages keep their usual handling. When the source says it is being destroyed, it
    // is taken out of the hub, which would otherwise keep a pointer to a component that is gone.
    void Dispatch(void* message) override {
        if (ReceiveNotification(this, &hub, message, [this](const clsNotifyMessage* m) {
                kinds.push_back(m->Kind);
                if (m->Kind == nmSourceDestroyed) hub.RemoveSource(m->Sender);
                return true;
            }))
            return;
        TComponent::Dispatch(message);
    }
    // Ties the two ends together: the archive gets this listener as a client for all kinds, and
    // the hub gets the archive as a source. Tests link after Connect, so the notification of that
    // first connection is not among the recorded kinds.
    void Link(TZorvanArchive& archive) {
        archive.GetNotify()->AddClient(this, kAllKinds);
        hub.SetSource("FZorvanArchive", &archive);
    }

    clsComponentNotify hub;
    // Kinds in the order of arrival, duplicates included. Tests clear it between steps so that
    // each comparison covers one operation only.
    std::vector<int> kinds;
};

// Names and row counts of the loaded tables, and the modified flag.
std::string EngineState(const TZorvanArchive& component) {
    // Reads the engine under the component. The text is used as a whole, before and after a call:
    // a table added, removed or renamed, a row more or less, or a changed modified flag makes it
    // differ. Changed field values show only through that flag.
    const clsArchivio& engine = *component.GetEngine();
    std::string state = engine.GetModified() ? "modified;" : "clean;";
    const zorvan::NamedRowSets* tables = engine.GetOwner()->GetNamedRowSets();
    // A position without a row set is skipped. With the fixture's archive the text contains
    // "Clienti:2;".
    for (int i = 0; i < tables->Count(); ++i)
        if (const clsRowSet* table = tables->GetValue(i))
            state += table->GetName().ToStd() + ":" + std::to_string(table->GetRowCount()) + ";";
    return state;
}

// Names come in the order readdir gives them, which is not defined, so a caller that expects more
// than one name has to sort first. A folder that cannot be opened gives an empty list, the same
// answer as an empty folder.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// The base of the tests here: a component with a log that records, in a temporary folder of its
// own. It starts disconnected; a test that needs data calls Connect itself, so the guards can also
// be tested without an archive.
class ArchiveInterface : public ::testing::Test {
protected:
    // The log is attached before the first operation, so nothing that is logged can be missed. The
    // folder "manca" is never created, which makes outs.missing a path where no file can be
    // written.
    ArchiveInterface() {
        archive.SetName("Archivio");
        archive.SetTcpLog(&log);
        outs.missing = Path("manca/nuovo.qvx");
    }

    clsString Path(const char* name) const { return clsString(dir.File(name).c_str()); }

    // Writes an archive with the table Clienti (Nome, Eta) and connects to it.
    void Connect(const char* name = "a.qvx") {
        // The file is written by an engine of its own, not by the component under test, so the
        // component has to load it from disk as it would any other archive.
        clsArchivio engine;
        clsRowSet* table = AddTable(engine, "Clienti", "Nome,Eta", "TL");
        // A fatal assertion leaves only this helper, not the test that called it; the test goes on
        // and fails at its own next check.
        ASSERT_NE(table, nullptr);
        // Two rows, Rossi at row 0 and Bianchi at row 1. Several tests count on this number, such
        // as the one that adds a third row and expects 3.
        AddValues(*table, {"Rossi", "40"});
        AddValues(*table, {"Bianchi", "35"});
        // Saved with the default key from the settings, because the component opens the file
        // without being given a key.
        ASSERT_TRUE(
            engine.SaveAs(Path(name), 0, quilbase::GetArchiveSettings().defaultKey, {}, ""));
        // Blobs are kept inside the temporary folder, so that a test leaves nothing elsewhere. Set
        // before the connection, together with the path.
        archive.BlobFolder = clsString(dir.Path().c_str());
        archive.SetArchive(Path(name));
        archive.SetConnected(true);
        ASSERT_TRUE(archive.GetConnected());
        // Drops whatever the connection logged, so that a test sees only the lines of its own
        // calls.
        log.lines.clear();
    }

    // Gives the handle of the opened query, negative when it is refused; the callers assert that
    // it is at least 0 before they use it.
    int Query(const char* sql) { return archive.SqlQuery(sql, ""); }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // component goes before the log it points to, and the folder goes after both.
    TempDir dir;
    RecordingLog log;
    TZorvanArchive archive{nullptr};
    Outs outs;
};

// --- The table of operations -----------------------------------------------------

TEST_F(ArchiveInterface, EveryOperationKeepsItsPositionAndAnswersItsGuardValue) {
    // Three passes over the same rows: first their order against the enum and the virtual table,
    // then each call while disconnected, then the S rows while connected without a session.
    const std::vector<Row>& rows = Operations();
    // Positions 12 to 219 make 219 - 12 + 1 = 208 rows. Without this count a row missing at the
    // end would not be noticed by the loop below.
    ASSERT_EQ(rows.size(), 208u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].position, static_cast<int>(i) + 12) << rows[i].name;
        EXPECT_EQ(rows[i].enumPosition, rows[i].position) << rows[i].name;
        // Compared relative to Reload, whose own slot depends on the base classes. FindRowSet must
        // be 1 after it, and the last row 207 after it; a virtual function inserted or moved in
        // between shifts what follows and fails here.
        EXPECT_EQ(rows[i].slot - rows[0].slot, static_cast<long>(i)) << rows[i].name;
    }
    // The remote number is the position less 9 up to 46 (46 gives 37). The next two positions have
    // no remote number and answer -1, and they leave no gap in the numbering: 49 gives 38, so from
    // there the difference is 11, and 219 gives 208.
    EXPECT_EQ(ZorvanRemoteCommand(12), 3);
    EXPECT_EQ(ZorvanRemoteCommand(46), 37);
    EXPECT_EQ(ZorvanRemoteCommand(47), -1);
    EXPECT_EQ(ZorvanRemoteCommand(48), -1);
    EXPECT_EQ(ZorvanRemoteCommand(49), 38);
    EXPECT_EQ(ZorvanRemoteCommand(219), 208);

    // Disconnected: each answers its fixed value, writes no out-parameter and
    // logs nothing (Login, an E operation, opens its session and says so).
    const std::string before = outs.Fingerprint();
    // One Outs serves all the rows, so a write made by one of them would also show at the rows
    // after it; the first failing row is the one to look at.
    for (const Row& row : rows) {
        // The call has to come before the fingerprint is taken again, which is why the two checks
        // are separate statements.
        EXPECT_EQ(row.call(archive, outs), row.answer) << row.position << " " << row.name;
        EXPECT_EQ(outs.Fingerprint(), before) << row.position << " " << row.name;
        if (row.position == static_cast<int>(ZorvanOp::Login))
            EXPECT_EQ(log.lines, std::vector<std::string>{"login Clienti"});
        else
            EXPECT_TRUE(log.lines.empty()) << row.position << " " << row.name;
        // Cleared in each turn, so the line written by Login is not counted against the next row.
        log.lines.clear();
        // Reload, New and Login run here as well, and none of them may leave the component
        // connected with these arguments.
        EXPECT_FALSE(archive.GetConnected()) << row.position << " " << row.name;
    }

    // Connected without a current session: the S operations answer the same
    // and leave the engine as it was.
    Connect();
    // An id with no session behind it. The assertion that follows makes sure the state is really
    // the one meant, connected but with no current user; otherwise the S rows would do their work
    // instead of refusing it.
    archive.SetUserId(99);
    ASSERT_EQ(archive.GetEngine()->GetCurrentUser(), nullptr);
    const std::string engineBefore = EngineState(archive);
    int sessionRows = 0;
    for (const Row& row : rows) {
        // The other rows are left out because their guard would pass now: RemoveTable, for
        // example, would act on the real table Clienti and spoil the comparison of the engine's
        // state.
        if (row.guard != 'S') continue;
        ++sessionRows;
        EXPECT_EQ(row.call(archive, outs), row.answer) << row.position << " " << row.name;
        EXPECT_EQ(outs.Fingerprint(), before) << row.position << " " << row.name;
        EXPECT_TRUE(log.lines.empty()) << row.position << " " << row.name;
        // The answer alone is not enough: an operation could answer its guard value and still have
        // changed a table first.
        EXPECT_EQ(EngineState(archive), engineBefore) << row.position << " " << row.name;
    }
    // Guards against a row whose letter was changed by mistake: it would drop out of this loop
    // without failing anything. The 26 are positions 21, 25 to 31, 90 and 169 to 185.
    EXPECT_EQ(sessionRows, 26);
}

// --- Connected operations -----------------------------------------------------------

TEST_F(ArchiveInterface, EachLoggingOperationSendsExactlyItsLine) {
    Connect();
    // This handle stays open and is used by several of the cases below. Its own query has been
    // logged, so the log is cleared again before they start.
    const int h = Query("select * from Clienti");
    ASSERT_GE(h, 0);
    log.lines.clear();
    const clsString a = Path("a.qvx");
    const clsString copy = Path("copia.qvx");
    const clsString csv = Path("dati.txt");
    const clsCInts none;
    // Two statements, while only one line is expected in the log: "script: print 1", the first
    // statement of the script.
    clsStrings script;
    script.Add("print 1");
    script.Add("print 2");
    clsStrings output, variables;
    clsString result;
    // A call together with the complete list of lines it may send. The calls hold their own checks
    // of the answer, so a refused operation is not taken for one that logs correctly.
    struct Case {
        std::function<void()> call;
        std::vector<std::string> lines;
    };
    // The cases run in this order on one archive, and changes made by one are there for the next,
    // so moving a case can change what a later one finds. Save is the one with two lines: its own
    // and then that of the save under the current path. An operation that is refused, such as the
    // join with a table that does not exist, still sends its line.
    const std::vector<Case> cases = {
        {[&] { EXPECT_EQ(archive.SqlExecute("select * from Clienti"), 1); },
         {"select * from Clienti"}},
        {[&] { EXPECT_GE(archive.SqlExecuteCount("select Nome from Clienti"), 0); },
         {"select Nome from Clienti"}},
        {[&] { archive.SqlClose(archive.SqlQuery("select Eta from Clienti", "")); },
         {"select Eta from Clienti"}},
        {[&] { archive.QueryInt("select Eta from Clienti", 0); }, {"select Eta from Clienti"}},
        {[&] { archive.QueryDouble("select Eta from Clienti", 0); }, {"select Eta from Clienti"}},
        {[&] { archive.QueryStr("select Nome from Clienti", ""); }, {"select Nome from Clienti"}},
        {[&] { archive.Solve("1+2", result, false); }, {"1+2"}},
        {[&] { archive.ExecuteScript(script, output); }, {"script: print 1"}},
        {[&] { EXPECT_GE(archive.AddFolder("Nuova", -1, 0), 0); }, {"add folder Nuova"}},
        {[&] { EXPECT_EQ(archive.CopyToQvx(copy, false), 1); }, {"copy to " + copy.ToStd()}},
        {[&] { EXPECT_TRUE(archive.Save(false)); }, {"save", "save as " + a.ToStd()}},
        {[&] { EXPECT_TRUE(archive.SaveAs(a, {})); }, {"save as " + a.ToStd()}},
        {[&] { EXPECT_TRUE(archive.ExportArchive(copy, "")); }, {"export"}},
        {[&] { archive.SetOption("a", "b", true); }, {"set option a=b"}},
        // No such file: the merge is refused, after its line.
        {[&] { EXPECT_FALSE(archive.SqlMergeFromTxt(h, csv, false, false, false, false)); },
         {"merge from " + csv.ToStd()}},
        {[&] { archive.SqlClose(archive.SqlJoin("J", 0, "Nome", "Nome", "Nome", "Clienti", -1)); },
         {"SqlJoin J Nome Clienti.Nome"}},
        {[&] { archive.SqlJoin("K", 0, "f", "own", "other", "Altra", -1); },
         {"SqlJoin K own Altra.other"}},
        {[&] { EXPECT_GE(archive.SqlUpdateField(h, "Nome", "'x'", true, false, false, none), 0); },
         {"update field Nome='x'"}},
        {[&] {
             // The two update operations share one form of line, field name and expression; the
             // table's name does not appear in it.
             EXPECT_GE(archive.UpdateField("Clienti", "Eta", "Eta+1", true, false, false, none), 0);
         },
         {"update field Eta=Eta+1"}},
        {[&] {
             // The separator is logged as a signed number: char 200 does not fit in a signed char
             // and becomes 200 - 256 = -56. A printable one is logged by its code too, so ';'
             // gives 59 and not the character.
             EXPECT_GE(archive.SqlSplitColumn(h, "Nome", static_cast<char>(200), true, none), 0);
         },
         {"split column Nome by -56"}},
        {[&] { EXPECT_GE(archive.SplitColumn("Clienti", "Nome", ';', true, none), 0); },
         {"split column Nome by 59"}},
        {[&] { EXPECT_GE(archive.SqlMergeColumn(h, "Nome", ',', true, none), 0); },
         {"merge column Nome by 44"}},
        {[&] {
             // The same rule at its end: 255 - 256 = -1.
             EXPECT_GE(archive.MergeColumn("Clienti", "Nome", static_cast<char>(255), true, none),
                       0);
         },
         {"merge column Nome by -1"}},
        {[&] { archive.ListVariables(variables); }, {"list variables"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        log.lines.clear();
        cases[i].call();
        // The whole list is compared, so a line too many fails just as a missing one does.
        EXPECT_EQ(log.lines, cases[i].lines) << "case " << i;
    }
}

// Connect alone is enough for Compute, which belongs to the S operations: no Login is needed here.
// An expression cut short and a function that does not exist both give an empty text, so a caller
// cannot tell one from the other, nor either of them from the answer while disconnected.
TEST_F(ArchiveInterface, ComputeAnswersTheResultOrNothingForABadExpression) {
    Connect();
    EXPECT_EQ(archive.Compute("1+2").ToStd(), "3");
    EXPECT_EQ(archive.Compute("(1+").ToStd(), "");
    EXPECT_EQ(archive.Compute("NOFUNCTION(1)").ToStd(), "");
}

// A text written by column answers what the engine answered: 0 for a write
// made, -1 for a handle or a row that names nothing.
TEST_F(ArchiveInterface, ATextWrittenByColumnAnswersTheEnginesAnswer) {
    Connect();
    const int h = Query("select * from Clienti");
    ASSERT_GE(h, 0);
    // Writing by column goes to the current row, so there has to be one before the first write.
    ASSERT_GE(archive.SqlFirst(h), 0);
    EXPECT_EQ(archive.SqlSetTextFieldByColumn(h, 0, "Verdi", kPlainField), 0);
    EXPECT_EQ(archive.SqlGetTextFieldByColumn(h, 0, kPlainField).ToStd(), "Verdi");
    // The handle is moved far from the open one; a value such as h + 1 would be nearer to one a
    // later query might use.
    EXPECT_EQ(archive.SqlSetTextFieldByColumn(h + 100, 0, "Neri", kPlainField), -1)
        << "no such handle";
    // Row -1 means no current row. The handle itself is still good, so this is a separate reason
    // for the same answer -1.
    archive.SqlSetCurrentRow(h, -1);
    EXPECT_EQ(archive.SqlSetTextFieldByColumn(h, 0, "Neri", kPlainField), -1) << "no current row";
}

// Every write of field values through a handle answers the engine's answer,
// so no caller counts a write that was not made.
TEST_F(ArchiveInterface, EveryWriteThroughAHandleAnswersWhetherItWasMade) {
    Connect();
    const int h = Query("select * from Clienti");
    ASSERT_GE(h, 0);
    // The checks are in a shared helper, which gets the component and an open handle on the
    // two-row table.
    testsupport::ExpectEveryHandleWriteAnswers(archive, h);
}

// The answer of ListVariables is the size of the caller's list after the call, not the number of
// variables added, and pairs already in the list are kept at the front.
TEST_F(ArchiveInterface, ListVariablesAppendsToTheCallersList) {
    Connect();
    ASSERT_EQ(archive.AddVariable2("Totale", "12"), 1);
    clsStrings list;
    list.Put("prima", "x");
    // With v variables the list holds 1 + v pairs after this call and 1 + 2v after the second,
    // which is 2 * count - 1. If Totale were the only one, that would be 2 and then 3.
    const int count = archive.ListVariables(list);
    EXPECT_EQ(count, list.Count());
    EXPECT_EQ(list.KeyAt(0).ToStd(), "prima");
    EXPECT_EQ(list.ValueAt(0).ToStd(), "x");
    EXPECT_EQ(list.ValueOf("Totale").ToStd(), "12");
    // A second call adds every pair again: duplicates stay.
    EXPECT_EQ(archive.ListVariables(list), 2 * count - 1);
    // Not connected: the count of the list, untouched.
    archive.SetConnected(false);
    // This is why the table of operations expects 1 for ListVariables: the list passed there holds
    // one marker pair.
    EXPECT_EQ(archive.ListVariables(list), 2 * count - 1);
}

// Clients are told after the engine has been asked, without regard to its answer, so a client may
// be told of a change that was refused and has to read the structure again rather than rely on the
// message. Only the connection decides whether anything is sent.
TEST_F(ArchiveInterface, StructureChangesAndMovedRowsReachTheClientsWhateverTheEngineAnswered) {
    Connect();
    Listener listener;
    listener.Link(archive);
    EXPECT_EQ(archive.AddField("Manca", "Campo", 'T', ""), -1); // refused: no such table
    EXPECT_EQ(listener.kinds, std::vector<int>{nmStructureChanged});
    listener.kinds.clear();
    // A missing field answers 0, where a missing table answered -1 above; both send the same
    // notification.
    EXPECT_EQ(archive.RemoveField("Clienti", "Manca"), 0); // refused: no such field
    EXPECT_EQ(archive.RenameField("Clienti", "Eta", "Anni"), 1);
    // One notification each, for the refused removal and for the rename that was made.
    EXPECT_EQ(listener.kinds, (std::vector<int>{nmStructureChanged, nmStructureChanged}));
    listener.kinds.clear();
    // Moving a row leaves the fields as they are, so the kind is the one for data and not the one
    // for structure.
    EXPECT_TRUE(archive.MoveRow("Clienti", 0, 1, ""));
    EXPECT_EQ(listener.kinds, std::vector<int>{nmDataChanged});
    listener.kinds.clear();
    // Disconnected nothing is sent (kind 1 for the disconnection itself).
    archive.SetConnected(false);
    // The disconnection has sent its own notification, which must not be counted as one from the
    // AddField that follows.
    listener.kinds.clear();
    EXPECT_EQ(archive.AddField("Clienti", "Campo", 'T', ""), -1);
    EXPECT_TRUE(listener.kinds.empty());
}

TEST_F(ArchiveInterface, SetBlobWithIdZeroStoresANewBlobThatGetBlobReads) {
    Connect();
    // The length is given because the content has a zero byte in it: 4 + 1 + 6 = 11. Made from the
    // plain literal, the text would end after "dati" and the test would not show that binary
    // content survives.
    const int id =
        archive.SetBlob(0, clsString(std::string_view("dati\0binari", 11)), "note.bin", 0);
    ASSERT_GT(id, 0);
    EXPECT_EQ(archive.GetBlob(id), clsString(std::string_view("dati\0binari", 11)));
    EXPECT_EQ(archive.GetBlobFileName(id).ToStd(), "note.bin");
    // The last argument is 3 here instead of 0, and what is read back is still the text as it was
    // given.
    const int other = archive.SetBlob(0, "cifrato", "b.txt", 3);
    EXPECT_NE(other, id);
    EXPECT_EQ(archive.GetBlob(other).ToStd(), "cifrato");
    EXPECT_EQ(archive.GetBlob(other + 1000).ToStd(), ""); // no such row
    // A deleted blob reads as an empty text, just as an id that never existed, so an empty answer
    // does not say which of the two it is.
    EXPECT_TRUE(archive.DeleteBlob(id));
    EXPECT_EQ(archive.GetBlob(id).ToStd(), "");
}

TEST_F(ArchiveInterface, MergeArchiveRefusesAVirtualMergeEvenWhenDisconnected) {
    // The refusal comes before the check of the connection: disconnected and with false, the same
    // operation answers 0 and throws nothing. Assigning to std::ignore shows that the answer is
    // left unused on purpose.
    EXPECT_THROW(std::ignore = archive.MergeArchive(Path("x.qvx"), "", true), std::exception);
    // Called a second time because EXPECT_THROW does not hand over the exception, and its text is
    // what is checked here.
    try {
        EXPECT_EQ(archive.MergeArchive(Path("x.qvx"), "", true), 1);
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "TZorvanArchive::MergeArchive called with bVirtual=true!");
    }
}

TEST_F(ArchiveInterface, CreateTablesFromStringsTakesTheFirstCountLines) {
    Connect();
    // A table takes seven lines: name, field names, one type letter per field, and four that are
    // empty here. "Nuova" so gets Codice with type L and Nome with type T. The eighth line would
    // begin another table, but it lies beyond the count of 7 and must not be read.
    const char* lines[] = {"Nuova", "Codice,Nome", "LT", "", "", "", "", "Ignorata"};
    EXPECT_TRUE(archive.CreateTablesFromStrings(lines, 7));
    EXPECT_NE(archive.FindRowSet("Nuova"), nullptr);
    EXPECT_EQ(archive.FindRowSet("Ignorata"), nullptr);
}

// --- Saving -------------------------------------------------------------------------

// Saving with the mail program's stand-in next to the test program and the
// command files SendMail writes kept in their own folder.
class Saving : public ArchiveInterface {
protected:
    // TMPDIR is pointed at the mail folder before the test's body runs, so that the command files
    // land there and not among the archives, whose folder the tests list. Both initialisers depend
    // on dir, which the base class has already built.
    Saving() : mailFolder(dir.File("posta")), tmpdir("TMPDIR", mailFolder.c_str()) {
        // Made in the constructor, so "posta" is in the folder from the start; that is why it
        // appears in each expected list of files.
        mkdir(mailFolder.c_str(), 0700);
    }

    // Switches the notification on and sets its parts. The body has the marker in three spellings,
    // so a replacement that minded upper and lower case would leave one of them in the mail. An
    // empty address leaves the option on, which one of the tests needs.
    void Notify(const char* mail) {
        archive.Options.Include(moNotifyBadArchive);
        archive.NotifyMail = mail;
        archive.NotifySubject = "Archivio non salvato";
        archive.NotifyBody = "File #archive#, ancora #ARCHIVE# e #Archive#.";
    }

    // The bodies of the mails handed to the mail program.
    std::vector<std::string> Mails() const {
        // Gives one entry per file in the mail folder. The order is that of the folder, which does
        // not matter to the tests because they expect equal bodies or none.
        std::vector<std::string> bodies;
        for (const std::string& name : FilesIn(mailFolder)) {
            const std::string text = ReadWholeFile(mailFolder + "/" + name);
            // The line break is part of the search, so "body=" inside another line is not taken
            // for the start of the body.
            const std::size_t at = text.find("\r\nbody=");
            // Starts 2 characters later to pass the line break that was just found; searching from
            // at itself would find that same one and give an empty range.
            const std::size_t end = text.find("\r\n", at + 2);
            // "\r\nbody=" is 7 characters long: found at 10, the body starts at 17 and has end -
            // 17 characters. A file without a body is returned whole, so that it still counts as a
            // mail and shows in the failure message. With no line break after the body, the length
            // is cut by substr at the end of the text.
            bodies.push_back(at == std::string::npos ? text : text.substr(at + 7, end - at - 7));
        }
        return bodies;
    }

    // Has to stay before tmpdir: members are initialised in the order of declaration, and tmpdir
    // is built from this string.
    std::string mailFolder;
    EnvScope tmpdir;
};

// A save under another name takes over the path only once it has succeeded. Here it cannot,
// because the folder is missing, so component and engine both keep the old path and go on working
// with the old file.
TEST_F(Saving, AFailedSaveAsKeepsTheFileAndThePathAndMailsThreeTimes) {
    // Without the program that takes the mails there would be no command files, and the later
    // comparison would fail for a reason that has nothing to do with saving.
    ASSERT_TRUE(FileExists(ProgramFolder() + kMailProgramName)) << "the test's stand-in";
    Connect();
    Notify("admin@studio.it");
    const std::string good = ReadWholeFile(dir.File("a.qvx"));
    const clsString target = Path("manca/b.qvx");

    EXPECT_FALSE(archive.SaveAs(target, {}));

    EXPECT_EQ(archive.GetArchive(), Path("a.qvx"));
    EXPECT_EQ(archive.GetEngine()->GetFileName(), Path("a.qvx"));
    EXPECT_EQ(ReadWholeFile(dir.File("a.qvx")), good);
    // Looks for ".bad" anywhere in a name, so that neither the old archive nor the failed target
    // has left a copy marked as bad.
    for (const std::string& name : FilesIn(dir.Path()))
        EXPECT_EQ(name.find(".bad"), std::string::npos) << name;
    // The path in the mail is the one that could not be written, not the one the archive still
    // has.
    const std::string body =
        "File " + target.ToStd() + ", ancora " + target.ToStd() + " e " + target.ToStd() + ".";
    // One call to SaveAs gives three mails with the same body.
    EXPECT_EQ(Mails(), (std::vector<std::string>{body, body, body}));
    EXPECT_TRUE(archive.GetConnected());
}

// Both saves fail for the same reason as in the test before, so a mail would be due; each time one
// of the two conditions is absent, first the address and then the option.
TEST_F(Saving, NoMailWithoutTheOptionOrWithoutAnAddress) {
    Connect();
    Notify("");
    EXPECT_FALSE(archive.SaveAs(Path("manca/b.qvx"), {}));
    Notify("admin@studio.it");
    archive.Options.Exclude(moNotifyBadArchive);
    EXPECT_FALSE(archive.SaveAs(Path("manca/b.qvx"), {}));
    EXPECT_TRUE(Mails().empty());
}

TEST_F(Saving, ASuccessfulSaveAsMovesThePath) {
    Connect();
    Notify("admin@studio.it");
    EXPECT_TRUE(archive.SaveAs(Path("b.qvx"), {}));
    EXPECT_EQ(archive.GetArchive(), Path("b.qvx"));
    EXPECT_TRUE(FileExists(dir.File("b.qvx").c_str()));
    // The notification is fully set up here, so the empty list shows that a mail depends on a
    // failure and not on the save itself.
    EXPECT_TRUE(Mails().empty());
}

TEST_F(Saving, NothingIsSavedWhileDisconnected) {
    Notify("admin@studio.it");
    // A path alone is not a connection: the component knows where its archive would be but has
    // nothing loaded to write.
    archive.SetArchive(Path("a.qvx"));
    EXPECT_FALSE(archive.Save(false));
    EXPECT_FALSE(archive.SaveAs(Path("b.qvx"), {}));
    EXPECT_FALSE(archive.ExportArchive(Path("c.qvx"), ""));
    EXPECT_EQ(archive.CopyToQvx(Path("d.qvx"), false), -1);
    // The folder holds only what the constructor made, so none of the four targets was created,
    // not even as an empty file.
    EXPECT_TRUE(FilesIn(dir.Path()) == std::vector<std::string>{"posta"});
    EXPECT_TRUE(Mails().empty());
    // The guard comes before the log line: a refused operation leaves no line that would look like
    // a save.
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(Saving, ExportArchiveAndCopyToQvxKeepBothPaths) {
    Connect();
    // The engine keeps a path of its own beside the component's. Both are checked after each
    // operation, because a later Save would otherwise go to the exported part or to the copy.
    const clsString engineFile = archive.GetEngine()->GetFileName();
    EXPECT_TRUE(archive.ExportArchive(Path("parte.qvx"), "Clienti"));
    EXPECT_EQ(archive.GetArchive(), Path("a.qvx"));
    EXPECT_EQ(archive.GetEngine()->GetFileName(), engineFile);
    EXPECT_EQ(archive.CopyToQvx(Path("copia.qvx"), false), 1);
    EXPECT_EQ(archive.GetArchive(), Path("a.qvx"));
    EXPECT_EQ(archive.GetEngine()->GetFileName(), engineFile);

    // Read back with a separate engine, so what is checked is the content of the file and not what
    // the component holds in memory.
    clsArchivio exported;
    ASSERT_EQ(exported.Open(Path("parte.qvx")), clsArchivio::kLoadOk);
    ASSERT_NE(exported.FindRowSet("Clienti"), nullptr);
    EXPECT_EQ(exported.FindRowSet("Clienti")->GetRowCount(), 2);
}

TEST_F(Saving, NewWritesAnEmptyArchiveAndConnectsToIt) {
    Connect();
    Listener listener;
    listener.Link(archive);
    // The connected archive is closed and the new one opened in its place, so the clients are told
    // of a disconnection and then of a connection, in that order.
    EXPECT_TRUE(archive.New(Path("nuovo.qvx"), clsString(dir.Path().c_str())));
    EXPECT_TRUE(archive.GetConnected());
    EXPECT_EQ(archive.GetArchive(), Path("nuovo.qvx"));
    EXPECT_EQ(listener.kinds, (std::vector<int>{nmDisconnected, nmConnected}));
    // The new archive starts without the tables of the one before it.
    EXPECT_EQ(archive.FindRowSet("Clienti"), nullptr);
    EXPECT_TRUE(FileExists(dir.File("nuovo.qvx").c_str()));
}

TEST_F(Saving, NewInAMissingFolderLeavesADisconnectedComponentAsItWas) {
    // Only the path is set; no such file exists. It has to survive the refusal unchanged, although
    // nothing was connected that could be restored.
    archive.SetArchive(Path("a.qvx"));
    EXPECT_FALSE(archive.New(outs.missing, ""));
    EXPECT_FALSE(archive.GetConnected());
    EXPECT_EQ(archive.GetArchive(), Path("a.qvx"));
    EXPECT_TRUE(FilesIn(dir.Path()) == std::vector<std::string>{"posta"});
}

// A new file that cannot be written leaves the connected archive, its unsaved
// rows, its path and its file as they were, and clients hear nothing.
TEST_F(Saving, NewThatCannotWriteItsFileChangesNothing) {
    // The way the write is made to fail: by the path alone, or with a good path and no room on the
    // disk.
    struct Case {
        const char* why;
        const char* path;
        bool fullDisk;
    };
    const Case cases[] = {
        {"a folder that does not exist", "manca/nuovo.qvx", false},
        {"a folder that is a file", "a.qvx/nuovo.qvx", false},
        // The failed write used to be followed by a load of the old file,
        // which answered true.
        {"its own file on a full disk", "a.qvx", true},
    };
    // Connected once for all the cases, so each of them also relies on the one before having left
    // everything as it was.
    Connect();
    // A third row that exists only in memory. It tells a kept archive from one loaded again: the
    // file has two rows, so a reload would give 2 where 3 is expected below.
    AddValues(*archive.FindRowSet("Clienti"), {"Verdi", "50"});
    const std::string good = ReadWholeFile(dir.File("a.qvx"));
    Listener listener;
    listener.Link(archive);
    for (const Case& c : cases) {
        bool made = true;
        if (c.fullDisk) {
            // Declared inside this block, so it ends with it: only New runs under the full disk,
            // and the checks after it read and list files as usual.
            testsupport::FullDisk full;
            // If the full disk could not be set up, New would succeed and replace the archive; the
            // test stops here instead of blaming the component.
            ASSERT_TRUE(full.Active()) << c.why;
            made = archive.New(Path(c.path), clsString(dir.Path().c_str()));
        } else {
            made = archive.New(Path(c.path), clsString(dir.Path().c_str()));
        }
        EXPECT_FALSE(made) << c.why;
        EXPECT_TRUE(archive.GetConnected()) << c.why;
        EXPECT_EQ(archive.GetArchive().ToStd(), dir.File("a.qvx")) << c.why;
        EXPECT_EQ(archive.GetEngine()->GetFileName().ToStd(), dir.File("a.qvx")) << c.why;
        ASSERT_NE(archive.FindRowSet("Clienti"), nullptr) << c.why;
        // Compared with the content of the file, which is checked below to be unchanged, this
        // proves that the unsaved row was neither lost nor written.
        EXPECT_EQ(archive.FindRowSet("Clienti")->GetRowCount(), 3) << c.why;
        EXPECT_TRUE(listener.kinds.empty()) << c.why;
        EXPECT_EQ(ReadWholeFile(dir.File("a.qvx")), good) << c.why;
        std::vector<std::string> files = FilesIn(dir.Path());
        // The folder gives its names in no fixed order, and the comparison needs one. The complete
        // list also shows that no half-written or temporary file was left behind.
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"a.qvx", "posta"})) << c.why;
    }
}

} // namespace
