// Nostatements: the archive's tests run the archive without the SQL floor
// above it, so no statement runs there. The archive runs statements of its
// own (reading its options and folders while it starts and loads); here each
// answers -1, as a statement that found nothing, and the archive goes on
// without their rows. A program without any statements installed raises at
// its first statement instead (table/Rowsetstatements.h).
#include "QuilBase/Clsstring.h"
#include "table/Rowsetstatements.h"

namespace {

class NoStatements final : public zorvan::clsRowSetStatements {
public:
    int Execute(zorvan::clsRowSet&, const quilbase::clsString&, zorvan::QueryRows) override {
        return -1;
    }
    int Reload(zorvan::clsRowSet&) override { return -1; }
    int ReloadFromMasterSources(zorvan::clsRowSet&, const quilbase::clsString&,
                                const quilbase::clsString&) override {
        return -1;
    }
    int Join(zorvan::clsRowSet&, int, const quilbase::clsString&, const quilbase::clsString&,
             const quilbase::clsString&, const quilbase::clsString&) override {
        return -1;
    }
    // Nothing runs here, a select no more than another statement.
    bool IsSelect(const quilbase::clsString&) const override { return false; }
};

NoStatements gNone;

[[maybe_unused]] const bool gInstalled = (zorvan::clsRowSetStatements::Install(gNone), true);

} // namespace
