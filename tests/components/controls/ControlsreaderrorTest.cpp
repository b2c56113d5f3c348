// Controls over an archive that raises (as a remote archive does when its
// connection goes): a data set answers its fallback and keeps why; a sheet's
// formula shows it as its error.
#include "QuilBase/Clsstring.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatasource.h"
#include "components/controls/Zorvansheet.h"
#include "platform/vcl/core/Sysutils.h"
#include "tests/support/Condomini.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using quilbase::clsString;
using testsupport::kInterni;

namespace {

// An archive component whose reads raise while failing is set.
class FailingArchive : public TZorvanArchive {
public:
    using TZorvanArchive::TZorvanArchive;
    int SqlGetRowCount(const int handle) override {
        Check();
        return TZorvanArchive::SqlGetRowCount(handle);
    }
    int SqlSetCurrentRow(const int handle, const int row) override {
        Check();
        return TZorvanArchive::SqlSetCurrentRow(handle, row);
    }
    int SqlFindRowByIdObj(const int handle, const unsigned int id) const override {
        Check();
        return TZorvanArchive::SqlFindRowByIdObj(handle, id);
    }
    int SqlAddVariables(const int handle, const clsString& prefix) override {
        Check();
        return TZorvanArchive::SqlAddVariables(handle, prefix);
    }
    int SqlGetIntFieldByColumn(const int handle, const int column, const int index) override {
        Check();
        return TZorvanArchive::SqlGetIntFieldByColumn(handle, column, index);
    }
    clsString Compute(const clsString& expression) override {
        Check();
        return TZorvanArchive::Compute(expression);
    }
    bool failing = false;

private:
    void Check() const {
        if (failing) throw Exception("no connection");
    }
};

class DataSetReadError : public testsupport::CondominiTest {
protected:
    void SetUp() override {
        CondominiTest::SetUp();
        failing.SetArchive(clsString(Path().c_str()));
        failing.SetConnected(true);
        ASSERT_TRUE(failing.GetConnected());
        Open();
        ASSERT_GT(units->GetRowCount(), 1);
    }
    void Open() {
        units = std::make_unique<TZorvanDataSet>(nullptr);
        units->SetSql(kInterni);
        units->SetZorvanArchive(&failing);
        units->SetConnected(true);
        ASSERT_TRUE(units->GetConnected());
    }
    void TearDown() override { units.reset(); }

    FailingArchive failing{nullptr};
    std::unique_ptr<TZorvanDataSet> units;
};

struct ReadCase {
    const char* what;
    std::function<int(TZorvanDataSet&)> read;
    int fallback;
};

// Before, every one of these answered its fallback and the reason was lost.
TEST_F(DataSetReadError, AReadThatRaisesAnswersItsFallbackAndKeepsWhy) {
    const ReadCase cases[] = {
        {"row count", [](TZorvanDataSet& d) { return d.GetRowCount(); }, -1},
        {"silent move", [](TZorvanDataSet& d) { return d.SetTemporaryRow(1) ? 1 : 0; }, 0},
        {"row by id", [](TZorvanDataSet& d) { return d.FindRowByIdObj(1); }, -1},
        {"variables", [](TZorvanDataSet& d) { return d.AddVariables("Unita."); }, 0},
        {"field at a row",
         [](TZorvanDataSet& d) { return d.GetIntFieldByColumn(0, 1, kPlainField); }, 0},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        failing.failing = false;
        c.read(*units);
        EXPECT_EQ(units->GetReadError(), clsString());
        failing.failing = true;
        EXPECT_EQ(c.read(*units), c.fallback);
        EXPECT_EQ(units->GetReadError(), clsString("no connection"));
        // The reason stays until the next failure, which replaces it.
        failing.failing = false;
        c.read(*units);
        EXPECT_EQ(units->GetReadError(), clsString("no connection"));
    }
}

// Before, the raise read as a formula without error and an empty result.
TEST_F(DataSetReadError, ASheetFormulaWhoseArchiveRaisesShowsItAsItsError) {
    TZorvanDataSource source(nullptr);
    source.SetZorvanDataSet(units.get());
    TZorvanSheet sheet(nullptr);
    sheet.SetZorvanDataSource(&source);
    clsString error;
    EXPECT_FALSE(sheet.Compute("1+2", error).IsEmpty());
    error.Clear();
    failing.failing = true;
    EXPECT_TRUE(sheet.Compute("1+2", error).IsEmpty());
    EXPECT_EQ(error, clsString("no connection"));
    failing.failing = false;
    sheet.SetZorvanDataSource(nullptr);
}

} // namespace
