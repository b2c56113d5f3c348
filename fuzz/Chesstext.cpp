// FEN and SAN text into a chess engine: the first line is the position, each
// further line a move in SAN (and tried as coordinate text too). A position
// that is taken must write back as FEN that reads again to the same text, and
// a SAN move matched among the legal moves must play. The first byte chooses
// a short perft, a short search (which must leave the position unchanged) and
// whether SAN is matched after generating the legal moves.
#include "QuilBase/Clsstring.h"
#include "chess/engine/Chessengine.h"
#include "fuzz/Chessfuzz.h"
#include "fuzz/Fuzzing.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::UseSmallChessTable();
    fuzzing::Input input(data, size);
    const std::uint8_t options = input.Byte();
    std::string_view rest = input.Rest();
    const std::size_t end = rest.find('\n');
    const std::string_view fen = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);

    fuzzing::QuietChessOutput quiet;
    qvxChess::clsEngineZeltra engine(quiet.Get(), "fuzz");
    if (!engine.SetFen(quilbase::clsString(fen))) return 0;

    const quilbase::clsString written = engine.GetFen();
    if (!engine.SetFen(written) || engine.GetFen().View() != written.View()) std::abort();
    engine.BoardDiagram();
    if (options & 1) engine.Perft(2, false);
    if (options & 4) {
        // A short search leaves the position as it found it.
        std::uint64_t nodes = 0;
        engine.SearchDepth(2, nodes);
        if (engine.GetFen().View() != written.View()) std::abort();
    }

    const bool generateFirst = (options & 2) != 0;
    while (!rest.empty()) {
        const std::size_t lineEnd = rest.find('\n');
        const quilbase::clsString san(rest.substr(0, lineEnd));
        rest = lineEnd == std::string_view::npos ? std::string_view() : rest.substr(lineEnd + 1);
        const quilbase::clsString coordinate = engine.SanToCoordinate(san, generateFirst);
        // Matched among the legal moves only: it plays.
        if (generateFirst && !coordinate.IsEmpty() && !engine.PlayTextMove(coordinate))
            std::abort();
        engine.PlayTextMove(san);
        engine.MoveListText(true);
    }
    return 0;
}
