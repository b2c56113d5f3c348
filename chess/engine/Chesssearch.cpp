// The search of the chess engine: the driver that runs as the engine's
// thread body (RunSearch, through Execute), iterative deepening over the root
// moves (RootSearch), the alpha-beta search below a node on the explicit node
// stack (Search), the fixed-depth search and the statistics text.
//
// Scores are seen from the side to move at the node that owns them (pawn
// 105): kNoScore nothing yet, kMatedScore mated, kDrawScore stalemate, 0 only
// the two kings left, kKingTakenScore a root move that takes the king; beyond
// kMateBound a score is a forced mate.
//
// Search walks the node stack without recursion. The window of a node is the
// Best of the node two above (lower bound, same side to move) and the
// negated Best of its parent (upper bound); every legal move is searched to
// the given ply and scored there by Evaluate plus Material.
//
// Table entry flags (enmTTFlags): TTUsable marks a stored score, TTOnPath the
// positions on the current path (set on the way down, cleared on leaving a
// node and on every stopped unwind); the root preset after a played text move
// carries only the two preset bits. A stored score is never returned within
// one search: stored drafts stay below the depth a probe asks for.
//
// Invariants:
//   1. The depth of a search is at most kMaxSearchDepth, so every node it
//      enters lies inside the node stack.
//   2. A move is tested for legality when the side to move is in check, when
//      it starts on the node's PinMask, or when it takes en passant (which
//      removes a second piece from a line through the king).
//   3. The board equals CurrentNode's Saved whenever a node takes its next
//      move, and the entry node's Saved when Search returns.
//   4. Every write to BestMove, its flags and MateIn included, and every
//      change of Timer, holds BestMoveLock; the caller's thread reads them
//      under the same lock.
//   5. StopFlag is polled at every root move and at every node left; a
//      stopped search unwinds to its entry node and records nothing more.
#include "QuilBase/Clscriticalsection.h"
#include "chess/engine/Chessengine.h"

#include <algorithm>
#include <atomic>

namespace qvxChess {

using quilbase::clsCriticalSection;
using quilbase::clsString;

namespace {

constexpr int kProportionalDefault = 60;
// Moves that lose more than a queen are never chosen at random.
constexpr int kProportionalFloor = -940;

// Counts one more. Only the searching thread writes the counters while it
// runs (others only read them), so a plain load and store serve without the
// locked add of fetch_add.
void Bump(std::atomic<std::uint64_t>& counter) {
    counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

bool SameMove(const clsMove& a, const clsMove& b) {
    return a.From == b.From && a.To == b.To && a.Promotion == b.Promotion;
}

} // namespace

// --- Driver ------------------------------------------------------------------------

void clsEngineZeltra::Execute() {
    LastAnswer = RunSearch();
}

bool clsEngineZeltra::Go() {
    // Cleared here, before the worker exists: a Stop right after Go holds.
    StopFlag = false;
    return clsEngineInterface::Go();
}

int clsEngineZeltra::ProportionalPercent() const {
    const clsString* value = Switches.GetValue("-proportional");
    if (!value || value->IsEmpty()) return kProportionalDefault;
    return quilbase::Atol32(value->c_str());
}

bool clsEngineZeltra::RunSearch() {
    if (Verbose) Print(" engine's running");
    if (const clsCriticalSection lock(BestMoveLock); lock.Locked()) {
        BestMove.Flags |= MoveVoid;
        BestMove.Score = kNoScore;
        Timer.Lap();
    }
    RepetitionHits = 0;
    TableHits = 0;
    NodeCount = 0;

    const bool random = Switches.GetValue("-random") != nullptr;
    const bool timed = Switches.GetValue("-timed") != nullptr;
    const bool proportional = Switches.GetValue("-proportional") != nullptr;
    const int percent = ProportionalPercent();

    if (const clsCriticalSection lock(BestMoveLock); lock.Locked()) {
        Timer.Start();
    }
    int limit = FixedDepth != 0 ? FixedDepth : random && !timed && !proportional ? 2 : 127;
    limit = std::min(limit, kMaxSearchDepth);

    if (SingleIteration || !PlayBookMove()) {
        CountMaterial();
        RootNode->Saved = Board;
        RootNode->Legal = 0;
        CurrentNode = RootNode;
        SetupRoot();
        if (GenerateAll() == 0 || FilterLegal() == 0)
            return IsAttacked(Board.Kings & Board.OwnPieces, false);
        SortByGain();
        if (Verbose) Print(" " + clsString().SetInt(RootNode->Generated) + " moves to analyze");

        Depth = std::min(FixedDepth != 0 ? FixedDepth : 2, kMaxSearchDepth);
        while (Depth <= limit && !StopFlag) {
            RootSearch(Depth);
            SortByScore();
            int score = 0;
            int mateIn = 0;
            if (const clsCriticalSection lock(BestMoveLock); lock.Locked()) {
                BestMove.MateIn = static_cast<std::uint8_t>(Depth / 2 - 1);
                if (BestMove.Score > kMateBound) BestMove.Flags |= MoveWinning;
                if (BestMove.Score < -kMateBound) BestMove.Flags |= MoveLosing;
                score = BestMove.Score;
                mateIn = BestMove.MateIn;
            }
            if (score > kMateBound) {
                if (Verbose) {
                    int unused = 0;
                    Print("I'll win in " + clsString().SetInt(mateIn) + " moves playing " +
                          GetBestMove(false, unused));
                }
                break;
            }
            if (score < -kMateBound) {
                if (Verbose) Print("I'll lose in " + clsString().SetInt(mateIn) + " moves");
                break;
            }
            if (SingleIteration) break;
            Depth += 2;
        }
    }

    if (const clsCriticalSection lock(BestMoveLock); lock.Locked()) {
        Timer.Stop();
    }

    if (random) {
        const int count = FilterLegal();
        clsMove* first = RootNode->MoveList;
        if (proportional) {
            for (clsMove* m = first; m < first + count; ++m) {
                if (Random.Next(100) <= percent && m->Score > kProportionalFloor) {
                    SetBestMove(m);
                    break;
                }
            }
        } else if (count > 0) {
            SetBestMove(first + Random.Next(count));
        }
    }

    if (Verbose) Print(" engine stopped");
    return true;
}

// --- Root ---------------------------------------------------------------------------

int clsEngineZeltra::RootSearch(int depth) {
    clsSimpleNode& root = *RootNode;
    SortByScore();
    Bump(NodeCount);
    root.Best = kNoScore;
    root.Saved = Board;
    clsMove* const end = ListEnd(root);
    for (clsMove* m = root.MoveList; m < end; ++m) {
        m->Score = kNoScore;
        m->Flags &= static_cast<std::uint8_t>(~MoveRefuted);
    }

    for (clsMove* m = root.MoveList; m < end && !StopFlag; ++m) {
        root.Current = m;
        if (m->Captured == KindKing) {
            // Scored as the win it is, so the driver does not read the
            // unscored move as a loss.
            m->Score = kKingTakenScore;
            m->Flags |= MoveWinning;
            SetBestMove(m);
            return kKingTakenScore;
        }
        int s;
        if (m->Flags & MoveLosing) {
            s = m->Score;
        } else {
            ++root.Legal;
            MakeMove(*m);
            ExchangeSides();
            CurrentNode = RootNode + 1;
            s = StopFlag ? kNoScore : -Search(depth);
            CurrentNode = RootNode;
            Board = root.Saved;
        }
        if (StopFlag) break;

        if (!(m->Flags & MoveRefuted)) {
            m->Score = static_cast<std::int16_t>(s);
            bool isBest = false;
            int bestScore = kNoScore;
            if (const clsCriticalSection lock(BestMoveLock); lock.Locked()) {
                isBest = SameMove(*m, BestMove);
                bestScore = BestMove.Score;
            }
            if (s < -kMateBound) m->Flags |= MoveLosing;
            if (s > root.Best || isBest) {
                root.Best = s;
                if (m->Score > bestScore || isBest) SetBestMove(m->Flags & MoveVoid ? nullptr : m);
                if (root.Best > kMateBound) break;
            }
        }
    }
    return root.Best;
}

// --- Search -----------------------------------------------------------------------------

int clsEngineZeltra::Search(int depth) {
    depth = std::min(depth, kMaxSearchDepth);
    clsSimpleNode* const entry = CurrentNode;
    clsSimpleNode* N = entry;
    clsTT& table = *TT;

    // The steps are the states of one loop; each node's state lives in its
    // record, so no call recurses.
    enum { Enter, Generate, NextMove, Score, Leave } step = Enter;
    for (;;) {
        switch (step) {
        case Enter: {
            N->Saved = Board;
            N->Best = N->Ply >= 2 ? (N - 2)->Best : kNoScore;
            N->Generated = 0;
            N->Stage = 0;
            N->Current = nullptr;
            N->Key = TranspositionKey(Board);
            N->Entry = &table.EntryOf(N->Key);
            clsTTEntry& e = *N->Entry;
            step = Generate;
            if (e.Key == N->Key) {
                Bump(TableHits);
                if (e.Draft >= depth && (e.Flags & (TTUsableBit0 | TTUsable))) {
                    N->Best = e.Score;
                    step = Leave;
                }
            } else {
                e.Key = N->Key;
                e.Move = 0;
                e.Draft = -1;
                e.Score = kNoScore;
            }
            break;
        }
        case Generate:
            if (N->Stage > 5) {
                if (N->Legal == 0) N->Best = N->InCheck ? kMatedScore : kDrawScore;
                step = Leave;
                break;
            }
            CurrentNode = N;
            while (GenerateMoves(N->Stage) == 0 && N->Stage < 5)
                ++N->Stage;
            step = NextMove;
            break;
        case NextMove: {
            if (N->Current >= ListEnd(*N)) {
                ++N->Stage;
                step = Generate;
                break;
            }
            clsMove& m = *N->Current;
            // A position scored here and not entered needs no key.
            const bool leaf = N->Ply >= depth;
            if (leaf)
                MoveBoards(m);
            else
                MakeMove(m);
            if ((Board.OwnPieces | Board.OppPieces) == Board.Kings) {
                m.Score = 0;
                step = Score;
                break;
            }
            const bool test = N->InCheck || (N->PinMask & m.From) || (m.Flags & MoveEnPassant);
            if (test && IsAttacked(Board.Kings & Board.OwnPieces, false)) {
                m.Flags |= MoveVoid;
                Board = N->Saved;
                ++N->Current;
                break;
            }
            Bump(NodeCount);
            ++N->Legal;
            if (!leaf) {
                N->Entry->Flags |= TTOnPath;
                ExchangeSides();
                ++N;
                CurrentNode = N;
                N->Legal = 0;
                step = Enter;
                break;
            }
            CurrentNode = N;
            m.Score = static_cast<std::int16_t>(Evaluate() + Board.Material);
            step = Score;
            break;
        }
        case Score: {
            clsMove& m = *N->Current;
            step = NextMove;
            if (m.Score > N->Best) {
                N->Best = m.Score;
                clsTTEntry& e = *N->Entry;
                if (e.Flags == 0 || depth - N->Ply < e.Draft) {
                    e.Flags = TTUsable;
                    e.Score = N->Best;
                    e.Draft = depth - N->Ply;
                }
                clsSimpleNode& parent = *(N - 1);
                if (parent.Best != kNoScore && N->Best >= -parent.Best) {
                    Board = N->Saved;
                    parent.Current->Flags |= MoveRefuted;
                    step = Leave;
                    break;
                }
                if (m.Score > kMateBound) {
                    step = Leave;
                    break;
                }
            }
            Board = N->Saved;
            ++N->Current;
            break;
        }
        case Leave: {
            if (N->Entry) N->Entry->Flags &= ~static_cast<std::uint32_t>(TTOnPath);
            if (N == entry || StopFlag) {
                for (clsSimpleNode* n = N; n >= entry; --n)
                    if (n->Entry) n->Entry->Flags &= ~static_cast<std::uint32_t>(TTOnPath);
                CurrentNode = entry;
                Board = entry->Saved;
                return entry->Best;
            }
            const int v = N->Best;
            --N;
            CurrentNode = N;
            N->Current->Score = static_cast<std::int16_t>(-v);
            step = Score;
            break;
        }
        }
    }
}

int clsEngineZeltra::SearchDepth(int depth, std::uint64_t& nodes) {
    ResetSearch();
    NodeCount = 0;
    TableHits = 0;
    RepetitionHits = 0;
    int value = 0;
    if (depth >= 1) {
        depth = std::min(depth, kMaxSearchDepth);
        SetMaxDepth(depth);
        CurrentNode = RootNode;
        RootNode->Legal = 0;
        value = Search(depth);
    }
    nodes = NodeCount;
    return value;
}

// --- Statistics and the root preset ------------------------------------------------------

clsString clsEngineZeltra::GetStatistics(int ms) {
    const std::uint64_t nodes = NodeCount;
    const std::uint64_t hits = TableHits;
    clsString text;
    if (ms != 0)
        text = clsString().SetInt(ms) + " ms " +
               clsString().SetUInt64(nodes / static_cast<std::uint64_t>(ms)) + " Knps";
    if (nodes != 0) {
        const double percent = static_cast<double>(hits) * 100 / static_cast<double>(nodes);
        text += ", TT hits: " + clsString().SetUInt64(hits) + " " +
                clsString().SetDouble(percent, 2) + "%" +
                ", Rept.Hits: " + clsString().SetUInt64(RepetitionHits);
    }
    return text;
}

bool clsEngineZeltra::PlayTextMove(const clsString& text) {
    if (!clsEngineInterface::PlayTextMove(text)) return false;
    if (!TT) return true;
    const std::uint64_t key = TranspositionKey(Board);
    clsTTEntry& e = TT->EntryOf(key);
    RootNode->Entry = &e;
    e.Key = key;
    e.Score = kDrawScore;
    e.Flags = TTPresetBit3 | TTPresetBit5;
    e.Draft = 1000;
    e.Move = 0;
    return true;
}

} // namespace qvxChess
