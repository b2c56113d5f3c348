// The archive file as written, read without recovery.
#include "fuzz/Archiveload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::LoadArchiveBytes(data, size, false);
    return 0;
}
