// The reader's windows on real widgets, offscreen, on e-books written by the
// e-book writer: start-up, the chapter list and its drawing, the pages and
// the note panel, the filter on the pages' events, the notice, the about box
// and the splash, and damaged e-books that open the window without a book.
#include "bookfixture.h"
#include "ebook/bookfile.h"
#include "reader/readeraboutdialog.h"
#include "reader/readerwindow.h"
#include "reader/readingmemory.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextFrame>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <memory>
#include <set>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using bookfixture::BookParts;

// Checks the reader's window through its child widgets, which every test finds by object name with
// control(); a missing name stops the whole run rather than failing one test. Each test writes its
// e-books into its own temporary folder through writeBook, and init deletes the reading-memory
// file first, so no test sees what another remembered. Modal notices and about boxes block in
// their own event loops, so onModal reaches them with a polling timer and must close them from
// inside. main points the configuration folder at a temporary one before the application exists,
// so the reading memory is written there.
template <typename T>
T* control(QObject* owner, const char* name) {
    // findChild searches all descendants recursively, so a name only has to be unique within the
    // owner's tree.
    T* found = owner->findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        // qFatal aborts the process, so later tests do not run against a window whose layout has
        // changed.
        qFatal("no control %s", name);
    }
    return found;
}

/// Records the mouse presses and key presses a widget receives.
class Recorder : public QObject {
public:
    // Only the three kinds tested in eventFilter are stored, so a left click records one
    // MouseButtonPress and never its release.
    QList<QEvent::Type> seen;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress ||
            event->type() == QEvent::ContextMenu) {
            seen << event->type();
        }
        // Returning false lets every event go on to the watched widget, so the recorder observes
        // without changing what the page does.
        return false;
    }
};

/// Runs `act` on the next modal dialog that opens, from inside the dialog's
/// own event loop (where `act` must close it). False when none opens in 5 s.
bool onModal(const std::function<void(QDialog*)>& act) {
    // Set from the timer callback and read by qWaitFor; both lambdas capture it by reference, so
    // it must outlive the wait, which it does because both live in this call.
    bool done = false;
    QTimer watch;
    // The timer fires inside the modal dialog's nested event loop, which is why act can see the
    // dialog at all while exec() is still blocking the code that opened it.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // Stopped before act runs, so a dialog that takes a while to close is not handed to
            // act a second time on the next tick.
            watch.stop();
            act(dialog);
            done = true;
        }
    });
    // Polls every 10 ms; the callback does nothing until some dialog is the active modal widget.
    watch.start(10);
    // qWaitFor keeps processing events until done is true or 5000 ms pass, and returns which one
    // happened.
    return QTest::qWaitFor([&] { return done; }, 5000);
}

/// The reader's splash window while it is shown, else null.
QWidget* shownSplash() {
    // If several visible top-level widgets were named Splash, the last one in the list would be
    // returned.
    QWidget* splash = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("Splash") && top->isVisible()) {
            splash = top;
        }
    }
    return splash;
}

QColor pixelAt(QWidget* widget, QPoint at) {
    // grab() renders the widget into a pixmap, so the colour is what would be drawn, even
    // offscreen.
    return widget->grab().toImage().pixelColor(at);
}

// Each of red, green and blue may differ by at most `by`; alpha is ignored. With the default 12,
// (120,200,120) and (130,190,125) count as near.
bool near(QColor a, QColor b, int by = 12) {
    return std::abs(a.red() - b.red()) <= by && std::abs(a.green() - b.green()) <= by &&
           std::abs(a.blue() - b.blue()) <= by;
}

} // namespace

class ReaderWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counts the books written so far, giving each file a distinct name: book0.exe, book1.exe, and
    // so on.
    int m_books = 0;

    fs::path writeBook(const BookParts& parts) {
        const fs::path path =
            fs::path(m_dir.path().toStdString()) / ("book" + std::to_string(m_books++) + ".exe");
        bookfixture::writeEbook(bookfixture::bookOf(parts), path);
        return path;
    }

    /// A reader of `parts`, shown and waited for; the notice of a start
    /// message is closed first (by clicking its text).
    std::unique_ptr<reader::ReaderWindow> open(const BookParts& parts) {
        // writeBook runs first, so the file exists on disk before the window's constructor reads
        // it.
        auto window = std::make_unique<reader::ReaderWindow>(writeBook(parts));
        window->show();
        // A notice is only awaited when the message has at least one character other than a space;
        // an empty or all-space message is taken to open none.
        if (!parts.message.empty() && parts.message.find_first_not_of(' ') != std::string::npos) {
            const bool noticed = onModal([](QDialog* notice) {
                // Clicking the message label is what closes the notice, as
                // menuItemsOpenTheNoticeAndTheAboutBox checks.
                QTest::mouseClick(control<QLabel>(notice, "Message"), Qt::LeftButton);
            });
            if (!noticed) {
                qWarning("no notice opened");
            }
        }
        // Only a warning, so a test still runs and fails on its own checks if the window never
        // becomes exposed.
        if (!QTest::qWaitForWindowExposed(window.get())) {
            qWarning("the reader's window was not exposed");
        }
        return window;
    }

    // An empty message means open() does not wait for a notice, and no modal dialog is left in the
    // way of the test.
    static BookParts quiet() {
        BookParts parts;
        parts.message = "";
        return parts;
    }

    /// The point size of the main page's first character.
    static double mainTextSize(reader::ReaderWindow& window) {
        QTextCursor cursor(control<QTextBrowser>(&window, "MainPage")->document());
        // charFormat() gives the format of the character before the cursor, so position 1 reads
        // the first character's format.
        cursor.setPosition(1);
        return cursor.charFormat().fontPointSize();
    }

    /// Sends a wheel turn of `notches` (negative: towards the user) with
    /// `modifiers` to `target`.
    static void turnWheel(QWidget* target, int notches, Qt::KeyboardModifiers modifiers) {
        const QPointF at = QPointF(target->rect().center());
        // 120 is one notch of angle delta; the pixel delta is empty and the last argument says the
        // direction is not inverted, so only angleDelta carries the turn.
        QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        // sendEvent delivers at once and returns after handling, so the zoom can be checked on the
        // very next line.
        QApplication::sendEvent(target, &wheel);
    }

    std::set<std::string> namesBesideBooks() const {
        std::set<std::string> names;
        // Lists only the temporary folder's own entries, not its subfolders, which is enough to
        // see a new file appear beside the books.
        for (const auto& entry : fs::directory_iterator(m_dir.path().toStdString())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

private slots:
    // Runs before every test function; fs::remove does nothing when the file is absent.
    void init() {
        // Each test starts with nothing remembered.
        fs::remove(reader::ReadingMemoryFile());
    }

    void memoryFileIsInTheConfigurationFolder() {
        // main set XDG_CONFIG_HOME to a temporary folder before the application started, so the
        // memory file has to sit inside that folder.
        QCOMPARE(reader::ReadingMemoryFile(), fs::path(qgetenv("XDG_CONFIG_HOME").toStdString()) /
                                                  "quillmere" / "lumarchbook-memory.txt");
    }

    void lastChapterOfEachBookIsRemembered() {
        BookParts first = quiet();
        // Adds a fourth entry to the default parts, so row 3 exists only in the first book.
        first.entries.push_back({"登鹳雀楼", {"白日依山尽"}, {}});
        BookParts second = quiet();
        second.title = "宋词";
        const fs::path firstBook = writeBook(first);
        const fs::path secondBook = writeBook(second);
        // Taken before any window opens, so any file the reader later writes into the books'
        // folder would show up in the final comparison.
        const auto besideBefore = namesBesideBooks();
        // Unlike open(), this does not wait for a notice; the quiet parts carry no message, so
        // none opens.
        const auto openAt = [&](const fs::path& book) {
            auto window = std::make_unique<reader::ReaderWindow>(book);
            window->show();
            if (!QTest::qWaitForWindowExposed(window.get())) {
                qWarning("the reader's window was not exposed");
            }
            return window;
        };
        {
            auto window = openAt(firstBook);
            QCOMPARE(control<QListWidget>(window.get(), "ChapterList")->currentRow(), 0);
            // Changing the row loads that chapter at once, which the next check reads back.
            control<QListWidget>(window.get(), "ChapterList")->setCurrentRow(3);
            QCOMPARE(control<QTextBrowser>(window.get(), "MainPage")->document()->toPlainText(),
                     QStringLiteral("白日依山尽\n"));
            // Written a moment after the change, or when the window goes.
            QTRY_VERIFY(fs::exists(reader::ReadingMemoryFile()));
        }
        {
            auto window = openAt(secondBook);
            QCOMPARE(control<QListWidget>(window.get(), "ChapterList")->currentRow(), 0);
            // The window is destroyed at the closing brace, before the delayed write can run, so
            // chapter 1 is saved only if the reader writes on destruction.
            control<QListWidget>(window.get(), "ChapterList")->setCurrentRow(1);
        } // closed before the delayed write: written on the way out
        {
            auto window = openAt(firstBook);
            // The first book's row 3 was remembered across a separate window of another book.
            QCOMPARE(control<QListWidget>(window.get(), "ChapterList")->currentRow(), 3);
            QCOMPARE(control<QTextBrowser>(window.get(), "MainPage")->document()->toPlainText(),
                     QStringLiteral("白日依山尽\n"));
        }
        {
            // The book is known by its content, wherever its file is.
            const fs::path moved = fs::path(m_dir.path().toStdString()) / "sub" / "copy.exe";
            fs::create_directories(moved.parent_path());
            // A byte-for-byte copy at another path must be found by its content key, so it reopens
            // at the row saved for the second book.
            fs::copy_file(secondBook, moved);
            auto window = openAt(moved);
            QCOMPARE(control<QListWidget>(window.get(), "ChapterList")->currentRow(), 1);
            fs::remove_all(moved.parent_path());
        }
        const reader::ReadingMemory memory =
            reader::ReadingMemory::Load(reader::ReadingMemoryFile());
        // Two books although three files were opened, because the copy has the same content as the
        // second book and so shares its entry.
        QCOMPARE(memory.Books().size(), std::size_t(2));
        // The copy was opened last, so the second book's entry, chapter 1, comes first.
        QCOMPARE(memory.Books()[0].second, std::size_t(1)); // the most recent first
        QCOMPARE(memory.Books()[1].second, std::size_t(3));
        // Nothing is written beside the e-books.
        QCOMPARE(namesBesideBooks(), besideBefore);
    }

    void staleOrHostileMemoryIsNotFollowed() {
        // The default parts give three chapters, so valid chapters are 0 to 2.
        const fs::path book = writeBook(quiet()); // three chapters
        const std::string key = ebook::ReadBookFile(book).contentKey;
        // The content key is expected to be 32 characters long; the memory lines below are built
        // from it.
        QCOMPARE(key.size(), std::size_t(32));
        const fs::path file = reader::ReadingMemoryFile();
        fs::create_directories(file.parent_path());
        const auto write = [&](const std::string& text) {
            // Removed first so that each case starts from a fresh file.
            fs::remove(file);
            storage::WriteFileAtomically(
                file, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        };
        const std::string header = "LumarchBook reading memory 1\n";
        // Each case must leave the window on row 0 with a zoom inside 50 to 300. The huge zoom
        // case also names chapter 7, past the end, so neither value may be taken.
        const std::pair<const char*, std::string> cases[] = {
            {"chapter past the end", header + "book " + key + " 3\n"},
            {"huge chapter", header + "book " + key + " 99999999999999999999999\n"},
            {"negative chapter", header + "book " + key + " -1\n"},
            {"no header", "book " + key + " 2\n"},
            {"binary", std::string("\0\xff\n", 3) + std::string(1000, '\x80')},
            {"huge zoom", header + "zoom 99999999999\nbook " + key + " 7\n"},
        };
        for (const auto& [name, text] : cases) {
            write(text);
            // A new window for each case, destroyed at the end of the loop body, so each read
            // starts fresh.
            reader::ReaderWindow window(book);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY2(control<QListWidget>(&window, "ChapterList")->currentRow() == 0, name);
            // The zoom is only required to fall inside the table's range, not to equal any
            // particular value.
            QVERIFY2(window.zoom() >= 50 && window.zoom() <= 300, name);
        }
        // A remembered chapter that exists is followed.
        write(header + "book " + key + " 2\n");
        {
            reader::ReaderWindow window(book);
            window.show();
            QCOMPARE(control<QListWidget>(&window, "ChapterList")->currentRow(), 2);
        }
        // A FIFO in the file's place neither holds the reader nor is replaced
        // by anything but the reader's own file.
        fs::remove(file);
        // A FIFO would block a plain open for reading until a writer appears, so the window
        // opening at all shows the reader does not wait on it.
        QCOMPARE(::mkfifo(file.c_str(), 0600), 0);
        {
            reader::ReaderWindow window(book);
            window.show();
            QCOMPARE(control<QListWidget>(&window, "ChapterList")->currentRow(), 0);
            // The window closes at the brace, which writes chapter 1 on the way out.
            control<QListWidget>(&window, "ChapterList")->setCurrentRow(1);
        }
        // After the save the FIFO has been replaced by an ordinary file holding the reader's own
        // memory.
        QVERIFY(fs::is_regular_file(file));
        QCOMPARE(reader::ReadingMemory::Load(file).Chapter(key), std::optional<std::size_t>(1));
    }

    void pagesZoomWithKeysAndWheelAndTheZoomIsRemembered() {
        const fs::path book = writeBook(quiet());
        {
            reader::ReaderWindow window(book);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // Key clicks only reach the page when the window is active, so activation is waited
            // for before any key is sent.
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            QCOMPARE(window.zoom(), 100);
            QCOMPARE(mainTextSize(window), 12.0);
            auto* page = control<QTextBrowser>(&window, "MainPage");
            page->setFocus();
            struct Step {
                QKeyCombination key;
                int zoom;
            };
            // The zoom moves through a fixed table rather than by a fixed step: 100 goes to 110
            // and then 125, and back down through 110 and 100 to 90. Ctrl+0 resets to 100, and
            // Ctrl+Plus acts like Ctrl+Equal.
            const Step steps[] = {
                {Qt::CTRL | Qt::Key_Equal, 110}, {Qt::CTRL | Qt::Key_Equal, 125},
                {Qt::CTRL | Qt::Key_Minus, 110}, {Qt::CTRL | Qt::Key_Minus, 100},
                {Qt::CTRL | Qt::Key_Minus, 90},  {Qt::CTRL | Qt::Key_0, 100},
                {Qt::CTRL | Qt::Key_Plus, 110},
            };
            for (const Step& step : steps) {
                QTest::keyClick(page, step.key.key(), step.key.keyboardModifiers());
                QCOMPARE(window.zoom(), step.zoom);
                // At each step the main text is 12 points scaled by the zoom, for example 12 × 110
                // / 100 = 13.2 points.
                QCOMPARE(mainTextSize(window), 12.0 * step.zoom / 100);
            }
            // The note's page follows.
            control<QListWidget>(&window, "ChapterList")->setCurrentRow(1);
            // Row 1 has a two-line note, so the note page shows; its 10-point base is scaled by
            // the current zoom of 110, giving 11 points.
            QCOMPARE(control<QTextBrowser>(&window, "NotePage")
                         ->document()
                         ->begin()
                         .charFormat()
                         .fontPointSize(),
                     10.0 * 1.1);
            // The wheel with Ctrl zooms (and the page does not zoom on its
            // own); without Ctrl it scrolls as before.
            turnWheel(page->viewport(), 2, Qt::ControlModifier);
            // Two notches with Ctrl move two table steps up from 110: 125, then 150.
            QCOMPARE(window.zoom(), 150);
            turnWheel(page->viewport(), -1, Qt::ControlModifier);
            QCOMPARE(window.zoom(), 125);
            // One notch back gives 125, and 12 × 1.25 = 15 points.
            QCOMPARE(mainTextSize(window), 15.0);
            turnWheel(page->viewport(), -1, Qt::NoModifier);
            // Without Ctrl the wheel goes to the page's own scrolling and the zoom stays.
            QCOMPARE(window.zoom(), 125);
            // Never beyond the table.
            for (int i = 0; i < 30; ++i) {
                window.zoomBy(1);
            }
            // Thirty steps up stop at the table's top entry, 300.
            QCOMPARE(window.zoom(), 300);
            window.zoomBy(-3);
            // Three table steps down from 300 land on 175.
            QCOMPARE(window.zoom(), 175);
        }
        // The earlier window is gone at this point, so its zoom and its row 1 were saved on the
        // way out and are read back here.
        reader::ReaderWindow again(book);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.zoom(), 175);
        QCOMPARE(control<QListWidget>(&again, "ChapterList")->currentRow(), 1);
        QCOMPARE(mainTextSize(again), 12.0 * 1.75);
    }

    void windowSize_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("window");
        // Each expected size is about six sevenths of the screen's width and five sixths of its
        // height, rounded down: 1024 × 6 / 7 = 877.7 gives 877, and 768 × 5 / 6 = 640.
        QTest::newRow("1024 x 768") << QSize(1024, 768) << QSize(877, 640);
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QSize(1645, 900);
        // The same proportions hold even for a screen far too small for a window: 7 × 6 / 7 = 6
        // and 6 × 5 / 6 = 5.
        QTest::newRow("tiny") << QSize(7, 6) << QSize(6, 5);
    }
    void windowSize() {
        QFETCH(QSize, screen);
        QFETCH(QSize, window);
        QCOMPARE(reader::MainWindowSize(screen), window);
    }

    void lastRowBackgroundHeight() {
        // The four cases fit 768 − 80 − 20 × n, floored at 20. With 0 that gives 688, and with 10
        // it gives 768 − 80 − 200 = 488.
        QCOMPARE(reader::LastRowBackgroundHeight(768, 0, 20), 688);
        QCOMPARE(reader::LastRowBackgroundHeight(768, 10, 20), 488);
        // With 40 and with 1000 the formula goes below zero, so the height stays at 20.
        QCOMPARE(reader::LastRowBackgroundHeight(768, 40, 20), 20);
        QCOMPARE(reader::LastRowBackgroundHeight(768, 1000, 20), 20);
    }

    void startUpShowsTheBookAndThenTheNotice() {
        // The default parts carry a message, so a notice is expected once the window is shown.
        auto window = std::make_unique<reader::ReaderWindow>(writeBook(BookParts()));
        // The splash is up from creation until the first showing ends.
        QWidget* splash = shownSplash();
        QVERIFY(splash != nullptr);
        // QPointer turns null when the widget is deleted, so the next check shows the splash was
        // freed during show() and not just hidden.
        QPointer<QWidget> splashAlive(splash);
        window->show();
        QVERIFY(splashAlive.isNull());

        auto* page = control<QTextBrowser>(window.get(), "MainPage");
        QString name, caption, text, pageText;
        QSize size;
        QVERIFY(onModal([&](QDialog* notice) {
            name = notice->objectName();
            caption = notice->windowTitle();
            text = control<QLabel>(notice, "Message")->text();
            size = notice->size();
            // The page is read while the notice is still open, which shows the first chapter was
            // loaded before the notice appeared.
            pageText = page->document()->toPlainText().trimmed();
            QTest::mouseClick(control<QLabel>(notice, "Message"), Qt::LeftButton);
        }));
        QCOMPARE(name, QStringLiteral("NoticeDialog"));
        QCOMPARE(caption, QStringLiteral("声明..."));
        QCOMPARE(text, QStringLiteral("欢迎"));
        QCOMPARE(size, QSize(351, 167));
        // The first chapter is on the page before the notice opens.
        QCOMPARE(pageText, QStringLiteral("序言"));
        // The notice's exec() returns after the click; QTRY waits for the nested loop to unwind.
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);

        QCOMPARE(window->windowTitle(), QStringLiteral("唐诗   [Lumarch软件电子书工具]"));
        auto* list = control<QListWidget>(window.get(), "ChapterList");
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(0)->text(), QStringLiteral("唐诗库"));
        QCOMPARE(list->item(2)->text(), QStringLiteral("春晓"));
        QCOMPARE(list->currentRow(), 0);
        QVERIFY(!control<QWidget>(window.get(), "NotePanel")->isVisible());
        QVERIFY(!window->framePicture().isNull());
        // The test checks only the size of the background picture, 24 by 24, not its pixels.
        QCOMPARE(window->backgroundPicture().size(), QSize(24, 24));
    }

    void clickingTheSplashClosesItEarly() {
        auto window = std::make_unique<reader::ReaderWindow>(writeBook(quiet()));
        QWidget* splash = shownSplash();
        QVERIFY(splash != nullptr);
        QPointer<QWidget> alive(splash);
        auto* logo = control<QWidget>(splash, "Logo");
        // A click on the logo hides the splash at once, without waiting for start-up to finish.
        QTest::mouseClick(logo, Qt::LeftButton, {}, logo->rect().center());
        QVERIFY(!splash->isVisible());
        // The hidden splash still exists until the window's first showing deletes it, as the next
        // check shows.
        window->show(); // start-up goes on and frees it
        QVERIFY(alive.isNull());
        QCOMPARE(control<QListWidget>(window.get(), "ChapterList")->count(), 3);
    }

    void pagesShowTheBackgroundMarginsAndMarkup() {
        BookParts parts = quiet();
        // The third line has a "<" followed by a letter, so everything after it is read as a tag
        // and is dropped from the text.
        parts.entries[0].main = {"床前<b>明月</b>光", "1 &amp; 2", "月<x 光"};
        auto window = open(parts);
        auto* list = control<QListWidget>(window.get(), "ChapterList");
        list->setCurrentRow(1);
        auto* page = control<QTextBrowser>(window.get(), "MainPage");
        QTextDocument* document = page->document();
        // Markup takes effect; a "<" before a letter starts a tag.
        const QString text = document->toPlainText();
        QVERIFY(text.startsWith(QStringLiteral("床前明月光")));
        QVERIFY(text.contains(QStringLiteral("1 & 2")));
        QVERIFY(!text.contains(QLatin1Char('x')));
        QTextCursor bold(document);
        // Characters 0 and 1 come before the bold run, so position 3 reads the format of character
        // 2, the first bold one.
        bold.setPosition(3);
        QVERIFY(bold.charFormat().fontWeight() >= QFont::Bold);
        // The head's margins and font size, the background behind the text.
        const QTextFrameFormat root = document->rootFrame()->frameFormat();
        QCOMPARE(root.topMargin(), 30.0);
        QCOMPARE(root.leftMargin(), 60.0);
        QCOMPARE(root.rightMargin(), 60.0);
        QCOMPARE(root.bottomMargin(), 30.0);
        // The first block starts 30 down, the top margin, which shows the margins sit inside the
        // document's root frame.
        QCOMPARE(document->documentLayout()->blockBoundingRect(document->begin()).top(), 30.0);
        QCOMPARE(root.background().style(), Qt::TexturePattern);
        QCOMPARE(root.background().textureImage().size(), QSize(24, 24));
        QCOMPARE(document->begin().charFormat().fontPointSize(), 12.0);
        // A point near the bottom left lies in the left margin, so its colour comes from the
        // background texture and not from text.
        QVERIFY(near(pixelAt(page->viewport(), {20, page->viewport()->height() - 10}),
                     QColor(120, 200, 120)));

        // A note of two lines shows the note panel with its own head.
        QVERIFY(control<QWidget>(window.get(), "NotePanel")->isVisible());
        auto* note = control<QTextBrowser>(window.get(), "NotePage");
        QCOMPARE(note->document()->toPlainText(), QStringLiteral("李白\n五言绝句\n"));
        const QTextFrameFormat noteRoot = note->document()->rootFrame()->frameFormat();
        QCOMPARE(noteRoot.topMargin(), 3.0);
        QCOMPARE(noteRoot.leftMargin(), 6.0);
        QCOMPARE(note->document()->begin().charFormat().fontPointSize(), 10.0);

        // A note of one line hides it.
        list->setCurrentRow(2);
        QVERIFY(!control<QWidget>(window.get(), "NotePanel")->isVisible());
        QCOMPARE(document->toPlainText(), QStringLiteral("春眠不觉晓\n"));
        // A one-line note leaves the note page empty as well as hiding its panel.
        QCOMPARE(note->document()->toPlainText(), QString());
    }

    void linksGoNowhereAndNothingIsFetched() {
        BookParts parts = quiet();
        // The link points to an outside address and the image names a local file; neither may be
        // opened or read.
        parts.preface = {"<a href=\"http://example.com/\">链接</a><img src=\"/etc/hostname\">"};
        auto window = open(parts);
        auto* page = control<QTextBrowser>(window.get(), "MainPage");
        QVERIFY(!page->openLinks());
        QVERIFY(!page->openExternalLinks());
        // Answered with an empty picture, never read from the file (an
        // invalid answer would let the document open the file itself).
        const QVariant picture =
            page->loadResource(QTextDocument::ImageResource, QUrl("file:///etc/hostname"));
        // A valid variant is needed: an invalid one would let the document load the resource
        // itself.
        QVERIFY(picture.isValid());
        QCOMPARE(picture.value<QImage>().size(), QSize(1, 1));
        // Four pixels to the right of the first block's start puts the click inside the link text.
        const QPoint link =
            page->cursorRect(QTextCursor(page->document()->findBlockByNumber(0))).center() +
            QPoint(4, 0);
        QTest::mouseClick(page->viewport(), Qt::LeftButton, {}, link);
        // An empty source means the click did not navigate the browser anywhere.
        QVERIFY(page->source().isEmpty());
        QVERIFY(page->document()->toPlainText().startsWith(QStringLiteral("链接")));
    }

    void withoutBackgroundThePagesAreOnWhite() {
        BookParts parts = quiet();
        // Both pictures are emptied, so neither the pages nor the list has any background image to
        // draw.
        parts.background = {};
        parts.frame = {};
        auto window = open(parts);
        auto* page = control<QTextBrowser>(window.get(), "MainPage");
        QCOMPARE(page->document()->rootFrame()->frameFormat().background().style(), Qt::NoBrush);
        // The margins stay the same without a background.
        QCOMPARE(page->document()->rootFrame()->frameFormat().topMargin(), 30.0);
        QVERIFY(
            near(pixelAt(page->viewport(), {20, page->viewport()->height() - 10}), Qt::white, 2));
        auto* list = control<QListWidget>(window.get(), "ChapterList");
        QVERIFY(
            near(pixelAt(list->viewport(), {150, list->viewport()->height() - 5}), Qt::white, 2));
    }

    void chapterRowsAreDrawnOverTheBackground() {
        auto window = open(quiet());
        auto* list = control<QListWidget>(window.get(), "ChapterList");
        // The list has three rows of 20 pixels each, and the checks below rely on that height.
        const QImage rows = list->viewport()->grab().toImage();
        const QColor green(120, 200, 120);
        // Rows above the last get the row background; the last row's fills
        // the list below it.
        QVERIFY(near(rows.pixelColor(140, 20 + 3), green));
        // y = 100 is below all three rows, so the green there is the last row's background
        // stretched to fill the rest of the list.
        QVERIFY(near(rows.pixelColor(140, 3 * 20 + 40), green));
        QVERIFY(near(rows.pixelColor(140, rows.height() - 3), green));
        // The selected row is hatched in its colour; the others are not.
        auto hatched = [&](int row) {
            for (int x = 20; x < 150; ++x) {
                for (int y = row * 20 + 2; y < row * 20 + 18; ++y) {
                    if (near(rows.pixelColor(x, y), QColor(208, 210, 253), 4)) {
                        return true;
                    }
                }
            }
            return false;
        };
        QVERIFY(hatched(0));
        QVERIFY(!hatched(1));
    }

    void rightButtonInAPageShowsTheMenuAndNeverReachesThePage() {
        auto window = open(quiet());
        window->activateWindow();
        // The menu opens from a right press on an active window, so activation is waited for
        // first.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto* menu = control<QMenu>(window.get(), "ReaderMenu");
        for (const char* name : {"MainPage", "NotePage"}) {
            auto* page = control<QTextBrowser>(window.get(), name);
            // The note page only shows for a chapter with a two-line note, so row 1 is chosen
            // before the second page is tested.
            if (!page->isVisible()) {
                control<QListWidget>(window.get(), "ChapterList")->setCurrentRow(1);
            }
            Recorder recorder;
            // The recorder watches the viewport, which is the widget that receives a text
            // browser's mouse events.
            page->viewport()->installEventFilter(&recorder);
            QTest::mousePress(page->viewport(), Qt::RightButton, {}, {10, 10});
            QTRY_VERIFY(menu->isVisible());
            QTest::mouseRelease(page->viewport(), Qt::RightButton, {}, {10, 10});
            // Neither the right press nor its context-menu event reached the recorder, so the page
            // never saw them.
            QVERIFY2(recorder.seen.isEmpty(), name);
            menu->hide();
            // A right double-click has to show the menu as well.
            QTest::mouseDClick(page->viewport(), Qt::RightButton, {}, {12, 12});
            QTRY_VERIFY(menu->isVisible());
            menu->hide();
            QTest::mousePress(page->viewport(), Qt::LeftButton, {}, {10, 10});
            QTest::mouseRelease(page->viewport(), Qt::LeftButton, {}, {10, 10});
            // The left press passes through; the release is not a kind the recorder stores, so one
            // entry is expected.
            QCOMPARE(recorder.seen, QList<QEvent::Type>{QEvent::MouseButtonPress});
            page->viewport()->removeEventFilter(&recorder);
        }
    }

    void ctrlKeysInAPageOpenTheAboutBoxAndCopyNothing() {
        auto window = open(quiet());
        auto* page = control<QTextBrowser>(window.get(), "MainPage");
        page->setFocus();
        // Ctrl+A is not taken, so the page selects all of its text as usual.
        QTest::keyClick(page, Qt::Key_A, Qt::ControlModifier); // other keys pass
        QVERIFY(page->textCursor().hasSelection());
        // A known clipboard text shows afterwards whether any copy or cut happened.
        QApplication::clipboard()->setText(QStringLiteral("剪贴板"));
        // Ctrl+C, Ctrl+X and Ctrl+N each open the about box instead of their usual action.
        for (const Qt::Key key : {Qt::Key_C, Qt::Key_X, Qt::Key_N}) {
            QTest::keyClick(page, key, Qt::ControlModifier);
            QString name, caption;
            QVERIFY(onModal([&](QDialog* about) {
                name = about->objectName();
                caption = about->windowTitle();
                // Clicking the motto closes the about box.
                QTest::mouseClick(control<QLabel>(about, "Motto"), Qt::LeftButton);
            }));
            QCOMPARE(name, QStringLiteral("ReaderAboutDialog"));
            QCOMPARE(caption, QString::fromUtf8(reader::kMakerName));
            QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        }
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("剪贴板"));
        // The selection from Ctrl+A survives, and the cut removed nothing from the text.
        QVERIFY(page->textCursor().hasSelection()); // the page is as it was
        QCOMPARE(page->document()->toPlainText().trimmed(), QStringLiteral("序言"));
        // Outside the pages the keys are not taken.
        auto* list = control<QListWidget>(window.get(), "ChapterList");
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        // Gives a wrongly opened dialog time to appear before the check.
        QTest::qWait(50);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void rightButtonOverTheListShowsTheMenuWithoutSelecting() {
        auto window = open(quiet());
        auto* list = control<QListWidget>(window.get(), "ChapterList");
        auto* menu = control<QMenu>(window.get(), "ReaderMenu");
        const QPoint row2 = list->visualItemRect(list->item(2)).center();
        // Nothing opens on the right press over the list.
        QTest::mousePress(list->viewport(), Qt::RightButton, {}, row2);
        QVERIFY(!menu->isVisible());
        QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, row2);
        // The menu opens on the release, at the point clicked, mapped to the screen.
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->pos(), list->viewport()->mapToGlobal(row2));
        menu->hide();
        // The right click did not move the selection from row 0.
        QCOMPARE(list->currentRow(), 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row2);
        QCOMPARE(list->currentRow(), 2);
        QCOMPARE(control<QTextBrowser>(window.get(), "MainPage")->toPlainText().trimmed(),
                 QStringLiteral("春眠不觉晓"));
    }

    void menuItemsOpenTheNoticeAndTheAboutBox() {
        auto window = open(quiet());
        auto* menu = control<QMenu>(window.get(), "ReaderMenu");
        QCOMPARE(menu->actions().size(), 3);
        // The middle one of the three actions is a separator, between the notice and about
        // entries.
        QVERIFY(menu->actions()[1]->isSeparator());
        QAction* sm1 = control<QAction>(window.get(), "NoticeAction");
        QCOMPARE(sm1->text(), QStringLiteral("声明..."));
        QCOMPARE(control<QAction>(window.get(), "AboutAction")->text(), QStringLiteral("关于..."));
        // Posted so the trigger runs after onModal has started its timer; triggering directly
        // would block in the notice's exec() before anything could close it.
        QTimer::singleShot(0, sm1, &QAction::trigger);
        QString text;
        QSize textSize;
        bool stayedAfterStripClick = false;
        QVERIFY(onModal([&](QDialog* notice) {
            text = control<QLabel>(notice, "Message")->text();
            textSize = control<QLabel>(notice, "Message")->geometry().size();
            // A click on the top strip must leave the notice open.
            QTest::mouseClick(control<QWidget>(notice, "TopStrip"), Qt::LeftButton);
            stayedAfterStripClick = notice->isVisible();
            QTest::mouseClick(control<QLabel>(notice, "Message"), Qt::LeftButton);
        }));
        QCOMPARE(text, QString()); // no start message
        // Only the text closes the notice; it covers the window inside the strips.
        QCOMPARE(textSize, QSize(351 - 16, 167 - 48));
        QVERIFY(stayedAfterStripClick);
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);

        QTimer::singleShot(0, control<QAction>(window.get(), "AboutAction"), &QAction::trigger);
        QSize aboutSize;
        QString tool;
        QVERIFY(onModal([&](QDialog* about) {
            aboutSize = about->size();
            tool = control<QLabel>(about, "ToolName")->text();
            // Clicking the background near its lower right closes the about box.
            QTest::mouseClick(control<QWidget>(about, "Background"), Qt::LeftButton, {},
                              {300, 150});
        }));
        QCOMPARE(aboutSize, QSize(331, 212));
        QCOMPARE(tool, QString::fromUtf8(reader::kToolName));
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void damagedEbooksOpenTheWindowWithoutABook() {
        const fs::path good = writeBook(BookParts());
        const std::vector<std::uint8_t> image = storage::ReadFileBytes(good);
        // Bytes before this offset belong to the stub, and the damage below is placed after it.
        const std::size_t stub = bookfixture::standInStub().size();
        auto variant = [&](const char* name, std::vector<std::uint8_t> bytes) {
            const fs::path path = fs::path(m_dir.path().toStdString()) / name;
            storage::WriteFileAtomically(path, bytes);
            return path;
        };
        std::vector<std::uint8_t> wrongOffset = image;
        // The offset field is pointed five bytes past the stub.
        ebook::WriteOffsetField(wrongOffset, stub + 5);
        std::vector<std::uint8_t> noZero = image;
        // Bytes 80 up to 117 are overwritten with '2', so the field has no zero byte.
        std::fill(noZero.begin() + 80, noZero.begin() + 118, '2');
        std::vector<std::uint8_t> corrupted = image;
        // Every 13th byte from 30 past the stub is flipped, spread through the rest of the file.
        for (std::size_t i = stub + 30; i < image.size(); i += 13) {
            corrupted[i] ^= 0xA5;
        }
        const std::pair<const char*, fs::path> cases[] = {
            {"cut short", variant("cut.exe", {image.begin(), image.begin() + stub + 60})},
            {"wrong offset", variant("offset.exe", wrongOffset)},
            {"field without a zero byte", variant("nozero.exe", noZero)},
            {"corrupted container", variant("corrupted.exe", corrupted)},
            {"bare stub", variant("stub.dll", bookfixture::standInStub())},
            {"no such file", fs::path(m_dir.path().toStdString()) / "missing.exe"},
        };
        for (const auto& [name, path] : cases) {
            reader::ReaderWindow window(path);
            // The failure is known right after construction, before the window is shown.
            QVERIFY2(!window.view().hasBook, name);
            QVERIFY2(!window.book().problem.empty(), name);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QCOMPARE(window.windowTitle(), QStringLiteral("LumarchBook"));
            QCOMPARE(control<QLabel>(&window, "NoBookText")->text(),
                     QString::fromUtf8(reader::kNoBookText));
            QVERIFY(control<QLabel>(&window, "NoBookText")->isVisible());
            QVERIFY(!control<QListWidget>(&window, "ChapterList")->isVisible());
            QVERIFY(!control<QWidget>(&window, "NotePanel")->isVisible());
            QTest::qWait(20);
            // A damaged book shows no notice; 20 ms gives one time to appear.
            QVERIFY2(QApplication::activeModalWidget() == nullptr, name); // no notice
        }
    }
};

int main(int argc, char* argv[]) {
    // What the reader remembers goes to a configuration folder of the test's
    // own, never the user's.
    QTemporaryDir config;
    // Set before QApplication and before any window exists, so every lookup of the memory file in
    // this run resolves under the temporary folder.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    ReaderWindowTest test;
    // qExec runs the private slots in order, calling init before each one.
    return QTest::qExec(&test, argc, argv);
}
#include "readerwindow_test.moc"
