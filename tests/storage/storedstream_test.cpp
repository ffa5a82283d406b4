// Saving writes the compressed text of an item again as it was read while its
// lines are unchanged, and compresses it anew after any change.
#include "storage/compressedstream.h"
#include "storage/container.h"

#include <gtest/gtest.h>

namespace {

using storage::Container;
using storage::ContainerItem;
using storage::Lines;
using Bytes = std::vector<std::uint8_t>;

void putU32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(std::uint8_t(v >> (8 * i)));
    }
}

/// A container file of compressed items whose texts are kept as stored
/// blocks (0x80 and the bytes), which this library's compressor never writes
/// for short text it can shorten: a save that writes such a block again has
/// taken it from the file.
Bytes FileOfStoredBlocks(const std::vector<std::string>& texts) {
    Bytes items;
    std::vector<std::uint32_t> offsets;
    const std::size_t start = 13 + 4 * texts.size();
    for (const std::string& text : texts) {
        offsets.push_back(std::uint32_t(start + items.size()));
        items.push_back(0x09); // compressed, with lines
        putU32(items, std::uint32_t(4 + 1 + text.size()));
        putU32(items, std::uint32_t(1 + text.size()));
        items.push_back(0x80);
        items.insert(items.end(), text.begin(), text.end());
    }
    Bytes file = {0x08, 'L', 'M', 'D', 'S', 'L', 'L', '3', '0'};
    putU32(file, std::uint32_t(texts.size()));
    for (const std::uint32_t offset : offsets) {
        putU32(file, offset);
    }
    file.insert(file.end(), items.begin(), items.end());
    return file;
}

const std::string kRepetitive = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n";

Container Loaded(const Bytes& file) {
    Container list;
    list.LoadFromMemory(file, "stored.qmc");
    return list;
}

TEST(StoredStream, UnchangedItemsAreWrittenAsRead) {
    const Bytes file = FileOfStoredBlocks({kRepetitive, "x\r\n\r\n", kRepetitive + kRepetitive});
    Container list = Loaded(file);
    EXPECT_EQ(list.SaveToMemory(), file);

    // A copy in another container carries it along.
    Container other;
    other.Add(list.GetArrayItem(0));
    EXPECT_EQ(other.SaveToMemory(), FileOfStoredBlocks({kRepetitive}));
    // Equality looks at the content only.
    EXPECT_EQ(list.GetArrayItem(0), ContainerItem("", true, {std::string(40, 'a')}));
}

TEST(StoredStream, AnyChangeIsCompressedAnew) {
    const Bytes file = FileOfStoredBlocks({kRepetitive, kRepetitive});
    const Lines changed = {std::string(40, 'a'), "b"};
    const std::vector<std::pair<const char*, void (*)(ContainerItem&)>> changes = {
        {"GetList", [](ContainerItem& item) { item.GetList().push_back("b"); }},
        {"SetList copy",
         [](ContainerItem& item) {
             item.SetList(Lines{std::string(40, 'a'), "b"});
         }},
        {"SetList move",
         [](ContainerItem& item) {
             Lines lines = {std::string(40, 'a'), "b"};
             item.SetList(std::move(lines));
         }},
        {"Assign lines",
         [](ContainerItem& item) {
             item.Assign(Lines{std::string(40, 'a'), "b"});
         }},
        {"Assign item",
         [](ContainerItem& item) {
             item.Assign(ContainerItem("", true, {std::string(40, 'a'), "b"}));
         }},
        {"FreeData, then GetList",
         [](ContainerItem& item) {
             item.FreeData();
             item.GetList() = {std::string(40, 'a'), "b"};
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        Container list = Loaded(file);
        change(list.GetArrayItem(1));
        const Bytes saved = list.SaveToMemory();
        EXPECT_NE(saved, file);
        const Container back = Loaded(saved);
        EXPECT_EQ(back.GetArrayItem(0).GetList(), Lines{std::string(40, 'a')});
        EXPECT_EQ(back.GetArrayItem(1).GetList(), changed);
        // The unchanged item is still the block read.
        EXPECT_EQ(Bytes(saved.begin() + 21, saved.begin() + 21 + 1 + 4 + 4 + 1 + 42),
                  Bytes(file.begin() + 21, file.begin() + 21 + 1 + 4 + 4 + 1 + 42));
    }
}

TEST(StoredStream, TextNotInStoredFormIsWrittenAnew) {
    // Lone line feeds, a missing last break, text after a 0 byte: the lines
    // read are saved with CR LF after each, as always.
    for (const std::string& text :
         {std::string("a\nb\n"), std::string("a\r\nb"), std::string("a\r\n\0b\r\n", 7)}) {
        const Bytes file = FileOfStoredBlocks({text});
        const Container list = Loaded(file);
        const Bytes saved = list.SaveToMemory();
        EXPECT_NE(saved, file);
        Container back = Loaded(saved);
        EXPECT_EQ(back, list);
        EXPECT_EQ(back.SaveToMemory(), saved);
    }
}

TEST(StoredStream, AppendingManyStreamsGrowsTheTargetGeometrically) {
    // A container of 42,000 short items appends as many streams to one
    // target; growing it by the room of each stream alone would copy the
    // whole target every time.
    const std::string text = "短诗一首\r\n";
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                              text.size());
    Bytes target;
    int growths = 0;
    for (int i = 0; i < 42000; ++i) {
        const std::size_t capacity = target.capacity();
        storage::SaveCompressedStream(bytes, target);
        growths += target.capacity() != capacity ? 1 : 0;
    }
    EXPECT_LT(growths, 40);
}

} // namespace
