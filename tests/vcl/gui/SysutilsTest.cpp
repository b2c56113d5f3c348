/*
 * Checks the file name, line break, directory and parameter helpers against literal expected
 * results. The string tests compare inputs with known outputs, while the directory test works in a
 * temporary directory where later steps build on earlier ones, so their order matters.
 */
#include "platform/vcl/core/Sysutils.h"

#include "tests/support/Printers.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

TEST(Sysutils, FileNamePartsAcceptBothSeparators) {
    struct Case {
        const char* name;
        const char* path;
        const char* file;
        const char* ext;
    } cases[] = {
        {"C:\\dati\\archivio.dat", "C:\\dati\\", "archivio.dat", ".dat"},
        {"/home/u/foto.tar.gz", "/home/u/", "foto.tar.gz", ".gz"},
        {"cartella.v2\\leggimi", "cartella.v2\\", "leggimi", ""},
        {"solo", "", "solo", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.name), c.path) << c.name;
        EXPECT_EQ(ExtractFileName(c.name), c.file) << c.name;
        // A dot counts only after the last separator: the one in cartella.v2 gives leggimi no
        // extension, and foto.tar.gz yields just .gz.
        EXPECT_EQ(ExtractFileExt(c.name), c.ext) << c.name;
    }
    EXPECT_EQ(ChangeFileExt("a\\b.jpg", ".png"), "a\\b.png");
    EXPECT_EQ(ChangeFileExt("a.d\\b", ".txt"), "a.d\\b.txt");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/tmp"), "/tmp/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("C:\\dati\\"), "C:\\dati");
}

TEST(Sysutils, AdjustLineBreaksMakesEveryLineEndCrLf) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a\nb", "a\r\nb"},   {"a\rb", "a\r\nb"},       {"a\r\nb", "a\r\nb"},
        {"a\n\rb", "a\r\nb"}, {"a\n\nb", "a\r\n\r\nb"},
    };
    // A line feed followed by a carriage return is one break, yet two line feeds stay two, so an
    // empty line survives.
    for (const Case& c : cases)
        EXPECT_EQ(AdjustLineBreaks(c.in), c.out);
}

TEST(Sysutils, ForceDirectoriesMakesEveryMissingParent) {
    testsupport::TempDir dir;
    AnsiString deep = AnsiString(dir.Path()) + "\\uno\\due\\tre\xE8";
    EXPECT_TRUE(ForceDirectories(deep));
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_TRUE(ForceDirectories(deep + "/")); // exists already
    testsupport::WriteWholeFile(dir.File("file"), "x");
    // A plain file already holds the parent's name, so no directory can be made below it; the call
    // must return false and leave the file in place.
    EXPECT_FALSE(ForceDirectories(AnsiString(dir.File("file")) + "/sotto"));
    EXPECT_TRUE(FileExists(AnsiString(dir.File("file"))));
    EXPECT_TRUE(DeleteFile(AnsiString(dir.File("file"))));
    EXPECT_FALSE(DeleteFile(deep));
    EXPECT_FALSE(ParamStr(0).IsEmpty());
    EXPECT_EQ(ParamStr(ParamCount() + 1), "");
}
