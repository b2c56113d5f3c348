// Typing: what a person's typing does to an edit, for tests that cannot send
// keys one by one: the widget's text replaced (any Unicode, given as UTF-8)
// and marked as modified by the user, as the line edit marks typed text.
// Text set by code (SetText) is not typed: bound edits do not write it back.
#pragma once

#include "platform/vcl/gui/Stdctrls.h"

#include <QLineEdit>
#include <QString>

namespace testsupport {

inline void Type(TCustomEdit& edit, const char* utf8) {
    auto* line = static_cast<QLineEdit*>(edit.Widget());
    line->setText(QString::fromUtf8(utf8));
    line->setModified(true);
}

} // namespace testsupport
