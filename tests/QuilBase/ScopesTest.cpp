/*
 * Checks a scope object that holds a bool at a given value for the length of a block, and a
 * wrapper that runs a callable and turns whatever it throws into a fallback. The scope tests read
 * the flag inside the block and again after it, over normal exits, exceptions and nesting. The
 * wrapper tests compare results, then the side effects of work cut short by a throw.
 */
#include "QuilBase/Scopes.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

using quilbase::clsFlagScope;
using quilbase::Quietly;

namespace {

// Has no base class, so a handler for std::exception alone would let it through.
struct NotAnException {};

// How a block holding a flag scope ends.
enum class Exit { Normal, Throws };

struct FlagCase {
    const char* name;
    bool before;
    bool value;
    Exit exit;
};

TEST(ClsFlagScope, HoldsTheValueInsideAndRestoresTheOldOneOnEveryExit) {
    const FlagCase cases[] = {
        {"raised, normal exit", false, true, Exit::Normal},
        {"raised, exception", false, true, Exit::Throws},
        // An already raised flag stays raised after the block: the scope
        // restores, it does not clear.
        {"already raised", true, true, Exit::Normal},
        {"already raised, exception", true, true, Exit::Throws},
        {"lowered for the block", true, false, Exit::Normal},
        {"lowered, exception", true, false, Exit::Throws},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool flag = c.before;
        // Starts at the opposite of the wanted value, so the check after the block cannot pass
        // unless the flag was read inside the scope.
        bool inside = !c.value;
        try {
            const clsFlagScope scope(flag, c.value);
            inside = flag;
            // Unwinding destroys the scope before the handler is entered, so the flag is already
            // back when it is checked below.
            if (c.exit == Exit::Throws) throw std::runtime_error("out");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(inside, c.value);
        EXPECT_EQ(flag, c.before);
    }
}

TEST(ClsFlagScope, NestedScopesUnwindInOrder) {
    bool flag = false;
    {
        // Without a value the scope raises the flag. It finds false here and the inner one finds
        // true, so leaving them in reverse order gives true, then false.
        const clsFlagScope outer(flag);
        {
            const clsFlagScope inner(flag);
            EXPECT_TRUE(flag);
        }
        // The inner scope must not lower the outer one's flag.
        EXPECT_TRUE(flag);
        {
            const clsFlagScope lowered(flag, false);
            EXPECT_FALSE(flag);
        }
        EXPECT_TRUE(flag);
    }
    EXPECT_FALSE(flag);
}

struct QuietCase {
    const char* name;
    std::function<int()> f;
    int expected;
};

TEST(Quietly, AnswersTheResultOrTheFallbackWhateverIsRaised) {
    const QuietCase cases[] = {
        {"answer", [] { return 7; }, 7},
        {"answer equal to nothing special", [] { return -1; }, -1},
        {"std exception", []() -> int { throw std::runtime_error("x"); }, -1},
        {"integer", []() -> int { throw 3; }, -1},
        {"text", []() -> int { throw "x"; }, -1},
        {"type of no hierarchy", []() -> int { throw NotAnException(); }, -1},
    };
    for (const QuietCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Quietly(-1, c.f), c.expected);
    }
}

TEST(Quietly, WithoutFallbackRunsTheWorkUpToTheThrowAndSwallowsIt) {
    std::string done;
    Quietly([&] {
        done += "a";
        throw NotAnException();
    });
    // This runs only if the throw above did not leave the test.
    Quietly([&] { done += "b"; });
    EXPECT_EQ(done, "ab");
}

TEST(Quietly, FallbackTakesTheResultType) {
    // A text answer: the fallback is converted to the callable's type.
    EXPECT_EQ(Quietly("none", []() -> std::string { throw 1; }), "none");
    EXPECT_EQ(Quietly("none", [] { return std::string("kept"); }), "kept");
}

} // namespace
