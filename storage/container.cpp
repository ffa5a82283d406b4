/*
 * Reads and writes container file images, and splits and joins their text lines. ContainerItems
 * walks a raw image item by item, framing each item's flags, description, ident and stored text
 * without decoding it. Container::load turns each framed item into a ContainerItem through toItem,
 * which decodes and splits the text under a running cost limit and keeps the compressed stream
 * when it holds exactly the text a save would write. The shared_ptr to the image is held by every
 * item that keeps a stream, so the image lives as long as they do. SaveToMemory writes the
 * signature, the count and an offset table filled as each item is written; writeItem copies a kept
 * stream as it is, or joins the lines and compresses them again.
 */
#include "storage/container.h"

#include "storage/bytereader.h"
#include "storage/compressedstream.h"
#include "storage/errors.h"
#include "storage/fileio.h"
#include "storage/textcodec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace storage {
namespace {

// The flag bits are shared by WriteFlag, writeItem and Next; the fields they announce follow in
// this order: description, ident, lines.
constexpr std::uint8_t kFlagCompressed = 0x01;
constexpr std::uint8_t kFlagDescription = 0x02;
constexpr std::uint8_t kFlagIdent = 0x04;
constexpr std::uint8_t kFlagLines = 0x08;

// Appends `v` as four little-endian bytes, the layout every 32-bit field of the file uses.
void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    const std::uint8_t bytes[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                                   std::uint8_t(v >> 24)};
    out.insert(out.end(), bytes, bytes + 4);
}

void putU32At(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    out[at] = std::uint8_t(v);
    out[at + 1] = std::uint8_t(v >> 8);
    out[at + 2] = std::uint8_t(v >> 16);
    out[at + 3] = std::uint8_t(v >> 24);
}

// Position of the first CR or LF in text[from, size), or size. Library texts
// are long runs of two-byte characters between line breaks, so the search
// tests 8 bytes at a time: a byte of v equals c exactly when the same byte of
// v ^ (c in every byte) is 0, and the lowest byte flagged by the usual
// zero-byte test is always a true one.
std::size_t findLineBreak(const char* text, std::size_t from, std::size_t size) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    std::size_t i = from;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, text + i, 8);
        const std::uint64_t cr = v ^ (kOnes * '\r');
        const std::uint64_t lf = v ^ (kOnes * '\n');
        // For a byte b, (b - 1) & ~b & 0x80 is set when b is 0. Example: for the bytes "ab\r\n…",
        // byte 2 of cr is 0, so bit 23 is the lowest set bit of found; countr_zero gives 23, and
        // 23 / 8 = 2 gives i + 2.
        const std::uint64_t found = ((cr - kOnes) & ~cr & kHighs) | ((lf - kOnes) & ~lf & kHighs);
        if (found != 0) {
            // On a little-endian machine the lowest bits come from the first byte in memory;
            // elsewhere that order does not hold, so the search leaves the word loop at i.
            if constexpr (std::endian::native == std::endian::little) {
                return i + unsigned(std::countr_zero(found)) / 8;
            } else {
                break; // the byte loop below finds it
            }
        }
    }
    // Tests the last fewer than 8 bytes, and on a big-endian machine the rest of the text from the
    // word where a break was flagged.
    for (; i < size; ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            return i;
        }
    }
    return size;
}

std::string_view asText(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

/// Whether `text` is exactly JoinLines(lines) for the lines SplitLines gives
/// it: no 0 byte, and every line followed by CR LF. (Each break takes one or
/// two bytes and only CR LF takes two, so the sizes agree only then.)
bool isJoinedForm(std::string_view text, const Lines& lines) {
    // SplitLines stops at a 0 byte, so a text holding one can never be what JoinLines gives for
    // its lines.
    if (!text.empty() && std::memchr(text.data(), 0, text.size()) != nullptr) {
        return false;
    }
    std::size_t size = 0;
    for (const std::string& line : lines) {
        size += line.size() + 2;
    }
    // Example: "a\r\nb\n" has 5 bytes, but its lines "a" and "b" join to 6, so the stream is not
    // kept and a save writes "b\r\n".
    return size == text.size();
}

} // namespace

/// Keeps and writes the stored form of an item's lines.
struct StoredStreams {
    static void keep(ContainerItem& item, const SharedBytes& file, std::size_t offset,
                     std::size_t size) {
        // Records the whole image and where the stream lies in it; the shared_ptr keeps the image
        // alive for as long as the item holds it.
        item.m_stored = {file, offset, size};
    }
    static std::span<const std::uint8_t> stored(const ContainerItem& item) {
        // With no kept stream the span is empty, and writeItem then compresses the lines anew.
        if (!item.m_stored.file) {
            return {};
        }
        return std::span<const std::uint8_t>(*item.m_stored.file)
            .subspan(item.m_stored.offset, item.m_stored.size);
    }
};

namespace {

/// The text of `item` as a view (decoded into `scratch` when compressed),
/// refused when its cost alone passes kMaxItemTextCost or when it would take
/// the running total `fileCost` past kMaxFileTextCost.
std::string_view checkedText(const StoredItem& item, std::vector<std::uint8_t>& scratch,
                             std::size_t& fileCost) {
    // The view may point into `scratch`, so it holds only until the next item decodes; toItem
    // splits it into lines before that.
    const std::string_view text = item.Text(scratch);
    const std::size_t cost = TextCost(text);
    if (cost > kMaxItemTextCost) {
        throw FormatError("文本解压后有 " + std::to_string(text.size()) + " 字节，按行计超过每项 " +
                          std::to_string(kMaxItemTextCost >> 20) + " MiB 的上限");
    }
    // The per-item limit is tested first; fileCost then grows across every item of one load, so
    // the file limit counts all items so far.
    fileCost += cost;
    if (fileCost > kMaxFileTextCost) {
        throw FormatError("全部文本解压后超过每个文件 " + std::to_string(kMaxFileTextCost >> 20) +
                          " MiB 的上限");
    }
    return text;
}

/// The container item of a stored one. `scratch` holds the decoded text of a
/// compressed item; it is reused from item to item so that loading a library
/// does not allocate it 40,000 times. `file` holds the data read; an item may
/// keep its compressed text (see StoredStream).
ContainerItem toItem(const StoredItem& stored, std::vector<std::uint8_t>& scratch,
                     const SharedBytes& file, std::size_t& fileCost) {
    ContainerItem item;
    item.Description = std::string(stored.Description);
    item.Ident = stored.Ident;
    item.Compressed = stored.Compressed;
    // An item without lines keeps an empty list and no stored stream.
    if (stored.Stored.empty()) {
        return item;
    }
    const std::string_view text = checkedText(stored, scratch, fileCost);
    item.SetList(SplitLines(text));
    // Only a compressed item keeps its stream. Stored is a view into *file, so the difference of
    // the two pointers is its offset in the image.
    if (stored.Compressed && isJoinedForm(text, item.GetList())) {
        StoredStreams::keep(item, file, std::size_t(stored.Stored.data() - file->data()),
                            stored.Stored.size());
    }
    return item;
}

void writeItem(const ContainerItem& item, std::vector<std::uint8_t>& out) {
    // The flags follow the item's current state, and writeItem must write the fields in the same
    // order Next reads them.
    const std::uint8_t flags = item.WriteFlag();
    out.push_back(flags);
    if (flags & kFlagDescription) {
        // The description is cut to at most 255 bytes at a GB18030 character boundary, so that its
        // length fits the one byte before it.
        const std::size_t length = Gb18030PrefixLength(item.Description, kMaxDescriptionBytes);
        out.push_back(std::uint8_t(length));
        out.insert(out.end(), item.Description.begin(), item.Description.begin() + length);
    }
    if (flags & kFlagIdent) {
        putU32(out, item.Ident);
    }
    if (flags & kFlagLines) {
        // A kept stream starts with its own total length, so it is copied whole and nothing
        // follows it.
        if (const auto stored = StoredStreams::stored(item); item.Compressed && !stored.empty()) {
            out.insert(out.end(), stored.begin(), stored.end());
            return;
        }
        const std::string text = JoinLines(item.GetList());
        const std::span<const std::uint8_t> bytes(
            reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        if (item.Compressed) {
            SaveCompressedStream(bytes, out);
        } else {
            if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
                throw std::length_error("项目正文超过 4 GB，无法保存");
            }
            // Uncompressed text is its 32-bit length followed by the bytes of JoinLines.
            putU32(out, std::uint32_t(bytes.size()));
            out.insert(out.end(), bytes.begin(), bytes.end());
        }
    }
}

} // namespace

std::uint8_t ContainerItem::WriteFlag() const {
    std::uint8_t flags = 0;
    if (Compressed) {
        flags |= kFlagCompressed;
    }
    if (!Description.empty()) {
        flags |= kFlagDescription;
    }
    if (Ident != 0) {
        flags |= kFlagIdent;
    }
    if (!GetEmpty()) {
        flags |= kFlagLines;
    }
    return flags;
}

bool HasContainerSignature(std::span<const std::uint8_t> data) {
    return data.size() >= kContainerSignature.size() &&
           std::memcmp(data.data(), kContainerSignature.data(), kContainerSignature.size()) == 0;
}

void Container::LoadFromFile(const std::filesystem::path& path) {
    // The image goes into a shared_ptr so that loaded items can keep their streams in it.
    load(std::make_shared<const std::vector<std::uint8_t>>(ReadFileBytes(path)), DisplayPath(path));
}

void Container::LoadFromMemory(std::span<const std::uint8_t> data, std::string_view source) {
    // The data is copied, so the caller's buffer need not outlive the container.
    load(std::make_shared<const std::vector<std::uint8_t>>(data.begin(), data.end()), source);
}

void Container::load(const std::shared_ptr<const std::vector<std::uint8_t>>& file,
                     std::string_view source) {
    // Items are built in a local vector and moved into m_items only at the end, so any throw
    // leaves the content as it was.
    ContainerItems walker(*file, source);
    std::vector<ContainerItem> items;
    items.reserve(walker.GetCount());
    std::vector<std::uint8_t> scratch;
    std::size_t fileCost = 0;
    while (!walker.AtEnd()) {
        // Taken before Next, which counts the item it returns.
        const std::size_t index = walker.Position();
        const StoredItem stored = walker.Next();
        try {
            items.push_back(toItem(stored, scratch, file, fileCost));
        } catch (const FormatError& e) {
            throw FormatError("文件“" + std::string(source) + "”已损坏：第 " +
                              std::to_string(index) + " 项：" + e.what());
        }
    }
    m_items = std::move(items);
}

void StoredItem::ReadText(std::vector<std::uint8_t>& target) const {
    if (Stored.empty()) {
        return;
    }
    if (!Compressed) {
        target.insert(target.end(), Stored.begin(), Stored.end());
        return;
    }
    ByteReader in(Stored);
    // Decoded with the default limit of LoadCompressedStream, appended after whatever `target`
    // already holds.
    LoadCompressedStream(in, target);
}

std::string_view StoredItem::Text(std::vector<std::uint8_t>& scratch) const {
    if (Stored.empty()) {
        return {};
    }
    if (!Compressed) {
        return asText(Stored);
    }
    ByteReader in(Stored);
    return asText(ViewCompressedStream(in, scratch));
}

ContainerItem StoredItem::ToItem() const {
    ContainerItem item;
    item.Description = std::string(Description);
    item.Ident = Ident;
    item.Compressed = Compressed;
    if (!Stored.empty()) {
        std::vector<std::uint8_t> scratch;
        // The cost starts at 0 for this item alone, and the item keeps no stored stream, so a save
        // compresses its lines again.
        std::size_t cost = 0;
        item.SetList(SplitLines(checkedText(*this, scratch, cost)));
    }
    return item;
}

ContainerItems::ContainerItems(std::span<const std::uint8_t> data, std::string_view source)
    : m_data(data), m_source(source) {
    if (!HasContainerSignature(data)) {
        throw FormatError("无法打开文件“" + m_source + "”：TLMDStringList（不是诗词库文件）");
    }
    ByteReader in(data);
    in.skip(kContainerSignature.size());
    try {
        const std::uint32_t count = in.u32();
        // Each item needs at least its 4-byte table entry and its flags byte, 5 bytes in all.
        // Example: 100 bytes left allow at most 20 items, so a larger count is refused before
        // anything is reserved for it.
        if (std::uint64_t(count) * 5 > in.remaining()) {
            throw FormatError("项目数 " + std::to_string(count) + " 超出了文件的大小");
        }
        // The offset table is skipped; items are read one after another from the byte after it.
        in.skip(std::size_t(count) * 4);
        m_count = count;
    } catch (const FormatError& e) {
        throw FormatError("文件“" + m_source + "”已损坏：" + e.what());
    }
    m_position = in.position();
}

StoredItem ContainerItems::Next() {
    if (AtEnd()) {
        throw std::out_of_range("容器中没有更多项目");
    }
    // Each call reads the whole image again from m_position, so the walker holds no reader between
    // calls.
    ByteReader in(m_data);
    StoredItem item;
    try {
        in.skip(m_position);
        const std::uint8_t flags = in.u8();
        item.Compressed = (flags & kFlagCompressed) != 0;
        if (flags & kFlagDescription) {
            const std::uint8_t length = in.u8();
            item.Description = asText(in.bytes(length));
        }
        if (flags & kFlagIdent) {
            // The ident is stored in 32 bits; only the low 16 are kept.
            item.Ident = std::uint16_t(in.u32());
        }
        if (flags & kFlagLines) {
            // A compressed stream starts with the length of its chunk
            // records; plain text with its own length.
            const std::size_t start = in.position();
            const std::uint32_t length = in.u32();
            if (length > in.remaining()) {
                throw FormatError("文本长度 " + std::to_string(length) + " 超出了文件末尾");
            }
            in.skip(length);
            // A compressed Stored span starts at the length field, which the stream reader reads
            // itself; plain text starts after it. Example: length 10 at 50 gives bytes 50 to 63
            // when compressed, 54 to 63 when plain.
            item.Stored = m_data.subspan(item.Compressed ? start : start + 4,
                                         item.Compressed ? length + 4 : length);
        }
    } catch (const FormatError& e) {
        throw FormatError("文件“" + m_source + "”已损坏：第 " + std::to_string(m_index) + " 项：" +
                          e.what());
    }
    // Position and index move only after a whole item has been read; after a throw the walker
    // still stands before the failed item.
    m_position = in.position();
    ++m_index;
    return item;
}

void Container::SaveToFile(const std::filesystem::path& path) const {
    const std::vector<std::uint8_t> data = SaveToMemory();
    WriteFileAtomically(path, data);
}

std::vector<std::uint8_t> Container::SaveToMemory(const std::function<void()>& afterItem) const {
    // The offset table takes 4 bytes per item, and this keeps 4 times the count within 32 bits.
    if (m_items.size() > std::numeric_limits<std::uint32_t>::max() / 4) {
        throw std::length_error("项目过多，无法保存");
    }
    std::vector<std::uint8_t> out(kContainerSignature.begin(), kContainerSignature.end());
    putU32(out, std::uint32_t(m_items.size()));
    const std::size_t tableAt = out.size();
    // The table is written as zeros first; each entry is filled once the start of its item is
    // known.
    out.resize(tableAt + 4 * m_items.size());
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        // Each offset is a 32-bit field, so the image up to the start of every item must fit in 32
        // bits.
        if (out.size() > std::numeric_limits<std::uint32_t>::max()) {
            throw std::length_error("诗词库文件超过 4 GB，无法保存");
        }
        putU32At(out, tableAt + 4 * i, std::uint32_t(out.size()));
        writeItem(m_items[i], out);
        if (afterItem) {
            afterItem();
        }
    }
    return out;
}

void Container::checkIndex(std::size_t index, std::size_t limit) const {
    // `limit` is the item count for access and the count plus one for Insert, where appending is
    // allowed.
    if (index >= limit) {
        throw std::out_of_range("列表索引越界（" + std::to_string(index) + "）");
    }
}

ContainerItem& Container::GetArrayItem(std::size_t index) {
    checkIndex(index, m_items.size());
    return m_items[index];
}

const ContainerItem& Container::GetArrayItem(std::size_t index) const {
    checkIndex(index, m_items.size());
    return m_items[index];
}

std::size_t Container::Add() {
    return Add(ContainerItem());
}

std::size_t Container::Add(ContainerItem item) {
    m_items.push_back(std::move(item));
    return m_items.size() - 1;
}

void Container::Insert(std::size_t index) {
    Insert(index, ContainerItem());
}

void Container::Insert(std::size_t index, ContainerItem item) {
    checkIndex(index, m_items.size() + 1);
    m_items.insert(m_items.begin() + std::ptrdiff_t(index), std::move(item));
}

void Container::Delete(std::size_t index) {
    checkIndex(index, m_items.size());
    m_items.erase(m_items.begin() + std::ptrdiff_t(index));
}

void Container::Move(std::size_t from, std::size_t to) {
    checkIndex(from, m_items.size());
    checkIndex(to, m_items.size());
    if (from < to) {
        // Example: moving from 1 to 3 in a b c d e rotates b c d left by one, giving a c d b e.
        std::rotate(m_items.begin() + std::ptrdiff_t(from),
                    m_items.begin() + std::ptrdiff_t(from) + 1,
                    m_items.begin() + std::ptrdiff_t(to) + 1);
    } else if (to < from) {
        // Example: moving from 3 to 1 in a b c d e rotates b c d right by one, giving a d b c e.
        std::rotate(m_items.begin() + std::ptrdiff_t(to), m_items.begin() + std::ptrdiff_t(from),
                    m_items.begin() + std::ptrdiff_t(from) + 1);
    }
}

Lines SplitLines(std::string_view text) {
    if (const void* zero = text.empty() ? nullptr : std::memchr(text.data(), 0, text.size())) {
        text = text.substr(0, std::size_t(static_cast<const char*>(zero) - text.data()));
    }
    Lines lines;
    const char* const begin = text.data();
    const std::size_t size = text.size();
    std::size_t start = 0;
    while (start < size) {
        const std::size_t brk = findLineBreak(begin, start, size);
        // Example: "a\r\nb" gives "a" and "b"; "a\r\n" gives only "a"; "\n\n" gives two empty
        // lines.
        lines.emplace_back(begin + start, brk - start);
        if (brk == size) {
            break;
        }
        start = brk + 1;
        // CR LF counts as one break; a lone CR or a lone LF counts as one too.
        if (begin[brk] == '\r' && start < size && begin[start] == '\n') {
            ++start;
        }
    }
    return lines;
}

std::size_t TextCost(std::string_view text) {
    if (const void* zero = text.empty() ? nullptr : std::memchr(text.data(), 0, text.size())) {
        text = text.substr(0, std::size_t(static_cast<const char*>(zero) - text.data()));
    }
    // Counts the lines as SplitLines cuts them, without making them.
    std::size_t lines = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t brk = findLineBreak(text.data(), start, text.size());
        ++lines;
        if (brk == text.size()) {
            break;
        }
        start = brk + 1;
        if (text[brk] == '\r' && start < text.size() && text[start] == '\n') {
            ++start;
        }
    }
    // Example: "ab\ncd" has 5 bytes and 2 lines, so it costs 5 + 2 * kLineCost.
    return text.size() + lines * kLineCost;
}

std::string JoinLines(const Lines& lines) {
    // The size is counted first so that the text is allocated once; every line, the last one
    // included, ends with CR LF.
    std::size_t size = 0;
    for (const std::string& line : lines) {
        size += line.size() + 2;
    }
    std::string text;
    text.reserve(size);
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

} // namespace storage
