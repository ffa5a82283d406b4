// qmc epub: what it writes (title from the file name, options, template
// cover, the same bytes twice) and what it refuses, writing nothing.
#include "../ebook/epubarchive.h"
#include "../storage/testsupport.h"
#include "qmcrun.h"
#include "storage/fileio.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using epubarchive::Attributes;
using epubarchive::ElementTexts;
using qmcrun::runQmc;
using testsupport::TempDir;

/// The test library copied into `dir` as 唐诗.qmc.
fs::path CopyLibrary(const TempDir& dir) {
    // The book's title comes from this file name, and WritesTheBook expects 唐诗. copy_file refuses
    // an existing target, so each TempDir takes one copy.
    const fs::path library = dir / "唐诗.qmc";
    fs::copy_file(QM_TEST_DATA "/tangshi.qmc", library);
    return library;
}

TEST(QmcEpub, WritesTheBook) {
    TempDir dir;
    const fs::path library = CopyLibrary(dir);
    const fs::path out = dir / "a.epub";
    // These are the defaults: the title from the file name, language zh, and no
    // page-progression-direction on the spine.
    qmcrun::Result result = runQmc(dir, {"epub", library.string(), out.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("已写出 EPUB"), std::string::npos) << result.out;
    auto files = epubarchive::ByName(epubarchive::ReadArchive(out));
    const std::string& opf = files.at("OEBPS/content.opf");
    EXPECT_EQ(ElementTexts(opf, "title"), std::vector<std::string>{"唐诗"});
    EXPECT_EQ(ElementTexts(opf, "language"), std::vector<std::string>{"zh"});
    EXPECT_TRUE(Attributes(opf, "spine", "page-progression-direction").empty());

    // The same library and options: the same bytes.
    result = runQmc(dir, {"epub", library.string(), (dir / "b.epub").string()});
    // Two runs with the same library and options must give identical archives, so nothing that
    // varies from run to run may enter the EPUB.
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(storage::ReadFileBytes(out), storage::ReadFileBytes(dir / "b.epub"));

    // Options, and --force replacing the first book.
    const fs::path picture = fs::path(QM_TEMPLATES) / "青花";
    // --force lets this run replace a.epub. --title is given as 唐詩 but comes out 唐诗, so the
    // simplified script applies to the given title too. --vertical shows as rtl on the spine and
    // the script as language zh-Hans. The template's 1.jpg is stored unchanged as OEBPS/cover.jpg.
    result = runQmc(dir, {"epub", library.string(), out.string(), "--vertical", "--script",
                          "simplified", "--title", "唐詩", "--author", "蘅塘退士", "--template",
                          picture.string(), "--force"});
    ASSERT_EQ(result.status, 0) << result.err;
    files = epubarchive::ByName(epubarchive::ReadArchive(out));
    const std::string& vertical = files.at("OEBPS/content.opf");
    EXPECT_EQ(ElementTexts(vertical, "title"), std::vector<std::string>{"唐诗"});
    EXPECT_EQ(ElementTexts(vertical, "creator"), std::vector<std::string>{"蘅塘退士"});
    EXPECT_EQ(ElementTexts(vertical, "language"), std::vector<std::string>{"zh-Hans"});
    EXPECT_EQ(Attributes(vertical, "spine", "page-progression-direction"),
              std::vector<std::string>{"rtl"});
    const testsupport::Bytes cover = storage::ReadFileBytes(picture / "1.jpg");
    EXPECT_EQ(files.at("OEBPS/cover.jpg"), std::string(cover.begin(), cover.end()));
}

// Each refusal gives status 1 and an error containing its message. That is --force for an existing
// output, the missing library's name, or the usage text for a missing output, an unknown script,
// --title without a value, an extra operand or an unknown option. out.epub never appears, and
// taken.epub keeps its two bytes.
TEST(QmcEpub, RefusalsWriteNothing) {
    TempDir dir;
    const fs::path library = CopyLibrary(dir);
    storage::WriteFileAtomically(dir / "taken.epub", testsupport::Bytes{1, 2});
    const std::string out = (dir / "out.epub").string();
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"epub", library.string(), (dir / "taken.epub").string()}, "--force"},
        {{"epub", (dir / "none.qmc").string(), out}, "none.qmc"},
        {{"epub", library.string()}, "用法"},
        {{"epub", library.string(), out, "--script", "latin"}, "用法"},
        {{"epub", library.string(), out, "--title"}, "用法"},
        {{"epub", library.string(), out, "extra"}, "用法"},
        {{"epub", library.string(), out, "--colour", "red"}, "用法"},
    };
    for (const auto& c : cases) {
        const qmcrun::Result result = runQmc(dir, c.args);
        EXPECT_EQ(result.status, 1) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(out));
    }
    EXPECT_EQ(storage::ReadFileBytes(dir / "taken.epub"), (testsupport::Bytes{1, 2}));
    // Counting the directory entries shows that no stray or half-written file was left behind.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& file : fs::directory_iterator(dir.path())) {
        ++files;
    }
    // The library, the taken file and the two output streams of the runs.
    EXPECT_EQ(files, 4u);
}

} // namespace
