/*
 * Prepares the node block for a search from the current board and orders the root's moves.
 * ResetSearch empties the root list, gives each node its side's pawn ranks and has SetupRoot link
 * in the preceding move; the two sorts work on whatever generation later puts in that list.
 */
#include "chess/engine/Chessnodes.h"

#include "chess/engine/Chessengine.h"

#include <cstdlib>

namespace qvxChess {

namespace {

inline constexpr std::uint64_t kRank2 = 0x000000000000FF00ULL;
inline constexpr std::uint64_t kRank7 = 0x00FF000000000000ULL;

int CompareGain(const void* a, const void* b) {
    const int left = static_cast<const clsMove*>(a)->Gain;
    const int right = static_cast<const clsMove*>(b)->Gain;
    return right - left; // largest first
}

int CompareScore(const void* a, const void* b) {
    const int left = static_cast<const clsMove*>(a)->Score;
    const int right = static_cast<const clsMove*>(b)->Score;
    return right - left;
}

} // namespace

// Size is declared first, so the other initialisers read the corrected value. A size of 1024 gives
// the mask 1023; 1000 gives 0, and EntryOf divides instead.
clsTT::clsTT(std::uint64_t size)
    : Size(size == 0 ? 1 : size), Entries(std::make_unique<clsTTEntry[]>(Size)),
      IndexMask(Size > 1 && (Size & (Size - 1)) == 0 ? Size - 1 : 0) {}

clsSimpleNode::~clsSimpleNode() = default;

void clsEngineZeltra::ResetSearch() {
    Nodes[0].MoveList = &RootMove();
    CurrentNode = RootNode;
    RootNode->MoveList = &RootMove() + 1;
    (RootNode + 1)->MoveList = RootNode->MoveList; // the root list is empty
    RootNode->Generated = 0;
    MoveTop = RootNode->MoveList;

    // The side to move alternates from the root on; node 0 is the other one.
    for (int i = 0; i < kNodes; ++i) {
        clsSimpleNode& node = Nodes[i];
        node.Best = kNoScore;
        node.Ply = i;
        node.Current = nullptr;
        // With White to move, node 1 gives 0 + 1 + 1 = 2, which is even, so White.
        const bool whiteMoves = ((Board.SideToMove + i + 1) & 1) == 0;
        node.SeventhRank = whiteMoves ? kRank7 : kRank2;
        node.SecondRank = whiteMoves ? kRank2 : kRank7;
    }
    // Must follow the loop, which sets node 0's Current to null; SetupRoot points it at RootMove.
    SetupRoot();
}

void clsEngineZeltra::SortByGain() {
    clsMove* first = RootNode->MoveList;
    // Moves of equal gain may end up in any order.
    std::qsort(first, static_cast<std::size_t>(ListEnd(*RootNode) - first), sizeof(clsMove),
               CompareGain);
}

void clsEngineZeltra::SortByScore() {
    clsMove* first = RootNode->MoveList;
    std::qsort(first, static_cast<std::size_t>(ListEnd(*RootNode) - first), sizeof(clsMove),
               CompareScore);
}

} // namespace qvxChess
