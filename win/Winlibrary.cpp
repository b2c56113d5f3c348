#include "win/Winlibrary.h"

#include "win/Winpath.h"

#include <dlfcn.h>
#include <string>

HMODULE LoadLibrary(const char* name) {
    if (!name || !*name) return nullptr;
    std::string text(name);
    // A bare name goes to dlopen as it is: dlopen searches its own folders and
    // never the current one for a name without "/".
    std::string osName =
        text.find_first_of("/\\") == std::string::npos ? Cp1252ToUtf8(text) : OsPath(text);
    return static_cast<HMODULE>(dlopen(osName.c_str(), RTLD_NOW | RTLD_LOCAL));
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    if (!module || !name) return nullptr;
    return reinterpret_cast<FARPROC>(dlsym(module, name));
}

BOOL FreeLibrary(HMODULE module) {
    if (!module) return false;
    return dlclose(module) == 0;
}
