// Written e-books run as programs, as a user starts them, on the offscreen
// platform: the window shows the book (caption, chapters, first page, note
// panel, pictures) and the notice of its start message, the reader writes no
// file anywhere, and damaged e-books open the window without a book.
#include "../ebook/programrun.h"
#include "../storage/testsupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace {

using testsupport::Bytes;
using testsupport::TempDir;
namespace fs = std::filesystem;

/// Makes the e-book `output` of the test library with qmc (the export's
/// routine), from the built reader stub.
void makeEbook(const TempDir& dir, const fs::path& output, std::vector<std::string> options) {
    // Calls qmc's ebook command with the test library, the output path and the built stub, then
    // adds any extra options.
    std::vector<std::string> args = {"ebook", QM_TEST_DATA "/tangshi.qmc", output.string(),
                                     "--stub", QM_READER_STUB};
    args.insert(args.end(), options.begin(), options.end());
    // A non-zero status from qmc fails the test and shows its error output.
    const programrun::Result made = programrun::run(dir, QMC_BINARY, args);
    ASSERT_EQ(made.status, 0) << made.err;
}

std::set<fs::path> filesUnder(const fs::path& folder) {
    std::set<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        files.insert(entry.path());
    }
    return files;
}

/// Runs `ebook` with --check-window, its temporary folder pointed at `temp`
/// and the session's runtime folder (which Qt uses) at a folder of its own.
programrun::Result runShown(const TempDir& dir, const fs::path& ebook, const fs::path& temp) {
    // Qt expects the runtime folder to be accessible to its owner only, hence owner_all and
    // nothing for others.
    const fs::path runtime = dir / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    // Both variables are set in the test's own environment only for the run, then unset so that
    // later tests see the defaults.
    setenv("TMPDIR", temp.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    programrun::Result result = programrun::run(dir, ebook, {"--check-window"});
    unsetenv("TMPDIR");
    unsetenv("XDG_RUNTIME_DIR");
    return result;
}

TEST(ReaderRun, AWrittenEbookShowsItsBookAndWritesNothing) {
    TempDir dir;
    const fs::path books = dir / "books";
    const fs::path temp = dir / "temp";
    fs::create_directories(books);
    fs::create_directories(temp);
    const fs::path ebook = books / "唐诗选.exe";
    makeEbook(dir, ebook,
              {"--title", "唐诗选", "--message", "欢迎阅读", "--template", QM_TEMPLATES "/青花"});
    const std::set<fs::path> before = filesUnder(books);
    // During the run the books folder allows reading and listing but not writing, so any file the
    // reader tried to create beside the e-book would fail.
    fs::permissions(books, fs::perms::owner_read | fs::perms::owner_exec);

    const programrun::Result ran = runShown(dir, ebook, temp);
    // Write permission is given back before the checks, whatever the run did.
    fs::permissions(books, fs::perms::owner_all);
    EXPECT_EQ(ran.status, 0) << ran.err;
    // With --check-window the e-book prints one line per fact it shows, starting with its notice
    // line.
    EXPECT_EQ(ran.out, "notice: 欢迎阅读\n"
                       "book: 唐诗选   [Lumarch软件电子书工具]\n"
                       "chapters: 25\n"
                       "row: 0\n"
                       "page: 唐詩三百首（選）\n"
                       "note: hidden\n"
                       "frame: yes\n"
                       "background: yes\n");
    // The books folder lists the same files as before, and the temporary folder stays empty.
    EXPECT_EQ(filesUnder(books), before);
    EXPECT_TRUE(filesUnder(temp).empty());
}

TEST(ReaderRun, WithoutTemplateOrMessageThePagesAreOnWhiteAndNoNoticeOpens) {
    TempDir dir;
    const fs::path ebook = dir / "plain.exe";
    makeEbook(dir, ebook, {"--title", "唐诗选"});
    const programrun::Result ran = runShown(dir, ebook, dir.path());
    EXPECT_EQ(ran.status, 0) << ran.err;
    // Without a template there is no frame or background picture, and without a message there is
    // no notice line.
    EXPECT_EQ(ran.out, "book: 唐诗选   [Lumarch软件电子书工具]\n"
                       "chapters: 25\n"
                       "row: 0\n"
                       "page: 唐詩三百首（選）\n"
                       "note: hidden\n"
                       "frame: no\n"
                       "background: no\n");
}

// Each damaged copy of a good e-book must exit with status 3 and print a "no book:" line first.
// Its output must end with the window's no-book text.
TEST(ReaderRun, DamagedEbooksOpenTheWindowWithoutABook) {
    TempDir dir;
    const fs::path good = dir / "good.exe";
    makeEbook(dir, good, {"--template", QM_TEMPLATES "/青花"});
    const Bytes image = storage::ReadFileBytes(good);
    const std::size_t stubSize = fs::file_size(QM_READER_STUB);
    // Keeps only 100 bytes after the stub.
    Bytes cut(image.begin(), image.begin() + std::ptrdiff_t(stubSize + 100));
    Bytes wrongOffset = image;
    // The field is zeroed and then given the decimal digits of an offset 1000 bytes before the end
    // of the stub.
    const std::string inside = std::to_string(stubSize - 1000);
    std::fill(wrongOffset.begin() + 80, wrongOffset.begin() + 118, 0);
    std::copy(inside.begin(), inside.end(), wrongOffset.begin() + 80);
    Bytes noZero = image;
    std::fill(noZero.begin() + 80, noZero.begin() + 118, '7');
    Bytes corrupted = image;
    // Inverts every 97th byte, starting 40 bytes into the container.
    for (std::size_t i = stubSize + 40; i < image.size(); i += 97) {
        corrupted[i] = std::uint8_t(~corrupted[i]);
    }
    for (const auto& [name, bytes] : {std::pair{"cut", cut},
                                      {"offset", wrongOffset},
                                      {"nozero", noZero},
                                      {"corrupted", corrupted}}) {
        const fs::path path = dir / (std::string(name) + ".exe");
        storage::WriteFileAtomically(path, bytes);
        // Gives the copy execute permission so it can be run as a program.
        fs::permissions(path, fs::perms::owner_all);
        const programrun::Result ran = runShown(dir, path, dir.path());
        EXPECT_EQ(ran.status, 3) << name << ": " << ran.err;
        EXPECT_TRUE(ran.out.starts_with("no book: ")) << name << ": " << ran.out;
        EXPECT_TRUE(ran.out.ends_with("window: 此文件中没有可以阅读的电子书。\n"))
            << name << ": " << ran.out;
    }
}

} // namespace
