/*
 * Edits and splits path texts, looks for readable files and makes up file names. PrependDir does
 * the joining for AppendPathPart and JoinPath, and the file search and ExtractFileName join
 * through JoinPath in turn. Most functions work on text alone; only FindFileInDirs asks whether a
 * file can be read.
 */
#include "QuilBase/Paths.h"

#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Clsfile.h"
#include "QuilBase/Clsrandom.h"
#include "win/Winpath.h"

namespace quilbase {

namespace {

bool EndsNameScan(char c) {
    return IsPathSeparator(c) || c == ':';
}

} // namespace

// Replaces from the last "." on: "a.tar.gz" with "zip" becomes "a.tar.zip". An empty ext just
// removes the extension, and ext may come with or without its dot.
clsString& clsString::SetExtension(const clsString& ext) {
    // Only a "." inside the file name counts: a folder such as "arch.old"
    // must keep its name when a file in it gets a new extension.
    for (int i = Length() - 1; i >= 0 && !EndsNameScan(buffer_[i]); --i) {
        if (buffer_[i] == '.') {
            Truncate(i);
            break;
        }
    }
    if (ext.IsEmpty()) return *this;
    if (ext.First() != '.') *this += '.';
    return *this += ext;
}

// One separator is dropped on each side of the joint, so "a/" and "/b" do not double it.
// Separators are unified only when dir is not empty, but one at the end is dropped in either case.
clsString& clsString::PrependDir(const clsString& dir) {
    if (!dir.IsEmpty()) {
        clsString joined = dir;
        if (IsPathSeparator(static_cast<char>(joined.Last()))) joined.DropRight(1);
        if (IsPathSeparator(First())) DropLeft(1);
        joined += kPathSeparator;
        joined += *this;
        for (int i = 0; i < joined.Length(); ++i)
            if (IsPathSeparator(joined[i])) joined[i] = kPathSeparator;
        *this = std::move(joined);
    }
    if (!IsEmpty() && IsPathSeparator(static_cast<char>(Last()))) DropRight(1);
    return *this;
}

clsString& clsString::AppendPathPart(const clsString& part) {
    // The copy must be taken first, since the next line overwrites this text.
    clsString dir = *this;
    *this = part;
    return PrependDir(dir);
}

clsString JoinPath(const clsString& dir, const clsString& name) {
    clsString path = name;
    return path.PrependDir(dir);
}

// The result uses the given separator throughout; a path without any separator gives an empty
// text.
clsString ExtractFileDir(const clsString& path, char separator) {
    char other = separator == '/' ? '\\' : '/';
    clsString dir = path.ReplaceChar(other, separator);
    int last = -1;
    for (int i = 0; i < dir.Length(); ++i)
        if (dir[i] == separator) last = i;
    return last < 0 ? clsString() : dir.Truncate(last);
}

clsString ExtractFileName(const clsString& path, bool keepExtension, bool withDir) {
    int length = path.Length();
    if (length == 0) return clsString();
    int start = 0;
    int end = length;
    for (int i = length - 1; i >= 0; --i) {
        char c = path[i];
        if (EndsNameScan(c)) {
            start = i + 1;
            break;
        }
        // The test on end lets only the last "." count, so "a.tar.gz" without its extension is
        // "a.tar".
        if (c == '.' && !keepExtension && end == length) end = i;
    }
    clsString name = SubString(path, start, end - start);
    return withDir ? JoinPath(ExtractFileDir(path), name) : name;
}

// The first readable match wins, so the order of dirs is the search order and the plain name comes
// last. A null list or entry is skipped, and an empty text means nothing was found.
clsString FindFileInDirs(const clsString& name, const clsPCollection<clsString>* dirs,
                         bool tryPlain) {
    if (dirs) {
        for (int i = 0; i < dirs->Count(); ++i) {
            const clsString* dir = dirs->Get(i);
            if (!dir) continue;
            clsString candidate = JoinPath(*dir, name);
            if (FileCanRead(candidate)) return candidate;
        }
    }
    if (tryPlain && FileCanRead(name)) return name;
    return clsString();
}

// Measures in the system's path form, whose length can differ from that of the text. The tail is
// only counted, not appended; if it is too long by itself, the result is empty.
clsString FitFileName(const clsString& stem, const clsString& tail) {
    std::string cut = stem.ToStd();
    const std::size_t tailBytes = OsPath(tail.View()).size();
    while (!cut.empty() && OsPath(cut).size() + tailBytes > kLongestFileName)
        cut.pop_back();
    return clsString(cut);
}

// Unlike SetExtension, this always adds the dot, so ext must come without one. The disk is not
// consulted: the name relies on the clock and the random part to differ.
clsString UniqueFileName(const clsString& ext) {
    clsDateTime now;
    clsString name = now.SetNow().CompactText();
    unsigned char bytes[16];
    GlobalRandom().FillBytes(bytes, 16, 1, 255);
    clsString random;
    random.SetBytes(bytes, 16);
    name += '_';
    name += Left(Md5Digest(random), 8);
    if (!ext.IsEmpty()) {
        name += '.';
        name += ext;
    }
    return name;
}

} // namespace quilbase
