// Winlibrary: loading a shared library at run time, in the Windows shape the
// system's code calls (LoadLibrary, GetProcAddress, FreeLibrary), over dlopen.
//
// Invariants:
//   1. A name with a folder in it ("/" or "\") is a path: it is loaded from
//      there and nowhere else (through OsPath()).
//   2. A bare name is left to dlopen's own search (LD_LIBRARY_PATH, the
//      program's run path, the system's library folders); the current folder
//      is never tried for it, unlike Windows.
//   3. Symbols are bound at load time (RTLD_NOW) and kept local to the
//      library, so a library with a missing symbol fails to load rather than
//      at its first call, and two libraries never see each other's symbols.
//   4. Every load is counted: the library goes away with its last FreeLibrary.
#pragma once

#include "win/Winkernel.h"

struct HINSTANCE__;
using HMODULE = HINSTANCE__*;
using FARPROC = void (*)();

// Null when the library cannot be loaded (or name is null or empty).
HMODULE LoadLibrary(const char* name);
// Null when module is null or has no symbol of that name.
FARPROC GetProcAddress(HMODULE module, const char* name);
// False when module is null or cannot be unloaded.
BOOL FreeLibrary(HMODULE module);
