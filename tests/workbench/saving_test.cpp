// The main window on real widgets (offscreen): showing entries and the
// preface, storing typed text, writing the library at its save points, the
// two modes, the active editor, the restored reading position, and that no
// typed character is lost, not even when the library cannot be written.
#include "isolatedtestmain.h"
#include "windowfixture.h"

#include <QAction>
#include <QLabel>
#include <QScrollBar>
#include <csignal>
#include <sys/resource.h>

using collectionbuilder::MakeLibrary;
using collectionbuilder::NumberedEntries;
using testservices::ScriptedPrompts;
using windowfixture::FileBytes;
using windowfixture::ReadLibrary;
using windowfixture::Stored;
using windowfixture::Type;

namespace {

/// While it lives, no file of this process may grow beyond `bytes`: a write
/// past that fails as on a full disk (EFBIG; the signal is ignored). Unlike
/// file permissions this holds for root too.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored so that writing past the limit returns an error instead of ending the
    // process. Only the soft limit is lowered, and the previous values are kept so they can be put
    // back. set() tells whether setrlimit succeeded.
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_before);
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Restores the earlier limits. SIGXFSZ stays ignored afterwards.
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_before); }
    // Not copyable, so the earlier limits are restored exactly once.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool set() const { return m_set; }

private:
    rlimit m_before{};
    bool m_set = false;
};

} // namespace

class SavingTest : public QObject {
    Q_OBJECT

private:
    // One fixture for the whole test object: reset before each test and checked after it.
    windowfixture::WindowFixture f;

    /// Category 1: 甲库 (5 entries) and 乙库 (3 entries).
    void writeCollection() {
        // The three arguments are the entries, the preface and the note. 乙库 is given no note.
        f.collection->writeCategory(
            1, {{"甲库", MakeLibrary(NumberedEntries(5, "诗"), "甲序", "甲注")},
                {"乙库", MakeLibrary(NumberedEntries(3, "词"), "乙序")}});
    }
    std::filesystem::path first() const { return f.collection->libraryFile(1, "甲库"); }
    /// Types a line of its own at the end of `pane`.
    void typeLine(QTextEdit* pane, const QString& text) {
        // Moving to the end first makes the typed text follow whatever the pane already held.
        pane->moveCursor(QTextCursor::End);
        Type(pane, text);
    }

private slots:
    void init() { f.reset(); }
    void cleanup() { f.verifyFinished(); }

    void typingThenAnotherTitleStoresWithoutWriting() {
        writeCollection();
        // Per the mode tests below, ZhiDu "1" opens in read-write and no ZhiDu key opens
        // read-only.
        f.collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "ZhiDu", "1"}});
        QVERIFY(f.openActive());
        // A byte snapshot, so the test can show that storing the typing did not write the file.
        const windowfixture::Bytes before = FileBytes(first());
        f.chooseEntry(1);
        QVERIFY(!f.action("actionSaveLibrary")->isEnabled());
        typeLine(f.mainPane(), QStringLiteral("新句"));
        QVERIFY(f.action("actionSaveLibrary")->isEnabled()); // typing is a change to save

        // Choosing another entry stores the pane into the in-memory library. In these tests entry
        // i's text is item 4+2i and its note item 5+2i, so entry 1's text is item 6.
        f.chooseEntry(3);
        QCOMPARE(f.window->model().entryIndex(), 3);
        QVERIFY(f.window->model().libraryModified());
        QVERIFY(f.action("actionSaveLibrary")->isEnabled());
        QCOMPARE(f.window->model().StringList().GetArrayItem(6).GetList().back(), Stored("新句"));
        QVERIFY(FileBytes(first()) == before); // stored, not written

        // Saving writes the library, after which the file and memory agree and the save action is
        // disabled again.
        f.pressSave();
        QVERIFY(!f.action("actionSaveLibrary")->isEnabled());
        QVERIFY(!f.window->model().libraryModified());
        QCOMPARE(ReadLibrary(first()).GetArrayItem(6).GetList().back(), Stored("新句"));
        QCOMPARE(ReadLibrary(first()), f.window->model().StringList());
    }

    void ctrlSRightAfterTypingWrites() {
        writeCollection();
        f.collection->writeSettings(
            {{"SET", "QMname", "1"}, {"SET", "QMli", "2"}, {"SET", "ZhiDu", "1"}});
        QVERIFY(f.openActive());
        // QMli "2" opens on entry 2, whose note is item 9 (5+2·2). NumberedEntries numbers from 1,
        // so it already holds "注3".
        typeLine(f.notePane(), QStringLiteral("补注"));
        f.pressSave();
        const storage::Container saved = ReadLibrary(first());
        QCOMPARE(saved.GetArrayItem(9).GetList(), (storage::Lines{Stored("注3"), Stored("补注")}));
        QVERIFY(!f.notePane()->document()->isModified());
        QVERIFY(!f.action("actionSaveLibrary")->isEnabled());
        // The message panel says so; no box comes.
        QCOMPARE(f.control<QLabel>("messagePanel")->text(), QStringLiteral("已保存"));
    }

    void keyboardMovementShowsTheEntryItLandsOn() {
        writeCollection();
        f.collection->writeSettings(
            {{"SET", "QMname", "1"}, {"SET", "QMli", "0"}, {"SET", "ZhiDu", "1"}});
        QVERIFY(f.openActive());
        typeLine(f.mainPane(), QStringLiteral("离开前"));
        f.entryList()->setFocus();
        // Key_Down moves from entry 0 to entry 1, shown as the text ending in "2" and the note
        // "注2".
        QTest::keyClick(f.entryList(), Qt::Key_Down);
        QCOMPARE(f.window->model().entryIndex(), 1);
        QVERIFY(f.mainPane()->toPlainText().endsWith(QStringLiteral("2\n")));
        QCOMPARE(f.notePane()->toPlainText(), QStringLiteral("注2\n"));
        // The entry left keeps what was typed into it.
        QCOMPARE(f.window->model().StringList().GetArrayItem(4).GetList().back(), Stored("离开前"));
        // End jumps to the last of the five entries, index 4.
        QTest::keyClick(f.entryList(), Qt::Key_End);
        QCOMPARE(f.window->model().entryIndex(), 4);
        QCOMPARE(f.notePane()->toPlainText(), QStringLiteral("注5\n"));
    }

    void prefaceEditingStoresIntoItems2And3() {
        writeCollection();
        f.collection->writeSettings(
            {{"SET", "QMname", "1"}, {"SET", "QMli", "1"}, {"SET", "ZhiDu", "1"}});
        QVERIFY(f.openActive());
        // Focusing the library selector shows the preface and note (entry index -1) in writable
        // panes.
        f.librarySelector()->setFocus(Qt::TabFocusReason); // ListEnter
        QCOMPARE(f.window->model().entryIndex(), -1);
        QCOMPARE(f.mainPane()->toPlainText(), QStringLiteral("甲序\n"));
        QCOMPARE(f.notePane()->toPlainText(), QStringLiteral("甲注\n"));
        QVERIFY(!f.mainPane()->isReadOnly());
        typeLine(f.mainPane(), QStringLiteral("序二"));
        typeLine(f.notePane(), QStringLiteral("注二"));
        // Choosing entry 0 stores the preface edits into items 2 and 3.
        f.chooseEntry(0);
        const storage::Container& library = f.window->model().StringList();
        QCOMPARE(library.GetArrayItem(2).GetList(),
                 (storage::Lines{Stored("甲序"), Stored("序二")}));
        QCOMPARE(library.GetArrayItem(3).GetList(),
                 (storage::Lines{Stored("甲注"), Stored("注二")}));
        QCOMPARE(library.GetArrayItem(4).GetList().size(), std::size_t(2)); // entry 0 untouched
    }

    void choosingTheModeShownChangesNothing_data() {
        // Four rows: each mode, reached by the menu action or by the selector.
        QTest::addColumn<bool>("readWrite");
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("read-write, menu") << true << true;
        QTest::newRow("read-write, selector") << true << false;
        QTest::newRow("read-only, menu") << false << true;
        QTest::newRow("read-only, selector") << false << false;
    }

    void choosingTheModeShownChangesNothing() {
        QFETCH(bool, readWrite);
        QFETCH(bool, fromMenu);
        writeCollection();
        f.collection->writeSettings({{"SET", "QMname", "1"},
                                     {"SET", "QMli", "0"},
                                     {"SET", "ZhiDu", readWrite ? "1" : "0"},
                                     {"SET", "c", "0"}});
        f.open();
        const windowfixture::Bytes settings = FileBytes(f.collection->settingsFile());
        const windowfixture::Bytes library = FileBytes(first());
        // Only in read-write are the panes writable, so only there can something be typed that
        // must not be stored.
        if (readWrite) {
            typeLine(f.mainPane(), QStringLiteral("未存"));
        }
        if (fromMenu) {
            f.action(readWrite ? "actionReadWrite" : "actionReadOnly")->trigger();
        } else {
            // Selector index 1 is read-write and 0 is read-only.
            f.setMode(readWrite ? 1 : 0);
        }
        QCOMPARE(f.window->model().mode() == workbench::Mode::ReadWrite, readWrite);
        QVERIFY(f.action(readWrite ? "actionReadWrite" : "actionReadOnly")->isChecked());
        QCOMPARE(f.control<QComboBox>("modeSelector")->currentIndex(), readWrite ? 1 : 0);
        // Choosing the mode already shown writes neither file, and any typed text is still only in
        // the pane's modified document.
        QVERIFY(FileBytes(f.collection->settingsFile()) == settings);
        QVERIFY(FileBytes(first()) == library);
        QCOMPARE(f.mainPane()->document()->isModified(), readWrite); // nothing stored either
    }

    void modeInTheSearchViewKeepsThePanesReadOnly() {
        writeCollection();
        f.collection->writeSettings({{"SET", "QMname", "1"}});
        f.open();
        f.click(workbench::kSearchView);
        f.action("actionReadWrite")->trigger();
        QVERIFY(f.action("actionReadWrite")->isChecked());
        QCOMPARE(f.control<QComboBox>("modeSelector")->currentIndex(), 1);
        QCOMPARE(f.collection->readSettings().ReadString("SET", "ZhiDu"), std::string("1"));
        QVERIFY(f.mainPane()->isReadOnly());
        QVERIFY(f.notePane()->isReadOnly());
        f.click(1); // a category: now writable
        QVERIFY(!f.mainPane()->isReadOnly());
        f.setMode(0);
        QVERIFY(f.mainPane()->isReadOnly());
        QCOMPARE(f.collection->readSettings().ReadString("SET", "ZhiDu", "<none>"),
                 std::string("<none>"));
    }

    void readOnlyRenameIsKeptOnlyUntilTheLibraryChanges_data() {
        QTest::addColumn<bool>("switchToReadWrite");
        QTest::newRow("another library: discarded") << false;
        QTest::newRow("read-write and Ctrl+S: written") << true;
    }

    void readOnlyRenameIsKeptOnlyUntilTheLibraryChanges() {
        QFETCH(bool, switchToReadWrite);
        writeCollection();
        f.collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "QMli", "0"}});
        QVERIFY(f.openActive());
        QCOMPARE(f.window->model().mode(), workbench::Mode::ReadOnly);
        const windowfixture::Bytes before = FileBytes(first());
        // Queues the answer "改名" for the next input prompt, which the rename asks.
        f.prompts.expect(ScriptedPrompts::Kind::Input, QStringLiteral("改名"));
        f.action("actionRenameEntry")->trigger();
        QCOMPARE(f.rows().first(), QStringLiteral("改名"));
        QVERIFY(f.action("actionSaveLibrary")->isEnabled());
        // In read-only mode the save action is enabled, but pressing it writes nothing.
        f.pressSave(); // read-only: nothing is written
        QVERIFY(FileBytes(first()) == before);

        if (switchToReadWrite) {
            f.setMode(1);
            f.pressSave();
            // After switching to read-write, the save writes the new name into item 1 (the list of
            // names) and into entry 0's text item as its description.
            QCOMPARE(ReadLibrary(first()).GetArrayItem(1).GetList().front(), Stored("改名"));
            QCOMPARE(ReadLibrary(first()).GetArrayItem(4).Description, Stored("改名"));
        } else {
            // Switching to 乙库 drops the rename: the action turns off, 甲库 shows its old name again,
            // and a later read-write save finds nothing to write.
            f.librarySelector()->setCurrentIndex(1);
            QVERIFY(!f.action("actionSaveLibrary")->isEnabled());
            f.librarySelector()->setCurrentIndex(0);
            QCOMPARE(f.rows().first(), QStringLiteral("诗1"));
            f.setMode(1);
            f.pressSave();
            QVERIFY(FileBytes(first()) == before);
        }
    }

    void marginsAndPanesChooseTheActiveEditor() {
        writeCollection();
        f.collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "QMli", "0"}});
        QVERIFY(f.openActive());
        // Before any click the active editor is 0. The main pane makes it 1 and the note pane 2.
        QCOMPARE(f.window->model().activeEditor(), 0);
        struct Step {
            const char* control;
            QTextEdit* focused;
            int editor;
        };
        // The steps alternate between the panes, so each click has to change the active editor,
        // not just keep it.
        const Step steps[] = {
            {"mainMarginLeft", f.mainPane(), 1},   {"noteMarginTop", f.notePane(), 2},
            {"mainMarginBottom", f.mainPane(), 1}, {"noteMarginBottom", f.notePane(), 2},
            {"mainMarginRight", f.mainPane(), 1},  {"mainMarginTop", f.mainPane(), 1},
        };
        for (const Step& step : steps) {
            QTest::mouseClick(f.control<QWidget>(step.control), Qt::LeftButton);
            QCOMPARE(QApplication::focusWidget(), step.focused);
            QCOMPARE(f.window->model().activeEditor(), step.editor);
        }
        // A press in a pane (RichMainMouseDown).
        QTest::mouseClick(f.notePane()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(f.window->model().activeEditor(), 2);
        QTest::mouseClick(f.mainPane()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(f.window->model().activeEditor(), 1);
    }

    void anyCharacterTypedComesBackUnchanged() {
        writeCollection();
        f.collection->writeSettings(
            {{"SET", "QMname", "1"}, {"SET", "QMli", "4"}, {"SET", "ZhiDu", "1"}});
        // QMli "4" opens entry 4, whose text is item 12 (4+2·4).
        f.open();
        // Outside GBK (𠀀, emoji, the euro sign), no-break and full-width
        // spaces, a tab, a combining accent, a right-to-left word.
        const QString text = QStringLiteral("𠀀😀€\u00a0\u3000\tx\u0301 שלום\n\n末行");
        const QString note = QStringLiteral("🀄︎ 注𪚥");
        // Selecting everything first makes the typing replace the entry's whole text.
        f.mainPane()->selectAll();
        Type(f.mainPane(), text);
        f.notePane()->selectAll();
        Type(f.notePane(), note);
        // Closing the window is a save point, which is what writes the file read below.
        QVERIFY(f.close());

        const storage::Container saved = ReadLibrary(first());
        QCOMPARE(saved.GetArrayItem(12).GetList(),
                 (storage::Lines{Stored("𠀀😀€\u00a0\u3000\tx\u0301 שלום"), "", Stored("末行")}));
        f.open();
        QCOMPARE(f.window->model().entryIndex(), 4);
        // The text as the pane holds it (toPlainText would show the no-break
        // space as a plain one).
        auto raw = [](const QTextEdit* pane) {
            // toRawText keeps the no-break space but separates blocks with U+2029, which is turned
            // back into '\n' for the comparison.
            return pane->document()->toRawText().replace(QChar(0x2029), u'\n');
        };
        // The pane shows one trailing newline more than was typed.
        QCOMPARE(raw(f.mainPane()), text + u'\n');
        QCOMPARE(raw(f.notePane()), note + u'\n');
    }

    void aFailedWriteLosesNothing() {
        writeCollection();
        f.collection->writeSettings(
            {{"SET", "QMname", "1"}, {"SET", "QMli", "1"}, {"SET", "ZhiDu", "1"}});
        QVERIFY(f.openActive());
        const windowfixture::Bytes before = FileBytes(first());
        typeLine(f.mainPane(), QStringLiteral("不可丢失"));
        {
            // A 64-byte limit makes writing the library fail, as the tail comment says.
            const FileSizeLimit full(64); // the library needs more
            // If the limit could not be set, the test stops here instead of passing without a
            // failed write.
            QVERIFY(full.set());

            // The failed save must raise one error prompt, and its text names 甲库.
            f.prompts.expect(ScriptedPrompts::Kind::Error);
            f.pressSave();
            QVERIFY(f.prompts.calls().last().text.contains(QStringLiteral("甲库")));
            QVERIFY(f.control<QLabel>("messagePanel")->text() != QStringLiteral("已保存"));
            QVERIFY(f.window->model().libraryModified());
            QVERIFY(f.action("actionSaveLibrary")->isEnabled());
            QCOMPARE(f.window->model().StringList().GetArrayItem(6).GetList().back(),
                     Stored("不可丢失"));

            // Every other save point stops where the write failed.
            f.prompts.expect(ScriptedPrompts::Kind::Error);
            // The attempt to switch to 乙库 saves first. That save fails, so the selector stays on
            // 甲库 with its five rows.
            f.librarySelector()->setCurrentIndex(1);
            QCOMPARE(f.librarySelector()->currentText(), QStringLiteral("甲库"));
            QCOMPARE(f.rows().size(), 5);
            f.prompts.expect(ScriptedPrompts::Kind::Error);
            // Leaving for another category fails the same way, so category 1 stays checked.
            f.click(9);
            QCOMPARE(f.window->model().currentCategory(), 1);
            QVERIFY(f.window->categoryButton(1)->isChecked());
            f.prompts.expect(ScriptedPrompts::Kind::Error);
            // The mode change fails as well and stays read-write, and the window refuses to close.
            f.setMode(0);
            QCOMPARE(f.window->model().mode(), workbench::Mode::ReadWrite);
            QCOMPARE(f.control<QComboBox>("modeSelector")->currentIndex(), 1);
            f.prompts.expect(ScriptedPrompts::Kind::Error);
            QVERIFY(!f.window->close());
            QVERIFY(f.window->isVisible());

            // The earlier file is still byte for byte as before; the failed write did not cut it
            // short.
            QVERIFY(FileBytes(first()) == before);
            QVERIFY(f.mainPane()->toPlainText().endsWith(QStringLiteral("不可丢失")));
            QVERIFY(f.action("actionSaveLibrary")->isEnabled());
        }
        // Room again: the next save writes everything.
        f.pressSave();
        QVERIFY(!f.action("actionSaveLibrary")->isEnabled());
        QCOMPARE(f.control<QLabel>("messagePanel")->text(), QStringLiteral("已保存"));
        QCOMPARE(ReadLibrary(first()).GetArrayItem(6).GetList().back(), Stored("不可丢失"));
        QVERIFY(f.close());
    }

    void restoredCaretIsFocusedAndInView() {
        // Eighty lines and then "末尾", which the pane must scroll to reach.
        const std::string longText = [] {
            std::string text;
            for (int i = 1; i <= 80; ++i) {
                text += "第" + std::to_string(i) + "行，长夜漫漫。\n";
            }
            return text + "末尾";
        }();
        f.collection->writeCategory(
            1, {{"长库", MakeLibrary({{"短", "短诗", ""}, {"长", longText, ""}})}});
        // The position is counted in QString (UTF-16) units, the same units the pane's cursor
        // uses.
        const int caret = int(QString::fromStdString(longText).indexOf(QStringLiteral("末尾")));
        // QMli "1" opens the long entry. QMpos and QMposLen "2" select the two characters of "末尾".
        f.collection->writeSettings({{"SET", "QMname", "1"},
                                     {"SET", "QMli", "1"},
                                     {"SET", "QMpos", std::to_string(caret)},
                                     {"SET", "QMposLen", "2"}});
        f.open();
        // At 700 by 400 the eighty lines overflow the pane, so showing the caret takes scrolling.
        f.window->resize(700, 400);
        QVERIFY(f.activate());
        QCOMPARE(QApplication::focusWidget(), f.mainPane());
        QCOMPARE(f.mainPane()->textCursor().selectedText(), QStringLiteral("末尾"));
        // Scrolling to the caret may come after layout, hence the polling check.
        QTRY_VERIFY(f.mainPane()->verticalScrollBar()->value() > 0);
        const QRect caretBox = f.mainPane()->cursorRect();
        QVERIFY(f.mainPane()->viewport()->rect().contains(caretBox.center()));

        // Without a caret the entry list has the focus.
        QVERIFY(f.close());
        // Without QMpos the entry list gets the focus, on row 1.
        f.collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "QMli", "1"}});
        QVERIFY(f.openActive());
        QCOMPARE(QApplication::focusWidget(), f.entryList());
        QCOMPARE(f.currentRow(), 1);
    }

    void aLibraryChangedElsewhereIsNotOverwrittenUnasked_data() {
        QTest::addColumn<int>("answer"); // 0 save as new, 1 overwrite, 2 cancel
        QTest::addColumn<bool>("vanished");
        QTest::newRow("save as new") << 0 << false;
        QTest::newRow("overwrite") << 1 << false;
        QTest::newRow("cancel") << 2 << false;
        QTest::newRow("vanished, overwrite") << 1 << true;
        QTest::newRow("vanished, cancel") << 2 << true;
    }

    void aLibraryChangedElsewhereIsNotOverwrittenUnasked() {
        QFETCH(int, answer);
        QFETCH(bool, vanished);
        writeCollection();
        f.collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "ZhiDu", "1"}});
        QVERIFY(f.openActive());
        f.chooseEntry(1);

        // Saves of its own, one after another, ask nothing.
        typeLine(f.mainPane(), QStringLiteral("一句"));
        // Two saves in a row, with no other change to the file, raise no prompt.
        f.pressSave();
        typeLine(f.mainPane(), QStringLiteral("二句"));
        f.pressSave();
        QCOMPARE(f.prompts.calls().size(), 0);
        // Per this check, both typings ended in the same last line of entry 1.
        QCOMPARE(ReadLibrary(first()).GetArrayItem(6).GetList().back(), Stored("一句二句"));

        // Another program on the same collection saves its change meanwhile
        // (or removes the file).
        if (vanished) {
            std::filesystem::remove(first());
        } else {
            storage::Container theirs = ReadLibrary(first());
            // The other program changes item 5, entry 0's note, and saves the file.
            theirs.GetArrayItem(5).SetList({Stored("他人的注")});
            theirs.SaveToFile(first());
        }
        const bool existed = std::filesystem::exists(first());
        const windowfixture::Bytes theirBytes =
            existed ? FileBytes(first()) : windowfixture::Bytes{};

        typeLine(f.mainPane(), QStringLiteral("三句"));
        const std::filesystem::path copy = f.collection->libraryFile(1, "甲库（副本）");
        // Every answer first needs the three-way choice. Saving as new also asks for the new
        // library's name.
        f.prompts.expectChoice(answer);
        if (answer == 0) {
            f.prompts.expect(ScriptedPrompts::Kind::Input, QStringLiteral("甲库（副本）"));
        }
        f.pressSave();

        // The first prompt is the choice. It names the file by DisplayPath and offers, in order,
        // save as new (0), overwrite (1) and cancel (2).
        const ScriptedPrompts::Call& asked = f.prompts.calls().front();
        QCOMPARE(asked.kind, ScriptedPrompts::Kind::Choice);
        QVERIFY(asked.text.contains(QString::fromStdString(storage::DisplayPath(first()))));
        QCOMPARE(asked.choices, (QStringList{QStringLiteral("另存为新库"), QStringLiteral("覆盖"),
                                             QStringLiteral("取消")}));
        const storage::Container& inMemory = f.window->model().StringList();
        // Whatever the answer, memory holds all three typings.
        QCOMPARE(inMemory.GetArrayItem(6).GetList().back(), Stored("一句二句三句"));
        switch (answer) {
        case 0:
            // Their file stays byte for byte; the edit is in a new library,
            // listed like one made with 新建库, and shown from now on.
            QVERIFY(FileBytes(first()) == theirBytes);
            QCOMPARE(ReadLibrary(copy), inMemory);
            QCOMPARE(f.window->model().libraryPath(), copy);
            QCOMPARE(f.selectorNames(), (QStringList{QStringLiteral("甲库"), QStringLiteral("乙库"),
                                                     QStringLiteral("甲库（副本）")}));
            QCOMPARE(f.librarySelector()->currentText(), QStringLiteral("甲库（副本）"));
            f.verifyAgree(f.collection->categoryFolder(1));
            QVERIFY(!f.window->model().libraryModified());
            // The new library is saved without a question.
            typeLine(f.mainPane(), QStringLiteral("四句"));
            f.pressSave();
            QCOMPARE(ReadLibrary(copy).GetArrayItem(6).GetList().back(),
                     Stored("一句二句三句四句"));
            QVERIFY(FileBytes(first()) == theirBytes);
            break;
        case 1:
            // Overwriting writes memory as it is, so the other program's note change is lost, and
            // a removed file is written again.
            QCOMPARE(ReadLibrary(first()), inMemory);
            QVERIFY(!f.window->model().libraryModified());
            QVERIFY(!f.action("actionSaveLibrary")->isEnabled());
            break;
        default:
            // Nothing written; the edit stays in memory, still to be saved.
            QCOMPARE(std::filesystem::exists(first()), existed);
            if (existed) {
                QVERIFY(FileBytes(first()) == theirBytes);
            }
            QVERIFY(!std::filesystem::exists(copy));
            QVERIFY(f.window->model().libraryModified());
            QVERIFY(f.action("actionSaveLibrary")->isEnabled());
            // Leaving the category asks again; cancelled, the category and
            // the edit stay.
            f.prompts.expectChoice(2);
            f.click(2);
            QCOMPARE(f.window->model().currentCategory(), 1);
            QVERIFY(f.window->categoryButton(1)->isChecked());
            QCOMPARE(f.window->model().StringList().GetArrayItem(6).GetList().back(),
                     Stored("一句二句三句"));
            QVERIFY(f.window->model().libraryModified());
            break;
        }
        // No scripted prompt went unused or unexpected.
        QVERIFY(f.prompts.problems().isEmpty());
    }
};

QM_ISOLATED_TEST_MAIN(SavingTest)

#include "saving_test.moc"
