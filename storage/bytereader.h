// Bounds-checked reading of little-endian data from a byte range.
//
// Every read checks what remains before it touches memory, so a size or count
// taken from a file can never lead outside the data. A short read throws
// storage::FormatError that says where the data ended.
#pragma once

#include "storage/errors.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace storage {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : m_data(data) {}

    std::size_t position() const { return m_pos; }
    std::size_t remaining() const { return m_data.size() - m_pos; }
    bool atEnd() const { return m_pos == m_data.size(); }

    std::uint8_t u8() {
        require(1);
        return m_data[m_pos++];
    }

    std::uint32_t u32() {
        require(4);
        const std::uint8_t* p = m_data.data() + m_pos;
        m_pos += 4;
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
               std::uint32_t(p[3]) << 24;
    }

    /// The next `count` bytes, without copying.
    std::span<const std::uint8_t> bytes(std::size_t count) {
        require(count);
        auto result = m_data.subspan(m_pos, count);
        m_pos += count;
        return result;
    }

    void skip(std::size_t count) { bytes(count); }

private:
    void require(std::size_t count) const {
        if (count > remaining()) {
            throw FormatError("数据在第 " + std::to_string(m_data.size()) +
                              " 字节处提前结束（还需要 " + std::to_string(count - remaining()) +
                              " 字节）");
        }
    }

    std::span<const std::uint8_t> m_data;
    std::size_t m_pos = 0;
};

} // namespace storage
