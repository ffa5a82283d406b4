// PhraseConverter (phraseconverter.h).
#include "storage/phraseconverter.h"

#include <algorithm>

namespace storage {
namespace {

/// The code point at `pos` of valid UTF-8 and its length in bytes.
struct CodePoint {
    char32_t value;
    std::size_t length;
};

CodePoint decodeAt(std::string_view text, std::size_t pos) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    const unsigned char lead = b(0);
    if (lead < 0x80) {
        return {lead, 1};
    }
    if (lead < 0xE0) {
        return {char32_t(lead & 0x1F) << 6 | (b(1) & 0x3F), 2};
    }
    if (lead < 0xF0) {
        return {char32_t(lead & 0x0F) << 12 | char32_t(b(1) & 0x3F) << 6 | (b(2) & 0x3F), 3};
    }
    return {char32_t(lead & 0x07) << 18 | char32_t(b(1) & 0x3F) << 12 | char32_t(b(2) & 0x3F) << 6 |
                (b(3) & 0x3F),
            4};
}

std::size_t lengthOfLead(unsigned char lead) {
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

} // namespace

void PhraseConverter::AddPhrase(std::string_view key, std::string_view replacement) {
    std::size_t codePoints = 0;
    for (std::size_t pos = 0; pos < key.size();
         pos += std::min(lengthOfLead(static_cast<unsigned char>(key[pos])), key.size() - pos)) {
        ++codePoints;
    }
    if (codePoints == 0 || codePoints > kMaxPhraseCodePoints) {
        return;
    }
    if (!m_phrases.emplace(std::string(key), std::string(replacement)).second) {
        return;
    }
    const char32_t first = decodeAt(key, 0).value;
    if (first < 0x10000) {
        m_bmpPhraseLength[first] =
            std::uint8_t(std::max<std::size_t>(m_bmpPhraseLength[first], codePoints));
    } else {
        std::size_t& longest = m_astralPhraseLength[first];
        longest = std::max(longest, codePoints);
    }
}

void PhraseConverter::AddCharacter(char32_t key, std::string_view replacement) {
    if (key < 0x10000) {
        if (m_bmpCharacter[key] != 0) {
            return;
        }
        m_replacements.emplace_back(replacement);
        m_bmpCharacter[key] = std::uint32_t(m_replacements.size());
    } else if (!m_astralCharacters.emplace(key, std::string(replacement)).second) {
        return;
    }
    ++m_characterCount;
}

const std::string* PhraseConverter::characterReplacement(char32_t c) const {
    if (c < 0x10000) {
        const std::uint32_t index = m_bmpCharacter[c];
        return index == 0 ? nullptr : &m_replacements[index - 1];
    }
    const auto it = m_astralCharacters.find(c);
    return it == m_astralCharacters.end() ? nullptr : &it->second;
}

std::size_t PhraseConverter::longestPhraseFrom(char32_t first) const {
    if (first < 0x10000) {
        return m_bmpPhraseLength[first];
    }
    const auto it = m_astralPhraseLength.find(first);
    return it == m_astralPhraseLength.end() ? 0 : it->second;
}

std::string PhraseConverter::Convert(std::string_view utf8) const {
    std::string out;
    ConvertAppend(utf8, out);
    return out;
}

void PhraseConverter::ConvertAppend(std::string_view utf8, std::string& out) const {
    out.reserve(out.size() + utf8.size());
    std::size_t ends[kMaxPhraseCodePoints];
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const CodePoint first = decodeAt(utf8, pos);
        const std::size_t longest = longestPhraseFrom(first.value);
        bool matched = false;
        if (longest > 0) {
            // The ends of the next `longest` code points, then the longest
            // of those spans that is a phrase.
            std::size_t count = 0;
            std::size_t end = pos;
            while (count < longest && end < utf8.size()) {
                end += lengthOfLead(static_cast<unsigned char>(utf8[end]));
                ends[count++] = std::min(end, utf8.size());
            }
            for (std::size_t n = count; n > 0; --n) {
                const auto it = m_phrases.find(utf8.substr(pos, ends[n - 1] - pos));
                if (it != m_phrases.end()) {
                    out += it->second;
                    pos = ends[n - 1];
                    matched = true;
                    break;
                }
            }
        }
        if (matched) {
            continue;
        }
        if (const std::string* replacement = characterReplacement(first.value)) {
            out += *replacement;
        } else {
            out.append(utf8, pos, first.length);
        }
        pos += first.length;
    }
}

} // namespace storage
