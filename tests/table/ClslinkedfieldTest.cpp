/*
 * Tests how a linked field's definition text becomes either a fixed list of key and text pairs or
 * a select on a lookup table. Construction only splits the text; the first lookup loads the fixed
 * list, which then answers from key to text and back. A condition stays unfilled until a static
 * call puts in the values its callback returns.
 */
#include "table/Clslinkedfield.h"

#include "QuilBase/Clsstrings.h"
#include "table/Clsrowset.h"
#include "tests/support/Tablecells.h"

#include <gtest/gtest.h>
#include <string>

using quilbase::clsString;
using testsupport::Str;
using zorvan::clsLinkedField;
using zorvan::clsRowSet;

TEST(Clslinkedfield, TheThreeDefinitionFormsParse) {
    struct Case {
        const char* definition;
        const char* name;
        const char* table;
        const char* keyField;
        const char* condition;
        const char* description;
        const char* fixedList;
    };
    // A "?" opens a condition that runs up to ":" and keeps its # marks; "|" right after "="
    // starts a fixed list; without "=" the whole text is the name.
    const Case cases[] = {
        {"idTariffa=Tariffe.idTariffa:Nome", "idTariffa", "Tariffe", "idTariffa", "", "Nome", ""},
        {"idX=Tab.idX?idY#idY#:Nome", "idX", "Tab", "idX", "idY#idY#", "Nome", ""},
        {"Tipo=|'0':'A fasce'|'1':'A lettura'", "Tipo", "", "", "", "",
         "'0':'A fasce'|'1':'A lettura'"},
        {"", "", "", "", "", "", ""},
        {"NoEquals", "NoEquals", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definition);
        const clsLinkedField field(nullptr, c.definition);
        EXPECT_EQ(Str(field.GetName()), c.name);
        EXPECT_EQ(Str(field.GetTable()), c.table);
        EXPECT_EQ(Str(field.GetKeyField()), c.keyField);
        EXPECT_EQ(Str(field.GetCondition()), c.condition);
        EXPECT_EQ(Str(field.GetDescriptionField()), c.description);
        EXPECT_EQ(Str(field.GetFixedList()), c.fixedList);
        EXPECT_FALSE(field.IsLoaded());
    }
}

TEST(Clslinkedfield, AFixedListLoadsOnFirstLookupAndAnswersBothWays) {
    clsLinkedField field(nullptr, "Tipo=|'0':'A fasce'|'1':'A lettura'");
    EXPECT_EQ(Str(field.GetDescription("1")), "A lettura");
    EXPECT_TRUE(field.IsLoaded());
    EXPECT_EQ(field.GetLookup().Count(), 2);
    // Letter case is ignored, but the whole text must match: "a fasc" finds no key.
    EXPECT_EQ(Str(field.GetKey("a fasce")), "0");
    EXPECT_EQ(Str(field.GetKey("a fasc")), "");
    EXPECT_EQ(Str(field.GetDescription("9")), "");
    EXPECT_EQ(field.Load(-2), 2);
}

TEST(Clslinkedfield, ATableLookupStatementHasAWhereOnlyWithAFilter) {
    const clsLinkedField plain(nullptr, "idUso=Usi.idUso:Nome");
    EXPECT_EQ(Str(plain.BuildStatement(clsString())), "select idUso,Nome from Usi order by Nome");
    EXPECT_EQ(Str(plain.BuildStatement("idUso=0")),
              "select idUso,Nome from Usi where idUso=0 order by Nome");
}

TEST(Clslinkedfield, ConditionNamesBecomeZeroWithoutARowAndQuotedValuesWithOne) {
    const auto value = [](const clsString& name) -> clsString {
        return name == "idY" ? clsString("O'Hara') or ('1'='1") : clsString("@") + name;
    };
    // With -2 as the row, 0 replaces the callback's value, and the "=" missing after idX is added.
    EXPECT_EQ(Str(clsLinkedField::FillCondition("idX#idY#", -2, value)), "idX=0");
    // The name is trimmed before the callback sees it, and quotes inside the value are doubled so
    // it stays one SQL literal.
    EXPECT_EQ(Str(clsLinkedField::FillCondition("idX=# idY #", 4, value)),
              "idX='O''Hara'') or (''1''=''1'");
    // An empty name ends the walk; text after it is dropped.
    EXPECT_EQ(Str(clsLinkedField::FillCondition("a=#idY# and b=##rest", 4, value)),
              "a='O''Hara'') or (''1''=''1' and b=");
    EXPECT_EQ(Str(clsLinkedField::FillCondition("", 4, value)), "");
}
