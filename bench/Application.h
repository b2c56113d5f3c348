// Application: the one TApplication of the benchmark program, for the
// benchmarks that measure fonts or make controls; offscreen unless a
// platform is named.
#pragma once

#include "platform/vcl/gui/Forms.h"

#include <QByteArray>
#include <QtGlobal>
#include <benchmark/benchmark.h>

namespace benchsupport {

inline void NeedApplication() {
    static TApplication* application = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return new TApplication();
    }();
    benchmark::DoNotOptimize(application);
}

} // namespace benchsupport
