// The main window on real widgets (offscreen): start-up, exit, categories,
// library loading and the page arrows, over small temporary collections.
#include "collectionbuilder.h"
#include "isolatedtestmain.h"
#include "platform/singleinstance.h"
#include "storage/catalog.h"
#include "storage/fileio.h"
#include "testservices.h"
#include "windowfixture.h"
#include "workbench/controls.h"
#include "workbench/mainwindow.h"
#include "workbench/program.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

using collectionbuilder::MakeLibrary;
using collectionbuilder::NumberedEntries;
using testservices::ScriptedPrompts;
using workbench::MainWindow;

namespace {

using windowfixture::Bytes;
using windowfixture::FileBytes;
using windowfixture::SettingValue;
using windowfixture::Type;

} // namespace

// Drives the real MainWindow offscreen through the shared fixture: each slot writes a small
// collection and settings, opens the window, then checks widgets, the model and the files on disk;
// a slot with a matching _data function runs once per data row.
class WorkbenchWindowTest : public QObject {
    Q_OBJECT

private:
    // Shared by every slot; init resets it before each slot and data row, and cleanup calls
    // verifyFinished afterwards, so no state carries from one test to the next.
    windowfixture::WindowFixture f;

    /// Category 1 with three libraries, category 9 with two.
    void writeStandardCollection() {
        // Selector order follows this list, so a stored library index of 1 means 乙库 and 2 means
        // 丙库; 甲库's five entries are what the out-of-range entry rows rely on, and 用户乙 is built
        // without a preface.
        f.collection->writeCategory(1, {{"甲库", MakeLibrary(NumberedEntries(5, "诗"), "甲序")},
                                        {"乙库", MakeLibrary(NumberedEntries(3, "词"), "乙序")},
                                        {"丙库", MakeLibrary(NumberedEntries(2, "曲"), "丙序")}});
        f.collection->writeCategory(9, {{"用户甲", MakeLibrary(NumberedEntries(2, "文"), "用户序")},
                                        {"用户乙", MakeLibrary(NumberedEntries(1, "记"))}});
    }

private slots:
    // The home check runs before any slot writes files, so a broken home fails here and not inside
    // a slot.
    void init() {
        f.reset();
        QVERIFY(f.home->isValid());
    }

    // verifyFinished runs even when the slot failed, so a leftover window or unused prompt still
    // shows up.
    void cleanup() { f.verifyFinished(); }

    // No settings are written here, so every value below is what the window picks with nothing
    // stored.
    void firstStartWithoutSettingsFile() {
        writeStandardCollection();
        MainWindow& w = f.open();

        const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
        // Integer division comes first: a 1920-pixel work area gives 1920/9 = 213, times 8 = 1704
        // wide, and 1704/16 = 106, times 10 = 1060 high.
        const int width = workArea.width() / 9 * 8;
        QCOMPARE(w.size(), QSize(width, width / 16 * 10));
        // One pixel of slack either way absorbs the rounding of the odd halves when the window is
        // centred.
        const QPoint offCentre = w.geometry().center() - workArea.center();
        QVERIFY2(std::abs(offCentre.x()) <= 1 && std::abs(offCentre.y()) <= 1,
                 qPrintable(QStringLiteral("%1, %2").arg(offCentre.x()).arg(offCentre.y())));

        // With no stored category the window opens category 9 at its first library and shows that
        // library's preface; an entry index of -1 means no entry is chosen.
        QCOMPARE(w.model().currentCategory(), 9);
        QVERIFY(f.window->categoryButton(9)->isChecked());
        QCOMPARE(f.librarySelector()->currentText(), QStringLiteral("用户甲"));
        QCOMPARE(f.rows(), QStringList({"文1", "文2"}));
        QCOMPARE(f.mainPane()->toPlainText(), QStringLiteral("用户序\n"));
        QCOMPARE(w.model().entryIndex(), -1);

        // With nothing stored the mode is read-only, both panes refuse typing, saving is disabled
        // and the 汉风 skin is the checked one.
        QCOMPARE(f.control<QComboBox>("modeSelector")->currentText(), QStringLiteral("只读"));
        QVERIFY(f.control<QAction>("actionReadOnly")->isChecked());
        QVERIFY(f.control<QAction>("actionSkinHanFeng")->isChecked());
        QVERIFY(f.mainPane()->isReadOnly());
        QVERIFY(f.notePane()->isReadOnly());
        QVERIFY(!f.control<QAction>("actionSaveLibrary")->isEnabled());
        QCOMPARE(w.windowTitle(), QStringLiteral("Quillmerev6.00"));
        // Pixel (1,1) of the grabbed library bar stands for the strip's colour; only the 汉风 rows
        // expect it to be white.
        const QImage strip = f.control<QWidget>("libraryBar")->grab().toImage();
        QCOMPARE(strip.pixelColor(1, 1), QColor(Qt::white));
        // The default program folder passed by f.open holds no companion file, so nothing may be
        // started.
        QVERIFY(f.desktop.started.isEmpty());
    }

    // The 7 row and the empty row both end at actionSkinHanFeng with a white strip, while 1, 2 and
    // 3 each check their own skin action.
    void storedSkinIsChecked_data() {
        QTest::addColumn<QString>("jm");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("whiteStrip");
        QTest::newRow("none: 汉风") << ""
                                    << "actionSkinHanFeng" << true;
        QTest::newRow("1: 辉煌") << "1"
                                 << "actionSkinHuiHuang" << false;
        QTest::newRow("2: 淡雅") << "2"
                                 << "actionSkinDanYa" << false;
        QTest::newRow("3: 光辉") << "3"
                                 << "actionSkinGuangHui" << false;
        QTest::newRow("7: 汉风") << "7"
                                 << "actionSkinHanFeng" << true;
    }

    void storedSkinIsChecked() {
        QFETCH(QString, jm);
        QFETCH(QString, item);
        QFETCH(bool, whiteStrip);
        // Only JM is written, and the empty row writes the key with an empty value rather than
        // leaving it out.
        f.collection->writeSettings({{"SET", "JM", jm.toStdString()}});
        f.open();
        // item holds an object name, so qPrintable turns it into the const char* that control
        // takes.
        QVERIFY(f.control<QAction>(qPrintable(item))->isChecked());
        const QImage strip = f.control<QWidget>("libraryBar")->grab().toImage();
        QCOMPARE(strip.pixelColor(1, 1) == QColor(Qt::white), whiteStrip);
        // Choosing 汉风 forgets the stored skin.
        f.control<QAction>("actionSkinHanFeng")->trigger();
        QVERIFY(f.control<QAction>("actionSkinHanFeng")->isChecked());
        QCOMPARE(SettingValue(*f.collection, "JM"), QStringLiteral("<none>"));
    }

    // Only the presence of the file is checked: an empty file in a temporary program folder is
    // enough to cause the start.
    void companionProgramIsStartedWhenPresent() {
        QTemporaryDir program;
        QFile companion(program.filePath(QStringLiteral("Lumarch&Buddy.exe")));
        QVERIFY(companion.open(QIODevice::WriteOnly));
        companion.close();
        // The program folder is handed to open, which is where the window looks for the companion.
        f.open(program.path().toStdString());
        // f.desktop records each start instead of running it; exactly one start, with this file
        // and the arguments "1" and "6", must be recorded.
        QCOMPARE(f.desktop.started.size(), 1);
        QCOMPARE(f.desktop.started[0].program, companion.fileName());
        QCOMPARE(f.desktop.started[0].arguments, QStringList({"1", "6"}));
    }

    // Caption renames both the window and applicationTitle, TAG 3 relabels the user button, and an
    // empty TAG 1 leaves the poetry button at 诗词库.
    void tagSectionRelabelsWindowAndButtons() {
        writeStandardCollection();
        f.collection->writeSettings(
            {{"TAG", "Caption", "全唐诗工作台"}, {"TAG", "3", "我的文库"}, {"TAG", "1", ""}});
        MainWindow& w = f.open();
        QCOMPARE(w.windowTitle(), QStringLiteral("全唐诗工作台"));
        QCOMPARE(w.applicationTitle(), QStringLiteral("全唐诗工作台"));
        QAbstractButton* userButton = f.control<QToolButton>("userButton");
        QCOMPARE(userButton->text(), QStringLiteral("我的文库"));
        QCOMPARE(f.control<QToolButton>("poetryButton")->text(), QStringLiteral("诗词库"));
        // Leaving for category 1 first makes the relabelled button's click a real switch back to
        // category 9, not a no-op.
        f.click(1);
        userButton->click();
        QCOMPARE(w.model().currentCategory(), 9);
        QCOMPARE(f.librarySelector()->currentText(), QStringLiteral("用户甲"));
    }

    // The first five columns are written as the stored position and ZhiDu; the rest are what the
    // window must show after opening.
    void restoresReadingPosition_data() {
        QTest::addColumn<int>("name");
        QTest::addColumn<int>("library");
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("wantCategory");
        QTest::addColumn<QString>("wantLibrary");
        QTest::addColumn<int>("wantEntry");
        QTest::addColumn<int>("wantStart");
        QTest::addColumn<int>("wantEnd");
        QTest::addColumn<bool>("wantReadWrite");

        // Library 1 is 乙库, entry 2 is its third entry, and caret 3 with length 2 selects positions
        // 3 to 5; ZhiDu 1 gives read-write.
        QTest::newRow("full position, read-write")
            << 1 << 1 << 2 << 3 << 2 << "1" << 1 << "乙库" << 2 << 3 << 5 << true;
        // Library 7 is past the three libraries, so 甲库 is shown at its preface and the stored
        // length of 9 is not applied; an empty ZhiDu means read-only.
        QTest::newRow("library beyond the list: first library")
            << 1 << 7 << -1 << -1 << 9 << "" << 1 << "甲库" << -1 << 0 << 0 << false;
        // With entry -1 the caret is placed inside 丙库's preface: start 1, length 1, end 2.
        QTest::newRow("no entry: caret in the preface")
            << 1 << 2 << -1 << 1 << 1 << "1" << 1 << "丙库" << -1 << 1 << 2 << true;
        // 甲库 has rows 0 to 4, so entry 5 falls back to the preface with the caret at 0.
        QTest::newRow("entry beyond the list: preface")
            << 1 << 0 << 5 << -1 << 0 << "1" << 1 << "甲库" << -1 << 0 << 0 << true;
        // Category 15 and category 0 both fall back to category 9 at its preface, and both rows
        // expect read-only even though ZhiDu is 1.
        QTest::newRow("no category button (15): user category, read-only")
            << 15 << 0 << 0 << 4 << 0 << "1" << 9 << "用户甲" << -1 << 0 << 0 << false;
        QTest::newRow("no stored category")
            << 0 << 1 << 1 << 2 << 0 << "1" << 9 << "用户甲" << -1 << 0 << 0 << false;
        // ZhiDu 2 keeps entry 1 of 甲库 but gives read-only, so only the value 1 turns on
        // read-write.
        QTest::newRow("ZhiDu other than 1: read-only")
            << 1 << 0 << 1 << 0 << 0 << "2" << 1 << "甲库" << 1 << 0 << 0 << false;
    }

    void restoresReadingPosition() {
        QFETCH(int, name);
        QFETCH(int, library);
        QFETCH(int, entry);
        QFETCH(int, caret);
        QFETCH(int, length);
        QFETCH(QString, mode);
        QFETCH(int, wantCategory);
        QFETCH(QString, wantLibrary);
        QFETCH(int, wantEntry);
        QFETCH(int, wantStart);
        QFETCH(int, wantEnd);
        QFETCH(bool, wantReadWrite);
        writeStandardCollection();
        // std::to_string writes the negative values as "-1", so the missing-entry rows store a
        // real value rather than leaving the key out.
        f.collection->writeSettings({{"SET", "QMname", std::to_string(name)},
                                     {"SET", "QMni", std::to_string(library)},
                                     {"SET", "QMli", std::to_string(entry)},
                                     {"SET", "QMpos", std::to_string(caret)},
                                     {"SET", "QMposLen", std::to_string(length)},
                                     {"SET", "ZhiDu", mode.toStdString()}});
        MainWindow& w = f.open();

        QCOMPARE(w.model().currentCategory(), wantCategory);
        QCOMPARE(f.librarySelector()->currentText(), wantLibrary);
        QCOMPARE(w.model().entryIndex(), wantEntry);
        const QModelIndex current = f.entryList()->currentIndex();
        // An invalid current index counts as -1, so the list's highlighted row must agree with the
        // model in every row, including those showing the preface.
        QCOMPARE(current.isValid() ? current.row() : -1, wantEntry);
        if (wantEntry >= 0) {
            // Entry texts end with their one-based number, so row 2 must show text ending in "3"
            // and a newline.
            QVERIFY(f.mainPane()->toPlainText().endsWith(QString::number(wantEntry + 1) + "\n"));
        }
        QCOMPARE(f.mainPane()->textCursor().selectionStart(), wantStart);
        QCOMPARE(f.mainPane()->textCursor().selectionEnd(), wantEnd);
        // The mode is checked three ways, in the model, the menu action and the pane, so all three
        // have to agree.
        QCOMPARE(w.model().mode() == workbench::Mode::ReadWrite, wantReadWrite);
        QCOMPARE(f.control<QAction>("actionReadWrite")->isChecked(), wantReadWrite);
        QCOMPARE(f.mainPane()->isReadOnly(), !wantReadWrite);
    }

    // A read-write start in category 1 whose size, library, entry and selection are all changed
    // before exit, then reopened from the same files.
    void exitRecordsPositionAndRestartRestoresIt() {
        writeStandardCollection();
        f.collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "ZhiDu", "1"}});
        MainWindow& first = f.open();
        first.resize(640, 420);
        f.librarySelector()->setCurrentIndex(1);
        f.chooseEntry(2);
        QTextCursor cursor = f.mainPane()->textCursor();
        cursor.setPosition(4);
        // The anchor stays at 4 and the position moves to 7, so exit should store QMpos 4 and
        // QMposLen 7 - 4 = 3.
        cursor.setPosition(7, QTextCursor::KeepAnchor);
        f.mainPane()->setTextCursor(cursor);
        // close returns whether the window actually closed; the settings are read only after that.
        QVERIFY(f.close());

        QCOMPARE(SettingValue(*f.collection, "QMname"), QStringLiteral("1"));
        QCOMPARE(SettingValue(*f.collection, "QMni"), QStringLiteral("1"));
        QCOMPARE(SettingValue(*f.collection, "QMli"), QStringLiteral("2"));
        QCOMPARE(SettingValue(*f.collection, "QMpos"), QStringLiteral("4"));
        QCOMPARE(SettingValue(*f.collection, "QMposLen"), QStringLiteral("3"));
        QCOMPARE(SettingValue(*f.collection, "W"), QStringLiteral("640"));
        QCOMPARE(SettingValue(*f.collection, "H"), QStringLiteral("420"));
        QCOMPARE(SettingValue(*f.collection, "ZhiDu"), QStringLiteral("1"));

        // f.open builds a fresh window from the settings just written, so everything compared here
        // comes back from disk.
        MainWindow& second = f.open();
        QCOMPARE(second.size(), QSize(640, 420));
        QCOMPARE(f.librarySelector()->currentText(), QStringLiteral("乙库"));
        QCOMPARE(second.model().entryIndex(), 2);
        // Comparing against mid(4, 3) of the shown text checks both ends of the selection at once.
        QCOMPARE(f.mainPane()->textCursor().selectedText(), f.mainPane()->toPlainText().mid(4, 3));
        QCOMPARE(second.model().mode(), workbench::Mode::ReadWrite);
    }

    // QMpos -1 with no QMposLen stored means the preface; leaving from the search view must keep
    // exactly these keys.
    void exitInSearchViewKeepsStoredPosition() {
        writeStandardCollection();
        f.collection->writeSettings({{"SET", "QMname", "1"},
                                     {"SET", "QMni", "2"},
                                     {"SET", "QMli", "1"},
                                     {"SET", "QMpos", "-1"}});
        MainWindow& w = f.open();
        w.resize(500, 300);
        f.click(workbench::kSearchView);
        QVERIFY(f.close());
        // The reading-position keys are left as stored while W and H still take the new 500x300
        // size.
        QCOMPARE(SettingValue(*f.collection, "QMname"), QStringLiteral("1"));
        QCOMPARE(SettingValue(*f.collection, "QMni"), QStringLiteral("2"));
        QCOMPARE(SettingValue(*f.collection, "QMli"), QStringLiteral("1"));
        QCOMPARE(SettingValue(*f.collection, "QMpos"), QStringLiteral("-1"));
        // QMposLen was never stored, and exit from the search view does not add it.
        QCOMPARE(SettingValue(*f.collection, "QMposLen"), QStringLiteral("<none>"));
        QCOMPARE(SettingValue(*f.collection, "W"), QStringLiteral("500"));
        QCOMPARE(SettingValue(*f.collection, "H"), QStringLiteral("300"));
    }

    // The window starts at the stored 400x250, then is made 30 pixels short of the screen height.
    void exitKeepsSizeOfAFullHeightWindow() {
        writeStandardCollection();
        f.collection->writeSettings({{"SET", "W", "400"}, {"SET", "H", "250"}});
        MainWindow& w = f.open();
        QCOMPARE(w.size(), QSize(400, 250));
        const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
        // At this height exit leaves both W and H at their stored values, even though the width
        // changed to 420.
        w.resize(420, screenHeight - 30);
        QVERIFY(f.close());
        QCOMPARE(SettingValue(*f.collection, "W"), QStringLiteral("400"));
        QCOMPARE(SettingValue(*f.collection, "H"), QStringLiteral("250"));
        // The position keys are still written: QMname becomes 9, the category that opened because
        // none was stored.
        QCOMPARE(SettingValue(*f.collection, "QMname"), QStringLiteral("9"));
    }

    // Index 1 of the mode selector is read-write, 0 is read-only; the preface of 用户甲 is edited in
    // between.
    void modeSelectorKeepsTheModeInTheSettings() {
        writeStandardCollection();
        MainWindow& w = f.open();
        const std::filesystem::path file = f.collection->libraryFile(9, "用户甲");
        // The raw bytes are kept so that a write to the library can be detected later.
        const Bytes before = FileBytes(file);
        f.setMode(1);
        QCOMPARE(w.model().mode(), workbench::Mode::ReadWrite);
        QVERIFY(f.control<QAction>("actionReadWrite")->isChecked());
        QCOMPARE(SettingValue(*f.collection, "ZhiDu"), QStringLiteral("1"));
        QVERIFY(!f.mainPane()->isReadOnly());
        // The caret sits at the start of the preface, so the typing lands before 用户序.
        Type(f.mainPane(), QStringLiteral("序言补记"));
        // Leaving read-write mode writes what was typed first.
        f.control<QAction>("actionReadOnly")->trigger();
        QCOMPARE(f.control<QComboBox>("modeSelector")->currentIndex(), 0);
        QVERIFY(f.control<QAction>("actionReadOnly")->isChecked());
        QCOMPARE(SettingValue(*f.collection, "ZhiDu"), QStringLiteral("<none>"));
        QVERIFY(f.mainPane()->isReadOnly());
        // The file changed only because leaving read-write wrote the typing, since nothing else
        // saves in between.
        QVERIFY(FileBytes(file) != before);
        storage::Container saved;
        saved.LoadFromFile(file);
        // Array item 2 holds the preface, GB18030-encoded; the saved text is the typing followed
        // by the old preface.
        QCOMPARE(saved.GetArrayItem(2).GetList().front(), storage::Utf8ToGb18030("序言补记用户序"));
        // After the write nothing is left unsaved, so the save action goes back to disabled.
        QVERIFY(!f.control<QAction>("actionSaveLibrary")->isEnabled());
    }

    // Focus is the trigger here: the entry is shown first, then tab focus on the library selector
    // must switch to the preface.
    void enteringTheLibrarySelectorShowsThePreface() {
        writeStandardCollection();
        f.collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "QMli", "3"}});
        MainWindow& w = f.open();
        // Focus changes are only delivered to an active window, so the test waits for activation
        // before moving focus.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        f.entryList()->setFocus();
        QCOMPARE(w.model().entryIndex(), 3);
        f.librarySelector()->setFocus(Qt::TabFocusReason);
        QCOMPARE(w.model().entryIndex(), -1);
        QCOMPARE(f.mainPane()->toPlainText(), QStringLiteral("甲序\n"));
        // The model drops the entry while the list keeps row 3 highlighted.
        QCOMPARE(f.entryList()->currentIndex().row(), 3); // the list keeps its line
    }

    // The bookmark menu is built from the settings at show time: two items ahead of the bookmarks,
    // then one item for each of 静夜 and 春晓.
    void bookmarkItemsAreBuiltWhenTheWindowIsShown() {
        writeStandardCollection();
        f.collection->writeSettings({{"SET", "c", "2"},
                                     {"SET", "1", "静夜"},
                                     {"SET", "2", "春晓"},
                                     {"静夜", "QMname", "1"}});
        f.open();
        const QList<QAction*> items = f.control<QMenu>("bookmarkMenu")->actions();
        QCOMPARE(items.size(), 4);
        QCOMPARE(items[2]->text(), QStringLiteral("静夜"));
        QCOMPARE(items[3]->text(), QStringLiteral("春晓"));
        // The settings change on disk first, so only the refresh action can bring the menu up to
        // date.
        f.collection->writeSettings({{"SET", "c", "1"}, {"SET", "1", "秋思"}});
        f.control<QAction>("actionRefreshBookmarks")->trigger();
        // QTRY_COMPARE keeps the event loop running, so a rebuild that finishes after the trigger
        // returns still passes.
        QTRY_COMPARE(f.control<QMenu>("bookmarkMenu")->actions().size(), 3);
        QCOMPARE(f.control<QMenu>("bookmarkMenu")->actions()[2]->text(), QStringLiteral("秋思"));
    }

    // Two SingleInstance objects share one name and runtime folder; the first holds the lock, and
    // the second goes through RunProgram.
    void secondInstanceShowsNoticeAndNoWindow() {
        QTemporaryDir runtime;
        platform::SingleInstance first(QStringLiteral("Quillmerev6.00"), runtime.path());
        QCOMPARE(first.tryAcquire(), platform::SingleInstance::Result::Acquired);

        platform::SingleInstance second(QStringLiteral("Quillmerev6.00"), runtime.path());
        int notices = 0;
        bool created = false;
        // RunProgram takes the instance, a notice callback, a window factory and the prompts; when
        // the lock is held elsewhere the notice runs once, the factory is never called and the
        // status is 0.
        const int status = workbench::RunProgram(
            second, [&] { ++notices; },
            [&]() -> std::unique_ptr<QWidget> {
                created = true;
                return std::make_unique<QWidget>();
            },
            f.prompts);
        QCOMPARE(status, 0);
        QCOMPARE(notices, 1);
        QVERIFY(!created);
    }

    // Simulates an earlier instance that died holding the lock, then checks that a new
    // SingleInstance still gets it.
    void lockOfACrashedInstanceIsTakenOver() {
        QTemporaryDir runtime;
        // Only the child takes the lock, so the lock file outlives its owner.
        const pid_t child = fork();
        if (child == 0) {
            // A first instance that ends without releasing its lock.
            QLockFile lock(runtime.filePath(QStringLiteral("Quillmerev6.00.lock")));
            lock.setStaleLockTime(0);
            // _exit ends the child without running destructors, so the lock is never released and
            // the file stays; the exit status reports whether the lock was taken.
            _exit(lock.tryLock(0) ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // A status of 0 confirms the child really held the lock before it died.
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY(QFileInfo::exists(runtime.filePath(QStringLiteral("Quillmerev6.00.lock"))));

        platform::SingleInstance next(QStringLiteral("Quillmerev6.00"), runtime.path());
        // The file still exists, yet acquisition succeeds because its owner is gone.
        QCOMPARE(next.tryAcquire(), platform::SingleInstance::Result::Acquired);
    }

    // Category 3 has no catalog; selecting it must create its folder and show an empty category.
    void categoryWithoutCatalogCreatesItsFolder() {
        writeStandardCollection();
        f.collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "ZhiDu", "1"}});
        MainWindow& w = f.open();
        // The folder is absent beforehand, so its existence afterwards comes from the click.
        QVERIFY(!std::filesystem::exists(f.root() / "QMSystem" / "0003"));
        f.click(3);
        QCOMPARE(w.model().currentCategory(), 3);
        // lastCategory keeps the category left behind, here 1.
        QCOMPARE(w.model().lastCategory(), 1);
        // The folder name is the category number padded to four digits, 3 giving 0003.
        QVERIFY(std::filesystem::is_directory(f.root() / "QMSystem" / "0003"));
        QCOMPARE(f.librarySelector()->count(), 0);
        QCOMPARE(f.rows(), QStringList());
        QCOMPARE(f.mainPane()->toPlainText(), QString());
        // Read-write mode, but no library of this category: nothing to type into.
        QVERIFY(f.mainPane()->isReadOnly());
        QVERIFY(f.notePane()->isReadOnly());
    }

    // Clicking the category that is already shown must reload its current library, 丙库 at index 2,
    // and report the load.
    void reselectingTheCategoryReloadsTheLibraryShown() {
        writeStandardCollection();
        f.collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "QMni", "2"}});
        MainWindow& w = f.open();
        QCOMPARE(f.librarySelector()->currentText(), QStringLiteral("丙库"));
        // The spy starts before the click, so it sees every status text of the reload.
        QSignalSpy status(&w, &MainWindow::statusShown);
        f.click(1);
        QCOMPARE(f.librarySelector()->currentIndex(), 2);
        QCOMPARE(f.rows(), QStringList({"曲1", "曲2"}));
        QCOMPARE(f.mainPane()->toPlainText(), QStringLiteral("丙序\n"));
        // A progress message naming the last entry must appear, and the final message must be
        // 装入完毕！.
        QVERIFY(status.contains(QVariantList{QStringLiteral("装入：曲2")}));
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("装入完毕！"));
        QCOMPARE(f.control<QLabel>("messagePanel")->text(), QStringLiteral("装入完毕！"));
        // The message is cleared by a timer, without holding the window.
        QTRY_COMPARE(f.control<QLabel>("messagePanel")->text(), QString());
    }

    // Read-write 乙库 is shown first, then the search view, then a return to category 1.
    void searchViewAndBack() {
        writeStandardCollection();
        f.collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "QMni", "1"}});
        MainWindow& w = f.open();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        f.setMode(1);
        QVERIFY(!f.mainPane()->isReadOnly());

        f.click(workbench::kSearchView);
        // The search view counts as a category of its own, so no category button stays checked.
        QCOMPARE(w.model().currentCategory(), workbench::kSearchView);
        QVERIFY(!f.window->categoryButton(1)->isChecked());
        for (const char* name :
             {"actionNewEntry", "actionNewLibrary", "actionRenameLibrary", "actionDeleteLibrary",
              "actionSortLibraries", "actionRenameEntry", "actionDeleteEntry"}) {
            QVERIFY2(!f.control<QAction>(name)->isVisible(), name);
        }
        // Of every item in the entry menu, only copying entries and opening in the library stay
        // visible in the search view.
        for (QAction* item : f.control<QMenu>("entryMenu")->actions()) {
            QCOMPARE(item->isVisible(),
                     item->objectName() == QStringLiteral("actionCopyEntries") ||
                         item->objectName() == QStringLiteral("actionOpenInLibrary"));
        }
        QVERIFY(!f.control<QAction>("actionAddBookmark")->isVisible());
        QVERIFY(f.control<QWidget>("libraryBar")->isHidden());
        QVERIFY(!f.control<QWidget>("searchPanel")->isHidden());
        // Focus lands in the search term field, which is why the window was activated first.
        QCOMPARE(QApplication::focusWidget(), f.control<QLineEdit>("searchTerm"));
        QCOMPARE(f.rows(), QStringList());
        // Read-write mode stays set, yet both panes are read-only while searching.
        QVERIFY(f.mainPane()->isReadOnly());
        QVERIFY(f.notePane()->isReadOnly());

        // Returning restores the stored library 乙库 and its three rows, and editing opens up again.
        f.click(1);
        QCOMPARE(w.model().lastCategory(), 1);
        // Back at the library the category was left at.
        QCOMPARE(f.librarySelector()->currentText(), QStringLiteral("乙库"));
        QCOMPARE(f.rows().size(), 3);
        for (const char* name : {"actionNewEntry", "actionNewLibrary", "actionRenameLibrary",
                                 "actionDeleteLibrary", "actionSortLibraries", "actionRenameEntry",
                                 "actionDeleteEntry", "actionAddBookmark"}) {
            QVERIFY2(f.control<QAction>(name)->isVisible(), name);
        }
        // Opening in the library only applies to search results, so it is hidden again.
        QVERIFY(!f.control<QAction>("actionOpenInLibrary")->isVisible());
        QVERIFY(!f.control<QWidget>("libraryBar")->isHidden());
        QVERIFY(f.control<QWidget>("searchPanel")->isHidden());
        QVERIFY(!f.mainPane()->isReadOnly());
    }

    // The older file is upgraded either way; only the read-write row may write it back.
    void olderLibraryIsUpgraded_data() {
        QTest::addColumn<bool>("readWrite");
        QTest::newRow("read-write: written back") << true;
        QTest::newRow("read-only: in memory only") << false;
    }

    void olderLibraryIsUpgraded() {
        QFETCH(bool, readWrite);
        // The fourth argument of MakeLibrary is the format number, 4 here; 旧库 is the only library
        // in category 1.
        f.collection->writeCategory(
            1, {{"旧库", MakeLibrary(NumberedEntries(3, "旧"), "旧序", "", 4)}});
        const std::filesystem::path file = f.collection->libraryFile(1, "旧库");
        const Bytes before = FileBytes(file);
        // No QMname is stored, so the window opens at category 9, and category 1 only loads on the
        // later click.
        f.collection->writeSettings({{"SET", "ZhiDu", readWrite ? "1" : ""}});
        MainWindow& w = f.open();
        // The mode is set before the click so the load sees the intended mode.
        f.setMode(readWrite ? 1 : 0);
        QSignalSpy status(&w, &MainWindow::statusShown);
        f.click(1);

        QCOMPARE(f.rows(), QStringList({"旧1", "旧2", "旧3"}));
        // An upgrade reports progress with 更新: and the entry name, not with 装入:.
        QVERIFY(status.contains(QVariantList{QStringLiteral("更新：旧3")}));
        QCOMPARE(f.mainPane()->toPlainText(), QStringLiteral("旧序\n"));
        f.chooseEntry(1);
        QVERIFY(f.mainPane()->toPlainText().endsWith(QStringLiteral("2\n")));
        // Entry 1's note shows as 注2, so the notes come through the upgrade too.
        QCOMPARE(f.notePane()->toPlainText(), QStringLiteral("注2\n"));

        storage::Container onDisk;
        onDisk.LoadFromFile(file);
        if (readWrite) {
            // Written back, the file reports format 5, item 1 has description L1 and three items,
            // and the file has ten items in total.
            QCOMPARE(storage::FormatNumber(onDisk), 5);
            QCOMPARE(onDisk.GetArrayItem(1).Description, std::string("L1"));
            QCOMPARE(onDisk.GetArrayItem(1).GetList().size(), std::size_t(3));
            QCOMPARE(onDisk.GetCount(), std::size_t(10));
        } else {
            // In read-only mode the upgrade lives only in memory and the file's bytes stay the
            // same.
            QVERIFY(FileBytes(file) == before);
        }
    }

    // Format 6 is newer than the format written back by the upgrade path; the file must be read
    // but never changed.
    void newerFormatShowsPrefaceOnly() {
        f.collection->writeCategory(1, {{"新式", MakeLibrary(NumberedEntries(3), "新序", "", 6)}});
        const Bytes before = FileBytes(f.collection->libraryFile(1, "新式"));
        f.collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "ZhiDu", "1"}});
        MainWindow& w = f.open();
        // The stored read-write mode still applies, yet the pane must refuse typing.
        QCOMPARE(w.model().mode(), workbench::Mode::ReadWrite);
        QCOMPARE(f.mainPane()->toPlainText(), QStringLiteral("新序\n"));
        QCOMPARE(f.rows(), QStringList());
        // Not a layout this program writes: read, never changed.
        QVERIFY(f.mainPane()->isReadOnly());
        QVERIFY(f.close());
        // Closing does not write this file either, so its bytes match the ones read before
        // opening.
        QVERIFY(FileBytes(f.collection->libraryFile(1, "新式")) == before);
    }

    // The page arrows step through the three libraries of category 1 and stop at both ends.
    void pageArrowsStayWithinTheLibraries() {
        writeStandardCollection();
        f.collection->writeSettings({{"SET", "QMname", "1"}});
        MainWindow& w = f.open();
        auto* arrows = f.control<workbench::PageArrows>("pageArrows");
        // The maximum is the last selector index, 2 for three libraries.
        QCOMPARE(arrows->maximum(), 2);
        QSignalSpy status(&w, &MainWindow::statusShown);

        QTest::mouseClick(arrows->leftArrow(), Qt::LeftButton);
        QCOMPARE(arrows->position(), 0);
        QCOMPARE(f.librarySelector()->currentIndex(), 0);
        // Clicking left at position 0 must not reload, so no status text is emitted.
        QCOMPARE(status.count(), 0); // nothing reloaded

        // Three right clicks from 0 reach 1 and 2, and the third stays at 2.
        const QStringList expected = {"乙库", "丙库", "丙库"};
        for (const QString& name : expected) {
            QTest::mouseClick(arrows->rightArrow(), Qt::LeftButton);
            QCOMPARE(f.librarySelector()->currentText(), name);
        }
        QCOMPARE(arrows->position(), 2);
        QCOMPARE(f.rows(), QStringList({"曲1", "曲2"}));

        f.librarySelector()->setCurrentIndex(0);
        // Changing the selector directly moves the arrows back to its index.
        QCOMPARE(arrows->position(), 0);
    }

    void commandsWaitForARunningLoad() {
        writeStandardCollection();
        // Writing category 1 again replaces its three libraries, so 大库 is at index 0; its 3000
        // entries keep the load running long enough to interfere.
        f.collection->writeCategory(1, {{"大库", MakeLibrary(NumberedEntries(3000, "长"))},
                                        {"小库", MakeLibrary(NumberedEntries(2, "短"))}});
        MainWindow& w = f.open();
        bool triedDuringLoad = false;
        bool closedDuringLoad = true;
        // The handler acts on the first 装入: status seen while isLoading is true, fires every
        // command and close once, and records whether the window closed at once.
        connect(&w, &MainWindow::statusShown, this, [&](const QString& text) {
            if (triedDuringLoad || !text.startsWith(QStringLiteral("装入：")) || !w.isLoading()) {
                return;
            }
            // The flag is set first because the commands below can emit more status texts and
            // re-enter this handler.
            triedDuringLoad = true;
            w.categoryButton(9)->click();
            f.librarySelector()->setCurrentIndex(1);
            w.onRefreshList();
            w.onEntryClicked();
            w.onSaveLibrary();
            w.close();
            // closedDuringLoad starts true, but it is only checked after triedDuringLoad confirms
            // this line ran.
            closedDuringLoad = !w.isVisible();
        });
        f.click(1);
        QVERIFY(triedDuringLoad);
        QVERIFY(!closedDuringLoad);
        // None of the commands took effect: still category 1, library 大库, all 3000 rows and no
        // entry chosen.
        QCOMPARE(w.model().currentCategory(), 1);
        QVERIFY(w.categoryButton(1)->isChecked());
        QCOMPARE(f.librarySelector()->currentText(), QStringLiteral("大库"));
        QCOMPARE(f.rows().size(), 3000);
        QCOMPARE(w.model().entryIndex(), -1);
        // The close asked for during the load happens once it has ended.
        QTRY_VERIFY(!w.isVisible());
    }

    // Category 2's catalog names a library that has no file; typing must reach 甲库, and nothing
    // after that may write it.
    void nothingIsWrittenWithoutALibraryOfTheCategory() {
        writeStandardCollection();
        f.collection->writeCatalog(2, {"无文件"});
        f.collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "ZhiDu", "1"}});
        MainWindow& w = f.open();
        const std::filesystem::path first = f.collection->libraryFile(1, "甲库");
        // Entry 0 of 甲库 is editable because ZhiDu 1 gives read-write.
        f.chooseEntry(0);
        QVERIFY(!f.mainPane()->isReadOnly());
        f.mainPane()->moveCursor(QTextCursor::End);
        Type(f.mainPane(), QStringLiteral("新句"));
        f.click(2); // saves the typing into 甲库, then lists a library without a file
        storage::Container saved;
        saved.LoadFromFile(first);
        // Array item 4 holds entry 0's text, and the typed text is the last element of its list.
        QCOMPARE(saved.GetArrayItem(4).GetList().back(), storage::Utf8ToGb18030("新句"));
        // Everything after this must leave these bytes as they are.
        const Bytes afterSwitch = FileBytes(first);

        QCOMPARE(f.librarySelector()->currentText(), QStringLiteral("无文件"));
        QVERIFY(f.mainPane()->isReadOnly());
        QVERIFY(f.notePane()->isReadOnly());
        Type(f.mainPane(), QStringLiteral("不该写入"));
        // The typing had no effect, so the pane stays empty.
        QCOMPARE(f.mainPane()->toPlainText(), QString());
        // Saving, entering the list and closing are all tried directly without a loaded library,
        // and none may touch 甲库.
        w.onSaveLibrary();
        w.onEntryListEntered();
        QVERIFY(f.close());
        QVERIFY(FileBytes(first) == afterSwitch);
    }

    // 缺库 is named in the catalog but has no file; choosing it must save the pending typing
    // elsewhere, then show nothing.
    void aLibraryWithoutItsFileShowsNothing() {
        writeStandardCollection();
        f.collection->writeCatalog(1, {"甲库", "缺库", "乙库"});
        f.collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "ZhiDu", "1"}});
        MainWindow& w = f.open();
        const Bytes before = FileBytes(f.collection->libraryFile(1, "甲库"));
        f.chooseEntry(1);
        Type(f.mainPane(), QStringLiteral("改"));
        f.librarySelector()->setCurrentIndex(1);
        // The typing went to 甲库, which was shown; nothing of it stays on screen.
        QVERIFY(FileBytes(f.collection->libraryFile(1, "甲库")) != before);
        QVERIFY(!w.model().libraryLoaded());
        QCOMPARE(f.rows(), QStringList());
        QCOMPARE(f.mainPane()->toPlainText(), QString());
        QVERIFY(f.mainPane()->isReadOnly());
        // The next library with a file loads normally and becomes editable again.
        f.librarySelector()->setCurrentIndex(2);
        QCOMPARE(f.rows(), QStringList({"词1", "词2", "词3"}));
        QVERIFY(!f.mainPane()->isReadOnly());
    }

    // The same note typing is closed in both modes; only read-write may change the file.
    void closingSavesTypingOnlyInReadWriteMode_data() {
        QTest::addColumn<bool>("readWrite");
        QTest::newRow("read-write") << true;
        QTest::newRow("read-only") << false;
    }

    void closingSavesTypingOnlyInReadWriteMode() {
        QFETCH(bool, readWrite);
        writeStandardCollection();
        // QMli 1 opens the second entry of 甲库, whose note is 注2.
        f.collection->writeSettings(
            {{"SET", "QMname", "1"}, {"SET", "QMli", "1"}, {"SET", "ZhiDu", readWrite ? "1" : ""}});
        const std::filesystem::path file = f.collection->libraryFile(1, "甲库");
        const Bytes before = FileBytes(file);
        f.open();
        Type(f.notePane(), QStringLiteral("批注"));
        QVERIFY(f.close());
        storage::Container saved;
        saved.LoadFromFile(file);
        if (readWrite) {
            // Array item 7 holds that entry's note; the typing sits before 注2 because the caret
            // starts at 0.
            QCOMPARE(saved.GetArrayItem(7).GetList().front(), storage::Utf8ToGb18030("批注注2"));
        } else {
            QVERIFY(FileBytes(file) == before);
        }
    }

    // 坏库 comes first in the catalog and holds bytes that are no library, so it is loaded at start.
    void unreadableLibraryIsReported() {
        writeStandardCollection();
        f.collection->writeCatalog(1, {"坏库", "甲库"});
        const std::string junk = "not a library";
        // The bytes go through storage::WriteFileAtomically as a span of the string's characters,
        // with no terminator.
        storage::WriteFileAtomically(
            f.collection->libraryFile(1, "坏库"),
            std::span(reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size()));
        f.collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "ZhiDu", "1"}});
        // The error prompt is expected before opening because loading happens inside f.open.
        f.prompts.expect(ScriptedPrompts::Kind::Error);
        MainWindow& w = f.open();
        QCOMPARE(f.prompts.calls().size(), 1);
        QVERIFY(f.prompts.calls()[0].text.contains(QStringLiteral("坏库")));
        QCOMPARE(w.model().currentCategory(), 1);
        // The category stays 1 with nothing loaded and nothing editable.
        QVERIFY(!w.model().libraryLoaded());
        QVERIFY(f.mainPane()->isReadOnly());
        f.librarySelector()->setCurrentIndex(1);
        // Choosing 甲库 afterwards loads its five rows and allows editing.
        QCOMPARE(f.rows().size(), 5);
        QVERIFY(!f.mainPane()->isReadOnly());
    }

    // The status tip and the line counter come first, then the margins after a resize.
    void hintsAndLineCounter() {
        writeStandardCollection();
        f.collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "QMli", "0"}});
        f.open();
        // Sending the pane's own status tip goes through the window's handling, which copies it to
        // the message panel.
        QStatusTipEvent tip(f.mainPane()->statusTip());
        QCoreApplication::sendEvent(f.mainPane(), &tip);
        QCOMPARE(f.control<QLabel>("messagePanel")->text(), QStringLiteral("正文"));
        // The counter updates later, so QTRY polls until it shows entry 0's count.
        QTRY_COMPARE(f.control<QLabel>("lineCounter")->text(), QStringLiteral("正文：2行"));
        // The main text keeps the middle two thirds of the text area.
        f.window->resize(1200, 500);
        // Each margin is a sixth of the text area: a 900-pixel area gives margins of 150 and 600
        // pixels of text. QTRY waits for the layout after the resize.
        QTRY_COMPARE(f.control<QWidget>("mainMarginLeft")->width(),
                     f.control<QWidget>("mainTextArea")->width() / 6);
        QCOMPARE(f.control<QWidget>("mainMarginRight")->width(),
                 f.control<QWidget>("mainMarginLeft")->width());
        // Over 100 pixels confirms the margins were really laid out, not left at zero on both
        // sides.
        QVERIFY(f.control<QWidget>("mainMarginLeft")->width() > 100);
    }

    void catalogNamesLeadingOutsideAreNamedOnce() {
        // A sentinel beside the category folders, which the catalog names in
        // three ways.
        const std::filesystem::path sentinel = f.collection->root() / "outside.qmc";
        // The file's bytes are read here and compared again at the end.
        MakeLibrary(NumberedEntries(1, "外")).SaveToFile(sentinel);
        const Bytes sentinelBytes = storage::ReadFileBytes(sentinel);
        f.collection->writeLibrary(1, "甲库", MakeLibrary(NumberedEntries(2)));
        // A climb out through .., an absolute path under the root and a name with a subfolder,
        // each of which must be rejected.
        const std::vector<std::string> hostile = {
            "../../outside", storage::DisplayPath(f.collection->root() / "outside"), "a/b"};
        // 甲库 is the only allowed name, and the other three are kept in this order for the notice.
        f.collection->writeCatalog(1, {"甲库", hostile[0], hostile[1], hostile[2]});
        f.collection->writeCategory(2, {{"乙库", MakeLibrary(NumberedEntries(1))}});
        f.collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "ZhiDu", "1"}});

        // One information prompt is expected while the window opens and becomes active.
        f.prompts.expect(ScriptedPrompts::Kind::Information);
        QVERIFY(f.openActive());
        QCOMPARE(f.prompts.calls().size(), 1);
        const QString catalog = QString::fromStdString(
            storage::DisplayPath(storage::CatalogPath(f.collection->categoryFolder(1))));
        // The notice names the catalog path, then lists the rejected names one per line in catalog
        // order, with no trailing newline.
        QCOMPARE(f.prompts.calls().front().text,
                 QStringLiteral("目录“") + catalog +
                     QStringLiteral("”中的下列库名指向类别文件夹之外，已忽略：\n") +
                     QString::fromStdString(hostile[0]) + u'\n' +
                     QString::fromStdString(hostile[1]) + u'\n' +
                     QString::fromStdString(hostile[2]));
        // Only 甲库 reaches the selector.
        QCOMPARE(f.selectorNames(), QStringList{QStringLiteral("甲库")});

        // Saved, left and chosen again: no second notice, and the file
        // outside was never written.
        f.mainPane()->moveCursor(QTextCursor::End);
        windowfixture::Type(f.mainPane(), QStringLiteral("新句"));
        // Saving then switching between categories 2 and 1 twice reloads the catalog, and the
        // notice must not come back.
        f.pressSave();
        f.click(2);
        f.click(1);
        f.click(2);
        f.click(1);
        QCOMPARE(f.prompts.calls().size(), 1);
        QCOMPARE(f.selectorNames(), QStringList{QStringLiteral("甲库")});
        // Neither the save nor the reloads may write the file outside the category folders.
        QVERIFY(storage::ReadFileBytes(sentinel) == sentinelBytes);
    }
};

// The test class is run through the QM_ISOLATED_TEST_MAIN macro from isolatedtestmain.h.
QM_ISOLATED_TEST_MAIN(WorkbenchWindowTest)

#include "mainwindow_test.moc"
