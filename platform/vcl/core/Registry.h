// Registry: TRegistry, the VCL's registry access, kept in INI files.
//
// Each key is one INI file under the user's configuration folder:
//
//   $XDG_CONFIG_HOME/nimbra/registry/<root>/<key parts...>.ini
//
// where <root> is HKCR, HKCU, HKLM or HKU and the key's "\"-separated parts
// become folders (Software\Maker\App -> Software/Maker/App.ini; its subkeys
// live in the folder Software/Maker/App/). Invariants:
//   1. Value names are kept literally (case, "/", "\" and "%" included) and
//      found ignoring ASCII case, as Windows finds them; rewriting a value keeps
//      the name it was first written with.
//   2. Every write reaches the file before the call returns, so another
//      TRegistry (or another process) reads it at once.
//   3. Key parts "." and ".." cannot leave the registry folder: they are
//      written encoded, like "/" and "%" inside a part.
//   4. Integers and booleans are stored as decimal text (booleans as 0 and 1);
//      reading one that is missing or not a number throws ERegistryException,
//      as does any write without an open key or on a key opened read-only.
//      A missing string reads as empty text.
//   5. A key whose file exists but does not read (a line that is no setting,
//      a section cut short) is never written: its values read as far as they
//      can, and every write or delete throws (or answers false) rather than
//      rewrite the file from the part that read, losing the rest.
#pragma once

#include "platform/vcl/core/Ansistring.h"
#include "platform/vcl/core/Classes.h"

#include <cstdint>
#include <memory>

class QSettings;
class TStrings;

enum HKEY : std::uint32_t {
    HKEY_CLASSES_ROOT = 0x80000000u,
    HKEY_CURRENT_USER = 0x80000001u,
    HKEY_LOCAL_MACHINE = 0x80000002u,
    HKEY_USERS = 0x80000003u,
};

constexpr unsigned KEY_READ = 0x20019;
constexpr unsigned KEY_WRITE = 0x20006;
constexpr unsigned KEY_ALL_ACCESS = 0xF003F;

class TRegistry : public TObject {
public:
    TRegistry();
    explicit TRegistry(unsigned access);
    ~TRegistry() override;

    HKEY RootKey() const { return root_; }
    // Closes the open key.
    void SetRootKey(HKEY root);
    unsigned Access() const { return access_; }
    void SetAccess(unsigned access) { access_ = access; }
    // The open key, without a leading "\"; empty when none is open.
    const AnsiString& CurrentPath() const { return currentPath_; }

    // A key starting with "\" is absolute; otherwise it is relative to the open
    // key (if any). False when the key is missing and canCreate is clear, or
    // cannot be created.
    bool OpenKey(const AnsiString& key, bool canCreate);
    bool OpenKeyReadOnly(const AnsiString& key);
    void CloseKey();
    bool KeyExists(const AnsiString& key) const;
    bool CreateKey(const AnsiString& key);
    // Removes the key with its values and subkeys.
    bool DeleteKey(const AnsiString& key);
    bool HasSubKeys() const;
    // False when the open key's file exists but did not read: a write then
    // raises and leaves the file as it is (invariant 5).
    bool FileReads() const { return !unreadable_; }
    void GetKeyNames(TStrings* names) const;

    bool ValueExists(const AnsiString& name) const;
    bool DeleteValue(const AnsiString& name);
    void GetValueNames(TStrings* names) const;
    AnsiString ReadString(const AnsiString& name) const;
    void WriteString(const AnsiString& name, const AnsiString& value);
    int ReadInteger(const AnsiString& name) const;
    void WriteInteger(const AnsiString& name, int value);
    bool ReadBool(const AnsiString& name) const;
    void WriteBool(const AnsiString& name, bool value);

private:
    AnsiString Resolve(const AnsiString& key) const;
    void Write(const AnsiString& name, const AnsiString& text);

    HKEY root_ = HKEY_CURRENT_USER;
    unsigned access_ = KEY_ALL_ACCESS;
    bool readOnly_ = false;
    // The open key's file exists but did not read (invariant 5).
    bool unreadable_ = false;
    AnsiString currentPath_;
    std::unique_ptr<QSettings> settings_;
};
