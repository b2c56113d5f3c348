// Winkernel: the few Windows kernel services the system's code calls, over POSIX.
//
// The system's code was shaped around the Windows kernel; these functions keep
// its names and the behaviour it relies on:
//   1. Sleep(ms) suspends the calling thread for at least ms milliseconds;
//      Sleep(0) only yields.
//   2. MulDiv(a, b, c) is a * b / c over a 64-bit product, halves rounded away
//      from zero; -1 when c is 0 or the result does not fit 32 bits.
//   3. GetCurrentThreadId() is the kernel's id of the calling thread; the
//      process's first thread (the one main runs on) has the id MainThreadId().
// Window and device handles are opaque pointers here, as under STRICT: the
// layer that owns the window or canvas defines what they point at.
#pragma once

#include <cstdint>

using DWORD = std::uint32_t;
using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

struct HWND__;
using HWND = HWND__*;

void Sleep(DWORD milliseconds);
int MulDiv(int number, int numerator, int denominator);
DWORD GetCurrentThreadId();
DWORD MainThreadId();
DWORD GetCurrentProcessId();
