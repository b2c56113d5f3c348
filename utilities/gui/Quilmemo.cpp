/*
 * Builds the memo by handing its owner to TCustomMemo.
 */
#include "utilities/gui/Quilmemo.h"

TQuilMemo::TQuilMemo(TComponent* owner) : TCustomMemo(owner) {}
