// How the work of a definition grows: a whole definition is checked, and its
// linked fields and formulas read, with work in its length (counted as name
// comparisons, never timed), and a prefix makes no name longer than
// clsTableInfo::kMaxPrefixedName, so what it makes is sized by the names.
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"
#include "tests/support/Rowsets.h"
#include "tests/support/Tablehost.h"

#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

using quilbase::clsString;
using quilbase::clsStrings;
using zorvan::clsTableInfo;

namespace {

constexpr int kMax = clsTableInfo::kMaxPrefixedName;

// "Campo_000000,Campo_000001,...": names of one length, alike up to their
// last digits, as a generated table has them.
std::string FieldList(int n) {
    std::string text;
    char name[32];
    for (int i = 0; i < n; ++i) {
        std::snprintf(name, sizeof name, "%sCampo_%06d", i > 0 ? "," : "", i);
        text += name;
    }
    return text;
}

void Define(clsTableInfo& def, const std::string& fields, const std::string& letters,
            const char* keys = "", const char* order = "", const std::string& linked = "",
            const std::string& formulas = "") {
    def.Set(nullptr, {.name = "Tab",
                      .fields = fields.c_str(),
                      .letters = letters.c_str(),
                      .keyFields = keys,
                      .defaultOrder = order,
                      .linkedFields = linked.c_str(),
                      .formulas = formulas.c_str()});
}

void DefineAllText(clsTableInfo& def, const std::string& fields, int n) {
    Define(def, fields, std::string(static_cast<std::size_t>(n), 'T'));
}

std::uint64_t Comparisons() {
    return clsTableInfo::NameComparisons();
}

std::string Pairs(const clsStrings& list) {
    std::string out;
    for (int i = 0; i < list.Count(); ++i)
        out += list.KeyAt(i).ToStd() + "=" + list.ValueAt(i).ToStd() + ";";
    return out;
}

} // namespace

// --- Whole definitions ---------------------------------------------------------------------

TEST(TableinfoGrowth, AWholeDefinitionIsCheckedWithWorkInItsLength) {
    constexpr int n = 20000;
    clsTableInfo def;
    DefineAllText(def, FieldList(n), n);
    ASSERT_EQ(def.GetFieldCount(), n);
    std::uint64_t before = Comparisons();
    EXPECT_TRUE(def.HasStorableFields());
    // A scan of the names before each would compare n(n-1)/2 pairs.
    EXPECT_LE(Comparisons() - before, static_cast<std::uint64_t>(n));

    // A repeat far down the list, in other letters, is still found.
    DefineAllText(def, FieldList(n) + ",CAMPO_000003", n + 1);
    ASSERT_EQ(def.GetFieldCount(), n + 1);
    before = Comparisons();
    EXPECT_FALSE(def.HasStorableFields());
    // The repeat itself is one comparison, counted.
    EXPECT_GE(Comparisons() - before, 1u);
    EXPECT_LE(Comparisons() - before, static_cast<std::uint64_t>(n + 1));

    // So is a field the block cannot carry, and a letter it does not store.
    DefineAllText(def, FieldList(n) + ", ", n + 1);
    EXPECT_FALSE(def.HasStorableFields());
    Define(def, FieldList(n), std::string(n - 1, 'T') + "Z");
    EXPECT_FALSE(def.HasStorableFields());
}

TEST(TableinfoGrowth, RepeatsAreNamesEqualAsTheListsCompareThem) {
    const struct {
        const char* fields;
        bool storable;
    } cases[] = {
        // a-z folded, nothing else.
        {"abc,ABC", false},   {"Nome,x,y,z,nOME", false}, {"Citt\xE0,CITT\xC0", true},
        {"ab,abc,a,b", true}, {"a.b,A.B", false},         {" a,a", true},
        {"a,a ", true},       {"_x,_X", false},           {"[a],[A]", false},
        {"@a,`a", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        clsTableInfo def;
        const clsString fields(c.fields);
        clsStrings names;
        names.Split(fields, ',');
        DefineAllText(def, c.fields, names.Count());
        ASSERT_EQ(def.GetFieldCount(), names.Count());
        EXPECT_EQ(def.HasStorableFields(), c.storable);
        // The same verdict as taking the fields one at a time.
        clsTableInfo built;
        bool all = true;
        for (int i = 0; i < names.Count(); ++i)
            all = built.AddField(names.ValueAt(i), 'T', false) >= 0 && all;
        EXPECT_EQ(all, c.storable);
    }
}

TEST(TableinfoGrowth, RepeatedLinkedFieldsAndFormulasKeepTheFirstPlaceAndTheLastDefinition) {
    // As clsStrings::Set leaves them: the later spelling and definition.
    clsTableInfo def;
    Define(def, "a,b(L=T.b:'x,y'),c", "TT", "", "", "A=T.a:z,c=T.c:n,a=T.a:w", "f=1+1\rG=2\rF=3");
    EXPECT_EQ(Pairs(def.GetLinkedFields()), "a=T.a:w;c=T.c:n;b=T.b:'x,y';");
    EXPECT_EQ(Pairs(def.GetFormulas()), "F=3;G=2;");

    clsStrings linked, formulas;
    for (const char* pair : {"A=T.a:z", "c=T.c:n", "a=T.a:w", "b=T.b:'x,y'"}) {
        const clsString text(pair);
        const int eq = text.Find('=');
        linked.Set(quilbase::Left(text, eq), quilbase::Rest(text, eq + 1));
    }
    formulas.Set("f", "1+1");
    formulas.Set("G", "2");
    formulas.Set("F", "3");
    EXPECT_EQ(Pairs(def.GetLinkedFields()), Pairs(linked));
    EXPECT_EQ(Pairs(def.GetFormulas()), Pairs(formulas));

    // Very many, each given twice: work in the length of the texts.
    constexpr int n = 20000;
    std::string linkedText, formulaText;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < n; ++i) {
            const std::string name = "F" + std::to_string(i);
            const std::string tail = std::to_string(round);
            linkedText += (linkedText.empty() ? "" : ",") + name + "=T." + name + ":" + tail;
            formulaText += (formulaText.empty() ? "" : "\r") + name + "=" + tail;
        }
    }
    const std::uint64_t before = Comparisons();
    Define(def, "a", "T", "", "", linkedText, formulaText);
    EXPECT_LE(Comparisons() - before, static_cast<std::uint64_t>(4 * n));
    ASSERT_EQ(def.GetLinkedFields().Count(), n);
    ASSERT_EQ(def.GetFormulas().Count(), n);
    EXPECT_EQ(def.GetLinkedFields().KeyAt(n - 1).ToStd(), "F" + std::to_string(n - 1));
    EXPECT_EQ(def.GetLinkedFields().ValueAt(n - 1).ToStd(), "T.F" + std::to_string(n - 1) + ":1");
    EXPECT_EQ(def.GetFormulas().ValueAt(0).ToStd(), "1");
}

// --- Prefixes ------------------------------------------------------------------------------

TEST(TableinfoGrowth, APrefixMakesNoNameOrItemLongerThanTheBound) {
    // Up to the bound the prefix goes in as before.
    const std::string fits = std::string(kMax - 2, 'x') + ".";
    clsTableInfo def;
    Define(def, "a,T.b,c", "TTT", "a", "a,c");
    EXPECT_TRUE(def.SetPrefix(fits.c_str(), false));
    EXPECT_EQ(def.GetFieldsText().ToStd(), fits + "a," + fits + "b," + fits + "c");
    EXPECT_EQ(def.GetKeyFields().ToStd(), fits + "a");
    EXPECT_EQ(def.GetDefaultOrder().ToStd(), fits + "a," + fits + "c");
    EXPECT_EQ(def.GetFieldName(1).Length(), kMax);

    // One byte more is refused whole: nothing changes.
    const struct {
        const char* what;
        const char* fields;
        const char* keys;
        const char* order;
        std::string prefix;
        bool keepQualifier;
    } refused[] = {
        {"a name", "a,b", "", "", std::string(kMax, 'x'), false},
        {"the qualifier kept", "a,T.b", "", "", std::string(kMax - 2, 'x'), true},
        {"a key item", "a", "a,bbbb", "", std::string(kMax - 3, 'x'), false},
        {"an order item", "a", "", "bbbb,a", std::string(kMax - 3, 'x'), false},
        {"an empty order item", "", "", ",", std::string(kMax + 1, 'x'), false},
        {"the 1 MB prefix", "a,b", "", "", std::string(1 << 20, 'x'), false},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        clsStrings names;
        names.Split(r.fields, ',');
        Define(def, r.fields, std::string(static_cast<std::size_t>(names.Count()), 'T'), r.keys,
               r.order);
        ASSERT_EQ(def.GetFieldCount(), names.Count());
        EXPECT_FALSE(def.SetPrefix(r.prefix.c_str(), r.keepQualifier));
        EXPECT_EQ(def.GetFieldsText().ToStd(), r.fields);
        EXPECT_EQ(def.GetKeyFields().ToStd(), r.keys);
        EXPECT_EQ(def.GetDefaultOrder().ToStd(), r.order);
    }
    // The qualifier a prefix replaces does not count.
    Define(def, "a,T.b", "TT");
    EXPECT_TRUE(def.SetPrefix(std::string(kMax - 1, 'x').c_str(), false));
    EXPECT_EQ(def.GetFieldName(1).Length(), kMax);

    // A definition with nothing to put a prefix in front of takes any.
    clsTableInfo empty;
    EXPECT_TRUE(empty.SetPrefix(std::string(1 << 20, 'x').c_str(), true));
    EXPECT_EQ(empty.GetFieldCount(), 0);
}

TEST(TableinfoGrowth, WhatAPrefixMakesIsSizedByTheNames) {
    // The 1 MB prefix on a thousand fields would make a gigabyte of names.
    constexpr int n = 1000;
    clsTableInfo def;
    DefineAllText(def, FieldList(n), n);
    const int fieldsText = def.GetFieldsText().Length();
    EXPECT_FALSE(def.SetPrefix(std::string(1 << 20, 'x').c_str(), false));
    EXPECT_EQ(def.GetFieldsText().Length(), fieldsText);

    // Prefixes kept one in front of the other stop at the bound: "Q." k
    // times in front of "a" is at most kMax bytes long.
    Define(def, "a,b", "TT", "a", "b");
    int taken = 0;
    for (int i = 0; i < 1000; ++i)
        taken += def.SetPrefix("Q.", true) ? 1 : 0;
    EXPECT_EQ(taken, (kMax - 1) / 2);
    EXPECT_EQ(def.GetFieldName(0).Length(), 1 + 2 * taken);
    EXPECT_LE(def.GetFieldName(0).Length(), kMax);
    EXPECT_EQ(def.GetFieldsText().Length(), 2 * (1 + 2 * taken) + 1);
    EXPECT_EQ(def.GetKeyFields().Length(), 1 + 2 * taken);
    EXPECT_EQ(def.FindField(def.GetFieldName(1)), 1);

    // Ordinary prefixes as before.
    Define(def, "a,T.b,c", "TTT", "a,b", "c");
    EXPECT_TRUE(def.SetPrefix("Clienti.", true));
    EXPECT_EQ(def.GetFieldsText().ToStd(), "Clienti.a,Clienti.T.b,Clienti.c");
    EXPECT_EQ(def.GetKeyFields().ToStd(), "Clienti.a,Clienti.b");
    EXPECT_EQ(def.GetDefaultOrder().ToStd(), "Clienti.c");
    EXPECT_TRUE(def.SetPrefix("Q.", false));
    EXPECT_EQ(def.GetFieldsText().ToStd(), "Q.a,Q.b,Q.c");
}

TEST(TableinfoGrowth, ARowSetAnswersItsDefinitionsVerdictOnAPrefix) {
    testsupport::TableHost host;
    zorvan::clsRowSet rs(&host, zorvan::clsRowSet::kKindTable);
    ASSERT_TRUE(testsupport::Define(rs, "Tab", "a,b", "TT"));
    EXPECT_TRUE(rs.SetPrefix("Tab.", true));
    EXPECT_EQ(rs.GetFieldsText().ToStd(), "Tab.a,Tab.b");
    EXPECT_FALSE(rs.SetPrefix(std::string(kMax, 'x').c_str(), true));
    EXPECT_EQ(rs.GetFieldsText().ToStd(), "Tab.a,Tab.b");
}
