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

// The lead byte alone chooses the length and the continuation bytes are read unchecked, so pos
// must start a complete sequence of valid UTF-8; e.g. a lead of 0xE4 takes three bytes and keeps
// its low four bits as bits 12 to 15.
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

/// The filter's bit of a child key: other bits of the product than the
/// table's slot, so that the two do not fail together.
std::size_t filterBit(std::uint64_t key) {
    // Shifting right by 44 keeps the top 20 bits of the 64-bit product, so the bit is below 2^20,
    // the filter's size in bits.
    return std::size_t((key * 0xD6E8FEB86659FD93ull) >> 44);
}

// Counts as AddPhrase steps through a key; any non-ASCII lead below 0xE0 counts as two bytes.
std::size_t lengthOfLead(unsigned char lead) {
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

} // namespace

std::uint32_t PhraseConverter::ChildTable::find(std::uint64_t key) const {
    if (keys.empty()) {
        return kNone;
    }
    // keys.size() is 64 or a doubling of it once anything is stored, so the mask wraps the probe;
    // the slot comes from bits 20 and up of a different product than filterBit's.
    const std::size_t mask = keys.size() - 1;
    for (std::size_t i = std::size_t((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;;
         i = (i + 1) & mask) {
        if (keys[i] == key + 1) {
            return nodes[i];
        }
        // The probe ends here for a missing key because insert keeps at least half the slots
        // empty.
        if (keys[i] == 0) {
            return kNone;
        }
    }
}

void PhraseConverter::ChildTable::insert(std::uint64_t key, std::uint32_t node) {
    // Grows before passing half full: the first insert makes 64 slots and the 33rd entry in 64
    // slots doubles them to 128; re-inserting into twice the size cannot grow again.
    if (2 * (used + 1) > keys.size()) {
        ChildTable larger;
        larger.keys.assign(std::max<std::size_t>(64, keys.size() * 2), 0);
        larger.nodes.assign(larger.keys.size(), kNone);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] != 0) {
                larger.insert(keys[i] - 1, nodes[i]);
            }
        }
        *this = std::move(larger);
    }
    const std::size_t mask = keys.size() - 1;
    std::size_t i = std::size_t((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
    while (keys[i] != 0) {
        i = (i + 1) & mask;
    }
    keys[i] = key + 1;
    nodes[i] = node;
    ++used;
}

std::uint32_t PhraseConverter::child(std::uint32_t node, char32_t c) const {
    // Root children by BMP code point sit in a direct array; every other pair uses a key with the
    // node above bit 21 and the code point, at most 0x10FFFF, in the low 21 bits.
    if (node == 0 && c < 0x10000) {
        return m_rootChildren[c];
    }
    const std::uint64_t key = std::uint64_t(node) << 21 | c;
    const std::size_t bit = filterBit(key);
    // A clear bit means no such key was inserted; a set bit may come from another key, so the
    // table still decides.
    if ((m_childFilter[bit / 64] & (std::uint64_t(1) << (bit % 64))) == 0) {
        return kNone;
    }
    return m_children.find(key);
}

std::uint32_t PhraseConverter::addChild(std::uint32_t node, char32_t c) {
    const std::uint32_t existing = child(node, c);
    if (existing != kNone) {
        return existing;
    }
    // The new node's index is the next slot of m_nodeReplacement, whose first element is the root,
    // so the first child added is node 1, with no replacement yet.
    const auto added = std::uint32_t(m_nodeReplacement.size());
    m_nodeReplacement.push_back(kNone);
    if (node == 0 && c < 0x10000) {
        m_rootChildren[c] = added;
    } else {
        const std::uint64_t key = std::uint64_t(node) << 21 | c;
        const std::size_t bit = filterBit(key);
        m_childFilter[bit / 64] |= std::uint64_t(1) << (bit % 64);
        m_children.insert(key, added);
    }
    return added;
}

void PhraseConverter::AddPhrase(std::string_view key, std::string_view replacement) {
    std::size_t codePoints = 0;
    // Counts code points by lead byte, capping each step at the bytes left so a sequence cut off
    // at the end cannot step past the key.
    for (std::size_t pos = 0; pos < key.size();
         pos += std::min(lengthOfLead(static_cast<unsigned char>(key[pos])), key.size() - pos)) {
        ++codePoints;
    }
    if (codePoints == 0 || codePoints > kMaxPhraseCodePoints) {
        return;
    }
    std::uint32_t node = 0;
    for (std::size_t pos = 0; pos < key.size();) {
        const CodePoint c = decodeAt(key, pos);
        node = addChild(node, c.value);
        pos += c.length;
    }
    // For a duplicate key the trie path already exists; the first replacement stays and the count
    // is unchanged.
    if (m_nodeReplacement[node] != kNone) {
        return;
    }
    m_replacements.emplace_back(replacement);
    m_nodeReplacement[node] = std::uint32_t(m_replacements.size() - 1);
    ++m_phraseCount;
}

void PhraseConverter::AddCharacter(char32_t key, std::string_view replacement) {
    if (key < 0x10000) {
        if (m_bmpCharacter[key] != 0) {
            return;
        }
        m_replacements.emplace_back(replacement);
        // Stored as the new size, i.e. index + 1, since 0 marks a character without replacement.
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

std::string PhraseConverter::Convert(std::string_view utf8) const {
    std::string out;
    ConvertAppend(utf8, out);
    return out;
}

void PhraseConverter::ConvertAppend(std::string_view utf8, std::string& out) const {
    out.reserve(out.size() + utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const CodePoint first = decodeAt(utf8, pos);
        // Down the trie as far as the text goes; the last node passed that
        // ends a phrase is the longest phrase starting here.
        std::uint32_t node = child(0, first.value);
        std::uint32_t replacement = kNone;
        std::size_t phraseEnd = pos;
        std::size_t end = pos + first.length;
        // For phrases "AB" and "ABCD" and text "ABCE": B ends a phrase and sets phraseEnd after B,
        // C is still a trie node, E has no child, so AB's replacement is written and the scan
        // resumes at C.
        while (node != kNone) {
            if (m_nodeReplacement[node] != kNone) {
                replacement = m_nodeReplacement[node];
                phraseEnd = end;
            }
            if (end >= utf8.size()) {
                break;
            }
            const CodePoint next = decodeAt(utf8, end);
            node = child(node, next.value);
            end += next.length;
        }
        if (replacement != kNone) {
            out += m_replacements[replacement];
            pos = phraseEnd;
            continue;
        }
        // The character table is used only when no phrase starts here, so a one-code-point phrase
        // wins over a character entry; without either the input bytes are copied.
        if (const std::string* character = characterReplacement(first.value)) {
            out += *character;
        } else {
            out.append(utf8, pos, first.length);
        }
        pos += first.length;
    }
}

} // namespace storage
