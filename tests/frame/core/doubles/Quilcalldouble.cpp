// A stand-in package library, built in several forms by the test's CMake:
//   DOUBLE_USER       the handle CallRegisterUser answers (0: refusal)
//   DOUBLE_NO_FREE    CallFreeUser is missing
//   DOUBLE_RESULT     what CallExecute answers
//   DOUBLE_EMPTY      CallPopBuffer answers non-zero at once
// Every call is logged, one line each, to $NIMBRA_TEST_DOUBLE_LOG; the bytes
// of the last request go to that path + ".request". The answer is three
// buffers, the middle one empty, with NUL bytes inside.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

const std::string kBuffers[] = {std::string("uno\0", 4), std::string(),
                                std::string("due\0\0tre", 8)};
int gNext = 0;

void Log(const std::string& line) {
    const char* path = std::getenv("NIMBRA_TEST_DOUBLE_LOG");
    if (!path) return;
    if (FILE* file = std::fopen(path, "ab")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

} // namespace

EXPORT int CallRegisterUser() {
    Log("register");
    return DOUBLE_USER;
}

#ifndef DOUBLE_NO_FREE
EXPORT void CallFreeUser(int user) {
    Log("free " + std::to_string(user));
}
#endif

EXPORT int CallExecute(int user, const char* data, int length) {
    Log("execute " + std::to_string(user) + " " + std::to_string(length));
    if (const char* path = std::getenv("NIMBRA_TEST_DOUBLE_LOG")) {
        if (FILE* file = std::fopen((std::string(path) + ".request").c_str(), "wb")) {
            std::fwrite(data, 1, static_cast<std::size_t>(length), file);
            std::fclose(file);
        }
    }
    gNext = 0;
    return DOUBLE_RESULT;
}

EXPORT int CallGetBufferSize(int) {
#ifdef DOUBLE_EMPTY
    return 0;
#else
    return gNext < 3 ? static_cast<int>(kBuffers[gNext].size()) : 0;
#endif
}

EXPORT int CallPopBuffer(int, char* buffer) {
#ifdef DOUBLE_EMPTY
    (void)buffer;
    return 1;
#else
    if (gNext >= 3) return 1;
    std::memcpy(buffer, kBuffers[gNext].data(), kBuffers[gNext].size());
    ++gNext;
    return 0;
#endif
}
