// A reason put inside a message that ends its own sentence loses the full
// stops it ends with, so that the message never shows "..".
#include "utilities/core/Utilitiescomuni.h"

#include <gtest/gtest.h>

TEST(WithoutFinalStops, DropsOnlyTheStopsAtTheEnd) {
    const struct {
        const char* text;
        const char* kept;
    } cases[] = {
        {"", ""},
        {".", ""},
        {"...", ""},
        {"disco pieno", "disco pieno"},
        {"disco pieno.", "disco pieno"},
        {"disco pieno...", "disco pieno"},
        {"v. 1.2 non va.", "v. 1.2 non va"},
        {"finisce con spazio. ", "finisce con spazio. "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WithoutFinalStops(c.text), AnsiString(c.kept));
    }
}
