// Container files: the exact bytes of small containers, round trips of real
// text, the list operations, and refusal of damaged files without losing what
// was loaded before.
#include "reference_lzrw.h"
#include "storage/container.h"
#include "storage/errors.h"
#include "storage/fileio.h"
#include "storage/textcodec.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using storage::Container;
using storage::ContainerItem;
using storage::Lines;
using testsupport::Bytes;

namespace {

// A length byte 0x08 and the 8-character signature, followed by a 4-byte little-endian item count
// of zero. The offset table starts right after, at byte 13.
const Bytes kEmptyFile{0x08, 'L', 'M', 'D', 'S', 'L', 'L', '3', '0', 0, 0, 0, 0};

// Builds a container from the given items and returns its serialized bytes.
Bytes fileWith(std::initializer_list<ContainerItem> items) {
    Container list;
    for (const auto& item : items) {
        list.Add(item);
    }
    return list.SaveToMemory();
}

// The bytes of a one-item file after its header and offset table.
Bytes itemBytes(const ContainerItem& item) {
    // 17 is the 13-byte header plus the single 4-byte offset of a one-item file.
    const Bytes file = fileWith({item});
    return Bytes(file.begin() + 17, file.end());
}

// The file name passed to LoadFromMemory is only used in error messages.
Container loaded(const Bytes& file) {
    Container list;
    list.LoadFromMemory(file, "test.qmc");
    return list;
}

// Test text is written as UTF-8 literals, but items store it as GB18030 bytes.
std::string gb(const char* utf8) {
    return storage::Utf8ToGb18030(utf8);
}

TEST(ContainerFile, EmptyContainerIsThirteenBytes) {
    EXPECT_EQ(Container().SaveToMemory(), kEmptyFile);
    EXPECT_EQ(loaded(kEmptyFile).GetCount(), 0u);
}

TEST(ContainerFile, StoresItemsByteForByte) {
    ContainerItem bare;
    ContainerItem bareCompressed;
    bareCompressed.Compressed = true;
    ContainerItem twoLetters("", false, Lines{"a", "b"});
    ContainerItem emptyLine("", true, Lines{""});
    ContainerItem described("L1", false);
    described.Ident = 0x1234;

    // The bytes show the flag bits: 0x01 for compressed, 0x02 for a description, 0x04 for an Ident
    // and 0x08 for lines. A zero Ident writes nothing, so the bare item is the single byte 0x00.
    EXPECT_EQ(itemBytes(bare), (Bytes{0x00}));
    EXPECT_EQ(itemBytes(bareCompressed), (Bytes{0x01}));
    // Plain lines are stored as a 4-byte text length followed by the text. "a\r\nb\r\n" is 6
    // bytes.
    EXPECT_EQ(itemBytes(twoLetters), (Bytes{0x08, 6, 0, 0, 0, 'a', 0x0D, 0x0A, 'b', 0x0D, 0x0A}));
    // Compressed lines are stored as a records length of 7, then one record: a 4-byte block length
    // of 3 and the 3 block bytes.
    EXPECT_EQ(itemBytes(emptyLine), (Bytes{0x09, 7, 0, 0, 0, 3, 0, 0, 0, 0x80, 0x0D, 0x0A}));
    // The description is a length byte 2, then "L1", then the Ident 0x1234 as 4 little-endian
    // bytes.
    EXPECT_EQ(itemBytes(described), (Bytes{0x06, 2, 'L', '1', 0x34, 0x12, 0, 0}));
}

TEST(ContainerFile, OffsetTablePointsAtEveryItem) {
    Container list;
    for (int i = 0; i < 5; ++i) {
        // Item i has i copies of the line and a description of i 'd's, so item 0 is empty.
        // Even-numbered items are compressed.
        list.Add(ContainerItem(std::string(std::size_t(i), 'd'), i % 2 == 0,
                               Lines(std::size_t(i), gb("白日依山尽"))));
    }
    const Bytes file = list.SaveToMemory();
    // The first item starts after the 13-byte header and five 4-byte offsets, at 33.
    std::size_t expected = 13 + 4 * 5;
    for (std::size_t i = 0; i < 5; ++i) {
        const std::size_t offset = file[13 + 4 * i] | file[14 + 4 * i] << 8 |
                                   file[15 + 4 * i] << 16 | file[16 + 4 * i] << 24;
        EXPECT_EQ(offset, expected) << "item " << i;
        // Each next offset adds the previous item's size. The final sum must equal the file size,
        // so there are no gaps or trailing bytes.
        expected += itemBytes(list.GetArrayItem(i)).size();
    }
    EXPECT_EQ(expected, file.size());
}

TEST(ContainerFile, RoundTripsClassicalChineseText) {
    const Lines poems = storage::SplitLines(testsupport::corpusGb18030());
    Container list;
    list.Add(ContainerItem("5", true, Lines{""}));
    list.Add(ContainerItem("L1", true, Lines(poems.begin(), poems.begin() + 100)));
    list.Add(ContainerItem(gb("古文观止"), true, Lines(poems.begin() + 100, poems.end())));
    list.Add(ContainerItem(gb("𠀀𪚥 rare characters 😀"), false, Lines{gb("𠀀"), "", "€"}));
    // Loading must give an equal container, and saving that must reproduce the same bytes.
    const Container back = loaded(list.SaveToMemory());
    EXPECT_EQ(back, list);
    EXPECT_EQ(back.SaveToMemory(), list.SaveToMemory());
}

// Writes a container file from first principles, with the byte-at-a-time
// compressor, so that the loader and writer are checked against code that
// shares nothing with them.
Bytes independentFile(const std::vector<std::pair<std::string, Lines>>& items) {
    // Appends v as 4 little-endian bytes.
    auto u32 = [](Bytes& out, std::size_t v) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(std::uint8_t(v >> (8 * i)));
        }
    };
    Bytes body;
    std::vector<std::size_t> offsets;
    const std::size_t bodyStart = 13 + 4 * items.size();
    for (const auto& [description, lines] : items) {
        offsets.push_back(bodyStart + body.size());
        // Every item here is compressed and carries lines; the description bit is set only when
        // there is a description.
        body.push_back(std::uint8_t(0x01 | (description.empty() ? 0 : 0x02) | 0x08));
        if (!description.empty()) {
            body.push_back(std::uint8_t(description.size()));
            body.insert(body.end(), description.begin(), description.end());
        }
        std::string text;
        for (const auto& line : lines) {
            text += line + "\r\n";
        }
        Bytes records;
        // The CR LF-joined text is compressed in chunks of 32781 bytes. Each chunk becomes a
        // record with its own 4-byte length, and the item then stores the total length of its
        // records.
        for (std::size_t pos = 0; pos < text.size(); pos += 32781) {
            const std::string chunk = text.substr(pos, 32781);
            const Bytes block = testsupport::referenceCompress(Bytes(chunk.begin(), chunk.end()));
            u32(records, block.size());
            records.insert(records.end(), block.begin(), block.end());
        }
        u32(body, records.size());
        body.insert(body.end(), records.begin(), records.end());
    }
    // Keeps the length byte and the signature, the first 9 bytes, before appending the count and
    // the offsets.
    Bytes file = kEmptyFile;
    file.resize(9);
    u32(file, items.size());
    for (std::size_t offset : offsets) {
        u32(file, offset);
    }
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

TEST(ContainerFile, AgreesWithAnIndependentlyWrittenFile) {
    const Lines all = storage::SplitLines(testsupport::corpusGb18030());
    const std::vector<std::pair<std::string, Lines>> items = {
        {"5", {""}},
        {"L1", {gb("登鸛雀樓"), gb("相思")}},
        {gb("古文"), Lines(all.begin(), all.begin() + 3000)}, // several chunks
        {"", {gb("注")}},
    };
    const Bytes file = independentFile(items);
    const Container list = loaded(file);
    ASSERT_EQ(list.GetCount(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(list.GetArrayItem(i).Description, items[i].first);
        EXPECT_EQ(list.GetArrayItem(i).GetList(), items[i].second);
        EXPECT_TRUE(list.GetArrayItem(i).Compressed);
    }
    // Saving again must give the same bytes, so the writer's chunking and compression match the
    // reference code exactly.
    EXPECT_EQ(list.SaveToMemory(), file);
}

TEST(ContainerFile, DescriptionsKeepAtMost255BytesCutBetweenCharacters) {
    const std::string exact(255, 'x');
    std::string long2; // 128 two-byte characters: 256 bytes
    for (int i = 0; i < 128; ++i) {
        long2 += gb("诗");
    }
    std::string long4 = std::string(253, 'a') + gb("𠀀"); // 257 bytes, last char four bytes

    const Container back = loaded(fileWith(
        {ContainerItem(exact, true), ContainerItem(long2, true), ContainerItem(long4, true)}));
    EXPECT_EQ(back.GetArrayItem(0).Description, exact);
    // long2 is 256 bytes of two-byte characters. Cutting at 255 would split a character, so it is
    // cut at 254.
    EXPECT_EQ(back.GetArrayItem(1).Description, long2.substr(0, 254));
    // long4 is 253 'a's and a four-byte character, 257 bytes. Any cut at 255 falls inside that
    // character, so the whole character is dropped, leaving 253 bytes.
    EXPECT_EQ(back.GetArrayItem(2).Description, std::string(253, 'a'));
}

TEST(ContainerFile, SplitsLinesAtEveryKindOfBreak) {
    const struct {
        const char* text;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"\r\n", {""}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\rc\r\n\r\nd", {"a", "b", "c", "", "d"}},
        {"a\n\n", {"a", ""}},
        {"a\r\rb", {"a", "", "b"}},
    };
    // CR LF, a lone LF and a lone CR each end a line. A final break adds no trailing empty line,
    // while "\r\r" gives an empty line between. "\r\n" alone is one empty line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(storage::SplitLines(c.text), c.lines);
    }
    EXPECT_EQ(storage::SplitLines(std::string_view{}), storage::Lines{});
}

TEST(ContainerFile, LoneLineFeedsComeBackWithCrLf) {
    Bytes file = kEmptyFile;
    file[9] = 1;
    // One item at offset 17, uncompressed, whose 5 text bytes are "a\nb\rc".
    file.insert(file.end(), {17, 0, 0, 0, 0x08, 5, 0, 0, 0, 'a', '\n', 'b', '\r', 'c'});
    Container list = loaded(file);
    EXPECT_EQ(list.GetArrayItem(0).GetList(), (Lines{"a", "b", "c"}));
    const Bytes saved = list.SaveToMemory();
    // Saving writes every line with CR LF, so the text length grows from 5 to 9.
    EXPECT_EQ(Bytes(saved.begin() + 17, saved.end()),
              (Bytes{0x08, 9, 0, 0, 0, 'a', '\r', '\n', 'b', '\r', '\n', 'c', '\r', '\n'}));
}

TEST(ContainerFile, TextEndsAtAZeroByte) {
    Bytes file = kEmptyFile;
    file[9] = 1;
    // The declared length of 7 covers "a\r\nb\0cd"; the text ends at the zero byte, so "cd" is
    // dropped.
    file.insert(file.end(), {17, 0, 0, 0, 0x08, 7, 0, 0, 0, 'a', '\r', '\n', 'b', 0, 'c', 'd'});
    EXPECT_EQ(loaded(file).GetArrayItem(0).GetList(), (Lines{"a", "b"}));
}

TEST(ContainerList, AddInsertDeleteMoveKeepOrder) {
    Container list;
    auto descriptions = [&] {
        std::string s;
        for (const auto& item : list.items()) {
            s += item.Description;
        }
        return s;
    };
    for (const char* d : {"a", "b", "c", "d"}) {
        list.Add(ContainerItem(d));
    }
    // Add with no argument appends a default item and returns its index: 4 after four items.
    EXPECT_EQ(list.Add(), 4u);
    EXPECT_FALSE(list.GetArrayItem(4).Compressed);
    EXPECT_TRUE(list.GetArrayItem(4).GetEmpty());
    list.Delete(4);
    // After the Delete, inserting at 1 gives axbcd. Move(1, 4) sends x to the end, Move(3, 0)
    // brings d to the front, and Move(2, 2) changes nothing.
    list.Insert(1, ContainerItem("x"));
    EXPECT_EQ(descriptions(), "axbcd");
    list.Move(1, 4);
    EXPECT_EQ(descriptions(), "abcdx");
    list.Move(3, 0);
    EXPECT_EQ(descriptions(), "dabcx");
    list.Move(2, 2);
    EXPECT_EQ(descriptions(), "dabcx");
    // Inserting at an index equal to the count appends. Index 6 on six items is out of range for
    // access and as a move target, and Insert at 7 is out of range too.
    list.Insert(5, ContainerItem("e"));
    EXPECT_EQ(descriptions(), "dabcxe");
    EXPECT_THROW(list.GetArrayItem(6), std::out_of_range);
    EXPECT_THROW(list.Insert(7), std::out_of_range);
    EXPECT_THROW(list.Move(0, 6), std::out_of_range);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST(ContainerList, ItemAssignCopiesAllOrOnlyTheLines) {
    ContainerItem source(gb("静夜思"), true, Lines{gb("床前明月光")});
    source.Ident = 7;
    ContainerItem all;
    // Assign from an item copies every field, including Ident. Assign from lines replaces only the
    // lines.
    all.Assign(source);
    EXPECT_EQ(all, source);
    ContainerItem linesOnly("keep", false);
    linesOnly.Assign(source.GetList());
    EXPECT_EQ(linesOnly.Description, "keep");
    EXPECT_FALSE(linesOnly.Compressed);
    EXPECT_EQ(linesOnly.GetList(), source.GetList());
    // A single empty line still makes the item non-empty.
    EXPECT_FALSE(ContainerItem("", false, Lines{""}).GetEmpty());
}

class DamagedFile : public ::testing::Test {
protected:
    // Each test loads damaged bytes into m_list. It must throw FormatError and leave m_list equal
    // to m_before, the copy of what was loaded before.
    void SetUp() override {
        Container previous;
        previous.Add(ContainerItem(gb("先前的库"), true, Lines{gb("不可丢失")}));
        m_list = previous;
        m_before = previous;
    }
    void expectRefusedAndUnchanged(const Bytes& file, const char* why) {
        SCOPED_TRACE(why);
        EXPECT_THROW(m_list.LoadFromMemory(file, "damaged.qmc"), storage::FormatError);
        EXPECT_EQ(m_list, m_before);
    }
    Container m_list;
    Container m_before;
};

TEST_F(DamagedFile, WrongSignatureIsRefusedNamingTheFile) {
    Bytes badFirst = kEmptyFile;
    // The first byte no longer matches the 8-byte signature length.
    badFirst[0] = 0x09;
    Bytes otherKind = kEmptyFile;
    otherKind[4] = 'G'; // "LMDGLL30"
    expectRefusedAndUnchanged(badFirst, "first byte");
    expectRefusedAndUnchanged(otherKind, "another container kind");
    expectRefusedAndUnchanged({}, "empty file");
    try {
        m_list.LoadFromMemory(badFirst, "某库.qmc");
        FAIL();
    } catch (const storage::FormatError& e) {
        // The message must name the file passed in and the expected container kind.
        EXPECT_NE(std::string(e.what()).find("某库.qmc"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("TLMDStringList"), std::string::npos) << e.what();
    }
}

TEST_F(DamagedFile, EveryTruncationIsRefused) {
    Container list;
    list.Add(ContainerItem(gb("题"), true, Lines{gb("春眠不觉晓，处处闻啼鸟。")}));
    list.Add(ContainerItem("", false, Lines{"plain"}));
    list.GetArrayItem(1).Ident = 3;
    const Bytes file = list.SaveToMemory();
    // Every proper prefix of a valid two-item file is refused, from 0 bytes up to one byte short.
    // The file includes a compressed item and an uncompressed one with an Ident.
    for (std::size_t cut = 0; cut < file.size(); ++cut) {
        expectRefusedAndUnchanged(Bytes(file.begin(), file.begin() + cut),
                                  ("cut at " + std::to_string(cut)).c_str());
    }
}

TEST_F(DamagedFile, ImpossibleCountsAreRefusedBeforeAllocating) {
    Bytes huge = kEmptyFile;
    // The count is set to 0xFFFFFFFF in a file of only 13 bytes.
    huge[9] = huge[10] = huge[11] = huge[12] = 0xFF;
    expectRefusedAndUnchanged(huge, "four billion items");
    Bytes tooMany = kEmptyFile;
    tooMany[9] = 3;
    tooMany.insert(tooMany.end(), 14, 0); // table for 3 but room for only 2 items
    expectRefusedAndUnchanged(tooMany, "count larger than the file holds");
}

TEST_F(DamagedFile, LengthsRunningPastTheEndAreRefused) {
    Bytes plainCount = kEmptyFile;
    plainCount[9] = 1;
    // An uncompressed item claims 0xFFFFFFFF bytes of text but has one byte after the length.
    plainCount.insert(plainCount.end(), {17, 0, 0, 0, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 'a'});
    expectRefusedAndUnchanged(plainCount, "plain text length");
    Bytes description = kEmptyFile;
    description[9] = 1;
    // A description length of 200 is followed by only two bytes.
    description.insert(description.end(), {17, 0, 0, 0, 0x02, 200, 'a', 'b'});
    expectRefusedAndUnchanged(description, "description length");
    Bytes badBlock = kEmptyFile;
    badBlock[9] = 1;
    // A compressed item with records length 9: a 4-byte block length of 5 and the 5 block bytes.
    badBlock.insert(badBlock.end(),
                    {17, 0, 0, 0, 0x09, 9, 0, 0, 0, 5, 0, 0, 0, 0x40, 0x80, 0, 0, 0x10});
    expectRefusedAndUnchanged(badBlock, "block copying from before the output");
}

TEST(ContainerFiles, LoadAndSaveThroughTheFileSystem) {
    testsupport::TempDir dir;
    Container list;
    list.Add(ContainerItem("5", true, Lines{""}));
    list.SaveToFile(dir / "库.qmc");
    // SaveToFile writes exactly the bytes SaveToMemory returns.
    EXPECT_EQ(storage::ReadFileBytes(dir / "库.qmc"), list.SaveToMemory());
    Container back;
    back.LoadFromFile(dir / "库.qmc");
    EXPECT_EQ(back, list);

    Container keep = back;
    // A missing file throws IoError, not FormatError, and leaves the loaded container as it was.
    EXPECT_THROW(back.LoadFromFile(dir / "missing.qmc"), storage::IoError);
    EXPECT_EQ(back, keep);
    try {
        back.LoadFromFile(dir / "missing.qmc");
    } catch (const storage::IoError& e) {
        EXPECT_NE(std::string(e.what()).find("missing.qmc"), std::string::npos);
    }
}

TEST(ContainerFiles, SavingReportsEachItemAndWritesTheSameBytes) {
    Container list;
    for (int i = 0; i < 5; ++i) {
        list.Add(ContainerItem(std::to_string(i), i % 2 == 0, Lines{"line", "more"}));
    }
    int calls = 0;
    // The callback runs once per item, so five items give five calls, and it does not change the
    // bytes.
    const Bytes reported = list.SaveToMemory([&] { ++calls; });
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(reported, list.SaveToMemory());
}

} // namespace
