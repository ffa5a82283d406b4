// INI text files in GB18030: the catalog of a category and the settings file.
//
// Semantics: section and key names compare without regard to the case of
// Latin letters; values are trimmed of blanks and control characters when
// read; lines end with CR LF when written. Lines the program does not change
// (comments, unknown sections and keys, odd spacing) are written back byte for
// byte. Reads use the first section of a name and its first key of a name.
//
// The interface speaks UTF-8; the file holds GB18030. Anything that would
// change the file's structure (a line break anywhere, "[" or "]" in a section
// name, "=" in a key, blanks around a name or value that reading would trim)
// is refused with storage::Error and never written.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace storage {

class IniFile {
public:
    IniFile() = default;

    /// Reads the file at `path`; a missing file gives an empty IniFile.
    /// IoError when the file exists but cannot be read.
    static IniFile Load(const std::filesystem::path& path);
    /// Parses file content (GB18030 bytes, any line ends).
    static IniFile Parse(std::string_view bytes);

    /// The file content: every line followed by CR LF.
    std::string Serialize() const;
    /// Writes the content to `path` atomically (IoError on failure).
    void Save(const std::filesystem::path& path) const;

    /// The trimmed value of `key` in `section`, or nothing when absent.
    std::optional<std::string> Read(std::string_view section, std::string_view key) const;
    /// The value, or `fallback` when absent.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback = {}) const;
    /// The value as a decimal integer, or `fallback` when absent or not a number.
    int ReadInteger(std::string_view section, std::string_view key, int fallback) const;

    /// Sets `key` in `section`: replaces the value of an existing key in place,
    /// otherwise adds the key at the end of the section, adding the section at
    /// the end of the file when it is missing.
    void Write(std::string_view section, std::string_view key, std::string_view value);
    /// Removes `key` from every section named `section`.
    void DeleteKey(std::string_view section, std::string_view key);
    /// Removes every section named `section` with all its lines.
    void EraseSection(std::string_view section);

    bool HasSection(std::string_view section) const;
    /// Section names in file order (first spelling of each).
    std::vector<std::string> Sections() const;
    /// Key names of the first section named `section`, in file order.
    std::vector<std::string> Keys(std::string_view section) const;
    /// The values of the first section named `section` by key name, the key
    /// lower-cased with LowerLatin; the first value of a repeated key. Made
    /// in one pass, so reading n keys costs O(n) rather than n lookups from
    /// the top of the file.
    std::unordered_map<std::string, std::string> Values(std::string_view section) const;

    /// Removes every section named `section` and adds it at the end of the
    /// file holding `entries` (key, value) in order: what EraseSection and
    /// one Write per entry give, in one pass. Checks every name and value
    /// first (storage::Error), changing nothing when one is refused.
    void ReplaceSection(std::string_view section,
                        const std::vector<std::pair<std::string, std::string>>& entries);

    /// Refuses (storage::Error) names and values that cannot be stored so as
    /// to read back unchanged.
    static void CheckSectionName(std::string_view section);
    static void CheckKeyName(std::string_view key);
    static void CheckValue(std::string_view value);

private:
    enum class Kind { Other, Section, Key };
    struct Line {
        std::string bytes; ///< as stored, without the line end
        Kind kind = Kind::Other;
        std::string name;  ///< section or key name, UTF-8, trimmed
        std::string value; ///< key value, UTF-8, trimmed
    };

    static Line parseLine(std::string bytes);
    /// Index range [first, last) of the lines of the section starting at `header`.
    std::size_t sectionEnd(std::size_t header) const;
    std::optional<std::size_t> findSection(std::string_view section) const;

    std::vector<Line> m_lines;
};

/// True when `a` and `b` are equal but for the case of Latin letters.
bool EqualIgnoringLatinCase(std::string_view a, std::string_view b);
/// `text` with Latin letters lower-cased and everything else unchanged.
std::string LowerLatin(std::string_view text);
/// `text` without leading and trailing blanks and control characters.
std::string_view TrimBlanks(std::string_view text);

} // namespace storage
