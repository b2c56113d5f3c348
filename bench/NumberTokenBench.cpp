// Number text and tokens against the standard library doing the same job.
//
// Each case times ours and the baseline in turn in every iteration
// (benchsupport::TimeSideBySide) and reports ours_ns, baseline_ns and their
// ratio (ours / baseline; below 1: faster), so the ratio holds in any order
// the cases run, interleaved or filtered. Each case first checks that ours
// gives what the baseline gives.
#include "QuilBase/Clsstring.h"
#include "QuilBase/Stringtokens.h"
#include "bench/Timing.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace quilbase;

namespace {

// Ours and the baseline, each once per iteration.
template <class Ours, class Baseline>
void Measure(benchmark::State& state, Ours&& ours, Baseline&& baseline) {
    benchsupport::TimeSideBySide(state, 1, "ours_ns", ours, "baseline_ns", baseline);
}

// Whether ours gives the baseline's result; the case stops when not.
bool Agrees(benchmark::State& state, bool same) {
    return benchsupport::Succeeded(state, same, "ours does not give the baseline's result");
}

// The blank is a delimiter too, so it comes out as a token of its own, and >= comes out as two
// tokens. Quotes are not listed because SplitSql handles them apart.
const char kSqlDelimiters[] = " =#%<>!/:;^{}|";

std::string SqlText() {
    std::string text;
    // The repeated clause holds the harder cases: a comma and a blank inside quotes, a doubled
    // quote, and delimiters side by side. It ends in a blank, so the whole text closes on a
    // delimiter.
    for (int i = 0; i < 20; ++i)
        text += "Nome = 'Rossi, Mario' and Importo >= 1234 or Codice = 'it''s' ; ";
    return text;
}

std::string CsvLine() {
    std::string line;
    for (int i = 0; i < 64; ++i)
        line += "field" + std::to_string(i) + ",";
    line += "last";
    return line;
}

// The same job as the lexer with SQL delimiters: delimiters are tokens, runs
// between them are trimmed tokens, quoted runs stay whole with their quotes.
void SplitSql(std::string_view text, std::vector<std::string>& out) {
    out.clear();
    std::string_view delimiters(kSqlDelimiters);
    std::size_t start = 0;
    char quote = 0;
    auto flush = [&](std::size_t from, std::size_t to) {
        while (from < to && text[from] == ' ')
            ++from;
        while (to > from && text[to - 1] == ' ')
            --to;
        out.emplace_back(text.substr(from, to - from));
    };
    // Runs one step past the end, where c is 0: that step flushes the last run and adds an empty
    // token as the end mark. Nome = 'x' gives Nome, blank, =, blank, 'x' and the empty token. The
    // text must close its quotes, since inside a quoted run this step adds nothing.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : 0;
        if (quote) {
            // A doubled quote stands for a quote inside the run, so both characters are skipped
            // and the run goes on: 'it''s' comes out as one token of seven characters. Only the
            // kind of quote that opened the run is compared, so the other kind is plain text here.
            if (c == quote && i + 1 < text.size() && text[i + 1] == quote)
                ++i;
            else if (c == quote) {
                // start is still at the opening quote, or at text directly before it, so the token
                // takes both quotes and that text: ab'c' stays one token.
                out.emplace_back(text.substr(start, i + 1 - start));
                start = i + 1;
                quote = 0;
            }
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            continue;
        }
        if (c == 0 || delimiters.find(c) != std::string_view::npos) {
            // Two delimiters in a row leave start equal to i, so no empty token comes between
            // them.
            if (start < i) flush(start, i);
            out.emplace_back(c == 0 ? std::string_view() : text.substr(i, 1));
            start = i + 1;
        }
    }
}

// -0.001 is the delicate value: to_chars with two decimals writes -0.00, sign kept, and ours must
// write the same to pass the check.
const double kValues[] = {0.0, 1.5, -1234.56, 3.14159265358979, 1e9 + 0.25, 42.0, -0.001, 99999.99};
const char* const kNumberTexts[] = {"0",  "1.5",    "-1234.56", "3.14159265", "1000000000.25",
                                    "42", "-0.001", "99999.99"};

// --- Tokenize --------------------------------------------------------------

void TokenizeSql(benchmark::State& state) {
    const std::string baselineText = SqlText();
    const clsString text(baselineText);
    std::vector<clsString> tokens;
    std::vector<std::string> expected;
    SplitSql(baselineText, expected);
    Tokenize(text, kSqlDelimiters, tokens);
    bool same = tokens.size() == expected.size();
    for (std::size_t i = 0; same && i < tokens.size(); ++i)
        same = tokens[i].ToStd() == expected[i];
    if (!Agrees(state, same)) return;
    Measure(
        state,
        [&] {
            Tokenize(text, kSqlDelimiters, tokens);
            benchmark::DoNotOptimize(tokens.data());
        },
        [&] {
            SplitSql(baselineText, expected);
            benchmark::DoNotOptimize(expected.data());
        });
}
BENCHMARK(TokenizeSql);

// --- GetToken over a separated line ----------------------------------------

// Each token of the line, cut at its commas, as GetToken gives it.
template <class Take> void OurTokens(const clsString& line, Take&& take) {
    // pos carries the place in the line from call to call, and a negative value from GetToken ends
    // the loop. The test comes after pos is set to 0, so even an empty line gives one token.
    int pos = 0;
    while (pos >= 0)
        take(GetToken(line, ',', pos));
}

// The same with the standard library: each piece between commas as a string.
template <class Take> void BaselineTokens(std::string_view rest, Take&& take) {
    while (true) {
        const std::size_t at = rest.find(',');
        take(std::string(rest.substr(0, at)));
        // Must come before remove_prefix: npos + 1 wraps to 0, so nothing would be removed and the
        // last piece would be given forever. That piece is already whole, as substr with npos
        // takes all the rest.
        if (at == std::string_view::npos) break;
        rest.remove_prefix(at + 1);
    }
}

void SplitCsv(benchmark::State& state) {
    const std::string baselineLine = CsvLine();
    const clsString line(baselineLine);
    // The tokens themselves, not only their lengths: a wrong text of the
    // right length would pass for the right one.
    std::vector<std::string> tokens;
    OurTokens(line, [&](const clsString& token) { tokens.push_back(token.ToStd()); });
    std::vector<std::string> expected;
    BaselineTokens(baselineLine, [&](std::string token) { expected.push_back(std::move(token)); });
    if (!Agrees(state, tokens == expected)) return;
    Measure(
        state,
        [&] {
            std::size_t total = 0;
            OurTokens(line, [&](const clsString& token) {
                total += static_cast<std::size_t>(token.Length());
            });
            benchmark::DoNotOptimize(total);
        },
        [&] {
            std::size_t total = 0;
            BaselineTokens(baselineLine, [&](const std::string& token) { total += token.size(); });
            benchmark::DoNotOptimize(total);
        });
}
BENCHMARK(SplitCsv);

// --- Doubles to text -------------------------------------------------------

void FixedText(double value, int decimals, std::string& text) {
    // Enough for the values here: the longest, 1000000000.2500000000, has 21 characters. Fixed
    // notation of a double near 1e308 takes over 300 digits, so much larger values would need a
    // larger buffer.
    char buffer[64];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals)
            .ptr;
    text.assign(buffer, end);
}

void FormatDouble(benchmark::State& state) {
    clsString text;
    std::string expected;
    for (double v : kValues) {
        FixedText(v, 2, expected);
        if (!Agrees(state, text.SetDouble(v, 2).ToStd() == expected)) return;
    }
    Measure(
        state,
        [&] {
            for (double v : kValues) {
                text.SetDouble(v, 2);
                benchmark::DoNotOptimize(text.Buffer());
            }
        },
        [&] {
            for (double v : kValues) {
                FixedText(v, 2, expected);
                benchmark::DoNotOptimize(expected.data());
            }
        });
}
BENCHMARK(FormatDouble);

// Precision -1: ten decimals, then trailing zeros trimmed.
void TrimmedText(double value, std::string& text) {
    FixedText(value, 10, text);
    // Needs no test for empty text: the ten decimals put a point before the zeros, and the loop
    // stops there at the latest. 42.0 goes from 42.0000000000 to "42." and then to 42; 0.0 ends as
    // 0.
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.') text.pop_back();
}

void FormatDoubleTrimmed(benchmark::State& state) {
    clsString text;
    std::string expected;
    for (double v : kValues) {
        TrimmedText(v, expected);
        // The assignment from a double is the path under test here, in place of SetDouble with a
        // given number of decimals.
        text = v;
        if (!Agrees(state, text.ToStd() == expected)) return;
    }
    Measure(
        state,
        [&] {
            for (double v : kValues) {
                text = v;
                benchmark::DoNotOptimize(text.Buffer());
            }
        },
        [&] {
            for (double v : kValues) {
                TrimmedText(v, expected);
                benchmark::DoNotOptimize(expected.data());
            }
        });
}
BENCHMARK(FormatDoubleTrimmed);

// --- Text to doubles -------------------------------------------------------

void ParseDouble(benchmark::State& state) {
    // The comparison is exact, with no tolerance: both sides must round the text to the very same
    // double.
    for (const char* text : kNumberTexts)
        if (!Agrees(state, StrToDouble(text, false) == std::strtod(text, nullptr))) return;
    Measure(
        state,
        [&] {
            double sum = 0;
            for (const char* text : kNumberTexts)
                sum += StrToDouble(text, false);
            benchmark::DoNotOptimize(sum);
        },
        [&] {
            double sum = 0;
            for (const char* text : kNumberTexts)
                sum += std::strtod(text, nullptr);
            benchmark::DoNotOptimize(sum);
        });
}
BENCHMARK(ParseDouble);

// --- Integers --------------------------------------------------------------

void FormatInt(benchmark::State& state) {
    clsString text;
    // 143 values from -500 to 494, none of them 0; times 1000003 they have seven to nine digits,
    // with both signs.
    for (std::int64_t v = -500; v < 500; v += 7)
        if (!Agrees(state, text.SetInt64(v * 1000003).ToStd() == std::to_string(v * 1000003)))
            return;
    std::string expected;
    Measure(
        state,
        [&] {
            for (std::int64_t v = -500; v < 500; v += 7) {
                text.SetInt64(v * 1000003);
                benchmark::DoNotOptimize(text.Buffer());
            }
        },
        [&] {
            for (std::int64_t v = -500; v < 500; v += 7) {
                // 24 characters hold any 64-bit integer: the longest, -9223372036854775808, has
                // 20.
                char buffer[24];
                expected.assign(buffer,
                                std::to_chars(buffer, buffer + sizeof buffer, v * 1000003).ptr);
                benchmark::DoNotOptimize(expected.data());
            }
        });
}
BENCHMARK(FormatInt);

void ParseInt(benchmark::State& state) {
    // 9876543210 is past the 32-bit range and the last text is 2^64 - 1, the largest value of the
    // type, so a parser that narrows or overflows fails the check.
    const char* const texts[] = {"0", "42", "123456", "9876543210", "18446744073709551615"};
    for (const char* text : texts)
        if (!Agrees(state, ParseUInt64(text) == std::stoull(text))) return;
    Measure(
        state,
        [&] {
            // The sum passes 2^64 and wraps, which is defined for unsigned types; it ends at
            // 9876666707.
            std::uint64_t sum = 0;
            for (const char* text : texts)
                sum += ParseUInt64(text);
            benchmark::DoNotOptimize(sum);
        },
        [&] {
            std::uint64_t sum = 0;
            for (const char* text : texts) {
                std::uint64_t v = 0;
                // from_chars needs the end of the text, so finding the length is part of the timed
                // baseline; ours too is given only the pointer.
                std::from_chars(text, text + std::char_traits<char>::length(text), v);
                sum += v;
            }
            benchmark::DoNotOptimize(sum);
        });
}
BENCHMARK(ParseInt);

} // namespace
