// Files made by someone else: catalog names that would lead outside their
// folder, files that are not regular ones, texts that decode to gigabytes,
// catalogs of many names, and saves killed half-way.
#include "storage/catalog.h"
#include "storage/compressedstream.h"
#include "storage/container.h"
#include "storage/errors.h"
#include "storage/fileio.h"
#include "storage/filestamp.h"
#include "storage/inifile.h"
#include "storage/textcodec.h"
#include "testsupport.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using storage::Container;
using storage::ContainerItem;
using storage::Lines;
using testsupport::Bytes;
using namespace std::string_view_literals;

namespace {

// Writes the bytes exactly as given in binary mode and replaces any earlier content. The stream is
// a temporary that closes at the end of the statement, so the file is complete before the next
// line reads it.
void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs `body` in a child process and gives its exit code; a child still
// running after `seconds` is killed and counts as -1 (a hang).
int exitCodeWithin(const std::function<int()>& body, int seconds,
                   const std::function<void()>& limits = {}) {
    // The child runs `limits` before `body`, so resource limits bind only the child and the test
    // process keeps its own.
    const pid_t child = fork();
    if (child == 0) {
        if (limits) {
            limits();
        }
        // A body that throws gives 4, and a body that returns sets its own code. The parent can
        // therefore tell an escaped exception from the body's own verdicts 0–2.
        int code = 3;
        try {
            code = body();
        } catch (...) {
            code = 4;
        }
        // _exit skips atexit handlers and stdio flushing, so the child does not replay state it
        // inherited from the parent's test framework.
        _exit(code);
    }
    // A steady clock is used so that changes to the wall clock cannot shorten or stretch the
    // deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs. The loop polls every 10 ms until
    // the child ends or the deadline passes.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // The killed child is reaped so that no zombie is left behind.
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Results are the child's exit code (0–255), -1 for a hang, and -2 for a child ended by a
    // signal, such as a crash under the memory limit.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

// ---- Catalog names ----------------------------------------------------------

TEST(HostileCatalog, NamesLeadingOutsideTheFolderAreSkipped) {
    testsupport::TempDir dir;
    const struct {
        const char* name;
        bool usable;
    } cases[] = {
        {"唐诗", true},    {"Tang Poems", true},
        {"../x", false},   {"../../../../elsewhere/x", false},
        {"/abs/x", false}, {"a/b", false},
        {"a\\b", false},   {"..", false},
        {".", false},      {"a:b", false},
        {"x..y", true},
    };
    // Every name goes into section [01], one key per line with CR LF endings. Names are stored in
    // GB18030, so each UTF-8 case is converted before it is written.
    std::string catalog = "[01]\r\n";
    Lines expectedNames;
    Lines expectedSkipped;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        catalog += std::to_string(i) + "=" + storage::Utf8ToGb18030(cases[i].name) + "\r\n";
        (cases[i].usable ? expectedNames : expectedSkipped).push_back(cases[i].name);
        // The path check on its own must give the same verdict the listing gives. For example,
        // "x..y" is usable because only path-like names are refused, while "a:b" and "a\\b" are
        // refused.
        EXPECT_EQ(storage::IsLibraryInFolder(dir.path(), cases[i].name), cases[i].usable)
            << cases[i].name;
    }
    writeBytes(dir / "sys.lik", catalog);
    const storage::CatalogListing listing = storage::ReadCatalogListing(dir / "sys.lik");
    EXPECT_EQ(listing.names, expectedNames);
    EXPECT_EQ(listing.skipped, expectedSkipped);
    // ReadCatalog must agree with the names part of the listing, with skipped names left out.
    EXPECT_EQ(storage::ReadCatalog(dir / "sys.lik"), expectedNames);
}

// ---- Catalogs and settings read in one pass --------------------------------

TEST(HostileCatalog, HundredThousandNamesReadAndRewrittenInOrder) {
    testsupport::TempDir dir;
    constexpr int kNames = 100000;
    // The catalog holds 100000 keys in [01]. A second section follows, so the reader must end the
    // catalog at the next header and not take "key=value" as a name.
    std::string catalog = "[01]\r\n";
    for (int i = 0; i < kNames; ++i) {
        catalog += std::to_string(i) + "=name" + std::to_string(i) + "\r\n";
    }
    catalog += "[other]\r\nkey=value\r\n";
    writeBytes(dir / "sys.lik", catalog);
    const Lines names = storage::ReadCatalog(dir / "sys.lik");
    ASSERT_EQ(names.size(), std::size_t(kNames));
    EXPECT_EQ(names.front(), "name0");
    // An index checked in the middle catches lost or reordered lines, not only wrong ends.
    EXPECT_EQ(names[54321], "name54321");
    EXPECT_EQ(names.back(), "name99999");
    // A name differing only in Latin case is still found.
    EXPECT_TRUE(storage::CatalogHasName(dir / "sys.lik", "01", "NAME77777"));
    // "name100000" is one past the last name and starts with "name10000". It must not be found, so
    // only whole names match.
    EXPECT_FALSE(storage::CatalogHasName(dir / "sys.lik", "01", "name100000"));

    // Reversed order shows that RewriteCatalog keeps the order it is given and does not sort.
    Lines reversed(names.rbegin(), names.rend());
    storage::RewriteCatalog(dir / "sys.lik", "01", reversed);
    EXPECT_EQ(storage::ReadCatalog(dir / "sys.lik"), reversed);
    // Rewriting one section must leave the other sections of the file intact.
    EXPECT_EQ(storage::IniFile::Load(dir / "sys.lik").ReadString("other", "key"), "value");
}

TEST(HostileCatalog, ValuesTakeTheFirstKeyOfTheFirstSectionIgnoringCase) {
    const storage::IniFile ini =
        storage::IniFile::Parse("[A]\r\nKey=1\r\nkey=2\r\n Other = x \r\n[a]\r\nthird=3\r\n");
    const auto values = ini.Values("a");
    EXPECT_EQ(values.size(), 2u);
    // The lookup "key" finds the line spelled "Key". " Other = x " comes back as "other" → "x"
    // with its spaces trimmed.
    EXPECT_EQ(values.at("key"), "1");
    EXPECT_EQ(values.at("other"), "x");
    EXPECT_TRUE(ini.Values("missing").empty());
}

// ---- Only regular files are read -------------------------------------------

TEST(HostileFiles, FifoAndDeviceAreRefusedWithoutWaiting) {
    testsupport::TempDir dir;
    const auto fifo = dir / "pipe.qmc";
    // Opening a FIFO for reading blocks until a writer appears, and /dev/zero never ends. A loader
    // that opened either one without checking would hang, and exitCodeWithin reports that hang as
    // -1.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto zero = dir / "zero.qmc";
    std::filesystem::create_symlink("/dev/zero", zero);
    for (const auto& path : {fifo, zero}) {
        SCOPED_TRACE(path.string());
        // 0: refused as expected; anything else is a failure, -1 a hang.
        EXPECT_EQ(exitCodeWithin(
                      [&] {
                          try {
                              Container().LoadFromFile(path);
                          } catch (const storage::IoError& e) {
                              // The IoError message must name the file as DisplayPath shows it. A
                              // message that does not name it counts as 1.
                              return std::string(e.what()).find(storage::DisplayPath(path)) !=
                                             std::string::npos
                                         ? 0
                                         : 1;
                          }
                          // Reaching here means the load succeeded, which is a failure.
                          return 2;
                      },
                      10),
                  0);
        EXPECT_EQ(exitCodeWithin(
                      [&] {
                          try {
                              // Settings files go through the same rule as libraries: only regular
                              // files are opened.
                              storage::IniFile::Load(path);
                          } catch (const storage::IoError&) {
                              return 0;
                          }
                          return 2;
                      },
                      10),
                  0);
    }
}

// ---- Decoding bounded ------------------------------------------------------

// A library of one compressed item whose text is `lineFeeds` line feeds.
Bytes lineFeedBomb(std::size_t lineFeeds) {
    // The text is nothing but line feeds, so it compresses to very little while it splits into one
    // empty line per byte.
    const std::vector<std::uint8_t> text(lineFeeds, '\n');
    // Signature, one item, its offset 17, flags: compressed lines.
    Bytes file{0x08, 'L', 'M', 'D', 'S', 'L', 'L', '3', '0', 1, 0, 0, 0, 17, 0, 0, 0, 0x09};
    // The compressed stream is appended after the fixed header, at the offset the header declares.
    storage::SaveCompressedStream(text, file);
    return file;
}

TEST(HostileLibrary, LineFeedBombIsRefusedWithinLittleMemory) {
    // 32 << 20 = 33554432 line feeds, or 32 MiB of text. Split into lines, that would be over 33
    // million strings.
    const Bytes bomb = lineFeedBomb(std::size_t(32) << 20);
    // The test only means something if a file under 100 KiB can ask for this much decoding.
    EXPECT_LT(bomb.size(), 100u * 1024) << "the bomb should be small";
    testsupport::TempDir dir;
    const auto path = dir / "bomb.qmc";
    writeBytes(path, std::string(bomb.begin(), bomb.end()));
    // Under a 1 GiB address space the old loader ran out of memory (32 M
    // strings); now the item is refused as damaged before its lines are made.
    const int code = exitCodeWithin(
        [&] {
            try {
                Container().LoadFromFile(path);
            } catch (const storage::FormatError& e) {
                // The FormatError must name the file, so a user can tell which library is damaged.
                return std::string(e.what()).find("bomb.qmc") != std::string::npos ? 0 : 1;
            }
            return 2;
        },
        20,
        [] {
            // The soft and hard address-space limits are both 1 << 30 bytes (1 GiB). They are set
            // only in the child.
            rlimit limit{rlim_t(1) << 30, rlim_t(1) << 30};
            setrlimit(RLIMIT_AS, &limit);
        });
    EXPECT_EQ(code, 0);
}

TEST(HostileLibrary, ManyEmptyLinesBelowTheLimitStillLoad) {
    // 100000 line feeds stay under the decoding limit. They must give exactly 100000 empty lines,
    // because a final line feed does not open an extra line.
    const Bytes file = lineFeedBomb(100000);
    Container list;
    list.LoadFromMemory(file, "lines.qmc");
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetArrayItem(0).GetList(), Lines(100000, ""));
}

TEST(HostileLibrary, TextCostCountsLinesAsSplitLinesCutsThem) {
    const struct {
        std::string_view text;
        std::size_t lines;
    } cases[] = {
        {"", 0},       {"a", 1},      {"a\r\n", 1},      {"a\r\nb", 2},
        {"\n\n\n", 3}, {"\r\r\n", 2}, {"ab\0\n\n"sv, 1}, {"x\ny\rz", 3},
    };
    for (const auto& c : cases) {
        // find gives npos when there is no zero byte, and substr(0, npos) then keeps the whole
        // text.
        const std::string_view upToZero = c.text.substr(0, c.text.find('\0'));
        // The cost is the bytes before the first zero plus kLineCost per line. For "x\ny\rz" that
        // is 5 + 3 × kLineCost.
        EXPECT_EQ(storage::TextCost(c.text), upToZero.size() + c.lines * storage::kLineCost)
            << testing::PrintToString(std::string(c.text));
        EXPECT_EQ(storage::SplitLines(c.text).size(), c.lines);
    }
}

TEST(HostileLibrary, StreamsDecodingPastTheLimitAreRefused) {
    const std::vector<std::uint8_t> text(100000, 'a');
    Bytes stream;
    storage::SaveCompressedStream(text, stream);
    // Each limit is below the 100000 bytes the stream decodes to, including a limit of 0. Both the
    // loading and the viewing decoder must refuse.
    for (const std::size_t limit : {std::size_t(99999), std::size_t(50000), std::size_t(0)}) {
        storage::ByteReader load(stream);
        std::vector<std::uint8_t> out;
        EXPECT_THROW(storage::LoadCompressedStream(load, out, limit), storage::FormatError);
        storage::ByteReader view(stream);
        std::vector<std::uint8_t> scratch;
        EXPECT_THROW(storage::ViewCompressedStream(view, scratch, limit), storage::FormatError);
    }
    storage::ByteReader load(stream);
    std::vector<std::uint8_t> out;
    // A limit equal to the decoded size is accepted, so the limit is inclusive.
    storage::LoadCompressedStream(load, out, 100000);
    EXPECT_EQ(out, text);
}

// ---- Saves leave no debris -------------------------------------------------

std::vector<std::string> folderEntries(const std::filesystem::path& dir) {
    // Returns the bare file names of one folder, not its subfolders' contents.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    // Entries are sorted so the comparison does not depend on the order the file system lists them
    // in.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(HostileSave, KilledSaveThenSaveAgainLeavesNoTemporaryFile) {
    testsupport::TempDir dir;
    const auto path = dir / "诗词.qmc";
    Container list;
    list.Add(ContainerItem("5", false, storage::SplitLines(testsupport::corpusGb18030())));
    // The first save succeeds, so a complete library is in place before the interrupted save.
    list.SaveToFile(path);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The soft limit on file size is 4096 bytes. A write past it raises SIGXFSZ, and the hard
        // limit stays unlimited.
        rlimit limit{4096, RLIM_INFINITY}; // killed by SIGXFSZ mid-write
        setrlimit(RLIMIT_FSIZE, &limit);
        // The default action for SIGXFSZ is restored so the signal ends the child mid-save,
        // instead of showing up as a write error the save could handle.
        std::signal(SIGXFSZ, SIG_DFL);
        try {
            list.SaveToFile(path);
        } catch (...) {
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must have died from a signal. Otherwise the save was not really cut short.
    ASSERT_TRUE(WIFSIGNALED(status));
    // A temporary file an older save left, killed between creating and
    // renaming it, and files that only look alike.
    writeBytes(dir / "诗词.qmc.tmpab12cd34", "debris");
    writeBytes(dir / "诗词.qmc.tmpAB12CD34", "not ours");
    writeBytes(dir / "其他.qmc.tmpab12cd34", "another file's");
    // This save must remove its own leftover temporary files, both the one the killed child left
    // and the lowercase one planted above. It must keep the uppercase lookalike and the file
    // belonging to another library.
    list.SaveToFile(path);
    EXPECT_EQ(
        folderEntries(dir.path()),
        (std::vector<std::string>{"其他.qmc.tmpab12cd34", "诗词.qmc", "诗词.qmc.tmpAB12CD34"}));
    Container back;
    back.LoadFromFile(path);
    // After all this, the library must read back equal to what was saved.
    EXPECT_EQ(back, list);
}

} // namespace

namespace {

// ---- File stamps -----------------------------------------------------------

TEST(FileStamp, TellsAnUnchangedFileFromAChangedOrMissingOne) {
    testsupport::TempDir dir;
    const auto path = dir / "诗词.qmc";
    writeBytes(path, "first content");
    std::vector<std::uint8_t> bytes;
    // A single read gives both the bytes and the stamp for those same bytes.
    const storage::FileStamp stamp = storage::ReadFileStamped(path, bytes);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "first content");
    // "first content" is 13 bytes.
    EXPECT_EQ(stamp.size, 13u);
    EXPECT_EQ(stamp.digest, storage::ContentDigest(bytes));
    EXPECT_EQ(storage::CheckFileStamp(path, stamp), storage::StampCheck::Same);

    const struct {
        const char* what;
        std::function<void()> change;
        storage::StampCheck expected;
    } cases[] = {
        {"other content, same size and time",
         [&] {
             // "other content" is also 13 bytes, and the old write time is put back. Only the
             // content digest can notice this change.
             const auto time = std::filesystem::last_write_time(path);
             writeBytes(path, "other content");
             std::filesystem::last_write_time(path, time);
         },
         storage::StampCheck::Changed},
        {"same content, other time",
         [&] {
             // The content is unchanged and only the time moves by 5 s. A Changed result shows the
             // time is part of the stamp.
             std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) +
                                                        std::chrono::seconds(5));
         },
         storage::StampCheck::Changed},
        {"longer", [&] { writeBytes(path, "first content, longer"); },
         storage::StampCheck::Changed},
        {"removed", [&] { std::filesystem::remove(path); }, storage::StampCheck::Missing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same content and a fresh stamp. This also recreates the file
        // after the "removed" case.
        writeBytes(path, "first content");
        const storage::FileStamp fresh = storage::TakeFileStamp(path);
        EXPECT_EQ(storage::CheckFileStamp(path, fresh), storage::StampCheck::Same);
        c.change();
        EXPECT_EQ(storage::CheckFileStamp(path, fresh), c.expected);
    }
    const auto fifo = dir / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO is refused with an IoError instead of blocking while its stamp is taken.
    EXPECT_THROW(storage::TakeFileStamp(fifo), storage::IoError);
}

} // namespace
