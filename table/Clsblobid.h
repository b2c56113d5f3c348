// Clsblobid: clsBlobID, the 64-bit identifier of a blob that every row
// carries.
//
// The id is stored raw, with no tag and no length, so readers rely on its
// fixed width. A failed read never leaves a half-read id behind. The class
// is the id alone, with no virtual operation: a loaded archive holds one in
// each of its rows, and a vtable pointer would double what each one costs.
//
// File form of a blob id:
//
//   offset  size  content
//   0       8     id, unsigned 64-bit, little-endian
#pragma once

#include <cstdint>

namespace quilbase {
class clsFile;
}

namespace zorvan {

class clsBlobID {
public:
    static constexpr int kSize = 8;

    clsBlobID() = default;
    explicit clsBlobID(std::uint64_t id) : id_(id) {}

    void Clear() { id_ = 0; }
    int GetSize() const { return kSize; }
    // False without an open file; a short read also leaves the id 0.
    bool ReadFromFile(quilbase::clsFile& file);
    // False without an open file or when the file reports a write error.
    bool WriteToFile(quilbase::clsFile& file) const;

    std::uint64_t GetId() const { return id_; }
    void SetId(std::uint64_t id) { id_ = id; }

private:
    std::uint64_t id_ = 0;
};

static_assert(sizeof(clsBlobID) == clsBlobID::kSize);

} // namespace zorvan
