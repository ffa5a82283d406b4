/*
 * Keeps a settings file as its list of lines, each with its bytes as stored in GB18030 plus a
 * kind, name and value decoded to UTF-8, so that Save writes every untouched line back byte for
 * byte. Parse splits the bytes into lines and parseLine classifies each; lookups use the first
 * header whose name matches ignoring Latin case and scan up to the next header. Write and
 * ReplaceSection validate names and values first and build every new line through parseLine, while
 * DeleteKey and EraseSection act on every section of the given name. Save writes the lines with
 * CRLF endings through WriteFileAtomically.
 */
#include "storage/inifile.h"

#include "storage/errors.h"
#include "storage/fileio.h"
#include "storage/librarylayout.h"
#include "storage/textcodec.h"

#include <system_error>

namespace storage {
namespace {

// Every byte up to 0x20 counts as blank, so control characters are trimmed along with spaces;
// bytes above 0x7F never are.
bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

// Only ASCII A to Z are folded; every other byte, including each byte of a multibyte UTF-8
// character, compares unchanged.
char lowerLatin(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// A NUL is refused along with CR and LF.
bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos ||
           text.find('\0') != std::string_view::npos;
}

std::string quoted(std::string_view text) {
    return "“" + std::string(text) + "”";
}

} // namespace

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool EqualIgnoringLatinCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerLatin(a[i]) != lowerLatin(b[i])) {
            return false;
        }
    }
    return true;
}

std::string LowerLatin(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = lowerLatin(c);
    }
    return out;
}

// The raw bytes are kept as given and only the decoded copy is inspected. Blank lines, lines
// starting with ';' and lines without '=' are returned with only their bytes set. A leading '['
// makes a section whose name runs to the first ']', or to the line's end when there is none.
IniFile::Line IniFile::parseLine(std::string bytes) {
    Line line;
    line.bytes = std::move(bytes);
    const std::string text = Gb18030ToUtf8(line.bytes);
    const std::string_view trimmed = TrimBlanks(text);
    if (trimmed.empty() || trimmed.front() == ';') {
        return line;
    }
    if (trimmed.front() == '[') {
        const std::size_t close = trimmed.find(']');
        line.kind = Kind::Section;
        // For "[ Main ] x" the name is "Main"; text after ']' is ignored.
        line.name = std::string(TrimBlanks(trimmed.substr(
            1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
        return line;
    }
    // The first '=' splits name from value, so "a = b=c" gives name "a" and value "b=c".
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) {
        return line;
    }
    line.kind = Kind::Key;
    line.name = std::string(TrimBlanks(trimmed.substr(0, equals)));
    line.value = std::string(TrimBlanks(trimmed.substr(equals + 1)));
    return line;
}

// CRLF counts as one break, a lone CR or LF as one each, so "a\r\n\nb" gives the lines "a", "" and
// "b". A trailing break adds no empty line, and empty input gives no lines at all.
IniFile IniFile::Parse(std::string_view bytes) {
    IniFile ini;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t brk = bytes.find_first_of("\r\n", start);
        const std::size_t end = brk == std::string_view::npos ? bytes.size() : brk;
        ini.m_lines.push_back(parseLine(std::string(bytes.substr(start, end - start))));
        if (brk == std::string_view::npos) {
            break;
        }
        start = brk + 1;
        if (bytes[brk] == '\r' && start < bytes.size() && bytes[start] == '\n') {
            ++start;
        }
    }
    return ini;
}

IniFile IniFile::Load(const std::filesystem::path& path) {
    std::error_code error;
    // A missing path, or one whose existence cannot be checked, yields an empty file rather than
    // an error; other failures surface as IoError from ReadFileBytes.
    if (!std::filesystem::exists(path, error)) {
        return {};
    }
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    return Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string IniFile::Serialize() const {
    std::string out;
    for (const Line& line : m_lines) {
        // Every line, the last one included, ends in CRLF, whatever ending it had when parsed.
        out += line.bytes;
        out += "\r\n";
    }
    return out;
}

void IniFile::Save(const std::filesystem::path& path) const {
    const std::string bytes = Serialize();
    WriteFileAtomically(
        path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                            bytes.size()));
}

// Only the first matching header counts, so later sections of the same name are not seen by Read,
// Write, Values or Keys.
std::optional<std::size_t> IniFile::findSection(std::string_view section) const {
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Kind::Section && EqualIgnoringLatinCase(m_lines[i].name, section)) {
            return i;
        }
    }
    return std::nullopt;
}

// Returns the index of the next header, or the line count; the section's own lines lie strictly
// between header and this index.
std::size_t IniFile::sectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < m_lines.size() && m_lines[i].kind != Kind::Section) {
        ++i;
    }
    return i;
}

std::optional<std::string> IniFile::Read(std::string_view section, std::string_view key) const {
    const auto header = findSection(section);
    if (!header) {
        return std::nullopt;
    }
    const std::size_t end = sectionEnd(*header);
    for (std::size_t i = *header + 1; i < end; ++i) {
        if (m_lines[i].kind == Kind::Key && EqualIgnoringLatinCase(m_lines[i].name, key)) {
            return m_lines[i].value;
        }
    }
    return std::nullopt;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
    const auto value = Read(section, key);
    return value ? *value : std::string(fallback);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int fallback) const {
    const auto value = Read(section, key);
    if (!value) {
        return fallback;
    }
    // A value that TryParseDecimal rejects gives the fallback, just as a missing key does.
    return TryParseDecimal(*value).value_or(fallback);
}

// Each rule keeps the written header reading back as the same name: a ']' would end the name
// early, and blanks at either end would be trimmed away on parsing.
void IniFile::CheckSectionName(std::string_view section) {
    if (TrimBlanks(section).empty() || hasLineBreak(section) ||
        section.find_first_of("[]") != std::string_view::npos || TrimBlanks(section) != section) {
        throw Error("节名" + quoted(section) +
                    "不能写入设置文件：节名不能为空，不能含有换行、“[”或“]”，首尾不能是空白");
    }
}

// A key starting with '[' would read back as a header, one starting with ';' as a comment, and an
// '=' would split the line early.
void IniFile::CheckKeyName(std::string_view key) {
    if (TrimBlanks(key).empty() || hasLineBreak(key) || key.find('=') != std::string_view::npos ||
        key.front() == '[' || key.front() == ';' || TrimBlanks(key) != key) {
        throw Error("键名" + quoted(key) +
                    "不能写入设置文件：键名不能为空，不能含有换行或“=”，不能以“[”或“;"
                    "”开头，首尾不能是空白");
    }
}

void IniFile::CheckValue(std::string_view value) {
    if (hasLineBreak(value) || TrimBlanks(value) != value) {
        throw Error("值" + quoted(value) + "不能写入设置文件：值不能含有换行，首尾不能是空白");
    }
}

void IniFile::Write(std::string_view section, std::string_view key, std::string_view value) {
    CheckSectionName(section);
    CheckKeyName(key);
    CheckValue(value);
    const std::string encodedValue = Utf8ToGb18030(value);
    auto header = findSection(section);
    if (!header) {
        // A new section goes at the end of the file.
        m_lines.push_back(parseLine("[" + Utf8ToGb18030(section) + "]"));
        header = m_lines.size() - 1;
    }
    const std::size_t end = sectionEnd(*header);
    // A new key goes after the last nonblank line of the section, comments included, so blank
    // lines separating it from the next header stay below it; with none, it goes right after the
    // header.
    std::size_t insertAt = *header + 1;
    for (std::size_t i = *header + 1; i < end; ++i) {
        Line& line = m_lines[i];
        if (line.kind == Kind::Key && EqualIgnoringLatinCase(line.name, key)) {
            // Keep the key as spelled in the file; only the value changes.
            const std::size_t equals = line.bytes.find('=');
            // The bytes up to and including the first '=' are kept, so a spelling such as "Name ="
            // survives, while any blanks after '=' are replaced along with the old value.
            line = parseLine(line.bytes.substr(0, equals + 1) + encodedValue);
            return;
        }
        if (!TrimBlanks(line.bytes).empty()) {
            insertAt = i + 1;
        }
    }
    m_lines.insert(m_lines.begin() + std::ptrdiff_t(insertAt),
                   parseLine(Utf8ToGb18030(key) + "=" + encodedValue));
}

// One pass tracks whether the latest header matches, so the key is removed from every section of
// that name; lines before the first header are never removed.
void IniFile::DeleteKey(std::string_view section, std::string_view key) {
    bool inSection = false;
    std::erase_if(m_lines, [&](const Line& line) {
        if (line.kind == Kind::Section) {
            inSection = EqualIgnoringLatinCase(line.name, section);
            return false;
        }
        return inSection && line.kind == Kind::Key && EqualIgnoringLatinCase(line.name, key);
    });
}

// Each matching header and every line up to the next header whose name does not match are removed.
void IniFile::EraseSection(std::string_view section) {
    bool inSection = false;
    std::erase_if(m_lines, [&](const Line& line) {
        if (line.kind == Kind::Section) {
            inSection = EqualIgnoringLatinCase(line.name, section);
        }
        return inSection;
    });
}

bool IniFile::HasSection(std::string_view section) const {
    return findSection(section).has_value();
}

// Each name keeps the spelling of its first header; a later one that differs only in Latin case is
// skipped.
std::vector<std::string> IniFile::Sections() const {
    std::vector<std::string> names;
    for (const Line& line : m_lines) {
        if (line.kind != Kind::Section) {
            continue;
        }
        bool seen = false;
        for (const std::string& name : names) {
            seen = seen || EqualIgnoringLatinCase(name, line.name);
        }
        if (!seen) {
            names.push_back(line.name);
        }
    }
    return names;
}

// Keys are lowered so lookups ignore Latin case; for a repeated key try_emplace keeps the first,
// the value Read gives.
std::unordered_map<std::string, std::string> IniFile::Values(std::string_view section) const {
    std::unordered_map<std::string, std::string> values;
    const auto header = findSection(section);
    if (!header) {
        return values;
    }
    const std::size_t end = sectionEnd(*header);
    for (std::size_t i = *header + 1; i < end; ++i) {
        if (m_lines[i].kind == Kind::Key) {
            values.try_emplace(LowerLatin(m_lines[i].name), m_lines[i].value);
        }
    }
    return values;
}

// All entries are checked before anything is erased, so a bad name or value leaves the lines as
// they were. The section is then rebuilt at the end of the file from entries in their given order,
// or is dropped entirely when entries is empty.
void IniFile::ReplaceSection(std::string_view section,
                             const std::vector<std::pair<std::string, std::string>>& entries) {
    CheckSectionName(section);
    for (const auto& [key, value] : entries) {
        CheckKeyName(key);
        CheckValue(value);
    }
    EraseSection(section);
    if (entries.empty()) {
        return;
    }
    m_lines.push_back(parseLine("[" + Utf8ToGb18030(section) + "]"));
    for (const auto& [key, value] : entries) {
        m_lines.push_back(parseLine(Utf8ToGb18030(key) + "=" + Utf8ToGb18030(value)));
    }
}

// Keys keep their stored spelling and file order, and repeated keys appear each time, unlike in
// Values.
std::vector<std::string> IniFile::Keys(std::string_view section) const {
    std::vector<std::string> keys;
    const auto header = findSection(section);
    if (!header) {
        return keys;
    }
    const std::size_t end = sectionEnd(*header);
    for (std::size_t i = *header + 1; i < end; ++i) {
        if (m_lines[i].kind == Kind::Key) {
            keys.push_back(m_lines[i].name);
        }
    }
    return keys;
}

} // namespace storage
