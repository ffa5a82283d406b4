#include "ebook/bookfile.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace ebook {

std::optional<std::uint64_t> ReadOffsetField(std::span<const std::uint8_t> file) {
    if (file.size() < kOffsetFieldEnd) {
        return std::nullopt;
    }
    const auto field = file.subspan(kOffsetFieldAt, kOffsetFieldSize);
    const auto zero = std::find(field.begin(), field.end(), std::uint8_t(0));
    if (zero == field.end() || zero == field.begin()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (auto it = field.begin(); it != zero; ++it) {
        if (*it < '0' || *it > '9') {
            return std::nullopt;
        }
        value = value * 10 + (*it - '0');
        if (value > kMaxBookOffset) {
            return std::nullopt;
        }
    }
    return value;
}

void WriteOffsetField(std::span<std::uint8_t> file, std::uint64_t offset) {
    if (offset > kMaxBookOffset) {
        throw std::invalid_argument("阅读器程序过大，无法制作电子书");
    }
    if (file.size() < kOffsetFieldEnd) {
        throw std::invalid_argument("阅读器程序文件过短，无法写入书籍位置");
    }
    const std::string digits = std::to_string(offset);
    auto field = file.subspan(kOffsetFieldAt, kOffsetFieldSize);
    std::fill(field.begin(), field.end(), std::uint8_t(0));
    std::copy(digits.begin(), digits.end(), field.begin());
}

} // namespace ebook
