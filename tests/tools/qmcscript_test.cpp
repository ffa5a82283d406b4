// qmc search and qmc convert, run as a user runs them, on small collections
// in both scripts.
#include "../storage/testsupport.h"
#include "../workbench/collectionbuilder.h"
#include "qmcrun.h"
#include "storage/container.h"
#include "storage/librarylayout.h"
#include "storage/scriptconvert.h"
#include "storage/textcodec.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using collectionbuilder::Collection;
using collectionbuilder::MakeLibrary;
using qmcrun::Result;
using qmcrun::runQmc;
using testsupport::TempDir;

/// Sets an environment variable for the programs run in its lifetime.
class ScopedEnvironment {
public:
    // The previous value is saved before setenv overwrites it (flag 1), so the destructor can put
    // it back.
    ScopedEnvironment(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    // Restores the earlier value, or unsets the variable if it was unset before, so later tests
    // see the environment as it was.
    ~ScopedEnvironment() {
        if (m_old) {
            ::setenv(m_name, m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }

private:
    // Keeps the caller's pointer, not a copy, so the name must outlive this object; the tests pass
    // a constant.
    const char* m_name;
    // Empty when the variable was not set at construction.
    std::optional<std::string> m_old;
};

// dir receives the run's output streams and home holds the collection. Members are initialized in
// declaration order, so collection must stay after home for home.path() to exist when it is built.
class QmcSearch : public ::testing::Test {
protected:
    TempDir dir;
    TempDir home;
    Collection collection{home.path()};

    // Category 1 is in traditional script and category 2 in simplified. In category 2, the
    // library's front item, headed 全宋词序 with text 收长安词, is the match reported at position 0.
    void SetUp() override {
        collection.writeCategory(
            1, {{"全唐诗", MakeLibrary({{"長安古意", "長安大道連狹斜", "盧照鄰"},
                                        {"子夜吳歌", "長安一片月，萬戶擣衣聲。", "李白"},
                                        {"靜夜思", "牀前明月光", "李白"}},
                                       "全唐詩")}});
        collection.writeCategory(2, {{"全宋词", MakeLibrary({{"水调歌头", "明月几时有", "苏轼"},
                                                             {"少年游", "长安古道马迟迟", "柳永"}},
                                                            "全宋词序", "收长安词")}});
        // Categories 3 to 5 have empty catalogs, so a search must pass over categories holding no
        // libraries.
        for (int category = 3; category <= 5; ++category) {
            collection.writeCatalog(category, {});
        }
        // As the expected results show, category 6 is searched only with --all.
        collection.writeCategory(6, {{"杂录", MakeLibrary({{"杂记", "長安城中", ""}})}});
    }

    Result search(std::vector<std::string> args) {
        args.insert(args.begin(), "search");
        return runQmc(dir, std::move(args));
    }
};

// Each result line is category, library, position and title, separated by tabs and ordered by
// category then position. By default 长安 also finds 長安, while --exact keeps only the form typed,
// and options may come before the term. Blanks around a term are dropped, 床前 finds 牀前明月光, notes
// are searched, and a term with no match gives status 0 and empty output.
TEST_F(QmcSearch, ResultsOfBothScriptsInTheWindowsOrder) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const std::string root = home.path().string();
    const Case cases[] = {
        {{"长安", root},
         "1\t全唐诗\t1\t長安古意\n1\t全唐诗\t2\t子夜吳歌\n2\t全宋词\t0\t全宋词序\n"
         "2\t全宋词\t2\t少年游\n"},
        {{"長安", root, "--exact"}, "1\t全唐诗\t1\t長安古意\n1\t全唐诗\t2\t子夜吳歌\n"},
        {{"长安", root, "--exact"}, "2\t全宋词\t0\t全宋词序\n2\t全宋词\t2\t少年游\n"},
        {{"--all", "长安", root, "--exact"}, "2\t全宋词\t0\t全宋词序\n2\t全宋词\t2\t少年游\n"},
        {{"长安", root, "--all"},
         "1\t全唐诗\t1\t長安古意\n1\t全唐诗\t2\t子夜吳歌\n2\t全宋词\t0\t全宋词序\n"
         "2\t全宋词\t2\t少年游\n6\t杂录\t1\t杂记\n"},
        {{" 床前 ", root}, "1\t全唐诗\t3\t靜夜思\n"}, // blanks around the term go
        {{"李白", root}, "1\t全唐诗\t2\t子夜吳歌\n1\t全唐诗\t3\t靜夜思\n"}, // in the notes
        {{"黄河", root}, ""}, // no result: the search still ran
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        const Result result = search(c.args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
    }
}

// Every mistake gives status 1, no standard output, and standard error with exactly one newline,
// starting with "qmc: ". A term of blanks counts as empty.
TEST_F(QmcSearch, MistakesEndWithOneLine) {
    const std::string root = home.path().string();
    const std::vector<std::string> cases[] = {
        {"长安"},                             // no root
        {"长安", root, "extra"},              // one operand too many
        {"长安", root, "--fast"},             // unknown option
        {"  ", root},                         // empty term
        {"长安", (dir / "nowhere").string()}, // not a collection
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        const Result result = search(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(result.err.starts_with("qmc: ")) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}

// An empty dictionary directory takes the dictionaries away. Search still succeeds but matches 长安
// only as typed, which gives the category 2 results, and it says why on standard error.
TEST_F(QmcSearch, WithoutDictionariesMatchesExactlyAndSaysWhy) {
    const TempDir empty;
    const ScopedEnvironment variable(storage::kScriptDictionaryVariable, empty.path().string());
    const Result result = search({"长安", home.path().string()});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "2\t全宋词\t0\t全宋词序\n2\t全宋词\t2\t少年游\n");
    EXPECT_TRUE(result.err.starts_with("qmc: 繁简转换词典不可用：")) << result.err;
}

class QmcConvert : public ::testing::Test {
protected:
    TempDir dir;

    Result convert(std::vector<std::string> args) {
        args.insert(args.begin(), "convert");
        return runQmc(dir, std::move(args));
    }

    static storage::Container load(const std::filesystem::path& file) {
        storage::Container library;
        library.LoadFromFile(file);
        return library;
    }

    // The item's lines are joined and decoded from GB18030; as the expectations show, each joined
    // line ends in \r\n.
    static std::string text(const storage::Container& library, std::size_t item) {
        return storage::Gb18030ToUtf8(storage::JoinLines(library.GetArrayItem(item).GetList()));
    }
    static std::string description(const storage::Container& library, std::size_t item) {
        return storage::Gb18030ToUtf8(library.GetArrayItem(item).Description);
    }
};

// A \n inside a MakeLibrary text yields separate lines. The header item stays identical and the
// title list keeps its description L1, while the other descriptions and all lines are converted.
// Compressed, Ident and line counts stay the same per item. Items 4 and 5 hold 靜夜思's text and
// note, and items 6 and 7 those of 長安古意.
TEST_F(QmcConvert, EveryTitleTextAndNoteBothWays) {
    const storage::Container traditional =
        MakeLibrary({{"靜夜思", "舉頭望明月，\n低頭思故鄉。", "李白\n五言絕句"},
                     {"長安古意", "長安大道連狹斜", "盧照鄰"}},
                    "全唐詩", "收詩四萬八千首");
    traditional.SaveToFile(dir / "t.qmc");

    const Result toSimplified =
        convert({(dir / "t.qmc").string(), (dir / "s.qmc").string(), "--to", "simplified"});
    ASSERT_EQ(toSimplified.status, 0) << toSimplified.err;
    EXPECT_EQ(toSimplified.err, "");
    const storage::Container simplified = load(dir / "s.qmc");
    ASSERT_EQ(simplified.GetCount(), traditional.GetCount());
    EXPECT_EQ(simplified.GetArrayItem(storage::kHeaderItem),
              traditional.GetArrayItem(storage::kHeaderItem));
    EXPECT_EQ(description(simplified, storage::kTitleListItem), "L1");
    EXPECT_EQ(text(simplified, storage::kTitleListItem), "静夜思\r\n长安古意\r\n");
    EXPECT_EQ(description(simplified, 2), "全唐诗");
    EXPECT_EQ(text(simplified, 3), "收诗四万八千首\r\n");
    EXPECT_EQ(description(simplified, 4), "静夜思");
    EXPECT_EQ(text(simplified, 4), "举头望明月，\r\n低头思故乡。\r\n");
    EXPECT_EQ(text(simplified, 5), "李白\r\n五言绝句\r\n");
    EXPECT_EQ(description(simplified, 6), "长安古意");
    EXPECT_EQ(text(simplified, 7), "卢照邻\r\n");
    for (std::size_t i = 0; i < simplified.GetCount(); ++i) {
        EXPECT_EQ(simplified.GetArrayItem(i).Compressed, traditional.GetArrayItem(i).Compressed);
        EXPECT_EQ(simplified.GetArrayItem(i).Ident, traditional.GetArrayItem(i).Ident);
        EXPECT_EQ(simplified.GetArrayItem(i).GetList().size(),
                  traditional.GetArrayItem(i).GetList().size());
    }

    // And back: these texts have one traditional form.
    const Result toTraditional =
        convert({"--to", "traditional", (dir / "s.qmc").string(), (dir / "t2.qmc").string()});
    // Here --to comes before the operands, and the round trip must restore the original container
    // exactly.
    ASSERT_EQ(toTraditional.status, 0) << toTraditional.err;
    EXPECT_EQ(load(dir / "t2.qmc"), traditional);
}

// MakeLibrary's last argument 4 builds the layout with FormatNumber 4, which conversion keeps. It
// has one item fewer before the poems: the poem's title and text sit at item 3 and its note at
// item 4, where the default layout uses 4 and 5.
TEST_F(QmcConvert, OlderLayoutStaysOlder) {
    const storage::Container older = MakeLibrary({{"長安", "長安一片月", "李白"}}, "序", "", 4);
    older.SaveToFile(dir / "old.qmc");
    const Result result =
        convert({(dir / "old.qmc").string(), (dir / "new.qmc").string(), "--to", "simplified"});
    ASSERT_EQ(result.status, 0) << result.err;
    const storage::Container converted = load(dir / "new.qmc");
    ASSERT_EQ(converted.GetCount(), older.GetCount());
    EXPECT_EQ(storage::FormatNumber(converted), 4);
    EXPECT_EQ(description(converted, 3), "长安");
    EXPECT_EQ(text(converted, 3), "长安一片月\r\n");
    EXPECT_EQ(text(converted, 4), "李白\r\n");
}

// dir/./lib.qmc names the same file by another spelling and must be refused as well, so a plain
// string comparison would not be enough. The remaining cases are no --to, an unknown script and a
// missing library.
TEST_F(QmcConvert, RefusesToOverwriteTheLibraryAndOtherMistakes) {
    const storage::Container library = MakeLibrary({{"長安", "長安一片月", ""}});
    library.SaveToFile(dir / "lib.qmc");
    const std::string file = (dir / "lib.qmc").string();
    const std::string sameFile = (dir.path() / "." / "lib.qmc").string();
    const std::vector<std::string> cases[] = {
        {file, file, "--to", "simplified"},
        {file, sameFile, "--to", "simplified"},
        {file, (dir / "out.qmc").string()},                   // no --to
        {file, (dir / "out.qmc").string(), "--to", "korean"}, // unknown script
        {(dir / "none.qmc").string(), (dir / "out.qmc").string(), "--to", "simplified"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[1]);
        const Result result = convert(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.err.starts_with("qmc: ")) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "out.qmc"));
    EXPECT_EQ(load(dir / "lib.qmc"), library);
}

// Search falls back to exact matching without the dictionaries, but convert fails with status 1
// and writes nothing.
TEST_F(QmcConvert, WithoutDictionariesNothingIsWritten) {
    MakeLibrary({{"長安", "長安一片月", ""}}).SaveToFile(dir / "lib.qmc");
    const TempDir empty;
    const ScopedEnvironment variable(storage::kScriptDictionaryVariable, empty.path().string());
    const Result result =
        convert({(dir / "lib.qmc").string(), (dir / "out.qmc").string(), "--to", "simplified"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.starts_with("qmc: 繁简转换词典不可用：")) << result.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.qmc"));
}

} // namespace
