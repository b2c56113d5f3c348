/*
 * Checks the byte scrambler through its free functions and through the string members built on it:
 * hex text under a password, and base64 text with a random prefix. Most tests scramble a fixed
 * byte pattern, undo it and compare, then try empty, null or negative-length input. The constants
 * behind the scrambling are shared by all calls, so a test that changes them must put the defaults
 * back before the next one runs.
 */
#include "QuilBase/Scrambler.h"

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quilbase;

namespace {

// A repeatable pattern with zero and high bytes in the longer texts: Bytes(3) holds 11, 48, 85.
// Each byte depends only on its index, so Bytes(19) begins with the whole of Bytes(16), which the
// tail test relies on.
std::string Bytes(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += static_cast<char>((i * 37 + 11) & 0xFF);
    return s;
}

const std::uint64_t kKeys[] = {
    ScrambleKey(1, 0),
    ScrambleKey(0xFFFFFFFF, 0xFFFFFFFF),
    ScrambleKey(0x12345678, 0),
    ScrambleKey(0, 0x00000001), // high half only
    ScrambleKey(0xA5A5A5A5, 0x5A5A5A5A),
};

// Restores the compiled-in constants when a test changes them.
struct SettingsGuard {
    // A destructor does this so that the defaults return even when a failed ASSERT leaves the test
    // early.
    ~SettingsGuard() { SetScramblerSettings(DefaultScramblerSettings()); }
};

} // namespace

TEST(ScramblerTest, ScrambleAndUnscrambleRoundTrip) {
    for (int n : {1, 2, 7, 8, 9, 64, 1000}) {
        for (std::uint64_t key : kKeys) {
            const std::string plain = Bytes(n);
            std::string work = plain;
            ScrambleBytes(key, work.data(), n);
            // A visible change is demanded only from eight bytes on; shorter texts are held to the
            // round trip alone.
            if (n >= 8) {
                EXPECT_NE(work, plain) << n << " " << key;
            }
            UnscrambleBytes(key, work.data(), n);
            EXPECT_EQ(work, plain) << n << " " << key;
        }
    }
}

TEST(ScramblerTest, KeyZeroAndEmptyInputsChangeNothing) {
    std::string plain = Bytes(32);
    std::string work = plain;
    ScrambleBytes(0, work.data(), 32);
    EXPECT_EQ(work, plain);
    UnscrambleBytes(0, work.data(), 32);
    EXPECT_EQ(work, plain);
    // The key is not zero here, so it is the length of 0 or -4 that must stop the work.
    ScrambleBytes(kKeys[0], work.data(), 0);
    ScrambleBytes(kKeys[0], work.data(), -4);
    EXPECT_EQ(work, plain);
    // There is nothing to compare: the calls must return without touching the null buffer,
    // although the length is positive.
    ScrambleBytes(kKeys[0], nullptr, 10);
    UnscrambleBytes(kKeys[0], nullptr, 10);
}

TEST(ScramblerTest, KeysAndSettingsChangeTheOutput) {
    const std::string plain = Bytes(40);
    auto scrambled = [&](std::uint64_t key) {
        std::string work = plain;
        ScrambleBytes(key, work.data(), 40);
        return work;
    };
    EXPECT_NE(scrambled(ScrambleKey(1, 0)), scrambled(ScrambleKey(2, 0)));
    // Only the low half drives the bytes.
    EXPECT_EQ(scrambled(ScrambleKey(7, 1)), scrambled(ScrambleKey(7, 2)));

    // Declared before the settings change, so the defaults come back at the end of the test.
    SettingsGuard guard;
    const std::string before = scrambled(kKeys[2]);
    ScramblerSettings changed = DefaultScramblerSettings();
    changed.byteAddend ^= 0x100;
    SetScramblerSettings(changed);
    EXPECT_EQ(GetScramblerSettings().byteAddend, changed.byteAddend);
    EXPECT_NE(scrambled(kKeys[2]), before);
}

TEST(ScramblerTest, StringMembersKeepEveryByte) {
    // The length is given because a C string would end after the first letter. The space after
    // \xFF also ends the hex escape.
    const std::string plain("a\0b\0\xFF tail", 10);
    clsString s(plain);
    s.Scramble(kKeys[4]);
    EXPECT_EQ(s.Length(), 10);
    EXPECT_NE(s.ToStd(), plain);
    s.Unscramble(kKeys[4]);
    EXPECT_EQ(s.ToStd(), plain);
    clsString empty;
    empty.Scramble(kKeys[4]).Unscramble(kKeys[4]);
    // Scrambling an empty string must not make it allocate.
    EXPECT_FALSE(empty.HasBuffer());
}

TEST(ScramblerTest, PasswordKeyDependsOnLengthModSevenAndPassword) {
    EXPECT_EQ(PasswordKey(3, "secret"), PasswordKey(10, "secret"));
    // In C++ -4 % 7 is -4, so a negative length has to be brought into 0..6 first: -4 + 7 = 3.
    EXPECT_EQ(PasswordKey(-4, "secret"), PasswordKey(3, "secret"));
    EXPECT_NE(PasswordKey(3, "secret"), PasswordKey(4, "secret"));
    EXPECT_NE(PasswordKey(3, "secret"), PasswordKey(3, "secreu"));
    EXPECT_NE(PasswordKey(3, ""), PasswordKey(4, ""));
}

TEST(ScramblerTest, StateScramblerRoundTripsAndAgreesOnTheState) {
    for (int n = 1; n <= 27; ++n) {
        for (std::uint64_t key : kKeys) {
            const auto low = static_cast<std::uint32_t>(key);
            const auto high = static_cast<std::uint32_t>(key >> 32);
            const std::string plain = Bytes(n);
            std::string stored = plain;
            std::uint64_t written = 0;
            ScrambleWithStateInverse(stored.data(), n, low, high, written);
            // Starts unlike written, so the two can agree only if the calls really store a state;
            // left alone they would stay 1 and 0.
            std::uint64_t read = 1;
            std::string back = stored;
            // The inverse wrote the bytes and the forward call reads them back. The opposite order
            // is tried on the string member further down.
            ScrambleWithState(back.data(), n, low, high, read);
            EXPECT_EQ(back, plain) << n;
            EXPECT_EQ(read, written) << n;
        }
    }
}

TEST(ScramblerTest, StateScramblerTailIsBytewise) {
    // The full blocks come out the same whatever tail follows them.
    std::string a = Bytes(19), b = Bytes(16);
    std::uint64_t sa = 0, sb = 0;
    ScrambleWithState(a.data(), 19, 5, 6, sa);
    ScrambleWithState(b.data(), 16, 5, 6, sb);
    EXPECT_EQ(a.substr(0, 16), b);
    // Within the tail, a byte depends only on the bytes before it.
    std::string c = Bytes(19), d = Bytes(19);
    // One bit of the last byte differs, so bytes 16 and 17 of the tail must still come out alike
    // and only byte 18 may change.
    d[18] ^= 0x40;
    std::uint64_t sc = 0, sd = 0;
    ScrambleWithState(c.data(), 19, 5, 6, sc);
    ScrambleWithState(d.data(), 19, 5, 6, sd);
    EXPECT_EQ(c.substr(0, 18), d.substr(0, 18));
    EXPECT_NE(c[18], d[18]);
    EXPECT_NE(sc, sd); // a damaged byte shows in the check state
}

TEST(ScramblerTest, StateScramblerOnNothingAnswersStateZero) {
    // A value other than 0 shows that the call resets the state even when it has no bytes to work
    // on.
    std::uint64_t state = 77;
    char byte = 'x';
    ScrambleWithState(&byte, 0, 1, 2, state);
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(byte, 'x');
    state = 77;
    ScrambleWithState(nullptr, 8, 1, 2, state);
    EXPECT_EQ(state, 0u);

    clsString s("record body");
    std::uint64_t st = 0;
    s.ScrambleWithState(3, 4, st);
    EXPECT_NE(st, 0u);
    EXPECT_EQ(s.Length(), 11);
    std::uint64_t back = 0;
    ScrambleWithStateInverse(s.Buffer(), s.Length(), 3, 4, back);
    EXPECT_EQ(s.ToStd(), "record body");
    EXPECT_EQ(back, st);
}

TEST(ScramblerTest, HexFormRoundTripsWithThePassword) {
    for (int n : {1, 2, 3, 7, 8, 100}) {
        const std::string plain = Bytes(n);
        clsString s(plain);
        s.EncryptToHex("pass word");
        ASSERT_EQ(s.Length(), 2 * n);
        for (char c : s.View())
            ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << c;
        // Copied before the line below decrypts s in place, so the wrong password gets the same
        // hex text.
        clsString wrong(s);
        s.DecryptFromHex("pass word");
        EXPECT_EQ(s.ToStd(), plain) << n;
        // A single byte has only 256 values, so a wrong password could give the right one by
        // chance.
        if (n > 1) {
            wrong.DecryptFromHex("pass wore");
            EXPECT_NE(wrong.ToStd(), plain) << n;
        }
    }
    clsString empty;
    empty.EncryptToHex("x");
    EXPECT_EQ(empty.Length(), 0);
    empty.DecryptFromHex("x");
    EXPECT_EQ(empty.Length(), 0);
    // A lone digit holds no byte; foreign characters still give a byte each.
    clsString odd("A");
    EXPECT_EQ(odd.DecryptFromHex("x").Length(), 0);
    clsString foreign("zz--");
    EXPECT_EQ(foreign.DecryptFromHex("x").Length(), 2);
}

TEST(ScramblerTest, ObfuscatedTextDiffersEachTimeAndReadsBack) {
    for (const std::string& plain : {std::string("http://127.0.0.1/tariffe"), std::string(),
                                     std::string("a\0b", 3), Bytes(200)}) {
        clsString first(plain), second(plain);
        first.Obfuscate();
        second.Obfuscate();
        // The same text twice must differ because of the random prefix. The length below rounds up
        // to whole groups of three: 24 characters make 32 bytes, (24 + 8 + 2) / 3 = 11 groups, 44
        // characters; an empty text still gives 12.
        EXPECT_NE(first.ToStd(), second.ToStd());
        // Base64 of 8 + n bytes, no line breaks.
        EXPECT_EQ(first.Length(), static_cast<int>((plain.size() + 8 + 2) / 3 * 4));
        EXPECT_EQ(first.ToStd().find_first_of("\r\n"), std::string::npos);
        // Passing a bare C string works for a text with a zero byte too, since its base64 form
        // contains none.
        EXPECT_EQ(Deobfuscate(first.c_str()).ToStd(), plain);
        EXPECT_EQ(second.Deobfuscate().ToStd(), plain);
    }
    // Too short to hold the random prefix: nothing is left.
    clsString shortText("QUJD");
    // Four base64 characters carry at most three bytes, fewer than the eight of the prefix.
    EXPECT_EQ(shortText.Deobfuscate().Length(), 0);
    EXPECT_EQ(Deobfuscate(nullptr).Length(), 0);
}

TEST(ScramblerTest, ObfuscationKeyComesFromTheSettings) {
    SettingsGuard guard;
    clsString text("value");
    text.Obfuscate();
    ScramblerSettings changed = DefaultScramblerSettings();
    changed.obfuscationKey ^= 0xFF;
    SetScramblerSettings(changed);
    // The text was written under the default key. The free function leaves it as it was, so the
    // same text can be read again once the defaults are back.
    EXPECT_NE(Deobfuscate(text.c_str()).ToStd(), "value");
    SetScramblerSettings(DefaultScramblerSettings());
    EXPECT_EQ(Deobfuscate(text.c_str()).ToStd(), "value");
}
