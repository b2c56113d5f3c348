// Clsdocument: clsDocument, a document object that holds named child
// objects and named metafiles.
//
// Invariants:
//   1. Children and metafiles are owned, kept in the order added (unsorted)
//      under their names, and freed with the document.
//   2. A document is always ready: both of its operations answer true.
#pragma once

#include "QuilBase/Clscollection.h"
#include "QuilBase/Clsstring.h"
#include "platform/vcl/gui/Images.h"
#include "print/Clsdocobject.h"

namespace quildocument {

class clsDocument : public clsDocObject {
public:
    clsDocument() = default;
    ~clsDocument() override = default;

    bool Prepare() override { return true; }
    bool Release() override { return true; }

    quilbase::clsCollection<clsDocObject, quilbase::clsString> Children{true};
    quilbase::clsCollection<TMetafile, quilbase::clsString> Metafiles{true};
};

} // namespace quildocument
