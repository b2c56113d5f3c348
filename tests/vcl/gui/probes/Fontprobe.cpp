// Fontprobe: prints the measures of the shared font table, so a test can run
// it under font settings of its own (FONTCONFIG_FILE) and compare.
#include "platform/vcl/gui/Forms.h"
#include "tests/vcl/gui/probes/Fontwidths.h"

#include <cstdio>

int main() {
    TApplication application;
    std::fputs(vcltest::MeasureFontTable().c_str(), stdout);
    return 0;
}
