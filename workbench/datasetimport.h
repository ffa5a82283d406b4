// 导入诗词数据集: the chinese-poetry package (its .tgz as npm delivers it, or
// the unpacked folder) imported into an existing collection, and the welcome
// of a new collection's first start. Plain C++: the window runs these on a
// worker thread and tests drive them without widgets.
//
// The import never changes what the collection already holds. Everything is
// written into a temporary folder inside the collection root (the .tgz
// unpacked there, the dataset imported there as a complete collection of its
// own); then only the category folders the collection lacks, or holds unused
// (nothing in them but a catalog listing no library), are moved in, by
// renaming. Every other category folder of the collection stays as it is, with
// its catalog and libraries, and the imported one is dropped. The temporary
// folder is removed at the end, also after a failure or a cancel, which leave
// the collection exactly as before.
#pragma once

#include "storage/poetryimport.h"
#include "storage/poetrypackage.h"

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace workbench {

/// What checking a dataset before its import found.
struct DatasetCheck {
    bool archive = false; ///< the .tgz file; else an unpacked folder
    /// Empty for the pinned package (the .tgz of chinese-poetry 2.0.1 with its
    /// sha512, or a folder whose package.json says 2.0.1); else a question
    /// for the user, who may import it anyway.
    std::string warning;
};

/// Checks `source`: a regular file is taken for the package's .tgz and its
/// sha512 compared with the pinned one; a folder must hold the dataset
/// (poetryimport::ImportError otherwise) and its package.json version is
/// compared with 2.0.1. Anything else is refused with poetryimport::ImportError.
/// poetryimport::ImportCancelled when `cancel` becomes true.
DatasetCheck CheckDataset(const std::filesystem::path& source,
                          const std::atomic<bool>* cancel = nullptr);

/// Where an import is.
struct DatasetProgress {
    enum class Stage {
        Unpacking, ///< `done` entries of the .tgz unpacked, `file` the current one
        Importing, ///< `done` of `total` dataset files read, `file` the next one
        Installing ///< moving the new categories into the collection
    };
    Stage stage = Stage::Unpacking;
    std::size_t done = 0;
    std::size_t total = 0;
    std::string file;
};

struct DatasetImportResult {
    poetryimport::ImportSummary summary;
    poetryimport::InstalledCategories categories;
    bool welcomeWritten = false; ///< SeedWelcomeSettings wrote the settings file
};

/// Imports the dataset at `source` (checked by CheckDataset; `archive` as it
/// found) into the collection at `root` as described at the top of this
/// file, and seeds the welcome when the category of 唐诗三百首 was added. `cancel` is checked
/// between files until the categories are moved in; a cancel throws
/// poetryimport::ImportCancelled and leaves the collection as it was.
DatasetImportResult ImportDataset(const std::filesystem::path& source, bool archive,
                                  const std::filesystem::path& root,
                                  const std::function<void(const DatasetProgress&)>& progress = {},
                                  const std::atomic<bool>* cancel = nullptr);

/// A new collection's first start opens the library at `place`, at its first
/// poem: the reading position of the settings file (the keys exit writes) is
/// set to it when the collection at `root` has no settings file yet. A
/// collection with a settings file is never touched. Returns whether the file
/// was written; storage errors pass through.
bool SeedWelcomeSettings(const std::filesystem::path& root,
                         const poetryimport::LibraryPlace& place);

} // namespace workbench
