// PhraseConverter: one direction of script conversion (traditional to
// simplified, or back) as OpenCC's t2s and s2t configurations do it, on
// tables held in hash maps: at each position the longest phrase of the
// phrase table that starts there is replaced by its first candidate;
// where no phrase starts, the character is replaced by its first candidate
// in the character table, or kept. OpenCC walks marisa tries for every
// character; here the phrases are a trie over code points in flat hash
// tables and the characters an array, several times faster, and being
// read-only they serve any number of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace storage {

class PhraseConverter {
public:
    /// Phrases longer than this many code points are ignored (OpenCC's
    /// longest has 16).
    static constexpr std::size_t kMaxPhraseCodePoints = 255;

    /// Adds a phrase (a key of one or more code points) and its
    /// replacement; a key already present keeps its first replacement.
    /// Both are valid UTF-8; an empty or too long key is ignored.
    void AddPhrase(std::string_view key, std::string_view replacement);
    /// Adds a character (key of exactly one code point) and its
    /// replacement; a key already present keeps its first replacement.
    void AddCharacter(char32_t key, std::string_view replacement);

    /// `utf8`, which must be valid UTF-8, converted.
    std::string Convert(std::string_view utf8) const;
    /// Appends the conversion of valid UTF-8 `utf8` to `out`.
    void ConvertAppend(std::string_view utf8, std::string& out) const;

    std::size_t PhraseCount() const { return m_phraseCount; }
    std::size_t CharacterCount() const { return m_characterCount; }

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    /// The phrases form a trie: node 0 is the root; a node's child for a
    /// code point is found in m_rootChildren (BMP code points below the
    /// root) or m_children; a node that ends a phrase has its replacement.
    std::uint32_t child(std::uint32_t node, char32_t c) const;
    std::uint32_t addChild(std::uint32_t node, char32_t c);
    const std::string* characterReplacement(char32_t c) const;

    /// Open addressing over (node, code point) keys, linear probing; a
    /// power-of-two size kept at most half full.
    struct ChildTable {
        std::vector<std::uint64_t> keys; // 0: empty; else the key + 1
        std::vector<std::uint32_t> nodes;
        std::size_t used = 0;
        std::uint32_t find(std::uint64_t key) const;
        void insert(std::uint64_t key, std::uint32_t node);
    };

    std::vector<std::uint32_t> m_rootChildren = std::vector<std::uint32_t>(0x10000, kNone);
    ChildTable m_children;
    /// One bit per hashed (node, code point) key of m_children: most look-ups
    /// in running text find no child, and this small set (128 KiB, in the
    /// processor's cache) answers them without touching the large table.
    std::vector<std::uint64_t> m_childFilter = std::vector<std::uint64_t>(kFilterBits / 64, 0);
    static constexpr std::size_t kFilterBits = std::size_t(1) << 20;
    std::vector<std::uint32_t> m_nodeReplacement = {kNone}; ///< index into m_replacements
    std::size_t m_phraseCount = 0;
    /// Replacements of BMP characters as 1 + an index into m_replacements
    /// (0: none); supplementary ones in m_astralCharacters.
    std::vector<std::uint32_t> m_bmpCharacter = std::vector<std::uint32_t>(0x10000, 0);
    std::vector<std::string> m_replacements;
    std::unordered_map<char32_t, std::string> m_astralCharacters;
    std::size_t m_characterCount = 0;
};

} // namespace storage
