// A data set over an archive that raises everywhere, as a remote archive does
// once its connection is gone: the reads its header names answer their
// fallback and keep why, the others let the raise go on.
#include "QuilBase/Clsstring.h"
#include "components/controls/Zorvandataset.h"
#include "platform/vcl/core/Sysutils.h"
#include "tests/support/Condomini.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using quilbase::clsString;
using testsupport::kInterni;

namespace {

// Raises from the cursor's row and from a new query while lost is set: the
// first calls a typed read and a reload make.
class LostArchive : public TZorvanArchive {
public:
    using TZorvanArchive::TZorvanArchive;
    int SqlGetCurrentRow(const int handle) override {
        Check();
        return TZorvanArchive::SqlGetCurrentRow(handle);
    }
    int SqlQuery(const clsString& sql, const clsString& name) override {
        Check();
        return TZorvanArchive::SqlQuery(sql, name);
    }
    bool lost = false;

private:
    void Check() const {
        if (lost) throw Exception("connessione persa");
    }
};

class DataSetLost : public testsupport::CondominiTest {
protected:
    void SetUp() override {
        CondominiTest::SetUp();
        archive.SetArchive(clsString(Path().c_str()));
        archive.SetConnected(true);
        ASSERT_TRUE(archive.GetConnected());
        units = std::make_unique<TZorvanDataSet>(nullptr);
        units->SetSql(kInterni);
        units->SetZorvanArchive(&archive);
        units->SetConnected(true);
        ASSERT_TRUE(units->GetConnected());
    }
    void TearDown() override { units.reset(); }

    LostArchive archive{nullptr};
    std::unique_ptr<TZorvanDataSet> units;
};

struct FallbackCase {
    const char* what;
    std::function<double(TZorvanDataSet&)> read;
    double fallback;
};

// Before, a typed read raised (the row to come back to was read outside the
// guard), and a reload answered false with no reason.
TEST_F(DataSetLost, ReadsThatFallBackKeepWhy) {
    const FallbackCase cases[] = {
        {"int", [](TZorvanDataSet& d) { return d.GetIntFieldByColumn(0, 1, kPlainField); }, 0},
        {"double", [](TZorvanDataSet& d) { return d.GetDoubleFieldByColumn(0, 1, kPlainField); },
         0},
        {"reload", [](TZorvanDataSet& d) { return d.Reload(true) ? 1.0 : 0.0; }, 0},
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.what);
        archive.lost = true;
        double answer = -99;
        EXPECT_NO_THROW(answer = c.read(*units));
        archive.lost = false;
        EXPECT_EQ(answer, c.fallback);
        EXPECT_EQ(units->GetReadError(), clsString("connessione persa"));
        units->Reload(true);
        ASSERT_TRUE(units->GetConnected());
    }
}

// The moves that notify and the text reads raise, as the header says.
TEST_F(DataSetLost, TheOthersLetTheRaiseGoOn) {
    const std::function<void(TZorvanDataSet&)> raising[] = {
        [](TZorvanDataSet& d) { d.GetCurrentRow(); },
        [](TZorvanDataSet& d) { d.SetCurrentRow(1); },
        [](TZorvanDataSet& d) { d.PostChanges(); },
    };
    for (const auto& call : raising) {
        archive.lost = true;
        EXPECT_THROW(call(*units), Exception);
        archive.lost = false;
    }
}

} // namespace
