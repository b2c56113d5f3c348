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

} // namespace quilbase
