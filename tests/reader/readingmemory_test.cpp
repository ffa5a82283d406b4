// What the reader remembers: the memory file's form, its bounds, hostile
// files, the zoom levels, and the content key that names a book.
#include "../storage/testsupport.h"
#include "ebook/bookfile.h"
#include "reader/readingmemory.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using reader::ReadingMemory;
using testsupport::TempDir;

// Builds a 32-character key from n: its decimal digits, left-padded with 'a'. For example,
// keyOf(7) is 31 'a's followed by "7". Different n give different keys, and the tests below show
// Remember accepts them.
std::string keyOf(int n) {
    const std::string digits = std::to_string(n);
    return std::string(32 - digits.size(), 'a') + digits;
}

// Writes raw bytes straight through WriteFileAtomically rather than ReadingMemory::Save, so a test
// can plant a file the class itself would never write.
void writeText(const fs::path& file, const std::string& text) {
    storage::WriteFileAtomically(file,
                                 {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

TEST(ReadingMemory, RoundTripsThroughItsText) {
    ReadingMemory memory;
    memory.Remember(keyOf(1), 4);
    memory.Remember(keyOf(2), 0);
    memory.Remember(keyOf(1), 7); // again: the most recent, once
    memory.SetZoom(125);
    // Serialize writes the header line, then the zoom, then books with the most recent first.
    // keyOf(1) was remembered again with chapter 7, so it moves to the front and appears only
    // once.
    const std::string text = memory.Serialize();
    EXPECT_EQ(text, "LumarchBook reading memory 1\nzoom 125\nbook " + keyOf(1) + " 7\nbook " +
                        keyOf(2) + " 0\n");
    // Parsing the serialized text must give back the same book list and zoom. keyOf(3) was never
    // remembered, so Chapter reports nothing for it.
    const ReadingMemory read = ReadingMemory::Parse(text);
    EXPECT_EQ(read.Books(), memory.Books());
    EXPECT_EQ(read.Zoom(), 125);
    EXPECT_EQ(read.Chapter(keyOf(1)), std::optional<std::size_t>(7));
    EXPECT_EQ(read.Chapter(keyOf(3)), std::nullopt);
}

TEST(ReadingMemory, KeepsTheMostRecentBooksOnly) {
    ReadingMemory memory;
    // After 250 Remember calls the newest key keyOf(249) is in front and keyOf(50) is at the back.
    // That is 200 entries, so the 50 oldest, keyOf(0) to keyOf(49), were dropped.
    for (int i = 0; i < 250; ++i) {
        memory.Remember(keyOf(i), std::size_t(i));
    }
    ASSERT_EQ(memory.Books().size(), reader::kMaxRememberedBooks);
    EXPECT_EQ(memory.Books().front().first, keyOf(249));
    EXPECT_EQ(memory.Books().back().first, keyOf(50));
    EXPECT_EQ(memory.Chapter(keyOf(49)), std::nullopt);
    // A file with more lines than that is read up to the bound.
    std::string text = "LumarchBook reading memory 1\n";
    // Parse keeps file order and stops at the bound. The file lists newest first, so the first
    // line, keyOf(0), stays in front and the later lines are ignored.
    for (int i = 0; i < 300; ++i) {
        text += "book " + keyOf(i) + " 1\n";
    }
    const ReadingMemory read = ReadingMemory::Parse(text);
    ASSERT_EQ(read.Books().size(), reader::kMaxRememberedBooks);
    EXPECT_EQ(read.Books().front().first, keyOf(0));
    // Something that is not a key is not remembered.
    memory.Remember("../../etc/passwd", 3);
    EXPECT_EQ(memory.Books().front().first, keyOf(249));
}

TEST(ReadingMemory, LinesThatDoNotFitAreSkipped) {
    const std::string header = "LumarchBook reading memory 1\n";
    const std::string key = keyOf(7);
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::size_t> chapter;
        int zoom;
    };
    // In these cases zoom reads as 100 when it is absent or refused. The header must match
    // exactly, though a CR LF ending is accepted. Chapters must be plain non-negative digits
    // within range: 100000001 is refused. Exactly one blank must separate the fields. When a key
    // repeats, the first line wins. Zoom 5000 is clamped to 300, but a zoom that overflows is
    // refused and falls back to 100.
    const Case cases[] = {
        {"plain", header + "zoom 80\nbook " + key + " 3\n", 3, 80},
        {"CR LF", "LumarchBook reading memory 1\r\nbook " + key + " 3\r\n", 3, 100},
        {"other header", "LumarchBook reading memory 2\nbook " + key + " 3\n", std::nullopt, 100},
        {"no header", "book " + key + " 3\n", std::nullopt, 100},
        {"empty", "", std::nullopt, 100},
        {"negative", header + "book " + key + " -3\n", std::nullopt, 100},
        {"too large", header + "book " + key + " 100000001\n", std::nullopt, 100},
        {"overflow", header + "book " + key + " 99999999999999999999999\n", std::nullopt, 100},
        {"not a number", header + "book " + key + " 3x\n", std::nullopt, 100},
        {"upper-case key", header + "book " + std::string(32, 'A') + " 3\n", std::nullopt, 100},
        {"short key", header + "book abc 3\n", std::nullopt, 100},
        {"extra field", header + "book " + key + " 3 4\n", std::nullopt, 100},
        {"double blank", header + "book  " + key + " 3\n", std::nullopt, 100},
        {"first wins", header + "book " + key + " 3\nbook " + key + " 5\n", 3, 100},
        {"zoom off the table", header + "zoom 5000\n", std::nullopt, 300},
        {"zoom overflow", header + "zoom 99999999999\n", std::nullopt, 100},
        {"zero byte", header + std::string("book \0", 6) + key + " 3\n", std::nullopt, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadingMemory memory = ReadingMemory::Parse(c.text);
        EXPECT_EQ(memory.Chapter(key), c.chapter);
        EXPECT_EQ(memory.Zoom(), c.zoom);
    }
}

TEST(ReadingMemory, ZoomLevels) {
    struct Case {
        int percent;
        int steps;
        int result;
    };
    // ZoomStep snaps the percent to the nearest level, then moves by the given steps and stops at
    // the ends. 103 snaps to 100 and 118 to 125. -7 settles on 50. 9999 settles on the top level
    // 300, and two steps down reach 200. 110 plus 20 steps saturates at 300.
    const Case cases[] = {
        {100, 1, 110}, {100, -1, 90}, {100, 0, 100}, {103, 0, 100},   {118, 0, 125},
        {300, 1, 300}, {50, -1, 50},  {-7, 0, 50},   {9999, -2, 200}, {110, 20, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.percent) + " " + std::to_string(c.steps));
        EXPECT_EQ(reader::ZoomStep(c.percent, c.steps), c.result);
    }
    ReadingMemory memory;
    // SetZoom clamps too, so 1234 is stored as 300.
    memory.SetZoom(1234);
    EXPECT_EQ(memory.Zoom(), 300);
}

TEST(ReadingMemory, FilesThatAreNoMemoryReadAsEmpty) {
    TempDir dir;
    const fs::path file = dir / "quillmere" / "lumarchbook-memory.txt";
    // Neither the file nor its folder "quillmere" exists yet; Load returns an empty memory instead
    // of throwing.
    EXPECT_TRUE(ReadingMemory::Load(file).Books().empty()); // missing

    ReadingMemory memory;
    memory.Remember(keyOf(1), 2);
    memory.Save(file); // creates the folder
    EXPECT_EQ(ReadingMemory::Load(file).Chapter(keyOf(1)), std::optional<std::size_t>(2));

    // Too large, a folder, a FIFO (which must not hold the reader).
    writeText(file, "LumarchBook reading memory 1\nbook " + keyOf(1) + " 2\n" +
                        std::string(reader::kMaxMemoryFileBytes, '\n'));
    EXPECT_TRUE(ReadingMemory::Load(file).Books().empty());
    fs::remove(file);
    // A directory standing at the file's path also reads as empty.
    fs::create_directory(file);
    EXPECT_TRUE(ReadingMemory::Load(file).Books().empty());
    fs::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_TRUE(ReadingMemory::Load(file).Books().empty());
    // Saving replaces it with a file.
    memory.Save(file);
    EXPECT_TRUE(fs::is_regular_file(file));
}

TEST(BookContentKey, NamesTheBytes) {
    // The input is 5000 bytes of 0x42. changed flips one bit in the middle and longer adds one
    // byte. The key must stay the same for equal bytes and differ for both changes, and even empty
    // input must give a well-formed key.
    const std::vector<std::uint8_t> book(5000, 0x42);
    std::vector<std::uint8_t> changed = book;
    changed[2500] ^= 1;
    std::vector<std::uint8_t> longer = book;
    longer.push_back(0x42);
    const std::string key = ebook::BookContentKey(book);
    EXPECT_TRUE(reader::IsContentKey(key)) << key;
    EXPECT_EQ(ebook::BookContentKey(book), key);
    EXPECT_NE(ebook::BookContentKey(changed), key);
    EXPECT_NE(ebook::BookContentKey(longer), key);
    EXPECT_TRUE(reader::IsContentKey(ebook::BookContentKey({})));
}

} // namespace
