// KindFormScope: one kind of number written in another form for a test, as
// the application's table installs one at start; the form it had is put
// back when the object goes.
#pragma once

#include "QuilBase/Numbertext.h"

namespace testsupport {

class KindFormScope {
public:
    KindFormScope(quilbase::NumberKind kind, const quilbase::NumberForm& form)
        : kind_(kind), before_(quilbase::KindForm(kind)) {
        quilbase::SetKindForm(kind, form);
    }
    ~KindFormScope() { quilbase::SetKindForm(kind_, before_); }
    KindFormScope(const KindFormScope&) = delete;
    KindFormScope& operator=(const KindFormScope&) = delete;

private:
    quilbase::NumberKind kind_;
    quilbase::NumberForm before_;
};

} // namespace testsupport
