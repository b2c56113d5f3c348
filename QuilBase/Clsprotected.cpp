#include "QuilBase/Clsprotected.h"

#include <new>

namespace quilbase {

int clsProtectedStrings::Push(const clsString& text) {
    if (!mutex_.Lock()) return -1;
    if (!object_) object_ = new (std::nothrow) clsCStrings();
    int index = object_ ? object_->AddValue(text, 1) : -1;
    mutex_.Unlock();
    return index;
}

clsString clsProtectedStrings::Pop() {
    clsString result;
    if (!mutex_.Lock()) return result;
    if (object_ && object_->Count() > 0) {
        if (const clsString* first = object_->Get(0)) result = *first;
        object_->Delete(0, true);
    }
    mutex_.Unlock();
    return result;
}

void clsProtectedStrings::Clear() {
    if (!mutex_.Lock()) return;
    if (object_) object_->Clear(true, false);
    mutex_.Unlock();
}

} // namespace quilbase
