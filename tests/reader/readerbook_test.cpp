// The reader's logic on e-books written by the e-book writer: finding the
// book in the file, the chapters and captions, the pictures decoded in
// memory, and damaged e-books that hold no readable book.
#include "../storage/testsupport.h"
#include "bookfixture.h"
#include "ebook/bookfile.h"
#include "reader/readerbook.h"

#include <gtest/gtest.h>

namespace {

using bookfixture::gb;
using testsupport::Bytes;
using testsupport::TempDir;

// Writes the book of `parts` as an e-book in `dir`, reads it back with ReadBookFile and moves out
// its container. A lookup that is not Found fails the test with its problem, but its book is still
// returned.
storage::Container readBack(const TempDir& dir, const bookfixture::BookParts& parts) {
    const auto path = dir / "book.exe";
    bookfixture::writeEbook(bookfixture::bookOf(parts), path);
    ebook::BookLookup lookup = ebook::ReadBookFile(path);
    EXPECT_EQ(lookup.state, ebook::BookState::Found) << lookup.problem;
    return std::move(lookup.book);
}

TEST(ReaderBook, CaptionMessageAndChaptersOfAWrittenBook) {
    TempDir dir;
    const storage::Container book = readBack(dir, {});
    ASSERT_TRUE(reader::IsReadableBook(book));
    EXPECT_EQ(reader::BookCaption(book), gb("唐诗   [Lumarch软件电子书工具]"));
    EXPECT_EQ(reader::StartMessage(book), gb("欢迎"));
    // The library name comes first, as the name of the preface chapter, followed by each entry
    // title in order.
    EXPECT_EQ(ebook::ChapterNames(book),
              (std::vector<std::string>{gb("唐诗库"), gb("静夜思"), gb("春晓")}));

    // Chapter 0 is the preface, with its main lines and its empty note.
    const reader::ChapterLines preface = reader::ChapterLinesOf(book, 0);
    EXPECT_EQ(preface.main, storage::Lines{gb("序言")});
    EXPECT_TRUE(preface.note.empty());
    const reader::ChapterLines first = reader::ChapterLinesOf(book, 1);
    EXPECT_EQ(first.main, (storage::Lines{gb("床前明月光"), gb("疑是地上霜")}));
    EXPECT_EQ(first.note, (storage::Lines{gb("李白"), gb("五言绝句")}));
    EXPECT_EQ(reader::ChapterLinesOf(book, 2).note, storage::Lines{gb("孟浩然")});
    // Past the last chapter there are no lines rather than a failure.
    EXPECT_TRUE(reader::ChapterLinesOf(book, 3).main.empty());
}

// With no entries the container holds 6 items and the library gives a single chapter. A message of
// only spaces counts as no message.
TEST(ReaderBook, LibraryWithoutEntriesIsOneChapterAndEmptyMessageIsNone) {
    TempDir dir;
    bookfixture::BookParts parts;
    parts.entries.clear();
    parts.message = "   ";
    const storage::Container book = readBack(dir, parts);
    EXPECT_EQ(book.GetCount(), 6u);
    EXPECT_TRUE(reader::IsReadableBook(book));
    EXPECT_EQ(ebook::ChapterNames(book), std::vector<std::string>{gb("唐诗库")});
    EXPECT_EQ(reader::StartMessage(book), "");
}

TEST(ReaderBook, PicturesAreDecodedInMemory) {
    TempDir dir;
    const storage::Container book = readBack(dir, {});
    // Both pictures are decoded straight from the container's items into RGB pixels.
    const auto frame = reader::BookPicture(book, ebook::kFramePictureItem);
    const auto background = reader::BookPicture(book, ebook::kBackgroundPictureItem);
    ASSERT_TRUE(frame && background);
    EXPECT_EQ(frame->width, 16);
    EXPECT_EQ(background->width, 24);
    EXPECT_EQ(background->height, 24);
    // One colour, give or take what JPEG makes of it.
    EXPECT_NEAR(background->pixels[0], 120, 6);
    EXPECT_NEAR(background->pixels[1], 200, 6);
    EXPECT_NEAR(frame->pixels[2], 160, 6);
    // Reading the book wrote nothing beside it.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"book.exe", "stand-in-stub.dll"}));
}

TEST(ReaderBook, PicturesThatCannotBeReadAreNone) {
    TempDir dir;
    bookfixture::BookParts parts;
    parts.frame = {};                                       // template without 1.jpg
    parts.background = Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 1}; // a JPEG cut short
    storage::Container book = readBack(dir, parts);
    EXPECT_FALSE(reader::BookPicture(book, ebook::kFramePictureItem));
    EXPECT_FALSE(reader::BookPicture(book, ebook::kBackgroundPictureItem));
    // The list now holds text that is not picture text.
    book.GetArrayItem(ebook::kBackgroundPictureItem).SetList({"$12$abc$-1"}); // no picture text
    EXPECT_FALSE(reader::BookPicture(book, ebook::kBackgroundPictureItem));
    EXPECT_FALSE(reader::BookPicture(book, 99)); // no such item
}

// Each damaged file must either fail to be Found or hold a container that IsReadableBook rejects.
// The test does not care which of the two happens.
TEST(ReaderBook, DamagedEbooksHoldNoReadableBook) {
    TempDir dir;
    const auto good = dir / "good.exe";
    bookfixture::writeEbook(bookfixture::bookOf({}), good);
    const Bytes image = storage::ReadFileBytes(good);
    const std::size_t stubSize = bookfixture::standInStub().size();

    // Keeps only 40 bytes of the container after the stub.
    Bytes cut(image.begin(), image.begin() + std::ptrdiff_t(stubSize + 40));
    Bytes wrongOffset = image;
    ebook::WriteOffsetField(wrongOffset, image.size() + 10);
    Bytes shiftedOffset = image;
    // The offset points 7 bytes before the end of the stub, inside it.
    ebook::WriteOffsetField(shiftedOffset, stubSize - 7);
    Bytes noZero = image;
    // Fills the 38 bytes from offset 80 with the digit 3, leaving no zero byte to end the field.
    std::fill(noZero.begin() + 80, noZero.begin() + 118, '3');
    Bytes corrupted = image;
    // Flips bits in every seventh byte, starting 24 bytes into the container.
    for (std::size_t i = stubSize + 24; i < image.size(); i += 7) {
        corrupted[i] ^= 0x5A;
    }
    // This container loads, but it has only two items and no chapters. It is appended after a stub
    // whose offset field points at it.
    storage::Container headerOnly;
    headerOnly.Add(storage::ContainerItem("title", true, {"message"}));
    headerOnly.Add(storage::ContainerItem("", true));
    Bytes notABook = bookfixture::standInStub();
    ebook::WriteOffsetField(notABook, notABook.size());
    const Bytes container = headerOnly.SaveToMemory();
    notABook.insert(notABook.end(), container.begin(), container.end());

    for (const auto& [name, bytes] : {std::pair{"cut short", cut},
                                      {"offset past the end", wrongOffset},
                                      {"offset inside the stub", shiftedOffset},
                                      {"field without a zero byte", noZero},
                                      {"corrupted container", corrupted},
                                      {"bare stub", bookfixture::standInStub()},
                                      {"container without chapters", notABook}}) {
        SCOPED_TRACE(name);
        storage::WriteFileAtomically(dir / "damaged.exe", bytes);
        const ebook::BookLookup lookup = ebook::ReadBookFile(dir / "damaged.exe");
        EXPECT_FALSE(lookup.state == ebook::BookState::Found &&
                     reader::IsReadableBook(lookup.book));
    }
}

} // namespace
