// Longtext: texts of a chosen length for the tests of what a print does with
// names, streets and towns longer than their room.
#pragma once

#include <cstddef>
#include <string>

namespace testsupport {

// n characters of the words, repeated, with no blank at the end.
inline std::string Words(const char* words, std::size_t n) {
    std::string text;
    while (text.size() < n)
        text += std::string(text.empty() ? "" : " ") + words;
    text.resize(n);
    if (text.back() == ' ') text.back() = '.';
    return text;
}

} // namespace testsupport
