// What a loaded row costs in memory: the row object and the in-place cells
// its block holds. A large archive holds millions of them, so a byte more in
// any of these is megabytes more for every archive a server keeps loaded.
#include "table/Clsrow.h"
#include "table/Fieldtypes.h"

#include <gtest/gtest.h>

using namespace zorvan;

TEST(RowFootprint, RowObjectAndArrayCellsStayCompact) {
    // The row: its vtable pointer, id, flags and height (with no gap between
    // them), owner, and the cells' word (RowmemoryTest holds the exact size).
    EXPECT_LE(sizeof(clsRowData), 88u);
    // An array cell of any type: its vtable pointer, the elements' block and
    // two counts.
    for (const char letter : {'t', 'b', 'c', 'd', 'f', 'h', 'i', 'l', 's', 'u'}) {
        SCOPED_TRACE(letter);
        EXPECT_LE(FieldBytesForLetter(letter), 24u);
    }
}
