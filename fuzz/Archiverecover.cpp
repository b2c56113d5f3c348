// The archive file read with recovery: damaged blocks are passed over by
// scanning for their end.
#include "fuzz/Archiveload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::LoadArchiveBytes(data, size, true);
    return 0;
}
