// A catalog made by someone else cannot lead the workbench outside its
// collection: names such as "../x" or "/abs/x" are skipped when the catalog
// is read, so opening, saving, deleting, renaming and searching never reach
// a file outside the category folder. The search holds a file to the
// loader's limit on decoded text.
#include "../storage/testsupport.h"
#include "collectionbuilder.h"
#include "storage/compressedstream.h"
#include "storage/errors.h"
#include "storage/fileio.h"
#include "workbench/fulltextsearch.h"
#include "workbench/librarymanagement.h"
#include "workbench/workbenchmodel.h"

#include <gtest/gtest.h>

namespace {

using collectionbuilder::MakeLibrary;

TEST(HostileCatalogNames, NothingOutsideTheCollectionIsTouched) {
    testsupport::TempDir dir;
    const std::filesystem::path root = dir / "collection";
    collectionbuilder::Collection collection(root);
    collection.writeLibrary(1, "唐诗", MakeLibrary(collectionbuilder::NumberedEntries(2)));
    const std::filesystem::path folder = collection.categoryFolder(1);

    // Sentinels: libraries beside the collection and elsewhere, holding a
    // term the collection lacks.
    const storage::Container secret = MakeLibrary({{"秘密", "秘密的诗", "秘密的注"}});
    const std::filesystem::path beside = dir / "outside.qmc";
    std::filesystem::create_directories(dir / "elsewhere");
    const std::filesystem::path elsewhere = dir / "elsewhere" / "x.qmc";
    secret.SaveToFile(beside);
    secret.SaveToFile(elsewhere);
    const auto besideBytes = storage::ReadFileBytes(beside);
    const auto elsewhereBytes = storage::ReadFileBytes(elsewhere);

    const std::vector<std::string> hostile = {
        "../../../outside",
        "../../../elsewhere/x",
        storage::DisplayPath(dir / "elsewhere" / "x"),
        "..\\..\\..\\outside",
        "a/b",
        "..",
        ".",
    };
    std::vector<std::string> listed = {"唐诗"};
    listed.insert(listed.end(), hostile.begin(), hostile.end());
    collection.writeCatalog(1, listed);

    workbench::WorkbenchModel model(root);
    model.setMode(workbench::Mode::ReadWrite);
    const workbench::CategoryContents contents = model.SelectCategory(1);
    EXPECT_EQ(contents.libraries, std::vector<std::string>{"唐诗"});
    EXPECT_EQ(contents.skippedNames, hostile);
    EXPECT_TRUE(contents.reportSkipped);
    // Reported once a session: selected again, the names are still left out
    // but not reported again.
    const workbench::CategoryContents again = model.SelectCategory(1);
    EXPECT_EQ(again.skippedNames, hostile);
    EXPECT_FALSE(again.reportSkipped);

    // Open and save the one library listed.
    model.OpenLibrary(model.LibraryFile(contents.libraries.front()));
    model.MarkLibraryModified();
    EXPECT_EQ(model.WriteLibrary(), workbench::WriteResult::Written);

    // Delete and rename refuse the names the catalog should not have held.
    for (const std::string& name : hostile) {
        SCOPED_TRACE(name);
        EXPECT_THROW(workbench::DeleteLibraryFile(folder, name), storage::Error);
        EXPECT_THROW(workbench::RenameLibraryFile(folder, name, "新名"), storage::Error);
    }

    // The search reads the collection's library only.
    workbench::SearchRequest request;
    request.collectionRoot = root;
    request.term = u"秘密";
    std::vector<std::string> started;
    const workbench::SearchOutcome outcome = workbench::RunFullTextSearch(
        request, {},
        {.libraryStarted = [&](const std::string& name) { started.push_back(name); },
         .libraryFailed = {}});
    EXPECT_EQ(started, std::vector<std::string>{"唐诗"});
    EXPECT_EQ(outcome.librariesSearched, 1u);
    EXPECT_EQ(outcome.results.GetCount(), 0u);

    EXPECT_EQ(storage::ReadFileBytes(beside), besideBytes);
    EXPECT_EQ(storage::ReadFileBytes(elsewhere), elsewhereBytes);
    EXPECT_FALSE(std::filesystem::exists(folder / "新名.qmc"));
}

} // namespace

namespace {

TEST(HostileSearch, AFileDecodingPastTheFileLimitIsRefused) {
    // One stream of 60 MiB of line feeds (about 150 KB compressed), used as
    // the text of every item: each stays within the limit of an item, all
    // together pass the limit of a file after a few pairs.
    const std::vector<std::uint8_t> feeds(std::size_t(60) << 20, '\n');
    std::vector<std::uint8_t> stream;
    storage::SaveCompressedStream(feeds, stream);
    constexpr std::uint32_t kItems = 2 + 2 * 4;
    std::vector<std::uint8_t> file(storage::kContainerSignature.size());
    std::copy(storage::kContainerSignature.begin(), storage::kContainerSignature.end(),
              file.begin());
    file.insert(file.end(), {std::uint8_t(kItems), 0, 0, 0});
    file.resize(file.size() + 4 * kItems);   // offsets are not read
    file.insert(file.end(), {0x02, 1, '5'}); // format 5, no lines
    file.insert(file.end(), {0x00});         // empty title list
    for (std::uint32_t i = 2; i < kItems; ++i) {
        if (i % 2 == 0) {
            file.insert(file.end(), {0x0B, 1, 't'}); // titled main text
        } else {
            file.push_back(0x09); // note
        }
        file.insert(file.end(), stream.begin(), stream.end());
    }
    workbench::SearchQuery query(u"秘密");
    storage::Container results;
    try {
        workbench::SearchLibrary(file, "bomb.qmc", query,
                                 [](std::string_view) { return std::string(); }, results, {});
        FAIL() << "the file was searched whole";
    } catch (const storage::FormatError& e) {
        EXPECT_NE(std::string(e.what()).find("bomb.qmc"), std::string::npos) << e.what();
    }
    EXPECT_EQ(results.GetCount(), 0u);
}

} // namespace
