// Building a new collection from the chinese-poetry dataset (the npm package
// chinese-poetry 2.0.1: folders of JSON files with Tang and Song poems, Song
// ci, the classics, primers and anthologies).
//
// The import writes the ten category folders QMSystem/0001 … QMSystem/0010
// below the collection root: format-5 library files (every item compressed,
// all text GB18030) and one catalog per folder, also where the category stays
// empty, since the full-text search stops at the first folder without one.
//
// It reads one dataset file at a time and holds at most one library in memory.
// Catalogs are written last, after every library file is complete, and
// QMSystem/0001/sys.lik last of all, so that a collection whose first catalog
// exists is a complete one. On failure the library files written so far are
// removed again and no catalog is written. The import never touches an
// existing collection: it refuses a root whose category folders already hold
// a catalog or a library file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace poetryimport {

/// A failed import: a Chinese sentence naming the dataset file or folder and
/// what is wrong with it.
class ImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ImportSummary {
    std::size_t libraries = 0; ///< library files written, the empty user library included
    std::size_t entries = 0;   ///< entries in them (poems, chapters, sayings)
};

/// Called with one short Chinese progress line per category.
using ProgressFn = std::function<void(const std::string& line)>;

/// The folder holding the dataset's JSON folders: `dataset`/dist when
/// `dataset` is the package folder, `dataset` itself when it is dist.
/// ImportError when neither holds the dataset.
std::filesystem::path FindDatasetFolder(const std::filesystem::path& dataset);

/// Imports the dataset at `dataset` (package folder or its dist folder) into a
/// new collection below `root`. Throws ImportError for a missing, malformed or
/// unexpected dataset file and for a root that already holds a collection;
/// storage errors (a file that cannot be written) pass through.
ImportSummary ImportPoetry(const std::filesystem::path& dataset, const std::filesystem::path& root,
                           const ProgressFn& progress = {});

} // namespace poetryimport
