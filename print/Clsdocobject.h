// Clsdocobject: clsDocObject, the base of the objects a cell document may
// hold: an id, a rectangle and four spare numbers, with two operations that
// each kind of object answers for itself.
//
// Invariants:
//   1. Every number starts at 0 and the rectangle empty.
//   2. Objects are owned by the document that holds them and freed through
//      this base.
#pragma once

#include "platform/vcl/core/Types.h"

namespace quildocument {

class clsDocObject {
public:
    clsDocObject() = default;
    virtual ~clsDocObject() = default;
    clsDocObject(const clsDocObject&) = delete;
    clsDocObject& operator=(const clsDocObject&) = delete;

    // Makes the object ready to be drawn; false when it cannot be.
    virtual bool Prepare() = 0;
    // Lets go of what Prepare took; false when there was nothing to let go.
    virtual bool Release() = 0;

    int Id = 0;
    TRect Rect;
    int Tag[4] = {0, 0, 0, 0};
};

} // namespace quildocument
