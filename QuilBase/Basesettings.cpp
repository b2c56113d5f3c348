/*
 * Keeps one live copy of each settings area beside its compiled-in defaults. Every area follows
 * the same pattern: one function builds the defaults by value, a getter answers a reference to the
 * live copy, and a setter overwrites that copy whole. The scrambler and record store areas are
 * constant-initialized globals, while the others are built on first use through Store. Since a
 * setter replaces the entire struct, changing one field means copying the current values, editing
 * the copy and setting it back.
 */
#include "QuilBase/Basesettings.h"

#include <string>

namespace quilbase {

namespace {

// The initializers are positional and must follow the member order of ScramblerSettings; two
// 32-bit values swapped would still compile. The inner list fills passwordTable, whose entry is
// picked by data length modulo 7, so 16 bytes of data use entry 2.
constexpr ScramblerSettings kScramblerDefaults = {
    0x6D2B79F5u,
    {0x3C6EF372u, 0xA54FF53Au, 0x510E527Fu, 0x9B05688Cu, 0x1F83D9ABu, 0x5BE0CD19u, 0xCBBB9D5Du},
    0x5A17C0DEu,
    0x01000193u,
    0x0000A3B1u,
    0x5Bu,
    0x7E3A91C45D28B06Full,
    0x2545F491u,
    0x9E3779B9u,
    0xA7u,
};

// constinit makes the build fail if this ever needed code at run time, so no initialization order
// between units can expose unset keys.
constinit ScramblerSettings gScramblerSettings = kScramblerDefaults;

// --- Record store ---
constexpr RecordStoreSettings kRecordStoreDefaults = {
    0x2F6B8D13u,
    0xC4A1E957u,
};

constinit RecordStoreSettings gRecordStoreSettings = kRecordStoreDefaults;

// The stored values of one area, made from its defaults on first use, so
// they are ready also for objects built before main.
template <class T, T (*Defaults)()> T& Store() {
    // Each pair of T and Defaults has its own static, so a getter and its setter must name the
    // same pair to reach the same object. The language guards only this first construction against
    // concurrent callers, not later assignments.
    static T value = Defaults();
    return value;
}

// --- Archive ---
constexpr std::int32_t kArchiveKey = 0x3C5A9E71;
// 36 bytes; blob side files written under one pass-phrase read back only under it.
constexpr const char* kBlobPassPhrase = "Zorvan.blob/side-file#key:2f8c41d7e9";
// Stops the build when an edit changes the length of the pass-phrase.
static_assert(std::char_traits<char>::length(kBlobPassPhrase) == 36);

// --- Package library and package files ---
constexpr const char* kPackageLibrary = "libquilcall.so";
constexpr std::uint32_t kRequestKeyLow = 0x9B1D4E27u;
constexpr std::uint32_t kRequestKeyHigh = 0x3F8C62A5u;
constexpr std::uint32_t kChunkKeyConstant = 0x5EC7A1D3u;
constexpr std::uint32_t kPositionCheckXor = 0xC0A7E51Bu;
constexpr std::uint8_t kUnscrambleMask = 0x94u;
constexpr const char* kDiagnosticLibrary = "libquilcall-diag.so";
constexpr const char* kDiagnosticDumpFile = "quilcall-request.xml";
constexpr const char* kAssistanceTool = "QuilAssist";

} // namespace

ScramblerSettings DefaultScramblerSettings() {
    return kScramblerDefaults;
}

// The reference is to the live values, so a holder sees what a later setter stores; copy the
// struct to keep a snapshot.
const ScramblerSettings& GetScramblerSettings() {
    return gScramblerSettings;
}

void SetScramblerSettings(const ScramblerSettings& settings) {
    gScramblerSettings = settings;
}

// --- Record store ---

RecordStoreSettings DefaultRecordStoreSettings() {
    return kRecordStoreDefaults;
}

const RecordStoreSettings& GetRecordStoreSettings() {
    return gRecordStoreSettings;
}

void SetRecordStoreSettings(const RecordStoreSettings& settings) {
    gRecordStoreSettings = settings;
}

// --- Archive ---

ArchiveSettings DefaultArchiveSettings() {
    return ArchiveSettings{kArchiveKey, kBlobPassPhrase};
}

const ArchiveSettings& GetArchiveSettings() {
    return Store<ArchiveSettings, DefaultArchiveSettings>();
}

void SetArchiveSettings(const ArchiveSettings& settings) {
    Store<ArchiveSettings, DefaultArchiveSettings>() = settings;
}

// --- Compression ---

CompressionSettings DefaultCompressionSettings() {
    // The empty braces take the member initializers of the header, here a limit of 268435456
    // bytes.
    return CompressionSettings{};
}

const CompressionSettings& GetCompressionSettings() {
    return Store<CompressionSettings, DefaultCompressionSettings>();
}

void SetCompressionSettings(const CompressionSettings& settings) {
    CompressionSettings& stored = Store<CompressionSettings, DefaultCompressionSettings>();
    stored = settings;
    // Cutting here covers both ways of setting the limit. For example 0xFFFFFFFF is stored as
    // 2147483583, which is 0x7FFFFFFF less 64; smaller values stay as given.
    if (stored.unpackLimit > kMaxUnpackLimit) stored.unpackLimit = kMaxUnpackLimit;
}

std::uint32_t UnpackLimit() {
    return GetCompressionSettings().unpackLimit;
}

void SetUnpackLimit(std::uint32_t bytes) {
    // Goes through a copy and the full setter, so other fields would survive and the cut to
    // kMaxUnpackLimit applies.
    CompressionSettings settings = GetCompressionSettings();
    settings.unpackLimit = bytes;
    SetCompressionSettings(settings);
}

// --- Package library and package files ---

PackageSettings DefaultPackageSettings() {
    // Positional as well: the order must match PackageSettings, where the two request keys and the
    // chunk key constant are neighbours of one type and could be swapped without a compile error.
    return PackageSettings{kPackageLibrary,    kRequestKeyLow,  kRequestKeyHigh,
                           kChunkKeyConstant,  clsString(),     kPositionCheckXor,
                           kUnscrambleMask,    kDiagnosticLibrary, kDiagnosticDumpFile,
                           kAssistanceTool};
}

const PackageSettings& GetPackageSettings() {
    return Store<PackageSettings, DefaultPackageSettings>();
}

void SetPackageSettings(const PackageSettings& settings) {
    Store<PackageSettings, DefaultPackageSettings>() = settings;
}

// --- Web ---

WebSettings DefaultWebSettings() {
    return WebSettings{};
}

const WebSettings& GetWebSettings() {
    return Store<WebSettings, DefaultWebSettings>();
}

// A caller that starts from a fresh WebSettings puts every field it does not fill back to its
// default, the time-outs included.
void SetWebSettings(const WebSettings& settings) {
    Store<WebSettings, DefaultWebSettings>() = settings;
}

// --- Speech ---

SpeechSettings DefaultSpeechSettings() {
    return SpeechSettings{};
}

const SpeechSettings& GetSpeechSettings() {
    return Store<SpeechSettings, DefaultSpeechSettings>();
}

void SetSpeechSettings(const SpeechSettings& settings) {
    Store<SpeechSettings, DefaultSpeechSettings>() = settings;
}

// --- Print ---

PrintSettings DefaultPrintSettings() {
    return PrintSettings{};
}

const PrintSettings& GetPrintSettings() {
    return Store<PrintSettings, DefaultPrintSettings>();
}

void SetPrintSettings(const PrintSettings& settings) {
    Store<PrintSettings, DefaultPrintSettings>() = settings;
}

// --- Remote archive ---

RemoteSettings DefaultRemoteSettings() {
    return RemoteSettings{};
}

const RemoteSettings& GetRemoteSettings() {
    return Store<RemoteSettings, DefaultRemoteSettings>();
}

// Caps, shares and times are stored as given, without the cutting that the unpack limit gets.
void SetRemoteSettings(const RemoteSettings& settings) {
    Store<RemoteSettings, DefaultRemoteSettings>() = settings;
}

// --- Chess ---

ChessSettings DefaultChessSettings() {
    // The header's initializer gives 1 shifted left by 16, so 65536 entries.
    return ChessSettings{};
}

const ChessSettings& GetChessSettings() {
    return Store<ChessSettings, DefaultChessSettings>();
}

void SetChessSettings(const ChessSettings& settings) {
    Store<ChessSettings, DefaultChessSettings>() = settings;
}

} // namespace quilbase
