/*
 * Tests what an archive sets up for itself: numbered sessions, the system tables with their
 * default rows, the folder tree and the options. A new archive already has one session and its
 * system tables, while Close leaves it without them, which some tests use to start from a chosen
 * state. An option is looked up in the current session's list, then in the owner's list, then in
 * ZSYSOPTIONS. Loading fills the owner's list from that table, so a row changed afterwards is
 * hidden by the loaded value until the next load.
 */
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"
#include "tests/support/Archives.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <string>

using quilbase::clsString;
using quilbase::clsStrings;
using testsupport::AddTable;
using testsupport::AddValues;
using zorvan::clsArchivio;
using zorvan::clsRowSet;
using zorvan::clsTableInfo;

namespace {

// The text of an option row's Value, found by its Name; "<none>" without one.
std::string OptionRow(clsArchivio& archive, const char* name) {
    // Reads the table directly instead of calling GetOption, so a test can tell the stored value
    // from the one a list answers with.
    clsRowSet* options = archive.FindRowSet("ZSYSOPTIONS");
    // A missing table is treated like a missing row, so options is not used when it is null.
    const int row = options ? options->FindRowByStrName("Name", name, false, false) : -1;
    return row < 0 ? "<none>" : options->GetTextFieldByName("Value", row).ToStd();
}

} // namespace

// --- Sessions with the system tables ---------------------------------------

TEST(ArchiveSystem, SessionsAreNumberedAndSeeTheSystemTables) {
    clsArchivio archive;
    // Index 0 belongs to the owner; the first session has index 1 and exists without a call to
    // Login.
    EXPECT_EQ(archive.GetOwner()->GetUserIndex(), 0);
    EXPECT_EQ(archive.GetCurrentUser()->GetUserIndex(), 1);
    EXPECT_NE(archive.FindRowSet("zsysoptions"), nullptr);

    EXPECT_EQ(archive.Login(), 2);
    EXPECT_EQ(archive.GetCurrentUser()->GetUserIndex(), 2);
    // Table names are found whatever their letter case, and the session gets the owner's own row
    // set rather than one of its own.
    EXPECT_EQ(archive.FindRowSet("ZSysFolders"), archive.GetOwner()->FindRowSet("ZSYSFOLDERS"));

    clsArchivio other;
    EXPECT_TRUE(other.RemoveUser(1));
    // Session 1 is gone, but its number is not given out again: the next login still gets 2.
    EXPECT_EQ(other.Login(), 2);
    EXPECT_FALSE(other.SetUserId(1));
    EXPECT_TRUE(other.SetUserId(2));
    EXPECT_TRUE(other.RemoveUser(-2));
    // Once no session is left, the archive finds no table, although the owner still holds it. Code
    // that runs without a session has to ask the owner.
    EXPECT_EQ(other.FindRowSet("ZSYSOPTIONS"), nullptr);
    EXPECT_NE(other.GetOwner()->FindRowSet("ZSYSOPTIONS"), nullptr);
}

// --- System tables -------------------------------------------------------------

TEST(ArchiveSystem, ANewArchiveHasTheNineteenSystemTables) {
    struct Expected {
        const char* name;
        const char* fields;
        // One letter per field, in the order of the names: "LTLL" for ZSYSFOLDERS makes Code,
        // Parent and Type L fields and Name a T field.
        const char* letters;
        const char* key;
        const char* order;
        // Folder 4 is System and folder 3 is Application, which holds ZSYSMODULI alone.
        int folder;
        // The index of the field that is numbered automatically; -1 means that the table has none.
        int autoIncColumn;
        // The counter before any default row is added: 0 with an automatic column, -1 without one.
        int counter;
    } tables[] = {
        {"ZSYSOPTIONS", "Name,Value", "TT", "Name", "Name", 4, -1, -1},
        {"ZSYSFOLDERS", "Code,Name,Parent,Type", "LTLL", "Parent,Code", "Parent,Code", 4, 0, 0},
        {"ZSYSARIANNA", "Table,Fields,KeyField,DescField", "TTTT", "Table", "Table", 4, -1, -1},
        {"ZSYSSUBSTS", "Order,Macro,Value", "LTT", "Macro", "Order,Macro", 4, -1, -1},
        {"ZSYSRULES", "idRule,Name,Entry,Text", "LTTT", "idRule", "Name,Entry", 4, 0, 0},
        {"ZSYSPARS", "idPar,Key,Order,Name,Values,Note", "LTLTTT", "idPar", "Key,Order,Name", 4, 0,
         0},
        {"ZSYSVARS", "Name,Value", "TT", "Name", "Name", 4, 0, 0},
        {"ZSYSUPDATES", "Batch,Table,Expression,ExpField,CopyField", "TTTTT", "Batch,Table",
         "Batch,Table", 4, -1, -1},
        {"ZSYSODBC", "idODBC,Name,Driver,Server,Options,DSN,User,Password,Database,Status",
         "LTTTTTTTTL", "idODBC", "Name", 4, 0, 0},
        {"ZSYSBLOBS", "idBlob,Type,FileName,CryptCode,BlobID", "LLTLU", "idBlob", "idBlob", 4, 0,
         0},
        {"ZSYSMAILS", "idMail,idUser,Type,Date,To,CC,CCN,Subject,Text,Extra", "LLLDTTTTTT",
         "idMail", "idMail", 4, 0, 0},
        {"ZSYSMAILATT", "idMailAtt,idMail,idBlob", "LLL", "idMailAtt", "idMailAtt", 4, 0, 0},
        {"ZSYST_STYLES",
         "idStyle,Name,Font,Size,Color,BackColor,Bold,Italic,Strikethrough,Underline,Margins,"
         "Align,DrawFormula",
         "LTTFLLLLLLLLT", "idStyle", "Name", 4, 0, 0},
        {"ZSYST_SHEETS", "idSheet,idStyle,Name,Code,Order,ColumnWidths,RowHeights", "LLTTLll",
         "idSheet", "Order,Name", 4, 0, 0},
        {"ZSYST_CELLS",
         "idCell,idSheet,Row,Column,Protection,Type,Format,idStyle,Formula,Value,Validation,"
         "Reference,Error,Width,Height",
         "LLLLLLLTTTTTTLL", "idCell", "idSheet,Row,Column", 4, 0, 0},
        {"ZSYSMODULI", "idModulo,idSubKey,Nome,Note,Configurazione,Sistema,Sql,Rotture,Titolo",
         "LLTTTLTTT", "idModulo", "Nome", 3, 0, 0},
        {"ZSYSCELLEMODULO",
         "idCellaModulo,idModulo,X,Y,W,H,Stile,Ordine,Testo,Caratteri,Sfondo,Pagina,Flags",
         "LLLLLLTLTLTLL", "idCellaModulo", "idModulo,Ordine,Y,X,idCellaModulo", 4, 0, 0},
        {"ZSYSPAGINEMODULO", "idPaginaModulo,idModulo,Pagina,W,H,DX,DY,Rotazione", "LLLLLLLF",
         "idPaginaModulo", "idModulo,Pagina", 4, 0, 0},
        {"ZSYSFILES", "idFile,Key,Name,Source,Data,Size,UserId,Note", "LTTTTLLT", "idFile",
         "Key,Name", 4, 0, 0},
    };
    clsArchivio archive;
    // Creating the system tables counts as a change, so even an untouched new archive is marked as
    // modified.
    EXPECT_TRUE(archive.GetModified());
    clsStrings all;
    // A folder of -1 lists the tables of every folder.
    EXPECT_EQ(archive.ListTables(all, -1), 19);
    for (const Expected& t : tables) {
        SCOPED_TRACE(t.name);
        clsTableInfo info;
        ASSERT_TRUE(archive.GetTableInfo(t.name, info));
        EXPECT_EQ(info.GetName().ToStd(), t.name);
        EXPECT_EQ(info.GetFieldsText().ToStd(), t.fields);
        EXPECT_EQ(info.GetTypeLetters().ToStd(), t.letters);
        EXPECT_EQ(info.GetKeyFields().ToStd(), t.key);
        EXPECT_EQ(info.GetDefaultOrder().ToStd(), t.order);
        EXPECT_EQ(info.GetFolder(), t.folder);
        EXPECT_EQ(info.GetAutoIncColumn(), t.autoIncColumn);
        // Each default row drew a value from the counter.
        const int drawn = t.autoIncColumn < 0 ? 0 : archive.FindRowSet(t.name)->GetRowCount();
        // ZSYSFOLDERS starts at 0 and has six default rows, so its counter stands at 6 and the
        // next folder gets code 7.
        EXPECT_EQ(info.GetAutoIncCounter(), t.counter + drawn);
        EXPECT_FALSE(info.IsUserTable());
        EXPECT_EQ(info.GetWidth(0), clsTableInfo::kDefaultWidth);
    }
    ASSERT_NE(archive.FindRowSet("ZSYST_SHEETS"), nullptr);
    // Columns 5 and 6 are ColumnWidths and RowHeights, the two fields with a small l among their
    // type letters; they hold lists of numbers.
    EXPECT_TRUE(archive.FindRowSet("ZSYST_SHEETS")->IsArray(5));
    EXPECT_TRUE(archive.FindRowSet("ZSYST_SHEETS")->IsArray(6));
}

TEST(ArchiveSystem, LinkedFieldTextsOfTheSystemTables) {
    struct Expected {
        const char* name;
        // A link reads field=Table.key:shown, or field=|'value':'text' with further pairs for a
        // fixed choice. The links do not follow the order of the fields: Align comes before Bold,
        // although Bold is the earlier field in ZSYST_STYLES.
        const char* linked;
    } tables[] = {
        {"ZSYST_STYLES",
         "Align=|'0':'predefined'|'1':'left'|'2':'center'|'3':'right',Bold=|'0':'normal'|'1':'bold'"
         ","
         "Italic=|'0':'normal'|'1':'italic',Strikethrough=|'0':'normal'|'1':'strikethrough',"
         "Underline=|'0':'normal'|'1':'underline'"},
        {"ZSYST_SHEETS", "idStyle=ZSYST_STYLES.idStyle:Name"},
        {"ZSYST_CELLS", "idSheet=ZSYST_SHEETS.idSheet:Name,idStyle=ZSYST_STYLES.idStyle:Name,"
                        "Protection=|'0':'locked'|'1':'unlocked'|'2':'hidden',"
                        "Type=|'0':'text'|'1':'currency'|'2':'date'|'3':'decimal'|'4':'integer'"},
        {"ZSYSCELLEMODULO", "idModulo=Moduli.idModulo:Nome"},
        {"ZSYSPAGINEMODULO", "idModulo=Moduli.idModulo:Nome"},
        {"ZSYSOPTIONS", ""},
        {"ZSYSFOLDERS", ""},
        {"ZSYSMODULI", ""},
    };
    clsArchivio archive;
    for (const Expected& t : tables) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(archive.GetLinkedFields(t.name).ToStd(), t.linked);
    }
}

TEST(ArchiveSystem, DefaultRowsOfANewArchive) {
    clsArchivio archive;
    clsRowSet* options = archive.FindRowSet("ZSYSOPTIONS");
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->GetRowCount(), 1);
    EXPECT_EQ(OptionRow(archive, "BACKUP_ON_SAVING"), "true");

    // The rows are expected in the order of their codes. Parent 0 is the root, so Tables is the
    // top folder, the next three lie in it, and the last two lie in System.
    struct Folder {
        int code;
        const char* name;
        int parent;
    } folders[] = {{1, "Tables", 0}, {2, "User", 1},     {3, "Application", 1},
                   {4, "System", 1}, {5, "ZSYSCOPY", 4}, {6, "ZSYSTRASH", 4}};
    clsRowSet* table = archive.FindRowSet("ZSYSFOLDERS");
    ASSERT_NE(table, nullptr);
    // Stops the test on a wrong count, because the loop below reads rows 0 to 5.
    ASSERT_EQ(table->GetRowCount(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(folders[i].name);
        EXPECT_EQ(table->GetIntFieldByName("Code", i), folders[i].code);
        EXPECT_EQ(table->GetTextFieldByName("Name", i).ToStd(), folders[i].name);
        EXPECT_EQ(table->GetIntFieldByName("Parent", i), folders[i].parent);
        EXPECT_EQ(archive.GetFolderId(folders[i].name), folders[i].code);
    }
    for (const char* empty : {"ZSYSVARS", "ZSYSSUBSTS", "ZSYST_CELLS", "ZSYSFILES"})
        EXPECT_EQ(archive.FindRowSet(empty)->GetRowCount(), 0) << empty;
}

TEST(ArchiveSystem, ExistingTablesKeepTheirRowsAndDefinitions) {
    clsArchivio archive;
    // Closing removes the tables made with the archive, so the two below can be added before the
    // system tables are created again.
    archive.Close();
    clsRowSet* options = AddTable(archive, "ZSYSOPTIONS", "Name,Value", "TT");
    ASSERT_NE(options, nullptr);
    // This ZSYSVARS lacks the Value field of the normal definition, which shows later that an
    // existing table is not brought up to the standard fields.
    clsRowSet* vars = AddTable(archive, "ZSYSVARS", "Name", "T");
    ASSERT_NE(vars, nullptr);
    AddValues(*vars, {"Kept"});
    archive.ClearModified();

    // Seventeen tables are missing and get created; the two added above are recognised by name and
    // left alone.
    archive.CreateSystemTables();
    EXPECT_TRUE(archive.GetModified());
    clsStrings all;
    EXPECT_EQ(archive.ListTables(all, -1), 19);
    // Comparing pointers shows that the table is still the same object, so row sets fetched before
    // the call stay usable.
    EXPECT_EQ(archive.FindRowSet("ZSYSOPTIONS"), options);
    EXPECT_EQ(options->GetRowCount(), 0); // no option row added to an existing table
    EXPECT_EQ(archive.FindRowSet("ZSYSVARS"), vars);
    EXPECT_EQ(vars->GetFieldsText().ToStd(), "Name");
    EXPECT_EQ(vars->GetRowCount(), 1);
    // This table was missing, so it is created together with its default rows, unlike ZSYSOPTIONS,
    // which existed and stays empty.
    EXPECT_EQ(archive.FindRowSet("ZSYSFOLDERS")->GetRowCount(), 6);

    // Creating them again changes nothing, the modified flag included: a
    // load that finds every system table leaves the archive unmodified.
    archive.ClearModified();
    archive.CreateSystemTables();
    EXPECT_FALSE(archive.GetModified());
    EXPECT_EQ(archive.FindRowSet("ZSYSFOLDERS")->GetRowCount(), 6);
    all.Clear(true);
    EXPECT_EQ(archive.ListTables(all, -1), 19);
}

// --- Folders -------------------------------------------------------------------

TEST(ArchiveSystem, DefaultFoldersFormATree) {
    clsArchivio archive;
    EXPECT_TRUE(archive.IsInFolder(1, 6));  // the trash lies below Tables
    EXPECT_TRUE(archive.IsInFolder(4, 5));  // ZSYSCOPY below System
    EXPECT_FALSE(archive.IsInFolder(2, 6)); // not below User
    EXPECT_FALSE(archive.IsInFolder(0, 3)); // the walk stops at the root
    // An unknown name gives 0, which is also the code of the root, so the result alone cannot tell
    // the two apart.
    EXPECT_EQ(archive.GetFolderId("Nessuna"), 0);

    clsStrings modules;
    EXPECT_EQ(archive.ListTables(modules, 3), 1);
    EXPECT_EQ(modules.ValueAt(0).ToStd(), "ZSYSMODULI");
    clsStrings system;
    // Without the subfolder option just the tables placed directly in the folder are listed: 18
    // here and 1 in Application, together the 19 found below Tables.
    EXPECT_EQ(archive.ListTables(system, 4), 18);
    clsStrings below;
    EXPECT_EQ(archive.ListTables(below, 1, {.withSubfolders = true}), 19);
}

TEST(ArchiveSystem, FoldersContains) {
    clsArchivio archive;
    clsRowSet* root = AddTable(archive, "Radice", "A", "T"); // folder 0
    ASSERT_NE(root, nullptr);
    clsRowSet* mine = AddTable(archive, "Mia", "A", "T");
    ASSERT_NE(mine, nullptr);
    // User lies below Tables, so the table counts as contained in both folders but not in System.
    mine->SetFolder(clsArchivio::kUserFolder);

    struct Case {
        const char* folders;
        const char* table;
        bool contains;
    } cases[] = {
        {"User", "Mia", true},
        {"Tables", "Mia", true}, // below
        {"System", "Mia", false},
        {"System,User", "Mia", false},    // the first folder decides
        {"Nessuna,User", "Mia", false},   // no such folder: code 0 decides
        {"Nessuna,User", "Radice", true}, // a table in the root
        {"", "Radice", false},            // no names: nothing decides
        {"System", "ZSYSOPTIONS", true},
        {"ZSYSTRASH", "ZSYSOPTIONS", false},
        {"User", "Nessuna", false}, // no such table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folders) + " / " + c.table);
        EXPECT_EQ(archive.FoldersContains(c.folders, c.table), c.contains);
    }
}

TEST(ArchiveSystem, AddFolderAfterTheDefaultsTakesCodeSeven) {
    clsArchivio archive;
    // A code of -1 asks for the next number. The default folders used 1 to 6, so this one gets 7.
    const int code = archive.AddFolder("Mie", -1, clsArchivio::kUserFolder);
    EXPECT_EQ(code, 7);
    EXPECT_EQ(archive.GetFolderId("Mie"), 7);
    // The walk goes up from 7 to User and from there to Tables, so a folder counts as inside its
    // parent's parent too.
    EXPECT_TRUE(archive.IsInFolder(1, 7));
}

TEST(ArchiveSystem, FolderWalksStopAtACycleOfParents) {
    clsArchivio archive;
    // Folders 7 and 8 are each other's parent, as a damaged file may have them.
    ASSERT_EQ(archive.AddFolder("Anello", 7, 8), 7);
    // The second folder closes the ring. The first was accepted while its parent 8 did not exist
    // yet, so AddFolder does not insist on a known parent.
    ASSERT_EQ(archive.AddFolder("Giro", 8, 7), 8);
    clsRowSet* table = AddTable(archive, "Persa", "A", "T");
    ASSERT_NE(table, nullptr);
    table->SetFolder(8);

    EXPECT_TRUE(archive.IsInFolder(7, 8));
    // A folder counts as being inside itself.
    EXPECT_TRUE(archive.IsInFolder(8, 8));
    // From 8 the parents run 7, 8, 7 and so on without meeting 1. The walk has to notice this and
    // answer false, or it would not end.
    EXPECT_FALSE(archive.IsInFolder(1, 8));
    EXPECT_FALSE(archive.FoldersContains("Tables", "Persa"));
    EXPECT_TRUE(archive.FoldersContains("Anello", "Persa"));
    clsStrings below;
    // The table in folder 8 is not reachable from Tables, so the count stays at the 19 system
    // tables.
    EXPECT_EQ(archive.ListTables(below, 1, {.withSubfolders = true}), 19);
}

// --- Options -------------------------------------------------------------------

TEST(ArchiveSystem, OptionsAreLookedUpInTheSessionTheOwnerAndTheTable) {
    clsArchivio archive;
    // Nothing loaded: the table answers.
    EXPECT_EQ(archive.GetOption("BACKUP_ON_SAVING").ToStd(), "true");
    // The built-in default for this option appears only after LoadOptions; until then a name
    // without a row gives an empty text.
    EXPECT_EQ(archive.GetOption("FT_FIELDS").ToStd(), "");

    archive.LoadOptions();
    EXPECT_EQ(archive.GetOption("FT_FIELDS").ToStd(), "Valore,NuovoValore");
    EXPECT_EQ(archive.GetOption("FT_FIELD").ToStd(), "@0");
    EXPECT_EQ(archive.GetOption("ft_field").ToStd(), "@0"); // the lists ignore case

    // The owner's list comes before the table, the session's before both.
    archive.GetOwner()->GetOptions().Put("UNITS", "owner");
    archive.GetCurrentUser()->GetOptions().Put("UNITS", "session");
    EXPECT_EQ(archive.GetOption("UNITS").ToStd(), "session");
    // The new session starts without the value put into the earlier one, so the owner's value
    // shows through.
    archive.Login();
    EXPECT_EQ(archive.GetOption("UNITS").ToStd(), "owner");

    archive.RemoveUser(-2);
    // Without a session the result is empty, even though the owner's list held a value for the
    // name.
    EXPECT_EQ(archive.GetOption("UNITS").ToStd(), "");
}

TEST(ArchiveSystem, LoadedOptionsKeepTheirDefaultsWhenSet) {
    clsArchivio archive;
    // With false as the last argument the option is written to the table, so the following load
    // finds it there.
    archive.SetOption("FT_FIELD", "Prezzo", false);
    archive.LoadOptions();
    // A default fills in only for a name without a row: FT_FIELD keeps the stored value, while
    // FT_FIELDS, which was not set, gets its default.
    EXPECT_EQ(archive.GetOption("FT_FIELD").ToStd(), "Prezzo");
    EXPECT_EQ(archive.GetOption("FT_FIELDS").ToStd(), "Valore,NuovoValore");
}

TEST(ArchiveSystem, SetOptionWritesOneRowPerName) {
    clsArchivio archive;
    clsRowSet* options = archive.FindRowSet("ZSYSOPTIONS");
    ASSERT_NE(options, nullptr);
    // A new archive is already marked as modified, so the flag is cleared first; otherwise the
    // check after SetOption would prove nothing.
    archive.ClearModified();

    archive.SetOption("UNITS", "dmm", false);
    // The default row BACKUP_ON_SAVING and the new UNITS row. Setting UNITS again below changes
    // its row instead of adding a third.
    EXPECT_EQ(options->GetRowCount(), 2);
    EXPECT_EQ(OptionRow(archive, "UNITS"), "dmm");
    EXPECT_TRUE(archive.GetModified());
    archive.SetOption("UNITS", "mm", false);
    EXPECT_EQ(options->GetRowCount(), 2);
    EXPECT_EQ(OptionRow(archive, "UNITS"), "mm");

    // Memory only: the session's parser has it, the table does not.
    archive.SetOption("ARRAY_SEPARATOR", "59", true);
    EXPECT_EQ(options->GetRowCount(), 2);
    EXPECT_EQ(archive.GetCurrentUser()->Options().ValueOf("ARRAY_SEPARATOR").ToStd(), "59");
    archive.SetOption("FT_FIELD", "Prezzo", true);
    // Options kept in memory also reach the session's own settings: FT_FIELD is what FtField
    // returns.
    EXPECT_EQ(archive.GetCurrentUser()->FtField().ToStd(), "Prezzo");
    // The session lists that GetOption reads are not touched.
    EXPECT_EQ(archive.GetCurrentUser()->GetOptions().Count(), 0);
}

TEST(ArchiveSystem, ALoadedOptionStaysInForceUntilTheNextLoad) {
    clsArchivio archive;
    archive.LoadOptions();
    // The row changes to "false" at once, but GetOption meets the list filled by LoadOptions
    // before the table and still answers "true". A caller that needs the new value has to load the
    // options again.
    archive.SetOption("BACKUP_ON_SAVING", "false", false);
    EXPECT_EQ(OptionRow(archive, "BACKUP_ON_SAVING"), "false");
    EXPECT_EQ(archive.GetOption("BACKUP_ON_SAVING").ToStd(), "true");
}

TEST(ArchiveSystem, OptionsWithoutTheOptionTable) {
    clsArchivio archive;
    archive.Close();
    // With no table to write to, the option is dropped without an error, and the lookup that
    // follows finds nothing.
    archive.SetOption("UNITS", "dmm", false);
    EXPECT_EQ(archive.GetOption("UNITS").ToStd(), "");
    // The defaults do not depend on the table, so loading still supplies them, and it does not
    // create ZSYSOPTIONS.
    archive.LoadOptions();
    EXPECT_EQ(archive.GetOption("FT_FIELD").ToStd(), "@0");
    EXPECT_EQ(archive.FindRowSet("ZSYSOPTIONS"), nullptr);
}

TEST(ArchiveSystem, ALoadReadsTheOptionsAndCreatesTheSystemTablesWhenAsked) {
    testsupport::TempDir dir;
    const std::string path = dir.File("opzioni.qvx");
    {
        // The block ends this archive's life before the file is loaded, so what the second archive
        // knows comes from the file alone.
        clsArchivio archive;
        archive.SetOption("UNITS", "dmm", false);
        // One system table is left out of the saved file, so a load that creates system tables can
        // be told from one that does not.
        archive.RemoveTable("ZSYSVARS", false);
        ASSERT_TRUE(archive.SaveAs(path.c_str(), 0, 0, {}, ""));
    }

    clsArchivio loaded;
    ASSERT_EQ(loaded.LoadArchive(path.c_str(), clsArchivio::clsLoadArchive()),
              clsArchivio::kLoadOk);
    // The owner's list now holds the rows of the file: UNITS as set above and the default
    // BACKUP_ON_SAVING.
    const clsStrings& owner = loaded.GetOwner()->GetOptions();
    EXPECT_EQ(owner.ValueOf("UNITS").ToStd(), "dmm");
    EXPECT_EQ(owner.ValueOf("BACKUP_ON_SAVING").ToStd(), "true");
    EXPECT_EQ(loaded.GetOption("FT_FIELDS").ToStd(), "Valore,NuovoValore");
    EXPECT_EQ(loaded.GetOption("FT_FIELD").ToStd(), "@0");
    // The loaded value stays in force until the next load.
    loaded.SetOption("UNITS", "mm", false);
    EXPECT_EQ(loaded.GetOption("UNITS").ToStd(), "dmm");
    // A load with default settings leaves the missing table missing.
    EXPECT_EQ(loaded.FindRowSet("ZSYSVARS"), nullptr);

    clsArchivio::clsLoadArchive create;
    create.createSystemTables = true;
    // Loading into the same archive again replaces its content, including the UNITS value set
    // after the first load. Only ZSYSVARS is missing from the file and has to be created.
    ASSERT_EQ(loaded.LoadArchive(path.c_str(), create), clsArchivio::kLoadOk);
    EXPECT_NE(loaded.FindRowSet("ZSYSVARS"), nullptr);
    clsStrings all;
    EXPECT_EQ(loaded.ListTables(all, -1), 19);
    // The option row of the file is not doubled by the creation.
    EXPECT_EQ(loaded.FindRowSet("ZSYSOPTIONS")->GetRowCount(), 2);
}
