// The main window on real widgets (offscreen): undo and redo of the entry
// commands. Each command undone and saved gives back the library file byte
// for byte as it was saved before the command, redone and saved the file as
// the command left it; typing is never lost; the history belongs to the
// library shown; Ctrl+Z and Ctrl+Y in a pane that takes typing stay with the
// pane's typing.
#include "isolatedtestmain.h"
#include "windowfixture.h"
#include "workbench/finddialogs.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

using collectionbuilder::MakeLibrary;
using collectionbuilder::NumberedEntries;
using testservices::ScriptedPrompts;
using windowfixture::Bytes;
using windowfixture::FileBytes;
using windowfixture::Mouse;
using windowfixture::ReadLibrary;
using windowfixture::Stored;
using windowfixture::Type;

// Qt Test runs init before and cleanup after every test slot and every data row, so each test
// starts from a fresh collection and window. Each test then builds its libraries with openStandard
// before doing anything else.
class UndoTest : public QObject {
    Q_OBJECT

private:
    // Rebuilt by reset() in init. verifyFinished in cleanup fails the test on any prompt or file
    // dialog that came unexpectedly, or that was expected and never came.
    windowfixture::WindowFixture f;
    // Holds files outside the collection for the text file command. It lives as long as the test
    // object, so a file may remain from an earlier row, but the WriteOnly open truncates it before
    // each write.
    QTemporaryDir m_files;

    /// Category 1: 甲库 with 诗1 … 诗5, 乙库 with 词1 … 词3; category 9:
    /// 用户库. The window opens on 甲库 in read-write mode, showing entry 0.
    void openStandard() {
        // The libraries and settings are written to disk before the window opens, because the
        // window reads them only at opening. A failing QVERIFY here returns from openStandard
        // alone; the failure is recorded and the calling test goes on.
        f.collection->writeCategory(1, {{"甲库", MakeLibrary(NumberedEntries(5, "诗"), "甲序")},
                                        {"乙库", MakeLibrary(NumberedEntries(3, "词"), "乙序")}});
        f.collection->writeCategory(9, {{"用户库", MakeLibrary(NumberedEntries(2, "文"))}});
        f.collection->writeSettings(
            {{"SET", "QMname", "1"}, {"SET", "QMli", "0"}, {"SET", "ZhiDu", "1"}});
        QVERIFY(f.openActive());
    }
    // Every byte-for-byte check reads this file, since each command in perform acts on 甲库, the
    // library shown at opening.
    std::filesystem::path first() const { return f.collection->libraryFile(1, "甲库"); }
    QAction* undo() const { return f.action("actionUndoEntryStep"); }
    QAction* redo() const { return f.action("actionRedoEntryStep"); }
    QWidget* listViewport() const { return f.entryList()->viewport(); }
    // Gives viewport coordinates, which is what the mouse helpers send to listViewport(). The
    // result is meaningful only while the row is laid out and visible.
    QPoint rowCentre(int row) const {
        return f.entryList()->visualRect(f.entryList()->model()->index(row, 0)).center();
    }
    // Example: numbered("诗", {1, 5}) gives {"诗1", "诗5"}. Numbers may repeat or come out of order,
    // as the paste and move rows of the data need.
    static QStringList numbered(const char* stem, QList<int> numbers) {
        QStringList titles;
        for (const int n : numbers) {
            titles << QString::fromUtf8(stem) + QString::number(n);
        }
        return titles;
    }
    /// Ctrl+Z or Ctrl+Y with the focus in the entry list.
    void keyInList(Qt::Key key) {
        // Shortcuts only reach the active window, and an earlier dialog may have taken activation.
        // Focus in the list keeps a text pane from claiming Ctrl+Z or Ctrl+Y.
        QVERIFY(f.activate());
        f.entryList()->setFocus();
        f.key(key, Qt::ControlModifier);
    }
    /// Drags the row `from` of the entry list onto row `to`.
    void drag(int from, int to) {
        // The press happens at the row's centre. The moves carry Qt::LeftButton as a held button
        // with no button of their own, as move events do, and step away gradually so the list sees
        // a drag begun rather than a click.
        const QPoint start = rowCentre(from);
        QTest::mousePress(listViewport(), Qt::LeftButton, {}, start);
        for (const QPoint& at : {start + QPoint(0, 4), start + QPoint(0, 12), rowCentre(to)}) {
            Mouse(listViewport(), QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        }
        // The release lands on the target row, where the list decides the drop position.
        QTest::mouseRelease(listViewport(), Qt::LeftButton, {}, rowCentre(to));
    }
    /// 替换全部 of `term` by `replacement` in the main text of entry `row`.
    void replaceAll(int row, const QString& term, const QString& replacement) {
        // Clicking the left margin of the main text makes the main pane the active editor, which
        // is checked as 1, so Ctrl+H opens the replace dialog on the main text rather than the
        // note.
        f.chooseEntry(row);
        QTest::mouseClick(f.control<QWidget>("mainMarginLeft"), Qt::LeftButton);
        QCOMPARE(f.window->model().activeEditor(), 1);
        f.key(Qt::Key_H, Qt::ControlModifier);
        auto* dialog = f.window->findChild<workbench::ReplaceDialog*>();
        QVERIFY(dialog != nullptr && dialog->isVisible());
        dialog->FindEdit->setText(term);
        dialog->ReplaceEdit->setText(replacement);
        QTest::mouseClick(dialog->ReplaceAll, Qt::LeftButton);
        // The dialog is closed and the window activated again so that the shortcuts sent
        // afterwards reach the main window.
        dialog->close();
        QVERIFY(f.activate());
    }
    /// Runs the entry command `command` as the user gives it.
    void perform(const QString& command) {
        // Each branch sets up the row selection and queues the scripted answer before triggering,
        // because the action reads the selection when triggered and the prompt appears during the
        // trigger. Rename and delete act on row 2 (诗3). Cut takes rows 1 and 3, leaving 诗1, 诗3,
        // 诗5. Move drags 诗4 to the top.
        if (command == QStringLiteral("new")) {
            f.prompts.expect(ScriptedPrompts::Kind::Input, QStringLiteral("新篇"));
            f.action("actionNewEntry")->trigger();
        } else if (command == QStringLiteral("text file")) {
            const QString path = m_files.filePath(QStringLiteral("蒹葭.txt"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QStringLiteral("蒹葭苍苍，\n白露为霜。\n").toUtf8());
            file.close();
            // Calls the window directly instead of going through a file dialog, so no scripted
            // file dialog is queued. The data expects the new row to be titled after the file's
            // stem, 蒹葭.
            f.window->addEntry(path, true);
        } else if (command == QStringLiteral("rename")) {
            f.chooseEntry(2);
            f.prompts.expect(ScriptedPrompts::Kind::Input, QStringLiteral("改题"));
            f.action("actionRenameEntry")->trigger();
        } else if (command == QStringLiteral("delete")) {
            f.chooseEntry(2);
            f.prompts.expect(ScriptedPrompts::Kind::Confirm);
            f.action("actionDeleteEntry")->trigger();
        } else if (command == QStringLiteral("cut")) {
            f.selectRows({1, 3});
            f.action("actionCutEntries")->trigger();
        } else if (command == QStringLiteral("cut all")) {
            f.entryList()->selectAll();
            f.action("actionCutEntries")->trigger();
        } else if (command == QStringLiteral("paste")) {
            f.selectRows({0, 4});
            // Copies 诗1 and 诗5, the selected rows 0 and 4. The data row expects the pasted copies
            // after 诗5, at the end of the list.
            f.action("actionCopyEntries")->trigger();
            f.action("actionPasteEntries")->trigger();
        } else if (command == QStringLiteral("move")) {
            drag(3, 0);
        } else if (command == QStringLiteral("replace all")) {
            replaceAll(1, QStringLiteral("欲穷"), QStringLiteral("且看"));
        } else {
            // QFAIL returns from perform only, but the failure is already recorded for the running
            // row.
            QFAIL("unknown command");
        }
    }

private slots:
    void init() {
        f.reset();
        QVERIFY(m_files.isValid());
    }
    void cleanup() { f.verifyFinished(); }

    // shownAfterUndo and selectedAfterUndo give the row shown and the rows selected once the step
    // is undone. Example: cut of rows 1 and 3 brings both back selected, with row 1 shown. Cut of
    // every entry leaves no rows, and its undo selects all five with row 0 shown. New and text
    // file append row 5, and their undo shows row 4, the last row left.
    void eachCommandIsUndoneAndRedoneByteForByte_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("step"); // as 撤销 and 重做 name it
        QTest::addColumn<QStringList>("rowsAfter");
        QTest::addColumn<int>("shownAfterUndo");
        QTest::addColumn<QList<int>>("selectedAfterUndo");
        const QStringList all = numbered("诗", {1, 2, 3, 4, 5});
        QTest::newRow("new") << "new"
                             << "新建项目" << (all + QStringList{"新篇"}) << 4 << QList<int>{4};
        QTest::newRow("text file")
            << "text file"
            << "导入文本文件" << (all + QStringList{"蒹葭"}) << 4 << QList<int>{4};
        QTest::newRow("rename") << "rename"
                                << "项目重命名" << QStringList{"诗1", "诗2", "改题", "诗4", "诗5"}
                                << 2 << QList<int>{2};
        QTest::newRow("delete") << "delete"
                                << "删除项目" << numbered("诗", {1, 2, 4, 5}) << 2 << QList<int>{2};
        QTest::newRow("cut") << "cut"
                             << "剪切项目" << numbered("诗", {1, 3, 5}) << 1 << QList<int>{1, 3};
        QTest::newRow("cut every entry")
            << "cut all"
            << "剪切项目" << QStringList{} << 0 << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("paste") << "paste"
                               << "粘贴项目" << numbered("诗", {1, 2, 3, 4, 5, 1, 5}) << 4
                               << QList<int>{4};
        QTest::newRow("move") << "move"
                              << "移动项目" << numbered("诗", {4, 1, 2, 3, 5}) << 3
                              << QList<int>{3};
        QTest::newRow("replace all") << "replace all"
                                     << "替换全部" << all << 1 << QList<int>{1};
    }

    void eachCommandIsUndoneAndRedoneByteForByte() {
        QFETCH(QString, command);
        QFETCH(QString, step);
        QFETCH(QStringList, rowsAfter);
        QFETCH(int, shownAfterUndo);
        QFETCH(QList<int>, selectedAfterUndo);
        openStandard();
        const QStringList rowsBefore = f.rows();
        // A save of the window's own first: typing is no step of the history.
        f.mainPane()->moveCursor(QTextCursor::End);
        Type(f.mainPane(), QStringLiteral("初存"));
        f.pressSave();
        const Bytes saved = FileBytes(first());
        QVERIFY(!undo()->isEnabled());

        perform(command);
        QCOMPARE(f.rows(), rowsAfter);
        QVERIFY(undo()->isEnabled());
        QCOMPARE(undo()->text(), QStringLiteral("撤销") + step);
        QVERIFY(!redo()->isEnabled());
        QCOMPARE(redo()->text(), QStringLiteral("重做"));
        f.pressSave();
        const Bytes after = FileBytes(first());
        // Proves the command changed the file, so that the later equalities with saved and after
        // show real restoring, not an unchanged file.
        QVERIFY(after != saved);

        keyInList(Qt::Key_Z);
        QCOMPARE(f.rows(), rowsBefore);
        // Checks the title list, the item count of 2 × entries + 4, and each entry item's
        // description against the rows now shown.
        QVERIFY_IN_STEP();
        QVERIFY(!undo()->isEnabled());
        QCOMPARE(undo()->text(), QStringLiteral("撤销"));
        QVERIFY(redo()->isEnabled());
        QCOMPARE(redo()->text(), QStringLiteral("重做") + step);
        // The entry the step changed is shown, as the library now holds it.
        QCOMPARE(f.currentRow(), shownAfterUndo);
        // Both the list's current row and the model's entry index must match, so the panes and the
        // list agree on which entry is open.
        QCOMPARE(f.window->model().entryIndex(), shownAfterUndo);
        const workbench::PaneTexts texts = f.window->model().EntryTexts(shownAfterUndo);
        QCOMPARE(f.mainPane()->toPlainText(), QString::fromStdU16String(texts.mainText));
        QCOMPARE(f.notePane()->toPlainText(), QString::fromStdU16String(texts.note));
        QList<int> selected;
        for (const QModelIndex& index : f.entryList()->selectionModel()->selectedIndexes()) {
            selected << index.row();
        }
        // selectedIndexes gives no guaranteed order, so the rows are sorted before comparing them
        // with the ascending lists of the data.
        std::sort(selected.begin(), selected.end());
        QCOMPARE(selected, selectedAfterUndo);
        // The library counts as changed, and the next save writes it.
        QVERIFY(f.action("actionSaveLibrary")->isEnabled());
        f.pressSave();
        QVERIFY(FileBytes(first()) == saved);

        keyInList(Qt::Key_Y);
        QCOMPARE(f.rows(), rowsAfter);
        QVERIFY_IN_STEP();
        QCOMPARE(undo()->text(), QStringLiteral("撤销") + step);
        QVERIFY(!redo()->isEnabled());
        f.pressSave();
        QVERIFY(FileBytes(first()) == after);

        // The menu items do the same as the keys.
        undo()->trigger();
        QCOMPARE(f.rows(), rowsBefore);
        f.pressSave();
        QVERIFY(FileBytes(first()) == saved);
    }

    // The row is the entry that gets typing before the command. Delete and rename act on row 2,
    // cut removes rows 1 and 3, and move drags row 3, so the command always removes, moves or
    // retitles the typed entry.
    void typingBeforeACommandComesBackWithItsUndo_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("row"); // the entry typed into
        QTest::newRow("delete") << "delete" << 2;
        QTest::newRow("cut") << "cut" << 3;
        QTest::newRow("move") << "move" << 3;
        QTest::newRow("rename") << "rename" << 2;
    }

    void typingBeforeACommandComesBackWithItsUndo() {
        QFETCH(QString, command);
        QFETCH(int, row);
        openStandard();
        f.chooseEntry(row);
        f.notePane()->moveCursor(QTextCursor::End);
        Type(f.notePane(), QStringLiteral("未存之字"));
        if (command == QStringLiteral("cut")) {
            // selectRows only adds to the selection and never sets the current index, so the entry
            // with the typing stays the current one while rows 1 and 3 are cut.
            f.selectRows({1, 3}); // the current row stays 3
        }
        if (command != QStringLiteral("move")) {
            perform(command);
        } else {
            drag(row, 0);
        }
        keyInList(Qt::Key_Z);
        QCOMPARE(f.rows(), numbered("诗", {1, 2, 3, 4, 5}));
        f.chooseEntry(row);
        // The pane shows the entry's own note (注3 for row 2, since entries number from 1) and the
        // typing as a second line ending in a newline. This shows the typing was stored into the
        // history before the command and came back with its undo.
        QCOMPARE(f.notePane()->toPlainText(), QStringLiteral("注%1\n未存之字\n").arg(row + 1));
        f.pressSave();
        // The note item holds one stored GB18030 line per pane line, so the typing must have
        // reached the library, not just the pane.
        QCOMPARE(
            ReadLibrary(first()).GetArrayItem(storage::EntryNoteIndex(std::size_t(row))).GetList(),
            (storage::Lines{Stored("注" + std::to_string(row + 1)), Stored("未存之字")}));
    }

    void typingAfterACommandIsKeptByItsRedo() {
        openStandard();
        perform(QStringLiteral("new"));
        // The new entry is appended after the five, so it sits at index 5 and is shown.
        QCOMPARE(f.window->model().entryIndex(), 5);
        Type(f.mainPane(), QStringLiteral("新篇正文"));
        // Undone with the typing still in the pane: the new entry goes, and
        // its typing with it into the history.
        keyInList(Qt::Key_Z);
        QCOMPARE(f.rows(), numbered("诗", {1, 2, 3, 4, 5}));
        // The unsaved typing leaves with the undone entry rather than staying in the pane of
        // another entry.
        QVERIFY(!f.mainPane()->toPlainText().contains(QStringLiteral("新篇正文")));
        keyInList(Qt::Key_Y);
        QCOMPARE(f.rows().last(), QStringLiteral("新篇"));
        QCOMPARE(f.window->model().entryIndex(), 5);
        QVERIFY(f.mainPane()->toPlainText().startsWith(QStringLiteral("新篇正文")));

        // A replace-all undone after more typing into the same text: the
        // text before the replace-all comes back, redo brings the typing.
        replaceAll(5, QStringLiteral("正文"), QStringLiteral("之文"));
        // The pane ends in a newline because the typing was stored as a line before the
        // replace-all ran.
        QCOMPARE(f.mainPane()->toPlainText(), QStringLiteral("新篇之文\n"));
        f.mainPane()->setFocus();
        f.mainPane()->moveCursor(QTextCursor::End);
        Type(f.mainPane(), QStringLiteral("再写"));
        // The typing after the replace-all is stored, and the replace-all step is undone as a
        // whole, so that typing goes too.
        undo()->trigger();
        QCOMPARE(f.mainPane()->toPlainText(), QStringLiteral("新篇正文\n"));
        redo()->trigger();
        // Redo restores the text as it stood when undo ran, with both the replacement and the
        // later typing.
        QCOMPARE(f.mainPane()->toPlainText(), QStringLiteral("新篇之文\n再写\n"));
    }

    void theHistoryBelongsToTheLibraryShown_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("another library") << "library";
        QTest::newRow("another category") << "category";
        QTest::newRow("the search view") << "search";
        QTest::newRow("the library read again (刷新)") << "refresh";
    }

    void theHistoryBelongsToTheLibraryShown() {
        QFETCH(QString, change);
        openStandard();
        perform(QStringLiteral("delete"));
        perform(QStringLiteral("cut"));
        // After one undo there is one step to undo (the delete) and one to redo (the cut), so the
        // clearing can be seen on both actions.
        keyInList(Qt::Key_Z);
        QVERIFY(undo()->isEnabled());
        QVERIFY(redo()->isEnabled());
        if (change == QStringLiteral("library")) {
            f.librarySelector()->setCurrentIndex(1);
            QCOMPARE(f.rows(), numbered("词", {1, 2, 3}));
        } else if (change == QStringLiteral("category")) {
            f.click(9);
        } else if (change == QStringLiteral("search")) {
            f.click(workbench::kSearchView);
        } else {
            f.action("actionRefreshList")->trigger();
        }
        QVERIFY(!undo()->isEnabled());
        QVERIFY(!redo()->isEnabled());
        QCOMPARE(undo()->text(), QStringLiteral("撤销"));
        QCOMPARE(redo()->text(), QStringLiteral("重做"));
        const QStringList rows = f.rows();
        // With the history empty, the keys must not touch the library now shown; equal rows show
        // that nothing changed.
        keyInList(Qt::Key_Z);
        keyInList(Qt::Key_Y);
        QCOMPARE(f.rows(), rows);
        // 甲库 was saved on the way, without 诗3.
        QCOMPARE(storage::EntryCount(ReadLibrary(first())), std::size_t(4));
        if (change != QStringLiteral("refresh")) {
            f.click(1);
            f.librarySelector()->setCurrentIndex(0);
            QCOMPARE(f.rows(), numbered("诗", {1, 2, 4, 5}));
            // Going back to 甲库 does not bring its former history back.
            QVERIFY(!undo()->isEnabled());
        }
    }

    void keysInATypingPaneUndoTheTyping() {
        openStandard();
        perform(QStringLiteral("rename")); // a step in the history; entry 2 shown
        QVERIFY(f.activate());
        f.mainPane()->setFocus();
        f.mainPane()->moveCursor(QTextCursor::End);
        const QString text = f.mainPane()->toPlainText();
        Type(f.mainPane(), QStringLiteral("甲乙"));
        // Sent to the pane, not the window: a pane that takes typing keeps Ctrl+Z for its own
        // text, and the rename stays.
        QTest::keyClick(f.mainPane(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.mainPane()->toPlainText(), text);
        QCOMPARE(f.rows()[2], QStringLiteral("改题")); // the rename stays
        QVERIFY(undo()->isEnabled());
        QTest::keyClick(f.mainPane(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(f.mainPane()->toPlainText(), text + QStringLiteral("甲乙"));
        QCOMPARE(f.rows()[2], QStringLiteral("改题"));
        // The redo of the entry commands stays disabled, because Ctrl+Y only redid the typing.
        QVERIFY(!redo()->isEnabled());

        // The menu item acts on the entry commands wherever the focus is;
        // the typing is stored first and stays.
        undo()->trigger();
        QCOMPARE(f.rows()[2], QStringLiteral("诗3"));
        // The menu action first stores the pane's typing, which leaves the trailing newline, and
        // then undoes the rename, turning row 2 back into 诗3.
        QCOMPARE(f.mainPane()->toPlainText(), text + QStringLiteral("甲乙\n"));

        // In a read-only pane the keys are the entry commands' again.
        f.setMode(0);
        QVERIFY(f.mainPane()->isReadOnly());
        f.mainPane()->setFocus();
        QTest::keyClick(f.mainPane(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(f.rows()[2], QStringLiteral("改题"));
        QCOMPARE(f.mainPane()->toPlainText(), text + QStringLiteral("甲乙\n"));
    }

    void theEditMenuNamesTheSteps() {
        openStandard();
        const QList<QAction*> items = f.control<QMenu>("editMenu")->actions();
        QCOMPARE(items.value(0), undo());
        QCOMPARE(items.value(1), redo());
        QCOMPARE(undo()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(redo()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Y));
        // The panes' pop-up menu keeps 撤销 for typing.
        QVERIFY(f.control<QMenu>("paneMenu")->actions().contains(f.action("actionUndoTyping")));
        QVERIFY(!f.control<QMenu>("editMenu")->actions().contains(f.action("actionUndoTyping")));
        QCOMPARE(undo()->text(), QStringLiteral("撤销"));
        QVERIFY(!undo()->isEnabled());
        QVERIFY(!redo()->isEnabled());

        perform(QStringLiteral("rename"));
        perform(QStringLiteral("move"));
        perform(QStringLiteral("delete"));
        // These are in reverse order of the commands performed above, because each undo names the
        // latest step still done.
        const QStringList names = {"删除项目", "移动项目", "项目重命名"};
        for (qsizetype i = 0; i < names.size(); ++i) {
            QCOMPARE(undo()->text(), QStringLiteral("撤销") + names[i]);
            undo()->trigger();
            QCOMPARE(redo()->text(), QStringLiteral("重做") + names[i]);
        }
        QVERIFY(!undo()->isEnabled());
        QCOMPARE(f.rows(), numbered("诗", {1, 2, 3, 4, 5}));
        redo()->trigger();
        // After the rename is redone, the move is the next step to redo.
        QCOMPARE(redo()->text(), QStringLiteral("重做移动项目"));
        // A new command forgets the steps undone.
        perform(QStringLiteral("paste"));
        // A new command after undoing drops the steps left to redo, so only the paste remains to
        // undo.
        QVERIFY(!redo()->isEnabled());
        QCOMPARE(undo()->text(), QStringLiteral("撤销粘贴项目"));
    }
};

QM_ISOLATED_TEST_MAIN(UndoTest)

#include "undo_test.moc"
