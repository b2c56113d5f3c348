// Archivelog: the archive's debug log.
//
// While the debug flags ask for it, statements and formulas are recorded as
// they run: the last lines are held in memory (at most 101: the oldest goes
// only when more than 100 are held before appending) and each line is
// appended, ended by CR LF, to "zorvan_log.txt" beside the archive's file (in
// the current directory while the archive has no file). A file that cannot
// be written is ignored.
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"

#include <string>

namespace zorvan {

namespace {

quilbase::clsString LogBeside(const quilbase::clsString& archive) {
    const std::string path = archive.ReplaceChar('\\', '/').ToStd();
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return quilbase::clsString((folder + "zorvan_log.txt").c_str());
}

} // namespace

void clsArchivio::Log(const quilbase::clsString& text) {
    if (logLines_.Count() > kLogLimit) logLines_.Delete(0, true);
    logLines_.AddValue(text, 1);
    quilbase::clsString line = text;
    line += "\r\n";
    line.SaveToFile(LogBeside(fileName_), false);
}

void clsArchivio::LogFormula(const quilbase::clsString& formula) {
    if (debugFlags_ & kLogFormulas) Log(formula);
}

} // namespace zorvan
