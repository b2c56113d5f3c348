/*
 * Puts a shell script in the place of xdg-open and reads back, line by line, what it was called
 * with. The constructor makes folder and pipe, then the script, and last changes PATH and the
 * opener's patience until destruction. Next and Drain share pending_, the text read from the pipe
 * but not yet returned.
 */
#include "tests/support/Openerrecorder.h"

#include "win/Winshell.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace testsupport {
namespace {

constexpr const char* kMarker = "--opener-recorder-marker--";

// The folder, made first (the pipe goes inside it).
std::string Made(const std::string& folder) {
    std::filesystem::create_directories(folder + "/bin");
    return folder;
}

} // namespace

OpenerRecorder::OpenerRecorder(const std::string& folder, int exitCode)
    : fifo_(Made(folder) + "/opened") {
    const std::string bin = folder + "/bin";
    {
        std::ofstream script(bin + "/xdg-open", std::ios::binary | std::ios::trunc);
        script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << fifo_.Path() << "'\nexit " << exitCode
               << "\n";
    }
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    // A non-blocking open for writing fails on a pipe without a reader, so fifo_ has to be open
    // first.
    if (fifo_.IsOpen()) writer_ = open(fifo_.Path().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    const char* old = std::getenv("PATH");
    std::string path = bin;
    if (old) {
        path += ':';
        path += old;
    }
    path_ = std::make_unique<EnvScope>("PATH", path.c_str());
    patience_ = SetOpenerPatience(std::chrono::minutes(10));
}

OpenerRecorder::~OpenerRecorder() {
    SetOpenerPatience(patience_);
    if (writer_ >= 0) close(writer_);
}

std::string OpenerRecorder::Next() {
    std::size_t end;
    // A read may bring several lines: of "a\nb\n" this call returns "a" and leaves "b\n" for the
    // next.
    while ((end = pending_.find('\n')) == std::string::npos) {
        const std::string got = fifo_.ReadUntil("\n");
        if (got.empty()) return {};
        pending_ += got;
    }
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    return line;
}

std::vector<std::string> OpenerRecorder::Drain() {
    const std::string mark = std::string(kMarker) + "\n";
    if (writer_ >= 0 && write(writer_, mark.data(), mark.size()) < 0) return {};
    std::vector<std::string> lines;
    for (std::string line = Next(); line != kMarker; line = Next()) {
        // Next returns an empty string for a blank line too; text left in pending_ shows that it
        // was one.
        if (line.empty() && pending_.empty()) break; // nothing more arrived
        lines.push_back(line);
    }
    return lines;
}

} // namespace testsupport
