/*
 * Moves a blob id between memory and an open file as eight bytes, lowest first, built with shifts
 * so the host's byte order plays no part.
 */
#include "table/Clsblobid.h"

#include "QuilBase/Clsfile.h"

namespace zorvan {

bool clsBlobID::ReadFromFile(quilbase::clsFile& file) {
    if (!file.Handle()) return false;
    unsigned char bytes[kSize];
    if (file.Read(bytes, kSize) != kSize) {
        id_ = 0;
        return false;
    }
    std::uint64_t id = 0;
    // Bytes 34 12 followed by six zeros give 0x1234.
    for (int i = kSize - 1; i >= 0; --i)
        id = (id << 8) | bytes[i];
    id_ = id;
    return true;
}

bool clsBlobID::WriteToFile(quilbase::clsFile& file) const {
    if (!file.Handle()) return false;
    unsigned char bytes[kSize];
    for (int i = 0; i < kSize; ++i)
        bytes[i] = static_cast<unsigned char>(id_ >> (8 * i));
    return file.WriteBytes(bytes, kSize) && file.IsOk();
}

} // namespace zorvan
