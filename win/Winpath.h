// Winpath: the one funnel from the system's path texts to the operating system.
//
// Inside the system a path is Windows-1252 text whose parts may be separated by
// "\" or "/". Every open, stat, rename and delete passes its path through
// OsPath(), which
//   1. turns each "\" into "/";
//   2. converts the Windows-1252 bytes to UTF-8 (file names on Linux are UTF-8).
// FromOsPath() is the way back for names the operating system hands out
// (directory listings, the current folder, XDG folders): UTF-8 to Windows-1252,
// with '?' for characters Windows-1252 cannot hold. Separators stay "/".
#pragma once

#include <string>
#include <string_view>

std::string OsPath(std::string_view systemPath);
std::string FromOsPath(std::string_view osPath);

// Windows-1252 <-> UTF-8 conversion of a whole text. Bytes 0x81, 0x8D, 0x8F,
// 0x90 and 0x9D have no character in Windows-1252; they map to the C1 controls
// of the same value so that a round trip keeps every byte.
std::string Cp1252ToUtf8(std::string_view text);
// Characters outside Windows-1252 and malformed sequences become '?'.
std::string Utf8ToCp1252(std::string_view text);
// The Unicode code point of one Windows-1252 byte, and back (-1 when absent).
char32_t Cp1252ToCodePoint(unsigned char byte);
int CodePointToCp1252(char32_t codePoint);
// Real Windows-1252, for text read in from outside rather than names on
// their way back: the same, except that the C1 controls of the five
// unassigned bytes (U+0081, U+008D, U+008F, U+0090, U+009D) have no byte
// (-1) and become '?'.
int CodePointToAssignedCp1252(char32_t codePoint);
std::string Utf8ToAssignedCp1252(std::string_view text);
