// The archive's definition requests at sizes a remote peer can send: a
// definition of very many fields is set, and one with a repeat far down
// refused, with work in its length (counted as name comparisons, never
// timed); a prefix request is refused when the names it would make pass
// clsTableInfo::kMaxPrefixedName, and ordinary ones answer as before.
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"
#include "tests/support/Archives.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

using quilbase::clsString;
using quilbase::clsStrings;
using testsupport::AddTable;
using zorvan::clsArchivio;
using zorvan::clsRowSet;
using zorvan::clsTableInfo;

namespace {

constexpr int kFields = 20000;

std::string FieldList(int n, const char* last = nullptr) {
    std::string text;
    char name[32];
    for (int i = 0; i < n; ++i) {
        std::snprintf(name, sizeof name, "%sCampo_%06d", i > 0 ? "," : "", i);
        text += name;
    }
    if (last) text += std::string(",") + last;
    return text;
}

void Define(clsTableInfo& def, const char* table, const std::string& fields) {
    const std::size_t n =
        static_cast<std::size_t>(std::count(fields.begin(), fields.end(), ',')) + 1;
    def.Set(nullptr,
            {.name = table, .fields = fields.c_str(), .letters = std::string(n, 'T').c_str()});
}

std::string Fields(clsArchivio& archive, int handle) {
    clsStrings names;
    clsString letters;
    if (archive.SqlGetFields(handle, names, letters) != 0) return "?";
    std::string out;
    for (int i = 0; i < names.Count(); ++i)
        out += (i ? "," : "") + names.ValueAt(i).ToStd();
    return out;
}

class ArchiveTableinfoGrowthTest : public ::testing::Test {
protected:
    void SetUp() override {
        persone = AddTable(archive, "Persone", "Id,Nome", "LT");
        ASSERT_NE(persone, nullptr);
    }
    clsArchivio archive;
    clsRowSet* persone = nullptr;
};

} // namespace

TEST_F(ArchiveTableinfoGrowthTest, ADefinitionOfVeryManyFieldsIsSetAndARepeatFarDownRefused) {
    clsTableInfo def;
    Define(def, "Persone", FieldList(kFields));
    std::uint64_t before = clsTableInfo::NameComparisons();
    EXPECT_TRUE(archive.SqlSetTableInfo(-1, def));
    EXPECT_LE(clsTableInfo::NameComparisons() - before, static_cast<std::uint64_t>(kFields));
    ASSERT_EQ(persone->GetColCount(), kFields);
    EXPECT_EQ(persone->GetFieldName(kFields - 1).ToStd(), "Campo_019999");
    EXPECT_EQ(persone->FindField("campo_012345"), 12345);

    // A repeat of the fourth name, in other letters, at the very end.
    clsTableInfo repeated;
    Define(repeated, "Persone", FieldList(kFields, "CAMPO_000003"));
    ASSERT_EQ(repeated.GetFieldCount(), kFields + 1);
    before = clsTableInfo::NameComparisons();
    EXPECT_FALSE(archive.SqlSetTableInfo(-1, repeated));
    EXPECT_LE(clsTableInfo::NameComparisons() - before, static_cast<std::uint64_t>(kFields + 1));
    EXPECT_FALSE(archive.SetTableInfo(repeated));
    const int handle = archive.SqlQuery("select Campo_000000 from Persone", zorvan::QueryRows::All);
    ASSERT_GE(handle, 0);
    EXPECT_FALSE(archive.SqlSetSourceTableInfo(handle, repeated));
    archive.SqlClose(handle);
    // The table is as the first definition left it.
    EXPECT_EQ(persone->GetColCount(), kFields);
    EXPECT_EQ(persone->GetFieldsText().ToStd(), FieldList(kFields));

    // A short definition with a repeat is refused as before.
    Define(repeated, "Persone", "Id,Nome,id");
    EXPECT_FALSE(archive.SqlSetTableInfo(-1, repeated));
    Define(def, "Persone", "Id,Nome");
    EXPECT_TRUE(archive.SqlSetTableInfo(-1, def));
    EXPECT_EQ(persone->GetFieldsText().ToStd(), "Id,Nome");
}

TEST_F(ArchiveTableinfoGrowthTest, APrefixRequestIsRefusedWhenItsNamesWouldPassTheBound) {
    const int handle = archive.SqlQuery("select * from Persone", zorvan::QueryRows::All);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(archive.SqlSetPrefix(handle, "Persone.", false), 1);
    EXPECT_EQ(Fields(archive, handle), "Persone.Id,Persone.Nome");

    // Refused whole: the names stay.
    const std::string huge(1 << 20, 'x');
    EXPECT_EQ(archive.SqlSetPrefix(handle, huge.c_str(), false), 0);
    EXPECT_EQ(archive.SqlSetPrefix(handle, huge.c_str(), true), 0);
    const std::string over(clsTableInfo::kMaxPrefixedName - 3, 'x');
    EXPECT_EQ(archive.SqlSetPrefix(handle, over.c_str(), false), 0); // "Nome" passes by one
    EXPECT_EQ(Fields(archive, handle), "Persone.Id,Persone.Nome");
    const std::string fits(clsTableInfo::kMaxPrefixedName - 4, 'x');
    EXPECT_EQ(archive.SqlSetPrefix(handle, fits.c_str(), false), 1);
    EXPECT_EQ(Fields(archive, handle), fits + "Id," + fits + "Nome");

    // A handle naming nothing answers 0 as before; the table keeps its names.
    EXPECT_EQ(archive.SqlSetPrefix(9999, "Q.", false), 0);
    EXPECT_EQ(persone->GetFieldsText().ToStd(), "Id,Nome");
    archive.SqlClose(handle);
}
