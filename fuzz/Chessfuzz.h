// Chessfuzz: what the chess harnesses share: an engine output that swallows
// what the engine prints, and the smallest transposition table, so a run
// spends its time on the input rather than on clearing a large table.
#pragma once

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clstsafeoutput.h"

#include <ostream>
#include <streambuf>

namespace fuzzing {

class QuietChessOutput {
public:
    QuietChessOutput() = default;
    QuietChessOutput(const QuietChessOutput&) = delete;
    QuietChessOutput& operator=(const QuietChessOutput&) = delete;

    quilbase::clsTSafeOutput& Get() { return output_; }

private:
    struct NullBuffer : std::streambuf {
        int overflow(int c) override { return c; }
    };
    NullBuffer nothing_;
    std::ostream sink_{&nothing_};
    quilbase::clsTSafeOutput output_{true, &sink_};
};

// Sets the engine's transposition table to one entry, once per process.
inline void UseSmallChessTable() {
    static const bool done = [] {
        quilbase::ChessSettings settings = quilbase::GetChessSettings();
        settings.transpositionEntries = 1;
        quilbase::SetChessSettings(settings);
        return true;
    }();
    (void)done;
}

} // namespace fuzzing
