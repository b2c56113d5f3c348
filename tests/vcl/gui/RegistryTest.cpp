/*
 * Checks that keys and values written through TRegistry land in INI files on disk and that a
 * second TRegistry reads them back. The fixture redirects XDG_CONFIG_HOME before each test body
 * and restores it after, so a TRegistry belongs inside the body. In a key path the last part names
 * the .ini file and the parts before it are folders, so Software\Quil\Nimbra lives in
 * Software/Quil/Nimbra.ini.
 */
#include "platform/vcl/core/Registry.h"

#include "platform/vcl/core/Lists.h"
#include "platform/vcl/core/Sysutils.h"
#include "tests/support/Printers.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Points XDG_CONFIG_HOME at a fresh folder for one test.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved_ = old;
        setenv("XDG_CONFIG_HOME", dir_.Path().c_str(), 1);
    }
    void TearDown() override {
        // saved_ stays empty when SetUp found the variable unset; it is then removed again, not
        // left set to an empty string.
        if (saved_.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    }
    std::string KeyFile(const std::string& relative) const {
        return dir_.Path() + "/nimbra/registry/HKCU/" + relative;
    }
    testsupport::TempDir dir_;
    std::string saved_;
};

} // namespace

TEST_F(RegistryTest, ValuesSurviveInTheIniFile) {
    {
        TRegistry reg;
        // Without the create flag a key that does not exist is refused, not made, so the next open
        // starts from nothing.
        ASSERT_FALSE(reg.OpenKey("Software\\Quil\\Nimbra", false));
        ASSERT_TRUE(reg.OpenKey("Software\\Quil\\Nimbra", true));
        reg.WriteString("Archive", "C:\\dati\\condominio \x80.dat");
        reg.WriteInteger("Count", -12);
        reg.WriteBool("Enabled", true);
    }
    // On disk at once, as UTF-8.
    std::string ini = testsupport::ReadWholeFile(KeyFile("Software/Quil/Nimbra.ini"));
    EXPECT_NE(ini.find("\xE2\x82\xAC"), std::string::npos) << ini;

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Quil\\Nimbra"));
    EXPECT_EQ(reg.ReadString("Archive"), "C:\\dati\\condominio \x80.dat");
    EXPECT_EQ(reg.ReadInteger("Count"), -12);
    EXPECT_TRUE(reg.ReadBool("Enabled"));
    EXPECT_EQ(reg.ReadString("Missing"), "");
    // A missing string reads as empty, but a missing integer raises, and so does text read as an
    // integer.
    EXPECT_THROW(reg.ReadInteger("Missing"), ERegistryException);
    EXPECT_THROW(reg.ReadInteger("Archive"), ERegistryException);
    EXPECT_THROW(reg.WriteString("Archive", "x"), ERegistryException); // read-only
}

TEST_F(RegistryTest, ValueNamesAreKeptLiterallyAndFoundIgnoringCase) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Test", true));
    const char* names[] = {"a/b", "c\\d", "50%", "Spazio interno", "General", "\xE8"};
    for (const char* name : names)
        reg.WriteString(name, AnsiString("v-") + name);
    reg.WriteString("MixedCase", "1");
    reg.WriteString("MIXEDCASE", "2"); // the same value
    reg.CloseKey();

    TRegistry again;
    ASSERT_TRUE(again.OpenKey("Software\\Test", false));
    for (const char* name : names)
        EXPECT_EQ(again.ReadString(name), AnsiString("v-") + name) << name;
    EXPECT_EQ(again.ReadString("mixedcase"), "2");
    TStringList valueNames;
    again.GetValueNames(&valueNames);
    // The six names of the array and MixedCase: 6 + 1 = 7, since MIXEDCASE overwrote the value
    // already there.
    EXPECT_EQ(valueNames.Count(), 7);
    EXPECT_GE(valueNames.IndexOf("MixedCase"), 0);
    EXPECT_TRUE(again.DeleteValue("a/B"));
    EXPECT_FALSE(again.ValueExists("a/b"));
}

TEST_F(RegistryTest, KeysNestRelativeToTheOpenKeyAndStayInsideTheFolder) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software", true));
    ASSERT_TRUE(reg.OpenKey("Maker\\App", true)); // relative to Software
    EXPECT_EQ(reg.CurrentPath(), "Software\\Maker\\App");
    reg.WriteString("x", "1");
    // The leading backslash starts from the root again, not from the open key Software\Maker\App.
    ASSERT_TRUE(reg.OpenKey("\\..\\..\\Escape", true));
    reg.WriteString("y", "2");
    reg.CloseKey();
    EXPECT_TRUE(std::filesystem::exists(KeyFile("Software/Maker/App.ini")));
    // "..": a key name, not a way out of the registry folder.
    EXPECT_FALSE(std::filesystem::exists(dir_.Path() + "/nimbra/Escape.ini"));

    ASSERT_TRUE(reg.OpenKey("\\Software", false));
    TStringList keys;
    reg.GetKeyNames(&keys);
    // Only direct children count: App lies one level further down, under Maker.
    EXPECT_EQ(keys.Count(), 1);
    EXPECT_EQ(keys.Strings(0), "Maker");
    EXPECT_TRUE(reg.HasSubKeys());
    // Deleting a key takes its subkeys along, so Maker\App is gone too.
    EXPECT_TRUE(reg.DeleteKey("Maker"));
    EXPECT_FALSE(reg.KeyExists("Maker\\App"));
    EXPECT_FALSE(reg.HasSubKeys());
}

TEST_F(RegistryTest, WritingWithoutAKeyFails) {
    TRegistry reg;
    EXPECT_THROW(reg.WriteString("x", "1"), ERegistryException);
    EXPECT_FALSE(reg.ValueExists("x"));
    TRegistry readOnly(KEY_READ);
    // Read access wins over the create flag: the open fails and no key is left behind.
    EXPECT_FALSE(readOnly.OpenKey("Software\\New", true));
    EXPECT_FALSE(readOnly.KeyExists("Software\\New"));
}
