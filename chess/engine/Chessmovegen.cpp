// Move generation of the chess engine: pseudo-legal moves appended to the
// current node's list in stages (captures before quiet moves, cheap pieces'
// captures first), the legality filter, castling, the attack test both use,
// and perft, which counts the leaves of the move tree to check them.
//
//   | stage | generators                                                     |
//   |-------|----------------------------------------------------------------|
//   | 0     | (list started) pawn captures, en passant first                 |
//   | 1     | knight captures, bishop diagonal captures                      |
//   | 2     | rook line captures                                             |
//   | 3     | queen line and diagonal captures, king captures                |
//   | 4     | knight, bishop and rook quiet moves                            |
//   | 5     | queen quiet moves, pawn pushes, king quiet moves, castling     |
//   | -1    | (list started) all of them: captures as stages 0-3, then the   |
//   |       | quiet moves of knight, bishop, rook, queen, king, then pushes  |
//   |       | and castling                                                   |
//
// Ray directions toward higher bit indexes (North, West, NorthEast,
// NorthWest) meet their nearest piece at the lowest set bit, the others at
// the highest.
//
// Invariants:
//   1. Stage 0 (or -1) starts the node's list and sets OwnKing, InCheck and
//      PinMask, which hold for the node's later stages.
//   2. After every call the record after the list carries MoveVoid and the
//      next node's MoveList points at it.
//   3. En passant is offered only against the pawn that made the double step
//      just before (the node above's current move; RootMove at the root), and
//      only while that pawn stands where it arrived.
#include "chess/engine/Chessengine.h"

#include <algorithm>
#include <bit>

namespace qvxChess {

namespace {

inline constexpr std::uint64_t kRank3 = 0x0000000000FF0000ULL;
inline constexpr std::uint64_t kRank6 = 0x0000FF0000000000ULL;
// Squares whose castling rights matter at all.
inline constexpr std::uint64_t kCastleCorners = 0x8900000000000089ULL;
inline constexpr std::uint64_t kWhiteKingSquare = 0x8ULL;                // e1
inline constexpr std::uint64_t kBlackKingSquare = 0x0800000000000000ULL; // e8

std::uint64_t LowestBit(std::uint64_t mask) {
    return mask & (0 - mask);
}

constexpr bool TowardLowerBits(int direction) {
    return direction == East || direction == South || direction == SouthEast ||
           direction == SouthWest;
}

// The occupied square nearest to s along the direction; 0 when none.
std::uint64_t Nearest(int direction, int s, std::uint64_t occupied) {
    const std::uint64_t blockers = Ray[direction][s] & occupied;
    if (!blockers) return 0;
    return TowardLowerBits(direction) ? HighestBit(blockers) : LowestBit(blockers);
}

// Nearest, for a direction fixed when compiling.
template <int Direction> std::uint64_t NearestOn(int s, std::uint64_t occupied) {
    const std::uint64_t blockers = Ray[Direction][s] & occupied;
    if (!blockers) return 0;
    if constexpr (TowardLowerBits(Direction))
        return HighestBit(blockers);
    else
        return LowestBit(blockers);
}

// The empty squares from s up to the first occupied one.
template <int Direction> std::uint64_t OpenRayOn(int s, std::uint64_t occupied) {
    const std::uint64_t nearest = NearestOn<Direction>(s, occupied);
    if (!nearest) return Ray[Direction][s];
    return Ray[Direction][s] & ~(Ray[Direction][SquareIndex(nearest)] | nearest);
}

} // namespace

// --- Stages ----------------------------------------------------------------------

std::uint64_t clsEngineZeltra::GenerateMoves(int stage) {
    clsSimpleNode& node = *CurrentNode;
    clsSimpleNode& next = *(CurrentNode + 1);
    if (stage == 0 || stage == -1) {
        node.PawnCacheKey = 1;
        node.OwnKing = Board.Kings & Board.OwnPieces;
        node.PinMask = node.OwnKing;
        node.InCheck = IsAttacked(node.OwnKing, false);
        if (!node.InCheck && node.OwnKing) {
            const int s = SquareIndex(node.OwnKing);
            if ((Board.Rooks | Board.Queens) & Board.OppPieces & RookRays[s])
                node.PinMask |= RookRays[s];
            if ((Board.Bishops | Board.Queens) & Board.OppPieces & BishopRays[s])
                node.PinMask |= BishopRays[s];
        }
        node.Legal = 0;
        node.Generated = 0;
        MoveTop = node.MoveList;
    } else {
        MoveTop = next.MoveList;
    }
    node.Current = MoveTop;

    switch (stage) {
    case 0:
        GeneratePawnCaptures();
        break;
    case 1:
        GenerateKnightCaptures();
        GenerateDiagonalCaptures(KindBishop);
        break;
    case 2:
        GenerateLineCaptures(KindRook);
        break;
    case 3:
        GenerateLineCaptures(KindQueen);
        GenerateDiagonalCaptures(KindQueen);
        GenerateKingCaptures();
        break;
    case 4:
        GenerateKnightQuiet();
        GenerateDiagonalQuiet(KindBishop);
        GenerateLineQuiet(KindRook);
        break;
    case 5:
        GenerateLineQuiet(KindQueen);
        GenerateDiagonalQuiet(KindQueen);
        GeneratePawnPushes();
        GenerateKingQuiet();
        GenerateCastling();
        break;
    case -1:
        GeneratePawnCaptures();
        GenerateKnightCaptures();
        GenerateDiagonalCaptures(KindBishop);
        GenerateLineCaptures(KindRook);
        GenerateLineCaptures(KindQueen);
        GenerateDiagonalCaptures(KindQueen);
        GenerateKingCaptures();
        GenerateKnightQuiet();
        GenerateDiagonalQuiet(KindBishop);
        GenerateLineQuiet(KindRook);
        GenerateLineQuiet(KindQueen);
        GenerateDiagonalQuiet(KindQueen);
        GenerateKingQuiet();
        GeneratePawnPushes();
        GenerateCastling();
        break;
    default:
        break;
    }

    node.Generated = static_cast<std::int32_t>(MoveTop - node.MoveList);
    next.MoveList = MoveTop;
    MoveTop->Flags |= MoveVoid; // end mark
    return static_cast<std::uint64_t>(node.Generated);
}

std::uint64_t clsEngineZeltra::GenerateAll() {
    GenerateMoves(-1);
    return static_cast<std::uint64_t>(CurrentNode->Generated);
}

// --- The generators ----------------------------------------------------------------

void clsEngineZeltra::StartTemplate(unsigned kind) {
    MoveTemplate = clsMove{};
    MoveTemplate.Piece = static_cast<std::uint8_t>(kind);
}

void clsEngineZeltra::GenerateEnPassant() {
    const clsBoard& b = Board;
    const std::uint64_t pawns = b.Pawns & b.OwnPieces;
    const clsMove* previous = (CurrentNode - 1)->Current;
    if (!previous || !(previous->Flags & MoveDoublePush)) return;
    const std::uint64_t arrived = previous->To;
    const std::uint64_t passed = previous->From > arrived ? arrived << 8 : arrived >> 8;
    if ((arrived & b.Pawns & b.OppPieces) && !(passed & b.Occupied)) {
        if (const std::uint64_t left = (arrived << 1) & kNotFileH & pawns)
            AddEnPassant(left, passed, arrived);
        if (const std::uint64_t right = (arrived >> 1) & kNotFileA & pawns)
            AddEnPassant(right, passed, arrived);
    }
}

void clsEngineZeltra::GeneratePawnCaptures() {
    StartTemplate(KindPawn);
    const clsBoard& b = Board;
    const std::uint64_t pawns = b.Pawns & b.OwnPieces;
    GenerateEnPassant();

    // Toward file a first, then toward file h; lowest target first.
    const std::uint64_t notOnA = pawns & kNotFileA;
    const std::uint64_t notOnH = pawns & kNotFileH;
    const bool white = b.SideToMove == 0;
    const std::uint64_t towardA = (white ? notOnA << 9 : notOnH >> 9) & b.OppPieces;
    const std::uint64_t towardH = (white ? notOnH << 7 : notOnA >> 7) & b.OppPieces;
    const auto capture = [&](std::uint64_t targets, int shift) {
        for (std::uint64_t t = targets; t; t &= t - 1) {
            const std::uint64_t to = LowestBit(t);
            MoveTemplate.From = white ? to >> shift : to << shift;
            AddPawnCapture(to);
        }
    };
    capture(towardA, 9);
    capture(towardH, 7);
}

void clsEngineZeltra::GeneratePawnPushes() {
    StartTemplate(KindPawn);
    const clsBoard& b = Board;
    const std::uint64_t pawns = b.Pawns & b.OwnPieces;
    const std::uint64_t empty = ~b.Occupied;
    const bool white = b.SideToMove == 0;
    const std::uint64_t single = (white ? pawns << 8 : pawns >> 8) & empty;
    const std::uint64_t twice = (white ? (single & kRank3) << 8 : (single & kRank6) >> 8) & empty;
    const auto push = [&](std::uint64_t targets, int shift, std::uint8_t flags) {
        for (std::uint64_t t = targets; t; t &= t - 1) {
            const std::uint64_t to = LowestBit(t);
            MoveTemplate.From = white ? to >> shift : to << shift;
            if (AddPawnPush(to)) MoveTop[-1].Flags |= flags;
        }
    };
    push(single, 8, 0);
    push(twice, 16, MoveDoublePush);
}

void clsEngineZeltra::LeaperMoves(unsigned kind, const std::uint64_t (&targets)[64],
                                  bool captures) {
    StartTemplate(kind);
    for (std::uint64_t p = *KindBoard(Board, kind) & Board.OwnPieces; p; p &= p - 1) {
        MoveTemplate.From = LowestBit(p);
        const std::uint64_t reach = targets[std::countr_zero(p)];
        if (!captures) {
            AddQuietTargets(reach & ~Board.Occupied);
            continue;
        }
        for (std::uint64_t t = reach & Board.OppPieces; t; t &= t - 1)
            AddCapture(LowestBit(t));
    }
}

void clsEngineZeltra::GenerateKnightCaptures() {
    LeaperMoves(KindKnight, KnightAttacks, true);
}

void clsEngineZeltra::GenerateKnightQuiet() {
    LeaperMoves(KindKnight, KnightAttacks, false);
}

void clsEngineZeltra::GenerateKingCaptures() {
    LeaperMoves(KindKing, KingAttacks, true);
}

void clsEngineZeltra::GenerateKingQuiet() {
    LeaperMoves(KindKing, KingAttacks, false);
}

template <int... Directions> void clsEngineZeltra::SliderMoves(unsigned kind, bool captures) {
    StartTemplate(kind);
    const std::uint64_t occupied = Board.Occupied;
    for (std::uint64_t p = *KindBoard(Board, kind) & Board.OwnPieces; p; p &= p - 1) {
        const int s = std::countr_zero(p);
        MoveTemplate.From = LowestBit(p);
        // The directions in their order, each with its nearest piece found
        // at the end of the ray it lies on.
        if (captures) {
            const auto capture = [&](std::uint64_t target) {
                if (target) AddCapture(target); // appended only onto an opposing piece
            };
            (capture(NearestOn<Directions>(s, occupied)), ...);
        } else {
            (AddQuietTargets(OpenRayOn<Directions>(s, occupied)), ...);
        }
    }
}

void clsEngineZeltra::GenerateDiagonalCaptures(unsigned kind) {
    SliderMoves<SouthWest, NorthWest, NorthEast, SouthEast>(kind, true);
}

void clsEngineZeltra::GenerateDiagonalQuiet(unsigned kind) {
    SliderMoves<SouthWest, NorthWest, SouthEast, NorthEast>(kind, false);
}

void clsEngineZeltra::GenerateLineCaptures(unsigned kind) {
    SliderMoves<East, North, West, South>(kind, true);
}

void clsEngineZeltra::GenerateLineQuiet(unsigned kind) {
    SliderMoves<East, West, North, South>(kind, false);
}

// --- Castling ------------------------------------------------------------------------

void clsEngineZeltra::GenerateCastling() {
    const clsBoard& b = Board;
    if (!(b.CastleSquares & kCastleCorners)) return;
    const clsSimpleNode& node = *CurrentNode;
    const bool white = b.SideToMove == 0;
    const std::uint64_t kingSquare = white ? kWhiteKingSquare : kBlackKingSquare;
    if (!(node.OwnKing & kingSquare) || !(b.CastleSquares & kingSquare)) return;

    // A right counts only with the side's own rook still on its square.
    const std::uint64_t ownRooks = b.Rooks & b.OwnPieces & b.CastleSquares;
    const std::uint64_t hSide = (white ? SquareMask[0] : SquareMask[56]) & ownRooks;
    const std::uint64_t aSide = (white ? SquareMask[7] : SquareMask[63]) & ownRooks;
    if (!(hSide | aSide) || node.InCheck) return;
    if (hSide) AddCastle(hSide);
    if (aSide) AddCastle(aSide);
}

void clsEngineZeltra::AddCastle(std::uint64_t rook) {
    const std::uint64_t king = CurrentNode->OwnKing;
    std::uint64_t between, crossing, target, rookSquares;
    if (rook > king) { // toward file a
        between = king << 1 | king << 2 | king << 3;
        crossing = king << 1;
        target = king << 2;
        rookSquares = king << 1 | king << 4;
    } else {
        between = king >> 1 | king >> 2;
        crossing = king >> 1;
        target = king >> 2;
        rookSquares = king >> 1 | king >> 3;
    }
    // The target square is left to the legality test after the move.
    if ((between & Board.Occupied) || IsAttacked(crossing, false) || MoveTop >= MoveLimit) return;
    clsMove& move = *MoveTop++;
    move = clsMove{};
    move.Piece = KindKing;
    move.Flags = MoveCastle;
    move.From = king;
    move.To = target;
    move.Extra = rookSquares;
}

// --- Attacks and legality --------------------------------------------------------------

bool clsEngineZeltra::IsAttacked(std::uint64_t square, bool byOwn) const {
    if (!square) return false;
    const clsBoard& b = Board;
    const std::uint64_t attackers = byOwn ? b.OwnPieces : b.OppPieces;
    const int colour = (byOwn ? b.SideToMove : b.SideToMove ^ 1) & 1;
    const int s = SquareIndex(square);
    // The squares from which a pawn of the attacking colour takes on s.
    const std::uint64_t pawnSources = colour == 1 ? PawnAttacksUp[s] : PawnAttacksDown[s];
    if (((pawnSources & b.Pawns) | (KnightAttacks[s] & b.Knights)) & attackers) return true;
    std::uint64_t candidates = (b.Bishops | b.Queens) & attackers & BishopRays[s];
    if (candidates && RayAttacked(s, NorthEast, candidates)) return true;
    candidates = (b.Rooks | b.Queens) & attackers & RookRays[s];
    if (candidates && RayAttacked(s, North, candidates)) return true;
    return (KingAttacks[s] & b.Kings & attackers) != 0;
}

bool clsEngineZeltra::RayAttacked(int s, int first, std::uint64_t candidates) const {
    if (!(candidates & QueenRays[s])) return false;
    for (int direction = first; direction < first + 4; ++direction) {
        const std::uint64_t ray = Ray[direction][s];
        const std::uint64_t onRay = candidates & ray;
        if (!onRay) continue;
        const std::uint64_t blockers = ray & Board.Occupied;
        if (blockers == onRay) return true;
        if (TowardLowerBits(direction)) {
            // The highest occupied square is a candidate.
            if ((blockers & ~candidates) < onRay) return true;
        } else if (LowestBit(blockers) & onRay) {
            return true;
        }
    }
    return false;
}

int clsEngineZeltra::FilterLegal() {
    clsSimpleNode& node = *CurrentNode;
    clsMove* kept = node.MoveList;
    for (clsMove* m = node.MoveList; m < ListEnd(node); ++m) {
        MoveBoards(*m);
        const bool illegal = IsAttacked(Board.Kings & Board.OwnPieces, false);
        Board = node.Saved;
        if (illegal) {
            m->Flags |= MoveVoid;
            continue;
        }
        if (kept != m) *kept = *m;
        ++kept;
    }
    node.Generated = static_cast<std::int32_t>(kept - node.MoveList);
    (CurrentNode + 1)->MoveList = kept;
    MoveTop = kept;
    kept->Flags |= MoveVoid;
    return node.Generated;
}

// --- Perft -------------------------------------------------------------------------------

std::uint64_t clsEngineZeltra::Perft(int depth, bool print) {
    ResetSearch();
    NodeCount = 0;
    TableHits = 0;
    RepetitionHits = 0;
    if (depth > 0) {
        depth = std::min(depth, kMaxSearchDepth);
        SetMaxDepth(depth);
        PrintPerft = print;
        NodeCount = PerftCount(depth - 1);
    }
    return NodeCount;
}

std::uint64_t clsEngineZeltra::PerftCount(int d) {
    clsSimpleNode& node = *CurrentNode;
    node.Saved = Board;
    std::uint64_t count = 0;
    // A last ply below the root keeps no list anyone reads: its moves are
    // counted from the masks.
    if (d == 0 && &node != RootNode && CountLeafMoves(count)) return count;
    GenerateAll();
    const bool printing = &node == RootNode && PrintPerft;
    for (clsMove* m = node.MoveList; m < ListEnd(node); ++m) {
        // The side to move can take the king: the position cannot arise.
        if (m->Captured == KindKing) return 0;
        // Out of check, a move that neither starts on a line through the king
        // held by an opposing slider nor takes en passant keeps the king safe:
        // it is legal without making it, and a leaf is counted unmade.
        const bool test = node.InCheck || (m->From & node.PinMask) || (m->Flags & MoveEnPassant);
        if (d == 0 && !test) {
            ++count;
            if (printing) PrintPerftLine(*m, 1);
            continue;
        }
        // A position only tested for the king's safety needs no key.
        if (d == 0)
            MoveBoards(*m);
        else
            MakeMove(*m);
        if (test && IsAttacked(Board.Kings & Board.OwnPieces, false)) {
            m->Flags |= MoveVoid;
        } else {
            std::uint64_t below = 1;
            if (d > 0) {
                node.Current = m;
                ExchangeSides();
                ++CurrentNode;
                below = PerftCount(d - 1);
                --CurrentNode;
            }
            count += below;
            // At depth 1 too: one line for every legal root move.
            if (printing) PrintPerftLine(*m, below);
        }
        Board = node.Saved;
    }
    return count;
}

// Nearly all of perft's time is here, in counts of target masks: built for
// the processor's popcount instruction too.
CHESS_POPCOUNT_CLONES bool clsEngineZeltra::CountLeafMoves(std::uint64_t& leaves) {
    clsSimpleNode& node = *CurrentNode;
    const clsBoard& b = Board;
    const std::uint64_t own = b.OwnPieces;
    const std::uint64_t opp = b.OppPieces;
    const std::uint64_t occupied = b.Occupied;
    const std::uint64_t king = b.Kings & own;
    if (!king || (king & (king - 1))) return false;
    // A move that takes a king would make the whole node count nothing.
    for (std::uint64_t k = b.Kings & opp; k; k &= k - 1) {
        if (IsAttacked(LowestBit(k), true)) {
            leaves = 0;
            return true;
        }
    }
    if (IsAttacked(king, false)) return false; // in check: every move is tested

    // The own pieces pinned to the king, each with the ray it may move on
    // (up to and including its pinner).
    const int ks = SquareIndex(king);
    const std::uint64_t lineSliders = (b.Rooks | b.Queens) & opp;
    const std::uint64_t diagonalSliders = (b.Bishops | b.Queens) & opp;
    std::uint64_t pinned = 0;
    std::uint64_t pinSquare[8];
    std::uint64_t pinRay[8];
    int pins = 0;
    for (int d = North; d <= SouthWest; ++d) {
        const std::uint64_t sliders = d <= South ? lineSliders : diagonalSliders;
        if (!(Ray[d][ks] & sliders)) continue;
        const std::uint64_t first = Nearest(d, ks, occupied);
        if (!(first & own)) continue;
        if (Nearest(d, ks, occupied & ~first) & sliders) {
            pinned |= first;
            pinSquare[pins] = first;
            pinRay[pins++] = Ray[d][ks];
        }
    }
    const auto allowed = [&](std::uint64_t square) {
        for (int i = 0; i < pins; ++i)
            if (pinSquare[i] == square) return pinRay[i];
        return ~std::uint64_t{0};
    };

    // Out of check, every move of a piece that is not pinned is legal, and a
    // pinned one's are those along its ray: counted from the target masks.
    std::uint64_t count = 0;
    for (std::uint64_t p = b.Knights & own & ~pinned; p; p &= p - 1)
        count += std::popcount(KnightAttacks[std::countr_zero(p)] & ~own);
    const auto sliderMoves = [&](std::uint64_t pieces, int first) {
        for (; pieces; pieces &= pieces - 1) {
            const int s = std::countr_zero(pieces);
            std::uint64_t reach = 0;
            for (int d = first; d < first + 4; ++d) {
                const std::uint64_t nearest = Nearest(d, s, occupied);
                reach |= nearest ? Ray[d][s] & ~Ray[d][SquareIndex(nearest)] : Ray[d][s];
            }
            count += std::popcount(reach & ~own & allowed(LowestBit(pieces)));
        }
    };
    sliderMoves((b.Rooks | b.Queens) & own, North);
    sliderMoves((b.Bishops | b.Queens) & own, NorthEast);

    // Pawns as their generators make them; a push or capture onto rank 1 or
    // 8 is four promotions.
    const bool white = b.SideToMove == 0;
    const auto pawnMoves = [&](std::uint64_t pawns, std::uint64_t onRay) {
        const std::uint64_t notOnA = pawns & kNotFileA;
        const std::uint64_t notOnH = pawns & kNotFileH;
        const std::uint64_t single = (white ? pawns << 8 : pawns >> 8) & ~occupied;
        const std::uint64_t twice =
            (white ? (single & kRank3) << 8 : (single & kRank6) >> 8) & ~occupied;
        const std::uint64_t towardA = (white ? notOnA << 9 : notOnH >> 9) & opp;
        const std::uint64_t towardH = (white ? notOnH << 7 : notOnA >> 7) & opp;
        for (std::uint64_t t : {single, twice, towardA, towardH}) {
            t &= onRay;
            count +=
                std::popcount(t & ~(kRank1 | kRank8)) + 4 * std::popcount(t & (kRank1 | kRank8));
        }
    };
    pawnMoves(b.Pawns & own & ~pinned, ~std::uint64_t{0});
    for (std::uint64_t p = b.Pawns & own & pinned; p; p &= p - 1)
        pawnMoves(LowestBit(p), allowed(LowestBit(p)));

    // The king's moves, castling and en passant are generated and tested.
    node.OwnKing = king;
    node.InCheck = false;
    MoveTop = node.MoveList;
    GenerateKingCaptures();
    GenerateKingQuiet();
    GenerateCastling();
    StartTemplate(KindPawn);
    GenerateEnPassant();
    for (const clsMove* m = node.MoveList; m < MoveTop; ++m) {
        MoveBoards(*m);
        if (!IsAttacked(Board.Kings & Board.OwnPieces, false)) ++count;
        Board = node.Saved;
    }
    leaves = count;
    return true;
}

void clsEngineZeltra::PrintPerftLine(const clsMove& move, std::uint64_t leaves) {
    const quilbase::clsString line =
        MoveToText(&move, true) + " " + quilbase::clsString().SetUInt64(leaves);
    quilbase::gTSafeOutput.Write(line, true);
    quilbase::gTSafeOutput.Flush();
    clsOutBuffer::Push(line);
}

} // namespace qvxChess
