/*
 * Checks the hash keys of a board, the opening book's entries and their orderings, and the message
 * record of a match. The key tests compare keys with values worked out from the tables or with the
 * key of a changed copy. The book tests build entries by hand, sort them and read back order and
 * counts. The match test points a log at a string stream, so each message can be followed into the
 * record and, where it qualifies, into the log.
 */
#include "chess/engine/Chessbook.h"

#include "QuilBase/Clstsafeoutput.h"
#include "chess/engine/Chessengine.h"
#include "tests/chess/engine/Chesstestengine.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

using namespace qvxChess;
using chesstest::Place;
using chesstest::Sq;
using chesstest::TestEngine;
using quilbase::clsString;

namespace {

// ZobristKey stores its result in Board.Key as well as returning it, and it runs last so that the
// key covers the castle squares set by hand. The board is returned by value and outlives the local
// engine.
clsBoard PositionWithRights(int side) {
    TestEngine engine;
    Place(engine, "Ke1 Rh1 Ra1 Pe2 Nc3 ke8 rh8 qd8 pd5 bc5", side);
    engine.Board.CastleSquares = kWhiteKingSide | kWhiteQueenSide | kBlackKingSide;
    ZobristKey(engine.Board);
    return engine.Board;
}

} // namespace

TEST(ChessKeys, EmptyBoard) {
    for (int side = 0; side < 2; ++side) {
        clsBoard board{};
        board.SideToMove = side;
        board.Key = 12345; // recomputed, not kept
        EXPECT_EQ(ZobristKey(board), 0u);
        EXPECT_EQ(board.Key, 0u);
        EXPECT_EQ(TranspositionKey(board), SideKeys[side]);
    }
    EXPECT_NE(SideKeys[0], SideKeys[1]);
}

TEST(ChessKeys, ZobristKeyFollowsColoursNotTheSideToMove) {
    clsBoard board = PositionWithRights(0);
    const std::uint64_t key = board.Key;
    EXPECT_NE(key, 0u);
    // Swapping the two piece sets and the side to move gives the same position seen by the other
    // player, so White's pieces must still select White's table values.
    std::swap(board.OwnPieces, board.OppPieces);
    board.SideToMove = 1;
    EXPECT_EQ(ZobristKey(board), key);
    // The transposition key does tell the side to move.
    clsBoard white = PositionWithRights(0);
    EXPECT_NE(TranspositionKey(board), TranspositionKey(white));
}

TEST(ChessKeys, ZobristKeyIsTheXorOfTheTableEntries) {
    TestEngine engine;
    Place(engine, "Pe4 kh8", 0);
    engine.Board.CastleSquares = Sq("h8"); // a black rook square without its rook
    const int e4 = std::countr_zero(Sq("e4")), h8 = std::countr_zero(Sq("h8"));
    // The indices are square, kind and colour: the White pawn is [e4][0][0], the Black king
    // [h8][5][1]. Kind 6 stands for a castle square, which counts here though no rook is on it.
    EXPECT_EQ(ZobristKey(engine.Board),
              ZobristTable[e4][0][0] ^ ZobristTable[h8][5][1] ^ ZobristTable[h8][6][1]);
}

TEST(ChessKeys, TableValuesAreFixedAndDistinct) {
    std::set<std::uint64_t> seen;
    for (const auto& square : ZobristTable)
        for (const auto& kind : square)
            for (std::uint64_t value : kind)
                seen.insert(value);
    seen.insert(SideKeys[0]);
    seen.insert(SideKeys[1]);
    // The set drops duplicates, so 64 * 8 * 2 + 2 = 1026 members means that no two values are
    // equal. A 0 among them would leave no trace in an XOR.
    EXPECT_EQ(seen.size(), 64u * 8 * 2 + 2);
    EXPECT_EQ(seen.count(0), 0u);
    // The first value is the first step from the documented seed.
    std::uint64_t state[2] = {kZobristSeed[0], kZobristSeed[1]};
    EXPECT_EQ(ZobristTable[0][0][0], XorShift128Next(state));
}

TEST(ChessKeys, TranspositionKeyWrapsTheSubtraction) {
    clsBoard board = PositionWithRights(1);
    board.EnPassant = Sq("e3");
    const std::uint64_t wrapped = Sq("e3") - board.CastleSquares; // below zero: wraps
    EXPECT_EQ(TranspositionKey(board), board.Key ^ board.Occupied ^ wrapped ^ SideKeys[1]);
}

TEST(ChessKeys, XorShiftStepIsTheEnginesOwn) {
    // x = 1, y = 2: x ^= x << 23 gives 0x800001; s1 = x ^ y ^ x >> 17 ^ y >> 26.
    std::uint64_t state[2] = {1, 2};
    // 0x800001 >> 17 is 0x40 and 2 >> 26 is 0, so s1 = 0x800001 ^ 2 ^ 0x40 = 0x800043. The result
    // is s1 + y = 0x800045, and the old y moves to the front of the state.
    EXPECT_EQ(XorShift128Next(state), 0x800045u);
    EXPECT_EQ(state[0], 2u);
    EXPECT_EQ(state[1], 0x800043u);
}

TEST(ChessKeys, BookKeyReadsEveryListedFieldAndNothingElse) {
    const clsBoard base = PositionWithRights(0);
    const std::uint64_t key = BookKey(base);
    EXPECT_EQ(BookKey(base), key);

    clsBoard same = base;
    same.Key ^= 0xFF;
    same.Material = 77;
    same.PieceCount[0] = 9;
    EXPECT_EQ(BookKey(same), key);

    std::uint64_t clsBoard::*const fields[] = {
        &clsBoard::Kings,         &clsBoard::Queens,   &clsBoard::Rooks,     &clsBoard::Bishops,
        &clsBoard::Knights,       &clsBoard::Pawns,    &clsBoard::OwnPieces, &clsBoard::EnPassant,
        &clsBoard::CastleSquares, &clsBoard::Occupied,
    };
    for (auto field : fields) {
        clsBoard changed = base;
        // XOR flips the bit whether it was set or not, so each field in turn really differs from
        // the base.
        changed.*field ^= Sq("a4");
        EXPECT_NE(BookKey(changed), key);
    }
    clsBoard black = base;
    black.SideToMove = 1;
    EXPECT_NE(BookKey(black), key);
}

TEST(ChessBook, ScoreOfAnEntry) {
    struct Case {
        int won, lost, drawn, score;
    };
    // The score is (1000 * won + 500 * drawn) / games, cut to an integer: 3/1/2 gives 4000 / 6 =
    // 666. In the last case the sum is 2500000000, beyond a 32-bit int, and 833 must still come
    // out.
    const Case cases[] = {
        {3, 1, 2, 666},
        {1, 0, 0, 1000},
        {0, 1, 0, 0},
        {0, 0, 1, 500},
        {0, 0, 0, 0}, // no game: no divisor
        {2000000, 0, 1000000, 833},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clsBookEntry(c.won, c.lost, c.drawn, 1).Score(), c.score)
            << c.won << "/" << c.lost << "/" << c.drawn;
}

TEST(ChessBook, CompareOrdersNoneFirstThenByKey) {
    clsBookEntry five(0, 0, 0, 5), three(0, 0, 0, 3);
    const clsBookEntry* list[] = {nullptr, &five, &three};
    // The comparator gets the addresses of the slots, not of the entries, so a slot holding null
    // has to be handled before a key is read.
    std::qsort(list, 3, sizeof list[0], CompareBookSlots);
    EXPECT_EQ(list[0], nullptr);
    EXPECT_EQ(list[1], &three);
    EXPECT_EQ(list[2], &five);

    EXPECT_EQ(CompareBookEntries(nullptr, nullptr), 0);
    const clsBookEntry* p = &three;
    EXPECT_EQ(CompareBookEntries(nullptr, &p), -1);
    EXPECT_EQ(CompareBookEntries(&p, nullptr), 1);
    clsBookEntry big(0, 0, 0, 0xFFFFFFFFFFFFFFFFULL); // unsigned order
    const clsBookEntry* q = &big;
    EXPECT_EQ(CompareBookEntries(&q, &p), 1);
    EXPECT_TRUE(three.Equal(clsBookEntry(9, 9, 9, 3)));
}

// The keys run against the scores, so key order would put winning first. The list holds base
// pointers, yet the extended entries' own order decides.
TEST(ChessBook, ExtendedEntriesOrderByScore) {
    clsBookEntryExt winning, losing;
    winning.Merge(clsBookEntry(3, 0, 0, 1)); // key 1, score 1000
    losing.Merge(clsBookEntry(0, 3, 0, 9));  // key 9, score 0
    const clsBookEntry* list[] = {&winning, &losing};
    std::qsort(list, 2, sizeof list[0], CompareBookSlots);
    EXPECT_EQ(list[0], &losing);
    EXPECT_EQ(list[1], &winning);
    EXPECT_TRUE(winning.Greater(losing));
    EXPECT_FALSE(winning.Equal(losing));
}

TEST(ChessBook, MergeCopiesTheKeyAndAddsTheCounts) {
    clsBookEntryExt entry;
    EXPECT_EQ(entry.Key, 0u);
    EXPECT_TRUE(entry.MoveText.IsEmpty());
    entry.Merge(clsBookEntry(3, 1, 2, 42));
    EXPECT_EQ(entry.Key, 42u);
    EXPECT_EQ(entry.Won, 3);
    EXPECT_EQ(entry.Lost, 1);
    EXPECT_EQ(entry.Drawn, 2);
    entry.Merge(clsBookEntry(1, 1, 1, 43));
    EXPECT_EQ(entry.Key, 43u);
    EXPECT_EQ(entry.Won + entry.Lost + entry.Drawn, 9);
}

TEST(ChessBook, BookOwnsItsEntriesAndSortsByKey) {
    clsBook book;
    book.Add(new clsBookEntry(1, 0, 0, 30));
    book.Add(new clsBookEntry(1, 0, 0, 10));
    book.Add(new clsBookEntry(1, 0, 0, 20));
    book.Sort(CompareBookSlots);
    EXPECT_EQ(book.Get(0)->Key, 10u);
    EXPECT_EQ(book.Get(2)->Key, 30u);
    clsBookEntry key(0, 0, 0, 20);
    // The search needs the list sorted by the same comparator it is given. The stack entry is just
    // a probe and is not added to the book.
    EXPECT_EQ(book.BinaryFind(&key, CompareBookSlots), 1);
}

TEST(ChessMatch, RecordPlayerMessage) {
    std::ostringstream stream;
    quilbase::clsTSafeOutput log(true, &stream);
    clsMatch match;
    match.GameLog = &log;
    match.GameNumber = 7;
    struct Case {
        int seat;
        const char* text;
        const char* record;
        const char* logged; // "" when nothing goes to the log
    };
    // A text is logged when it contains "forfeit" in whatever letter case. The log line is the
    // record's text behind "#" and the game number.
    const Case cases[] = {
        {0, "e2e4", "W\te2e4", ""},
        {1, "resign", "B\tresign", ""},
        {2, "hello", "-\thello", ""},
        {1, "time FORFEIT", "B\ttime FORFEIT", "#\tG7\tB\ttime FORFEIT\n"},
        {0, "Forfeited", "W\tForfeited", "#\tG7\tW\tForfeited\n"},
        // A seat outside 0-2 reads as neither side, never past the letters.
        {5, "x", "-\tx", ""},
        {-1, "y", "-\ty", ""},
    };
    for (const Case& c : cases) {
        stream.str("");
        const int before = match.GameRecord.Count();
        match.RecordPlayerMessage(c.seat, c.text);
        ASSERT_EQ(match.GameRecord.Count(), before + 1) << c.text;
        EXPECT_EQ(match.GameRecord.ValueAt(before).ToStd(), c.record);
        EXPECT_EQ(stream.str(), c.logged) << c.text;
    }

    match.LogEveryMessage = true;
    stream.str("");
    match.RecordPlayerMessage(0, "d2d4");
    EXPECT_EQ(stream.str(), "#\tG7\tW\td2d4\n");

    // Both reasons to log hold here, the word and LogEveryMessage, and the null log must still be
    // passed over.
    match.GameLog = nullptr; // no log: the record alone
    match.RecordPlayerMessage(0, "forfeit");
    EXPECT_EQ(match.GameRecord.LastValue().ToStd(), "W\tforfeit");
}
