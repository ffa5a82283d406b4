// Bookmarks in the settings file, without widgets: the 50-byte cut at a
// character boundary, which names are refused, adding, reading back and
// deleting.
#include "storage/textcodec.h"
#include "workbench/bookmarks.h"

#include <gtest/gtest.h>

namespace {

using storage::IniFile;
using workbench::ReadingPosition;

// Size in GB18030, the form the 50-byte limit counts: 月 takes two bytes there, so twenty-five of
// them make exactly 50.
std::size_t StoredBytes(const std::string& utf8) {
    return storage::Utf8ToGb18030(utf8).size();
}

std::string Repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// Holds a label for failure messages, the typed answer and the stored name expected from it.
struct NameCase {
    const char* name;
    std::string answer;
    std::string expected;
};

// A cut name must never take more than 50 bytes plus the three dots, hence the limit of 53 below.
TEST(BookmarkName, LongNamesKeepFiftyBytesAtACharacterBoundary) {
    const NameCase cases[] = {
        {"short", "静夜思", "静夜思"},
        {"exactly 50 bytes", Repeat("月", 25), Repeat("月", 25)},
        {"60 bytes of Chinese", Repeat("月", 30), Repeat("月", 25) + "..."},
        {"60 bytes of Latin", Repeat("a", 60), Repeat("a", 50) + "..."},
        // Byte 50 would fall inside the 25th character: it goes whole.
        {"odd start", "a" + Repeat("月", 30), "a" + Repeat("月", 24) + "..."},
        // A four-byte character (U+1F319) over the boundary goes whole too.
        {"four-byte character", Repeat("a", 48) + "\xF0\x9F\x8C\x99" + "b",
         Repeat("a", 48) + "..."},
    };
    for (const NameCase& c : cases) {
        const std::string name = workbench::BookmarkName(c.answer);
        EXPECT_EQ(name, c.expected) << c.name;
        EXPECT_LE(StoredBytes(name), 53u) << c.name;
    }
}

// = and ; are accepted. Refused are the empty name, brackets, CR, LF and the escaped three-byte
// character.
TEST(BookmarkName, UnusableNamesAreToldAndMended) {
    EXPECT_TRUE(workbench::IsUsableBookmarkName("静夜思"));
    EXPECT_TRUE(workbench::IsUsableBookmarkName("a=b;c"));
    for (const char* name : {"", "[静夜]", "静]夜", "静\n夜", "静\r夜", "静\xE2\x80\xA9夜"}) {
        EXPECT_FALSE(workbench::IsUsableBookmarkName(name)) << name;
    }
    // Mending drops the brackets and turns the escaped character into a space; the trailing CR LF
    // leaves nothing behind.
    EXPECT_EQ(workbench::UsableBookmarkName("[静夜]思"), "静夜思");
    EXPECT_EQ(workbench::UsableBookmarkName("床前\xE2\x80\xA9明月光\r\n"), "床前 明月光");
}

// SET, TAG, Place and view are taken in any case even though no such sections exist. Autumn is
// taken in any case because its section exists, while SETS is free, so only whole names match.
TEST(BookmarkNameTaken, SectionsOfTheFileAreTakenInAnyCase) {
    IniFile settings;
    settings.Write("Autumn", "QMname", "1");
    for (const char* name :
         {"SET", "set", "Set", "TAG", "tag", "Place", "view", "Autumn", "AUTUMN"}) {
        EXPECT_TRUE(workbench::BookmarkNameTaken(settings, name)) << name;
    }
    EXPECT_FALSE(workbench::BookmarkNameTaken(settings, "秋"));
    EXPECT_FALSE(workbench::BookmarkNameTaken(settings, "SETS"));
}

// Positions with -1 and the count both survive serialising and parsing. The reading position
// stored under SET QMname is left as it was.
TEST(AddBookmark, RecordsThePositionAndTheMenuOrder) {
    IniFile settings;
    settings.Write("SET", "QMname", "3"); // the reading position at exit stays
    workbench::AddBookmark(settings, "静夜", {1, 2, 5, 10, 4});
    workbench::AddBookmark(settings, "春晓", {9, 0, -1, -1, 0});
    const IniFile reread = IniFile::Parse(settings.Serialize());
    EXPECT_EQ(reread.ReadString("SET", "c"), "2");
    EXPECT_EQ(workbench::BookmarkNames(reread), (std::vector<std::string>{"静夜", "春晓"}));
    EXPECT_EQ(workbench::BookmarkPosition(reread, "静夜"), (ReadingPosition{1, 2, 5, 10, 4}));
    EXPECT_EQ(workbench::BookmarkPosition(reread, "春晓"), (ReadingPosition{9, 0, -1, -1, 0}));
    EXPECT_EQ(reread.ReadString("SET", "QMname"), "3");
}

// A missing section gives no position. A section with only QMname gives -1 for library, entry and
// caret, and 0 for length.
TEST(BookmarkPosition, MissingSectionAndKeys) {
    IniFile settings;
    EXPECT_EQ(workbench::BookmarkPosition(settings, "无"), std::nullopt);
    settings.Write("半", "QMname", "2");
    EXPECT_EQ(workbench::BookmarkPosition(settings, "半"), (ReadingPosition{2, -1, -1, -1, 0}));
}

// A missing SET 1 gives an empty name at that place. A huge count is capped at kMaxBookmarks
// names.
TEST(BookmarkNames, MissingKeysGiveEmptyNamesAndADamagedCountIsCapped) {
    IniFile settings;
    settings.Write("SET", "c", "2");
    settings.Write("SET", "2", "乙");
    EXPECT_EQ(workbench::BookmarkNames(settings), (std::vector<std::string>{"", "乙"}));
    settings.Write("SET", "c", "2000000000");
    EXPECT_EQ(workbench::BookmarkNames(settings).size(), std::size_t(workbench::kMaxBookmarks));
}

TEST(DeleteBookmarks, SecondOfThree) {
    IniFile settings;
    for (const char* name : {"甲", "乙", "丙"}) {
        workbench::AddBookmark(settings, name, {1, 0, 0, 0, 0});
    }
    // The flags run alongside the names, and true marks a bookmark to delete.
    const auto remaining =
        workbench::DeleteBookmarks(settings, {"甲", "乙", "丙"}, {false, true, false});
    ASSERT_TRUE(remaining.has_value());
    EXPECT_EQ(*remaining, (std::vector<std::string>{"甲", "丙"}));
    const IniFile reread = IniFile::Parse(settings.Serialize());
    EXPECT_EQ(reread.ReadString("SET", "c"), "2");
    EXPECT_EQ(reread.ReadString("SET", "1"), "甲");
    EXPECT_EQ(reread.ReadString("SET", "2"), "丙");
    EXPECT_EQ(reread.Read("SET", "3"), std::nullopt);
    EXPECT_FALSE(reread.HasSection("乙"));
    EXPECT_TRUE(reread.HasSection("甲"));
    EXPECT_TRUE(reread.HasSection("丙"));
}

// Without a SET c line the count is zero, so deleting returns no value and changes nothing, even
// though the section 甲 exists.
TEST(DeleteBookmarks, CountOfZeroChangesNothing) {
    IniFile settings;
    settings.Write("甲", "QMname", "1");
    const std::string before = settings.Serialize();
    EXPECT_EQ(workbench::DeleteBookmarks(settings, {"甲"}, {true}), std::nullopt);
    EXPECT_EQ(settings.Serialize(), before);
}

TEST(DeleteBookmarks, NeverErasesTheSettingsSections) {
    // A hand-edited file may list "set" as a bookmark: the row goes, the
    // window size and reading position stay.
    IniFile settings;
    settings.Write("SET", "W", "800");
    settings.Write("SET", "c", "1");
    settings.Write("SET", "1", "set");
    // The listed row "set" is deleted and c drops to 0, but the SET section itself stays, keeping
    // W.
    const auto remaining = workbench::DeleteBookmarks(settings, {"set"}, {true});
    ASSERT_TRUE(remaining.has_value());
    EXPECT_TRUE(remaining->empty());
    EXPECT_EQ(settings.ReadString("SET", "W"), "800");
    EXPECT_EQ(settings.ReadString("SET", "c"), "0");
    EXPECT_EQ(settings.Read("SET", "1"), std::nullopt);
}

} // namespace
