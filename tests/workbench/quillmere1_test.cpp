// The main window on real widgets (offscreen): start-up, exit, categories,
// library loading and the page arrows, over small temporary collections.
#include "collectionbuilder.h"
#include "platform/singleinstance.h"
#include "storage/fileio.h"
#include "testservices.h"
#include "workbench/controls.h"
#include "workbench/program.h"
#include "workbench/quillmere1.h"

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
using workbench::TQuillmere;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Snapshot of a whole file, compared before and after an action to show whether a library file was
// rewritten.
Bytes fileBytes(const std::filesystem::path& path) {
    return storage::ReadFileBytes(path);
}

/// Types `text` into `widget` as keyboard input (any characters, not only
/// those QTest::keyClicks knows).
void type(QWidget* widget, const QString& text) {
    // Key_unknown carrying the text lets any characters, Chinese included, arrive as typed input.
    // sendEvent delivers both events synchronously, so the text is in the widget when type()
    // returns.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

QString settingValue(const collectionbuilder::Collection& c, const char* key) {
    return QString::fromStdString(c.readSettings().ReadString("SET", key, "<none>"));
}

} // namespace

class WorkbenchWindowTest : public QObject {
    Q_OBJECT

private:
    // Recreated for every test function by init(); root() and m_collection both point into it.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<collectionbuilder::Collection> m_collection;
    // Scripted dialog answers; cleanup() fails the test if they recorded any problems.
    ScriptedPrompts m_prompts;
    testservices::RecordingDesktop m_desktop;
    // Recreated by each open() and reset in cleanup() before the prompts are checked.
    std::unique_ptr<TQuillmere> m_window;

    std::filesystem::path root() const { return m_home->path().toStdString(); }

    /// Category 1 with three libraries, category 9 with two.
    void writeStandardCollection() {
        // Entries are numbered from 1 under the given prefix (甲库 holds 诗1 to 诗5). The second
        // MakeLibrary argument is the preface shown before any entry is chosen; 用户乙 has none.
        m_collection->writeCategory(1, {{"甲库", MakeLibrary(NumberedEntries(5, "诗"), "甲序")},
                                        {"乙库", MakeLibrary(NumberedEntries(3, "词"), "乙序")},
                                        {"丙库", MakeLibrary(NumberedEntries(2, "曲"), "丙序")}});
        m_collection->writeCategory(9, {{"用户甲", MakeLibrary(NumberedEntries(2, "文"), "用户序")},
                                        {"用户乙", MakeLibrary(NumberedEntries(1, "记"))}});
    }

    // An empty programFolder makes the collection root double as the program folder. The window is
    // shown before returning, so tests see the state that start-up produced.
    TQuillmere& open(std::filesystem::path programFolder = {}) {
        m_window = std::make_unique<TQuillmere>(workbench::Services{
            m_prompts, m_desktop, root(), programFolder.empty() ? root() : programFolder});
        m_window->show();
        return *m_window;
    }

    /// Closes the window as the user does (FormClose runs) and forgets it.
    void closeWindow() {
        // close() goes through the window's own close handling, which writes the settings checked
        // afterwards; the reset makes the next open() start from scratch.
        QVERIFY(m_window->close());
        m_window.reset();
    }

    // Looks up a child by object name and ends the whole run with qFatal if it is missing, so
    // tests never dereference a null control.
    template <class T>
    T* control(const char* name) const {
        T* found = m_window->findChild<T*>(QString::fromLatin1(name));
        if (found == nullptr) {
            qFatal("no control %s", name);
        }
        return found;
    }
    QTextEdit* mainPane() const { return control<QTextEdit>("RichMain"); }
    QTextEdit* notePane() const { return control<QTextEdit>("RichZZhBZh"); }
    QComboBox* librarySelector() const { return control<QComboBox>("List"); }
    QListView* entryList() const { return control<QListView>("ListBox1"); }
    // Reads column 0 of every row from the list's model, whatever model the window installed.
    QStringList entryRows() const {
        QStringList rows;
        const QAbstractItemModel* model = entryList()->model();
        for (int i = 0; i < model->rowCount(); ++i) {
            rows << model->index(i, 0).data().toString();
        }
        return rows;
    }
    void click(int category) { m_window->CategoryButton(category)->click(); }
    // Setting the current index is how these tests choose an entry, just as a click in the list
    // would.
    void chooseEntry(int row) { entryList()->setCurrentIndex(entryList()->model()->index(row, 0)); }
    void setMode(int index) { control<QComboBox>("ComBoZhiDu1")->setCurrentIndex(index); }

private slots:
    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        m_collection = std::make_unique<collectionbuilder::Collection>(root());
        m_prompts.reset();
        // Clears what the desktop service recorded, such as started programs, from the previous
        // test.
        m_desktop = {};
    }

    void cleanup() {
        // The window goes first, so any prompt raised while it is torn down is counted in
        // problems() below.
        m_window.reset();
        const QStringList problems = m_prompts.problems();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // With no settings file the window is 8/9 of the work area wide and 10/16 of that high,
    // centred to within a pixel. It opens read-only on category 9 with skin N19 and a white strip.
    void firstStartWithoutSettingsFile() {
        writeStandardCollection();
        TQuillmere& w = open();

        const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
        // Integer division throughout: a 1920-wide work area gives 1920/9*8 = 1704, and 1704/16*10
        // = 1060 for the height.
        const int width = workArea.width() / 9 * 8;
        QCOMPARE(w.size(), QSize(width, width / 16 * 10));
        const QPoint offCentre = w.geometry().center() - workArea.center();
        QVERIFY2(std::abs(offCentre.x()) <= 1 && std::abs(offCentre.y()) <= 1,
                 qPrintable(QStringLiteral("%1, %2").arg(offCentre.x()).arg(offCentre.y())));

        // Category 9's first library, 用户甲, is loaded with no entry chosen (entryIndex -1), so the
        // main pane holds only its preface.
        QCOMPARE(w.model().currentCategory(), 9);
        QVERIFY(m_window->CategoryButton(9)->isChecked());
        QCOMPARE(librarySelector()->currentText(), QStringLiteral("用户甲"));
        QCOMPARE(entryRows(), QStringList({"文1", "文2"}));
        QCOMPARE(mainPane()->toPlainText(), QStringLiteral("用户序\n"));
        QCOMPARE(w.model().entryIndex(), -1);

        QCOMPARE(control<QComboBox>("ComBoZhiDu1")->currentText(), QStringLiteral("只读"));
        QVERIFY(control<QAction>("ZhiDu0")->isChecked());
        QVERIFY(control<QAction>("N19")->isChecked());
        QVERIFY(mainPane()->isReadOnly());
        QVERIFY(notePane()->isReadOnly());
        QVERIFY(!control<QAction>("SaveKU1")->isEnabled());
        QCOMPARE(w.windowTitle(), QStringLiteral("Quillmerev6.00"));
        const QImage strip = control<QWidget>("Panel1")->grab().toImage();
        // Pixel (1, 1) of the grabbed strip stands for the strip's colour under the default skin.
        QCOMPARE(strip.pixelColor(1, 1), QColor(Qt::white));
        QVERIFY(m_desktop.started.isEmpty());
    }

    // The stored JM value picks the checked skin item. Both an empty value and 7 give N19 with the
    // white strip; 1, 2 and 3 give the other items.
    void storedSkinIsChecked_data() {
        QTest::addColumn<QString>("jm");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("whiteStrip");
        QTest::newRow("none: 汉风") << ""
                                    << "N19" << true;
        QTest::newRow("1: 辉煌") << "1"
                                 << "N20" << false;
        QTest::newRow("2: 淡雅") << "2"
                                 << "N30" << false;
        QTest::newRow("3: 光辉") << "3"
                                 << "N57" << false;
        QTest::newRow("7: 汉风") << "7"
                                 << "N19" << true;
    }

    void storedSkinIsChecked() {
        QFETCH(QString, jm);
        QFETCH(QString, item);
        QFETCH(bool, whiteStrip);
        // Only JM is written; no collection is needed for the skin checks.
        m_collection->writeSettings({{"SET", "JM", jm.toStdString()}});
        open();
        QVERIFY(control<QAction>(qPrintable(item))->isChecked());
        const QImage strip = control<QWidget>("Panel1")->grab().toImage();
        QCOMPARE(strip.pixelColor(1, 1) == QColor(Qt::white), whiteStrip);
        // Choosing 汉风 forgets the stored skin.
        control<QAction>("N19")->trigger();
        QVERIFY(control<QAction>("N19")->isChecked());
        QCOMPARE(settingValue(*m_collection, "JM"), QStringLiteral("<none>"));
    }

    // An empty file with the companion's name in the program folder is enough: start-up starts it
    // once, with the arguments 1 and 6.
    void companionProgramIsStartedWhenPresent() {
        QTemporaryDir program;
        QFile companion(program.filePath(QStringLiteral("Lumarch&Buddy.exe")));
        QVERIFY(companion.open(QIODevice::WriteOnly));
        companion.close();
        open(program.path().toStdString());
        QCOMPARE(m_desktop.started.size(), 1);
        QCOMPARE(m_desktop.started[0].program, companion.fileName());
        QCOMPARE(m_desktop.started[0].arguments, QStringList({"1", "6"}));
    }

    // Caption in the TAG section replaces both the window title and the application title. Key 3
    // relabels the YongHuKu button, and the empty value for key 1 leaves ShiciKu with its default
    // caption.
    void tagSectionRelabelsWindowAndButtons() {
        writeStandardCollection();
        m_collection->writeSettings(
            {{"TAG", "Caption", "全唐诗工作台"}, {"TAG", "3", "我的文库"}, {"TAG", "1", ""}});
        TQuillmere& w = open();
        QCOMPARE(w.windowTitle(), QStringLiteral("全唐诗工作台"));
        QCOMPARE(w.applicationTitle(), QStringLiteral("全唐诗工作台"));
        QAbstractButton* userButton = control<QToolButton>("YongHuKu");
        QCOMPARE(userButton->text(), QStringLiteral("我的文库"));
        QCOMPARE(control<QToolButton>("ShiciKu")->text(), QStringLiteral("诗词库"));
        // Going to category 1 and back through the relabelled button shows that the new caption
        // still leads to category 9 and its first library.
        click(1);
        userButton->click();
        QCOMPARE(w.model().currentCategory(), 9);
        QCOMPARE(librarySelector()->currentText(), QStringLiteral("用户甲"));
    }

    // Each row stores QMname, QMni, QMli, QMpos, QMposLen and ZhiDu, then states what start-up
    // should restore from them.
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

        // Library 1 is 乙库 and entry 2 is chosen; a caret of 3 with length 2 selects 3 to 5, and
        // ZhiDu 1 gives read-write.
        QTest::newRow("full position, read-write")
            << 1 << 1 << 2 << 3 << 2 << "1" << 1 << "乙库" << 2 << 3 << 5 << true;
        // Library 7 is past the three libraries, so the first, 甲库, is shown; entry -1 means the
        // preface, caret -1 gives an empty selection at 0, and an empty ZhiDu gives read-only.
        QTest::newRow("library beyond the list: first library")
            << 1 << 7 << -1 << -1 << 9 << "" << 1 << "甲库" << -1 << 0 << 0 << false;
        // With no entry, caret 1 and length 1 select positions 1 to 2 of 丙库's preface.
        QTest::newRow("no entry: caret in the preface")
            << 1 << 2 << -1 << 1 << 1 << "1" << 1 << "丙库" << -1 << 1 << 2 << true;
        // 甲库 has entries 0 to 4, so entry 5 falls back to the preface and the caret to 0.
        QTest::newRow("entry beyond the list: preface")
            << 1 << 0 << 5 << -1 << 0 << "1" << 1 << "甲库" << -1 << 0 << 0 << true;
        // Category 15 has no button, so start-up falls back to category 9 read-only, even with
        // ZhiDu 1, and ignores the stored entry and caret.
        QTest::newRow("no category button (15): user category, read-only")
            << 15 << 0 << 0 << 4 << 0 << "1" << 9 << "用户甲" << -1 << 0 << 0 << false;
        // A QMname of 0 is treated as no stored category: category 9 is shown and the other stored
        // values are ignored.
        QTest::newRow("no stored category")
            << 0 << 1 << 1 << 2 << 0 << "1" << 9 << "用户甲" << -1 << 0 << 0 << false;
        // Only ZhiDu 1 gives read-write; with 2 the stored entry 1 is still restored, read-only.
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
        // Every key is written as text, including negative values such as -1.
        m_collection->writeSettings({{"SET", "QMname", std::to_string(name)},
                                     {"SET", "QMni", std::to_string(library)},
                                     {"SET", "QMli", std::to_string(entry)},
                                     {"SET", "QMpos", std::to_string(caret)},
                                     {"SET", "QMposLen", std::to_string(length)},
                                     {"SET", "ZhiDu", mode.toStdString()}});
        TQuillmere& w = open();

        QCOMPARE(w.model().currentCategory(), wantCategory);
        QCOMPARE(librarySelector()->currentText(), wantLibrary);
        QCOMPARE(w.model().entryIndex(), wantEntry);
        const QModelIndex current = entryList()->currentIndex();
        QCOMPARE(current.isValid() ? current.row() : -1, wantEntry);
        // Entries are numbered from 1, so entry index n shows text ending in n + 1.
        if (wantEntry >= 0) {
            QVERIFY(mainPane()->toPlainText().endsWith(QString::number(wantEntry + 1) + "\n"));
        }
        QCOMPARE(mainPane()->textCursor().selectionStart(), wantStart);
        QCOMPARE(mainPane()->textCursor().selectionEnd(), wantEnd);
        QCOMPARE(w.model().mode() == workbench::Mode::ReadWrite, wantReadWrite);
        QCOMPARE(control<QAction>("ZhiDu1")->isChecked(), wantReadWrite);
        QCOMPARE(mainPane()->isReadOnly(), !wantReadWrite);
    }

    // The position is written on close, read back on the next open, and checked both in the
    // settings file and on screen.
    void exitRecordsPositionAndRestartRestoresIt() {
        writeStandardCollection();
        m_collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "ZhiDu", "1"}});
        TQuillmere& first = open();
        first.resize(640, 420);
        librarySelector()->setCurrentIndex(1);
        chooseEntry(2);
        QTextCursor cursor = mainPane()->textCursor();
        cursor.setPosition(4);
        cursor.setPosition(7, QTextCursor::KeepAnchor);
        mainPane()->setTextCursor(cursor);
        closeWindow();

        // Expected: QMni 1 for 乙库, QMli 2 for the entry, QMpos 4 for the selection start, and
        // QMposLen 3 for 7 - 4, with the size as resized.
        QCOMPARE(settingValue(*m_collection, "QMname"), QStringLiteral("1"));
        QCOMPARE(settingValue(*m_collection, "QMni"), QStringLiteral("1"));
        QCOMPARE(settingValue(*m_collection, "QMli"), QStringLiteral("2"));
        QCOMPARE(settingValue(*m_collection, "QMpos"), QStringLiteral("4"));
        QCOMPARE(settingValue(*m_collection, "QMposLen"), QStringLiteral("3"));
        QCOMPARE(settingValue(*m_collection, "W"), QStringLiteral("640"));
        QCOMPARE(settingValue(*m_collection, "H"), QStringLiteral("420"));
        QCOMPARE(settingValue(*m_collection, "ZhiDu"), QStringLiteral("1"));

        // The second window reads the same settings file the first one wrote when it closed.
        TQuillmere& second = open();
        QCOMPARE(second.size(), QSize(640, 420));
        QCOMPARE(librarySelector()->currentText(), QStringLiteral("乙库"));
        QCOMPARE(second.model().entryIndex(), 2);
        QCOMPARE(mainPane()->textCursor().selectedText(), mainPane()->toPlainText().mid(4, 3));
        QCOMPARE(second.model().mode(), workbench::Mode::ReadWrite);
    }

    // Closing from the search view writes W and H but leaves the stored reading position
    // untouched, so QMposLen, which was never stored, stays absent.
    void exitInSearchViewKeepsStoredPosition() {
        writeStandardCollection();
        m_collection->writeSettings({{"SET", "QMname", "1"},
                                     {"SET", "QMni", "2"},
                                     {"SET", "QMli", "1"},
                                     {"SET", "QMpos", "-1"}});
        TQuillmere& w = open();
        w.resize(500, 300);
        click(workbench::kSearchView);
        closeWindow();
        QCOMPARE(settingValue(*m_collection, "QMname"), QStringLiteral("1"));
        QCOMPARE(settingValue(*m_collection, "QMni"), QStringLiteral("2"));
        QCOMPARE(settingValue(*m_collection, "QMli"), QStringLiteral("1"));
        QCOMPARE(settingValue(*m_collection, "QMpos"), QStringLiteral("-1"));
        QCOMPARE(settingValue(*m_collection, "QMposLen"), QStringLiteral("<none>"));
        QCOMPARE(settingValue(*m_collection, "W"), QStringLiteral("500"));
        QCOMPARE(settingValue(*m_collection, "H"), QStringLiteral("300"));
    }

    // A window resized to within 30 pixels of the screen height keeps the stored W and H of 400
    // and 250, while the position keys are still written (QMname 9 for the default category).
    void exitKeepsSizeOfAFullHeightWindow() {
        writeStandardCollection();
        m_collection->writeSettings({{"SET", "W", "400"}, {"SET", "H", "250"}});
        TQuillmere& w = open();
        QCOMPARE(w.size(), QSize(400, 250));
        const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
        w.resize(420, screenHeight - 30);
        closeWindow();
        QCOMPARE(settingValue(*m_collection, "W"), QStringLiteral("400"));
        QCOMPARE(settingValue(*m_collection, "H"), QStringLiteral("250"));
        QCOMPARE(settingValue(*m_collection, "QMname"), QStringLiteral("9"));
    }

    // Index 1 of the mode selector is read-write. The selector, the ZhiDu actions, the panes'
    // read-only state and the ZhiDu setting are checked to change together.
    void modeSelectorKeepsTheModeInTheSettings() {
        writeStandardCollection();
        TQuillmere& w = open();
        const std::filesystem::path file = m_collection->libraryFile(9, "用户甲");
        const Bytes before = fileBytes(file);
        setMode(1);
        QCOMPARE(w.model().mode(), workbench::Mode::ReadWrite);
        QVERIFY(control<QAction>("ZhiDu1")->isChecked());
        QCOMPARE(settingValue(*m_collection, "ZhiDu"), QStringLiteral("1"));
        QVERIFY(!mainPane()->isReadOnly());
        // The caret starts at position 0, so the typing goes before the preface and is saved as
        // 序言补记用户序.
        type(mainPane(), QStringLiteral("序言补记"));
        // Leaving read-write mode writes what was typed first.
        control<QAction>("ZhiDu0")->trigger();
        QCOMPARE(control<QComboBox>("ComBoZhiDu1")->currentIndex(), 0);
        QVERIFY(control<QAction>("ZhiDu0")->isChecked());
        // Going back to read-only removes the ZhiDu key instead of storing 0.
        QCOMPARE(settingValue(*m_collection, "ZhiDu"), QStringLiteral("<none>"));
        QVERIFY(mainPane()->isReadOnly());
        QVERIFY(fileBytes(file) != before);
        storage::TLMDStringList saved;
        saved.LoadFromFile(file);
        // The check reads item 2's first line, which is where the written preface appears.
        QCOMPARE(saved.GetArrayItem(2).GetList().front(), storage::Utf8ToGb18030("序言补记用户序"));
        QVERIFY(!control<QAction>("SaveKU1")->isEnabled());
    }

    // Focusing the library selector drops the chosen entry and shows the preface, while the entry
    // list keeps row 3 highlighted.
    void enteringTheLibrarySelectorShowsThePreface() {
        writeStandardCollection();
        m_collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "QMli", "3"}});
        TQuillmere& w = open();
        w.activateWindow();
        // The window must be active, or the setFocus calls below have no effect.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        entryList()->setFocus();
        QCOMPARE(w.model().entryIndex(), 3);
        librarySelector()->setFocus(Qt::TabFocusReason);
        QCOMPARE(w.model().entryIndex(), -1);
        QCOMPARE(mainPane()->toPlainText(), QStringLiteral("甲序\n"));
        QCOMPARE(entryList()->currentIndex().row(), 3); // the list keeps its line
    }

    // SET c holds the number of bookmarks and SET 1..c their names. The menu has two other actions
    // ahead of them, so two bookmarks make four actions.
    void bookmarkItemsAreBuiltWhenTheWindowIsShown() {
        writeStandardCollection();
        m_collection->writeSettings({{"SET", "c", "2"},
                                     {"SET", "1", "静夜"},
                                     {"SET", "2", "春晓"},
                                     {"静夜", "QMname", "1"}});
        open();
        const QList<QAction*> items = control<QMenu>("BookmarkMenu")->actions();
        QCOMPARE(items.size(), 4);
        QCOMPARE(items[2]->text(), QStringLiteral("静夜"));
        QCOMPARE(items[3]->text(), QStringLiteral("春晓"));
        // The settings file is changed under the open window; SQup1 rebuilds the menu from it, and
        // the change may not be visible at once, hence QTRY_COMPARE.
        m_collection->writeSettings({{"SET", "c", "1"}, {"SET", "1", "秋思"}});
        control<QAction>("SQup1")->trigger();
        QTRY_COMPARE(control<QMenu>("BookmarkMenu")->actions().size(), 3);
        QCOMPARE(control<QMenu>("BookmarkMenu")->actions()[2]->text(), QStringLiteral("秋思"));
    }

    // With the lock already held, RunProgram shows its notice once, never calls the window
    // factory, and returns 0.
    void secondInstanceShowsNoticeAndNoWindow() {
        QTemporaryDir runtime;
        platform::SingleInstance first(QStringLiteral("Quillmerev6.00"), runtime.path());
        QCOMPARE(first.tryAcquire(), platform::SingleInstance::Result::Acquired);

        platform::SingleInstance second(QStringLiteral("Quillmerev6.00"), runtime.path());
        int notices = 0;
        bool created = false;
        const int status = workbench::RunProgram(
            second, [&] { ++notices; },
            [&]() -> std::unique_ptr<QWidget> {
                created = true;
                return std::make_unique<QWidget>();
            },
            m_prompts);
        QCOMPARE(status, 0);
        QCOMPARE(notices, 1);
        QVERIFY(!created);
    }

    // A forked child takes the lock and ends through _exit, which skips destructors, so the lock
    // file stays behind although its owner has ended.
    void lockOfACrashedInstanceIsTakenOver() {
        QTemporaryDir runtime;
        const pid_t child = fork();
        if (child == 0) {
            // A first instance that ends without releasing its lock.
            QLockFile lock(runtime.filePath(QStringLiteral("Quillmerev6.00.lock")));
            lock.setStaleLockTime(0);
            _exit(lock.tryLock(0) ? 0 : 1);
        }
        int status = 0;
        // The child's exit status 0 confirms that it really acquired the lock before ending.
        QCOMPARE(waitpid(child, &status, 0), child);
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY(QFileInfo::exists(runtime.filePath(QStringLiteral("Quillmerev6.00.lock"))));

        platform::SingleInstance next(QStringLiteral("Quillmerev6.00"), runtime.path());
        // The next instance takes over the lock left behind instead of reporting the program as
        // already running.
        QCOMPARE(next.tryAcquire(), platform::SingleInstance::Result::Acquired);
    }

    // Category 3 has no catalog: choosing it creates QMSystem/0003 and lists nothing. The last
    // category becomes 1.
    void categoryWithoutCatalogCreatesItsFolder() {
        writeStandardCollection();
        m_collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "ZhiDu", "1"}});
        TQuillmere& w = open();
        QVERIFY(!std::filesystem::exists(root() / "QMSystem" / "0003"));
        click(3);
        QCOMPARE(w.model().currentCategory(), 3);
        QCOMPARE(w.model().lastCategory(), 1);
        QVERIFY(std::filesystem::is_directory(root() / "QMSystem" / "0003"));
        QCOMPARE(librarySelector()->count(), 0);
        QCOMPARE(entryRows(), QStringList());
        QCOMPARE(mainPane()->toPlainText(), QString());
        // Read-write mode, but no library of this category: nothing to type into.
        QVERIFY(mainPane()->isReadOnly());
        QVERIFY(notePane()->isReadOnly());
    }

    // QMni 2 first shows 丙库; clicking category 1 again reloads its first library and reports
    // progress per entry, ending with 装入完毕！.
    void reselectingTheCategoryReloadsItsFirstLibrary() {
        writeStandardCollection();
        m_collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "QMni", "2"}});
        TQuillmere& w = open();
        QCOMPARE(librarySelector()->currentText(), QStringLiteral("丙库"));
        QSignalSpy status(&w, &TQuillmere::statusShown);
        click(1);
        QCOMPARE(librarySelector()->currentIndex(), 0);
        QCOMPARE(entryRows(), QStringList({"诗1", "诗2", "诗3", "诗4", "诗5"}));
        QCOMPARE(mainPane()->toPlainText(), QStringLiteral("甲序\n"));
        QVERIFY(status.contains(QVariantList{QStringLiteral("装入：诗5")}));
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("装入完毕！"));
        // The status label shows the last message until a timer clears it; QTRY_COMPARE waits for
        // that without blocking the event loop.
        QCOMPARE(control<QLabel>("bsSkinStatusPanel1")->text(), QStringLiteral("装入完毕！"));
        // The message is cleared by a timer, without holding the window.
        QTRY_COMPARE(control<QLabel>("bsSkinStatusPanel1")->text(), QString());
    }

    // In the search view the library commands are hidden, the find panel replaces Panel1, and both
    // panes become read-only. Going back to category 1 restores all of it, including read-write
    // mode.
    void searchViewAndBack() {
        writeStandardCollection();
        m_collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "QMni", "1"}});
        TQuillmere& w = open();
        w.activateWindow();
        // EditFind can only receive focus in an active window, which the focus check below relies
        // on.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        setMode(1);
        QVERIFY(!mainPane()->isReadOnly());

        click(workbench::kSearchView);
        QCOMPARE(w.model().currentCategory(), workbench::kSearchView);
        QVERIFY(!m_window->CategoryButton(1)->isChecked());
        for (const char* name : {"N49", "N50", "N51", "N52", "N53", "N55", "N56"}) {
            QVERIFY2(!control<QAction>(name)->isVisible(), name);
        }
        // Only NCOPYxm stays visible in the ListPop menu while the search view is shown.
        for (QAction* item : control<QMenu>("ListPop")->actions()) {
            QCOMPARE(item->isVisible(), item->objectName() == QStringLiteral("NCOPYxm"));
        }
        QVERIFY(!control<QAction>("SQadd1")->isVisible());
        QVERIFY(control<QWidget>("Panel1")->isHidden());
        QVERIFY(!control<QWidget>("PanelFind")->isHidden());
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>("EditFind"));
        QCOMPARE(entryRows(), QStringList());
        QVERIFY(mainPane()->isReadOnly());
        QVERIFY(notePane()->isReadOnly());

        click(1);
        QCOMPARE(w.model().lastCategory(), 1);
        QCOMPARE(librarySelector()->currentText(), QStringLiteral("甲库"));
        QCOMPARE(entryRows().size(), 5);
        for (const char* name : {"N49", "N50", "N51", "N52", "N53", "N55", "N56", "SQadd1"}) {
            QVERIFY2(control<QAction>(name)->isVisible(), name);
        }
        QVERIFY(!control<QWidget>("Panel1")->isHidden());
        QVERIFY(control<QWidget>("PanelFind")->isHidden());
        QVERIFY(!mainPane()->isReadOnly());
    }

    // The same older library is opened once in each mode to show that the upgrade is written back
    // only in read-write mode.
    void olderLibraryIsUpgraded_data() {
        QTest::addColumn<bool>("readWrite");
        QTest::newRow("read-write: written back") << true;
        QTest::newRow("read-only: in memory only") << false;
    }

    void olderLibraryIsUpgraded() {
        QFETCH(bool, readWrite);
        // The last MakeLibrary argument, 4, gives the library an older format than the one this
        // program writes.
        m_collection->writeCategory(
            1, {{"旧库", MakeLibrary(NumberedEntries(3, "旧"), "旧序", "", 4)}});
        const std::filesystem::path file = m_collection->libraryFile(1, "旧库");
        const Bytes before = fileBytes(file);
        m_collection->writeSettings({{"SET", "ZhiDu", readWrite ? "1" : ""}});
        TQuillmere& w = open();
        // The mode is set before category 1 is clicked, so the load runs in the chosen mode.
        setMode(readWrite ? 1 : 0);
        QSignalSpy status(&w, &TQuillmere::statusShown);
        click(1);

        QCOMPARE(entryRows(), QStringList({"旧1", "旧2", "旧3"}));
        QVERIFY(status.contains(QVariantList{QStringLiteral("更新：旧3")}));
        QCOMPARE(mainPane()->toPlainText(), QStringLiteral("旧序\n"));
        chooseEntry(1);
        QVERIFY(mainPane()->toPlainText().endsWith(QStringLiteral("2\n")));
        QCOMPARE(notePane()->toPlainText(), QStringLiteral("注2\n"));

        storage::TLMDStringList onDisk;
        onDisk.LoadFromFile(file);
        if (readWrite) {
            // Written back, the file has format 5, an item 1 described as L1 with three lines, and
            // ten items in all.
            QCOMPARE(storage::FormatNumber(onDisk), 5);
            QCOMPARE(onDisk.GetArrayItem(1).Description, std::string("L1"));
            QCOMPARE(onDisk.GetArrayItem(1).GetList().size(), std::size_t(3));
            QCOMPARE(onDisk.GetCount(), std::size_t(10));
        } else {
            QVERIFY(fileBytes(file) == before);
        }
    }

    // Format 6 is newer than this program: only the preface is shown, with no entries, and the
    // main pane stays read-only although the mode is read-write. Closing leaves the file's bytes
    // as they were.
    void newerFormatShowsPrefaceOnly() {
        m_collection->writeCategory(1, {{"新式", MakeLibrary(NumberedEntries(3), "新序", "", 6)}});
        const Bytes before = fileBytes(m_collection->libraryFile(1, "新式"));
        m_collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "ZhiDu", "1"}});
        TQuillmere& w = open();
        QCOMPARE(w.model().mode(), workbench::Mode::ReadWrite);
        QCOMPARE(mainPane()->toPlainText(), QStringLiteral("新序\n"));
        QCOMPARE(entryRows(), QStringList());
        // Not a layout this program writes: read, never changed.
        QVERIFY(mainPane()->isReadOnly());
        closeWindow();
        QVERIFY(fileBytes(m_collection->libraryFile(1, "新式")) == before);
    }

    // For three libraries the arrows run from 0 to 2. Left at 0 changes nothing and reloads
    // nothing, right stops at 丙库, and choosing a library in the selector moves the arrows to
    // match.
    void pageArrowsStayWithinTheLibraries() {
        writeStandardCollection();
        m_collection->writeSettings({{"SET", "QMname", "1"}});
        TQuillmere& w = open();
        auto* arrows = control<workbench::PageArrows>("bsSkinUpDown1");
        QCOMPARE(arrows->maximum(), 2);
        QSignalSpy status(&w, &TQuillmere::statusShown);

        QTest::mouseClick(arrows->leftArrow(), Qt::LeftButton);
        QCOMPARE(arrows->position(), 0);
        QCOMPARE(librarySelector()->currentIndex(), 0);
        QCOMPARE(status.count(), 0); // nothing reloaded

        const QStringList expected = {"乙库", "丙库", "丙库"};
        for (const QString& name : expected) {
            QTest::mouseClick(arrows->rightArrow(), Qt::LeftButton);
            QCOMPARE(librarySelector()->currentText(), name);
        }
        QCOMPARE(arrows->position(), 2);
        QCOMPARE(entryRows(), QStringList({"曲1", "曲2"}));

        librarySelector()->setCurrentIndex(0);
        QCOMPARE(arrows->position(), 0);
    }

    void commandsWaitForARunningLoad() {
        writeStandardCollection();
        m_collection->writeCategory(1, {{"大库", MakeLibrary(NumberedEntries(3000, "长"))},
                                        {"小库", MakeLibrary(NumberedEntries(2, "短"))}});
        TQuillmere& w = open();
        bool triedDuringLoad = false;
        // Starts true and is set only inside the handler, so a false value shows the handler ran
        // while the window was still visible.
        bool closedDuringLoad = true;
        connect(&w, &TQuillmere::statusShown, this, [&](const QString& text) {
            // Acts on the first 装入： progress message that arrives while the window is still
            // loading, and only once.
            if (triedDuringLoad || !text.startsWith(QStringLiteral("装入：")) || !w.isLoading()) {
                return;
            }
            triedDuringLoad = true;
            // Each command below is tried in the middle of the load; the checks that follow show
            // none of them took effect.
            w.CategoryButton(9)->click();
            librarySelector()->setCurrentIndex(1);
            w.ShuaxinListClick();
            w.ListBox1ListBoxClick();
            w.SaveKU1Execute();
            w.close();
            closedDuringLoad = !w.isVisible();
        });
        // The load of 大库's 3000 entries runs inside this click, and the handler above fires from
        // its progress messages.
        click(1);
        QVERIFY(triedDuringLoad);
        QVERIFY(!closedDuringLoad);
        QCOMPARE(w.model().currentCategory(), 1);
        QVERIFY(w.CategoryButton(1)->isChecked());
        QCOMPARE(librarySelector()->currentText(), QStringLiteral("大库"));
        QCOMPARE(entryRows().size(), 3000);
        QCOMPARE(w.model().entryIndex(), -1);
        // The close asked for during the load happens once it has ended.
        QTRY_VERIFY(!w.isVisible());
    }

    // The catalog of category 2 names 无文件, whose file is never written. Typing into 甲库 is saved
    // when leaving it, and after that nothing writes to 甲库 again.
    void nothingIsWrittenWithoutALibraryOfTheCategory() {
        writeStandardCollection();
        m_collection->writeCatalog(2, {"无文件"});
        m_collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "ZhiDu", "1"}});
        TQuillmere& w = open();
        const std::filesystem::path first = m_collection->libraryFile(1, "甲库");
        // Entry 0 is chosen, so the typing is appended to that entry's text, which the check on
        // item 4 finds.
        chooseEntry(0);
        QVERIFY(!mainPane()->isReadOnly());
        mainPane()->moveCursor(QTextCursor::End);
        type(mainPane(), QStringLiteral("新句"));
        click(2); // saves the typing into 甲库, then lists a library without a file
        storage::TLMDStringList saved;
        saved.LoadFromFile(first);
        QCOMPARE(saved.GetArrayItem(4).GetList().back(), storage::Utf8ToGb18030("新句"));
        const Bytes afterSwitch = fileBytes(first);

        QCOMPARE(librarySelector()->currentText(), QStringLiteral("无文件"));
        QVERIFY(mainPane()->isReadOnly());
        QVERIFY(notePane()->isReadOnly());
        // The pane is read-only, so the typing leaves it empty.
        type(mainPane(), QStringLiteral("不该写入"));
        QCOMPARE(mainPane()->toPlainText(), QString());
        // Saving, entering the selector and closing, all with no library loaded, leave 甲库's bytes
        // as they were after the switch.
        w.SaveKU1Execute();
        w.ListEnter();
        closeWindow();
        QVERIFY(fileBytes(first) == afterSwitch);
    }

    // 缺库 is listed without a file. Switching to it saves the typing into 甲库 first, then shows
    // nothing, read-only; 乙库 loads normally afterwards.
    void aLibraryWithoutItsFileShowsNothing() {
        writeStandardCollection();
        m_collection->writeCatalog(1, {"甲库", "缺库", "乙库"});
        m_collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "ZhiDu", "1"}});
        TQuillmere& w = open();
        const Bytes before = fileBytes(m_collection->libraryFile(1, "甲库"));
        chooseEntry(1);
        type(mainPane(), QStringLiteral("改"));
        librarySelector()->setCurrentIndex(1);
        // The typing went to 甲库, which was shown; nothing of it stays on screen.
        QVERIFY(fileBytes(m_collection->libraryFile(1, "甲库")) != before);
        QVERIFY(!w.model().libraryLoaded());
        QCOMPARE(entryRows(), QStringList());
        QCOMPARE(mainPane()->toPlainText(), QString());
        QVERIFY(mainPane()->isReadOnly());
        librarySelector()->setCurrentIndex(2);
        QCOMPARE(entryRows(), QStringList({"词1", "词2", "词3"}));
        QVERIFY(!mainPane()->isReadOnly());
    }

    void closingSavesTypingOnlyInReadWriteMode_data() {
        QTest::addColumn<bool>("readWrite");
        QTest::newRow("read-write") << true;
        QTest::newRow("read-only") << false;
    }

    // The typing goes into the note pane of entry 1, whose note 注2 becomes 批注注2 on close, but only
    // in read-write mode; read-only leaves the file's bytes unchanged.
    void closingSavesTypingOnlyInReadWriteMode() {
        QFETCH(bool, readWrite);
        writeStandardCollection();
        m_collection->writeSettings(
            {{"SET", "QMname", "1"}, {"SET", "QMli", "1"}, {"SET", "ZhiDu", readWrite ? "1" : ""}});
        const std::filesystem::path file = m_collection->libraryFile(1, "甲库");
        const Bytes before = fileBytes(file);
        open();
        type(notePane(), QStringLiteral("批注"));
        closeWindow();
        storage::TLMDStringList saved;
        saved.LoadFromFile(file);
        if (readWrite) {
            QCOMPARE(saved.GetArrayItem(7).GetList().front(), storage::Utf8ToGb18030("批注注2"));
        } else {
            QVERIFY(fileBytes(file) == before);
        }
    }

    void unreadableLibraryIsReported() {
        writeStandardCollection();
        m_collection->writeCatalog(1, {"坏库", "甲库"});
        // The bytes written are not a library, so loading 坏库 fails.
        const std::string junk = "not a library";
        storage::WriteFileAtomically(
            m_collection->libraryFile(1, "坏库"),
            std::span(reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size()));
        m_collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "ZhiDu", "1"}});
        // The error prompt is expected before open() because the failing load happens during
        // start-up.
        m_prompts.expect(ScriptedPrompts::Kind::Error);
        TQuillmere& w = open();
        QCOMPARE(m_prompts.calls().size(), 1);
        QVERIFY(m_prompts.calls()[0].text.contains(QStringLiteral("坏库")));
        QCOMPARE(w.model().currentCategory(), 1);
        // The failed library leaves category 1 shown with nothing loaded and the pane read-only,
        // while choosing 甲库 afterwards loads its five entries read-write.
        QVERIFY(!w.model().libraryLoaded());
        QVERIFY(mainPane()->isReadOnly());
        librarySelector()->setCurrentIndex(1);
        QCOMPARE(entryRows().size(), 5);
        QVERIFY(!mainPane()->isReadOnly());
    }

    void hintsAndLineCounter() {
        writeStandardCollection();
        m_collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "QMli", "0"}});
        open();
        // Sending the pane's own status tip shows its hint in the status label.
        QStatusTipEvent tip(mainPane()->statusTip());
        QCoreApplication::sendEvent(mainPane(), &tip);
        QCOMPARE(control<QLabel>("bsSkinStatusPanel1")->text(), QStringLiteral("正文"));
        // The line counter updates asynchronously; the main pane of entry 0 holds two lines.
        QTRY_COMPARE(control<QLabel>("ZhWenHang")->text(), QStringLiteral("正文：2行"));
        // The main text keeps the middle two thirds of the text area.
        m_window->resize(1200, 500);
        // QTRY_COMPARE waits for the layout to settle after the resize; the left and right panels
        // each get a sixth of PanelMain's width.
        QTRY_COMPARE(control<QWidget>("PanelLeft")->width(),
                     control<QWidget>("PanelMain")->width() / 6);
        QCOMPARE(control<QWidget>("PanelRight")->width(), control<QWidget>("PanelLeft")->width());
        QVERIFY(control<QWidget>("PanelLeft")->width() > 100);
    }
};

int main(int argc, char* argv[]) {
    // Each run gets its own home and runtime folder: no settings, lock or
    // desktop folder of the person running the tests is touched.
    QTemporaryDir home;
    QTemporaryDir runtime;
    // HOME and the XDG variables point into temporary folders, and the runtime folder is where the
    // single-instance lock goes.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    // Created only after the environment is set, so anything Qt reads from these variables at
    // start-up sees the temporary folders.
    QApplication app(argc, argv);
    WorkbenchWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "quillmere1_test.moc"
