// LZRW1/KH block codec: a byte-oriented LZ77 coder with a 4096-entry hash
// table, a 4095-byte window, copies of 3 to 18 bytes, runs of 16 to 4095 equal
// bytes and a 16-bit control word in front of every 16 codes.
//
// Classical Chinese text is dominated by literals and short copies, so both
// directions work a group of 16 codes at a time with the bounds checked once
// per group, and keep a careful code-by-code loop for the ends of the data:
// the decoder copies a whole stretch of literal codes with one 16-byte move
// (the leading zero bits of the control word tell how many) and a copy with
// 24 bytes of moves; the encoder decides literal or copy with one branch,
// from hashes computed ahead and a table that keeps the bytes beside each
// position. The encoder's output is exactly the algorithm's. bench/qm_bench
// measures both directions (figures in docs/performance.md).
#include "storage/lzrwblock.h"

#include "storage/errors.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>

#if defined(__x86_64__) && !defined(__LZCNT__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#define QM_LZRW_BITOPS_DISPATCH 1
#endif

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

// hashAt for the positions [from, to), into hashes[0, to - from); every byte
// from from to to + 1 must be readable. The result keeps bits 4 to 15 of the
// product, which only depend on its low 16 bits, so the loop can work in
// 16-bit lanes and the compiler turns it into vector code.
void hashRange(const std::uint8_t* in, std::size_t from, std::size_t to, std::uint16_t* hashes) {
    for (std::size_t i = from; i < to; ++i) {
        const std::uint16_t h = std::uint16_t(in[i] << 8 ^ in[i + 1] << 4 ^ in[i + 2]);
        hashes[i - from] = std::uint16_t(std::uint16_t(h * 40543u) >> 4 & 0xFFFu);
    }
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

// Bit counting for the decoder's main loop, which goes through it once per
// stretch of literals and once per group. kBitOps: the processor has lzcnt
// and popcnt (the function is compiled for them). Without them (the baseline
// x86-64), bsr keeps its destination register when the source is 0, so the
// processor makes each bsr wait for the previous value of its destination,
// which chains the rounds of the loop together; clearing the register first
// breaks that chain.
template <bool kBitOps>
inline unsigned leadingZeros(std::uint32_t v) { // v != 0
#if defined(__x86_64__) && !defined(__LZCNT__) && (defined(__GNUC__) || defined(__clang__))
    if constexpr (!kBitOps) {
        std::uint32_t index;
        asm("xorl %k0, %k0\n\tbsrl %1, %k0" : "=&r"(index) : "rm"(v) : "cc");
        return 31u - index;
    }
#endif
    return unsigned(std::countl_zero(v));
}

template <bool kBitOps>
inline unsigned popcount16(std::uint32_t v) {
#if defined(__x86_64__) && !defined(__POPCNT__)
    if constexpr (!kBitOps) {
        v = v - ((v >> 1) & 0x5555u);
        v = (v & 0x3333u) + ((v >> 2) & 0x3333u);
        v = (v + (v >> 4)) & 0x0F0Fu;
        return (v + (v >> 8)) & 0x1Fu;
    }
#endif
    return unsigned(std::popcount(v));
}

inline void putControl(std::uint8_t* at, std::uint32_t control) {
    at[0] = std::uint8_t(control >> 8);
    at[1] = std::uint8_t(control);
}

[[noreturn]] void malformed(const char* what) {
    throw FormatError(what);
}

// Decodes the codes of a compressed block: `ip` points at the first control
// word (byte 1 of the block), `iend` just past the block. Returns the number
// of bytes written to `out`, which has room for kLzrwMaxChunk bytes.
template <bool kBitOps>
#if defined(__GNUC__) || defined(__clang__)
[[gnu::always_inline]]
#endif
inline std::size_t
decodeCodes(const std::uint8_t* ip, const std::uint8_t* const iend, std::uint8_t* const out) {
    std::uint8_t* op = out;
    // Decoded data never goes past `limit`; the output area is at least that
    // long, so every write below `limit` is inside it.
    std::uint8_t* const limit = out + kLzrwMaxChunk;

    // The control word sits in the top 16 bits of `control`, the code to
    // decode next on top. Below it a marker bit follows the last unused code,
    // so `control == kGroupDone` means the group of 16 codes is used up, and
    // the leading zero bits never count more literals than the group has
    // left. The first control word is read like every other one.
    constexpr std::uint32_t kMarker = 0x8000u;
    constexpr std::uint32_t kGroupDone = 0x80000000u;
    std::uint32_t control = kGroupDone;

    // The fast loop decodes one group of 16 codes per round. A group takes at
    // most 2 + 16 * 4 bytes and, runs aside, yields at most 16 * 18 bytes; a
    // round only starts when the block holds that much plus the 16 bytes a
    // literal stretch may read ahead, the output has room for that much plus
    // the 24 bytes a copy may write ahead, and at least 16 bytes have been
    // decoded (so that one unsigned comparison tells a plain copy from a
    // short or impossible distance). Inside the round only what the block
    // itself says is checked. Everything else goes through the careful loop,
    // code by code, which hands back to the fast loop at the next group when
    // it can.
    constexpr std::size_t kGroupInput = 2 + 16 * 4 + 16;
    constexpr std::size_t kGroupOutput = 16 * kMaxCopy + 24;
    constexpr std::size_t kShortCopy = 16; // distances below it overlap a 16-byte move
    auto fastRoundFits = [&] {
        return std::size_t(iend - ip) >= kGroupInput && std::size_t(limit - op) >= kGroupOutput &&
               std::size_t(op - out) >= kShortCopy;
    };

    for (;;) {
        // The next control word is read one group ahead, where it lies if the
        // group holds no run: 16 bytes plus one more per copy. A run puts it
        // 2 bytes further.
        const std::uint8_t* wordAt = ip;
        std::uint32_t word = std::uint32_t(ip[0]) << 8 | ip[1];
        while (fastRoundFits()) {
            control = word << 16 | kMarker;
            ip += 2;
            wordAt = ip + 16 + popcount16<kBitOps>(word);
            word = std::uint32_t(wordAt[0]) << 8 | wordAt[1];
            // The group ends after as many copies and runs as its control
            // word has 1 bits, and a last stretch of literals. Counting them
            // down is a branch the processor predicts better than a test of
            // what is left of the control word.
            for (unsigned ones = popcount16<kBitOps>(control >> 16);; --ones) {
                // A stretch of literals (possibly none): copy 16 bytes, keep
                // as many as the control word has leading zero bits.
                const unsigned literals = leadingZeros<kBitOps>(control);
                std::memcpy(op, ip, 16);
                op += literals;
                ip += literals;
                control <<= literals;
                if (ones == 0) {
                    break;
                }
                // A copy or run.
                const std::size_t b0 = ip[0];
                const std::size_t b1 = ip[1];
                const std::size_t distance = b0 << 4 | b1 >> 4;
                // distance in [16, decoded bytes]; op - out >= 16 here.
                if (distance - kShortCopy <= std::size_t(op - out) - kShortCopy) {
                    const std::uint8_t* src = op - distance;
                    std::memcpy(op, src, 16);
                    std::memcpy(op + 16, src + 16, 8);
                    op += (b1 & 0x0Fu) + kMinCopy;
                    ip += 2;
                } else if (distance == 0) {
                    const std::size_t count = (b1 << 8 | ip[2]) + kMinRun;
                    if (count > std::size_t(limit - op)) {
                        malformed("压缩块解出的数据超过 32781 字节");
                    }
                    std::memset(op, ip[3], count);
                    op += count;
                    ip += 4;
                    wordAt += 2;
                    word = std::uint32_t(wordAt[0]) << 8 | wordAt[1];
                    if (std::size_t(limit - op) < kGroupOutput) {
                        control <<= 1;
                        goto careful; // finish the group with every code checked
                    }
                } else {
                    if (distance > std::size_t(op - out)) {
                        malformed("压缩块中的复制位置早于数据起点");
                    }
                    // An overlapping copy repeats the last `distance` bytes:
                    // 8 at a time when each move reads only bytes already
                    // written, else one at a time.
                    const std::uint8_t* src = op - distance;
                    const std::size_t len = (b1 & 0x0Fu) + kMinCopy;
                    if (distance >= 8) {
                        std::memcpy(op, src, 8);
                        std::memcpy(op + 8, src + 8, 8);
                        std::memcpy(op + 16, src + 16, 8);
                    } else {
                        for (std::size_t i = 0; i < len; ++i) {
                            op[i] = src[i];
                        }
                    }
                    op += len;
                    ip += 2;
                }
                control <<= 1;
            }
        }

    careful:
        // Code by code, every read and write checked: the first bytes of the
        // output, the last codes of the block, an output area nearly full.
        for (;;) {
            if (ip >= iend) {
                return std::size_t(op - out);
            }
            if (control == kGroupDone) {
                if (fastRoundFits()) {
                    break;
                }
                if (iend - ip < 2) {
                    malformed("压缩块末尾的控制字不完整");
                }
                control = (std::uint32_t(ip[0]) << 24 | std::uint32_t(ip[1]) << 16) | kMarker;
                ip += 2;
                continue; // a control word may be the last thing in a block
            }
            if ((control & 0x80000000u) == 0) {
                const std::size_t count = std::min<std::size_t>(unsigned(std::countl_zero(control)),
                                                                std::size_t(iend - ip));
                if (count > std::size_t(limit - op)) {
                    malformed("压缩块解出的数据超过 32781 字节");
                }
                std::memcpy(op, ip, count);
                op += count;
                ip += count;
                control <<= count;
                continue;
            }
            if (iend - ip < 2) {
                malformed("压缩块末尾的代码不完整");
            }
            const std::size_t distance = std::size_t(ip[0]) << 4 | ip[1] >> 4;
            if (distance == 0) {
                if (iend - ip < 4) {
                    malformed("压缩块末尾的重复代码不完整");
                }
                const std::size_t count = (std::size_t(ip[1]) << 8 | ip[2]) + kMinRun;
                if (count > std::size_t(limit - op)) {
                    malformed("压缩块解出的数据超过 32781 字节");
                }
                std::memset(op, ip[3], count);
                op += count;
                ip += 4;
            } else {
                const std::size_t len = (ip[1] & 0x0Fu) + kMinCopy;
                if (distance > std::size_t(op - out)) {
                    malformed("压缩块中的复制位置早于数据起点");
                }
                if (len > std::size_t(limit - op)) {
                    malformed("压缩块解出的数据超过 32781 字节");
                }
                const std::uint8_t* src = op - distance;
                for (std::size_t i = 0; i < len; ++i) {
                    op[i] = src[i];
                }
                op += len;
                ip += 2;
            }
            control <<= 1;
        }
    }
}

#if QM_LZRW_BITOPS_DISPATCH
[[gnu::target("lzcnt,popcnt")]] std::size_t
decodeCodesBitOps(const std::uint8_t* ip, const std::uint8_t* iend, std::uint8_t* out) {
    return decodeCodes<true>(ip, iend, out);
}

std::size_t decodeCodesBaseline(const std::uint8_t* ip, const std::uint8_t* iend,
                                std::uint8_t* out) {
    return decodeCodes<false>(ip, iend, out);
}

using DecodeFunction = std::size_t (*)(const std::uint8_t*, const std::uint8_t*, std::uint8_t*);

// The build targets the baseline x86-64, which has neither lzcnt nor popcnt;
// nearly every processor in use has both, and they make the decoder markedly
// faster.
DecodeFunction chooseDecoder() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    const bool popcnt = __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_POPCNT) != 0;
    const bool lzcnt = __get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx) && (ecx & bit_LZCNT) != 0;
    return popcnt && lzcnt ? decodeCodesBitOps : decodeCodesBaseline;
}

// Chosen on first use, so that a container read during another file's static
// initialisation finds it set.
std::size_t decodeCompressed(const std::uint8_t* ip, const std::uint8_t* iend, std::uint8_t* out) {
    static const DecodeFunction decode = chooseDecoder();
    return decode(ip, iend, out);
}
#else
std::size_t decodeCompressed(const std::uint8_t* ip, const std::uint8_t* iend, std::uint8_t* out) {
    return decodeCodes<true>(ip, iend, out);
}
#endif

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

    // Each entry holds a position in its low 16 bits (kHashEmpty: none) and,
    // above it, the 6 input bytes found there, so that most codes are decided
    // without a further load from the input. With the hashes below the
    // encoder keeps 40 KB on the stack and allocates nothing.
    std::array<std::uint64_t, kHashSize> table;
    table.fill(kHashEmpty);

    out[0] = kLzrwCompressed;
    std::size_t x = 0;         // input position
    std::size_t y = 3;         // output position
    std::size_t z = 1;         // position of the current control word
    unsigned bits = 0;         // codes described by the current control word
    std::uint32_t control = 0; // its bits so far, newest lowest

    // Fast loop, one group of 16 codes per round. It runs while the input
    // has more than the 16 * 18 bytes a group can take (plus what the 8-byte
    // loads read ahead) and the output stays below the input length for the
    // whole group (a control word and 16 codes of at most 4 bytes), so
    // neither end needs a check per code. Each position is read once as 8
    // bytes, which give the run test and the bytes to compare with the table
    // entry. Only the choice between literal and copy is a branch that text
    // makes hard to predict; a run that leaves too little input ends the fast loop in
    // the middle of a group, and the careful loop below goes on from there.
    constexpr std::size_t kGroupInput = 16 * kMaxCopy + 16;
    constexpr std::size_t kGroupOutput = 2 + 16 * 4;

    // The hashes are worked out ahead, kHashAhead positions at a time: they
    // depend on the input alone, and computed in a separate loop they cost
    // little and shorten the chain of loads (hash, table entry, candidate)
    // that decides each code.
    constexpr std::size_t kHashAhead = 4096;
    std::array<std::uint16_t, kHashAhead> hashes;
    std::size_t hashedFrom = 0; // hashes[i] belongs to position hashedFrom + i
    std::size_t hashedTo = 0;
    // Makes sure the hashes cover every position a group starting at x can
    // reach (16 codes of at most 18 bytes each).
    auto hashAhead = [&] {
        if (x + 16 * kMaxCopy > hashedTo) {
            hashedFrom = x;
            hashedTo = std::min(x + kHashAhead, n - 2);
            hashRange(in, hashedFrom, hashedTo, hashes.data());
        }
    };
    while (x + kGroupInput <= n && y + kGroupOutput <= n) {
        if (bits > 15) {
            putControl(out + z, control);
            z = y;
            y += 2;
            bits = 0;
            control = 0;
        }
        hashAhead();
        for (; bits < 16; ++bits) {
            const std::uint64_t v = load64(in + x);
            if (v == load64(in + x + 1)) [[unlikely]] {
                // At least 9 equal bytes: maybe a run.
                const std::size_t run = runLength(in + x, std::min(kMaxRun, n - x));
                if (run >= kMinRun) {
                    const std::size_t field = run - kMinRun;
                    out[y] = 0;
                    out[y + 1] = std::uint8_t(field >> 8);
                    out[y + 2] = std::uint8_t(field);
                    out[y + 3] = std::uint8_t(v);
                    y += 4;
                    x += run;
                    control = control << 1 | 1u;
                    if (x + kGroupInput > n) {
                        ++bits;
                        goto careful;
                    }
                    hashAhead();
                    continue;
                }
            }
            std::uint64_t& entry = table[hashes[x - hashedFrom]];
            const std::uint64_t seen = entry;
            entry = v << 16 | x;
            const std::size_t candidate = std::uint16_t(seen);
            const std::size_t distance = x - candidate; // huge for an empty entry
            // Both tests make one branch: in text, whether the entry is in
            // reach is as good as random.
            const std::uint64_t diff = (seen >> 16 ^ v) & 0xFFFFFFFFFFFFull;
            if (((std::uint32_t(diff) & 0xFFFFFFu) | (distance / kWindow)) == 0) {
                std::size_t len =
                    diff != 0 ? unsigned(std::countr_zero(diff)) / 8
                              : 6 + matchLength(in + x + 6, in + candidate + 6, kMaxCopy - 6);
                const std::size_t code = distance << 4 | (len - kMinCopy);
                out[y] = std::uint8_t(code >> 8);
                out[y + 1] = std::uint8_t(code);
                y += 2;
                x += len;
                control = control << 1 | 1u;
            } else {
                out[y] = std::uint8_t(v);
                y += 1;
                x += 1;
                control <<= 1;
            }
        }
    }

careful:
    // The end of the input, or an output that may grow past the input length:
    // one code at a time, every end checked, as the algorithm is written.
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
                // No fast round follows, so the bytes beside the position
                // are not needed any more.
                std::uint64_t& entry = table[hashAt(in + x)];
                candidate = std::uint16_t(entry);
                entry = x;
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
    const std::uint8_t* ip = block.data();
    std::uint8_t* const out = output.data();
    if (ip[0] == kLzrwStored) {
        if (n > 1) {
            std::memcpy(out, ip + 1, n - 1);
        }
        return std::uint16_t(n - 1);
    }
    if (n < 3) {
        malformed("压缩块缺少控制字");
    }

    return std::uint16_t(decodeCompressed(ip + 1, ip + n, out));
}

} // namespace storage
