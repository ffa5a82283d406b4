// The library container: an ordered list of items, each with a short
// description, a 16-bit ident, a compressed flag and a list of text lines,
// stored in the "LMDSLL30" file format (docs/formats.md, "Container file").
//
// Text is kept as the stored bytes (GB18030); callers convert where text is
// shown or typed (storage/textcodec.h), so items nobody edited are written
// back byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace storage {

using Lines = std::vector<std::string>;

inline constexpr std::size_t kMaxDescriptionBytes = 255;

/// Limits on what a container file may decode to when it is loaded, far
/// above real data (the largest library decodes to 4.4 MB): a file beyond
/// them is refused as damaged (FormatError) instead of filling the memory.
/// Each line is kept as a string of its own, so a line costs kLineCost bytes
/// besides its text; a text of nothing but line breaks would otherwise take
/// 32 times its size. The cost of an item (decoded bytes plus kLineCost per
/// line) may reach kMaxItemTextCost, that of all items kMaxFileTextCost.
inline constexpr std::size_t kLineCost = sizeof(std::string);
inline constexpr std::size_t kMaxItemTextCost = std::size_t(64) << 20;
inline constexpr std::size_t kMaxFileTextCost = std::size_t(256) << 20;

/// One container item. A new item is empty, uncompressed, with no description.
class ContainerItem {
public:
    std::string
        Description; ///< stored bytes; only the first 255 (cut at a character boundary) are saved
    std::uint16_t Ident = 0;
    bool Compressed = false;

    ContainerItem() = default;
    explicit ContainerItem(std::string description, bool compressed = true, Lines lines = {})
        : Description(std::move(description)), Compressed(compressed), m_lines(std::move(lines)) {}

    /// The lines, to change. (The stored form they were read in is dropped:
    /// the next save compresses them anew.)
    Lines& GetList() {
        m_stored = {};
        return m_lines;
    }
    const Lines& GetList() const { return m_lines; }
    /// Replaces the lines by a copy of `lines`.
    void SetList(const Lines& lines) {
        m_stored = {};
        m_lines = lines;
    }
    void SetList(Lines&& lines) {
        m_stored = {};
        m_lines = std::move(lines);
    }

    /// True when the item has no lines (one empty line is not empty).
    bool GetEmpty() const { return m_lines.empty(); }
    /// Removes all lines.
    void FreeData() {
        m_stored = {};
        m_lines.clear();
    }
    /// The flags byte as stored: bit 0 compressed, bit 1 description, bit 2 ident, bit 3 lines.
    std::uint8_t WriteFlag() const;

    /// Copies Compressed, Description, Ident and the lines of `other`.
    void Assign(const ContainerItem& other) { *this = other; }
    /// Copies the lines only.
    void Assign(const Lines& lines) { SetList(lines); }

    /// Items are equal when their descriptions, idents, compressed flags and
    /// lines are.
    friend bool operator==(const ContainerItem& a, const ContainerItem& b) {
        return a.Description == b.Description && a.Ident == b.Ident &&
               a.Compressed == b.Compressed && a.m_lines == b.m_lines;
    }

private:
    friend struct StoredStreams; // container.cpp: keeps and writes the stored form

    /// The compressed stream the lines were read from, kept while they are
    /// unchanged and it holds exactly their stored text (every line followed
    /// by CR LF): a save writes it as it is instead of compressing the same
    /// text again, so saving a large library after one edit compresses only
    /// that edit. Every access that may change the lines drops it.
    struct StoredStream {
        std::shared_ptr<const std::vector<std::uint8_t>> file;
        std::size_t offset = 0;
        std::size_t size = 0;
    };

    Lines m_lines;
    StoredStream m_stored;
};

/// The container of a library, of search results, of the entry clipboard or of
/// an e-book.
class Container {
public:
    bool DefaultCompressed = true; ///< copied by Assign; not consulted otherwise

    /// Replaces the whole content by the items of the container file at `path`.
    /// Throws IoError when the file cannot be read and FormatError when it is not
    /// a valid container; in both cases the content stays exactly as it was.
    void LoadFromFile(const std::filesystem::path& path);

    /// Replaces the whole content by the container stored in `data`; `source`
    /// names the data in error messages. Same guarantees as LoadFromFile.
    void LoadFromMemory(std::span<const std::uint8_t> data, std::string_view source);

    /// Writes the items to `path`. The file is replaced atomically: if writing
    /// fails (IoError), the previous file at `path` is left untouched.
    void SaveToFile(const std::filesystem::path& path) const;

    /// The file image SaveToFile writes. `afterItem`, when given, is called
    /// after each item is written (a long save lets the window paint).
    std::vector<std::uint8_t> SaveToMemory(const std::function<void()>& afterItem = {}) const;

    std::size_t GetCount() const { return m_items.size(); }
    /// The item at `index`; std::out_of_range when there is none.
    ContainerItem& GetArrayItem(std::size_t index);
    const ContainerItem& GetArrayItem(std::size_t index) const;

    /// Appends a new empty item; returns its index.
    std::size_t Add();
    /// Appends `item`; returns its index.
    std::size_t Add(ContainerItem item);
    /// Inserts a new empty item before `index` (index == GetCount() appends).
    void Insert(std::size_t index);
    /// Inserts `item` before `index` (index == GetCount() appends).
    void Insert(std::size_t index, ContainerItem item);
    /// Removes the item at `index`.
    void Delete(std::size_t index);
    /// Moves one item from `from` to `to`; nothing happens when they are equal.
    void Move(std::size_t from, std::size_t to);
    /// Removes all items.
    void Clear() { m_items.clear(); }

    /// Copies DefaultCompressed and all items of `other`.
    void Assign(const Container& other) { *this = other; }

    const std::vector<ContainerItem>& items() const { return m_items; }

    friend bool operator==(const Container& a, const Container& b) {
        return a.m_items == b.m_items;
    }

private:
    void checkIndex(std::size_t index, std::size_t limit) const;
    /// Replaces the content by the container in `file`, which items may keep.
    void load(const std::shared_ptr<const std::vector<std::uint8_t>>& file,
              std::string_view source);

    std::vector<ContainerItem> m_items;
};

/// One item of a container file as stored, read without decoding its text:
/// a search that tests most items by their description, or finds its term in
/// a few, need not split every text into lines. The views point into the
/// file image given to ContainerItems.
struct StoredItem {
    std::string_view Description;
    std::uint16_t Ident = 0;
    bool Compressed = false;
    /// The stored form of the lines: a compressed stream, or the plain text;
    /// empty when the item has no lines.
    std::span<const std::uint8_t> Stored;

    /// Appends the item's text as stored (every line followed by its break,
    /// as written) to `target`. Throws FormatError for a damaged stream.
    void ReadText(std::vector<std::uint8_t>& target) const;
    /// The item's text as stored, like ReadText, but without a copy where it
    /// can be read in place (an uncompressed item, a stream of one stored
    /// block); otherwise decoded into `scratch`, whose room is reused. Valid
    /// until `scratch` changes.
    std::string_view Text(std::vector<std::uint8_t>& scratch) const;
    /// The item with its lines, as Container::LoadFromFile gives it.
    ContainerItem ToItem() const;
};

/// Walks the items of a container file image in order. The image must
/// outlive the walker and the items it gives.
class ContainerItems {
public:
    /// Checks the signature and the item count. `source` names the data in
    /// error messages. Throws FormatError.
    ContainerItems(std::span<const std::uint8_t> data, std::string_view source);

    std::size_t GetCount() const { return m_count; }
    /// Items read so far.
    std::size_t Position() const { return m_index; }
    bool AtEnd() const { return m_index == m_count; }
    /// The next item; its text is framed but not decoded. Throws FormatError
    /// (naming the file and the item) when the item runs past the data.
    StoredItem Next();

private:
    std::span<const std::uint8_t> m_data;
    std::string m_source;
    std::size_t m_position = 0;
    std::size_t m_count = 0;
    std::size_t m_index = 0;
};

/// The container signature: 0x08 followed by "LMDSLL30".
inline constexpr std::string_view kContainerSignature{"\x08LMDSLL30", 9};

/// True when `data` starts with the container signature.
bool HasContainerSignature(std::span<const std::uint8_t> data);

/// Splits stored text into lines at CR LF, lone CR and lone LF. A 0 byte ends
/// the text; a final line break adds no empty line.
Lines SplitLines(std::string_view text);

/// The memory cost of stored text once split into lines: its bytes up to a 0
/// byte plus kLineCost for every line SplitLines gives.
std::size_t TextCost(std::string_view text);

/// Joins lines into stored text, every line followed by CR LF.
std::string JoinLines(const Lines& lines);

} // namespace storage
