/*
 * Stops the process on a failed check and writes input bytes to a per-process temporary folder,
 * where reusing a name replaces the earlier file.
 */
#include "fuzz/Fuzzing.h"

#include "tests/support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace fuzzing {

void Fail(std::string_view what) {
    // A string_view need not end in a zero, so its length is passed.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

const std::string& TempFolder() {
    // A function-local static: removed with its files when the process exits.
    static const testsupport::TempDir folder;
    return folder.Path();
}

std::string WriteTemp(const char* name, std::string_view bytes) {
    const std::string path = TempFolder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

} // namespace fuzzing
