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
//
// A caller may follow the import file by file (files read, of how many, the
// file being read) and stop it between two files through a flag; a stopped
// import removes what it wrote, like a failed one.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace poetryimport {

/// A failed import: a Chinese sentence naming the dataset file or folder and
/// what is wrong with it.
class ImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// An import stopped through ImportControl::cancel; what it wrote is removed.
class ImportCancelled : public std::runtime_error {
public:
    ImportCancelled() : std::runtime_error("导入已取消。") {}
};

/// A library of the new collection: its category number and its row in that
/// category's catalog (0 for the first).
struct LibraryPlace {
    int category = 0;
    int library = -1;
    friend bool operator==(const LibraryPlace&, const LibraryPlace&) = default;
};

/// The library a first start of the new collection opens, at its first poem.
inline constexpr std::string_view kWelcomeLibrary = "唐诗三百首";

struct ImportSummary {
    std::size_t libraries = 0; ///< library files written, the empty user library included
    std::size_t entries = 0;   ///< entries in them (poems, chapters, sayings)
    LibraryPlace welcome;      ///< where kWelcomeLibrary went
};

/// Called with one short Chinese progress line per category.
using ProgressFn = std::function<void(const std::string& line)>;

/// Where an import is: `done` of the `total` dataset files are read; `file`
/// (relative to the dataset's dist folder, '/' separated) is read next, empty
/// once all are read.
struct FileProgress {
    std::size_t done = 0;
    std::size_t total = 0;
    std::string file;
};

/// What a caller may follow and stop. Every member may be left empty.
struct ImportControl {
    ProgressFn categoryDone;                               ///< one line per category
    std::function<void(const FileProgress&)> fileProgress; ///< before each file, and at the end
    /// Checked before each dataset file is read: once true, the import stops,
    /// removes what it wrote and throws ImportCancelled.
    const std::atomic<bool>* cancel = nullptr;
};

/// The title of a Song ci whose dataset record gives `title` (often absent)
/// and its tune name `tune`: a title that differs from the tune is kept;
/// where there is only the tune, the title is the tune, a middle dot (the
/// "·" of the collection's library names such as 全唐诗·第001册) and the ci's
/// first phrase, as anthologies title them: 浣溪沙·山下兰芽短浸溪. The first
/// phrase is the first non-blank line of `text`, from its first character
/// that is not a blank up to (not including) the first punctuation mark:
/// ，。、；：？！ , . ; : ? ! or the full-width space. Without a phrase the
/// title is the tune alone; without a tune, `title` as it is.
std::string DistinctCiTitle(std::string_view title, std::string_view tune,
                            const std::vector<std::string>& text);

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
/// The same, followed and stoppable through `control`.
ImportSummary ImportPoetry(const std::filesystem::path& dataset, const std::filesystem::path& root,
                           const ImportControl& control);

} // namespace poetryimport
