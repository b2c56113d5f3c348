// Processfigures: what the benchmarks' helper programs tell of their own
// process (its processor time, its resident size and high-water mark) and
// the reading of the whole numbers they are given.
#pragma once

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

namespace processfigures {

// text as a whole decimal number (leading blanks allowed, and trailing ones
// after it: a status line ends "  1234 kB"); false for anything else, an
// empty text, a number out of range or one followed by other characters.
inline bool WholeNumber(const char* text, long& value, const char* unit = "") {
    while (*text == ' ' || *text == '\t')
        ++text;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc() || stop == text) return false;
    const char* rest = stop;
    while (*rest == ' ' || *rest == '\t')
        ++rest;
    const std::size_t unitLength = std::strlen(unit);
    if (unitLength > 0 && std::strncmp(rest, unit, unitLength) == 0) rest += unitLength;
    return *rest == '\0' || *rest == '\n';
}

// Ends the program with a clear word on a number it could not read.
[[noreturn]] inline void BadNumber(const char* what, const char* text) {
    std::fprintf(stderr, "%s: %s is not a whole number: \"%s\"\n", program_invocation_short_name,
                 what, text);
    std::exit(2);
}

// A size line of the process's status ("VmHWM:", "VmRSS:") in kilobytes.
inline long StatusKilobytes(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    long kilobytes = -1;
    const std::size_t length = std::strlen(field);
    bool read = true;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, field, length) == 0)
            read = WholeNumber(line + length, kilobytes, "kB");
    std::fclose(status);
    if (!read) BadNumber(field, "(its status line)");
    return kilobytes;
}

// The processor seconds the process has taken so far, user and system.
inline double CpuSeconds() {
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}


} // namespace processfigures
