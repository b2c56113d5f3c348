/*
 * Drives a test engine from outside: its defaults, printing, settings, worker thread, best move
 * and perft runner. The fixture captures what the engine prints in a string stream, and the tests
 * compare that text, clearing the stream between cases. Calls qualified with clsEngineInterface
 * bypass the engine's own versions to reach the base behaviour. The perft tests write a work file
 * into a temporary folder, run it and read the log that appears beside it; the number of lines
 * already in that log decides where a later run starts.
 */
#include "chess/engine/Chessengine.h"

#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clstsafeoutput.h"
#include "tests/chess/engine/Chesstestengine.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace qvxChess;
using chesstest::Place;
using chesstest::TestEngine;
using quilbase::clsString;
using testsupport::ReadWholeFile;
using testsupport::TempDir;
using testsupport::WriteWholeFile;

namespace {

const char* const kStart = chesstest::kStartFen;
const char* const kCorners = chesstest::kCornersFen;

// CapturedOutput has to stay a base: bases are built before members and destroyed after them, so
// output exists before the engine takes it and outlives it.
class EngineTest : public ::testing::Test, protected chesstest::CapturedOutput {
protected:
    EngineTest() : engine(output) {}

    // The log's lines, each without its CR LF (checked to be there).
    std::vector<std::string> LogLines(const std::string& path) const {
        std::vector<std::string> lines;
        std::string text = ReadWholeFile(path);
        // Each pass cuts one line and its two end characters off the front, so the loop stops with
        // whatever follows the last CR LF. A well-formed log leaves nothing.
        for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) {
            lines.push_back(text.substr(0, at));
            text.erase(0, at + 2);
        }
        EXPECT_EQ(text, "") << "a line without CR LF";
        return lines;
    }

    TestEngine engine;
    TempDir dir;
};

// "FEN\t[TIME_MS=ms]\t[NPS=n]\t[STATUS=s]": the parts, ms and n checked.
struct LogFields {
    std::string fen, status;
    std::uint64_t ms = 0, nps = 0;
};

// The text before the first tab is taken as the FEN whatever it holds, so a line made of a status
// alone would end up in fen. The tests compare such lines whole instead.
LogFields Parse(const std::string& line) {
    LogFields f;
    std::istringstream in(line);
    std::getline(in, f.fen, '\t');
    std::string part;
    while (std::getline(in, part, '\t')) {
        if (part.rfind("[TIME_MS=", 0) == 0) f.ms = std::stoull(part.substr(9));
        if (part.rfind("[NPS=", 0) == 0) f.nps = std::stoull(part.substr(5));
        // Drops the 8 characters of the prefix and the closing bracket: "[STATUS=OK]" has 11, so 2
        // are kept.
        if (part.rfind("[STATUS=", 0) == 0) f.status = part.substr(8, part.size() - 9);
    }
    return f;
}

} // namespace

TEST_F(EngineTest, ConstructionDefaults) {
    EXPECT_EQ(engine.Output, &output);
    EXPECT_EQ(engine.Name.ToStd(), "Tester");
    EXPECT_EQ(engine.OutputMode, 0);
    // Seat 2 is neither player: a match records it with "-" in place of W or B.
    EXPECT_EQ(engine.Seat, 2);
    EXPECT_EQ(engine.Match, nullptr);
    EXPECT_FALSE(engine.Verbose);
    EXPECT_FALSE(engine.SingleIteration);
    EXPECT_EQ(engine.FixedDepth, 0);
    EXPECT_EQ(engine.Switches.Count(), 0);
    EXPECT_EQ(engine.Book.Count(), 0);
    EXPECT_TRUE(engine.Book.Owns());
    EXPECT_TRUE(engine.BestMove.Flags & MoveVoid);
    EXPECT_FALSE(engine.IsRunning());

    clsEngineZeltra* plain = &engine;
    EXPECT_EQ(plain->GetExtraValue(), 105);
    EXPECT_TRUE(plain->GetExtraText().IsEmpty());
    EXPECT_TRUE(plain->GetBlankText().IsEmpty());
    // What the interface answers where the engine brings its own.
    EXPECT_EQ(plain->clsEngineInterface::ListBookMoves(), 0);
    EXPECT_FALSE(plain->clsEngineInterface::PlayBookMove());
    EXPECT_TRUE(plain->clsEngineInterface::GetStatistics(10).IsEmpty());
    std::uint64_t nodes = 99;
    EXPECT_EQ(plain->clsEngineInterface::SearchDepth(3, nodes), 0);
    EXPECT_EQ(nodes, 0u);
}

TEST_F(EngineTest, PrintByOutputMode) {
    struct Case {
        int mode;
        const char* printed;
    };
    const Case cases[] = {
        {0, "# hello\n"},
        {1, "info string hello\n"},
        {2, ""},
        {-1, ""},
    };
    for (const Case& c : cases) {
        stream.str("");
        engine.OutputMode = c.mode;
        engine.Print("hello");
        EXPECT_EQ(stream.str(), c.printed) << c.mode;
    }
}

TEST_F(EngineTest, PrintLinesDropsTrailingCarriageReturns) {
    quilbase::clsCStrings lines(clsString("one\r\r\ntwo\n\nthree"));
    engine.PrintLines(lines);
    EXPECT_EQ(stream.str(), "# one\n# two\n# \n# three\n");
}

TEST_F(EngineTest, LogLineGoesToTheMatchOrIsPrinted) {
    // The interface's own version; the engine's does nothing.
    engine.clsEngineInterface::LogLine("thinking");
    EXPECT_EQ(stream.str(), "#  =====>\tTester:\tthinking\n");

    clsMatch match;
    engine.Match = &match;
    engine.Seat = 1;
    stream.str("");
    engine.clsEngineInterface::LogLine("resign");
    EXPECT_EQ(stream.str(), "");
    ASSERT_EQ(match.GameRecord.Count(), 1);
    EXPECT_EQ(match.GameRecord.ValueAt(0).ToStd(), "B\tresign");

    // The match is a local and the engine belongs to the fixture, so the pointer is taken back
    // first. Without a match the interface's version would print; the engine's own stays silent.
    engine.Match = nullptr;
    engine.LogLine("quiet");
    EXPECT_EQ(stream.str(), "");
}

TEST_F(EngineTest, OptionsAndSettings) {
    EXPECT_TRUE(engine.SetOption("soul", "simple5"));
    EXPECT_TRUE(engine.SetOption("hash", "16"));
    EXPECT_TRUE(engine.SetOption("soul", "other"));
    EXPECT_EQ(engine.Options.Count(), 2);
    EXPECT_EQ(engine.Options.ValueOf("soul").ToStd(), "other");

    engine.SetOptionFlag(true);
    EXPECT_TRUE(engine.OptionFlag);

    struct Case {
        int asked, kept;
    };
    // The engine caps the depth at 128, so 129 becomes 128; the interface's own setter, called
    // below, takes 300 as it is.
    for (Case c : {Case{5, 5}, Case{128, 128}, Case{129, 128}, Case{100000, 128}}) {
        engine.SetMaxDepth(c.asked);
        EXPECT_EQ(engine.MaxDepth, c.kept) << c.asked;
    }
    engine.clsEngineInterface::SetMaxDepth(300);
    EXPECT_EQ(engine.clsEngineInterface::MaxDepth, 300);

    Place(engine, "Ke1 ke8", 1);
    EXPECT_FALSE(engine.IsWhiteToMove());
    EXPECT_EQ(engine.GetBookKey(), BookKey(engine.Board));
}

TEST_F(EngineTest, StopRequestIsOnlyAFlag) {
    EXPECT_FALSE(engine.IsStopRequested());
    engine.RequestStop();
    EXPECT_TRUE(engine.IsStopRequested());
    EXPECT_FALSE(engine.IsRunning());
    // The interface's Stop is a request as well.
    ASSERT_TRUE(engine.Go());
    // Go clears the request made above; left standing, it would carry over into the new run.
    EXPECT_FALSE(engine.IsStopRequested());
    engine.clsEngineInterface::Stop();
    EXPECT_TRUE(engine.IsStopRequested());
    EXPECT_TRUE(engine.Stop());
}

TEST_F(EngineTest, GoStartsTheWorkerAndStopWaitsForIt) {
    ASSERT_TRUE(engine.Go());
    // Blocks while Started is still false, so what follows is checked with the worker under way
    // and not merely created.
    engine.Started.wait(false);
    EXPECT_TRUE(engine.IsRunning());
    EXPECT_TRUE(engine.Stop());
    EXPECT_TRUE(engine.StopFlag);
    EXPECT_FALSE(engine.IsRunning());
    // No thread: nothing to wait for.
    EXPECT_TRUE(engine.Stop());
}

// Uses no fixture, since the engine has to be deleted within the test while its output still
// exists.
TEST(EngineLife, DestroyingARunningEngineStopsItsWorker) {
    std::ostringstream stream;
    quilbase::clsTSafeOutput output(true, &stream);
    auto* engine = new TestEngine(output);
    // The worker polls StopFlag alone, which the engine raises itself.
    engine->LeaveStopToEngine = true;
    ASSERT_TRUE(engine->Go());
    engine->Started.wait(false);
    delete engine; // returns only once the worker has left the object
    // Reaching this line is the result: a worker that missed the stop would keep delete from
    // returning.
    SUCCEED();
}

TEST_F(EngineTest, BestMoveRecord) {
    clsMove move{};
    move.Piece = KindKnight;
    move.Score = 31;
    engine.SetBestMove(&move);
    EXPECT_EQ(engine.BestMove.Piece, KindKnight);
    EXPECT_EQ(engine.BestMove.Score, 31);
    EXPECT_FALSE(engine.BestMove.Flags & MoveVoid);
    // Null marks the record void and leaves its other fields, so the old score of 31 can still be
    // read.
    engine.SetBestMove(nullptr);
    EXPECT_TRUE(engine.BestMove.Flags & MoveVoid);
    EXPECT_EQ(engine.BestMove.Score, 31);
}

// The first argument tells whether the move is used up. Once it is, calls return an empty text
// until SetBestMove runs again, even with the same move. Without a move the score is left alone,
// so resetting it to -1 shows whether a call wrote it.
TEST_F(EngineTest, BestMoveIsHandedOutOnceWhenConsumed) {
    int score = -1;
    EXPECT_EQ(engine.GetBestMove(false, score).ToStd(), ""); // none yet
    EXPECT_EQ(score, -1);

    clsMove move{};
    move.Piece = KindPawn;
    move.Promotion = KindQueen;
    move.From = chesstest::Sq("e7");
    move.To = chesstest::Sq("e8");
    move.Score = 33;
    engine.SetBestMove(&move);
    EXPECT_EQ(engine.GetBestMove(false, score).ToStd(), "e7e8=q");
    EXPECT_EQ(score, 33);
    score = -1;
    EXPECT_EQ(engine.GetBestMove(true, score).ToStd(), "e7e8=q");
    EXPECT_EQ(score, 33);
    score = -1;
    EXPECT_EQ(engine.GetBestMove(true, score).ToStd(), "");
    EXPECT_EQ(score, -1);
    engine.SetBestMove(&move);
    EXPECT_EQ(engine.GetBestMove(true, score).ToStd(), "e7e8=q");
}

TEST_F(EngineTest, ThinkingLine) {
    EXPECT_EQ(engine.GetThinkingLine().ToStd(), "");
    clsMove move{};
    move.Piece = KindKnight;
    move.From = chesstest::Sq("g1");
    move.To = chesstest::Sq("f3");
    move.MateIn = 3;
    engine.Depth = 7;
    engine.NodeCount = 1234567;
    struct Case {
        std::uint8_t flags;
        std::int16_t score;
        const char* shown;
    };
    // 33 * 100 / 105 = 31.4 is cut to 31, and -33 gives -31 where rounding down would give -32.
    // With a mate flag the score of 33 is ignored and MateIn counts: 100000 + 3 and -100000 + 3.
    const Case cases[] = {
        {0, 33, "31"},   // centipawns of a 105 pawn
        {0, -33, "-31"}, // toward zero
        {MoveWinning, 33, "100003"},
        {MoveLosing, 33, "-99997"},
    };
    for (const Case& c : cases) {
        move.Flags = c.flags;
        move.Score = c.score;
        engine.SetBestMove(&move);
        engine.Timer.Start();
        // "depth score  centiseconds nodes move": the time is the search
        // timer's, in hundredths, whatever the machine took to get here.
        const std::int64_t before = engine.Timer.Elapsed();
        std::istringstream line(engine.GetThinkingLine().ToStd());
        // The printed time was read between the two Elapsed calls, so in hundredths it lies from
        // before / 10 to after / 10. With 19 ms before and 31 ms after, 1 to 3 would be right.
        const std::int64_t after = engine.Timer.Elapsed();
        std::string depth, score, centiseconds, nodes, text, rest;
        line >> depth >> score >> centiseconds >> nodes >> text;
        EXPECT_EQ(depth, "7");
        EXPECT_EQ(score, c.shown);
        ASSERT_FALSE(centiseconds.empty());
        EXPECT_EQ(centiseconds.find_first_not_of("0123456789"), std::string::npos) << centiseconds;
        EXPECT_GE(std::stoll(centiseconds), before / 10);
        EXPECT_LE(std::stoll(centiseconds), after / 10);
        EXPECT_EQ(nodes, "1234567");
        EXPECT_EQ(text, "Ng1-f3");
        EXPECT_FALSE(line >> rest);
        // Reading with >> skips blanks, so the two spaces after the score have to be looked for in
        // the raw line.
        EXPECT_NE(engine.GetThinkingLine().ToStd().find(std::string(" ") + c.shown + "  "),
                  std::string::npos);
    }
}

// --- The perft runner -------------------------------------------------------------

TEST_F(EngineTest, EmptyFileNameCountsTheCurrentPositionWithoutALog) {
    engine.SetFen(kCorners);
    // An empty name means no work file: the position already on the board is taken as the single
    // line, and no log is written.
    EXPECT_EQ(engine.RunPerft("", 2, false), 0u);
    EXPECT_EQ(Lines(), std::vector<std::string>{std::string("1/1\t") + kCorners});
    EXPECT_TRUE(testsupport::FilesIn(dir.Path()).empty());
}

TEST_F(EngineTest, WorkFileStatusesAndLog) {
    const std::string work = dir.File("suite.epd");
    // The text after the last comma is the expected count. An expected count of 0 is not compared,
    // so the third line passes although perft finds 20.
    WriteWholeFile(work, std::string(kStart) + ",20\n" + // matches
                             kStart + ",21\n" +          // does not
                             kStart + "\n" +             // no ',': expected from the FEN, 0
                             kCorners + ",junk, 26\n" +  // the last ',' gives the count
                             "8/8/8/8/8/8/8/8 w - -\n" + // refused by SetFen: counts 0
                             "  ,20\n");                 // no FEN at all
    engine.RunPerft(work.c_str(), 1, false);

    const std::vector<std::string> out = Lines();
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(out[0], "starting perft from perft line 0");
    EXPECT_EQ(out[1], std::string("1/6\t") + kStart + ",20");
    EXPECT_EQ(out[6], "# invalid FEN: 8/8/8/8/8/8/8/8 w - -");
    EXPECT_EQ(out[7], "6/6\t  ,20");

    ASSERT_EQ(testsupport::FilesIn(dir.Path()),
              (std::vector<std::string>{"suite.epd", "suite.out.txt"}));
    const std::vector<std::string> log = LogLines(dir.File("suite.out.txt"));
    ASSERT_EQ(log.size(), 6u);
    struct Want {
        const char* fen;
        const char* status;
        std::uint64_t nodes;
    };
    const Want want[] = {
        {kStart, "OK", 20},
        {kStart, "ERROR", 20},
        {kStart, "OK", 20},
        {kCorners, "OK", 26},
    };
    for (int i = 0; i < 4; ++i) {
        const LogFields f = Parse(log[i]);
        EXPECT_EQ(f.fen, want[i].fen) << i;
        EXPECT_EQ(f.status, want[i].status) << i;
        EXPECT_GE(f.ms, 1u) << i;
        // The speed is worked out again from the logged time, so the check does not depend on the
        // machine: 20 nodes in 1 ms are 20000 per second.
        EXPECT_EQ(f.nps, want[i].nodes * 1000 / f.ms) << i;
    }
    // A count of 0 logs the FEN alone; a line without a FEN is an error.
    EXPECT_EQ(log[4], "8/8/8/8/8/8/8/8 w - -");
    EXPECT_EQ(log[5], "[STATUS=ERROR]");
}

TEST_F(EngineTest, ExpectedCountOfALineWithoutComma) {
    // The whole line is read as the count: its leading digits. A lone
    // White king on e1 has five moves.
    const std::string work = dir.File("digits.epd");
    WriteWholeFile(work, "5k2/8/8/8/8/8/8/4K3 w - -\n3k4/8/8/8/8/8/8/4K3 w - -\n");
    engine.RunPerft(work.c_str(), 1, false);
    const std::vector<std::string> log = LogLines(dir.File("digits.out.txt"));
    ASSERT_EQ(log.size(), 2u);
    // "5k2" reads as 5, which matches the king's five moves; "3k4" reads as 3 and does not.
    EXPECT_EQ(Parse(log[0]).status, "OK");
    EXPECT_EQ(Parse(log[1]).status, "ERROR");
}

TEST_F(EngineTest, ResumesAfterTheLoggedLines) {
    const std::string work = dir.File("suite.epd");
    std::string text;
    for (int i = 0; i < 5; ++i)
        text += std::string(i % 2 ? kCorners : kStart) + "\r\n"; // CR LF work file
    WriteWholeFile(work, text);
    // Three lines of filler are enough: resuming goes by the number of lines in the log, not by
    // what they say.
    WriteWholeFile(dir.File("suite.out.txt"), "a\r\nb\r\nc\r\n");

    engine.RunPerft(work.c_str(), 1, false);
    const std::vector<std::string> out = Lines();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], "starting perft from perft line 3");
    EXPECT_EQ(out[1], std::string("4/5\t") + kCorners);
    EXPECT_EQ(out[2], std::string("5/5\t") + kStart);
    const std::vector<std::string> log = LogLines(dir.File("suite.out.txt"));
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[2], "c");
    EXPECT_EQ(Parse(log[3]).fen, kCorners);
    EXPECT_EQ(Parse(log[4]).fen, kStart);

    // Everything logged: the next run counts nothing.
    stream.str("");
    engine.RunPerft(work.c_str(), 1, false);
    EXPECT_EQ(Lines(), std::vector<std::string>{"starting perft from perft line 5"});
}

TEST_F(EngineTest, LogNameAndUnreadableWork) {
    // A dot in a folder name is not an extension; a name without one gets
    // the suffix appended.
    const std::string folder = dir.File("run.d");
    std::filesystem::create_directory(folder);
    WriteWholeFile(folder + "/suite", std::string(kStart) + "\n");
    // Searching the whole path for its last dot would find the one in run.d and put the log
    // outside the folder.
    engine.RunPerft((folder + "/suite").c_str(), 1, false);
    EXPECT_EQ(testsupport::FilesIn(folder), (std::vector<std::string>{"suite", "suite.out.txt"}));

    stream.str("");
    // A work file that does not exist behaves like one with no lines: the opening line is printed
    // and no log is created.
    engine.RunPerft(dir.File("missing.epd").c_str(), 1, false);
    EXPECT_EQ(Lines(), std::vector<std::string>{"starting perft from perft line 0"});
    EXPECT_EQ(testsupport::FilesIn(dir.Path()), std::vector<std::string>{"run.d"});
}

TEST_F(EngineTest, ProgressLinesIgnoreTheOutputMode) {
    engine.OutputMode = 2;
    engine.Print("hidden");
    engine.SetFen(kStart);
    engine.RunPerft("", 1, false);
    // Mode 2 silences Print, so the hidden text is absent, yet the progress line still comes
    // through.
    EXPECT_EQ(Lines(), std::vector<std::string>{std::string("1/1\t") + kStart});
}
