/*
 * Builds the book container an e-book carries from a library container, and reads its chapter
 * names back. Four fixed items come first: the header, an empty item and the two picture texts.
 * Then the preface and each entry follow as pairs of a main item with a description and a note
 * item without one. Every stored text passes through ConvertStoredText in the book's script, and
 * chapter names are cut to the description limit at a GB18030 character boundary. ChapterNames
 * relies on that pairing: only main items carry descriptions.
 */
#include "ebook/bookcontainer.h"

#include "storage/librarylayout.h"
#include "storage/textcodec.h"

#include <stdexcept>

namespace ebook {
namespace {

bool isBlank(char c) {
    // Compared unsigned so that bytes from 0x80 up, which start and continue GB18030 characters,
    // are never taken for blanks.
    return static_cast<unsigned char>(c) <= 0x20;
}

/// `text` with CR, LF and zero bytes turned into blanks: what one stored line
/// can hold.
std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\r' || c == '\n' || c == '\0') {
            c = ' ';
        }
    }
    return text;
}

const std::string& gbSuffix() {
    // Converted from UTF-8 once, on the first call, then reused by every header built later.
    static const std::string suffix = storage::Utf8ToGb18030(kTitleSuffix);
    return suffix;
}

const std::string& gbUntitled() {
    static const std::string untitled = storage::Utf8ToGb18030(kUntitled);
    return untitled;
}

const storage::ContainerItem* itemOrNull(const storage::Container& list, std::size_t index) {
    // Gives null for an index at or past the count, so a library lacking its preface or a note
    // item reads as empty instead of failing.
    return index < list.GetCount() ? &list.GetArrayItem(index) : nullptr;
}

/// A chapter's item: its description and lines in `script`.
storage::ContainerItem chapterItem(std::string_view description, const storage::Lines* lines,
                                   BookScript script) {
    // Measured after conversion, since converting can change the byte count, and cut at a
    // character boundary so no partial character is left.
    std::string name = ConvertStoredText(description, script);
    if (name.size() > storage::kMaxDescriptionBytes) {
        name.resize(storage::Gb18030PrefixLength(name, storage::kMaxDescriptionBytes));
    }
    storage::Lines converted;
    // Null lines give an item with no lines, as for a missing note.
    if (lines != nullptr) {
        converted.reserve(lines->size());
        for (const std::string& line : *lines) {
            converted.push_back(ConvertStoredText(line, script));
        }
    }
    return storage::ContainerItem(std::move(name), true, std::move(converted));
}

} // namespace

std::string TrimBlanks(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    // Both ends are trimmed separately; an all-blank text leaves begin equal to end and so yields
    // an empty string.
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

std::string BookHeaderDescription(std::string_view title) {
    const std::string& suffix = gbSuffix();
    std::string trimmed = TrimBlanks(title);
    // Room is what the suffix leaves of a description; trimmed again after the cut because the
    // kept prefix may end in blanks.
    const std::size_t room = storage::kMaxDescriptionBytes - suffix.size();
    if (trimmed.size() > room) {
        trimmed = TrimBlanks(
            std::string_view(trimmed).substr(0, storage::Gb18030PrefixLength(trimmed, room)));
    }
    return trimmed + suffix;
}

void BuildBookContainer(const BookSource& source, storage::Container& book,
                        const std::function<void()>& afterEntry) {
    if (source.library == nullptr) {
        throw std::invalid_argument("没有可以制作电子书的库");
    }
    const storage::Container& library = *source.library;
    // Cleared first so a reused container holds only this book, and compression is set before any
    // item is added.
    book.Clear();
    book.DefaultCompressed = true;

    const BookScript script = source.script;
    // The start message is converted, trimmed and then flattened to one line, so item 0 holds
    // exactly one line even for a multi-line message.
    book.Add(storage::ContainerItem(
        BookHeaderDescription(ConvertStoredText(source.title, script)), true,
        {oneLine(TrimBlanks(ConvertStoredText(source.startMessage, script)))}));
    book.Add(storage::ContainerItem(std::string(), true));
    book.Add(storage::ContainerItem(std::string(), true, {source.framePictureText}));
    book.Add(storage::ContainerItem(std::string(), true, {source.backgroundPictureText}));

    const auto* preface = itemOrNull(library, storage::kPrefaceItem);
    const auto* prefaceNote = itemOrNull(library, storage::kPrefaceNoteItem);
    // The fallback name is already GB18030, like stored texts, so it passes through the same
    // conversion; the preface pair takes items 4 and 5.
    book.Add(chapterItem(source.libraryName.empty() ? gbUntitled() : source.libraryName,
                         preface ? &preface->GetList() : nullptr, script));
    book.Add(chapterItem({}, prefaceNote ? &prefaceNote->GetList() : nullptr, script));

    // Asking for 25 entries from a library of 20 copies 20, which land in items 6 to 45.
    const std::size_t entries = std::min(source.entryCount, storage::EntryCount(library));
    for (std::size_t i = 0; i < entries; ++i) {
        const storage::ContainerItem& main = library.GetArrayItem(storage::EntryItemIndex(i));
        const storage::ContainerItem* note = itemOrNull(library, storage::EntryNoteIndex(i));
        book.Add(chapterItem(main.Description.empty() ? gbUntitled() : main.Description,
                             &main.GetList(), script));
        // A missing note still adds an empty item, so every pair stays whole and the count from
        // item 4 on stays even.
        book.Add(chapterItem({}, note ? &note->GetList() : nullptr, script));
        if (afterEntry) {
            afterEntry();
        }
    }
}

std::vector<std::string> ChapterNames(const storage::Container& book) {
    std::vector<std::string> names;
    // Note items have empty descriptions and are skipped, which leaves one name per chapter in
    // item order.
    for (std::size_t i = kFirstChapterItem; i < book.GetCount(); ++i) {
        const std::string& description = book.GetArrayItem(i).Description;
        if (!description.empty()) {
            names.push_back(description);
        }
    }
    return names;
}

} // namespace ebook
