// The query handle guard: what it closes and when, over an archive face
// that records its closes and may fail on one, and the table store's guard
// over a host that runs no statement.
#include "table/Queryhandle.h"

#include "tests/support/Tablehost.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

using zorvan::clsQueryHandle;
using zorvan::clsQueryHandleOf;

namespace {

// Records every handle closed; with failing set, each close raises after
// recording, as a remote archive that loses the wire does.
struct Closes {
    int SqlClose(int handle) {
        closed.push_back(handle);
        if (failing) throw std::runtime_error("the wire is gone");
        return 1;
    }
    std::vector<int> closed;
    bool failing = false;
};

using Guard = clsQueryHandleOf<Closes>;

TEST(QueryHandle, ClosesWhatItWasGivenOnceAndNothingElse) {
    const struct {
        const char* what;
        int handle;
        bool closeByHand;
        bool release;
        std::vector<int> closed;
    } cases[] = {
        {"a handle, at the end of the block", 3, false, false, {3}},
        {"a handle closed by hand, not again at the end", 3, true, false, {3}},
        {"a negative handle is none", -1, false, false, {}},
        {"a negative handle closed by hand", -1, true, false, {}},
        {"a released handle is the caller's", 4, false, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Closes archive;
        {
            Guard guard(archive, c.handle);
            EXPECT_EQ(guard.Get(), c.handle);
            EXPECT_EQ(guard.Valid(), c.handle >= 0);
            if (c.closeByHand) guard.Close();
            if (c.release) {
                EXPECT_EQ(guard.Release(), c.handle);
            }
            if (c.closeByHand || c.release) {
                EXPECT_FALSE(guard.Valid());
            }
        }
        EXPECT_EQ(archive.closed, c.closed);
    }
}

// A close that fails is swallowed at the end of the block, also while an
// exception of the block's own leaves it; a close by hand reports it and
// leaves the guard holding nothing.
TEST(QueryHandle, AFailingCloseNeverRaisesFromTheEndOfABlock) {
    Closes archive;
    archive.failing = true;
    EXPECT_NO_THROW({ const Guard guard(archive, 1); });
    EXPECT_THROW(
        {
            const Guard guard(archive, 2);
            throw std::logic_error("inside");
        },
        std::logic_error);
    Guard guard(archive, 3);
    EXPECT_THROW(guard.Close(), std::runtime_error);
    EXPECT_FALSE(guard.Valid());
    EXPECT_EQ(archive.closed, (std::vector<int>{1, 2, 3}));
}

// A statement the host does not run leaves the guard holding nothing.
TEST(QueryHandle, TheTableStoresGuardOpensThroughItsHost) {
    testsupport::TableHost host;
    const clsQueryHandle guard(host, "select * from Persone", zorvan::QueryRows::All);
    EXPECT_FALSE(guard.Valid());
    EXPECT_EQ(guard.Get(), -1);
}

} // namespace
