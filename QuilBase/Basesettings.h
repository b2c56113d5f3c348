// Basesettings: the values the base library builds in, kept in one place.
//
// The scramblers, the obfuscated-text form, the record store and the archive
// files use fixed keys and constants. They live here with their default
// values, so that the program's settings store can fill them from its file
// at start-up and nothing else hard-codes them. Data written under one set
// of values is read back only under the same set.
//
// Invariants:
//   1. Until a setter runs, every getter answers the compiled-in defaults.
//   2. Setters are meant for start-up, before other threads draw on the
//      values; nothing here locks.
//   3. These values are obfuscation constants, not secrets of any strength;
//      no code logs them.
#pragma once

#include <cstdint>

namespace quilbase {

struct ScramblerSettings {
    // ScrambleBytes: the addend of its mixing step.
    std::uint32_t byteAddend;
    // PasswordKey: seven start values picked by the data length modulo 7,
    // the constant they are XORed with, and the per-byte multiplier and addend.
    std::uint32_t passwordTable[7];
    std::uint32_t passwordXor;
    std::uint32_t passwordMultiplier;
    std::uint32_t passwordAddend;
    // EncryptToHex: the small constant XORed into the key of the second pass.
    std::uint32_t hexSecondPassXor;
    // Obfuscate and Deobfuscate: the built-in 64-bit key.
    std::uint64_t obfuscationKey;
    // ScrambleWithState: offsets added to the negated key halves, and the
    // start of the running byte of the tail.
    std::uint32_t stateOffsetLow;
    std::uint32_t stateOffsetHigh;
    std::uint8_t tailStart;
};

ScramblerSettings DefaultScramblerSettings();
const ScramblerSettings& GetScramblerSettings();
void SetScramblerSettings(const ScramblerSettings& settings);

// --- Record store ---
// The two seeds of the state scrambler that guards scrambled records of the
// record store. A store is read back only under the seeds it was written with.
struct RecordStoreSettings {
    std::uint32_t scrambleSeedLow;
    std::uint32_t scrambleSeedHigh;
};

RecordStoreSettings DefaultRecordStoreSettings();
const RecordStoreSettings& GetRecordStoreSettings();
void SetRecordStoreSettings(const RecordStoreSettings& settings);

// --- Archive ---
// The key of archives opened without one of their own (clsArchivio::Open and
// the archive component's default). It keys the transform of the texts of an
// archive file: a file is read back only under the key it was written with.
struct ArchiveSettings {
    std::int32_t defaultKey;
};

ArchiveSettings DefaultArchiveSettings();
const ArchiveSettings& GetArchiveSettings();
void SetArchiveSettings(const ArchiveSettings& settings);

} // namespace quilbase
