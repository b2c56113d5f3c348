// Chessengine: clsEngineInterface, the abstract chess engine (a worker thread
// that searches, the virtual operations through which a caller sets positions,
// starts and stops the search and reads results, the perft runner and the
// printing of lines), and clsEngineZeltra, the engine that fills it.
//
// The declarations of clsEngineZeltra are grouped by the unit that writes
// them: this one (construction, thread, best move), Chessposition.cpp (the
// board routines) and Chessbook.cpp (the keys it offers).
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
//      reaches MoveLimit, which leaves one record for an end mark.
//   4. BestMove is written and read only under BestMoveLock; StopFlag,
//      NodeCount and Depth are atomics, read by the caller's thread while the
//      worker runs.
//   5. Each destructor first stops the worker and waits for it (the engine
//      raises StopFlag before, since its search polls that flag); no worker
//      outlives the object it runs for.
#pragma once

#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsmutex.h"
#include "QuilBase/Clsprotected.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "QuilBase/Clsthread.h"
#include "QuilBase/Clstimer.h"
#include "QuilBase/Clstsafeoutput.h"
#include "chess/Chessbook.h"
#include "chess/Chessposition.h"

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

    explicit clsEngineZeltra(quilbase::clsTSafeOutput& output = quilbase::gTSafeOutput,
                             const quilbase::clsString& name = "Zeltra");

    // Virtual operations this engine fills, in slot order.
    ~clsEngineZeltra() override;
    bool Stop() override;
    bool IsWhiteToMove() const override { return Board.SideToMove == 0; }
    void SetMaxDepth(int n) override;
    quilbase::clsString GetBlankText() override { return {}; }
    std::uint64_t GetBookKey() override;
    quilbase::clsString GetExtraText() override { return {}; }
    int GetExtraValue() override { return kPawnValue; }
    void NoOperation() override {}
    void LogLine(const quilbase::clsString& /*text*/) override {}

    // Records the best move so far; null marks it void.
    void SetBestMove(const clsMove* move);
    void SetStopFlag() { StopFlag = true; }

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
    // After MakeMove, before the exchange: the square a double step passed;
    // Key stays the key of the board.
    void SetEnPassant(const clsMove& move);
    static char PieceLetter(const clsMove& move);
    static char CapturedLetter(const clsMove& move);

    clsBoard Board{};
    clsMove* MoveTop;
    clsMove MoveTemplate{};
    clsMove& RootMove() { return MoveStack[0]; }
    // First record the add routines do not write.
    clsMove* MoveLimit;

    clsMove BestMove{}; // under BestMoveLock
    std::atomic<std::uint64_t> NodeCount{0};
    std::atomic<int> Depth{0};
    quilbase::clsTimer Timer;
    std::atomic<bool> StopFlag{false};
    int MaxDepth = 0; // min(n, 128); nothing reads it

private:
    static char KindLetter(unsigned kind);

    std::unique_ptr<clsMove[]> MoveStack;
};

} // namespace qvxChess
