// The collection root and the lookup of shipped files.
#include "../storage/testsupport.h"
#include "platform/paths.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

TEST(CollectionRoot, HomeVariableOverridesTheProgramFolder) {
    EXPECT_EQ(platform::CollectionRootFor(nullptr, "/opt/q"), "/opt/q");
    EXPECT_EQ(platform::CollectionRootFor("", "/opt/q"), "/opt/q");
    EXPECT_EQ(platform::CollectionRootFor("/data/诗词", "/opt/q"), "/data/诗词");
    EXPECT_TRUE(std::filesystem::exists(platform::ProgramFolder() / "platform_tests"));
}

TEST(CollectionRoot, ShippedFilesComeFromTheRootFirst) {
    testsupport::TempDir root;
    testsupport::TempDir program;
    std::filesystem::create_directories(program / "QmSystem" / "sYstem");
    std::ofstream(program / "QmSystem" / "sYstem" / "LumarchBook.dll") << "stub";
    std::ofstream(program / "Readme.txt") << "program";
    std::ofstream(root / "README.TXT") << "root";

    EXPECT_EQ(
        platform::ShippedFileFor("QmSystem\\sYstem\\LumarchBook.dll", root.path(), program.path()),
        program / "QmSystem" / "sYstem" / "LumarchBook.dll");
    EXPECT_EQ(platform::ShippedFileFor("Readme.txt", root.path(), program.path()),
              root / "README.TXT");
    EXPECT_EQ(
        platform::ShippedFileFor("QMSystem\\System\\Readzcgs.dll", root.path(), program.path()),
        program / "QmSystem" / "sYstem" / "Readzcgs.dll");
}

} // namespace
