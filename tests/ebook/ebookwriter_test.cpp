// Writing e-books: the intermediate file, the e-book's bytes, and that no
// failure overwrites anything or leaves anything half-written behind.
#include "../storage/testsupport.h"
#include "ebook/bookfile.h"
#include "ebook/ebookexport.h"
#include "ebook/ebookwriter.h"
#include "storage/errors.h"
#include "storage/librarylayout.h"
#include "storage/textcodec.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using storage::Container;
using storage::ContainerItem;
using storage::Lines;
using testsupport::Bytes;
using testsupport::TempDir;
namespace fs = std::filesystem;

std::string gb(std::string_view utf8) {
    return storage::Utf8ToGb18030(utf8);
}

void writeFile(const fs::path& path, const Bytes& bytes) {
    storage::WriteFileAtomically(path, bytes);
}

Bytes readFile(const fs::path& path) {
    return storage::ReadFileBytes(path);
}

/// A stand-in stub: `size` bytes, with the text a stub keeps at 80 to 117.
Bytes fakeStub(std::size_t size) {
    Bytes stub(size);
    for (std::size_t i = 0; i < size; ++i) {
        stub[i] = std::uint8_t(i * 7 + 3);
    }
    const std::string_view field = "LumarchBook reader: no book attached\r\n";
    std::copy(field.begin(), field.end(), stub.begin() + 80);
    return stub;
}

// The file names of a folder, compared before and after a call to catch leftovers such as
// temporary or intermediate files.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(EbookWriter, IntermediatePathReplacesOrAddsTheExtension) {
    const struct {
        const char* output;
        const char* intermediate;
    } cases[] = {
        {"/books/唐诗.exe", "/books/唐诗.ku"},
        {"/books/唐诗", "/books/唐诗.ku"},
        {"/books/a.b.exe", "/books/a.b.ku"},
        {"/books.d/book", "/books.d/book.ku"},
        {"book.EXE", "book.ku"},
    };
    for (const auto& c : cases) {
        // Only the last extension is replaced by ".ku", whatever its case; a dot in a folder name
        // is not taken as an extension, and a name without one gets ".ku" added.
        EXPECT_EQ(ebook::IntermediatePath(c.output), fs::path(c.intermediate));
    }
}

TEST(EbookWriter, EbookIsTheStubWithItsLengthThenTheContainer) {
    TempDir dir;
    // A stub length of six decimal digits: "123457" at 80 to 85, a zero at 86.
    const Bytes stub = fakeStub(123457);
    writeFile(dir / "stub.dll", stub);
    const Bytes container = {0x08, 'L', 'M', 'D', 'S', 'L', 'L', '3', '0', 0, 0, 0, 0};
    writeFile(dir / "book.ku", container);
    int blocks = 0;
    // The arguments are the reader stub, the intermediate container file, the output, and a
    // callback run as the copy proceeds.
    ebook::WriteEbookFile(dir / "stub.dll", dir / "book.ku", dir / "book.exe", [&] { ++blocks; });

    const Bytes ebook = readFile(dir / "book.exe");
    // The e-book is the stub followed by the container, with nothing between. Only the field at
    // bytes 80 to 117 differs from the stub, and the container starts at the stub's length.
    ASSERT_EQ(ebook.size(), stub.size() + container.size());
    EXPECT_EQ(std::string(ebook.begin() + 80, ebook.begin() + 86), "123457");
    for (std::size_t i = 86; i < 118; ++i) {
        EXPECT_EQ(ebook[i], 0) << i;
    }
    EXPECT_TRUE(std::equal(stub.begin(), stub.begin() + 80, ebook.begin()));
    EXPECT_TRUE(std::equal(stub.begin() + 118, stub.end(), ebook.begin() + 118));
    EXPECT_TRUE(std::equal(container.begin(), container.end(), ebook.begin() + 123457));
    EXPECT_EQ(ebook::ReadOffsetField(ebook), 123457u);
    EXPECT_EQ(blocks, 3); // the stub, the container, and once after the flush

    struct stat info {};
    ASSERT_EQ(::stat((dir / "book.exe").c_str(), &info), 0);
    // The written e-book is expected to be executable by its owner.
    EXPECT_NE(info.st_mode & S_IXUSR, 0u);
    // The inputs stay in place, and no temporary file remains beside the output.
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"stub.dll", "book.ku", "book.exe"}));
}

TEST(EbookWriter, LargeContainersAreCopiedInBlocks) {
    TempDir dir;
    writeFile(dir / "stub.dll", fakeStub(4096));
    // Two full blocks plus 17 bytes need three reads, so the callback runs 1 + 3 + 1 = 5 times.
    Bytes container(ebook::kCopyBlockSize * 2 + 17);
    for (std::size_t i = 0; i < container.size(); ++i) {
        container[i] = std::uint8_t(i % 251);
    }
    writeFile(dir / "book.ku", container);
    int blocks = 0;
    ebook::WriteEbookFile(dir / "stub.dll", dir / "book.ku", dir / "out", [&] { ++blocks; });
    const Bytes ebook = readFile(dir / "out");
    EXPECT_EQ(blocks, 1 + 3 + 1); // the stub, three blocks of the container, the flush
    EXPECT_TRUE(std::equal(container.begin(), container.end(), ebook.begin() + 4096));
}

TEST(EbookWriter, FailuresLeaveNothingAndReplaceNothing) {
    TempDir dir;
    writeFile(dir / "stub.dll", fakeStub(500));
    writeFile(dir / "book.ku", Bytes(100, 5));
    writeFile(dir / "taken.exe", Bytes{42});
    // 117 bytes end before the offset field's last byte, so this stub is rejected as a format
    // error rather than an I/O error.
    writeFile(dir / "short.dll", Bytes(117, 1));
    const auto before = namesIn(dir.path());

    // Something at the output: the rename does not replace it.
    EXPECT_THROW(ebook::WriteEbookFile(dir / "stub.dll", dir / "book.ku", dir / "taken.exe"),
                 storage::IoError);
    // The existing output keeps its one byte, so a failed write replaces nothing.
    EXPECT_EQ(readFile(dir / "taken.exe"), Bytes{42});
    // No container, no stub, a stub too short for the field, no such folder.
    EXPECT_THROW(ebook::WriteEbookFile(dir / "stub.dll", dir / "none.ku", dir / "a.exe"),
                 storage::IoError);
    EXPECT_THROW(ebook::WriteEbookFile(dir / "none.dll", dir / "book.ku", dir / "a.exe"),
                 storage::IoError);
    EXPECT_THROW(ebook::WriteEbookFile(dir / "short.dll", dir / "book.ku", dir / "a.exe"),
                 storage::FormatError);
    EXPECT_THROW(ebook::WriteEbookFile(dir / "stub.dll", dir / "book.ku", dir / "no" / "a.exe"),
                 storage::IoError);
    // A failure in the middle of the copy (here: the window's callback).
    EXPECT_THROW(ebook::WriteEbookFile(dir / "stub.dll", dir / "book.ku", dir / "a.exe",
                                       [] { throw storage::IoError("stopped"); }),
                 storage::IoError);
    // After every failure the folder holds exactly the files it started with: no partial e-book
    // and no temporary file.
    EXPECT_EQ(namesIn(dir.path()), before);
}

// ---- The export routine --------------------------------------------------

class Export : public ::testing::Test {
protected:
    TempDir dir;
    Container lib;
    Container scratch;

    // The fixture has a 2000-byte reader stub, a two-entry library in the same layout as the
    // container tests, and two template pictures. The scratch container starts with one item so
    // the tests can tell whether the export reached the point of using it.
    void SetUp() override {
        writeFile(dir / "LumarchBook.dll", fakeStub(2000));
        lib.Add(ContainerItem("5", true, {""}));
        lib.Add(ContainerItem("L1", true, {gb("静夜思"), gb("春晓")}));
        lib.Add(ContainerItem(gb("序"), true, {gb("序言")}));
        lib.Add(ContainerItem("", true, {}));
        lib.Add(ContainerItem(gb("静夜思"), true, {gb("床前明月光")}));
        lib.Add(ContainerItem("", true, {gb("李白")}));
        lib.Add(ContainerItem(gb("春晓"), true, {gb("春眠不觉晓")}));
        lib.Add(ContainerItem("", true, {}));
        fs::create_directories(dir / "tpl");
        writeFile(dir / "tpl" / "1.jpg", Bytes{0xFF, 0xD8, 0x01});
        writeFile(dir / "tpl" / "2.jpg", Bytes{0x02, 0x80});
        // The entry clipboard holds something before the export.
        scratch.Add(ContainerItem("clipboard", true, {"x"}));
    }

    ebook::ExportRequest request(const std::string& output) {
        ebook::ExportRequest r;
        // An empty output name gives an empty path, which the export answers with NoOutput.
        r.output = output.empty() ? fs::path() : dir / output;
        r.readerStub = dir / "LumarchBook.dll";
        r.framePicture = dir / "tpl" / "1.jpg";
        r.backgroundPicture = dir / "tpl" / "2.jpg";
        r.book.title = gb("唐诗");
        r.book.startMessage = gb("请读");
        r.book.libraryName = gb("唐诗库");
        r.book.library = &lib;
        r.book.entryCount = 2;
        return r;
    }

    // The e-book written by an export is read back, and its state must be Found; the problem text
    // is printed when it is not.
    Container bookOf(const std::string& output) {
        const ebook::BookLookup found = ebook::FindBook(readFile(dir / output), output);
        EXPECT_EQ(found.state, ebook::BookState::Found) << found.problem;
        return found.book;
    }
};

TEST_F(Export, WritesTheBookAndLeavesOnlyTheEbook) {
    const auto before = namesIn(dir.path());
    int turns = 0;
    const ebook::ExportResult result =
        ebook::ExportEbook(request("唐诗.exe"), scratch, [&] { ++turns; });
    ASSERT_EQ(result.outcome, ebook::ExportOutcome::Written) << result.problem;
    EXPECT_EQ(scratch.GetCount(), 0u); // the entry clipboard is emptied
    // The progress callback is expected to run at least twice, without relying on an exact count.
    EXPECT_GE(turns, 2);
    auto after = before;
    after.insert("唐诗.exe");
    EXPECT_EQ(namesIn(dir.path()), after); // no ".ku", no temporary file

    const Container book = bookOf("唐诗.exe");
    ASSERT_EQ(book.GetCount(), 10u);
    EXPECT_EQ(book.GetArrayItem(0).Description, gb("唐诗   [Lumarch软件电子书工具]"));
    EXPECT_EQ(book.GetArrayItem(0).GetList(), Lines{gb("请读")});
    // The picture lines are built from the template pictures given in the request, in place of the
    // fixed lines used by the container tests.
    EXPECT_EQ(book.GetArrayItem(2).GetList(), Lines{"$-1$-40$1$-1"});
    EXPECT_EQ(book.GetArrayItem(3).GetList(), Lines{"$2$-128$-1"});
    EXPECT_EQ(book.GetArrayItem(6).Description, gb("静夜思"));
    EXPECT_EQ(book.GetArrayItem(7).GetList(), Lines{gb("李白")});
    EXPECT_EQ(book.GetArrayItem(8).Description, gb("春晓"));
    const Bytes ebook = readFile(dir / "唐诗.exe");
    // The book starts right after the 2000-byte stub.
    EXPECT_EQ(ebook::ReadOffsetField(ebook), 2000u);
}

TEST_F(Export, MissingPicturesGiveEmptyLines) {
    const struct {
        fs::path frame;
        fs::path background;
        std::string frameLine;
        std::string backgroundLine;
    } cases[] = {
        {{}, {}, "", ""}, // no template at all
        {dir / "tpl" / "none.jpg", dir / "tpl" / "2.jpg", "", "$2$-128$-1"},
        {dir / "tpl" / "1.jpg", dir / "tpl" / "none.jpg", "$-1$-40$1$-1", ""},
    };
    int n = 0;
    // A missing picture file or an empty path gives an empty picture line, and the other picture's
    // line is unaffected. Each case writes its own output, b0 to b2.
    for (const auto& c : cases) {
        ebook::ExportRequest r = request("b" + std::to_string(n) + ".exe");
        r.framePicture = c.frame;
        r.backgroundPicture = c.background;
        ASSERT_EQ(ebook::ExportEbook(r, scratch).outcome, ebook::ExportOutcome::Written);
        const Container book = bookOf("b" + std::to_string(n++) + ".exe");
        EXPECT_EQ(book.GetArrayItem(2).GetList(), Lines{c.frameLine});
        EXPECT_EQ(book.GetArrayItem(3).GetList(), Lines{c.backgroundLine});
    }
}

TEST_F(Export, OutcomesThatWriteNothing) {
    writeFile(dir / "taken.exe", Bytes{1});
    // The link points nowhere, yet the export still reports OutputExists, so it counts the link
    // itself as existing.
    fs::create_symlink(dir / "nowhere", dir / "link.exe");
    const auto before = namesIn(dir.path());

    EXPECT_EQ(ebook::ExportEbook(request(""), scratch).outcome, ebook::ExportOutcome::NoOutput);
    EXPECT_EQ(ebook::ExportEbook(request("taken.exe"), scratch).outcome,
              ebook::ExportOutcome::OutputExists);
    EXPECT_EQ(ebook::ExportEbook(request("link.exe"), scratch).outcome,
              ebook::ExportOutcome::OutputExists);
    // The checks on the output come before the export touches the scratch container, so it still
    // holds its one item.
    EXPECT_EQ(scratch.GetCount(), 1u); // stopped before the container was built

    ebook::ExportRequest noStub = request("new.exe");
    noStub.readerStub = dir / "QmSystem" / "sYstem" / "LumarchBook.dll";
    // A missing stub is found only after the container was built: scratch is emptied, and the
    // intermediate file is removed again.
    EXPECT_EQ(ebook::ExportEbook(noStub, scratch).outcome, ebook::ExportOutcome::StubMissing);
    EXPECT_EQ(scratch.GetCount(), 0u);
    EXPECT_EQ(namesIn(dir.path()), before); // the ".ku" file is gone again
    EXPECT_EQ(readFile(dir / "taken.exe"), Bytes{1});
}

TEST_F(Export, FailuresRemoveWhatWasWrittenAndKeepWhatWasThere) {
    // Someone else's ".ku" file is neither overwritten nor removed.
    writeFile(dir / "mine.ku", Bytes{7});
    const auto before = namesIn(dir.path());
    // The output mine.exe would use mine.ku as its intermediate file. That file already exists, so
    // the export fails, and the file keeps its content and stays in place.
    ebook::ExportResult result = ebook::ExportEbook(request("mine.exe"), scratch);
    EXPECT_EQ(result.outcome, ebook::ExportOutcome::Failed);
    EXPECT_FALSE(result.problem.empty());
    EXPECT_EQ(readFile(dir / "mine.ku"), Bytes{7});

    // An output whose intermediate file is the output itself: nothing stays.
    EXPECT_EQ(ebook::ExportEbook(request("same.ku"), scratch).outcome,
              ebook::ExportOutcome::Failed);
    // A folder that does not exist.
    EXPECT_EQ(ebook::ExportEbook(request("no/such.exe"), scratch).outcome,
              ebook::ExportOutcome::Failed);
    // The stub is a folder: no stub.
    ebook::ExportRequest folderStub = request("f.exe");
    folderStub.readerStub = dir / "tpl";
    // A stub path that names a folder is reported as StubMissing, like a path where nothing
    // exists.
    EXPECT_EQ(ebook::ExportEbook(folderStub, scratch).outcome, ebook::ExportOutcome::StubMissing);
    // None of these failures leaves an output or intermediate file behind.
    EXPECT_EQ(namesIn(dir.path()), before);
    EXPECT_EQ(scratch.GetCount(), 0u);
}

TEST(Templates, FolderOfTheCollectionOnlyWhenItHoldsATemplate) {
    TempDir dir;
    const fs::path root = dir / "collection";
    const fs::path program = dir / "program";
    fs::create_directories(program / "QmSystem" / "ExeBook" / "宣纸墨韵");
    const fs::path shipped = program / "QmSystem" / "ExeBook";
    // No folder, an empty folder, a folder with only a file: the shipped ones.
    EXPECT_EQ(ebook::TemplatesFolderFor(root, program), shipped);
    fs::create_directories(root / "QMSystem" / "ExeBook");
    EXPECT_EQ(ebook::TemplatesFolderFor(root, program), shipped);
    writeFile(root / "QMSystem" / "ExeBook" / "note.txt", Bytes{1});
    EXPECT_EQ(ebook::TemplatesFolderFor(root, program), shipped);
    // A template of the collection's own (any spelling of the folders).
    fs::create_directories(root / "QMSystem" / "ExeBook" / "自制");
    // A subfolder in the collection's template folder counts as a template. The folder is then the
    // collection's own, spelled as it stands on disk.
    EXPECT_EQ(ebook::TemplatesFolderFor(root, program), root / "QMSystem" / "ExeBook");
}

TEST(Templates, InstalledDataFolderWhenNeitherCollectionNorProgramHoldsOne) {
    TempDir dir;
    const fs::path root = dir / "collection";
    const fs::path program = dir / "bin";
    const fs::path data = dir / "share" / "quillmere";
    fs::create_directories(program);
    // With no template anywhere, the program's folder is returned even though it was never
    // created.
    EXPECT_EQ(ebook::TemplatesFolderFor(root, program, data), program / "QmSystem" / "ExeBook");
    fs::create_directories(data / "QmSystem" / "ExeBook" / "青花");
    EXPECT_EQ(ebook::TemplatesFolderFor(root, program, data), data / "QmSystem" / "ExeBook");
    // Templates beside the program (a build folder) still come first.
    fs::create_directories(program / "QmSystem" / "ExeBook" / "青花");
    // Once both the program and the data folder hold a template, the program's folder wins.
    EXPECT_EQ(ebook::TemplatesFolderFor(root, program, data), program / "QmSystem" / "ExeBook");
}

} // namespace
