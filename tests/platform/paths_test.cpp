// The collection root and the lookup of shipped files.
#include "../storage/testsupport.h"
#include "platform/paths.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

// The program folder holds only a system folder, while the prepared folder holds a numbered
// category folder. The cases show that only the prepared folder counts as a collection, and that
// the letter case of the folder names does not matter.
TEST(CollectionRoot, ChosenFromHomeVariableProgramFolderAndUserDataFolder) {
    testsupport::TempDir dir;
    const std::filesystem::path program = dir / "program";
    const std::filesystem::path prepared = dir / "prepared";
    std::filesystem::create_directories(program / "QmSystem" / "sYstem");
    std::filesystem::create_directories(prepared / "qmsystem" / "0001");
    // A null pointer stands for an unset variable and an empty string for one set to nothing. The
    // third case shows that an empty home variable is passed over just like an unset one.
    struct Case {
        const char* home;
        const char* dataHome;
        const char* userHome;
        std::filesystem::path programFolder;
        std::filesystem::path expected;
    } cases[] = {
        // QUILLMERE_HOME always wins.
        {"/data/诗词", "/x/data", "/home/u", prepared, "/data/诗词"},
        // A program folder holding a collection (any letter case).
        {nullptr, "/x/data", "/home/u", prepared, prepared},
        {"", nullptr, "/home/u", prepared, prepared},
        // Otherwise the user's data folder; a relative XDG_DATA_HOME is ignored.
        {nullptr, "/x/data", "/home/u", program, "/x/data/quillmere"},
        {nullptr, "", "/home/u", program, "/home/u/.local/share/quillmere"},
        {nullptr, "rel/data", "/home/u", program, "/home/u/.local/share/quillmere"},
        // No home at all: the program folder.
        {nullptr, nullptr, nullptr, program, program},
    };
    // The braced argument is built in the field order home, data home, user home, program folder.
    // The streamed message marks unset variables with '-' so a failing case can be told apart.
    for (const Case& c : cases) {
        EXPECT_EQ(platform::CollectionRootFor({c.home, c.dataHome, c.userHome, c.programFolder}),
                  c.expected)
            << (c.home ? c.home : "-") << ' ' << (c.dataHome ? c.dataHome : "-") << ' '
            << c.programFolder;
    }
    // ProgramFolder must be the folder holding this running test program, whose file is named
    // platform_tests.
    EXPECT_TRUE(std::filesystem::exists(platform::ProgramFolder() / "platform_tests"));
}

// Both folders are siblings under the parent of the bin folder: /opt/q/bin gives
// /opt/q/share/quillmere and /opt/q/lib/quillmere.
TEST(CollectionRoot, InstalledDataFolderIsBesideTheBinFolder) {
    EXPECT_EQ(platform::InstalledDataFolder("/opt/q/bin"), "/opt/q/share/quillmere");
    EXPECT_EQ(platform::InstalledLibraryFolder("/opt/q/bin"), "/opt/q/lib/quillmere");
}

// The layout mirrors an install, with bin, share/quillmere and lib/quillmere side by side, and the
// root holds none of the files. The names are asked for with backslashes and another letter case,
// yet each result carries the spelling found on disk. One file is found in the data folder and the
// other in the library folder.
TEST(CollectionRoot, ShippedFilesFallBackToTheInstalledDataFolder) {
    testsupport::TempDir dir;
    const std::filesystem::path root = dir / "home";
    const std::filesystem::path program = dir / "bin";
    const std::filesystem::path data = dir / "share" / "quillmere";
    const std::filesystem::path lib = dir / "lib" / "quillmere";
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(data / "QmSystem" / "sYstem");
    std::filesystem::create_directories(lib / "QmSystem" / "sYstem");
    std::ofstream(data / "QmSystem" / "sYstem" / "Readzcgs.dll") << "about";
    std::ofstream(lib / "QmSystem" / "sYstem" / "LumarchBook.dll") << "stub";
    EXPECT_EQ(platform::ShippedFileFor("QMSystem\\System\\Readzcgs.dll", root, program),
              data / "QmSystem" / "sYstem" / "Readzcgs.dll");
    EXPECT_EQ(platform::ShippedFileFor("QmSystem\\sYstem\\LumarchBook.dll", root, program),
              lib / "QmSystem" / "sYstem" / "LumarchBook.dll");
    // Missing everywhere: the path beside the program.
    EXPECT_EQ(platform::ShippedFileFor("Readme.txt", root, program), program / "Readme.txt");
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
