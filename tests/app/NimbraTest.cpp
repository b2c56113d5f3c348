// The built program, run as a person would run it the first time: fresh
// settings and data folders, the offscreen platform, "-screenshot=".
#include "tests/support/Shots.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

TEST(Program, AFirstStartWritesItsScreenshotAndEndsWithZero) {
    testsupport::TempDir dir;
    std::string shot = testsupport::ShotPath("nimbra-first-start.png");
    std::filesystem::remove(shot);
    std::string command = "env XDG_CONFIG_HOME='" + dir.File("config") + "' XDG_DATA_HOME='" +
                          dir.File("data") +
                          "' QT_QPA_PLATFORM=offscreen '" NIMBRA_PROGRAM "' '-screenshot=" + shot +
                          "' > '" + dir.File("output.txt") + "' 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << testsupport::ReadWholeFile(dir.File("output.txt"));
    EXPECT_EQ(WEXITSTATUS(status), 0) << testsupport::ReadWholeFile(dir.File("output.txt"));
    QImage picture(QString::fromStdString(shot));
    ASSERT_FALSE(picture.isNull()) << shot;
    EXPECT_EQ(picture.width(), 1118);
    EXPECT_EQ(picture.height(), 727);
    // The archive was made and saved, and the settings written at close.
    EXPECT_TRUE(std::filesystem::exists(dir.File("data") + "/QUIL/Nimbra/Nimbra.dat"));
    EXPECT_TRUE(std::filesystem::exists(dir.File("config") +
                                        "/nimbra/registry/HKCU/Software/Quil/Nimbra.ini"));
}
