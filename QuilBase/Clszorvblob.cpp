/*
 * Replaces a blob record's content, optionally marking it unstored again.
 */
#include "QuilBase/Clszorvblob.h"

namespace quilbase {

void clsZorvBlob::SetData(const clsString& data, bool reset) {
    if (reset) {
        id_ = -1;
        type_ = 0;
        cryptCode_ = 1;
    }
    // The file name survives even a reset.
    data_ = data;
}

} // namespace quilbase
