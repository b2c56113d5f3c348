// Winlibrary: run-time loading of a shared library, in the shape of the
// Windows module calls, over dlopen.
//
// Invariants:
//   1. A name with a "/" (or "\") is loaded from that path; a bare name goes
//      through dlopen's own search (LD_LIBRARY_PATH, the cache, the system
//      folders), never the current folder.
//   2. Every library is loaded with its symbols private (RTLD_LOCAL) and all
//      its references resolved at once (RTLD_NOW), so a library with a
//      missing symbol fails to load instead of failing at a later call.
//   3. A null module answers null from GetProcAddress and false from
//      FreeLibrary.
#pragma once

#include "platform/win/Winkernel.h"

struct HINSTANCE__;
using HMODULE = HINSTANCE__*;
using FARPROC = void (*)();

// Null when the library cannot be loaded. The path is Windows-1252 text.
HMODULE LoadLibraryA(const char* path);
FARPROC GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);
