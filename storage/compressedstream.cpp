#include "storage/compressedstream.h"

#include "storage/lzrwblock.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>
#include <string>

namespace storage {
namespace {

void writeU32At(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    out[at] = std::uint8_t(v);
    out[at + 1] = std::uint8_t(v >> 8);
    out[at + 2] = std::uint8_t(v >> 16);
    out[at + 3] = std::uint8_t(v >> 24);
}

} // namespace

void SaveCompressedStream(std::span<const std::uint8_t> source, std::vector<std::uint8_t>& target) {
    const std::size_t totalAt = target.size();
    // Worst case: every chunk stored, 5 bytes of overhead each. The target
    // grows by at least half again when it must grow: a container appends
    // tens of thousands of streams to one target, and reserving only the room
    // of each would copy the whole target once per stream.
    const std::size_t chunks = (source.size() + kLzrwMaxChunk - 1) / kLzrwMaxChunk;
    const std::size_t needed = totalAt + 4 + source.size() + chunks * 5 + kLzrwOutputSlack;
    if (needed > target.capacity()) {
        target.reserve(std::max(needed, target.capacity() + target.capacity() / 2));
    }
    target.resize(totalAt + 4);

    std::uint64_t total = 0;
    std::size_t pos = 0;
    while (pos < source.size()) {
        const std::size_t k = std::min(kLzrwMaxChunk, source.size() - pos);
        const std::size_t lengthAt = target.size();
        target.resize(lengthAt + 4 + k + kLzrwOutputSlack);
        const std::uint16_t len = LMDLZRWCompress(
            source.subspan(pos, k),
            std::span<std::uint8_t>(target.data() + lengthAt + 4, k + kLzrwOutputSlack));
        target.resize(lengthAt + 4 + len);
        writeU32At(target, lengthAt, len);
        total += len + 4u;
        pos += k;
    }
    if (total > std::numeric_limits<std::uint32_t>::max()) {
        target.resize(totalAt);
        throw std::length_error("压缩数据超过 4 GB，无法保存");
    }
    writeU32At(target, totalAt, std::uint32_t(total));
}

namespace {

/// Room the decoder may write beyond a block's output (fast copies).
constexpr std::size_t kDecodeRoom = kLzrwMaxChunk + 32;

/// Reads the frame of one compressed stream at the reader's position and
/// calls `onBlock` with each block in order; the reader is left after the
/// last chunk record. Throws FormatError for a frame that does not fit.
/// The refusal of a stream that decodes to more than `limit` bytes.
[[noreturn]] void throwTooLarge(std::size_t limit) {
    throw FormatError("压缩数据解压后超过 " + std::to_string(limit >> 20) +
                      " MiB 的上限（真实的诗词库远小于此），文件可能已损坏");
}

template <class OnBlock>
void forEachBlock(ByteReader& source, OnBlock onBlock) {
    std::uint64_t remaining = source.u32();
    if (remaining > source.remaining()) {
        throw FormatError("压缩数据的总长度 " + std::to_string(remaining) + " 超出了文件末尾");
    }
    while (remaining > 0) {
        if (remaining < 4) {
            throw FormatError("压缩数据的总长度与块记录不符");
        }
        const std::uint32_t len = source.u32();
        if (len == 0 || len > kLzrwMaxBlock) {
            throw FormatError("压缩块长度 " + std::to_string(len) + " 不在 1 到 32782 之间");
        }
        if (len + 4u > remaining) {
            throw FormatError("压缩块超出了压缩数据的总长度");
        }
        onBlock(source.bytes(len));
        remaining -= len + 4u;
    }
}

} // namespace

void LoadCompressedStream(ByteReader& source, std::vector<std::uint8_t>& target,
                          std::size_t limit) {
    std::array<std::uint8_t, kDecodeRoom> chunk; // room for the decoder's fast copies
    std::size_t decoded = 0;
    forEachBlock(source, [&](std::span<const std::uint8_t> block) {
        const std::uint16_t produced = LMDLZRWDecompress(block, chunk);
        decoded += produced;
        if (decoded > limit) {
            throwTooLarge(limit);
        }
        target.insert(target.end(), chunk.begin(), chunk.begin() + produced);
    });
}

std::span<const std::uint8_t>
ViewCompressedStream(ByteReader& source, std::vector<std::uint8_t>& scratch, std::size_t limit) {
    std::span<const std::uint8_t> single;
    std::size_t blocks = 0;
    std::size_t used = 0;
    forEachBlock(source, [&](std::span<const std::uint8_t> block) {
        if (blocks++ == 0 && block[0] == kLzrwStored) {
            // Kept as a view while it is the only block.
            single = block.subspan(1);
            return;
        }
        if (blocks == 2 && !single.empty()) {
            // A second block after a stored first one: copy the first.
            if (scratch.size() < single.size() + kDecodeRoom) {
                scratch.resize(single.size() + kDecodeRoom);
            }
            std::copy(single.begin(), single.end(), scratch.begin());
            used = single.size();
        }
        single = {};
        if (scratch.size() < used + kDecodeRoom) {
            scratch.resize(std::max(used + kDecodeRoom, scratch.size() * 2));
        }
        used += LMDLZRWDecompress(block, std::span(scratch).subspan(used, kDecodeRoom));
        if (used > limit) {
            throwTooLarge(limit);
        }
    });
    if (blocks == 1 && single.size() > limit) {
        throwTooLarge(limit);
    }
    if (blocks == 1 && !single.empty()) {
        return single;
    }
    return std::span<const std::uint8_t>(scratch).first(used);
}

} // namespace storage
