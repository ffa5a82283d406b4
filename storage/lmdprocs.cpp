// LZRW1/KH block codec: a byte-oriented LZ77 coder with a 4096-entry hash
// table, a 4095-byte window, copies of 3 to 18 bytes, runs of 16 to 4095 equal
// bytes and a 16-bit control word in front of every 16 codes.
//
// Classical Chinese text is dominated by literals, so both directions have
// fast paths for them: the decoder copies a whole stretch of literal codes with
// one memcpy (the leading zero bits of the control word tell how many), and the
// encoder rejects most positions with one or two byte comparisons.
#include "storage/lmdprocs.h"

#include "storage/errors.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace storage {
namespace {

constexpr std::size_t kHashSize = 4096;
constexpr std::uint16_t kHashEmpty = 0xFFFF;
constexpr std::size_t kWindow = 4096; // a copy reaches back at most kWindow - 1 bytes
constexpr std::size_t kMinCopy = 3;
constexpr std::size_t kMaxCopy = 18;
constexpr std::size_t kMinRun = 16;
constexpr std::size_t kMaxRun = 4095;

inline std::uint32_t hashAt(const std::uint8_t* p) {
    std::uint32_t h = ((std::uint32_t(p[0]) << 4) ^ p[1]) << 4 ^ p[2];
    return ((h * 40543u) >> 4) & 0xFFFu;
}

inline std::uint32_t load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Length of the run of bytes equal to p[0], at most `limit` (limit >= 1).
inline std::size_t runLength(const std::uint8_t* p, std::size_t limit) {
    const std::uint64_t pattern = 0x0101010101010101ull * p[0];
    std::size_t s = 1;
    while (s + 8 <= limit) {
        const std::uint64_t diff = load64(p + s) ^ pattern;
        if (diff != 0) {
            return s + std::countr_zero(diff) / 8;
        }
        s += 8;
    }
    while (s < limit && p[s] == p[0]) {
        ++s;
    }
    return s;
}

// Number of equal bytes at a and b, at most `limit`.
inline std::size_t matchLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
    std::size_t len = 0;
    while (len + 8 <= limit) {
        const std::uint64_t diff = load64(a + len) ^ load64(b + len);
        if (diff != 0) {
            return len + std::countr_zero(diff) / 8;
        }
        len += 8;
    }
    while (len < limit && a[len] == b[len]) {
        ++len;
    }
    return len;
}

inline void putControl(std::uint8_t* at, std::uint32_t control) {
    at[0] = std::uint8_t(control >> 8);
    at[1] = std::uint8_t(control);
}

[[noreturn]] void malformed(const char* what) {
    throw FormatError(what);
}

} // namespace

std::uint16_t LMDLZRWCompress(std::span<const std::uint8_t> input, std::span<std::uint8_t> output) {
    const std::size_t n = input.size();
    if (n > kLzrwMaxChunk) {
        throw std::invalid_argument("LMDLZRWCompress: input longer than one chunk");
    }
    if (output.size() < n + kLzrwOutputSlack) {
        throw std::invalid_argument("LMDLZRWCompress: output area too small");
    }
    const std::uint8_t* in = input.data();
    std::uint8_t* out = output.data();

    std::array<std::uint16_t, kHashSize> table;
    table.fill(kHashEmpty);

    out[0] = kLzrwCompressed;
    std::size_t x = 0;         // input position
    std::size_t y = 3;         // output position
    std::size_t z = 1;         // position of the current control word
    unsigned bits = 0;         // codes described by the current control word
    std::uint32_t control = 0; // its bits so far, newest lowest

    // Positions from here on cannot start a copy of three bytes, and any hash
    // value is valid for them, so they skip the table altogether.
    const std::size_t lastMatchStart = n >= kMinCopy ? n - kMinCopy : 0;
    const bool anyMatch = n >= kMinCopy;

    while (x < n && y <= n) {
        if (bits > 15) {
            putControl(out + z, control);
            z = y;
            y += 2;
            bits = 0;
            control = 0;
        }
        const std::uint8_t byte = in[x];
        std::size_t run = 1;
        if (x + 1 < n && in[x + 1] == byte) {
            run = runLength(in + x, std::min(kMaxRun, n - x));
        }
        if (run >= kMinRun) {
            const std::size_t field = run - kMinRun;
            out[y] = 0;
            out[y + 1] = std::uint8_t(field >> 8);
            out[y + 2] = std::uint8_t(field);
            out[y + 3] = byte;
            y += 4;
            x += run;
            control = control << 1 | 1u;
        } else {
            std::size_t len = 0;
            std::size_t candidate = 0;
            if (anyMatch && x <= lastMatchStart) {
                std::uint16_t& entry = table[hashAt(in + x)];
                candidate = entry;
                entry = std::uint16_t(x);
                if (candidate != kHashEmpty && x - candidate < kWindow) {
                    const std::size_t limit = std::min(kMaxCopy, n - x);
                    len = matchLength(in + x, in + candidate, limit);
                }
            }
            if (len >= kMinCopy) {
                const std::size_t code = ((x - candidate) << 4) | (len - kMinCopy);
                out[y] = std::uint8_t(code >> 8);
                out[y + 1] = std::uint8_t(code);
                y += 2;
                x += len;
                control = control << 1 | 1u;
            } else {
                out[y] = byte;
                y += 1;
                x += 1;
                control <<= 1;
            }
        }
        ++bits;
    }
    putControl(out + z, control << (16 - bits));

    if (y > n) {
        out[0] = kLzrwStored;
        if (n != 0) {
            std::memcpy(out + 1, in, n);
        }
        return std::uint16_t(n + 1);
    }
    return std::uint16_t(y);
}

std::uint16_t LMDLZRWDecompress(std::span<const std::uint8_t> block,
                                std::span<std::uint8_t> output) {
    if (output.size() < kLzrwMaxChunk) {
        throw std::invalid_argument("LMDLZRWDecompress: output area too small");
    }
    const std::size_t n = block.size();
    if (n == 0) {
        malformed("压缩块长度为 0");
    }
    if (n > kLzrwMaxBlock) {
        malformed("压缩块长度超过 32782 字节");
    }
    const std::uint8_t* in = block.data();
    std::uint8_t* out = output.data();
    const std::size_t cap = output.size();

    if (in[0] == kLzrwStored) {
        if (n > 1) {
            std::memcpy(out, in + 1, n - 1);
        }
        return std::uint16_t(n - 1);
    }
    if (n < 3) {
        malformed("压缩块缺少控制字");
    }

    std::uint32_t control = std::uint32_t(in[1]) << 8 | in[2]; // top 16 bits describe the codes
    unsigned bits = 16;
    std::size_t x = 3;
    std::size_t y = 0;
    while (x < n) {
        if (bits == 0) {
            if (x + 2 > n) {
                malformed("压缩块末尾的控制字不完整");
            }
            control = std::uint32_t(in[x]) << 8 | in[x + 1];
            x += 2;
            bits = 16;
            continue; // a control word may be the last thing in a block
        }
        if ((control & 0x8000u) == 0) {
            // A stretch of literal codes: as many as the control word has
            // leading zero bits, cut by the end of the block.
            const unsigned zeros = std::countl_zero(std::uint16_t(control));
            const std::size_t count = std::min<std::size_t>(std::min(zeros, bits), n - x);
            if (y + count > kLzrwMaxChunk) {
                malformed("压缩块解出的数据超过 32781 字节");
            }
            std::memcpy(out + y, in + x, count);
            x += count;
            y += count;
            control = (control << count) & 0xFFFFu;
            bits -= unsigned(count);
            continue;
        }
        if (x + 2 > n) {
            malformed("压缩块末尾的代码不完整");
        }
        const std::size_t distance = std::size_t(in[x]) << 4 | in[x + 1] >> 4;
        if (distance == 0) {
            if (x + 4 > n) {
                malformed("压缩块末尾的重复代码不完整");
            }
            const std::size_t count = (std::size_t(in[x + 1]) << 8 | in[x + 2]) + kMinRun;
            if (y + count > kLzrwMaxChunk) {
                malformed("压缩块解出的数据超过 32781 字节");
            }
            std::memset(out + y, in[x + 3], count);
            x += 4;
            y += count;
        } else {
            const std::size_t len = (in[x + 1] & 0x0Fu) + kMinCopy;
            if (distance > y) {
                malformed("压缩块中的复制位置早于数据起点");
            }
            if (y + len > kLzrwMaxChunk) {
                malformed("压缩块解出的数据超过 32781 字节");
            }
            std::uint8_t* dst = out + y;
            const std::uint8_t* src = dst - distance;
            if (distance >= 8 && y + 24 <= cap) {
                // Three 8-byte moves cover the longest copy; each move reads
                // bytes that are already final because distance >= 8.
                std::memcpy(dst, src, 8);
                std::memcpy(dst + 8, src + 8, 8);
                std::memcpy(dst + 16, src + 16, 8);
            } else {
                for (std::size_t i = 0; i < len; ++i) {
                    dst[i] = src[i];
                }
            }
            x += 2;
            y += len;
        }
        control = (control << 1) & 0xFFFFu;
        bits -= 1;
    }
    return std::uint16_t(y);
}

} // namespace storage
