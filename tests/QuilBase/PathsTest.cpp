// Tests of the path routines. Paths come in with "\" or "/" and go out with
// "/"; a "." in a folder name must never be taken for an extension.
#include "QuilBase/Paths.h"

#include "QuilBase/Clsdatetime.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

using namespace quilbase;
using testsupport::TempDir;
using testsupport::WriteWholeFile;

TEST(Paths, JoinPath) {
    struct Case {
        const char* dir;
        const char* name;
        const char* path;
    } cases[] = {
        {"C:\\data\\", "\\file.txt", "C:/data/file.txt"},
        {"C:/data", "sub/file.txt", "C:/data/sub/file.txt"},
        {"C:\\data", "sub\\file.txt", "C:/data/sub/file.txt"},
        // Only one separator goes from each side.
        {"C:\\data\\\\", "file.txt", "C:/data//file.txt"},
        {"/home/u/", "/x", "/home/u/x"},
        {"/", "etc", "/etc"},
        // No folder: the name is kept as it is, less a trailing separator.
        {"", "name\\", "name"},
        {"", "a\\b/c", "a\\b/c"},
        {"C:\\data", "", "C:/data"},
        {"dir", "sub/", "dir/sub"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JoinPath(c.dir, c.name).View(), c.path) << c.dir << " + " << c.name;
        clsString appended(c.dir);
        EXPECT_EQ(appended.AppendPathPart(c.name).View(), c.path) << c.dir << " + " << c.name;
    }
    // The folder may be the text itself.
    clsString self("a/");
    EXPECT_EQ(self.PrependDir(self).View(), "a/a");
}

TEST(Paths, SetExtension) {
    struct Case {
        const char* path;
        const char* ext;
        const char* result;
    } cases[] = {
        {"report.txt", "pdf", "report.pdf"},
        {"report.txt", ".pdf", "report.pdf"},
        {"report.txt", "", "report"},
        {"name", "pdf", "name.pdf"},
        {"arch.tar.gz", "zip", "arch.tar.zip"},
        // A dotted folder keeps its name: only the file name has an extension.
        {"C:\\dir.old\\file", "txt", "C:\\dir.old\\file.txt"},
        {"/home/u/archivi.2020/dati", ".~3_1", "/home/u/archivi.2020/dati.~3_1"},
        {"/home/u/archivi.2020/dati.qvx", ".~3_1", "/home/u/archivi.2020/dati.~3_1"},
        {"/home/u/archivi.2020/dati", "", "/home/u/archivi.2020/dati"},
        {"C:x.y", "z", "C:x.z"},
        {"C:.y\\x", "z", "C:.y\\x.z"},
        {"d.d/", "z", "d.d/.z"},
        {"", "txt", ".txt"},
    };
    for (const auto& c : cases) {
        clsString s(c.path);
        EXPECT_EQ(s.SetExtension(c.ext).View(), c.result) << c.path << " with " << c.ext;
    }
}

TEST(Paths, ExtractFileNameAndDir) {
    struct Case {
        const char* path;
        const char* name;   // keepExtension
        const char* bare;   // without the extension
        const char* joined; // without the extension, with the folder
        const char* dir;
    } cases[] = {
        {"C:\\dir\\arch.tar.gz", "arch.tar.gz", "arch.tar", "C:/dir/arch.tar", "C:/dir"},
        {"C:/a/b/c.txt", "c.txt", "c", "C:/a/b/c", "C:/a/b"},
        {"C:file.txt", "file.txt", "file", "file", ""},
        {".profile", ".profile", "", "", ""},
        {"c.txt", "c.txt", "c", "c", ""},
        {"dir.d/name", "name", "name", "dir.d/name", "dir.d"},
        {"dir/", "", "", "dir", "dir"},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFileName(c.path, true, false).View(), c.name) << c.path;
        EXPECT_EQ(ExtractFileName(c.path, false, false).View(), c.bare) << c.path;
        EXPECT_EQ(ExtractFileName(c.path, false, true).View(), c.joined) << c.path;
        EXPECT_EQ(ExtractFileDir(c.path).View(), c.dir) << c.path;
    }
    EXPECT_EQ(ExtractFileDir("C:/a/b/c.txt", '\\').View(), "C:\\a\\b");
}

TEST(Paths, FindFileInDirs) {
    TempDir root;
    for (const char* d : {"one", "two", "three"})
        std::filesystem::create_directory(root.File(d));
    WriteWholeFile(root.File("two/f.txt"), "2");
    WriteWholeFile(root.File("three/f.txt"), "3");
    std::filesystem::create_directory(root.File("one/g.txt")); // a folder is no file

    clsPCollection<clsString> dirs(1);
    for (const char* d : {"one", "two", "three"})
        dirs.Add(new clsString((root.Path() + "\\" + d).c_str()));

    EXPECT_EQ(FindFileInDirs("f.txt", &dirs, false).ToStd(), root.File("two/f.txt"));
    EXPECT_TRUE(FindFileInDirs("g.txt", &dirs, false).IsEmpty());
    EXPECT_TRUE(FindFileInDirs("none.txt", &dirs, true).IsEmpty());

    // The plain name counts only when asked for.
    clsString plain = root.File("two/f.txt").c_str();
    EXPECT_TRUE(FindFileInDirs(plain, nullptr, false).IsEmpty());
    EXPECT_EQ(FindFileInDirs(plain, nullptr, true), plain);
}

TEST(Paths, UniqueFileName) {
    auto isDigits = [](std::string_view s) {
        return s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    auto isHex = [](std::string_view s) {
        return s.find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
    };
    clsDateTime now;
    std::string before = now.SetNow().CompactText().ToStd();
    clsString a = UniqueFileName("tmp");
    clsString b = UniqueFileName("tmp");
    std::string after = now.SetNow().CompactText().ToStd();

    ASSERT_EQ(a.Length(), 27);
    std::string_view v = a.View();
    EXPECT_TRUE(isDigits(v.substr(0, 14))) << v;
    EXPECT_GE(std::string(v.substr(0, 14)), before);
    EXPECT_LE(std::string(v.substr(0, 14)), after);
    EXPECT_EQ(v.substr(14, 1), "_");
    EXPECT_TRUE(isHex(v.substr(15, 8))) << v;
    EXPECT_EQ(v.substr(23), ".tmp");
    // Two names in the same second differ in their random digits.
    EXPECT_NE(a.View().substr(15, 8), b.View().substr(15, 8));

    EXPECT_EQ(UniqueFileName(clsString()).Length(), 23);
    EXPECT_EQ(UniqueFileName(".x").View().substr(23), "..x"); // ext is taken as it is
}
