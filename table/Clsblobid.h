// Clsblobid: clsBlobWritable, a value kept in blob files, and clsBlobID, the
// 64-bit identifier of a blob that every row carries.
//
// The id is stored raw, with no tag and no length, so readers rely on its
// fixed width. A failed read never leaves a half-read id behind.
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

class clsBlobWritable {
public:
    virtual ~clsBlobWritable();
    virtual void Clear() = 0;
    virtual int GetSize() const = 0;
    virtual bool ReadFromFile(quilbase::clsFile& file) = 0;
    virtual bool WriteToFile(quilbase::clsFile& file) const = 0;
};

class clsBlobID : public clsBlobWritable {
public:
    static constexpr int kSize = 8;

    clsBlobID() = default;
    explicit clsBlobID(std::uint64_t id) : id_(id) {}

    void Clear() override { id_ = 0; }
    int GetSize() const override { return kSize; }
    // False without an open file; a short read also leaves the id 0.
    bool ReadFromFile(quilbase::clsFile& file) override;
    // False without an open file or when the file reports a write error.
    bool WriteToFile(quilbase::clsFile& file) const override;

    std::uint64_t GetId() const { return id_; }
    void SetId(std::uint64_t id) { id_ = id; }

private:
    std::uint64_t id_ = 0;
};

} // namespace zorvan
