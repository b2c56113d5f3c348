// Chesstestengine: a clsEngineZeltra whose thread body the tests control, and
// a way to put pieces on its board by square name.
//
// Execute runs until StopFlag and marks Started first, so the tests of the
// thread's life need no search.
#pragma once

#include "QuilBase/Clstsafeoutput.h"
#include "chess/engine/Chessbook.h"
#include "chess/engine/Chessengine.h"

#include <atomic>
#include <cstdint>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace chesstest {

using quilbase::clsString;
using qvxChess::clsBoard;

// Positions the tests share: the start, and kings and rooks on their
// castling squares.
inline constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
inline constexpr const char* kCornersFen = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";

// Square mask of a name such as "e4".
inline std::uint64_t Sq(const char* name) {
    const int file = name[0] - 'a';
    const int rank = name[1] - '1';
    return std::uint64_t{1} << (8 * rank + 7 - file);
}

// Puts pieces given as "Ke1 Rh1 pe7" (upper case White) on an empty board
// with the side to move, and fills the derived fields the way a position is
// set up: Occupied, the counts, Material and Key.
inline void Place(qvxChess::clsEngineZeltra& engine, const std::string& pieces, int side) {
    clsBoard& b = engine.Board;
    b = clsBoard{};
    b.SideToMove = side;
    std::uint64_t white = 0, black = 0;
    std::istringstream in(pieces);
    for (std::string item; in >> item;) {
        const char letter = item[0];
        const std::uint64_t s = Sq(item.c_str() + 1);
        const char upper = static_cast<char>(letter & ~0x20);
        const int kind = static_cast<int>(std::string("--PNBRQK").find(upper));
        *qvxChess::KindBoard(b, static_cast<unsigned>(kind)) |= s;
        (upper == letter ? white : black) |= s;
    }
    b.OwnPieces = side == 0 ? white : black;
    b.OppPieces = side == 0 ? black : white;
    b.Occupied = white | black;
    for (int c = 0; c < 2; ++c) {
        const std::uint64_t mine = c == 0 ? white : black;
        b.PawnCount[c] = std::popcount(mine & b.Pawns);
        b.PieceCount[c] = std::popcount(mine) - b.PawnCount[c];
    }
    engine.CountMaterial();
    qvxChess::ZobristKey(b);
}

// A position SetFen refuses as no game reaches it (the side not to move in
// check, a castling right without its rook), for the tests of what move
// generation and the search make of one all the same: the pieces as Place
// takes them, the castling squares, and the search prepared as SetFen
// prepares it.
inline void PlaceUnreachable(qvxChess::clsEngineZeltra& engine, const std::string& pieces, int side,
                             std::uint64_t castleSquares = 0) {
    Place(engine, pieces, side);
    engine.Board.CastleSquares = castleSquares;
    qvxChess::ZobristKey(engine.Board);
    engine.ResetSearch();
}

// A sink for an engine's printed lines, read back line by line.
class CapturedOutput {
public:
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::istringstream in(stream.str());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    std::ostringstream stream;
    quilbase::clsTSafeOutput output{true, &stream};
};

class TestEngine : public qvxChess::clsEngineZeltra {
public:
    explicit TestEngine(quilbase::clsTSafeOutput& output = quilbase::gTSafeOutput)
        : clsEngineZeltra(output, "Tester") {}
    // Execute polls StopFlag alone, so the flag goes up before the wait.
    // With LeaveStopToEngine the engine's own destructor has to do both.
    ~TestEngine() override {
        if (LeaveStopToEngine) return;
        SetStopFlag();
        StopAndWait();
    }

    bool LeaveStopToEngine = false;
    std::atomic<bool> Started{false};

    void Execute() override {
        Started = true;
        Started.notify_all();
        while (!StopFlag)
            std::this_thread::yield();
    }
};

} // namespace chesstest
