/*
 * Makes the document object with the component and frees it after Destroying() has run.
 */
#include "print/Quildocument.h"

namespace Quildocument {
void Register() {}
} // namespace Quildocument

TQuilDocument::TQuilDocument(TComponent* owner)
    : TQuilWord(owner), document_(std::make_unique<quildocument::clsDocument>()) {}

TQuilDocument::~TQuilDocument() {
    Destroying();
    document_.reset();
}
