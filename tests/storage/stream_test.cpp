// Compressed streams: chunk framing and refusal of damaged framing.
#include "storage/compressedstream.h"
#include "storage/errors.h"
#include "storage/lzrwblock.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using testsupport::Bytes;

namespace {

// Reads a little-endian 32-bit value, the byte order of every length in the stream.
std::uint32_t u32At(const Bytes& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

Bytes save(const Bytes& source) {
    Bytes target;
    storage::SaveCompressedStream(source, target);
    return target;
}

// Also checks that loading consumed the stream up to its last byte.
Bytes load(const Bytes& stream) {
    storage::ByteReader reader(stream);
    Bytes out;
    storage::LoadCompressedStream(reader, out);
    EXPECT_TRUE(reader.atEnd());
    return out;
}

TEST(CompressedStream, CutsInputIntoChunksOf32781Bytes) {
    const std::string& corpus = testsupport::corpusGb18030();
    const Bytes source(corpus.begin(), corpus.begin() + 70000);
    const Bytes stream = save(source);

    std::vector<std::size_t> chunkInputs;
    std::uint64_t sum = 0;
    // Records start after the 4-byte total: each is a 4-byte block length and then the block, and
    // decompression returns that chunk's input size.
    std::size_t pos = 4;
    while (pos < stream.size()) {
        const std::uint32_t len = u32At(stream, pos);
        Bytes block(stream.begin() + pos + 4, stream.begin() + pos + 4 + len);
        // A buffer of the largest chunk size holds any one decompressed block.
        Bytes out(storage::kLzrwMaxChunk);
        chunkInputs.push_back(storage::LMDLZRWDecompress(block, out));
        sum += len;
        pos += 4 + len;
    }
    // 70000 bytes are two full chunks of 32781 and a rest of 4438.
    EXPECT_EQ(chunkInputs, (std::vector<std::size_t>{32781, 32781, 4438}));
    // The total counts the blocks and the three 4-byte record headers but not itself, so the
    // stream is 4 bytes longer still.
    EXPECT_EQ(u32At(stream, 0), sum + 12);
    EXPECT_EQ(stream.size(), sum + 16);
    EXPECT_EQ(load(stream), source);
}

TEST(CompressedStream, EmptyInputIsATotalOfZero) {
    EXPECT_EQ(save({}), (Bytes{0, 0, 0, 0}));
    EXPECT_TRUE(load({0, 0, 0, 0}).empty());
}

TEST(CompressedStream, AppendsToWhatTheTargetHolds) {
    Bytes target{'x', 'y'};
    storage::SaveCompressedStream(testsupport::bytesOf("ab"), target);
    // Total 7 is the 4-byte record header plus the 3-byte stored block 0x80 'a' 'b'; two input
    // bytes are stored, not compressed.
    EXPECT_EQ(target, (Bytes{'x', 'y', 7, 0, 0, 0, 3, 0, 0, 0, 0x80, 'a', 'b'}));
}

TEST(CompressedStream, ReaderStopsAfterTheLastRecord) {
    Bytes data = save(testsupport::bytesOf("春眠不觉晓"));
    const std::size_t streamEnd = data.size();
    // Bytes after the stream must stay unread.
    data.insert(data.end(), {0xAA, 0xBB});
    storage::ByteReader reader(data);
    Bytes out;
    storage::LoadCompressedStream(reader, out);
    EXPECT_EQ(reader.position(), streamEnd);
    EXPECT_EQ(out, testsupport::bytesOf("春眠不觉晓"));
}

TEST(CompressedStream, RefusesDamagedFraming) {
    // Total 32787: one record holding a block of 32783 bytes.
    Bytes oversized{0x13, 0x80, 0, 0, 0x0F, 0x80, 0, 0};
    oversized.resize(8 + 32783, 'a');
    // In the last case the block carries the compressed flag 0x40 but only one byte where its
    // two-byte control word belongs.
    const struct {
        const char* name;
        Bytes stream;
    } cases[] = {
        {"total length field cut short", {7, 0}},
        {"total length past the data", {9, 0, 0, 0, 4, 0, 0, 0, 0x80, 'a', 'b', 'c'}},
        {"block length of zero", {4, 0, 0, 0, 0, 0, 0, 0}},
        {"block length above 32782", oversized},
        {"record longer than the total", {6, 0, 0, 0, 3, 0, 0, 0, 0x80, 'a', 'b'}},
        {"total ends inside a record header", {9, 0, 0, 0, 2, 0, 0, 0, 0x80, 'a', 1, 0, 0}},
        {"malformed block", {6, 0, 0, 0, 2, 0, 0, 0, 0x40, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storage::ByteReader reader(c.stream);
        Bytes out;
        // Each case must throw FormatError; what out holds afterwards is not checked.
        EXPECT_THROW(storage::LoadCompressedStream(reader, out), storage::FormatError);
    }
}

} // namespace
