// Chessengine: clsEngineInterface, the abstract chess engine (a worker thread
// that searches, the virtual operations through which a caller sets positions,
// starts and stops the search and reads results, the perft runner and the
// printing of lines), and clsEngineZeltra, the engine that fills it.
//
// The declarations of clsEngineZeltra are grouped by the unit that writes
// them: this one (construction, thread, best move, the process-wide engine),
// Chessposition.cpp (the board routines), Chessbook.cpp (the keys it offers),
// Chessnodes.cpp (the node stack and the table), Chessnotation.cpp (squares,
// FEN, move text and SAN, with the interface's text operations),
// Chessmovegen.cpp (move generation, legality and perft), Chesseval.cpp (the
// evaluation, the parameter sets and the book moves) and Chesssearch.cpp (the
// search driver, the search and its statistics).
//
// Perft log (the work file's name with ".out.txt" in place of its extension),
// one line per work line, each ended by CR LF, fields separated by TAB:
//
//   | field             | when                                        |
//   |-------------------|---------------------------------------------|
//   | FEN               | always (the work line up to its first ',')  |
//   | [TIME_MS=ms]      | nodes counted; ms at least 1                |
//   | [NPS=n]           | nodes * 1000 / ms                           |
//   | [STATUS=OK|ERROR] | OK when no count was expected or it matched |
//
// A work line with an empty FEN is logged as "[STATUS=ERROR]" alone.
//
// Invariants:
//   1. Every printed line goes through Output (not owned), whose lock keeps
//      lines of different threads whole; Print adds the prefix of OutputMode
//      (0 "# ", 1 "info string ", other: nothing printed).
//   2. The log has one line per finished work line, so a later run resumes at
//      the work line whose number is the log's count of LF characters.
//   3. The move stack is one block: record 0 is RootMove, then room for
//      128 x 256 records; the add routines append nothing once MoveTop
//      reaches MoveLimit, which leaves one record for an end mark. Search
//      and perft go at most kMaxSearchDepth plies below the root, so no node
//      past the last one is written.
//   4. BestMove is written and read only under BestMoveLock; StopFlag,
//      Depth and the counters (NodeCount, TableHits, RepetitionHits) are
//      atomics, read by the caller's thread while the worker runs.
//   5. Each destructor first stops the worker and waits for it (the engine
//      raises StopFlag before, since its search polls that flag); no worker
//      outlives the object it runs for.
//   6. The engine owns its transposition table from construction on, with
//      at least one entry.
//   7. A position the engine holds has exactly one king per side, the side
//      not to move is not in check and each castling right has its king and
//      rook at home: SetFen refuses any other, and PlayMove never plays a
//      move that takes a king.
//   8. StopFlag is cleared by Go before the worker starts, never by the
//      worker: a Stop that follows Go at once is never lost.
//   9. Random choices (book moves, random and proportional picks, crossing
//      parameter sets) draw from the engine's own Random, seeded from
//      GlobalRandom() when the engine is made; the engine's thread never
//      touches the process-wide generator.
#pragma once

#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsmutex.h"
#include "QuilBase/Clsprotected.h"
#include "QuilBase/Clsrandom.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "QuilBase/Clsthread.h"
#include "QuilBase/Clstimer.h"
#include "QuilBase/Clstsafeoutput.h"
#include "chess/engine/Chessbook.h"
#include "chess/engine/Chessnodes.h"
#include "chess/engine/Chessposition.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace qvxChess {

// The guarded lines of a printing perft; nothing reads them back.
class clsOutBuffer : public quilbase::clsProtectedStrings {};

class clsEngineInterface : public quilbase::clsThread, public clsOutBuffer {
public:
    // output is not owned and must outlive the engine.
    explicit clsEngineInterface(quilbase::clsTSafeOutput& output = quilbase::gTSafeOutput,
                                const quilbase::clsString& name = "engine");

    using quilbase::clsThread::Stop;

    // Virtual operations, in slot order after those of clsThread (Execute,
    // the worker body, stays pure). RequestStop takes clsThread's stop-request
    // slot: the same name and signature are one operation in C++.
    ~clsEngineInterface() override;
    bool RequestStop() override;
    virtual bool IsStopRequested() const;
    virtual bool Go();
    virtual bool Stop();
    // Counts the leaves of a list of positions; see the log table above.
    virtual std::uint64_t RunPerft(const quilbase::clsString& file, int depth, bool print);
    virtual int ListBookMoves() { return 0; }
    virtual bool PlayBookMove() { return false; }
    virtual quilbase::clsString GetStatistics(int /*ms*/) { return {}; }
    // The diagram's lines, then "white [FEN]" or "black [FEN]", then an empty
    // line, each through Print.
    virtual void ShowBoard();
    // The placement of GetFen as eight lines of eight characters, rank 8
    // first, '-' for an empty square, CR LF between the lines.
    virtual quilbase::clsString BoardDiagram();
    virtual bool IsWhiteToMove() const { return true; }
    virtual void SetMaxDepth(int n) { MaxDepth = n; }
    virtual void Reserved1() {}
    virtual void Reserved2() {}
    virtual int GetBookMoves(quilbase::clsPCollection<clsBookEntryExt>& /*entries*/,
                             bool /*generate*/) {
        return 0;
    }
    virtual void DumpMoves(int /*unused*/) {}
    virtual void SetOptionFlag(bool value) { OptionFlag = value; }
    // Replaces the value of name or adds the pair; true.
    virtual bool SetOption(const quilbase::clsString& name, const quilbase::clsString& value);
    // "e4" to its square; a text that names no square gives the empty mask.
    virtual std::uint64_t TextToSquare(const quilbase::clsString& text);
    // The two characters of a square; "??" for a mask that is not one square.
    virtual quilbase::clsString SquareToText(std::uint64_t square);
    // Writes the two characters at out, without a terminator.
    virtual void SquareToChars(std::uint64_t square, char* out);
    // Plays "e2e4", "e7e8q" or "e7e8=q" through PlayMove; its answer.
    virtual bool PlayTextMove(const quilbase::clsString& text);
    virtual int SearchDepth(int /*depth*/, std::uint64_t& nodes) {
        nodes = 0;
        return 0;
    }
    virtual bool SetFen(const quilbase::clsString& fen) = 0;
    virtual quilbase::clsString GetThinkingLine() = 0;
    virtual quilbase::clsString GetFen() = 0;
    virtual quilbase::clsString GetBestMove(bool consume, int& score) = 0;
    virtual quilbase::clsString GetBlankText() = 0;
    virtual bool PlayMove(std::uint64_t from, std::uint64_t to, char promotion) = 0;
    virtual std::uint64_t GetBookKey() = 0;
    virtual quilbase::clsString GetExtraText() = 0;
    virtual int GetExtraValue() = 0;
    virtual void CrossParameters(clsEngineInterface& other) = 0;
    virtual quilbase::clsString GetParameterText() = 0;
    virtual void SetDefaultParameters() = 0;
    virtual std::uint64_t Perft(int depth, bool print) = 0;
    virtual quilbase::clsString SanToCoordinate(const quilbase::clsString& san,
                                                bool generateFirst) = 0;
    virtual void NoOperation() = 0;
    // Records the text in the match, or prints it with the engine's name.
    virtual void LogLine(const quilbase::clsString& text);

    // One line to Output with the prefix of OutputMode.
    void Print(const quilbase::clsString& text);
    // Print of every line, each without its trailing CRs.
    void PrintLines(const quilbase::clsCStrings& lines);
    // File (0 = a) and rank (0 = rank 1) of a square; -1 for a mask that is
    // not exactly one square.
    static int FileIndex(std::uint64_t square);
    static int RankIndex(std::uint64_t square);

    quilbase::clsTSafeOutput* Output;
    clsMatch* Match = nullptr; // not owned
    quilbase::clsString Name;
    bool StopRequested = false;
    bool OptionFlag = false; // kept; nothing reads it
    quilbase::clsStrings Options;
    int Seat = 2; // index into "WB-"
    quilbase::clsMutex BestMoveLock;
    int OutputMode = 0;
    quilbase::clsStrings EpdOperations;
    quilbase::clsStrings Switches;
    int FullmoveNumber = 0;
    int HalfmoveClock = 0;
    int MaxDepth = 0; // kept; nothing reads it
    bool Verbose = false;
    clsBook Book;
    quilbase::clsString ParameterSetName;
    bool SingleIteration = false;
    int FixedDepth = 0;

private:
    // Appends one line of the perft log; a file that cannot be written loses it.
    static void AppendLogLine(const quilbase::clsString& logFile, quilbase::clsString line);
};

class clsEngineZeltra : public clsEngineInterface {
public:
    // Nodes of the search stack and moves kept per node.
    static constexpr int kNodes = 128;
    static constexpr int kMovesPerNode = 256;
    // RootMove, the nodes' lists, and one record for the end mark of a full list.
    static constexpr int kMoveStackRecords = 1 + kNodes * kMovesPerNode + 1;
    static constexpr int kMaxDepthLimit = 128;
    // Deepest search or perft below the root (node 1), so that every node
    // visited lies inside the stack.
    static constexpr int kMaxSearchDepth = 126;
    // The standard start position, read for an empty FEN text.
    static constexpr const char* kStartFen =
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

    // The engine creates its transposition table here, with the entries of
    // the chess settings.
    explicit clsEngineZeltra(quilbase::clsTSafeOutput& output = quilbase::gTSafeOutput,
                             const quilbase::clsString& name = "Zeltra");

    // Virtual operations this engine fills, in slot order.
    ~clsEngineZeltra() override;
    // The worker body: RunSearch, its answer kept in LastAnswer.
    void Execute() override;
    // Clears StopFlag, then starts the worker.
    bool Go() override;
    bool Stop() override;
    // One line per legal root move with its book entry, then the best one.
    int ListBookMoves() override;
    // Makes a book move, weighted by the square root of its games, the
    // best move; false when the book has nothing for the position.
    bool PlayBookMove() override;
    // "ms ms n Knps, TT hits: h p%, Rept.Hits: r", parts left out when
    // ms or NodeCount is 0.
    quilbase::clsString GetStatistics(int ms) override;
    bool IsWhiteToMove() const override { return Board.SideToMove == 0; }
    void SetMaxDepth(int n) override;
    // The legal moves that lead to a book position, lowest score first.
    int GetBookMoves(quilbase::clsPCollection<clsBookEntryExt>& entries, bool generate) override;
    // Prints the current node's moves between " __moves__" and " ^^^".
    void DumpMoves(int unused) override;
    // The interface's move, then the root preset of the table.
    bool PlayTextMove(const quilbase::clsString& text) override;
    // Searches the position to depth (at most kMaxSearchDepth); 0 and no
    // nodes below depth 1.
    int SearchDepth(int depth, std::uint64_t& nodes) override;
    // Sets the position from FEN text (see Chessnotation.cpp); false, with the
    // position kept and "invalid FEN: " printed, for a text it refuses.
    bool SetFen(const quilbase::clsString& fen) override;
    // "depth score  centiseconds nodes move" of the best move; empty when none.
    quilbase::clsString GetThinkingLine() override;
    // Placement, side, castling and en passant (no counters).
    quilbase::clsString GetFen() override;
    // The best move's coordinate text and score; consume marks it void.
    quilbase::clsString GetBestMove(bool consume, int& score) override;
    quilbase::clsString GetBlankText() override { return {}; }
    // Plays the legal move with these squares and promotion letter.
    bool PlayMove(std::uint64_t from, std::uint64_t to, char promotion) override;
    std::uint64_t GetBookKey() override;
    quilbase::clsString GetExtraText() override { return {}; }
    int GetExtraValue() override { return kPawnValue; }
    // Mixes the other engine's values into this set at random.
    void CrossParameters(clsEngineInterface& other) override;
    // P0 ... P15, each followed by a TAB.
    quilbase::clsString GetParameterText() override;
    // Selects "simple5"; the constructor runs it.
    void SetDefaultParameters() override;
    // Leaves below the position at depth (at most kMaxSearchDepth); with
    // print, one line per legal root move.
    std::uint64_t Perft(int depth, bool print) override;
    // The coordinate text of the legal move a SAN text names; empty when none.
    quilbase::clsString SanToCoordinate(const quilbase::clsString& san,
                                        bool generateFirst) override;
    void NoOperation() override {}
    void LogLine(const quilbase::clsString& /*text*/) override {}

    // Records the best move so far; null marks it void.
    void SetBestMove(const clsMove* move);
    void SetStopFlag() { StopFlag = true; }

    // --- Evaluation and book (Chesseval.cpp) ----------------------------------
    // Positional score for the side of OwnPieces, material left out; changes
    // only the current node's pawn cache.
    int Evaluate();
    // By name (equal length, case ignored); an empty name takes the option
    // "soul", then the switch "-soul", then "Simple5". A name that matches no
    // stored set changes only ParameterSetName.
    void SelectParameterSet(const quilbase::clsString& name);
    // "name=v0 v1 ... v15"; missing values read 0.
    void LoadParameterSet(const quilbase::clsString& text);
    // The first book entry with the probe's key; null when none.
    clsBookEntry* FindBookEntry(const clsBookEntry& probe) const;

    // --- Search (Chesssearch.cpp) ----------------------------------------------
    // The search driver: book move or iterative deepening over the root
    // moves, then the random choices. False only for a stalemate at the root.
    bool RunSearch();
    // One iteration over the root moves at depth; the root's Best.
    int RootSearch(int depth);
    // Searches below CurrentNode on the node stack; that node's Best.
    int Search(int depth);
    // The percentage of the "-proportional" switch: 60 when it is absent or
    // empty, its leading digits otherwise (0 for none).
    int ProportionalPercent() const;

    // --- Board routines (Chessposition.cpp) ----------------------------------
    // Recomputes Material from the kind boards and answers it.
    int CountMaterial();
    // Each appends records built from MoveTemplate at MoveTop and advances it;
    // a target that does not fit, or a full stack, appends nothing.
    bool AddCapture(std::uint64_t to);
    bool AddQuiet(std::uint64_t to);
    // One record per set bit, lowest first; the caller passes empty squares.
    void AddQuietTargets(std::uint64_t targets);
    // The last record becomes the queen promotion, followed by knight, bishop
    // and rook; Gain is the promotion's alone.
    void ExpandPromotions();
    void AddPawnCapture(std::uint64_t to);
    bool AddPawnPush(std::uint64_t to);
    void AddEnPassant(std::uint64_t from, std::uint64_t to, std::uint64_t taken);
    // Applies the move for the side to move; the caller then exchanges sides.
    // Key is updated for the squares the move touches, so it must hold the
    // key of the board beforehand (as after SetFen or an earlier move).
    void MakeMove(const clsMove& move);
    // Whether the move record matches the board (its piece on From, To empty
    // or holding the piece taken, one own rook to move for a castling), so
    // that MakeMove may update Key from the record alone.
    bool KeyFollowsTheMove(const clsMove& move, std::uint64_t taken) const;
    // MakeMove without Key: for a position that is only tested or evaluated
    // and then restored from its saved copy, never entered.
    void MoveBoards(const clsMove& move);
    // The square of the piece a move takes (Extra for en passant); 0 for none.
    static std::uint64_t TakenSquare(const clsMove& move);
    // After MakeMove, before the exchange: the square a double step passed;
    // Key stays the key of the board.
    void SetEnPassant(const clsMove& move);
    // The current node becomes the root: node above it pointing at RootMove,
    // RootMove the double step behind EnPassant (or cleared), board saved.
    void SetupRoot();
    // Exchanges the colour masks, toggles SideToMove and negates Material.
    void ExchangeSides();
    static char PieceLetter(const clsMove& move);
    static char CapturedLetter(const clsMove& move);

    // --- Nodes (Chessnodes.cpp) --------------------------------------------------
    // Node 0 above the root, the root empty, every node unscored; SetupRoot.
    void ResetSearch();
    // The root's list by Gain, respectively Score, largest first (qsort: equal
    // keys end in any order).
    void SortByGain();
    void SortByScore();
    clsSimpleNode& Node(int ply) { return Nodes[ply]; }
    // The node's moves, from its MoveList up to the next node's.
    clsMove* ListEnd(const clsSimpleNode& node) { return (&node + 1)->MoveList; }

    // --- Text forms (Chessnotation.cpp) --------------------------------------------
    // "e2e4" or "Pe2-e4" ("Pe4xPd5"), with "=q" for a promotion; "------"
    // for no move.
    quilbase::clsString MoveToText(const clsMove* move, bool longForm);
    // The long form with '?' for what the SAN text leaves open ("Nf3" gives
    // "N??-f3"); empty for an empty text.
    static quilbase::clsString SanToPattern(const quilbase::clsString& san);
    // The first move of the root's list, void moves skipped, whose long form
    // fits the pattern, as coordinate text ("e7e8q"); empty when none fits.
    quilbase::clsString MatchMovePattern(const quilbase::clsString& pattern);
    // The root's moves, void ones included, each followed by a space;
    // generates them when the root has none; empty away from the root.
    quilbase::clsString MoveListText(bool longForm);
    // The long form with gain, score and flag marks, through Print.
    void PrintMoveLine(const clsMove* move);

    // --- Move generation (Chessmovegen.cpp) --------------------------------------
    // Appends one stage (0..5, or -1 for all) to the current node's list and
    // answers the number of moves in the whole list.
    std::uint64_t GenerateMoves(int stage);
    std::uint64_t GenerateAll();
    // Drops the moves that leave the own king attacked (the node's Saved must
    // hold the board); the number left.
    int FilterLegal();
    // Whether the square is attacked by the side not to move (byOwn false)
    // or by the side to move (byOwn true). An empty mask is never attacked.
    bool IsAttacked(std::uint64_t square, bool byOwn) const;
    // Whether the nearest occupied square of one of four rays from square
    // index s, starting with direction first, is a candidate.
    bool RayAttacked(int s, int first, std::uint64_t candidates) const;
    void GeneratePawnCaptures();
    // The en passant captures of the pawn that just made a double step
    // (MoveTemplate set for a pawn).
    void GenerateEnPassant();
    void GeneratePawnPushes();
    void GenerateKnightCaptures();
    void GenerateKnightQuiet();
    void GenerateDiagonalCaptures(unsigned kind);
    void GenerateDiagonalQuiet(unsigned kind);
    void GenerateLineCaptures(unsigned kind);
    void GenerateLineQuiet(unsigned kind);
    void GenerateKingCaptures();
    void GenerateKingQuiet();
    void GenerateCastling();
    // Appends the castling with the rook on that square when the squares
    // between are empty and the crossed square is not attacked.
    void AddCastle(std::uint64_t rook);
    // Leaves below the current node at remaining depth d (0: its legal moves).
    std::uint64_t PerftCount(int d);
    // The legal moves of a perft leaf below the root, counted from the masks
    // (only the king's moves, castling and en passant are made and tested);
    // 0 when a king can be taken. False, with nothing counted, when the side
    // to move is in check or has not exactly one king: the list counts then.
    bool CountLeafMoves(std::uint64_t& leaves);
    // One line of a printing perft: the move's long form and its leaves.
    void PrintPerftLine(const clsMove& move, std::uint64_t leaves);

    clsBoard Board{};
    clsMove* MoveTop;
    clsMove MoveTemplate{};
    clsMove& RootMove() { return MoveStack[0]; }
    // First record the add routines do not write.
    clsMove* MoveLimit;

    clsSimpleNode* RootNode;
    clsSimpleNode* CurrentNode;
    std::unique_ptr<clsTT> TT;

    clsMove BestMove{}; // under BestMoveLock
    std::atomic<std::uint64_t> NodeCount{0};
    std::atomic<std::uint64_t> TableHits{0};
    std::atomic<std::uint64_t> RepetitionHits{0};
    std::atomic<int> Depth{0};
    quilbase::clsTimer Timer;
    std::atomic<bool> StopFlag{false};
    // What the last search run by the worker answered.
    std::atomic<bool> LastAnswer{false};
    std::int32_t ParameterSet[16]{}; // P0 ... P15
    quilbase::clsRandom Random;
    int MaxDepth = 0; // min(n, 128); nothing reads it
    bool PrintPerft = false;
    quilbase::clsString StartFen = kStartFen;

private:
    static char KindLetter(unsigned kind);
    // Sets MoveTemplate for a generator: its kind, nothing else.
    void StartTemplate(unsigned kind);
    // For each own piece of the kind, lowest first: the captures among its
    // targets, or its targets on empty squares, lowest first.
    void LeaperMoves(unsigned kind, const std::uint64_t (&targets)[64], bool captures);
    // For each own piece of the kind, lowest first, and each direction in
    // order: the capture of the nearest piece, or the empty squares up to it.
    template <int... Directions> void SliderMoves(unsigned kind, bool captures);

    std::unique_ptr<clsMove[]> MoveStack;
    // kNodes nodes and one more record that only holds where the last
    // node's list ends.
    std::unique_ptr<clsSimpleNode[]> Nodes;
};

// The process-wide engine: made on first use, destroyed at process exit
// (a running search is stopped and waited for). The first call belongs to
// the main thread, since making an engine draws from GlobalRandom().
clsEngineZeltra& ProcessEngine();
// Whether the process-wide engine exists (made and not yet destroyed).
bool ProcessEngineMade();

} // namespace qvxChess
