/*
 * Controls engine threads, prints their messages, runs perft over a list of positions and hands
 * the best move to other threads. Go clears the stop request and starts the thread; stopping sets
 * a flag that the running code has to poll. SetBestMove stores a move under a lock that
 * GetBestMove and GetThinkingLine also take, and the MoveVoid flag marks that there is none.
 * ProcessEngine builds one shared engine on first use.
 */
#include "chess/engine/Chessengine.h"

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clscriticalsection.h"

#include <algorithm>
#include <utility>

namespace qvxChess {

using quilbase::clsCriticalSection;
using quilbase::clsCStrings;
using quilbase::clsString;

// --- clsEngineInterface -------------------------------------------------------

clsEngineInterface::clsEngineInterface(quilbase::clsTSafeOutput& output, const clsString& name)
    : clsThread(name), Output(&output), Name(name) {}

clsEngineInterface::~clsEngineInterface() {
    // The thread uses this object, so it must end first. A derived class has to stop it in its own
    // destructor, because its members are already gone when this runs.
    StopAndWait();
}

bool clsEngineInterface::RequestStop() {
    StopRequested = true;
    return true;
}

bool clsEngineInterface::IsStopRequested() const {
    return StopRequested;
}

bool clsEngineInterface::Go() {
    // Cleared before the start; done afterwards, it could wipe out a stop request meant for the
    // new run.
    StopRequested = false;
    return clsThread::Start();
}

bool clsEngineInterface::Stop() {
    RequestStop();
    return true;
}

bool clsEngineInterface::SetOption(const clsString& name, const clsString& value) {
    Options.Put(name, value, true);
    return true;
}

void clsEngineInterface::LogLine(const clsString& text) {
    if (Match) {
        Match->RecordPlayerMessage(Seat, text);
        return;
    }
    Print(" =====>\t" + Name + ":\t" + text);
}

void clsEngineInterface::Print(const clsString& text) {
    // Mode 0 prints a comment line and mode 1 a UCI info string; any other mode prints nothing.
    const char* prefix = OutputMode == 0 ? "# " : OutputMode == 1 ? "info string " : nullptr;
    if (!prefix) return;
    Output->Write(prefix + text, true);
}

void clsEngineInterface::PrintLines(const clsCStrings& lines) {
    for (int i = 0; i < lines.Count(); ++i) {
        clsString line = lines.ValueAt(i);
        Print(line.TrimRight('\r'));
    }
}

void clsEngineInterface::AppendLogLine(const clsString& logFile, clsString line) {
    // Opened for appending per line, so finished lines survive an interruption.
    line.SaveToFile(logFile, false);
}

std::uint64_t clsEngineInterface::RunPerft(const clsString& file, int depth, bool print) {
    clsCStrings work;
    clsString logFile;
    if (file.IsEmpty()) {
        work.AddValue(GetFen(), 1);
    } else {
        // A file that cannot be read is an empty work list.
        work.LoadFromFile(file);
        logFile = file;
        logFile.SetExtension(".out.txt");
    }

    int start = 0;
    if (!logFile.IsEmpty()) {
        clsString log;
        log.LoadFromFile(logFile);
        // Each finished position leaves one line in the log, so the count of line feeds is the
        // index to resume at: 3 of them resume at index 3, the fourth position. This works only
        // while every pass of the loop writes exactly one line, errors included.
        start = static_cast<int>(std::count(log.View().begin(), log.View().end(), '\n'));
        Output->Write("starting perft from perft line " + clsString().SetInt(start), true);
    }

    quilbase::clsTimer timer(clsString(), true);
    const int total = work.Count();
    for (int i = start; i < total; ++i) {
        const clsString line = work.ValueAt(i);
        const int comma = line.Find(',');
        const clsString fen = comma < 0 ? line : SubString(line, 0, comma);
        // Only the number after the last comma is compared: "fen,20,400" expects 400, so depth has
        // to be the one that number belongs to.
        const clsString expectedText = comma < 0 ? line : AfterLast(line, ',');
        const std::uint64_t expected = expectedText.ToUInt64Or(0);

        Output->Write(clsString().SetInt(i + 1) + "/" + clsString().SetInt(total) + "\t" + line,
                      true);

        clsString logLine;
        if (fen.IsBlank()) {
            // Nothing to set up: the start position must not be counted in
            // its place.
            logLine = "[STATUS=ERROR]";
        } else {
            std::uint64_t nodes = 0;
            timer.Start();
            // A position the engine refuses counts 0.
            if (SetFen(fen)) nodes = Perft(depth, print);
            // At least 1, so that the division below is never by zero. 4865609 nodes in 500 ms
            // give an NPS of 9731218.
            const std::uint64_t ms =
                static_cast<std::uint64_t>(std::max<std::int64_t>(timer.Elapsed(), 1));
            logLine = fen;
            // A count of 0 leaves the FEN alone on its log line, without a status. An expected
            // value of 0 means there is nothing to compare with, and any other count is then OK.
            if (nodes != 0) {
                logLine += "\t[TIME_MS=" + clsString().SetUInt64(ms) +
                           "]\t[NPS=" + clsString().SetUInt64(nodes * 1000 / ms) +
                           "]\t[STATUS=" + (expected == 0 || expected == nodes ? "OK" : "ERROR") +
                           "]";
            }
        }
        logLine += "\r\n";
        if (!logFile.IsEmpty()) AppendLogLine(logFile, std::move(logLine));
    }
    return 0;
}

// --- clsEngineZeltra -------------------------------------------------------------

clsEngineZeltra::clsEngineZeltra(quilbase::clsTSafeOutput& output, const clsString& name)
    : clsEngineInterface(output, name),
      TT(std::make_unique<clsTT>(quilbase::GetChessSettings().transpositionEntries)),
      Timer(clsString()), MoveStack(std::make_unique<clsMove[]>(kMoveStackRecords)),
      Nodes(std::make_unique<clsSimpleNode[]>(kNodes + 1)) {
    InitAttackTables();
    MoveTop = &MoveStack[1];
    MoveLimit = &MoveStack[kMoveStackRecords - 1];
    // Node 0 lies in front of the root, so one step back from RootNode stays inside the array.
    RootNode = &Nodes[1];
    CurrentNode = RootNode;
    // No best move yet.
    BestMove.Flags = MoveVoid;
    ResetSearch();
    // The engine's thread never draws from the process-wide generator.
    const std::uint64_t seed = quilbase::GlobalRandom().Next64();
    Random.Seed(static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32));
    SetDefaultParameters();
}

clsEngineZeltra::~clsEngineZeltra() {
    // The search polls StopFlag, not the thread's own stop state.
    StopFlag = true;
    // Has to happen here, while the move stack and the nodes still exist; the wait in the base
    // destructor would come too late for them.
    StopAndWait();
}

bool clsEngineZeltra::Stop() {
    StopFlag = true;
    // Join answers true on a failed wait, false when it waited or no thread ran.
    return !clsThread::Join();
}

void clsEngineZeltra::SetMaxDepth(int n) {
    MaxDepth = std::min(n, kMaxDepthLimit);
}

std::uint64_t clsEngineZeltra::GetBookKey() {
    return BookKey(Board);
}

// A null move only adds MoveVoid and leaves the other fields as they were. Without the lock the
// old move stands.
void clsEngineZeltra::SetBestMove(const clsMove* move) {
    const clsCriticalSection lock(BestMoveLock);
    if (!lock.Locked()) return;
    if (move)
        BestMove = *move;
    else
        BestMove.Flags |= MoveVoid;
}

// score is written only when a move is returned, so the caller must give it a value first. An
// empty text means no move or no lock. Once a move is consumed, GetThinkingLine is empty too until
// SetBestMove stores another.
clsString clsEngineZeltra::GetBestMove(bool consume, int& score) {
    const clsCriticalSection lock(BestMoveLock);
    if (!lock.Locked()) return {};
    clsString text;
    if (!(BestMove.Flags & MoveVoid)) {
        text = MoveToText(&BestMove, false);
        score = BestMove.Score;
        // The same move is not handed out twice.
        if (consume) BestMove.Flags |= MoveVoid;
    }
    return text;
}

clsString clsEngineZeltra::GetThinkingLine() {
    const clsCriticalSection lock(BestMoveLock);
    if (!lock.Locked()) return {};
    clsString line;
    if (!(BestMove.Flags & MoveVoid)) {
        std::int64_t score;
        // Mate scores are set apart by an offset of 100000: a winning move with MateIn 3 gives
        // 100003. Other scores are scaled so that kPawnValue becomes 100.
        if (BestMove.Flags & MoveWinning)
            score = BestMove.MateIn + 100000;
        else if (BestMove.Flags & MoveLosing)
            score = std::int64_t{BestMove.MateIn} - 100000;
        else
            score = BestMove.Score * 100 / kPawnValue; // centipawns, toward zero
        // The fields follow the order of XBoard thinking output: depth, score, time in hundredths
        // of a second, nodes, moves. The lock covers the move, so the counters may be newer than
        // it.
        line = clsString().SetInt(Depth) + " " + clsString().SetInt64(score) + "  " +
               clsString().SetInt64(Timer.Elapsed() / 10) + " " + clsString().SetUInt64(NodeCount) +
               " " + MoveToText(&BestMove, true);
    }
    return line;
}

// --- The process-wide engine ------------------------------------------------------

namespace {

std::atomic<bool> processEngineMade{false};

// Destroyed at process exit, before the outputs and the generator it used.
struct ProcessEngineHolder {
    ProcessEngineHolder() : engine(std::make_unique<clsEngineZeltra>()) {
        processEngineMade = true;
    }
    ~ProcessEngineHolder() {
        // The engine ends its thread here, while the flag still says that it exists.
        engine.reset();
        processEngineMade = false;
    }
    std::unique_ptr<clsEngineZeltra> engine;
};

} // namespace

clsEngineZeltra& ProcessEngine() {
    // Built by the first call; other threads calling meanwhile wait until it is complete.
    // ProcessEngineMade tells whether that has happened without building one.
    static ProcessEngineHolder holder;
    return *holder.engine;
}

bool ProcessEngineMade() {
    return processEngineMade;
}

} // namespace qvxChess
