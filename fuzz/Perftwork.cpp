// The perft work file: one position a line, "FEN[,expected count]", read by
// the engine's perft runner, which resumes after the lines its log already
// counts and appends one log line per work line it finishes. The first byte
// chooses: bit 0 depth 2 (else 1), bit 1 a log left by an earlier run, which
// is then the payload up to its first NUL (the rest is the work file). The
// log must end with one line per work line, whatever the lines held.
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "chess/engine/Chessengine.h"
#include "fuzz/Chessfuzz.h"
#include "fuzz/Fuzzing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

long LineEnds(const quilbase::clsString& path) {
    quilbase::clsString text;
    text.LoadFromFile(path);
    return static_cast<long>(std::count(text.View().begin(), text.View().end(), '\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::UseSmallChessTable();
    fuzzing::Input input(data, size);
    const std::uint8_t options = input.Byte();
    std::string_view work = input.Rest();
    std::string_view log;
    if (options & 2) {
        const std::size_t end = std::min(work.find('\0'), work.size());
        log = work.substr(0, end);
        work = work.substr(std::min(end + 1, work.size()));
    }
    const quilbase::clsString file(fuzzing::WriteTemp("perft.txt", work));
    const std::string logPath = fuzzing::TempFolder() + "/perft.out.txt";
    ::unlink(logPath.c_str());
    if (options & 2) fuzzing::WriteTemp("perft.out.txt", log);
    const quilbase::clsString logFile(logPath);
    const long before = LineEnds(logFile);

    fuzzing::QuietChessOutput quiet;
    qvxChess::clsEngineZeltra engine(quiet.Get(), "fuzz");
    engine.RunPerft(file, (options & 1) ? 2 : 1, false);

    // One log line per work line: a later run resumes where this one ended.
    quilbase::clsCStrings lines;
    lines.LoadFromFile(file);
    const long expected = std::max(before, static_cast<long>(lines.Count()));
    if (LineEnds(logFile) != expected) {
        std::fprintf(stderr, "the log has %ld lines, not %ld\n", LineEnds(logFile), expected);
        std::abort();
    }
    return 0;
}
