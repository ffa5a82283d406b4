// The state of the main window and the routines behind its category, library
// and entry commands, without widgets: which category is shown, which library
// is in memory and where its file is, which entry is shown, whether the
// library differs from its file, the mode, and the two containers.
//
// The window (mainwindow.h) keeps the controls in step with this state; tests
// drive it directly.
#pragma once

#include "storage/container.h"
#include "storage/filestamp.h"
#include "workbench/entryhistory.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace workbench {

/// Category numbers: 1 to 10 for the ten categories, 20 for the search view.
inline constexpr int kSearchView = 20;
/// The user category, chosen when no reading position is stored.
inline constexpr int kUserCategory = 9;

/// True for a category rather than the search view (the range test of the
/// workbench: 1 to 19).
constexpr bool IsCategory(int number) {
    return number >= 1 && number <= 19;
}

enum class Mode { ReadOnly, ReadWrite };

/// The texts of the two panes, as shown: every stored line followed by a
/// line break, so that storing the text back gives the same lines.
struct PaneTexts {
    std::u16string mainText;
    std::u16string note;
};

/// Pane texts typed but not yet stored: a pane's text when its modified mark
/// is set.
struct PaneEdits {
    std::optional<std::u16string> mainText;
    std::optional<std::u16string> note;
};

/// What a category selection found in the category folder.
struct CategoryContents {
    bool hasCatalog = false;
    std::vector<std::string> libraries; ///< library names (UTF-8), catalog order
    /// Names the catalog lists that are no plain file name in the folder
    /// ("../x", "/abs/x", "a/b", ".."): left out of `libraries` so no command
    /// reaches a file through them; the window names them once.
    std::vector<std::string> skippedNames;
    /// True when `skippedNames` is not empty and was not yet reported in
    /// this session for this category: the window names them once, not at
    /// every selection.
    bool reportSkipped = false;
};

/// What WriteLibrary did.
enum class WriteResult {
    NotDue,      ///< nothing to write (read-only, unchanged, not loaded, older layout)
    Written,     ///< the file now holds the library in memory
    FileChanged, ///< nothing written: someone else changed the file since it was read
    FileMissing, ///< nothing written: the file vanished since it was read
};

/// What to do when the library file changed on disk since it was read.
enum class ChangedFileAnswer {
    SaveAsNew, ///< write the library in memory as a new library of the category
    Overwrite, ///< replace the file, dropping the change made by someone else
    Cancel,    ///< write nothing; the library stays modified in memory
};

/// Thrown when the user chose to leave the library unsaved: the command that
/// wanted it written stops, and nothing is reported.
class SaveCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "save cancelled"; }
};

/// Stored lines as pane text: each line followed by "\n".
std::u16string LinesToPaneText(const storage::Lines& lines);
/// Pane text as stored lines (GB18030), split at any line break; a final
/// line break adds no empty line.
storage::Lines PaneTextToLines(std::u16string_view text);

class WorkbenchModel {
public:
    explicit WorkbenchModel(std::filesystem::path collectionRoot);

    const std::filesystem::path& collectionRoot() const { return m_root; }

    // The state values of the main window.
    int currentCategory() const { return m_currentCategory; }
    int lastCategory() const { return m_lastCategory; }
    const std::filesystem::path& categoryFolder() const { return m_categoryFolder; }
    const std::filesystem::path& libraryPath() const { return m_libraryPath; }
    /// Entry shown: its row in the entry list; -1 while the preface is shown.
    int entryIndex() const { return m_entryIndex; }
    bool libraryModified() const { return m_libraryModified; }
    /// 1 main-text pane, 2 note pane, 0 none.
    int activeEditor() const { return m_activeEditor; }
    void setActiveEditor(int editor) { m_activeEditor = editor; }
    Mode mode() const { return m_mode; }
    void setMode(Mode mode) { m_mode = mode; }
    /// Whether the Save command is enabled.
    bool saveEnabled() const { return m_saveEnabled; }
    /// An entry or library command changed the container: the
    /// library-modified flag is set and the Save command enabled.
    void MarkLibraryModified() {
        m_libraryModified = true;
        m_saveEnabled = true;
    }

    /// The library in memory (in the search view: the search results).
    storage::Container& StringList() { return m_library; }
    const storage::Container& StringList() const { return m_library; }
    /// The undo history of the entry commands on the library in memory.
    /// Emptied whenever the container stops holding that library: another
    /// category or the search view selected, another library loaded (or the
    /// same one read again), the library released or dropped.
    EntryHistory& History() { return m_history; }
    const EntryHistory& History() const { return m_history; }
    /// The entry clipboard.
    storage::Container& StringListCopy1() { return m_clipboard; }
    const storage::Container& StringListCopy1() const { return m_clipboard; }

    /// True while the container holds the library file of the category now
    /// shown (loaded since the category was selected). Only then may
    /// anything be stored into it or written to its file.
    bool libraryLoaded() const { return m_libraryLoaded; }

    /// Selects category `number` (or the search view, 20): the last category
    /// takes the current one unless that is the search view, the current
    /// category becomes `number`, and the container no longer counts as the
    /// library of the category shown. For a category, the folder is found and
    /// its catalog read; a folder without a catalog is created (one level, a
    /// failure is ignored).
    CategoryContents SelectCategory(int number);
    /// End of every category selection: the library-modified flag is cleared.
    void FinishCategorySelection() { m_libraryModified = false; }

    /// The file of library `name` (UTF-8) of the current category.
    std::filesystem::path LibraryFile(std::string_view name) const;

    /// Loads the container from `path`; library path := `path`. Returns the
    /// format number. The file's stamp is kept, so that a later write can
    /// tell whether someone else changed the file meanwhile. The container then equals its file:
    /// the library-modified flag is cleared and Save disabled (changes made in read-only mode to
    /// the library before are dropped with it). On an error (storage::Error) the container is
    /// unchanged and no library counts as loaded.
    int OpenLibrary(const std::filesystem::path& path);
    /// Upgrades a library of an older format in memory (title list from the
    /// entries' descriptions, `onTitle` called with each) and sets the
    /// library-modified flag.
    void UpgradeOpenLibrary(const std::function<void(const std::string& title)>& onTitle);
    /// Lines of the title list of a format-5 library; nothing otherwise.
    const storage::Lines& Titles() const;
    /// After listing: current entry index := -1 (the preface is shown).
    void FinishLoad() { m_entryIndex = -1; }
    /// The library chosen has no file: the container no longer counts as a
    /// library of the category shown (nothing is stored into it or written).
    void ReleaseLibrary() {
        m_libraryLoaded = false;
        m_history.Clear();
    }
    /// The file of the library in memory was deleted: the library is
    /// released and its changes are dropped (the library-modified flag is
    /// cleared and Save disabled), so nothing can write it back.
    void DropLibrary() {
        m_libraryLoaded = false;
        m_history.Clear();
        m_libraryModified = false;
        m_saveEnabled = false;
    }
    /// The library file `from` now has the name `to`: the library path
    /// follows when it named that file.
    void LibraryFileMoved(const std::filesystem::path& from, const std::filesystem::path& to) {
        if (m_libraryPath == from) {
            m_libraryPath = to;
        }
    }

    /// True when the pane texts of `entry` (-1 for the preface) can be stored
    /// into the library: a library of the current category is loaded, it has
    /// the layout this program writes (format 5) and holds both items.
    bool CanStore(int entry) const;

    /// True when the entry commands may change the library in memory: a
    /// library of the current category is loaded and has the layout this
    /// program writes (format 5).
    bool EntriesEditable() const;

    /// Texts of entry `entry` (-1: the preface); an item the library lacks
    /// shows as empty text.
    PaneTexts EntryTexts(int entry) const;
    /// Texts of search result `row` (items 2 row and 2 row + 1).
    PaneTexts ResultTexts(int row) const;
    void setEntryIndex(int entry) { m_entryIndex = entry; }

    /// Stores the changed pane texts of the entry shown into the container.
    /// Does nothing in read-only mode, without edits, or when the shown entry
    /// cannot be stored (see CanStore). Returns whether something was stored;
    /// then the library-modified flag is set and Save enabled.
    bool StoreEdits(const PaneEdits& edits);
    /// True when WriteLibrary has something to write: the mode is
    /// read-write, the library-modified flag is set and the library of the
    /// category shown (format 5) is in memory.
    bool WriteDue() const;
    /// Writes the container to the library path when WriteDue; then the flag
    /// is cleared, Save disabled and the file's new stamp kept. The file is
    /// first compared with its stamp: when someone else changed it or it
    /// vanished since it was read or last written, nothing is written
    /// (FileChanged, FileMissing) unless `overwrite`. A write error
    /// (storage::IoError) leaves the flag set and Save enabled.
    WriteResult WriteLibrary(bool overwrite = false);
    /// Writes the container as the new library `name` of the current
    /// category (when WriteDue), never replacing a file, and makes it the
    /// library in memory: library path := its file, the flag cleared, Save
    /// disabled, its stamp kept. The file read before stays as it is.
    /// Returns false, writing nothing, when a file of that name exists.
    /// Throws storage::Error for a name that cannot be a library name and
    /// storage::IoError when the file cannot be written.
    bool WriteLibraryAs(std::string_view name);

private:
    std::filesystem::path m_root;
    int m_currentCategory = 0;
    int m_lastCategory = 0;
    std::filesystem::path m_categoryFolder;
    std::filesystem::path m_libraryPath;
    int m_entryIndex = 0;
    bool m_libraryModified = false;
    int m_activeEditor = 0;
    Mode m_mode = Mode::ReadOnly;
    bool m_saveEnabled = false;
    bool m_libraryLoaded = false;
    /// The library file as read or last written; none before a load.
    std::optional<storage::FileStamp> m_libraryStamp;
    /// Categories whose skipped catalog names were reported.
    std::set<int> m_skippedReported;
    storage::Container m_library;
    storage::Container m_clipboard;
    EntryHistory m_history;
};

} // namespace workbench
