#include "QuilBase/Clscstrings.h"

#include "QuilBase/Clsfile.h"
#include "QuilBase/Stringtokens.h"
#include "win/Winpath.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <utility>

namespace quilbase {

namespace {

// Cuts text at every separator and hands each piece, unquoted and trimmed as
// asked, to add; -1 as soon as add fails, else 0.
template <class Add>
int CutPieces(const clsString& text, char separator, bool trim, char quoteChar, Add add) {
    const char* s = text.c_str();
    const int n = text.Length();
    int start = 0;
    while (start < n) {
        int end = start;
        while (end < n && s[end] != separator)
            ++end;
        clsString piece(std::string_view(s + start, static_cast<std::size_t>(end - start)));
        if (quoteChar != 0) piece.Unquote(true, quoteChar);
        if (trim) piece.Trim(' ', true, false);
        if (!add(piece)) return -1;
        start = end + 1;
    }
    return 0;
}

// Appends text as a new item without a second copy; false when the list
// cannot grow.
bool AppendItem(clsCStrings& list, clsString&& text) {
    auto* item = new clsString(std::move(text));
    if (list.Add(item) >= 0) return true;
    delete item;
    return false;
}

// The loop bounds of a join over first..last: last beyond the list means its
// end; first below 0 starts at 0 (there is nothing before it). Answers false
// when the range is empty.
bool JoinRange(int count, int first, int& from, int& last) {
    if (last < 0 || last >= count) last = count - 1;
    from = first < 0 ? 0 : first;
    return from <= last;
}

} // namespace

// --- clsCStrings ---------------------------------------------------------

clsCStrings::clsCStrings(const clsString& text, char separator, bool trim, char unquoteChar,
                         bool respectQuotes) {
    int pos = 0;
    do {
        clsString piece = GetToken(text, separator, pos, respectQuotes, false, '\'');
        if (unquoteChar != 0) piece.Unquote(true, unquoteChar);
        if (trim) piece.Trim(' ', true, false);
        if (!AppendItem(*this, std::move(piece))) break;
    } while (pos >= 0);
}

clsCStrings::clsCStrings(const clsString& text) {
    int pos = 0;
    do {
        clsString line = GetToken(text, '\n', pos, false, false, '\'');
        line.TrimRight('\r');
        if (!AppendItem(*this, std::move(line))) break;
    } while (pos >= 0);
}

clsCStrings::~clsCStrings() = default;

int clsCStrings::SetText(const clsString& text, char separator, bool trim, char quoteChar) {
    // A text that is one of this list's own items is read from a copy, since
    // the items go first.
    if (IndexOf(&text) >= 0) return SetText(clsString(text), separator, trim, quoteChar);
    Clear({.deleteItems = true, .keepBuffer = true});
    int r = CutPieces(text, separator, trim, quoteChar,
                      [this](clsString& piece) { return AppendItem(*this, std::move(piece)); });
    return r < 0 ? -1 : Count();
}

clsString clsCStrings::GetText(const clsString& separator, char quoteChar, int first,
                               int last) const {
    clsString result;
    int from = 0;
    if (!JoinRange(Count(), first, from, last)) return result;
    const std::int64_t per = separator.Length() + (quoteChar != 0 ? 3 : 0);
    std::int64_t size = per * (std::int64_t(last) - from + 1) + 4;
    for (int i = from; i <= last; ++i)
        if (const clsString* item = Get(i)) size += item->Length();
    if (size < INT_MAX / 2) result.Reserve(static_cast<int>(size), {.exact = true});
    for (int i = from; i <= last; ++i) {
        const clsString* item = Get(i);
        if (!item) continue;
        if (i > first) result += separator;
        result += *item;
    }
    return result;
}

bool clsCStrings::LoadFromFile(const clsString& path) {
    Clear({.deleteItems = true, .keepBuffer = true});
    return ReadLines(path);
}

bool clsCStrings::ReadLines(const clsString& path) {
    std::unique_ptr<char[]> line(new (std::nothrow) char[kMaxLineBytes + 1]);
    std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[65536]);
    if (!line || !block) return false;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        std::fopen(OsPath(path.View()).c_str(), "rb"), &std::fclose);
    if (!file) return false;

    int used = 0;
    bool pendingCR = false; // a CR whose successor is not read yet
    auto emit = [&]() {
        bool ok = AppendItem(*this, clsString(std::string_view(line.get(), std::size_t(used))));
        used = 0;
        return ok;
    };
    auto put = [&](char c) {
        if (used == kMaxLineBytes && !emit()) return false;
        line[used++] = c;
        return true;
    };
    for (;;) {
        std::size_t got = std::fread(block.get(), 1, 65536, file.get());
        for (std::size_t k = 0; k < got; ++k) {
            const char c = static_cast<char>(block[k]);
            if (pendingCR) {
                pendingCR = false;
                // CR LF is one line end; any other CR stays in the line.
                if (c != '\n' && !put('\r')) return false;
            }
            if (c == '\r') {
                pendingCR = true;
            } else if (c == '\n') {
                if (!emit()) return false;
            } else if (!put(c)) {
                return false;
            }
        }
        if (got < 65536) break;
    }
    // A read error is a failed load, not the end of the file.
    if (std::ferror(file.get())) return false;
    if (pendingCR && !put('\r')) return false;
    if (used > 0 && !emit()) return false;
    return true;
}

bool clsCStrings::SaveToFile(const clsString& path, const clsString& lineEnd,
                             bool overwrite) const {
    clsFile file;
    if (!file.Open(path, overwrite ? "w+b" : "a+b")) return false;
    bool ok = true;
    for (int i = 0; ok && i < Count(); ++i) {
        const clsString* item = Get(i);
        if (item) ok = item->WriteTo(file, false) == item->Length();
        ok = ok && lineEnd.WriteTo(file, false) == lineEnd.Length();
    }
    // The bytes are only buffered until the close: a failed close is a failed save.
    ok = file.Flush() && ok;
    return file.Close() && ok;
}

void clsCStrings::RemoveBlank(char filler) {
    for (int i = Count() - 1; i >= 0; --i) {
        const clsString* item = Get(i);
        if (item && item->IsBlank(filler)) Delete(i, false);
    }
    Pack();
}

// --- clsCInts ------------------------------------------------------------

clsCInts::~clsCInts() = default;

int clsCInts::SetText(const clsString& text, char separator, bool trim, char quoteChar) {
    Clear({.deleteItems = true, .keepBuffer = true});
    int r = CutPieces(text, separator, trim, quoteChar,
                      [this](clsString& piece) { return AddValue(Atol32(piece.c_str()), 1) >= 0; });
    return r < 0 ? -1 : Count();
}

clsString clsCInts::GetText(const clsString& separator, char quoteChar, int first, int last) const {
    clsString result;
    int from = 0;
    if (!JoinRange(Count(), first, from, last)) return result;
    clsString number;
    for (int i = from; i <= last; ++i) {
        const int* item = Get(i);
        if (!item) continue;
        if (i > first) result += separator;
        number.SetInt(*item, 10);
        result += quoteChar != 0 ? Quote(number, quoteChar) : number;
    }
    return result;
}

// --- clsConfig -----------------------------------------------------------

clsConfig::~clsConfig() = default;

clsConfig* clsConfig::GetBlock(int start) const {
    auto* block = new clsConfig;
    const int end = BlockEnd(start, Count());
    for (int i = start; i < end; ++i)
        block->AddValue(*Get(i), 1);
    return block;
}

namespace {

// The innermost Index living on this thread (each links to the one outside it).
thread_local const clsConfig::Index* innermostIndex = nullptr;

} // namespace

int clsConfig::Step(const clsString& line) const {
    // Only a line of exactly the marker counts.
    if (line.Length() == BlockOpen.Length() && line.Compare(BlockOpen, false) == 0) return 1;
    if (line.Length() == BlockClose.Length() && line.Compare(BlockClose, false) == 0) return -1;
    return 0;
}

int clsConfig::BlockEnd(int start, int limit) const {
    if (start < 0) return start;
    if (limit > Count()) limit = Count();
    for (const Index* index = innermostIndex; index; index = index->outer_)
        if (&index->lines_ == this && index->made_) return index->End(start, limit);
    int depth = 0;
    for (int i = start; i < limit; ++i) {
        const clsString* line = Get(i);
        if (!line) return i;
        depth += Step(*line);
        if (depth == 0) return i + 1;
    }
    return limit > start ? limit : start;
}

// The walk from k ends at the first line j > k where the running count of
// open blocks (balance) is back at its value before k: past k's matching
// close for an opening line, at once for a content line, and for a closing
// line where the count climbs back. Going backwards, the last line seen
// with each balance is that first one after k.
clsConfig::Index::Index(const clsConfig& lines) : lines_(lines), outer_(innermostIndex) {
    for (const Index* index = outer_; index; index = index->outer_)
        if (&index->lines_ == &lines && index->made_) return;
    const int count = lines.Count();
    std::vector<int> balance(static_cast<size_t>(count) + 1, 0);
    gap_.assign(static_cast<size_t>(count) + 1, count);
    for (int k = 0; k < count; ++k) {
        const clsString* line = lines.Get(k);
        balance[k + 1] = balance[k] + (line ? lines.Step(*line) : 0);
    }
    // Balances lie in [-count, count]: slot balance + count.
    std::vector<int> lastSeen(2 * static_cast<size_t>(count) + 1, -1);
    back_.assign(static_cast<size_t>(count) + 1, -1);
    for (int k = count; k >= 0; --k) {
        const size_t slot = static_cast<size_t>(balance[k] + count);
        back_[k] = lastSeen[slot];
        lastSeen[slot] = k;
        if (k < count) gap_[k] = lines.Get(k) ? gap_[k + 1] : k;
    }
    made_ = true;
    innermostIndex = this;
}

clsConfig::Index::~Index() {
    if (made_) innermostIndex = outer_;
}

int clsConfig::Index::End(int start, int limit) const {
    if (start >= limit) return start;
    const int back = back_[start];
    const int gap = gap_[start];
    // A null slot stops the walk before the block can end.
    if (gap < limit && (back < 0 || gap < back)) return gap;
    if (back >= 0 && back <= limit) return back;
    return limit;
}

clsConfig& clsConfig::BeginBlock() {
    AddValue(BlockOpen, 1);
    return *this;
}

clsConfig& clsConfig::EndBlock() {
    AddValue(BlockClose, 1);
    return *this;
}

// --- The lexer into a list ----------------------------------------------

int Tokenize(const clsString& text, const char* delimiters, clsCStrings& list, bool keepQuoted,
             char quote1, char quote2, char escape, const char* commentOpen,
             const char* commentClose) {
    // A text that is itself an item of the list is read from a copy, since the
    // list is cleared first.
    if (list.IndexOf(&text) >= 0) {
        const clsString copy(text);
        return Tokenize(copy, delimiters, list, keepQuoted, quote1, quote2, escape, commentOpen,
                        commentClose);
    }
    list.Clear({.deleteItems = true, .keepBuffer = true});
    Tokenize(
        text, delimiters, [&list](std::string_view token) { AppendItem(list, clsString(token)); },
        keepQuoted, quote1, quote2, escape, commentOpen, commentClose);
    return list.Count();
}

} // namespace quilbase
