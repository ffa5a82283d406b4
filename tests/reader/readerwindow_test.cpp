// The reader's windows on real widgets, offscreen, on e-books written by the
// e-book writer: start-up, the chapter list and its drawing, the pages and
// the note panel, the filter on the pages' events, the notice, the about box
// and the splash, and damaged e-books that open the window without a book.
#include "bookfixture.h"
#include "reader/readeraboutdialog.h"
#include "reader/readerwindow.h"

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
#include <functional>
#include <memory>

namespace {

namespace fs = std::filesystem;
using bookfixture::BookParts;

template <typename T>
T* control(QObject* owner, const char* name) {
    T* found = owner->findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        qFatal("no control %s", name);
    }
    return found;
}

/// Records the mouse presses and key presses a widget receives.
class Recorder : public QObject {
public:
    QList<QEvent::Type> seen;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress ||
            event->type() == QEvent::ContextMenu) {
            seen << event->type();
        }
        return false;
    }
};

/// Runs `act` on the next modal dialog that opens, from inside the dialog's
/// own event loop (where `act` must close it). False when none opens in 5 s.
bool onModal(const std::function<void(QDialog*)>& act) {
    bool done = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            watch.stop();
            act(dialog);
            done = true;
        }
    });
    watch.start(10);
    return QTest::qWaitFor([&] { return done; }, 5000);
}

/// The reader's splash window while it is shown, else null.
QWidget* shownSplash() {
    QWidget* splash = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("Splash") && top->isVisible()) {
            splash = top;
        }
    }
    return splash;
}

QColor pixelAt(QWidget* widget, QPoint at) {
    return widget->grab().toImage().pixelColor(at);
}

bool near(QColor a, QColor b, int by = 12) {
    return std::abs(a.red() - b.red()) <= by && std::abs(a.green() - b.green()) <= by &&
           std::abs(a.blue() - b.blue()) <= by;
}

} // namespace

class ReaderWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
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
        auto window = std::make_unique<reader::ReaderWindow>(writeBook(parts));
        window->show();
        if (!parts.message.empty() && parts.message.find_first_not_of(' ') != std::string::npos) {
            const bool noticed = onModal([](QDialog* notice) {
                QTest::mouseClick(control<QLabel>(notice, "Message"), Qt::LeftButton);
            });
            if (!noticed) {
                qWarning("no notice opened");
            }
        }
        if (!QTest::qWaitForWindowExposed(window.get())) {
            qWarning("the reader's window was not exposed");
        }
        return window;
    }

    static BookParts quiet() {
        BookParts parts;
        parts.message = "";
        return parts;
    }

private slots:
    void windowSize_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("window");
        QTest::newRow("1024 x 768") << QSize(1024, 768) << QSize(877, 640);
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QSize(1645, 900);
        QTest::newRow("tiny") << QSize(7, 6) << QSize(6, 5);
    }
    void windowSize() {
        QFETCH(QSize, screen);
        QFETCH(QSize, window);
        QCOMPARE(reader::MainWindowSize(screen), window);
    }

    void lastRowBackgroundHeight() {
        QCOMPARE(reader::LastRowBackgroundHeight(768, 0, 20), 688);
        QCOMPARE(reader::LastRowBackgroundHeight(768, 10, 20), 488);
        QCOMPARE(reader::LastRowBackgroundHeight(768, 40, 20), 20);
        QCOMPARE(reader::LastRowBackgroundHeight(768, 1000, 20), 20);
    }

    void startUpShowsTheBookAndThenTheNotice() {
        auto window = std::make_unique<reader::ReaderWindow>(writeBook(BookParts()));
        // The splash is up from creation until the first showing ends.
        QWidget* splash = shownSplash();
        QVERIFY(splash != nullptr);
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
            pageText = page->document()->toPlainText().trimmed();
            QTest::mouseClick(control<QLabel>(notice, "Message"), Qt::LeftButton);
        }));
        QCOMPARE(name, QStringLiteral("NoticeDialog"));
        QCOMPARE(caption, QStringLiteral("声明..."));
        QCOMPARE(text, QStringLiteral("欢迎"));
        QCOMPARE(size, QSize(351, 167));
        // The first chapter is on the page before the notice opens.
        QCOMPARE(pageText, QStringLiteral("序言"));
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);

        QCOMPARE(window->windowTitle(), QStringLiteral("唐诗   [Lumarch软件电子书工具]"));
        auto* list = control<QListWidget>(window.get(), "ChapterList");
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(0)->text(), QStringLiteral("唐诗库"));
        QCOMPARE(list->item(2)->text(), QStringLiteral("春晓"));
        QCOMPARE(list->currentRow(), 0);
        QVERIFY(!control<QWidget>(window.get(), "NotePanel")->isVisible());
        QVERIFY(!window->framePicture().isNull());
        QCOMPARE(window->backgroundPicture().size(), QSize(24, 24));
    }

    void clickingTheSplashClosesItEarly() {
        auto window = std::make_unique<reader::ReaderWindow>(writeBook(quiet()));
        QWidget* splash = shownSplash();
        QVERIFY(splash != nullptr);
        QPointer<QWidget> alive(splash);
        auto* logo = control<QWidget>(splash, "Logo");
        QTest::mouseClick(logo, Qt::LeftButton, {}, logo->rect().center());
        QVERIFY(!splash->isVisible());
        window->show(); // start-up goes on and frees it
        QVERIFY(alive.isNull());
        QCOMPARE(control<QListWidget>(window.get(), "ChapterList")->count(), 3);
    }

    void pagesShowTheBackgroundMarginsAndMarkup() {
        BookParts parts = quiet();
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
        bold.setPosition(3);
        QVERIFY(bold.charFormat().fontWeight() >= QFont::Bold);
        // The head's margins and font size, the background behind the text.
        const QTextFrameFormat root = document->rootFrame()->frameFormat();
        QCOMPARE(root.topMargin(), 30.0);
        QCOMPARE(root.leftMargin(), 60.0);
        QCOMPARE(root.rightMargin(), 60.0);
        QCOMPARE(root.bottomMargin(), 30.0);
        QCOMPARE(document->documentLayout()->blockBoundingRect(document->begin()).top(), 30.0);
        QCOMPARE(root.background().style(), Qt::TexturePattern);
        QCOMPARE(root.background().textureImage().size(), QSize(24, 24));
        QCOMPARE(document->begin().charFormat().fontPointSize(), 12.0);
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
        QCOMPARE(note->document()->toPlainText(), QString());
    }

    void linksGoNowhereAndNothingIsFetched() {
        BookParts parts = quiet();
        parts.preface = {"<a href=\"http://example.com/\">链接</a><img src=\"/etc/hostname\">"};
        auto window = open(parts);
        auto* page = control<QTextBrowser>(window.get(), "MainPage");
        QVERIFY(!page->openLinks());
        QVERIFY(!page->openExternalLinks());
        // Answered with an empty picture, never read from the file (an
        // invalid answer would let the document open the file itself).
        const QVariant picture =
            page->loadResource(QTextDocument::ImageResource, QUrl("file:///etc/hostname"));
        QVERIFY(picture.isValid());
        QCOMPARE(picture.value<QImage>().size(), QSize(1, 1));
        const QPoint link =
            page->cursorRect(QTextCursor(page->document()->findBlockByNumber(0))).center() +
            QPoint(4, 0);
        QTest::mouseClick(page->viewport(), Qt::LeftButton, {}, link);
        QVERIFY(page->source().isEmpty());
        QVERIFY(page->document()->toPlainText().startsWith(QStringLiteral("链接")));
    }

    void withoutBackgroundThePagesAreOnWhite() {
        BookParts parts = quiet();
        parts.background = {};
        parts.frame = {};
        auto window = open(parts);
        auto* page = control<QTextBrowser>(window.get(), "MainPage");
        QCOMPARE(page->document()->rootFrame()->frameFormat().background().style(), Qt::NoBrush);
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
        const QImage rows = list->viewport()->grab().toImage();
        const QColor green(120, 200, 120);
        // Rows above the last get the row background; the last row's fills
        // the list below it.
        QVERIFY(near(rows.pixelColor(140, 20 + 3), green));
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
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto* menu = control<QMenu>(window.get(), "ReaderMenu");
        for (const char* name : {"MainPage", "NotePage"}) {
            auto* page = control<QTextBrowser>(window.get(), name);
            if (!page->isVisible()) {
                control<QListWidget>(window.get(), "ChapterList")->setCurrentRow(1);
            }
            Recorder recorder;
            page->viewport()->installEventFilter(&recorder);
            QTest::mousePress(page->viewport(), Qt::RightButton, {}, {10, 10});
            QTRY_VERIFY(menu->isVisible());
            QTest::mouseRelease(page->viewport(), Qt::RightButton, {}, {10, 10});
            QVERIFY2(recorder.seen.isEmpty(), name);
            menu->hide();
            QTest::mouseDClick(page->viewport(), Qt::RightButton, {}, {12, 12});
            QTRY_VERIFY(menu->isVisible());
            menu->hide();
            QTest::mousePress(page->viewport(), Qt::LeftButton, {}, {10, 10});
            QTest::mouseRelease(page->viewport(), Qt::LeftButton, {}, {10, 10});
            QCOMPARE(recorder.seen, QList<QEvent::Type>{QEvent::MouseButtonPress});
            page->viewport()->removeEventFilter(&recorder);
        }
    }

    void ctrlKeysInAPageOpenTheAboutBoxAndCopyNothing() {
        auto window = open(quiet());
        auto* page = control<QTextBrowser>(window.get(), "MainPage");
        page->setFocus();
        QTest::keyClick(page, Qt::Key_A, Qt::ControlModifier); // other keys pass
        QVERIFY(page->textCursor().hasSelection());
        QApplication::clipboard()->setText(QStringLiteral("剪贴板"));
        for (const Qt::Key key : {Qt::Key_C, Qt::Key_X, Qt::Key_N}) {
            QTest::keyClick(page, key, Qt::ControlModifier);
            QString name, caption;
            QVERIFY(onModal([&](QDialog* about) {
                name = about->objectName();
                caption = about->windowTitle();
                QTest::mouseClick(control<QLabel>(about, "Motto"), Qt::LeftButton);
            }));
            QCOMPARE(name, QStringLiteral("ReaderAboutDialog"));
            QCOMPARE(caption, QString::fromUtf8(reader::kMakerName));
            QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        }
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("剪贴板"));
        QVERIFY(page->textCursor().hasSelection()); // the page is as it was
        QCOMPARE(page->document()->toPlainText().trimmed(), QStringLiteral("序言"));
        // Outside the pages the keys are not taken.
        auto* list = control<QListWidget>(window.get(), "ChapterList");
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        QTest::qWait(50);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void rightButtonOverTheListShowsTheMenuWithoutSelecting() {
        auto window = open(quiet());
        auto* list = control<QListWidget>(window.get(), "ChapterList");
        auto* menu = control<QMenu>(window.get(), "ReaderMenu");
        const QPoint row2 = list->visualItemRect(list->item(2)).center();
        QTest::mousePress(list->viewport(), Qt::RightButton, {}, row2);
        QVERIFY(!menu->isVisible());
        QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, row2);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->pos(), list->viewport()->mapToGlobal(row2));
        menu->hide();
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
        QVERIFY(menu->actions()[1]->isSeparator());
        QAction* sm1 = control<QAction>(window.get(), "NoticeAction");
        QCOMPARE(sm1->text(), QStringLiteral("声明..."));
        QCOMPARE(control<QAction>(window.get(), "AboutAction")->text(), QStringLiteral("关于..."));
        QTimer::singleShot(0, sm1, &QAction::trigger);
        QString text;
        QSize textSize;
        bool stayedAfterStripClick = false;
        QVERIFY(onModal([&](QDialog* notice) {
            text = control<QLabel>(notice, "Message")->text();
            textSize = control<QLabel>(notice, "Message")->geometry().size();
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
        const std::size_t stub = bookfixture::standInStub().size();
        auto variant = [&](const char* name, std::vector<std::uint8_t> bytes) {
            const fs::path path = fs::path(m_dir.path().toStdString()) / name;
            storage::WriteFileAtomically(path, bytes);
            return path;
        };
        std::vector<std::uint8_t> wrongOffset = image;
        ebook::WriteOffsetField(wrongOffset, stub + 5);
        std::vector<std::uint8_t> noZero = image;
        std::fill(noZero.begin() + 80, noZero.begin() + 118, '2');
        std::vector<std::uint8_t> corrupted = image;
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
            QVERIFY2(QApplication::activeModalWidget() == nullptr, name); // no notice
        }
    }
};

QTEST_MAIN(ReaderWindowTest)
#include "readerwindow_test.moc"
