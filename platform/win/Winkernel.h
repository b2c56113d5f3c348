// Winkernel: the few Windows kernel services the system's code calls, over POSIX.
//
// The system's code was shaped around the Windows kernel; these functions keep
// its names and the behaviour it relies on:
//   1. Sleep(ms) suspends the calling thread for at least ms milliseconds;
//      Sleep(0) only yields.
// Later units add tick counts, mutexes, file locks and the rest as callers need them.
#pragma once

#include <cstdint>

using DWORD = std::uint32_t;
using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;

void Sleep(DWORD milliseconds);
