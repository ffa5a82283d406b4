#include "storage/textcodec.h"

#include <memory>
#include <stdexcept>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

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

std::string Utf8ToGb18030(std::string_view utf8) {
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
    return EncodeGb18030(wide);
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
