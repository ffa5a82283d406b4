/*
 * Imports a JSON poetry dataset into a new collection of format-5 libraries, one folder per
 * category, with all text stored in GB18030. ImportPoetry finds the data folder and hands it to
 * Importer::run, which refuses a root that already holds libraries, lists the numbered volume
 * files, then fills each category in turn. Each DataFile is parsed whole, walked through Node,
 * turned into Entry values by the helpers and added to a Library, which is then saved into the
 * category folder. Every file read passes through open for progress and cancelling. Catalogs are
 * written only after all libraries, and any failure removes what the run wrote.
 */
#include "storage/poetryimport.h"

#include "storage/catalog.h"
#include "storage/container.h"
#include "storage/errors.h"
#include "storage/fileio.h"
#include "storage/inifile.h"
#include "storage/librarylayout.h"
#include "storage/textcodec.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace poetryimport {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using storage::Lines;

// Added as the last preface line of each library that names its dataset files; a library with no
// files, such as the user library, leaves it out.
constexpr std::string_view kDataSource = "数据来源：chinese-poetry 2.0.1（MIT 许可）";
constexpr std::string_view kUntitled = "无题";
/// Volumes (files) of the imperial Tang anthology per library.
constexpr std::size_t kYudingVolumesPerLibrary = 100;

// --- text helpers -------------------------------------------------------------

/// Appends the lines of one dataset string: line breaks inside it start new
/// lines, an empty string is one empty line, and 0 characters (which would end
/// the stored text) are dropped.
void appendText(Lines& out, std::string_view text) {
    // 0 bytes are dropped first, so a string made only of them also ends up as one empty line
    // below.
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (c != '\0') {
            clean.push_back(c);
        }
    }
    // An empty dataset string still yields one line, so an empty paragraph keeps its place in the
    // text.
    if (clean.empty()) {
        out.emplace_back();
        return;
    }
    Lines parts = storage::SplitLines(clean);
    // With this guard every path adds at least one line, never zero, which Note::add relies on
    // when it reads parts.front().
    if (parts.empty()) {
        out.emplace_back();
        return;
    }
    for (std::string& part : parts) {
        out.push_back(std::move(part));
    }
}

/// A title as one line: control characters (tabs, line breaks) become blanks,
/// blanks around it go, and a missing title becomes "无题".
std::string cleanTitle(std::string_view title) {
    std::string line(title);
    for (char& c : line) {
        const auto byte = static_cast<unsigned char>(c);
        // Only single bytes below 0x20 and 0x7F are replaced; every byte of a multibyte UTF-8
        // sequence is 0x80 or above, so Chinese characters pass untouched.
        if (byte < 0x20 || byte == 0x7F) {
            c = ' ';
        }
    }
    const std::string_view trimmed = storage::TrimBlanks(line);
    return trimmed.empty() ? std::string(kUntitled) : std::string(trimmed);
}

// Zero-pads on the left to at least `width` digits and never truncates: padded(7, 3) gives "007",
// padded(1234, 3) gives "1234".
std::string padded(std::size_t number, int width) {
    std::string digits = std::to_string(number);
    if (digits.size() < static_cast<std::size_t>(width)) {
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    }
    return digits;
}

// Digits needed to write `count`, but at least 3: widthFor(58) is 3, widthFor(1200) is 4, so all
// names of one numbered series share a width and sort in order.
int widthFor(std::size_t count) {
    int width = 1;
    for (std::size_t n = count; n >= 10; n /= 10) {
        ++width;
    }
    return std::max(width, 3);
}

/// The note of an entry: "标签：值" lines for the fields the dataset has.
class Note {
public:
    /// "label：value"; nothing when the value is empty. Line breaks in the
    /// value continue on further lines.
    Note& add(std::string_view label, std::string_view value) {
        // The whole value is trimmed, then split: the first line follows the label after a
        // full-width colon and the rest follow unchanged, so label A with value "x\ny" gives "A：x"
        // and "y".
        const std::string_view trimmed = storage::TrimBlanks(value);
        if (trimmed.empty()) {
            return *this;
        }
        Lines parts;
        appendText(parts, trimmed);
        m_lines.push_back(std::string(label) + "：" + parts.front());
        m_lines.insert(m_lines.end(), parts.begin() + 1, parts.end());
        return *this;
    }
    /// "label：" followed by the non-empty lines; nothing when there are none.
    Note& addBlock(std::string_view label, const Lines& lines) {
        // Kept lines are not trimmed; only blank ones are dropped, and the label line is written
        // only when at least one line survives.
        Lines kept;
        for (const std::string& line : lines) {
            if (!storage::TrimBlanks(line).empty()) {
                kept.push_back(line);
            }
        }
        if (!kept.empty()) {
            m_lines.push_back(std::string(label) + "：");
            m_lines.insert(m_lines.end(), kept.begin(), kept.end());
        }
        return *this;
    }
    // Moves the lines out and leaves this Note empty, so a Note meant for several entries must be
    // copied before each take (addChapter takes it by value for this).
    Lines take() { return std::move(m_lines); }

private:
    Lines m_lines;
};

// Blank parts are skipped and the others trimmed, so separators never double: joined({"", "b", " c
// "}, "·") gives "b·c".
std::string joined(const Lines& parts, std::string_view separator) {
    std::string out;
    for (const std::string& part : parts) {
        if (storage::TrimBlanks(part).empty()) {
            continue;
        }
        if (!out.empty()) {
            out += separator;
        }
        out += storage::TrimBlanks(part);
    }
    return out;
}

// Used on JSON parser messages so that the ImportError text stays on one line.
std::string oneLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

/// Blanks before a ci's first phrase: ASCII blank, tab, full-width space.
constexpr std::string_view kLeadingBlanks[] = {" ", "\t", "\u3000"};
/// What ends a ci's first phrase.
constexpr std::string_view kPhraseEnds[] = {"，", "。", "、", "；", "：", "？", "！",
                                            ",",  ".",  ";",  ":",  "?",  "!",  "\u3000"};

/// The length of the UTF-8 sequence starting with `lead` (1 for a stray byte).
std::size_t sequenceLength(unsigned char lead) {
    // Chosen from the lead byte's high bits; ASCII and a stray continuation byte (0x80–0xBF) count
    // as 1, so the scan in firstPhrase always moves forward.
    if (lead >= 0xF0) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    if (lead >= 0xC0) {
        return 2;
    }
    return 1;
}

std::string_view firstPhrase(std::string_view line) {
    // Repeats until a pass removes nothing, so any mix of these blanks, e.g. a tab then a
    // full-width space, is stripped.
    for (bool skipped = true; skipped && !line.empty();) {
        skipped = false;
        for (std::string_view blank : kLeadingBlanks) {
            if (line.starts_with(blank)) {
                line.remove_prefix(blank.size());
                skipped = true;
            }
        }
    }
    std::size_t at = 0;
    // Advances one whole code point at a time, so an ASCII end mark is only matched at a character
    // boundary; the min keeps a sequence cut off by the end of the line from stepping past it.
    while (at < line.size()) {
        const std::string_view rest = line.substr(at);
        if (std::any_of(std::begin(kPhraseEnds), std::end(kPhraseEnds),
                        [&](std::string_view end) { return rest.starts_with(end); })) {
            break;
        }
        at += std::min(sequenceLength(static_cast<unsigned char>(line[at])), rest.size());
    }
    // A line that starts with an end mark gives an empty phrase, which DistinctCiTitle treats as
    // no phrase.
    return storage::TrimBlanks(line.substr(0, at));
}

// --- reading dataset files ----------------------------------------------------

/// One parsed dataset file.
class DataFile {
public:
    // The file is read into memory and parsed at once; a missing file or bad JSON becomes an
    // ImportError naming the display path, and the parsed tree lives as long as this object.
    DataFile(const fs::path& dist, std::string relative) : m_relative(std::move(relative)) {
        const fs::path path = dist / fs::path(m_relative);
        m_display = storage::DisplayPath(path);
        std::error_code ec;
        // Checked first so a missing dataset file is reported as an incomplete dataset rather than
        // as a read failure.
        if (!fs::is_regular_file(path, ec)) {
            throw ImportError("数据集不完整：缺少文件“" + m_display + "”。");
        }
        const std::vector<std::uint8_t> bytes = storage::ReadFileBytes(path);
        try {
            m_json = Json::parse(bytes.begin(), bytes.end());
        } catch (const Json::exception& e) {
            throw ImportError("数据文件“" + m_display + "”不是有效的 JSON：" + oneLine(e.what()));
        }
    }

    const Json& json() const { return m_json; }
    const std::string& relative() const { return m_relative; }

    // An empty `where` means the problem is at the file's root, shown as "顶层"; `what` follows the
    // place directly and the message ends with "。".
    [[noreturn]] void fail(const std::string& where, std::string_view what) const {
        throw ImportError("数据文件“" + m_display + "”的内容不符合预期：" +
                          (where.empty() ? std::string("顶层") : where) + std::string(what) + "。");
    }

private:
    std::string m_relative;
    std::string m_display;
    Json m_json;
};

/// A value inside a dataset file, with its place for messages.
class Node {
public:
    // Holds pointers, not copies: a Node and every Node taken from it must not outlive the
    // DataFile whose tree it points into.
    Node(const DataFile& file, const Json& value, std::string where)
        : m_file(&file), m_value(&value), m_where(std::move(where)) {}

    static Node Root(const DataFile& file) { return Node(file, file.json(), ""); }

    /// A member that must be present and not null.
    Node at(std::string_view key) const {
        // A missing member and a null one both fail here, since find returns nothing for either;
        // fail never returns.
        if (auto member = find(key)) {
            return *member;
        }
        fail("缺少“" + std::string(key) + "”");
    }
    /// A member, or nothing when it is absent or null.
    std::optional<Node> find(std::string_view key) const {
        // Asking for a member of a value that is not an object fails, so every member look-up also
        // checks the type.
        requireObject();
        const auto it = m_value->find(key);
        if (it == m_value->end() || it->is_null()) {
            return std::nullopt;
        }
        // Places form dotted paths: Root().at("content") is "content", its third element
        // "content[2]", and that element's paragraphs "content[2].paragraphs".
        return Node(*m_file, *it, m_where + (m_where.empty() ? "" : ".") + std::string(key));
    }

    /// The elements of an array.
    std::vector<Node> elements() const {
        if (!m_value->is_array()) {
            fail("应为数组");
        }
        std::vector<Node> out;
        out.reserve(m_value->size());
        for (std::size_t i = 0; i < m_value->size(); ++i) {
            // Each element Node points at the element inside the parsed tree, so the list is cheap
            // to build but bound to the file's lifetime.
            out.emplace_back(*m_file, (*m_value)[i], m_where + "[" + std::to_string(i) + "]");
        }
        return out;
    }

    bool isString() const { return m_value->is_string(); }
    bool isObject() const { return m_value->is_object(); }

    std::string string() const {
        if (!m_value->is_string()) {
            fail("应为字符串");
        }
        return m_value->get<std::string>();
    }
    /// A string member, empty when absent or null.
    std::string optString(std::string_view key) const {
        const auto member = find(key);
        return member ? member->string() : std::string();
    }

    /// A string or an array of strings, as lines.
    Lines text() const {
        // A string may become several lines; in an array each element is split the same way and
        // the results are joined in order, so ["a\nb", "c"] gives three lines. Any non-string
        // element fails the whole file.
        Lines lines;
        if (m_value->is_string()) {
            appendText(lines, m_value->get_ref<const std::string&>());
            return lines;
        }
        if (!m_value->is_array()) {
            fail("应为字符串或字符串数组");
        }
        for (const Json& element : *m_value) {
            if (!element.is_string()) {
                fail("应为字符串数组");
            }
            appendText(lines, element.get_ref<const std::string&>());
        }
        return lines;
    }
    /// The lines of a member, none when it is absent or null.
    Lines optText(std::string_view key) const {
        const auto member = find(key);
        return member ? member->text() : Lines();
    }

    [[noreturn]] void fail(std::string_view what) const {
        // The place is quoted here; an empty place stays empty so DataFile::fail can name the top
        // level instead.
        m_file->fail(m_where.empty() ? "" : "“" + m_where + "”", what);
    }

private:
    void requireObject() const {
        if (!m_value->is_object()) {
            fail("应为对象");
        }
    }

    const DataFile* m_file;
    const Json* m_value;
    std::string m_where;
};

// --- building libraries -------------------------------------------------------

struct Entry {
    // Raw UTF-8 title; Library::add cleans it and turns an empty one into "无题".
    std::string title;
    Lines text;
    // Note lines in UTF-8; Library::add converts them, and an empty list is stored as one empty
    // line.
    Lines note;
};

/// What the preface of a library says about its source.
struct Source {
    std::string collection; ///< the work, e.g. "全唐诗"
    std::string part;       ///< e.g. "第 3 册，共 58 册", may be empty
    std::string files;      ///< the dataset files, relative to dist; empty for no data
    std::string unit;       ///< counting word for the entries: 首, 篇, 则
    Lines about;            ///< the preface note: the dataset's introduction, if any
};

/// A format-5 library being filled, all text converted to GB18030 on the way.
class Library {
public:
    // The four items added here, before any entry, form the fixed head of a library: the format
    // number, the title list description, the GB18030 name and an empty item; add and save later
    // fill items found through kTitleListItem, kPrefaceItem and kPrefaceNoteItem.
    explicit Library(std::string name) : m_name(std::move(name)) {
        storage::CheckLibraryName(m_name);
        m_list.Add(
            storage::ContainerItem(std::to_string(storage::kLibraryFormat), true, Lines{""}));
        m_list.Add(storage::ContainerItem(std::string(storage::kTitleListDescription), true));
        m_list.Add(storage::ContainerItem(storage::Utf8ToGb18030(m_name), true));
        m_list.Add(storage::ContainerItem("", true, Lines{""}));
    }

    const std::string& name() const { return m_name; }
    std::size_t entries() const { return storage::EntryCount(m_list); }

    void add(Entry entry) {
        // The cleaned, encoded title goes both into the title list and in front of the entry's
        // text item; each entry then adds two items, its text and its note, in that order.
        const std::string title = storage::Utf8ToGb18030(cleanTitle(entry.title));
        m_list.GetArrayItem(storage::kTitleListItem).GetList().push_back(title);
        m_list.Add(storage::ContainerItem(title, true, encoded(std::move(entry.text))));
        m_list.Add(storage::ContainerItem("", true, encoded(std::move(entry.note))));
    }

    /// Fills the preface from `source` and writes the file into `folder`.
    fs::path save(const fs::path& folder, const Source& source) {
        // The preface is written only here, so save must follow the last add: the count line reads
        // entries() at this point.
        Lines preface{m_name, "作品集：" + source.collection};
        if (!source.part.empty()) {
            preface.push_back("分册：" + source.part);
        }
        preface.push_back("收录：" + std::to_string(entries()) + " " + source.unit);
        if (!source.files.empty()) {
            preface.push_back("数据文件：" + source.files);
            preface.emplace_back(kDataSource);
        }
        m_list.GetArrayItem(storage::kPrefaceItem).SetList(encoded(std::move(preface)));
        // source is const, so its about lines are copied before encode converts them.
        m_list.GetArrayItem(storage::kPrefaceNoteItem).SetList(encoded(Lines(source.about)));

        const fs::path path = storage::LibraryPath(folder, m_name);
        m_list.SaveToFile(path);
        return path;
    }

private:
    // An empty list becomes one empty line, so no item is saved without lines; every line is
    // converted from UTF-8 to GB18030.
    static Lines encoded(Lines lines) {
        if (lines.empty()) {
            lines.emplace_back();
        }
        for (std::string& line : lines) {
            line = storage::Utf8ToGb18030(line);
        }
        return lines;
    }

    std::string m_name;
    storage::Container m_list;
};

// --- the entries of each kind of dataset file -----------------------------------

/// A poem of the Tang and Song shi files (poet.tang.N.json, poet.song.N.json).
Entry shiEntry(const Node& poem, std::string_view dynasty) {
    // Only paragraphs is required and fails the file when missing or null; every other field is
    // optional, and its note line is left out when empty.
    Entry entry{poem.optString("title"), poem.at("paragraphs").text(), {}};
    entry.note = Note()
                     .add("作者", poem.optString("author"))
                     .add("朝代", dynasty)
                     .add("标签", joined(poem.optText("tags"), "、"))
                     .addBlock("注释", poem.optText("notes"))
                     .take();
    return entry;
}

/// A Song ci, titled by DistinctCiTitle.
Entry ciEntry(const Node& poem) {
    Lines text = poem.at("paragraphs").text();
    // Ci often share a tune name as their title; DistinctCiTitle adds the opening phrase so they
    // can be told apart.
    std::string title = DistinctCiTitle(poem.optString("title"), poem.optString("rhythmic"), text);
    Entry entry{std::move(title), std::move(text), {}};
    entry.note = Note()
                     .add("作者", poem.optString("author"))
                     .add("朝代", "宋")
                     .add("标签", joined(poem.optText("tags"), "、"))
                     .add("小序", poem.optString("prologue"))
                     .take();
    return entry;
}

/// A ci of the Five Dynasties anthologies, with its annotations.
Entry wudaiEntry(const Node& poem, std::string_view volume) {
    const std::string title = poem.optString("title");
    Entry entry{title, poem.at("paragraphs").text(), {}};
    const std::string tune = poem.optString("rhythmic");
    entry.note = Note()
                     .add("作者", poem.optString("author"))
                     .add("词牌", tune == title ? std::string() : tune)
                     .add("卷", volume)
                     .addBlock("注释", poem.optText("notes"))
                     .take();
    return entry;
}

// Matches the dataset's Latin codes without regard to Latin case, e.g. "Yuan" gives "元"; any other
// code, an empty one included, is returned as given.
std::string dynastyName(std::string_view code) {
    static const std::pair<std::string_view, std::string_view> names[] = {
        {"tang", "唐"}, {"song", "宋"}, {"yuan", "元"}, {"ming", "明"}, {"qing", "清"}};
    for (const auto& [key, name] : names) {
        if (storage::EqualIgnoringLatinCase(code, key)) {
            return std::string(name);
        }
    }
    return std::string(code);
}

/// A titled part ({chapter, paragraphs}) of a primer or classic.
void addChapter(Library& library, const Node& chapter, Note note) {
    // The Note is taken by value, so take() empties only this copy and a caller's common note
    // serves every chapter.
    library.add({chapter.optString("chapter"), chapter.at("paragraphs").text(), note.take()});
}

/// An array of titled parts.
void addChapters(Library& library, const Node& chapters, const Note& common) {
    for (const Node& chapter : chapters.elements()) {
        addChapter(library, chapter, common);
    }
}

/// The lines of a poem whose paragraphs may be groups {subchapter, paragraphs}
/// (the numbered poems of a cycle): each group starts with its subtitle.
Lines groupedText(const Node& paragraphs) {
    Lines lines;
    for (const Node& part : paragraphs.elements()) {
        // An object part adds its subtitle line, then its own paragraphs; without a subchapter
        // appendText still adds one empty line there. Any other part is read as a string or an
        // array of strings.
        if (part.isObject()) {
            appendText(lines, part.optString("subchapter"));
            const Lines inner = part.at("paragraphs").text();
            lines.insert(lines.end(), inner.begin(), inner.end());
        } else {
            const Lines inner = part.text();
            lines.insert(lines.end(), inner.begin(), inner.end());
        }
    }
    return lines;
}

// --- files of a folder ----------------------------------------------------------

struct VolumeFile {
    std::string relative; ///< below dist
    std::string name;     ///< file name
};

/// The files "<prefix><middle>.json" of a dataset folder: those with a
/// decimal middle part in numeric order (so 2000 comes before 10000), then any
/// others in name order.
std::vector<VolumeFile> volumeFiles(const fs::path& dist, const std::string& folder,
                                    std::string_view prefix) {
    const fs::path dir = dist / fs::path(folder);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        throw ImportError("数据集不完整：缺少文件夹“" + storage::DisplayPath(dir) + "”。");
    }
    struct Found {
        bool numeric;
        std::uint64_t number;
        std::string name;
    };
    std::vector<Found> found;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        constexpr std::string_view suffix = ".json";
        std::error_code typeError;
        // Skips anything but regular files, and names whose middle part would be empty, so a file
        // named exactly prefix + ".json" is not listed.
        if (!it->is_regular_file(typeError) || name.size() <= prefix.size() + suffix.size() ||
            !name.starts_with(prefix) || !name.ends_with(suffix)) {
            continue;
        }
        const std::string_view middle = std::string_view(name).substr(
            prefix.size(), name.size() - prefix.size() - suffix.size());
        // At most 18 digits stay below 10^18 and so fit in std::uint64_t, so stoull cannot
        // overflow; longer digit runs sort with the non-numeric names.
        const bool numeric =
            middle.size() <= 18 &&
            std::all_of(middle.begin(), middle.end(), [](char c) { return c >= '0' && c <= '9'; });
        found.push_back({numeric, numeric ? std::stoull(std::string(middle)) : 0, name});
    }
    // Listing stops at the first error, which then fails the import instead of giving a partial
    // list.
    if (ec) {
        throw storage::IoError("无法读取文件夹“" + storage::DisplayPath(dir) + "”：" +
                               ec.message());
    }
    // Numeric names come first, in number order with equal numbers such as "7" and "007" ordered
    // by name; the rest follow by name. So poet.tang.2000.json sorts before poet.tang.10000.json,
    // which plain name order would reverse.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.numeric != b.numeric) {
            return a.numeric;
        }
        return a.numeric && a.number != b.number ? a.number < b.number : a.name < b.name;
    });
    // An empty listing fails, so each numbered series has at least one volume.
    if (found.empty()) {
        throw ImportError("数据集不完整：“" + storage::DisplayPath(dir) + "”中没有 " +
                          std::string(prefix) + "*.json 文件。");
    }
    std::vector<VolumeFile> files;
    for (const Found& f : found) {
        // The relative path uses '/' and is joined below dist again by DataFile.
        files.push_back({folder + "/" + f.name, f.name});
    }
    return files;
}

// --- the import -----------------------------------------------------------------

struct Category {
    int number;
    std::string_view label;
};

/// The dataset files the import reads by name: all but the numbered volumes
/// of 全唐诗, 全宋诗, 全宋词 and 御定全唐诗, which are counted when listed.
/// With those, the total of the file progress (a test checks that an import
/// reads exactly that many).
constexpr std::size_t kNamedFiles = 40;

// The ten categories in order; run gives each one a folder and a catalog even when it gets no
// library, as 4, 6, 7 and 10 do.
constexpr Category kCategories[] = {
    {1, "诗词库"}, {2, "经典库"}, {3, "合集库"}, {4, "扩展库"}, {5, "教育库"},
    {6, "收藏库"}, {7, "国外库"}, {8, "名著库"}, {9, "用户库"}, {10, "励志库"},
};

class Importer {
public:
    // Keeps a reference to control, which must outlive the Importer; the ImportPoetry overloads
    // keep it alive for the whole run call.
    Importer(fs::path dist, fs::path root, const ImportControl& control)
        : m_dist(std::move(dist)), m_root(std::move(root)), m_control(control) {}

    ImportSummary run() {
        // Runs before any folder or file is made, so the cleanup below can only ever remove what
        // this run wrote.
        refuseExistingCollection();
        // The volume lists are read up front so the progress total is known before the first file;
        // the Tang and Song shi share one folder and differ by prefix, and the empty prefix takes
        // every .json file of its folder.
        m_tangVolumes = volumeFiles(m_dist, "quantangshi", "poet.tang.");
        m_songVolumes = volumeFiles(m_dist, "quantangshi", "poet.song.");
        m_ciVolumes = volumeFiles(m_dist, "songci", "ci.song.");
        m_yudingVolumes = volumeFiles(m_dist, "yudingquantangshi/json", "");
        // The 40 named files are those opened by a fixed name: 2 in poems, 6 in classics, 18 in
        // anthologies, 12 in primers and 2 in prose.
        m_filesTotal = kNamedFiles + m_tangVolumes.size() + m_songVolumes.size() +
                       m_ciVolumes.size() + m_yudingVolumes.size();
        try {
            for (const Category& category : kCategories) {
                m_category = category.number;
                // Creates the category folder even for a category that gets no library.
                m_folder = folderOf(category.number);
                // Collects the library names of this category only, in save order; they become its
                // catalog.
                m_names.clear();
                // The category's entry count for report is the growth of the running total.
                const std::size_t entriesBefore = m_summary.entries;
                switch (category.number) {
                case 1:
                    poems();
                    break;
                case 2:
                    classics();
                    break;
                case 3:
                    anthologies();
                    break;
                case 5:
                    primers();
                    break;
                case 8:
                    prose();
                    break;
                case 9:
                    userLibrary();
                    break;
                default:
                    break;
                }
                m_catalogs.push_back({m_folder, m_names});
                report(category, m_names.size(), m_summary.entries - entriesBefore);
            }
            // A last check so that a cancel during the final library leaves no catalog written.
            checkCancel();
            // Last to first: the first category's catalog marks a finished import.
            for (auto it = m_catalogs.rbegin(); it != m_catalogs.rend(); ++it) {
                const fs::path catalog = storage::CatalogPath(it->first);
                // Each catalog's section lists the category's library names in the order they were
                // saved.
                storage::RewriteCatalog(catalog, storage::kCatalogSection, it->second);
                // Recorded only once the write has returned, for removal should a later catalog
                // fail.
                m_writtenCatalogs.push_back(catalog);
            }
            // A final progress call with an empty path marks the end of the file reading.
            reportFile({});
        } catch (...) {
            removeWrittenFiles();
            throw;
        }
        return m_summary;
    }

private:
    // 诗词库: the Tang and Song shi by dataset volume, the Song ci.
    void poems() {
        // The libraries of category 1 are saved, and so listed in its catalog, in this order: Tang
        // volumes, the Tang supplement, Song volumes, all Song ci, then the three-hundred
        // selection.
        shiVolumes(m_tangVolumes, "全唐诗", "唐");
        {
            Library library("全唐诗·补录");
            const DataFile file = open("quantangshi/唐诗补录.json");
            for (const Node& poem : Node::Root(file).elements()) {
                library.add(shiEntry(poem, "唐"));
            }
            save(library, {"全唐诗", "补录", file.relative(), "首", {}});
        }
        shiVolumes(m_songVolumes, "全宋诗", "宋");
        {
            Library library("全宋词");
            // Every ci volume goes into one library, whereas the shi get one library per volume.
            for (const VolumeFile& volume : m_ciVolumes) {
                const DataFile file = open(volume.relative);
                for (const Node& poem : Node::Root(file).elements()) {
                    library.add(ciEntry(poem));
                }
            }
            save(library, {"全宋词", "", "songci/ci.song.*.json", "首", {}});
        }
        {
            Library library("宋词三百首");
            const DataFile file = open("songci/宋词三百首.json");
            for (const Node& poem : Node::Root(file).elements()) {
                library.add(ciEntry(poem));
            }
            save(library, {"宋词三百首", "", file.relative(), "首", {}});
        }
    }

    void shiVolumes(const std::vector<VolumeFile>& volumes, const std::string& collection,
                    std::string_view dynasty) {
        const int width = widthFor(volumes.size());
        for (std::size_t i = 0; i < volumes.size(); ++i) {
            // Names share one digit width so they sort in volume order, e.g. 58 volumes give
            // 全唐诗·第001册 to 全唐诗·第058册; the part text below uses plain numbers.
            Library library(collection + "·第" + padded(i + 1, width) + "册");
            {
                // The file lives in its own scope so its parsed JSON is freed before the library
                // is saved.
                const DataFile file = open(volumes[i].relative);
                for (const Node& poem : Node::Root(file).elements()) {
                    library.add(shiEntry(poem, dynasty));
                }
            }
            const std::string part = "第 " + std::to_string(i + 1) + " 册，共 " +
                                     std::to_string(volumes.size()) +
                                     " 册（每册为数据集的一个文件）";
            save(library, {collection, part, volumes[i].relative, "首", {}});
        }
    }

    // 经典库: 诗经, 楚辞, 论语 and the other Four Books.
    void classics() {
        {
            Library library("诗经");
            const DataFile file = open("shijing/shijing.json");
            for (const Node& poem : Node::Root(file).elements()) {
                // Chapter and section are joined by "·"; either is left out when empty, and with
                // both empty the origin line is dropped.
                const std::string origin =
                    joined({poem.optString("chapter"), poem.optString("section")}, "·");
                library.add({poem.optString("title"), poem.at("content").text(),
                             Note().add("出处", origin).take()});
            }
            save(library, {"诗经", "", file.relative(), "篇", {}});
        }
        {
            Library library("楚辞");
            const DataFile file = open("chuci/chuci.json");
            for (const Node& poem : Node::Root(file).elements()) {
                library.add({poem.optString("title"), poem.at("content").text(),
                             Note()
                                 .add("作者", poem.optString("author"))
                                 .add("出处", poem.optString("section"))
                                 .take()});
            }
            save(library, {"楚辞", "", file.relative(), "篇", {}});
        }
        {
            Library library("论语");
            const DataFile file = open("lunyu/lunyu.json");
            // The root of this file is itself the array of chapters.
            addChapters(library, Node::Root(file), Note());
            save(library, {"论语", "", file.relative(), "篇", {}});
        }
        {
            Library library("四书五经");
            const std::pair<std::string_view, std::string_view> books[] = {
                {"sishuwujing/daxue.json", "大学"},
                {"sishuwujing/zhongyong.json", "中庸"},
                {"sishuwujing/mengzi.json", "孟子"}};
            for (const auto& [relative, book] : books) {
                const DataFile file = open(std::string(relative));
                Note note;
                note.add("出处", book);
                // 大学 and 中庸 are one part each, 孟子 a list of them.
                const Node root = Node::Root(file);
                if (root.isObject()) {
                    addChapter(library, root, note);
                } else {
                    addChapters(library, root, note);
                }
            }
            // The file list names the folder once and the other two files by name only.
            save(library, {"四书五经", "", "sishuwujing/daxue.json、zhongyong.json、mengzi.json",
                           "篇", Lines{"本库收《大学》《中庸》《孟子》；《论语》另见“论语”库。"}});
        }
    }

    // 合集库: 元曲 and the smaller anthologies, then the imperial Tang anthology.
    void anthologies() {
        {
            Library library("元曲");
            const DataFile file = open("yuanqu/yuanqu.json");
            for (const Node& poem : Node::Root(file).elements()) {
                library.add({poem.optString("title"), poem.at("paragraphs").text(),
                             Note()
                                 .add("作者", poem.optString("author"))
                                 .add("朝代", dynastyName(poem.optString("dynasty")))
                                 .take()});
            }
            save(library, {"元曲", "", file.relative(), "首", {}});
        }
        {
            Library library("花间集");
            // The eleven files are read in this fixed order, preface first, and each poem's note
            // names the volume it came from.
            const std::pair<std::string_view, std::string_view> volumes[] = {
                {"huajianji-0-preface.json", "序"}, {"huajianji-1-juan.json", "卷一"},
                {"huajianji-2-juan.json", "卷二"},  {"huajianji-3-juan.json", "卷三"},
                {"huajianji-4-juan.json", "卷四"},  {"huajianji-5-juan.json", "卷五"},
                {"huajianji-6-juan.json", "卷六"},  {"huajianji-7-juan.json", "卷七"},
                {"huajianji-8-juan.json", "卷八"},  {"huajianji-9-juan.json", "卷九"},
                {"huajianji-x-juan.json", "卷十"}};
            for (const auto& [name, volume] : volumes) {
                const DataFile file = open("wudaishici/huajianji/" + std::string(name));
                for (const Node& poem : Node::Root(file).elements()) {
                    library.add(wudaiEntry(poem, volume));
                }
            }
            save(library, {"花间集", "", "wudaishici/huajianji/*.json", "首", {}});
        }
        {
            Library library("南唐二主词");
            // The preface note is the introduction's desc lines followed by one "name：desc" group
            // per author; an author without a desc adds nothing.
            Lines about;
            {
                const DataFile intro = open("wudaishici/nantang/intro.json");
                // about holds copies of the lines, so the file can be freed at the end of this
                // scope.
                about = Node::Root(intro).optText("desc");
            }
            {
                const DataFile authors = open("wudaishici/nantang/authors.json");
                for (const Node& author : Node::Root(authors).elements()) {
                    const Lines bio =
                        Note().add(author.at("name").string(), author.optString("desc")).take();
                    about.insert(about.end(), bio.begin(), bio.end());
                }
            }
            const DataFile file = open("wudaishici/nantang/poetrys.json");
            for (const Node& poem : Node::Root(file).elements()) {
                // These poems have no volume; the empty value leaves that note line out.
                library.add(wudaiEntry(poem, ""));
            }
            save(library, {"南唐二主词", "", "wudaishici/nantang/*.json", "首", std::move(about)});
        }
        {
            Library library("曹操诗集");
            const DataFile file = open("caocaoshiji/caocao.json");
            for (const Node& poem : Node::Root(file).elements()) {
                library.add({poem.optString("title"), poem.at("paragraphs").text(),
                             Note().add("作者", "曹操").take()});
            }
            save(library, {"曹操诗集", "", file.relative(), "首", {}});
        }
        {
            Library library("纳兰性德诗集");
            const DataFile file = open("nalanxingde/纳兰性德诗集.json");
            for (const Node& poem : Node::Root(file).elements()) {
                // This file keeps its lines under "para" instead of "paragraphs".
                library.add({poem.optString("title"), poem.at("para").text(),
                             Note().add("作者", poem.optString("author")).take()});
            }
            save(library, {"纳兰性德诗集", "", file.relative(), "首", {}});
        }
        {
            Library library("水墨唐诗");
            const DataFile file = open("shuimotangshi/shuimotangshi.json");
            for (const Node& poem : Node::Root(file).elements()) {
                library.add({poem.optString("title"), poem.at("paragraphs").text(),
                             Note()
                                 .add("作者", poem.optString("author"))
                                 .add("题解", poem.optString("prologue"))
                                 .take()});
            }
            save(library, {"水墨唐诗", "", file.relative(), "首", {}});
        }
        yuding();
    }

    /// 御定全唐诗: one file per volume, a hundred volumes to a library. The
    /// poet's biography, repeated with each poem, is left out.
    void yuding() {
        const std::vector<VolumeFile>& volumes = m_yudingVolumes;
        const int width = widthFor(volumes.size());
        // Steps in groups of kYudingVolumesPerLibrary: 250 files give libraries 卷001-100, 卷101-200
        // and a shorter 卷201-250.
        for (std::size_t first = 0; first < volumes.size(); first += kYudingVolumesPerLibrary) {
            const std::size_t last = std::min(first + kYudingVolumesPerLibrary, volumes.size());
            Library library("御定全唐诗·卷" + padded(first + 1, width) + "-" + padded(last, width));
            for (std::size_t i = first; i < last; ++i) {
                const DataFile file = open(volumes[i].relative);
                for (const Node& poem : Node::Root(file).elements()) {
                    library.add({poem.optString("title"), poem.at("paragraphs").text(),
                                 Note()
                                     .add("作者", poem.optString("author"))
                                     .add("卷", poem.optString("volume"))
                                     .addBlock("注释", poem.optText("notes"))
                                     .take()});
                }
            }
            const std::string part = "第 " + std::to_string(first + 1) + "–" +
                                     std::to_string(last) + " 个文件，共 " +
                                     std::to_string(volumes.size()) + " 个";
            // The file entry names the first file by its path below dist and the last by file name
            // only.
            save(library, {"御定全唐诗",
                           part,
                           volumes[first].relative + " 至 " + volumes[last - 1].name,
                           "首",
                           {}});
        }
    }

    // 教育库: the primers.
    void primers() {
        {
            Library library("三字经");
            for (const char* relative :
                 {"mengxue/sanzijing-traditional.json", "mengxue/sanzijing-new.json"}) {
                const DataFile file = open(relative);
                const Node book = Node::Root(file);
                // The edition comes from tags and, when present, is appended to the title in
                // full-width parentheses, which gives the two editions distinct titles.
                const std::string edition = book.optString("tags");
                std::string title = book.optString("title");
                if (!edition.empty()) {
                    title += "（" + edition + "）";
                }
                library.add(
                    {title, book.at("paragraphs").text(),
                     Note().add("作者", book.optString("author")).add("版本", edition).take()});
            }
            save(
                library,
                {"三字经", "", "mengxue/sanzijing-traditional.json、sanzijing-new.json", "篇", {}});
        }
        {
            Library library("百家姓");
            const DataFile file = open("mengxue/baijiaxing.json");
            const Node book = Node::Root(file);
            Lines origins;
            // origin is optional; each element becomes "surname：place", and either side may be
            // empty.
            if (const auto list = book.find("origin")) {
                for (const Node& origin : list->elements()) {
                    origins.push_back(origin.optString("surname") + "：" +
                                      origin.optString("place"));
                }
            }
            library.add({book.optString("title"), book.at("paragraphs").text(),
                         Note()
                             .add("作者", book.optString("author"))
                             .add("朝代", book.optString("tags"))
                             .addBlock("郡望", origins)
                             .take()});
            save(library, {"百家姓", "", file.relative(), "篇", {}});
        }
        {
            Library library("千字文");
            const DataFile file = open("mengxue/qianziwen.json");
            const Node book = Node::Root(file);
            library.add({book.optString("title"), book.at("paragraphs").text(),
                         Note()
                             .add("作者", book.optString("author"))
                             .add("朝代", book.optString("tags"))
                             .addBlock("拼音", book.optText("spells"))
                             .take()});
            save(library, {"千字文", "", file.relative(), "篇", {}});
        }
        {
            Library library("弟子规");
            const DataFile file = open("mengxue/dizigui.json");
            const Node book = Node::Root(file);
            // This note carries only the author and is copied for each chapter by addChapters.
            Note note;
            note.add("作者", book.optString("author"));
            addChapters(library, book.at("content"), note);
            save(library, {"弟子规", "", file.relative(), "篇", {}});
        }
        typedPoems("千家诗", "mengxue/qianjiashi.json");
        typedPoems("唐诗三百首", "mengxue/tangshisanbaishou.json");
        volumedChapters("声律启蒙", "mengxue/shenglvqimeng.json");
        volumedChapters("幼学琼林", "mengxue/youxueqionglin.json");
        {
            Library library("增广贤文");
            const DataFile file = open("mengxue/zengguangxianwen.json");
            const Node book = Node::Root(file);
            Note note;
            note.add("作者", book.optString("author"));
            addChapters(library, book.at("content"), note);
            save(library, {"增广贤文", "", file.relative(), "篇", book.optText("abstract")});
        }
        {
            Library library("朱子家训");
            const DataFile file = open("mengxue/zhuzijiaxun.json");
            const Node book = Node::Root(file);
            library.add({book.optString("title"), book.at("paragraphs").text(),
                         Note().add("作者", book.optString("author")).take()});
            save(library, {"朱子家训", "", file.relative(), "篇", {}});
        }
        {
            Library library("文字蒙求");
            const DataFile file = open("mengxue/wenzimengqiu.json");
            const Node book = Node::Root(file);
            const std::string author = book.optString("author");
            // An optional preface becomes the first entry, titled "序", before the parts of
            // content.
            if (const auto preface = book.find("preface")) {
                library.add({"序", preface->text(), Note().add("作者", author).take()});
            }
            for (const Node& part : book.at("content").elements()) {
                library.add({part.optString("title"), part.at("paragraphs").text(),
                             Note().add("作者", author).take()});
            }
            save(library, {"文字蒙求", "", file.relative(), "篇", book.optText("abstract")});
        }
    }

    /// An anthology grouped by form ({type, content: poems}); a poem of a
    /// cycle may hold its numbered parts as groups.
    void typedPoems(const std::string& name, const std::string& relative) {
        Library library(name);
        const DataFile file = open(relative);
        for (const Node& group : Node::Root(file).at("content").elements()) {
            const std::string form = group.optString("type");
            for (const Node& poem : group.at("content").elements()) {
                // A poem of a cycle is titled by its subchapter, any other by its chapter.
                const std::string sub = poem.optString("subchapter");
                library.add(
                    {sub.empty() ? poem.optString("chapter") : sub,
                     groupedText(poem.at("paragraphs")),
                     Note().add("作者", poem.optString("author")).add("体裁", form).take()});
            }
        }
        save(library, {name, "", relative, "首", {}});
    }

    /// A primer in volumes of chapters ({title, content: [{chapter, paragraphs}]}).
    void volumedChapters(const std::string& name, const std::string& relative) {
        Library library(name);
        const DataFile file = open(relative);
        const Node book = Node::Root(file);
        const std::string author = book.optString("author");
        for (const Node& volume : book.at("content").elements()) {
            // A fresh Note per volume, so each chapter's note names its own volume.
            Note note;
            note.add("作者", author).add("卷", volume.optString("title"));
            addChapters(library, volume.at("content"), note);
        }
        save(library, {name, "", relative, "篇", book.optText("abstract")});
    }

    // 名著库: 古文观止 and 幽梦影.
    void prose() {
        {
            Library library("古文观止");
            const DataFile file = open("mengxue/guwenguanzhi.json");
            const Node book = Node::Root(file);
            for (const Node& volume : book.at("content").elements()) {
                const std::string volumeTitle = volume.optString("title");
                for (const Node& piece : volume.at("content").elements()) {
                    // "先秦：左丘明": the period, then the author.
                    std::string author(storage::TrimBlanks(piece.optString("author")));
                    std::string period;
                    // Split at the first full-width colon, three bytes in UTF-8; without one the
                    // whole value stays the author and no period line is written.
                    if (const auto colon = author.find("："); colon != std::string::npos) {
                        period = author.substr(0, colon);
                        author = author.substr(colon + std::string_view("：").size());
                    }
                    library.add({piece.optString("chapter"), piece.at("paragraphs").text(),
                                 Note()
                                     .add("作者", author)
                                     .add("朝代", period)
                                     .add("出处", piece.optString("source"))
                                     .add("卷", volumeTitle)
                                     .take()});
                }
            }
            save(library, {"古文观止", "", file.relative(), "篇", book.optText("abstract")});
        }
        {
            Library library("幽梦影");
            const DataFile file = open("youmengying/youmengying.json");
            const std::vector<Node> sayings = Node::Root(file).elements();
            // The sayings have no titles in the data, so they are numbered from 1 with a shared
            // width, e.g. 第001则 when there are fewer than 1000.
            const int width = widthFor(sayings.size());
            for (std::size_t i = 0; i < sayings.size(); ++i) {
                library.add({"第" + padded(i + 1, width) + "则", sayings[i].at("content").text(),
                             Note().addBlock("评语", sayings[i].optText("comment")).take()});
            }
            save(library, {"幽梦影", "", file.relative(), "则", {}});
        }
    }

    // 用户库: one empty library for the user's own texts.
    void userLibrary() {
        // No data is read: the library has no entries and, with an empty file list, its preface
        // has no data file or source lines.
        Library library("我的诗词");
        save(library,
             {"我的诗词", "", "", "篇", Lines{"这是您自己的诗文库，可在读写模式下添加作品。"}});
    }

    // --- bookkeeping ---

    /// A dataset file, read once the caller has been told and has not asked
    /// to stop (also in answer to being told).
    DataFile open(const std::string& relative) {
        // Progress is reported before the read and counted only after the file parsed, so done
        // counts finished files; the cancel check comes after the report, so a cancel set from
        // within the callback stops before the read.
        reportFile(relative);
        checkCancel();
        DataFile file(m_dist, relative);
        ++m_filesDone;
        return file;
    }

    void checkCancel() const {
        // cancel is optional; a null pointer means the import cannot be cancelled.
        if (m_control.cancel != nullptr && m_control.cancel->load()) {
            throw ImportCancelled();
        }
    }

    void reportFile(const std::string& relative) {
        if (m_control.fileProgress) {
            // The max keeps done from passing total should more files be read than were counted.
            m_control.fileProgress({m_filesDone, std::max(m_filesTotal, m_filesDone), relative});
        }
    }

    fs::path folderOf(int number) {
        const fs::path folder = storage::CategoryFolder(m_root, number);
        std::error_code ec;
        fs::create_directories(folder, ec);
        // An error, or a path that is not a folder afterwards, fails with IoError.
        if (ec || !fs::is_directory(folder)) {
            throw storage::IoError("无法创建文件夹“" + storage::DisplayPath(folder) + "”：" +
                                   ec.message());
        }
        return folder;
    }

    void save(Library& library, const Source& source) {
        // The path is recorded right after saving so the cleanup in run can remove it if a later
        // step fails.
        const fs::path path = library.save(m_folder, source);
        m_written.push_back(path);
        m_names.push_back(library.name());
        if (library.name() == kWelcomeLibrary) {
            // The welcome library is found by category number and its 0-based position in that
            // category's catalog list.
            m_summary.welcome = {m_category, static_cast<int>(m_names.size()) - 1};
        }
        ++m_summary.libraries;
        // entries() is read after the save, the same count the preface shows.
        m_summary.entries += library.entries();
    }

    void report(const Category& category, std::size_t libraries, std::size_t entries) {
        if (!m_control.categoryDone) {
            return;
        }
        std::string line =
            "[" + std::to_string(category.number) + "/10] " + std::string(category.label) + "：";
        // A category with no library reports "无库" instead of counts.
        line += libraries == 0
                    ? std::string("无库")
                    : std::to_string(libraries) + " 个库，" + std::to_string(entries) + " 篇";
        m_control.categoryDone(line);
    }

    /// The import only creates a collection: a category folder that already
    /// holds a catalog or a library file belongs to someone.
    void refuseExistingCollection() const {
        for (const Category& category : kCategories) {
            const fs::path folder = storage::CategoryFolder(m_root, category.number);
            std::error_code ec;
            if (!fs::is_directory(folder, ec)) {
                continue;
            }
            for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
                // Names are lowered in their Latin letters, so a catalog or library file matches
                // whatever its case.
                const std::string name = storage::LowerLatin(it->path().filename().string());
                if (name == storage::kCatalogFile || name.ends_with(storage::kLibraryExtension)) {
                    throw ImportError("“" + storage::DisplayPath(m_root) + "”中已有诗文集（" +
                                      storage::DisplayPath(it->path()) +
                                      "），导入只新建诗文集，不会覆盖已有的库。");
                }
            }
            // A folder that cannot be listed fails the import instead of being taken as empty.
            if (ec) {
                throw storage::IoError("无法读取文件夹“" + storage::DisplayPath(folder) + "”：" +
                                       ec.message());
            }
        }
    }

    // noexcept and ignoring errors, so the cleanup inside the catch in run cannot replace the
    // exception being rethrown.
    void removeWrittenFiles() noexcept {
        std::error_code ignored;
        for (const fs::path& path : m_writtenCatalogs) {
            fs::remove(path, ignored);
        }
        for (const fs::path& path : m_written) {
            fs::remove(path, ignored);
        }
    }

    fs::path m_dist;
    fs::path m_root;
    const ImportControl& m_control;
    std::vector<VolumeFile> m_tangVolumes;
    std::vector<VolumeFile> m_songVolumes;
    std::vector<VolumeFile> m_ciVolumes;
    std::vector<VolumeFile> m_yudingVolumes;
    // Named plus listed volume files, fixed before the first open.
    std::size_t m_filesTotal = 0;
    // Files read and parsed so far.
    std::size_t m_filesDone = 0;
    // Number of the category being built, for the welcome library's place in save.
    int m_category = 0;
    fs::path m_folder;
    std::vector<std::string> m_names;
    // One (folder, library names) pair per category, in category order, written out only at the
    // end of run.
    std::vector<std::pair<fs::path, std::vector<std::string>>> m_catalogs;
    // Library files saved by this run, removed again if the run fails.
    std::vector<fs::path> m_written;
    std::vector<fs::path> m_writtenCatalogs;
    ImportSummary m_summary;
};

} // namespace

// A given title that differs from the tune is returned untrimmed as given; an empty tune also
// keeps the title, even an empty one. Only an empty title or one equal to the tune is replaced:
// title and tune both "水调歌头" with first line "明月几时有，把酒问青天。" give "水调歌头·明月几时有".
std::string DistinctCiTitle(std::string_view title, std::string_view tune, const Lines& text) {
    const std::string_view givenTitle = storage::TrimBlanks(title);
    const std::string_view givenTune = storage::TrimBlanks(tune);
    if (givenTune.empty() || (!givenTitle.empty() && givenTitle != givenTune)) {
        return std::string(title);
    }
    // Only the first non-blank line counts; if its first phrase is empty, or there is no such
    // line, the tune alone is the title.
    for (const std::string& line : text) {
        if (storage::TrimBlanks(line).empty()) {
            continue;
        }
        const std::string_view phrase = firstPhrase(line);
        return phrase.empty() ? std::string(givenTune)
                              : std::string(givenTune) + "·" + std::string(phrase);
    }
    return std::string(givenTune);
}

fs::path FindDatasetFolder(const fs::path& dataset) {
    std::error_code ec;
    // dist is tried first, so a dist folder holding quantangshi wins over the dataset folder
    // itself; an error checking either counts as no folder.
    for (const fs::path& candidate : {dataset / "dist", dataset}) {
        if (fs::is_directory(candidate / "quantangshi", ec)) {
            return candidate;
        }
    }
    throw ImportError(
        "“" + storage::DisplayPath(dataset) +
        "”不是 chinese-poetry 数据集：其中（或其 dist 文件夹中）没有 quantangshi 文件夹。");
}

ImportSummary ImportPoetry(const fs::path& dataset, const fs::path& root,
                           const ProgressFn& progress) {
    // This overload sets only the per-category callback: no file progress and no cancelling.
    ImportControl control;
    control.categoryDone = progress;
    return ImportPoetry(dataset, root, control);
}

ImportSummary ImportPoetry(const fs::path& dataset, const fs::path& root,
                           const ImportControl& control) {
    // The dataset folder is located first, so a wrong dataset path fails before the collection
    // check.
    return Importer(FindDatasetFolder(dataset), root, control).run();
}

} // namespace poetryimport
