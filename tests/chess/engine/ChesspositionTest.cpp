/*
 * Tests the lookup tables, the packed move record, the routines that append moves, and the making
 * and playing of moves on a chess board. Tables are compared both with literal values and with
 * slow constructions that work in files and ranks. Positions come from piece lists or FEN strings,
 * and squares are one-bit masks made by Sq, with h1 as bit 0 and a8 as bit 63. The append tests
 * watch MoveTop grow from where it stood after set-up. The MakeMove tests go through
 * PlayAndExchange where the turn has to pass, because MakeMove itself leaves the sides as they
 * were, and ExpectConsistent then recomputes the redundant board fields from the piece masks.
 */
#include "chess/engine/Chessposition.h"

#include "chess/engine/Chessbook.h"
#include "chess/engine/Chessengine.h"
#include "tests/chess/engine/Chesstestengine.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace qvxChess;
using chesstest::Place;
using chesstest::Sq;
using chesstest::TestEngine;

namespace {

// Square-by-square construction by file and rank, independent of the
// shifts the tables are built with.
std::uint64_t At(int file, int rank) {
    // Off-board squares must yield an empty mask, because the shift alone would wrap: file -1 on
    // rank 0 gives shift 8, which is h2, and file 8 on rank 0 would shift by a negative count.
    if (file < 0 || file > 7 || rank < 0 || rank > 7) return 0;
    // File 0 is the a-file and rank 0 the first rank, so files run against the bit order. For e4,
    // file 4 and rank 3 give 24 + 7 - 4 = bit 27.
    return std::uint64_t{1} << (8 * rank + 7 - file);
}

// Collects the squares reached by single steps from s. Steps that leave the board vanish because
// At returns 0 for them: of the eight knight steps from h1 just g3 and f2 remain, 0x20000 | 0x400
// = 0x20400.
std::uint64_t Offsets(int s, std::initializer_list<std::pair<int, int>> steps) {
    // Inverse of the shift in At: bit 27 gives file 7 - 3 = 4 and rank 3, which is e4.
    const int file = 7 - s % 8, rank = s / 8;
    std::uint64_t m = 0;
    for (auto [df, dr] : steps)
        m |= At(file + df, rank + dr);
    return m;
}

// File steps are toward h (+1) or toward a (-1); rank steps toward rank 8.
const std::pair<int, int> kDirectionSteps[8] = {
    {0, 1}, {1, 0}, {-1, 0}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1},
};

// Walks from the neighbour of s to the board edge, ignoring pieces and leaving s itself out. The
// index d has to mean the same direction here as in the first index of Ray, so the order of
// kDirectionSteps is part of the check.
std::uint64_t SlowRay(int s, int d) {
    const auto [df, dr] = kDirectionSteps[d];
    std::uint64_t m = 0;
    // An empty mask from At is the stop condition, so a ray that starts on the edge and points
    // outwards gives 0 without a special case.
    for (int f = 7 - s % 8 + df, r = s / 8 + dr; At(f, r) != 0; f += df, r += dr)
        m |= At(f, r);
    return m;
}

// The zone is the 5 x 5 block around s, with s included, minus its four corners: a corner has |df|
// + |dr| = 4 and fails the test. In the open that leaves 21 squares; on h1 a 3 x 3 block minus one
// corner leaves 8.
std::uint64_t SlowKingZone(int s) {
    const int file = 7 - s % 8, rank = s / 8;
    std::uint64_t m = 0;
    for (int df = -2; df <= 2; ++df)
        for (int dr = -2; dr <= 2; ++dr)
            if (std::abs(df) + std::abs(dr) < 4) m |= At(file + df, rank + dr);
    return m;
}

// Turns a square name into a table index. Sq returns a mask with one bit, so counting the zeros
// below it gives the bit number, for example 27 for e4.
int Index(const char* name) {
    return std::countr_zero(Sq(name));
}

} // namespace

// Fixes the numbering the other tables rest on: h1 is bit 0, a1 bit 7, and each rank adds 8.
TEST(ChessSquares, NumberingAndIndexRule) {
    EXPECT_EQ(Sq("h1"), 1ULL);
    EXPECT_EQ(Sq("a1"), 0x80ULL);
    EXPECT_EQ(Sq("h8"), 1ULL << 56);
    EXPECT_EQ(Sq("a8"), 1ULL << 63);
    for (int n = 0; n < 64; ++n) {
        EXPECT_EQ(SquareMask[n], 1ULL << n);
        // The bit index from the byte that holds the bit.
        const int byte = n / 8;
        // Brings the byte with the single set bit down to the low eight bits, so that a 256-entry
        // table can find its place within the rank.
        const unsigned value = static_cast<unsigned>(SquareMask[n] >> (8 * byte)) & 0xFF;
        // BitLength counts from 1, hence the - 1. For n = 27 the byte is 3 and its value 8, whose
        // length is 4, so 24 + 4 - 1 = 27.
        EXPECT_EQ(8 * byte + BitLength[value] - 1, n);
        EXPECT_EQ(SquareIndex(SquareMask[n]), n);
    }
    EXPECT_EQ(BitLength[0], 0);
    EXPECT_EQ(BitLength[3], 2);
    EXPECT_EQ(BitLength[128], 8);
    EXPECT_EQ(PopCount8[0xFF], 8);
    EXPECT_EQ(PopCount8[0x24], 2);
    // HighestBit returns a mask and not an index, and 0 for an empty set. In 0x1C3E00 the top bit
    // is bit 20, so the result is 0x100000.
    EXPECT_EQ(HighestBit(0), 0u);
    EXPECT_EQ(HighestBit(0x8000000000000001ULL), 0x8000000000000000ULL);
    EXPECT_EQ(HighestBit(0x1C3E00), 0x100000u);
}

// Literal values guard against an error shared by the tables and the slow constructions. The
// south-east ray from e4, for instance, is f3, g2 and h1, bits 18, 9 and 0, which make 0x40201.
TEST(ChessTables, ExamplesOfTheAttackTables) {
    struct Case {
        const char* what;
        std::uint64_t got;
        std::uint64_t want;
    };
    const Case cases[] = {
        {"KingZone e4", KingZone[Index("e4")], 0x1C3E3E3E1C00ULL},
        {"KingZone h1", KingZone[Index("h1")], 0x30707ULL},
        {"KnightAttacks h1", KnightAttacks[Index("h1")], 0x20400ULL},
        {"KnightAttacks e4", KnightAttacks[Index("e4")], 0x142200221400ULL},
        {"KingAttacks a1", KingAttacks[Index("a1")], 0xC040ULL},
        {"Ray North a1", Ray[North][Index("a1")], 0x8080808080808000ULL},
        {"Ray South-East e4", Ray[SouthEast][Index("e4")], 0x40201ULL},
        {"PawnAttacksUp e4", PawnAttacksUp[Index("e4")], 0x1400000000ULL},
        {"PawnAttacksDown e4", PawnAttacksDown[Index("e4")], 0x140000ULL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_EQ(std::popcount(KingZone[Index("e4")]), 21);
    EXPECT_EQ(std::popcount(KingZone[Index("h1")]), 8);
}

// The byte tables are indexed by an eight-bit occupancy. For 0x24, bits 5 and 2 are set, so the
// top bit is 0x20 and the gap, bits 4 and 3, is 0x18 from either end. With a single bit set the
// gap runs to the edge: 0x80 has 0x7F below its top bit and nothing above its lowest.
TEST(ChessTables, ExamplesOfTheByteTables) {
    struct Case {
        unsigned v;
        std::uint64_t top, betweenTop, betweenLow;
    };
    const Case cases[] = {
        {0x00, 0, 0, 0},
        {0x01, 0x01 * kEveryRank, 0, 0xFE * kEveryRank},
        {0x24, 0x20 * kEveryRank, 0x18 * kEveryRank, 0x18 * kEveryRank},
        {0x80, 0x80 * kEveryRank, 0x7F * kEveryRank, 0},
        // Adjacent top and bottom bits leave nothing between.
        {0xFF, 0x80 * kEveryRank, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TopBitFile[c.v], c.top) << std::hex << c.v;
        EXPECT_EQ(BetweenTopTwo[c.v], c.betweenTop) << std::hex << c.v;
        EXPECT_EQ(BetweenLowTwo[c.v], c.betweenLow) << std::hex << c.v;
    }
}

TEST(ChessTables, EveryAttackTableMatchesASquareBySquareConstruction) {
    for (int s = 0; s < 64; ++s) {
        std::uint64_t rook = 0, bishop = 0;
        // Directions 0 to 3 are the straight ones and 4 to 7 the diagonals. The rook and bishop
        // unions below depend on that split, so reordering the directions would break them even if
        // each ray stayed right.
        for (int d = 0; d < 8; ++d) {
            const std::uint64_t ray = SlowRay(s, d);
            EXPECT_EQ(Ray[d][s], ray) << "direction " << d << " square " << s;
            (d < 4 ? rook : bishop) |= ray;
        }
        EXPECT_EQ(RookRays[s], rook) << s;
        EXPECT_EQ(BishopRays[s], bishop) << s;
        EXPECT_EQ(QueenRays[s], rook | bishop) << s;
        EXPECT_EQ(
            KnightAttacks[s],
            Offsets(s, {{1, 2}, {-1, 2}, {1, -2}, {-1, -2}, {2, 1}, {-2, 1}, {2, -1}, {-2, -1}}))
            << s;
        EXPECT_EQ(
            KingAttacks[s],
            Offsets(s, {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}}))
            << s;
        EXPECT_EQ(KingZone[s], SlowKingZone(s)) << s;
        EXPECT_EQ(PawnAttacksUp[s], Offsets(s, {{1, 1}, {-1, 1}})) << s;
        EXPECT_EQ(PawnAttacksDown[s], Offsets(s, {{1, -1}, {-1, -1}})) << s;
    }
}

// Checks the full byte range against sets built one bit at a time. The value 0x94 shows how the
// two gaps differ: its bits are 7, 4 and 2, so the gap under the top bit is bits 6 and 5 (0x60),
// while the gap over the lowest is bit 3 (0x08).
TEST(ChessTables, EveryByteTableMatchesABitByBitConstruction) {
    for (unsigned v = 0; v < 256; ++v) {
        int bits[8];
        int n = 0;
        for (int b = 7; b >= 0; --b)
            if (v & (1u << b)) bits[n++] = b; // highest first
        // An empty byte has no top bit, and bits[0] would be uninitialised, so n is tested before
        // it is read.
        unsigned top = n > 0 ? 1u << bits[0] : 0;
        unsigned betweenTop = 0, betweenLow = 0;
        if (n > 0) {
            // With a lone bit there is no second one to stop at, so -1 lets the loop run down to
            // and including bit 0.
            const int lowEnd = n > 1 ? bits[1] : -1;
            for (int b = bits[0] - 1; b > lowEnd; --b)
                betweenTop |= 1u << b;
            // Since bits is ordered highest first, bits[n - 1] is the lowest set bit and bits[n -
            // 2] the next one up. A lone bit uses 8 as the end, so the gap reaches bit 7.
            const int highEnd = n > 1 ? bits[n - 2] : 8;
            for (int b = bits[n - 1] + 1; b < highEnd; ++b)
                betweenLow |= 1u << b;
        }
        EXPECT_EQ(TopBitFile[v], top * kEveryRank) << v;
        EXPECT_EQ(BetweenTopTwo[v], betweenTop * kEveryRank) << v;
        EXPECT_EQ(BetweenLowTwo[v], betweenLow * kEveryRank) << v;
    }
}

// Both set-up functions must be repeatable: calling them on tables already filled has to leave the
// contents as they were. One square table and one byte table are sampled before and after.
TEST(ChessTables, BuildingAgainChangesNothing) {
    const std::uint64_t zone = KingZone[Index("e4")];
    const std::uint64_t between = BetweenTopTwo[0x24];
    BuildAttackTables();
    InitAttackTables();
    EXPECT_EQ(KingZone[Index("e4")], zone);
    EXPECT_EQ(BetweenTopTwo[0x24], between);
}

// Pins down how the fields pack into two 32-bit words, including which nibble each 4-bit field
// takes. Reordering the fields of clsMove changes these values.
TEST(ChessMove, ByteLayoutAndWords) {
    clsMove m{};
    m.Piece = KindPawn;
    m.Captured = KindRook;
    m.Promotion = KindQueen;
    m.Spare = 0xA;
    m.Flags = MoveWinning;
    m.MateIn = 3;
    m.Gain = -2;
    m.Score = 0x1234;
    unsigned char bytes[sizeof m];
    std::memcpy(bytes, &m, sizeof m);
    // The first field sits in the low nibble: pawn is 2 and rook is 5, so Piece and Captured make
    // 0x52. In the next byte queen, 6, lies under the Spare value 0xA.
    EXPECT_EQ(bytes[0], 0x52);
    EXPECT_EQ(bytes[1], 0xA6);
    EXPECT_EQ(bytes[2], MoveWinning);
    EXPECT_EQ(bytes[3], 3);
    // The bytes read as a little-endian number, so MateIn, the fourth byte, ends up on top.
    EXPECT_EQ(m.Word0(), 0x0308A652u);
    // Gain fills the low half as a signed 16-bit value, where -2 is 0xFFFE, and Score fills the
    // high half.
    EXPECT_EQ(m.Word1(), 0x1234FFFEu);

    // The two words carry the packed fields and nothing else. From lies outside them, so it keeps
    // the zero of the fresh record.
    clsMove copy{};
    copy.SetWord0(m.Word0());
    copy.SetWord1(m.Word1());
    EXPECT_EQ(copy.Captured, KindRook);
    EXPECT_EQ(copy.Score, 0x1234);
    EXPECT_EQ(copy.From, 0u);
}

TEST(ChessMove, LettersOfKinds) {
    clsMove m{};
    m.Piece = KindKnight;
    m.Captured = KindQueen;
    EXPECT_EQ(clsEngineZeltra::PieceLetter(m), 'N');
    EXPECT_EQ(clsEngineZeltra::CapturedLetter(m), 'Q');
    m.Captured = KindNone;
    EXPECT_EQ(clsEngineZeltra::CapturedLetter(m), '-');
    // A 4-bit field can hold codes past the letter table: no letter, no
    // read beyond it.
    m.Piece = 12;
    m.Captured = 15;
    EXPECT_EQ(clsEngineZeltra::PieceLetter(m), '?');
    EXPECT_EQ(clsEngineZeltra::CapturedLetter(m), '?');
}

// --- Add routines ---------------------------------------------------------------

class ChessAddTest : public ::testing::Test {
protected:
    void SetUp() override {
        // White pawns on e7 and b7 next to the last rank, a black rook to
        // take on d8 and a black queen within the knight's reach.
        Place(engine, "Ka2 Pe7 Nb1 Pb7 kh8 rd8 pd5 qc3", 0);
        first = engine.MoveTop;
    }

    // Counts the records added since SetUp. Tests may read first[i] just for i below this number.
    int Appended() const { return static_cast<int>(engine.MoveTop - first); }

    // Starts from an empty record, so nothing set by an earlier use leaks into the next one. The
    // add routines take Piece and From as given: some tests name a square where no such piece
    // stands, such as the queen on d1.
    void Template(unsigned kind, const char* from) {
        engine.MoveTemplate = clsMove{};
        engine.MoveTemplate.Piece = static_cast<std::uint8_t>(kind);
        engine.MoveTemplate.From = Sq(from);
    }

    TestEngine engine;
    clsMove* first = nullptr;
};

TEST_F(ChessAddTest, PawnCaptureOntoRankEightGivesFourPromotions) {
    Template(KindPawn, "e7");
    engine.AddPawnCapture(Sq("d8"));
    ASSERT_EQ(Appended(), 4);
    const std::uint8_t kinds[] = {KindQueen, KindKnight, KindBishop, KindRook};
    // Each gain is the value of the new piece less the pawn's 105: 940 - 105 = 835 for the queen,
    // 303 - 105 = 198 for knight and bishop, 500 - 105 = 395 for the rook.
    const int gains[] = {835, 198, 198, 395};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(first[i].Promotion, kinds[i]) << i;
        EXPECT_EQ(first[i].Gain, gains[i]) << i; // replaced, not added to the rook's 500
        EXPECT_EQ(first[i].Captured, KindRook) << i;
        EXPECT_EQ(first[i].Piece, KindPawn) << i;
        EXPECT_EQ(first[i].From, Sq("e7")) << i;
        EXPECT_EQ(first[i].To, Sq("d8")) << i;
    }
    // The template is clean again for the next capture.
    EXPECT_EQ(engine.MoveTemplate.Captured, KindNone);
    EXPECT_EQ(engine.MoveTemplate.Gain, 0);
}

// The same four records as for a capture, in the same order, but with no captured kind. The return
// value tells that the target square was empty and the push was accepted.
TEST_F(ChessAddTest, PawnPushOntoRankEightGivesFourPromotions) {
    Template(KindPawn, "b7");
    EXPECT_TRUE(engine.AddPawnPush(Sq("b8")));
    ASSERT_EQ(Appended(), 4);
    EXPECT_EQ(first[0].Promotion, KindQueen);
    EXPECT_EQ(first[3].Promotion, KindRook);
    EXPECT_EQ(first[3].Gain, 395);
    EXPECT_EQ(first[3].Captured, KindNone);
}

// The captured kind is looked up on the board from the target square, and Gain is that kind's
// value: 940 for the queen on c3. A king can be taken as well, for 5000; rejecting such positions
// is not the job of the add routine.
TEST_F(ChessAddTest, CaptureTakesTheKindAndItsValue) {
    Template(KindKnight, "b1");
    EXPECT_TRUE(engine.AddCapture(Sq("c3")));
    ASSERT_EQ(Appended(), 1);
    EXPECT_EQ(first[0].Captured, KindQueen);
    EXPECT_EQ(first[0].Gain, 940);
    EXPECT_EQ(first[0].Promotion, KindNone);
    Template(KindQueen, "d1");
    EXPECT_TRUE(engine.AddCapture(Sq("h8")));
    EXPECT_EQ(first[1].Captured, KindKing);
    EXPECT_EQ(first[1].Gain, 5000);
}

// The return value and the stack are checked together, because a routine that reports false but
// still moves MoveTop would leave a stray record in the list.
TEST_F(ChessAddTest, RefusedTargetsAppendNothing) {
    Template(KindKnight, "b1");
    struct Case {
        const char* what;
        std::function<bool()> add;
    };
    const Case cases[] = {
        {"capture onto an empty square", [&] { return engine.AddCapture(Sq("a3")); }},
        {"capture onto an own piece", [&] { return engine.AddCapture(Sq("a2")); }},
        {"quiet onto an own piece", [&] { return engine.AddQuiet(Sq("a2")); }},
        {"quiet onto an opposing piece", [&] { return engine.AddQuiet(Sq("c3")); }},
        {"pawn push onto a piece", [&] { return engine.AddPawnPush(Sq("d5")); }},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.add()) << c.what;
        EXPECT_EQ(Appended(), 0) << c.what;
    }
    // This call is checked by the count alone, as e6 is empty and a pawn capture needs an opposing
    // piece there.
    engine.AddPawnCapture(Sq("e6")); // empty
    EXPECT_EQ(Appended(), 0);
}

// The order of generation is fixed by bit number and not by square name: d2 is bit 12 and a3 is
// bit 23, so d2 comes first.
TEST_F(ChessAddTest, QuietTargetsLowestBitFirst) {
    Template(KindKnight, "b1");
    engine.AddQuietTargets(Sq("a3") | Sq("d2"));
    ASSERT_EQ(Appended(), 2);
    EXPECT_EQ(first[0].To, Sq("d2"));
    EXPECT_EQ(first[1].To, Sq("a3"));
    EXPECT_EQ(first[1].Piece, KindKnight);
    EXPECT_EQ(first[1].From, Sq("b1"));
}

// The captured pawn does not stand on the target square, so its own square travels in Extra: the
// pawn lands on d6 while the one taken is on d5. Score comes over from the template, whereas Gain
// is set to a pawn's 105.
TEST_F(ChessAddTest, EnPassantRecord) {
    Template(KindPawn, "e5");
    engine.MoveTemplate.Score = 7;
    engine.AddEnPassant(Sq("e5"), Sq("d6"), Sq("d5"));
    ASSERT_EQ(Appended(), 1);
    EXPECT_EQ(first[0].Piece, KindPawn);
    EXPECT_EQ(first[0].Captured, KindPawn);
    EXPECT_EQ(first[0].Flags, MoveEnPassant);
    EXPECT_EQ(first[0].Gain, 105);
    EXPECT_EQ(first[0].Score, 7);
    EXPECT_EQ(first[0].From, Sq("e5"));
    EXPECT_EQ(first[0].To, Sq("d6"));
    EXPECT_EQ(first[0].Extra, Sq("d5"));
}

TEST_F(ChessAddTest, TheMoveStackCannotOverrun) {
    // RootMove, then 128 x 256 records; the limit record stays free for an
    // end mark.
    EXPECT_EQ(first - &engine.RootMove(), 1);
    EXPECT_EQ(engine.MoveLimit - &engine.RootMove(), 1 + 128 * 256);

    // A marker in the limit record shows whether a routine writes one place too far.
    engine.MoveLimit->Flags = MoveVoid;
    Template(KindPawn, "b7");
    // Moves the top by hand to two records below the limit, which is cheaper than filling the
    // stack and reaches the case where a group of promotions fits only in part.
    engine.MoveTop = engine.MoveLimit - 2;
    EXPECT_TRUE(engine.AddPawnPush(Sq("b8"))); // room for two of the four
    EXPECT_EQ(engine.MoveTop, engine.MoveLimit);
    EXPECT_EQ(engine.MoveLimit[-2].Promotion, KindQueen);
    EXPECT_EQ(engine.MoveLimit[-1].Promotion, KindKnight);

    // From here on the stack is full. The targets are otherwise acceptable, a3 being empty and c3
    // holding the queen, so it is the limit that makes the calls fail.
    Template(KindKnight, "b1");
    EXPECT_FALSE(engine.AddQuiet(Sq("a3")));
    EXPECT_FALSE(engine.AddCapture(Sq("c3")));
    EXPECT_FALSE(engine.AddPawnPush(Sq("a3")));
    engine.AddQuietTargets(Sq("a3") | Sq("d2"));
    engine.AddPawnCapture(Sq("c3"));
    engine.AddEnPassant(Sq("e5"), Sq("d6"), Sq("d5"));
    EXPECT_EQ(engine.MoveTop, engine.MoveLimit);
    EXPECT_EQ(engine.MoveLimit->Flags, MoveVoid);
    EXPECT_EQ(engine.MoveLimit->To, 0u);
}

// --- MakeMove -------------------------------------------------------------------

namespace {

// Builds a record by hand, without the generator. Gain stays 0, and the material checks still hold
// after MakeMove, so the board's balance must not depend on that field. For castling, extra holds
// the rook's start and end squares together; for en passant, the square of the pawn taken.
clsMove Move(unsigned piece, const char* from, const char* to, unsigned captured = KindNone,
             unsigned promotion = KindNone, std::uint8_t flags = 0, std::uint64_t extra = 0) {
    clsMove m{};
    m.Piece = static_cast<std::uint8_t>(piece);
    m.Captured = static_cast<std::uint8_t>(captured);
    m.Promotion = static_cast<std::uint8_t>(promotion);
    m.Flags = flags;
    m.From = Sq(from);
    m.To = Sq(to);
    m.Extra = extra;
    return m;
}

// What every position between moves keeps.
void ExpectConsistent(TestEngine& engine, const std::string& what) {
    clsBoard& b = engine.Board;
    EXPECT_EQ(b.Occupied, b.OwnPieces | b.OppPieces) << what;
    EXPECT_EQ(b.OwnPieces & b.OppPieces, 0u) << what;
    std::uint64_t kinds = 0;
    for (unsigned k = KindPawn; k <= KindKing; ++k) {
        EXPECT_EQ(kinds & *KindBoard(b, k), 0u) << what << " kind " << k;
        kinds |= *KindBoard(b, k);
    }
    EXPECT_EQ(kinds, b.Occupied) << what;
    // Counts are kept by colour, with index 0 for White, while the masks are kept as own and
    // opposing pieces. The side to move decides which mask belongs to which colour.
    const std::uint64_t white = b.SideToMove == 0 ? b.OwnPieces : b.OppPieces;
    const std::uint64_t black = b.SideToMove == 0 ? b.OppPieces : b.OwnPieces;
    EXPECT_EQ(b.PawnCount[0], std::popcount(white & b.Pawns)) << what;
    EXPECT_EQ(b.PawnCount[1], std::popcount(black & b.Pawns)) << what;
    // PieceCount covers whatever is not a pawn, the king included, so a lone king counts as 1.
    EXPECT_EQ(b.PieceCount[0], std::popcount(white & ~b.Pawns)) << what;
    EXPECT_EQ(b.PieceCount[1], std::popcount(black & ~b.Pawns)) << what;
    const int material = b.Material;
    EXPECT_EQ(engine.CountMaterial(), material) << what;
    // The key is recomputed on a copy, so that this check cannot alter the board it is checking.
    clsBoard copy = b;
    EXPECT_EQ(ZobristKey(copy), b.Key) << what;
}

// Completes a half-move by handing the turn over. SetEnPassant runs before the exchange, while the
// mover's pieces are still OwnPieces. Material is seen from the side to move and so changes sign;
// Key needs no step here, since it does not depend on the exchange.
void PlayAndExchange(TestEngine& engine, const clsMove& m) {
    engine.MakeMove(m);
    engine.SetEnPassant(m);
    clsBoard& b = engine.Board;
    std::swap(b.OwnPieces, b.OppPieces);
    b.SideToMove ^= 1;
    b.Material = -b.Material;
}

} // namespace

// Compares the board after one move with a second board set up directly from the expected piece
// list. In the capturing promotion, Black is to move afterwards with a pawn against a queen, so
// Material is 105 - 940 = -835.
TEST(ChessMakeMove, HandBuiltMoves) {
    struct Case {
        const char* what;
        const char* pieces;
        int side;
        std::uint64_t castle;
        std::uint64_t enPassant;
        clsMove move;
        const char* after; // the position after the move, White upper case
        std::uint64_t castleAfter;
        int materialAfter; // seen from the side to move after the exchange
    };
    const Case cases[] = {
        {"white castles king-side", "Ke1 Rh1 Ra1 ke8 rh8", 0,
         kWhiteKingSide | kWhiteQueenSide | kBlackKingSide, 0,
         Move(KindKing, "e1", "g1", KindNone, KindNone, MoveCastle, Sq("h1") | Sq("f1")),
         // h1 and a1 stay in the set, but without e1 they carry no right.
         "Kg1 Rf1 Ra1 ke8 rh8", Sq("h1") | Sq("a1") | kBlackKingSide, -500},
        {"black castles queen-side", "Ke1 ke8 ra8 ph7", 1, kBlackQueenSide | kWhiteKingSide, 0,
         Move(KindKing, "e8", "c8", KindNone, KindNone, MoveCastle, Sq("a8") | Sq("d8")),
         "Ke1 kc8 rd8 ph7", kWhiteKingSide | Sq("a8"), -605},
        {"white takes en passant", "Ke1 Pe5 ke8 pd5", 0, 0, Sq("d6"),
         Move(KindPawn, "e5", "d6", KindPawn, KindNone, MoveEnPassant, Sq("d5")), "Ke1 Pd6 ke8", 0,
         -105},
        {"capturing promotion takes the rook that kept a right", "Ke1 Pb7 ke8 ra8 ph7", 0,
         kBlackQueenSide, 0, Move(KindPawn, "b7", "a8", KindRook, KindQueen), "Ke1 Qa8 ke8 ph7",
         Sq("e8"), 105 - 940},
        {"black promotes to a knight", "Ke1 ke8 pa2", 1, 0, 0,
         Move(KindPawn, "a2", "a1", KindNone, KindKnight), "Ke1 ke8 na1", 0, -303},
        {"double step", "Ke1 Pe2 ke8", 0, 0, 0,
         Move(KindPawn, "e2", "e4", KindNone, KindNone, MoveDoublePush), "Ke1 Pe4 ke8", 0, -105},
    };
    for (const Case& c : cases) {
        TestEngine engine;
        Place(engine, c.pieces, c.side);
        engine.Board.CastleSquares = c.castle;
        engine.Board.EnPassant = c.enPassant;
        // Castling rights and the en passant square were just written directly into the board, so
        // the key is computed anew for its effect on the board. Without this MakeMove would update
        // a key that does not match its start position.
        ZobristKey(engine.Board);
        PlayAndExchange(engine, c.move);
        ExpectConsistent(engine, c.what);

        TestEngine expected;
        // The side is flipped because the exchange has already happened on the tested board;
        // otherwise own and opposing masks would be compared crosswise.
        Place(expected, c.after, c.side ^ 1);
        const clsBoard& b = engine.Board;
        const clsBoard& e = expected.Board;
        EXPECT_EQ(b.OwnPieces, e.OwnPieces) << c.what;
        EXPECT_EQ(b.OppPieces, e.OppPieces) << c.what;
        for (unsigned k = KindPawn; k <= KindKing; ++k)
            EXPECT_EQ(*KindBoard(engine.Board, k), *KindBoard(expected.Board, k))
                << c.what << " kind " << k;
        EXPECT_EQ(b.PieceCount[0], e.PieceCount[0]) << c.what;
        EXPECT_EQ(b.PieceCount[1], e.PieceCount[1]) << c.what;
        EXPECT_EQ(b.PawnCount[0], e.PawnCount[0]) << c.what;
        EXPECT_EQ(b.PawnCount[1], e.PawnCount[1]) << c.what;
        // Place is given only pieces and a side, so the rights are compared with a literal. A
        // right needs both its king and rook square in the set: when the a8 rook is taken, a8
        // drops out and e8 alone remains, which grants nothing.
        EXPECT_EQ(b.CastleSquares, c.castleAfter) << c.what;
        EXPECT_EQ(b.Material, c.materialAfter) << c.what;
        EXPECT_EQ(b.Material, e.Material) << c.what;
    }
}

// The en passant square is the one the pawn passed over, e3 for e2-e4 and d6 for d7-d5, and it
// lives for one half-move: the king move that follows clears it.
TEST(ChessMakeMove, EnPassantSquareOfADoubleStep) {
    TestEngine engine;
    Place(engine, "Ke1 Pe2 ke8 pd7", 0);
    const clsMove white = Move(KindPawn, "e2", "e4", KindNone, KindNone, MoveDoublePush);
    PlayAndExchange(engine, white);
    EXPECT_EQ(engine.Board.EnPassant, Sq("e3"));
    const clsMove black = Move(KindPawn, "d7", "d5", KindNone, KindNone, MoveDoublePush);
    PlayAndExchange(engine, black);
    EXPECT_EQ(engine.Board.EnPassant, Sq("d6"));
    PlayAndExchange(engine, Move(KindKing, "e1", "f2"));
    EXPECT_EQ(engine.Board.EnPassant, 0u);
    ExpectConsistent(engine, "after three moves");
}

// Errors in an incrementally updated key carry forward, so a whole sequence is played and checked
// after each move. The moves need not be legal: Black castles onto c8 although the pawn on b7
// attacks it, and MakeMove carries the record out all the same.
TEST(ChessMakeMove, KeyStaysTheKeyOfTheBoardOverAGame) {
    TestEngine engine;
    Place(engine, "Ke1 Rh1 Ra1 Pe2 Pb7 Nc3 ke8 ra8 rh8 pd7 pf7 qg6", 0);
    engine.Board.CastleSquares =
        kWhiteKingSide | kWhiteQueenSide | kBlackKingSide | kBlackQueenSide;
    ZobristKey(engine.Board);
    const clsMove game[] = {
        Move(KindPawn, "e2", "e4", KindNone, KindNone, MoveDoublePush),
        Move(KindPawn, "f7", "f5", KindNone, KindNone, MoveDoublePush),
        Move(KindPawn, "e4", "e5"),
        Move(KindPawn, "d7", "d5", KindNone, KindNone, MoveDoublePush),
        // Lands on the en passant square that is still set while it moves.
        Move(KindPawn, "e5", "d6", KindPawn, KindNone, MoveEnPassant, Sq("d5")),
        Move(KindKing, "e8", "c8", KindNone, KindNone, MoveCastle, Sq("a8") | Sq("d8")),
        Move(KindPawn, "b7", "b8", KindNone, KindKnight),
        Move(KindQueen, "g6", "d6", KindPawn),
        Move(KindKing, "e1", "g1", KindNone, KindNone, MoveCastle, Sq("h1") | Sq("f1")),
    };
    int i = 0;
    for (const clsMove& m : game) {
        PlayAndExchange(engine, m);
        ExpectConsistent(engine, "move " + std::to_string(++i));
    }
}

// ExpectConsistent is left out on purpose, as such a record splits the board: the colour mask
// moves from b1 to c3 while the knight board still shows b1.
TEST(ChessMakeMove, KindCodesWithoutABoardTouchOnlyTheColourMasks) {
    // A record with codes outside 2-7 (4-bit fields hold up to 15) reaches
    // no table beyond its end.
    TestEngine engine;
    Place(engine, "Ke1 Nb1 ke8 pc3", 0);
    clsMove odd = Move(KindNone, "b1", "c3", 15, 9);
    engine.MakeMove(odd);
    EXPECT_EQ(engine.Board.OwnPieces, Sq("e1") | Sq("c3"));
    EXPECT_EQ(engine.Board.OppPieces, Sq("e8"));
    EXPECT_EQ(engine.Board.Knights, Sq("b1")); // Piece 0 names no board to clear
}

// Exchanging own and opposing pieces together with SideToMove gives the same key again, which is
// why code that passes the turn does not have to touch Key.
TEST(ChessMakeMove, KeyChangesWithTheMoveAndNotWithTheExchange) {
    TestEngine engine;
    Place(engine, "Ke1 Ng1 ke8", 0);
    const std::uint64_t before = engine.Board.Key;
    engine.MakeMove(Move(KindKnight, "g1", "f3"));
    const std::uint64_t after = engine.Board.Key;
    EXPECT_NE(after, before);
    std::swap(engine.Board.OwnPieces, engine.Board.OppPieces);
    engine.Board.SideToMove = 1;
    EXPECT_EQ(ZobristKey(engine.Board), after);
}

TEST(ChessMakeMove, KeyOfEveryGeneratedMoveIsTheKeyOfTheNewBoard) {
    // Positions with both castlings, en passant, capturing promotions and
    // rooks taken on their corners: every move record the generator makes,
    // legal or not, leaves Key equal to the key computed afresh, and
    // MoveBoards leaves the same boards with Key untouched.
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 2",
    };
    for (const char* fen : fens) {
        TestEngine engine;
        ASSERT_TRUE(engine.SetFen(fen)) << fen;
        engine.SetupRoot();
        ASSERT_GT(engine.GenerateAll(), 0u) << fen;
        // MakeMove and MoveBoards change the board in place, so each record has to start from this
        // saved copy.
        const clsBoard saved = engine.Board;
        for (const clsMove* m = engine.RootNode->MoveList; m < engine.ListEnd(*engine.RootNode);
             ++m) {
            const std::string what = std::string(fen) + " " + engine.MoveToText(m, true).ToStd();
            engine.MakeMove(*m);
            const clsBoard made = engine.Board;
            clsBoard fresh = made;
            EXPECT_EQ(made.Key, ZobristKey(fresh)) << what;

            engine.Board = saved;
            engine.MoveBoards(*m);
            clsBoard boards = engine.Board;
            EXPECT_EQ(boards.Key, saved.Key) << what;
            // MoveBoards leaves the old key in place. Giving both boards the same key first lets
            // one byte comparison cover the remaining fields.
            boards.Key = made.Key;
            EXPECT_EQ(std::memcmp(&boards, &made, sizeof boards), 0) << what;
            engine.Board = saved;
        }
    }
}

// The consistency rules are not asked for here, because a record that misnames the pieces need not
// leave the kind boards disjoint.
TEST(ChessMakeMove, ARecordThatDoesNotFitTheBoardStillKeepsTheKey) {
    // The record names a knight on a square that holds a bishop, and a
    // capture of a pawn where a rook stands: the boards follow the record,
    // and Key is still the key of whatever boards result.
    TestEngine engine;
    Place(engine, "Ke1 Bb1 ke8 rc3", 0);
    engine.MakeMove(Move(KindKnight, "b1", "c3", KindPawn));
    clsBoard fresh = engine.Board;
    EXPECT_EQ(engine.Board.Key, ZobristKey(fresh));
}

// --- Playing a chosen move --------------------------------------------------------

TEST(ChessPlayMove, PawnDoubleStep) {
    TestEngine engine;
    ASSERT_TRUE(engine.SetFen(""));
    const std::uint64_t black = engine.Board.OppPieces;
    ASSERT_TRUE(engine.PlayMove(Sq("e2"), Sq("e4"), 0));
    const clsBoard& b = engine.Board;
    EXPECT_EQ(b.EnPassant, Sq("e3"));
    EXPECT_EQ(b.SideToMove, 1);
    // Black's pieces have become the own pieces, so PlayMove includes the exchange of sides that
    // MakeMove leaves to its caller.
    EXPECT_EQ(b.OwnPieces, black);
    EXPECT_EQ(b.Material, 0);
    EXPECT_EQ(b.Occupied, b.OwnPieces | b.OppPieces);
    EXPECT_EQ(b.Key, ZobristKey(engine.Board));
    EXPECT_EQ(engine.GetFen().ToStd(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
    // The root stands for the new position.
    EXPECT_EQ(engine.CurrentNode, engine.RootNode);
    // An empty list: the moves of the previous position must not remain attached to the new root.
    EXPECT_EQ(engine.RootNode->MoveList, engine.ListEnd(*engine.RootNode));
    EXPECT_EQ(engine.RootMove().From, Sq("e2"));
    EXPECT_EQ(engine.RootMove().To, Sq("e4"));
}

// A pawn reaching the last rank needs a letter that names a piece: 0, 'k' and 'x' are refused and
// leave the board unchanged. Both 'S' and 'B' mean a bishop here, and 'M' a queen just as 'q'
// does.
TEST(ChessPlayMove, PromotionLetters) {
    struct Case {
        char letter;
        bool played;
        unsigned kind;
    };
    const Case cases[] = {
        {0, false, KindNone},    {'S', true, KindBishop}, {'s', true, KindBishop},
        {'B', true, KindBishop}, {'m', true, KindQueen},  {'M', true, KindQueen},
        {'q', true, KindQueen},  {'n', true, KindKnight}, {'R', true, KindRook},
        {'k', false, KindNone},  {'x', false, KindNone},
    };
    for (const Case& c : cases) {
        TestEngine engine;
        ASSERT_TRUE(engine.SetFen("7k/4P3/8/8/8/8/8/4K3 w - -"));
        const clsBoard before = engine.Board;
        EXPECT_EQ(engine.PlayMove(Sq("e7"), Sq("e8"), c.letter), c.played) << c.letter;
        if (!c.played) {
            EXPECT_EQ(std::memcmp(&before, &engine.Board, sizeof before), 0) << c.letter;
            continue;
        }
        EXPECT_TRUE(*KindBoard(engine.Board, c.kind) & Sq("e8")) << c.letter;
        EXPECT_FALSE(engine.Board.Pawns) << c.letter;
        EXPECT_EQ(engine.Board.Material, engine.CountMaterial()) << c.letter;
    }
}

// Refusals of different kinds: leaving a pin, moving onto an own piece, a king step of two
// squares, and empty masks. After each group a legal move is accepted, which shows that the
// refusals came from the moves and not from an unplayable position.
TEST(ChessPlayMove, IllegalOrMissingMovesChangeNothing) {
    TestEngine engine;
    // The knight is pinned to its king by the rook.
    ASSERT_TRUE(engine.SetFen("4k3/4r3/8/8/8/8/4N3/4K3 w - -"));
    const clsBoard before = engine.Board;
    EXPECT_FALSE(engine.PlayMove(Sq("e2"), Sq("c3"), 0));
    EXPECT_FALSE(engine.PlayMove(Sq("e1"), Sq("e2"), 0));
    EXPECT_FALSE(engine.PlayMove(Sq("e1"), Sq("e3"), 0));
    EXPECT_FALSE(engine.PlayMove(0, 0, 0));
    EXPECT_EQ(std::memcmp(&before, &engine.Board, sizeof before), 0);
    EXPECT_TRUE(engine.PlayMove(Sq("e1"), Sq("d1"), 0));
    // The side to move could take the king: that is no move to play.
    chesstest::PlaceUnreachable(engine, "ke8 re2 Ke1", 1);
    const clsBoard open = engine.Board;
    EXPECT_FALSE(engine.PlayMove(Sq("e2"), Sq("e1"), 0));
    EXPECT_EQ(std::memcmp(&open, &engine.Board, sizeof open), 0);
    EXPECT_TRUE(engine.PlayMove(Sq("e2"), Sq("e3"), 0));
    // Mate: no legal move at all.
    ASSERT_TRUE(engine.SetFen("4k3/4Q3/4K3/8/8/8/8/8 b - -"));
    // The queen on e7 is covered by the king on e6, so taking it is illegal.
    EXPECT_FALSE(engine.PlayMove(Sq("e8"), Sq("e7"), 0));
}

// SetupRoot rebuilds the opponent's last move from the en passant square alone: e6 with White to
// move means that Black just played e7-e5. The passed square itself goes into Extra.
TEST(ChessSetupRoot, RootMoveFromTheEnPassantSquare) {
    struct Case {
        const char* fen;
        const char* from;
        const char* to;
        const char* passed;
    };
    const Case cases[] = {
        {"4k3/8/8/4p3/8/8/8/4K3 w - e6", "e7", "e5", "e6"},
        {"4k3/8/8/8/3P4/8/8/4K3 b - d3", "d2", "d4", "d3"},
    };
    for (const Case& c : cases) {
        TestEngine engine;
        ASSERT_TRUE(engine.SetFen(c.fen));
        // A stale value from earlier use; SetupRoot has to clear the fields it does not fill.
        engine.RootMove().Gain = 77;
        engine.SetupRoot();
        const clsMove& root = engine.RootMove();
        EXPECT_EQ(root.Flags, MoveDoublePush) << c.fen;
        EXPECT_EQ(root.From, Sq(c.from)) << c.fen;
        EXPECT_EQ(root.To, Sq(c.to)) << c.fen;
        EXPECT_EQ(root.Extra, Sq(c.passed)) << c.fen;
        EXPECT_EQ(root.Gain, 0) << c.fen;
        EXPECT_EQ(engine.Node(0).Current, &root);
        EXPECT_EQ(std::memcmp(&engine.RootNode->Saved, &engine.Board, sizeof engine.Board), 0);
    }
    TestEngine engine;
    ASSERT_TRUE(engine.SetFen("4k3/8/8/8/8/8/8/4K3 w - -"));
    // Leftovers of a double step with no en passant square on the board. If they survived, the
    // root would claim a pawn move that never happened, so the whole record must come back as
    // zero.
    engine.RootMove().Flags = MoveDoublePush;
    engine.RootMove().Extra = 5;
    engine.SetupRoot();
    EXPECT_EQ(engine.RootMove().Word0(), 0u);
    EXPECT_EQ(engine.RootMove().Word1(), 0u);
    EXPECT_EQ(engine.RootMove().Extra, 0u);
}
