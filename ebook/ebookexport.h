// Exporting a library as an e-book: the work of the export dialog's OK
// button, without widgets. The dialog (ebookexportdialog.h) and `qmc ebook` both call
// ExportEbook and differ only in how they report its outcome.
#pragma once

#include "ebook/bookcontainer.h"
#include "storage/container.h"

#include <filesystem>
#include <functional>
#include <string>

namespace ebook {

/// The template folder and the reader stub, relative to the program folder.
inline constexpr std::string_view kTemplatesFolder = "QmSystem\\ExeBook";
inline constexpr std::string_view kReaderStub = "QmSystem\\sYstem\\LumarchBook.dll";
/// The frame and the background picture of a template.
inline constexpr std::string_view kFramePicture = "1.jpg";
inline constexpr std::string_view kBackgroundPicture = "2.jpg";

/// The templates folder of a workbench whose collection is below `root` and
/// whose program is in `programFolder`: kTemplatesFolder below the root when
/// it holds at least one template (a folder), else below the program folder
/// (where the build puts the templates it ships) when that holds one, else
/// below `installedData` (the installed program's data folder, when given)
/// when that holds one; otherwise below the program folder. An empty
/// templates folder in a collection therefore does not hide the shipped ones.
std::filesystem::path TemplatesFolderFor(const std::filesystem::path& root,
                                         const std::filesystem::path& programFolder,
                                         const std::filesystem::path& installedData = {});

struct ExportRequest {
    std::filesystem::path output;
    std::filesystem::path readerStub;
    /// Picture files; an empty path or a missing file gives an empty line.
    std::filesystem::path framePicture;
    std::filesystem::path backgroundPicture;
    /// Title, start message, library name, library and entry count; the
    /// picture texts are filled from the two paths above.
    BookSource book;
};

enum class ExportOutcome {
    Written,      ///< the e-book is complete at the output path
    NoOutput,     ///< the output path is empty: nothing was done
    OutputExists, ///< something is at the output path: nothing was written
    StubMissing,  ///< no reader stub: the intermediate file is removed again
    Failed,       ///< a file could not be read or written: nothing is left
};

struct ExportResult {
    ExportOutcome outcome = ExportOutcome::Failed;
    std::string problem; ///< for Failed: what went wrong (Chinese)
};

/// Exports the book of `request`:
///  1. an empty output path or anything at the output path stops at once;
///  2. the book container is built in `scratch` (cleared before and after, so
///     an export leaves it empty), letting events run after each entry;
///  3. it is saved to the intermediate file (IntermediatePath), created
///     exclusively, letting events run after each item compressed; a failed
///     save is tried once more after 20 ms;
///  4. without a reader stub the intermediate file is removed: StubMissing;
///  5. the e-book is written by WriteEbookFile, tried once more after 20 ms
///     when it fails, letting events run between the blocks copied;
///  6. the intermediate file is removed.
/// Any failure removes what was written and gives Failed. `letEventsRun` is
/// called often during a long export; it may be empty.
ExportResult ExportEbook(const ExportRequest& request, storage::Container& scratch,
                         const std::function<void()>& letEventsRun = {});

} // namespace ebook
