// Quildocument: TQuilDocument, a cell document (TQuilWord) that also holds a
// document object with named children and metafiles. Its layout and drawing
// are those of TQuilWord.
//
// Invariants:
//   1. The document object is made after the cell document and freed before
//      it; it starts with Id 0 and an empty rectangle.
#pragma once

#include "print/Clsdocument.h"
#include "print/Quilword.h"

#include <memory>

class TQuilDocument : public TQuilWord {
public:
    explicit TQuilDocument(TComponent* owner);
    ~TQuilDocument() override;

    quildocument::clsDocument* Document() const { return document_.get(); }

private:
    std::unique_ptr<quildocument::clsDocument> document_;
};

namespace Quildocument {
// The unit's palette registration: there is no palette here.
void Register();
} // namespace Quildocument
