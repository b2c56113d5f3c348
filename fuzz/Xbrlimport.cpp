// An XBRL instance imported through the sheet control, as the sheet's
// import command does it: the contexts become variables, the instance's
// values reach the cells' Reference formulas (the engine's import, which the
// sheetimport target drives alone), and the facts replace the rows below the
// header. An instance the control refuses changes neither the cells nor the
// variables. The Qt application (offscreen) is made once for the process;
// its message boxes are answered OK.
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatasource.h"
#include "components/controls/Zorvansheet.h"
#include "components/data/Zorvanarchive.h"
#include "fuzz/Archiveload.h"
#include "fuzz/Fuzzing.h"
#include "fuzz/Offscreen.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/gui/Forms.h"
#include "table/Clsrowset.h"
#include "tests/support/Datachain.h"

#include <cstdlib>
#include <string>

namespace {

bool MakeApplication() {
    fuzzing::MakeOffscreenApplication();
    // A refused instance is told in a message box: answered at once, as a
    // person would close it (a shown box would wait for ever).
    SetModalHook([](TModalRequest&) { return IDOK; });
    return true;
}

// An archive with sheet 1: a header row and two rows below it, one cell
// reading an instance's value; its bytes.
std::string MakeSheet() {
    zorvan::clsArchivio archive;
    archive.CreateSystemTables();
    zorvan::clsRowSet* sheets = archive.FindRowSet("ZSYST_SHEETS");
    zorvan::clsRowSet* cells = archive.FindRowSet("ZSYST_CELLS");
    if (!sheets || !cells) return std::string();
    sheets->SetTextFieldByName("Code", "F1", sheets->NewRow(false));
    const struct {
        int row, column;
        const char *value, *reference;
    } kCells[] = {
        {1, 1, "Contesto", ""},          {1, 2, "Voce", ""}, {2, 1, "c1", ""}, {2, 2, "Ricavi", ""},
        {3, 1, "", "FV(\"Ricavi:c1\")"},
    };
    for (const auto& c : kCells) {
        const int at = cells->NewRow(false);
        cells->SetIntFieldByName("idSheet", 1, at);
        cells->SetIntFieldByName("Row", c.row, at);
        cells->SetIntFieldByName("Column", c.column, at);
        cells->SetTextFieldByName("Value", c.value, at);
        cells->SetTextFieldByName("Reference", c.reference, at);
    }
    return fuzzing::SavedBytes(archive, 1, quilbase::GetArchiveSettings().defaultKey);
}

// The sheet's archive written afresh, made once for the process; its path,
// empty when it could not be made.
quilbase::clsString WriteSheet() {
    static const std::string bytes = MakeSheet();
    return fuzzing::WriteMade("fogli.zrv", bytes);
}

// The cells and variables an import may change, as text.
std::string State(TZorvanArchive& archive) {
    quilbase::clsStrings variables;
    archive.ListVariables(variables);
    std::string state;
    for (int i = 0; i < variables.Count(); ++i)
        state += variables.KeyAt(i).ToStd() + "=" + variables.ValueAt(i).ToStd() + "\n";
    quilbase::clsStrings rows;
    const int handle = archive.SqlQuery(
        "select Row,Column,Formula,Value from ZSYST_CELLS where idSheet=1 order by Row,Column", "");
    archive.SqlSaveToList(handle, rows, false, 0, false, quilbase::clsCInts(), false);
    archive.SqlClose(handle);
    for (int i = 0; i < rows.Count(); ++i)
        state += rows.ValueAt(i).ToStd() + "\n";
    return state;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool made = MakeApplication();
    (void)made;
    const quilbase::clsString path = WriteSheet();
    if (path.IsEmpty()) return 0;
    testsupport::DataChain chain(path, "ZSYST_CELLS");
    if (!chain.archive.GetConnected()) return 0;
    TZorvanArchive& archive = chain.archive;
    TZorvanDataSet& dataSet = chain.dataSet;
    dataSet.SetSql("select * from ZSYST_CELLS where idSheet=1");
    TZorvanSheet sheet(nullptr);
    sheet.SetName("Foglio");
    sheet.SetZorvanDataSource(&chain.source);
    dataSet.SetConnected(true);
    if (!dataSet.GetConnected()) return 0;

    const std::string before = State(archive);
    const bool imported = sheet.ImportXBRL(
        quilbase::clsString(std::string_view(reinterpret_cast<const char*>(data), size)));
    if (!imported && State(archive) != before)
        fuzzing::Fail("a refused instance changed the sheet or the variables");
    archive.ComputeSheets();
    dataSet.SetConnected(false);
    return 0;
}
