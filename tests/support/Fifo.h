// Fifo: a named pipe a test hands to a program it starts, to read what the
// program writes without waiting a fixed time.
#pragma once

#include <string>

namespace testsupport {

class Fifo {
public:
    // Makes the pipe at path and opens it for reading, so that the program's
    // open for writing does not block.
    explicit Fifo(std::string path);
    ~Fifo();
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;

    const std::string& Path() const { return path_; }
    bool IsOpen() const { return fd_ >= 0; }
    // What arrives until marker has been read or the writer closes. A program
    // that never writes ends the wait after the hang bound (Hangbound.h), so
    // a slow program is waited for and only a hang fails the test.
    std::string ReadUntil(const std::string& marker);

private:
    std::string path_;
    int fd_ = -1;
};

} // namespace testsupport
