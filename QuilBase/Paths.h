// Paths: path texts joined and taken apart, extensions replaced, files found
// among folders, unique names for temporary files.
//
// A path is clsString text. On input "\" and "/" both separate its parts, and
// ":" also ends the folder part when a file name is taken out. On output the
// separator is "/", the form the operating system takes here (a Windows build
// wrote "\"); OsPath() accepts either, so stored paths of both kinds work.
//
// Invariants:
//   1. Joining drops at most one separator on each side of the join, so a
//      folder ending in two separators keeps one of them.
//   2. The extension is the text after the last "." of the file name: a "."
//      inside a folder name never starts one.
//   3. Nothing throws and nothing reports an error: missing parts are empty.
#pragma once

#include "QuilBase/Clspcollection.h"
#include "QuilBase/Clsstring.h"

namespace quilbase {

// The separator the routines write.
constexpr char kPathSeparator = '/';

inline bool IsPathSeparator(char c) {
    return c == '/' || c == '\\';
}

// PrependDir of a copy of name.
clsString JoinPath(const clsString& dir, const clsString& name);
// The text before the last separator, written with `separator` ("/" or "\");
// empty when there is no separator.
clsString ExtractFileDir(const clsString& path, char separator = kPathSeparator);
// The file name after the last "/", "\" or ":"; without its extension unless
// keepExtension; with withDir, joined to its folder again.
clsString ExtractFileName(const clsString& path, bool keepExtension = true, bool withDir = false);
// The first readable candidate among dirs (in order), then the plain name
// when tryPlain; empty when none is readable.
clsString FindFileInDirs(const clsString& name, const clsPCollection<clsString>* dirs,
                         bool tryPlain);

// The longest name of a file the system takes, in the bytes it writes
// names with (UTF-8).
constexpr std::size_t kLongestFileName = 255;
// stem, cut at its end so that stem + tail is a file name the system takes
// (kLongestFileName); stem as it is when it fits.
clsString FitFileName(const clsString& stem, const clsString& tail);

// A new file name (no folder): yyyymmddhhmmss of the local time, "_", the
// first 8 upper-case hex digits of the MD5 of 16 random bytes (1..255) from
// GlobalRandom(), then "." and ext when ext is not empty (ext is used as it
// is). Two names made in the same second differ in their hex digits.
clsString UniqueFileName(const clsString& ext);

} // namespace quilbase
