// The offset field that tells an e-book where its book starts.
#include "ebook/bookfile.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The buffer is 200 bytes of 0xCC with `field` placed at byte 80, where the offset field starts.
Bytes stubWithField(const std::string& field) {
    Bytes file(200, 0xCC);
    std::copy(field.begin(), field.end(), file.begin() + 80);
    return file;
}

TEST(OffsetField, WritesDigitsThenZeros) {
    Bytes file(200, 0xCC);
    // 123456 becomes six ASCII digits at bytes 80 to 85, and the rest of the field up to byte 117
    // is zeroed. Bytes 79 and 118, just outside the field, stay 0xCC.
    ebook::WriteOffsetField(file, 123456);
    EXPECT_EQ(std::string(file.begin() + 80, file.begin() + 86), "123456");
    for (std::size_t i = 86; i < 118; ++i) {
        EXPECT_EQ(file[i], 0) << i;
    }
    EXPECT_EQ(file[79], 0xCC);
    EXPECT_EQ(file[118], 0xCC);
    EXPECT_EQ(ebook::ReadOffsetField(file), 123456u);
    // 0x80000000 is one past the largest value the field accepts. A 117-byte file ends before the
    // field's last byte (117), so writing into it throws.
    EXPECT_THROW(ebook::WriteOffsetField(file, 0x80000000ull), std::invalid_argument);
    Bytes shortFile(117);
    EXPECT_THROW(ebook::WriteOffsetField(shortFile, 1), std::invalid_argument);
}

TEST(OffsetField, OnlyDigitsBeforeAZeroByteHoldABook) {
    const struct {
        std::string field;
        std::optional<std::uint64_t> offset;
    } cases[] = {
        {std::string("4096\0", 5), 4096},
        {std::string("2147483647\0", 11), 2147483647},
        {std::string("2147483648\0", 11), std::nullopt},
        {"This program must be run under Win32\r\n", std::nullopt},
        {std::string("\0", 1), std::nullopt},
        {std::string("12a4\0", 5), std::nullopt},
        {std::string(" 12\0", 4), std::nullopt},
        {std::string(38, '7'), std::nullopt}, // no zero byte inside the field
    };
    // Only decimal digits directly followed by a zero byte within the field count, and only values
    // up to 2147483647. A leading blank, a letter, no digits at all, or 38 digits with no zero
    // each give no offset.
    for (const auto& c : cases) {
        EXPECT_EQ(ebook::ReadOffsetField(stubWithField(c.field)), c.offset) << c.field;
    }
    // A file shorter than the field holds no offset, even when every byte is a digit.
    EXPECT_EQ(ebook::ReadOffsetField(Bytes(117, '1')), std::nullopt);
}

} // namespace
