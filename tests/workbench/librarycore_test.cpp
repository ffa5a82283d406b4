// The library commands on the category folder, without widgets: new, rename
// and delete library files, the catalog written from the selector's names,
// library files copied in and out, and an entry's main text saved as a text
// file. No routine ever replaces an existing file.
#include "../storage/testsupport.h"
#include "collectionbuilder.h"
#include "storage/catalog.h"
#include "storage/errors.h"
#include "storage/fileio.h"
#include "storage/librarylayout.h"
#include "workbench/librarymanagement.h"
#include "workbench/librarytransfer.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

using collectionbuilder::MakeLibrary;
using collectionbuilder::NumberedEntries;
using storage::Utf8ToGb18030;
using testsupport::Bytes;
using testsupport::TempDir;
namespace fs = std::filesystem;

// Builds the path from the bytes taken as UTF-8 through std::u8string, so Chinese names such as 唐诗
// do not go through the narrow locale encoding that a std::string path would use.
fs::path U8(std::string_view utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// The unnamed ofstream truncates any earlier file and is closed at the end of the statement, so
// the read that follows sees the new bytes; the bytes returned let a test later check the file is
// unchanged.
Bytes WriteBytes(const fs::path& path, std::string_view content) {
    std::ofstream(path, std::ios::binary) << content;
    return storage::ReadFileBytes(path);
}

/// The names of the files of `folder`, sorted.
std::vector<std::string> FilesOf(const fs::path& folder) {
    // Each name is copied byte for byte from its UTF-8 form, so it compares equal to the UTF-8
    // literals the tests expect.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::u8string name = entry.path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    // directory_iterator gives no set order, so the names are sorted bytewise; 唐 (E5 94 90) sorts
    // before 宋 (E5 AE 8B), which puts 唐诗三百首.qmc ahead of 宋词.qmc.
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets a fresh temporary folder that stands as the category folder; library(name) maps a
// library name to name.qmc inside it.
class LibraryFolder : public ::testing::Test {
protected:
    TempDir dir;
    fs::path folder() const { return dir.path(); }
    fs::path library(std::string_view name) const {
        return folder() / U8(std::string(name) + ".qmc");
    }
    // Saves a library of `entries` numbered entries under that name and returns its bytes, so a
    // test can later prove the file was left untouched.
    Bytes writeLibrary(std::string_view name, std::size_t entries = 2) const {
        MakeLibrary(NumberedEntries(entries)).SaveToFile(library(name));
        return storage::ReadFileBytes(library(name));
    }
};

// ---- Names ---------------------------------------------------------------------

TEST(LibraryNames, SameWhenTrimmedAndLatinCaseIgnored) {
    // Leading and trailing spaces and tabs are trimmed and Latin case is folded, but an inner
    // space still counts, so TangShi and Tang Shi differ.
    EXPECT_TRUE(workbench::SameLibraryName("Tang Shi", "  tang SHI "));
    EXPECT_TRUE(workbench::SameLibraryName("唐诗", "唐诗\t"));
    EXPECT_FALSE(workbench::SameLibraryName("唐诗", "宋词"));
    EXPECT_FALSE(workbench::SameLibraryName("TangShi", "Tang Shi"));
    // Only Latin letters fold: full-width letters are other names.
    EXPECT_FALSE(workbench::SameLibraryName("Ａ", "ａ"));
}

// ---- New library ---------------------------------------------------------------

TEST_F(LibraryFolder, NewLibraryIsTheFiveItemLayoutThatLoadsAsOneEntry) {
    ASSERT_TRUE(workbench::CreateLibraryFile(folder(), "新的库"));
    storage::Container made;
    made.LoadFromFile(library("新的库"));
    ASSERT_EQ(made.GetCount(), 5u);
    const std::string name = Utf8ToGb18030("新的库");
    // The expected description of each of the five items in order: the name twice, empty, 新库,
    // empty.
    const std::string descriptions[] = {name, name, "", Utf8ToGb18030("新库"), ""};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(made.GetArrayItem(i).Description, descriptions[i]) << i;
        EXPECT_TRUE(made.GetArrayItem(i).Compressed);
        // Each item is stored compressed and holds a list of exactly one empty line.
        EXPECT_EQ(made.GetArrayItem(i).GetList(), storage::Lines{std::string()});
    }
    // The layout must upgrade before EntryCount and kTitleListItem mean anything; after it the new
    // file has one entry titled 新库.
    ASSERT_TRUE(storage::UpgradeLayout(made));
    EXPECT_EQ(storage::EntryCount(made), 1u);
    EXPECT_EQ(made.GetArrayItem(storage::kTitleListItem).GetList(),
              storage::Lines{Utf8ToGb18030("新库")});
}

TEST_F(LibraryFolder, NewLibraryNeverReplacesAFileOfThatNameInAnyLetterCase) {
    const Bytes before = writeLibrary("Tang");
    // An existing name makes creation return false rather than throw, and TANG matches Tang.
    EXPECT_FALSE(workbench::CreateLibraryFile(folder(), "Tang"));
    EXPECT_FALSE(workbench::CreateLibraryFile(folder(), "TANG"));
    EXPECT_EQ(storage::ReadFileBytes(library("Tang")), before);
    EXPECT_EQ(FilesOf(folder()), std::vector<std::string>{"Tang.qmc"});
}

TEST_F(LibraryFolder, NewLibraryWithANameThatCannotBeAFileWritesNothing) {
    // Path separators, the parent name, a colon, a backslash and a question mark each throw
    // storage::Error before any file is written.
    for (const char* name : {"a/b", "..", "a:b", "x\\y", "问?"}) {
        EXPECT_THROW(workbench::CreateLibraryFile(folder(), name), storage::Error) << name;
    }
    EXPECT_TRUE(FilesOf(folder()).empty());
}

// ---- Rename and delete ---------------------------------------------------------

TEST_F(LibraryFolder, RenameMovesOnlyTheNamedFile) {
    // Different entry counts give the two files different bytes, so the byte checks below can tell
    // them apart.
    const Bytes tang = writeLibrary("唐诗", 3);
    const Bytes song = writeLibrary("宋词", 1);
    const fs::path moved = workbench::RenameLibraryFile(folder(), "唐诗", "唐诗三百首");
    EXPECT_EQ(moved, library("唐诗三百首"));
    EXPECT_EQ(storage::ReadFileBytes(moved), tang);
    EXPECT_EQ(storage::ReadFileBytes(library("宋词")), song);
    EXPECT_EQ(FilesOf(folder()), (std::vector<std::string>{"唐诗三百首.qmc", "宋词.qmc"}));
}

TEST_F(LibraryFolder, RenameThatCannotBeDoneChangesNothing) {
    const Bytes tang = writeLibrary("唐诗");
    const Bytes song = writeLibrary("Song");
    struct Case {
        const char* from;
        const char* to;
    };
    // A missing file, a name taken (in other letter case too), a bad name.
    for (const Case c : {Case{"元曲", "新名"}, Case{"唐诗", "Song"}, Case{"唐诗", "SONG"},
                         Case{"唐诗", "a/b"}, Case{"唐诗", ""}}) {
        // Each case must throw: a missing source, a taken target in either letter case, a path
        // separator, an empty name; the checks after the loop prove no case moved or damaged a
        // file.
        EXPECT_THROW(workbench::RenameLibraryFile(folder(), c.from, c.to), storage::Error)
            << c.from << " -> " << c.to;
    }
    EXPECT_EQ(storage::ReadFileBytes(library("唐诗")), tang);
    EXPECT_EQ(storage::ReadFileBytes(library("Song")), song);
    EXPECT_EQ(FilesOf(folder()).size(), 2u);
}

TEST_F(LibraryFolder, DeleteRemovesTheFileAndReportsAMissingOne) {
    writeLibrary("唐诗");
    writeLibrary("宋词");
    workbench::DeleteLibraryFile(folder(), "唐诗");
    EXPECT_EQ(FilesOf(folder()), std::vector<std::string>{"宋词.qmc"});
    // Deleting the same name a second time finds no file and throws.
    EXPECT_THROW(workbench::DeleteLibraryFile(folder(), "唐诗"), storage::Error);
}

TEST_F(LibraryFolder, CatalogHoldsExactlyTheNamesInOrder) {
    // A key after a gap and another section: the gap's key goes, the section stays.
    WriteBytes(folder() / "sys.lik", "[01]\r\n0=a\r\n1=b\r\n3=stray\r\n[02]\r\nx=1\r\n");
    // The catalog is written from the selector's names in the order given; ReadCatalog returns
    // them in that order.
    workbench::WriteCategoryCatalog(folder(), {"乙", "甲"});
    EXPECT_EQ(storage::ReadCatalog(folder() / "sys.lik"), (std::vector<std::string>{"乙", "甲"}));
    const Bytes bytes = storage::ReadFileBytes(folder() / "sys.lik");
    const std::string text(bytes.begin(), bytes.end());
    // The old key 3 sat after a gap (no key 2), so it must not survive; the other section [02]
    // must.
    EXPECT_EQ(text.find("stray"), std::string::npos);
    EXPECT_NE(text.find("[02]"), std::string::npos);
    // CatalogListsName trims the asked name; a, the value of an old key, is no longer listed.
    EXPECT_TRUE(workbench::CatalogListsName(folder(), " 甲 "));
    EXPECT_FALSE(workbench::CatalogListsName(folder(), "a"));
}

TEST_F(LibraryFolder, ANameIsTakenWhenTheSelectorOrTheCatalogListsIt) {
    workbench::WriteCategoryCatalog(folder(), {"甲", "Tang"});
    const std::vector<std::string> selector{"乙"};
    EXPECT_TRUE(workbench::LibraryNameTaken(selector, folder(), " 乙 "));
    // Listed only in the catalog (a catalog write that failed left the two
    // apart), in another letter case.
    EXPECT_TRUE(workbench::LibraryNameTaken(selector, folder(), "tang"));
    EXPECT_FALSE(workbench::LibraryNameTaken(selector, folder(), "丙"));
    // Without a catalog only the selector's names are taken.
    EXPECT_FALSE(workbench::LibraryNameTaken(selector, folder() / "empty", "甲"));
    EXPECT_TRUE(workbench::LibraryNameTaken(selector, folder() / "empty", "乙"));
}

// ---- Import and export ---------------------------------------------------------

class Transfer : public LibraryFolder {
protected:
    // A second temporary folder outside the category folder, used for import sources and export
    // targets.
    TempDir outside;
    fs::path source(std::string_view name) const { return outside.path() / U8(name); }
    Bytes writeSource(std::string_view name, std::size_t entries = 2) const {
        MakeLibrary(NumberedEntries(entries)).SaveToFile(source(name));
        return storage::ReadFileBytes(source(name));
    }
};

TEST_F(Transfer, ImportCopiesByteForByteUnderTheQmcExtension) {
    const Bytes qmc = writeSource("唐诗.qmc", 3);
    const Bytes qmu = writeSource("宋词.qmu", 1);
    // The result's name is the source file's stem, and the copy is stored as that stem plus .qmc,
    // so the .qmu source below lands as 宋词.qmc with its bytes unchanged.
    const workbench::ImportResult first =
        workbench::ImportLibraryFile(folder(), source("唐诗.qmc"));
    EXPECT_EQ(first.outcome, workbench::ImportOutcome::Copied);
    EXPECT_EQ(first.name, "唐诗");
    const workbench::ImportResult second =
        workbench::ImportLibraryFile(folder(), source("宋词.qmu"));
    EXPECT_EQ(second.outcome, workbench::ImportOutcome::Copied);
    EXPECT_EQ(second.name, "宋词");
    EXPECT_EQ(storage::ReadFileBytes(library("唐诗")), qmc);
    EXPECT_EQ(storage::ReadFileBytes(library("宋词")), qmu);
}

TEST_F(Transfer, ImportNeverReplacesALibrary) {
    const Bytes existing = writeLibrary("Tang", 4);
    writeSource("tang.qmu", 1);
    // Another file of that name (in other letter case), and the library's own file.
    for (const fs::path& path : {source("tang.qmu"), library("Tang")}) {
        // Both the case variant tang.qmu and the library's own file report NameTaken with a
        // reason, and neither replaces Tang.qmc.
        const workbench::ImportResult result = workbench::ImportLibraryFile(folder(), path);
        EXPECT_EQ(result.outcome, workbench::ImportOutcome::NameTaken) << path;
        EXPECT_FALSE(result.reason.empty());
    }
    EXPECT_EQ(storage::ReadFileBytes(library("Tang")), existing);
    EXPECT_EQ(FilesOf(folder()), std::vector<std::string>{"Tang.qmc"});
}

TEST_F(Transfer, ATakenNameCanBeImportedUnderAFreeOne) {
    const Bytes existing = writeLibrary("Tang", 4);
    writeLibrary("tang（2）", 1);
    const Bytes incoming = writeSource("tang.qmu", 2);
    // Files count whatever their letter case; listed names count too.
    const std::string free = workbench::FreeLibraryName(folder(), "Tang", {"TANG（3）"});
    EXPECT_EQ(free, "Tang（4）");
    const workbench::ImportResult result =
        workbench::ImportLibraryFile(folder(), source("tang.qmu"), free);
    EXPECT_EQ(result.outcome, workbench::ImportOutcome::Copied);
    EXPECT_EQ(result.name, "Tang（4）");
    EXPECT_EQ(storage::ReadFileBytes(library("Tang（4）")), incoming);
    EXPECT_EQ(storage::ReadFileBytes(library("Tang")), existing);
}

TEST_F(Transfer, ImportRefusesWhatIsNotALibraryContainer) {
    WriteBytes(source("文本.qmc"), "白日依山尽\r\n");
    WriteBytes(source("空.qmc"), "");
    // An empty Container saved to memory gives a well-formed container with no items.
    const Bytes empty = [] {
        storage::Container none;
        return none.SaveToMemory();
    }();
    std::ofstream(source("无项.qmc"), std::ios::binary)
        .write(reinterpret_cast<const char*>(empty.data()), std::streamsize(empty.size()));
    Bytes damaged = writeSource("损坏.qmc", 3);
    // Half the bytes of a real library make a container cut short.
    damaged.resize(damaged.size() / 2);
    std::ofstream(source("损坏.qmc"), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(damaged.data()), std::streamsize(damaged.size()));
    // Plain text, a zero-length file, a container with no items and a cut container must all be
    // refused as NotALibrary, and none may be copied in.
    for (const char* name : {"文本.qmc", "空.qmc", "无项.qmc", "损坏.qmc"}) {
        const workbench::ImportResult result = workbench::ImportLibraryFile(folder(), source(name));
        EXPECT_EQ(result.outcome, workbench::ImportOutcome::NotALibrary) << name;
    }
    EXPECT_TRUE(FilesOf(folder()).empty());
}

TEST_F(Transfer, ImportOfAFileThatIsGoneIsNoFailure) {
    // A vanished source is reported as Missing, not thrown.
    EXPECT_EQ(workbench::ImportLibraryFile(folder(), source("不在.qmc")).outcome,
              workbench::ImportOutcome::Missing);
    EXPECT_TRUE(FilesOf(folder()).empty());
}

TEST_F(Transfer, ExportCopiesTheFileAndNeverReplacesOne) {
    const Bytes tang = writeLibrary("唐诗");
    const fs::path target = outside.path() / "导出.qmc";
    // Export returns true and the target holds the library's exact bytes.
    ASSERT_TRUE(workbench::ExportLibraryFile(library("唐诗"), target));
    EXPECT_EQ(storage::ReadFileBytes(target), tang);

    const Bytes other = WriteBytes(outside.path() / "已有.qmc", "别的内容");
    // An existing target makes export return false and keep its own bytes.
    EXPECT_FALSE(workbench::ExportLibraryFile(library("唐诗"), outside.path() / "已有.qmc"));
    EXPECT_EQ(storage::ReadFileBytes(outside.path() / "已有.qmc"), other);
    // A missing source throws IoError and creates no target file.
    EXPECT_THROW(workbench::ExportLibraryFile(library("不在"), outside.path() / "x.qmc"),
                 storage::IoError);
    EXPECT_FALSE(fs::exists(outside.path() / "x.qmc"));
}

TEST_F(Transfer, TextFileHoldsTheLinesInGb18030WithCrLf) {
    struct Case {
        std::u16string text;
        std::string bytes;
    };
    // Every line break (LF, CR LF, lone CR, U+2029) becomes CR LF, and the last line always gets
    // one; an empty text and a single LF both give zero bytes.
    const Case cases[] = {
        {u"白日依山尽\n黄河入海流\n", Utf8ToGb18030("白日依山尽\r\n黄河入海流\r\n")},
        {u"无换行", Utf8ToGb18030("无换行\r\n")},
        {u"a\n\nb", "a\r\n\r\nb\r\n"},
        {u"\u2029甲\r\n乙\r丙", Utf8ToGb18030("\r\n甲\r\n乙\r\n丙\r\n")},
        {u"", ""},
        {u"\n", ""}, // the one empty line of an empty entry
    };
    const fs::path path = outside.path() / "正文.txt";
    // The longer older file makes each case prove the save leaves no stale bytes past the new end.
    WriteBytes(path, "an older file, longer than any case");
    for (const Case& c : cases) {
        workbench::SaveTextFile(path, c.text);
        const Bytes written = storage::ReadFileBytes(path);
        EXPECT_EQ(std::string(written.begin(), written.end()), c.bytes);
    }
}

// ---- Writing without replacing -------------------------------------------------

TEST_F(LibraryFolder, NewFileAndMoveNeverReplace) {
    const fs::path a = folder() / "a";
    // WriteNewFile returns false instead of writing when the file exists, so the first content
    // stays.
    EXPECT_TRUE(storage::WriteNewFile(a, testsupport::spanOf("first")));
    EXPECT_FALSE(storage::WriteNewFile(a, testsupport::spanOf("second")));
    EXPECT_EQ(storage::ReadFileBytes(a), testsupport::bytesOf("first"));

    const fs::path b = folder() / "b";
    WriteBytes(b, "other");
    // Moving onto an existing file throws IoError and leaves both files as they were; a move to a
    // free name removes the source.
    EXPECT_THROW(storage::MoveFileNoReplace(a, b), storage::IoError);
    EXPECT_EQ(storage::ReadFileBytes(a), testsupport::bytesOf("first"));
    EXPECT_EQ(storage::ReadFileBytes(b), testsupport::bytesOf("other"));
    storage::MoveFileNoReplace(a, folder() / "c");
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(storage::ReadFileBytes(folder() / "c"), testsupport::bytesOf("first"));
    // Nothing left behind by the writes: no temporary files.
    EXPECT_EQ(FilesOf(folder()), (std::vector<std::string>{"b", "c"}));
}

} // namespace
