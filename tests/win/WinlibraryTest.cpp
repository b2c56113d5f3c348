/*
 * Checks loading, symbol lookup and freeing of shared libraries through the Windows-style calls,
 * using a small module whose path the build supplies. Tests load it by path or by bare name and
 * call its entry point to prove that the handle works. The search by bare name needs a process
 * started with its own LD_LIBRARY_PATH, so one test runs this program again and has it run only
 * the child test.
 */
#include "win/Winlibrary.h"

#include "tests/support/Childrun.h"
#include "tests/support/EnvScope.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using testsupport::EnvScope;
using testsupport::TempDir;

constexpr const char* kModule = NIMBRA_TEST_MODULE;
constexpr const char* kChildVariable = "NIMBRA_WINLIBRARY_CHILD";

std::string ModuleName() {
    return fs::path(kModule).filename().string();
}

// Answers -1 when the entry point is not found, so a failed lookup shows as a wrong number instead
// of a call through null.
int CallAnswer(HMODULE module) {
    auto answer = reinterpret_cast<int (*)()>(GetProcAddress(module, "TestModuleAnswer"));
    return answer ? answer() : -1;
}

// The current folder for one test.
class CurrentFolder {
public:
    // old_ is filled before the body runs, so it holds the folder from before the change.
    explicit CurrentFolder(const std::string& folder) : old_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~CurrentFolder() { fs::current_path(old_); }

private:
    fs::path old_;
};

TEST(Winlibrary, APathLoadsThatLibraryAndItsEntryPointsAnswer) {
    HMODULE module = LoadLibrary(kModule);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(CallAnswer(module), 42);
    EXPECT_EQ(GetProcAddress(module, "NoSuchEntry"), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(Winlibrary, BackslashesOfAWindowsPathAreFolderSeparators) {
    // Every slash of the real path is turned round, so the load can only succeed if the separators
    // are converted back.
    std::string path = kModule;
    for (char& c : path)
        if (c == '/') c = '\\';
    HMODULE module = LoadLibrary(path.c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(CallAnswer(module), 42);
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(Winlibrary, MissingLibrariesAndNullArgumentsFail) {
    TempDir dir;
    EXPECT_EQ(LoadLibrary(dir.File("libmissing.so").c_str()), nullptr);
    EXPECT_EQ(LoadLibrary("libnimbra-missing-library.so"), nullptr);
    EXPECT_EQ(LoadLibrary(""), nullptr);
    EXPECT_EQ(LoadLibrary(nullptr), nullptr);
    // Not a library at all.
    testsupport::WriteWholeFile(dir.File("libfake.so"), "not an ELF file");
    EXPECT_EQ(LoadLibrary(dir.File("libfake.so").c_str()), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "TestModuleAnswer"), nullptr);
    EXPECT_FALSE(FreeLibrary(nullptr));
}

// Windows would try the current folder for a bare name; a library planted
// there must not be loaded.
TEST(Winlibrary, ABareNameIsNeverLookedForInTheCurrentFolder) {
    TempDir dir;
    fs::copy_file(kModule, dir.File(ModuleName()));
    // Declared after dir, so the old folder is current again before dir is destroyed.
    CurrentFolder here(dir.Path());
    EnvScope path("LD_LIBRARY_PATH", nullptr); // read by the loader at start only
    HMODULE module = LoadLibrary(ModuleName().c_str());
    EXPECT_EQ(module, nullptr);
    // Reached with a module only when the check above has failed; the free keeps it from staying
    // loaded for later tests.
    if (module) FreeLibrary(module);
}

// The loader reads LD_LIBRARY_PATH when the process starts, so the search is
// proved in a child process started with it.
TEST(Winlibrary, ABareNameIsFoundThroughTheLoadersSearch) {
    // The child inherits both variables: this one lets its test run, the next one leads the loader
    // to the module's folder.
    EnvScope child(kChildVariable, "1");
    EnvScope path("LD_LIBRARY_PATH", fs::path(kModule).parent_path().c_str());
    EXPECT_EQ(testsupport::RunSelf("WinlibraryChild.LoadsByBareName"), 0);
}

TEST(WinlibraryChild, LoadsByBareName) {
    // In an ordinary run of all tests the search path is not set up, so the test skips itself.
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs as the child of ABareNameIsFound...";
    HMODULE module = LoadLibrary(ModuleName().c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(CallAnswer(module), 42);
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(Winlibrary, EachLoadIsCountedUntilItsFree) {
    HMODULE first = LoadLibrary(kModule);
    HMODULE second = LoadLibrary(kModule);
    ASSERT_NE(first, nullptr);
    // Both loads give the same handle, so only the count tells them apart: after one free the
    // module must still answer.
    EXPECT_EQ(first, second);
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(CallAnswer(second), 42); // still loaded
    EXPECT_TRUE(FreeLibrary(second));
}

} // namespace
