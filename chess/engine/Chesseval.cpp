// Evaluation of the chess engine, its parameter sets and its use of the
// opening book.
//
// Evaluate scores the board for the side of OwnPieces, material left out (the
// search adds Material). Its terms, each weighted by one value of the
// parameter set:
//
//   | P   | term                                                            |
//   |-----|-----------------------------------------------------------------|
//   | P0  | own minus opposing non-queens on c4-f4, c5-f5                   |
//   | P1  | minor pieces left on the back rank while the queen is out (-)   |
//   | P2  | read by nothing                                                 |
//   | P3  | knights and bishops on rim and back-rank squares (-)            |
//   | P4  | files holding a passed pawn (pawn cache)                        |
//   | P5  | doubled pawns (pawn cache, -)                                   |
//   | P6  | 8 minus opposing rooks on the node's SeventhRank                |
//   | P7  | king on its back rank not between its own rooks                 |
//   | P8  | rooks on the node's RookTargets (never filled: adds 0)          |
//   | P9  | read by nothing                                                 |
//   | P10 | own pieces near the opposing king minus opposing near the own   |
//   | P11 | trade term: pawns kept, pieces exchanged, signed by who leads   |
//   | P12 | king still on a castling square                                 |
//   | P13 | bishops, each side counted up to two                            |
//   | P14 | mating terms against a bare king                                |
//   | P15 | king safety: placement and pawn shield                          |
//
// A stored set is "name=v0 v1 ... v15".
//
// Invariants:
//   1. Evaluate changes nothing but the current node's PawnCacheKey and
//      PawnScore, and allocates nothing.
//   2. The pawn part is recomputed only when the node's Pawns differ from
//      its PawnCacheKey (stage 0 of generation sets the key to 1, which no
//      pawn board can be), so it is computed once per node and pawn board.
//   3. P0 ... P15 change only through LoadParameterSet and CrossParameters.
//   4. The book functions restore the board after every move they try and
//      only read the book.
#include "chess/engine/Chessengine.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <string>
#include <string_view>
#include <thread>

namespace qvxChess {

using quilbase::clsString;

namespace {

// The stored sets, in the order they are searched.
constexpr const char* kParameterSets[] = {
    "Simple5=7 20 20 5 5 8 8 10 10 20 5 1 5 15 5 10",
    "GEN_26_12_1=7 70 20 5 5 8 8 10 10 20 5 1 5 10 5 10",
    "GEN_26_12_2=7 70 20 46 46 8 8 10 10 20 5 1 5 64 5 10",
    "GEN_26_12_3=33 80 20 5 88 8 32 10 10 20 5 1 5 10 5 10",
    "GEN_28_18_1=7 70 20 5 5 8 8 15 87 99 5 1 5 10 5 10",
};
constexpr int kParameterCount = 16;

constexpr std::uint64_t kCentre = 0x0000003C3C000000ULL;
// Edge squares where a bare king is easier to mate.
constexpr std::uint64_t kMatingEdge = 0xE7818100008181E7ULL;
// Bishops on the b, d, f or h file (every bishop there, or none).
constexpr std::uint64_t kOddFiles = 0x5555555555555555ULL;
// Bishops on the a, c, f or h file, and the corners each of them can reach.
constexpr std::uint64_t kMatingBishopFiles = 0xA5A5A5A5A5A5A5A5ULL;
constexpr std::uint64_t kCornerH1A8 = 0xC080000000000103ULL;
constexpr std::uint64_t kCornerA1H8 = 0x03010000000080C0ULL;
constexpr std::uint64_t kKnightRim = 0xFFE7C38181C3E7FFULL;
constexpr std::uint64_t kBishopRim = 0xFF818181818181FFULL;
constexpr std::uint64_t kKingCentre = 0x183C7EFFFF7E3C18ULL;
constexpr std::uint64_t kKingOffCorner = 0x1CFFFFFFFFFFFF1CULL;
constexpr std::uint64_t kRanks1And2 = 0xFFFFULL;
constexpr std::uint64_t kBackRanks = kRank1 | kRank8;

// Set bits; Evaluate, where nearly every term is a count, is built for the
// processor's popcount instruction too (CHESS_POPCOUNT_CLONES).
int Count(std::uint64_t x) {
    return std::popcount(x);
}

int CountUpToTwo(std::uint64_t x) {
    return std::min(Count(x), 2);
}

// The zone of a king; none for a missing king.
std::uint64_t ZoneOf(std::uint64_t king) {
    return king ? KingZone[SquareIndex(king)] : 0;
}

std::uint64_t FillUp(std::uint64_t x) {
    x |= x << 8;
    x |= x << 16;
    x |= x << 32;
    return x;
}

std::uint64_t FillDown(std::uint64_t x) {
    x |= x >> 8;
    x |= x >> 16;
    x |= x >> 32;
    return x;
}

std::uint64_t Spread(std::uint64_t x) {
    return x | ((x & kNotFileH) >> 1) | ((x & kNotFileA) << 1);
}

// The eight bytes added modulo 256.
std::uint64_t ByteSum(std::uint64_t x) {
    return (x * kEveryRank) >> 56;
}

// Pawns whose bit the carry of a pawn behind them on the file cleared.
std::uint64_t Doubled(std::uint64_t x) {
    return x ^ (x & (x * kEveryRank));
}

// The name part of a stored set.
clsString SetName(const clsString& text) {
    const int eq = text.Find('=');
    return eq < 0 ? text : SubString(text, 0, eq);
}

// For each root move that leaves the own king safe: visit(move, book key of
// the position after it, its book entry or null), with that position on the
// board; the board is restored from the root's Saved after every move.
template <class Visit> void ForEachBookPosition(clsEngineZeltra& engine, Visit visit) {
    clsSimpleNode& root = *engine.CurrentNode;
    for (clsMove* m = root.MoveList; m < engine.ListEnd(root); ++m) {
        engine.MakeMove(*m);
        if (!engine.IsAttacked(engine.Board.Kings & engine.Board.OwnPieces, false)) {
            engine.SetEnPassant(*m);
            engine.ExchangeSides();
            clsBookEntry probe;
            probe.Key = BookKey(engine.Board);
            visit(*m, probe.Key, engine.FindBookEntry(probe));
        }
        engine.Board = root.Saved;
    }
}

} // namespace

// --- Evaluate ---------------------------------------------------------------------

CHESS_POPCOUNT_CLONES int clsEngineZeltra::Evaluate() {
    const clsBoard& b = Board;
    clsSimpleNode& node = *CurrentNode;
    const std::int32_t* P = ParameterSet;
    const std::uint64_t own = b.OwnPieces;
    const std::uint64_t opp = b.OppPieces;
    const int S = b.SideToMove;
    const std::uint64_t ownKing = b.Kings & own;
    const std::uint64_t oppKing = b.Kings & opp;
    const std::uint64_t ownPawns = b.Pawns & own;
    const std::uint64_t oppPawns = b.Pawns & opp;
    const std::uint64_t ownRooks = b.Rooks & own;
    const std::uint64_t oppRooks = b.Rooks & opp;

    int score = (Count(ZoneOf(oppKing) & own) - Count(ZoneOf(ownKing) & opp)) * P[10];

    // A bare opposing king: a draw, or the mating terms and nothing else.
    if (opp == oppKing && ownPawns == 0) {
        if (own == ownKing) return kDrawScore;
        if (b.PieceCount[S] == 2 && ((b.Knights | b.Bishops) & own)) return kDrawScore;
        if (b.PieceCount[S] == 3) {
            const int knights = CountUpToTwo(b.Knights);
            if (knights == 2) return kDrawScore;
            if (knights == 0 && (b.Bishops & kOddFiles) == b.Bishops) return kDrawScore;
        }
        score += P[14];
        if (oppKing & kMatingEdge) score += P[14];
        if (ownKing & ZoneOf(oppKing)) score += P[14];
        if (b.Bishops & own & kMatingBishopFiles) {
            if (oppKing & kCornerH1A8) score += 4 * P[14];
        } else if (oppKing & kCornerA1H8) {
            score += 4 * P[14];
        }
        return score;
    }

    if (node.PawnCacheKey != b.Pawns) {
        node.PawnCacheKey = b.Pawns;
        node.PawnScore = 0;
        const std::uint64_t white = S == 0 ? ownPawns : oppPawns;
        const std::uint64_t black = S == 0 ? oppPawns : ownPawns;
        const std::uint64_t passedW = white & ~Spread(FillDown(black));
        const std::uint64_t passedB = black & ~Spread(FillUp(white));
        const int t = (Count(ByteSum(passedW)) - Count(ByteSum(passedB))) * P[4];
        node.PawnScore += S == 0 ? t : -t;
        node.PawnScore -= (Count(Doubled(ownPawns)) - Count(Doubled(oppPawns))) * P[5];
    }
    score += node.PawnScore;

    score += (Count(own & ~b.Queens & kCentre) - Count(opp & ~b.Queens & kCentre)) * P[0];
    score += (Count(node.RookTargets & ownRooks) - Count(node.RookTargets & oppRooks)) * P[8];

    const std::uint64_t rim = (b.Knights & kKnightRim) | (b.Bishops & kBishopRim);
    score -= (Count(rim & own) - Count(rim & opp)) * P[3];

    score += (8 - Count(node.SeventhRank & oppRooks)) * P[6];

    const int pieces = b.PieceCount[0] + b.PieceCount[1];
    if (b.Queens || pieces > 5) {
        if (ownKing & kKingCentre) score -= P[15];
        if (oppKing & kKingCentre) score += P[15];
        if (ownKing & kKingOffCorner) score -= P[15];
        if (oppKing & kKingOffCorner) score += P[15];
        // The shield squares in front of each king, with own pawns in every
        // test; the shifts are not masked at the board's edge.
        const std::uint64_t up = S == 0 ? ownKing << 8 : ownKing >> 8;
        const std::uint64_t ownShield[3] = {up, S == 0 ? up >> 1 : up << 1,
                                            S == 0 ? ownKing << 9 : ownKing >> 9};
        const std::uint64_t down = S == 0 ? oppKing >> 8 : oppKing << 8;
        const std::uint64_t oppShield[3] = {down, S == 0 ? down << 1 : down >> 1,
                                            S == 0 ? oppKing >> 9 : oppKing << 9};
        for (const std::uint64_t square : ownShield)
            if (square & ownPawns) score += P[15];
        for (const std::uint64_t square : oppShield)
            if (square & ownPawns) score -= P[15];
    }

    if ((b.Queens & own) && pieces > 5) {
        const std::uint64_t minors = b.Knights | b.Bishops;
        const std::uint64_t ownBack = S == 0 ? kRank1 : kRank8;
        const std::uint64_t oppBack = S == 0 ? kRank8 : kRank1;
        int nOwn = Count(minors & own & ownBack);
        int nOpp = Count(minors & opp & oppBack);
        // Ranks 1 and 2 for both colours.
        if (nOwn >= 2 && !(b.Queens & own & kRanks1And2)) nOwn += 2;
        if (nOpp >= 2 && !(b.Queens & opp & kRanks1And2)) nOpp += 2;
        score += (nOpp - nOwn) * P[1];
    }

    if ((ownKing & kBackRanks) && (ownRooks & kBackRanks)) {
        const std::uint64_t lowest = ownRooks & (0 - ownRooks);
        const std::uint64_t highest = HighestBit(ownRooks);
        if (!(lowest < ownKing && ownKing < highest)) score += P[7];
    }

    if (ownKing & b.CastleSquares) score += P[12];
    if (oppKing & b.CastleSquares) score -= P[12];

    score += (CountUpToTwo(b.Bishops & own) - CountUpToTwo(b.Bishops & opp)) * P[13];

    const int t = (b.PawnCount[S] - 2 * b.PieceCount[S]) * P[11];
    if (b.Material + score > 0)
        score += t;
    else
        score -= t;
    return score;
}

// --- Parameter sets ------------------------------------------------------------------

void clsEngineZeltra::SelectParameterSet(const clsString& name) {
    ParameterSetName = name;
    if (ParameterSetName.IsEmpty()) ParameterSetName = Options.ValueOf("soul");
    if (ParameterSetName.IsEmpty()) ParameterSetName = Switches.ValueOf("-soul");
    if (ParameterSetName.IsEmpty()) ParameterSetName = "Simple5";
    for (const char* text : kParameterSets) {
        const clsString stored(text);
        const clsString storedName = SetName(stored);
        if (storedName.Length() == ParameterSetName.Length() &&
            storedName.Compare(ParameterSetName, false) == 0) {
            LoadParameterSet(stored);
        }
    }
}

void clsEngineZeltra::LoadParameterSet(const clsString& text) {
    ParameterSetName = SetName(text);
    const int eq = text.Find('=');
    std::string_view rest = eq < 0 ? std::string_view() : text.View().substr(eq + 1);
    for (int i = 0; i < kParameterCount; ++i) {
        const std::size_t blank = rest.find(' ');
        const std::string piece(rest.substr(0, blank));
        ParameterSet[i] = quilbase::Atol32(piece.c_str());
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    }
}

clsString clsEngineZeltra::GetParameterText() {
    clsString text;
    for (const std::int32_t value : ParameterSet)
        text += clsString().SetInt(value) + "\t";
    return text;
}

void clsEngineZeltra::SetDefaultParameters() {
    SelectParameterSet("simple5");
}

void clsEngineZeltra::CrossParameters(clsEngineInterface& other) {
    quilbase::clsCInts values;
    values.SetText(other.GetParameterText(), '\t', false, 0);
    for (int i = 0; i < kParameterCount; ++i) {
        const int mate = values.ValueAt(i); // a missing value reads 0
        const int r = Random.Next(100);
        if (r < 2)
            ParameterSet[i] = Random.Next(105);
        else if (r < 10)
            ParameterSet[i] = (ParameterSet[i] + mate) / 2;
        else if (r < 70)
            ParameterSet[i] = mate;
    }
}

// --- Book ------------------------------------------------------------------------------

clsBookEntry* clsEngineZeltra::FindBookEntry(const clsBookEntry& probe) const {
    // The first entry whose key is not below the probe's: the binary search
    // lands on the first of equal keys.
    int low = 0;
    int high = Book.Count();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        const clsBookEntry* entry = Book.Get(mid);
        if (!entry || entry->Key < probe.Key)
            low = mid + 1;
        else
            high = mid;
    }
    clsBookEntry* found = low < Book.Count() ? Book.Get(low) : nullptr;
    return found && found->Key == probe.Key ? found : nullptr;
}

int clsEngineZeltra::GetBookMoves(quilbase::clsPCollection<clsBookEntryExt>& entries,
                                  bool generate) {
    clsSimpleNode& root = *CurrentNode;
    root.Saved = Board;
    entries.Clear({.deleteItems = true});
    if (generate) {
        SetupRoot();
        GenerateAll();
    }
    ForEachBookPosition(*this, [&](clsMove& m, std::uint64_t, const clsBookEntry* entry) {
        if (entry) {
            auto* ext = new clsBookEntryExt();
            ext->Merge(*entry);
            ext->MoveText = MoveToText(&m, true);
            entries.Add(ext);
        }
    });
    entries.Sort(CompareBookSlots);
    return entries.Count();
}

bool clsEngineZeltra::PlayBookMove() {
    clsSimpleNode& root = *CurrentNode;
    root.Saved = Board;
    quilbase::clsPCollection<clsBookEntryExt> entries(1);
    if (GetBookMoves(entries, true) == 0) return false;

    auto weight = [](const clsBookEntryExt* e) {
        return std::sqrt(static_cast<double>(std::int64_t{e->Won} + e->Lost + e->Drawn));
    };
    double total = 0;
    for (int i = 0; i < entries.Count(); ++i)
        total += weight(entries.Get(i));
    // Entries below 2 % of the weight are dropped (none when no game counts).
    for (int i = entries.Count() - 1; i >= 0 && total > 0; --i)
        if (weight(entries.Get(i)) / total < 0.02) entries.Delete(i, true);

    bool played = false;
    const int count = entries.Count();
    if (const clsBookEntryExt* pick = count > 0 ? entries.Get(Random.Next(count)) : nullptr) {
        for (clsMove* m = root.MoveList; m < ListEnd(root); ++m) {
            const clsString text = MoveToText(m, true);
            if (text.Length() != pick->MoveText.Length() ||
                text.Compare(pick->MoveText, false) != 0)
                continue;
            SetBestMove(m);
            if (Verbose) Print(" book move " + pick->MoveText);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            played = true;
            break;
        }
    }
    Board = root.Saved;
    return played;
}

int clsEngineZeltra::ListBookMoves() {
    Perft(1, false);
    double best = 0.0;
    clsString bestLine;
    ForEachBookPosition(*this, [&](clsMove& m, std::uint64_t key, const clsBookEntry* entry) {
        clsString line = clsString().SetUInt64(key, false, 16, 16) + " " + MoveToText(&m, true);
        if (entry) {
            // An entry without games scores 0.
            const double percent = entry->Score() * 0.1;
            line += " " + clsString().SetInt(entry->Won) + " " + clsString().SetInt(entry->Drawn) +
                    " " + clsString().SetInt(entry->Lost) + " " +
                    clsString().SetDouble(percent, 2) + "%";
            if (percent > best) {
                best = percent;
                bestLine = line;
            }
        } else {
            line += " ???";
        }
        Print(line);
    });
    Output->Write(bestLine + " <--- best entry", true);
    Output->Flush();
    return 1;
}

} // namespace qvxChess
