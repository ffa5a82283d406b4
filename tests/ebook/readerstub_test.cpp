// The reader stub: a real ELF program whose bytes 80 to 117 are free for the
// offset field. The program header table is moved (tools/elfstub.h); the
// tests check the moved table, run programs whose table was moved, and run
// the stub and e-books made from it.
#include "../storage/testsupport.h"
#include "ebook/bookfile.h"
#include "programrun.h"
#include "storage/container.h"
#include "storage/fileio.h"
#include "storage/textcodec.h"
#include "tools/elfstub.h"

#include <cstring>
#include <elf.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <sys/stat.h>

namespace {

using testsupport::Bytes;
using testsupport::TempDir;
namespace fs = std::filesystem;

Bytes readFile(const fs::path& path) {
    return storage::ReadFileBytes(path);
}

/// Writes `bytes` as an executable file.
void writeProgram(const fs::path& path, const Bytes& bytes) {
    // Written atomically, then owner read, write and execute permission is added so execv can
    // start it.
    storage::WriteFileAtomically(path, bytes);
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
}

// Copies the first 64 bytes into an ELF header, so the image must be at least that long; memcpy
// avoids reading a misaligned struct from the byte buffer.
Elf64_Ehdr headerOf(const Bytes& image) {
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    return header;
}

TEST(ReaderStub, TheBuiltStubIsReady) {
    const Bytes stub = readFile(QM_READER_STUB);
    EXPECT_NO_THROW(elfstub::VerifyStub(stub));
    // Bytes 80 to 117, 38 in all, must still hold the field's initial text.
    EXPECT_EQ(std::string(stub.begin() + 80, stub.begin() + 118), elfstub::kFieldText);
    EXPECT_EQ(ebook::ReadOffsetField(stub), std::nullopt); // a bare stub holds no book
    // The table no longer starts right after the 64-byte header, where it would overlap the field.
    EXPECT_NE(headerOf(stub).e_phoff, sizeof(Elf64_Ehdr));
    // The reader program beside the workbench (with its symbols) is ready too.
    const Bytes program = readFile(QM_READER_PROGRAM);
    EXPECT_NO_THROW(elfstub::VerifyStub(program));
    EXPECT_GT(program.size(), stub.size()); // the stub is stripped
}

TEST(ReaderStub, ReadelfAgreesWithoutWarnings) {
    TempDir dir;
    // -W keeps readelf's lines unwrapped, so the regular expressions below find each value on one
    // line.
    const programrun::Result result =
        programrun::run(dir, QM_READELF, {"-h", "-l", "-W", QM_READER_STUB});
    ASSERT_EQ(result.status, 0) << result.err;
    // An empty standard error means readelf found nothing to warn about.
    EXPECT_EQ(result.err, "");
    std::smatch start;
    ASSERT_TRUE(
        std::regex_search(result.out, start, std::regex(R"(Start of program headers:\s+(\d+))")));
    const Bytes stub = readFile(QM_READER_STUB);
    EXPECT_EQ(std::stoull(start[1].str()), headerOf(stub).e_phoff);
    // At 118 or later the table lies past the field's last byte, 117.
    EXPECT_GE(std::stoull(start[1].str()), 118u);
    std::smatch phdr;
    // The first hexadecimal number after PHDR in readelf's program header listing is the entry's
    // file offset, which must match e_phoff.
    ASSERT_TRUE(std::regex_search(result.out, phdr, std::regex(R"(PHDR\s+0x([0-9a-f]+))")));
    EXPECT_EQ(std::stoull(phdr[1].str(), nullptr, 16), headerOf(stub).e_phoff);
}

TEST(ReaderStub, MovedTablesStillLoad) {
    TempDir dir;
    // Both a position-independent probe and one linked at a fixed address are moved.
    for (const char* probe : {STUB_PROBE_PIE, STUB_PROBE_NOPIE}) {
        SCOPED_TRACE(probe);
        Bytes image = readFile(probe);
        // The unmodified probe's output is kept to compare with the moved one's.
        const programrun::Result before = programrun::run(dir, probe, {});
        ASSERT_EQ(before.status, 0) << before.err;

        const elfstub::Relocation moved = elfstub::RelocateProgramHeaders(image);
        EXPECT_FALSE(moved.alreadyDone);
        // Before the move the table sat right after the 64-byte header, as linked.
        EXPECT_EQ(moved.oldTableOffset, sizeof(Elf64_Ehdr));
        EXPECT_EQ(headerOf(image).e_phoff, moved.newTableOffset);
        EXPECT_NO_THROW(elfstub::VerifyStub(image));
        // Only the header, the old and the new table's place and the field changed.
        const Bytes original = readFile(probe);
        ASSERT_EQ(image.size(), original.size());
        // The size of one table; for example, 11 entries of 56 bytes each give 616 bytes.
        const std::size_t tableBytes = std::size_t(moved.entries) * sizeof(Elf64_Phdr);
        for (std::size_t i = 0; i < image.size(); ++i) {
            const bool header = i < sizeof(Elf64_Ehdr);
            const bool oldTable =
                i >= moved.oldTableOffset && i < moved.oldTableOffset + tableBytes;
            const bool newTable =
                i >= moved.newTableOffset && i < moved.newTableOffset + tableBytes;
            if (!header && !oldTable && !newTable && image[i] != original[i]) {
                // Stops at the first changed byte, so one failure is reported instead of
                // thousands.
                ADD_FAILURE() << "byte " << i << " changed";
                break;
            }
        }

        const fs::path moved_program = dir / "probe";
        writeProgram(moved_program, image);
        const programrun::Result after = programrun::run(dir, moved_program, {});
        EXPECT_EQ(after.status, 0) << after.err;
        // The probe prints consistent only when AT_PHDR points at the table the loader reports
        // and, added to the load bias, the PT_PHDR entry's address matches it.
        EXPECT_NE(after.out.find("program headers: consistent"), std::string::npos) << after.out;
        EXPECT_EQ(after.out, before.out);

        // Moving it again changes nothing.
        Bytes again = image;
        EXPECT_TRUE(elfstub::RelocateProgramHeaders(again).alreadyDone);
        EXPECT_EQ(again, image);
        fs::remove(moved_program);
    }
}

TEST(ReaderStub, ProgramsWithoutRoomOrDamagedAreRefusedUnchanged) {
    const Bytes plain = readFile("/proc/self/exe"); // linked without the room
    Bytes truncatedTable = readFile(STUB_PROBE_PIE);
    truncatedTable.resize(100);
    Bytes wrongClass = readFile(STUB_PROBE_PIE);
    // A 32-bit class byte in an otherwise 64-bit image.
    wrongClass[EI_CLASS] = ELFCLASS32;
    Bytes tableOutside = readFile(STUB_PROBE_PIE);
    // The table offset points 10 bytes before the end, too close for even one 56-byte entry.
    const std::uint64_t far = tableOutside.size() - 10;
    std::memcpy(tableOutside.data() + offsetof(Elf64_Ehdr, e_phoff), &far, sizeof far);
    Bytes namesOutside = readFile(STUB_PROBE_PIE);
    // The section header table offset lies past the end of the file.
    const std::uint64_t noSections = namesOutside.size() + 1000;
    std::memcpy(namesOutside.data() + offsetof(Elf64_Ehdr, e_shoff), &noSections,
                sizeof noSections);
    const Bytes cases[] = {plain,        truncatedTable,  wrongClass, tableOutside,
                           namesOutside, Bytes(10, 0x7F), Bytes()};
    // Every refusal throws StubError and leaves the copy byte for byte equal to its original;
    // VerifyStub refuses the same images.
    for (const Bytes& original : cases) {
        Bytes image = original;
        EXPECT_THROW(elfstub::RelocateProgramHeaders(image), elfstub::StubError);
        EXPECT_EQ(image, original);
        EXPECT_THROW(elfstub::VerifyStub(original), elfstub::StubError);
    }
    // A stub whose field holds a number is not ready.
    Bytes numbered = readFile(QM_READER_STUB);
    // Byte 90 lies inside the field.
    numbered[90] = '7';
    EXPECT_THROW(elfstub::VerifyStub(numbered), elfstub::StubError);
}

// ---- Running the stub and e-books made from it -----------------------------

TEST(ReaderStub, BareStubStartsAndFindsNoBook) {
    TempDir dir;
    // With the offscreen platform, and on a machine without any display:
    // --check opens no window, so it needs none.
    for (const programrun::Display display :
         {programrun::Display::Offscreen, programrun::Display::None}) {
        const programrun::Result result =
            programrun::run(dir, QM_READER_STUB, {"--check"}, display);
        // Exit status 3 with output starting "no book" is how the stub reports that it holds none.
        EXPECT_EQ(result.status, 3) << result.err;
        EXPECT_TRUE(result.out.starts_with("no book")) << result.out;
    }
}

TEST(ReaderStub, EbooksStartAndFindTheirBook) {
    TempDir dir;
    const struct {
        std::vector<std::string> options;
        std::string expected;
    } cases[] = {
        {{"--title", "唐诗选", "--message", "欢迎", "--template", QM_TEMPLATES "/青花"},
         "book: 唐诗选   [Lumarch软件电子书工具]\nchapters: 25\n"},
        {{"--title", "   "}, "book:    [Lumarch软件电子书工具]\nchapters: 25\n"},
    };
    // A counter that gives each case its own output file.
    int n = 0;
    for (const auto& c : cases) {
        const fs::path ebook = dir / ("book" + std::to_string(n++) + ".exe");
        std::vector<std::string> args = {"ebook", QM_TEST_DATA "/tangshi.qmc", ebook.string(),
                                         "--stub", QM_READER_STUB};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const programrun::Result made = programrun::run(dir, QMC_BINARY, args);
        ASSERT_EQ(made.status, 0) << made.err;
        // The offset field holds the stub's size: the book's bytes begin right where the stub's
        // end.
        EXPECT_EQ(ebook::ReadOffsetField(readFile(ebook)), fs::file_size(QM_READER_STUB));
        const programrun::Result ran = programrun::run(dir, ebook, {"--check"});
        EXPECT_EQ(ran.status, 0) << ran.err;
        // The second case shows that a title of only spaces is printed as an empty one.
        EXPECT_EQ(ran.out, c.expected);
    }
}

TEST(ReaderStub, LibraryWithoutEntriesGivesOneChapter) {
    TempDir dir;
    // A library of the current layout with a preface and no entries.
    storage::Container library;
    library.Add(storage::ContainerItem("5", true, {""}));
    library.Add(storage::ContainerItem("L1", true));
    library.Add(storage::ContainerItem(storage::Utf8ToGb18030("序"), true, {"x"}));
    library.Add(storage::ContainerItem("", true, {""}));
    // No --title is given below, so the book is titled after the library's file name, as the
    // expected output shows.
    library.SaveToFile(dir / "空库.qmc");
    const fs::path ebook = dir / "empty.exe";
    ASSERT_EQ(programrun::run(
                  dir, QMC_BINARY,
                  {"ebook", (dir / "空库.qmc").string(), ebook.string(), "--stub", QM_READER_STUB})
                  .status,
              0);
    const programrun::Result ran = programrun::run(dir, ebook, {"--check"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "book: 空库   [Lumarch软件电子书工具]\nchapters: 1\n");
    const programrun::Result dumped = programrun::run(dir, QMC_BINARY, {"dump", ebook.string()});
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    EXPECT_EQ(std::count(dumped.out.begin(), dumped.out.end(), '{'), 1 + 6);
}

TEST(ReaderStub, DamagedEbooksStartAndFindNoBook) {
    TempDir dir;
    const fs::path good = dir / "good.exe";
    ASSERT_EQ(programrun::run(
                  dir, QMC_BINARY,
                  {"ebook", QM_TEST_DATA "/tangshi.qmc", good.string(), "--stub", QM_READER_STUB})
                  .status,
              0);
    const Bytes image = readFile(good);
    const std::size_t stubSize = fs::file_size(QM_READER_STUB);
    // The stub plus the first 40 bytes of the container.
    Bytes cut(image.begin(), image.begin() + std::ptrdiff_t(stubSize + 40));
    Bytes beyond = image;
    const std::string far = std::to_string(image.size() + 1);
    // The field is cleared and then given an offset one past the file's end, followed by zero
    // bytes.
    std::fill(beyond.begin() + 80, beyond.begin() + 118, 0);
    std::copy(far.begin(), far.end(), beyond.begin() + 80);
    Bytes noZero = image;
    // Every byte of the field is a digit, with no zero byte to end the number.
    std::fill(noZero.begin() + 80, noZero.begin() + 118, '1');
    Bytes corrupted = image;
    corrupted[stubSize + 3] ^= 0xFF; // the container's signature
    // Each damaged copy is run as a program: it must start, find no book and exit with status 3
    // rather than fail some other way.
    for (const auto& [name, bytes] : {std::pair{"cut", cut},
                                      {"beyond", beyond},
                                      {"nozero", noZero},
                                      {"corrupted", corrupted}}) {
        const fs::path path = dir / (std::string(name) + ".exe");
        writeProgram(path, bytes);
        const programrun::Result ran = programrun::run(dir, path, {"--check"});
        EXPECT_EQ(ran.status, 3) << name << ": " << ran.err;
        EXPECT_TRUE(ran.out.starts_with("no book")) << name << ": " << ran.out;
    }
}

} // namespace
