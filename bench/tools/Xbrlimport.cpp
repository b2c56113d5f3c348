// The XBRL import of a process of its own, for the first-import case of
// XbrlBench:
//
//   nimbra_bench_xbrlimport FACTS FOLDER
//
// writes an archive with one sheet to FOLDER, opens it through the archive
// component, a data set and a data source as a form does, makes an
// instance of FACTS facts (bench/Xbrlfacts.h) and imports it into the sheet
// control: the first import of the process, timed alone. Then it checks
// every fact's five cells and prints one line:
//
//   seconds cpu_seconds peak_kilobytes start_kilobytes instance_bytes facts_right
//
// the processor seconds being user and system time of the import, the peak
// the process's resident high-water mark right after it, the start its
// resident size before it. Exits 1 when the import fails, 2 (saying why)
// for an argument that is not a whole number.
#include "QuilBase/Clsstring.h"
#include "bench/Xbrlfacts.h"
#include "bench/tools/Processfigures.h"
#include "components/controls/Zorvansheet.h"
#include "platform/vcl/gui/Forms.h"
#include "table/Memorypolicy.h"
#include "tests/support/Datachain.h"

#include <QByteArray>
#include <QtGlobal>
#include <chrono>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    using namespace processfigures;
    zorvan::KeepFreedMemory();
    if (argc != 3) return 2;
    long facts = 0;
    if (!WholeNumber(argv[1], facts) || facts < 1 || facts > 10000000) BadNumber("FACTS", argv[1]);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application;

    const quilbase::clsString file((std::string(argv[2]) + "/xbrl_fresh.qvx").c_str());
    if (!benchsupport::WriteXbrlSheetFile(file)) return 1;
    testsupport::DataChain chain(file, "ZSYST_CELLS");
    chain.dataSet.SetSql("select * from ZSYST_CELLS where idSheet=1");
    TZorvanSheet sheet(nullptr);
    sheet.SetSheetID(1);
    sheet.SetZorvanDataSource(&chain.source);
    chain.dataSet.SetConnected(true);
    const quilbase::clsString text = benchsupport::XbrlInstance(static_cast<int>(facts));

    using Clock = std::chrono::steady_clock;
    const long before = StatusKilobytes("VmRSS:");
    const double cpuStart = CpuSeconds();
    const auto start = Clock::now();
    const bool done = sheet.ImportXBRL(text);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuStart;
    const long peak = StatusKilobytes("VmHWM:");
    if (!done) return 1;
    const int right = benchsupport::FactsInCells(chain.archive, text, static_cast<int>(facts));
    sheet.SetZorvanDataSource(nullptr);
    std::printf("%.6f %.6f %ld %ld %d %d\n", seconds, cpu, peak, before, text.Length(), right);
    return 0;
}
