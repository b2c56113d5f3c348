// Clszorvblob: clsZorvBlob, the record in which the archive engine hands a
// stored blob (a file kept beside the archive) to its callers, and takes one
// to store.
//
// Invariants:
//   1. The content is always held in clear; the archive engine enciphers and
//      deciphers it for the side file.
//   2. A new record, and one reset by SetData(data, true), has identifier -1
//      (not stored yet), type 0 and crypt code 1.
//   3. The caller that asked the archive engine for a record owns it.
#pragma once

#include "QuilBase/Clsstring.h"

#include <cstdint>

namespace quilbase {

class clsZorvBlob {
public:
    clsZorvBlob() = default;
    explicit clsZorvBlob(const clsString& data) { SetData(data, true); }
    virtual ~clsZorvBlob() = default;

    // With reset, identifier, type and crypt code go back to their new values.
    void SetData(const clsString& data, bool reset);
    clsString Data() const { return data_; }

    std::int32_t Id() const { return id_; }
    void SetId(std::int32_t id) { id_ = id; }
    std::int32_t Type() const { return type_; }
    void SetType(std::int32_t type) { type_ = type; }
    std::int32_t CryptCode() const { return cryptCode_; }
    void SetCryptCode(std::int32_t code) { cryptCode_ = code; }
    const clsString& FileName() const { return fileName_; }
    void SetFileName(const clsString& name) { fileName_ = name; }

private:
    std::int32_t id_ = -1;       // idBlob in the archive
    std::int32_t type_ = 0;      // Type column of the blob's row
    std::int32_t cryptCode_ = 1; // set by the archive interface when stored
    clsString data_;
    clsString fileName_; // FileName column of the blob's row
};

} // namespace quilbase
