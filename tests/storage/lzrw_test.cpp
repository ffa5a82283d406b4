// The block codec: exact blocks for the cases whose output the algorithm fixes,
// agreement with a byte-at-a-time transcription, round trips, and refusal of
// malformed blocks.
#include "reference_lzrw.h"
#include "storage/errors.h"
#include "storage/lzrwblock.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using storage::kLzrwMaxChunk;
using testsupport::Bytes;

namespace {

Bytes compress(const Bytes& input) {
    // The output buffer is filled with 0xEE before compressing and then cut to the returned
    // length, so an off-by-one in that length shows up in the comparison.
    Bytes out(input.size() + storage::kLzrwOutputSlack, 0xEE);
    const std::uint16_t len = storage::LMDLZRWCompress(input, out);
    out.resize(len);
    return out;
}

Bytes decompress(const Bytes& block) {
    // The output buffer is a full chunk, the size decompression requires.
    Bytes out(kLzrwMaxChunk, 0);
    const std::uint16_t len = storage::LMDLZRWDecompress(block, out);
    out.resize(len);
    return out;
}

Bytes repeated(std::uint8_t byte, std::size_t count) {
    return Bytes(count, byte);
}

// 16 + k runs of 20 equal bytes, each run a different byte.
Bytes runs(std::size_t count) {
    Bytes input;
    for (std::size_t i = 0; i < count; ++i) {
        const Bytes run = repeated(std::uint8_t('A' + i), 20);
        input.insert(input.end(), run.begin(), run.end());
    }
    return input;
}

struct ExactCase {
    const char* name;
    Bytes input;
    Bytes block;
};

TEST(LzrwBlock, ProducesTheExactBlocksTheAlgorithmDefines) {
    // Both expected blocks are built from one four-byte code per run. The seventeenth run gets two
    // extra bytes ahead of its code.
    Bytes sixteenRuns{0x40, 0xFF, 0xFF};
    Bytes seventeenRuns{0x40, 0xFF, 0xFF};
    for (std::size_t i = 0; i < 17; ++i) {
        if (i == 16) {
            seventeenRuns.insert(seventeenRuns.end(), {0x80, 0x00});
        }
        const Bytes code{0x00, 0x00, 0x04, std::uint8_t('A' + i)};
        if (i < 16) {
            sixteenRuns.insert(sixteenRuns.end(), code.begin(), code.end());
        }
        seventeenRuns.insert(seventeenRuns.end(), code.begin(), code.end());
    }
    const ExactCase cases[] = {
        {"empty input", {}, {0x80}},
        {"one byte", {0x61}, {0x80, 0x61}},
        {"two bytes", {0x61, 0x61}, {0x80, 0x61, 0x61}},
        {"twenty equal bytes are one run", repeated('a', 20), {0x40, 0x80, 0x00, 0, 0, 4, 'a'}},
        {"fifteen equal bytes are a literal and a copy",
         repeated('a', 15),
         {0x40, 0x40, 0x00, 'a', 0x00, 0x1B}},
        {"a longest run", repeated('z', 4095), {0x40, 0x80, 0x00, 0x00, 0x0F, 0xEF, 'z'}},
        {"sixteen codes end without a second control word", runs(16), sixteenRuns},
        {"a seventeenth code opens a second control word", runs(17), seventeenRuns},
    };
    for (const ExactCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is checked in both directions: the exact block, and the round trip back to the
        // input.
        EXPECT_EQ(compress(c.input), c.block);
        EXPECT_EQ(decompress(c.block), c.input);
    }
}

TEST(LzrwBlock, IncompressibleInputIsStored) {
    // 256 distinct bytes contain no repeat to encode, so the block is the stored flag followed by
    // the input, 257 bytes in all.
    Bytes distinct(256);
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        distinct[i] = std::uint8_t(i);
    }
    const Bytes block = compress(distinct);
    ASSERT_EQ(block.size(), distinct.size() + 1);
    EXPECT_EQ(block[0], storage::kLzrwStored);
    EXPECT_TRUE(std::equal(distinct.begin(), distinct.end(), block.begin() + 1));
}

TEST(LzrwBlock, AnyFlagOtherThanStoredDecodesAsCompressed) {
    // Control word 0: three literals.
    EXPECT_EQ(decompress({0x00, 0x00, 0x00, 'x', 'y', 'z'}), (Bytes{'x', 'y', 'z'}));
    // A first byte that is not kLzrwStored is still read as a compressed block.
    EXPECT_EQ(decompress({0x41, 0x00, 0x00, 'x'}), (Bytes{'x'}));
}

TEST(LzrwBlock, OverlappingCopiesRepeatTheirPattern) {
    // The pattern is 5 three-byte characters (15 bytes). Repeated 40 times plus "!", the input is
    // 601 bytes, so the block must be under 150.
    const std::string pattern = "床前明月光";
    Bytes input;
    for (int i = 0; i < 40; ++i) {
        input.insert(input.end(), pattern.begin(), pattern.end());
    }
    input.push_back('!');
    const Bytes block = compress(input);
    EXPECT_LT(block.size(), input.size() / 4);
    EXPECT_EQ(decompress(block), input);
    // Distance 1 and 2, length 18: the copy reads what it has just written.
    EXPECT_EQ(decompress({0x40, 0x30, 0x00, 'a', 'b', 0x00, 0x2F, 0x00, 0x1F}),
              (Bytes{'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b', 'a',
                     'b', 'a', 'b', 'a', 'b', 'a', 'b', 'b', 'b', 'b', 'b', 'b', 'b',
                     'b', 'b', 'b', 'b', 'b', 'b', 'b', 'b', 'b', 'b', 'b', 'b'}));
}

TEST(LzrwBlock, MatchesTheByteAtATimeCompressorOnChineseText) {
    const std::string& corpus = testsupport::corpusGb18030();
    // More than three chunks means several full chunks and a partial final one are all compared
    // against the reference.
    ASSERT_GT(corpus.size(), 3 * kLzrwMaxChunk);
    for (std::size_t pos = 0; pos < corpus.size(); pos += kLzrwMaxChunk) {
        const std::size_t len = std::min(kLzrwMaxChunk, corpus.size() - pos);
        const Bytes chunk(corpus.begin() + pos, corpus.begin() + pos + len);
        const Bytes block = compress(chunk);
        // The block must match the byte-at-a-time compressor byte for byte, not only decode
        // correctly.
        ASSERT_EQ(block, testsupport::referenceCompress(chunk)) << "chunk at " << pos;
        ASSERT_EQ(decompress(block), chunk) << "chunk at " << pos;
        ASSERT_LT(block.size(), chunk.size()) << "Chinese text should compress";
    }
}

TEST(LzrwBlock, MatchesTheByteAtATimeCompressorOnRandomShapes) {
    testsupport::ReplayableRandom random;
    for (int round = 0; round < 400; ++round) {
        // Small alphabets and planted repeats give runs, copies and literals,
        // and lengths near the edges of a chunk.
        const std::size_t size = round % 10 == 0 ? kLzrwMaxChunk - random.below(3)
                                                 : random.below(round % 3 == 0 ? 64 : 5000);
        // Odd rounds use 1–4 distinct symbols to force runs and copies. Even rounds use up to 256
        // symbols.
        const unsigned alphabet = 1 + unsigned(random.below(round % 2 ? 4 : 256));
        Bytes input(size);
        for (std::size_t i = 0; i < size; ++i) {
            if (i > 20 && random.below(8) == 0) {
                const std::size_t back = 1 + random.below(std::min<std::size_t>(i, 5000));
                input[i] = input[i - back];
            } else if (i > 0 && random.below(16) == 0) {
                // The run length is capped at the bytes left. The skip below, together with the
                // loop's ++i, lands just past the run.
                const std::size_t run = std::min<std::size_t>(random.below(40), size - i);
                std::fill_n(input.begin() + i, run, input[i - 1]);
                i += run ? run - 1 : 0;
            } else {
                input[i] = std::uint8_t('0' + random.below(alphabet));
            }
        }
        const Bytes block = compress(input);
        ASSERT_EQ(block, testsupport::referenceCompress(input)) << "round " << round;
        ASSERT_EQ(decompress(block), input) << "round " << round;
        // A block is never longer than its input plus one byte, which is the size of the stored
        // form.
        ASSERT_LE(block.size(), input.size() + 1);
    }
}

TEST(LzrwBlock, RefusesMalformedBlocks) {
    // kLzrwMaxBlock + 1 bytes marked stored is one byte more than any block may hold.
    Bytes longest(storage::kLzrwMaxBlock + 1, 'a');
    longest[0] = storage::kLzrwStored;
    // Eight runs of 4111 bytes each come to 32888 bytes, past one chunk.
    Bytes tooMuch{0x40, 0xFF, 0x00};
    for (int i = 0; i < 8; ++i) {
        tooMuch.insert(tooMuch.end(), {0x00, 0x0F, 0xFF, 'r'});
    }
    const struct {
        const char* name;
        Bytes block;
    } cases[] = {
        {"empty block", {}},
        {"longer than 32782 bytes", longest},
        {"no room for the control word", {0x40, 0x00}},
        {"copy code cut short", {0x40, 0x40, 0x00, 'a', 0x00}},
        {"run code cut short", {0x40, 0x80, 0x00, 0x00, 0x00, 0x01}},
        {"copy reaching before the output", {0x40, 0x40, 0x00, 'a', 0x00, 0x20}},
        {"copy from an empty output", {0x40, 0x80, 0x00, 0x00, 0x10}},
        {"more than one chunk of output", tooMuch},
        {"control word cut short", {0x40, 0x00, 0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g',
                                    'h',  'i',  'j',  'k', 'l', 'm', 'n', 'o', 'p', 0x80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The output buffer is a full chunk, so every failure comes from the block and not from
        // the buffer size.
        Bytes out(kLzrwMaxChunk);
        EXPECT_THROW(storage::LMDLZRWDecompress(c.block, out), storage::FormatError);
    }
}

TEST(LzrwBlock, RejectsCallsOutsideTheContract) {
    Bytes tooLong(kLzrwMaxChunk + 1, 'a');
    Bytes out(tooLong.size() + storage::kLzrwOutputSlack);
    // Input longer than a chunk, output without the slack, and decompression into less than a
    // chunk are caller errors. They throw invalid_argument, unlike the FormatError used for
    // damaged blocks.
    EXPECT_THROW(storage::LMDLZRWCompress(tooLong, out), std::invalid_argument);
    Bytes input(100, 'a');
    Bytes small(input.size() + storage::kLzrwOutputSlack - 1);
    EXPECT_THROW(storage::LMDLZRWCompress(input, small), std::invalid_argument);
    Bytes shortOut(kLzrwMaxChunk - 1);
    EXPECT_THROW(storage::LMDLZRWDecompress(Bytes{0x80}, shortOut), std::invalid_argument);
}

} // namespace
