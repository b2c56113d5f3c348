// Chessposition: how the chess engine holds a position and a move, and the
// lookup and attack tables its generators read.
//
// A square is a 64-bit mask with exactly one bit set; a set of squares is any
// mask. Bit n stands for rank r (0 = rank 1) and file f (0 = file a) with
// n = 8 * r + 7 - f, so h1 is bit 0, a1 bit 7, h8 bit 56 and a8 bit 63, and
// within one byte the highest bit is file a. One rank up is a left shift by 8,
// one file toward a a left shift by 1 (masked with kNotFileH), one file toward
// h a right shift by 1 (masked with kNotFileA).
//
// clsMove, one move record (32 bytes; the generators copy word 0 and word 1
// as two 32-bit words):
//
//   | bytes | field                                                     |
//   |-------|-----------------------------------------------------------|
//   | 0     | Piece (low 4 bits), Captured (high 4 bits)  \             |
//   | 1     | Promotion (low 4 bits), Spare (high 4 bits)  | word 0     |
//   | 2     | Flags (Move... bits)                         |            |
//   | 3     | MateIn                                      /             |
//   | 4-5   | Gain, signed                                \ word 1      |
//   | 6-7   | Score, signed                               /             |
//   | 8-15  | From (square)                                             |
//   | 16-23 | To (square)                                               |
//   | 24-31 | Extra: taken pawn (en passant) or rook origin|target      |
//
// Invariants:
//   1. clsBoard is one trivially copyable block without pointers: a position
//      is saved and restored by copying it, never undone move by move.
//   2. Between moves Occupied = OwnPieces | OppPieces, every occupied square
//      lies on exactly one kind board, Material equals what CountMaterial
//      computes, Key equals ZobristKey of the boards and the counts match
//      the boards.
//   3. OwnPieces holds the pieces of the side to move: whoever plays a move
//      exchanges the two colour masks, toggles SideToMove and negates
//      Material afterwards (MakeMove itself does not).
//   4. The attack and byte tables are built once by InitAttackTables, before
//      any engine exists, and are read-only afterwards; they are reached
//      through const references only. SquareMask, BitLength and PopCount8
//      are compile-time constants.
//   5. Extra has a meaning only with MoveEnPassant or MoveCastle.
//
// The engine's routines over its board (the add routines, MakeMove,
// SetEnPassant, CountMaterial, SetupRoot, PlayMove) are members of
// clsEngineZeltra, declared in Chessengine.h and written in Chessposition.cpp.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace qvxChess {

// --- Squares and fixed masks ---------------------------------------------
inline constexpr std::uint64_t kFileA = 0x8080808080808080ULL;
inline constexpr std::uint64_t kFileH = 0x0101010101010101ULL;
inline constexpr std::uint64_t kRank1 = 0x00000000000000FFULL;
inline constexpr std::uint64_t kRank8 = 0xFF00000000000000ULL;
inline constexpr std::uint64_t kNotFileA = 0x7F7F7F7F7F7F7F7FULL;
inline constexpr std::uint64_t kNotFileH = 0xFEFEFEFEFEFEFEFEULL;
// Each byte pattern of the byte tables is repeated in all eight ranks.
inline constexpr std::uint64_t kEveryRank = 0x0101010101010101ULL;

// King and rook squares that carry the castling rights.
inline constexpr std::uint64_t kWhiteKingSide = 0x9ULL;                 // e1 + h1
inline constexpr std::uint64_t kWhiteQueenSide = 0x88ULL;               // e1 + a1
inline constexpr std::uint64_t kBlackKingSide = 0x0900000000000000ULL;  // e8 + h8
inline constexpr std::uint64_t kBlackQueenSide = 0x8800000000000000ULL; // e8 + a8

// --- Piece kinds, values and letters ----------------------------------------
// 4-bit kind codes of clsMove; code 1 does not occur.
enum enmPieceKind : std::uint8_t {
    KindNone = 0,
    KindPawn = 2,
    KindKnight = 3,
    KindBishop = 4,
    KindRook = 5,
    KindQueen = 6,
    KindKing = 7,
};

inline constexpr int kPawnValue = 105;
// Material by kind (kings count 0), and the Gain of a capture by the kind taken.
inline constexpr int kMaterialValue[8] = {0, 0, 105, 303, 303, 500, 940, 0};
inline constexpr int kCaptureValue[8] = {0, 0, 105, 303, 303, 500, 940, 5000};
// The promoted piece's value less a pawn's.
inline constexpr int kPromotionGain[8] = {0, 0, 0, 198, 198, 395, 835, 0};
// The letter of a kind is the character at its code.
inline constexpr char kPieceLetters[] = "--PNBRQK";

// --- The move record ------------------------------------------------------
enum enmMoveFlags : std::uint8_t {
    MoveCastle = 0x01,
    MoveVoid = 0x02,       // not to be played: illegal, consumed, or end of a list
    MoveLosing = 0x04,     // the side that plays it gets mated
    MoveWinning = 0x08,    // it mates
    MoveRefuted = 0x10,    // refuted or already searched
    MoveDoublePush = 0x20, // pawn double step
    MoveEnPassant = 0x40,  // en passant capture
};

struct clsMove {
    std::uint8_t Piece : 4;
    std::uint8_t Captured : 4;
    std::uint8_t Promotion : 4;
    std::uint8_t Spare : 4; // carried along, no meaning
    std::uint8_t Flags;
    std::uint8_t MateIn;
    std::int16_t Gain;
    std::int16_t Score;
    std::uint64_t From;
    std::uint64_t To;
    std::uint64_t Extra;

    std::uint32_t Word0() const { return ReadWord(0); }
    std::uint32_t Word1() const { return ReadWord(4); }
    void SetWord0(std::uint32_t word) { WriteWord(0, word); }
    void SetWord1(std::uint32_t word) { WriteWord(4, word); }

private:
    std::uint32_t ReadWord(std::size_t at) const {
        std::uint32_t word;
        std::memcpy(&word, reinterpret_cast<const unsigned char*>(this) + at, sizeof word);
        return word;
    }
    void WriteWord(std::size_t at, std::uint32_t word) {
        std::memcpy(reinterpret_cast<unsigned char*>(this) + at, &word, sizeof word);
    }
};

static_assert(sizeof(clsMove) == 32);
static_assert(std::is_trivially_copyable_v<clsMove>);
static_assert(offsetof(clsMove, Flags) == 2 && offsetof(clsMove, MateIn) == 3);
static_assert(offsetof(clsMove, Gain) == 4 && offsetof(clsMove, Score) == 6);
static_assert(offsetof(clsMove, From) == 8 && offsetof(clsMove, To) == 16);
static_assert(offsetof(clsMove, Extra) == 24);

// --- The position record ----------------------------------------------------
struct clsBoard {
    std::uint64_t OwnPieces; // pieces of the side to move
    std::uint64_t OppPieces; // pieces of the other side
    std::uint64_t Pawns;     // kind boards, both colours together
    std::uint64_t Knights;
    std::uint64_t Bishops;
    std::uint64_t Rooks;
    std::uint64_t Queens;
    std::uint64_t Kings;
    std::uint64_t CastleSquares; // king and rook squares that keep castling rights
    std::uint64_t EnPassant;     // square the last double step passed over, or 0
    std::uint64_t Occupied;      // OwnPieces | OppPieces
    std::uint64_t Key;           // ZobristKey of the boards
    int SideToMove;              // 0 White, 1 Black
    int Material;                // balance seen from the side to move
    int PieceCount[2];           // per colour, pieces other than pawns (king included)
    int PawnCount[2];            // per colour

    // Holds nothing of its own to free; kept trivial so the block stays copyable.
    ~clsBoard() = default;
};

static_assert(std::is_trivially_copyable_v<clsBoard>);
static_assert(std::is_standard_layout_v<clsBoard>);

// The eight masks after the two colour masks, by their index: the kinds of
// the position keys (0 Pawns ... 5 Kings, 6 CastleSquares, 7 EnPassant).
inline constexpr std::uint64_t clsBoard::*kBoardMasks[8] = {
    &clsBoard::Pawns,  &clsBoard::Knights, &clsBoard::Bishops,       &clsBoard::Rooks,
    &clsBoard::Queens, &clsBoard::Kings,   &clsBoard::CastleSquares, &clsBoard::EnPassant,
};

// The board of a piece kind (KindPawn ... KindKing); null for any other code.
inline std::uint64_t* KindBoard(clsBoard& board, unsigned kind) {
    return kind >= KindPawn && kind <= KindKing ? &(board.*kBoardMasks[kind - KindPawn]) : nullptr;
}
inline const std::uint64_t* KindBoard(const clsBoard& board, unsigned kind) {
    return kind >= KindPawn && kind <= KindKing ? &(board.*kBoardMasks[kind - KindPawn]) : nullptr;
}

// --- Constant tables ----------------------------------------------------------
inline constexpr std::array<std::uint64_t, 64> SquareMask = [] {
    std::array<std::uint64_t, 64> table{};
    for (int n = 0; n < 64; ++n)
        table[n] = std::uint64_t{1} << n;
    return table;
}();

// Significant bits of a byte value: 0 for 0, 1 for 1, 2 for 2-3, ... 8 for 128-255.
inline constexpr std::array<std::uint8_t, 256> BitLength = [] {
    std::array<std::uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v)
        table[v] = static_cast<std::uint8_t>(std::bit_width(static_cast<unsigned>(v)));
    return table;
}();

// Set bits of a byte value.
inline constexpr std::array<std::uint8_t, 256> PopCount8 = [] {
    std::array<std::uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v)
        table[v] = static_cast<std::uint8_t>(std::popcount(static_cast<unsigned>(v)));
    return table;
}();

// A routine where nearly every step is a count of set bits (Evaluate, the
// leaf count of perft) is built twice on x86-64 with GCC, and the copy for
// the processor is chosen when the program loads: with the processor's
// popcount instruction, or, on a processor without it, with the library's
// routine. Elsewhere the routine is built once.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define CHESS_POPCOUNT_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define CHESS_POPCOUNT_CLONES
#endif

// --- Attack tables, built at start-up -----------------------------------------
// Ray directions, in table order.
enum enmDirection : int {
    North = 0, // toward rank 8
    East,      // toward file h
    West,      // toward file a
    South,
    NorthEast,
    SouthEast,
    NorthWest,
    SouthWest,
};

// Squares beyond a square up to the edge, the square itself excluded.
extern const std::uint64_t (&Ray)[8][64];
extern const std::uint64_t (&RookRays)[64];   // North | East | West | South
extern const std::uint64_t (&BishopRays)[64]; // the four diagonals
extern const std::uint64_t (&QueenRays)[64];
extern const std::uint64_t (&KnightAttacks)[64];
extern const std::uint64_t (&KingAttacks)[64];
// The 5 x 5 block around the square without its corners, square included.
extern const std::uint64_t (&KingZone)[64];
extern const std::uint64_t (&PawnAttacksUp)[64];   // White pawn captures
extern const std::uint64_t (&PawnAttacksDown)[64]; // Black pawn captures
// Byte tables over one occupancy byte, each pattern repeated in every rank.
extern const std::uint64_t (&TopBitFile)[256];    // highest set bit
extern const std::uint64_t (&BetweenTopTwo)[256]; // between the two highest; one bit: all below
extern const std::uint64_t (&BetweenLowTwo)[256]; // between the two lowest; one bit: all above

// Builds the tables once; runs at process start and from every engine's
// constructor, so any order of static construction finds them ready.
void InitAttackTables();
// Fills every attack and byte table (the same contents on every call).
void BuildAttackTables();

// The highest set bit of a mask, 0 for 0.
inline std::uint64_t HighestBit(std::uint64_t mask) {
    return std::bit_floor(mask);
}

// Bit index of a one-bit square mask.
inline int SquareIndex(std::uint64_t square) {
    return std::countr_zero(square);
}

} // namespace qvxChess
