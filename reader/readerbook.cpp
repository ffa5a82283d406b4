/*
 * Qt-free accessors over the book container. Every item is reached through ItemLines, which checks
 * the index, so a damaged book yields empty lines rather than an out-of-range access. BookPicture
 * chains picture-text decoding and JPEG decoding and turns each failure into an empty result.
 */
#include "reader/readerbook.h"

#include "ebook/bookcontainer.h"
#include "ebook/picturetext.h"

#include <exception>

namespace reader {

bool IsReadableBook(const storage::Container& book) {
    // The count must exceed the first chapter item's index, and the chapter rule must also name at
    // least one chapter.
    return book.GetCount() > ebook::kFirstChapterItem && !ebook::ChapterNames(book).empty();
}

const storage::Lines& ItemLines(const storage::Container& book, std::size_t index) {
    // A static empty list, so the returned reference stays valid after the call returns.
    static const storage::Lines kNoLines;
    return index < book.GetCount() ? book.GetArrayItem(index).GetList() : kNoLines;
}

std::string BookCaption(const storage::Container& book) {
    return book.GetCount() > ebook::kBookHeaderItem
               ? book.GetArrayItem(ebook::kBookHeaderItem).Description
               : std::string();
}

std::string StartMessage(const storage::Container& book) {
    const storage::Lines& lines = ItemLines(book, ebook::kBookHeaderItem);
    return lines.empty() ? std::string() : lines.front();
}

ChapterLines ChapterLinesOf(const storage::Container& book, std::size_t chapter) {
    const ebook::ChapterItems items = ebook::ChapterItemsOf(chapter);
    return {ItemLines(book, items.main), ItemLines(book, items.note)};
}

std::optional<ebook::RgbPicture> BookPicture(const storage::Container& book, std::size_t index) {
    const std::optional<std::vector<std::uint8_t>> bytes =
        ebook::DecodePictureLines(ItemLines(book, index));
    // Bytes that are missing or empty never reach the JPEG decoder.
    if (!bytes || bytes->empty()) {
        return std::nullopt;
    }
    // Only std::exception is caught here; any decode failure of that kind leaves the picture
    // absent.
    try {
        ebook::RgbPicture picture = ebook::DecodeJpeg(*bytes);
        if (picture.empty()) {
            return std::nullopt;
        }
        return picture;
    } catch (const std::exception&) {
        return std::nullopt; // a picture that cannot be read leaves its place empty
    }
}

} // namespace reader
