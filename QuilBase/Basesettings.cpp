#include "QuilBase/Basesettings.h"

namespace quilbase {

namespace {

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

constinit ScramblerSettings gScramblerSettings = kScramblerDefaults;

// --- Record store ---
constexpr RecordStoreSettings kRecordStoreDefaults = {
    0x2F6B8D13u,
    0xC4A1E957u,
};

constinit RecordStoreSettings gRecordStoreSettings = kRecordStoreDefaults;

// --- Archive ---
constexpr ArchiveSettings kArchiveDefaults = {
    0x3C5A9E71,
};

constinit ArchiveSettings gArchiveSettings = kArchiveDefaults;

} // namespace

ScramblerSettings DefaultScramblerSettings() {
    return kScramblerDefaults;
}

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
    return kArchiveDefaults;
}

const ArchiveSettings& GetArchiveSettings() {
    return gArchiveSettings;
}

void SetArchiveSettings(const ArchiveSettings& settings) {
    gArchiveSettings = settings;
}

} // namespace quilbase
