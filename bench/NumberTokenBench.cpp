// Number text and tokens against the standard library doing the same job.
//
// Each case is a pair, Case/baseline and Case/ours, run in that order. The
// baseline stores its time per iteration; ours reports "vs_baseline", its own
// time divided by the baseline's (below 1: faster). Run with a filter that
// keeps both halves of a pair, or the ratio is left out. Ours first checks
// that it gives what the baseline gives.
#include "QuilBase/Clsstring.h"
#include "QuilBase/Stringtokens.h"
#include "bench/Timing.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

using namespace quilbase;

namespace {

std::map<std::string, double>& BaselineTimes() {
    static std::map<std::string, double> times;
    return times;
}

// Runs the loop and keeps or compares its time per iteration.
template <typename Body>
void Measure(benchmark::State& state, const std::string& pair, bool baseline, Body&& body) {
    const double perIteration = benchsupport::NanosecondsPerIteration(state, body);
    if (baseline) {
        BaselineTimes()[pair] = perIteration;
    } else if (auto found = BaselineTimes().find(pair); found != BaselineTimes().end()) {
        state.counters["vs_baseline"] = perIteration / found->second;
    }
}

// Whether ours gives the baseline's result; the case stops when not.
bool Agrees(benchmark::State& state, bool same) {
    return benchsupport::Succeeded(state, same, "ours does not give the baseline's result");
}

const char kSqlDelimiters[] = " =#%<>!/:;^{}|";

std::string SqlText() {
    std::string text;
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
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : 0;
        if (quote) {
            if (c == quote && i + 1 < text.size() && text[i + 1] == quote)
                ++i;
            else if (c == quote) {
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
            if (start < i) flush(start, i);
            out.emplace_back(c == 0 ? std::string_view() : text.substr(i, 1));
            start = i + 1;
        }
    }
}

const double kValues[] = {0.0, 1.5, -1234.56, 3.14159265358979, 1e9 + 0.25, 42.0, -0.001, 99999.99};
const char* const kNumberTexts[] = {"0",  "1.5",    "-1234.56", "3.14159265", "1000000000.25",
                                    "42", "-0.001", "99999.99"};

// --- Tokenize --------------------------------------------------------------

void TokenizeSqlBaseline(benchmark::State& state) {
    const std::string text = SqlText();
    std::vector<std::string> tokens;
    Measure(state, "TokenizeSql", true, [&] {
        SplitSql(text, tokens);
        benchmark::DoNotOptimize(tokens.data());
    });
}
BENCHMARK(TokenizeSqlBaseline)->Name("TokenizeSql/baseline");

void TokenizeSqlOurs(benchmark::State& state) {
    const clsString text(SqlText());
    std::vector<clsString> tokens;
    std::vector<std::string> expected;
    SplitSql(SqlText(), expected);
    Tokenize(text, kSqlDelimiters, tokens);
    bool same = tokens.size() == expected.size();
    for (std::size_t i = 0; same && i < tokens.size(); ++i)
        same = tokens[i].ToStd() == expected[i];
    if (!Agrees(state, same)) return;
    Measure(state, "TokenizeSql", false, [&] {
        Tokenize(text, kSqlDelimiters, tokens);
        benchmark::DoNotOptimize(tokens.data());
    });
}
BENCHMARK(TokenizeSqlOurs)->Name("TokenizeSql/ours");

// --- GetToken over a separated line ----------------------------------------

void SplitCsvBaseline(benchmark::State& state) {
    const std::string line = CsvLine();
    Measure(state, "SplitCsv", true, [&] {
        std::string_view rest(line);
        std::size_t total = 0;
        while (true) {
            const std::size_t at = rest.find(',');
            std::string token(rest.substr(0, at));
            total += token.size();
            if (at == std::string_view::npos) break;
            rest.remove_prefix(at + 1);
        }
        benchmark::DoNotOptimize(total);
    });
}
BENCHMARK(SplitCsvBaseline)->Name("SplitCsv/baseline");

void SplitCsvOurs(benchmark::State& state) {
    const clsString line(CsvLine());
    std::size_t total = 0;
    Measure(state, "SplitCsv", false, [&] {
        int pos = 0;
        total = 0;
        while (pos >= 0)
            total += static_cast<std::size_t>(GetToken(line, ',', pos).Length());
        benchmark::DoNotOptimize(total);
    });
    const std::string text = CsvLine();
    Agrees(state, total == text.size() -
                               static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')));
}
BENCHMARK(SplitCsvOurs)->Name("SplitCsv/ours");

// --- Doubles to text -------------------------------------------------------

void FixedText(double value, int decimals, std::string& text) {
    char buffer[64];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals)
            .ptr;
    text.assign(buffer, end);
}

void FormatDoubleBaseline(benchmark::State& state) {
    std::string text;
    Measure(state, "FormatDouble", true, [&] {
        for (double v : kValues) {
            FixedText(v, 2, text);
            benchmark::DoNotOptimize(text.data());
        }
    });
}
BENCHMARK(FormatDoubleBaseline)->Name("FormatDouble/baseline");

void FormatDoubleOurs(benchmark::State& state) {
    clsString text;
    std::string expected;
    for (double v : kValues) {
        FixedText(v, 2, expected);
        if (!Agrees(state, text.SetDouble(v, 2).ToStd() == expected)) return;
    }
    Measure(state, "FormatDouble", false, [&] {
        for (double v : kValues) {
            text.SetDouble(v, 2);
            benchmark::DoNotOptimize(text.Buffer());
        }
    });
}
BENCHMARK(FormatDoubleOurs)->Name("FormatDouble/ours");

// Precision -1: ten decimals, then trailing zeros trimmed.
void FormatDoubleTrimmedBaseline(benchmark::State& state) {
    std::string text;
    Measure(state, "FormatDoubleTrimmed", true, [&] {
        for (double v : kValues) {
            FixedText(v, 10, text);
            while (text.back() == '0')
                text.pop_back();
            if (text.back() == '.') text.pop_back();
            benchmark::DoNotOptimize(text.data());
        }
    });
}
BENCHMARK(FormatDoubleTrimmedBaseline)->Name("FormatDoubleTrimmed/baseline");

void FormatDoubleTrimmedOurs(benchmark::State& state) {
    clsString text;
    std::string expected;
    for (double v : kValues) {
        FixedText(v, 10, expected);
        while (expected.back() == '0')
            expected.pop_back();
        if (expected.back() == '.') expected.pop_back();
        text = v;
        if (!Agrees(state, text.ToStd() == expected)) return;
    }
    Measure(state, "FormatDoubleTrimmed", false, [&] {
        for (double v : kValues) {
            text = v;
            benchmark::DoNotOptimize(text.Buffer());
        }
    });
}
BENCHMARK(FormatDoubleTrimmedOurs)->Name("FormatDoubleTrimmed/ours");

// --- Text to doubles -------------------------------------------------------

void ParseDoubleBaseline(benchmark::State& state) {
    Measure(state, "ParseDouble", true, [&] {
        double sum = 0;
        for (const char* text : kNumberTexts)
            sum += std::strtod(text, nullptr);
        benchmark::DoNotOptimize(sum);
    });
}
BENCHMARK(ParseDoubleBaseline)->Name("ParseDouble/baseline");

void ParseDoubleOurs(benchmark::State& state) {
    for (const char* text : kNumberTexts)
        if (!Agrees(state, StrToDouble(text, false) == std::strtod(text, nullptr))) return;
    Measure(state, "ParseDouble", false, [&] {
        double sum = 0;
        for (const char* text : kNumberTexts)
            sum += StrToDouble(text, false);
        benchmark::DoNotOptimize(sum);
    });
}
BENCHMARK(ParseDoubleOurs)->Name("ParseDouble/ours");

// --- Integers --------------------------------------------------------------

void FormatIntBaseline(benchmark::State& state) {
    std::string text;
    Measure(state, "FormatInt", true, [&] {
        for (std::int64_t v = -500; v < 500; v += 7) {
            char buffer[24];
            text.assign(buffer, std::to_chars(buffer, buffer + sizeof buffer, v * 1000003).ptr);
            benchmark::DoNotOptimize(text.data());
        }
    });
}
BENCHMARK(FormatIntBaseline)->Name("FormatInt/baseline");

void FormatIntOurs(benchmark::State& state) {
    clsString text;
    for (std::int64_t v = -500; v < 500; v += 7)
        if (!Agrees(state, text.SetInt64(v * 1000003).ToStd() == std::to_string(v * 1000003)))
            return;
    Measure(state, "FormatInt", false, [&] {
        for (std::int64_t v = -500; v < 500; v += 7) {
            text.SetInt64(v * 1000003);
            benchmark::DoNotOptimize(text.Buffer());
        }
    });
}
BENCHMARK(FormatIntOurs)->Name("FormatInt/ours");

void ParseIntBaseline(benchmark::State& state) {
    const char* const texts[] = {"0", "42", "123456", "9876543210", "18446744073709551615"};
    Measure(state, "ParseInt", true, [&] {
        std::uint64_t sum = 0;
        for (const char* text : texts) {
            std::uint64_t v = 0;
            std::from_chars(text, text + std::char_traits<char>::length(text), v);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    });
}
BENCHMARK(ParseIntBaseline)->Name("ParseInt/baseline");

void ParseIntOurs(benchmark::State& state) {
    const char* const texts[] = {"0", "42", "123456", "9876543210", "18446744073709551615"};
    for (const char* text : texts)
        if (!Agrees(state, ParseUInt64(text) == std::stoull(text))) return;
    Measure(state, "ParseInt", false, [&] {
        std::uint64_t sum = 0;
        for (const char* text : texts)
            sum += ParseUInt64(text);
        benchmark::DoNotOptimize(sum);
    });
}
BENCHMARK(ParseIntOurs)->Name("ParseInt/ours");

} // namespace
