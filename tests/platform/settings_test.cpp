// The settings file: single changes, whole-file reads and the exit rewrite
// give the same results when mixed.
#include "../storage/testsupport.h"
#include "platform/settings.h"
#include "storage/errors.h"
#include "storage/textcodec.h"

#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

std::filesystem::path settingsPath(const std::filesystem::path& root) {
    return root / "QMSystem" / "System" / "QMsystem.dll";
}

void writeRaw(const std::filesystem::path& path, const std::string& utf8) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << storage::Utf8ToGb18030(utf8);
}

TEST(SettingsFile, TheThreeWaysAgreeWhenMixed) {
    testsupport::TempDir root;
    const platform::SettingsFile settings(root.path());

    // A single change, seen by a whole-file read.
    EXPECT_EQ(settings.SettingsAccess("w", "SET", "ZhiDu", "1"), "");
    EXPECT_EQ(settings.Load().ReadString("SET", "ZhiDu"), "1");

    // The exit rewrite, seen by a single read, whatever the case of the names.
    storage::IniFile copy = settings.Load();
    copy.Write("set", "QMname", "3");
    settings.Save(copy);
    EXPECT_EQ(settings.SettingsAccess("r", "SET", "qmname"), "3");
    EXPECT_EQ(settings.SettingsAccess("r", "Set", "zhidu"), "1");

    // A single delete, seen by the next whole-file read; the rest stays.
    EXPECT_EQ(settings.SettingsAccess("d", "SET", "ZHIDU"), "");
    const storage::IniFile after = settings.Load();
    EXPECT_FALSE(after.Read("SET", "ZhiDu").has_value());
    EXPECT_EQ(after.ReadInteger("SET", "QMname", 0), 3);

    // A copy read before a single change and written after it loses that
    // change: exit must read the file afresh, which Load always does.
    storage::IniFile early = settings.Load();
    settings.SettingsAccess("w", "SET", "JM", "2");
    EXPECT_EQ(settings.Load().ReadString("SET", "JM"), "2");
    early.Write("SET", "W", "800");
    settings.Save(early);
    EXPECT_EQ(settings.SettingsAccess("r", "SET", "JM"), "");
}

TEST(SettingsFile, ReadsAreTrimmedAndMissingValuesEmpty) {
    testsupport::TempDir root;
    writeRaw(settingsPath(root.path()), "[SET]\r\nc=  2 \t\r\n1=\t李白  \r\n[TAG]\r\nCaption=\r\n");
    const platform::SettingsFile settings(root.path());
    EXPECT_EQ(settings.SettingsAccess("r", "SET", "c"), "2");
    EXPECT_EQ(settings.SettingsAccess("r", "SET", "1"), "李白");
    EXPECT_EQ(settings.SettingsAccess("r", "TAG", "Caption"), "");
    EXPECT_EQ(settings.SettingsAccess("r", "TAG", "nothing"), "");
    EXPECT_EQ(settings.SettingsAccess("r", "none", "c"), "");
}

TEST(SettingsFile, FindsTheFileWhateverItsCase) {
    testsupport::TempDir root;
    writeRaw(root.path() / "qmsystem" / "SYSTEM" / "qmsystem.DLL", "[SET]\r\nJM=3\r\n");
    const platform::SettingsFile settings(root.path());
    EXPECT_EQ(settings.SettingsAccess("r", "SET", "JM"), "3");
    settings.SettingsAccess("w", "SET", "JM", "1");
    EXPECT_EQ(settings.Load().ReadString("SET", "JM"), "1");
    EXPECT_FALSE(std::filesystem::exists(settingsPath(root.path())));
}

TEST(SettingsFile, SingleChangesCreateTheFolderAndOnlyWriteChanges) {
    testsupport::TempDir root;
    const platform::SettingsFile settings(root.path());
    // Deleting from a missing file changes nothing, so nothing is written.
    settings.SettingsAccess("d", "SET", "ZhiDu");
    EXPECT_TRUE(std::filesystem::is_directory(root.path() / "QMSystem" / "System"));
    EXPECT_FALSE(std::filesystem::exists(settingsPath(root.path())));

    settings.SettingsAccess("w", "SET", "ZhiDu", "1");
    ASSERT_TRUE(std::filesystem::exists(settingsPath(root.path())));
    const auto written = std::filesystem::last_write_time(settingsPath(root.path()));
    std::filesystem::last_write_time(settingsPath(root.path()), written - std::chrono::hours(1));
    settings.SettingsAccess("w", "SET", "zhidu", "1");
    EXPECT_EQ(std::filesystem::last_write_time(settingsPath(root.path())),
              written - std::chrono::hours(1));
}

TEST(SettingsFile, AnUnusableFileNeverStopsTheProgram) {
    testsupport::TempDir root;
    // A folder where the file should be: it can be neither read nor written.
    std::filesystem::create_directories(settingsPath(root.path()));
    const platform::SettingsFile settings(root.path());
    EXPECT_EQ(settings.SettingsAccess("r", "SET", "JM"), "");
    EXPECT_EQ(settings.SettingsAccess("w", "SET", "JM", "1"), "");
    EXPECT_EQ(settings.SettingsAccess("d", "SET", "JM"), "");
    EXPECT_THROW(settings.Load(), storage::Error);
}

TEST(SettingsFile, RefusesUnknownModesAndUnstorableValues) {
    testsupport::TempDir root;
    const platform::SettingsFile settings(root.path());
    EXPECT_THROW(settings.SettingsAccess("x", "SET", "JM"), std::invalid_argument);
    EXPECT_THROW(settings.SettingsAccess("w", "SET", "JM", "1\r\n[TAG]"), storage::Error);
}

} // namespace
