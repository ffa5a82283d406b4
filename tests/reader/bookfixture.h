// E-books for the reader's tests, written as the workbench writes them: a
// library turned into a book container (ebook/bookcontainer.h) and appended
// by the e-book writer (ebook/ebookwriter.h) to a stand-in reader stub. The
// pictures are small JPEG files of one colour each.
#pragma once

#include "ebook/bookcontainer.h"
#include "ebook/ebookwriter.h"
#include "ebook/jpegcodec.h"
#include "ebook/picturetext.h"
#include "storage/container.h"
#include "storage/fileio.h"
#include "storage/textcodec.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bookfixture {

using Bytes = std::vector<std::uint8_t>;

inline std::string gb(const std::string& utf8) {
    return storage::Utf8ToGb18030(utf8);
}

/// A JPEG file of `width` x `height` pixels in one colour.
inline Bytes solidJpeg(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    ebook::RgbPicture picture;
    picture.width = width;
    picture.height = height;
    for (int i = 0; i < width * height; ++i) {
        picture.pixels.insert(picture.pixels.end(), {r, g, b});
    }
    return ebook::EncodeJpeg(picture, 95);
}

/// One entry of a library: title, main text lines and note lines (UTF-8).
struct Entry {
    std::string title;
    std::vector<std::string> main;
    std::vector<std::string> note;
};

inline storage::Lines gbLines(const std::vector<std::string>& lines) {
    storage::Lines out;
    for (const std::string& line : lines) {
        out.push_back(gb(line));
    }
    return out;
}

/// What a test book is made of (UTF-8 texts; pictures as file bytes, empty
/// for none).
struct BookParts {
    std::string title = "唐诗";
    std::string message = "欢迎";
    std::string libraryName = "唐诗库";
    std::vector<std::string> preface = {"序言"};
    std::vector<std::string> prefaceNote = {};
    std::vector<Entry> entries = {{"静夜思", {"床前明月光", "疑是地上霜"}, {"李白", "五言绝句"}},
                                  {"春晓", {"春眠不觉晓"}, {"孟浩然"}}};
    Bytes frame = solidJpeg(16, 16, 20, 40, 160);
    Bytes background = solidJpeg(24, 24, 120, 200, 120);
};

/// The book container of `parts`, built as the export builds it.
inline storage::Container bookOf(const BookParts& parts) {
    storage::Container library;
    library.Add(storage::ContainerItem("5", true, {""}));
    library.Add(storage::ContainerItem("L1", true));
    library.Add(storage::ContainerItem(gb("序"), true, gbLines(parts.preface)));
    library.Add(storage::ContainerItem("", true, gbLines(parts.prefaceNote)));
    for (const Entry& entry : parts.entries) {
        library.GetArrayItem(1).GetList().push_back(gb(entry.title));
        library.Add(storage::ContainerItem(gb(entry.title), true, gbLines(entry.main)));
        library.Add(storage::ContainerItem("", true, gbLines(entry.note)));
    }
    ebook::BookSource source;
    source.title = gb(parts.title);
    source.startMessage = gb(parts.message);
    source.framePictureText = parts.frame.empty() ? "" : ebook::EncodePictureText(parts.frame);
    source.backgroundPictureText =
        parts.background.empty() ? "" : ebook::EncodePictureText(parts.background);
    source.libraryName = gb(parts.libraryName);
    source.library = &library;
    source.entryCount = parts.entries.size();
    storage::Container book;
    ebook::BuildBookContainer(source, book);
    return book;
}

/// A stand-in reader stub of 300 bytes whose offset field holds the text of
/// the real stub's MS-DOS message.
inline Bytes standInStub() {
    Bytes stub(300, 0x90);
    const std::string text = "This program must be run under Win32\r\n";
    std::copy(text.begin(), text.end(), stub.begin() + 80);
    return stub;
}

/// Writes the e-book of `book` at `output` with the e-book writer, from the
/// stand-in stub (or `stub` when given) and the container saved beside it.
inline void writeEbook(const storage::Container& book, const std::filesystem::path& output,
                       std::filesystem::path stub = {}) {
    const std::filesystem::path folder = output.parent_path();
    if (stub.empty()) {
        stub = folder / "stand-in-stub.dll";
        storage::WriteFileAtomically(stub, standInStub());
    }
    const std::filesystem::path container = ebook::IntermediatePath(output);
    book.SaveToFile(container);
    ebook::WriteEbookFile(stub, container, output);
    std::filesystem::remove(container);
}

} // namespace bookfixture
