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
    // What arrives until marker has been read or the writer closes (a 20 s
    // safety net for a program that never writes, not a timing).
    std::string ReadUntil(const std::string& marker);

private:
    std::string path_;
    int fd_ = -1;
};

} // namespace testsupport
