// Basesettings: the values the system builds in, kept in one place.
//
// Keys and constants of the scramblers, the obfuscated-text form, the record
// store, the archive files and the package library; the addresses, time-outs
// and caps of the web, print, speech, remote and chess parts. They live here,
// one struct per area, with their designed defaults, so that the program's
// settings store can fill them from its file at start-up and nothing else
// hard-codes them. Data written under one set of keys is read back only under
// the same set.
//
// Invariants:
//   1. Until a setter runs, every getter answers the compiled-in defaults;
//      the getters work before main (objects built then read settings).
//   2. The main thread owns the setters: they run at start-up, before other
//      threads read the values; afterwards every thread may read them.
//      Nothing here locks.
//   3. The keys are obfuscation constants, not secrets of any strength; no
//      code logs them, nor the remote login's digest.
//   4. An empty address, digest or user turns its feature off: nothing is
//      requested, nothing downloaded is run, no remote login is accepted.
#pragma once

#include "QuilBase/Clsstring.h"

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
// The blob pass-phrase keys the transformed blob side files the same way.
struct ArchiveSettings {
    std::int32_t defaultKey;
    clsString blobPassPhrase;
};

ArchiveSettings DefaultArchiveSettings();
const ArchiveSettings& GetArchiveSettings();
void SetArchiveSettings(const ArchiveSettings& settings);

// --- Compression ---
// The largest unpacked length a compression block may state (Clscompresslz);
// default 256 MiB. Results are addressed with 32-bit signed lengths and the
// unpacker keeps 64 bytes of slack, so a larger limit is cut to kMaxUnpackLimit.
constexpr std::uint32_t kMaxUnpackLimit = 0x7FFFFFFFu - 64u;

struct CompressionSettings {
    std::uint32_t unpackLimit = 256u * 1024u * 1024u;
};

CompressionSettings DefaultCompressionSettings();
const CompressionSettings& GetCompressionSettings();
void SetCompressionSettings(const CompressionSettings& settings);
// The unpack limit alone.
std::uint32_t UnpackLimit();
void SetUnpackLimit(std::uint32_t bytes);

// --- Package library and package files ---
// The library that carries out web and speech requests, the 64-bit key its
// requests are scrambled under (the library unscrambles with the same), the
// three constants of package files (chunk key, position check, unscrambler
// mask), and the SHA-256 (64 hex digits) that a downloaded remote-assistance
// package must have before anything in it is extracted or run. In diagnostic
// mode the frame loads the diagnostic library instead and first writes each
// request to the dump file (a bare name lands in the temporary folder). The
// assistance tool's name names its download ("/download/<name>.zip"), its
// package file ("<name>.dat") and its program (the name itself).
struct PackageSettings {
    clsString libraryFileName;
    std::uint32_t requestKeyLow;
    std::uint32_t requestKeyHigh;
    std::uint32_t chunkKeyConstant;
    clsString assistanceSha256; // empty: nothing downloaded runs
    std::uint32_t positionCheckXor = 0;
    std::uint8_t unscrambleMask = 0;
    clsString diagnosticLibraryFileName;
    clsString diagnosticDumpFile;
    clsString assistanceTool;
};

PackageSettings DefaultPackageSettings();
const PackageSettings& GetPackageSettings();
void SetPackageSettings(const PackageSettings& settings);

// --- Web ---
// The maker's host (updates, downloads), the application's web site (the
// site button and the start-up request), the tariff service and the path of
// the start-up request; all empty by default, so nothing is requested and a
// download fails with the system's own message. Time-outs in milliseconds:
// to connect, and without a byte arriving.
struct WebSettings {
    clsString host;
    clsString site;
    clsString tariffService;
    clsString startupRequestPath;
    int connectTimeoutMs = 15000;
    int stallTimeoutMs = 60000;
};

WebSettings DefaultWebSettings();
const WebSettings& GetWebSettings();
void SetWebSettings(const WebSettings& settings);

// --- Speech ---
// The program that speaks a text (found on the PATH).
struct SpeechSettings {
    clsString program = "espeak-ng";
};

SpeechSettings DefaultSpeechSettings();
const SpeechSettings& GetSpeechSettings();
void SetSpeechSettings(const SpeechSettings& settings);

// --- Print ---
// Dots per inch of the PDF pages the print engine makes.
struct PrintSettings {
    int pdfResolution = 600;
};

PrintSettings DefaultPrintSettings();
const PrintSettings& GetPrintSettings();
void SetPrintSettings(const PrintSettings& settings);

// --- Remote archive ---
// A peer whose frame or unpacked packet is longer than its cap is
// disconnected; a client gives up a reply after the receive time-out. The
// server accepts one login: the user name and the SHA-256 (64 hex digits) of
// the salt followed by the password; with either empty no remote login is
// accepted.
//
// The server guards itself against peers that have not logged in or stall:
// until a connection has logged in, its frames and their unpacked length are
// capped by loginFrameCap and it is closed loginTimeoutMs after it came (a
// deadline of its own, shorter than a frame's); a frame that has begun to
// arrive must be whole within frameTimeoutMs, before login and after it. The
// server keeps connectionCap connections; of those not logged in, one peer
// address holds loginShare. A newcomer at its address's share, or when every
// place is taken, takes the place of a connection not logged in of its own
// address, else of the address that holds the most such: the oldest one that
// has sent nothing, else the oldest; without one it gets the error "server
// full" and is closed. One user name holds at most userShare of the logged-in
// connections (0: no share): a login beyond them gets the same error and its
// connection closes. A logged-in connection waiting for its next request has no
// time-out.
//
// Login guesses are braked: once a count has had loginFreeAttempts logins
// refused since its last login accepted (an accepted one counts toward no
// brake), each further attempt waits loginWaitStepMs longer than the one
// before (the first loginWaitStepMs), at most loginWaitCapMs, before it is
// evaluated; the attempts of a count wait in turn. The accepted user's name
// has a count per address where it logged in within a day, and one for
// every other address; any other name is counted against its address, which
// counts every refused login from it: a refusal's answer waits what the
// address's count owes (remote/Loginthrottle.h).
//
// A share above connectionCap stops the server at start, naming it, and so
// does a line of the settings file it cannot use.
struct RemoteSettings {
    std::uint32_t frameCap = 64u * 1024u * 1024u;
    std::uint32_t unpackedCap = 256u * 1024u * 1024u;
    int receiveTimeoutMs = 30000;
    std::uint32_t loginFrameCap = 64u * 1024u;
    int loginTimeoutMs = 10000;
    int frameTimeoutMs = 30000;
    int connectionCap = 256;
    int loginShare = 16;
    int userShare = 32;
    int loginFreeAttempts = 5;
    int loginWaitStepMs = 1000;
    int loginWaitCapMs = 30000;
    clsString acceptedUser;
    clsString passwordSalt;
    clsString passwordDigest;
};

RemoteSettings DefaultRemoteSettings();
const RemoteSettings& GetRemoteSettings();
void SetRemoteSettings(const RemoteSettings& settings);

// --- Chess ---
// Entries of the transposition table an engine creates.
struct ChessSettings {
    std::uint64_t transpositionEntries = std::uint64_t{1} << 16;
};

ChessSettings DefaultChessSettings();
const ChessSettings& GetChessSettings();
void SetChessSettings(const ChessSettings& settings);

} // namespace quilbase
