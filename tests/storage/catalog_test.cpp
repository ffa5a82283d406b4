// Category folders, catalogs, case-insensitive paths and library names.
#include "storage/casepath.h"
#include "storage/catalog.h"
#include "storage/errors.h"
#include "storage/fileio.h"
#include "storage/textcodec.h"
#include "testsupport.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

// Converts the UTF-8 test text to GB18030 before writing, so the catalog files in these tests hold
// GB18030 bytes.
void writeFile(const std::filesystem::path& path, const std::string& utf8) {
    const std::string bytes = storage::Utf8ToGb18030(utf8);
    std::ofstream(path, std::ios::binary) << bytes;
}

// Does the reverse of writeFile: it reads the raw bytes and decodes GB18030 to UTF-8, so expected
// contents can be written as UTF-8 literals.
std::string fileText(const std::filesystem::path& path) {
    const auto bytes = storage::ReadFileBytes(path);
    return storage::Gb18030ToUtf8(std::string(bytes.begin(), bytes.end()));
}

TEST(Catalog, FolderNamesHaveFourDigits) {
    // Category numbers are zero-padded to four digits.
    EXPECT_EQ(storage::CategoryFolderName(1), "0001");
    EXPECT_EQ(storage::CategoryFolderName(10), "0010");
}

TEST(Catalog, ReadingStopsAtTheFirstMissingOrEmptyKey) {
    testsupport::TempDir dir;
    const struct {
        const char* content;
        Names names;
    } cases[] = {
        {"[01]\r\n0=唐诗\r\n1=宋词\r\n3=元曲\r\n", {"唐诗", "宋词"}},
        {"[01]\r\n0=唐诗\r\n1=\r\n2=元曲\r\n", {"唐诗"}},
        {"[other]\r\n0=x\r\n[01]\r\n1=b\r\n0= 唐诗 \r\n", {"唐诗", "b"}},
        {"", {}},
        {"[02]\r\n0=x\r\n", {}},
    };
    // Traces of the cases. Case 1 stops at the missing key 2, so 3=元曲 is dropped. Case 2 stops at
    // the empty value of key 1. Case 3 ignores other sections, reads keys by number rather than
    // file position, and trims " 唐诗 ". An empty file, or one with only section [02], gives nothing
    // for section 01.
    for (const auto& c : cases) {
        writeFile(dir / "sys.lik", c.content);
        EXPECT_EQ(storage::ReadCatalog(dir / "sys.lik"), c.names) << c.content;
    }
    // A file that does not exist reads as an empty list rather than throwing.
    EXPECT_EQ(storage::ReadCatalog(dir / "absent.lik"), Names{});
}

TEST(Catalog, RewriteReplacesOnlyItsSection) {
    testsupport::TempDir dir;
    writeFile(dir / "sys.lik",
              "; 目录\r\n[01]\r\n0=唐诗\r\n1=宋词\r\n3=元曲\r\n[注]\r\n说明=保留\r\n");
    // The old [01] section is removed and a new one is appended at the end, numbered from 0. The
    // leading comment line and the [注] section keep their text and order.
    storage::RewriteCatalog(dir / "sys.lik", "01", {"宋词", "Tang 诗", "楚辞"});
    EXPECT_EQ(fileText(dir / "sys.lik"),
              "; 目录\r\n[注]\r\n说明=保留\r\n[01]\r\n0=宋词\r\n1=Tang 诗\r\n2=楚辞\r\n");
    EXPECT_EQ(storage::ReadCatalog(dir / "sys.lik"), (Names{"宋词", "Tang 诗", "楚辞"}));

    // An empty list removes the section entirely instead of leaving an empty header.
    storage::RewriteCatalog(dir / "sys.lik", "01", {});
    EXPECT_EQ(fileText(dir / "sys.lik"), "; 目录\r\n[注]\r\n说明=保留\r\n");

    // When the file does not exist, it is created holding just the new section.
    storage::RewriteCatalog(dir / "new.lik", "01", {"唐诗"});
    EXPECT_EQ(fileText(dir / "new.lik"), "[01]\r\n0=唐诗\r\n");
    // A name containing a line break is refused with Error, and the file written before is left
    // byte for byte as it was.
    EXPECT_THROW(storage::RewriteCatalog(dir / "new.lik", "01", {"a\r\nb"}), storage::Error);
    EXPECT_EQ(fileText(dir / "new.lik"), "[01]\r\n0=唐诗\r\n");
}

TEST(Catalog, NameTestIgnoresBlanksAndLatinCase) {
    testsupport::TempDir dir;
    // Key 2 is empty, so reading stops there and "hidden" under key 3 never counts as listed.
    writeFile(dir / "sys.lik", "[01]\r\n0=Tang Poems\r\n1=唐诗\r\n2=\r\n3=hidden\r\n");
    const struct {
        const char* candidate;
        bool listed;
    } cases[] = {
        {"Tang Poems", true}, {"  tang poems ", true}, {"TANG POEMS", true}, {"唐诗", true},
        {"唐詩", false},      {"hidden", false},       {"Tang", false},      {"", false}};
    // Matching trims blanks and folds Latin case only. The traditional form 唐詩 does not match 唐诗,
    // a prefix like "Tang" does not match, and an empty candidate never matches.
    for (const auto& c : cases) {
        EXPECT_EQ(storage::CatalogHasName(dir / "sys.lik", "01", c.candidate), c.listed)
            << c.candidate;
    }
}

TEST(Catalog, RewriteValueRewritesAndIsNeverPresent) {
    testsupport::TempDir dir;
    writeFile(dir / "sys.lik", "[01]\r\n0=^&*1\r\n");
    // Finding the stored value "^&*1" rewrites the section with the given names, and the call
    // still returns false. The next call finds "乙" and returns true without applying its empty
    // list.
    EXPECT_FALSE(storage::CatalogHasNameOrRewrite(dir / "sys.lik", "01", "^&*1", {"甲", "乙"}));
    EXPECT_EQ(storage::ReadCatalog(dir / "sys.lik"), (Names{"甲", "乙"}));
    EXPECT_TRUE(storage::CatalogHasNameOrRewrite(dir / "sys.lik", "01", "乙", {}));
    EXPECT_EQ(storage::ReadCatalog(dir / "sys.lik"), (Names{"甲", "乙"}));
}

TEST(CasePaths, ExistingEntriesAreFoundWhateverTheirCase) {
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir / "QmSystem" / "0001");
    std::filesystem::create_directories(dir / "QmSystem" / "sYstem");
    writeFile(dir / "QmSystem" / "0001" / "SYS.Lik", "[01]\r\n0=唐诗\r\n");
    writeFile(dir / "QmSystem" / "0001" / "唐诗.QMC", "");

    const struct {
        const char* relative;
        std::filesystem::path expected;
    } cases[] = {
        {"QMSystem\\0001\\sys.lik", dir / "QmSystem" / "0001" / "SYS.Lik"},
        {"Qmsystem/0001/sys.Lik", dir / "QmSystem" / "0001" / "SYS.Lik"},
        {"QMSystem\\System\\QMsystem.dll", dir / "QmSystem" / "sYstem" / "QMsystem.dll"},
        {"qmsystem\\0001\\唐诗.qmc", dir / "QmSystem" / "0001" / "唐诗.QMC"},
        {"QMSystem\\0002\\sys.lik", dir / "QmSystem" / "0002" / "sys.lik"},
        {"QMSystem\\\\.\\0001\\", dir / "QmSystem" / "0001"},
    };
    // Backslash and slash both separate components, and each existing component is matched
    // case-insensitively. A missing component such as 0002 keeps the spelling given, under the
    // existing parent's real spelling. Empty and "." components are dropped, and so is a trailing
    // separator.
    for (const auto& c : cases) {
        EXPECT_EQ(storage::ResolvePath(dir.path(), c.relative), c.expected) << c.relative;
    }
    // CatalogPath and LibraryPath go through the same lookup, so they find the real spellings
    // SYS.Lik and 唐诗.QMC.
    EXPECT_EQ(storage::CatalogPath(storage::CategoryFolder(dir.path(), 1)),
              dir / "QmSystem" / "0001" / "SYS.Lik");
    EXPECT_EQ(storage::LibraryPath(storage::CategoryFolder(dir.path(), 1), "唐诗"),
              dir / "QmSystem" / "0001" / "唐诗.QMC");
}

TEST(CasePaths, FoldersDifferingInCaseAreAllLookedInto) {
    // A collection beside the program's own shipped folders: "QMSystem/System"
    // and "QmSystem/sYstem" side by side.
    testsupport::TempDir dir;
    // Two folders differing only in case exist together, and each request below is answered from
    // whichever of them holds the file.
    std::filesystem::create_directories(dir / "QMSystem" / "System");
    std::filesystem::create_directories(dir / "QmSystem" / "sYstem");
    writeFile(dir / "QMSystem" / "System" / "QMsystem.dll", "");
    writeFile(dir / "QmSystem" / "sYstem" / "Readzcgs.dll", "");

    const struct {
        const char* relative;
        std::filesystem::path expected;
    } cases[] = {
        {"QMSystem\\System\\Readzcgs.dll", dir / "QmSystem" / "sYstem" / "Readzcgs.dll"},
        {"QMSYSTEM\\SYSTEM\\qmsystem.dll", dir / "QMSystem" / "System" / "QMsystem.dll"},
        // Nowhere yet: the exact spelling where there is one, else the first.
        {"QMSystem\\System\\new.dll", dir / "QMSystem" / "System" / "new.dll"},
        {"qmsystem\\system\\new.dll", dir / "QMSystem" / "System" / "new.dll"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(storage::ResolvePath(dir.path(), c.relative), c.expected) << c.relative;
    }
}

TEST(LibraryNames, RefusesNamesThatLeaveTheFolderOrFailHalfWay) {
    // The rejected names are empty or blank-only names, "." and "..", path separators, characters
    // Windows forbids in file names, and control characters such as tab and newline. Each one must
    // also make CheckLibraryName throw.
    for (const char* bad : {"", " ", ".", "..", "a/b", "a\\b", "a:b", "a*b", "a?b", "a\"b", "a<b",
                            "a>b", "a|b", "a\tb", "a\nb"}) {
        EXPECT_TRUE(storage::LibraryNameProblem(bad).has_value()) << bad;
        EXPECT_THROW(storage::CheckLibraryName(bad), storage::Error) << bad;
    }
    // Dots inside a name or at its start are allowed, and so is a character outside the Basic
    // Multilingual Plane.
    for (const char* good : {"唐诗", "全唐诗·第一卷", "Tang Poems", "...诗", "a.b", "𠀀"}) {
        EXPECT_FALSE(storage::LibraryNameProblem(good).has_value()) << good;
    }
    // The name is built with an explicit length so that the embedded zero byte is really inside
    // the string.
    EXPECT_TRUE(storage::LibraryNameProblem(std::string("a\0b", 3)).has_value());
}

} // namespace
