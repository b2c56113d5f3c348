// Tests of clsString storage, assignment, editing, comparison, search and the
// free functions of the family. Capacities are checked to the byte because
// binary decoders and the one-byte append rely on the two NULs after the text.
#include "QuilBase/Clsstring.h"

#include "tests/support/TempDir.h"

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

using namespace quilbase;
using namespace std::string_view_literals;
using testsupport::ReadWholeFile;
using testsupport::TempDir;
using testsupport::WriteWholeFile;

namespace {

// A string holding exactly these bytes (inner NULs included). It always has a
// buffer, also when the bytes are empty.
clsString Bytes(std::string_view bytes) {
    clsString s;
    // The reserve comes first because assigning an empty value allocates nothing: without it,
    // Bytes("") would have no buffer and could not be told from Make(nullopt).
    s.Reserve(4);
    s.Assign(bytes.data(), static_cast<int>(bytes.size()));
    return s;
}

// nullopt stands for a string that never had a buffer.
clsString Make(std::optional<std::string_view> bytes) {
    // Table rows use this to keep two empty cases apart: nullopt gives a string whose HasBuffer()
    // is false, while an empty view gives length 0 with a buffer behind it. Several operations
    // treat the two differently.
    return bytes ? Bytes(*bytes) : clsString();
}

// Fills every byte of the allocation behind the text with 'Z', so that a test
// can see which bytes a writer really set.
void Scribble(clsString& s) {
    if (!s.HasBuffer()) return;
    // Starts behind the NUL at Length(), so the text still ends properly, and runs through index
    // Capacity() + 2. With length 3 and capacity 15 that is 14 bytes, indexes 4 to 17. The block
    // must therefore hold three bytes more than Capacity() reports; if that layout changes, this
    // count has to change with it.
    std::memset(s.Buffer() + s.Length() + 1, 'Z', s.Capacity() + 2 - s.Length());
}

// The two NULs every writer of text leaves after it.
void ExpectTwoNuls(const clsString& s) {
    // A failing ASSERT leaves only this helper, so the reads below never go through a null buffer,
    // while the calling test carries on with its next line.
    ASSERT_TRUE(s.HasBuffer());
    EXPECT_EQ(s.Buffer()[s.Length()], '\0');
    EXPECT_EQ(s.Buffer()[s.Length() + 1], '\0');
}

// Reduces a comparison result to -1, 0 or 1, so that tables can state an order without fixing the
// exact number a comparison returns.
int Sign(int v) {
    return (v > 0) - (v < 0);
}

// One in-place operation on a string made from `before` (nullopt: no buffer)
// and the bytes it must leave, still followed by a NUL.
struct OpCase {
    const char* name;
    // The view carries its own length, so a row with NULs in its text needs the sv suffix; a plain
    // literal would be cut at its first NUL. The same holds for the expected bytes below.
    std::optional<std::string_view> before;
    std::function<void(clsString&)> op;
    std::string_view after;
};

// Each row gets a fresh string, so rows cannot influence one another, and EXPECT lets the
// remaining rows run after a failure. The row's name is the only hint to which operation failed,
// so keep the names distinct.
void ExpectOps(std::span<const OpCase> cases) {
    for (const auto& c : cases) {
        clsString s = Make(c.before);
        c.op(s);
        EXPECT_EQ(s.View(), c.after) << c.name;
        // A row that starts from nullopt may rightly end without a buffer, and then there is no
        // terminator in a block to look at.
        if (s.HasBuffer()) {
            EXPECT_EQ(s.c_str()[s.Length()], '\0') << c.name;
        }
    }
}

} // namespace

// --- Storage and growth ----------------------------------------------------

TEST(ClsstringStorage, ReserveGrowsByHalfPlusEight) {
    // Without exact the capacity is size * 3 / 2 + 8 in whole numbers: 5 gives 7 + 8 = 15 and 16
    // gives 24 + 8 = 32. With exact it is size + 2, so 10 gives 12. Even a request for 0 bytes
    // allocates, with capacity 8 or 2.
    struct Case {
        int size;
        bool exact;
        int capacity;
    } cases[] = {{5, false, 15}, {8, false, 20}, {10, false, 23}, {16, false, 32},
                 {0, false, 8},  {10, true, 12}, {0, true, 2}};
    for (const auto& c : cases) {
        clsString s;
        EXPECT_TRUE(s.Reserve(c.size, {.exact = c.exact})) << c.size;
        EXPECT_EQ(s.Capacity(), c.capacity) << c.size << " exact " << c.exact;
        EXPECT_EQ(s.Length(), 0);
        EXPECT_EQ(s.c_str()[0], '\0');
    }
}

// Growth starts when the requested size is no longer below the capacity. A request for 14 leaves
// 15 alone, while 15 gives 15 * 3 / 2 + 8 = 30. Code that holds a pointer from Buffer() must read
// it again after such a call.
TEST(ClsstringStorage, ReserveOfTheCapacityItselfGrows) {
    clsString s;
    s.Reserve(5); // 15
    ASSERT_EQ(s.Capacity(), 15);
    s.Reserve(14);
    EXPECT_EQ(s.Capacity(), 15);
    s.Reserve(15);
    EXPECT_EQ(s.Capacity(), 30);
}

TEST(ClsstringStorage, ReserveKeepsOrDropsTheText) {
    clsString kept("abc");
    kept.Reserve(40);
    EXPECT_EQ(kept.View(), "abc");
    // 40 * 3 / 2 + 8 = 68; the length of the kept text plays no part in the sum.
    EXPECT_EQ(kept.Capacity(), 68);

    // Without keep the text goes, also when no growth is needed.
    clsString dropped("abc");
    // The second argument says whether to keep the text. The size 2 is below the capacity of 15,
    // so the block stays as it is and only the text is dropped.
    EXPECT_TRUE(dropped.Reserve(2, false));
    EXPECT_EQ(dropped.Capacity(), 15);
    EXPECT_EQ(dropped.Length(), 0);
    EXPECT_EQ(dropped.c_str()[0], '\0');

    clsString grown("abc");
    grown.Reserve(40, false);
    EXPECT_EQ(grown.Length(), 0);
    EXPECT_EQ(grown.c_str()[0], '\0');

    // A negative size asks for nothing.
    clsString none;
    // A false result here leaves the string without a buffer, so a caller has to look at the
    // result before writing through Buffer().
    EXPECT_FALSE(none.Reserve(-5));
    EXPECT_FALSE(none.HasBuffer());
}

TEST(ClsstringStorage, ReserveZeroFillsOnlyTheNewPart) {
    clsString s("abc");
    ASSERT_EQ(s.Capacity(), 15);
    s.Reserve(15, {.zeroFill = true});
    ASSERT_EQ(s.Capacity(), 30);
    EXPECT_EQ(s.View(), "abc");
    // The zeroed part begins at the old capacity, not at the end of the text. Bytes between the
    // two NULs after "abc" and index 15 are not covered by zeroFill, so nothing is claimed about
    // them here.
    for (int i = 15; i < 30; ++i)
        EXPECT_EQ(s.Buffer()[i], '\0') << i;
}

TEST(ClsstringStorage, ReserveOfAnOverflowingSizeFreesAndFails) {
    // The grown capacity of these sizes does not fit 32 bits: nothing is
    // allocated and the string ends up without a buffer.
    struct Case {
        // 1500000000 * 3 / 2 + 8 is 2250000008, above INT_MAX (2147483647). For the exact rows the
        // added 2 is enough: INT_MAX - 1 + 2 is one too many. The check therefore has to look at
        // the grown capacity and not only at the size asked for.
        int size;
        bool exact;
    } cases[] = {{INT_MAX, false}, {INT_MAX, true}, {INT_MAX - 1, true}, {1500000000, false}};
    for (const auto& c : cases) {
        clsString s("abc");
        // The failure takes the old text along: "abc" is gone afterwards, although keeping the
        // text is the default. A caller that ignores the result goes on with an empty string.
        EXPECT_FALSE(s.Reserve(c.size, {.exact = c.exact})) << c.size;
        EXPECT_FALSE(s.HasBuffer());
        EXPECT_EQ(s.Length(), 0);
        EXPECT_EQ(s.Capacity(), 0);
    }
}

TEST(ClsstringStorage, WritersLeaveTwoNulsAndGrowAsDocumented) {
    // Assigning three bytes to a new string.
    clsString a;
    a.Assign("abc");
    EXPECT_EQ(a.Length(), 3);
    EXPECT_EQ(a.Capacity(), 15);
    ExpectTwoNuls(a);
    EXPECT_EQ(a[3], '\0'); // reading index Length() gives the NUL

    // One byte appended to a new string.
    clsString b;
    // The one-byte append reserves the length plus 16, so the first byte of a new string already
    // gives 16 * 3 / 2 + 8 = 32, where assigning one byte would give 3 * 3 / 2 + 8 = 12.
    b += 'x';
    EXPECT_EQ(b.Length(), 1);
    EXPECT_EQ(b.Capacity(), 32);
    ExpectTwoNuls(b);

    // Over old bytes: the writers set both NULs themselves.
    clsString c;
    // Capacity 68 is more than any write below needs, so no writer moves to a new block. The 'Z'
    // bytes from Scribble then really lie under each write, and a writer that relied on fresh zero
    // bytes would be caught.
    c.Reserve(40);
    c.Assign("abcdef");
    Scribble(c);
    c.Assign("xy");
    EXPECT_EQ(c.View(), "xy");
    ExpectTwoNuls(c);
    Scribble(c);
    c.Append("123", 3);
    EXPECT_EQ(c.View(), "xy123");
    ExpectTwoNuls(c);
    Scribble(c);
    c += '!';
    EXPECT_EQ(c.View(), "xy123!");
    ExpectTwoNuls(c);
    Scribble(c);
    // Flags 7 trims the outer blanks, turns \r and \n into two blanks and merges those into one,
    // so six source bytes become three. The NULs have to follow the shortened result, not the
    // source length.
    c.Assign(" a\r\nb ", -1, 7);
    EXPECT_EQ(c.View(), "a b");
    ExpectTwoNuls(c);

    // A string without a buffer still reads "" at index 0.
    clsString none;
    // as_const selects the const form of operator[], which has to answer NUL by itself because
    // there is no block to read from. c_str() likewise never gives null here, whereas Buffer()
    // does.
    EXPECT_EQ(std::as_const(none)[0], '\0');
    EXPECT_NE(none.c_str(), nullptr);
    EXPECT_EQ(none.Buffer(), nullptr);
}

TEST(ClsstringStorage, ByteAppendGrowsOnlyWhenFourBytesAreLeft) {
    clsString s;
    // The first append sets the capacity to 32. The append made at length 28 still leaves it
    // alone, so after 29 bytes no second growth has happened.
    for (int i = 0; i < 29; ++i)
        s += static_cast<char>('a' + i % 26);
    EXPECT_EQ(s.Length(), 29);
    EXPECT_EQ(s.Capacity(), 32); // 29 + 3 still fits
    // At length 29 the append reserves 29 + 16 = 45, which gives 45 * 3 / 2 + 8 = 67 + 8 = 75.
    // Reserving ahead keeps long runs of single bytes from reallocating each time.
    s += 'z';
    EXPECT_EQ(s.Capacity(), 75); // reserve(29 + 16)
    EXPECT_EQ(s.Length(), 30);
    ExpectTwoNuls(s);
    EXPECT_EQ(s.View().substr(26), "abcz");
}

TEST(ClsstringStorage, BlockAppendGrowsWhenTheSumReachesTheCapacity) {
    clsString s("abc"); // capacity 15
    // 3 + 11 = 14 stays below 15, so the block is kept. One byte more makes the sum equal to the
    // capacity, and the string grows from that sum: 15 * 3 / 2 + 8 = 30. Unlike an assignment, the
    // append adds no extra 2 before applying the growth rule.
    s.Append("01234567890", 11);
    EXPECT_EQ(s.Length(), 14);
    EXPECT_EQ(s.Capacity(), 15);
    ExpectTwoNuls(s); // the second NUL sits at the capacity itself

    clsString t("abc");
    t.Append("012345678901", 12);
    EXPECT_EQ(t.Length(), 15);
    EXPECT_EQ(t.Capacity(), 30);
    ExpectTwoNuls(t);
}

TEST(ClsstringStorage, EmptyValuesNeverAllocateNorFree) {
    clsString none;
    clsString copy(none);
    EXPECT_FALSE(copy.HasBuffer());

    clsString emptyWithBuffer("abc");
    // Leaves length 0 in a block of capacity 15. Copy construction and assignment go by the length
    // of the source, so neither passes an empty buffer on to a string that has none.
    emptyWithBuffer.Truncate(0);
    clsString copy2(emptyWithBuffer);
    EXPECT_FALSE(copy2.HasBuffer());
    clsString assigned;
    assigned = emptyWithBuffer;
    EXPECT_FALSE(assigned.HasBuffer());

    // Assigning an empty value keeps the buffer that is there.
    struct Case {
        // Each row empties a string holding "abc" by another route. All must end with length 0, a
        // NUL at index 0 and the same capacity of 15, so a string that is reused does not pay for
        // a new block after being emptied.
        const char* name;
        std::function<void(clsString&)> op;
    } cases[] = {
        {"empty C string", [](clsString& s) { s = ""; }},
        {"null C string", [](clsString& s) { s.Assign(nullptr); }},
        {"zero length", [](clsString& s) { s.Assign("xyz", 0); }},
        {"empty string",
         [](clsString& s) {
             const clsString empty;
             s = empty;
         }},
        {"NUL char", [](clsString& s) { s = '\0'; }},
        {"empty with flags", [](clsString& s) { s.Assign(clsString(), 7); }},
    };
    for (const auto& c : cases) {
        clsString s("abc");
        c.op(s);
        EXPECT_TRUE(s.HasBuffer()) << c.name;
        EXPECT_EQ(s.Capacity(), 15) << c.name;
        EXPECT_EQ(s.Length(), 0) << c.name;
        EXPECT_TRUE(s.IsEmpty()) << c.name;
        EXPECT_EQ(s.c_str()[0], '\0') << c.name;
    }
}

TEST(ClsstringStorage, ClearKeepsWipesOrFrees) {
    clsString keep("abcdef");
    keep.Clear();
    EXPECT_TRUE(keep.HasBuffer());
    // Six bytes reserve 6 + 2 = 8, which gives 8 * 3 / 2 + 8 = 20; Clear without arguments resets
    // the length and leaves this block in place.
    EXPECT_EQ(keep.Capacity(), 20);
    EXPECT_EQ(keep.Length(), 0);
    EXPECT_EQ(keep.c_str()[0], '\0');

    clsString wiped("abcdef");
    Scribble(wiped);
    // The first argument frees the block, the second wipes it. Scribble has put 'Z' behind the
    // text, so the loop shows that the wipe covers the whole capacity and not just the six bytes
    // that were in use.
    wiped.Clear(false, true);
    ASSERT_TRUE(wiped.HasBuffer());
    for (int i = 0; i < wiped.Capacity(); ++i)
        EXPECT_EQ(wiped.Buffer()[i], '\0') << i;

    clsString freed("abcdef");
    freed.Clear(true);
    EXPECT_FALSE(freed.HasBuffer());
    EXPECT_EQ(freed.Capacity(), 0);
    EXPECT_EQ(freed.Length(), 0);
}

TEST(ClsstringStorage, BytesAreKeptWhole) {
    const auto bytes = "a\0b\xFF\x80"sv;
    clsString s(bytes);
    EXPECT_EQ(s.Length(), 5);
    EXPECT_EQ(s.View(), bytes);
    EXPECT_EQ(s.ToStd(), std::string(bytes));

    clsString set("old text");
    // The length decides, not a terminator: the NUL in the middle is stored, and a NUL has to
    // follow at index 3 even though the longer old text had a letter there.
    set.SetBytes("\x01\0\x02", 3);
    EXPECT_EQ(set.View(), "\x01\0\x02"sv);
    EXPECT_EQ(set[3], '\0');

    clsString fresh;
    fresh.SetBytes("xyz", 3);
    EXPECT_EQ(fresh.View(), "xyz");
    // SetBytes reserves just the byte count, 3 * 3 / 2 + 8 = 12, while Assign reserves two more
    // and reaches 15 for the same text.
    EXPECT_EQ(fresh.Capacity(), 12);

    clsString bad("abc");
    bad.SetBytes("xyz", -1); // refused, never a huge copy
    // Two outcomes are accepted, an emptied string or the old text untouched. What must not happen
    // is that -1 turns into an enormous unsigned length for the copy.
    EXPECT_TRUE(bad.Length() == 0 || bad.View() == "abc"sv);
}

TEST(ClsstringStorage, MovedStringCarriesItsBuffer) {
    // A heap block is handed over; an inner buffer's bytes move with them.
    const std::string text(60, 'h');
    clsString a(text.c_str());
    // Comparing this pointer with the later ones shows that the block changed owner without its
    // bytes being copied. That only works for text on the heap; a text in the inner buffer lies
    // inside the object and gets another address when moved.
    const char* buffer = a.Buffer();
    clsString b(std::move(a));
    EXPECT_EQ(b.View(), text);
    EXPECT_EQ(b.Buffer(), buffer);
    a = "again"; // a moved-from string is still usable
    EXPECT_EQ(a.View(), "again");

    clsString c;
    c = std::move(b);
    EXPECT_EQ(c.View(), text);
    EXPECT_EQ(c.Buffer(), buffer);

    clsString d("abc");
    clsString e(std::move(d));
    EXPECT_EQ(e.View(), "abc");
    EXPECT_EQ(e.Capacity(), 15);
    // A moved-from string ends up without a buffer for short texts too, so callers see the same
    // state whichever storage was used.
    EXPECT_FALSE(d.HasBuffer());
}

// Texts on both sides of the inner buffer's limit behave alike: the same
// bytes (NULs and bytes above 127 included), capacities, NULs after the text
// and moved-from states, whatever the storage of source and target.
TEST(ClsstringStorage, InnerAndHeapBuffersBehaveAlike) {
    // Puts NULs at positions 1, 6, 11 and so on and 0xE9 at 2, 7, 12, between letters. A storage
    // path that stopped at a NUL, or was upset by a byte above 127, would give a different view.
    auto textOf = [](int length) {
        std::string t;
        for (int i = 0; i < length; ++i)
            t += static_cast<char>(i % 5 == 1 ? 0 : i % 5 == 2 ? 0xE9 : 'a' + i % 26);
        return t;
    };
    // kInlineCopy and the value one above it take both sides of the limit from the class itself,
    // so the test still straddles the limit if that constant changes.
    const int lengths[] = {1,  8,  clsString::kInlineCopy, clsString::kInlineCopy + 1, 30, 36,
                           37, 100};
    for (const int length : lengths) {
        const std::string t = textOf(length);
        // The capacity an assignment of this length gives: for 30 bytes, 32 * 3 / 2 + 8 = 56.
        // Inner buffers must report the same number as heap blocks, since growth decisions are
        // made from it.
        const int capacity = (length + 2) * 3 / 2 + 8;
        clsString source{std::string_view(t)};
        source.SetFlag(7);
        EXPECT_EQ(source.View(), t) << length;
        EXPECT_EQ(source.Capacity(), capacity) << length;
        ExpectTwoNuls(source);

        clsString copy(source);
        EXPECT_EQ(copy.View(), t) << length;
        EXPECT_EQ(copy.Capacity(), capacity) << length;
        EXPECT_EQ(copy.Flag(), 7) << length;
        // Two strings must never share a block, or changing one would change the other and both
        // would release it.
        EXPECT_NE(copy.Buffer(), source.Buffer());
        ExpectTwoNuls(copy);

        clsString moved(std::move(copy));
        EXPECT_EQ(moved.View(), t) << length;
        EXPECT_EQ(moved.Capacity(), capacity) << length;
        EXPECT_EQ(moved.Flag(), 7) << length;
        ExpectTwoNuls(moved);
        EXPECT_FALSE(copy.HasBuffer());
        EXPECT_EQ(copy.Capacity(), 0);

        // Move-assigned over no buffer, an inner one and a heap block.
        for (const int targetLength : {-1, 3, 80}) {
            // Stays without a buffer for -1. The other two lengths give the target a short and a
            // long text, so the move has to deal with what the target held before it takes over
            // the source.
            clsString target;
            if (targetLength >= 0) target = clsString(std::string_view(textOf(targetLength)));
            clsString from(source);
            target = std::move(from);
            EXPECT_EQ(target.View(), t) << length << " over " << targetLength;
            EXPECT_EQ(target.Capacity(), capacity) << length << " over " << targetLength;
            // Move assignment leaves the target its own flag, here 0, although the source carries
            // 7. Move construction above does take the flag along.
            EXPECT_EQ(target.Flag(), 0);
            ExpectTwoNuls(target);
            EXPECT_FALSE(from.HasBuffer());
        }

        // Grown one byte at a time across the limit, and edited there.
        clsString grown;
        // Appending byte by byte passes through the growth steps one after another, so a text
        // longer than the inner buffer has to leave it on the way with its NULs and high bytes
        // intact.
        for (const char c : t)
            grown += c;
        EXPECT_EQ(grown.View(), t) << length;
        // Insert shifts the text right by two and Delete shifts it back by one, leaving a single
        // '<' in front. Both moves handle overlapping bytes, and the closing append then has to
        // find the right end.
        grown.Insert(0, clsString("<<"));
        grown.Delete(0, 1);
        grown.Append(">", 1);
        EXPECT_EQ(grown.View(), "<" + t + ">") << length;
        ExpectTwoNuls(grown);
    }
}

TEST(ClsstringStorage, AShortTextIsCopiedWholeFromEveryKindOfSource) {
    // Covers the short lengths one by one and goes one past the inner limit, as copies of short
    // texts may be done in fixed-size steps that could read or write too far for particular
    // lengths.
    for (int length = 1; length <= clsString::kInlineCopy + 1; ++length) {
        std::string t;
        for (int i = 0; i < length; ++i)
            t += static_cast<char>(i % 3 == 2 ? 0xE9 : 'a' + i);
        // Exactly the text's bytes on the heap: a read past them is caught.
        auto block = std::make_unique<char[]>(static_cast<std::size_t>(length));
        // Copies just the text's bytes, without a terminator, so the block ends directly after the
        // last one.
        std::memcpy(block.get(), t.data(), t.size());
        const clsString viewed{std::string_view(block.get(), t.size())};
        EXPECT_EQ(viewed.View(), t) << length;
        ExpectTwoNuls(viewed);

        // An inner buffer whose bytes after the text's NUL are not zero.
        clsString inner{std::string_view(t)};
        // Replaces whatever followed the first NUL with 'Z'. A copy that carried over the source's
        // raw bytes without setting the second NUL itself would fail in ExpectTwoNuls.
        Scribble(inner);
        inner.SetFlag(5);
        // A heap block holding a short text.
        clsString onHeap;
        // Capacity becomes 200 * 3 / 2 + 8 = 308, and the short text assigned next stays in that
        // block. Copying from it is the case where the source's storage differs from the one a
        // string of this length would pick.
        onHeap.Reserve(200);
        onHeap.Assign(t.data(), length);
        Scribble(onHeap);
        // The two sources hold the same bytes but differ in flag, 5 and 0, so the flag check also
        // shows that a copy reads it from its own source.
        for (const clsString* source : {&inner, &onHeap}) {
            const clsString copy(*source);
            EXPECT_EQ(copy.View(), t) << length;
            EXPECT_EQ(copy.Flag(), source->Flag()) << length;
            ExpectTwoNuls(copy);
        }
    }
}

// Copies made at every word of a page, those whose inner buffer runs into
// the next page among them, read back as their source.
TEST(ClsstringStorage, ShortCopiesHoldTheirTextWhereverTheyLie) {
    // Two pages: copies start at places in the first one only, and those placed near its end run
    // on into the second. The alignment makes offset 4096 a real page boundary.
    alignas(4096) static unsigned char area[2 * 4096];
    const clsString source("interno 12");
    for (std::size_t place = 0; place < 4096; place += alignof(clsString)) {
        // Builds the copy in place, so its address is chosen by the loop and not by the compiler
        // or the allocator. Stepping by the type's alignment keeps each address valid for the
        // object.
        const auto* copy = new (area + place) clsString(source);
        EXPECT_EQ(copy->View(), "interno 12") << place;
        ExpectTwoNuls(*copy);
        // An object made with placement new is not destroyed by itself, and the next round builds
        // another one over most of the same bytes.
        copy->~clsString();
    }
}

TEST(ClsstringStorage, GrowthInsideAnAppendedTextsBlockKeepsTheRules) {
    // An appended text takes a block with room for more: growths that fit it
    // keep the block, and still zero exactly the new part and keep the text.
    clsString s;
    std::string expected;
    // With 16 bytes a time the capacity goes 35, 80, 128, 200, 320, 488 and 752, ending with 640
    // bytes of text. The first number is 18 * 3 / 2 + 8, as the append to an empty string works
    // like an assignment; the later ones come from the sum of the lengths.
    for (int i = 0; i < 40; ++i) {
        s.Append("0123456789abcdef", 16);
        expected += "0123456789abcdef";
    }
    bool keptTheBlock = false;
    for (int step = 0; step < 6; ++step) {
        const char* before = s.Buffer();
        const int from = s.Capacity();
        // Asking for the present capacity is the smallest request that forces growth, so the new
        // part begins at this index. The first step goes from 752 to 1136.
        ASSERT_TRUE(s.Reserve(from, {.zeroFill = true}));
        ASSERT_EQ(s.Capacity(), from * 3 / 2 + 8) << step;
        // Notes whether any of the six growths stayed in the same block. The test asks for at
        // least one and does not say which, so it does not depend on the exact size of the spare
        // room.
        keptTheBlock = keptTheBlock || s.Buffer() == before;
        for (int i = from; i < s.Capacity(); ++i)
            ASSERT_EQ(s.Buffer()[i], '\0') << step << " at " << i;
        EXPECT_EQ(s.View(), expected) << step;
    }
    EXPECT_TRUE(keptTheBlock);

    clsString dropped;
    for (int i = 0; i < 10; ++i)
        dropped.Append("0123456789abcdef", 16);
    // Here growth and dropping the text come together: the request equals the capacity, so the
    // string grows, and the 160 bytes must not count any longer.
    dropped.Reserve(dropped.Capacity(), false);
    EXPECT_EQ(dropped.Length(), 0);
    EXPECT_EQ(dropped.c_str()[0], '\0');
}

// --- Assignment ----------------------------------------------------------

TEST(ClsstringAssign, StatementFlags) {
    // Bit 1 turns each \r and \n into a blank, bit 2 trims blanks at the ends, bit 4 merges runs
    // and drops blanks beside punctuation. Trimming judges the source before line breaks are
    // turned: "\r\nab" with 7 starts with no blank, so one blank stays. A line break still leaves
    // one blank after punctuation, as in "* FROM", while the plain blank before the '*' goes.
    struct Case {
        int flags;
        std::string_view source;
        std::string_view result;
    } cases[] = {
        {1, "a\r\nb", "a  b"},
        {5, "a\r\n\r\nb", "a b"},
        {4, "a  b , c", "a b,c"},
        {7, "  SELECT *\r\n  FROM t  WHERE a = 'x  y'  ", "SELECT* FROM t WHERE a='x  y'"},
        {7, "\r\nab", " ab"},
        // Quotes protect line breaks and blanks.
        {1, "'a\r\nb'\r\n", "'a\r\nb'  "},
        {4, "x = 'a  ,  b'", "x='a  ,  b'"},
        {5, "'a\r\n b' \r\n c", "'a\r\n b' c"},
        // Trim removes only blanks, not line breaks.
        {2, "  ab  ", "ab"},
        {2, "ab\r\n", "ab\r\n"},
        {2, "    ", ""},
        // The first byte of the source is not subject to the blank rule.
        {4, " a  b", " a b"},
        // Blanks between letters and digits stay.
        {4, "1 2 a b", "1 2 a b"},
        {4, "a \xE9", "a\xE9"},
        // Bits other than 1, 2 and 4 change nothing.
        {8, " a\r\n  b ", " a\r\n  b "},
        {0, " a\r\n  b ", " a\r\n  b "},
    };
    for (const auto& c : cases) {
        clsString s;
        s.Assign(c.source.data(), static_cast<int>(c.source.size()), c.flags);
        EXPECT_EQ(s.View(), c.result) << "flags " << c.flags << " source «" << c.source << "»";
        if (s.HasBuffer()) ExpectTwoNuls(s);

        // Length -1 means strlen.
        std::string z(c.source);
        // The std::string supplies the terminator that strlen needs. This only gives the same
        // result because no source in the table contains a NUL; such a row would be cut here.
        clsString t;
        t.Assign(z.c_str(), -1, c.flags);
        EXPECT_EQ(t.View(), c.result) << "strlen, flags " << c.flags;

        // The string overload takes the same flags.
        clsString u;
        // The length now comes from the string object, so this form has to agree with the two
        // pointer forms above for each row.
        u.Assign(clsString(c.source), c.flags);
        EXPECT_EQ(u.View(), c.result) << "string, flags " << c.flags;
    }
}

TEST(ClsstringAssign, ReadsNoByteBeyondTheGivenLength) {
    // Four bytes on the heap without a terminator: any read past them is caught.
    auto source = std::make_unique<char[]>(4);
    // Both blanks at the start matter: trimming has to look ahead for the first other byte, and
    // merging compares neighbours, and each of these could step past the fourth byte.
    std::memcpy(source.get(), "  ab", 4);
    for (int flags : {0, 1, 2, 4, 7}) {
        clsString s;
        s.Assign(source.get(), 4, flags);
        // Bit 2 removes both blanks. With 4 alone the first blank stays, being the first byte of
        // the source, and the second one is dropped. Flags 0 and 1 find nothing to change.
        EXPECT_EQ(s.View(), flags & 2 ? "ab"sv : flags & 4 ? " ab"sv : "  ab"sv) << flags;
    }
}

TEST(ClsstringAssign, CharAndNullForms) {
    clsString s;
    s = 'x';
    EXPECT_EQ(s.View(), "x");
    // Assigning a NUL character empties the string, whereas appending one with += stores it as a
    // byte.
    s = '\0';
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.Length(), 0);

    clsString t("abc");
    t = static_cast<const char*>(nullptr);
    EXPECT_EQ(t.Length(), 0);

    clsString u("abc");
    // The source is the target here, so an assignment that emptied the target first would lose the
    // text.
    u = u; // self-assignment changes nothing
    EXPECT_EQ(u.View(), "abc");
}

TEST(ClsstringAssign, FlagByteIsCopiedOnlyByCopyConstruction) {
    clsString source("abc");
    EXPECT_EQ(source.Flag(), 0);
    source.SetFlag(7);

    clsString copied(source);
    EXPECT_EQ(copied.Flag(), 7);
    EXPECT_EQ(copied.View(), "abc");

    clsString assigned;
    // Gives the target a value other than 0 and 7, so the check can tell an untouched flag from
    // one that was copied and one that was reset.
    assigned.SetFlag(3);
    assigned = source;
    EXPECT_EQ(assigned.Flag(), 3);
    EXPECT_EQ(assigned.View(), "abc");

    clsString withFlags;
    withFlags.Assign(source, 2);
    EXPECT_EQ(withFlags.Flag(), 0);

    // Functions that return a changed copy start from copy construction, so the flag of the
    // source, or of the left operand in a concatenation, travels into the result. Code that reads
    // the flag of a result depends on this.
    EXPECT_EQ(CopyOf(&source).Flag(), 7);
    EXPECT_EQ((source + clsString("d")).Flag(), 7);
    EXPECT_EQ(clsString("x").Flag(), 0);
}

TEST(ClsstringAssign, OwnBytesSurviveTheAssignment) {
    // The source lies in the string's own buffer, and the assignment has to
    // grow it: the bytes must be read before the old buffer goes.
    clsString s("abc");
    // The 13 bytes assigned below reserve 13 + 2 = 15, which equals the capacity and forces a new
    // block. At any shorter length the old block would be kept and the case would not be tested.
    s.Append("defghijklmn", 11); // length 14, capacity 15
    ASSERT_EQ(s.Capacity(), 15);
    s.Assign(s.c_str() + 1, 13);
    EXPECT_EQ(s.View(), "bcdefghijklmn");

    clsString t("abc");
    t.Append("defghijklmn", 11);
    // The same overlap with flags set, where the bytes are filtered on their way, and with -1,
    // where the length must be measured before the buffer changes.
    t.Assign(t.c_str() + 1, -1, 7);
    EXPECT_EQ(t.View(), "bcdefghijklmn");

    clsString u("hello");
    u = u.c_str();
    EXPECT_EQ(u.View(), "hello");

    clsString v("  hello world");
    // No growth this time: the 11 bytes need 13 places and the block has 30. Source and target
    // overlap by nine bytes in one buffer, so the text has to be shifted as with memmove.
    v.Assign(v.c_str() + 2, -1, 0);
    EXPECT_EQ(v.View(), "hello world");
}

// --- Concatenation -------------------------------------------------------

TEST(ClsstringAppend, EdgeCases) {
    // A length of -1 means strlen only when the string is still empty, since that append works as
    // an assignment. On a string that has text nothing is added, as the first two rows show. Byte
    // counts rule everywhere else: NULs inside the block are stored, and a null pointer adds
    // nothing even with a length of 3.
    const OpCase cases[] = {
        {"strlen on empty", std::nullopt, [](clsString& s) { s.Append("abc", -1); }, "abc"},
        {"strlen on text", "x", [](clsString& s) { s.Append("abc", -1); }, "x"},
        {"null on text", "x", [](clsString& s) { s.Append(nullptr, 3); }, "x"},
        {"null on empty", std::nullopt, [](clsString& s) { s.Append(nullptr, 3); }, ""},
        {"zero bytes", "x", [](clsString& s) { s.Append("abc", 0); }, "x"},
        {"inner NUL", "x", [](clsString& s) { s.Append("a\0b", 3); }, "xa\0b"sv},
        {"to empty buffer", "", [](clsString& s) { s.Append("ab", 2); }, "ab"},
        {"string", "x", [](clsString& s) { s += clsString("yz"); }, "xyz"},
        {"string without buffer", "x", [](clsString& s) { s += clsString(); }, "x"},
        {"string with NULs", "x", [](clsString& s) { s += clsString("\0\0"sv); }, "x\0\0"sv},
        {"char", "x", [](clsString& s) { s += 'y'; }, "xy"},
        {"NUL char", "x", [](clsString& s) { s += '\0'; }, "x\0"sv},
        {"high char", "", [](clsString& s) { s += '\xE9'; }, "\xE9"},
    };
    ExpectOps(cases);
}

TEST(ClsstringAppend, AppendToAnEmptyBufferIsAnAssignment) {
    clsString s;
    // 100 * 3 / 2 + 8 = 158. Appending to the empty text must use this block and not start a
    // smaller one of its own.
    s.Reserve(100);
    s.Append("ab", 2);
    EXPECT_EQ(s.Capacity(), 158); // no growth
    EXPECT_EQ(s.View(), "ab");
}

// Blocks of every length up to past the short copies (1 to 3, 4 to 7, 8 to
// 16, 17 to 32 bytes, then longer), onto texts that leave the buffer every
// amount of room, an empty buffer and none at all: the bytes of a model
// string, both NULs after them over old bytes, and the capacity the growth
// rule gives (an empty text takes the block as an assignment).
TEST(ClsstringAppend, BlocksOfEveryLengthOntoEveryRoomLeft) {
    std::string source;
    // Neighbouring bytes differ, so a block copied from one place too early or too late does not
    // match the model.
    for (int i = 0; i < 48; ++i)
        source += static_cast<char>('A' + i % 26 + (i / 26) * 6);
    const auto grown = [](int size) { return size * 3 / 2 + 8; };
    for (int start = -1; start <= 40; ++start) {
        for (int n = 0; n <= 45; ++n) {
            SCOPED_TRACE("text " + std::to_string(start) + ", block " + std::to_string(n));
            // start -1: no buffer; 0: a buffer with an empty text.
            clsString s;
            if (start >= 0) {
                // Capacity 68 holds the longest starting text, which needs 42, so the start
                // lengths differ only in the room they leave behind the text.
                s.Reserve(40);
                // Starts at offset 5 while the block starts at 0, so text and block differ and a
                // mix-up of the two shows. The source has 48 bytes, enough for 5 + 40 here and for
                // 45 in the block.
                s.Assign(source.data() + 5, start);
            }
            Scribble(s);
            const int capacity = s.Capacity();
            const int length = s.Length();
            int expected = capacity;
            // The assignment path counts two extra bytes. With no buffer the capacity is 0, so
            // each block of at least one byte grows: n = 1 gives 3 * 3 / 2 + 8 = 12. With the
            // empty buffer of 68 no block here is long enough.
            if (n > 0 && length == 0 && n + 2 >= capacity) expected = grown(n + 2);
            // The real append counts the plain sum. A text of 40 and a block of 27 make 67 and
            // stay; a block of 28 reaches 68 and grows to 68 * 3 / 2 + 8 = 110.
            if (n > 0 && length > 0 && length + n >= capacity) expected = grown(length + n);
            s.Append(source.data(), n);
            // A start of -1 would turn into a huge unsigned count in substr, hence the 0 for
            // strings that have no text.
            EXPECT_EQ(s.View(), source.substr(5, start > 0 ? start : 0) + source.substr(0, n));
            EXPECT_EQ(s.Capacity(), expected);
            // An append of zero bytes writes nothing, so the 'Z' after the first NUL is still
            // there, or there is no buffer at all; only real appends promise both NULs.
            if (n > 0) ExpectTwoNuls(s);
        }
    }
}

// A block from the text's own bytes, with room to spare and without.
TEST(ClsstringAppend, OwnBytesWithoutGrowth) {
    for (const int n : {3, 12, 30, 40}) {
        clsString s;
        s.Reserve(200);
        s.Assign("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJ");
        const std::string before(s.View());
        // The block starts inside the text, and 2 + 40 = 42 is still within its 46 bytes. Capacity
        // 308 leaves ample room, so the source stays where it is while the bytes behind it are
        // written, including over the old NUL.
        s.Append(s.c_str() + 2, n);
        EXPECT_EQ(s.View(), before + before.substr(2, static_cast<std::size_t>(n))) << n;
        EXPECT_EQ(s.Capacity(), 308);
        ExpectTwoNuls(s);
    }
}

TEST(ClsstringAppend, OwnBytesSurviveGrowth) {
    clsString s("abc");
    s.Append("defghij", 7); // length 10, capacity 15
    // 10 + 10 = 20 passes the capacity of 15, so the buffer is replaced while it is also the
    // source. The length has to be taken before it is updated, or the append would count its own
    // new bytes.
    s += s;
    EXPECT_EQ(s.View(), "abcdefghijabcdefghij");

    clsString t("abc");
    t.Append("defghij", 7);
    t.Append(t.c_str(), t.Length());
    EXPECT_EQ(t.View(), "abcdefghijabcdefghij");

    clsString u("ab");
    // The same without growth: the sum 4 is below the capacity of 14, so source and target lie in
    // one block.
    u += u;
    EXPECT_EQ(u.View(), "abab");
}

TEST(ClsstringAppend, FreeConcatenation) {
    const clsString abc("abc");
    EXPECT_EQ((abc + "de").View(), "abcde");
    // A null pointer counts as an empty text on either side. The cast is needed so that the
    // overload for C strings is chosen.
    EXPECT_EQ((abc + static_cast<const char*>(nullptr)).View(), "abc");
    EXPECT_EQ((abc + "").View(), "abc");
    EXPECT_EQ((abc + clsString("\0x"sv)).View(), "abc\0x"sv);
    EXPECT_EQ((clsString() + clsString()).Length(), 0);
    EXPECT_EQ((abc + 42).View(), "abc42");
    EXPECT_EQ((abc + -7).View(), "abc-7");
    EXPECT_EQ((abc + 0).View(), "abc0");
    // The one int whose positive value does not fit an int, so turning it into digits by negating
    // it first would go wrong.
    EXPECT_EQ((abc + INT_MIN).View(), "abc-2147483648");
    EXPECT_EQ(("<" + abc).View(), "<abc");
    EXPECT_EQ((static_cast<const char*>(nullptr) + abc).View(), "abc");
    EXPECT_EQ(("" + clsString()).Length(), 0);
    // The operands are left as they were; results are built in strings of their own.
    EXPECT_EQ(abc.View(), "abc");
}

TEST(ClsstringAppend, JoinIfNotEmpty) {
    EXPECT_EQ(JoinIfNotEmpty(clsString("abc"), ";").View(), "abc;");
    EXPECT_EQ(JoinIfNotEmpty(clsString(""), ";").Length(), 0);
    EXPECT_EQ(JoinIfNotEmpty(clsString(), ";").Length(), 0);
    // The two arguments are not alike: a null suffix empties the result, while an empty suffix
    // returns the text unchanged.
    EXPECT_EQ(JoinIfNotEmpty(clsString("abc"), nullptr).Length(), 0);
    EXPECT_EQ(JoinIfNotEmpty(clsString("\0a"sv), ";").Length(), 0); // first byte NUL
    EXPECT_EQ(JoinIfNotEmpty(clsString("abc"), "").View(), "abc");

    EXPECT_EQ(JoinIfNotEmpty("x=", clsString("1")).View(), "x=1");
    EXPECT_EQ(JoinIfNotEmpty("x=", clsString()).Length(), 0);
    // With the prefix form both sides must have something: an empty prefix gives an empty result
    // even though the value is there, unlike the empty suffix above.
    EXPECT_EQ(JoinIfNotEmpty("", clsString("1")).Length(), 0);
    EXPECT_EQ(JoinIfNotEmpty(nullptr, clsString("1")).Length(), 0);
}

TEST(ClsstringAppend, SeparatorNeverStartsAnEmptyString) {
    // Without force the separator appears only when both sides have text. With force it is added
    // regardless, so an empty string gets ", a" and an empty addition leaves "x, ". The second
    // overload, taking the separator as a string, must agree row by row.
    struct Case {
        std::optional<std::string_view> before;
        const char* text;
        const char* separator;
        bool force;
        std::string_view after;
    } cases[] = {
        {std::nullopt, "a", ", ", false, "a"}, {"", "a", ", ", false, "a"},
        {"x", "a", ", ", false, "x, a"},       {"x", "", ", ", false, "x"},
        {"x", "a", "", false, "xa"},           {"", "a", ", ", true, ", a"},
        {"x", "", ", ", true, "x, "},          {std::nullopt, "", ";", true, ";"},
    };
    for (const auto& c : cases) {
        clsString s = Make(c.before);
        s.AppendWithSeparator(clsString(c.text), c.separator, c.force);
        EXPECT_EQ(s.View(), c.after) << c.text << " force " << c.force;

        clsString t = Make(c.before);
        t.AppendWithSeparator(clsString(c.text), clsString(c.separator), c.force);
        EXPECT_EQ(t.View(), c.after) << c.text << " force " << c.force << " (string)";
    }
}

// --- Editing in place ------------------------------------------------------

TEST(ClsstringEdit, InPlaceOperations) {
    // Positions outside the text leave it unchanged, and Length() itself is a valid place to
    // insert but not to delete from. Counts that reach too far are cut to what is there: deleting
    // INT_MAX bytes at 1 keeps "a", which rules out checking pos + count in plain int. MoveChar
    // takes the byte out first and then puts it at the target index, so moving 0 to 3 in "abcde"
    // gives "bcdae". Inserting a string into itself does nothing.
    const OpCase cases[] = {
        {"insert inside", "abc", [](clsString& s) { s.Insert(1, clsString("XY")); }, "aXYbc"},
        {"insert at end", "abc", [](clsString& s) { s.Insert(3, clsString("XY")); }, "abcXY"},
        {"insert at 0", "abc", [](clsString& s) { s.Insert(0, clsString("XY")); }, "XYabc"},
        {"insert past end", "abc", [](clsString& s) { s.Insert(4, clsString("XY")); }, "abc"},
        {"insert negative", "abc", [](clsString& s) { s.Insert(-1, clsString("XY")); }, "abc"},
        {"insert empty", "abc", [](clsString& s) { s.Insert(1, clsString()); }, "abc"},
        {"insert self", "abc", [](clsString& s) { s.Insert(1, s); }, "abc"},
        {"insert NULs", "abc", [](clsString& s) { s.Insert(1, clsString("\0\0"sv)); }, "a\0\0bc"sv},
        {"insert into none", std::nullopt, [](clsString& s) { s.Insert(0, clsString("XY")); },
         "XY"},

        {"delete inside", "abcdef", [](clsString& s) { s.Delete(1, 2); }, "adef"},
        {"delete to end", "abcdef", [](clsString& s) { s.Delete(4, 2); }, "abcd"},
        {"delete past end", "abcdef", [](clsString& s) { s.Delete(4, 100); }, "abcd"},
        {"delete huge", "abcdef", [](clsString& s) { s.Delete(1, INT_MAX); }, "a"},
        {"delete at length", "abcdef", [](clsString& s) { s.Delete(6, 1); }, "abcdef"},
        {"delete negative pos", "abcdef", [](clsString& s) { s.Delete(-1, 2); }, "abcdef"},
        {"delete nothing", "abcdef", [](clsString& s) { s.Delete(2, 0); }, "abcdef"},
        {"delete negative count", "abcdef", [](clsString& s) { s.Delete(3, -2); }, "abcdef"},
        {"delete on none", std::nullopt, [](clsString& s) { s.Delete(0, 1); }, ""},

        {"truncate", "abc", [](clsString& s) { s.Truncate(1); }, "a"},
        {"truncate longer", "abc", [](clsString& s) { s.Truncate(5); }, "abc"},
        {"truncate negative", "abc", [](clsString& s) { s.Truncate(-2); }, ""},
        {"truncate none", std::nullopt, [](clsString& s) { s.Truncate(-1); }, ""},
        {"drop right", "abc", [](clsString& s) { s.DropRight(1); }, "ab"},
        {"drop right all", "abc", [](clsString& s) { s.DropRight(5); }, ""},
        {"drop right none", "abc", [](clsString& s) { s.DropRight(0); }, "abc"},
        {"drop right negative", "abc", [](clsString& s) { s.DropRight(-1); }, "abc"},
        {"drop right INT_MIN", "abc", [](clsString& s) { s.DropRight(INT_MIN); }, "abc"},
        {"drop left", "abcdef", [](clsString& s) { s.DropLeft(2); }, "cdef"},
        {"drop left zero", "abcdef", [](clsString& s) { s.DropLeft(0); }, "abcdef"},
        {"drop left all", "abcdef", [](clsString& s) { s.DropLeft(6); }, ""},
        {"drop left more", "abcdef", [](clsString& s) { s.DropLeft(9); }, ""},
        {"drop left keeps NULs", "ab\0cd"sv, [](clsString& s) { s.DropLeft(1); }, "b\0cd"sv},
        {"drop left none", std::nullopt, [](clsString& s) { s.DropLeft(2); }, ""},

        {"insert char", "abc", [](clsString& s) { s.InsertChar(1, 'X'); }, "aXbc"},
        {"insert char end", "abc", [](clsString& s) { s.InsertChar(3, 'X'); }, "abcX"},
        {"insert char past", "abc", [](clsString& s) { s.InsertChar(4, 'X'); }, "abc"},
        {"insert char neg", "abc", [](clsString& s) { s.InsertChar(-1, 'X'); }, "abc"},
        {"insert char none", std::nullopt, [](clsString& s) { s.InsertChar(0, 'X'); }, "X"},

        {"move right", "abcde", [](clsString& s) { s.MoveChar(0, 3); }, "bcdae"},
        {"move left", "abcde", [](clsString& s) { s.MoveChar(4, 1); }, "aebcd"},
        {"move to last", "abcde", [](clsString& s) { s.MoveChar(1, 4); }, "acdeb"},
        {"move same", "abcde", [](clsString& s) { s.MoveChar(2, 2); }, "abcde"},
        {"move out of range", "abcde", [](clsString& s) { s.MoveChar(5, 0); }, "abcde"},
        {"move negative", "abcde", [](clsString& s) { s.MoveChar(1, -1); }, "abcde"},
    };
    ExpectOps(cases);
}

TEST(ClsstringEdit, GrowthOfInsertions) {
    clsString none;
    none.Insert(0, clsString("XY"));
    // Insert reserves the summed length without extra bytes: 2 * 3 / 2 + 8 = 11.
    EXPECT_EQ(none.Capacity(), 11);

    clsString c;
    c.InsertChar(0, 'X');
    // InsertChar reserves eight more than the present length, so an empty string gets 8 * 3 / 2 +
    // 8 = 20.
    EXPECT_EQ(c.Capacity(), 20);

    // InsertChar fills the capacity to the last byte before it grows.
    clsString s("abc");
    s.Append("defghijklmn", 11); // length 14, capacity 15
    // The append operators would have grown at this length. Here the 15th byte still goes in, and
    // the terminator then lies at index 15, the capacity itself.
    s.InsertChar(0, '0');
    EXPECT_EQ(s.Length(), 15);
    EXPECT_EQ(s.Capacity(), 15);
    EXPECT_EQ(s[15], '\0');
    s.InsertChar(15, '!');
    // Length 15 plus 8 is 23, and 23 * 3 / 2 + 8 = 34 + 8 = 42.
    EXPECT_EQ(s.Capacity(), 42);
    EXPECT_EQ(s.View(), "0abcdefghijklmn!");

    clsString t("abc");
    // 3 + 12 = 15 reaches the capacity, so Insert grows by the same rule as a block append, to 30,
    // and must carry both halves of the old text over.
    t.Insert(1, clsString("012345678901"));
    EXPECT_EQ(t.Capacity(), 30);
    EXPECT_EQ(t.View(), "a012345678901bc");
}

TEST(ClsstringEdit, DropLeftWithNegativeCountFreesTheBuffer) {
    clsString s("abc");
    // A negative count is not ignored as in DropRight but releases the block. Dropping exactly the
    // whole text, as below, only sets the length to 0, so the two empty results differ in
    // HasBuffer().
    s.DropLeft(-1);
    EXPECT_FALSE(s.HasBuffer());
    EXPECT_EQ(s.Capacity(), 0);

    clsString t("abc");
    t.DropLeft(3);
    EXPECT_TRUE(t.HasBuffer());
    EXPECT_EQ(t.Length(), 0);
}

TEST(ClsstringEdit, PutNulCutsOnlyTheCStringView) {
    clsString s("abc");
    // Writes the byte without touching the length. Length() and View() still cover three bytes
    // while C functions see one, so code that mixes both views gets different answers after this
    // call.
    s.PutNul(1);
    EXPECT_EQ(s.Length(), 3);
    EXPECT_EQ(std::strlen(s.c_str()), 1u);
    s.PutNul(-1);
    // Valid positions go up to Capacity() - 1. Neither call changes a byte, which the full view
    // below confirms.
    s.PutNul(s.Capacity()); // outside the usable size: ignored
    EXPECT_EQ(s.View(), "a\0c"sv);
    clsString none;
    none.PutNul(0);
    EXPECT_FALSE(none.HasBuffer());
}

TEST(ClsstringEdit, WriteAtStaysInsideTheText) {
    // A write is all or nothing: it succeeds only if pos + n stays within the six bytes, and never
    // extends the text. Position 4 with 3 bytes would end at 7 and is refused whole. The INT_MAX
    // row would overflow in a plain sum, and zero bytes count as success.
    struct Case {
        int pos, n;
        bool ok;
        std::string_view after;
    } cases[] = {
        {2, 3, true, "abXYZf"},        {3, 3, true, "abcXYZ"},   {4, 3, false, "abcdef"},
        {0, 0, true, "abcdef"},        {-1, 2, false, "abcdef"}, {0, -1, false, "abcdef"},
        {INT_MAX, 3, false, "abcdef"},
    };
    for (const auto& c : cases) {
        clsString s("abcdef");
        EXPECT_EQ(s.WriteAt(c.pos, c.n, "XYZ"), c.ok) << c.pos << "," << c.n;
        EXPECT_EQ(s.View(), c.after) << c.pos << "," << c.n;
    }
}

TEST(ClsstringEdit, FirstAndLast) {
    // Both answer 0 when there is nothing to read, which a caller cannot tell from a text that
    // really starts or ends with a NUL.
    EXPECT_EQ(clsString().First(), 0);
    EXPECT_EQ(clsString().Last(), 0);
    EXPECT_EQ(clsString("").Last(), 0);
    EXPECT_EQ(clsString("abc").First(), 'a');
    EXPECT_EQ(clsString("abc").Last(), 'c');
    EXPECT_EQ(clsString("a\xE9").Last(), 0xE9); // 0..255, never negative
    EXPECT_EQ(clsString("\xE9").First(), '\xE9');
}

TEST(ClsstringEdit, CopyToFillsExactlyWhatItSays) {
    // The target starts one byte into a sentinel array, so that writes before
    // it show too.
    struct Case {
        std::optional<std::string_view> text;
        int size;
        // With this set a NUL goes to index size, one place after the counted bytes, so the target
        // needs size + 1 bytes. For size 8 the long text fills eight bytes and the NUL is the
        // ninth.
        bool terminate;
        // Index 0 is the guard before the target and the tail is the guard behind it. Texts
        // shorter than size are filled up with NULs to that size, and a longer one is cut without
        // a terminator unless one is asked for.
        std::string_view array; // all 14 bytes afterwards
    } cases[] = {
        {"abc", 8, false, "Zabc\0\0\0\0\0ZZZZZ"sv},    {"0123456789", 8, false, "Z01234567ZZZZZ"sv},
        {"abc", 8, true, "Zabc\0\0\0\0\0\0ZZZZ"sv},    {"0123456789", 8, true, "Z01234567\0ZZZZ"sv},
        {"abc", 3, true, "Zabc\0ZZZZZZZZZ"sv},         {"abc", 3, false, "ZabcZZZZZZZZZZ"sv},
        {"ab\0c"sv, 6, false, "Zab\0c\0\0ZZZZZZZ"sv},  {"abc", 0, false, "ZZZZZZZZZZZZZZ"sv},
        {"abc", -1, false, "ZZZZZZZZZZZZZZ"sv},        {"abc", -1, true, "ZZZZZZZZZZZZZZ"sv},
        {std::nullopt, 4, false, "Z\0ZZZZZZZZZZZZ"sv},
    };
    for (const auto& c : cases) {
        char array[14];
        std::memset(array, 'Z', sizeof array);
        // A string without a buffer behaves differently from a short text: it sets just the first
        // byte to NUL and leaves the rest of the target alone, as the last row shows.
        Make(c.text).CopyTo(array + 1, c.size, c.terminate);
        EXPECT_EQ(std::string_view(array, sizeof array), c.array)
            << (c.text ? *c.text : "(none)") << " size " << c.size << " terminate " << c.terminate;
    }
    clsString("abc").CopyTo(nullptr, 8, true); // nothing, no crash
}

// --- Readers for binary decoders -------------------------------------------

TEST(ClsstringReaders, ReadByte) {
    clsString s("ab");
    int pos = 0;
    // The position is passed by reference and moves on by one for each byte read, so calls in a
    // row walk through the text.
    EXPECT_EQ(s.ReadByte(pos), 'a');
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(s.ReadByte(pos), 'b');
    EXPECT_EQ(pos, 2);
    // The end is reported through the position, not the value: 0 could be a real byte, so a
    // decoder has to test for -1. Once there, further calls keep answering 0 and -1.
    EXPECT_EQ(s.ReadByte(pos), 0);
    EXPECT_EQ(pos, -1);
    EXPECT_EQ(s.ReadByte(pos), 0);
    EXPECT_EQ(pos, -1);

    pos = 0;
    EXPECT_EQ(clsString().ReadByte(pos), 0);
    EXPECT_EQ(pos, -1);
    // Adding one to this position would overflow an int, so the bounds have to be tested before it
    // is moved.
    pos = INT_MAX;
    EXPECT_EQ(s.ReadByte(pos), 0);
    EXPECT_EQ(pos, -1);
}

TEST(ClsstringReaders, ReadInt64AtIsLittleEndian) {
    clsString s("\x01\x02\x03\x04\x05\x06\x07\x08\xFF\xFF"sv);
    int pos = 0;
    // The first byte is the lowest one: 01 ends up at the right of the number and 08 at the left.
    EXPECT_EQ(s.ReadInt64At(pos), 0x0807060504030201LL);
    EXPECT_EQ(pos, 8);
    pos = 2;
    // Bytes 2 to 9 are 03 to 08 and then FF FF, so the two high bytes are set and the result is
    // negative. The read ends exactly at the length of 10, the last position that still has eight
    // bytes.
    EXPECT_EQ(s.ReadInt64At(pos), static_cast<std::int64_t>(0xFFFF080706050403ULL));
    EXPECT_EQ(pos, 10);

    struct Case {
        // None of these leaves eight bytes: position 3 would need index 10. The values near both
        // ends of the int range would wrap if the end were worked out as pos + 8.
        int pos;
    } shortCases[] = {{3}, {9}, {10}, {11}, {-1}, {-8}, {INT_MAX - 2}, {INT_MIN}};
    for (const auto& c : shortCases) {
        int p = c.pos;
        EXPECT_EQ(s.ReadInt64At(p), 0) << c.pos;
        // A failed read puts the position at Length(), for negative starts too. ReadByte uses -1
        // for the same purpose, so a decoder that mixes both must know which one it called.
        EXPECT_EQ(p, s.Length()) << c.pos;
    }
    int p = 0;
    EXPECT_EQ(clsString().ReadInt64At(p), 0);
    EXPECT_EQ(p, 0);
}

TEST(ClsstringReaders, ReadBytesAdvancesEvenPastTheEnd) {
    const clsString s("abcdef");
    struct Case {
        // The position moves by the full count even when fewer bytes are there: reading 5 at 4
        // returns "ef" and goes to 9. Comparing the position with the length afterwards thus
        // reveals a short read. Counts of 0 and below leave it in place, and a negative start
        // returns nothing but still moves on.
        int pos, n;
        std::string_view result;
        int posAfter;
    } cases[] = {
        {1, 3, "bcd", 4}, {4, 5, "ef", 9}, {9, 2, "", 11}, {6, 1, "", 7},
        {2, 0, "", 2},    {2, -1, "", 2},  {-2, 3, "", 1},
    };
    for (const auto& c : cases) {
        int pos = c.pos;
        EXPECT_EQ(ReadBytes(s, pos, c.n).View(), c.result) << c.pos << "," << c.n;
        EXPECT_EQ(pos, c.posAfter) << c.pos << "," << c.n;
    }
    int pos = 0;
    EXPECT_EQ(ReadBytes(clsString("a\0b"sv), pos, 3).View(), "a\0b"sv);

    // Counts come from files: a position near the top of the range stays past
    // the end instead of wrapping round to a readable one.
    pos = INT_MAX - 1;
    // INT_MAX - 1 + 5 does not fit an int. Only the side on which the position lands is checked,
    // not its exact value.
    EXPECT_EQ(ReadBytes(s, pos, 5).Length(), 0);
    EXPECT_GT(pos, s.Length());
    pos = 2;
    // The large count is cut to the four bytes that remain, and the second call starts from the
    // position this one left behind.
    EXPECT_EQ(ReadBytes(s, pos, INT_MAX).View(), "cdef");
    EXPECT_GT(pos, s.Length());
    EXPECT_EQ(ReadBytes(s, pos, INT_MAX).Length(), 0);
    EXPECT_GT(pos, s.Length());
}

// --- Files ---------------------------------------------------------------

TEST(ClsstringFile, SaveAndLoadKeepEveryByte) {
    TempDir dir;
    const std::string file = dir.File("data.bin");
    // Fourteen bytes with a NUL, a line break and 0xFF. A C string write would stop at the NUL,
    // and a text-mode stream on some platforms would alter the \r\n.
    const auto bytes = "hello\0world\r\n\xFF"sv;
    clsString s(bytes);
    EXPECT_TRUE(s.SaveToFile(clsString(file.c_str())));
    EXPECT_EQ(ReadWholeFile(file), bytes);

    clsString back("old text");
    EXPECT_EQ(back.LoadFromFile(clsString(file.c_str())), static_cast<int>(bytes.size()));
    EXPECT_EQ(back.View(), bytes);
    // 14 * 3 / 2 + 8 = 29. The old text had left a capacity of 23, which would have been enough,
    // so the number shows that loading does not simply reuse the earlier buffer.
    EXPECT_EQ(back.Capacity(), 29); // reserve(14)
    EXPECT_EQ(back[back.Length()], '\0');
}

TEST(ClsstringFile, SaveOverwritesOrAppends) {
    TempDir dir;
    const std::string file = dir.File("t.txt");
    const clsString path(file.c_str());
    // Longer than what is saved over it, so leftovers would show if the file were overwritten
    // without being cut first.
    WriteWholeFile(file, "a much longer old content");
    EXPECT_TRUE(clsString("abc").SaveToFile(path, true));
    EXPECT_EQ(ReadWholeFile(file), "abc");
    EXPECT_TRUE(clsString("def").SaveToFile(path, false));
    EXPECT_EQ(ReadWholeFile(file), "abcdef");

    const std::string fresh = dir.File("fresh.txt");
    // Appending to a file that does not exist creates it.
    EXPECT_TRUE(clsString("x").SaveToFile(clsString(fresh.c_str()), false));
    EXPECT_EQ(ReadWholeFile(fresh), "x");
}

TEST(ClsstringFile, SavingAnEmptyStringAnswersFalse) {
    TempDir dir;
    const std::string file = dir.File("t.txt");
    const clsString path(file.c_str());

    // With overwrite the file is truncated all the same.
    WriteWholeFile(file, "content");
    // False here does not mean that the disk was left alone: the file is opened, and so emptied,
    // before it turns out that there is nothing to write. A caller that must keep the old content
    // has to check for an empty string first.
    EXPECT_FALSE(clsString().SaveToFile(path, true));
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(ReadWholeFile(file), "");

    WriteWholeFile(file, "content");
    EXPECT_FALSE(clsString("").SaveToFile(path, false));
    EXPECT_EQ(ReadWholeFile(file), "content");

    const std::string created = dir.File("created.txt");
    EXPECT_FALSE(clsString().SaveToFile(clsString(created.c_str()), false));
    // Opening for append also creates the file before the false answer is given.
    EXPECT_TRUE(std::filesystem::exists(created));
}

TEST(ClsstringFile, FailedSavesAnswerFalse) {
    TempDir dir;
    struct Case {
        // Three kinds of failure: a folder that is not there, a path that is itself a folder, and
        // a Linux device that opens normally but refuses each write for lack of space.
        std::string path;
        bool overwrite;
        int size;
    } cases[] = {
        {dir.File("missing/t.txt"), true, 3},
        {dir.File("missing/t.txt"), false, 3},
        {dir.Path(), true, 3},
        {"/dev/full", true, 3}, // the write only fails when the stream is flushed
        {"/dev/full", false, 3},
        {"/dev/full", true, 100000},
    };
    for (const auto& c : cases) {
        clsString s(std::string(c.size, 'x'));
        // The stream holds small writes back, so three bytes seem to succeed until they are
        // flushed. The result may only be given after the flush or close, while the 100000 bytes
        // can fail during the write itself.
        EXPECT_FALSE(s.SaveToFile(clsString(c.path.c_str()), c.overwrite))
            << c.path << " overwrite " << c.overwrite << " size " << c.size;
    }
    // Saving must not create folders that are missing on the way to the file.
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
}

TEST(ClsstringFile, FailedLoadsLeaveNoBuffer) {
    TempDir dir;
    WriteWholeFile(dir.File("empty.txt"), "");
    const std::string paths[] = {dir.File("empty.txt"), dir.File("missing.txt"),
                                 dir.File("missing/x.txt"), dir.Path(), ""};
    for (const auto& p : paths) {
        // Starts with text, so the checks show that a failed load discards the earlier content
        // too. An empty file ends the same way as a missing one, which means a result of 0 does
        // not say which of them it was.
        clsString s("previous text");
        EXPECT_EQ(s.LoadFromFile(clsString(p.c_str())), 0) << p;
        EXPECT_FALSE(s.HasBuffer()) << p;
        EXPECT_EQ(s.Length(), 0) << p;
    }
}

TEST(ClsstringFile, PathsGoThroughTheSystemPathForm) {
    TempDir dir;
    // Backslashes separate the parts; names are Windows-1252 inside the system.
    const clsString path((dir.Path() + "\\caff\xE8.txt").c_str());
    EXPECT_TRUE(clsString("abc").SaveToFile(path));
    EXPECT_EQ(ReadWholeFile(dir.File("caff\xC3\xA8.txt")), "abc");
    clsString back;
    EXPECT_EQ(back.LoadFromFile(path), 3);
    EXPECT_EQ(back.View(), "abc");
}

// --- Comparison ----------------------------------------------------------

TEST(ClsstringCompare, WithCStrings) {
    // A position at or past the end compares as an empty text, so "abc" at 7 lies before "x" and
    // equals "". A negative position gives a positive result whatever the other text is. Null
    // counts as empty. Comparison with a C string ends at the first NUL, so "ab", NUL, "cd" equals
    // "ab".
    struct Case {
        std::optional<std::string_view> text;
        int pos;
        const char* other;
        bool caseSensitive;
        int sign;
    } cases[] = {
        {std::nullopt, 0, "", true, 0},
        {"", 0, "", true, 0},
        {"abc", 0, "", true, 1},
        {"abc", 0, nullptr, true, 1},
        {std::nullopt, 0, nullptr, true, 0},
        {"abc", 0, "abc", true, 0},
        {"abc", 0, "abd", true, -1},
        {"abd", 0, "abc", true, 1},
        {"ab", 0, "abc", true, -1},
        {"abc", 0, "ab", true, 1},
        {"abc", 0, "ABC", true, 1},
        {"abc", 0, "ABC", false, 0},
        {"abc", 0, "ABD", false, -1},
        {"\xE9", 0, "\xC9", false, 1}, // bytes 128..255 have no case
        {"abc", 1, "bc", true, 0},
        {"abc", 1, "b", true, 1},
        {"abc", 3, "x", true, -1},
        {"abc", 3, "", true, 0},
        {"abc", 7, "x", true, -1},
        {"abc", -1, "a", true, 1},
        {"ab\0cd"sv, 0, "ab", true, 0}, // up to the NUL
    };
    for (const auto& c : cases) {
        const clsString s = Make(c.text);
        EXPECT_EQ(Sign(s.CompareAt(c.pos, c.other, c.caseSensitive)), c.sign)
            << (c.text ? *c.text : "(none)") << " @" << c.pos << " "
            << (c.other ? c.other : "(null)");
        // Compare must agree with CompareAt from position 0, so these rows serve both functions.
        if (c.pos == 0) {
            EXPECT_EQ(Sign(s.Compare(c.other, c.caseSensitive)), c.sign);
        }
    }
    // Without case the result is the difference of the folded bytes.
    EXPECT_EQ(clsString("abc").Compare("ABX", false), 'C' - 'X');
}

// Between two strings the lengths count as well. When one is the beginning of the other, the
// result is the difference in length: "abcdef" against "abc" gives 3. A negative position again
// gives a positive result, even for equal texts.
TEST(ClsstringCompare, WithStrings) {
    struct Case {
        std::optional<std::string_view> text;
        int pos;
        std::optional<std::string_view> other;
        bool caseSensitive;
        int result;
    } cases[] = {
        {"abc", 0, "abc", true, 0},
        {"abcd", 0, "abc", true, 1}, // a longer remainder orders after
        {"abc", 0, "abcd", true, -1},
        {"abcdef", 0, "abc", true, 3},
        {"abc", 0, "", true, 1},
        {"abc", 0, std::nullopt, true, 1},
        {"", 0, "a", true, -1},
        {std::nullopt, 0, "a", true, -1},
        {std::nullopt, 0, std::nullopt, true, 0},
        {"", 0, "", true, 0},
        {"abc", 1, "bc", true, 0},
        {"abc", 1, "b", true, 1},
        {"abc", 3, "x", true, -1},
        {"abc", 5, "", true, 0},
        {"abc", -1, "abc", true, 1},
        {"ABC", 0, "abc", false, 0},
        {"ABC", 0, "abc", true, -1},
        {"\xE9", 0, "\xC9", false, 1},
    };
    for (const auto& c : cases) {
        const clsString s = Make(c.text);
        const clsString o = Make(c.other);
        const int got = s.CompareAt(c.pos, o, c.caseSensitive);
        // Results of -1, 0 and 1 in the table stand for a sign only, and any other value must
        // match exactly. A row that wants an exact difference of 1 cannot be expressed this way.
        if (c.result == 0 || c.result == 1 || c.result == -1)
            EXPECT_EQ(Sign(got), c.result) << (c.text ? *c.text : "(none)") << " @" << c.pos;
        else
            EXPECT_EQ(got, c.result) << (c.text ? *c.text : "(none)") << " @" << c.pos;
        if (c.pos == 0) {
            EXPECT_EQ(Sign(s.Compare(o, c.caseSensitive)), Sign(c.result));
        }
    }
}

TEST(ClsstringCompare, EqualityOperators) {
    // Between two strings all bytes up to the length count, also those after a NUL, and trailing
    // blanks make a difference.
    EXPECT_TRUE(clsString("a\0b"sv) == clsString("a\0b"sv));
    EXPECT_FALSE(clsString("a\0b"sv) == clsString("a\0c"sv));
    EXPECT_FALSE(clsString("ab") == clsString("AB"));
    EXPECT_FALSE(clsString("ab") == clsString("ab "));
    // A string that never had a buffer equals one that is empty but has one; equality looks at the
    // text only.
    EXPECT_TRUE(clsString() == Bytes(""));
    EXPECT_TRUE(clsString("ab") == "ab");
    EXPECT_FALSE(clsString("ab") == "AB");
    EXPECT_FALSE(clsString("ab") == "abc");
    EXPECT_TRUE(clsString() == "");
}

TEST(ClsstringCompare, IsBlank) {
    // The scan ends at the first NUL, so two blanks followed by a NUL and a letter still count as
    // blank. An empty string is blank for any filler, and a tab is not a blank.
    struct Case {
        std::optional<std::string_view> text;
        char filler;
        bool blank;
    } cases[] = {
        {std::nullopt, ' ', true}, {"", 0, true},     {"   ", ' ', true},     {" a ", ' ', false},
        {"abc", 0, false},         {"xx", 'x', true}, {"  \0a"sv, ' ', true}, {"\t", ' ', false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Make(c.text).IsBlank(c.filler), c.blank) << (c.text ? *c.text : "(none)");
}

TEST(ClsstringCompare, StrNLen) {
    // Null gives 0. For a real text the limit also bounds how far it reads, so data without a
    // terminator can be measured.
    EXPECT_EQ(StrNLen(nullptr, 5), 0);
    EXPECT_EQ(StrNLen("abc", 2), 2);
    EXPECT_EQ(StrNLen("abc", 10), 3);
    EXPECT_EQ(StrNLen("a\0b", 3), 1);
    EXPECT_EQ(StrNLen("abc", 0), 0);
}

// --- Match ---------------------------------------------------------------

TEST(ClsstringMatch, Flags) {
    constexpr int kCmp = clsString::kMatchCompare, kEq = clsString::kMatchEqual,
                  kHas = clsString::kMatchContains, kStarts = clsString::kMatchStarts,
                  kEnds = clsString::kMatchEnds, kLike = clsString::kMatchLike,
                  kTrail = clsString::kMatchIgnoreTrailingBlanks, kExact = clsString::kMatchExact,
                  kWithin = clsString::kMatchWithin;
    struct Case {
        // Missing and empty are separate cases here. A missing text starts with a missing pattern,
        // yet a missing text does not equal a missing pattern, and even "" against "" is no match
        // for kEq while kExact accepts it. The rows fix these answers one by one, so a change that
        // tidies them up will show.
        std::optional<std::string_view> text;
        const char* pattern; // null: no pattern
        int patternLength;
        int flags;
        // Rows with kLike ignore this, as that mode never looks at case. The other modes fold
        // ASCII letters only when it is false.
        bool caseSensitive;
        int want; // for kCmp only the sign counts
    } cases[] = {
        // Missing text or pattern.
        {std::nullopt, "a", -1, kCmp, true, -1},
        {"a", nullptr, -1, kCmp, true, 1},
        {std::nullopt, nullptr, -1, kCmp, true, 0},
        {std::nullopt, nullptr, -1, kStarts, true, 1},
        {std::nullopt, "a", -1, kStarts, true, 0},
        {"a", nullptr, -1, kLike, true, 0},
        {"a", nullptr, -1, kHas, true, 1},
        {std::nullopt, "a", -1, kHas, true, 0},
        {std::nullopt, nullptr, -1, kEq, true, 0},
        // Exact: full lengths, inner NULs included.
        {"a\0b"sv, "a\0b", 3, kExact, true, 1},
        {"a\0b"sv, "a\0c", 3, kExact, true, 0},
        {"ab", "ab ", -1, kExact, true, 0},
        {"ab", "AB", -1, kExact, false, 1},
        {"", "", -1, kExact, true, 1},
        // Empty values.
        {"", "", -1, kEq, true, 0},
        {"abc", "", -1, kHas, true, 1},
        {"abc", "", -1, kStarts, true, 0},
        {"abc", "", -1, kEnds, true, 0},
        {"abc", "", -1, kCmp, true, 1},
        {"", "a", -1, kCmp, true, -1},
        {"", "", -1, kLike, true, 1},
        {"abc", "", -1, kLike, true, 0},
        {"   ", "", -1, kHas | kTrail, true, 1},
        // Comparison and equality.
        {"abc", "abd", -1, kCmp, true, -1},
        {"abd", "abc", -1, kCmp, true, 1},
        {"ab", "abc", -1, kCmp, true, -1},
        {"ABC", "abc", -1, kCmp, false, 0},
        {"abc", "ABC", -1, kEq, false, 1},
        {"abc", "ABC", -1, kEq, true, 0},
        {"ab  ", "ab", -1, kEq | kTrail, true, 1},
        {"ab  ", "ab", -1, kEq, true, 0},
        {"ab", "ab   ", -1, kEq | kTrail, true, 1},
        {"ab\0cd"sv, "ab", -1, kEq, true, 1},     // the text ends at its first NUL
        {"abcxx", "abcdef", 3, kStarts, true, 1}, // pattern length given
        // Starts, ends, contains, within.
        {"abcdef", "abc", -1, kStarts, true, 1},
        {"ab", "abc", -1, kStarts, true, 0},
        {"abcdef", "def", -1, kEnds, true, 1},
        {"abcdef", "abc", -1, kEnds, true, 0},
        {"abcdef", "cde", -1, kHas, true, 1},
        {"abcdef", "xyz", -1, kHas, true, 0},
        {"ABCDEF", "cde", -1, kHas, false, 1},
        {"ABCDEF", "cde", -1, kHas, true, 0},
        {"\xE9t\xE9", "\xC9", -1, kHas, false, 0},
        {"cd", "abcdef", -1, kWithin, true, 1},
        {"abcdef", "cd", -1, kWithin, true, 0},
        {"abc  ", "bc", -1, kEnds | kTrail, true, 1},
        {"ab\0cd"sv, "cd", -1, kEnds, true, 0},
        // The first bit set, in the order starts, ends, contains, within, decides.
        {"abcdef", "cde", -1, kHas | kStarts, true, 0},
        {"abcdef", "abc", -1, kHas | kEnds, true, 0},
        {"abcdef", "cd", -1, kHas | kWithin, true, 1},
        {"abc", "abd", -1, kCmp | kStarts, true, -1},
        // Like.
        {"abcdef", "abc%", -1, kLike, true, 1},
        {"xabc", "abc%", -1, kLike, true, 0},
        {"xxabc", "%abc", -1, kLike, true, 1},
        {"abcx", "%abc", -1, kLike, true, 0},
        {"xabcx", "%abc%", -1, kLike, true, 1},
        {"xabx", "%abc%", -1, kLike, true, 0},
        {"aXbYc", "a%b%c", -1, kLike, true, 1},
        {"aXbYd", "a%b%c", -1, kLike, true, 0},
        {"aXc", "a%b%c", -1, kLike, true, 0},
        {"abxab", "ab", -1, kLike, true, 1},
        {"abx", "ab", -1, kLike, true, 0},
        {"ABCdef", "abc%", -1, kLike, true, 1}, // like ignores case always
        {"xyz", "%", -1, kLike, true, 1},
        {"", "%", -1, kLike, true, 0},
        {"axbxd", "a%b%c%d", -1, kLike, true, 1}, // only the first middle part
        {"abc  ", "%bc", -1, kLike | kTrail, true, 1},
        // Bits with no meaning.
        {"abc", "abc", -1, 0, true, 0},
        {"abc", "abc", -1, 0x4, true, 0},
    };
    for (const auto& c : cases) {
        const clsString s = Make(c.text);
        const int got = s.Match(c.pattern, c.flags, c.patternLength, c.caseSensitive);
        // Only the compare mode returns an ordered number whose size is left open. The other modes
        // answer exactly 0 or 1, so their result is checked as it is.
        const int want = c.flags & kCmp ? Sign(got) : got;
        EXPECT_EQ(want, c.want) << "text «" << (c.text ? *c.text : "(none)") << "» pattern «"
                                << (c.pattern ? c.pattern : "(null)") << "» flags 0x" << std::hex
                                << c.flags;
    }
}

TEST(ClsstringMatch, StringFormsAndShortcuts) {
    const clsString s("Hello World");
    EXPECT_EQ(s.Match(clsString("hello"), clsString::kMatchStarts, false), 1);
    EXPECT_EQ(s.Match(clsString("hello"), clsString::kMatchStarts, true), 0);
    // A string without a buffer passes a null pattern, and "contains" answers 1 for it. Callers
    // that search with an optional text get a match when that text was never set.
    EXPECT_EQ(s.Match(clsString(), clsString::kMatchContains), 1); // null pattern
    EXPECT_TRUE(s.Contains(clsString("o W")));
    EXPECT_TRUE(s.Contains(clsString("O w"), false));
    EXPECT_FALSE(s.Contains(clsString("O w")));
    EXPECT_TRUE(s.StartsWith(clsString("Hell")));
    // These two guard against a match found elsewhere in the text: "ell" occurs at 1 and "Worl" at
    // 6, but neither touches the end that is asked about.
    EXPECT_FALSE(s.StartsWith(clsString("ell")));
    EXPECT_TRUE(s.EndsWith(clsString("WORLD"), false));
    EXPECT_FALSE(s.EndsWith(clsString("Worl")));
}

TEST(ClsstringMatch, StripUtf8Bom) {
    // The mark and "abc" are written as two literals because a hex escape takes in as many hex
    // digits as follow; joined, \xBF and "abc" would be read as one number.
    struct Case {
        std::optional<std::string_view> before, after;
    } cases[] = {
        {"\xEF\xBB\xBF"
         "abc",
         "abc"},
        {"\xEF\xBB\xBF", ""},
        {"\xEF\xBB", "\xEF\xBB"},
        {"abc", "abc"},
        {std::nullopt, ""},
    };
    for (const auto& c : cases) {
        clsString s = Make(c.before);
        // Only the complete three bytes are removed. Two of them stay as ordinary text, and a
        // string without a buffer is left alone.
        s.StripUtf8Bom();
        EXPECT_EQ(s.View(), *c.after);
    }
}

// --- Search --------------------------------------------------------------

TEST(ClsstringFind, Byte) {
    // A start below 0 or at the length finds nothing and is not moved into range. The scan also
    // ends at the first NUL, so a byte behind it is not found even though it lies within the
    // length. Ignoring case works for ASCII letters only.
    struct Case {
        std::optional<std::string_view> text;
        char c;
        int start;
        bool caseSensitive;
        int want;
    } cases[] = {
        {"abcabc", 'c', 0, true, 2},    {"abcabc", 'c', 3, true, 5},
        {"abcabc", 'C', 0, true, -1},   {"abcabc", 'C', 0, false, 2},
        {"abcabc", 'x', 0, true, -1},   {"abcabc", 'a', -1, true, -1},
        {"abcabc", 'a', 6, true, -1},   {std::nullopt, 'a', 0, true, -1},
        {"ab\0c"sv, 'c', 0, true, -1}, // the scan stops at the NUL
        {"\xE9", '\xC9', 0, false, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Make(c.text).Find(c.c, c.start, c.caseSensitive), c.want)
            << (c.text ? *c.text : "(none)") << " " << c.c << " from " << c.start;
}

TEST(ClsstringFind, SubstringOutsideQuotes) {
    // Quoted parts are skipped while searching, and a quote of the other kind inside one is plain
    // text: in 'a"b',"c'd",x the commas outside are at 5 and 11. An opening quote without a
    // partner hides all that follows. With xml the apostrophe in "it's" is outside a tag and opens
    // nothing, so "</p>" is found at 19; without xml that same apostrophe hides it.
    struct Case {
        std::optional<std::string_view> text;
        const char* sub;
        // When the search starts inside the text, quote tracking starts there too. The row
        // beginning at 6 sits on an opening double quote, so it skips to the comma at 11.
        int start;
        char quote1, quote2;
        bool xml, caseSensitive;
        int want;
    } cases[] = {
        {"abc abc", "bc", 0, 0, 0, false, true, 1},
        {"abc abc", "bc", 2, 0, 0, false, true, 5},
        {"abc abc", "bc", 6, 0, 0, false, true, -1}, // too few bytes left
        {"abc abc", "bc", -1, 0, 0, false, true, -1},
        {std::nullopt, "a", 0, 0, 0, false, true, -1},
        {"ABC", "bc", 0, 0, 0, false, false, 1},
        {"ABC", "bc", 0, 0, 0, false, true, -1},
        {"'a,b',c", ",", 0, 0, 0, false, true, 2},
        {"'a,b',c", ",", 0, '\'', 0, false, true, 5},
        {"\"a,b\",c", ",", 0, '\'', '"', false, true, 5},
        {"'a\"b',\"c'd\",x", ",", 0, '\'', '"', false, true, 5},
        {"'a\"b',\"c'd\",x", ",", 6, '\'', '"', false, true, 11},
        {"'a,b", ",", 0, '\'', 0, false, true, -1},  // the quote never closes
        {"'ab'c", "'c", 0, '\'', 0, false, true, 3}, // the closing quote is a candidate
        // Inner NULs are ordinary bytes of the text, for the plain and the quoted scan.
        {std::string_view("a\0bc\0bc", 7), "bc", 3, 0, 0, false, true, 5},
        {std::string_view("a\0bc\0bc", 7), "bc", 3, '\'', 0, false, true, 5},
        // In xml mode quotes count only inside tags.
        {"<p class='a>b'>it's</p>", "</p>", 0, '\'', 0, true, true, 19},
        {"<p class='a>b'>it's</p>", "</p>", 0, '\'', 0, false, true, -1},
        {"<p class='a>b'>it's</p>", ">", 0, '\'', 0, true, true, 14},
        {"<p class='a>b'>it's</p>", ">", 0, 0, 0, true, true, 11},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Make(c.text).Find(clsString(c.sub), c.start,
                                    {.quote1 = c.quote1,
                                     .quote2 = c.quote2,
                                     .xmlMode = c.xml,
                                     .caseSensitive = c.caseSensitive}),
                  c.want)
            << (c.text ? *c.text : "(none)") << " / " << c.sub << " from " << c.start;
}

// --- Pieces --------------------------------------------------------------

TEST(ClsstringPieces, FreeFunctions) {
    const clsString abc("abcdef");
    const clsString nul("ab\0cd"sv);
    // The special lengths differ: -1 in SubString runs to the end across NULs, and -2 stops at the
    // first NUL. Right gives an empty result when more is asked than there is, where Left and
    // SubString cut the count. Right and Rest also end at a NUL: the last four bytes of "ab", NUL,
    // "cd" give "b".
    struct Case {
        const char* name;
        clsString result;
        std::string_view want;
    } cases[] = {
        {"left", Left(abc, 3), "abc"},
        {"left long", Left(abc, 10), "abcdef"},
        {"left 0", Left(abc, 0), ""},
        {"left negative", Left(nul, -1), "ab"},
        {"left none", Left(clsString(), 2), ""},
        {"right", Right(abc, 2), "ef"},
        {"right 0", Right(abc, 0), ""},
        {"right all", Right(abc, 6), "abcdef"},
        {"right too long", Right(abc, 7), ""},
        {"right negative", Right(abc, -1), ""},
        {"right to NUL", Right(nul, 4), "b"},
        {"sub", SubString(abc, 2, 3), "cde"},
        {"sub to end", SubString(abc, 2, -1), "cdef"},
        {"sub cut", SubString(abc, 2, 10), "cdef"},
        {"sub huge", SubString(abc, 2, INT_MAX), "cdef"},
        {"sub zero", SubString(abc, 2, 0), ""},
        {"sub negative start", SubString(abc, -1, 2), ""},
        {"sub at length", SubString(abc, 6, 1), ""},
        {"sub with NULs", SubString(nul, 1, -1), "b\0cd"sv},
        {"sub to NUL", SubString(nul, 1, -2), "b"},
        {"sub from", SubString(abc, 2), "cdef"},
        {"sub from negative", SubString(abc, -1), ""},
        {"sub from end", SubString(abc, 6), ""},
        {"sub from past", SubString(abc, 10), ""},
        {"rest", Rest(nul, 1), "b"},
        {"rest at length", Rest(abc, 6), ""},
        {"rest negative", Rest(abc, -1), ""},
        {"replicate", Replicate('x', 3), "xxx"},
        {"replicate 0", Replicate('x', 0), ""},
        {"replicate negative", Replicate('x', -2), ""},
        {"after first", AfterFirst(clsString("a=b=c"), '='), "b=c"},
        {"after first, case", AfterFirst(clsString("aXb"), 'x'), "b"},
        {"after first absent", AfterFirst(clsString("abc"), '='), "abc"},
        {"after first absent empty", AfterFirst(clsString("abc"), '=', true), ""},
        {"after first at end", AfterFirst(clsString("abc="), '='), ""},
        {"after last", AfterLast(clsString("a/b/c"), '/'), "c"},
        {"after last absent", AfterLast(clsString("abc"), '/'), "abc"},
        {"after last at end", AfterLast(clsString("a/b/"), '/'), "a/b/"},
        {"after last at end, empty", AfterLast(clsString("a/b/"), '/', true), ""},
        {"after last stops at NUL", AfterLast(clsString("a/b\0c"sv), '/'), "c"},
        {"before last", BeforeLast(clsString("a/b/c"), '/'), "a/b"},
        {"before last at end", BeforeLast(clsString("abc/"), '/'), "abc"},
        {"before last at start", BeforeLast(clsString("/abc"), '/'), ""},
        {"before last absent", BeforeLast(clsString("abc"), '/'), "abc"},
        {"before last absent, clear", BeforeLast(clsString("abc"), '/', true), ""},
        {"before last keeps NULs", BeforeLast(clsString("a\0b/c"sv), '/'), "a\0b"sv},
        {"before last stops at NUL", BeforeLast(clsString("a/b\0c"sv), '/'), "a/b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result.View(), c.want) << c.name;
    // The pieces are new strings, so the source that most rows share must come out of them
    // unchanged.
    EXPECT_EQ(abc.View(), "abcdef");
}

TEST(ClsstringPieces, KeepAfterLastAndCutAtLastInPlace) {
    clsString a("a/b/c");
    // The return value is the new length, which equals the old one if the separator does not
    // occur.
    EXPECT_EQ(a.KeepAfterLast('/'), 1);
    EXPECT_EQ(a.View(), "c");

    clsString b("abc");
    EXPECT_EQ(b.KeepAfterLast('/'), 3);
    EXPECT_EQ(b.View(), "abc");

    clsString c("a/b/");
    // With the second argument set and nothing after the last separator, the buffer is released
    // and not just emptied. Without it the AfterLast rows show the text staying whole.
    EXPECT_EQ(c.KeepAfterLast('/', true), 0);
    EXPECT_FALSE(c.HasBuffer());

    clsString d("a/b/c");
    EXPECT_EQ(d.CutAtLast('/'), 3);
    EXPECT_EQ(d.View(), "a/b");

    clsString e("abc");
    // The separator is absent, and the flag turns "keep everything" into "keep nothing", again
    // freeing the buffer.
    EXPECT_EQ(e.CutAtLast('/', true), 0);
    EXPECT_FALSE(e.HasBuffer());

    clsString f("abc");
    EXPECT_EQ(f.CutAtLast('/'), 3);
    EXPECT_EQ(f.View(), "abc");

    clsString none;
    EXPECT_EQ(none.KeepAfterLast('/'), 0);
    EXPECT_EQ(none.CutAtLast('/'), 0);
    // An empty string answers 0 whether or not it has a buffer, and with either setting of the
    // flag.
    EXPECT_EQ(Bytes("").KeepAfterLast('/', true), 0);
    EXPECT_EQ(Bytes("").CutAtLast('/'), 0);
}

// --- Trimming and padding ------------------------------------------------

TEST(ClsstringTrim, TrimAndPad) {
    // Trim works on one given byte, TrimBlanks on blanks and line breaks but not on tabs. From the
    // right alone TrimBlanks keeps the first byte whatever it is, so three blanks leave one;
    // trimming both sides removes that one too. PadLeft keeps the right end when it has to cut,
    // PadRight the left end. Pad takes the side from the sign of the width: -5 turns "ab" into
    // "...ab", and -2 cuts "abcdef" to "ef".
    const OpCase cases[] = {
        {"both", "  ab  ", [](clsString& s) { s.Trim(); }, "ab"},
        {"left", "  ab  ", [](clsString& s) { s.TrimLeft(); }, "ab  "},
        {"right", "  ab  ", [](clsString& s) { s.TrimRight(); }, "  ab"},
        {"other byte", "xxabxx", [](clsString& s) { s.Trim('x'); }, "ab"},
        {"explicit both", "..a.", [](clsString& s) { s.Trim('.', true, false); }, "a"},
        {"all blanks", "    ", [](clsString& s) { s.Trim(); }, ""},
        {"all blanks left", "    ", [](clsString& s) { s.TrimLeft(); }, ""},
        {"all blanks right", "    ", [](clsString& s) { s.TrimRight(); }, ""},
        {"one blank", " ", [](clsString& s) { s.Trim(); }, ""},
        {"nothing to trim", "ab", [](clsString& s) { s.Trim(); }, "ab"},
        {"inner blanks", " a b ", [](clsString& s) { s.Trim(); }, "a b"},
        {"no buffer", std::nullopt, [](clsString& s) { s.Trim(); }, ""},
        {"empty", "", [](clsString& s) { s.Trim(); }, ""},

        {"blanks both", " \r\n ab \r\n", [](clsString& s) { s.TrimBlanks(); }, "ab"},
        {"blanks right", " \r\n ab \r\n", [](clsString& s) { s.TrimBlanks(false); }, " \r\n ab"},
        {"blanks only, right", "   ", [](clsString& s) { s.TrimBlanks(false); }, " "},
        {"line break only, right", "\r\n", [](clsString& s) { s.TrimBlanks(false); }, "\r"},
        {"blanks only, both", "   ", [](clsString& s) { s.TrimBlanks(); }, ""},
        {"blanks keep tabs", "\tab\t", [](clsString& s) { s.TrimBlanks(); }, "\tab\t"},
        {"blanks to NUL", "ab\0cd  "sv, [](clsString& s) { s.TrimBlanks(); }, "ab"},
        {"blanks none", std::nullopt, [](clsString& s) { s.TrimBlanks(); }, ""},

        {"pad right", "ab", [](clsString& s) { s.PadRight('.', 5); }, "ab..."},
        {"pad right cut", "abcdef", [](clsString& s) { s.PadRight('.', 5); }, "abcde"},
        {"pad right same", "abcde", [](clsString& s) { s.PadRight('.', 5); }, "abcde"},
        {"pad right none", std::nullopt, [](clsString& s) { s.PadRight('x', 3); }, "xxx"},
        {"pad left", "ab", [](clsString& s) { s.PadLeft('.', 5); }, "...ab"},
        {"pad left cut", "abcdef", [](clsString& s) { s.PadLeft('.', 5); }, "bcdef"},
        {"pad left none", std::nullopt, [](clsString& s) { s.PadLeft('x', 3); }, "xxx"},
        {"pad negative", "ab", [](clsString& s) { s.Pad('.', -5); }, "...ab"},
        {"pad cut", "abc", [](clsString& s) { s.Pad('.', 1); }, "a"},
        {"pad positive", "ab", [](clsString& s) { s.Pad('.', 4); }, "ab.."},
        {"pad negative cut", "abcdef", [](clsString& s) { s.Pad('.', -2); }, "ef"},
        {"pad zero", "abc", [](clsString& s) { s.Pad('.', 0); }, "abc"},
        // No width of 2^31 bytes can be reserved: the failed reserve empties the string.
        {"pad INT_MIN", "abc", [](clsString& s) { s.Pad('.', INT_MIN); }, ""},
        {"pad left INT_MIN", "abc", [](clsString& s) { s.PadLeft('.', INT_MIN); }, "abc"},
    };
    ExpectOps(cases);
}

// --- Character filters and case --------------------------------------------

TEST(ClsstringChars, FiltersAndCase) {
    // KeepChars ignores ASCII case, so a list of "ab" keeps 'B', and the list ends at its first
    // NUL. With a replacement byte the rejected bytes are exchanged one for one and the length
    // stays. Accented bytes are neither letters for KeepAlnum nor paired by case in ReplaceChar,
    // so \xC9 survives the replacement of \xE9.
    const OpCase cases[] = {
        {"remove", "a,b,,c", [](clsString& s) { s.RemoveChar(','); }, "abc"},
        {"remove NULs", "a\0b\0"sv, [](clsString& s) { s.RemoveChar('\0'); }, "ab"},
        {"remove none", std::nullopt, [](clsString& s) { s.RemoveChar(','); }, ""},
        {"keep chars", "aB1-b", [](clsString& s) { s.KeepChars(clsString("ab")); }, "aBb"},
        {"keep chars replace", "aB1-b", [](clsString& s) { s.KeepChars(clsString("ab"), '_'); },
         "aB__b"},
        {"keep chars to NUL", "abc", [](clsString& s) { s.KeepChars(clsString("ab\0c"sv)); }, "ab"},
        {"keep alnum", "a-b c1!", [](clsString& s) { s.KeepAlnum(); }, "abc1"},
        {"keep alnum replace", "a-b c1!", [](clsString& s) { s.KeepAlnum('_'); }, "a_b_c1_"},
        {"keep alnum extra", "a-b c1!", [](clsString& s) { s.KeepAlnum(0, '-'); }, "a-bc1"},
        {"keep alnum accents", "\xE9t\xE9", [](clsString& s) { s.KeepAlnum(); }, "t"},
        {"replace char", "a-b-c", [](clsString& s) { s = s.ReplaceChar('-', '+'); }, "a+b+c"},
        {"replace char one case", "aAa", [](clsString& s) { s = s.ReplaceChar('a', 'x'); }, "xAx"},
        {"replace char both cases", "aAa", [](clsString& s) { s = s.ReplaceChar('a', 'x', true); },
         "xxx"},
        {"replace char accents", "\xE9\xC9",
         [](clsString& s) { s = s.ReplaceChar('\xE9', 'e', true); }, "e\xC9"},
        {"replace char digit", "1a1", [](clsString& s) { s = s.ReplaceChar('1', '2', true); },
         "2a2"},
    };
    ExpectOps(cases);

    const clsString source("a,b");
    // The free RemoveChar and the member ReplaceChar return new strings, while the member
    // RemoveChar in the table above changes its own. Dropping the result of ReplaceChar therefore
    // does nothing.
    EXPECT_EQ(RemoveChar(source, ',').View(), "ab");
    EXPECT_EQ(source.ReplaceChar(',', ';').View(), "a;b");
    EXPECT_EQ(source.View(), "a,b");
}

TEST(ClsstringChars, CaseMappingIsAsciiOnly) {
    struct Case {
        std::string_view text;
        // Capitalize starts a new word after each byte that is neither an ASCII letter nor a
        // digit: "l'aquila" becomes "L'Aquila", and the 'd' of "3d" stays small. CapitalizeFirst
        // changes the first byte alone and leaves capitals further on. Upper and lower case stop
        // at the first NUL.
        std::string_view upper, lower, capitalized, first;
    } cases[] = {
        {"abc\xE9z", "ABC\xE9Z", "abc\xE9z", "Abc\xE9Z", "Abc\xE9z"},
        {"ABC\xC9Z", "ABC\xC9Z", "abc\xC9z", "Abc\xC9Z", "ABC\xC9Z"},
        {"hello wORLD", "HELLO WORLD", "hello world", "Hello World", "Hello wORLD"},
        {"l'aquila mc-d", "L'AQUILA MC-D", "l'aquila mc-d", "L'Aquila Mc-D", "L'aquila mc-d"},
        {"3d tv", "3D TV", "3d tv", "3d Tv", "3d tv"},
        {"\xE9t\xE9", "\xE9T\xE9", "\xE9t\xE9", "\xE9T\xE9", "\xE9t\xE9"},
        {"ab\0cd"sv, "AB\0cd"sv, "ab\0cd"sv, "Ab\0cd"sv, "Ab\0cd"sv},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        const clsString s(c.text);
        EXPECT_EQ(UpperCase(s).View(), c.upper) << c.text;
        EXPECT_EQ(LowerCase(s).View(), c.lower) << c.text;
        EXPECT_EQ(CapitalizeFirst(s).View(), c.first) << c.text;
        EXPECT_EQ(s.View(), c.text);
    }
    // Capitalize: ASCII letters mapped only; accented bytes separate words.
    for (const auto& c : cases) {
        // The row with a NUL inside is left out of this check, so its expected value in the table
        // is not tested for Capitalize.
        if (c.text.find('\0') != std::string_view::npos) continue;
        EXPECT_EQ(Capitalize(clsString(c.text)).View(), c.capitalized) << c.text;
    }
    EXPECT_EQ(UpperCase(clsString()).Length(), 0);
}

// --- Replacement ---------------------------------------------------------

TEST(ClsstringReplace, Cases) {
    struct Case {
        // Matches are taken from left to right without overlap, so "aaa" with "aa" replaced gives
        // "ba". Empty text to find changes nothing. For wordStart the byte before a match must not
        // be a letter in the original text: in "abab" replaced by "a " the second "ab" follows a
        // 'b', and the blank written over that 'b' must not make it a word start. Nothing is
        // required after the match, so "catalog" changes as well.
        std::optional<std::string_view> text;
        std::string_view find, with;
        bool firstOnly, caseSensitive, wordStart;
        std::string_view result;
    } cases[] = {
        {"aXa", "a", "bb", false, true, false, "bbXbb"},
        {"aaa", "aa", "b", false, true, false, "ba"}, // no overlap
        {"aaaa", "aa", "b", false, true, false, "bb"},
        {"concat cat", "cat", "dog", false, true, true, "concat dog"},
        {"cat catalog", "cat", "dog", false, true, true, "dog dogalog"}, // start only
        {"x-cat \xE9"
         "cat",
         "cat", "dog", false, true, true,
         "x-dog \xE9"
         "dog"},
        {"Cat CAT", "cat", "dog", false, false, false, "dog dog"},
        {"Cat CAT", "cat", "dog", false, true, false, "Cat CAT"},
        {"\xE9", "\xC9", "e", false, false, false, "\xE9"},
        {"a,b,c", ",", ";", true, true, false, "a;b,c"},
        {"one two one", "one", "1", false, true, false, "1 two 1"},
        {"a,b,,c", ",", "", false, true, false, "abc"},
        {",,,", ",", "", false, true, false, ""},
        {"abc", "b", "X", false, true, false, "aXc"},
        {"abc", "x", "yy", false, true, false, "abc"},
        {"ab", "abc", "x", false, true, false, "ab"},
        {"abc", "", "x", false, true, false, "abc"},
        {std::nullopt, "a", "b", false, true, false, ""},
        {"a", "a", "aa", false, true, false, "aa"}, // replacements are not searched
        {"a\0a"sv, "a", "bb", false, true, false, "bb\0bb"sv},
        {"a\0a"sv, "a", "", false, true, false, "\0"sv},
        // A NUL to find is found like any other byte, at the very end too.
        {"x\0y\0"sv, "\0"sv, "-", false, true, false, "x-y-"},
        {"ab\0ab"sv, "b\0"sv, "", false, true, false, "aab"},
        {"abab", "ab", "abab", true, true, false, "abababab"sv.substr(0, 6)},
        // A word start is judged by the text's own byte before the place,
        // whatever a replacement of the same length wrote over it.
        {"abab", "ab", "a ", false, true, true, "a ab"},
        {"a-a-", "a-", "ab", false, true, true, "abab"},
    };
    for (const auto& c : cases) {
        clsString s = Make(c.text);
        s.Replace(clsString(c.find), clsString(c.with),
                  {.firstOnly = c.firstOnly,
                   .caseSensitive = c.caseSensitive,
                   .wordStart = c.wordStart});
        EXPECT_EQ(s.View(), c.result)
            << (c.text ? *c.text : "(none)") << ": " << c.find << " -> " << c.with;
        // Rows starting from nullopt never get a buffer, since there is nothing to replace in
        // them.
        if (s.HasBuffer()) {
            EXPECT_EQ(s.c_str()[s.Length()], '\0');
        }

        // The free function must give the same bytes as the member and leave its argument
        // untouched, which is why the original is built again here.
        const clsString original = Make(c.text);
        const clsString copy =
            Replace(original, clsString(c.find), clsString(c.with),
                    {.firstOnly = c.firstOnly,
                     .caseSensitive = c.caseSensitive,
                     .wordStart = c.wordStart});
        EXPECT_EQ(copy.View(), c.result) << "copy form";
        EXPECT_EQ(original.View(), c.text ? *c.text : "");
    }
}

namespace {

// Every match, left to right, none overlapping the one before.
std::string ReplacedByScan(const std::string& text, std::string_view find, std::string_view with) {
    // A plain model to compare with, built on std::string alone. The text to find must not be
    // empty: an empty match would move the position by 0 and the loop would never end.
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        // Near the end compare takes fewer bytes than asked for, and a shorter piece never equals
        // the text to find, so no separate bounds check is needed.
        if (text.compare(at, find.size(), find) == 0) {
            out += with;
            at += find.size();
        } else {
            out += text[at++];
        }
    }
    return out;
}

} // namespace

TEST(ClsstringReplace, ManyMatchesAndEveryStorage) {
    // Eighty bytes with forty matches. Replacing "a" by three bytes gives 160, replacing it by
    // nothing gives 40.
    std::string pairs;
    for (int i = 0; i < 40; ++i)
        pairs += "ab";
    struct Case {
        const char* name;
        std::string text;
        // The larger block puts a short text on the heap, so the result may end up in another kind
        // of storage than the source.
        int reserve; // a larger block first, 0: none
        std::string_view find, with;
    } cases[] = {
        {"forty growing", pairs, 0, "a", "xyz"},
        {"forty shrinking", pairs, 0, "a", ""},
        {"forty same", pairs, 0, "ab", "cd"},
        {"inner to inner", "ab", 0, "a", "cc"},
        {"inner to heap", "aa", 0, "a", std::string_view("bbbbbbbbbbbbbbbbbb")},
        {"heap to inner", "aa", 100, "a", "bbb"},
    };
    for (const auto& c : cases) {
        clsString s;
        if (c.reserve > 0) s.Reserve(c.reserve);
        // Assigning keeps the block reserved above, since the short text fits it with room to
        // spare.
        s = c.text.c_str();
        s.Replace(clsString(c.find), clsString(c.with));
        const std::string want = ReplacedByScan(c.text, c.find, c.with);
        EXPECT_EQ(s.View(), want) << c.name;
        if (c.with.size() > c.find.size()) {
            // Growing replacements build a buffer of just the new length plus 2. "aa" in a block
            // of 158 becomes "bbbbbb" with capacity 8, so a longer text can end with a smaller
            // capacity than before.
            EXPECT_EQ(s.Capacity(), static_cast<int>(want.size()) + 2) << c.name;
        }
        ExpectTwoNuls(s);
    }
}

TEST(ClsstringReplace, ExactSearchAgreesWithAByteScanAtEveryPlace) {
    // Texts of every length up to well past two 16-byte steps, of few
    // letters, so that copies of the first and last byte of find abound and
    // matches fall at the start, at the end, across every step's edge and
    // side by side.
    const std::string_view finds[] = {"a", "ab", "aa", "aba", "cab", "abcab", "aaaaaaaaaaaaaaaaab"};
    const std::string_view withs[] = {"", "x", "yz", "zzz", "longer than any find here"};
    // The fixed seed makes each run use the same texts, so a failure can be repeated. The unsigned
    // 32-bit product wraps by definition.
    std::uint32_t seed = 7;
    for (int length = 0; length <= 70; ++length) {
        std::string text;
        for (int i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            // Two higher bits of the state pick one of four places, and 'a' fills two of them.
            // That makes runs of 'a' frequent, and with them near matches for "aa", "aba" and the
            // long text of seventeen bytes.
            text += "aabc"[(seed >> 16) & 3];
        }
        for (std::string_view find : finds)
            for (std::string_view with : withs) {
                // Each combination starts from the unchanged text, as Replace works in place. The
                // text of length 0 leaves the string without a buffer, hence the test before the
                // NUL check.
                clsString s(text.c_str());
                s.Replace(clsString(find), clsString(with));
                EXPECT_EQ(s.View(), ReplacedByScan(text, find, with))
                    << "\"" << text << "\": " << find << " -> " << with;
                if (s.HasBuffer()) ExpectTwoNuls(s);
            }
    }

    // Hundreds of matches, growing past the stack and into the heap, and
    // shrinking; a match at each end.
    std::string many = "cat";
    // Together with the "cat" at the start this makes 601 matches in 4203 bytes, the last one
    // ending the text. Replacing by "tiger" adds two bytes for each and gives 5405, while "dog"
    // keeps the length.
    for (int i = 0; i < 600; ++i)
        many += i % 3 ? " the cat" : " scat";
    for (std::string_view with : {"", "dog", "tiger", "c"}) {
        clsString s(many.c_str());
        s.Replace(clsString("cat"), clsString(with));
        EXPECT_EQ(s.View(), ReplacedByScan(many, "cat", with)) << with;
        ExpectTwoNuls(s);
    }
}

TEST(ClsstringReplace, GrowingBuildsAnExactBufferShrinkingStaysInPlace) {
    clsString grow("aXa");
    grow.Replace(clsString("a"), clsString("bb"));
    EXPECT_EQ(grow.View(), "bbXbb");
    // "bbXbb" has five bytes, so the capacity is 7, less than the 15 that assigning "abc" gives.
    // There is little room left, and a block append soon after has to grow the string again.
    EXPECT_EQ(grow.Capacity(), 7); // new length + 2
    ExpectTwoNuls(grow);

    clsString shrink("one two one");
    const char* before = shrink.Buffer();
    const int capacity = shrink.Capacity();
    // The old bytes behind the text become 'Z', so after the text has shrunk from 11 to 7 bytes
    // the two NULs must have been written anew.
    Scribble(shrink);
    shrink.Replace(clsString("one"), clsString("1"));
    EXPECT_EQ(shrink.View(), "1 two 1");
    // A pointer into the string stays valid through a shrinking replacement, which does not hold
    // for a growing one.
    EXPECT_EQ(shrink.Buffer(), before);
    EXPECT_EQ(shrink.Capacity(), capacity);
    ExpectTwoNuls(shrink);

    clsString none("abc");
    const int capacityNone = none.Capacity();
    // The replacement is longer than the text to find, yet without a match no new buffer is built
    // and the capacity stays as it was.
    none.Replace(clsString("x"), clsString("yyyy"));
    EXPECT_EQ(none.Capacity(), capacityNone);
}
