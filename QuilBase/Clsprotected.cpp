/*
 * Queues texts by appending at the list's end and taking from slot 0, touching the list only while
 * the mutex is held.
 */
#include "QuilBase/Clsprotected.h"

#include <new>

namespace quilbase {

int clsProtectedStrings::Push(const clsString& text) {
    const clsCriticalSection guard(mutex_);
    if (!guard.Locked()) return -1;
    // Created under the lock, so two first pushers cannot each make a list.
    if (!object_) object_ = new (std::nothrow) clsCStrings();
    return object_ ? object_->AddValue(text, 1) : -1;
}

clsString clsProtectedStrings::Pop() {
    clsString result;
    const clsCriticalSection guard(mutex_);
    if (!guard.Locked()) return result;
    if (object_ && object_->Count() > 0) {
        // Copied before Delete destroys the queued text.
        if (const clsString* first = object_->Get(0)) result = *first;
        object_->Delete(0, true);
    }
    return result;
}

void clsProtectedStrings::Clear() {
    const clsCriticalSection guard(mutex_);
    if (guard.Locked() && object_) object_->Clear({.deleteItems = true});
}

} // namespace quilbase
