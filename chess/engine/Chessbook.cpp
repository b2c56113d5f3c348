/*
 * Orders and scores opening-book entries, computes the hash keys of a position and records engine
 * messages for a match. ZobristKey is SquaresKey over the whole board and stores its result in the
 * board; TranspositionKey builds on that stored value, so Key must be up to date before it is
 * called. BookKey works from the masks and does not need Key.
 */
#include "chess/engine/Chessbook.h"

#include <bit>

namespace qvxChess {

using quilbase::clsString;

// --- Book entries -------------------------------------------------------------

clsBookEntry::~clsBookEntry() = default;

bool clsBookEntry::Equal(const clsBookEntry& other) const {
    return Key == other.Key;
}

bool clsBookEntry::Greater(const clsBookEntry& other) const {
    return Key > other.Key;
}

bool clsBookEntry::Less(const clsBookEntry& other) const {
    return Key < other.Key;
}

int clsBookEntry::Score() const {
    // Summed in 64 bits, since three int counts can overflow an int. Won 3, Lost 1 and Drawn 2
    // give (3000 + 1000) / 6 = 666.
    const std::int64_t games = std::int64_t{Won} + Lost + Drawn;
    if (games == 0) return 0;
    return static_cast<int>((std::int64_t{Won} * 1000 + std::int64_t{Drawn} * 500) / games);
}

clsBookEntryExt::~clsBookEntryExt() = default;

bool clsBookEntryExt::Equal(const clsBookEntry& other) const {
    return Score() == other.Score();
}

bool clsBookEntryExt::Greater(const clsBookEntry& other) const {
    return Score() > other.Score();
}

bool clsBookEntryExt::Less(const clsBookEntry& other) const {
    return Score() < other.Score();
}

void clsBookEntryExt::Merge(const clsBookEntry& entry) {
    Key = entry.Key;
    Won += entry.Won;
    Lost += entry.Lost;
    Drawn += entry.Drawn;
}

clsBook::~clsBook() = default;

int CompareBookEntries(const clsBookEntry* const* a, const clsBookEntry* const* b) {
    const clsBookEntry* left = a ? *a : nullptr;
    const clsBookEntry* right = b ? *b : nullptr;
    if (!left && !right) return 0;
    if (!left) return -1;
    if (!right) return 1;
    // The class of the left entry decides whether keys or scores are compared, so one list must
    // not mix the two classes.
    if (left->Greater(*right)) return 1;
    if (left->Less(*right)) return -1;
    return 0;
}

int CompareBookSlots(const void* a, const void* b) {
    return CompareBookEntries(static_cast<const clsBookEntry* const*>(a),
                              static_cast<const clsBookEntry* const*>(b));
}

// --- Keys -------------------------------------------------------------------

std::uint64_t SquaresKey(const clsBoard& board, std::uint64_t squares) {
    // OwnPieces belongs to the side to move. It is sorted into White and Black here because the
    // table is indexed by colour.
    const bool whiteToMove = board.SideToMove == 0;
    const std::uint64_t colours[2] = {whiteToMove ? board.OwnPieces : board.OppPieces,
                                      whiteToMove ? board.OppPieces : board.OwnPieces};
    std::uint64_t key = 0;
    for (int c = 0; c < 2; ++c) {
        const std::uint64_t pieces = colours[c] & squares;
        if (pieces == 0) continue;
        for (int k = 0; k < 8; ++k) {
            // bits &= bits - 1 drops the lowest set bit, so each turn handles one square. A bit
            // counts only where this colour's mask has it too.
            for (std::uint64_t bits = board.*kBoardMasks[k] & pieces; bits != 0; bits &= bits - 1)
                key ^= ZobristTable[std::countr_zero(bits)][k][c];
        }
    }
    return key;
}

std::uint64_t ZobristKey(clsBoard& board) {
    board.Key = SquaresKey(board, ~std::uint64_t{0});
    return board.Key;
}

std::uint64_t TranspositionKey(const clsBoard& board) {
    // The subtraction may wrap around, which is well defined for unsigned numbers; it only has to
    // give the same result for the same masks.
    return board.Key ^ board.Occupied ^ (board.EnPassant - board.CastleSquares) ^
           SideKeys[board.SideToMove & 1];
}

std::uint64_t BookKey(const clsBoard& board) {
    std::uint64_t state[2] = {kBookKeySeed[0], kBookKeySeed[1]};
    std::uint64_t h = board.Occupied;
    const std::uint64_t values[] = {
        board.Kings,
        board.Queens,
        board.Rooks,
        board.Bishops,
        board.Knights,
        board.Pawns,
        static_cast<std::uint64_t>(static_cast<std::int64_t>(board.SideToMove)),
        board.OwnPieces,
        board.EnPassant - board.CastleSquares,
    };
    // Each value changes the state that later ones are mixed with, so the order of the list is
    // part of the key. Reordering it would leave the entries of existing books unfindable.
    for (std::uint64_t v : values) {
        state[0] ^= v;
        h ^= XorShift128Next(state);
    }
    return h;
}

// --- The match record ---------------------------------------------------------

clsMatch::~clsMatch() = default;

void clsMatch::RecordPlayerMessage(int seat, const clsString& text) {
    static constexpr char kSeats[] = "WB-";
    clsString line;
    line += seat == 0 || seat == 1 ? kSeats[seat] : '-';
    line += '\t';
    line += text;
    GameRecord.AddValue(line, 1);
    // GameRecord has the message by now; this test limits the log only. A text x from seat 1 in
    // game 12 is logged as #, TAB, G12, TAB, B, TAB, x.
    if (GameLog && (LogEveryMessage || text.Contains("forfeit", false))) {
        clsString logLine = "#\tG";
        logLine += clsString().SetInt(GameNumber);
        logLine += '\t';
        logLine += line;
        GameLog->Write(logLine, true);
    }
}

} // namespace qvxChess
