// Fuzz target: the LZRW block decoder on arbitrary blocks.
//
// A block is either refused with storage::FormatError or decoded without
// reading or writing outside its buffers. Beyond that the target checks that
// the result does not depend on the size of the output area (the decoder takes
// a faster copy path when there is room past the output), that a stored block
// decodes to its own bytes, and that whatever a block decodes to survives a
// round trip through the encoder.
#include "fuzzcheck.h"
#include "storage/errors.h"
#include "storage/lzrwblock.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace {

// Decodes `block` into a fresh heap area of `area` bytes; nothing when the
// decoder refuses the block.
std::optional<std::vector<std::uint8_t>> decode(std::span<const std::uint8_t> block,
                                                std::size_t area) {
    std::vector<std::uint8_t> out(area);
    try {
        const std::size_t produced = storage::LMDLZRWDecompress(block, out);
        FUZZ_CHECK(produced <= storage::kLzrwMaxChunk);
        out.resize(produced);
        return out;
    } catch (const storage::FormatError&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> block(data, size);

    // Exactly the documented minimum, and an area with room to spare.
    const auto tight = decode(block, storage::kLzrwMaxChunk);
    const auto roomy = decode(block, storage::kLzrwMaxChunk + 64);
    FUZZ_CHECK_MSG(tight.has_value() == roomy.has_value(),
                   "accepting the block depends on the size of the output area");
    if (!tight) {
        return 0;
    }
    FUZZ_CHECK_MSG(*tight == *roomy, "the output depends on the size of the output area");

    FUZZ_CHECK(size >= 1 && size <= storage::kLzrwMaxBlock);
    if (block[0] == storage::kLzrwStored) {
        FUZZ_CHECK(tight->size() == size - 1);
        FUZZ_CHECK(std::equal(tight->begin(), tight->end(), block.begin() + 1));
    }

    fuzzcheck::CheckBlockRoundTrip(*tight);
    return 0;
}
