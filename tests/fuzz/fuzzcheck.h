// Checks shared by the fuzz targets. A failed check prints what went wrong and
// aborts, which libFuzzer reports as a crash and saves the input for.
#pragma once

#include "storage/errors.h"
#include "storage/lzrwblock.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

namespace fuzzcheck {

[[noreturn]] inline void Fail(const char* what, const char* detail, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s%s%s\n", file, line, what, detail ? ": " : "",
                 detail ? detail : "");
    std::abort();
}

} // namespace fuzzcheck

#define FUZZ_CHECK(cond) ((cond) ? void(0) : fuzzcheck::Fail(#cond, nullptr, __FILE__, __LINE__))
#define FUZZ_CHECK_MSG(cond, detail)                                                               \
    ((cond) ? void(0) : fuzzcheck::Fail(#cond, (detail), __FILE__, __LINE__))

namespace fuzzcheck {

/// The 32-bit little-endian integer at `p`.
inline std::uint32_t LoadU32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

/// Compresses `chunk` (at most kLzrwMaxChunk bytes) into one block and checks
/// that the block decodes to exactly `chunk`. Both output areas are heap
/// buffers of exactly the documented minimum size, so the address sanitizer
/// reports any write past them.
inline void CheckBlockRoundTrip(std::span<const std::uint8_t> chunk) {
    const std::size_t n = chunk.size();
    std::vector<std::uint8_t> block(n + storage::kLzrwOutputSlack);
    const std::size_t length = storage::LMDLZRWCompress(chunk, block);
    FUZZ_CHECK(length >= 1 && length <= n + 1);
    // A compressed block is never longer than its input; otherwise the stored
    // form is chosen, which is exactly one byte longer.
    if (block[0] == storage::kLzrwStored) {
        FUZZ_CHECK(length == n + 1);
        FUZZ_CHECK(std::equal(chunk.begin(), chunk.end(), block.begin() + 1));
    } else {
        FUZZ_CHECK(block[0] == storage::kLzrwCompressed);
        FUZZ_CHECK(length <= n);
    }
    block.resize(length);

    std::vector<std::uint8_t> decoded(storage::kLzrwMaxChunk);
    std::size_t produced = 0;
    try {
        produced = storage::LMDLZRWDecompress(block, decoded);
    } catch (const storage::FormatError& e) {
        Fail("the decoder refuses a block made by the encoder", e.what(), __FILE__, __LINE__);
    }
    FUZZ_CHECK(produced == n);
    FUZZ_CHECK(std::equal(chunk.begin(), chunk.end(), decoded.begin()));
}

} // namespace fuzzcheck
