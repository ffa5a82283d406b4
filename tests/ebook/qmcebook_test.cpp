// qmc ebook: what it refuses, with a message and exit status 1, writing
// nothing.
#include "../storage/testsupport.h"
#include "ebook/bookcontainer.h"
#include "ebook/bookfile.h"
#include "programrun.h"
#include "storage/librarylayout.h"
#include "storage/scriptconvert.h"
#include "storage/textcodec.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

TEST(QmcEbook, RefusalsWriteNothing) {
    TempDir dir;
    // An existing file at an output path; its bytes are checked after all cases to show that a
    // refusal leaves it untouched.
    storage::WriteFileAtomically(dir / "taken.exe", testsupport::Bytes{1, 2});
    const std::string library = QM_TEST_DATA "/tangshi.qmc";
    const std::string out = (dir / "out.exe").string();
    // Each case gives the arguments and a text that must appear on standard error. The cases are
    // an output path that exists, a missing stub, a missing library, too few arguments, an option
    // without its value, an extra argument, an unknown option and an unknown script name.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"ebook", library, (dir / "taken.exe").string(), "--stub", QM_READER_STUB}, "已经存在"},
        {{"ebook", library, out, "--stub", (dir / "none.dll").string()}, "none.dll"},
        {{"ebook", (dir / "none.qmc").string(), out, "--stub", QM_READER_STUB}, "none.qmc"},
        {{"ebook", library}, "用法"},
        {{"ebook", library, out, "--title"}, "用法"},
        {{"ebook", library, out, "extra"}, "用法"},
        {{"ebook", library, out, "--colour", "red"}, "用法"},
        {{"ebook", library, out, "--stub", QM_READER_STUB, "--script", "cyrillic"}, "用法"},
        {{"ebook", library, out, "--script"}, "用法"},
    };
    for (const auto& c : cases) {
        const programrun::Result result = programrun::run(dir, QMC_BINARY, c.args);
        EXPECT_EQ(result.status, 1) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // Nothing may be written for the output: neither the file itself nor out.ku beside it.
        EXPECT_FALSE(fs::exists(out));
        EXPECT_FALSE(fs::exists(dir / "out.ku"));
    }
    EXPECT_EQ(storage::ReadFileBytes(dir / "taken.exe"), (testsupport::Bytes{1, 2}));
}

TEST(QmcEbook, ScriptOptionConvertsTheBook) {
    // Fails at once, with the reason, when script conversion is not available, since every
    // comparison below converts.
    ASSERT_TRUE(storage::ScriptSupportAvailable()) << storage::ScriptSupportError();
    TempDir dir;
    const std::string library = QM_TEST_DATA "/tangshi.qmc";
    storage::Container stored;
    stored.LoadFromFile(library);
    // Upgraded before EntryItemIndex is used to find its entries.
    storage::UpgradeLayout(stored);
    const std::string firstTitle = stored.GetArrayItem(storage::EntryItemIndex(0)).Description;
    // Each option value is paired with the script whose conversion the book must match.
    for (const auto& [name, script] : {std::pair{"traditional", storage::Script::Traditional},
                                       std::pair{"simplified", storage::Script::Simplified}}) {
        SCOPED_TRACE(name);
        const fs::path out = dir / (std::string(name) + ".exe");
        const programrun::Result result =
            programrun::run(dir, QMC_BINARY,
                            {"ebook", library, out.string(), "--stub", QM_READER_STUB, "--title",
                             "唐诗三百首", "--message", "欢迎", "--script", name});
        ASSERT_EQ(result.status, 0) << result.err;
        const ebook::BookLookup book = ebook::ReadBookFile(out);
        ASSERT_EQ(book.state, ebook::BookState::Found) << book.problem;
        const std::vector<std::string> names = ebook::ChapterNames(book.book);
        // There is one chapter per entry plus one before them, so names[1] is the first entry's
        // title.
        ASSERT_EQ(names.size(), storage::EntryCount(stored) + 1);
        EXPECT_EQ(names[1], storage::ConvertScriptGb18030(firstTitle, script));
        // Item 0's description is the header built from the title, taken to GB18030 and then
        // converted to the chosen script.
        EXPECT_EQ(book.book.GetArrayItem(0).Description,
                  ebook::BookHeaderDescription(
                      storage::ConvertScriptGb18030(storage::Utf8ToGb18030("唐诗三百首"), script)));
        const storage::Lines& text =
            book.book.GetArrayItem(ebook::ChapterItemsOf(1).main).GetList();
        const storage::Lines& storedText =
            stored.GetArrayItem(storage::EntryItemIndex(0)).GetList();
        // The first chapter's main text must be the stored entry's text converted line by line,
        // with no lines added or dropped.
        ASSERT_EQ(text.size(), storedText.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            EXPECT_EQ(text[i], storage::ConvertScriptGb18030(storedText[i], script));
        }
    }
    // The two books differ: the library holds characters of which the two
    // scripts have different forms.
    EXPECT_NE(storage::ReadFileBytes(dir / "traditional.exe"),
              storage::ReadFileBytes(dir / "simplified.exe"));
}

} // namespace
