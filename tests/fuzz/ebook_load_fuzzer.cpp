// Fuzz target: what a reader does with the bytes of its own file.
//
// ebook::FindBook never throws: it finds a book or says why there is none,
// and a file without a book gives an empty container. The pictures of a
// found book (items 2 and 3) decode as picture text or are refused, and
// decoded pictures go to the JPEG decoder, which decodes or throws
// storage::FormatError. The same bytes are also read as picture text and as a
// JPEG file: decoded picture text is never longer than the text and encodes
// back to text that decodes to the same bytes, and a decoded picture has
// exactly the pixels its size says.
#include "ebook/bookcontainer.h"
#include "ebook/bookfile.h"
#include "ebook/jpegcodec.h"
#include "ebook/picturetext.h"
#include "fuzzcheck.h"
#include "storage/errors.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace {

void decodePicture(std::span<const std::uint8_t> bytes) {
    try {
        const ebook::RgbPicture picture = ebook::DecodeJpeg(bytes);
        FUZZ_CHECK(picture.width > 0 && picture.height > 0);
        FUZZ_CHECK(picture.pixels.size() ==
                   std::size_t(picture.width) * std::size_t(picture.height) * 3);
    } catch (const storage::FormatError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);

    const ebook::BookLookup found = ebook::FindBook(input, "fuzz input");
    if (found.state == ebook::BookState::Found) {
        FUZZ_CHECK(found.problem.empty());
        FUZZ_CHECK(ebook::ChapterNames(found.book).size() <= found.book.GetCount());
        for (const std::size_t item : {ebook::kFramePictureItem, ebook::kBackgroundPictureItem}) {
            if (item < found.book.GetCount()) {
                if (const auto picture =
                        ebook::DecodePictureLines(found.book.GetArrayItem(item).GetList())) {
                    decodePicture(*picture);
                }
            }
        }
    } else {
        FUZZ_CHECK(!found.problem.empty());
        FUZZ_CHECK(found.book.GetCount() == 0);
    }

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto bytes = ebook::DecodePictureText(text)) {
        FUZZ_CHECK(bytes->size() <= size);
        const auto again = ebook::DecodePictureText(ebook::EncodePictureText(*bytes));
        FUZZ_CHECK_MSG(again && *again == *bytes, "picture text does not round-trip");
    }

    decodePicture(input);
    return 0;
}
