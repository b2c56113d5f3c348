// The clipboard's text pasted into the units of a condominium (the
// application's table Interni, its condominium, person and use linked by
// name) through each paste a person reaches: the data grid's paste
// (TZorvanGrid::PasteText) and merge (MergeFromText, with or without a line
// of names), the data set's merge of the clipboard (TZorvanDataSet::
// MergeFromClipboard, Datasettext) and the virtual grid's paste
// (TZorvGridTcp::PasteLines, what its menu's paste runs after its two
// questions), and the same text imported from a file as the window's
// "Importa da file..." does (TZorvanDataSet::MergeFromTxt). Every paste is
// checked whole before a cell is written: a paste or import refused leaves
// the table byte for byte as it was; a paste taken changes only the rows its
// words count (changed, added), a merge or an import no more rows than it
// has lines. The Qt application
// (offscreen) is made once for the process; its boxes are answered Yes or OK
// and counted.
//
//   option bits  meaning
//   0-1          0 data grid paste, 1 data grid merge, 2 data set merge of
//                the clipboard, 3 virtual grid paste
//   2            merge: a line of names first; data set: trimmed
//   3            grids: the column Note hidden; data set: unpivoted
//   4            the clipboard's source could not hold some characters;
//                data set: a line of names in front of the text
//   5-7          virtual grid: the cell the paste starts from; data set
//                (bit 5): the text imported from a file instead
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatasource.h"
#include "components/controls/Zorvangrid.h"
#include "components/controls/Zorvgridtcp.h"
#include "components/data/Zorvanarchive.h"
#include "fuzz/Archiveload.h"
#include "fuzz/Fuzzing.h"
#include "fuzz/Nimbratables.h"
#include "fuzz/Offscreen.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/gui/Clipbrd.h"
#include "platform/vcl/gui/Forms.h"
#include "tests/support/Datachain.h"
#include "utilities/core/Utilitiescomuni.h"

#include <cstdlib>
#include <map>
#include <string>

namespace {

int gBoxes = 0;

bool MakeApplication() {
    fuzzing::MakeOffscreenApplication();
    // A question is answered Yes, as a person going on with the paste would;
    // a refusal's warning OK. Each is counted (a shown box would wait for
    // ever).
    SetModalHook([](TModalRequest& request) {
        ++gBoxes;
        return (request.Flags & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
    });
    return true;
}

// The archive's bytes: a condominium, two persons, two uses and three units.
std::string MakeArchive() {
    zorvan::clsArchivio archive;
    if (!fuzzing::AddNimbraTables(archive, {"Condomini", "Persone", "Usi", "Interni"}))
        return std::string();
    const char* kRows[] = {
        "insert into Condomini(Nome,Ordine) values('Aurora',1)",
        "insert into Persone(idCondominio,Nominativo,Ordine) values(1,'Rossi',1)",
        "insert into Persone(idCondominio,Nominativo,Ordine) values(1,'Bianchi',2)",
        "insert into Usi(Nome,Ordine) values('Domestico',1)",
        "insert into Usi(Nome,Ordine) values('Commerciale',2)",
        "insert into Interni(idCondominio,Ordine,Interno,Note,idPersona,idUso,NumPersone) "
        "values(1,1,'A1','primo',1,1,2)",
        "insert into Interni(idCondominio,Ordine,Interno,Note,idPersona,idUso,NumPersone) "
        "values(1,2,'A2','',2,2,1.5)",
        "insert into Interni(idCondominio,Ordine,Interno,Note,idPersona,idUso,NumPersone) "
        "values(1,3,'B1','terzo; con \"virgolette\"',1,1,3)",
    };
    for (const char* sql : kRows)
        if (!archive.SqlExecute(sql, zorvan::QueryRows::All)) return std::string();
    return fuzzing::SavedBytes(archive, 1, quilbase::GetArchiveSettings().defaultKey);
}

// The archive written afresh; its path, empty when it could not be made.
quilbase::clsString WriteArchive() {
    static const std::string bytes = MakeArchive();
    return fuzzing::WriteMade("interni.zrv", bytes);
}

// The units as the archive holds them.
std::string Rows(TZorvanArchive& archive) {
    quilbase::clsStrings rows;
    const int handle = archive.SqlQuery("select * from Interni", "");
    archive.SqlSaveToList(handle, rows, false, 0, false, quilbase::clsCInts(), true);
    archive.SqlClose(handle);
    std::string text;
    for (int i = 0; i < rows.Count(); ++i)
        text += rows.ValueAt(i).ToStd() + "\n";
    return text;
}

// The rows of a table's text by their key (the first piece).
std::map<std::string, std::string> ByKey(const std::string& rows) {
    std::map<std::string, std::string> byKey;
    std::size_t start = rows.find('\n');
    while (start != std::string::npos && start + 1 < rows.size()) {
        const std::size_t end = rows.find('\n', start + 1);
        const std::string line = rows.substr(start + 1, end - start - 1);
        byKey[line.substr(0, line.find('\t'))] = line;
        start = end;
    }
    return byKey;
}

// How many rows of before changed in after, and how many after added.
struct Changes {
    int changed = 0;
    int added = 0;
};
Changes Compare(const std::string& before, const std::string& after) {
    const std::map<std::string, std::string> was = ByKey(before), is = ByKey(after);
    Changes c;
    for (const auto& [key, row] : is) {
        const auto old = was.find(key);
        if (old == was.end()) {
            ++c.added;
        } else if (old->second != row) {
            ++c.changed;
        }
    }
    if (is.size() < was.size()) c.changed += static_cast<int>(was.size() - is.size());
    return c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool made = MakeApplication();
    (void)made;
    fuzzing::Input input(data, size);
    const std::uint8_t options = input.Byte();
    const quilbase::clsString text(input.Rest());
    const quilbase::clsString path = WriteArchive();
    if (path.IsEmpty()) return 0;

    testsupport::DataChain chain(path, "Interni");
    if (!chain.archive.GetConnected()) return 0;
    TZorvanArchive& archive = chain.archive;
    TZorvanDataSet& dataSet = chain.dataSet;
    TZorvanDataSource& source = chain.source;

    const AnsiString unheld = (options & 16) ? AnsiString("\x80") : AnsiString();
    const AnsiString hidden = (options & 8) ? AnsiString("Note") : AnsiString();
    const std::string before = Rows(archive);
    gBoxes = 0;
    bool refused = false;
    switch (options & 3) {
    case 0:
    case 1: {
        TZorvanGrid grid(nullptr);
        grid.SetName("Griglia");
        grid.SetHiddenColumns(hidden);
        grid.SetOptions(grid.Options() << goEditing);
        grid.SetZorvanDataSource(&source);
        dataSet.SetConnected(true);
        if (!dataSet.GetConnected()) return 0;
        if ((options & 3) == 0) {
            const TGridPaste pasted = grid.PasteText(text, unheld);
            refused = !pasted.refusal.IsEmpty();
            const Changes c = Compare(before, Rows(archive));
            if (!refused && (c.changed != pasted.changed || c.added != pasted.added))
                fuzzing::Fail("a paste changed rows its words do not count");
        } else {
            refused = grid.MergeFromText(text, (options & 4) != 0) == 0 && gBoxes > 0;
        }
        break;
    }
    case 2: {
        dataSet.SetConnected(true);
        if (!dataSet.GetConnected()) return 0;
        // A merge refused whole (the data set's own refusal, a line breaking
        // a rule) writes nothing.
        if (options & 32) {
            const quilbase::clsString file(fuzzing::WriteTemp("righe.txt", text.ToStd()));
            refused = !dataSet.MergeFromTxt(file, {.withHeader = true}) &&
                      !dataSet.MergeRefusal().IsEmpty();
        } else {
            Clipboard()->SetAsText(ToAnsi(text));
            refused = !dataSet.MergeFromClipboard((options & 4) != 0, (options & 8) != 0,
                                                  (options & 16) ? "Interno\tNote" : "") &&
                      !dataSet.MergeRefusal().IsEmpty();
        }
        // Taken, each line writes one row at most (an unpivoted line one a
        // value): a row it changes or adds.
        const bool unpivoted = !(options & 32) && (options & 24) != 0;
        const Changes c = Compare(before, Rows(archive));
        // The lines as the merge reads them: the clipboard's text or the
        // file's, cut at each line end and, in the clipboard's, at a byte 0
        // or 0x01 too.
        const std::string read =
            (options & 32) ? text.ToStd() : Clipboard()->AsText().Str();
        int lines = 1;
        for (const char ch : read)
            lines += ch == '\n' || (!(options & 32) && (ch == '\x01' || ch == '\0'));
        if (!refused && !unpivoted && c.changed + c.added > lines)
            fuzzing::Fail("a merge changed more rows than it has lines");
        break;
    }
    case 3: {
        TZorvGridTcp grid(nullptr);
        grid.SetName("Virtuale");
        grid.HiddenColumns = hidden;
        grid.SetZorvanDataSource(&source);
        dataSet.SetConnected(true);
        if (!dataSet.GetConnected() || !grid.Reload(true)) return 0;
        quilbase::clsStrings lines;
        lines.SetLines(text);
        grid.PasteLines(lines, (options >> 5) & 3, (options >> 7) & 1, unheld);
        refused = gBoxes > 0;
        break;
    }
    }
    if (refused && Rows(archive) != before) fuzzing::Fail("a refused paste changed the units");
    dataSet.SetConnected(false);
    return 0;
}
