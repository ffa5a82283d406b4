/*
 * Holds the state of the open category and library, and converts between library items and pane
 * text. SelectCategory resets the history and loaded flag and reads the category's catalog.
 * OpenLibrary loads a file and records its stamp. StoreEdits writes pane edits into the entry's
 * main-text and note items and marks the library modified. WriteLibrary and WriteLibraryAs save
 * only when WriteDue holds; WriteLibrary first compares the file with the stamp taken at open or
 * at the last save.
 */
#include "workbench/workbenchmodel.h"

#include "storage/catalog.h"
#include "storage/errors.h"
#include "storage/fileio.h"
#include "storage/librarylayout.h"
#include "storage/textcodec.h"

#include <system_error>

namespace workbench {

std::u16string LinesToPaneText(const storage::Lines& lines) {
    // One extra byte per line for the newline, so the buffer is reserved once.
    std::size_t size = 0;
    for (const std::string& line : lines) {
        size += line.size() + 1;
    }
    // GB18030 never uses the byte of "\n" inside a character, so the lines
    // can be joined before they are decoded in one go.
    std::string bytes;
    bytes.reserve(size);
    for (const std::string& line : lines) {
        bytes += line;
        bytes += '\n';
    }
    // Every line, the last included, ends with a newline.
    return storage::DecodeGb18030(bytes);
}

storage::Lines PaneTextToLines(std::u16string_view text) {
    std::u16string plain(text);
    for (char16_t& c : plain) {
        // Paragraph and line separators of the text control are line breaks.
        if (c == u'\u2029' || c == u'\u2028') {
            c = u'\n';
        }
    }
    // Splitting happens on the encoded bytes, so the lines come back in GB18030.
    return storage::SplitLines(storage::EncodeGb18030(plain));
}

namespace {

/// The main-text item of entry `entry`: 2 entry + 4, which is item 2 (the
/// preface) for entry -1. The note is the item after it.
std::size_t MainItemOf(int entry) {
    // Entry 5 is item 14 and its note item 15; the callers refuse entries below -1 before calling
    // this.
    return std::size_t(2 * entry + int(storage::kFirstEntryItem));
}

} // namespace

WorkbenchModel::WorkbenchModel(std::filesystem::path collectionRoot)
    : m_root(std::move(collectionRoot)) {}

CategoryContents WorkbenchModel::SelectCategory(int number) {
    // Entering or leaving the search view leaves m_lastCategory naming the last real category.
    if (m_currentCategory != kSearchView) {
        m_lastCategory = m_currentCategory;
    }
    m_currentCategory = number;
    m_libraryLoaded = false;
    m_history.Clear();
    CategoryContents contents;
    if (!IsCategory(number)) {
        return contents;
    }
    m_categoryFolder = storage::CategoryFolder(m_root, number);
    const std::filesystem::path catalog = storage::CatalogPath(m_categoryFolder);
    std::error_code error;
    if (std::filesystem::is_regular_file(catalog, error)) {
        contents.hasCatalog = true;
        storage::CatalogListing listing = storage::ReadCatalogListing(catalog);
        contents.libraries = std::move(listing.names);
        contents.skippedNames = std::move(listing.skipped);
        contents.reportSkipped =
            !contents.skippedNames.empty() && m_skippedReported.insert(number).second;
    } else {
        // A category without a catalog gets its folder created; a failure is only recorded in
        // error, and the contents stay empty.
        std::filesystem::create_directory(m_categoryFolder, error);
    }
    return contents;
}

std::filesystem::path WorkbenchModel::LibraryFile(std::string_view name) const {
    return storage::LibraryPath(m_categoryFolder, name);
}

int WorkbenchModel::OpenLibrary(const std::filesystem::path& path) {
    // Cleared first, so if reading or loading throws, the model is left with no loaded library.
    m_libraryLoaded = false;
    m_history.Clear();
    std::vector<std::uint8_t> bytes;
    const storage::FileStamp stamp = storage::ReadFileStamped(path, bytes);
    m_library.LoadFromMemory(bytes, storage::DisplayPath(path));
    m_libraryStamp = stamp;
    m_libraryPath = path;
    m_libraryLoaded = true;
    m_libraryModified = false;
    m_saveEnabled = false;
    return storage::FormatNumber(m_library);
}

void WorkbenchModel::UpgradeOpenLibrary(
    const std::function<void(const std::string& title)>& onTitle) {
    if (storage::UpgradeLayout(m_library, onTitle)) {
        m_libraryModified = true;
    }
}

const storage::Lines& WorkbenchModel::Titles() const {
    static const storage::Lines kNone;
    // Only the current format has a title list; any other format, or a library too short, gives an
    // empty list that outlives the call.
    if (storage::FormatNumber(m_library) != storage::kLibraryFormat ||
        m_library.GetCount() <= storage::kTitleListItem) {
        return kNone;
    }
    return m_library.GetArrayItem(storage::kTitleListItem).GetList();
}

bool WorkbenchModel::CanStore(int entry) const {
    if (!m_libraryLoaded || entry < -1 ||
        storage::FormatNumber(m_library) != storage::kLibraryFormat) {
        return false;
    }
    // Both the main-text item and the note item after it must exist.
    return MainItemOf(entry) + 1 < m_library.GetCount();
}

bool WorkbenchModel::EntriesEditable() const {
    return m_libraryLoaded && storage::FormatNumber(m_library) == storage::kLibraryFormat;
}

PaneTexts WorkbenchModel::EntryTexts(int entry) const {
    PaneTexts texts;
    if (entry < -1) {
        return texts;
    }
    const std::size_t main = MainItemOf(entry);
    if (main < m_library.GetCount()) {
        texts.mainText = LinesToPaneText(m_library.GetArrayItem(main).GetList());
    }
    if (main + 1 < m_library.GetCount()) {
        texts.note = LinesToPaneText(m_library.GetArrayItem(main + 1).GetList());
    }
    return texts;
}

PaneTexts WorkbenchModel::ResultTexts(int row) const {
    PaneTexts texts;
    if (row < 0) {
        return texts;
    }
    // Search results have no leading items: row r uses items 2r and 2r+1.
    const std::size_t main = 2 * std::size_t(row);
    if (main < m_library.GetCount()) {
        texts.mainText = LinesToPaneText(m_library.GetArrayItem(main).GetList());
    }
    if (main + 1 < m_library.GetCount()) {
        texts.note = LinesToPaneText(m_library.GetArrayItem(main + 1).GetList());
    }
    return texts;
}

bool WorkbenchModel::StoreEdits(const PaneEdits& edits) {
    // Refused outside ReadWrite mode, when neither pane was edited, or when the current entry
    // lacks its note item.
    if (m_mode != Mode::ReadWrite || (!edits.mainText && !edits.note) || !CanStore(m_entryIndex)) {
        return false;
    }
    const std::size_t main = MainItemOf(m_entryIndex);
    if (edits.mainText) {
        storage::ContainerItem& item = m_library.GetArrayItem(main);
        // Edited items are marked compressed, whatever they were before.
        item.Compressed = true;
        item.SetList(PaneTextToLines(*edits.mainText));
    }
    if (edits.note) {
        storage::ContainerItem& item = m_library.GetArrayItem(main + 1);
        item.Compressed = true;
        item.SetList(PaneTextToLines(*edits.note));
    }
    m_libraryModified = true;
    m_saveEnabled = true;
    return true;
}

bool WorkbenchModel::WriteDue() const {
    return m_mode == Mode::ReadWrite && m_libraryModified && m_libraryLoaded &&
           storage::FormatNumber(m_library) == storage::kLibraryFormat;
}

WriteResult WorkbenchModel::WriteLibrary(bool overwrite) {
    if (!WriteDue()) {
        return WriteResult::NotDue;
    }
    // When overwriting, or with no stamp, the file is written without being checked.
    if (!overwrite && m_libraryStamp) {
        switch (storage::CheckFileStamp(m_libraryPath, *m_libraryStamp)) {
        case storage::StampCheck::Same:
            break;
        case storage::StampCheck::Changed:
            return WriteResult::FileChanged;
        case storage::StampCheck::Missing:
            return WriteResult::FileMissing;
        }
    }
    // The flags are cleared only after SaveToFile returns; if it throws, the library stays
    // modified.
    m_library.SaveToFile(m_libraryPath);
    m_libraryModified = false;
    m_saveEnabled = false;
    // Stamped after the write: the next save compares with what this one
    // left. Not knowing the stamp only costs the next comparison.
    try {
        m_libraryStamp = storage::TakeFileStamp(m_libraryPath);
    } catch (const storage::Error&) {
        m_libraryStamp.reset();
    }
    return WriteResult::Written;
}

bool WorkbenchModel::WriteLibraryAs(std::string_view name) {
    // The name is checked even when nothing is due to be written.
    storage::CheckLibraryName(name);
    if (!WriteDue()) {
        return false;
    }
    const std::filesystem::path file = LibraryFile(name);
    const std::vector<std::uint8_t> bytes = m_library.SaveToMemory();
    // When WriteNewFile returns false, the path, flags and stamp stay as they were.
    if (!storage::WriteNewFile(file, bytes)) {
        return false;
    }
    // From here the library belongs to the new file, and later saves go there.
    m_libraryPath = file;
    m_libraryModified = false;
    m_saveEnabled = false;
    try {
        m_libraryStamp = storage::TakeFileStamp(file);
    } catch (const storage::Error&) {
        m_libraryStamp.reset();
    }
    return true;
}

} // namespace workbench
