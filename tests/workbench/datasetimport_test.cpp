// Taking the chinese-poetry package into a collection without a window: the
// package's .tgz read safely (hostile archives refused), its digest and
// version, the categories moved into an existing collection without ever
// replacing one in use, a cancel or failure leaving the collection as it was,
// and the welcome of a new collection's first start.
#include "../storage/testsupport.h"
#include "storage/catalog.h"
#include "storage/errors.h"
#include "storage/fileio.h"
#include "storage/inifile.h"
#include "storage/poetryimport.h"
#include "storage/poetrypackage.h"
#include "workbench/datasetimport.h"
#include "workbench/startupsettings.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <atomic>
#include <gtest/gtest.h>
#include <map>

namespace fs = std::filesystem;
using poetryimport::ImportCancelled;
using poetryimport::ImportError;

namespace {

// Built once on the first call and then shared by every test here; the poetry fixture folder under
// the test data folder, used as the package's dist contents.
const fs::path& fixture() {
    static const fs::path path = fs::path(QM_TEST_DATA) / "poetry-fixture";
    return path;
}

/// Every regular file below `folder` with its bytes, by relative path.
std::map<std::string, testsupport::Bytes> snapshot(const fs::path& folder) {
    std::map<std::string, testsupport::Bytes> files;
    if (!fs::exists(folder)) {
        return files;
    }
    // Folders go in with a trailing "/" and no bytes, so a folder added or removed without files
    // still changes the map and fails an equality check against an earlier snapshot.
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        const std::string relative = fs::relative(item.path(), folder).generic_string();
        if (item.is_regular_file()) {
            files[relative] = storage::ReadFileBytes(item.path());
        } else {
            files[relative + "/"] = {};
        }
    }
    return files;
}

// The tar entry types the hostile-archive cases need; only File and Folder are kinds that
// UnpackPackage is expected to accept.
enum class Kind { File, Folder, Symlink, Hardlink, Fifo };

struct TarEntry {
    std::string name;
    Kind kind = Kind::File;
    // For Symlink and Hardlink this holds the link target rather than data; Folder and Fifo ignore
    // it.
    std::string content; ///< file data; link target for links
};

/// Writes a gzip-compressed tar file in ustar format, as npm does.
void writeTgz(const fs::path& path, const std::vector<TarEntry>& entries) {
    // Gzip filter plus ustar format gives a .tgz of the same shape as an npm tarball; names longer
    // than ustar allows would make archive_write_header fail the assertion below.
    archive* writer = archive_write_new();
    archive_write_add_filter_gzip(writer);
    archive_write_set_format_ustar(writer);
    // ASSERT_EQ inside a void helper only returns from this function, so the calling test goes on
    // and fails later on the missing or partial archive.
    ASSERT_EQ(archive_write_open_filename(writer, path.c_str()), ARCHIVE_OK);
    for (const TarEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_copy_pathname(entry, e.name.c_str());
        archive_entry_set_perm(entry, 0644);
        switch (e.kind) {
        case Kind::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, la_int64_t(e.content.size()));
            break;
        case Kind::Folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case Kind::Symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_copy_symlink(entry, e.content.c_str());
            break;
        case Kind::Hardlink:
            // A hard link entry is written as a regular-file header that carries a link name and
            // no data, so the only thing marking it out is the hardlink field.
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_copy_hardlink(entry, e.content.c_str());
            break;
        case Kind::Fifo:
            archive_entry_set_filetype(entry, AE_IFIFO);
            break;
        }
        ASSERT_EQ(archive_write_header(writer, entry), ARCHIVE_OK) << e.name;
        // Only non-empty regular files get data written; an empty file such as "package/empty" is
        // a header with size 0.
        if (e.kind == Kind::File && !e.content.empty()) {
            archive_write_data(writer, e.content.data(), e.content.size());
        }
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
}

/// The fixture as npm packs it: package/package.json and package/dist/….
std::vector<TarEntry> fixtureEntries(const std::string& version = "2.0.1") {
    // package.json comes first with only name and version, so changing `version` is enough to move
    // a package off the pinned "2.0.1".
    std::vector<TarEntry> entries{
        {"package/package.json", Kind::File,
         "{\"name\": \"chinese-poetry\", \"version\": \"" + version + "\"}"}};
    for (const auto& item : fs::recursive_directory_iterator(fixture())) {
        if (item.is_regular_file()) {
            const testsupport::Bytes bytes = storage::ReadFileBytes(item.path());
            // Each regular fixture file keeps its path relative to the fixture, moved under
            // package/dist/, the layout npm packs.
            entries.push_back({"package/dist/" + fs::relative(item.path(), fixture()).string(),
                               Kind::File, std::string(bytes.begin(), bytes.end())});
        }
    }
    return entries;
}

/// The fixture as an unpacked package folder DIR/package with package.json.
fs::path unpackedFixture(const fs::path& dir, const std::string& version) {
    // Makes DIR/package/dist as a recursive copy of the fixture; `dir` must not already hold a
    // package folder, since fs::copy without overwrite options fails on existing files.
    const fs::path package = dir / "package";
    fs::create_directories(package / "dist");
    fs::copy(fixture(), package / "dist", fs::copy_options::recursive);
    // An empty version writes no package.json at all, which is how the "none" case in DatasetCheck
    // gets a package without a version.
    if (!version.empty()) {
        storage::WriteFileAtomically(
            package / "package.json",
            testsupport::bytesOf("{\"name\": \"chinese-poetry\", \"version\": \"" + version +
                                 "\"}"));
    }
    return package;
}

// ---- the .tgz ----------------------------------------------------------------------

TEST(PackageArchive, AWellFormedArchiveUnpacksWhole) {
    testsupport::TempDir dir;
    // Four entries: an explicit folder, a file at the top of package, a file under a "./" prefix
    // whose parent folders have no entry of their own, and an empty file.
    writeTgz(dir / "p.tgz", {{"package/", Kind::Folder, ""},
                             {"package/a.json", Kind::File, "[1]"},
                             {"./package/dist/唐诗补录.json", Kind::File, "[]"},
                             {"package/empty", Kind::File, ""}});
    fs::create_directory(dir / "out");
    std::vector<std::string> seen;
    // Empty limits argument means the defaults; the callback is called once per archive entry, the
    // folder entry included, so four entries give four names.
    poetryimport::UnpackPackage(dir / "p.tgz", dir / "out", {},
                                [&](const std::string& name) { seen.push_back(name); });
    EXPECT_EQ(seen.size(), 4u);
    const auto files = snapshot(dir / "out");
    EXPECT_EQ(files.at("package/a.json"), testsupport::bytesOf("[1]"));
    // The "./" prefix does not appear in the unpacked path: the file lands at package/dist/… under
    // the target.
    EXPECT_EQ(files.at("package/dist/唐诗补录.json"), testsupport::bytesOf("[]"));
    EXPECT_TRUE(files.at("package/empty").empty());
}

// Anything but plain names of folders and regular files, and anything beyond
// the limits, refuses the whole archive; nothing is written outside the
// target.
TEST(PackageArchive, HostileArchivesAreRefused) {
    struct Case {
        const char* why;
        std::vector<TarEntry> entries;
        const char* messageHas;
    };
    // 100 bytes, above the 64-byte maxFileBytes set below, so it trips the oversized-file check.
    const std::string big(100, 'x');
    const std::vector<Case> cases = {
        {"parent folder", {{"package/../../escaped.json", Kind::File, "x"}}, "“..”"},
        {"only a parent", {{"..", Kind::Folder, ""}}, "“..”"},
        {"absolute name", {{"/tmp/escaped.json", Kind::File, "x"}}, "绝对路径"},
        {"symbolic link",
         {{"package/link", Kind::Symlink, "/etc"}, {"package/link/passwd", Kind::File, "x"}},
         "符号链接"},
        {"hard link",
         {{"package/a", Kind::File, "x"}, {"package/b", Kind::Hardlink, "/etc/passwd"}},
         "硬链接"},
        {"FIFO", {{"package/fifo", Kind::Fifo, ""}}, "不是普通文件或文件夹"},
        {"backslash", {{"package\\..\\x", Kind::File, "x"}}, "反斜杠"},
        {"control character", {{"package/a\nb", Kind::File, "x"}}, "控制字符"},
        {"name twice", {{"package/a", Kind::File, "x"}, {"package/a", Kind::File, "y"}}, "重复"},
        {"oversized file", {{"package/big", Kind::File, big}}, "超过"},
        {"too many entries",
         {{"a", Kind::File, ""},
          {"b", Kind::File, ""},
          {"c", Kind::File, ""},
          {"d", Kind::File, ""},
          {"e", Kind::File, ""}},
         "条目多于"},
        {"too deep", {{"1/2/3/4/5/6/7/8/9", Kind::File, "x"}}, "层次过深"},
    };
    // Small limits let each limit case be reached with a tiny archive; the other cases would be
    // refused under any limits.
    poetryimport::UnpackLimits limits;
    limits.maxFileBytes = 64;
    limits.maxEntries = 4;
    limits.maxDepth = 8;
    // Each case gets its own temp dir so a file escaped by one case cannot hide or cause a failure
    // in another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        testsupport::TempDir dir;
        writeTgz(dir / "p.tgz", c.entries);
        fs::create_directory(dir / "out");
        try {
            poetryimport::UnpackPackage(dir / "p.tgz", dir / "out", limits);
            ADD_FAILURE() << "unpacked";
        } catch (const ImportError& e) {
            const std::string message = e.what();
            // The message must name the archive through DisplayPath, hold the case's fragment, and
            // stay on one line.
            EXPECT_NE(message.find(storage::DisplayPath(dir / "p.tgz")), std::string::npos)
                << message;
            EXPECT_NE(message.find(c.messageHas), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
        // The parent-folder case aims at DIR/escaped.json, one level above "out"; its absence
        // shows nothing was written outside the target.
        EXPECT_FALSE(fs::exists(dir / "escaped.json"));
        // No symlink may be left in "out" even for a refused archive, which covers the symlink
        // case that tries to write through package/link.
        for (const auto& item : fs::recursive_directory_iterator(dir / "out")) {
            EXPECT_FALSE(item.is_symlink()) << item.path();
        }
    }
}

TEST(PackageArchive, WhatIsNoTgzIsRefused) {
    testsupport::TempDir dir;
    // Bytes that are not gzip or tar give ImportError, while an unreadable path (missing, or a
    // folder) gives storage::Error from the file layer.
    storage::WriteFileAtomically(dir / "p.tgz", testsupport::bytesOf("not an archive at all"));
    fs::create_directory(dir / "out");
    EXPECT_THROW(poetryimport::UnpackPackage(dir / "p.tgz", dir / "out"), ImportError);
    EXPECT_THROW(poetryimport::UnpackPackage(dir / "missing.tgz", dir / "out"), storage::Error);
    EXPECT_THROW(poetryimport::UnpackPackage(dir.path(), dir / "out"), storage::Error); // a folder
    // None of the three failures leaves anything behind in "out".
    EXPECT_TRUE(snapshot(dir / "out").empty());
}

TEST(PackageArchive, IntegrityIsNpmsSha512) {
    testsupport::TempDir dir;
    storage::WriteFileAtomically(dir / "abc", testsupport::bytesOf("abc"));
    // The npm-style integrity string: "sha512-" followed by the base64 digest of the file's three
    // bytes "abc".
    EXPECT_EQ(poetryimport::FileIntegrity(dir / "abc"),
              "sha512-3a81oZNherrMQXNJriBBMRLm+k6JqX6iCp7u5ktV05ohkpkqJ0/BqDa6PCOj/"
              "uu9RU1EI2Q86A4qmslPpUyknw==");
    // The cancel flag is already set before the call, so FileIntegrity must check it and throw
    // ImportCancelled instead of returning a digest.
    std::atomic<bool> cancel = true;
    EXPECT_THROW(poetryimport::FileIntegrity(dir / "abc", &cancel), ImportCancelled);
    EXPECT_THROW(poetryimport::FileIntegrity(dir.path()), storage::Error);
}

// ---- checking a dataset ------------------------------------------------------------

TEST(DatasetCheck, OnlyThePinnedPackagePassesWithoutAWarning) {
    testsupport::TempDir dir;
    // Passing the package folder with the pinned version gives no warning and is not taken as an
    // archive.
    const workbench::DatasetCheck pinned =
        workbench::CheckDataset(unpackedFixture(dir / "pinned", "2.0.1"));
    EXPECT_FALSE(pinned.archive);
    EXPECT_EQ(pinned.warning, "");
    // The dist folder itself is also accepted, with no warning.
    EXPECT_EQ(workbench::CheckDataset(dir / "pinned" / "package" / "dist").warning, "");

    // A different version gives a warning that names both the version found and the pinned one.
    const std::string other =
        workbench::CheckDataset(unpackedFixture(dir / "other", "2.1.0")).warning;
    EXPECT_NE(other.find("2.1.0"), std::string::npos) << other;
    EXPECT_NE(other.find("2.0.1"), std::string::npos) << other;
    EXPECT_NE(workbench::CheckDataset(unpackedFixture(dir / "none", "")).warning, "");

    // A .tgz built here cannot match the pinned digest, so its warning mentions sha512; `archive`
    // tells the caller the path was a file to unpack.
    writeTgz(dir / "p.tgz", fixtureEntries());
    const workbench::DatasetCheck archive = workbench::CheckDataset(dir / "p.tgz");
    EXPECT_TRUE(archive.archive);
    EXPECT_NE(archive.warning.find("sha512"), std::string::npos) << archive.warning;

    // A missing path and a folder with nothing importable in it are errors, not warnings.
    EXPECT_THROW(workbench::CheckDataset(dir / "missing"), ImportError);
    fs::create_directory(dir / "empty");
    EXPECT_THROW(workbench::CheckDataset(dir / "empty"), ImportError);
}

// ---- importing into a collection ---------------------------------------------------

/// A collection of the user's: 诗词库 with a library of its own, an unused
/// 用户库 (a catalog listing nothing) and an empty 收藏库 folder.
fs::path usersCollection(const fs::path& dir) {
    const fs::path root = dir / "collection";
    // Category 1 holds a real library listed in its catalog, so it counts as in use and must be
    // kept.
    const fs::path first = storage::CategoryFolder(root, 1);
    fs::create_directories(first);
    storage::WriteFileAtomically(storage::LibraryPath(first, "自己的"),
                                 testsupport::bytesOf("the user's own library"));
    storage::RewriteCatalog(storage::CatalogPath(first), storage::kCatalogSection, {"自己的"});
    // Category 9 has a catalog listing nothing and category 6 only an empty folder; the test below
    // expects both to be replaced.
    const fs::path user = storage::CategoryFolder(root, 9);
    fs::create_directories(user);
    storage::RewriteCatalog(storage::CatalogPath(user), storage::kCatalogSection, {});
    fs::create_directories(storage::CategoryFolder(root, 6));
    // 经典库 holds no library but a note of the user's: it stays.
    fs::create_directories(storage::CategoryFolder(root, 2));
    storage::WriteFileAtomically(storage::CategoryFolder(root, 2) / "说明.txt",
                                 testsupport::bytesOf("note"));
    return root;
}

TEST(DatasetImport, OnlyMissingOrUnusedCategoriesAreAdded) {
    testsupport::TempDir dir;
    const fs::path root = usersCollection(dir.path());
    const auto before = snapshot(root);
    writeTgz(dir / "p.tgz", fixtureEntries());
    std::vector<workbench::DatasetProgress> steps;
    // The second argument is true here for the .tgz; the failure test passes false with an
    // unpacked folder.
    const workbench::DatasetImportResult result = workbench::ImportDataset(
        dir / "p.tgz", true, root,
        [&](const workbench::DatasetProgress& step) { steps.push_back(step); });

    // Categories 1 and 2 hold user files and are kept; every other category 3 to 10 is added,
    // including 6 and 9, which held nothing in use.
    EXPECT_EQ(result.categories.added, (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(result.categories.kept, (std::vector<int>{1, 2}));
    const auto after = snapshot(root);
    // Paths under the two skipped prefixes are allowed to change; every other file and folder from
    // before, the note in category 2 among them, must keep its bytes.
    for (const auto& [name, bytes] : before) {
        if (!name.starts_with("QMSystem/0009") && !name.starts_with("QMSystem/0006")) {
            EXPECT_EQ(after.at(name), bytes) << name;
        }
    }
    // Category 1's catalog still lists only the user's library; category 9's has been replaced by
    // the dataset's.
    EXPECT_EQ(storage::ReadCatalog(storage::CatalogPath(storage::CategoryFolder(root, 1))),
              std::vector<std::string>{"自己的"});
    EXPECT_EQ(storage::ReadCatalog(storage::CatalogPath(storage::CategoryFolder(root, 9))),
              std::vector<std::string>{"我的诗词"});
    EXPECT_EQ(storage::ReadCatalog(storage::CatalogPath(storage::CategoryFolder(root, 5))).at(5),
              "唐诗三百首");
    // Nothing of the work is left: only QMSystem and the new settings file.
    std::vector<std::string> top;
    for (const auto& item : fs::directory_iterator(root)) {
        top.push_back(item.path().filename().string());
    }
    EXPECT_EQ(top, std::vector<std::string>{"QMSystem"});
    EXPECT_TRUE(result.welcomeWritten);

    // Progress runs from Unpacking to Installing, with an Importing stage in between whose total
    // the fixture fixes at 50.
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front().stage, workbench::DatasetProgress::Stage::Unpacking);
    EXPECT_EQ(steps.back().stage, workbench::DatasetProgress::Stage::Installing);
    const auto imported = std::find_if(steps.begin(), steps.end(), [](const auto& step) {
        return step.stage == workbench::DatasetProgress::Stage::Importing;
    });
    ASSERT_NE(imported, steps.end());
    EXPECT_EQ(imported->total, 50u);
}

// A cancel at any point before the categories move in, and a failure, leave
// the collection exactly as it was, without the work folder.
TEST(DatasetImport, CancelAndFailureLeaveTheCollectionAsItWas) {
    testsupport::TempDir dir;
    const fs::path root = usersCollection(dir.path());
    const auto before = snapshot(root);
    writeTgz(dir / "p.tgz", fixtureEntries());
    using Stage = workbench::DatasetProgress::Stage;
    // Three cancel points: the third unpacking step, the start of importing, and importing part
    // way through at step 30.
    for (const auto& [stage, at] :
         {std::pair{Stage::Unpacking, std::size_t{3}}, std::pair{Stage::Importing, std::size_t{0}},
          std::pair{Stage::Importing, std::size_t{30}}}) {
        SCOPED_TRACE(at);
        std::atomic<bool> cancel = false;
        EXPECT_THROW(workbench::ImportDataset(
                         dir / "p.tgz", true, root,
                         [&](const workbench::DatasetProgress& step) {
                             // The callback only raises the flag; ImportDataset must notice it on
                             // its own and throw ImportCancelled, proving the flag is checked
                             // between steps of each stage.
                             if (step.stage == stage && step.done == at) {
                                 cancel = true;
                             }
                         },
                         &cancel),
                     ImportCancelled);
        // Equality with the snapshot taken before shows that no category changed and no work
        // folder remains.
        EXPECT_EQ(snapshot(root), before);
    }

    const fs::path broken = unpackedFixture(dir / "broken", "2.0.1");
    // One dataset file made into truncated JSON fails the import after unpacking, and that must
    // also leave the collection as it was.
    storage::WriteFileAtomically(broken / "dist" / "mengxue" / "qianjiashi.json",
                                 testsupport::bytesOf("{"));
    EXPECT_THROW(workbench::ImportDataset(broken, false, root), ImportError);
    EXPECT_EQ(snapshot(root), before);
}

TEST(DatasetImport, CategoriesInUseAreKept) {
    testsupport::TempDir dir;
    const fs::path root = dir / "root";
    // A collection made by a full import already, so every category that holds a library is in
    // use.
    poetryimport::ImportPoetry(fixture(), root);
    const auto before = snapshot(root);
    const workbench::DatasetImportResult result =
        workbench::ImportDataset(unpackedFixture(dir.path(), "2.0.1"), false, root);
    // 扩展库, 收藏库, 国外库 and 励志库 hold only a catalog listing nothing:
    // replaced by the same.
    EXPECT_EQ(result.categories.added, (std::vector<int>{4, 6, 7, 10}));
    EXPECT_EQ(result.categories.kept, (std::vector<int>{1, 2, 3, 5, 8, 9}));
    // No welcome is written over a collection that already has settings from the first import.
    EXPECT_FALSE(result.welcomeWritten);
    // The file count is unchanged and every file keeps its bytes except those ending in sys.lik,
    // which a re-import may rewrite.
    EXPECT_EQ(snapshot(root).size(), before.size());
    for (const auto& [name, bytes] : before) {
        if (!name.ends_with("sys.lik")) {
            EXPECT_EQ(snapshot(root).at(name), bytes) << name;
        }
    }
}

// Only a collection with no library in any category counts as empty: missing
// folders and catalogs listing nothing do not count, a library or any other
// file does.
TEST(DatasetImport, AnEmptyCollectionIsOneWithoutAnyLibrary) {
    testsupport::TempDir dir;
    const fs::path root = dir / "root";
    // A root that does not exist holds no library.
    EXPECT_TRUE(poetryimport::CollectionHoldsNoLibrary(root));
    for (int number = 1; number <= 10; ++number) {
        fs::create_directories(storage::CategoryFolder(root, number));
        storage::RewriteCatalog(storage::CatalogPath(storage::CategoryFolder(root, number)),
                                storage::kCatalogSection, {});
    }
    // Ten category folders, each with a catalog listing nothing, still count as empty.
    EXPECT_TRUE(poetryimport::CollectionHoldsNoLibrary(root));
    // Any other file in a category counts, here a plain text file in category 10; it is removed
    // again before the next check.
    storage::WriteFileAtomically(storage::CategoryFolder(root, 10) / "说明.txt",
                                 testsupport::bytesOf("x"));
    EXPECT_FALSE(poetryimport::CollectionHoldsNoLibrary(root));
    fs::remove(storage::CategoryFolder(root, 10) / "说明.txt");
    poetryimport::ImportPoetry(fixture(), dir / "full");
    EXPECT_FALSE(poetryimport::CollectionHoldsNoLibrary(dir / "full"));
}

// ---- the welcome ------------------------------------------------------------------

TEST(WelcomeSettings, ANewCollectionOpensTheTangAnthologyAndOthersAreNotTouched) {
    testsupport::TempDir dir;
    const fs::path root = dir / "root";
    const poetryimport::ImportSummary summary = poetryimport::ImportPoetry(fixture(), root);
    // summary.welcome gives the place to open first; the settings file did not exist yet, so
    // seeding returns true.
    ASSERT_TRUE(workbench::SeedWelcomeSettings(root, summary.welcome));
    const fs::path settingsFile = root / "QMSystem" / "System" / "QMsystem.dll";
    const storage::IniFile settings = storage::IniFile::Load(settingsFile);
    // {800, 600} is the fallback window size, returned as is because the welcome writes no size.
    const workbench::StartupSettings startup = workbench::ReadStartupSettings(settings, {800, 600});
    EXPECT_EQ(startup.position, (workbench::ReadingPosition{5, 5, 0, -1, 0}));
    EXPECT_EQ(startup.size, (workbench::WindowSize{800, 600})); // only the position is written

    const testsupport::Bytes written = storage::ReadFileBytes(settingsFile);
    // A second seeding finds the settings file already there and returns false without touching
    // its bytes.
    EXPECT_FALSE(workbench::SeedWelcomeSettings(root, {1, 0}));
    EXPECT_EQ(storage::ReadFileBytes(settingsFile), written);
    // A root that does not exist is not created just to hold a welcome.
    EXPECT_FALSE(workbench::SeedWelcomeSettings(dir / "other", {}));
    EXPECT_FALSE(fs::exists(dir / "other"));
}

} // namespace
