// Fuzz target: loading a compressed stream from arbitrary bytes.
//
// The loader either refuses the data with storage::FormatError or decodes it
// without reading outside it. It must leave what the target held before
// untouched, and on success stop exactly after the chunk records announced by
// the total length. The decoded bytes must then come back unchanged from a
// stream written by SaveCompressedStream.
#include "fuzzcheck.h"
#include "storage/bytereader.h"
#include "storage/compressedstream.h"
#include "storage/errors.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    // The loader appends; these bytes stand for what the target held before.
    constexpr std::array<std::uint8_t, 3> kBefore{0xA5, 0x00, 0x5A};

    storage::ByteReader reader(input);
    std::vector<std::uint8_t> target(kBefore.begin(), kBefore.end());
    bool loaded = true;
    try {
        storage::LoadCompressedStream(reader, target);
    } catch (const storage::FormatError&) {
        loaded = false;
    }
    FUZZ_CHECK(target.size() >= kBefore.size());
    FUZZ_CHECK(std::equal(kBefore.begin(), kBefore.end(), target.begin()));
    if (!loaded) {
        return 0;
    }

    FUZZ_CHECK(size >= 4);
    const std::uint64_t total = fuzzcheck::LoadU32(data);
    FUZZ_CHECK_MSG(reader.position() == 4 + total,
                   "the reader does not stop after the chunk records of the total length");

    const std::span<const std::uint8_t> text =
        std::span<const std::uint8_t>(target).subspan(kBefore.size());
    std::vector<std::uint8_t> saved;
    storage::SaveCompressedStream(text, saved);
    FUZZ_CHECK(saved.size() >= 4 && fuzzcheck::LoadU32(saved.data()) == saved.size() - 4);

    storage::ByteReader again(saved);
    std::vector<std::uint8_t> back;
    try {
        storage::LoadCompressedStream(again, back);
    } catch (const storage::FormatError& e) {
        fuzzcheck::Fail("a stream written by SaveCompressedStream is refused", e.what(), __FILE__,
                        __LINE__);
    }
    FUZZ_CHECK(again.atEnd());
    FUZZ_CHECK(std::ranges::equal(back, text));
    return 0;
}
