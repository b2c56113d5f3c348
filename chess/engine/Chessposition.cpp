/*
 * Builds the attack tables and carries the engine's board from one position to the next. The
 * tables are filled once at process start and read through const references. The Add routines
 * append moves at MoveTop, mostly as copies of MoveTemplate, and drop what MoveLimit leaves no
 * room for. MakeMove changes the boards and the key; SetEnPassant and then ExchangeSides complete
 * the turn, in that order because the former still reads the mover's colour. PlayMove runs this
 * whole sequence for a move given by its squares and ends in ResetSearch.
 */
#include "chess/engine/Chessposition.h"

#include "chess/engine/Chessbook.h"
#include "chess/engine/Chessengine.h"

#include <mutex>
#include <utility>

namespace qvxChess {

namespace {

// Indexed by direction, then square: the squares from there to the board edge, without the
// starting square itself.
std::uint64_t gRay[8][64];
std::uint64_t gRookRays[64];
std::uint64_t gBishopRays[64];
std::uint64_t gQueenRays[64];
std::uint64_t gKnightAttacks[64];
std::uint64_t gKingAttacks[64];
std::uint64_t gKingZone[64];
std::uint64_t gPawnAttacksUp[64];
std::uint64_t gPawnAttacksDown[64];
std::uint64_t gTopBitFile[256];
std::uint64_t gBetweenTopTwo[256];
std::uint64_t gBetweenLowTwo[256];

// One step of a whole set; steps that would wrap round the board edge are
// masked off after the shift.
std::uint64_t StepNorth(std::uint64_t m) {
    return m << 8;
}
std::uint64_t StepSouth(std::uint64_t m) {
    return m >> 8;
}
// Bit 0 is h1 and bit 7 is a1, so west is a left shift. Without the mask a1 would step to bit 8,
// which is h2.
std::uint64_t StepWest(std::uint64_t m) {
    return (m << 1) & kNotFileH;
}
std::uint64_t StepEast(std::uint64_t m) {
    return (m >> 1) & kNotFileA;
}

// A diagonal is a vertical step followed by a sideways one, so the edge masks apply to it too. The
// default branch serves SouthWest.
std::uint64_t Step(int direction, std::uint64_t m) {
    switch (direction) {
    case North:
        return StepNorth(m);
    case East:
        return StepEast(m);
    case West:
        return StepWest(m);
    case South:
        return StepSouth(m);
    case NorthEast:
        return StepEast(StepNorth(m));
    case SouthEast:
        return StepEast(StepSouth(m));
    case NorthWest:
        return StepWest(StepNorth(m));
    default:
        return StepWest(StepSouth(m));
    }
}

// The four orthogonal neighbours of every square of a set, and the set itself.
std::uint64_t WithCross(std::uint64_t m) {
    return m | StepNorth(m) | StepSouth(m) | StepEast(m) | StepWest(m);
}

// Keeps just the lowest set bit: 12 (binary 1100) gives 4, and zero gives zero.
std::uint64_t LowestBit(unsigned v) {
    return v & (0u - v);
}

// Runs at process start, before any engine object exists.
[[maybe_unused]] const bool gTablesAtStart = (InitAttackTables(), true);

} // namespace

const std::uint64_t (&Ray)[8][64] = gRay;
const std::uint64_t (&RookRays)[64] = gRookRays;
const std::uint64_t (&BishopRays)[64] = gBishopRays;
const std::uint64_t (&QueenRays)[64] = gQueenRays;
const std::uint64_t (&KnightAttacks)[64] = gKnightAttacks;
const std::uint64_t (&KingAttacks)[64] = gKingAttacks;
const std::uint64_t (&KingZone)[64] = gKingZone;
const std::uint64_t (&PawnAttacksUp)[64] = gPawnAttacksUp;
const std::uint64_t (&PawnAttacksDown)[64] = gPawnAttacksDown;
const std::uint64_t (&TopBitFile)[256] = gTopBitFile;
const std::uint64_t (&BetweenTopTwo)[256] = gBetweenTopTwo;
const std::uint64_t (&BetweenLowTwo)[256] = gBetweenLowTwo;

// The first call does the work; a later one returns at once, and a concurrent one waits until the
// tables are full.
void InitAttackTables() {
    static std::once_flag done;
    std::call_once(done, BuildAttackTables);
}

void BuildAttackTables() {
    for (int s = 0; s < 64; ++s) {
        const std::uint64_t square = SquareMask[s];
        std::uint64_t rook = 0;
        std::uint64_t bishop = 0;
        // Relies on the enum order: the orthogonal directions come first and end with South, so d
        // <= South tells rook rays from bishop rays.
        for (int d = North; d <= SouthWest; ++d) {
            std::uint64_t ray = 0;
            for (std::uint64_t m = Step(d, square); m != 0; m = Step(d, m))
                ray |= m;
            gRay[d][s] = ray;
            (d <= South ? rook : bishop) |= ray;
        }
        gRookRays[s] = rook;
        gBishopRays[s] = bishop;
        gQueenRays[s] = rook | bishop;

        const std::uint64_t up1 = StepNorth(square), up2 = StepNorth(up1);
        const std::uint64_t down1 = StepSouth(square), down2 = StepSouth(down1);
        // Two ranks and one file, or one rank and two files. The file steps are taken singly so
        // that each is masked: a knight on a1 keeps only b3 and c2.
        gKnightAttacks[s] = StepEast(up2 | down2) | StepWest(up2 | down2) |
                            StepEast(StepEast(up1 | down1)) | StepWest(StepWest(up1 | down1));

        const std::uint64_t row = square | StepEast(square) | StepWest(square);
        // The row includes the square itself so that its shifts also give the squares straight
        // above and below.
        gKingAttacks[s] = (row | StepNorth(row) | StepSouth(row)) & ~square;
        // The cross brings back the king's own square and reaches one square beyond the ring: 21
        // squares for e4, without corners such as c2.
        gKingZone[s] = WithCross(gKingAttacks[s]);

        gPawnAttacksUp[s] = StepEast(up1) | StepWest(up1);
        gPawnAttacksDown[s] = StepEast(down1) | StepWest(down1);
    }

    gTopBitFile[0] = gBetweenTopTwo[0] = gBetweenLowTwo[0] = 0;
    for (unsigned v = 1; v < 256; ++v) {
        const unsigned k = std::bit_floor(v);      // highest bit
        const unsigned l = std::bit_floor(v & ~k); // next highest, 0 when none
        const unsigned low = LowestBit(v);
        const unsigned rest = v & ~low;
        // 256 stands in for a missing second bit, so a lone bit yields all bits above it: for
        // 0x10, 0x100 - 0x10 = 0xF0, less the bit itself, is 0xE0.
        const unsigned y = rest ? static_cast<unsigned>(LowestBit(rest)) : 256u;
        gTopBitFile[v] = k * kEveryRank;
        // The difference of two powers of two fills the bits from the lower up to just below the
        // higher. For v = 0x90, 0x80 - 0x10 = 0x70, less 0x10, leaves 0x60, the two bits between.
        // A lone bit has l = 0; the 1 used instead yields all bits below it.
        gBetweenTopTwo[v] = ((k - (l > 1 ? l : 1)) & ~l) * kEveryRank;
        gBetweenLowTwo[v] = ((y - low) & ~low & 0xFFu) * kEveryRank;
    }
}

// --- The engine's routines over its board ------------------------------------

char clsEngineZeltra::PieceLetter(const clsMove& move) {
    return KindLetter(move.Piece);
}

char clsEngineZeltra::CapturedLetter(const clsMove& move) {
    return KindLetter(move.Captured);
}

char clsEngineZeltra::KindLetter(unsigned kind) {
    // A 4-bit field may hold 8..15: no letter, and no read past the table.
    return kind < 8 ? kPieceLetters[kind] : '?';
}

// Counts own minus opposing pieces, so the result is seen from the side to move. Kings are left
// out; MoveBoards and ExchangeSides keep the figure current afterwards.
int clsEngineZeltra::CountMaterial() {
    const std::uint64_t own = Board.OwnPieces;
    const std::uint64_t opp = Board.OppPieces;
    int material = 0;
    for (unsigned kind = KindPawn; kind <= KindQueen; ++kind) {
        const std::uint64_t pieces = *KindBoard(Board, kind);
        material +=
            kMaterialValue[kind] * (std::popcount(pieces & own) - std::popcount(pieces & opp));
    }
    Board.Material = material;
    return material;
}

// MoveTemplate must already hold the moving piece and its From, since only the target and what
// stands there are filled in. Refuses when no opposing piece is on the target or the stack is
// full.
bool clsEngineZeltra::AddCapture(std::uint64_t to) {
    if ((to & Board.OppPieces) == 0 || MoveTop >= MoveLimit) return false;
    const clsBoard& b = Board;
    const unsigned kind = (b.Pawns & to)     ? KindPawn
                          : (b.Knights & to) ? KindKnight
                          : (b.Bishops & to) ? KindBishop
                          : (b.Rooks & to)   ? KindRook
                          : (b.Queens & to)  ? KindQueen
                          : (b.Kings & to)   ? KindKing
                                             : KindNone;
    MoveTemplate.Captured = static_cast<std::uint8_t>(kind);
    MoveTemplate.Gain = static_cast<std::int16_t>(kCaptureValue[kind]);
    *MoveTop = MoveTemplate;
    MoveTop->To = to;
    ++MoveTop;
    // The template serves later moves too; a leftover Captured would make a quiet move look like a
    // capture.
    MoveTemplate.Captured = KindNone;
    MoveTemplate.Gain = 0;
    return true;
}

bool clsEngineZeltra::AddQuiet(std::uint64_t to) {
    if ((to & Board.Occupied) != 0 || MoveTop >= MoveLimit) return false;
    *MoveTop = MoveTemplate;
    MoveTop->To = to;
    ++MoveTop;
    return true;
}

// Unlike AddQuiet this does not test occupancy, so targets must hold empty squares only. They are
// taken from the lowest bit up.
void clsEngineZeltra::AddQuietTargets(std::uint64_t targets) {
    for (; targets != 0 && MoveTop < MoveLimit; targets &= targets - 1) {
        *MoveTop = MoveTemplate;
        MoveTop->To = targets & (0 - targets);
        ++MoveTop;
    }
}

// Turns the move just appended into the queen promotion and adds three copies of its earlier state
// for the other kinds. Captured is kept, but Gain is replaced by the promotion's. The queen comes
// first, so a full stack costs only the lesser kinds.
void clsEngineZeltra::ExpandPromotions() {
    clsMove& last = MoveTop[-1];
    const clsMove kept = last;
    last.Promotion = KindQueen;
    last.Gain = static_cast<std::int16_t>(kPromotionGain[KindQueen]);
    for (std::uint8_t kind : {KindKnight, KindBishop, KindRook}) {
        if (MoveTop >= MoveLimit) return;
        *MoveTop = kept;
        MoveTop->Promotion = kind;
        MoveTop->Gain = static_cast<std::int16_t>(kPromotionGain[kind]);
        ++MoveTop;
    }
}

void clsEngineZeltra::AddPawnCapture(std::uint64_t to) {
    if (AddCapture(to) && (to & (kRank1 | kRank8)) != 0) ExpandPromotions();
}

bool clsEngineZeltra::AddPawnPush(std::uint64_t to) {
    if (!AddQuiet(to)) return false;
    if ((to & (kRank1 | kRank8)) != 0) ExpandPromotions();
    return true;
}

// AddCapture needs the taken piece on the target square. Here the pawn stands elsewhere, so its
// square goes into Extra, where TakenSquare finds it.
void clsEngineZeltra::AddEnPassant(std::uint64_t from, std::uint64_t to, std::uint64_t taken) {
    if (MoveTop >= MoveLimit) return;
    clsMove& move = *MoveTop;
    move.SetWord0(MoveTemplate.Word0());
    move.SetWord1(MoveTemplate.Word1());
    move.Captured = KindPawn;
    move.Flags |= MoveEnPassant;
    move.Gain = kPawnValue;
    move.From = from;
    move.To = to;
    move.Extra = taken;
    ++MoveTop;
}

namespace {

// What one piece of the kind (code KindPawn ... KindKing) and colour adds to
// the key on square s, with the castling and en passant squares in force.
inline std::uint64_t PieceKey(int s, unsigned kind, int colour, std::uint64_t castle,
                              std::uint64_t enPassant) {
    // The castling and en passant terms enter the key only through a piece on such a square, and
    // they depend on its colour.
    const auto& terms = ZobristTable[s];
    std::uint64_t key = terms[kind - KindPawn][colour];
    if ((castle >> s) & 1) key ^= terms[6][colour];
    if ((enPassant >> s) & 1) key ^= terms[7][colour];
    return key;
}

bool OneSquare(std::uint64_t mask) {
    // Clearing the lowest bit must leave nothing. Zero would pass that test as well, so it is
    // ruled out first.
    return mask != 0 && (mask & (mask - 1)) == 0;
}

// PieceKey indexes its table by kind - KindPawn, so a kind outside this range must not reach it.
bool PieceCode(unsigned kind) {
    return kind >= KindPawn && kind <= KindKing;
}

} // namespace

bool clsEngineZeltra::KeyFollowsTheMove(const clsMove& move, std::uint64_t taken) const {
    // The record says truly what stands where: one piece of its kind leaves
    // From for an empty To (or To, or the en passant square, holding the
    // piece taken), and a castling moves one own rook.
    const clsBoard& b = Board;
    if (!PieceCode(move.Piece) || !OneSquare(move.From) || !OneSquare(move.To)) return false;
    if (!(move.From & b.OwnPieces & *KindBoard(b, move.Piece))) return false;
    if (move.Promotion != KindNone && !PieceCode(move.Promotion)) return false;
    if (move.Captured != KindNone) {
        if (!PieceCode(move.Captured) || !OneSquare(taken)) return false;
        if (!(taken & b.OppPieces & *KindBoard(b, move.Captured))) return false;
        // The piece taken stands off To, as in en passant, so To itself must be empty.
        if (taken != move.To && (move.To & b.Occupied)) return false;
    } else if (move.To & b.Occupied) {
        return false;
    }
    if (move.Flags & MoveCastle) {
        // Extra holds both rook squares, h1 and f1 for White's king side. The one with an own rook
        // is the start; the other must be empty and apart from the king's squares, or two pieces
        // would be keyed on one square.
        const std::uint64_t rook = move.Extra & b.Rooks & b.OwnPieces;
        if (!OneSquare(rook) || ((move.Extra ^ rook) & b.Occupied) || !OneSquare(move.Extra ^ rook))
            return false;
        if ((move.Extra ^ rook) & (move.To | move.From) || (rook & move.From)) return false;
    }
    return true;
}

void clsEngineZeltra::MakeMove(const clsMove& move) {
    clsBoard& b = Board;
    const std::uint64_t taken = TakenSquare(move);
    if (KeyFollowsTheMove(move, taken)) {
        // A true record: its key terms go out and come in square by square.
        const int mover = b.SideToMove & 1;
        const std::uint64_t castleBefore = b.CastleSquares;
        // MoveBoards drops the same squares from CastleSquares, so terms going out use the old
        // rights and terms coming in the new ones.
        const std::uint64_t castleAfter = castleBefore & ~(move.From | move.To);
        const std::uint64_t ep = b.EnPassant;
        const unsigned placed = move.Promotion != KindNone ? move.Promotion : move.Piece;
        std::uint64_t key = b.Key;
        key ^= PieceKey(SquareIndex(move.From), move.Piece, mover, castleBefore, ep);
        key ^= PieceKey(SquareIndex(move.To), placed, mover, castleAfter, ep);
        if (taken) key ^= PieceKey(SquareIndex(taken), move.Captured, mover ^ 1, castleBefore, ep);
        if (move.Flags & MoveCastle) {
            // Has to be read before MoveBoards, which puts the rook on the other square of Extra.
            const std::uint64_t rookFrom = move.Extra & b.Rooks & b.OwnPieces;
            key ^= PieceKey(SquareIndex(rookFrom), KindRook, mover, castleBefore, ep);
            key ^= PieceKey(SquareIndex(move.Extra ^ rookFrom), KindRook, mover, castleAfter, ep);
        }
        MoveBoards(move);
        b.Key = key;
        return;
    }
    // Any other record: every term of the squares it touches goes out before
    // the move and comes in again from the new boards.
    const std::uint64_t touched =
        move.From | move.To | taken | ((move.Flags & MoveCastle) ? move.Extra : 0);
    const std::uint64_t keyOfTheRest = b.Key ^ SquaresKey(b, touched);
    MoveBoards(move);
    b.Key = keyOfTheRest ^ SquaresKey(b, touched);
}

std::uint64_t clsEngineZeltra::TakenSquare(const clsMove& move) {
    return move.Captured == KindNone ? 0 : (move.Flags & MoveEnPassant) ? move.Extra : move.To;
}

// Leaves Key, EnPassant and SideToMove alone; MakeMove, SetEnPassant and ExchangeSides see to
// those.
void clsEngineZeltra::MoveBoards(const clsMove& move) {
    clsBoard& b = Board;
    const int mover = b.SideToMove & 1;
    // The taken piece goes first: when rook takes rook both share one kind board, and clearing To
    // afterwards would erase the arriving rook.
    if (move.Captured != KindNone) {
        const std::uint64_t taken = TakenSquare(move);
        b.OppPieces &= ~taken;
        if (std::uint64_t* kindBoard = KindBoard(b, move.Captured)) *kindBoard &= ~taken;
        if (move.Captured < 8) b.Material += kMaterialValue[move.Captured];
        if (move.Captured == KindPawn)
            --b.PawnCount[mover ^ 1];
        else
            --b.PieceCount[mover ^ 1];
    }

    b.OwnPieces = (b.OwnPieces & ~move.From) | move.To;
    if (std::uint64_t* kindBoard = KindBoard(b, move.Piece)) *kindBoard &= ~move.From;
    const unsigned placed = move.Promotion != KindNone ? move.Promotion : move.Piece;
    if (std::uint64_t* kindBoard = KindBoard(b, placed)) *kindBoard |= move.To;
    if (move.Promotion != KindNone && move.Promotion < 8) {
        // The pawn's value gives way to the new piece's, and the counts follow: PieceCount covers
        // everything but pawns.
        b.Material += kMaterialValue[move.Promotion] - kPawnValue;
        --b.PawnCount[mover];
        ++b.PieceCount[mover];
    }

    if (move.Flags & MoveCastle) {
        // One flip turns h1 off and f1 on. Occupied is rebuilt below and must come after it.
        b.OwnPieces ^= move.Extra;
        b.Rooks ^= move.Extra;
    }
    b.Occupied = b.OwnPieces | b.OppPieces;
    // A right needs both its squares. A king leaving e1 ends both white rights although a1 and h1
    // stay set; a capture on h8 ends Black's king side.
    b.CastleSquares &= ~(move.From | move.To);
}

// Reads SideToMove as the mover, so it runs before ExchangeSides. White's e2-e4 stores e3 and
// Black's e7-e5 stores e6; a move without MoveDoublePush clears the square.
void clsEngineZeltra::SetEnPassant(const clsMove& move) {
    const std::uint64_t before = Board.EnPassant;
    const std::uint64_t after = !(move.Flags & MoveDoublePush) ? 0
                                : Board.SideToMove == 0        ? move.To >> 8
                                                               : move.To << 8;
    if (after == before) return;
    // The key covers a piece on the en passant square (an en passant capture
    // lands on the old one), so it follows the square.
    const std::uint64_t touched = before | after;
    Board.Key ^= SquaresKey(Board, touched);
    Board.EnPassant = after;
    Board.Key ^= SquaresKey(Board, touched);
}

// Writes to the node before CurrentNode, so CurrentNode must not be node 0.
void clsEngineZeltra::SetupRoot() {
    // The node above the current one is the link to the move that led here.
    (CurrentNode - 1)->Current = &RootMove();
    clsMove& root = RootMove();
    root.SetWord0(0);
    root.SetWord1(0);
    root.Extra = 0;
    if (const std::uint64_t ep = Board.EnPassant) {
        // The opponent's double step that passed over the square.
        root.Flags = MoveDoublePush;
        root.Extra = ep;
        // With White to move and e6 as the square, Black's pawn went from e7 to e5.
        root.From = Board.SideToMove == 0 ? ep << 8 : ep >> 8;
        root.To = Board.SideToMove == 0 ? ep >> 8 : ep << 8;
    }
    CurrentNode->Saved = Board;
}

// Own and opposing are relative to the side to move, so the masks swap and Material changes sign.
// The counts go by colour and stay as they are.
void clsEngineZeltra::ExchangeSides() {
    std::swap(Board.OwnPieces, Board.OppPieces);
    Board.SideToMove ^= 1;
    Board.Material = -Board.Material;
}

// Plays the move only if it is in the generated list and not void, else returns false. The
// promotion must match exactly: a pawn going from e7 to e8 without a letter finds nothing, nor
// does a piece letter given with a move that does not promote. An unknown letter counts as none.
bool clsEngineZeltra::PlayMove(std::uint64_t from, std::uint64_t to, char promotion) {
    SetupRoot();
    if (GenerateAll() == 0 || FilterLegal() == 0) return false;
    unsigned kind = KindNone;
    switch (promotion) {
    case 'B':
    case 'S':
    case 'b':
    case 's':
        kind = KindBishop;
        break;
    case 'M':
    case 'Q':
    case 'm':
    case 'q':
        kind = KindQueen;
        break;
    case 'N':
    case 'n':
        kind = KindKnight;
        break;
    case 'R':
    case 'r':
        kind = KindRook;
        break;
    default:
        break;
    }
    for (const clsMove* m = CurrentNode->MoveList; m < ListEnd(*CurrentNode); ++m) {
        if (m->From != from || m->To != to || m->Promotion != kind || (m->Flags & MoveVoid))
            continue;
        // Taking the king ends no game here: it would leave a side without
        // the king every later step looks for.
        if (m->Captured == KindKing) return false;
        const clsMove move = *m;
        MakeMove(move);
        SetEnPassant(move);
        ExchangeSides();
        // The root now stands for the new position: its list empty, RootMove
        // the double step just played (if any), the board saved.
        ResetSearch();
        return true;
    }
    return false;
}

} // namespace qvxChess
