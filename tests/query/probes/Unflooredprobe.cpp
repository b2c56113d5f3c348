// Unflooredprobe: a program that links the SQL floor's library without the
// link option that takes the floor's start (query/CMakeLists.txt), as a
// program made by hand might. It makes an archive and runs a select, then
// runs a statement once more, and prints what each did.
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"

#include <cstdio>
#include <exception>

namespace {

// Prints the rows a statement answered, or what it raised; true when it ran.
bool Run(const char* statement) {
    try {
        zorvan::clsArchivio archive;
        zorvan::clsSqlRowSet rows(&archive);
        std::printf("rows: %d\n", rows.Execute(statement));
        return true;
    } catch (const std::exception& error) {
        std::printf("raised: %s\n", error.what());
        return false;
    }
}

} // namespace

int main() {
    const bool first = Run("select * from ZSYSOPTIONS");
    const bool second = Run("select Name from ZSYSOPTIONS");
    return first && second ? 0 : 1;
}
