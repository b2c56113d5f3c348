/*
 * Checks that KeepingReason runs a callable and answers its result or, when it throws, answers the
 * fallback and stores the exception's message in the caller's string. That string may be a
 * std::string or a clsString, and a success leaves it untouched.
 */
#include "QuilBase/Clsstring.h"
#include "QuilBase/Scopes.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

using quilbase::KeepingReason;

namespace {

// Has no std::exception base and so no what() to read; a fixed text has to stand in.
struct NotAnException {};

struct ReasonCase {
    const char* name;
    std::function<int()> f;
    int answer;
    const char* reason;
};

TEST(KeepingReason, AnswersTheResultOrTheFallbackAndKeepsWhy) {
    // The throwing lambdas spell out their int result, since a body that only throws would be
    // deduced as void and not fit std::function<int()>.
    const ReasonCase cases[] = {
        {"answer leaves the reason as it was", [] { return 7; }, 7, "earlier"},
        {"std exception", []() -> int { throw std::runtime_error("disco pieno"); }, -1,
         "disco pieno"},
        {"derived std exception", []() -> int { throw std::out_of_range("fuori"); }, -1, "fuori"},
        {"no std exception", []() -> int { throw NotAnException(); }, -1, "errore sconosciuto"},
        {"empty message", []() -> int { throw std::runtime_error(""); }, -1,
         "errore sconosciuto"},
    };
    for (const ReasonCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set afresh for each row, so a reason left by one row cannot pass for the next one's.
        std::string reason = "earlier";
        // An exception getting out here would end the loop and leave the later rows unchecked.
        try {
            EXPECT_EQ(KeepingReason(-1, reason, c.f), c.answer);
        } catch (...) {
            ADD_FAILURE() << "raised past the helper";
        }
        EXPECT_EQ(reason, c.reason);
    }
}

TEST(KeepingReason, TheReasonOfTheLastFailureStaysOverLaterSuccess) {
    quilbase::clsString reason;
    EXPECT_FALSE(KeepingReason(false, reason, []() -> bool { throw std::runtime_error("primo"); }));
    EXPECT_FALSE(
        KeepingReason(false, reason, []() -> bool { throw std::runtime_error("secondo"); }));
    EXPECT_TRUE(KeepingReason(false, reason, [] { return true; }));
    EXPECT_EQ(reason, quilbase::clsString("secondo"));
}

// The lambda appends through a reference before it throws, and nothing rolls that back.
TEST(KeepingReason, WorkDoneBeforeTheRaiseStays) {
    std::string done, reason;
    const std::string answer = KeepingReason(std::string("none"), reason, [&]() -> std::string {
        done += "a";
        throw std::runtime_error("stop");
    });
    EXPECT_EQ(answer, "none");
    EXPECT_EQ(done, "a");
    EXPECT_EQ(reason, "stop");
}

} // namespace
