// Chessnodes: the records the engine's search and move generation work on:
// the search node clsSimpleNode (one per ply), the transposition table clsTT
// with its entries clsTTEntry, and the scores and flags they share.
//
// The engine (Chessengine.h) holds 128 nodes in one block and one move stack;
// a node's move list runs from its MoveList up to the next node's MoveList.
//
//   | node | role                                                       |
//   |------|------------------------------------------------------------|
//   | 0    | above the root, never searched; its one-move list is       |
//   |      | RootMove (move stack record 0), the move that led here     |
//   | 1    | RootNode; its list starts at move stack record 1           |
//   | i    | ply i below node 0                                         |
//
// Invariants:
//   1. A node's Ply is its index in the block; CurrentNode's Ply is the
//      number of moves made below node 0.
//   2. A node's list never overlaps the next node's: generation appends at
//      the end of the current node's list and moves the next node's MoveList
//      there, leaving an end mark (MoveVoid) on the record after the list.
//   3. Saved is a whole board: whoever enters a node copies the board there
//      and restores it after every move, so no move is ever undone.
//   4. The table always has at least one entry and is never resized; an
//      entry's Move is written as 0 and never read.
//
// The routines over the nodes (ResetSearch, SortByGain, SortByScore) are
// members of clsEngineZeltra, written in Chessnodes.cpp.
#pragma once

#include "chess/engine/Chessposition.h"

#include <cstdint>
#include <memory>

namespace qvxChess {

// Scores on the scale of the piece values (a pawn is 105).
inline constexpr int kNoScore = -15000;      // nothing scored yet
inline constexpr int kMatedScore = -10000;   // the side to move is mated
inline constexpr int kDrawScore = -52;       // stalemate, or too little to mate
inline constexpr int kKingTakenScore = 9999; // a root move takes the king
inline constexpr int kMateBound = 4999;      // beyond it a score is a forced mate

// Bits of clsTTEntry::Flags.
enum enmTTFlags : std::uint32_t {
    TTUsableBit0 = 0x01, // with TTUsable: the stored score may be used
    TTUsable = 0x04,     // the bit a stored score is written with
    TTPresetBit3 = 0x08, // these two only by the root preset
    TTOnPath = 0x10,     // the position lies on the current search path
    TTPresetBit5 = 0x20,
};

struct clsTTEntry {
    std::uint64_t Key;
    std::uint64_t Move; // written as 0, never read
    std::int32_t Draft;
    std::int32_t Score;
    std::uint32_t Flags; // enmTTFlags
};

class clsTT {
public:
    // size entries, all zero; a size of 0 makes one entry.
    explicit clsTT(std::uint64_t size);

    // The entry a key is filed under: key modulo Size, a mask when Size is
    // a power of two.
    clsTTEntry& EntryOf(std::uint64_t key) {
        return Entries[IndexMask != 0 ? key & IndexMask : key % Size];
    }

    std::uint64_t Size;
    std::unique_ptr<clsTTEntry[]> Entries;

private:
    // Size - 1 when Size is a power of two above 1, else 0.
    std::uint64_t IndexMask;
};

struct clsSimpleNode {
    clsMove* MoveList; // first move of this node's list
    clsMove* Current;  // the move being searched; null before the first
    std::uint64_t PawnCacheKey;
    std::uint64_t RookTargets;
    std::uint64_t SeventhRank;
    std::uint64_t SecondRank;
    std::uint64_t OwnKing; // set when the node's list is started
    std::uint64_t PinMask; // own king plus the lines of opposing sliders through it
    std::uint64_t Key;     // TranspositionKey of the position
    clsTTEntry* Entry;
    bool InCheck;
    std::int32_t Best;
    std::int32_t PawnScore;
    std::int32_t Generated; // moves in the list after the last generation
    std::int32_t Ply;       // index in the node block
    std::int32_t Legal;     // legal moves tried here
    std::int32_t Stage;     // next generation stage, 0..5; 6 exhausted
    clsBoard Saved;         // the board as the node was entered

    ~clsSimpleNode();
};

} // namespace qvxChess
