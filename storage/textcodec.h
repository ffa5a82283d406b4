// Conversion between stored text (GB18030, a superset of GBK and GB2312) and
// Unicode.
//
// Decoding never fails: a lone 0x80 byte (the euro sign of the Windows code
// page) reads as U+20AC and every invalid sequence as U+FFFD. Encoding never
// loses a character, since GB18030 covers all of Unicode; only ill-formed
// input (unpaired surrogates, invalid UTF-8) is written as the encoding of
// U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace storage {

/// GB18030 bytes to UTF-16.
std::u16string DecodeGb18030(std::string_view bytes);
/// GB18030 bytes to UTF-16 into `out` (replacing its content, reusing its
/// room), with the same result as DecodeGb18030. Text of single bytes and
/// two-byte characters is decoded from a table built once from the
/// converter; anything else (four-byte characters, invalid bytes) goes
/// through the converter.
void DecodeGb18030Into(std::string_view bytes, std::u16string& out);
/// The one byte sequence that every occurrence of `unit` in the output of
/// DecodeGb18030 comes from, whatever the input: the two bytes of a
/// character that no other sequence of one, two or four bytes (valid or
/// not) decodes to. Empty when there is no such sequence (ASCII, which an
/// invalid byte before it may also give, characters with more than one
/// source, four-byte characters, surrogates, the replacement characters).
/// A search can then pass over text without these bytes undecoded. The
/// table behind it is built from the converter on first use.
std::string_view Gb18030SoleSource(char16_t unit);

/// UTF-16 to GB18030 bytes.
std::string EncodeGb18030(std::u16string_view text);

/// GB18030 bytes to UTF-8.
std::string Gb18030ToUtf8(std::string_view bytes);
/// UTF-8 to UTF-16; ill-formed UTF-8 gives U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
/// UTF-8 to GB18030 bytes.
std::string Utf8ToGb18030(std::string_view utf8);

/// Length of the longest prefix of `bytes` that is at most `maxBytes` long and
/// does not end inside a GB18030 character (one, two or four bytes).
std::size_t Gb18030PrefixLength(std::string_view bytes, std::size_t maxBytes);

/// True for the blanks a line of decoded text may be padded with: space,
/// tab, carriage return, the ideographic space and the no-break space.
constexpr bool IsBlankUnit(char16_t unit) {
    return unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\u3000' || unit == u'\u00a0';
}

/// `text` without the blanks (IsBlankUnit) at its start and end.
constexpr std::u16string_view TrimBlankUnits(std::u16string_view text) {
    while (!text.empty() && IsBlankUnit(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlankUnit(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace storage
