// Picture text: the form in which a book container carries its pictures.
#include "../storage/testsupport.h"
#include "ebook/picturetext.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testsupport::Bytes;

void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    storage::WriteFileAtomically(path, bytes);
}

TEST(PictureText, EncodesEachByteSignedThenTheEndMark) {
    const struct {
        Bytes bytes;
        std::string text;
    } cases[] = {
        {{0xFF, 0xD8}, "$-1$-40$-1"},        {{}, "$-1"},
        {{0x00, 0x01, 0x7F}, "$0$1$127$-1"}, {{0x80, 0x81, 0xFE, 0xFF}, "$-128$-127$-2$-1$-1"},
        {{0x24, 0x2D}, "$36$45$-1"}, // the bytes of "$" and "-" are ordinary bytes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ebook::EncodePictureText(c.bytes), c.text);
    }
}

TEST(PictureText, BytesBelow0x80WriteNoMinusButTheEndMark) {
    Bytes low(0x80);
    for (std::size_t i = 0; i < low.size(); ++i) {
        low[i] = std::uint8_t(i);
    }
    const std::string text = ebook::EncodePictureText(low);
    EXPECT_EQ(text.find('-'), text.size() - 2);
    EXPECT_TRUE(text.ends_with("$-1"));
}

TEST(PictureText, EveryByteValueRoundTrips) {
    Bytes all;
    for (int round = 0; round < 3; ++round) {
        for (int b = 0; b < 256; ++b) {
            all.push_back(std::uint8_t(b));
        }
    }
    // As stored: one line, read back with its CR LF.
    const auto decoded = ebook::DecodePictureLines({ebook::EncodePictureText(all)});
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, all);
}

TEST(PictureText, DecodingTable) {
    const struct {
        std::string text;
        std::optional<Bytes> bytes;
    } cases[] = {
        {"$-1$-40$-1\r\n", Bytes{0xFF, 0xD8}},
        {"$-1$-40$-1", Bytes{0xFF, 0xD8}},
        {"", Bytes{}},
        {"\r\n", Bytes{}},                       // the empty line of a missing picture
        {"no dollar at all", Bytes{}},           // nothing is followed by "$"
        {"$-1", Bytes{}},                        // an empty picture: only the end mark
        {"$1$$2$-1\r\n", Bytes{1, 2}},           // empty pieces are skipped
        {"7$8$-1", Bytes{7, 8}},                 // the first piece counts when not empty
        {"$256$257$-129$-1", Bytes{0, 1, 0x7F}}, // low 8 bits
        {"$+5$-1", Bytes{5}},                    // a plus sign is allowed
        {"$1$2$garbage after the last dollar", Bytes{1, 2}},
        {"$x$-1", std::nullopt},
        {"$ 5$-1", std::nullopt},
        {"$5 $-1", std::nullopt},
        {"$-$-1", std::nullopt},
        {"$+-5$-1", std::nullopt},
        {"$2147483648$-1", std::nullopt}, // beyond 32 bits
        {"$-2147483648$-1", Bytes{0}},
        {"$1\r\n$2$-1\r\n", std::nullopt}, // a line end inside a piece that is read
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ebook::DecodePictureText(c.text), c.bytes) << c.text;
    }
}

TEST(PictureText, ItemLinesAreJoinedWithLineEnds) {
    EXPECT_EQ(ebook::DecodePictureLines({""}), Bytes{});
    EXPECT_EQ(ebook::DecodePictureLines({}), Bytes{});
    // Lines are joined with CR LF, so a piece may not run over a line end.
    EXPECT_EQ(ebook::DecodePictureLines({"$1$2$", "3$-1"}), std::nullopt);
    EXPECT_EQ(ebook::DecodePictureLines({"$1$2$-1", ""}), (Bytes{1, 2}));
}

TEST(PictureText, FilesAndWhatIsNotAReadableFile) {
    testsupport::TempDir dir;
    writeFile(dir / "a.jpg", Bytes{0xFF, 0xD8, 0x00});
    writeFile(dir / "empty.jpg", Bytes{});
    std::filesystem::create_directory(dir / "folder.jpg");
    EXPECT_EQ(ebook::PictureTextOfFile(dir / "a.jpg"), "$-1$-40$0$-1");
    EXPECT_EQ(ebook::PictureTextOfFile(dir / "empty.jpg"), "$-1");
    EXPECT_EQ(ebook::PictureTextOfFile(dir / "missing.jpg"), "");
    EXPECT_EQ(ebook::PictureTextOfFile(dir / "folder.jpg"), "");
}

} // namespace
