// The INI file of a registry key (TRegistry keeps each key in one) as the
// program finds it, written by hand or cut short: its value and subkey names
// listed, each value read as text, number and flag. A file that reads takes a
// new value beside the others, which read back as they did, in the key opened
// again; a file that does not read (a line that is no setting, a section cut
// short) refuses every write and stays as it was, byte for byte.
#include "fuzz/Fuzzing.h"
#include "platform/vcl/core/Lists.h"
#include "platform/vcl/core/Registry.h"
#include "platform/vcl/core/Sysutils.h"
#include "tests/support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

// The registry's folders live in the process's temporary folder.
std::string RegistryFolder() {
    static const std::string folder = [] {
        const std::string config = fuzzing::TempFolder() + "/config";
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        const std::string keys = config + "/nimbra/registry/HKCU/Software/Quil";
        std::filesystem::create_directories(keys);
        return keys;
    }();
    return folder;
}

// Each value as the key reads it as text.
std::map<std::string, std::string> Values(TRegistry& key) {
    std::map<std::string, std::string> values;
    TStringList names;
    key.GetValueNames(&names);
    for (int i = 0; i < names.Count(); ++i) {
        const AnsiString name = names.Strings(i);
        values[name.Str()] = key.ReadString(name).Str();
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A key of its own for each input: nothing a reader keeps of a file
    // outlives it.
    static int count = 0;
    const std::string name = "Chiave" + std::to_string(++count);
    const std::string file = RegistryFolder() + "/" + name + ".ini";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        if (!out) return 0;
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    const AnsiString path = AnsiString(("Software\\Quil\\" + name).c_str());
    {
        TRegistry key;
        if (!key.OpenKey(path, false))
            fuzzing::Fail("the key's file is there and the key does not open");
        TStringList subkeys;
        key.GetKeyNames(&subkeys);
        key.HasSubKeys();
        const std::map<std::string, std::string> before = Values(key);
        for (const auto& [value, text] : before) {
            const AnsiString valueName(value.c_str());
            key.ValueExists(valueName);
            try {
                key.ReadInteger(valueName);
            } catch (const ERegistryException&) {
            }
            try {
                key.ReadBool(valueName);
            } catch (const ERegistryException&) {
            }
        }
        if (key.FileReads()) {
            key.WriteString("Aggiunto dal test", "a=b;c\\d");
            key.CloseKey();
            TRegistry again;
            if (!again.OpenKeyReadOnly(path)) fuzzing::Fail("a key written does not open again");
            if (again.ReadString("Aggiunto dal test").Str() != "a=b;c\\d")
                fuzzing::Fail("the value written reads otherwise");
            std::map<std::string, std::string> after = Values(again);
            // A name found ignoring case is the one the write took over.
            for (const auto& [value, text] : before)
                if (!SameText(AnsiString(value.c_str()), "Aggiunto dal test") &&
                    after[value] != text)
                    fuzzing::Fail("a value changed when another was written");
        } else {
            bool raised = false;
            try {
                key.WriteString("Aggiunto dal test", "x");
            } catch (const ERegistryException&) {
                raised = true;
            }
            key.CloseKey();
            if (!raised) fuzzing::Fail("a write to a key whose file does not read went through");
            if (testsupport::ReadWholeFile(file) != bytes)
                fuzzing::Fail("a key whose file does not read was rewritten");
        }
    }
    std::filesystem::remove(file);
    return 0;
}
