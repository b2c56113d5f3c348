/*
 * Opens shared libraries, looks up their symbols and closes them through the dlopen family.
 */
#include "platform/win/Winlibrary.h"

#include "platform/win/Winpath.h"

#include <dlfcn.h>
#include <string>

HMODULE LoadLibraryA(const char* path) {
    // dlopen would answer a null path with the main program's handle instead of failing.
    if (!path || !*path) return nullptr;
    // OsPath turns "\" into "/", so a Windows-style path stays a path.
    const std::string osPath = OsPath(path);
    return static_cast<HMODULE>(dlopen(osPath.c_str(), RTLD_NOW | RTLD_LOCAL));
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    if (!module || !name) return nullptr;
    return reinterpret_cast<FARPROC>(dlsym(module, name));
}

BOOL FreeLibrary(HMODULE module) {
    return module && dlclose(module) == 0;
}
