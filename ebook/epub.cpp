// EPUB 3 export of a library (epub.h).
#include "ebook/epub.h"

#include "ebook/jpegcodec.h"
#include "storage/errors.h"
#include "storage/fileio.h"
#include "storage/librarylayout.h"
#include "storage/scriptconvert.h"
#include "storage/textcodec.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <string_view>
#include <unistd.h>
#include <zip.h>

namespace ebook {

namespace {

// What sanitize writes in place of each rejected code point or ill-formed byte.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD
// Used when the book title or a chapter title is blank (empty or only spaces and tabs).
constexpr std::string_view kUntitled = "无题";
// The title of chapter 0 when its own title is blank.
constexpr std::string_view kPrefaceTitle = "序";
// Heading of the navigation document's table of contents.
constexpr std::string_view kContentsTitle = "目录";

// Every archive entry carries this time (2000-01-01 00:00 in MS-DOS form),
// so the bytes do not depend on when the book was made.
constexpr zip_uint16_t kDosTime = 0;
// MS-DOS packs year minus 1980 in bits 9 to 15, month in bits 5 to 8 and day in bits 0 to 4: (20
// << 9) | (1 << 5) | 1 = 10240 + 32 + 1 = 10273.
constexpr zip_uint16_t kDosDate = ((2000 - 1980) << 9) | (1 << 5) | 1;

// The plain cover: paper colour with a thin ink frame.
constexpr int kPlainCoverWidth = 600;
// plainCover fills a picture of this size; coverPage derives its SVG height from the cover's width
// and height.
constexpr int kPlainCoverHeight = 800;

// Encodes `c` as one to four UTF-8 bytes chosen by its size; sanitize passes only code points
// nextCodePoint accepted, so surrogates never come here. Example: U+4E2D gives 0xE4 0xB8 0xAD.
void appendCodePoint(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

/// Decodes one code point of `text` at `pos`, advancing `pos`; ill-formed
/// UTF-8 (overlong forms, surrogates, values above U+10FFFF, cut sequences)
/// gives U+FFFD and advances by one byte.
char32_t nextCodePoint(std::string_view text, std::size_t& pos) {
    // Bytes are read as unsigned so that lead bytes from 0x80 up compare and mask correctly.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(pos);
    if (first < 0x80) {
        ++pos;
        return first;
    }
    int length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    // The lead byte patterns 110xxxxx, 1110xxxx and 11110xxx select two, three or four bytes and
    // keep their payload bits; `minimum` is the smallest value that needs that length, for
    // rejecting overlong forms.
    if ((first & 0xE0) == 0xC0) {
        length = 2;
        c = first & 0x1F;
        minimum = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3;
        c = first & 0x0F;
        minimum = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4;
        c = first & 0x07;
        minimum = 0x10000;
    } else {
        ++pos;
        return 0xFFFD;
    }
    // A sequence cut off by the end of the text.
    if (pos + std::size_t(length) > text.size()) {
        ++pos;
        return 0xFFFD;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + std::size_t(i));
        // Advancing by only one byte lets the byte that is not a continuation be decoded again as
        // the next lead byte.
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        c = (c << 6) | (next & 0x3F);
    }
    // Examples: C0 80 decodes to 0, below the minimum 0x80; ED A0 80 gives the surrogate D800; F4
    // 90 80 80 gives 0x110000. Each of these yields U+FFFD.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += std::size_t(length);
    return c;
}

/// Whether XML 1.0 allows `c` in text (tab allowed; line breaks are not
/// part of a stored line and are replaced too), and it is not a control
/// character a reader would show as a box.
bool allowedInText(char32_t c) {
    // Line feed and carriage return are below 0x20 too, so they become U+FFFD.
    if (c < 0x20) {
        return c == '\t';
    }
    // DEL and the C1 control characters.
    if (c >= 0x7F && c <= 0x9F) {
        return false;
    }
    // Only these two noncharacters are rejected; other noncharacters pass.
    return c != 0xFFFE && c != 0xFFFF;
}

/// `utf8` with every code point that is ill-formed or not allowed in text
/// replaced by U+FFFD.
std::string sanitize(std::string_view utf8) {
    // Reserving the input size is a first guess: each rejected single byte grows into the three
    // bytes of U+FFFD.
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const char32_t c = nextCodePoint(utf8, pos);
        if (allowedInText(c)) {
            appendCodePoint(out, c);
        } else {
            out += kReplacement;
        }
    }
    return out;
}

// Escaping byte by byte is sound for UTF-8: the five escaped characters are ASCII, and every byte
// of a multi-byte sequence is 0x80 or above. The input is not checked here, so callers pass
// sanitized text.
void appendEscaped(std::string& out, std::string_view cleanUtf8) {
    for (const char ch : cleanUtf8) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += ch;
        }
    }
}

// "%0*zu" pads to `width` digits with zeros and never cuts a wider value: (7, 5) gives "00007",
// (123456, 5) gives "123456".
std::string zeroPadded(std::size_t value, int width) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*zu", width, value);
    return buffer;
}

/// The content hash behind the book's identifier: two 64-bit FNV-1a hashes
/// from different starting values, the second over every byte rotated, so
/// that the two halves do not repeat each other.
class ContentHash {
public:
    // Each add hashes the byte length before the bytes, so where one field ends and the next
    // begins is part of the hash.
    void add(std::string_view bytes) {
        addLength(bytes.size());
        for (const char ch : bytes) {
            addByte(static_cast<unsigned char>(ch));
        }
    }
    void add(std::span<const std::uint8_t> bytes) {
        addLength(bytes.size());
        for (const std::uint8_t b : bytes) {
            addByte(b);
        }
    }
    /// As a version-8 (custom) UUID URN.
    std::string uuidUrn() const {
        // Big-endian: m_first gives bytes 0 to 7 and m_second bytes 8 to 15.
        unsigned char bytes[16];
        for (int i = 0; i < 8; ++i) {
            bytes[i] = static_cast<unsigned char>(m_first >> (8 * (7 - i)));
            bytes[8 + i] = static_cast<unsigned char>(m_second >> (8 * (7 - i)));
        }
        // The high nibble of byte 6 becomes 8 (the version) and the top two bits of byte 8 become
        // 10 (the variant).
        bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x80);
        bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
        std::string out = "urn:uuid:";
        static constexpr char kHex[] = "0123456789abcdef";
        for (int i = 0; i < 16; ++i) {
            // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 groups of hex digits.
            if (i == 4 || i == 6 || i == 8 || i == 10) {
                out += '-';
            }
            out += kHex[bytes[i] >> 4];
            out += kHex[bytes[i] & 0x0F];
        }
        return out;
    }

private:
    void addByte(unsigned char b) {
        m_first = (m_first ^ b) * kPrime;
        // The second hash takes `b` rotated left by three bits: 0x81 becomes 0x0C.
        m_second = (m_second ^ static_cast<unsigned char>((b << 3) | (b >> 5))) * kPrime;
    }
    // The length before the bytes keeps ("ab", "c") apart from ("a", "bc").
    void addLength(std::size_t length) {
        // The length goes in as eight bytes, least significant first.
        for (int i = 0; i < 8; ++i) {
            addByte(static_cast<unsigned char>(length >> (8 * i)));
        }
    }

    // The FNV-1a 64-bit prime; m_first starts at the FNV offset basis, m_second at a different
    // value.
    static constexpr std::uint64_t kPrime = 0x100000001b3ull;
    std::uint64_t m_first = 0xcbf29ce484222325ull;
    std::uint64_t m_second = 0x6c62272e07bb0142ull;
};

// A negative time is clamped to 0, giving 1970-01-01T00:00:00Z; gmtime_r and the trailing Z make
// the text UTC, the form dcterms:modified takes.
std::string isoTime(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(std::max<std::int64_t>(seconds, 0));
    std::tm utc{};
    gmtime_r(&t, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buffer;
}

/// A JPEG picture for the cover and its size.
struct Cover {
    std::vector<std::uint8_t> jpeg;
    int width = 0;
    int height = 0;
};

// Each pixel is three bytes; `edge` is its distance to the nearest border, and pixels with 36 <=
// edge < 40 are ink, giving a 4-pixel frame 36 pixels in from every side.
Cover plainCover() {
    RgbPicture picture;
    picture.width = kPlainCoverWidth;
    picture.height = kPlainCoverHeight;
    picture.pixels.resize(std::size_t(picture.width) * std::size_t(picture.height) * 3);
    const int frame = 36;
    const int line = 4;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // Example: pixel (38, 400) has dx 38 and dy min(400, 399) = 399, so edge 38 and it is
            // ink.
            const int dx = std::min(x, picture.width - 1 - x);
            const int dy = std::min(y, picture.height - 1 - y);
            const int edge = std::min(dx, dy);
            const bool ink = edge >= frame && edge < frame + line;
            std::uint8_t* p =
                &picture.pixels[(std::size_t(y) * std::size_t(picture.width) + std::size_t(x)) * 3];
            p[0] = ink ? 0x8B : 0xF3;
            p[1] = ink ? 0x2E : 0xEB;
            p[2] = ink ? 0x24 : 0xD6;
        }
    }
    return {EncodeJpeg(picture, 90), picture.width, picture.height};
}

// The given bytes are used as they are only when DecodeJpeg reads a non-empty picture from them,
// whose size is then taken; empty input, a decoding error or an empty picture give the plain
// cover.
Cover chooseCover(const std::vector<std::uint8_t>& given) {
    if (!given.empty()) {
        try {
            const RgbPicture picture = DecodeJpeg(given);
            if (!picture.empty()) {
                return {given, picture.width, picture.height};
            }
        } catch (const std::exception&) {
            // Not a picture that can be read: the plain cover instead.
        }
    }
    return plainCover();
}

/// The text of a chapter: its title and its lines, cleaned and converted.
struct ChapterText {
    // `lines` come from the chapter's text item and `note` from its note item (see chapterText).
    std::string title;
    std::vector<std::string> lines;
    std::vector<std::string> note;
};

/// A libzip source that builds its data in parts as libzip reads it and
/// drops each part once read, so only one part of one document at a time is
/// in memory while the archive is written. Without a size given, the size
/// is found by building every part once (and dropping it) when libzip asks.
class LazySource {
public:
    // `build(i)` is called for part indices 0 to parts - 1 on each read pass; a known `size`
    // spares the measuring pass in STAT.
    LazySource(std::function<std::string(std::size_t)> build, std::size_t parts,
               std::optional<std::size_t> size)
        : m_build(std::move(build)), m_parts(parts), m_size(size) {
        zip_error_init(&m_error);
    }
    ~LazySource() { zip_error_fini(&m_error); }
    LazySource(const LazySource&) = delete;
    LazySource& operator=(const LazySource&) = delete;

    // libzip hands back the pointer given to zip_source_function as `self`.
    static zip_int64_t callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
        return static_cast<LazySource*>(self)->handle(data, length, cmd);
    }
    /// What went wrong inside a callback, to be thrown once libzip returns.
    std::exception_ptr failure() const { return m_failure; }

private:
    zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
        try {
            switch (cmd) {
            // Only the commands of a readable source are offered.
            case ZIP_SOURCE_SUPPORTS:
                return ZIP_SOURCE_SUPPORTS_READABLE;
            case ZIP_SOURCE_STAT: {
                // The caller's buffer must hold a whole zip_stat_t.
                if (length < sizeof(zip_stat_t)) {
                    zip_error_set(&m_error, ZIP_ER_INVAL, 0);
                    return -1;
                }
                // Without a size, every part is built once only to count its bytes and then
                // dropped; the total is kept in m_size for later STATs and for the check in READ.
                if (!m_size) {
                    std::size_t size = 0;
                    for (std::size_t part = 0; part < m_parts; ++part) {
                        size += m_build(part).size();
                    }
                    m_size = size;
                }
                auto* st = static_cast<zip_stat_t*>(data);
                zip_stat_init(st);
                st->size = *m_size;
                st->valid |= ZIP_STAT_SIZE;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_OPEN:
                // OPEN restarts at part 0 and builds it at once; with no parts the data is empty
                // and the first READ returns 0.
                m_part = 0;
                m_data = m_parts > 0 ? m_build(0) : std::string();
                m_position = 0;
                m_delivered = 0;
                return 0;
            case ZIP_SOURCE_READ: {
                // Moves past used-up parts, empty ones included, building each next one; the last
                // part is kept, so a read at its end returns 0, which libzip takes as the end of
                // the data.
                while (m_position == m_data.size() && m_part + 1 < m_parts) {
                    m_data = m_build(++m_part);
                    m_position = 0;
                }
                const std::size_t n =
                    std::min<std::size_t>(std::size_t(length), m_data.size() - m_position);
                std::memcpy(data, m_data.data() + m_position, n);
                m_position += n;
                m_delivered += n;
                // Example: a size of 100 was measured but the parts built 98 bytes: the read at
                // the end returns n == 0 with 98 delivered, and the source fails.
                if (m_size && (m_delivered > *m_size || (n == 0 && m_delivered != *m_size))) {
                    // Built differently than measured: the archive would lie.
                    zip_error_set(&m_error, ZIP_ER_INCONS, 0);
                    return -1;
                }
                return zip_int64_t(n);
            }
            case ZIP_SOURCE_CLOSE:
                // Swapping with an empty string releases the buffer's memory, which clear() need
                // not do.
                std::string().swap(m_data);
                return 0;
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&m_error, data, length);
            case ZIP_SOURCE_FREE:
                return 0;
            default:
                zip_error_set(&m_error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
            }
        } catch (...) {
            m_failure = std::current_exception();
            std::string().swap(m_data);
            zip_error_set(&m_error, ZIP_ER_MEMORY, 0);
            return -1;
        }
    }

    // m_part is the index of the part held in m_data, m_position the read offset in it, and
    // m_delivered the bytes read since OPEN.
    std::function<std::string(std::size_t)> m_build;
    std::size_t m_parts;
    std::optional<std::size_t> m_size;
    std::string m_data;
    std::size_t m_part = 0;
    std::size_t m_position = 0;
    std::size_t m_delivered = 0;
    zip_error_t m_error;
    std::exception_ptr m_failure;
};

/// Builds the book: plans the content documents, then writes the archive.
class EpubBuilder {
public:
    // The order of the body matters: m_title and m_author need convert, the identifier hashes
    // m_cover.jpeg and m_language, so the cover is chosen first, and plan runs last as it needs
    // m_chapters and m_title.
    EpubBuilder(const storage::Container& library, const EpubOptions& options)
        : m_library(library), m_options(options), m_language(EpubLanguage(options.script)),
          m_vertical(options.layout == EpubLayout::Vertical) {
        // One chapter more than EntryCount, with chapter 0 titled as the preface when its title is
        // blank; chapter c reads items 2c + kPrefaceItem and 2c + kPrefaceNoteItem.
        m_chapters = storage::EntryCount(library) + 1;
        const std::string title = convert(sanitize(options.title));
        // The title is blank when empty or only spaces and tabs, after cleaning and conversion.
        m_title =
            title.find_first_not_of(" \t") == std::string::npos ? std::string(kUntitled) : title;
        // The author may stay blank; packageDocument then writes no dc:creator.
        m_author = convert(sanitize(options.author));
        m_cover = chooseCover(options.coverJpeg);
        m_identifier = identifier();
        plan();
    }

    void write(const std::filesystem::path& path);

private:
    // The text is taken by value and returned unchanged for Original.
    std::string convert(std::string utf8) const {
        switch (m_options.script) {
        case EpubScript::Simplified:
            return storage::ConvertScriptUtf8(utf8, storage::Script::Simplified);
        case EpubScript::Traditional:
            return storage::ConvertScriptUtf8(utf8, storage::Script::Traditional);
        case EpubScript::Original:
            break;
        }
        return utf8;
    }

    const storage::ContainerItem* item(std::size_t index) const {
        // An index past the last item gives null, so a missing item yields no lines and the
        // fallback title.
        return index < m_library.GetCount() ? &m_library.GetArrayItem(index) : nullptr;
    }

    /// The cleaned lines of an item, converted in one call, trailing empty
    /// lines dropped.
    std::vector<std::string> itemLines(std::size_t index) const {
        std::vector<std::string> lines;
        const storage::ContainerItem* stored = item(index);
        if (stored == nullptr) {
            return lines;
        }
        // Cleaning leaves no line break inside a line, so the joined text
        // splits back into the same lines.
        std::string joined;
        bool first = true;
        for (const std::string& line : stored->GetList()) {
            if (!first) {
                joined += '\n';
            }
            first = false;
            joined += CleanText(line);
        }
        // An item with no lines gives no lines, rather than one empty line.
        if (first) {
            return lines;
        }
        // One conversion call covers all lines of the item instead of one call per line.
        const std::string converted = convert(std::move(joined));
        std::size_t start = 0;
        // Each segment after a line break is kept, empty ones too: "a\n\nb" splits into "a", ""
        // and "b".
        while (start <= converted.size()) {
            const std::size_t end = converted.find('\n', start);
            lines.push_back(converted.substr(start, end == std::string::npos ? end : end - start));
            if (end == std::string::npos) {
                break;
            }
            start = end + 1;
        }
        // Only trailing blank lines go; blank lines in the middle stay and appendLines keeps their
        // height.
        while (!lines.empty() && lines.back().find_first_not_of(" \t") == std::string::npos) {
            lines.pop_back();
        }
        return lines;
    }

    std::string chapterTitle(std::size_t chapter) const {
        // A chapter's title is the Description of its text item.
        const storage::ContainerItem* text = item(2 * chapter + storage::kPrefaceItem);
        std::string title = text ? convert(CleanText(text->Description)) : std::string();
        if (title.find_first_not_of(" \t") == std::string::npos) {
            // Example: chapter 0 with a blank description is titled 序, any later chapter 无题.
            title = chapter == 0 ? kPrefaceTitle : kUntitled;
        }
        return title;
    }

    ChapterText chapterText(std::size_t chapter) const {
        return {chapterTitle(chapter), itemLines(2 * chapter + storage::kPrefaceItem),
                itemLines(2 * chapter + storage::kPrefaceNoteItem)};
    }

    /// Escaped text; in the vertical layout runs of ASCII letters, digits
    /// and signs stand upright, and one or two digits share one column.
    void appendMarkup(std::string& out, std::string_view text) const {
        // The horizontal layout needs escaping only.
        if (!m_vertical) {
            appendEscaped(out, text);
            return;
        }
        std::size_t pos = 0;
        while (pos < text.size()) {
            // ASCII here means printable non-space, 0x21 to 0x7E; spaces and every byte of a
            // multi-byte UTF-8 character fall into the other runs, so they never land inside a
            // span.
            const auto isAscii = [](char ch) { return ch > ' ' && ch < 0x7F; };
            std::size_t end = pos;
            while (end < text.size() && isAscii(text[end])) {
                ++end;
            }
            if (end == pos) {
                // The rest of the run that is not ASCII is escaped as it is.
                while (end < text.size() && !isAscii(text[end])) {
                    ++end;
                }
                appendEscaped(out, text.substr(pos, end - pos));
            } else {
                const std::string_view run = text.substr(pos, end - pos);
                // Examples: "12" goes into a tcy span and is set in one column; "123" or "A1" go
                // into an upright span.
                const bool digits =
                    run.size() <= 2 && std::all_of(run.begin(), run.end(),
                                                   [](char ch) { return ch >= '0' && ch <= '9'; });
                out += digits ? "<span class=\"tcy\">" : "<span class=\"upright\">";
                appendEscaped(out, run);
                out += "</span>";
            }
            pos = end;
        }
    }

    /// One paragraph per line in a block of class `kind`; an empty line
    /// keeps its height.
    void appendLines(std::string& out, std::string_view kind,
                     const std::vector<std::string>& lines) const {
        out += "<div class=\"";
        out += kind;
        out += "\">\n";
        for (const std::string& line : lines) {
            // An empty paragraph would collapse, so a blank line holds a line break.
            if (line.find_first_not_of(" \t") == std::string::npos) {
                out += "<p><br/></p>\n";
            } else {
                out += "<p>";
                appendMarkup(out, line);
                out += "</p>\n";
            }
        }
        out += "</div>\n";
    }

    // The id c<chapter> is the fragment chapterHref points to. plan measures chapters with this
    // same function, so the documents built later must come out byte for byte as measured.
    std::string renderChapter(std::size_t chapter) const {
        const ChapterText text = chapterText(chapter);
        std::string out = "<div class=\"entry\" id=\"c" + std::to_string(chapter) + "\">\n<h2>";
        appendMarkup(out, text.title);
        out += "</h2>\n";
        appendLines(out, "poem", text.lines);
        // The note block appears only when there are note lines.
        if (!text.note.empty()) {
            appendLines(out, "note", text.note);
        }
        out += "</div>\n";
        return out;
    }

    // Shared head of the content documents, the navigation document and the cover page; only the
    // navigation document needs the epub namespace for epub:type. The class vertical or horizontal
    // is what the style sheet's html.vertical rule selects.
    std::string htmlStart(std::string_view styleHref, std::string_view title,
                          bool epubNamespace) const {
        std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
                          "<html xmlns=\"http://www.w3.org/1999/xhtml\"";
        if (epubNamespace) {
            out += " xmlns:epub=\"http://www.idpf.org/2007/ops\"";
        }
        out += " xml:lang=\"" + m_language + "\" lang=\"" + m_language + "\" class=\"" +
               (m_vertical ? "vertical" : "horizontal") + "\">\n<head>\n<title>";
        appendEscaped(out, title);
        out += "</title>\n<link rel=\"stylesheet\" type=\"text/css\" href=\"";
        out += styleHref;
        out += "\"/>\n</head>\n";
        return out;
    }

    std::string documentStart() const {
        // "../style.css" because content documents lie in text/ below the style sheet.
        return htmlStart("../style.css", m_title, false) + "<body>\n";
    }
    static constexpr std::string_view kDocumentEnd = "</body>\n</html>\n";

    /// Splits the chapters into documents of at most documentBytes each
    /// (a larger chapter alone), recording each document's exact size. The
    /// chapters are rendered (and converted) to be measured on two threads,
    /// each taking every other block of chapters.
    void plan() {
        // The head and end are the same for every content document, since the head depends only on
        // title, language and layout.
        const std::size_t frame = documentStart().size() + kDocumentEnd.size();
        m_titles.assign(m_chapters, std::string());
        std::vector<std::size_t> chapterSizes(m_chapters, 0);
        // measure(parity) takes blocks parity, parity + 2 and so on: with blocks of 256, parity 0
        // does chapters 0 to 255, 512 to 767 and so on, parity 1 does 256 to 511, 768 to 1023.
        // Each thread writes only its own elements of m_titles and chapterSizes.
        const auto measure = [&](std::size_t parity) {
            for (std::size_t from = parity * kMeasureBlock; from < m_chapters;
                 from += 2 * kMeasureBlock) {
                for (std::size_t c = from; c < std::min(m_chapters, from + kMeasureBlock); ++c) {
                    m_titles[c] = chapterTitle(c);
                    chapterSizes[c] = renderChapter(c).size();
                }
            }
        };
        // With at most 256 chapters measure(1) finds no block, so a second thread would have
        // nothing to do and both run here in turn.
        if (m_chapters > kMeasureBlock) {
            auto other = std::async(std::launch::async, measure, std::size_t(1));
            std::exception_ptr failure;
            try {
                measure(0);
            } catch (...) {
                failure = std::current_exception();
            }
            // get() runs even when measure(0) threw, so the other thread has finished with
            // chapterSizes and m_titles before they are used or go away; its error is rethrown
            // ahead of this thread's.
            other.get(); // waits; rethrows the other thread's error
            if (failure) {
                std::rethrow_exception(failure);
            }
        } else {
            measure(0);
            measure(1);
        }
        std::size_t size = 0;
        for (std::size_t chapter = 0; chapter < m_chapters; ++chapter) {
            const std::size_t chapterSize = chapterSizes[chapter];
            // A document starts at chapter 0 and wherever the next chapter would take it past
            // documentBytes. Example: documentBytes 1000, frame 200, chapters of 500, 400 and 300
            // bytes: 500 + 400 + 200 = 1100 > 1000 closes document 0 at 700 bytes; chapters 1 and
            // 2 make document 1 of 900; starts {0, 1, 3}.
            if (m_documentStart.empty() || size + chapterSize + frame > m_options.documentBytes) {
                if (!m_documentStart.empty()) {
                    m_documentSize.push_back(size + frame);
                }
                m_documentStart.push_back(chapter);
                size = 0;
            }
            size += chapterSize;
            m_chapterDocument.push_back(m_documentStart.size() - 1);
        }
        // There is always at least one document, since there is at least one chapter.
        m_documentSize.push_back(size + frame);
        // The end marker makes document d cover chapters m_documentStart[d] up to
        // m_documentStart[d + 1], and the document count size() - 1.
        m_documentStart.push_back(m_chapters);
    }
    /// Chapters measured by one thread before it skips the other's block.
    static constexpr std::size_t kMeasureBlock = 256;

    std::string documentName(std::size_t document) const {
        // Example: document 0 is text/part00001.xhtml.
        return "text/part" + zeroPadded(document + 1, 5) + ".xhtml";
    }
    std::string chapterHref(std::size_t chapter) const {
        return documentName(m_chapterDocument[chapter]) + "#c" + std::to_string(chapter);
    }

    std::string buildDocument(std::size_t document) const {
        std::string out = documentStart();
        // The planned size is exact, so the string is not reallocated as the chapters are
        // appended.
        out.reserve(m_documentSize[document]);
        for (std::size_t c = m_documentStart[document]; c < m_documentStart[document + 1]; ++c) {
            out += renderChapter(c);
        }
        out += kDocumentEnd;
        return out;
    }

    // The identifier depends only on the items (description, compression flag and lines), the
    // title and author as given, layout, language and cover bytes, so the same library and options
    // give the same identifier; the modification time is not hashed.
    std::string identifier() const {
        ContentHash hash;
        for (const storage::ContainerItem& stored : m_library.items()) {
            hash.add(stored.Description);
            // The flag is added as its own field.
            hash.add(std::string_view(stored.Compressed ? "c" : "u"));
            for (const std::string& line : stored.GetList()) {
                hash.add(line);
            }
        }
        hash.add(m_options.title);
        hash.add(m_options.author);
        hash.add(std::string_view(m_vertical ? "vertical" : "horizontal"));
        hash.add(m_language);
        hash.add(m_cover.jpeg);
        return hash.uuidUrn();
    }

    // Points readers to the package document at OEBPS/content.opf.
    std::string containerXml() const {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<container version=\"1.0\" "
               "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
               "<rootfiles>\n<rootfile full-path=\"OEBPS/content.opf\" "
               "media-type=\"application/oebps-package+xml\"/>\n</rootfiles>\n</container>\n";
    }

    std::string packageDocument() const {
        std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
                          "unique-identifier=\"book-id\" xml:lang=\"" +
                          m_language +
                          "\">\n<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n";
        // The identifier holds only hex digits, dashes and colons, so it needs no escaping.
        out += "<dc:identifier id=\"book-id\">" + m_identifier + "</dc:identifier>\n<dc:title>";
        appendEscaped(out, m_title);
        out += "</dc:title>\n<dc:language>" + m_language + "</dc:language>\n";
        if (m_author.find_first_not_of(" \t") != std::string::npos) {
            out += "<dc:creator>";
            appendEscaped(out, m_author);
            out += "</dc:creator>\n";
        }
        out += "<meta property=\"dcterms:modified\">" + isoTime(m_options.modified) + "</meta>\n";
        // Names the cover picture by its manifest id for readers that look for this meta element.
        out += "<meta name=\"cover\" content=\"cover-image\"/>\n";
        if (m_vertical) {
            out += "<meta name=\"primary-writing-mode\" content=\"vertical-rl\"/>\n";
        }
        out += "</metadata>\n<manifest>\n"
               "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" "
               "properties=\"nav\"/>\n"
               "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n"
               "<item id=\"style\" href=\"style.css\" media-type=\"text/css\"/>\n"
               "<item id=\"cover-image\" href=\"cover.jpg\" media-type=\"image/jpeg\" "
               "properties=\"cover-image\"/>\n"
               "<item id=\"cover\" href=\"cover.xhtml\" media-type=\"application/xhtml+xml\" "
               "properties=\"svg\"/>\n";
        // One manifest item and one spine entry per content document, with ids part00001 and on;
        // the spine starts with the cover page.
        for (std::size_t d = 0; d + 1 < m_documentStart.size(); ++d) {
            out += "<item id=\"part" + zeroPadded(d + 1, 5) + "\" href=\"" + documentName(d) +
                   "\" media-type=\"application/xhtml+xml\"/>\n";
        }
        out += "</manifest>\n<spine toc=\"ncx\"";
        if (m_vertical) {
            // Vertical right-to-left text turns its pages right to left.
            out += " page-progression-direction=\"rtl\"";
        }
        out += ">\n<itemref idref=\"cover\"/>\n";
        for (std::size_t d = 0; d + 1 < m_documentStart.size(); ++d) {
            out += "<itemref idref=\"part" + zeroPadded(d + 1, 5) + "\"/>\n";
        }
        out += "</spine>\n</package>\n";
        return out;
    }

    /// The navigation document and the NCX are made in parts: the head,
    /// then kTableChapters chapters each, then the end.
    static constexpr std::size_t kTableChapters = 512;
    // The head, one part per 512 chapters rounded up, and the end. Example: 1000 chapters give 2 +
    // 2 = 4 parts, part 1 with chapters 0 to 511 and part 2 with 512 to 999; one chapter gives 3.
    std::size_t tableParts() const {
        return 2 + (m_chapters + kTableChapters - 1) / kTableChapters;
    }
    /// The chapters of part `part` of a table (1 to tableParts() - 2).
    std::pair<std::size_t, std::size_t> tableChapters(std::size_t part) const {
        // Part 0 and the last part never come here: part 0 would wrap around.
        const std::size_t from = (part - 1) * kTableChapters;
        return {from, std::min(m_chapters, from + kTableChapters)};
    }

    // Chapter links use the titles kept by plan, so no chapter is rendered again here.
    std::string navigationPart(std::size_t part) const {
        if (part == 0) {
            std::string out = htmlStart("style.css", m_title, true);
            out += "<body>\n<nav epub:type=\"toc\" id=\"toc\">\n<h1>";
            out += kContentsTitle;
            out += "</h1>\n<ol>\n";
            return out;
        }
        // Tested after part 0; with at least three parts the two never meet.
        if (part + 1 == tableParts()) {
            return "</ol>\n</nav>\n</body>\n</html>\n";
        }
        std::string out;
        const auto [from, to] = tableChapters(part);
        for (std::size_t c = from; c < to; ++c) {
            out += "<li><a href=\"" + chapterHref(c) + "\">";
            appendEscaped(out, m_titles[c]);
            out += "</a></li>\n";
        }
        return out;
    }

    std::string ncxPart(std::size_t part) const {
        // The same part layout as navigationPart, with the end tested first.
        if (part + 1 == tableParts()) {
            return "</navMap>\n</ncx>\n";
        }
        if (part > 0) {
            std::string out;
            const auto [from, to] = tableChapters(part);
            for (std::size_t c = from; c < to; ++c) {
                // Ids and play order count from 1, so chapter 0 is n1.
                const std::string n = std::to_string(c + 1);
                out += "<navPoint id=\"n" + n + "\" playOrder=\"" + n + "\"><navLabel><text>";
                appendEscaped(out, m_titles[c]);
                out += "</text></navLabel><content src=\"" + chapterHref(c) + "\"/></navPoint>\n";
            }
            return out;
        }
        std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\" "
                          "xml:lang=\"" +
                          m_language + "\">\n<head>\n<meta name=\"dtb:uid\" content=\"" +
                          m_identifier +
                          "\"/>\n<meta name=\"dtb:depth\" content=\"1\"/>\n"
                          "<meta name=\"dtb:totalPageCount\" content=\"0\"/>\n"
                          "<meta name=\"dtb:maxPageNumber\" content=\"0\"/>\n</head>\n"
                          "<docTitle><text>";
        appendEscaped(out, m_title);
        out += "</text></docTitle>\n<navMap>\n";
        return out;
    }

    // The same sheet serves both layouts: the vertical rules apply only under the html.vertical
    // class.
    std::string styleSheet() const {
        return "@charset \"UTF-8\";\n"
               "html.vertical {\n"
               "  -epub-writing-mode: vertical-rl;\n"
               "  -webkit-writing-mode: vertical-rl;\n"
               "  writing-mode: vertical-rl;\n"
               "  -epub-text-orientation: mixed;\n"
               "  -webkit-text-orientation: mixed;\n"
               "  text-orientation: mixed;\n"
               "}\n"
               "body { margin: 0; padding: 0; font-family: serif; line-height: 1.8; }\n"
               "h1, h2 { font-size: 1.3em; font-weight: bold; margin: 0 0 0.8em 0; }\n"
               ".vertical h1, .vertical h2 { margin: 0 0 0 0.8em; }\n"
               ".entry { page-break-before: always; break-before: page; }\n"
               "p { margin: 0; text-indent: 0; }\n"
               ".note { margin-top: 1.2em; font-size: 0.85em; color: #6b6b6b; }\n"
               ".vertical .note { margin-top: 0; margin-right: 1.2em; }\n"
               ".vertical .tcy {\n"
               "  -epub-text-combine: horizontal;\n"
               "  -webkit-text-combine: horizontal;\n"
               "  text-combine-upright: all;\n"
               "}\n"
               ".vertical .upright {\n"
               "  -epub-text-orientation: upright;\n"
               "  -webkit-text-orientation: upright;\n"
               "  text-orientation: upright;\n"
               "}\n"
               "nav ol { list-style-type: none; margin: 0; padding: 0; }\n"
               ".coverpage { margin: 0; padding: 0; text-align: center; }\n"
               ".coverpage svg { width: 100%; height: 100%; }\n";
    }

    /// The cover page: the picture with the title over it, as SVG text so
    /// that it needs no font in this program. Titles are cut into lines of
    /// at most ten characters, four lines at most.
    std::string coverPage() const {
        // The view box is 600 wide and keeps the cover's proportions: the 600 × 800 plain cover
        // gives 800, a 1200 × 900 picture 450; max(1, …) guards a zero width or a tiny result.
        const int width = 600;
        const int height =
            std::max(1, int(std::int64_t(width) * m_cover.height / std::max(1, m_cover.width)));
        std::vector<std::string> lines;
        std::size_t pos = 0;
        std::size_t count = 0;
        std::string line;
        // Counts code points, not bytes: each step copies one code point's bytes, an ill-formed
        // byte counting as one; at most four lines are taken.
        while (pos < m_title.size() && lines.size() < 4) {
            const std::size_t start = pos;
            nextCodePoint(m_title, pos);
            line.append(m_title, start, pos - start);
            if (++count == 10) {
                lines.push_back(std::move(line));
                line.clear();
                count = 0;
            }
        }
        // A partial last line is taken when there is room; when four full lines leave title
        // unread, "…" marks the fourth. Example: 45 characters give four lines and an ellipsis, 40
        // exactly give four lines without one, 35 give three full lines and one of five.
        if (!line.empty() && lines.size() < 4) {
            lines.push_back(std::move(line));
        } else if (pos < m_title.size()) {
            lines.back() += "…";
        }
        // The font is 8 % of the width (48 for 600) unless height / 12 is smaller, and at least
        // 12. For height 800 and two lines: 48, line height 72, band 2 × 72 + 48 = 192, top (800 −
        // 192) / 2 = 304.
        const int fontSize = std::max(12, std::min(width * 8 / 100, height / 12));
        const int lineHeight = fontSize * 3 / 2;
        const int band = lineHeight * int(lines.size()) + fontSize;
        const int top = (height - band) / 2;

        std::string out = htmlStart("style.css", m_title, false);
        out += "<body class=\"coverpage\">\n<div class=\"coverpage\">\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" "
               "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" viewBox=\"0 0 " +
               std::to_string(width) + " " + std::to_string(height) +
               "\" preserveAspectRatio=\"xMidYMid meet\">\n"
               "<image width=\"" +
               std::to_string(width) + "\" height=\"" + std::to_string(height) +
               "\" preserveAspectRatio=\"none\" xlink:href=\"cover.jpg\"/>\n";
        // A white band at 80 % opacity behind the title lines keeps them readable over the
        // picture.
        out += "<rect x=\"0\" y=\"" + std::to_string(top) + "\" width=\"" + std::to_string(width) +
               "\" height=\"" + std::to_string(band) +
               "\" fill=\"#ffffff\" fill-opacity=\"0.8\"/>\n";
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int y = top + fontSize / 2 + lineHeight * int(i) + fontSize;
            out += "<text x=\"" + std::to_string(width / 2) + "\" y=\"" + std::to_string(y) +
                   "\" font-size=\"" + std::to_string(fontSize) +
                   "\" text-anchor=\"middle\" fill=\"#1a1a1a\" font-family=\"serif\">";
            appendEscaped(out, lines[i]);
            out += "</text>\n";
        }
        out += "</svg>\n</div>\n</body>\n</html>\n";
        return out;
    }

    const storage::Container& m_library;
    // Held by reference: the options, like the library, must outlive the builder.
    const EpubOptions& m_options;
    std::string m_language;
    bool m_vertical;
    std::size_t m_chapters = 0;
    std::string m_title;
    std::string m_author;
    Cover m_cover;
    std::string m_identifier;
    // Chapter titles kept by plan for the two tables of contents.
    std::vector<std::string> m_titles;
    // The content document of each chapter, for chapterHref.
    std::vector<std::size_t> m_chapterDocument;
    std::vector<std::size_t> m_documentStart; ///< first chapter of each, then the end
    // The exact byte size of each content document, given to its LazySource so it is not built
    // twice.
    std::vector<std::size_t> m_documentSize;
};

/// Builds the content documents in order for libzip, which reads them one
/// after the other while it compresses: when document d is taken, document
/// d + 1 is built on a second thread meanwhile, so building and compressing
/// overlap and at most two documents are held.
class DocumentPipeline {
public:
    DocumentPipeline(std::function<std::string(std::size_t)> build, std::size_t count)
        : m_build(std::move(build)), m_count(count) {}
    DocumentPipeline(const DocumentPipeline&) = delete;
    DocumentPipeline& operator=(const DocumentPipeline&) = delete;
    // Waits for a pending build, which calls m_build on the builder, before those go away.
    ~DocumentPipeline() {
        if (m_next.valid()) {
            m_next.wait();
        }
    }

    std::string take(std::size_t document) {
        std::string built;
        // Taken in order, the document built in the background is used, and get() rethrows its
        // error; otherwise a pending build is waited for and thrown away and this document is
        // built here.
        if (m_next.valid() && m_nextDocument == document) {
            built = m_next.get();
        } else {
            if (m_next.valid()) {
                m_next.wait();
                // Resetting the future makes valid() false for the check below.
                m_next = {};
            }
            built = m_build(document);
        }
        // The next document is built on a new thread unless this was the last.
        if (document + 1 < m_count && !m_next.valid()) {
            m_nextDocument = document + 1;
            m_next = std::async(std::launch::async, m_build, document + 1);
        }
        return built;
    }

private:
    std::function<std::string(std::size_t)> m_build;
    std::size_t m_count;
    std::size_t m_nextDocument = 0;
    std::future<std::string> m_next;
};

/// An open archive, discarded unless closed.
struct ArchiveCloser {
    zip_t* archive;
    // Discarding drops the archive without writing it; write() sets the pointer to null after a
    // successful close.
    ~ArchiveCloser() {
        if (archive) {
            zip_discard(archive);
        }
    }
};

// zip_strerror gives libzip's last error text for the archive.
[[noreturn]] void throwZipError(const std::filesystem::path& path, zip_t* archive) {
    throw storage::IoError("无法写入文件“" + storage::DisplayPath(path) + "”：" +
                           (archive ? zip_strerror(archive) : "无法创建压缩文件"));
}

void EpubBuilder::write(const std::filesystem::path& path) {
    // Buffers and sources must live until libzip has closed or discarded
    // the archive, which frees them: declared before it, they outlive it.
    std::vector<std::unique_ptr<std::string>> buffers;
    std::vector<std::unique_ptr<LazySource>> lazy;
    int error = 0;
    // ZIP_TRUNCATE makes libzip ignore anything already in the file at `path`.
    ArchiveCloser zip{zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error)};
    if (!zip.archive) {
        zip_error_t z;
        zip_error_init_with_code(&z, error);
        const std::string reason = zip_error_strerror(&z);
        zip_error_fini(&z);
        throw storage::IoError("无法写入文件“" + storage::DisplayPath(path) + "”：" + reason);
    }

    // Each entry is stored uncompressed or deflated at level 6 and gets the fixed time, so the
    // archive bytes do not depend on the clock.
    const auto addEntry = [&](const std::string& name, zip_source_t* source, bool store) {
        if (!source) {
            throwZipError(path, zip.archive);
        }
        const zip_int64_t index =
            zip_file_add(zip.archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        // The source is freed here, since the failed zip_file_add did not take it; a source that
        // was added belongs to the archive.
        if (index < 0) {
            zip_source_free(source);
            throwZipError(path, zip.archive);
        }
        const auto i = zip_uint64_t(index);
        if (zip_set_file_compression(zip.archive, i, store ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                     store ? 0 : 6) != 0 ||
            zip_file_set_dostime(zip.archive, i, kDosTime, kDosDate, 0) != 0) {
            throwZipError(path, zip.archive);
        }
    };
    // zip_source_buffer is told not to free the data, so the text lives in `buffers` until the
    // archive is closed or discarded.
    const auto addText = [&](const std::string& name, std::string text, bool store = false) {
        buffers.push_back(std::make_unique<std::string>(std::move(text)));
        addEntry(name,
                 zip_source_buffer(zip.archive, buffers.back()->data(), buffers.back()->size(), 0),
                 store);
    };
    const auto addLazy = [&](const std::string& name, std::function<std::string(std::size_t)> build,
                             std::size_t parts, std::optional<std::size_t> size) {
        lazy.push_back(std::make_unique<LazySource>(std::move(build), parts, size));
        addEntry(name, zip_source_function(zip.archive, &LazySource::callback, lazy.back().get()),
                 false);
    };

    // The mimetype entry comes first and is stored uncompressed, as EPUB requires.
    addText("mimetype", "application/epub+zip", true);
    addText("META-INF/container.xml", containerXml());
    addText("OEBPS/content.opf", packageDocument());
    // The tables have no planned size, so LazySource measures them by building every part once.
    addLazy(
        "OEBPS/nav.xhtml", [this](std::size_t part) { return navigationPart(part); }, tableParts(),
        std::nullopt);
    addLazy(
        "OEBPS/toc.ncx", [this](std::size_t part) { return ncxPart(part); }, tableParts(),
        std::nullopt);
    addText("OEBPS/style.css", styleSheet());
    // The cover bytes are copied into a kept buffer and stored, not deflated, as JPEG data is
    // already compressed.
    buffers.push_back(std::make_unique<std::string>(m_cover.jpeg.begin(), m_cover.jpeg.end()));
    addEntry("OEBPS/cover.jpg",
             zip_source_buffer(zip.archive, buffers.back()->data(), buffers.back()->size(), 0),
             true);
    addText("OEBPS/cover.xhtml", coverPage());
    // Declared before the loop, the pipeline lives until zip_close returns, which is when libzip
    // reads every source.
    DocumentPipeline documents([this](std::size_t d) { return buildDocument(d); },
                               m_documentStart.size() - 1);
    for (std::size_t d = 0; d + 1 < m_documentStart.size(); ++d) {
        // Each content document is one part of its planned size; take(d) is called when libzip
        // opens the entry.
        addLazy(
            "OEBPS/" + documentName(d), [&documents, d](std::size_t) { return documents.take(d); },
            1, m_documentSize[d]);
    }

    // libzip reads and compresses the sources here; a build's exception caught by a LazySource is
    // rethrown ahead of libzip's generic message.
    if (zip_close(zip.archive) != 0) {
        for (const auto& source : lazy) {
            if (source->failure()) {
                std::rethrow_exception(source->failure());
            }
        }
        throwZipError(path, zip.archive);
    }
    // The archive is freed by the successful close; the null keeps ArchiveCloser from discarding
    // it.
    zip.archive = nullptr;
}

} // namespace

// Language tags for simplified and traditional Chinese; Original gives plain "zh".
std::string EpubLanguage(EpubScript script) {
    switch (script) {
    case EpubScript::Simplified:
        return "zh-Hans";
    case EpubScript::Traditional:
        return "zh-Hant";
    case EpubScript::Original:
        break;
    }
    return "zh";
}

// Decodes to UTF-8 and then sanitizes, so line breaks and control characters become U+FFFD.
std::string CleanText(std::string_view gb18030) {
    return sanitize(storage::Gb18030ToUtf8(gb18030));
}

// Ill-formed and disallowed code points are replaced before the markup characters are escaped.
std::string EscapeXml(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    appendEscaped(out, sanitize(utf8));
    return out;
}

void WriteEpub(const storage::Container& library, const EpubOptions& options,
               const std::filesystem::path& path) {
    // The builder lives only for this call, so `library` and `options` need not outlive it.
    EpubBuilder(library, options).write(path);
}

bool ExportEpub(const storage::Container& library, const EpubOptions& options,
                const std::filesystem::path& path, bool replace) {
    // Without `replace`, anything at `path`, even a dangling link, returns false before any work;
    // this form of symlink_status throws on an error other than not-found.
    if (!replace &&
        std::filesystem::symlink_status(path).type() != std::filesystem::file_type::not_found) {
        return false;
    }
    std::filesystem::path temporary;
    // The temporary file is only created and closed here; libzip writes the archive into it.
    storage::FileDescriptor fd = storage::CreateTemporaryFile(
        path, "." + path.filename().string() + ".", 8, ".tmp", 0666, temporary);
    fd.close();
    // From here on any exception removes the temporary file.
    storage::RemoveUnlessKept cleanup(temporary);
    WriteEpub(library, options, temporary);
    {
        // libzip wrote the archive under its own temporary name and renamed
        // it onto `temporary`: flush that file before it takes `path`.
        storage::FileDescriptor written(::open(temporary.c_str(), O_RDONLY | O_CLOEXEC));
        if (written.get() < 0 || ::fsync(written.get()) != 0) {
            storage::ThrowIoError("无法写入文件", path, errno);
        }
    }
    // Renames over anything at `path`, then syncs its folder so that the rename itself is on disk.
    if (replace) {
        std::error_code ec;
        std::filesystem::rename(temporary, path, ec);
        if (ec) {
            storage::ThrowIoError("无法写入文件", path, ec.value());
        }
        storage::SyncFolderOf(path);
    } else {
        const int error = storage::RenameNoReplace(temporary, path);
        // Something appeared at `path` since the first check: false, and `cleanup` removes the
        // temporary file.
        if (error == EEXIST) {
            return false;
        }
        if (error != 0) {
            storage::ThrowIoError("无法写入文件", path, error);
        }
    }
    // The temporary file is kept only once it has become `path`.
    cleanup.keep();
    return true;
}

} // namespace ebook
