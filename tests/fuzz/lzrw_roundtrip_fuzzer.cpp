// Fuzz target: compress arbitrary bytes and check they decode to exactly the
// input, block by block and as a compressed stream.
//
// Input: one repeat byte r, then the payload. The source is the payload
// repeated r + 1 times, cut at two full chunks and a bit, so that short
// inputs also reach streams of several chunks and full-size blocks.
#include "fuzzcheck.h"
#include "storage/bytereader.h"
#include "storage/compressedstream.h"
#include "storage/errors.h"
#include "storage/lzrwblock.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

constexpr std::size_t kMaxSource = 2 * storage::kLzrwMaxChunk + 100;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t repeats = std::size_t(data[0]) + 1;
    const std::span<const std::uint8_t> payload(data + 1, size - 1);

    std::vector<std::uint8_t> source;
    for (std::size_t i = 0; i < repeats && source.size() < kMaxSource; ++i) {
        source.insert(source.end(), payload.begin(), payload.end());
    }
    if (source.size() > kMaxSource) {
        source.resize(kMaxSource);
    }
    const std::span<const std::uint8_t> all(source);

    std::size_t chunks = 0;
    for (std::size_t pos = 0; pos < all.size(); pos += storage::kLzrwMaxChunk) {
        fuzzcheck::CheckBlockRoundTrip(
            all.subspan(pos, std::min(storage::kLzrwMaxChunk, all.size() - pos)));
        ++chunks;
    }

    // The stream is appended after bytes already in the target.
    std::vector<std::uint8_t> stream{0x11, 0x22};
    storage::SaveCompressedStream(all, stream);
    FUZZ_CHECK(stream[0] == 0x11 && stream[1] == 0x22);
    FUZZ_CHECK(stream.size() >= 6);
    FUZZ_CHECK(fuzzcheck::LoadU32(stream.data() + 2) == stream.size() - 6);

    // One chunk record per chunk, in order; every chunk but the last is full.
    storage::ByteReader records(std::span<const std::uint8_t>(stream).subspan(6));
    std::vector<std::uint8_t> out(storage::kLzrwMaxChunk);
    for (std::size_t i = 0; i < chunks; ++i) {
        const std::uint32_t length = records.u32();
        const std::size_t expected =
            std::min(storage::kLzrwMaxChunk, all.size() - i * storage::kLzrwMaxChunk);
        FUZZ_CHECK(length >= 1 && length <= expected + 1);
        FUZZ_CHECK(storage::LMDLZRWDecompress(records.bytes(length), out) == expected);
    }
    FUZZ_CHECK(records.atEnd());

    storage::ByteReader reader(std::span<const std::uint8_t>(stream).subspan(2));
    std::vector<std::uint8_t> decoded;
    try {
        storage::LoadCompressedStream(reader, decoded);
    } catch (const storage::FormatError& e) {
        fuzzcheck::Fail("a stream written by SaveCompressedStream is refused", e.what(), __FILE__,
                        __LINE__);
    }
    FUZZ_CHECK(reader.atEnd());
    FUZZ_CHECK(std::ranges::equal(decoded, all));
    return 0;
}
