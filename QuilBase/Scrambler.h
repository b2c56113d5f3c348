// Scrambler: the library's reversible byte transforms.
//
// These are obfuscation, not encryption: they keep stored values, archive
// passwords and built-in texts from being read at a glance, and nothing more.
// Their keys and constants come from Basesettings, so the settings store can
// supply them; the same values must be used wherever data is written and read.
//
//   ScrambleBytes / UnscrambleBytes   running-state transform under a 64-bit
//                                     key; only its low half drives the bytes.
//   PasswordKey                       a 32-bit key from a password text and
//                                     the length of the data it guards.
//   clsString::EncryptToHex / DecryptFromHex
//                                     two keyed passes with the end bytes
//                                     exchanged between them, then hex text.
//   clsString::Obfuscate / Deobfuscate
//                                     8 random bytes (1..255) in front, the
//                                     built-in key, Base64 without line breaks.
//   ScrambleWithState                 block transform that also yields a 64-bit
//                                     state, used as a check value.
//
// Invariants:
//   1. Every transform keeps the length of the data.
//   2. A null buffer, a length below 1 or a key of 0 (both halves 0) leaves
//      ScrambleBytes and UnscrambleBytes without effect.
//   3. UnscrambleBytes(k) undoes ScrambleBytes(k): both walk the same state,
//      which is fed the scrambled byte.
//   4. ScrambleWithStateInverse produces what ScrambleWithState turns back into
//      the original bytes, and both answer the same state for it.
#pragma once

#include "QuilBase/Clsstring.h"

#include <cstddef>
#include <cstdint>

namespace quilbase {

// A scrambler key from its two halves, as callers pass them.
inline std::uint64_t ScrambleKey(std::uint32_t low, std::uint32_t high) {
    return (std::uint64_t{high} << 32) | low;
}

void ScrambleBytes(std::uint64_t key, void* buffer, int length);
void UnscrambleBytes(std::uint64_t key, void* buffer, int length);

// A stretch of a buffer to scramble under its own key (ScrambleSpans).
struct ScrambleSpan {
    std::uint32_t offset;
    std::uint32_t length;
    std::uint64_t key;
};

// ScrambleBytes(span.key, base + span.offset, span.length) for every span,
// with the same bytes as those calls one after the other. Each span's state
// starts afresh, so the chains of several spans are independent: from 8
// spans on they are stepped side by side, sixteen at a time, eight bytes of
// each in a round of vector steps (one span's bytes alone form a chain of
// dependent steps, which leaves the processor waiting). A round reads eight
// bytes at once, some of them past its span's end but never past the end of
// the furthest span, and writes back only the span's own bytes; the spans
// must not overlap. With AVX-512 the rounds read the next round's bytes
// before they write their own, which needs only that: no byte a round
// keeps is written before it is read.
void ScrambleSpans(unsigned char* base, const ScrambleSpan* spans, int count);
// The same where the caller knows that the size bytes from base may all be
// read and hold every span, so their furthest end need not be sought.
void ScrambleSpans(unsigned char* base, std::size_t size, const ScrambleSpan* spans, int count);
// The way back: UnscrambleBytes(span.key, base + span.offset, span.length)
// for every span, side by side as ScrambleSpans steps them, told the size
// in the same way. The lengths of the spans must be known beforehand: the
// loader finds them from the counts that stand unscrambled beside them.
void UnscrambleSpans(unsigned char* base, std::size_t size, const ScrambleSpan* spans, int count);

// Stretches of one buffer under one key, as two lists of count items:
// where each begins and how many bytes it has; and the places of the
// stretches of a single byte, which meet only the state the key starts at,
// in a list of their own (singles items). A reader notes them so as it
// walks its records, and the rounds take them from the lists themselves.
struct ScrambleRunList {
    const std::uint32_t* offsets;
    const std::uint32_t* lengths;
    int count;
    const std::uint32_t* singles;
    int singleCount;
    std::uint64_t key;
};
// ScrambleSpans and UnscrambleSpans, told the size, of the spans {offsets[i],
// lengths[i], key} and {singles[i], 1, key}: the same bytes, under the same
// rules.
void ScrambleRuns(unsigned char* base, std::size_t size, const ScrambleRunList& runs);
void UnscrambleRuns(unsigned char* base, std::size_t size, const ScrambleRunList& runs);

// The forms ScrambleSpans and UnscrambleSpans are built in: plain, and for
// the processors that have them with AVX2 and with AVX-512. The first call
// picks the widest form the processor runs; every form gives the same bytes,
// which the tests hold against one ScrambleBytes per span in each form the
// processor runs.
enum class SpansForm { kPlain, kAvx2, kAvx512 };
// Whether this processor runs the form.
bool SpansFormRuns(SpansForm form);
// ScrambleSpans (scrambling) or UnscrambleSpans told the size, in the form
// given, which the processor must run.
void TransformSpansIn(SpansForm form, bool scrambling, unsigned char* base, std::size_t size,
                      const ScrambleSpan* spans, int count);
// ScrambleRuns (scrambling) or UnscrambleRuns in the form given.
void TransformRunsIn(SpansForm form, bool scrambling, unsigned char* base, std::size_t size,
                     const ScrambleRunList& runs);

std::uint32_t PasswordKey(int dataLength, const clsString& password);

// The plain text of an obfuscated C text (clsString::Deobfuscate on a copy).
clsString Deobfuscate(const char* text);

// Transforms the buffer in place and leaves the final state in `state`
// (0 for a null buffer or a length below 1, which change nothing).
void ScrambleWithState(void* buffer, int length, std::uint32_t keyLow, std::uint32_t keyHigh,
                       std::uint64_t& state);
void ScrambleWithStateInverse(void* buffer, int length, std::uint32_t keyLow, std::uint32_t keyHigh,
                              std::uint64_t& state);

} // namespace quilbase
