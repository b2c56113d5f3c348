// Quilcall: the package library, a shared object that carries out the frame's
// web and speech requests behind five C entry points.
//
// A caller registers once and gets a user handle; each request is scrambled
// XML text (the base library's byte scrambler under the 64-bit request key)
// handed to CallExecute; its answer waits in the user's queue as buffers of
// at most kAnswerBufferSize bytes, taken one by one with CallGetBufferSize
// and CallPopBuffer.
//
// Requests, once unscrambled:
//   <quil><commands><command type="get|post|patch">
//       <fields><field name="n">value</field>...</fields><url>address</url>
//   </command></commands></quil>
//   <voice engine="VOICE" command="STOP|TEST"/>  or  <voice
//   engine="VOICE"><text>markup</text></voice>
//
// Invariants:
//   1. Each CallExecute empties the user's queue first: the queue holds the
//      answer of the last request only, byte for byte (NUL bytes included).
//   2. CallExecute answers 0 on success; a transport failure, a bad request,
//      an unknown user or an HTTP status of 400 or more answer non-zero (the
//      status itself for the latter, whose body is still queued; a
//      transport failure queues the transport's error text).
//   3. Web requests go to http and https addresses only, redirects included
//      (at most kMaxRedirects), with certificates checked and the connect and
//      stall time-outs of the settings. A get sends its fields as the query
//      and never a file; post and patch send a multipart form when a field's
//      name begins with "?" (that field uploads the file named by its value
//      under the name without "?"), else a URL-encoded form.
//   4. Speech runs the speech program directly (never through a shell) with
//      the text on its standard input; a new text or STOP ends the program
//      still speaking. No speech program: non-zero.
//   5. The library holds its own copy of the base library, so values set in
//      the caller's process never reach it: it reads the settings file
//      (SettingsFilePath(), as the program finds it) at each request, over the
//      base library's compiled-in defaults. Keys read:
//        [package] requestKey        (64 bits)
//        [web]     connectTimeoutMs, stallTimeoutMs
//        [speech]  program
//      with the rules of the program's settings place (Settings.h):
//      numbers decimal or "0x" hex, a bad value keeps the default.
//   6. Every entry point may be called from any thread; the users and the
//      speaking program are kept under one lock, transfers run outside it.
#pragma once

// Only the entry points leave the library; its base library stays its own.
#define QUILCALL_API __attribute__((visibility("default")))

extern "C" {

// A user handle above 0.
QUILCALL_API int CallRegisterUser();
QUILCALL_API void CallFreeUser(int user);
QUILCALL_API int CallExecute(int user, const char* data, int length);
// The size of the next answer buffer, 0 when the queue is empty.
QUILCALL_API int CallGetBufferSize(int user);
// Copies the next buffer and answers 0; non-zero when none was left.
QUILCALL_API int CallPopBuffer(int user, char* buffer);
}

namespace quilcall {

inline constexpr int kAnswerBufferSize = 64 * 1024;
inline constexpr long kMaxRedirects = 5;

} // namespace quilcall
