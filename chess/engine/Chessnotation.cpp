// The text forms of the chess engine: square names, FEN in and out, the board
// diagram, the coordinate and long forms of a move, SAN read by matching a
// pattern against the root's moves, and the printed move lists.
//
// FEN as read (fields separated by blanks; EPD operations after the fields):
//
//   | field       | read as                                                  |
//   |-------------|----------------------------------------------------------|
//   | placement   | ranks 8 to 1 split by '/', each exactly eight squares:   |
//   |             | PNBRQK White, pnbrqk Black, S/s bishop, M/m queen,       |
//   |             | '2'..'8' that many empty squares, any other character    |
//   |             | one empty square; exactly one king per side              |
//   | side        | "w" or "b", nothing else                                 |
//   | castling    | 'K' e1+h1, 'Q' e1+a1, 'k' e8+h8, 'q' e8+a8; others none  |
//   | en passant  | a square name, anything else none                        |
//   | halfmove    | optional, read when it starts with a digit (else 0)      |
//   | fullmove    | optional, likewise                                       |
//   | operations  | "name value" items separated by ';'                      |
//
// A text that breaks a rule of the first two rows is refused whole: SetFen
// answers false, prints "invalid FEN: " and the text, and keeps the position
// (the later steps index tables by each king's square). So is a position no
// game reaches, which move generation and the legality filter would judge
// apart: the side not to move in check (kings on adjacent squares included),
// or a castling right whose king or rook is not on its square. FEN as
// written has the first four fields only.
//
// Move text: coordinate form "e2e4", long form "Pe2-e4", "Pe4xPd5",
// "Ke1-g1" (castling as the king's move); a promotion adds '=' and the
// lower-case letter ("e7d8=q", "Pe7xRd8=q").
#include "QuilBase/Baseutils.h"
#include "chess/engine/Chessengine.h"

#include <bit>
#include <climits>
#include <string>
#include <string_view>
#include <utility>

namespace qvxChess {

using quilbase::clsCStrings;
using quilbase::clsString;

namespace {

// The character at i, NUL past the end.
char At(std::string_view text, std::size_t i) {
    return i < text.size() ? text[i] : '\0';
}

bool IsFile(char c) {
    return c >= 'a' && c <= 'h';
}
bool IsRank(char c) {
    return c >= '1' && c <= '8';
}
bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
char Lower(char c) {
    return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

// Piece kind of a placement letter (either case), KindNone for any other.
unsigned KindOfLetter(char c) {
    switch (Lower(c)) {
    case 'p':
        return KindPawn;
    case 'n':
        return KindKnight;
    case 'b':
    case 's':
        return KindBishop;
    case 'r':
        return KindRook;
    case 'q':
    case 'm':
        return KindQueen;
    case 'k':
        return KindKing;
    default:
        return KindNone;
    }
}

// Lower-case letter of a promoted kind.
char PromotionLetter(unsigned kind) {
    switch (kind) {
    case KindKnight:
        return 'n';
    case KindBishop:
        return 'b';
    case KindRook:
        return 'r';
    case KindQueen:
        return 'q';
    default:
        return '?';
    }
}

// Walks the blank-separated fields of a FEN text.
class FenFields {
public:
    explicit FenFields(std::string_view text) : text_(text) {}

    void SkipBlanks() {
        while (pos_ < text_.size() && text_[pos_] == ' ')
            ++pos_;
    }
    // The next field up to a blank (or also a ';' when stopAtSemicolon).
    std::string_view Next(bool stopAtSemicolon = false) {
        SkipBlanks();
        const std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != ' ' &&
               !(stopAtSemicolon && text_[pos_] == ';'))
            ++pos_;
        return text_.substr(start, pos_ - start);
    }
    bool NextIsDigit() {
        SkipBlanks();
        return quilbase::IsAsciiDigit(At(text_, pos_));
    }
    std::string_view Rest() const { return text_.substr(pos_); }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The leading digits of a counter, held at INT_MAX.
int CounterValue(std::string_view field) {
    long long value = 0;
    for (char c : field) {
        if (!quilbase::IsAsciiDigit(c)) break;
        value = value * 10 + (c - '0');
        if (value > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(value);
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// Reads the placement into the kind boards and the two colour masks; false
// when a rank does not make eight squares or there are not eight ranks.
bool ReadPlacement(std::string_view placement, clsBoard& board, std::uint64_t& white,
                   std::uint64_t& black) {
    int rank = 7;
    int file = 0;
    for (char c : placement) {
        if (c == '/') {
            if (file != 8 || rank == 0) return false;
            --rank;
            file = 0;
            continue;
        }
        if (c >= '2' && c <= '8') {
            file += c - '0';
        } else {
            const unsigned kind = KindOfLetter(c);
            if (kind != KindNone && file < 8) {
                const std::uint64_t square = SquareMask[8 * rank + 7 - file];
                *KindBoard(board, kind) |= square;
                (IsUpper(c) ? white : black) |= square;
            }
            // Any other character stands for one empty square.
            ++file;
        }
        if (file > 8) return false;
    }
    return rank == 0 && file == 8;
}

// Whether every castling right of the board has its king and its rook, of
// the right's colour, on the squares the right names.
bool CastlingRightsFit(const clsBoard& board, std::uint64_t white, std::uint64_t black) {
    constexpr std::uint64_t kKingSquares =
        (kWhiteKingSide & kWhiteQueenSide) | (kBlackKingSide & kBlackQueenSide);
    for (const std::uint64_t right :
         {kWhiteKingSide, kWhiteQueenSide, kBlackKingSide, kBlackQueenSide}) {
        if ((board.CastleSquares & right) != right) continue;
        const std::uint64_t own =
            right == kWhiteKingSide || right == kWhiteQueenSide ? white : black;
        const std::uint64_t king = right & kKingSquares;
        if (!(board.Kings & own & king) || !(board.Rooks & own & right & ~king)) return false;
    }
    return true;
}

} // namespace

// --- Squares (interface) -------------------------------------------------------

int clsEngineInterface::FileIndex(std::uint64_t square) {
    if (!std::has_single_bit(square)) return -1;
    return 7 - (std::countr_zero(square) & 7);
}

int clsEngineInterface::RankIndex(std::uint64_t square) {
    if (!std::has_single_bit(square)) return -1;
    return std::countr_zero(square) >> 3;
}

std::uint64_t clsEngineInterface::TextToSquare(const clsString& text) {
    const std::string_view view = text.View();
    const int file = At(view, 0) - 'a';
    const int rank = At(view, 1) - '1';
    if (file < 0 || file > 7 || rank < 0 || rank > 7) return 0;
    return SquareMask[8 * rank + 7 - file];
}

void clsEngineInterface::SquareToChars(std::uint64_t square, char* out) {
    const int file = FileIndex(square);
    if (file < 0) {
        out[0] = out[1] = '?';
        return;
    }
    out[0] = static_cast<char>('a' + file);
    out[1] = static_cast<char>('1' + RankIndex(square));
}

clsString clsEngineInterface::SquareToText(std::uint64_t square) {
    char text[2];
    SquareToChars(square, text);
    return clsString(std::string_view(text, 2));
}

// --- Board text (interface) -------------------------------------------------------

clsString clsEngineInterface::BoardDiagram() {
    const clsString fen = GetFen();
    std::string diagram;
    for (char c : fen.View()) {
        if (c == ' ') break;
        if (c >= '1' && c <= '8')
            diagram.append(static_cast<std::size_t>(c - '0'), '-');
        else if (c == '/')
            diagram += "\r\n";
        else
            diagram += c;
    }
    return clsString(diagram);
}

void clsEngineInterface::ShowBoard() {
    PrintLines(clsCStrings(BoardDiagram()));
    Print(clsString(IsWhiteToMove() ? "white" : "black") + " [" + GetFen() + "]");
    Print(clsString());
}

bool clsEngineInterface::PlayTextMove(const clsString& text) {
    const std::string_view view = text.View();
    const std::uint64_t from = TextToSquare(clsString(view.substr(0, 2)));
    const std::uint64_t to = TextToSquare(clsString(view.size() > 2 ? view.substr(2, 2) : ""));
    const char promotion = At(view, 4) == '=' ? At(view, 5) : At(view, 4);
    return PlayMove(from, to, promotion);
}

// --- Position text (engine) ----------------------------------------------------------

bool clsEngineZeltra::SetFen(const clsString& fen) {
    const std::string_view text = fen.IsEmpty() ? std::string_view(kStartFen) : fen.View();
    FenFields fields(text);

    clsBoard board{};
    std::uint64_t white = 0;
    std::uint64_t black = 0;
    const bool placed = ReadPlacement(fields.Next(), board, white, black);
    const std::string_view side = fields.Next();
    if (!placed || (side != "w" && side != "b") || std::popcount(board.Kings & white) != 1 ||
        std::popcount(board.Kings & black) != 1) {
        Print("invalid FEN: " + fen);
        return false;
    }

    board.SideToMove = side == "b" ? 1 : 0;
    board.OwnPieces = board.SideToMove == 0 ? white : black;
    board.OppPieces = board.SideToMove == 0 ? black : white;
    for (char c : fields.Next()) {
        if (c == 'K') board.CastleSquares |= kWhiteKingSide;
        if (c == 'Q') board.CastleSquares |= kWhiteQueenSide;
        if (c == 'k') board.CastleSquares |= kBlackKingSide;
        if (c == 'q') board.CastleSquares |= kBlackQueenSide;
    }
    board.EnPassant = TextToSquare(clsString(fields.Next()));
    board.Occupied = white | black;
    // A position no game reaches: the side not to move in check (kings side
    // by side among them), or a castling right without its king or rook.
    // IsAttacked reads the engine's board, which a refusal gives back.
    const clsBoard kept = Board;
    Board = board;
    if (IsAttacked(board.Kings & board.OppPieces, true) ||
        !CastlingRightsFit(board, white, black)) {
        Board = kept;
        Print("invalid FEN: " + fen);
        return false;
    }
    int halfmove = 0;
    int fullmove = 0;
    if (fields.NextIsDigit()) {
        halfmove = CounterValue(fields.Next(true));
        if (fields.NextIsDigit()) fullmove = CounterValue(fields.Next(true));
    }

    EpdOperations.Clear(true);
    std::string_view rest = fields.Rest();
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        const std::string_view item = Trimmed(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (item.empty()) continue;
        const std::size_t blank = item.find(' ');
        const std::string_view name = item.substr(0, blank);
        const std::string_view value =
            blank == std::string_view::npos ? std::string_view() : item.substr(blank + 1);
        EpdOperations.Put(clsString(name), clsString(value)); // a repeated name adds an entry
    }

    const int own = board.SideToMove;
    board.PawnCount[own] = std::popcount(board.OwnPieces & board.Pawns);
    board.PawnCount[own ^ 1] = std::popcount(board.OppPieces & board.Pawns);
    board.PieceCount[own] = std::popcount(board.OwnPieces) - board.PawnCount[own];
    board.PieceCount[own ^ 1] = std::popcount(board.OppPieces) - board.PawnCount[own ^ 1];
    ZobristKey(board);
    Board = board;
    CountMaterial();
    HalfmoveClock = halfmove;
    FullmoveNumber = fullmove;
    StartFen = kStartFen;
    // The root is prepared from the new board (its en passant square and side).
    ResetSearch();
    return true;
}

clsString clsEngineZeltra::GetFen() {
    const clsBoard& b = Board;
    const std::uint64_t white = b.SideToMove == 0 ? b.OwnPieces : b.OppPieces;
    std::string fen;
    int empty = 0;
    const auto flushEmpty = [&] {
        if (empty != 0) fen += static_cast<char>('0' + empty);
        empty = 0;
    };
    for (int s = 63; s >= 0; --s) {
        const std::uint64_t square = SquareMask[s];
        if (b.Occupied & square) {
            flushEmpty();
            char letter = (b.Pawns & square)     ? 'P'
                          : (b.Knights & square) ? 'N'
                          : (b.Queens & square)  ? 'Q'
                          : (b.Bishops & square) ? 'B'
                          : (b.Rooks & square)   ? 'R'
                          : (b.Kings & square)   ? 'K'
                                                 : '.';
            if (!(white & square)) letter = Lower(letter);
            fen += letter;
        } else {
            ++empty;
        }
        if ((s & 7) == 0) {
            flushEmpty();
            fen += '/';
        }
    }
    fen.back() = ' ';
    fen += b.SideToMove == 0 ? "w " : "b ";
    const std::size_t castling = fen.size();
    if ((b.CastleSquares & kWhiteKingSide) == kWhiteKingSide) fen += 'K';
    if ((b.CastleSquares & kWhiteQueenSide) == kWhiteQueenSide) fen += 'Q';
    if ((b.CastleSquares & kBlackKingSide) == kBlackKingSide) fen += 'k';
    if ((b.CastleSquares & kBlackQueenSide) == kBlackQueenSide) fen += 'q';
    if (fen.size() == castling) fen += '-';
    fen += ' ';
    fen += b.EnPassant ? SquareToText(b.EnPassant).ToStd() : std::string("-");
    return clsString(fen);
}

// --- Move text -------------------------------------------------------------------

clsString clsEngineZeltra::MoveToText(const clsMove* move, bool longForm) {
    if (!move) return "------";
    char text[10];
    int n = 0;
    if (longForm) text[n++] = PieceLetter(*move);
    SquareToChars(move->From, text + n);
    n += 2;
    if (longForm) {
        if (move->Captured == KindNone) {
            text[n++] = '-';
        } else {
            text[n++] = 'x';
            text[n++] = CapturedLetter(*move);
        }
    }
    SquareToChars(move->To, text + n);
    n += 2;
    if (move->Promotion != KindNone) {
        text[n++] = '=';
        text[n++] = PromotionLetter(move->Promotion);
    }
    return clsString(std::string_view(text, static_cast<std::size_t>(n)));
}

void clsEngineZeltra::PrintMoveLine(const clsMove* move) {
    if (!move) {
        Print("???");
        return;
    }
    clsString line = MoveToText(move, true);
    line += " a(" + clsString().SetDouble(move->Gain / double{kPawnValue}, 2) + ") v(" +
            clsString().SetDouble(move->Score / double{kPawnValue}, 2) + ")";
    if (move->Flags & MoveVoid) line += " *";
    if (move->Flags & MoveLosing) line += " ?";
    if (move->Flags & MoveWinning) line += " #";
    if (move->Flags & MoveRefuted) line += " \\";
    Print(line);
}

void clsEngineZeltra::DumpMoves(int /*unused*/) {
    Print(" __moves__");
    for (clsMove* m = CurrentNode->MoveList; m < ListEnd(*CurrentNode); ++m)
        PrintMoveLine(m);
    Print(" ^^^");
}

clsString clsEngineZeltra::MoveListText(bool longForm) {
    if (CurrentNode != RootNode) return {};
    if (RootNode->MoveList == ListEnd(*RootNode)) GenerateAll();
    clsString text;
    text.Reserve(static_cast<int>(ListEnd(*RootNode) - RootNode->MoveList) * 10 + 11);
    for (const clsMove* m = RootNode->MoveList; m < ListEnd(*RootNode); ++m)
        text += MoveToText(m, longForm) + " ";
    return text;
}

// --- SAN -------------------------------------------------------------------------

clsString clsEngineZeltra::SanToPattern(const clsString& san) {
    std::string p;
    for (char c : Trimmed(san.View()))
        if (c != '+' && c != '#') p += c;
    // Nothing given matches nothing (the steps below would make a pattern of
    // '?' that fits any move).
    if (p.empty()) return {};
    const auto insert = [&p](std::size_t at, const char* text) {
        if (at > p.size()) at = p.size();
        std::string joined(p, 0, at);
        joined += text;
        joined.append(p, at);
        p = std::move(joined);
    };

    if (p[0] == 'O') {
        if (p == "O-O") return "Ke?-g?";
        if (p == "O-O-O") return "Ke?-c?";
        return {};
    }
    const bool promotion = p.find('=') != std::string::npos;
    if (p.size() == 2 || promotion)
        insert(0, "P");
    else if (!IsUpper(p[0]))
        insert(0, "?");

    if ((p.size() == 3 && At(p, 1) != 'x') || (promotion && p.size() < 6)) {
        insert(1, "??"); // origin not given
    } else if (At(p, 1) == 'x') {
        insert(1, "??");
    } else {
        if (!IsFile(At(p, 1))) insert(1, "?");
        if (At(p, 2) == 'x')
            insert(2, "?");
        else if (!IsRank(At(p, 2)))
            insert(2, "?");
    }

    std::size_t target = 4;
    if (At(p, 3) == 'x') {
        if (!IsUpper(At(p, 4))) insert(4, "?"); // captured piece not given
        target = 5;
    } else if (At(p, 3) != '-') {
        insert(3, "-");
    }
    if (!IsFile(At(p, target))) insert(target, "?");
    if (!IsRank(At(p, target + 1))) insert(target + 1, "?");
    return clsString(p);
}

clsString clsEngineZeltra::MatchMovePattern(const clsString& pattern) {
    const std::string_view want = pattern.View();
    if (want.empty() || CurrentNode != RootNode) return {};
    if (RootNode->MoveList == ListEnd(*RootNode)) GenerateAll();
    const std::size_t promotionAt = want.find('=');
    for (const clsMove* m = RootNode->MoveList; m < ListEnd(*RootNode); ++m) {
        // A void move is illegal or used up: never the answer.
        if (m->Flags & MoveVoid) continue;
        const clsString text = MoveToText(m, true);
        const std::string_view have = text.View();
        if (have.size() < want.size()) continue;
        bool fits = true;
        for (std::size_t i = 0; fits && i < want.size(); ++i) {
            if (want[i] == '?') continue;
            // The promotion letter is compared without regard to case.
            fits = i > promotionAt ? Lower(want[i]) == Lower(have[i]) : want[i] == have[i];
        }
        if (!fits) continue;

        // The squares of the long form, then the promotion letter.
        const std::size_t equals = have.find('=');
        std::string coordinate;
        for (char c : have.substr(0, equals))
            if (IsFile(c) || IsRank(c)) coordinate += c;
        if (equals != std::string_view::npos) coordinate += have.substr(equals + 1);
        return clsString(coordinate);
    }
    return {};
}

clsString clsEngineZeltra::SanToCoordinate(const clsString& san, bool generateFirst) {
    // A depth-1 perft leaves the root's moves with the illegal ones void.
    if (generateFirst) Perft(1, false);
    return MatchMovePattern(SanToPattern(san));
}

} // namespace qvxChess
