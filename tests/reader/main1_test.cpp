// The reader's main window as far as it is built: the window size rule, what
// it shows of a book, and a file without a book.
#include "ebook/bookcontainer.h"
#include "ebook/bookfile.h"
#include "reader/main1.h"
#include "storage/fileio.h"
#include "storage/textcodec.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Gives GB18030 bytes for the book's texts, the form in which the container holds them.
std::string gb(const char* utf8) {
    return storage::Utf8ToGb18030(utf8);
}

/// A stand-in stub of 300 bytes followed by `book`.
Bytes ebookFile(const storage::TLMDStringList* book) {
    // The file starts as 300 bytes of 0x90 with a text at offset 80. For a book, the offset field
    // is set to the stub's size and the saved container is appended right after it. With a null
    // book, the file is the stub alone.
    Bytes file(300, 0x90);
    const std::string_view text = "LumarchBook reader: no book attached\r\n";
    std::copy(text.begin(), text.end(), file.begin() + 80);
    if (book != nullptr) {
        ebook::WriteOffsetField(file, file.size());
        const Bytes container = book->SaveToMemory();
        file.insert(file.end(), container.begin(), container.end());
    }
    return file;
}

// The library is laid out as the export lays it out: a "5" item, the "L1" list of entry titles,
// the preface and its empty note, then one entry's text and note. That single entry is why
// entryCount is 1.
storage::TLMDStringList sampleBook() {
    storage::TLMDStringList library;
    library.Add(storage::TLMDStringListItem("5", true, {""}));
    library.Add(storage::TLMDStringListItem("L1", true, {gb("静夜思")}));
    library.Add(storage::TLMDStringListItem(gb("序"), true, {gb("序言")}));
    library.Add(storage::TLMDStringListItem("", true, {}));
    library.Add(storage::TLMDStringListItem(gb("静夜思"), true, {gb("床前明月光")}));
    library.Add(storage::TLMDStringListItem("", true, {gb("李白")}));
    ebook::BookSource source;
    source.title = gb("唐诗");
    source.startMessage = gb("欢迎");
    source.libraryName = gb("唐诗库");
    source.library = &library;
    source.entryCount = 1;
    storage::TLMDStringList book;
    ebook::BuildBookContainer(source, book);
    return book;
}

} // namespace

class ReaderWindowTest : public QObject {
    Q_OBJECT

private slots:
    void windowSize_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("window");
        // The expected sizes match six sevenths of the width and five sixths of the height,
        // rounded down. For example, 1024 * 6 / 7 = 877.7 gives 877. Even a 7 x 6 screen yields a
        // non-empty window.
        QTest::newRow("1024 x 768") << QSize(1024, 768) << QSize(877, 640);
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QSize(1645, 900);
        QTest::newRow("tiny") << QSize(7, 6) << QSize(6, 5);
    }
    void windowSize() {
        QFETCH(QSize, screen);
        QFETCH(QSize, window);
        QCOMPARE(reader::MainWindowSize(screen), window);
    }

    void showsTheBookOfItsFile() {
        QTemporaryDir dir;
        const std::filesystem::path path = dir.filePath(QStringLiteral("book.exe")).toStdString();
        const storage::TLMDStringList book = sampleBook();
        storage::WriteFileAtomically(path, ebookFile(&book));

        // The window reads its file when it is constructed, so book() and view() are checked
        // before show().
        reader::TLumarchBookSE window(path);
        QCOMPARE(int(window.book().state), int(ebook::BookState::Found));
        QVERIFY(window.view().hasBook);
        QCOMPARE(window.view().startMessage, QStringLiteral("欢迎"));
        window.show();
        // The caption is the book's title, three spaces, then the bracketed tag.
        QCOMPARE(window.windowTitle(), QStringLiteral("唐诗   [Lumarch软件电子书工具]"));
        auto* list = window.findChild<QListWidget*>(QStringLiteral("ListBox1"));
        QVERIFY(list != nullptr);
        // There are two rows, the library name for the preface chapter and then the one entry's
        // title. The first row is selected.
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), QStringLiteral("唐诗库"));
        QCOMPARE(list->item(1)->text(), QStringLiteral("静夜思"));
        QCOMPARE(list->currentRow(), 0);
    }

    // A bare stub and a missing file both give a window whose book carries a problem text. Its
    // page label shows kNoBookText and its chapter list stays hidden.
    void fileWithoutABookSaysSo() {
        QTemporaryDir dir;
        const std::filesystem::path path = dir.filePath(QStringLiteral("stub")).toStdString();
        storage::WriteFileAtomically(path, ebookFile(nullptr));
        for (const std::filesystem::path& file :
             {path, std::filesystem::path(dir.filePath(QStringLiteral("missing")).toStdString())}) {
            reader::TLumarchBookSE window(file);
            QVERIFY(!window.view().hasBook);
            QVERIFY(!window.book().problem.empty());
            window.show();
            QCOMPARE(window.findChild<QLabel*>(QStringLiteral("PageText"))->text(),
                     QString::fromUtf8(reader::kNoBookText));
            QVERIFY(!window.findChild<QListWidget*>(QStringLiteral("ListBox1"))->isVisible());
        }
    }
};

QTEST_MAIN(ReaderWindowTest)
#include "main1_test.moc"
