// Archivelog: the archive's debug log.
//
// While the debug flags ask for it, statements and formulas are recorded as
// they run: the last lines are held in memory (at most 101: the oldest goes
// only when more than 100 are held before appending) and the whole window is
// rewritten to "zorvan_log.txt" in the current directory at every line, each
// line ended by CR LF. A file that cannot be written is ignored.
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"

namespace zorvan {

void clsArchivio::Log(const quilbase::clsString& text) {
    if (logLines_.Count() > kLogLimit) logLines_.Delete(0, true);
    logLines_.AddValue(text, 1);
    logLines_.SaveToFile("zorvan_log.txt", "\r\n", true);
}

void clsArchivio::LogFormula(const quilbase::clsString& formula) {
    if (debugFlags_ & kLogFormulas) Log(formula);
}

} // namespace zorvan
