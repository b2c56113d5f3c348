/*
 * Checks table cells whose value is computed from a formula each time they are read. The fixture
 * builds a small table, registers it with a host under the name its formulas use, and reads cells
 * through the row set or directly. Reads go through evaluation, while setters, clones and the file
 * form deal with the stored base text or the formula itself.
 */
#include "table/Clsformulafield.h"

#include "QuilBase/Clsfile.h"
#include "QuilBase/Clsstring.h"
#include "expr/Clsoperando.h"
#include "expr/Clsparser.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"
#include "tests/support/Tablehost.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

using quilbase::clsFile;
using quilbase::clsString;
using zorvan::clsField;
using zorvan::clsRowSet;
using zorvan::clsTFormulaField;

namespace {

// T(Nome T, Doppio = "T.Valore*2", Valore L, Rinvio = "T.Doppio"), three rows.
class FormulaFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        zorvan::clsTableInfo def;
        // Each '=' in the letters marks a formula column, here 1 and 3; the formulas are Name=text
        // entries separated by '\r'.
        def.Set(nullptr, {.name = "T",
                          .fields = "Nome,Doppio,Valore,Rinvio",
                          .letters = "T=L=",
                          .formulas = "Doppio=T.Valore*2\rRinvio=T.Doppio"});
        ASSERT_TRUE(t.SetTableInfo(def));
        for (int v : {21, 5, -1}) {
            const int at = t.NewRow(false);
            t.SetIntField(2, v, at);
            t.SetTextField(0, "n", at);
        }
        host.Register("T", &t);
    }
    clsField* Cell(int row, int col) { return t.GetRow(row)->GetField(col); }

    // The host is declared before the row set because t keeps its address; members are destroyed
    // in reverse order, so t goes first.
    testsupport::TableHost host;
    clsRowSet t{&host, clsRowSet::kKindTable};
};

TEST_F(FormulaFieldTest, EveryReadEvaluatesTheFormulaForItsOwnRow) {
    ASSERT_NE(dynamic_cast<clsTFormulaField<clsString>*>(Cell(0, 1)), nullptr);
    // The current row is 2, yet rows 0 and 1 must give 21*2 and 5*2: the cell's own row counts,
    // not the current one.
    t.SetCurrentRow(2);
    EXPECT_EQ(t.GetTextField(1, 0).ToStd(), "42");
    EXPECT_EQ(t.GetIntField(1, 1), 10);
    EXPECT_EQ(t.GetTextField(1, 2).ToStd(), "-2");
    t.SetIntField(2, 50, 1);
    EXPECT_EQ(Cell(1, 1)->GetString(0).ToStd(), "100");
    EXPECT_EQ(static_cast<int>(Cell(1, 1)->GetDouble(0)), 100);
}

TEST_F(FormulaFieldTest, FormulaColumnsAreNotPublishedSoAFormulaCannotReadOne) {
    // Rinvio refers to Doppio, itself a formula column, so it reads empty instead of "42".
    EXPECT_EQ(t.GetTextField(3, 0).ToStd(), "");
}

TEST_F(FormulaFieldTest, SettersLeaveTheResultAlone) {
    clsField* cell = Cell(0, 1);
    cell->SetInt(5, 0);
    cell->SetDouble(7.5, 0);
    EXPECT_EQ(cell->GetString(0).ToStd(), "42");
    cell->SetString("base", 0);
    EXPECT_EQ(cell->GetString(0).ToStd(), "42");
    // The copy is a plain text cell holding the base text.
    std::unique_ptr<clsField> copy(cell->Clone());
    EXPECT_EQ(dynamic_cast<clsTFormulaField<clsString>*>(copy.get()), nullptr);
    EXPECT_EQ(copy->GetString(0).ToStd(), "base");
}

TEST_F(FormulaFieldTest, TheCallersVariablesStayAsTheyWere) {
    zorvan::clsParser* user = host.GetCurrentUser();
    // The same name is planted in the user's parser: the formula must not pick up "outer", nor
    // leave the row's 21 behind.
    user->AddVariable2("T.Valore", zorvan::clsOperando(clsString("outer")));
    EXPECT_EQ(t.GetTextField(1, 0).ToStd(), "42");
    EXPECT_EQ(user->ComputeText("T.Valore", false, false).ToStd(), "outer");
}

TEST_F(FormulaFieldTest, ComparesAsTextWithATextCell) {
    zorvan::clsTField<clsString> text;
    text.SetString("42", 0);
    EXPECT_EQ(text.Compare(Cell(0, 1)), 0);
    EXPECT_EQ(Cell(0, 1)->Compare(&text), 0);
    text.SetString("43", 0);
    EXPECT_LT(Cell(0, 1)->Compare(&text), 0);
}

TEST_F(FormulaFieldTest, AFailingOrUnboundFormulaReadsEmpty) {
    // Without a row set even a formula that needs no column, such as 1+1, gives empty text.
    clsTFormulaField<clsString> free(nullptr, "1+1");
    EXPECT_EQ(free.GetString(0).ToStd(), "");
    zorvan::clsTableInfo def;
    // One formula cannot be parsed and the other is empty; both read as empty text and raise
    // nothing.
    def.Set(nullptr, {.name = "T",
                      .fields = "Nome,Doppio,Valore,Rinvio",
                      .letters = "T=L=",
                      .formulas = "Doppio=(1+\rRinvio="});
    ASSERT_TRUE(t.SetTableInfo(def));
    const int at = t.NewRow(false);
    EXPECT_EQ(t.GetTextField(1, at).ToStd(), "");
    EXPECT_EQ(t.GetTextField(3, at).ToStd(), "");
}

TEST_F(FormulaFieldTest, TheFileFormCarriesTheFormulaNotTheResult) {
    testsupport::TempDir dir;
    const clsString path(dir.File("cell.bin").c_str());
    for (const int key : {0, 0x5A17}) {
        {
            // The inner block closes the file, so everything is written before it is read back.
            clsFile file(path, "wb");
            ASSERT_TRUE(Cell(0, 1)->WriteToFile(key, 0, file));
        }
        if (key == 0) {
            // The leading byte, 10, equals the length of "T.Valore*2". The raw bytes are compared
            // for key 0 only; the other key is checked by reading back.
            EXPECT_EQ(testsupport::ReadWholeFile(path.ToStd()), std::string("\x0aT.Valore*2"));
        }
        // Starting from a different formula proves that reading replaced it.
        clsTFormulaField<clsString> read(nullptr, "other");
        clsFile file(path, "rb");
        ASSERT_EQ(read.ReadFromFile(key, 0, file), 1);
        EXPECT_EQ(read.GetFormula().ToStd(), "T.Valore*2");
    }
}

} // namespace
