// The book container: the library container appended to an e-book, holding
// the title and start message, the two template pictures, the library preface
// and the entries. Item roles:
//   0      book header: description = trimmed title + kTitleSuffix, one line =
//          the trimmed start message (possibly empty)
//   1      empty, no lines
//   2, 3   one line each: the frame and the background picture as picture text
//   4, 5   the preface (description = the library's name) and its note
//   6 + 2i, 7 + 2i  entry i (description = its title) and its note
// Every item is compressed. Chapter k of the reader is items 4 + 2k and 5 + 2k.
// See docs/formats.md, "E-book file".
#pragma once

#include "ebook/bookscript.h"
#include "storage/container.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ebook {

inline constexpr std::size_t kBookHeaderItem = 0;
inline constexpr std::size_t kUnusedItem = 1;
inline constexpr std::size_t kFramePictureItem = 2;
inline constexpr std::size_t kBackgroundPictureItem = 3;
inline constexpr std::size_t kFirstChapterItem = 4;
/// Items of a book without entries: header, unused, two pictures, preface.
inline constexpr std::size_t kBookItemsWithoutEntries = 6;

/// The suffix of the book header's description (UTF-8; stored as GB18030).
inline constexpr std::string_view kTitleSuffix = "   [Lumarch软件电子书工具]";
/// The chapter name given to an entry or library without a name (UTF-8).
inline constexpr std::string_view kUntitled = "无题";

/// Main-text item and note item of chapter `chapter`.
struct ChapterItems {
    std::size_t main;
    std::size_t note;
};
constexpr ChapterItems ChapterItemsOf(std::size_t chapter) {
    return {kFirstChapterItem + 2 * chapter, kFirstChapterItem + 2 * chapter + 1};
}

/// `text` without leading and trailing blanks (bytes 0x00 to 0x20). GB18030
/// text is cut safely: no byte of a multi-byte character is 0x20 or below.
std::string TrimBlanks(std::string_view text);

/// The description of the book header item for the title `title` (GB18030):
/// the title without leading and trailing blanks, then the suffix. A title
/// too long to fit with the suffix into the 255 bytes of a description is
/// shortened at a character boundary (and trimmed again).
std::string BookHeaderDescription(std::string_view title);

/// What a book is made of. Texts are GB18030 bytes.
struct BookSource {
    std::string title;        ///< as typed; trimmed and suffixed here
    std::string startMessage; ///< as typed; trimmed here
    std::string framePictureText;
    std::string backgroundPictureText;
    std::string libraryName;
    /// The library in the layout of format 5 (items 2, 3 preface; 4 + 2i,
    /// 5 + 2i entry i). Items it lacks count as empty.
    const storage::Container* library = nullptr;
    /// Entries taken, from the first: the rows of the entry list; at most
    /// those the library holds.
    std::size_t entryCount = 0;
    /// The script of the book: title, start message, chapter names, texts
    /// and notes are converted (the pictures are not text).
    BookScript script = BookScript::Original;
};

/// Builds the book of `source` in `book`, which is cleared first. Keeps the
/// chapter rule by construction: every item with an even index from 4 on has
/// a description (an empty title or library name becomes kUntitled), every
/// item with an odd index from 5 on has none, and the count from 4 on is even.
/// Line breaks and zero bytes in the start message become blanks, so item 0
/// holds exactly one line. `afterEntry`, when given, is called after each
/// entry copied (to let the window paint). A chapter name that conversion
/// makes longer than a description can hold is shortened at a character
/// boundary. Throws std::invalid_argument without a library.
void BuildBookContainer(const BookSource& source, storage::Container& book,
                        const std::function<void()>& afterEntry = {});

/// The chapter names of `book` by the chapter rule: in item order, the
/// description of every item from index 4 on that is not empty.
std::vector<std::string> ChapterNames(const storage::Container& book);

} // namespace ebook
