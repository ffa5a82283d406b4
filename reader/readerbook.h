// What the reader takes from the book container of its own file: whether it
// is a book at all, the caption and start message, the chapters by the
// chapter rule and the two pictures, decoded in memory. No Qt.
#pragma once

#include "ebook/bookfile.h"
#include "ebook/jpegcodec.h"
#include "storage/container.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace reader {

/// A container is a readable book when it has the book header item and at
/// least one chapter by the chapter rule. A bare stub, a damaged e-book and
/// a container of some other shape are not.
bool IsReadableBook(const storage::Container& book);

/// The lines of item `index`, or no lines when the book has no such item
/// (a damaged book may break the chapter rule's invariants).
const storage::Lines& ItemLines(const storage::Container& book, std::size_t index);

/// The window caption: the description of the book header item (GB18030).
std::string BookCaption(const storage::Container& book);

/// The start message: line 0 of the book header item, empty when it has none.
std::string StartMessage(const storage::Container& book);

/// The lines of chapter `chapter` (items 4 + 2k and 5 + 2k).
struct ChapterLines {
    const storage::Lines& main;
    const storage::Lines& note;
};
ChapterLines ChapterLinesOf(const storage::Container& book, std::size_t chapter);

/// The picture carried as picture text by item `index`, decoded in memory
/// (picture text, then JPEG). Nothing when the item is missing or empty, its
/// text is not picture text, or the bytes are no picture libjpeg can read.
std::optional<ebook::RgbPicture> BookPicture(const storage::Container& book, std::size_t index);

} // namespace reader
