/*
 * Checks a text sink that passes texts to a stream at once, or in buffered mode holds them until
 * Flush or destruction. A text written without a line end stays open, and the next Write continues
 * the same line. The sink uses the stream up to its own destructor, so each test declares the
 * stream first and reads it again after the sink is gone where that matters.
 */
#include "QuilBase/Clstsafeoutput.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace quilbase;

TEST(Clstsafeoutput, DirectWritesAtOnce) {
    std::ostringstream out;
    clsTSafeOutput sink(true, &out);
    sink.Write("abc", false).Write(clsString(std::string_view("de\0f", 4)), false);
    EXPECT_EQ(out.str(), "abcde"); // a text stops at its first NUL
    sink.Write(clsString(), true);
    EXPECT_EQ(out.str(), "abcde\n"); // an empty text with a line end
}

TEST(Clstsafeoutput, BufferedLinesComeOutOnFlush) {
    std::ostringstream out;
    clsTSafeOutput sink(false, &out);
    sink.Write("ab", false);
    sink.Write("cd", true);
    EXPECT_EQ(out.str(), "");
    sink.Flush();
    EXPECT_EQ(out.str(), "abcd\n"); // the empty line after the line end is not written
    sink.Flush();
    EXPECT_EQ(out.str(), "abcd\n");

    sink.Write("one", true).Write("", true).Write("two", false);
    sink.Flush();
    // The open text "two" is written too, and the flush gives it a line end that the caller did
    // not ask for.
    EXPECT_EQ(out.str(), "abcd\none\ntwo\n");
}

TEST(Clstsafeoutput, DestructionFlushesBufferedLines) {
    std::ostringstream out;
    {
        clsTSafeOutput sink(false, &out);
        sink.Write("last words", true);
    }
    EXPECT_EQ(out.str(), "last words\n");
}

TEST(Clstsafeoutput, WholeLinesFromManyThreads) {
    for (bool direct : {true, false}) {
        std::ostringstream out;
        {
            // The inner block ends the sink before the stream is read, otherwise the buffered run
            // would find no lines.
            clsTSafeOutput sink(direct, &out);
            constexpr int kThreads = 8, kLines = 200;
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t)
                threads.emplace_back([&sink, t] {
                    std::string line =
                        "thread " + std::to_string(t) + " " + std::string(40, 'a' + t);
                    for (int i = 0; i < kLines; ++i)
                        sink.Write(clsString(line.c_str()), true);
                });
            for (auto& t : threads)
                t.join();
        } // buffered: written by the destructor
        std::istringstream in(out.str());
        int count = 0;
        for (std::string line; std::getline(in, line); ++count) {
            // The length is 7 for "thread " plus one digit, one blank and 40 letters, so 49. Text
            // of two threads mixed in one line would change the length or the letters.
            ASSERT_EQ(line.size(), 49u) << line;
            // One character is enough for the thread number because kThreads stays below 10.
            int t = line[7] - '0';
            EXPECT_EQ(line, "thread " + std::to_string(t) + " " + std::string(40, 'a' + t));
        }
        EXPECT_EQ(count, 8 * 200) << direct;
    }
}

TEST(Clstsafeoutput, ProcessWideSinkIsDirectOnStandardOutput) {
    testing::internal::CaptureStdout();
    gTSafeOutput.Write("from the shared sink", true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "from the shared sink\n");
}
