/*
 * Implements the library's growable byte string: storage, editing, search, comparison, case,
 * padding and replacement. A text lives in a small buffer inside the object or in a heap block;
 * while it is on the heap, the first four bytes of inline_ hold the room of that block. Edits that
 * lengthen a text in place call Reserve first, then move bytes, set length_ and write the closing
 * NUL. Texts may contain NUL bytes: some operations go by length_ and others stop at the first
 * NUL, so the difference matters when one is swapped for another. A refused block throws
 * std::bad_alloc, while a size too large for Reserve makes it answer false and leaves the string
 * empty.
 */
#include "QuilBase/Clsstring.h"

#include "QuilBase/Baseutils.h"
#include "QuilBase/Slotarray.h"
#include "win/Winpath.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quilbase {

const char clsString::kEmptyText[1] = {0};

namespace {

// A block refused here, by the heap or for a length no text holds, is
// counted as every refusal is (Slotarray.h, invariant 5): a watch around the
// work meets it whoever catches what is raised.
[[noreturn]] void Refused() {
    CountRefusedAllocation();
    throw std::bad_alloc();
}

// Tabs do not count, so TrimBlanks leaves them in place.
bool IsBlankOrLineEnd(char c) {
    return c == ' ' || c == '\r' || c == '\n';
}

// True when [data, data + n) overlaps the allocation of a string's buffer, so
// that a write into that string could move or overwrite the source.
bool Aliases(const char* data, const char* buffer, int capacity) {
    // The 3 stands for the spare bytes a buffer has past its capacity. A null source or a string
    // without a buffer never aliases.
    return data && buffer && data >= buffer && data < buffer + capacity + 3;
}

// Cheap test before a full comparison; a NUL first byte always goes on to it.
bool SameFirstByte(char a, char b, bool caseSensitive) {
    if (b == 0) return true;
    if (caseSensitive) return a == b;
    return FoldUpper(static_cast<unsigned char>(a)) == FoldUpper(static_cast<unsigned char>(b));
}

// A heap block for a buffer of capacity bytes (capacity + 3 bytes), new or
// grown from block (its bytes kept, possibly moved); refusal throws, as new
// does, leaving block as it was.
char* HeapBlock(char* block, int capacity) {
    if (TextFailureDue()) throw std::bad_alloc();
    // realloc of a null block allocates a new one, so one function serves both uses. On failure it
    // leaves the old block valid, which lets callers keep their string unchanged. The three extra
    // bytes leave room for closing NULs past the capacity.
    void* p = std::realloc(block, static_cast<std::size_t>(capacity) + 3);
    if (!p) Refused();
    return static_cast<char*>(p);
}

// Lengths are ints here: a longer C text is cut to INT_MAX rather than wrapping to a negative
// length.
int ClampToInt(std::size_t n) {
    return n > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
}

} // namespace

// --- Construction -------------------------------------------------------

clsString::clsString(const char* text) {
    const int length = text ? ClampToInt(std::strlen(text)) : 0;
    // CopyNew takes the common case; Assign handles what it declines: a null or empty text, or one
    // longer than 1 << 28 bytes.
    if (!CopyNew(text, length)) Assign(text, length, 0);
}

void clsString::CopyGeneral(const clsString& other) {
    // Copied by length, so NUL bytes inside the text come along.
    const int length = other.Length();
    if (!CopyNew(other.buffer_, length)) Assign(other.buffer_, length, 0);
}

// The flag is copied, then the buffer taken over as a move assignment does.
clsString::clsString(clsString&& other) noexcept : flag_(other.flag_) {
    *this = std::move(other);
}

void clsString::CopyView(std::string_view text) {
    // A view too long for a string is refused with an exception, not cut as a C text is. The
    // margin of 16 leaves space for the closing bytes.
    if (text.size() > static_cast<std::size_t>(INT_MAX - 16)) Refused();
    const int length = static_cast<int>(text.size());
    if (!CopyNew(text.data(), length)) Assign(text.data(), length, 0);
}

// The room is how far capacity_ may grow without another block. For the inner buffer it is fixed;
// for a heap block it is read from the first bytes of inline_, which hold no text then. The memcpy
// avoids reading an int through a char array.
int clsString::BufferRoom() const {
    if (!buffer_) return 0;
    if (buffer_ == inline_) return kInlineBytes - 3;
    std::int32_t room;
    std::memcpy(&room, inline_, sizeof room);
    return room;
}

// Gives a buffer that is not yet attached to the string; Adopt attaches it. The inner buffer is
// chosen only when the text is not already in it, because the caller still has to copy from the
// old one. On entry room is the room wished for, on return the room obtained.
char* clsString::NewBuffer(int capacity, int& room) {
    if (capacity <= kInlineBytes - 3 && buffer_ != inline_) {
        room = kInlineBytes - 3;
        return inline_;
    }
    if (room < capacity) room = capacity;
    return HeapBlock(nullptr, room);
}

// Takes ownership of block and frees the old heap block, so the caller must have copied the text
// out before. The room is recorded only for a heap block: in the inner buffer those bytes are the
// text itself. length_ is left to the caller.
void clsString::Adopt(char* block, int capacity, int room) {
    if (OnHeap() && buffer_ != block) std::free(buffer_);
    buffer_ = block;
    capacity_ = capacity;
    if (block != inline_) std::memcpy(inline_, &room, sizeof(std::int32_t));
}

// Only for a string that has no buffer yet: buffer_ is overwritten without freeing anything. On
// false the string is untouched and the caller goes on to Assign.
bool clsString::CopyNew(const char* data, int length) {
    if (!data || length <= 0 || length > (1 << 28)) return false;
    // The same capacity that Reserve(length + 2) would choose: a text of 10 bytes gets 12 * 3 / 2
    // + 8 = 26. The limit of 1 << 28 above keeps this product within an int.
    const int grown = (length + 2) * 3 / 2 + 8;
    char* block;
    if (grown <= kInlineBytes - 3) {
        block = inline_;
    } else {
        block = HeapBlock(nullptr, grown);
        std::memcpy(inline_, &grown, sizeof(std::int32_t));
    }
    std::memcpy(block, data, static_cast<std::size_t>(length));
    block[length] = 0;
    block[length + 1] = 0;
    buffer_ = block;
    length_ = length;
    capacity_ = grown;
    return true;
}

// Leaves the string with no buffer at all, which HasBuffer and Match tell apart from an empty text
// in a buffer.
void clsString::FreeBuffer() {
    if (OnHeap()) std::free(buffer_);
    buffer_ = nullptr;
    length_ = 0;
    capacity_ = 0;
}

// Without freeBuffer the buffer and its capacity stay for reuse. wipe then also zeroes the bytes
// up to the capacity, where otherwise only the first byte is overwritten.
clsString& clsString::Clear(bool freeBuffer, bool wipe) {
    if (freeBuffer) {
        FreeBuffer();
    } else if (wipe && buffer_) {
        std::memset(buffer_, 0, static_cast<std::size_t>(capacity_));
    }
    length_ = 0;
    if (buffer_) buffer_[0] = 0;
    return *this;
}

// --- Storage ------------------------------------------------------------

bool clsString::Reserve(int size, ReserveOptions options) {
    // Makes the capacity larger than size in one of three ways: it grows within the room the
    // buffer has, enlarges the heap block, or moves to a new buffer. The text survives only with
    // keep; zeroFill clears the bytes between the old capacity and the new; exact asks for size +
    // 2 instead of growth by half.
    const bool keep = options.keep, zeroFill = options.zeroFill, exact = options.exact;
    // A size equal to the capacity grows too, so even Reserve(0) gives a fresh string a buffer, of
    // capacity 8.
    if (size >= capacity_) {
        // Computed wide: a size whose grown capacity does not fit 32 bits fails
        // and empties the string instead of wrapping to a short buffer.
        std::int64_t grown = exact ? std::int64_t{size} + 2 : std::int64_t{size} * 3 / 2 + 8;
        if (grown + 2 > INT_MAX) {
            FreeBuffer();
            return false;
        }
        const int newCapacity = static_cast<int>(grown);
        // With capacity and room both 158, a kept heap text asked for size 160 gets capacity 248
        // and a block with room 248 + 158 = 406. The next growth, at size 248, wants capacity 380
        // and fits in that room without touching the heap.
        const int room = BufferRoom();
        if (buffer_ && newCapacity <= room) {
            // The buffer has the room already: only the capacity grows.
            if (zeroFill)
                std::memset(buffer_ + capacity_, 0,
                            static_cast<std::size_t>(newCapacity - capacity_));
            capacity_ = newCapacity;
        } else {
            // A text that grows as it is appended to takes a block with the
            // room it had to spare besides the new capacity, so that about
            // half of its growths need no copy.
            int newRoom = keep && buffer_ && length_ != 0 && !exact &&
                                  room < INT_MAX / 2 - 8 && newCapacity < INT_MAX / 2 - 8
                              ? newCapacity + room
                              : 0;
            if (keep && length_ != 0 && OnHeap()) {
                // The text stays in its block, which grows in place when the
                // heap allows and is moved with its bytes otherwise.
                if (newRoom < newCapacity) newRoom = newCapacity;
                // HeapBlock throws before any member changes, so a refusal leaves the text, its
                // capacity and the recorded room as they were.
                buffer_ = HeapBlock(buffer_, newRoom);
                std::memcpy(inline_, &newRoom, sizeof newRoom);
                if (zeroFill)
                    std::memset(buffer_ + capacity_, 0,
                                static_cast<std::size_t>(newCapacity - capacity_));
                capacity_ = newCapacity;
                return true;
            }
            char* block = NewBuffer(newCapacity, newRoom);
            if (zeroFill)
                std::memset(block + capacity_, 0,
                            static_cast<std::size_t>(newCapacity - capacity_));
            // One byte more than the length is copied, to bring the closing NUL along.
            if (keep && buffer_) {
                if (length_ != 0)
                    std::memcpy(block, buffer_, static_cast<std::size_t>(length_) + 1);
                else
                    block[0] = 0;
            } else {
                block[0] = 0;
                // The old text is not carried over, so its length must not outlive it.
                if (!keep) length_ = 0;
            }
            // Last, because it frees the block the text was just copied from.
            Adopt(block, newCapacity, newRoom);
        }
    }
    // Without keep the text is emptied even when the buffer was already large enough, so the
    // result does not depend on the earlier capacity.
    if (!keep) {
        length_ = 0;
        if (buffer_) buffer_[0] = 0;
    }
    return buffer_ != nullptr;
}

// --- Assignment -----------------------------------------------------------

clsString& clsString::AssignGeneral(const char* data, int length, int flags) {
    // A negative length means that data ends with a NUL and is measured here.
    if (data && length < 0) length = ClampToInt(std::strlen(data));
    if (Aliases(data, buffer_, capacity_) && length > 0) {
        // The source lives in our own buffer, which the assignment may reuse or free.
        std::string copy(data, static_cast<std::size_t>(length));
        return AssignGeneral(copy.data(), length, flags);
    }
    // Comes before the null and empty tests: assigning nothing empties the text but keeps its
    // buffer for the next one.
    Clear(false, false);
    if (!data || length <= 0) return *this;
    // The two extra bytes cover the closing NULs. A length Reserve cannot serve leaves the string
    // empty.
    if (!Reserve(length + 2, true)) return *this;

    int out = 0;
    // With none of the three filter flags set, the bytes are copied as they are, NULs included.
    if ((flags & 7) == 0) {
        std::memcpy(buffer_, data, static_cast<std::size_t>(length));
        out = length;
    } else {
        const bool lineBreaks = flags & kAssignLineBreaks;
        const bool trim = flags & kAssignTrim;
        const bool blanks = flags & kAssignBlanks;
        // Between single quotes blanks and line breaks are copied untouched. The quote characters
        // are copied too, and a doubled quote flips the state twice, so a quoted text that
        // contains one stays quoted.
        bool inQuote = false;
        int i = 0;
        if (trim)
            while (i < length && data[i] == ' ')
                ++i;
        for (; i < length; ++i) {
            const char c = data[i];
            if (c == '\'') {
                inQuote = !inQuote;
            } else if (!inQuote) {
                // Each break character becomes one blank, so CR LF gives two. With the blanks flag
                // a break that follows a blank already written is dropped, and CR LF gives one.
                if ((c == '\r' || c == '\n') && lineBreaks) {
                    if (blanks && out > 0 && buffer_[out - 1] == ' ') continue;
                    buffer_[out++] = ' ';
                    continue;
                }
                // A blank stays only between two ASCII letters or digits, judged by the last byte
                // written and the next one read: "a  =  b" becomes "a=b", and "x  y" becomes "x y"
                // because the second blank passes the test. A blank at index 0 is not tested.
                if (c == ' ' && blanks && i != 0) {
                    bool between = out > 0 && IsAsciiAlnum(buffer_[out - 1]) && i + 1 < length &&
                                   IsAsciiAlnum(data[i + 1]);
                    if (!between) continue;
                }
            }
            buffer_[out++] = c;
        }
        // Works on the output, so it also removes trailing blanks that were line breaks in the
        // source.
        if (trim)
            while (out > 0 && buffer_[out - 1] == ' ')
                --out;
    }
    length_ = out;
    buffer_[out] = 0;
    buffer_[out + 1] = 0;
    return *this;
}

clsString& clsString::Assign(const clsString& other, int flags) {
    return Assign(other.buffer_, other.Length(), flags);
}

clsString& clsString::operator=(const char* text) {
    return Assign(text, -1, 0);
}

clsString& clsString::operator=(char c) {
    const char one[1] = {c};
    // A NUL character gives an empty text, not a text of one zero byte.
    return Assign(one, c ? 1 : 0, 0);
}

clsString& clsString::operator=(const clsString& other) {
    if (this == &other) return *this;
    return Assign(other.buffer_, other.Length(), 0);
}

// A heap block is handed over with its size; an inner buffer's bytes are
// copied into this string's own.
clsString& clsString::operator=(clsString&& other) noexcept {
    // Self-assignment must stop here: the next step would free the very block about to be taken.
    // flag_ is not moved; the move constructor copies it on its own.
    if (this == &other) return *this;
    if (OnHeap()) std::free(buffer_);
    length_ = other.length_;
    capacity_ = other.capacity_;
    if (other.OnHeap()) {
        buffer_ = other.buffer_;
        // The first four bytes are the recorded room of the block and must travel with it.
        std::memcpy(inline_, other.inline_, sizeof(std::int32_t));
    } else if (other.buffer_) {
        buffer_ = inline_;
        // The spare bytes past the capacity go along, so the closing NULs are copied as well.
        std::memcpy(inline_, other.inline_, static_cast<std::size_t>(capacity_) + 3);
    } else {
        buffer_ = nullptr;
    }
    // Ownership has passed: without this both strings would free the same block.
    other.buffer_ = nullptr;
    other.length_ = 0;
    other.capacity_ = 0;
    return *this;
}

clsString& clsString::SetBytes(const void* data, int n) {
    // Invalid arguments leave the text unchanged, where Assign would empty it. A count of 0 is
    // valid and gives an empty text that has a buffer.
    if (n < 0 || (!data && n > 0)) return *this;
    const char* bytes = static_cast<const char*>(data);
    // Reserve may move the buffer the bytes come from, so they are copied out first.
    if (Aliases(bytes, buffer_, capacity_)) {
        std::string copy(bytes, static_cast<std::size_t>(n));
        return SetBytes(copy.data(), n);
    }
    if (!Reserve(n, true)) return *this;
    if (n > 0) std::memcpy(buffer_, bytes, static_cast<std::size_t>(n));
    length_ = n;
    buffer_[n] = 0;
    return *this;
}

// --- Concatenation --------------------------------------------------------

clsString& clsString::AppendGeneral(const char* data, int n) {
    // On an empty text a negative n reaches Assign, which measures data up to its NUL; on any
    // other text a negative n appends nothing.
    if (IsEmpty()) return Assign(data, n, 0);
    if (n < 0 || !data || n == 0) return *this;
    // Appending a string to itself takes this path: growing could move the block and leave data
    // pointing at freed bytes.
    if (Aliases(data, buffer_, capacity_)) {
        std::string copy(data, static_cast<std::size_t>(n));
        return AppendGeneral(copy.data(), n);
    }
    // The sum is taken in 64 bits, since two valid lengths may together exceed an int. Too long a
    // result throws and leaves the text unchanged.
    if (static_cast<std::int64_t>(length_) + n > INT_MAX - 16) Refused();
    // Reserve leaves a capacity above the new length, so both closing NULs fall within the spare
    // bytes.
    if (!Reserve(length_ + n, true)) return *this;
    std::memcpy(buffer_ + length_, data, static_cast<std::size_t>(n));
    length_ += n;
    buffer_[length_] = 0;
    buffer_[length_ + 1] = 0;
    return *this;
}

clsString& clsString::operator+=(const clsString& other) {
    return Append(other.buffer_, other.Length());
}

clsString& clsString::AppendCharGeneral(char c) {
    // Asking for 16 bytes more than the length, on top of the growth by half, keeps a
    // character-by-character build from growing each time: at length 100 with a full buffer the
    // capacity becomes 116 * 3 / 2 + 8 = 182.
    if (!buffer_ || length_ + 4 > capacity_) {
        if (!Reserve(length_ + 16, true)) return *this;
    }
    buffer_[length_++] = c;
    buffer_[length_] = 0;
    buffer_[length_ + 1] = 0;
    return *this;
}

clsString& clsString::AppendWithSeparator(const clsString& text, const char* separator,
                                          bool force) {
    // Without force the separator goes only between two non-empty texts, so a list built by
    // repeated calls starts without one. With force it is added even beside an empty text; a null
    // separator is never added.
    bool separatorGiven = separator && *separator;
    if (separator && (force || (!IsEmpty() && separatorGiven && !text.IsEmpty())))
        Append(separator, ClampToInt(std::strlen(separator)));
    return *this += text;
}

clsString& clsString::AppendWithSeparator(const clsString& text, const clsString& separator,
                                          bool force) {
    if (force || (!IsEmpty() && !separator.IsEmpty() && !text.IsEmpty())) *this += separator;
    return *this += text;
}

// --- Editing in place -----------------------------------------------------

clsString& clsString::Insert(int pos, const clsString& other) {
    // A string cannot be inserted into itself: the call leaves it unchanged. A pos equal to the
    // length appends.
    if (&other == this || pos < 0 || pos > Length() || other.IsEmpty()) return *this;
    const int n = other.length_;
    if (!Reserve(length_ + n, true)) return *this;
    // The tail moves first, by memmove because source and target overlap; copying other before
    // that would overwrite bytes still needed.
    std::memmove(buffer_ + pos + n, buffer_ + pos, static_cast<std::size_t>(length_ - pos));
    std::memcpy(buffer_ + pos, other.buffer_, static_cast<std::size_t>(n));
    length_ += n;
    buffer_[length_] = 0;
    return *this;
}

clsString& clsString::Delete(int pos, int count) {
    if (count < 0 || pos < 0 || pos >= Length()) return *this;
    // The sum is taken in 64 bits, so a very large count simply cuts the text at pos.
    if (static_cast<std::int64_t>(pos) + count < length_) {
        std::memmove(buffer_ + pos, buffer_ + pos + count,
                     static_cast<std::size_t>(length_ - pos - count));
        length_ -= count;
    } else {
        length_ = pos;
    }
    buffer_[length_] = 0;
    return *this;
}

clsString& clsString::Truncate(int n) {
    // Never lengthens a text; a negative n empties it.
    if (n >= Length()) return *this;
    if (n < 0) n = 0;
    length_ = n;
    if (buffer_) buffer_[n] = 0;
    return *this;
}

clsString& clsString::DropRight(int n) {
    // A negative count would truncate beyond the length (nothing); INT_MIN must not overflow.
    if (n <= 0) return *this;
    return Truncate(Length() - n);
}

clsString& clsString::DropLeft(int n) {
    if (!buffer_ || length_ == 0 || n == 0) return *this;
    // A negative count drops the buffer itself, while a count at or past the length only empties
    // the text and keeps the buffer.
    if (n < 0) {
        FreeBuffer();
    } else if (n >= length_) {
        length_ = 0;
        buffer_[0] = 0;
    } else {
        // The extra byte brings the closing NUL along with the tail.
        std::memmove(buffer_, buffer_ + n, static_cast<std::size_t>(length_ - n) + 1);
        length_ -= n;
    }
    return *this;
}

clsString& clsString::InsertChar(int pos, char c) {
    if (pos < 0 || pos > Length()) return *this;
    if (capacity_ < length_ + 1 || !buffer_) {
        if (!Reserve(length_ + 8, true)) return *this;
    }
    std::memmove(buffer_ + pos + 1, buffer_ + pos, static_cast<std::size_t>(length_ - pos));
    buffer_[pos] = c;
    ++length_;
    buffer_[length_] = 0;
    return *this;
}

// to is the index the character has afterwards: in "abcd" a move from 0 to 2 shifts "bc" left and
// gives "bcad". The length and the other characters' order stay the same.
clsString& clsString::MoveChar(int from, int to) {
    const int n = Length();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return *this;
    const char c = buffer_[from];
    if (from < to)
        std::memmove(buffer_ + from, buffer_ + from + 1, static_cast<std::size_t>(to - from));
    else
        std::memmove(buffer_ + to + 1, buffer_ + to, static_cast<std::size_t>(from - to));
    buffer_[to] = c;
    return *this;
}

// length_ does not change: operations that stop at a NUL then see a shorter text, while those that
// go by length still see all of it. pos may lie past the text, up to the capacity.
clsString& clsString::PutNul(int pos) {
    if (buffer_ && pos >= 0 && pos < capacity_) buffer_[pos] = 0;
    return *this;
}

bool clsString::WriteAt(int pos, int n, const void* data) {
    // Overwrites only bytes the text already has, and writes nothing when the range does not fit
    // whole. The memmove allows data to point into this same text.
    if (pos < 0 || n < 0 || static_cast<std::int64_t>(pos) + n > Length()) return false;
    if (n > 0) std::memmove(buffer_ + pos, data, static_cast<std::size_t>(n));
    return true;
}

char clsString::First() const {
    return IsEmpty() ? 0 : buffer_[0];
}

int clsString::Last() const {
    // The byte is answered as 0 to 255, so one above 127 is not negative. 0 means an empty text or
    // a final NUL.
    return IsEmpty() ? 0 : static_cast<unsigned char>(buffer_[length_ - 1]);
}

// With terminate the target must have size + 1 bytes, because target[size] is written as well. A
// longer text is cut to size, and the bytes after a shorter one are zeroed. A string without a
// buffer writes only the first byte and the terminator.
void clsString::CopyTo(char* target, int size, bool terminate) const {
    if (!target || size < 0) return;
    if (size > 0) target[0] = 0;
    if (buffer_) {
        int n = length_ + (terminate ? 1 : 0);
        if (n > size) n = size;
        std::memcpy(target, buffer_, static_cast<std::size_t>(n));
        std::memset(target + n, 0, static_cast<std::size_t>(size - n));
    }
    if (terminate) target[size] = 0;
}

// --- Readers for binary decoders ----------------------------------------

std::int64_t clsString::ReadInt64At(int& pos) const {
    // With fewer than eight bytes left, pos goes to the end of the text and the answer is 0, so
    // later reads at that place fail too.
    if (pos < 0 || static_cast<std::int64_t>(pos) + 8 > Length()) {
        pos = Length();
        return 0;
    }
    std::int64_t value;
    std::memcpy(&value, buffer_ + pos, 8);
    // The stored value is little-endian whatever the machine; only a big-endian one has to reverse
    // it.
    if (!gIsLittleEndian) ReverseBytes(&value, 8);
    pos += 8;
    return value;
}

char clsString::ReadByte(int& pos) const {
    if (!buffer_ || pos < 0 || pos >= length_) {
        // A real zero byte also answers 0, so pos tells them apart. At -1 each further ReadByte
        // fails as well, and a decoder may check once after several reads.
        pos = -1;
        return 0;
    }
    return buffer_[pos++];
}

clsString ReadBytes(const clsString& text, int& pos, int n) {
    // This also keeps a count of -1 from SubString, which would take it as the whole rest. pos
    // does not move in this case.
    if (n < 0) return clsString();
    clsString bytes = SubString(text, pos, n);
    // pos and n may come from a damaged file: stay past the end, never wrap.
    pos = pos > INT_MAX - n ? INT_MAX : pos + n;
    return bytes;
}

// --- Files --------------------------------------------------------------

int clsString::LoadFromFile(const clsString& path) {
    // The old text goes first, so after a missing file, a failed read or an empty path the string
    // is empty and the answer is 0, the same as for an empty file.
    FreeBuffer();
    if (path.IsEmpty()) return 0;
    // The pointer closes the file on each way out, also when Reserve throws for lack of memory.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        std::fopen(OsPath(path.View()).c_str(), "rb"), &std::fclose);
    std::FILE* f = file.get();
    if (!f) return 0;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    // Half of INT_MAX as the limit leaves room for Reserve's growth by half, which would not fit
    // an int for the largest sizes.
    if (size > 0 && size <= INT_MAX / 2 && std::fseek(f, 0, SEEK_SET) == 0 &&
        Reserve(static_cast<int>(size), true)) {
        std::size_t got = std::fread(buffer_, 1, static_cast<std::size_t>(size), f);
        // A short read counts as a failure: a part of the file is never left as the text.
        if (got == static_cast<std::size_t>(size)) {
            length_ = static_cast<int>(size);
            buffer_[length_] = 0;
            buffer_[length_ + 1] = 0;
        } else {
            FreeBuffer();
        }
    }
    return Length();
}

bool clsString::SaveToFile(const clsString& path, bool overwrite) {
    std::FILE* f = std::fopen(OsPath(path.View()).c_str(), overwrite ? "wb" : "ab+");
    if (!f) return false;
    // Stays false for an empty text: the file is still opened, and emptied when overwrite is set,
    // but the answer is false.
    bool ok = false;
    if (!IsEmpty()) {
        ok = std::fwrite(buffer_, 1, static_cast<std::size_t>(length_), f) ==
             static_cast<std::size_t>(length_);
        // The call stands to the left of the && so that it runs even when the write has failed;
        // the close below is written in the same way.
        ok = (std::fflush(f) == 0) && ok;
    }
    // A failed close can lose buffered bytes: it is a failed save too.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

// --- Comparison ---------------------------------------------------------

int StrNLen(const char* text, int max) {
    if (!text) return 0;
    int n = 0;
    // Tests the count before the byte, so nothing at or past max is read and text needs no NUL
    // within max.
    while (n < max && text[n])
        ++n;
    return n;
}

int clsString::CompareAt(int pos, const char* text, bool caseSensitive) const {
    // A null text equals only an empty one. A negative pos answers 1 whatever the text.
    if ((!text && First() != 0) || pos < 0) return 1;
    if (pos < Length()) {
        if (!text || !*text) return 1;
        return CompareText(buffer_ + pos, text, -1, caseSensitive);
    }
    return (text && *text) ? -1 : 0;
}

int clsString::Compare(const char* text, bool caseSensitive) const {
    return CompareAt(0, text, caseSensitive);
}

int clsString::CompareAt(int pos, const clsString& other, bool caseSensitive) const {
    if (pos < 0) return 1;
    // A pos at or past the end compares as an empty text. Both sides go by length here, while the
    // overload above takes a C text that ends at its NUL.
    const std::string_view rest = buffer_ && pos < Length() ? View().substr(pos) : std::string_view();
    return CompareTextViews(rest, other.View(), caseSensitive);
}

int clsString::Compare(const clsString& other, bool caseSensitive) const {
    return CompareAt(0, other, caseSensitive);
}

bool clsString::IsBlank(char filler) const {
    if (IsEmpty()) return true;
    // Filler 0 accepts only an empty text. Otherwise the scan ends at the first NUL, and the bytes
    // after it do not count.
    if (filler == 0) return false;
    for (int i = 0; i < length_ && buffer_[i]; ++i)
        if (buffer_[i] != filler) return false;
    return true;
}

namespace {

// Like-pattern test: the text starts with the head, contains the middle and
// ends with the tail (empty parts are not tested); case is always ignored.
bool MatchLike(const char* text, int n, const char* pattern, int m) {
    const char* first =
        static_cast<const char*>(std::memchr(pattern, '%', static_cast<std::size_t>(m)));
    std::string_view pat(pattern, static_cast<std::size_t>(m));
    std::string_view head, middle, tail;
    if (!first) {
        head = tail = pat;
    } else {
        // "AB%CD%EF" gives head "AB", middle "CD" and tail "EF". With more than two marks only the
        // piece after the first one is searched for, and what lies between the second and the last
        // is not tested. The three parts are tested separately, so their places in the text may
        // overlap.
        std::size_t f = static_cast<std::size_t>(first - pattern);
        std::size_t last = pat.rfind('%');
        head = pat.substr(0, f);
        tail = pat.substr(last + 1);
        std::size_t second = pat.find('%', f + 1);
        middle = second == std::string_view::npos ? pat.substr(f + 1)
                                                  : pat.substr(f + 1, second - f - 1);
    }
    auto size = [](std::string_view s) { return static_cast<int>(s.size()); };
    if (!head.empty() &&
        (n < size(head) || CompareBytes(text, head.data(), size(head), false) != 0))
        return false;
    if (!tail.empty() && (n < size(tail) ||
                          CompareBytes(text + n - size(tail), tail.data(), size(tail), false) != 0))
        return false;
    if (!middle.empty()) {
        bool found = false;
        for (int i = 0; i + size(middle) <= n && !found; ++i)
            found = CompareBytes(text + i, middle.data(), size(middle), false) == 0;
        if (!found) return false;
    }
    return true;
}

bool ContainsAt(const char* hay, int n, const char* needle, int m, bool caseSensitive) {
    for (int i = 0; i + m <= n; ++i)
        if (CompareBytes(hay + i, needle, m, caseSensitive) == 0) return true;
    return false;
}

} // namespace

int clsString::Match(const char* pattern, int flags, int patternLength, bool caseSensitive) const {
    // kMatchCompare answers an order (negative, 0 or positive); the other kinds answer 1 or 0. If
    // several kinds are set, the order of the tests below decides which applies.
    if (pattern && patternLength < 0) patternLength = ClampToInt(std::strlen(pattern));
    if (!buffer_ || !pattern) {
        if (flags & kMatchCompare) return buffer_ ? 1 : (pattern ? -1 : 0);
        if (flags & (kMatchStarts | kMatchEnds | kMatchLike)) return (!buffer_ && !pattern) ? 1 : 0;
        return ((flags & kMatchContains) && !pattern) ? 1 : 0;
    }
    // The exact test goes by full length, NULs included; the kinds after it see both sides only up
    // to their first NUL.
    if (flags & kMatchExact) {
        return (length_ == patternLength &&
                (length_ == 0 || CompareBytes(buffer_, pattern, length_, caseSensitive) == 0))
                   ? 1
                   : 0;
    }
    int n = StrNLen(buffer_, length_);
    int m = StrNLen(pattern, patternLength);
    if (flags & kMatchIgnoreTrailingBlanks) {
        while (n > 0 && buffer_[n - 1] == ' ')
            --n;
        while (m > 0 && pattern[m - 1] == ' ')
            --m;
    }
    // An empty pattern is contained in any text, but no text starts or ends with it, so StartsWith
    // and EndsWith answer false for one. Past this point both sides have at least one byte.
    if (n == 0 || m == 0) {
        if (flags & kMatchCompare) return n > 0 ? 1 : (m > 0 ? -1 : 0);
        if (flags & kMatchLike) return (n == 0 && m == 0) ? 1 : 0;
        return ((flags & kMatchContains) && m == 0) ? 1 : 0;
    }
    if (flags & (kMatchCompare | kMatchEqual)) {
        // The common length is compared first and the lengths decide a tie: "abc" against "abcd"
        // gives -1.
        int r = CompareBytes(buffer_, pattern, n < m ? n : m, caseSensitive);
        if (r == 0) r = n - m;
        if (flags & kMatchEqual) return r == 0 ? 1 : 0;
        return r;
    }
    if (flags & kMatchStarts)
        return (n >= m && CompareBytes(buffer_, pattern, m, caseSensitive) == 0) ? 1 : 0;
    if (flags & kMatchEnds)
        return (n >= m && CompareBytes(buffer_ + n - m, pattern, m, caseSensitive) == 0) ? 1 : 0;
    if (flags & kMatchContains) return ContainsAt(buffer_, n, pattern, m, caseSensitive) ? 1 : 0;
    // The roles are reversed here: the string is looked for inside the pattern.
    if (flags & kMatchWithin) return ContainsAt(pattern, m, buffer_, n, caseSensitive) ? 1 : 0;
    if (flags & kMatchLike) return MatchLike(buffer_, n, pattern, m) ? 1 : 0;
    return 0;
}

int clsString::Match(const clsString& pattern, int flags, bool caseSensitive) const {
    return Match(pattern.buffer_, flags, pattern.Length(), caseSensitive);
}

bool clsString::Contains(const clsString& pattern, bool caseSensitive) const {
    return Match(pattern, kMatchContains, caseSensitive) != 0;
}

bool clsString::StartsWith(const clsString& pattern, bool caseSensitive) const {
    return Match(pattern, kMatchStarts, caseSensitive) != 0;
}

bool clsString::EndsWith(const clsString& pattern, bool caseSensitive) const {
    return Match(pattern, kMatchEnds, caseSensitive) != 0;
}

clsString& clsString::StripUtf8Bom() {
    if (Length() >= 3 && static_cast<unsigned char>(buffer_[0]) == 0xEF &&
        static_cast<unsigned char>(buffer_[1]) == 0xBB &&
        static_cast<unsigned char>(buffer_[2]) == 0xBF)
        Delete(0, 3);
    return *this;
}

// --- Search -------------------------------------------------------------

int clsString::Find(char c, int start, bool caseSensitive) const {
    if (!buffer_ || start < 0 || start >= length_) return -1;
    const unsigned char want = caseSensitive ? static_cast<unsigned char>(c) : FoldUpper(c);
    // Stops at the first NUL, so a character after one is not found and neither is the NUL itself.
    for (int i = start; i < length_ && buffer_[i]; ++i) {
        unsigned char b = static_cast<unsigned char>(buffer_[i]);
        if ((caseSensitive ? b : FoldUpper(b)) == want) return i;
    }
    return -1;
}

int clsString::Find(const clsString& sub, int start) const {
    return Find(sub, start, FindOptions{});
}

int clsString::Find(const clsString& sub, int start, FindOptions options) const {
    const char quote1 = options.quote1, quote2 = options.quote2;
    const bool xmlMode = options.xmlMode, caseSensitive = options.caseSensitive;
    const int m = sub.Length();
    if (start < 0 || !buffer_ || length_ - start < m) return -1;
    // Plain search (no quotes, no tags, exact case, no NUL in the substring):
    // the scan below then reduces to a byte-for-byte search.
    if (caseSensitive && !quote1 && !quote2 && !xmlMode && m > 0 &&
        !std::memchr(sub.buffer_, 0, static_cast<std::size_t>(m))) {
        // Unlike the scan below and the search for a single character, this finds a match after a
        // NUL in the text as well.
        const std::size_t at = View().find(sub.View(), static_cast<std::size_t>(start));
        return at == std::string_view::npos ? -1 : static_cast<int>(at);
    }
    const char first = sub.c_str()[0];
    char quote = 0;
    bool inTag = false;
    for (int i = start; i <= length_ - m; ++i) {
        const char c = buffer_[i];
        if (quote) {
            // Nothing inside quotes can match or change inTag: a '>' within a quoted attribute
            // does not end its tag. Only the quote character that opened the stretch closes it.
            if (c != quote) continue;
            quote = 0; // the closing quote is itself a candidate
        } else {
            // In XML mode quotes count only inside a tag, so an apostrophe in the text between
            // tags does not hide what follows it.
            if ((!xmlMode || inTag) && c != 0 && (c == quote1 || c == quote2)) {
                quote = c;
                continue;
            }
            if (xmlMode) {
                if (c == '<')
                    inTag = true;
                else if (c == '>')
                    inTag = false;
            }
        }
        if (c != 0 && SameFirstByte(c, first, caseSensitive) &&
            CompareText(buffer_ + i, sub.c_str(), m, caseSensitive) == 0)
            return i;
    }
    return -1;
}

// --- Pieces ---------------------------------------------------------------

namespace {

clsString FromBytes(const char* data, int n) {
    clsString s;
    // A count of 0 or less gives a string without a buffer.
    if (n > 0) s.Assign(data, n, 0);
    return s;
}

} // namespace

const clsString& EmptyString() {
    // Built on the first call and shared by all callers, so a reference to it stays valid where a
    // temporary would not.
    static const clsString empty;
    return empty;
}

clsString CopyOf(const clsString* source) {
    if (!source || !source->HasBuffer()) return clsString();
    return clsString(*source);
}

clsString Left(const clsString& text, int n) {
    const int length = text.Length();
    // A negative n takes the text up to its first NUL; any other n counts bytes, NULs included,
    // and is cut to the length.
    if (n < 0) return FromBytes(text.c_str(), StrNLen(text.c_str(), length));
    return FromBytes(text.c_str(), n < length ? n : length);
}

clsString Right(const clsString& text, int n) {
    const int length = text.Length();
    // Asking for more than the text has gives an empty string, not the whole text as Left does.
    // The piece also ends at its first NUL.
    if (n > length || n <= 0) return clsString();
    return FromBytes(text.c_str() + length - n, StrNLen(text.c_str() + length - n, n));
}

clsString SubString(const clsString& text, int start, int count) {
    const int length = text.Length();
    if (start < 0 || start >= length) return clsString();
    const char* from = text.c_str() + start;
    const int rest = length - start;
    // A count of -1 means all the rest, NULs included; any other negative count stops at the first
    // NUL. A count past the end is cut: from "IT60", start 2 and count 5 give "60".
    if (count == -1 || count > rest) return FromBytes(from, rest);
    if (count < 0) return FromBytes(from, StrNLen(from, rest));
    return FromBytes(from, count);
}

clsString SubString(const clsString& text, int start) {
    if (start < 0) return clsString();
    return SubString(text, start, -1);
}

clsString Rest(const clsString& text, int pos) {
    const int length = text.Length();
    if (pos < 0 || pos >= length) return clsString();
    // Ends at the first NUL, where SubString with the same start would go on to the end of the
    // text.
    return FromBytes(text.c_str() + pos, StrNLen(text.c_str() + pos, length - pos));
}

clsString Replicate(char c, int n) {
    clsString s;
    if (n > 0) s.PadRight(c, n);
    return s;
}

clsString AfterFirst(const clsString& text, char c, bool emptyIfAbsent) {
    // The search ignores case, so a letter given as c also splits at its other case.
    int at = text.Find(c, 0, false);
    if (at < 0) return emptyIfAbsent ? clsString() : text;
    return SubString(text, at + 1);
}

clsString AfterLast(const clsString& text, char c, bool emptyIfLast) {
    clsString copy(text);
    copy.KeepAfterLast(c, emptyIfLast);
    return copy;
}

clsString BeforeLast(const clsString& text, char c, bool clearIfAbsent) {
    clsString copy(text);
    copy.CutAtLast(c, clearIfAbsent);
    return copy;
}

namespace {

// Index of the last occurrence of c, the backward scan also stopping at a NUL.
int LastStop(const char* buffer, int length, char c) {
    for (int i = length - 1; i >= 0; --i)
        if (buffer[i] == c || buffer[i] == 0) return i;
    return -1;
}

} // namespace

int clsString::KeepAfterLast(char c, bool emptyIfLast) {
    const int at = LastStop(c_str(), Length(), c);
    if (at < 0) return Length();
    // Only a c in last place gets here: "a/b/" stays whole, or is emptied with emptyIfLast, while
    // "a/b/c" goes on to DropLeft(4) and becomes "c".
    if (at == length_ - 1) {
        if (emptyIfLast) FreeBuffer();
        return Length();
    }
    DropLeft(at + 1);
    return Length();
}

int clsString::CutAtLast(char c, bool clearIfAbsent) {
    const int at = LastStop(c_str(), Length(), c);
    // When c is absent the whole text stays unless clearIfAbsent is set. "a.b.c" cut at '.' leaves
    // "a.b".
    if (at < 0) {
        if (clearIfAbsent) FreeBuffer();
        return Length();
    }
    Truncate(at);
    return Length();
}

// --- Trimming and padding -------------------------------------------------

clsString& clsString::Trim(char c, bool both, bool rightOnly) {
    if (!buffer_ || length_ <= 0) {
        length_ = 0;
        return *this;
    }
    // With neither both nor rightOnly, only the left side is trimmed; rightOnly wins when both are
    // set.
    int left = 0;
    if (!rightOnly)
        while (left < length_ && buffer_[left] && buffer_[left] == c)
            ++left;
    int right = 0;
    // The bound leaves out what the left side has already taken, so a text made only of c is not
    // counted twice: three of them give left 3, right 0 and nothing remaining.
    if (both || rightOnly)
        while (right < length_ - left && buffer_[length_ - 1 - right] == c)
            ++right;
    if (left == 0 && right == 0) return *this;
    const int remaining = length_ - left - right;
    std::memmove(buffer_, buffer_ + left, static_cast<std::size_t>(remaining));
    length_ = remaining;
    buffer_[length_] = 0;
    return *this;
}

clsString& clsString::TrimBlanks(bool leftToo) {
    if (!buffer_) return *this;
    int start = 0;
    if (leftToo)
        while (start < length_ && buffer_[start] && IsBlankOrLineEnd(buffer_[start]))
            ++start;
    int end = length_;
    while (end - 1 > start && IsBlankOrLineEnd(buffer_[end - 1]))
        --end;
    if (end < start) end = start;
    std::memmove(buffer_, buffer_ + start, static_cast<std::size_t>(end - start));
    buffer_[end - start] = 0;
    // Measured again rather than set to end - start, so the text also ends at its first NUL.
    length_ = StrNLen(buffer_, end - start);
    return *this;
}

clsString& clsString::PadRight(char c, int width) {
    const int length = Length();
    if (length < width) {
        if (!Reserve(width, true)) return *this;
        std::memset(buffer_ + length, c, static_cast<std::size_t>(width - length));
        length_ = width;
        buffer_[length_] = 0;
    } else {
        // A longer text loses its end: the result has exactly width bytes, which the record fields
        // rely on.
        Truncate(width);
    }
    return *this;
}

clsString& clsString::PadLeft(char c, int width) {
    const int length = Length();
    if (length < width) {
        if (!Reserve(width, true)) return *this;
        const int fill = width - length;
        // The text must move right before the fill is written over its old place: "42" at width 5
        // with '0' becomes "00042".
        std::memmove(buffer_ + fill, buffer_, static_cast<std::size_t>(length));
        std::memset(buffer_, c, static_cast<std::size_t>(fill));
        length_ = width;
        buffer_[length_] = 0;
    } else if (width >= 0) {
        // A longer text loses its leading characters; a negative width changes nothing.
        DropLeft(length - width);
    }
    return *this;
}

clsString& clsString::Pad(char c, int width) {
    if (width == 0) return *this;
    // -INT_MIN does not fit an int; no such width can be reserved anyway.
    const int magnitude = width == INT_MIN ? INT_MAX : (width > 0 ? width : -width);
    if (width > 0)
        PadRight(c, magnitude);
    else
        PadLeft(c, magnitude);
    return Truncate(magnitude);
}

// --- Character filters and case -----------------------------------------

clsString& clsString::RemoveChar(char c) {
    if (!buffer_) return *this;
    // out never passes i, so bytes are read before they can be overwritten and no second buffer is
    // needed.
    int out = 0;
    for (int i = 0; i < length_; ++i)
        if (buffer_[i] != c) buffer_[out++] = buffer_[i];
    length_ = out;
    buffer_[out] = 0;
    return *this;
}

clsString RemoveChar(const clsString& text, char c) {
    clsString copy(text);
    copy.RemoveChar(c);
    return copy;
}

namespace {

// Keeps the bytes `keep` accepts; others become `replacement`, or go when it is 0.
template <typename Keep> int FilterBytes(char* buffer, int length, char replacement, Keep keep) {
    // The result is never longer than the input, so it is written over it. NUL bytes are judged
    // like any others, and the caller must store the answer as the new length.
    int out = 0;
    for (int i = 0; i < length; ++i) {
        if (keep(buffer[i]))
            buffer[out++] = buffer[i];
        else if (replacement)
            buffer[out++] = replacement;
    }
    buffer[out] = 0;
    return out;
}

} // namespace

clsString& clsString::KeepChars(const clsString& allowed, char replacement) {
    if (!buffer_) return *this;
    // The lookup ignores case, so one case of a letter in allowed keeps both. A NUL in the text is
    // never found there, so it is replaced or removed.
    length_ = FilterBytes(buffer_, length_, replacement,
                          [&](char b) { return allowed.Find(b, 0, false) >= 0; });
    return *this;
}

clsString& clsString::KeepAlnum(char replacement, char extra) {
    if (!buffer_) return *this;
    length_ = FilterBytes(buffer_, length_, replacement, [&](char b) {
        return IsAsciiAlnum(static_cast<unsigned char>(b)) || (extra && b == extra);
    });
    return *this;
}

clsString clsString::ReplaceChar(char from, char to, bool bothCases) const {
    clsString copy(*this);
    const unsigned char f = static_cast<unsigned char>(from);
    // Flipping 0x20 switches an ASCII letter between its two cases ('a' 0x61, 'A' 0x41). For any
    // other character other is the same as from, so bothCases adds nothing.
    const char other = IsAsciiLetter(f) ? static_cast<char>(f ^ 0x20) : from;
    for (int i = 0; i < copy.Length(); ++i)
        if (copy.buffer_[i] == from || (bothCases && copy.buffer_[i] == other))
            copy.buffer_[i] = to;
    return copy;
}

namespace {

template <typename Map> clsString MapToFirstNul(const clsString& text, Map map) {
    clsString copy(text);
    char* p = copy.Buffer();
    // Bytes after a NUL keep their case. The length is tested before p is read, as p may be null
    // for a text without a buffer.
    for (int i = 0; i < copy.Length() && p[i]; ++i)
        p[i] = static_cast<char>(map(static_cast<unsigned char>(p[i])));
    return copy;
}

} // namespace

clsString UpperCase(const clsString& text) {
    return MapToFirstNul(text, FoldUpper);
}

clsString LowerCase(const clsString& text) {
    return MapToFirstNul(text, FoldLower);
}

clsString Capitalize(const clsString& text) {
    // Letters inside words are lowered first, so "O'NEIL 3RD" gives "O'Neil 3rd": the apostrophe
    // starts a new word, while the digit counts as the start of its own.
    clsString copy = LowerCase(text);
    char* p = copy.Buffer();
    bool wordStart = true;
    for (int i = 0; i < copy.Length(); ++i) {
        unsigned char b = static_cast<unsigned char>(p[i]);
        if (IsAsciiAlnum(b)) {
            if (wordStart) p[i] = static_cast<char>(FoldUpper(b));
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    return copy;
}

clsString CapitalizeFirst(const clsString& text) {
    clsString copy(text);
    // Only the first byte changes, and the rest keeps its case, unlike in Capitalize. The test
    // guards the access to that byte in an empty text.
    if (!copy.IsEmpty())
        copy[0] = static_cast<char>(FoldUpper(static_cast<unsigned char>(copy[0])));
    return copy;
}

// --- Replacement --------------------------------------------------------

namespace {

// The first place in [from, end) where the m bytes of find (m >= 1) lie
// whole, compared byte for byte, or null. Where the processor has 16-byte
// vectors, sixteen places are tried at once on their first and their last
// byte, and the bytes between are compared only where both agree: a text
// full of copies of the first byte costs no call for each of them.
const char* FindBytes(const char* from, const char* end, const char* find, int m) {
    if (end - from < m) return nullptr;
    const char* const lastStart = end - m;
    // A single byte is handled apart: m - 2 below would wrap to a huge size.
    if (m == 1)
        return static_cast<const char*>(
            std::memchr(from, find[0], static_cast<std::size_t>(lastStart - from + 1)));
    const auto inner = static_cast<std::size_t>(m - 2);
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(find[0]);
    const __m128i last = _mm_set1_epi8(find[m - 1]);
    // Every load lies within [from, end): the sixteen places all start at or
    // before lastStart.
    for (; lastStart - from >= 15; from += 16) {
        const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        // Loaded m - 1 bytes further on, so place k of both vectors belongs to the same candidate
        // start, from + k.
        const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + m - 1));
        auto places = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, last))));
        // places & (places - 1) clears the lowest set bit, so candidates are tried from left to
        // right and the first match is the one answered.
        for (; places != 0; places &= places - 1) {
            const char* at = from + std::countr_zero(places);
            if (std::memcmp(at + 1, find + 1, inner) == 0) return at;
        }
    }
#endif
    // Handles the fewer than sixteen places left over, or the whole search where the vector code
    // is not compiled in.
    for (; from <= lastStart; ++from) {
        from = static_cast<const char*>(
            std::memchr(from, find[0], static_cast<std::size_t>(lastStart - from + 1)));
        if (!from) return nullptr;
        if (from[m - 1] == find[m - 1] && std::memcmp(from + 1, find + 1, inner) == 0) return from;
    }
    return nullptr;
}

// A text being built by appending, for a replacement that makes it longer:
// on the stack while it is short, then in a heap block (capacity + 3 bytes,
// as a string's) that grows by half. Refusal throws, as new does.
class GrowingText {
public:
    // expected: the length the text will likely reach.
    explicit GrowingText(std::int64_t expected) {
        // A text expected to outgrow the stack buffer starts on the heap, which saves copying it
        // over later.
        if (expected + 2 > kLocal) Grow(expected);
    }
    GrowingText(const GrowingText&) = delete;
    GrowingText& operator=(const GrowingText&) = delete;
    ~GrowingText() {
        // Frees the block only if Release has not given it away.
        if (data_ != local_) std::free(data_);
    }
    void Append(const char* bytes, int n) {
        if (n <= 0) return;
        // Two bytes of room_ are kept back for the NULs that Ended writes. Growing to at least one
        // and a half times the room keeps many small appends from reallocating each time.
        if (n > room_ - 2 - used_) Grow(std::max<std::int64_t>(std::int64_t{used_} + n,
                                                                std::int64_t{room_} * 3 / 2));
        std::memcpy(data_ + used_, bytes, static_cast<std::size_t>(n));
        used_ += n;
    }
    int Length() const { return used_; }
    // The bytes, with two NULs after them.
    char* Ended() {
        data_[used_] = 0;
        data_[used_ + 1] = 0;
        return data_;
    }
    bool OnHeap() const { return data_ != local_; }
    int Room() const { return room_; }
    // The heap block, the caller's from now on.
    char* Release() {
        char* block = data_;
        // Pointing back at local_ keeps the destructor from freeing the caller's block. Callers
        // must check OnHeap first, since the stack buffer cannot be handed over.
        data_ = local_;
        return block;
    }

private:
    static constexpr int kLocal = 256;

    void Grow(std::int64_t length) {
        if (length > INT_MAX - 16) Refused();
        const int room = static_cast<int>(length) + 2;
        char* block = HeapBlock(data_ == local_ ? nullptr : data_, room);
        // Only the move off the stack needs a copy; a block that grows brings its bytes along.
        if (data_ == local_) std::memcpy(block, local_, static_cast<std::size_t>(used_));
        data_ = block;
        room_ = room;
    }

    char local_[kLocal + 3];
    char* data_ = local_;
    int room_ = kLocal;
    int used_ = 0;
};

} // namespace

clsString& clsString::Replace(const clsString& find, const clsString& with,
                              ReplaceTextOptions options) {
    if (IsEmpty() || find.IsEmpty()) return *this;
    if (&find == this || &with == this) {
        // The edit below would change find or with while they are still being read, so both are
        // copied first.
        const clsString findCopy(find), withCopy(with);
        return Replace(findCopy, withCopy, options);
    }
    const bool firstOnly = options.firstOnly;
    const bool caseSensitive = options.caseSensitive;
    const bool wordStart = options.wordStart;
    const int m = find.length_;
    const int w = with.Length();
    // Exact case, no word rule and no NUL in find: a match is its bytes
    // (a NUL ends the comparison on both sides, so find's NUL would match
    // whatever follows a NUL of the text).
    const bool plain = caseSensitive && !wordStart &&
                       !std::memchr(find.buffer_, 0, static_cast<std::size_t>(m));
    // The first match at or after from, or -1. The text's bytes from `from`
    // on are as they were; the byte before from is `before` (the one the
    // text had there, as the replacement in place may have written over it).
    const auto next = [&](int from, char before) {
        if (plain) {
            const char* at = FindBytes(buffer_ + from, buffer_ + length_, find.buffer_, m);
            return at ? static_cast<int>(at - buffer_) : -1;
        }
        for (int i = from; i <= length_ - m;) {
            if (caseSensitive && !wordStart) {
                // A match can only start at a copy of the first byte of find.
                const void* copy = std::memchr(buffer_ + i, find.buffer_[0],
                                               static_cast<std::size_t>(length_ - m - i + 1));
                if (!copy) return -1;
                i = static_cast<int>(static_cast<const char*>(copy) - buffer_);
            }
            const char previous = i == from ? before : buffer_[i - 1];
            // With wordStart a match counts only at the start of the text or after a byte that is
            // no ASCII letter or digit: in "concat cat", "cat" matches only the second word.
            const bool startsWord = !wordStart || i == 0 || previous == ' ' ||
                                    !IsAsciiAlnum(static_cast<unsigned char>(previous));
            if (startsWord && SameFirstByte(buffer_[i], find.buffer_[0], caseSensitive) &&
                CompareText(buffer_ + i, find.buffer_, m, caseSensitive) == 0)
                return i;
            ++i;
        }
        return -1;
    };

    int at = next(0, 0);
    // Without a match nothing has been written or allocated.
    if (at < 0) return *this;
    if (w <= m) {
        // In place, in one pass: the kept bytes and the replacements move
        // toward the start, never past the next byte to read.
        int dst = 0, src = 0;
        do {
            // Saved before the bytes are written: a replacement as long as the match may overwrite
            // this byte, and next needs the original one for the word rule.
            const char before = buffer_[at + m - 1];
            if (dst != src)
                std::memmove(buffer_ + dst, buffer_ + src, static_cast<std::size_t>(at - src));
            dst += at - src;
            if (w > 0) std::memcpy(buffer_ + dst, with.buffer_, static_cast<std::size_t>(w));
            dst += w;
            src = at + m;
            at = firstOnly ? -1 : next(src, before);
        } while (at >= 0);
        if (dst != src)
            std::memmove(buffer_ + dst, buffer_ + src, static_cast<std::size_t>(length_ - src));
        // With "--" replaced by "-", "a--b--c" ends the loop at dst 4 and src 6, and the new
        // length is 4 + (7 - 6) = 5, for "a-b-c".
        length_ = dst + (length_ - src);
        buffer_[length_] = 0;
        buffer_[length_ + 1] = 0; // inside the allocation: capacity + 3 bytes
        return *this;
    }
    // Longer: built in one pass beside the text, which is untouched until
    // the new bytes are whole (a refused block leaves it as it was).
    GrowingText built(std::int64_t{length_} + std::int64_t{length_ / 8} + (w - m));
    int src = 0;
    // The search goes on in the original text, after the match: replacements are not searched
    // again, so replacing "a" with "aa" ends, and matches do not overlap.
    do {
        built.Append(buffer_ + src, at - src);
        built.Append(with.buffer_, w);
        src = at + m;
        at = firstOnly ? -1 : next(src, buffer_[src - 1]);
    } while (at >= 0);
    built.Append(buffer_ + src, length_ - src);
    const int n = built.Length();
    char* bytes = built.Ended();
    if (n + 2 <= kInlineBytes - 3) {
        // Short enough for the inner buffer, whose bytes are read no more.
        if (OnHeap()) std::free(buffer_);
        std::memcpy(inline_, bytes, static_cast<std::size_t>(n) + 2);
        buffer_ = inline_;
    } else if (!built.OnHeap()) {
        // Too long for the inner buffer but still on the stack of built, so it needs a block of
        // its own; Adopt then frees the old one.
        char* block = HeapBlock(nullptr, n + 2);
        std::memcpy(block, bytes, static_cast<std::size_t>(n) + 2);
        Adopt(block, n + 2, n + 2);
    } else {
        const int room = built.Room();
        // The block built grew in becomes the string's buffer without a copy, and its whole room
        // is recorded for later growth.
        Adopt(built.Release(), n + 2, room);
    }
    capacity_ = n + 2;
    length_ = n;
    return *this;
}

clsString Replace(const clsString& text, const clsString& find, const clsString& with,
                  ReplaceTextOptions options) {
    clsString copy(text);
    copy.Replace(find, with, options);
    return copy;
}

// --- Concatenation (free functions) -------------------------------------

clsString operator+(const clsString& text, const char* suffix) {
    clsString result;
    result.Assign(text.Buffer(), text.Length(), 0);
    if (suffix && *suffix) result.Append(suffix, ClampToInt(std::strlen(suffix)));
    return result;
}

clsString operator+(const clsString& a, const clsString& b) {
    clsString result(a);
    result += b;
    return result;
}

clsString operator+(const clsString& text, int number) {
    // An int takes at most 11 characters ("-2147483648"), so the conversion cannot run out of
    // space.
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    clsString result;
    result.Assign(text.Buffer(), text.Length(), 0);
    return result.Append(digits, static_cast<int>(end - digits));
}

clsString operator+(const char* prefix, const clsString& text) {
    const int p = prefix ? ClampToInt(std::strlen(prefix)) : 0;
    clsString result;
    // Reserved once for both parts, so that the append normally needs no second block.
    result.Reserve(p + text.Length(), false);
    result.Assign(prefix, p, 0);
    result.Append(text.Buffer(), text.Length());
    return result;
}

bool operator==(const clsString& a, const clsString& b) {
    // Compares all bytes by length, NULs included.
    return a.View() == b.View();
}

bool operator==(const clsString& a, const char* b) {
    // Compare treats a null b like "", so an empty text equals both.
    return a.Compare(b, true) == 0;
}

clsString JoinIfNotEmpty(const clsString& text, const char* suffix) {
    // A part and its suffix appear together or not at all, so an optional piece leaves no stray
    // separator. An empty suffix still gives the text; a null one gives nothing.
    if (text.Length() > 0 && text.First() != 0 && suffix) return text + suffix;
    return clsString();
}

clsString JoinIfNotEmpty(const char* prefix, const clsString& text) {
    // Stricter than the form above: an empty prefix also gives an empty result, not the text
    // alone.
    if (prefix && *prefix && !text.IsEmpty()) return prefix + text;
    return clsString();
}

} // namespace quilbase
