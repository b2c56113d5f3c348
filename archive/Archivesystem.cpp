// Archivesystem: the system tables every archive carries, its default
// folders and its options.
//
// The system tables (names beginning with ZSYS) hold the options, folders,
// macros, variables, blobs, mails, sheets, print modules and files of the
// archive. They are created when missing, never changed when present (an
// upgrade adds missing fields). Options are name -> value texts: rows of
// ZSYSOPTIONS, the owner session's list loaded from them, and each session's
// own list, looked up in that order.
//
// Invariants:
//   1. After CreateSystemTables every system table exists; a table created
//      now has its default rows (the BACKUP_ON_SAVING option, the six
//      default folders), one that existed keeps its rows.
//   2. The default folders have fixed codes (1 Tables, 2 User, 3 Application,
//      4 System, 5 ZSYSCOPY, 6 ZSYSTRASH); the file writer and the trash rely
//      on them.
//   3. SetOption never changes the session option lists that GetOption reads
//      first: a loaded value stays in force until the next load.
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Archivescope.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"

namespace zorvan {

using quilbase::clsString;
using quilbase::clsStrings;

namespace {

struct SystemTable {
    const char* name;
    const char* fields;
    const char* letters;
    const char* key;
    const char* order;
    int folder;
    int autoIncColumn; // -1: none (the counter is then -1 too)
    const char* linkedFields;
};

constexpr int kSystem = clsArchivio::kSystemFolder;

// In creation order: ZSYSOPTIONS and ZSYSFOLDERS first, since the others may
// need the folders.
const SystemTable kSystemTables[] = {
    {"ZSYSOPTIONS", "Name,Value", "TT", "Name", "Name", kSystem, -1, ""},
    {"ZSYSFOLDERS", "Code,Name,Parent,Type", "LTLL", "Parent,Code", "Parent,Code", kSystem, 0, ""},
    {"ZSYSARIANNA", "Table,Fields,KeyField,DescField", "TTTT", "Table", "Table", kSystem, -1, ""},
    {"ZSYSSUBSTS", "Order,Macro,Value", "LTT", "Macro", "Order,Macro", kSystem, -1, ""},
    {"ZSYSRULES", "idRule,Name,Entry,Text", "LTTT", "idRule", "Name,Entry", kSystem, 0, ""},
    {"ZSYSPARS", "idPar,Key,Order,Name,Values,Note", "LTLTTT", "idPar", "Key,Order,Name", kSystem,
     0, ""},
    {"ZSYSVARS", "Name,Value", "TT", "Name", "Name", kSystem, 0, ""},
    {"ZSYSUPDATES", "Batch,Table,Expression,ExpField,CopyField", "TTTTT", "Batch,Table",
     "Batch,Table", kSystem, -1, ""},
    {"ZSYSODBC", "idODBC,Name,Driver,Server,Options,DSN,User,Password,Database,Status",
     "LTTTTTTTTL", "idODBC", "Name", kSystem, 0, ""},
    {"ZSYSBLOBS", "idBlob,Type,FileName,CryptCode,BlobID", "LLTLU", "idBlob", "idBlob", kSystem, 0,
     ""},
    {"ZSYSMAILS", "idMail,idUser,Type,Date,To,CC,CCN,Subject,Text,Extra", "LLLDTTTTTT", "idMail",
     "idMail", kSystem, 0, ""},
    {"ZSYSMAILATT", "idMailAtt,idMail,idBlob", "LLL", "idMailAtt", "idMailAtt", kSystem, 0, ""},
    {"ZSYST_STYLES",
     "idStyle,Name,Font,Size,Color,BackColor,Bold,Italic,Strikethrough,Underline,Margins,Align,"
     "DrawFormula",
     "LTTFLLLLLLLLT", "idStyle", "Name", kSystem, 0,
     "Align=|'0':'predefined'|'1':'left'|'2':'center'|'3':'right',Bold=|'0':'normal'|'1':'bold',"
     "Italic=|'0':'normal'|'1':'italic',Strikethrough=|'0':'normal'|'1':'strikethrough',"
     "Underline=|'0':'normal'|'1':'underline'"},
    {"ZSYST_SHEETS", "idSheet,idStyle,Name,Code,Order,ColumnWidths,RowHeights", "LLTTLll",
     "idSheet", "Order,Name", kSystem, 0, "idStyle=ZSYST_STYLES.idStyle:Name"},
    {"ZSYST_CELLS",
     "idCell,idSheet,Row,Column,Protection,Type,Format,idStyle,Formula,Value,Validation,"
     "Reference,Error,Width,Height",
     "LLLLLLLTTTTTTLL", "idCell", "idSheet,Row,Column", kSystem, 0,
     "idSheet=ZSYST_SHEETS.idSheet:Name,idStyle=ZSYST_STYLES.idStyle:Name,"
     "Protection=|'0':'locked'|'1':'unlocked'|'2':'hidden',"
     "Type=|'0':'text'|'1':'currency'|'2':'date'|'3':'decimal'|'4':'integer'"},
    {"ZSYSMODULI", "idModulo,idSubKey,Nome,Note,Configurazione,Sistema,Sql,Rotture,Titolo",
     "LLTTTLTTT", "idModulo", "Nome", clsArchivio::kApplicationFolder, 0, ""},
    {"ZSYSCELLEMODULO",
     "idCellaModulo,idModulo,X,Y,W,H,Stile,Ordine,Testo,Caratteri,Sfondo,Pagina,Flags",
     "LLLLLLTLTLTLL", "idCellaModulo", "idModulo,Ordine,Y,X,idCellaModulo", kSystem, 0,
     "idModulo=Moduli.idModulo:Nome"},
    {"ZSYSPAGINEMODULO", "idPaginaModulo,idModulo,Pagina,W,H,DX,DY,Rotazione", "LLLLLLLF",
     "idPaginaModulo", "idModulo,Pagina", kSystem, 0, "idModulo=Moduli.idModulo:Nome"},
    {"ZSYSFILES", "idFile,Key,Name,Source,Data,Size,UserId,Note", "LTTTTLLT", "idFile", "Key,Name",
     kSystem, 0, ""},
};

struct DefaultFolder {
    const char* name;
    int code;
    int parent;
};

const DefaultFolder kDefaultFolders[] = {
    {"Tables", clsArchivio::kTablesFolder, 0},
    {"User", clsArchivio::kUserFolder, clsArchivio::kTablesFolder},
    {"Application", clsArchivio::kApplicationFolder, clsArchivio::kTablesFolder},
    {"System", clsArchivio::kSystemFolder, clsArchivio::kTablesFolder},
    {"ZSYSCOPY", clsArchivio::kCopyFolder, clsArchivio::kSystemFolder},
    {"ZSYSTRASH", clsArchivio::kTrashFolder, clsArchivio::kSystemFolder},
};

} // namespace

void clsArchivio::CreateSystemTables(const char* only) {
    for (const SystemTable& system : kSystemTables) {
        if (only && clsString(system.name) != only) continue;
        // A table the archive already has stays as it is, and a load that
        // finds every system table leaves the archive unmodified.
        if (FindRowSet(system.name)) continue;
        const int counter = system.autoIncColumn < 0 ? -1 : 0;
        const clsTableInfo definition(nullptr, {.name = system.name,
                                                .fields = system.fields,
                                                .letters = system.letters,
                                                .keyFields = system.key,
                                                .defaultOrder = system.order,
                                                .folder = system.folder,
                                                .autoIncColumn = system.autoIncColumn,
                                                .autoIncCounter = counter,
                                                .linkedFields = system.linkedFields});
        if (!CreateTable(definition)) continue;
        const clsString name = system.name;
        if (name == "ZSYSOPTIONS")
            AddRecord("ZSYSOPTIONS", "Name,Value", "'BACKUP_ON_SAVING', 'true'");
        if (name == "ZSYSFOLDERS")
            for (const DefaultFolder& folder : kDefaultFolders)
                AddFolder(folder.name, folder.code, folder.parent);
    }
}

void clsArchivio::LoadOptions() {
    if (!owner_) return;
    clsStrings& options = owner_->GetOptions();
    const clsQueryHandle query(*this, "select Value,Name from ZSYSOPTIONS", QueryRows::All);
    if (const int handle = query.Get(); handle >= 0) {
        for (SqlFirst(handle); !SqlEof(handle); SqlNext(handle))
            options.Put(SqlGetTextFieldByName(handle, "Name"),
                        SqlGetTextFieldByName(handle, "Value"));
    }
    if (GetOption("FT_FIELD").IsEmpty()) options.Put("FT_FIELD", "@0");
    if (GetOption("FT_FIELDS").IsEmpty()) options.Put("FT_FIELDS", "Valore,NuovoValore");
    options.Sort(nullptr);
}

clsString clsArchivio::GetOption(const clsString& name) {
    if (!owner_ || !current_) return clsString();
    const clsStrings& own = current_->GetOptions();
    if (const int at = own.Find(name); at >= 0) return own.ValueAt(at);
    const clsStrings& shared = owner_->GetOptions();
    if (const int at = shared.Find(name); at >= 0) return shared.ValueAt(at);
    clsRowSet* table = FindRowSet("ZSYSOPTIONS");
    if (!table) return clsString();
    const int row = table->FindRowByStrName("Name", name, false, true);
    return row >= 0 ? table->GetTextFieldByName("Value", row) : clsString();
}

void clsArchivio::SetOption(const clsString& name, const clsString& value, bool memoryOnly) {
    if (current_) current_->SetOption(name, value);
    if (memoryOnly) return;
    clsRowSet* table = FindRowSet("ZSYSOPTIONS");
    if (!table) return;
    SetModified();
    int row = table->FindRowByStrName("Name", name, false, true);
    if (row < 0) row = table->NewRow(false);
    if (row < 0) return;
    table->SetTextFieldByName("Name", name, row);
    table->SetTextFieldByName("Value", value, row);
}

} // namespace zorvan
