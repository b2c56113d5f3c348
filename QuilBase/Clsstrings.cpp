/*
 * Turns one text into a list of owned texts and back, and keeps a second kind of list that holds
 * integers under text keys. Cutting meets in AddSplit: SetLines and ParseQuery prepare their text
 * first, Split empties the list first, and the pieces are then stored through Add or AddPair.
 * Stored values are fresh heap copies handed to the base collection. Join and SaveToFile go the
 * other way, walking the positions in order and passing over those that hold no value.
 */
#include "QuilBase/Clsstrings.h"

#include "QuilBase/Baseutils.h"
#include "QuilBase/Clscstrings.h"
#include "win/Winpath.h"

#include <cstdint>
#include <utility>
#include <cstdio>
#include <cstring>
#include <memory>

namespace quilbase {

namespace {

// The range is half open: from 2 to 5 takes bytes 2, 3 and 4, and equal ends give an empty text.
// to must not lie below from, since the cast would turn a negative length into a huge one.
clsString Piece(const char* s, int from, int to) {
    return clsString(std::string_view(s + from, static_cast<std::size_t>(to - from)));
}

// The text up to its first NUL byte, in the saved form when quote is set.
clsString SavedForm(const clsString& text, bool quote) {
    clsString plain = Left(text, -1);
    if (!quote) return plain;
    // Quoting comes before the backslash doubling, so a"b\c is saved as "a""b\\c".
    return Replace(Quote(plain, '"'), "\\", "\\\\");
}

bool WriteAll(std::FILE* f, const clsString& text) {
    const auto n = static_cast<std::size_t>(text.Length());
    return n == 0 || std::fwrite(text.c_str(), 1, n, f) == n;
}

} // namespace

// --- clsStrings ----------------------------------------------------------

clsStrings::clsStrings() : Base(true) {}

clsStrings::clsStrings(const clsString& text, char separator) : Base(true) {
    const char* s = text.c_str();
    // Bounds the scan by the first NUL byte as well as by the length; AddSplit uses the full
    // length instead.
    const int n = StrNLen(s, text.Length());
    int start = 0;
    for (int i = 0; i < n; ++i) {
        if (s[i] != separator) continue;
        Add(Piece(s, start, i));
        start = i + 1;
    }
    // Stores the tail after the last separator. With a comma, "a,,b," gives "a", "" and "b": the
    // last separator leaves start at 5, equal to n, so no empty piece follows.
    if (start < n) Add(Piece(s, start, n));
}

clsStrings::clsStrings(const char* const* texts, int count) : Base(true) {
    // A null array gives an empty list whatever count says.
    for (int i = 0; texts && i < count; ++i)
        Add(clsString(texts[i]));
}

clsStrings::clsStrings(const clsStrings& source) : Base(true) {
    Assign(source);
}

clsStrings& clsStrings::operator=(const clsStrings& source) {
    return Assign(source);
}

clsStrings::~clsStrings() {
    Clear(true);
}

clsStrings& clsStrings::Assign(const clsStrings& source) {
    // Without this test, Clear would empty the source before it is read.
    if (&source == this) return *this;
    Clear(true);
    for (int i = 0; i < source.Count(); ++i) {
        const clsString* key = source.GetKey(i);
        const clsString* value = source.Base::GetValue(i);
        // Adds a pair even for an empty slot, so the values keep the positions they had in the
        // source.
        AddPair(key ? *key : clsString(), value ? *value : clsString());
    }
    return *this;
}

clsStrings& clsStrings::Merge(const clsStrings& source, bool replace) {
    // Bounded by the count at the start, so merging a list into itself ends.
    const int n = source.Count();
    for (int i = 0; i < n; ++i) {
        const clsString* value = source.Base::GetValue(i);
        if (!value) continue;
        // The text is copied before anything is stored, because source may be this same list and
        // the steps below change it.
        const clsString text(*value);
        if (const clsString* key = source.GetKey(i)) {
            // The search also sees pairs appended earlier in this loop. If the source holds key a
            // with 1 and then 2 and the target has no a, the result is 1 without replace and 2
            // with it.
            const int at = Find(*key);
            if (at < 0)
                AddPair(clsString(*key), text);
            else if (replace)
                StoreText(NodeAt(at), text);
        } else if (replace) {
            Add(text);
        }
    }
    return *this;
}

int clsStrings::AddFrom(const clsStrings& source, bool skipExistingKeys, bool skipExistingValues,
                        bool replace) {
    const int n = source.Count();
    for (int i = 0; i < n; ++i) {
        const clsString* key = source.GetKey(i);
        const clsString* value = source.Base::GetValue(i);
        if (!key || !value) continue;
        // Both skip tests run against the list as it grows, so a repeated key or value within the
        // source is also skipped when its test is on.
        if (skipExistingKeys && Find(*key) >= 0) continue;
        if (skipExistingValues && IndexOfText(*value, clsString::kMatchEqual) >= 0) continue;
        Put(*key, *value, replace, false);
    }
    return Count();
}

bool clsStrings::LoadText(const clsString& path, int width) {
    Clear(true);
    clsString text;
    text.LoadFromFile(path);
    if (width < 1) {
        SetLines(text, kSplitValue, false);
        return true;
    }
    const char* s = text.c_str();
    const int n = text.Length();
    for (int start = 0; start < n; start += width)
        Add(Piece(s, start, n - start > width ? start + width : n));
    return true;
}

int clsStrings::SetLines(const clsString& text, int splitType, bool unquote) {
    if (text.IsEmpty()) {
        Clear(true);
        return 0;
    }
    // Replace builds a separate text, so clearing the list in Split cannot destroy what is being
    // cut. "a\r\nb\n" gives two lines, and a lone "\r\n" gives one empty line.
    return Split(Replace(text, "\r\n", "\n"), '\n', splitType, {.unquote = unquote});
}

int clsStrings::Split(const clsString& text, char separator, int splitType) {
    return Split(text, separator, splitType, SplitOptions{});
}

int clsStrings::Split(const clsString& text, char separator, int splitType, SplitOptions options) {
    // A text that is one of this list's own values is read from a copy.
    if (IndexOfValue(&text) >= 0) return Split(clsString(text), separator, splitType, options);
    Clear(true);
    return AddSplit(text, separator, splitType, options);
}

int clsStrings::AddSplit(const clsString& text, char separator, int splitType) {
    return AddSplit(text, separator, splitType, SplitOptions{});
}

int clsStrings::AddSplit(const clsString& text, char separator, int splitType,
                         SplitOptions options) {
    const bool trim = options.trim, protectQuoted = options.protectQuoted,
               unquote = options.unquote, prefixKeys = options.prefixKeys,
               urlDecode = options.urlDecode;
    const char quoteChar = options.quoteChar;
    const char* s = text.c_str();
    const int n = text.Length();
    // The default applies to the tracking of quotes in this scan; Unquote below receives quoteChar
    // as given, zero included.
    const char quote = quoteChar != 0 ? quoteChar : '\'';
    bool inQuote = false; // not reset between pieces
    bool started = false;
    // j is where the current piece starts and i the byte being looked at. The scan goes one step
    // past the text so that i == n closes the last piece, while j < n ends it early when a
    // separator was the last byte.
    for (int i = 0, j = 0; i <= n && j < n; ++i) {
        const char ch = i < n ? s[i] : 0;
        // Leading spaces move the start of the piece forward. A tail of nothing but spaces pushes
        // j to n, so "a, " cut at commas with trim gives just "a".
        if (trim && !started && ch == ' ') {
            j = i + 1;
            continue;
        }
        started = true;
        if (ch == quote) inQuote = !inQuote;
        // With protectQuoted, a,'b,c',d gives a, 'b,c' and d. A quote that is never closed makes
        // the rest of the text one piece, ended by i == n.
        const bool ends = (ch == separator && !(inQuote && protectQuoted)) || i == n;
        if (!ends) continue;

        clsString piece = Piece(s, j, i);
        // Unquoting comes first, so the trim works on the text that stood between the quotes.
        if (unquote) piece.Unquote(true, quoteChar);
        if (trim) piece.Trim(' ', true, false);
        switch (splitType) {
        case kSplitValue:
            Add(std::move(piece));
            break;
        case kSplitKeyValue:
            AddPair(piece, piece);
            break;
        case kSplitNameValue:
        case kSplitNameWhole: {
            // The cut is at the first equals sign: a=b=c gives key a, with value b=c for
            // kSplitNameValue and a=b=c for kSplitNameWhole.
            const int eq = piece.Find('=', 0, true);
            clsString key = eq < 0 ? piece : Left(piece, eq);
            clsString value = splitType == kSplitNameWhole ? piece
                              : eq < 0                     ? clsString()
                                                           : SubString(piece, eq + 1);
            // The piece as a whole was unquoted above; this handles quotes around the key or the
            // value alone.
            if (splitType == kSplitNameValue && unquote) {
                key.Unquote(true, 0);
                value.Unquote(true, 0);
            }
            // Decoding waits until the cuts are made, so encoded separators stay inside the value:
            // q=a%3Db%26c gives a=b&c under q.
            if (splitType == kSplitNameValue && urlDecode) value = UrlDecode(value);
            if (trim) {
                key.Trim(' ', true, false);
                if (splitType == kSplitNameValue) value.Trim(' ', true, false);
            }
            // The prefix goes on last, so unquoting and trimming see the bare key; id cut at &
            // becomes &id.
            if (prefixKeys) key.InsertChar(0, separator);
            AddPair(key, value);
            break;
        }
        default:
            // An unknown split type stores nothing, and the count stays as it was.
            break;
        }
        j = i + 1;
        started = false;
    }
    return Count();
}

// "/p?a=1&b=x%20y" returns "/p" and, with urlDecode, appends a with 1 and b with "x y". Earlier
// entries stay, and a url without a question mark adds nothing.
clsString clsStrings::ParseQuery(const clsString& url, bool urlDecode, bool prefixKeys) {
    const int mark = url.Find('?', 0, true);
    if (mark < 0) return url;
    AddSplit(SubString(url, mark + 1), '&', kSplitNameValue,
             {.prefixKeys = prefixKeys, .urlDecode = urlDecode});
    return Left(url, mark);
}

clsString clsStrings::Join(const clsString& separator, bool useSeparator, bool withKeys,
                           const clsString& keySeparator, int first, int last,
                           char quoteChar) const {
    clsString result;
    // On an empty list last becomes -1, which lies below from, so the result is empty.
    if (last < 0 || last >= Count()) last = Count() - 1;
    // Nothing lies before position 0; the separator rule still uses first.
    const int from = first < 0 ? 0 : first;
    if (from > last) return result;

    // A 64-bit estimate, so adding up many long texts cannot overflow an int. It need not be
    // exact: doubled quotes or a long key separator can exceed it.
    std::int64_t size = std::int64_t(separator.Length()) * (std::int64_t(last) - from + 1) + 4;
    for (int i = from; i <= last; ++i) {
        const Node* node = NodeAt(i);
        if (!node || !node->value) continue;
        size += node->value->Length();
        if (withKeys && node->key) size += node->key->Length() + 1;
        if (quoteChar != 0) size += 4;
    }
    // Reserving merely spares regrowth; a very large estimate is skipped and the text grows as it
    // is appended to.
    if (size < INT_MAX / 2) result.Reserve(static_cast<int>(size), {.exact = true});

    for (int i = from; i <= last; ++i) {
        const Node* node = NodeAt(i);
        if (!node || !node->value) continue;
        // The rule looks at the position, not at what has been written. With first -1, item 0 gets
        // a separator too, so a and b joined by a comma give ",a,b".
        if (i > first && useSeparator) result += separator;
        if (withKeys) {
            if (node->key) result += quoteChar != 0 ? Quote(*node->key, quoteChar) : *node->key;
            result += keySeparator;
        }
        result += quoteChar != 0 ? Quote(*node->value, quoteChar) : *node->value;
    }
    return result;
}

bool clsStrings::SaveToFile(const clsString& path, bool withKeys, bool quote, bool overwrite,
                            char keySeparator) const {
    // Binary mode keeps the CR LF written below from being translated on platforms that convert
    // line ends.
    std::FILE* f = std::fopen(OsPath(path.View()).c_str(), overwrite ? "w+b" : "a+b");
    if (!f) return false;
    bool ok = true;
    // The first failed write ends the loop; lines already written are not taken back.
    for (int i = 0; ok && i < Count(); ++i) {
        const Node* node = NodeAt(i);
        if (!node || !node->value) continue;
        if (withKeys) {
            ok = WriteAll(f, SavedForm(node->key ? *node->key : clsString(), quote));
            if (ok && keySeparator != 0) ok = std::fputc(keySeparator, f) != EOF;
        }
        ok = ok && WriteAll(f, SavedForm(*node->value, quote)) && std::fputs("\r\n", f) != EOF;
    }
    // The flush and the close stand on the left of &&, so they run even after a failed write, and
    // ok can go from true to false but not back.
    ok = std::fflush(f) == 0 && ok;
    // A failed close can lose buffered bytes: it is a failed save too.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

int clsStrings::IndexOfText(const clsString& text, int flags) const {
    for (int i = 0; i < Count(); ++i) {
        const clsString* value = Base::GetValue(i);
        if (value && value->Match(text, flags, false) != 0) return i;
    }
    return -1;
}

int clsStrings::RemoveText(const clsString& text, bool pack) {
    // The text may be one of the values about to go.
    const clsString find(text);
    int removed = 0;
    // The search starts again from the front after each deletion, as packing shifts the later
    // positions. Without packing the slot is left with no value, which IndexOfText passes over, so
    // the loop still ends.
    for (int at; (at = IndexOfText(find, clsString::kMatchEqual)) >= 0; ++removed)
        DeleteAt(at, {.pack = pack});
    return removed;
}

void clsStrings::RemoveEmpty(char filler) {
    // Runs backwards, so packing moves just the positions already checked and none is skipped.
    for (int i = Count() - 1; i >= 0; --i) {
        const Node* node = NodeAt(i);
        if (!node || !node->value || node->value->IsBlank(filler)) DeleteAt(i, {.pack = true});
    }
}

// Assigns into the existing value object, so the node keeps its key and pointers to that value
// stay valid.
bool clsStrings::SetValueAt(int index, const clsString& text) {
    clsString* value = Base::GetValue(index);
    if (!value) return false;
    *value = text;
    return true;
}

// The overwriting must come before Clear, after which the values can no longer be reached.
void clsStrings::Wipe() {
    for (int i = 0; i < Count(); ++i)
        if (clsString* value = Base::GetValue(i)) value->Wipe();
    Clear(true);
}

bool clsStrings::Set(const clsString& key, const clsString& value) {
    return Put(key, value, true, false) >= 0;
}

int clsStrings::Put(const clsString& key, const clsString& value, bool replace,
                    bool onlyIfMissing) {
    // onlyIfMissing wins over replace: an existing key answers its index and keeps its value.
    if (onlyIfMissing) {
        const int at = Find(key);
        if (at >= 0) return at;
        return AddPair(key, value);
    }
    if (!replace) return AddPair(key, value);
    auto copy = std::make_unique<clsString>(value);
    const int at = Base::Set(key, copy.get());
    if (at >= 0) copy.release();
    return at;
}

int clsStrings::Add(const clsString& value) {
    auto copy = std::make_unique<clsString>(value);
    // The collection takes over the pointer when it answers an index. The release then prevents a
    // double delete, and on a negative answer the unique_ptr frees the copy.
    const int at = Base::Add(copy.get());
    if (at >= 0) copy.release();
    return at;
}

// The caller's text is given up even when the append fails, since it is moved before the
// collection is asked.
int clsStrings::Add(clsString&& value) {
    auto moved = std::make_unique<clsString>(std::move(value));
    const int at = Base::Add(moved.get());
    if (at >= 0) moved.release();
    return at;
}

int clsStrings::Add(const char* chars, int length) {
    clsString text;
    // Null chars append an empty value, and length is then ignored.
    if (chars) text.Assign(chars, length);
    return Add(std::move(text));
}

// A missing value and a stored empty text look the same here; GetValue tells them apart by its
// null pointer. ValueOf does the same by key.
clsString clsStrings::ValueAt(int index) const {
    const clsString* value = Base::GetValue(index);
    return value ? *value : clsString();
}

clsString clsStrings::ValueOf(const clsString& key) const {
    const clsString* value = Get(key);
    return value ? *value : clsString();
}

clsString clsStrings::TakeValue(const clsString& key) {
    const int at = Find(key);
    if (at < 0) return clsString();
    // The text is copied out before the deletion destroys it. One node goes, so others under the
    // same key stay.
    clsString value = ValueAt(at);
    DeleteAt(at);
    return value;
}

void clsStrings::StoreText(Node* node, const clsString& text) {
    if (!node) return;
    if (node->value) {
        *node->value = text;
        return;
    }
    node->value = new clsString(text);
    // A value created here must be marked as owned by its node.
    node->owns = true;
}

int clsStrings::AddPair(const clsString& key, const clsString& value) {
    auto copy = std::make_unique<clsString>(value);
    const int at = Base::Add(key, copy.get());
    if (at >= 0) copy.release();
    return at;
}

// --- clsIntegers ---------------------------------------------------------

clsIntegers::clsIntegers() : Base(true) {}

clsIntegers::~clsIntegers() {
    Clear(true);
}

// The collection stores pointers, so the integer gets a heap cell of its own, handed over in the
// same way as the texts above.
int clsIntegers::Put(const clsString& key, int value) {
    auto cell = std::make_unique<int>(value);
    const int at = Add(key, cell.get());
    if (at >= 0) cell.release();
    return at;
}

// Answers 0 for a missing value, which cannot be told from a stored 0; ValueOf shares this rule.
int clsIntegers::ValueAt(int index) const {
    const int* value = GetValue(index);
    return value ? *value : 0;
}

int clsIntegers::ValueOf(const clsString& key) const {
    const int* value = Get(key);
    return value ? *value : 0;
}

// --- Free functions ------------------------------------------------------

clsString ReplaceFromCollection(const clsString& text, const clsStrings& pairs) {
    clsString result(text);
    for (int i = 0; i < pairs.Count(); ++i) {
        const clsNodo<clsString, clsString>* node = pairs.NodeAt(i);
        if (!node || !node->key) continue;
        // A key without a value has its occurrences removed. Because result feeds the next turn,
        // the pairs a to b and then b to c turn "a" into "c".
        result.Replace(*node->key, node->value ? *node->value : clsString(), {.caseSensitive = false});
    }
    return result;
}

namespace {

// Digits and the underscore count as part of a word, so "set" is not found inside "my_set".
bool IsWordChar(char c) {
    return IsAsciiAlnum(static_cast<unsigned char>(c)) || c == '_';
}

} // namespace

// A keyword's text can be stored only once its end is known, so pending remembers the keyword and
// start the place where its text begins. With "select " and "from ", the text "select a from b"
// sets start to 7, finds "from " at 9, stores "a " under "select ", moves start to 14 and stores
// "b" after the loop.
int SplitByKeywords(const clsString& text, const clsCStrings& keywords, clsStrings& result) {
    int start = 0;
    const clsString* pending = nullptr;
    for (int k = 0; k < keywords.Count(); ++k) {
        const clsString* keyword = keywords.Get(k);
        if (!keyword) continue;
        const clsString::FindOptions unquoted{
            .quote1 = '\'', .quote2 = '"', .caseSensitive = false};
        int at = text.Find(*keyword, start, unquoted);
        // A keyword that begins with a letter starts a word: "set " inside
        // "Asset set" or "from " inside "Datafrom from" is part of a name.
        while (at > 0 && IsWordChar((*keyword)[0]) && IsWordChar(text[at - 1]))
            at = text.Find(*keyword, at + 1, unquoted);
        // A keyword not found leaves start and pending alone, so its absence does not cut the
        // previous text. One that stands before start counts as absent, which is why the list must
        // follow the order of the text.
        if (at < 0) continue;
        if (pending) result.Put(*pending, SubString(text, start, at - start), false, false);
        pending = keyword;
        start = at + keyword->Length();
    }
    // Stores the text of the last keyword found, up to the end; with none found, result is left as
    // it came.
    if (pending) result.Put(*pending, SubString(text, start), false, false);
    return result.Count();
}

} // namespace quilbase
