// Stored text is GB18030: the code page's own bytes stay identical, every
// Unicode character survives, and damaged bytes never stop decoding.
#include "storage/textcodec.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

TEST(TextCodec, KnownBytesOfTheCodePage) {
    const struct {
        const char* utf8;
        std::string bytes;
    } cases[] = {
        {"静夜思", "\xBE\xB2\xD2\xB9\xCB\xBC"},
        {"ASCII 123", "ASCII 123"},
        {"诗词库", "\xCA\xAB\xB4\xCA\xBF\xE2"},
        {"€", "\xA2\xE3"},
        {"😀", "\x94\x39\xFC\x36"},
        {"𠀀", "\x95\x32\x82\x36"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(storage::Utf8ToGb18030(c.utf8), c.bytes);
        EXPECT_EQ(storage::Gb18030ToUtf8(c.bytes), c.utf8);
    }
}

TEST(TextCodec, RealTextRoundTripsExactly) {
    const std::string utf8 = testsupport::readDataFile("tangshi300.txt");
    const std::string stored = storage::Utf8ToGb18030(utf8);
    EXPECT_EQ(storage::Gb18030ToUtf8(stored), utf8);
    EXPECT_EQ(storage::EncodeGb18030(storage::DecodeGb18030(stored)), stored);
}

TEST(TextCodec, DamagedBytesDecodeWithoutStopping) {
    EXPECT_EQ(storage::Gb18030ToUtf8("a\x80"
                                     "b"),
              "a€b");
    EXPECT_EQ(storage::Gb18030ToUtf8("\xFF"
                                     "z"),
              "\xEF\xBF\xBDz");
    const std::string truncated = std::string("\xCA\xAB") + "\xB4";
    const std::string text = storage::Gb18030ToUtf8(truncated);
    EXPECT_EQ(text.substr(0, 3), "诗");
    EXPECT_NE(text.find("\xEF\xBF\xBD"), std::string::npos);
    EXPECT_EQ(storage::Utf8ToGb18030("x\xC3"), "x\x84\x31\xA4\x37"); // invalid UTF-8 becomes U+FFFD
}

TEST(TextCodec, PrefixesEndBetweenCharacters) {
    const std::string mixed =
        "a" + storage::Utf8ToGb18030("诗") + storage::Utf8ToGb18030("😀") + "b";
    // Characters start at 0 (a), 1 (诗, two bytes), 3 (😀, four bytes), 7 (b).
    const struct {
        std::size_t max;
        std::size_t expected;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {6, 3}, {7, 7}, {8, 8}, {100, 8}};
    for (const auto& c : cases) {
        EXPECT_EQ(storage::Gb18030PrefixLength(mixed, c.max), c.expected) << "max " << c.max;
    }
    // A byte that starts no valid sequence counts as one character.
    EXPECT_EQ(storage::Gb18030PrefixLength("\x81\x20x", 1), 1u);
}

} // namespace
