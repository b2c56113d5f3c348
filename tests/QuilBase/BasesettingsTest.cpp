// Tests of the settings unit: the designed defaults that turn features off or
// fix a value other parts rely on, and the setters' limits.
#include "QuilBase/Basesettings.h"

#include "QuilBase/Clscompresslz.h"

#include <gtest/gtest.h>
#include <string>

using namespace quilbase;

namespace {

std::string Std(const clsString& text) {
    return std::string(text.View());
}

} // namespace

TEST(Basesettings, DefaultsLeaveOutsideFeaturesOffAndFixTheDesignedValues) {
    const WebSettings& web = GetWebSettings();
    // No address: nothing is requested, downloads fail with the system's own message.
    EXPECT_EQ(Std(web.host), "");
    EXPECT_EQ(Std(web.site), "");
    EXPECT_EQ(Std(web.tariffService), "");
    EXPECT_EQ(Std(web.startupRequestPath), "");
    EXPECT_GT(web.connectTimeoutMs, 0);
    EXPECT_GT(web.stallTimeoutMs, 0);
    // No trusted digest: no downloaded package runs.
    EXPECT_EQ(Std(GetPackageSettings().assistanceSha256), "");
    EXPECT_FALSE(GetPackageSettings().assistanceTool.IsEmpty());
    EXPECT_FALSE(GetPackageSettings().libraryFileName.IsEmpty());
    // No accepted user or digest: every remote login is refused.
    const RemoteSettings& remote = GetRemoteSettings();
    EXPECT_EQ(Std(remote.acceptedUser), "");
    EXPECT_EQ(Std(remote.passwordDigest), "");
    EXPECT_GT(remote.frameCap, 0u);
    EXPECT_LE(remote.unpackedCap, kMaxUnpackLimit);
    EXPECT_GT(remote.receiveTimeoutMs, 0);

    EXPECT_EQ(GetPrintSettings().pdfResolution, 600);
    EXPECT_EQ(UnpackLimit(), 256u * 1024u * 1024u);
    EXPECT_EQ(GetArchiveSettings().blobPassPhrase.Length(), 36);
    EXPECT_FALSE(GetSpeechSettings().program.IsEmpty());
    EXPECT_GT(GetChessSettings().transpositionEntries, 0u);
}

TEST(Basesettings, ASetterReplacesItsAreaAndTheDefaultsStay) {
    WebSettings web = GetWebSettings();
    web.host = "http://127.0.0.1:8080";
    SetWebSettings(web);
    EXPECT_EQ(Std(GetWebSettings().host), "http://127.0.0.1:8080");
    EXPECT_EQ(Std(DefaultWebSettings().host), "");
    SetWebSettings(DefaultWebSettings());
    EXPECT_EQ(Std(GetWebSettings().host), "");
}

TEST(Basesettings, TheUnpackLimitIsCutToWhatALengthCanAddress) {
    const std::uint32_t saved = UnpackLimit();
    SetUnpackLimit(0xFFFFFFFFu);
    EXPECT_EQ(UnpackLimit(), kMaxUnpackLimit);
    EXPECT_EQ(GetCompressionSettings().unpackLimit, kMaxUnpackLimit);
    SetCompressionSettings(CompressionSettings{0x80000000u});
    EXPECT_EQ(UnpackLimit(), kMaxUnpackLimit);
    SetUnpackLimit(saved);
    EXPECT_EQ(GetCompressionSettings().unpackLimit, saved);
}
