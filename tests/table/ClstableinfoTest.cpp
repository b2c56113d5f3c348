/*
 * Checks how clsTableInfo builds a table definition from comma-separated field names and type
 * letters, and how later edits keep it consistent. Set parses the lists, including types, links
 * and auto-increment marks written inline after a name; when names and letters disagree it leaves
 * the definition empty. Letters, widths, the default order, key fields and the auto-increment
 * column all depend on the field list, so the edit tests compare them after a move, removal or
 * rename. Further cases cover SetKeepingFields as an equal of Set, name lookup, and which names
 * and letters a definition may hold.
 */
#include "table/Clstableinfo.h"

#include "tests/support/Tablecells.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using quilbase::clsString;
using testsupport::Str;
using zorvan::clsTableInfo;

namespace {

// Shortens the definitions below. Note the argument order: the default order comes before the key
// fields. The folder is fixed at 3 so that a refused definition, which reads 0, can be told from
// an accepted one.
void Define(clsTableInfo& def, const char* fields, const char* letters, const char* order = "",
            const char* keys = "", const char* linked = "", const char* formulas = "",
            const int* widths = nullptr) {
    // The definition's own address stands in as the owner. No row set lives there, so the pointer
    // serves only for comparison and must not be dereferenced.
    def.Set(reinterpret_cast<zorvan::clsRowSet*>(&def), {.name = "Tab",
                                                         .fields = fields,
                                                         .letters = letters,
                                                         .keyFields = keys,
                                                         .defaultOrder = order,
                                                         .widths = widths,
                                                         .folder = 3,
                                                         .linkedFields = linked,
                                                         .formulas = formulas});
}

} // namespace

TEST(Clstableinfo, DefinitionsFromFieldListsWithInlineTypes) {
    struct Case {
        const char* fields;
        const char* letters;
        const char* names; // empty: the definition was refused
        const char* outLetters;
        int autoIncColumn;
        const char* linked;
    };
    // Letters are joined in order of source: those passed separately come first, then the inline
    // ones. So "a,b,c(+)" with TD gives TDL, where (+) supplies an L and marks column 2 as
    // auto-increment. A comma inside a quoted part of an inline type does not split the list.
    // Inline types t and = are refused, and a trailing comma adds no field, so "a,,b," has three.
    const Case cases[] = {
        // letters inferred
        {"id(+),Nome(T),Prezzo(F)", "", "id,Nome,Prezzo", "LTF", 0, ""},
        {"idX(L=Tab.idX:Nome)", "", "idX", "L", -1, "idX=Tab.idX:Nome"},
        {"Tipo(T=|'0':'A, b'|'1':'c'),n(I)", "", "Tipo,n", "TI", -1, "Tipo=|'0':'A, b'|'1':'c'"},
        {"a(t),b(=)", "", "", "", -1, ""},
        // mixed: inline letters follow those given
        {"a,b(L)", "T", "a,b", "TL", -1, ""},
        {"a,b,c(+)", "TD", "a,b,c", "TDL", 2, ""},
        // invalid: letters and fields disagree
        {"a,b", "L", "", "", -1, ""},
        {"a(LL)", "", "", "", -1, ""},
        {"a(=Tab.a:b)", "", "", "", -1, ""},
        {"a,b", "TTT", "", "", -1, ""},
        // an apostrophe outside an inline type quotes nothing; empty pieces stay
        {"dell'anno,Altro", "TT", "dell'anno,Altro", "TT", -1, ""},
        {"l'a,b(L=T.b:'x,y'),c", "TT", "l'a,b,c", "TTL", -1, "b=T.b:'x,y'"},
        {"a,,b,", "TTT", "a,,b", "TTT", -1, ""},
        // an inline type that never closes runs to the end of the list
        {"a(T,b", "", "", "", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        clsTableInfo def;
        Define(def, c.fields, c.letters);
        EXPECT_EQ(Str(def.GetFieldsText()), c.names);
        EXPECT_EQ(Str(def.GetTypeLetters()), c.outLetters);
        EXPECT_EQ(def.GetAutoIncColumn(), c.autoIncColumn);
        EXPECT_EQ(Str(def.GetLinkedFieldsText()), c.linked);
        // An empty expected name list doubles as the sign of refusal. The owner and folder passed
        // in must then be gone too, not just the fields.
        if (*c.names == 0) {
            EXPECT_EQ(def.GetOwner(), nullptr);
            EXPECT_EQ(def.GetFieldCount(), 0);
            EXPECT_EQ(def.GetFolder(), 0);
        } else {
            EXPECT_EQ(def.GetOwner(), reinterpret_cast<zorvan::clsRowSet*>(&def));
            // The counter is 0 even when there is no auto-increment column; the column number -1
            // is what tells that.
            EXPECT_EQ(def.GetAutoIncCounter(), 0);
        }
    }
}

// A definition names only what differs from an empty one: whatever it leaves
// out, and every null text, is as Clear leaves it.
TEST(Clstableinfo, WhatADefinitionLeavesOutIsAsAnEmptyDefinitionHasIt) {
    clsTableInfo empty;
    // Serves as the reference, so the test follows whatever values Clear sets instead of repeating
    // them.
    empty.Clear();
    const clsTableInfo shortest(nullptr, {.fields = "a,b", .letters = "TL"});
    const clsTableInfo nulls(nullptr, {.name = nullptr,
                                       .fields = "a,b",
                                       .letters = "TL",
                                       .keyFields = nullptr,
                                       .defaultOrder = nullptr,
                                       .extraFields = nullptr,
                                       .linkedFields = nullptr,
                                       .extraText = nullptr,
                                       .formulas = nullptr});
    for (const clsTableInfo* def : {&shortest, &nulls}) {
        EXPECT_EQ(Str(def->GetFieldsText()), "a,b");
        EXPECT_EQ(Str(def->GetTypeLetters()), "TL");
        // Widths are compared with the constant because the cleared definition has no columns to
        // compare with.
        EXPECT_EQ(def->GetWidth(0), clsTableInfo::kDefaultWidth);
        EXPECT_EQ(def->GetWidth(1), clsTableInfo::kDefaultWidth);
        EXPECT_EQ(Str(def->GetName()), Str(empty.GetName()));
        EXPECT_EQ(Str(def->GetKeyFields()), Str(empty.GetKeyFields()));
        EXPECT_EQ(Str(def->GetDefaultOrder()), Str(empty.GetDefaultOrder()));
        EXPECT_EQ(Str(def->GetFilter()), Str(empty.GetFilter()));
        EXPECT_EQ(def->GetFilterOn(), empty.GetFilterOn());
        EXPECT_EQ(def->GetFolder(), empty.GetFolder());
        EXPECT_EQ(def->GetAutoIncColumn(), empty.GetAutoIncColumn());
        EXPECT_EQ(def->GetAutoIncCounter(), empty.GetAutoIncCounter());
        EXPECT_EQ(def->GetRemoveDeleted(), empty.GetRemoveDeleted());
        EXPECT_EQ(Str(def->GetOdbcDatabase()), Str(empty.GetOdbcDatabase()));
        EXPECT_EQ(def->GetOdbcStatement(), empty.GetOdbcStatement());
        EXPECT_EQ(Str(def->GetExtraFieldsText()), Str(empty.GetExtraFieldsText()));
        EXPECT_EQ(Str(def->GetLinkedFieldsText()), Str(empty.GetLinkedFieldsText()));
        EXPECT_EQ(Str(def->GetExtraText()), Str(empty.GetExtraText()));
        EXPECT_EQ(Str(def->GetFormulasText()), Str(empty.GetFormulasText()));
    }
}

// What a table block's reader does: Set from the name, fields and letters,
// edits of the folder, widths, order and auto-increment, then the rest with
// SetKeepingFields. The definition is the one Set makes of it all, also
// where SetKeepingFields has to take Set (inline types, linked fields,
// formulas).
TEST(Clstableinfo, SetKeepingFieldsMakesWhatSetMakes) {
    struct Case {
        const char* what;
        const char* fields;
        const char* letters;
        const char* linked;
        const char* formulas;
        int autoIncColumn;
    };
    const Case cases[] = {
        {"plain fields", "id,Nome,Prezzo", "LTF", "", "", 0},
        {"no auto-increment", "id,Nome,Prezzo", "LTF", "", "", -1},
        // Set's inline "(+)" wins over the column it is given.
        {"an inline type", "id(+),Nome,Prezzo", "TF", "", "", 2},
        {"linked fields", "id,Nome,Prezzo", "LTF", "Nome=Tab.Nome:x", "", -1},
        {"formulas", "id,Nome,Prezzo", "LTF", "", "Prezzo=1+1", -1},
    };
    // Turns a definition's address into an owner pointer, used only to be compared.
    const auto owner = [](const clsTableInfo& def) {
        return reinterpret_cast<zorvan::clsRowSet*>(const_cast<clsTableInfo*>(&def));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The widths as the reader passes them on: a stored 0 reads as 80.
        const int widths[] = {0, 120, 700};
        // Both definitions get these same parts. The counter is 9 only where an auto-increment
        // column is given, otherwise 0.
        clsTableInfo::Definition parts{.name = "Tab",
                                       .fields = c.fields,
                                       .letters = c.letters,
                                       .keyFields = "Nome",
                                       .defaultOrder = "Nome desc",
                                       .filter = "Prezzo > 1",
                                       .filterOn = true,
                                       .widths = widths,
                                       .folder = 4,
                                       .autoIncColumn = c.autoIncColumn,
                                       .autoIncCounter = c.autoIncColumn < 0 ? 0 : 9,
                                       .odbcDatabase = "odbc1",
                                       .odbcStatement = true,
                                       .linkedFields = c.linked,
                                       .extraText = "extra",
                                       .formulas = c.formulas};
        clsTableInfo kept;
        // This first step uses kept itself as the owner, while the later call passes the owner of
        // set, so the owner check fails if SetKeepingFields leaves the old one in place.
        kept.Set(owner(kept), {.name = "Tab", .fields = c.fields, .letters = c.letters});
        // A row count that the other definition never had: the comparison at the end shows that
        // SetKeepingFields does not carry it over.
        kept.SetRowCount(5);
        kept.SetFolder(parts.folder);
        kept.SetDefaultOrder(clsString(parts.defaultOrder));
        for (int i = 0; i < kept.GetFieldCount(); ++i)
            kept.SetWidth(i, widths[i]);
        // Widths are read back through GetWidth, which turns the stored 0 into 80, giving 80, 120,
        // 700. The vector must stay alive and unchanged until both calls below are done, since
        // parts holds just a pointer into it.
        std::vector<int> shown;
        for (int i = 0; i < kept.GetFieldCount(); ++i)
            shown.push_back(kept.GetWidth(i));
        parts.widths = shown.data();
        clsTableInfo set;
        set.Set(owner(set), parts);
        // Runs on a definition that already has fields, folder, order and widths, whereas set
        // started empty. From here on each property must agree, whichever way the definition was
        // reached.
        kept.SetKeepingFields(owner(set), parts);
        EXPECT_EQ(kept.GetOwner(), set.GetOwner());
        EXPECT_EQ(Str(kept.GetName()), Str(set.GetName()));
        EXPECT_EQ(Str(kept.GetFieldsText()), Str(set.GetFieldsText()));
        EXPECT_EQ(Str(kept.GetTypeLetters()), Str(set.GetTypeLetters()));
        EXPECT_EQ(Str(kept.GetLinkedFieldsText()), Str(set.GetLinkedFieldsText()));
        EXPECT_EQ(Str(kept.GetFormulasText()), Str(set.GetFormulasText()));
        EXPECT_EQ(Str(kept.GetExtraFieldsText()), Str(set.GetExtraFieldsText()));
        EXPECT_EQ(Str(kept.GetKeyFields()), Str(set.GetKeyFields()));
        EXPECT_EQ(Str(kept.GetDefaultOrder()), Str(set.GetDefaultOrder()));
        EXPECT_EQ(Str(kept.GetFilter()), Str(set.GetFilter()));
        EXPECT_EQ(kept.GetFilterOn(), set.GetFilterOn());
        EXPECT_EQ(kept.GetFolder(), set.GetFolder());
        EXPECT_EQ(kept.GetAutoIncColumn(), set.GetAutoIncColumn());
        EXPECT_EQ(kept.GetAutoIncCounter(), set.GetAutoIncCounter());
        EXPECT_EQ(Str(kept.GetOdbcDatabase()), Str(set.GetOdbcDatabase()));
        EXPECT_EQ(kept.GetOdbcStatement(), set.GetOdbcStatement());
        EXPECT_EQ(Str(kept.GetExtraText()), Str(set.GetExtraText()));
        EXPECT_EQ(kept.GetRemoveDeleted(), set.GetRemoveDeleted());
        EXPECT_EQ(kept.GetRowCount(), set.GetRowCount());
        EXPECT_EQ(kept.IsDamaged(), set.IsDamaged());
        EXPECT_EQ(kept.IsUserTable(), set.IsUserTable());
        EXPECT_EQ(kept.GetWidths(), set.GetWidths());
    }
}

TEST(Clstableinfo, LinkedFieldsAndFormulasFromTheirTexts) {
    clsTableInfo def;
    // An entry without a name or without a value is dropped, as with "=nothing" and "empty=". The
    // inline link of Tipo is added after those from the linked list. Formulas are separated by
    // carriage returns because a comma may be part of an expression.
    Define(def, "idUso,Tipo(T=|'0':'A'|'1':'B'),x", "LT", "", "",
           "idUso=Usi.idUso:Nome,=nothing,empty=", "x=a+b\r=skipped\rz=c");
    EXPECT_EQ(Str(def.GetLinkedFieldsText()), "idUso=Usi.idUso:Nome,Tipo=|'0':'A'|'1':'B'");
    EXPECT_EQ(Str(def.GetFormulasText()), "x=a+b\rz=c");

    clsTableInfo copy;
    // The texts read back must be accepted as input again, and the setters return the number of
    // entries, 2 each. ValueOf finds Tipo under "tipo".
    EXPECT_EQ(copy.SetLinkedFieldsText(def.GetLinkedFieldsText()), 2);
    EXPECT_EQ(copy.SetFormulasText(def.GetFormulasText()), 2);
    EXPECT_EQ(Str(copy.GetLinkedFields().ValueOf("tipo")), "|'0':'A'|'1':'B'");
    EXPECT_EQ(Str(copy.GetFormulas().ValueOf("z")), "c");
    EXPECT_EQ(copy.SetFieldsText("a,,b"), 3);
    EXPECT_EQ(Str(copy.GetFieldsText()), "a,,b");
    EXPECT_EQ(copy.GetTypeLetters().Length(), 0); // the caller sets the letters
}

TEST(Clstableinfo, FindFieldIgnoresCaseAndFallsBackForAtNames) {
    clsTableInfo both;
    Define(both, "Valore,NuovoValore,Nome", "FFT");
    clsTableInfo single;
    Define(single, "Nome,Valore", "TF");
    clsTableInfo none;
    Define(none, "Nome", "T");
    struct Case {
        const clsTableInfo* def;
        const char* name;
        int col;
    };
    // A name starting with @ stands for a value column. @1 picks NuovoValore where there is one
    // and falls back to Valore; @0, @x and a bare @ go to Valore. Without either column the result
    // is -1. Ordinary names must match in full, so "Nom" does not find Nome.
    const Case cases[] = {
        {&both, "@1", 1},       {&both, "@0", 0},  {&both, "@x", 0},   {&single, "@1", 1},
        {&single, "@0", 1},     {&none, "@1", -1}, {&both, "NOME", 2}, {&both, "Nom", -1},
        {&single, "valore", 1}, {&both, "@", 0},   {&none, "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.def->FindField(c.name), c.col);
    }
    EXPECT_EQ(both.GetFieldTypeByName("nome"), 'T');
    // An unknown name gives a zero character, which is not a type letter.
    EXPECT_EQ(both.GetFieldTypeByName("absent"), '\0');
}

TEST(Clstableinfo, EditsKeepLettersWidthsAndTheAutoIncrementColumnInStep) {
    const int widths[] = {10, 20, 30, 40};
    clsTableInfo def;
    // The inline (+) adds an L to TFD, so the start is a, b, c, id with letters TFDL, widths 10 to
    // 40 and auto-increment column 3. The steps below build on each other, so changing one alters
    // the expected values of those after it.
    Define(def, "a,b,c,id(+)", "TFD", "a,c,id", "id,a", "", "", widths);
    ASSERT_EQ(def.GetAutoIncColumn(), 3);

    // b goes from 1 to 3, and c and id each move down one place, taking their letters and widths
    // with them. The auto-increment column therefore goes from 3 to 2.
    EXPECT_TRUE(def.MoveField(1, 3)); // the auto-increment field shifts down
    EXPECT_EQ(Str(def.GetFieldsText()), "a,c,id,b");
    EXPECT_EQ(Str(def.GetTypeLetters()), "TDLF");
    EXPECT_EQ(def.GetWidths(), (std::vector<int>{10, 30, 40, 20}));
    EXPECT_EQ(def.GetAutoIncColumn(), 2);
    // A move onto itself and a target outside the list both return false and change nothing.
    EXPECT_FALSE(def.MoveField(1, 1));
    EXPECT_FALSE(def.MoveField(0, 9));

    // The name is matched without regard to case. Besides its letter and width, the field leaves
    // the default order, so "a,c,id" becomes "c,id".
    def.RemoveField("A"); // before the auto-increment column
    EXPECT_EQ(Str(def.GetFieldsText()), "c,id,b");
    EXPECT_EQ(Str(def.GetTypeLetters()), "DLF");
    EXPECT_EQ(Str(def.GetDefaultOrder()), "c,id");
    EXPECT_EQ(def.GetWidths(), (std::vector<int>{30, 40, 20}));
    EXPECT_EQ(def.GetAutoIncColumn(), 1);

    // id is one of the two fields exchanged, so the auto-increment column follows it from 1 to 0.
    EXPECT_TRUE(def.ExchangeFields(0, 1));
    EXPECT_EQ(Str(def.GetFieldsText()), "id,c,b");
    EXPECT_EQ(Str(def.GetTypeLetters()), "LDF");
    EXPECT_EQ(def.GetWidths(), (std::vector<int>{40, 30, 20}));
    EXPECT_EQ(def.GetAutoIncColumn(), 0);

    EXPECT_TRUE(def.MoveField(2, 0)); // backwards: the auto-increment field shifts up
    EXPECT_EQ(Str(def.GetFieldsText()), "b,id,c");
    EXPECT_EQ(Str(def.GetTypeLetters()), "FLD");
    EXPECT_EQ(def.GetWidths(), (std::vector<int>{20, 40, 30}));
    EXPECT_EQ(def.GetAutoIncColumn(), 1);
    EXPECT_EQ(def.FindField("ID"), 1);
    EXPECT_TRUE(def.MoveField(0, 2));
    EXPECT_EQ(Str(def.GetFieldsText()), "id,c,b");
    EXPECT_EQ(def.GetAutoIncColumn(), 0);
    EXPECT_FALSE(def.MoveField(-1, 0));
    EXPECT_EQ(Str(def.GetFieldName(-1)), "");
    EXPECT_EQ(Str(def.GetFieldName(3)), "");

    // "ID" is refused because id exists in another letter case. The lower-case letter t makes e an
    // array column, the third argument lists it among the extra fields, and its width starts at
    // 80.
    EXPECT_EQ(def.AddField("ID", 'T', true), -1);
    EXPECT_EQ(def.AddField("e", 't', true), 3);
    EXPECT_EQ(Str(def.GetExtraFieldsText()), "e");
    EXPECT_TRUE(def.IsArray(3));
    EXPECT_FALSE(def.IsArray(0));
    EXPECT_EQ(def.GetWidths(), (std::vector<int>{40, 30, 20, 80}));

    // With its column gone, auto-increment is switched off: both the column and the counter become
    // -1, so no other field inherits the numbering.
    def.RemoveField("id"); // the auto-increment column itself
    EXPECT_EQ(def.GetAutoIncColumn(), -1);
    EXPECT_EQ(def.GetAutoIncCounter(), -1);
    EXPECT_EQ(Str(def.GetDefaultOrder()), "c");
    def.RemoveField("absent");
    EXPECT_EQ(def.GetFieldCount(), 3);
    EXPECT_EQ(Str(def.GetTypeLetters()), "DFt");
    EXPECT_EQ(def.GetWidths(), (std::vector<int>{30, 20, 80}));
}

TEST(Clstableinfo, OnlyFieldsTheTableFileCanCarryEnter) {
    struct Case {
        // A std::string, not a char pointer, because one name contains a zero byte; its length of
        // 5 is given explicitly so that the x after the zero is kept.
        std::string name;
        char letter;
        bool taken;
    };
    // Parentheses and commas are refused because they would be read as an inline type or a
    // separator. Control characters, including 0x7F, are refused too, but bytes from 0x80 up pass.
    // Blanks may surround a name but not make up all of it.
    const Case cases[] = {
        // The block stores the names as a field list read with inline types.
        {"Importo (EUR)", 'T', false},
        {"Note(1)", 'T', false},
        {"a,b", 'T', false},
        {"fine)", 'T', false},
        {"", 'T', false},
        {"   ", 'T', false},
        {"tab\tulato", 'T', false},
        {"canc\x7F", 'T', false},
        {std::string("nul\0x", 5), 'T', false},
        {"VALORE", 'T', false}, // Valore exists, letter case ignored
        // The reader refuses a block with a letter it does not store.
        {"nuovo", 'X', false},
        {"nuovo", '1', false},
        {"nuovo", '\0', false},
        // Odd names the list carries as they are.
        {"Importo EUR", 'C', true},
        {" attorno ", 'T', true},
        {"dell'anno", 'F', true},
        {"Citt\xE0 \x80", 't', true},
        {"\"a.b\" #1 @x=y", '=', true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "\"" << c.name << "\" " << c.letter);
        const clsString name{std::string_view(c.name)};
        clsTableInfo def;
        Define(def, "id,Valore", "LT", "Valore");
        // CanTakeField must foretell what AddField does: a field that is taken gets index 2, and a
        // refused one returns -1 and leaves both fields and letters as they were.
        EXPECT_EQ(def.CanTakeField(name, c.letter), c.taken);
        EXPECT_EQ(def.AddField(name, c.letter, true), c.taken ? 2 : -1);
        EXPECT_EQ(def.GetFieldCount(), c.taken ? 3 : 2);
        EXPECT_EQ(Str(def.GetTypeLetters()), c.taken ? std::string("LT") + c.letter : "LT");
        EXPECT_EQ(def.HasStorableFields(), true);

        // A rename keeps the column's letter: only the name is judged.
        clsTableInfo renamed;
        Define(renamed, "id,Valore", "LT", "Valore");
        // Here nameTaken means that the name is accepted, not that it is in use. The fixed letter
        // T takes the letter out of the question, so "nuovo" can be a new name for id even in the
        // cases where its letter kept it from being added.
        const bool nameTaken = renamed.CanTakeField(name, 'T');
        EXPECT_EQ(renamed.RenameField("id", name), nameTaken);
        EXPECT_EQ(Str(renamed.GetFieldsText()), nameTaken ? c.name + ",Valore" : "id,Valore");
    }
    // A rename to the same name in other letters finds the name taken.
    clsTableInfo def;
    Define(def, "id,Valore", "LT");
    // The column being renamed counts among the existing names, so a change of letter case alone
    // is turned down.
    EXPECT_FALSE(def.RenameField("Valore", "VALORE"));

    // Whole definitions: each field against those before it.
    const struct {
        const char* fields;
        const char* letters;
        bool storable;
    } whole[] = {
        {"a,b", "TL", true},    {"", "", true},          {"a,A", "TT", false},
        {"a,,b", "TTT", false}, {"a, ,b", "TTT", false}, {"Note(1)", "", false},
        {"a,b", "TZ", false},
    };
    // def is reused, and each Define replaces the previous fields. The empty list passes because
    // it has no field that could fail; "a,A" fails at its second name, which equals the first when
    // case is ignored.
    for (const auto& w : whole) {
        SCOPED_TRACE(w.fields);
        Define(def, w.fields, w.letters);
        EXPECT_EQ(def.HasStorableFields(), w.storable);
    }
}

TEST(Clstableinfo, RenamingTouchesWholeItemsOfTheOrderAndKeyLists) {
    clsTableInfo def;
    // The old name occurs in three forms: twice in the order list in different letter case, and as
    // the tail of idUso. Both Uso and USO become Impiego, while idUso stays because whole items
    // are compared.
    Define(def, "idUso,Uso,x", "LTT", "Uso,idUso,USO", "idUso,uso");
    EXPECT_FALSE(def.RenameField("absent", "y"));
    // x is already a field, and case is ignored, so the rename is refused before anything changes.
    EXPECT_FALSE(def.RenameField("Uso", "X"));
    EXPECT_TRUE(def.RenameField("uso", "Impiego"));
    EXPECT_EQ(Str(def.GetFieldsText()), "idUso,Impiego,x");
    EXPECT_EQ(Str(def.GetDefaultOrder()), "Impiego,idUso,Impiego");
    EXPECT_EQ(Str(def.GetKeyFields()), "idUso,Impiego");
    EXPECT_EQ(def.FindField("impiego"), 1);
}

TEST(Clstableinfo, WidthsDefaultToEightyAndPrefixesQualifyNames) {
    // Zero and negative widths count as unset and read as 80, and so does a column that does not
    // exist.
    const int widths[] = {0, -5, 120};
    clsTableInfo def;
    Define(def, "a,T.b,c", "TTT", "a,c", "a", "", "", widths);
    EXPECT_EQ(def.GetWidth(0), 80);
    EXPECT_EQ(def.GetWidth(1), 80);
    EXPECT_EQ(def.GetWidth(2), 120);
    EXPECT_EQ(def.GetWidth(7), 80);
    EXPECT_EQ(def.SetWidth(0, 55), 55);
    EXPECT_EQ(def.GetWidth(0), 55);
    EXPECT_EQ(def.SetWidth(9, 66), 66);

    // Assign makes a copy so that both modes start from the same names. With true an existing
    // qualifier is kept behind the new one, so T.b becomes Q.T.b; with false it is replaced,
    // giving Q.b. The order and key lists get the prefix too, so they still name existing fields.
    clsTableInfo kept;
    kept.Assign(def);
    kept.SetPrefix("Q.", true);
    EXPECT_EQ(Str(kept.GetFieldsText()), "Q.a,Q.T.b,Q.c");
    def.SetPrefix("Q.", false);
    EXPECT_EQ(Str(def.GetFieldsText()), "Q.a,Q.b,Q.c");
    EXPECT_EQ(Str(def.GetDefaultOrder()), "Q.a,Q.c");
    EXPECT_EQ(Str(def.GetKeyFields()), "Q.a");
    EXPECT_EQ(def.FindField("q.b"), 1);

    def.Clear();
    EXPECT_EQ(def.GetFieldCount(), 0);
    EXPECT_EQ(def.GetAutoIncColumn(), -1);
    EXPECT_EQ(def.GetOwner(), nullptr);
}
