#include "storage/textfile.h"

#include "storage/fileio.h"
#include "storage/textcodec.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace storage {
namespace {

/// Whether `bytes` is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(std::string_view bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    auto tail = [&](std::size_t k) { return k < n && (at(k) & 0xC0) == 0x80; };
    while (i < n) {
        const unsigned char b = at(i);
        if (b < 0x80) {
            ++i;
        } else if (b >= 0xC2 && b <= 0xDF && tail(i + 1)) {
            i += 2;
        } else if (b >= 0xE0 && b <= 0xEF && tail(i + 1) && tail(i + 2)) {
            const unsigned char second = at(i + 1);
            if ((b == 0xE0 && second < 0xA0) || (b == 0xED && second >= 0xA0)) {
                return false;
            }
            i += 3;
        } else if (b >= 0xF0 && b <= 0xF4 && tail(i + 1) && tail(i + 2) && tail(i + 3)) {
            const unsigned char second = at(i + 1);
            if ((b == 0xF0 && second < 0x90) || (b == 0xF4 && second >= 0x90)) {
                return false;
            }
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

std::u16string FromUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string text(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        text[i] = bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
    }
    return text;
}

} // namespace

// Files written on this desktop are mostly UTF-8; taken byte for byte they
// would show as garbled characters, so they are converted. Text that is not
// UTF-8 is taken as it is: the GB2312, GBK and GB18030 files of the
// collection's own tools. (A Chinese text in GBK is practically never also
// well-formed UTF-8.)
std::string StoredTextOf(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        return Utf8ToGb18030(bytes.substr(3));
    }
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        return EncodeGb18030(FromUtf16(bytes.substr(2), bytes[0] == '\xFE'));
    }
    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii && IsUtf8(bytes)) {
        return Utf8ToGb18030(bytes);
    }
    return std::string(bytes);
}

Lines ReadTextFile(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    return SplitLines(
        StoredTextOf(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
}

void WriteTextFile(const std::filesystem::path& path, const Lines& lines) {
    const std::string stored = JoinLines(lines);
    WriteFileAtomically(
        path, std::span(reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size()));
}

} // namespace storage
