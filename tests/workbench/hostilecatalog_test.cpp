// A catalog made by someone else cannot lead the workbench outside its
// collection: names such as "../x" or "/abs/x" are skipped when the catalog
// is read, so opening, saving, deleting, renaming and searching never reach
// a file outside the category folder.
#include "../storage/testsupport.h"
#include "collectionbuilder.h"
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

    // Open and save the one library listed.
    model.OpenLibrary(model.LibraryFile(contents.libraries.front()));
    model.MarkLibraryModified();
    EXPECT_TRUE(model.WriteLibrary());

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
        request, {}, {.libraryStarted = [&](const std::string& name) { started.push_back(name); }});
    EXPECT_EQ(started, std::vector<std::string>{"唐诗"});
    EXPECT_EQ(outcome.librariesSearched, 1u);
    EXPECT_EQ(outcome.results.GetCount(), 0u);

    EXPECT_EQ(storage::ReadFileBytes(beside), besideBytes);
    EXPECT_EQ(storage::ReadFileBytes(elsewhere), elsewhereBytes);
    EXPECT_FALSE(std::filesystem::exists(folder / "新名.qmc"));
}

} // namespace
