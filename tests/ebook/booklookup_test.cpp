// Finding the book in an e-book file: from its bytes and from the file.
#include "../storage/testsupport.h"
#include "ebook/bookfile.h"
#include "storage/errors.h"

#include <gtest/gtest.h>

namespace {

using testsupport::Bytes;
using testsupport::TempDir;

// The stub's field first holds the reader's text and is then overwritten with stubSize. The saved
// container is appended at exactly that offset.
Bytes ebookOf(std::size_t stubSize, const storage::Container& book) {
    Bytes file(stubSize, 0x90);
    const std::string_view text = "LumarchBook reader: no book attached\r\n";
    std::copy(text.begin(), text.end(), file.begin() + 80);
    ebook::WriteOffsetField(file, stubSize);
    const Bytes container = book.SaveToMemory();
    file.insert(file.end(), container.begin(), container.end());
    return file;
}

storage::Container smallBook() {
    storage::Container book;
    book.Add(storage::ContainerItem("title", true, {"message"}));
    book.Add(storage::ContainerItem("", true));
    return book;
}

TEST(BookLookup, StatesFromBytesAndFromFiles) {
    TempDir dir;
    const Bytes good = ebookOf(300, smallBook());
    Bytes bare = good;
    // Cutting the file back to the stub and restoring the text leaves no digits in the field, so
    // the expected state is NoOffset.
    bare.resize(300);
    std::copy_n("LumarchBook reader: no book attached\r\n", 38, bare.begin() + 80);
    Bytes pastEnd = good;
    // An offset one past the end gives PastTheEnd. An offset equal to the length leaves nothing to
    // read, which gives NotAContainer rather than PastTheEnd.
    ebook::WriteOffsetField(pastEnd, good.size() + 1);
    Bytes atEnd = good; // S equal to the length: nothing follows
    ebook::WriteOffsetField(atEnd, good.size());
    Bytes damaged = good;
    damaged[300 + 9] = 0xFF; // item count far beyond the data
    const struct {
        const char* name;
        Bytes bytes;
        ebook::BookState state;
    } cases[] = {
        {"good", good, ebook::BookState::Found},
        {"bare", bare, ebook::BookState::NoOffset},
        {"tiny", Bytes(50, '1'), ebook::BookState::NoOffset},
        {"pastEnd", pastEnd, ebook::BookState::PastTheEnd},
        {"atEnd", atEnd, ebook::BookState::NotAContainer},
        {"damaged", damaged, ebook::BookState::NotAContainer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ebook::BookLookup fromBytes = ebook::FindBook(c.bytes, c.name);
        storage::WriteFileAtomically(dir / c.name, c.bytes);
        const ebook::BookLookup fromFile = ebook::ReadBookFile(dir / c.name);
        // Each file must give the same state and the same book whether it is read from bytes or
        // from disk.
        EXPECT_EQ(fromBytes.state, c.state);
        EXPECT_EQ(fromFile.state, c.state);
        EXPECT_EQ(fromFile.book, fromBytes.book);
        // A problem text is expected exactly when no book is found, and every such lookup returns
        // an empty container.
        EXPECT_EQ(fromFile.problem.empty(), c.state == ebook::BookState::Found);
        if (c.state == ebook::BookState::Found) {
            EXPECT_EQ(fromFile.book, smallBook());
        } else {
            EXPECT_EQ(fromFile.book.GetCount(), 0u);
        }
    }
    // A missing file or a folder throws IoError instead of yielding a lookup state.
    EXPECT_THROW(ebook::ReadBookFile(dir / "missing"), storage::IoError);
    EXPECT_THROW(ebook::ReadBookFile(dir.path()), storage::IoError);
}

} // namespace
