// A straightforward, byte-at-a-time transcription of the block compressor,
// used to check that the optimised compressor produces exactly the same
// blocks. Bytes read past the end of the input by the hash count as 0.
#pragma once

#include <cstdint>
#include <vector>

namespace testsupport {

// Items follow the flag 0x40 and are marked by the bits of 16-bit control words, top bit first: 0
// for a literal byte, 1 for a run or a back-reference.
inline std::vector<std::uint8_t> referenceCompress(const std::vector<std::uint8_t>& input) {
    const std::size_t n = input.size();
    std::vector<std::uint8_t> in(input);
    // Zero padding lets the hash read two bytes past the last position.
    in.resize(n + 2, 0);
    std::vector<std::uint8_t> out(n + 16, 0);
    std::vector<std::uint16_t> table(4096, 0xFFFF);
    out[0] = 0x40;
    // x reads the input, y writes items, z holds the place of the pending control word c, and b
    // counts its bits.
    std::size_t x = 0, y = 3, z = 1;
    unsigned b = 0;
    std::uint16_t c = 0;
    while (x < n && y <= n) {
        if (b > 15) {
            out[z] = std::uint8_t(c >> 8);
            out[z + 1] = std::uint8_t(c);
            z = y;
            y += 2;
            b = 0;
        }
        std::size_t s = 1;
        while (x + s < n && in[x + s] == in[x] && s < 4095) {
            ++s;
        }
        // Runs of 16 or more take four bytes: 0, the length minus 16 in two bytes, then the byte;
        // 20 copies of 'a' give 00 00 04 61.
        if (s >= 16) {
            out[y] = 0;
            out[y + 1] = std::uint8_t((s - 16) >> 8);
            out[y + 2] = std::uint8_t(s - 16);
            out[y + 3] = in[x];
            y += 4;
            x += s;
            c = std::uint16_t(2 * c + 1);
        } else {
            std::uint32_t h = ((std::uint32_t(in[x]) << 4 ^ in[x + 1]) << 4) ^ in[x + 2];
            h = ((h * 40543u) >> 4) & 0xFFF;
            const std::uint16_t entry = table[h];
            table[h] = std::uint16_t(x);
            std::size_t len = 0;
            if (entry != 0xFFFF && x - entry < 4096) {
                while (len < 18 && x + len < n && in[x + len] == in[entry + len]) {
                    ++len;
                }
            }
            if (len >= 3) {
                // Distance in the top 12 bits, length minus 3 in the low 4: distance 100 and
                // length 5 give 0x642, written as 06 42.
                const std::size_t code = ((x - entry) << 4) + (len - 3);
                out[y] = std::uint8_t(code >> 8);
                out[y + 1] = std::uint8_t(code);
                y += 2;
                x += len;
                c = std::uint16_t(2 * c + 1);
            } else {
                out[y] = in[x];
                y += 1;
                x += 1;
                c = std::uint16_t(2 * c);
            }
        }
        ++b;
    }
    // Left-aligns the last word's bits so the first item is the top bit: three items 1, 0, 1 give
    // 0xA000.
    c = std::uint16_t(c << (16 - b));
    out[z] = std::uint8_t(c >> 8);
    out[z + 1] = std::uint8_t(c);
    // Output longer than the input becomes a stored block, 0x80 then the bytes; empty input ends
    // here as {0x80}.
    if (y > n) {
        std::vector<std::uint8_t> stored{0x80};
        stored.insert(stored.end(), input.begin(), input.end());
        return stored;
    }
    out.resize(y);
    return out;
}

} // namespace testsupport
