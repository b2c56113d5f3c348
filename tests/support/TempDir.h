// TempDir: a fresh temporary folder for one test, removed with everything in it
// when the object goes away.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    // Path() + "/" + name.
    std::string File(const std::string& name) const;

private:
    std::string path_;
};

// The names in a folder, sorted, without those that begin with "."; empty
// when the folder cannot be read.
std::vector<std::string> FilesIn(const std::string& folder);

// Whole contents of a file as bytes; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);

} // namespace testsupport
