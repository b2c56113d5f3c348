// Chessbook: the opening-book records of the chess engine and the three keys
// of a position, and the match record that a playing engine reports to.
//
// Keys of a clsBoard:
//   ZobristKey        xor of ZobristTable[square][kind][colour] over every set
//                     bit of the eight masks after the colour masks (kinds
//                     0 Pawns ... 5 Kings, 6 CastleSquares, 7 EnPassant); kept
//                     in the board's Key.
//   TranspositionKey  Key ^ Occupied ^ (EnPassant - CastleSquares) ^
//                     SideKeys[SideToMove]; what the search files entries under.
//   BookKey           Occupied mixed with nine board values through the
//                     engine's xorshift128+ step from kBookKeySeed; what book
//                     entries are filed under.
//
// Invariants:
//   1. ZobristTable and SideKeys are compile-time constants drawn with
//      XorShift128Next from kZobristSeed: every run, and every engine, gets
//      the same keys.
//   2. ZobristKey depends on the colours of the pieces, not on which side is
//      to move: exchanging the colour masks together with SideToMove keeps it.
//   3. The keys read only the board and constant tables; BookKey keeps its
//      generator state on its own stack, so any thread may compute keys.
//   4. XorShift128Next is the engine's own step (shift triple 23, 17, 26), not
//      the library's clsRandom (23, 18, 5); the two must not be exchanged or
//      book keys change.
//   5. A book is kept in ascending Key order (its lookup is a binary search)
//      and owns its entries.
//   6. An entry with no games at all scores 0.
#pragma once

#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clspcollection.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clstsafeoutput.h"
#include "chess/engine/Chessposition.h"

#include <array>
#include <cstdint>

namespace qvxChess {

// --- Book entries -------------------------------------------------------------
class clsBookEntry {
public:
    clsBookEntry() = default;
    clsBookEntry(int won, int lost, int drawn, std::uint64_t key)
        : Won(won), Lost(lost), Drawn(drawn), Key(key) {}
    clsBookEntry(const clsBookEntry&) = default;
    clsBookEntry& operator=(const clsBookEntry&) = default;

    // Virtual operations, in slot order.
    virtual ~clsBookEntry();
    // By Key, as unsigned numbers.
    virtual bool Equal(const clsBookEntry& other) const;
    virtual bool Greater(const clsBookEntry& other) const;
    virtual bool Less(const clsBookEntry& other) const;

    // Tenths of a percent for the side that moved into the position: a win
    // counts 1000, a draw 500; 0 when no game reached it.
    int Score() const;

    int Won = 0;
    int Lost = 0;
    int Drawn = 0;
    std::uint64_t Key = 0;
};

// An entry with the move that leads to it; ordered by score instead of key.
class clsBookEntryExt : public clsBookEntry {
public:
    clsBookEntryExt() = default;

    ~clsBookEntryExt() override;
    bool Equal(const clsBookEntry& other) const override;
    bool Greater(const clsBookEntry& other) const override;
    bool Less(const clsBookEntry& other) const override;

    // Takes the entry's key and adds its three counts.
    void Merge(const clsBookEntry& entry);

    quilbase::clsString MoveText;
};

class clsBook : public quilbase::clsPCollection<clsBookEntry> {
public:
    clsBook() : clsPCollection(1) {}
    ~clsBook() override;
};

// The compare function for sorting and searching arrays of entry pointers
// (clsBookEntryExt lists too): entries that are none (a null pointer at
// either level) first, then by Greater and Less.
int CompareBookEntries(const clsBookEntry* const* a, const clsBookEntry* const* b);
// The same over two slots, in the shape qsort and clsPCollection::Sort take.
int CompareBookSlots(const void* a, const void* b);

// --- Keys -------------------------------------------------------------------
// One step of xorshift128+ (23, 17, 26); answers s1 + y.
constexpr std::uint64_t XorShift128Next(std::uint64_t state[2]) {
    std::uint64_t x = state[0];
    const std::uint64_t y = state[1];
    state[0] = y;
    x ^= x << 23;
    state[1] = x ^ y ^ (x >> 17) ^ (y >> 26);
    return state[1] + y;
}

// Fixed seeds of the key tables and of the book key.
inline constexpr std::uint64_t kZobristSeed[2] = {0x5A45'4C54'5241'0001ULL,
                                                  0x9E37'79B9'7F4A'7C15ULL};
inline constexpr std::uint64_t kBookKeySeed[2] = {0x426F'6F6B'4B65'7931ULL,
                                                  0xD1B5'4A32'D192'ED03ULL};

struct clsKeyTables {
    std::uint64_t Zobrist[64][8][2];
    std::uint64_t Side[2];
};

inline constexpr clsKeyTables kKeyTables = [] {
    clsKeyTables tables{};
    std::uint64_t state[2] = {kZobristSeed[0], kZobristSeed[1]};
    for (auto& square : tables.Zobrist)
        for (auto& kind : square)
            for (auto& value : kind)
                value = XorShift128Next(state);
    tables.Side[0] = XorShift128Next(state);
    tables.Side[1] = XorShift128Next(state);
    return tables;
}();

// [square][kind][colour], square by bit index, colour 0 White.
inline constexpr const auto& ZobristTable = kKeyTables.Zobrist;
inline constexpr const auto& SideKeys = kKeyTables.Side;

// Computes the board's Key, stores it there and answers it.
std::uint64_t ZobristKey(clsBoard& board);
// The part of ZobristKey that the given squares contribute: xor it out
// before those squares change and in again afterwards to keep Key.
std::uint64_t SquaresKey(const clsBoard& board, std::uint64_t squares);
std::uint64_t TranspositionKey(const clsBoard& board);
std::uint64_t BookKey(const clsBoard& board);

// --- The match record ---------------------------------------------------------
// What a match keeps of the messages of its engines.
class clsMatch {
public:
    clsMatch() = default;
    virtual ~clsMatch();
    clsMatch(const clsMatch&) = delete;
    clsMatch& operator=(const clsMatch&) = delete;

    // Appends "W", "B" or "-" by seat (any other seat reads as "-"), a TAB
    // and the text to GameRecord; writes "#\tG", GameNumber, a TAB and that
    // line to GameLog when every message is logged or the text contains
    // "forfeit" in any letter case.
    void RecordPlayerMessage(int seat, const quilbase::clsString& text);

    // Not guarded: one thread at a time.
    quilbase::clsCStrings GameRecord;
    // Not owned; none: nothing is logged.
    quilbase::clsTSafeOutput* GameLog = nullptr;
    int GameNumber = 0;
    bool LogEveryMessage = false;
};

} // namespace qvxChess
