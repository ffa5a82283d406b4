// The chinese-poetry importer on a small dataset in the real one's shape
// (tests/data/poetry-fixture): the catalogs of the ten categories, the
// library layout, every entry's text against the JSON it came from, and
// failures that leave no library listed that was not completely written.
#include "../storage/testsupport.h"
#include "qmcrun.h"
#include "storage/catalog.h"
#include "storage/container.h"
#include "storage/fileio.h"
#include "storage/librarylayout.h"
#include "storage/poetryimport.h"
#include "storage/textcodec.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

namespace fs = std::filesystem;
using Json = nlohmann::json;
using poetryimport::ImportError;
using poetryimport::ImportPoetry;
using storage::Container;
using storage::Lines;

namespace {

// The path is built once, on first call, from the QM_TEST_DATA root. Every later call returns the
// same object.
const fs::path& fixture() {
    static const fs::path path = fs::path(QM_TEST_DATA) / "poetry-fixture";
    return path;
}

// Reads a fixture file by its path below the fixture root and parses it whole. A missing file or
// malformed JSON throws, which fails the calling test.
Json fixtureJson(const std::string& relative) {
    const testsupport::Bytes bytes = storage::ReadFileBytes(fixture() / relative);
    return Json::parse(bytes.begin(), bytes.end());
}

// These two helpers convert between the UTF-8 used in the expectations and the GB18030 form in
// which libraries store their text.
std::string gb(std::string_view utf8) {
    return storage::Utf8ToGb18030(utf8);
}

std::string utf8(std::string_view stored) {
    return storage::Gb18030ToUtf8(stored);
}

// Converts line by line and keeps the count and order, including empty lines.
Lines utf8(const Lines& stored) {
    Lines out;
    for (const std::string& line : stored) {
        out.push_back(utf8(line));
    }
    return out;
}

fs::path categoryFolder(const fs::path& root, int number) {
    return storage::CategoryFolder(root, number);
}

// Gives the library names that the category's catalog lists, in catalog order.
std::vector<std::string> catalogOf(const fs::path& root, int number) {
    return storage::ReadCatalog(storage::CatalogPath(categoryFolder(root, number)));
}

/// A library file as the workbench reads it, with UTF-8 accessors.
struct Library {
    // The loaded container. Its items are read through the storage index helpers, never by fixed
    // positions.
    Container list;

    static Library Load(const fs::path& root, int category, std::string_view name) {
        Library library;
        library.list.LoadFromFile(storage::LibraryPath(categoryFolder(root, category), name));
        return library;
    }
    std::size_t entries() const { return storage::EntryCount(list); }
    // Titles come from the single title list item, not from each entry's description, so they are
    // not cut to 255 bytes. at() throws when i is past the list.
    std::string title(std::size_t i) const {
        return utf8(list.GetArrayItem(storage::kTitleListItem).GetList().at(i));
    }
    Lines text(std::size_t i) const {
        return utf8(list.GetArrayItem(storage::EntryItemIndex(i)).GetList());
    }
    Lines note(std::size_t i) const {
        return utf8(list.GetArrayItem(storage::EntryNoteIndex(i)).GetList());
    }
    Lines preface() const { return utf8(list.GetArrayItem(storage::kPrefaceItem).GetList()); }
};

/// What one entry must hold: its title, its text, and lines its note has.
struct Expected {
    std::string title;
    Lines text;
    Lines noteHas;
};

// The count is asserted first, so the loop below never indexes past the library. Titles and texts
// must match exactly. The note is only checked to contain each expected line, with order and any
// other lines left free.
void expectEntries(const Library& library, const std::vector<Expected>& expected) {
    ASSERT_EQ(library.entries(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i) + " " + expected[i].title);
        EXPECT_EQ(library.title(i), expected[i].title);
        EXPECT_EQ(library.text(i), expected[i].text);
        const Lines note = library.note(i);
        for (const std::string& line : expected[i].noteHas) {
            EXPECT_NE(std::find(note.begin(), note.end(), line), note.end())
                << "note lacks \"" << line << "\"";
        }
    }
}

/// The title a dataset title becomes: one line without the blanks around
/// it, "无题" when there is none.
std::string titleOf(const Json& object, const char* key) {
    // A missing or non-string value counts as empty. Tabs and line breaks become spaces, then the
    // leading and trailing spaces are cut. For example, "\t静夜思\r\n" becomes "静夜思". An all-blank
    // title is cleared by the first erase (npos count), and the second erase then works on an
    // empty string, so it becomes "无题".
    std::string title =
        object.contains(key) && object[key].is_string() ? object[key].get<std::string>() : "";
    std::replace_if(
        title.begin(), title.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; },
        ' ');
    title.erase(0, title.find_first_not_of(' '));
    title.erase(title.find_last_not_of(' ') + 1);
    return title.empty() ? "无题" : title;
}

/// A Song ci's title in the collection: its tune, "·" and its first line up
/// to the first Chinese punctuation mark (the fixture's ci have no titles of
/// their own).
std::string ciTitleOf(const Json& ci) {
    // Finds the earliest of the full-width marks. find returns npos for an absent mark, so min
    // keeps the nearer one. For example, "软草平莎过雨新，…" gives "浣溪沙·软草平莎过雨新". ASCII marks are not
    // searched here; DistinctCiTitle's own table covers them.
    const std::string tune = ci["rhythmic"].get<std::string>();
    const std::string first =
        ci["paragraphs"].empty() ? "" : ci["paragraphs"][0].get<std::string>();
    std::size_t end = first.size();
    for (const char* mark : {"，", "。", "、", "；", "：", "？", "！"}) {
        end = std::min(end, first.find(mark));
    }
    return first.empty() ? tune : tune + "·" + first.substr(0, end);
}

/// Paragraphs as lines; no paragraphs is one empty line.
Lines linesOf(const Json& paragraphs) {
    // get throws unless paragraphs is an array of strings. The empty line stands for a work with
    // no paragraphs, matching what the importer stores.
    Lines lines = paragraphs.get<Lines>();
    if (lines.empty()) {
        lines.emplace_back();
    }
    return lines;
}

// The ten catalogs of the fixture's collection.
const std::map<int, std::vector<std::string>> kCatalogs = {
    {1,
     {"全唐诗·第001册", "全唐诗·第002册", "全唐诗·第003册", "全唐诗·补录", "全宋诗·第001册",
      "全宋诗·第002册", "全宋词", "宋词三百首"}},
    {2, {"诗经", "楚辞", "论语", "四书五经"}},
    {3,
     {"元曲", "花间集", "南唐二主词", "曹操诗集", "纳兰性德诗集", "水墨唐诗",
      "御定全唐诗·卷001-002"}},
    {4, {}},
    {5,
     {"三字经", "百家姓", "千字文", "弟子规", "千家诗", "唐诗三百首", "声律启蒙", "幼学琼林",
      "增广贤文", "朱子家训", "文字蒙求"}},
    {6, {}},
    {7, {}},
    {8, {"古文观止", "幽梦影"}},
    {9, {"我的诗词"}},
    {10, {}},
};

/// The fixture imported once for the tests that only read the result.
class PoetryImport : public ::testing::Test {
protected:
    // Runs the import once for the whole suite into a heap-held temp dir, which lives until
    // TearDownTestSuite. Any exception is kept as text rather than rethrown, so each test can
    // report it in SetUp.
    static void SetUpTestSuite() {
        s_dir = new testsupport::TempDir;
        try {
            // Every progress line the import reports is collected for the count check in the
            // catalog test.
            s_summary = ImportPoetry(fixture(), root(),
                                     [](const std::string& line) { s_progress.push_back(line); });
        } catch (const std::exception& e) {
            s_error = e.what();
        }
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    // Makes every fixture test fail at once with the import's message when the suite-wide import
    // threw.
    void SetUp() override { ASSERT_TRUE(s_error.empty()) << s_error; }

    static fs::path root() { return s_dir->path() / "root"; }
    static Library load(int category, std::string_view name) {
        return Library::Load(root(), category, name);
    }

    // Suite-wide state, written only in SetUpTestSuite and read by all tests of this fixture.
    static inline testsupport::TempDir* s_dir = nullptr;
    static inline poetryimport::ImportSummary s_summary;
    static inline std::vector<std::string> s_progress;
    static inline std::string s_error;
};

// For every category: the folder has its standard name, the catalog exists and lists exactly the
// expected names, and the folder holds nothing but the catalog and one .qmc file per listed
// library. Empty categories therefore hold just their catalog.
TEST_F(PoetryImport, EveryCategoryHasItsCatalogAndNothingElse) {
    std::size_t libraries = 0;
    for (const auto& [number, names] : kCatalogs) {
        SCOPED_TRACE("category " + std::to_string(number));
        const fs::path folder = categoryFolder(root(), number);
        EXPECT_EQ(folder.filename(), storage::CategoryFolderName(number));
        ASSERT_TRUE(fs::is_regular_file(storage::CatalogPath(folder)));
        EXPECT_EQ(catalogOf(root(), number), names);
        std::set<std::string> files;
        for (const fs::directory_entry& item : fs::directory_iterator(folder)) {
            files.insert(item.path().filename().string());
        }
        std::set<std::string> expected{std::string(storage::kCatalogFile)};
        for (const std::string& name : names) {
            expected.insert(name + ".qmc");
        }
        EXPECT_EQ(files, expected);
        libraries += names.size();
    }
    // The summary's library count must equal the sum of all catalog sizes, and the import must
    // report exactly one progress line per category.
    EXPECT_EQ(s_summary.libraries, libraries);
    EXPECT_EQ(s_progress.size(), 10u);
}

// Checks every library's container. There are four fixed items (format header, title list,
// preface, preface note) plus a text item and a note item for each entry. So n titles give 2n + 4
// items; for example, 2 titles give 8. Item 0 carries the format number 5 as its description and
// holds one empty line.
TEST_F(PoetryImport, EveryLibraryHasTheLibraryLayout) {
    std::size_t entries = 0;
    for (const auto& [number, names] : kCatalogs) {
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            const Library library = load(number, name);
            const Container& list = library.list;
            ASSERT_GE(list.GetCount(), 4u);
            const auto& titles = list.GetArrayItem(storage::kTitleListItem);
            const std::size_t n = titles.GetList().size();
            EXPECT_EQ(list.GetCount(), 2 * n + 4);
            EXPECT_EQ(storage::FormatNumber(list), 5);
            EXPECT_EQ(list.GetArrayItem(0).Description, "5");
            EXPECT_EQ(list.GetArrayItem(0).GetList(), Lines{""});
            EXPECT_EQ(titles.Description, "L1");
            EXPECT_EQ(list.GetArrayItem(storage::kPrefaceItem).Description, gb(name));
            EXPECT_EQ(list.GetArrayItem(storage::kPrefaceNoteItem).Description, "");
            // Items with no text are still not marked empty. The checks below expect the same for
            // every entry's text and note.
            EXPECT_FALSE(list.GetArrayItem(storage::kPrefaceNoteItem).GetEmpty());
            for (std::size_t i = 0; i < n; ++i) {
                const std::string& title = titles.GetList()[i];
                const auto& main = list.GetArrayItem(storage::EntryItemIndex(i));
                // The stored description is the title, cut to 255 bytes.
                EXPECT_EQ(main.Description,
                          title.substr(0, storage::Gb18030PrefixLength(title, 255)));
                EXPECT_FALSE(main.GetEmpty());
                EXPECT_EQ(list.GetArrayItem(storage::EntryNoteIndex(i)).Description, "");
                EXPECT_FALSE(list.GetArrayItem(storage::EntryNoteIndex(i)).GetEmpty());
            }
            // Every item is stored compressed with Ident 0.
            for (const auto& item : list.items()) {
                EXPECT_TRUE(item.Compressed);
                EXPECT_EQ(item.Ident, 0);
            }
            const Lines preface = library.preface();
            ASSERT_FALSE(preface.empty());
            EXPECT_EQ(preface.front(), name);
            // The preface must name the library first and contain a line starting "收录：" followed
            // by the entry count and a space.
            EXPECT_NE(std::find_if(preface.begin(), preface.end(),
                                   [&](const std::string& line) {
                                       return line.starts_with("收录：" + std::to_string(n) + " ");
                                   }),
                      preface.end());
            // Category 9 holds the user's own library, which is not made from the dataset. So its
            // preface has no source line, while every other preface has exactly one.
            const bool fromDataset = number != 9;
            EXPECT_EQ(std::count(preface.begin(), preface.end(),
                                 "数据来源：chinese-poetry 2.0.1（MIT 许可）"),
                      fromDataset ? 1 : 0);
            entries += n;
        }
    }
    EXPECT_EQ(s_summary.entries, entries);
}

// One library built from files that are each a JSON array of works. The keys name the fields that
// give each entry's title, text and author.
struct FlatCase {
    int category;
    const char* library;
    std::vector<const char*> files; ///< in the order the library holds them
    const char* titleKey;           ///< "rhythmic": a Song ci, see ciTitleOf
    const char* textKey;
    const char* authorKey; ///< nullptr when the file names no author
};

// Files that are one array of poems: every poem, in order, with its text as
// the JSON has it. The volumes of a collection come in numeric order.
TEST_F(PoetryImport, PoemsAreImportedWhole) {
    const std::vector<FlatCase> cases = {
        {1, "全唐诗·第001册", {"quantangshi/poet.tang.0.json"}, "title", "paragraphs", "author"},
        {1, "全唐诗·第002册", {"quantangshi/poet.tang.2000.json"}, "title", "paragraphs", "author"},
        {1,
         "全唐诗·第003册",
         {"quantangshi/poet.tang.10000.json"},
         "title",
         "paragraphs",
         "author"},
        {1, "全唐诗·补录", {"quantangshi/唐诗补录.json"}, "title", "paragraphs", "author"},
        {1, "全宋诗·第001册", {"quantangshi/poet.song.0.json"}, "title", "paragraphs", "author"},
        {1, "全宋诗·第002册", {"quantangshi/poet.song.1000.json"}, "title", "paragraphs", "author"},
        {1,
         "全宋词",
         {"songci/ci.song.0.json", "songci/ci.song.1000.json", "songci/ci.song.2019y.json"},
         "rhythmic",
         "paragraphs",
         "author"},
        {1, "宋词三百首", {"songci/宋词三百首.json"}, "rhythmic", "paragraphs", "author"},
        {2, "诗经", {"shijing/shijing.json"}, "title", "content", nullptr},
        {2, "楚辞", {"chuci/chuci.json"}, "title", "content", "author"},
        {2, "论语", {"lunyu/lunyu.json"}, "chapter", "paragraphs", nullptr},
        {3, "元曲", {"yuanqu/yuanqu.json"}, "title", "paragraphs", "author"},
        {3,
         "花间集",
         {"wudaishici/huajianji/huajianji-0-preface.json",
          "wudaishici/huajianji/huajianji-1-juan.json",
          "wudaishici/huajianji/huajianji-2-juan.json",
          "wudaishici/huajianji/huajianji-3-juan.json",
          "wudaishici/huajianji/huajianji-4-juan.json",
          "wudaishici/huajianji/huajianji-5-juan.json",
          "wudaishici/huajianji/huajianji-6-juan.json",
          "wudaishici/huajianji/huajianji-7-juan.json",
          "wudaishici/huajianji/huajianji-8-juan.json",
          "wudaishici/huajianji/huajianji-9-juan.json",
          "wudaishici/huajianji/huajianji-x-juan.json"},
         "title",
         "paragraphs",
         "author"},
        {3, "南唐二主词", {"wudaishici/nantang/poetrys.json"}, "title", "paragraphs", "author"},
        {3, "曹操诗集", {"caocaoshiji/caocao.json"}, "title", "paragraphs", nullptr},
        {3, "纳兰性德诗集", {"nalanxingde/纳兰性德诗集.json"}, "title", "para", "author"},
        {3, "水墨唐诗", {"shuimotangshi/shuimotangshi.json"}, "title", "paragraphs", "author"},
        {3,
         "御定全唐诗·卷001-002",
         {"yudingquantangshi/json/001.json", "yudingquantangshi/json/002.json"},
         "title",
         "paragraphs",
         "author"},
    };
    // The expectation is rebuilt from the fixture JSON in the order the library must hold it: file
    // by file, and work by work within each file. Only the author line of the note is checked
    // here.
    for (const FlatCase& c : cases) {
        SCOPED_TRACE(c.library);
        std::vector<Expected> expected;
        for (const char* file : c.files) {
            for (const Json& poem : fixtureJson(file)) {
                const bool ci = std::string_view(c.titleKey) == "rhythmic";
                Expected e{
                    ci ? ciTitleOf(poem) : titleOf(poem, c.titleKey), linesOf(poem[c.textKey]), {}};
                if (c.authorKey) {
                    e.noteHas.push_back("作者：" + poem[c.authorKey].get<std::string>());
                }
                expected.push_back(std::move(e));
            }
        }
        // Guards against a case whose files parsed to nothing, which would otherwise only check
        // that the library is empty too.
        ASSERT_FALSE(expected.empty());
        expectEntries(load(c.category, c.library), expected);
    }
}

// Works whose JSON nests volumes, forms or chapters: flattened in order, with
// the grouping kept in the note.
TEST_F(PoetryImport, NestedWorksAreFlattenedInOrder) {
    // Each case computes its expectation lazily from the fixture, so a bad fixture fails inside
    // that case's trace.
    struct NestedCase {
        int category;
        const char* library;
        std::function<std::vector<Expected>()> expected;
    };
    // Each chapter object becomes one entry, titled by its "chapter" and holding its paragraphs.
    // All chapters share the same required note lines.
    auto chapters = [](const Json& list, const Lines& noteHas) {
        std::vector<Expected> out;
        for (const Json& chapter : list) {
            out.push_back(
                {chapter["chapter"].get<std::string>(), linesOf(chapter["paragraphs"]), noteHas});
        }
        return out;
    };
    // Works are grouped by form. A poem's paragraphs may mix plain strings with objects that carry
    // a "subchapter" heading followed by their own lines. The heading is kept as a text line
    // before those lines. When subtitled is set and the poem has a string subchapter, that string
    // is the title instead of the chapter.
    auto byForm = [](const char* file, bool subtitled) {
        std::vector<Expected> out;
        const Json book = fixtureJson(file);
        for (const Json& form : book["content"]) {
            for (const Json& poem : form["content"]) {
                Lines text;
                for (const Json& part : poem["paragraphs"]) {
                    if (part.is_object()) {
                        text.push_back(part["subchapter"].get<std::string>());
                        for (const Json& line : part["paragraphs"]) {
                            text.push_back(line.get<std::string>());
                        }
                    } else {
                        text.push_back(part.get<std::string>());
                    }
                }
                const bool sub = subtitled && poem["subchapter"].is_string();
                out.push_back({(sub ? poem["subchapter"] : poem["chapter"]).get<std::string>(),
                               text,
                               {"作者：" + poem["author"].get<std::string>(),
                                "体裁：" + form["type"].get<std::string>()}});
            }
        }
        return out;
    };
    // Volumes are flattened in order. Each chapter's note names the book's author and its volume's
    // title.
    auto byVolume = [&](const char* file) {
        const Json book = fixtureJson(file);
        std::vector<Expected> out;
        for (const Json& volume : book["content"]) {
            const auto part =
                chapters(volume["content"], {"作者：" + book["author"].get<std::string>(),
                                             "卷：" + volume["title"].get<std::string>()});
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    };
    const std::vector<NestedCase> cases = {
        {2, "四书五经",
         [&] {
             std::vector<Expected> out;
             const Json daxue = fixtureJson("sishuwujing/daxue.json");
             const Json zhongyong = fixtureJson("sishuwujing/zhongyong.json");
             out.push_back({daxue["chapter"].get<std::string>(),
                            linesOf(daxue["paragraphs"]),
                            {"出处：大学"}});
             out.push_back({zhongyong["chapter"].get<std::string>(),
                            linesOf(zhongyong["paragraphs"]),
                            {"出处：中庸"}});
             const auto mengzi = chapters(fixtureJson("sishuwujing/mengzi.json"), {"出处：孟子"});
             out.insert(out.end(), mengzi.begin(), mengzi.end());
             return out;
         }},
        {5, "三字经",
         [] {
             std::vector<Expected> out;
             for (const char* file :
                  {"mengxue/sanzijing-traditional.json", "mengxue/sanzijing-new.json"}) {
                 const Json book = fixtureJson(file);
                 out.push_back({book["title"].get<std::string>() + "（" +
                                    book["tags"].get<std::string>() + "）",
                                linesOf(book["paragraphs"]),
                                {"版本：" + book["tags"].get<std::string>()}});
             }
             return out;
         }},
        {5, "百家姓",
         [] {
             // The note must hold the dynasty line, a bare "郡望：" heading, and the first origin as
             // "surname：place".
             const Json book = fixtureJson("mengxue/baijiaxing.json");
             const Json& first = book["origin"][0];
             return std::vector<Expected>{{book["title"].get<std::string>(),
                                           linesOf(book["paragraphs"]),
                                           {"朝代：" + book["tags"].get<std::string>(), "郡望：",
                                            first["surname"].get<std::string>() + "：" +
                                                first["place"].get<std::string>()}}};
         }},
        {5, "千字文",
         [] {
             const Json book = fixtureJson("mengxue/qianziwen.json");
             // The note must hold the author, a bare "拼音：" heading, and the first line of the
             // spellings.
             return std::vector<Expected>{{book["title"].get<std::string>(),
                                           linesOf(book["paragraphs"]),
                                           {"作者：" + book["author"].get<std::string>(), "拼音：",
                                            book["spells"][0].get<std::string>()}}};
         }},
        {5, "弟子规",
         [&] {
             const Json book = fixtureJson("mengxue/dizigui.json");
             return chapters(book["content"], {"作者：" + book["author"].get<std::string>()});
         }},
        {5, "千家诗", [&] { return byForm("mengxue/qianjiashi.json", false); }},
        {5, "唐诗三百首", [&] { return byForm("mengxue/tangshisanbaishou.json", true); }},
        {5, "声律启蒙", [&] { return byVolume("mengxue/shenglvqimeng.json"); }},
        {5, "幼学琼林", [&] { return byVolume("mengxue/youxueqionglin.json"); }},
        {5, "增广贤文",
         [&] {
             const Json book = fixtureJson("mengxue/zengguangxianwen.json");
             return chapters(book["content"], {});
         }},
        {5, "朱子家训",
         [] {
             const Json book = fixtureJson("mengxue/zhuzijiaxun.json");
             return std::vector<Expected>{{book["title"].get<std::string>(),
                                           linesOf(book["paragraphs"]),
                                           {"作者：" + book["author"].get<std::string>()}}};
         }},
        {5, "文字蒙求",
         [] {
             const Json book = fixtureJson("mengxue/wenzimengqiu.json");
             // The book's preface becomes a first entry titled "序", ahead of its parts.
             std::vector<Expected> out{{"序", linesOf(book["preface"]), {}}};
             for (const Json& part : book["content"]) {
                 out.push_back({part["title"].get<std::string>(), linesOf(part["paragraphs"]), {}});
             }
             return out;
         }},
        {8, "古文观止",
         [] {
             std::vector<Expected> out;
             const Json book = fixtureJson("mengxue/guwenguanzhi.json");
             for (const Json& volume : book["content"]) {
                 for (const Json& piece : volume["content"]) {
                     out.push_back({piece["chapter"].get<std::string>(),
                                    linesOf(piece["paragraphs"]),
                                    {"出处：" + piece["source"].get<std::string>(),
                                     "卷：" + volume["title"].get<std::string>()}});
                 }
             }
             return out;
         }},
        {8, "幽梦影",
         [] {
             std::vector<Expected> out;
             const Json sayings = fixtureJson("youmengying/youmengying.json");
             // The sayings are numbered from 1 and padded to three digits. For example, index 0
             // gives "第001则" and index 11 gives "第012则". Only a saying with a comment array must
             // have "评语：" and its first comment in the note.
             for (std::size_t i = 0; i < sayings.size(); ++i) {
                 const std::string number = std::to_string(i + 1);
                 Expected e{"第" + std::string(3 - number.size(), '0') + number + "则",
                            {sayings[i]["content"].get<std::string>()},
                            {}};
                 if (sayings[i]["comment"].is_array()) {
                     e.noteHas = {"评语：", sayings[i]["comment"][0].get<std::string>()};
                 }
                 out.push_back(std::move(e));
             }
             return out;
         }},
    };
    for (const NestedCase& c : cases) {
        SCOPED_TRACE(c.library);
        const std::vector<Expected> expected = c.expected();
        ASSERT_FALSE(expected.empty());
        expectEntries(load(c.category, c.library), expected);
    }
}

TEST_F(PoetryImport, NotesNameAuthorDynastyAndSource) {
    struct NoteCase {
        int category;
        const char* library;
        std::size_t entry;
        Lines note; ///< the whole note
    };
    // The first piece of the first volume. Its author field holds a period and a name joined by a
    // full-width colon, with a trailing blank.
    const Json guwen = fixtureJson("mengxue/guwenguanzhi.json")["content"][0]["content"][0];
    std::string period = guwen["author"]; // "先秦：左丘明 "
    // The trailing blanks are cut, and the name is taken after the colon, skipping the colon's
    // UTF-8 byte length. The period is then cut at the colon, so for this value period is "先秦" and
    // author is "左丘明".
    period.erase(period.find_last_not_of(' ') + 1);
    const std::string author = period.substr(period.find("：") + std::string("：").size());
    period.erase(period.find("："));
    const std::vector<NoteCase> cases = {
        {1, "全唐诗·第001册", 0, {"作者：太宗皇帝", "朝代：唐"}},
        {1,
         "全唐诗·第003册",
         0,
         {"作者：佚名", "朝代：唐", "注释：", "（見《太平御覽》卷四一四引《史系》）。"}},
        {1,
         "全宋诗·第001册",
         0,
         {"作者：" + fixtureJson("quantangshi/poet.song.0.json")[0]["author"].get<std::string>(),
          "朝代：宋"}},
        {1,
         "全宋词",
         1,
         {"作者：苏轼", "朝代：宋",
          "小序：" + fixtureJson("songci/ci.song.0.json")[1]["prologue"].get<std::string>()}},
        {2, "诗经", 0, {"出处：国风·周南"}},
        {2, "论语", 0, {""}},
        {3, "元曲", 0, {"作者：关汉卿", "朝代：元"}},
        {3, "曹操诗集", 0, {"作者：曹操"}},
        {8,
         "古文观止",
         0,
         {"作者：" + author, "朝代：" + period, "出处：" + guwen["source"].get<std::string>(),
          "卷：" +
              fixtureJson("mengxue/guwenguanzhi.json")["content"][0]["title"].get<std::string>()}},
        {8, "幽梦影", 1, {""}},
    };
    // Unlike expectEntries, the whole note must match line for line. The cases with a single empty
    // line show that an entry with nothing to note still stores one empty line.
    for (const NoteCase& c : cases) {
        SCOPED_TRACE(std::string(c.library) + " entry " + std::to_string(c.entry));
        EXPECT_EQ(load(c.category, c.library).note(c.entry), c.note);
    }
}

// The fixture is checked first for the exact condition, an empty title or a missing key, so each
// library check really covers that case.
TEST_F(PoetryImport, TitlesBecomeOneLineAndMissingOnesAreUntitled) {
    // No title: an empty one, a missing key, the only poem of a file.
    EXPECT_EQ(fixtureJson("quantangshi/poet.tang.10000.json")[1]["title"], "");
    EXPECT_EQ(load(1, "全唐诗·第003册").title(1), "无题");
    EXPECT_FALSE(fixtureJson("quantangshi/poet.song.1000.json")[1].contains("title"));
    EXPECT_EQ(load(1, "全宋诗·第002册").title(1), "无题");
    EXPECT_EQ(load(1, "全唐诗·补录").title(0), "无题");

    // A tab inside and a line break at the end of a title.
    const std::string tabbed = fixtureJson("quantangshi/poet.tang.2000.json")[1]["title"];
    ASSERT_NE(tabbed.find('\t'), std::string::npos);
    std::string spaced = tabbed;
    std::replace(spaced.begin(), spaced.end(), '\t', ' ');
    // A tab inside a title becomes a space, and the rest of the title is kept.
    EXPECT_EQ(load(1, "全唐诗·第002册").title(1), spaced);
    const std::string broken = fixtureJson("yudingquantangshi/json/002.json")[0]["title"];
    ASSERT_TRUE(broken.ends_with("\r\n"));
    // A title ending in CR LF loses the break; this is entry 2 because the library holds both
    // volumes in order.
    EXPECT_EQ(load(3, "御定全唐诗·卷001-002").title(2), broken.substr(0, broken.size() - 2));
}

// Song ci that the dataset names only by their tune are told apart by their
// first phrase; the author stays in the note.
TEST_F(PoetryImport, SongCiAreTitledByTuneAndFirstPhrase) {
    // Entry 1 is titled by its tune and first phrase, while its author remains only in the note.
    const Library ci = load(1, "全宋词");
    EXPECT_EQ(ci.title(0), "导引·气和玉烛");
    EXPECT_EQ(ci.title(1), "浣溪沙·软草平莎过雨新");
    const Lines note = ci.note(1);
    EXPECT_NE(std::find(note.begin(), note.end(), "作者：苏轼"), note.end());
    EXPECT_EQ(load(1, "宋词三百首").title(0), "湘春夜月·近清明");
    // The Five Dynasties anthologies title their ci already.
    EXPECT_EQ(load(3, "花间集").title(1),
              fixtureJson("wudaishici/huajianji/huajianji-1-juan.json")[0]["title"]);
}

// Table of DistinctCiTitle cases. A title that is empty or equal to the tune (ignoring blanks)
// becomes "tune·first phrase". The phrase is taken from the first non-blank line, after leading
// blanks, up to the first full-width or ASCII punctuation mark or full-width space. A line
// starting with punctuation, or no text, gives the tune alone; an empty tune leaves the title as
// given.
TEST(DistinctCiTitle, TuneAndFirstPhraseWhereTheTitleIsOnlyTheTune) {
    struct Case {
        const char* title;
        const char* tune;
        Lines text;
        const char* expected;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"", "浣溪沙", {"山下兰芽短浸溪，松间沙路净无泥。"}, "浣溪沙·山下兰芽短浸溪", "no title"},
        {"浣溪沙",
         "浣溪沙",
         {"山下兰芽短浸溪，松间沙路净无泥。"},
         "浣溪沙·山下兰芽短浸溪",
         "title equal to the tune"},
        {" 浣溪沙 ", "浣溪沙", {"a。b"}, "浣溪沙·a", "equal but for blanks"},
        {"浣溪沙·游蕲水清泉寺",
         "浣溪沙",
         {"山下兰芽短浸溪，"},
         "浣溪沙·游蕲水清泉寺",
         "a title of its own is kept"},
        {"", "念奴娇", {"大江东去。"}, "念奴娇·大江东去", "。"},
        {"", "如梦令", {"常记溪亭日暮、沉醉不知归路"}, "如梦令·常记溪亭日暮", "、"},
        {"", "a", {"一二；三"}, "a·一二", "；"},
        {"", "a", {"一二：三"}, "a·一二", "："},
        {"", "a", {"一二？三"}, "a·一二", "？"},
        {"", "a", {"一二！三"}, "a·一二", "！"},
        {"", "a", {"一二,三"}, "a·一二", "ASCII comma"},
        {"", "a", {"一二.三"}, "a·一二", "ASCII full stop"},
        {"", "a", {"一二;三:四"}, "a·一二", "ASCII semicolon"},
        {"", "a", {"一二:三"}, "a·一二", "ASCII colon"},
        {"", "a", {"一二?三"}, "a·一二", "ASCII question mark"},
        {"", "a", {"一二!三"}, "a·一二", "ASCII exclamation mark"},
        {"", "a", {"一二\u3000三"}, "a·一二", "full-width space"},
        {"", "a", {"\u3000 一二，三"}, "a·一二", "blanks before the phrase"},
        {"", "a", {"一二三四"}, "a·一二三四", "no punctuation: the whole line"},
        {"", "a", {"", "  ", "一二，三"}, "a·一二", "the first line that is not blank"},
        {"", "a", {"，一二"}, "a", "punctuation first: the tune alone"},
        {"", "a", {}, "a", "no text: the tune alone"},
        {"", "", {"一二，三"}, "", "no tune: the title as it is (无题 later)"},
        {"", "a", {"𨣧一，二"}, "a·𨣧一", "a character outside the BMP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(poetryimport::DistinctCiTitle(c.title, c.tune, c.text), c.expected);
    }
}

TEST_F(PoetryImport, TheWelcomeIsTheFirstPoemOfTheTangAnthology) {
    // The welcome place is category 5 and index 5 of its catalog, counted from zero as at(5)
    // shows.
    EXPECT_EQ(s_summary.welcome, (poetryimport::LibraryPlace{5, 5}));
    EXPECT_EQ(catalogOf(root(), 5).at(5), "唐诗三百首");
}

// The title list keeps a title longer than 255 GB18030 bytes whole, while the entry's description
// is cut at a character boundary.
TEST_F(PoetryImport, LongTitlesAreKeptWholeInTheTitleList) {
    const std::string title = fixtureJson("quantangshi/poet.tang.2000.json")[0]["title"];
    ASSERT_GT(gb(title).size(), 255u);
    const Library library = load(1, "全唐诗·第002册");
    EXPECT_EQ(library.title(0), title);
    const std::string& description =
        library.list.GetArrayItem(storage::EntryItemIndex(0)).Description;
    EXPECT_LE(description.size(), 255u);
    // A GB18030 character takes at most four bytes, so a cut at a whole character loses at most
    // three bytes below the limit.
    EXPECT_GE(description.size(), 252u); // cut at the last whole character
    EXPECT_TRUE(gb(title).starts_with(description));
    EXPECT_TRUE(title.starts_with(utf8(description)));
}

// A character outside the BMP takes a four-byte GB18030 sequence in the stored line. It must
// convert back to the exact UTF-8 line from the dataset.
TEST_F(PoetryImport, CharactersOutsideTheBmpSurvive) {
    const Json poem = fixtureJson("quantangshi/poet.tang.0.json")[1];
    const std::string line = poem["paragraphs"][2];
    ASSERT_NE(line.find("𨣧"), std::string::npos);
    const Library library = load(1, "全唐诗·第001册");
    const std::string stored = library.list.GetArrayItem(storage::EntryItemIndex(1)).GetList()[2];
    EXPECT_EQ(gb("𨣧").size(), 4u);
    EXPECT_NE(stored.find(gb("𨣧")), std::string::npos);
    EXPECT_EQ(utf8(stored), line);
}

// The user library has only the four fixed items, no entries, and a title list marked empty, yet
// it still carries format 5.
TEST_F(PoetryImport, TheUserLibraryIsEmptyAndReady) {
    const Library library = load(9, "我的诗词");
    EXPECT_EQ(library.list.GetCount(), 4u);
    EXPECT_EQ(library.entries(), 0u);
    EXPECT_EQ(library.list.GetArrayItem(storage::kTitleListItem).Description, "L1");
    EXPECT_TRUE(library.list.GetArrayItem(storage::kTitleListItem).GetEmpty());
    EXPECT_EQ(storage::FormatNumber(library.list), 5);
}

TEST_F(PoetryImport, PrefacesNameTheSource) {
    const Lines volume = load(1, "全唐诗·第002册").preface();
    // The whole preface of volume 2 of 3: the name, the collection, the volume count, the entry
    // count, the data file and the source.
    EXPECT_EQ(volume, (Lines{"全唐诗·第002册", "作品集：全唐诗",
                             "分册：第 2 册，共 3 册（每册为数据集的一个文件）", "收录：2 首",
                             "数据文件：quantangshi/poet.tang.2000.json",
                             "数据来源：chinese-poetry 2.0.1（MIT 许可）"}));
    // The dataset's own introduction goes into the preface note.
    const Json abstract = fixtureJson("mengxue/guwenguanzhi.json")["abstract"];
    const Library guwen = load(8, "古文观止");
    // The dataset's abstract lines are stored as the preface note, in order.
    EXPECT_EQ(utf8(guwen.list.GetArrayItem(storage::kPrefaceNoteItem).GetList()),
              abstract.get<Lines>());
}

// --- imports of their own -------------------------------------------------------

/// A writable copy of the fixture as a package folder: DIR/package/dist/….
fs::path copyFixture(const testsupport::TempDir& dir) {
    // The fixture is copied under package/dist and the package folder is returned. The import can
    // then be pointed at either level, and tests can damage the copy without touching the fixture.
    const fs::path dist = dir / "package" / "dist";
    fs::create_directories(dist);
    fs::copy(fixture(), dist, fs::copy_options::recursive);
    return dir / "package";
}

// A missing folder gives an empty list rather than an error. The recursive iteration order is
// unspecified, so callers that compare whole lists sort them first.
std::vector<fs::path> filesBelow(const fs::path& folder) {
    std::vector<fs::path> files;
    if (fs::exists(folder)) {
        for (const auto& item : fs::recursive_directory_iterator(folder)) {
            if (item.is_regular_file()) {
                files.push_back(item.path());
            }
        }
    }
    return files;
}

// The same dataset reached through the package folder and through its dist folder must give the
// same counts and byte-identical files, paired by their path relative to each root.
TEST(PoetryImportSources, PackageFolderAndDistGiveTheSameCollection) {
    testsupport::TempDir dir;
    const fs::path package = copyFixture(dir);
    const auto fromPackage = ImportPoetry(package, dir / "a");
    const auto fromDist = ImportPoetry(package / "dist", dir / "b");
    EXPECT_EQ(fromPackage.libraries, fromDist.libraries);
    EXPECT_EQ(fromPackage.entries, fromDist.entries);
    const std::vector<fs::path> files = filesBelow(dir / "a");
    EXPECT_EQ(files.size(), filesBelow(dir / "b").size());
    for (const fs::path& file : files) {
        const fs::path twin = dir / "b" / fs::relative(file, dir / "a");
        EXPECT_EQ(storage::ReadFileBytes(file), storage::ReadFileBytes(twin)) << file;
    }
}

// An empty package must be refused with a message naming the folder, and nothing may be written
// below the target root.
TEST(PoetryImportSources, AFolderWithoutTheDatasetIsRefused) {
    testsupport::TempDir dir;
    fs::create_directories(dir / "empty" / "dist");
    try {
        ImportPoetry(dir / "empty", dir / "root");
        FAIL() << "imported from an empty folder";
    } catch (const ImportError& e) {
        EXPECT_NE(std::string(e.what()).find(storage::DisplayPath(dir / "empty")),
                  std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(filesBelow(dir / "root").empty());
}

struct DamageCase {
    const char* file;    ///< below dist
    const char* content; ///< nullptr: the file is removed
    const char* why;
};

// A bad file anywhere stops the import with a message naming it. Catalogs
// are written only once every library is complete, so none is listed; the
// libraries written before the failure are removed again.
TEST(PoetryImportFailures, ABadFileStopsTheImportAndNothingIsListed) {
    // Each case damages one dataset file in its own copy: cut-off JSON, the wrong top-level type,
    // numbers where text is needed, missing paragraphs, content of the wrong type, bytes that are
    // not UTF-8, or a missing file.
    const std::vector<DamageCase> cases = {
        {"quantangshi/poet.tang.2000.json", "[{\"title\": \"x\", \"paragraphs\": [\"a\"",
         "cut short"},
        {"quantangshi/poet.song.1000.json", "{\"title\": \"x\", \"paragraphs\": []}",
         "object, not array"},
        {"songci/ci.song.2019y.json", "[{\"rhythmic\": \"x\", \"paragraphs\": [1, 2]}]",
         "numbers as text"},
        {"yuanqu/yuanqu.json", "[{\"title\": \"x\", \"author\": \"y\"}]", "no paragraphs"},
        {"mengxue/qianjiashi.json", "{\"title\": \"x\", \"content\": {}}", "content not an array"},
        {"youmengying/youmengying.json", "[{\"content\": \"\xff\xfe\"}]", "not UTF-8"},
        {"mengxue/dizigui.json", nullptr, "missing"},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.why);
        // A fresh directory per case, so no case sees another's root.
        testsupport::TempDir dir;
        const fs::path package = copyFixture(dir);
        const fs::path damaged = package / "dist" / c.file;
        if (c.content) {
            storage::WriteFileAtomically(damaged, testsupport::bytesOf(c.content));
        } else {
            fs::remove(damaged);
        }
        const fs::path root = dir / "root";
        try {
            ImportPoetry(package, root);
            ADD_FAILURE() << "the import went through";
        } catch (const ImportError& e) {
            EXPECT_NE(std::string(e.what()).find(storage::DisplayPath(damaged)), std::string::npos)
                << e.what();
            // The message must name the damaged file's display path and stay on one line.
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << e.what();
        }
        for (int number = 1; number <= 10; ++number) {
            EXPECT_FALSE(fs::exists(storage::CatalogPath(categoryFolder(root, number))))
                << "category " << number;
        }
        // Neither any catalog nor any other file may remain below the root after the failure.
        EXPECT_EQ(filesBelow(root), std::vector<fs::path>{});

        // Repaired, the same root imports completely.
        fs::remove(damaged);
        fs::copy_file(fixture() / c.file, damaged);
        EXPECT_EQ(ImportPoetry(package, root).libraries, 33u);
    }
}

// Every dataset file is reported once before it is read, counted against a
// total known from the start; a last report says all are read.
TEST(PoetryImportProgress, EveryFileIsCountedOnce) {
    // Progress goes through ImportControl's file callback instead of the per-category line
    // callback.
    testsupport::TempDir dir;
    std::vector<poetryimport::FileProgress> steps;
    poetryimport::ImportControl control;
    control.fileProgress = [&](const poetryimport::FileProgress& step) { steps.push_back(step); };
    ImportPoetry(fixture(), dir / "root", control);
    std::set<std::string> datasetFiles;
    for (const auto& item : fs::recursive_directory_iterator(fixture())) {
        if (item.is_regular_file()) {
            datasetFiles.insert(fs::relative(item.path(), fixture()).generic_string());
        }
    }
    // There is one report per dataset file plus a final one. Report i has done equal to i and the
    // same total throughout. Every report but the last names a distinct file relative to the
    // dataset root, and the last names none.
    ASSERT_EQ(steps.size(), datasetFiles.size() + 1);
    std::set<std::string> reported;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].done, i);
        EXPECT_EQ(steps[i].total, datasetFiles.size());
        if (i + 1 < steps.size()) {
            EXPECT_TRUE(reported.insert(steps[i].file).second) << steps[i].file;
        }
    }
    EXPECT_EQ(reported, datasetFiles);
    EXPECT_EQ(steps.back().file, "");
}

// A cancel between two files removes what was written, like a failure, at
// any point; a later import into the same root goes through.
TEST(PoetryImportProgress, ACancelLeavesNothingBehind) {
    testsupport::TempDir dir;
    const fs::path root = dir / "root";
    // Cancels after 0, 7 and 49 files reported, all into the same root.
    for (std::size_t stopAt : {std::size_t{0}, std::size_t{7}, std::size_t{49}}) {
        SCOPED_TRACE(stopAt);
        std::atomic<bool> cancel = false;
        std::size_t reads = 0;
        poetryimport::ImportControl control;
        control.cancel = &cancel;
        // The flag is set from inside the report for file number stopAt. reads then proves that no
        // later report came before the import threw ImportCancelled.
        control.fileProgress = [&](const poetryimport::FileProgress& step) {
            reads = step.done;
            if (step.done == stopAt) {
                cancel = true;
            }
        };
        EXPECT_THROW(ImportPoetry(fixture(), root, control), poetryimport::ImportCancelled);
        EXPECT_EQ(reads, stopAt);
        // Each cancelled run must leave the root with no files, so the next iteration and the
        // final full import start clean.
        EXPECT_EQ(filesBelow(root), std::vector<fs::path>{});
    }
    EXPECT_EQ(ImportPoetry(fixture(), root).libraries, 33u);
}

TEST(PoetryImportFailures, AnExistingCollectionIsNeverOverwritten) {
    testsupport::TempDir dir;
    const fs::path root = dir / "root";
    // A first import succeeds. The user library is then overwritten, so a second import that
    // replaced files would change its bytes.
    ImportPoetry(fixture(), root);
    const fs::path userLibrary = storage::LibraryPath(categoryFolder(root, 9), "我的诗词");
    storage::WriteFileAtomically(userLibrary, testsupport::bytesOf("the user's own"));
    auto before = filesBelow(root);
    // The second import must throw and leave the same set of files, compared after sorting, and
    // the user's bytes untouched.
    EXPECT_THROW(ImportPoetry(fixture(), root), ImportError);
    auto after = filesBelow(root);
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
    EXPECT_EQ(storage::ReadFileBytes(userLibrary), testsupport::bytesOf("the user's own"));

    // One library file in a category folder spelled differently is enough.
    const fs::path other = dir / "other";
    // The folder and extension differ in spelling from what the importer writes, yet one such file
    // must still block the import, be named in the message, and stay the only file.
    fs::create_directories(other / "qmsystem" / "0004");
    storage::WriteFileAtomically(other / "qmsystem" / "0004" / "自己的.QMC",
                                 testsupport::bytesOf("x"));
    try {
        ImportPoetry(fixture(), other);
        FAIL() << "imported over a library";
    } catch (const ImportError& e) {
        EXPECT_NE(std::string(e.what()).find("自己的.QMC"), std::string::npos) << e.what();
    }
    EXPECT_EQ(filesBelow(other).size(), 1u);
}

// --- the command ------------------------------------------------------------------

std::vector<std::string> linesOfOutput(const std::string& text) {
    // Splits at each '\n' without keeping the break. A trailing part with no break is not returned
    // and is reported as a failure.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "output does not end with a line break";
    return lines;
}

// A successful run prints one progress line per category on stderr and exactly one summary line on
// stdout. The first category line reports 8 libraries and 19 entries, and an empty category
// reports "无库".
TEST(QmcImportPoetry, PrintsOneLinePerCategoryAndASummary) {
    testsupport::TempDir dir;
    const qmcrun::Result r =
        qmcrun::runQmc(dir, {"import-poetry", fixture().string(), (dir / "root").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto progress = linesOfOutput(r.err);
    ASSERT_EQ(progress.size(), 10u) << r.err;
    EXPECT_EQ(progress[0], "qmc: [1/10] 诗词库：8 个库，19 篇");
    EXPECT_EQ(progress[3], "qmc: [4/10] 扩展库：无库");
    const auto summary = linesOfOutput(r.out);
    ASSERT_EQ(summary.size(), 1u) << r.out;
    EXPECT_TRUE(summary[0].starts_with("导入完成：共 33 个库，")) << r.out;
    EXPECT_EQ(catalogOf(dir / "root", 1).size(), 8u);
}

// A damaged file gives status 1 and no stdout. The last stderr line names the file, and every
// earlier line is a progress line.
TEST(QmcImportPoetry, FailuresEndWithOneLineNamingTheFile) {
    testsupport::TempDir dir;
    const fs::path package = copyFixture(dir);
    const fs::path damaged = package / "dist" / "mengxue" / "zhuzijiaxun.json";
    storage::WriteFileAtomically(damaged, testsupport::bytesOf("{\"title\": \n\n"));
    const qmcrun::Result r =
        qmcrun::runQmc(dir, {"import-poetry", package.string(), (dir / "root").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty()) << r.out;
    const auto lines = linesOfOutput(r.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().starts_with("qmc: 数据文件“" + storage::DisplayPath(damaged) + "”"))
        << lines.back();
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].starts_with("qmc: [")) << lines[i]; // progress before the failure
    }

    // Wrong argument counts (none, one, three) each fail with status 1 and a single stderr line.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"import-poetry"},
          std::vector<std::string>{"import-poetry", package.string()},
          std::vector<std::string>{"import-poetry", "a", "b", "c"}}) {
        const qmcrun::Result usage = qmcrun::runQmc(dir, args);
        EXPECT_EQ(usage.status, 1);
        EXPECT_EQ(linesOfOutput(usage.err).size(), 1u) << usage.err;
    }
}

} // namespace
