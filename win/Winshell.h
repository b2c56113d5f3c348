// Winshell: ShellExecute, the one way the system opens a file, a folder or a
// web address with its program, or starts a program of its own.
//
// Invariants:
//   1. Nothing goes through a shell: a program is started directly with its
//      arguments split by the Windows command-line rules; anything else is
//      handed to xdg-open as one argument.
//   2. The call never waits for a program it starts; xdg-open is waited for
//      a few seconds only, to hear whether it failed. A reaper thread collects
//      every process when it ends, so no zombie is left.
//   3. The answer follows Windows: above 32 on success; 2 when the file does
//      not exist; 31 when no program could be started for it (no xdg-open,
//      or one that ended in failure).
#pragma once

#include "win/Winkernel.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWDEFAULT = 10;

constexpr std::intptr_t SE_ERR_FNF = 2;
constexpr std::intptr_t SE_ERR_ACCESSDENIED = 5;
constexpr std::intptr_t SE_ERR_NOASSOC = 31;

// Texts are Windows-1252; file and directory may use "\" or "/". The owner
// window, the verb and the show mode are accepted and not needed here.
std::intptr_t ShellExecute(HWND owner, const char* verb, const char* file, const char* parameters,
                           const char* directory, int showMode);

// How long xdg-open is waited for (3 s unless set); answers the time it
// replaces. An opener that ends by itself, as a test's does, may be given
// longer, so that whether it failed never depends on how busy the machine is.
std::chrono::milliseconds SetOpenerPatience(std::chrono::milliseconds patience);

// A parameter text cut into arguments as a Windows program reads its command
// line: blanks separate, double quotes group (a doubled quote inside quotes is
// one quote), backslashes are literal unless they come before a quote.
std::vector<std::string> SplitCommandLine(std::string_view text);
