#include "storage/textcodec.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>
#include <vector>

namespace storage {
namespace {

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// Writes U+20AC for the lone byte 0x80 and U+FFFD for anything else that does
// not decode.
void substituteOnDecode(const void*, UConverterToUnicodeArgs* args, const char* codeUnits,
                        int32_t length, UConverterCallbackReason reason, UErrorCode* err) {
    if (reason > UCNV_IRREGULAR) {
        return; // reset, close and clone need no action
    }
    const UChar replacement =
        (length == 1 && static_cast<unsigned char>(codeUnits[0]) == 0x80) ? u'\u20AC' : u'\uFFFD';
    *err = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, err);
}

UConverter* gb18030() {
    thread_local ConverterPtr converter = [] {
        UErrorCode err = U_ZERO_ERROR;
        ConverterPtr c(ucnv_open("gb18030", &err));
        if (U_FAILURE(err) || !c) {
            throw std::runtime_error("无法载入 GB18030 编码转换器");
        }
        ucnv_setToUCallBack(c.get(), substituteOnDecode, nullptr, nullptr, nullptr, &err);
        // Unpaired surrogates are written as the encoding of U+FFFD.
        static const UChar kReplacement[] = {0xFFFD};
        ucnv_setSubstString(c.get(), kReplacement, 1, &err);
        if (U_FAILURE(err)) {
            throw std::runtime_error("无法设置 GB18030 编码转换器");
        }
        return c;
    }();
    return converter.get();
}

void check(UErrorCode err) {
    if (U_FAILURE(err)) {
        throw std::runtime_error(std::string("文本编码转换失败：") + u_errorName(err));
    }
}

} // namespace

std::u16string DecodeGb18030(std::string_view bytes) {
    if (bytes.empty()) {
        return {};
    }
    UConverter* c = gb18030();
    ucnv_resetToUnicode(c);
    // Every byte yields at most one UTF-16 unit, four-byte sequences at most two.
    std::u16string out(bytes.size() + 1, u'\0');
    UErrorCode err = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(c, out.data(), int32_t(out.size()), bytes.data(),
                                    int32_t(bytes.size()), &err);
    check(err);
    out.resize(std::size_t(n));
    return out;
}

namespace {

/// The UTF-16 unit of every two-byte character (lead byte << 8 | trail
/// byte) whose pair the converter decodes, on its own, to exactly one unit;
/// 0 for every other pair. The converter keeps no state between characters,
/// so such a pair decodes to that unit wherever it stands at a character
/// boundary. (Every byte alone gives at least one unit, so one unit means
/// both bytes made one character.)
class PairTable {
public:
    PairTable() : m_units(1u << 16, u'\0') {
        for (unsigned b = 0; b < 0x80; ++b) {
            const char byte = char(b);
            if (DecodeGb18030(std::string_view(&byte, 1)) != std::u16string(1, char16_t(b))) {
                m_asciiAsIs = false;
            }
        }
        char pair[2];
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
                pair[0] = char(lead);
                pair[1] = char(trail);
                const std::u16string unit = DecodeGb18030(std::string_view(pair, 2));
                if (unit.size() == 1 && unit[0] != u'\0') {
                    m_units[lead << 8 | trail] = unit[0];
                }
            }
        }
    }
    char16_t operator()(unsigned char lead, unsigned char trail) const {
        return m_units[unsigned(lead) << 8 | trail];
    }
    /// Whether every byte below 0x80 decodes to the same code unit.
    bool asciiAsIs() const { return m_asciiAsIs; }

private:
    std::u16string m_units;
    bool m_asciiAsIs = true;
};

/// Decodes text made of ASCII bytes and table pairs; false (with `out` in
/// any state) at the first byte of anything else.
bool decodeCommon(std::string_view bytes, std::u16string& out) {
    static const PairTable table;
    if (!table.asciiAsIs()) {
        return false;
    }
    out.resize(bytes.size());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    char16_t* to = out.data();
    std::size_t i = 0;
    while (i < size) {
        const unsigned char b = in[i];
        if (b < 0x80) {
            *to++ = char16_t(b);
            ++i;
            continue;
        }
        if (i + 1 == size) {
            return false;
        }
        const char16_t unit = table(b, in[i + 1]);
        if (unit == u'\0') {
            return false;
        }
        *to++ = unit;
        i += 2;
    }
    out.resize(std::size_t(to - out.data()));
    return true;
}

} // namespace

namespace {

/// For every UTF-16 unit, how many byte sequences decode to it (0, 1 or
/// "more": 2) and, for units with one two-byte source, that source. Every
/// sequence the converter may read as one step is tried on its own: each
/// single byte, each lead byte with any second byte, each lead-digit-lead-
/// digit sequence. Whatever the converter makes of a longer text is made of
/// these steps (it keeps no state between characters, and the substitute of
/// an invalid step is U+FFFD or U+20AC), so a unit with one source can only
/// come from those two bytes.
class SoleSources {
public:
    SoleSources() : m_count(1u << 16, 0), m_pair(1u << 16, std::string()) {
        for (unsigned b = 0; b < 0x100; ++b) {
            const char byte = char(b);
            countAll(DecodeGb18030(std::string_view(&byte, 1)));
        }
        char pair[2];
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
            for (unsigned second = 0; second < 0x100; ++second) {
                pair[0] = char(lead);
                pair[1] = char(second);
                const std::u16string units = DecodeGb18030(std::string_view(pair, 2));
                if (units.size() == 1) {
                    count(units[0]);
                    m_pair[units[0]] = std::string(pair, 2);
                } else {
                    countAll(units, 2);
                }
            }
        }
        // All four-byte sequences in one text: any unit they give, in any
        // grouping, counts as a second source.
        std::string fours;
        fours.reserve(126u * 10u * 126u * 10u * 4u);
        for (unsigned a = 0x81; a <= 0xFE; ++a) {
            for (unsigned b = 0x30; b <= 0x39; ++b) {
                for (unsigned c = 0x81; c <= 0xFE; ++c) {
                    for (unsigned d = 0x30; d <= 0x39; ++d) {
                        fours += {char(a), char(b), char(c), char(d)};
                    }
                }
            }
        }
        countAll(DecodeGb18030(fours), 2);
    }

    std::string_view operator()(char16_t unit) const {
        if (m_count[unit] != 1 || (unit >= 0xD800 && unit <= 0xDFFF) || unit == u'\uFFFD' ||
            unit == u'\u20AC') {
            return {};
        }
        return m_pair[unit];
    }

private:
    void count(char16_t unit, unsigned sources = 1) {
        m_count[unit] = std::uint8_t(std::min(2u, m_count[unit] + sources));
    }
    void countAll(const std::u16string& units, unsigned sources = 1) {
        for (const char16_t unit : units) {
            count(unit, sources);
        }
    }

    std::vector<std::uint8_t> m_count;
    std::vector<std::string> m_pair;
};

} // namespace

std::string_view Gb18030SoleSource(char16_t unit) {
    static const SoleSources sources;
    return sources(unit);
}

void DecodeGb18030Into(std::string_view bytes, std::u16string& out) {
    if (!decodeCommon(bytes, out)) {
        out = DecodeGb18030(bytes);
    }
}

std::string EncodeGb18030(std::u16string_view text) {
    if (text.empty()) {
        return {};
    }
    UConverter* c = gb18030();
    ucnv_resetFromUnicode(c);
    // One UTF-16 unit gives at most four bytes.
    std::string out(text.size() * 4 + 4, '\0');
    UErrorCode err = U_ZERO_ERROR;
    const int32_t n = ucnv_fromUChars(c, out.data(), int32_t(out.size()), text.data(),
                                      int32_t(text.size()), &err);
    check(err);
    out.resize(std::size_t(n));
    return out;
}

std::string Gb18030ToUtf8(std::string_view bytes) {
    const std::u16string wide = DecodeGb18030(bytes);
    if (wide.empty()) {
        return {};
    }
    std::string out(wide.size() * 3, '\0');
    int32_t n = 0;
    UErrorCode err = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), int32_t(out.size()), &n, wide.data(), int32_t(wide.size()),
                       0xFFFD, nullptr, &err);
    check(err);
    out.resize(std::size_t(n));
    return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    std::u16string wide(utf8.size() + 1, u'\0');
    int32_t n = 0;
    UErrorCode err = U_ZERO_ERROR;
    u_strFromUTF8WithSub(wide.data(), int32_t(wide.size()), &n, utf8.data(), int32_t(utf8.size()),
                         0xFFFD, nullptr, &err);
    check(err);
    wide.resize(std::size_t(n));
    return wide;
}

std::string Utf8ToGb18030(std::string_view utf8) {
    return EncodeGb18030(Utf8ToUtf16(utf8));
}

std::size_t Gb18030PrefixLength(std::string_view bytes, std::size_t maxBytes) {
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    auto isDigit = [](unsigned char b) { return b >= 0x30 && b <= 0x39; };
    auto isLead = [](unsigned char b) { return b >= 0x81 && b <= 0xFE; };
    const std::size_t limit = std::min(maxBytes, bytes.size());
    std::size_t pos = 0;
    while (pos < limit) {
        std::size_t width = 1;
        if (isLead(at(pos)) && pos + 1 < bytes.size()) {
            const unsigned char second = at(pos + 1);
            if (isDigit(second)) {
                if (pos + 3 < bytes.size() && isLead(at(pos + 2)) && isDigit(at(pos + 3))) {
                    width = 4;
                }
            } else if (second >= 0x40 && second != 0x7F && second != 0xFF) {
                width = 2;
            }
        }
        if (pos + width > limit) {
            break;
        }
        pos += width;
    }
    return pos;
}

} // namespace storage
