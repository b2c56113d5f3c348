// Fuzzing: what the fuzz harnesses share. Each harness is one entry point of
// the system that reads outside bytes, written as libFuzzer's
// LLVMFuzzerTestOneInput; the same file links either to libFuzzer (run.sh,
// clang) or to the replay driver (Replay.cpp, the normal build), which feeds
// it every file of the target's corpus.
//
// Invariants:
//   1. A harness sets up, feeds the bytes and tears down within one call:
//      nothing it made outlives the input, so one input cannot mask or cause
//      a fault in the next.
//   2. Files a harness needs live in the process's own temporary folder,
//      removed when the process ends normally.
//   3. A harness never reaches beyond its entry point: no network (a
//      server may listen on 127.0.0.1, where nothing connects to it), no
//      database driver, no file outside that folder written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzzing {

// A finding: says what broke on the standard error and aborts, so the
// fuzzer keeps the input.
[[noreturn]] void Fail(std::string_view what);

// The process's temporary folder, made on first use.
const std::string& TempFolder();
// Writes the bytes as the file of that name in the temporary folder,
// replacing it; its path.
std::string WriteTemp(const char* name, std::string_view bytes);

// The input taken from the front: choices first, the rest as the payload.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size)
        : bytes_(reinterpret_cast<const char*>(data), size) {}
    // The next byte, 0 once the input is used up.
    std::uint8_t Byte() {
        if (bytes_.empty()) return 0;
        const auto b = static_cast<std::uint8_t>(bytes_.front());
        bytes_.remove_prefix(1);
        return b;
    }
    // What is left, taking it.
    std::string_view Rest() {
        const std::string_view rest = bytes_;
        bytes_ = std::string_view();
        return rest;
    }

private:
    std::string_view bytes_;
};

} // namespace fuzzing
