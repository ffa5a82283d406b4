// EPUB 3 export of a library: a package document, a navigation document and
// an NCX table of contents, the entries' texts in XHTML content documents of
// about kEpubDocumentBytes each, a style sheet, a cover picture and a cover
// page showing the title as text. Horizontal (横排) or classical vertical
// (竖排, right to left) layout; the text as stored, or in simplified or
// traditional script. No Qt.
//
// The archive is written with libzip: the "mimetype" entry first and stored,
// every entry with the same fixed time, so that the same library and options
// give the same bytes. Each content document is built when libzip reads it
// while writing the archive (the next one on a second thread meanwhile) and
// dropped after; the navigation document and the NCX are made in parts of
// 512 chapters as they are read. Memory stays bounded by the largest
// document, not the library. The chapters are measured for the plan of the
// documents on two threads.
#pragma once

#include "ebook/bookscript.h"
#include "storage/container.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ebook {

/// A content document is closed before the entry that would take it past
/// this many bytes; an entry larger than this has a document of its own.
inline constexpr std::size_t kEpubDocumentBytes = 256 * 1024;

enum class EpubLayout {
    Horizontal, ///< 横排: lines left to right, pages left to right
    Vertical,   ///< 竖排: columns right to left, pages right to left
};

/// The text as stored (language "zh"), 简体 ("zh-Hans") or 繁体 ("zh-Hant").
using EpubScript = BookScript;

struct EpubOptions {
    std::string title;  ///< UTF-8; converted to the chosen script
    std::string author; ///< UTF-8; none when empty
    EpubLayout layout = EpubLayout::Horizontal;
    EpubScript script = EpubScript::Original;
    /// A JPEG file for the cover (a template's picture); when empty or not a
    /// JPEG picture that can be read, a plain cover is generated.
    std::vector<std::uint8_t> coverJpeg;
    /// The library file's modification time, seconds since 1970 (UTC): the
    /// book's dcterms:modified.
    std::int64_t modified = 0;
    /// See kEpubDocumentBytes; smaller values serve tests.
    std::size_t documentBytes = kEpubDocumentBytes;
};

/// Language tag of `script`: "zh", "zh-Hans" or "zh-Hant".
std::string EpubLanguage(EpubScript script);

/// Text of a library item made fit for XML: GB18030 decoded (invalid bytes
/// as U+FFFD), control characters other than tab and the noncharacters
/// U+FFFE and U+FFFF replaced by U+FFFD. The result is valid UTF-8.
std::string CleanText(std::string_view gb18030);
/// `utf8` with &, <, >, " and ' escaped; invalid UTF-8 and characters XML
/// does not allow become U+FFFD.
std::string EscapeXml(std::string_view utf8);

/// Writes the EPUB of `library` (format 5, as storage::UpgradeLayout leaves
/// it) to `path`, replacing whatever file is there. Throws storage::IoError
/// when the file cannot be written.
void WriteEpub(const storage::Container& library, const EpubOptions& options,
               const std::filesystem::path& path);

/// WriteEpub into a temporary file in the folder of `path`, flushed and then
/// renamed into place, so `path` holds the old file or the complete book and
/// nothing half-written. Unless `replace`, an existing `path` is left alone
/// and false is returned (also when it appears while writing). Throws
/// storage::IoError; the temporary file is removed on any failure.
bool ExportEpub(const storage::Container& library, const EpubOptions& options,
                const std::filesystem::path& path, bool replace);

} // namespace ebook
