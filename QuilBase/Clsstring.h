// Clsstring: clsString, the text type of the whole system.
//
// A clsString owns an 8-bit buffer (Windows-1252 by convention) that may hold
// any byte, NUL included. Every subsystem passes names, values, statements,
// file contents and binary packets as clsString.
//
// Accessors (chosen once for the whole system):
//   Length()     bytes of text; 0 when there is no buffer.
//   c_str()      the buffer, or a shared "" when there is none; never null.
//   Buffer()     the buffer itself, null when there is none.
//   Capacity()   usable size of the buffer; 0 when there is none.
//   operator[]   byte access. Reading index Length() of a const string gives
//                the terminating NUL (also without a buffer). The mutable form
//                needs a buffer: writing below Capacity() changes that byte only
//                (the NUL after the last byte of text stays where it is).
//   View()       the text as a std::string_view over Length() bytes.
//
// Invariants:
//   1. A buffer always holds Capacity() + 3 bytes, so the text, its NUL and
//      one more NUL fit even when Length() == Capacity().
//   2. While a buffer exists the byte at Length() is NUL (FillRandom is the one
//      exception). Assign, Append and operator+=(char) also leave the byte at
//      Length() + 1 NUL.
//   3. Buffers are never shared; copying or assigning an empty value allocates
//      nothing, and copy-assigning an empty value never frees an existing
//      buffer (a move hands the buffer over, so the target's own goes).
//   4. Growth happens only in Reserve(): asking for size >= Capacity() grows to
//      size * 3 / 2 + 8 (or size + 2 when exact).
//   5. The flag byte is 0 in every new string, copied by copy construction and
//      never by assignment.
//   6. Storage: a buffer of up to kInlineBytes bytes (Capacity() + 3 <=
//      kInlineBytes) lies inside the string object itself; a larger one is a
//      heap block. Capacity() is the same either way (invariant 4), so the
//      place of the bytes shows only in Buffer()'s address: a heap buffer
//      keeps its address across moves (the block is handed over), an inner
//      one moves with the object, as every buffer does when Reserve grows it.
//      A heap block (from malloc) may be larger than Capacity() + 3 (a text
//      grown by appending takes a block with room for more), so that the next
//      growth of Capacity() by Reserve reuses the block instead of copying
//      the text; a growth past the block reallocates it, in place when the
//      heap allows.
//
// Positions are 0-based byte indexes; searches answer -1 when nothing is
// found; out-of-range positions are ignored, never raised. Case folding is
// ASCII a-z only: bytes 128..255 have no case.
//
// The member functions of this header that turn numbers, dates, money, tokens
// and encodings into text and back live with those units; each section below
// says where.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace quilbase {

class clsFile;
class clsCurrency;
class clsDateTime;
class clsStrings;

// Which matches a replacement takes (clsString::Replace): only the first,
// letter case counting or not (ASCII), only those that start a word (after
// a blank, a byte that is no letter or digit, or at the start).
struct ReplaceTextOptions {
    bool firstOnly = false;
    bool caseSensitive = true;
    bool wordStart = false;
};

class clsString {
public:
    // Assign() flag bits for statement text.
    enum AssignFlags : int {
        kAssignLineBreaks = 1, // CR/LF outside quotes become blanks
        kAssignTrim = 2,       // blanks trimmed at both ends
        kAssignBlanks = 4,     // blanks kept only between letters or digits
    };
    // Match() flag bits.
    enum MatchFlags : int {
        kMatchCompare = 0x1,
        kMatchEqual = 0x2,
        kMatchContains = 0x10,
        kMatchStarts = 0x20,
        kMatchEnds = 0x40,
        kMatchLike = 0x80,
        kMatchIgnoreTrailingBlanks = 0x100,
        kMatchExact = 0x200,
        kMatchWithin = 0x400,
    };

    // --- Construction -----------------------------------------------------
    clsString() noexcept {} // the inner buffer is written only when used
    clsString(const char* text);
    // A short text is copied into the inner buffer right here; the rest
    // takes the general path.
    clsString(const clsString& other) : flag_(other.flag_) {
        const int length = other.Length();
        if (length > 0 && length <= kInlineCopy) {
            ShortWords words;
            if (other.buffer_ == other.inline_)
                words.TakeInner(other.inline_, length);
            else
                words.Read(other.buffer_, length);
            TakeShort(words, length);
            return;
        }
        CopyGeneral(other);
    }
    clsString(clsString&& other) noexcept;
    clsString(std::string_view text) {
        const std::size_t length = text.size();
        if (length - 1 < std::size_t{kInlineCopy}) { // 1..kInlineCopy bytes
            ShortWords words;
            words.Read(text.data(), static_cast<int>(length));
            TakeShort(words, static_cast<int>(length));
            return;
        }
        CopyView(text);
    }

    // Virtual operations, in slot order.
    virtual clsString& Clear(bool freeBuffer = false, bool wipe = false);  // slot 0
    virtual ~clsString() {                                                 // slot 1
        if (OnHeap()) std::free(buffer_);
    }
    virtual int LoadFromFile(const clsString& path);                       // slot 2
    virtual bool SaveToFile(const clsString& path, bool overwrite = true); // slot 3

    // --- Accessors --------------------------------------------------------
    int Length() const { return buffer_ ? length_ : 0; }
    int Capacity() const { return capacity_; }
    const char* c_str() const { return buffer_ ? buffer_ : kEmptyText; }
    char* Buffer() { return buffer_; }
    const char* Buffer() const { return buffer_; }
    bool HasBuffer() const { return buffer_ != nullptr; }
    bool IsEmpty() const { return buffer_ == nullptr || length_ == 0; }
    std::string_view View() const { return {c_str(), static_cast<std::size_t>(Length())}; }
    std::string ToStd() const { return std::string(View()); }
    unsigned char Flag() const { return flag_; }
    void SetFlag(unsigned char flag) { flag_ = flag; }
    char operator[](int index) const { return c_str()[index]; }
    char& operator[](int index) { return buffer_[index]; }

    // --- Assignment (each returns *this) ----------------------------------
    // Plain bytes from elsewhere that fit the buffer are copied inline; the
    // rest takes the general path.
    clsString& Assign(const char* data, int length = -1, int flags = 0) {
        char* const at = buffer_;
        if (flags == 0 && data && length > 0 && at && length + 2 < capacity_ &&
            !(data >= at && data < at + capacity_ + 3)) {
            std::memcpy(at, data, static_cast<std::size_t>(length));
            at[length] = 0;
            at[length + 1] = 0;
            length_ = length;
            return *this;
        }
        return AssignGeneral(data, length, flags);
    }
    clsString& Assign(const clsString& other, int flags);
    clsString& operator=(const char* text);
    clsString& operator=(char c);
    clsString& operator=(const clsString& other);
    clsString& operator=(clsString&& other) noexcept;
    clsString& SetBytes(const void* data, int n);

    // --- Concatenation ----------------------------------------------------
    // Bytes that fit the buffer with a byte to spare after both NULs are
    // copied inline; the rest (growth, n < 1) takes the general path. One
    // test covers n > 0, the room and the missing buffer (capacity 0), and
    // the spare byte makes an empty string take the bytes as Assign would
    // without growing. The copy is a move, so a source inside the buffer
    // (which no growth frees here) needs no test of its own either.
    // (The members are read once into locals: a byte stored through the
    // buffer could alias them and force them to be read again.)
    clsString& Append(const char* data, int n = -1) {
        char* const at = buffer_;
        const int length = length_;
        if (data && std::int64_t{static_cast<std::uint32_t>(n - 1)} + 3 <
                        std::int64_t{capacity_} - length) {
            MoveBytes(at + length, data, n);
            const std::uint16_t nuls = 0;
            std::memcpy(at + length + n, &nuls, sizeof nuls);
            length_ = length + n;
            return *this;
        }
        return AppendGeneral(data, n);
    }
    clsString& operator+=(const clsString& other);
    clsString& operator+=(char c) {
        char* const at = buffer_;
        const int length = length_;
        if (at && length + 4 <= capacity_) {
            at[length] = c;
            at[length + 1] = 0;
            at[length + 2] = 0;
            length_ = length + 1;
            return *this;
        }
        return AppendCharGeneral(c);
    }
    clsString& AppendWithSeparator(const clsString& text, const char* separator,
                                   bool force = false);
    clsString& AppendWithSeparator(const clsString& text, const clsString& separator,
                                   bool force = false);

    // --- Editing in place -------------------------------------------------
    clsString& Insert(int pos, const clsString& other);
    clsString& Delete(int pos, int count);
    clsString& Truncate(int n);
    clsString& DropRight(int n);
    clsString& DropLeft(int n);
    clsString& InsertChar(int pos, char c);
    clsString& MoveChar(int from, int to);
    clsString& PutNul(int pos);
    bool WriteAt(int pos, int n, const void* data);
    char First() const;
    int Last() const;
    void CopyTo(char* target, int size, bool terminate) const;

    // --- Storage ----------------------------------------------------------
    // How Reserve grows the buffer: keep the text, zero the new bytes, take
    // exactly the size (else room to spare for the appends to come).
    struct ReserveOptions {
        bool keep = true;
        bool zeroFill = false;
        bool exact = false;
    };
    bool Reserve(int size, bool keep = true) { return Reserve(size, ReserveOptions{.keep = keep}); }
    bool Reserve(int size, ReserveOptions options);

    // --- Readers for binary decoders --------------------------------------
    std::int64_t ReadInt64At(int& pos) const;
    char ReadByte(int& pos) const;

    // --- Comparison -------------------------------------------------------
    int CompareAt(int pos, const char* text, bool caseSensitive = true) const;
    int Compare(const char* text, bool caseSensitive = true) const;
    int CompareAt(int pos, const clsString& other, bool caseSensitive = true) const;
    int Compare(const clsString& other, bool caseSensitive = true) const;
    bool IsBlank(char filler = ' ') const;
    int Match(const char* pattern, int flags, int patternLength = -1,
              bool caseSensitive = true) const;
    int Match(const clsString& pattern, int flags, bool caseSensitive = true) const;
    bool Contains(const clsString& pattern, bool caseSensitive = true) const;
    bool StartsWith(const clsString& pattern, bool caseSensitive = true) const;
    bool EndsWith(const clsString& pattern, bool caseSensitive = true) const;
    clsString& StripUtf8Bom();

    // --- Search -----------------------------------------------------------
    int Find(char c, int start = 0, bool caseSensitive = true) const;
    // How Find looks for a substring: text between quote1 (or quote2) pairs
    // is skipped (xmlMode: only inside tags), letter case counts or not.
    struct FindOptions {
        char quote1 = 0;
        char quote2 = 0;
        bool xmlMode = false;
        bool caseSensitive = true;
    };
    int Find(const clsString& sub, int start = 0) const;
    int Find(const clsString& sub, int start, FindOptions options) const;

    // --- Pieces kept in place ---------------------------------------------
    int KeepAfterLast(char c, bool emptyIfLast = false);
    int CutAtLast(char c, bool clearIfAbsent = false);

    // --- Trimming and padding ---------------------------------------------
    clsString& Trim(char c = ' ', bool both = true, bool rightOnly = false);
    clsString& TrimLeft(char c = ' ') { return Trim(c, false, false); }
    clsString& TrimRight(char c = ' ') { return Trim(c, false, true); }
    clsString& TrimBlanks(bool leftToo = true);
    clsString& PadRight(char c, int width);
    clsString& PadLeft(char c, int width);
    clsString& Pad(char c, int width);

    // --- Character filters and case ---------------------------------------
    clsString& RemoveChar(char c);
    clsString& KeepChars(const clsString& allowed, char replacement = 0);
    clsString& KeepAlnum(char replacement = 0, char extra = 0);
    // A copy with every `from` replaced by `to` (and its other ASCII case too
    // with bothCases); the string itself is unchanged.
    clsString ReplaceChar(char from, char to, bool bothCases = false) const;

    // --- Replacement ------------------------------------------------------
    clsString& Replace(const clsString& find, const clsString& with,
                       ReplaceTextOptions options = {});

    // Members of the units below are declared in their own section; each
    // unit adds its declarations right under its own marker line.

    // --- Number text (Stringnumbers.cpp) ---
    // Readers are lenient: they read as far as they can and never fail.
    double ToDouble(double defaultValue = 0, bool commaDecimal = false) const;
    std::uint64_t ToUInt64Or(std::uint64_t defaultValue) const;
    std::int64_t ToInt64Or(std::int64_t defaultValue) const;
    int ToInt(int base = 10, bool letters = false) const;
    std::int32_t ToLong(int base = 10, bool letters = false) const;
    std::int64_t ToInt64(int base = 10, bool letters = false) const;
    std::uint64_t ToUInt64(int base = 10, bool letters = false) const;
    bool ToBool(bool defaultValue = false) const;
    std::uint64_t HexToUInt64() const;
    // Reads "$AB$12"; answers the flags (2 = absolute column, 1 = absolute row).
    int ParseCellName(int& row, int& column) const;

    // The text parsers of the table engine's typed fields.
    void GetValue(clsString& target) const;
    void GetValue(short& target) const;
    void GetValue(int& target) const;
    void GetValue(char& target) const;
    void GetValue(bool& target) const;
    void GetValue(std::uint64_t& target) const;
    void GetValue(float& target) const;
    void GetValue(double& target) const;

    // Writers replace the text and return the string.
    clsString& operator=(int value);
    clsString& operator=(double value); // SetDouble(value)
    // precision -1: ten decimals, then trailing zeros dropped.
    clsString& SetDouble(double value, int precision = -1, bool commaDecimal = false,
                         bool thousands = false);
    // The digits a binary real holds of a decimal number: significant digits
    // (15 for a double, 6 for a float), at most ten decimals, trailing zeros
    // dropped; 123456789.99 gives "123456789.99", 0.1 + 0.2 gives "0.3".
    clsString& SetReal(double value, int significant = 15);
    clsString& SetHex(std::uint32_t value, bool trimZeros = false, int width = 8);
    clsString& SetInt(int value, int base = 10, int minDigits = 0, bool letters = false);
    clsString& SetInt64(std::int64_t value, int base = 10, int minDigits = 0, bool letters = false);
    // The double is truncated toward zero (a template, so that an int argument
    // still picks the integer form).
    template <typename F>
    requires std::is_floating_point_v<F> clsString&
    SetInt64(F value, int base = 10, int minDigits = 0, bool letters = false) {
        return SetInt64FromDouble(static_cast<double>(value), base, minDigits, letters);
    }
    clsString& SetUInt64(std::uint64_t value, bool negative = false, int base = 10,
                         int minDigits = 0, bool letters = false);
    clsString& SetInt64FromDouble(double value, int base, int minDigits, bool letters);

    // (end of number text)

    // --- Tokens and quotes (Stringtokens.cpp) ---
    // Undoubles quotes in place; quoteChar 0 means both ' and ".
    clsString& Unquote(bool stripOuter = true, char quoteChar = 0);
    // Runs of blanks, CR and LF outside quotes become one blank; trailing blanks go.
    clsString& Compact(bool dropAfterPunctuation = false);
    // mode 0: occurrences outside quotes; 1: run at the start; 2: run at the end.
    // quoteChar 0 means no quotes.
    int CountChar(char c, int mode = 0, char quoteChar = 0) const;
    std::uint32_t WordMask() const;

    // (end of tokens and quotes)

    // --- Encodings (Stringencodings.cpp) ---
    // Base64 of the string's bytes in place of them; with lineLength >= 4 and a
    // lineBreak, lineBreak follows every lineLength / 4 groups of four characters.
    clsString& Base64Encode(int lineLength = 0, const char* lineBreak = nullptr);
    // The bytes of the string's Base64 text; blanks, tabs, line ends and '='
    // are ignored, foreign characters read as 0, a trailing partial byte is dropped.
    clsString& Base64Decode();
    // Reverses the order of the string's size-byte groups ("AABBCC" -> "CCBBAA").
    clsString& ReverseGroups(int size);
    // UTF-8 text as Windows-1252 bytes; '?' for what Windows-1252 cannot hold
    // (the C1 controls of its five unassigned bytes included) and for
    // malformed sequences.
    static clsString Utf8ToAnsi(const clsString& text);
    // Code point of the UTF-8 character starting at pos; 0 outside the text or
    // at a continuation byte.
    std::int32_t Utf8CodePointAt(int pos) const;
    // The byte position n characters on (back for n < 0) from pos.
    int Utf8Advance(int pos, int n) const;
    // The code point at pos; pos moves to the next character.
    std::int32_t Utf8Next(int& pos) const;

    // (end of encodings)

    // --- Money and dates (Clscurrency.cpp, Clsdatetime.cpp) ---
    // The amount as the shortest decimal text with '.' ("12.5" for 12.50,
    // "3" for 3.00), written from the mantissa: every digit is exact.
    explicit clsString(const clsCurrency& value);
    // The text read as a number (either separator) made into 2-decimal money:
    // a plain decimal text exactly (StrToScaled), any other through ToDouble.
    clsCurrency ToCurrency() const;
    void GetValue(clsCurrency& target) const;
    // The date-time's Text(): the date, then a blank and the time unless it
    // is midnight; empty for the empty value (Clsdatetime.cpp).
    explicit clsString(const clsDateTime& value);
    // The text read by clsDateTime::Parse (Clsdatetime.cpp).
    clsDateTime ToDateTime() const;
    void GetValue(clsDateTime& target) const;

    // (end of money and dates)

    // --- Files, varints, paths and random bytes (Clsfile.cpp, Paths.cpp, Clsrandom.cpp) ---
    // Varints (Clsfile.cpp): 7-bit groups, low group first, high bit set when
    // another byte follows; writers emit the fewest bytes.
    // A value goes straight into a buffer with room for the longest form
    // (what Append would do with the same bytes); the rest takes the general
    // path.
    clsString& AppendVarUInt32(std::uint32_t value) { return AppendVarUInt64(value); }
    clsString& AppendVarUInt64(std::uint64_t value) {
        char* const at = buffer_;
        const int length = length_;
        if (at && length != 0 && capacity_ - length > kMaxVarBytes) {
            auto* p = reinterpret_cast<unsigned char*>(at + length);
            while (value >= 0x80) {
                *p++ = static_cast<unsigned char>(value | 0x80);
                value >>= 7;
            }
            *p++ = static_cast<unsigned char>(value);
            p[0] = 0;
            p[1] = 0;
            length_ = static_cast<int>(reinterpret_cast<char*>(p) - at);
            return *this;
        }
        return AppendVarGeneral(value);
    }
    // Reads the varint at pos and moves pos past it; 0 with pos unchanged when
    // pos lies outside the text; a varint cut off by the end gives the groups
    // read so far with pos at the end.
    std::uint64_t ReadVarUInt64(int& pos) const {
        // With room for the longest form there is no end to watch for; the
        // end of the text and groups past the tenth take the general path.
        const int p = pos;
        if (buffer_ && p >= 0 && length_ - p >= kMaxVarBytes) {
            const auto* at = reinterpret_cast<const unsigned char*>(buffer_) + p;
            std::uint64_t value = 0;
            for (int i = 0; i < kMaxVarBytes; ++i) {
                const unsigned char b = at[i];
                value |= std::uint64_t{b & 0x7Fu} << (7 * i);
                if (b < 0x80) {
                    pos = p + i + 1;
                    return value;
                }
            }
        }
        return ReadVarGeneral(pos);
    }
    // The same, checked: false (pos and value unchanged) when pos lies outside
    // the text or the end of the text cuts the varint off.
    bool ReadVarUInt64(int& pos, std::uint64_t& value) const;
    // Records of a clsFile (Clsfile.cpp). ReadFrom replaces the text with up
    // to n bytes of the file; ReadCounted reads a varint length, then the bytes;
    // both answer false when fewer bytes than asked for are there. WriteTo
    // writes the length as a varint (withLength) and the bytes, and answers the
    // number of bytes written.
    bool ReadFrom(clsFile& file, int n);
    bool ReadCounted(clsFile& file);
    int WriteTo(clsFile& file, bool withLength) const;
    // Paths (Paths.cpp).
    clsString& SetExtension(const clsString& ext);
    clsString& PrependDir(const clsString& dir);
    clsString& AppendPathPart(const clsString& part);
    // Random bytes from GlobalRandom() (Clsrandom.cpp). FillRandom sets every
    // capacity byte, so such a text is handled by its length only.
    clsString& FillRandom(int size, int min, int max, bool setLength);
    // Overwrites the buffer with random bytes, then frees it.
    clsString& Wipe();
    // Reversible byte transforms (Scrambler.cpp): obfuscation, not encryption.
    clsString& Scramble(std::uint64_t key);
    clsString& Unscramble(std::uint64_t key);
    // Two keyed passes under PasswordKey, then two upper-case hex digits per
    // byte; DecryptFromHex reverses it. An empty string stays empty.
    clsString& EncryptToHex(const clsString& password);
    clsString& DecryptFromHex(const clsString& password);
    // Eight random bytes in front, the built-in key, Base64 without line
    // breaks; Deobfuscate reverses it.
    clsString& Obfuscate();
    clsString& Deobfuscate();
    clsString& ScrambleWithState(std::uint32_t keyLow, std::uint32_t keyHigh, std::uint64_t& state);

    // (end of files, varints, paths and random bytes)

    // --- Words, syllables, compression (Hyphenation.cpp, Clscompresslz.cpp) ---
    // Fills out with the Italian syllable starts of the text, then its length
    // (nothing for a word of one syllable); answers the entry count. The
    // elaborated name declares the list class in this namespace.
    int Syllabify(class clsCInts& out) const;
    // Packs the bytes into a compression block (Clscompresslz.h); the text
    // becomes the block when packing succeeded and, with onlyIfSmaller, the
    // block is shorter. No buffer: unchanged.
    clsString& Compress(class clsCompress& packer, bool onlyIfSmaller);
    clsString& Compress(bool onlyIfSmaller, int level);
    // Unpacks a compression block in place; false (text unchanged) on failure.
    bool Decompress(clsCompress& unpacker);
    bool Decompress();
    // The text becomes the unpacked bytes of a block from elsewhere, written
    // straight into this buffer (no copy through the unpacker's); a stated
    // length above limit is refused. False, with the text empty, on failure.
    bool Decompress(class clsCompressLZ& unpacker, const void* block, int length,
                    std::uint32_t limit);

    // (end of words, syllables, compression)

    // memmove of n (1 or more) bytes. Up to 32 go as two loads that may
    // overlap, both made before either store, so the usual short block
    // needs no call. Every load lies within the n bytes; the empty asm hides
    // where from points, so that a compiler that sees a small array there
    // and cannot bound n does not warn of the wider loads of the branches
    // that array's n never takes.
    static void MoveBytes(char* to, const char* from, int n) {
        asm("" : "+r"(from));
        struct Sixteen {
            unsigned char bytes[16];
        };
        if (n > 32) {
            std::memmove(to, from, static_cast<std::size_t>(n));
        } else if (n >= 16) {
            MoveEnds<Sixteen>(to, from, n);
        } else if (n >= 8) {
            MoveEnds<std::uint64_t>(to, from, n);
        } else if (n >= 4) {
            MoveEnds<std::uint32_t>(to, from, n);
        } else {
            const char first = from[0], middle = from[n / 2], last = from[n - 1];
            to[0] = first;
            to[n / 2] = middle;
            to[n - 1] = last;
        }
    }
    // The first and the last sizeof(Word) of n bytes (sizeof(Word) to twice
    // that), both read before either is written.
    template <class Word> static void MoveEnds(char* to, const char* from, int n) {
        Word head, tail;
        std::memcpy(&head, from, sizeof head);
        std::memcpy(&tail, from + n - sizeof(Word), sizeof tail);
        std::memcpy(to, &head, sizeof head);
        std::memcpy(to + n - sizeof(Word), &tail, sizeof tail);
    }

    // Bytes of the buffer held inside the object (invariant 6): a copy of a
    // text of up to kInlineCopy bytes needs no heap block.
    static constexpr int kInlineBytes = 39;
    static constexpr int kInlineCopy = 17;
    static_assert((kInlineCopy + 2) * 3 / 2 + 8 + 3 <= kInlineBytes);

private:
    static const char kEmptyText[1];

    char* buffer_ = nullptr;
    std::int32_t length_ = 0;
    std::int32_t capacity_ = 0;
    // The inner buffer; while the buffer is a heap block its first four bytes
    // hold the capacity the block can hold instead. It starts on a word of
    // the object (after the table pointer, the buffer and the two counts),
    // so a short copy writes it in whole aligned words (ShortWords): a store
    // that straddles a page costs many times one within a word, and a
    // store at an odd offset straddles one wherever the string lands at the
    // wrong place of its page.
    char inline_[kInlineBytes];
    unsigned char flag_ = 0;

    // A short text (up to kInlineCopy bytes) as the three words the start of
    // the inner buffer takes: its bytes, then zeros for the two NULs and the
    // bytes after them.
    struct ShortWords {
        static constexpr int kCount = 3;
        std::uint64_t word[kCount] = {};

        // From another string's inner buffer, read whole, the bytes from
        // length on zeroed through a mask read from kKeep.
        void TakeInner(const char* inner, int length) {
            const unsigned char* keep = kKeep + 8 * kCount - length;
            for (int k = 0; k < kCount; ++k) {
                std::uint64_t mask;
                std::memcpy(&word[k], inner + 8 * k, sizeof word[k]);
                std::memcpy(&mask, keep + 8 * k, sizeof mask);
                word[k] &= mask;
            }
        }
        // From length (1..kInlineCopy) bytes anywhere, reading none past them.
        void Read(const char* text, int length) {
            const auto byte = [text](int i) {
                return std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * (i % 8));
            };
            if (length >= 8) {
                // The last length % 8 bytes from the word that ends with them.
                std::uint64_t tail = 0;
                if (const int rest = length % 8) {
                    std::memcpy(&tail, text + length - 8, sizeof tail);
                    tail >>= 8 * (8 - rest);
                }
                std::memcpy(&word[0], text, sizeof word[0]);
                if (length >= 16) {
                    std::memcpy(&word[1], text + 8, sizeof word[1]);
                    word[2] = tail;
                } else {
                    word[1] = tail;
                }
            } else if (length >= 4) {
                std::uint32_t head, tail;
                std::memcpy(&head, text, sizeof head);
                std::memcpy(&tail, text + length - 4, sizeof tail);
                word[0] = head | std::uint64_t{tail} << (8 * (length - 4));
            } else {
                word[0] = byte(0) | byte(length / 2) | byte(length - 1);
            }
        }
    };
    // 0xFF bytes then as many zeros: the mask of the first n of three words
    // starts n bytes before the zeros. One cache line holds it.
    alignas(64) static constexpr unsigned char kKeep[2 * 8 * ShortWords::kCount] = {
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    static_assert(std::endian::native == std::endian::little);
    static_assert(kInlineCopy + 2 <= 8 * ShortWords::kCount &&
                  8 * ShortWords::kCount <= kInlineBytes);
    // The short text of words into the inner buffer, one aligned word at a
    // time, as the buffer of a new string.
    void TakeShort(const ShortWords& words, int length) {
        for (int k = 0; k < ShortWords::kCount; ++k)
            std::memcpy(inline_ + 8 * k, &words.word[k], sizeof words.word[k]);
        buffer_ = inline_;
        length_ = length;
        capacity_ = (length + 2) * 3 / 2 + 8;
    }

    bool OnHeap() const { return buffer_ && buffer_ != inline_; }
    // The largest Capacity() the current buffer can hold: that of the inner
    // buffer, of the heap block, or 0 without a buffer.
    int BufferRoom() const;
    // A buffer for capacity that is not the current one: the inner buffer
    // when it fits and is free, else a heap block for max(capacity, room);
    // room then becomes the capacity the buffer can hold. Nothing is copied
    // or freed.
    char* NewBuffer(int capacity, int& room);
    // Makes block (from NewBuffer, with its room) the buffer, freeing the
    // old heap block.
    void Adopt(char* block, int capacity, int room);
    // The buffer a copy of length bytes starts with (that of Reserve(length +
    // 2)), holding them and two NULs; false, with nothing made, for no bytes
    // and for lengths whose grown capacity could pass 32 bits.
    bool CopyNew(const char* data, int length);
    void CopyGeneral(const clsString& other);
    void CopyView(std::string_view text);
    // The most bytes a varint takes.
    static constexpr int kMaxVarBytes = 10;
    clsString& AppendVarGeneral(std::uint64_t value);
    std::uint64_t ReadVarGeneral(int& pos) const;
    void FreeBuffer();
    clsString& AppendGeneral(const char* data, int n);
    clsString& AssignGeneral(const char* data, int length, int flags);
    clsString& AppendCharGeneral(char c);
};

// --- Free functions of the family (each returns a new string) -------------
const clsString& EmptyString();
clsString CopyOf(const clsString* source);

clsString operator+(const clsString& text, const char* suffix);
clsString operator+(const clsString& a, const clsString& b);
clsString operator+(const clsString& text, int number);
clsString operator+(const char* prefix, const clsString& text);
bool operator==(const clsString& a, const clsString& b); // exact bytes over the lengths
bool operator==(const clsString& a, const char* b);      // up to b's NUL, case-sensitive

clsString JoinIfNotEmpty(const clsString& text, const char* suffix);
clsString JoinIfNotEmpty(const char* prefix, const clsString& text);
clsString ReadBytes(const clsString& text, int& pos, int n);

int StrNLen(const char* text, int max);
clsString Left(const clsString& text, int n);
clsString Right(const clsString& text, int n);
clsString SubString(const clsString& text, int start, int count);
clsString SubString(const clsString& text, int start);
clsString Rest(const clsString& text, int pos);
clsString Replicate(char c, int n);
clsString AfterFirst(const clsString& text, char c, bool emptyIfAbsent = false);
clsString AfterLast(const clsString& text, char c, bool emptyIfLast = false);
clsString BeforeLast(const clsString& text, char c, bool clearIfAbsent = false);
clsString RemoveChar(const clsString& text, char c);
clsString UpperCase(const clsString& text);
clsString LowerCase(const clsString& text);
clsString Capitalize(const clsString& text);
clsString CapitalizeFirst(const clsString& text);
clsString Replace(const clsString& text, const clsString& find, const clsString& with,
                  ReplaceTextOptions options = {});

// Free functions of the units below, each under its own marker line.

// --- Number text (Stringnumbers.cpp) ---
// Callers that want no grouping character pass 255.
std::uint64_t ParseUInt64(const char* text, const char** end = nullptr,
                          char groupChar = static_cast<char>(255));
double StrToDouble(const char* text, bool commaDecimal);
// The separator guess of StrToDouble: which of '.' and ',' groups the digits
// of text (the other one is the decimal point).
unsigned char GuessGroup(const char* text, bool commaDecimal);
// A plain decimal text read exactly as value x 10^decimals (0..18), the digits
// past those rounded half away from zero. Plain: an optional '-', digits,
// with '.' and ',' meaning what StrToDouble's separator guess makes them, at
// least one digit, and nothing after the number but blanks. False (scaled
// untouched) for any other text, such as a base prefix or an exponent, and
// for a result beyond 64 signed bits.
bool StrToScaled(const char* text, bool commaDecimal, int decimals, std::int64_t& scaled);
// Each reads exactly `length` characters; '-' anywhere negates.
int ParseInt(const char* text, int length, int base = 10, bool letters = false);
std::int32_t ParseLong(const char* text, int length, int base = 10, bool letters = false);
std::int64_t ParseInt64(const char* text, int length, int base = 10, bool letters = false);
std::uint64_t ParseUInt64Text(const char* text, int length, int base = 10, bool letters = false);
// The C library's atol as Windows has it: a 32-bit long, wrapping on overflow.
std::int32_t Atol32(const char* text);
// A whole number in decimal, as SetInt writes it.
clsString Decimal(int value);
clsString ColumnName(int column); // 1 = "A", 27 = "AA"
clsString CellName(int row, int column, int flags = 0);
clsString ToHex(const clsString& data, const char* separator = "", bool lowerCase = false,
                bool quoted = false);

// (end of number text)

// --- Tokens and quotes (Stringtokens.cpp) ---
// pos: where the token starts; left after the separator that ended it, -1 at the end.
clsString GetToken(const clsString& text, char separator, int& pos, bool respectQuotes = false,
                   bool skipEmpty = false, char quoteChar = '\'');
clsString GetFirstToken(const clsString& text, char separator);
clsString GetTokenAt(const clsString& text, char separator, int& pos, int n);
clsString ExtractBetweenChars(const clsString& text, char open, char close, int& pos);
// quoteMode 0: no quotes; 1: skip quoted stretches; 2: quotes count only inside <tags>.
clsString ExtractBetween(const clsString& text, const clsString& startMarker,
                         const clsString& endMarker, int from = 0, int quoteMode = 0,
                         int* position = nullptr);
clsString Quote(const clsString& text, char quoteChar = '\'');
clsString Compact(const clsString& text, bool dropAfterPunctuation = false);
clsString EscapeSeparator(const clsString& text, char separator);

// (end of tokens and quotes)

// --- Encodings (Stringencodings.cpp) ---
// The seven XML entities in the order they are escaped: '&' first, so that the
// entities written later are not escaped again.
struct XmlEntity {
    char character;
    const char* entity;
    int length;
};
inline constexpr int kXmlEntityCount = 7;
extern const XmlEntity kXmlEntities[kXmlEntityCount];

// An absent text escapes to the empty string. minimal escapes only '&' and '<';
// highBytes writes bytes 128..255 as "&#n;" with n their Unicode code point;
// quote puts the result between double quotes.
clsString XmlEscape(const clsString* text, bool quote = false, bool highBytes = false,
                    bool minimal = false);
clsString XmlEscape(const clsString& text, bool quote = false, bool highBytes = false,
                    bool minimal = false);
// Entities and "&#n;" / "&#xh;" references back to bytes; between double
// quotes only when decodeInQuotes. A '&' that starts no entity is dropped. A
// reference to what Windows-1252 cannot hold (the C1 controls of its five
// unassigned bytes included) gives '?', so those five bytes written by
// XmlEscape with highBytes come back as '?'.
clsString XmlUnescape(const clsString& text, bool decodeInQuotes = false);
clsString JsonEscape(const clsString& text, bool quoted = false);
clsString JsonUnescape(const clsString& text, bool quoted = false);
clsString UrlEncode(const clsString& text);
clsString UrlDecode(const clsString& text);
// MD5 of the bytes as 32 hexadecimal digits, upper case unless lowerCase.
clsString Md5Digest(const clsString& text, bool lowerCase = false);
// SHA-256 of the bytes as 64 hexadecimal digits, upper case unless lowerCase.
clsString Sha256Digest(const clsString& text, bool lowerCase = false);

// (end of encodings)

// A string-comparison mode: clsString::MatchFlags bits, passed as one int
// where an interface carries it. A type of its own (not an alias of int), so
// that the remote archive tells it from an int argument by its type alone.
struct tagStringCompare {
    tagStringCompare(int bits = 0) : value(bits) {}
    operator int() const { return value; }
    int value;
};

} // namespace quilbase
