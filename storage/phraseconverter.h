// PhraseConverter: one direction of script conversion (traditional to
// simplified, or back) as OpenCC's t2s and s2t configurations do it, on
// tables held in hash maps: at each position the longest phrase of the
// phrase table that starts there is replaced by its first candidate;
// where no phrase starts, the character is replaced by its first candidate
// in the character table, or kept. OpenCC walks marisa tries for every
// character; these tables answer in one or a few hash look-ups, several
// times faster, and being read-only they serve any number of threads.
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

    std::size_t PhraseCount() const { return m_phrases.size(); }
    std::size_t CharacterCount() const { return m_characterCount; }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>()(s);
        }
    };
    const std::string* characterReplacement(char32_t c) const;
    std::size_t longestPhraseFrom(char32_t first) const;

    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> m_phrases;
    /// The longest phrase, in code points, starting with a BMP code point
    /// (0: none); supplementary code points in m_astralPhraseLength.
    std::vector<std::uint8_t> m_bmpPhraseLength = std::vector<std::uint8_t>(0x10000, 0);
    std::unordered_map<char32_t, std::size_t> m_astralPhraseLength;
    /// Replacements of BMP characters as 1 + an index into m_replacements
    /// (0: none); supplementary ones in m_astralCharacters.
    std::vector<std::uint32_t> m_bmpCharacter = std::vector<std::uint32_t>(0x10000, 0);
    std::vector<std::string> m_replacements;
    std::unordered_map<char32_t, std::string> m_astralCharacters;
    std::size_t m_characterCount = 0;
};

} // namespace storage
