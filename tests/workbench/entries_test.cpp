// The main window on real widgets (offscreen): entry editing. New entries
// and the duplicate-title dialogue, rename, delete, the entry clipboard, the
// title list on the system clipboard, dragging rows, and the rules of the
// entry list's pop-up menu. After every command the rows, the title list and
// the items of the library stay in step.
#include "isolatedtestmain.h"
#include "windowfixture.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>

using collectionbuilder::MakeLibrary;
using collectionbuilder::NumberedEntries;
using testservices::ScriptedPrompts;
using windowfixture::FileBytes;
using windowfixture::Mouse;
using windowfixture::ReadLibrary;
using windowfixture::Stored;
using windowfixture::Type;

// Qt Test runs each private slot below as one test, calling init before it and cleanup after it,
// so every test starts from a reset fixture and ends with the fixture's own final checks.
class EntriesTest : public QObject {
    Q_OBJECT

private:
    // Shared by every test: it holds the collection on disk, the window, the scripted prompts and
    // helpers to reach widgets and actions by object name.
    windowfixture::WindowFixture f;

    /// Category 1: 甲库 with 诗1 … 诗5, 乙库 with 词1 … 词3; category 9: 用户库
    /// with 文1, 文2. The window opens on 甲库 in read-write mode, showing
    /// entry `entry`.
    void openStandard(int entry = 0) {
        // Each library has its entries from NumberedEntries plus a preface text (甲序, 乙序); 用户库 gets
        // no preface argument.
        f.collection->writeCategory(1, {{"甲库", MakeLibrary(NumberedEntries(5, "诗"), "甲序")},
                                        {"乙库", MakeLibrary(NumberedEntries(3, "词"), "乙序")}});
        f.collection->writeCategory(9, {{"用户库", MakeLibrary(NumberedEntries(2, "文"))}});
        // QMli carries `entry`, and the check after opening confirms that the window comes up
        // showing that entry.
        f.collection->writeSettings({{"SET", "QMname", "1"},
                                     {"SET", "QMli", std::to_string(entry)},
                                     {"SET", "ZhiDu", "1"}});
        QVERIFY(f.openActive());
        QCOMPARE(f.window->model().entryIndex(), entry);
    }
    // The file of the library that openStandard opens; tests read it back after a save to see what
    // reached the disk.
    std::filesystem::path first() const { return f.collection->libraryFile(1, "甲库"); }
    QWidget* listViewport() const { return f.entryList()->viewport(); }
    // In viewport coordinates, which is what the mouse events sent to listViewport() expect.
    QPoint rowCentre(int row) const {
        return f.entryList()->visualRect(f.entryList()->model()->index(row, 0)).center();
    }
    // Builds the expected row titles, e.g. numbered("诗", {1, 3}) gives 诗1, 诗3.
    QStringList numbered(const char* stem, QList<int> numbers) const {
        QStringList titles;
        for (const int n : numbers) {
            titles << QString::fromUtf8(stem) + QString::number(n);
        }
        return titles;
    }

private slots:
    void init() { f.reset(); }
    void cleanup() { f.verifyFinished(); }

    void newEntryIsAddedAndShown() {
        // Entry 1 is 诗2, whose main text sits in item 2·1 + 4 = 6, which is the item checked
        // further down.
        openStandard(1);
        f.mainPane()->moveCursor(QTextCursor::End);
        Type(f.mainPane(), QStringLiteral("改过"));
        // The answer carries surrounding blanks, and the row that appears is the trimmed title.
        f.prompts.expect(ScriptedPrompts::Kind::Input, QStringLiteral("  新诗  "));
        f.action("actionNewEntry")->trigger();
        QCOMPARE(f.prompts.calls().last().title, f.window->applicationTitle());
        QCOMPARE(f.prompts.calls().last().text, QStringLiteral("请输入你想新建的名称:"));
        QCOMPARE(f.rows().last(), QStringLiteral("新诗"));
        // Five entries existed, so the new one is row and entry 5, and it becomes the one shown.
        QCOMPARE(f.currentRow(), 5);
        QCOMPARE(f.window->model().entryIndex(), 5);
        // A new entry has one empty line of text and one empty note line, which the panes show as
        // "\n".
        QCOMPARE(f.mainPane()->toPlainText(), QStringLiteral("\n"));
        QCOMPARE(f.notePane()->toPlainText(), QStringLiteral("\n"));
        QVERIFY(f.action("actionSaveLibrary")->isEnabled());
        QVERIFY_IN_STEP();
        // The entry shown before keeps its typing.
        QCOMPARE(f.window->model().StringList().GetArrayItem(6).GetList().back(), Stored("改过"));

        // The 操作 menu's item does the same; an empty answer adds nothing.
        f.prompts.expect(ScriptedPrompts::Kind::Input, QStringLiteral("   "));
        f.action("actionNewEntry")->trigger();
        // Still the six rows from the first command.
        QCOMPARE(f.rows().size(), 6);
        f.pressSave();
        const storage::Container saved = ReadLibrary(first());
        // 16 items are the 4 before the entries plus 2 for each of 6 entries; the new entry, row
        // 5, has its main item at 2·5 + 4 = 14.
        QCOMPARE(saved.GetCount(), std::size_t(16));
        QCOMPARE(saved.GetArrayItem(14).Description, Stored("新诗"));
        QCOMPARE(saved.GetArrayItem(14).GetList(), storage::Lines{std::string()});
    }

    // Each row scripts the answers to the dialogue that addEntry opens when a title already
    // exists, ignoring letter case.
    void duplicateTitleDialogue_data() {
        QTest::addColumn<QString>("title");
        // "yes" and "no" answer a confirmation; "=x" answers the name prompt with x.
        QTest::addColumn<QStringList>("script"); // "yes", "no", or "=answer"
        // The titles named in the confirmation questions, in the order they are asked.
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QString>("added"); // empty: nothing added

        // "LI BAI" matches the existing "Li Bai" ignoring letter case; declining to re-enter the
        // name ends the dialogue with nothing added.
        QTest::newRow("declined") << "LI BAI" << QStringList{"no"} << QStringList{"LI BAI"} << "";
        // A blank new name is treated like an empty answer, so nothing is added.
        QTest::newRow("blanks as the new name")
            << "li bai" << QStringList{"yes", "=   "} << QStringList{"li bai"} << "";
        QTest::newRow("a new name")
            << "Li bai" << QStringList{"yes", "=杜甫"} << QStringList{"Li bai"} << "杜甫";
        // The new name 诗3 is itself taken, so the dialogue asks a second time before 王维 is
        // accepted.
        QTest::newRow("a second duplicate")
            << "LI BAI" << QStringList{"yes", "=诗3", "yes", "=王维"}
            << QStringList{"LI BAI", "诗3"} << "王维";
        // A title that matches nothing is added without a single prompt.
        QTest::newRow("no duplicate") << "Li Bai 2" << QStringList{} << QStringList{} << "Li Bai 2";
    }

    void duplicateTitleDialogue() {
        QFETCH(QString, title);
        QFETCH(QStringList, script);
        QFETCH(QStringList, questions);
        QFETCH(QString, added);
        f.collection->writeCategory(
            1, {{"甲库", MakeLibrary({{"诗3", "", ""}, {"Li Bai", "床前明月光", ""}})}});
        f.collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "QMli", "1"}});
        f.open();
        // Queues the answers in script order; prompts are answered first in, first out.
        for (const QString& step : script) {
            if (step.startsWith(u'=')) {
                f.prompts.expect(ScriptedPrompts::Kind::Input, step.mid(1));
            } else {
                f.prompts.expect(ScriptedPrompts::Kind::Confirm, {}, step == QStringLiteral("yes"));
            }
        }
        f.window->addEntry(title);
        QStringList asked;
        // Confirmation texts are collected for comparison; every input prompt must be the same
        // name request as for a new entry.
        for (const ScriptedPrompts::Call& call : f.prompts.calls()) {
            if (call.kind == ScriptedPrompts::Kind::Confirm) {
                asked << call.text;
            } else {
                QCOMPARE(call.text, QStringLiteral("请输入你想新建的名称:"));
            }
        }
        QStringList expected;
        for (const QString& duplicate : questions) {
            expected << QStringLiteral("[") + duplicate +
                            QStringLiteral("] 已经存在！是否要重新输入名称？");
        }
        QCOMPARE(asked, expected);
        QStringList rows = {QStringLiteral("诗3"), QStringLiteral("Li Bai")};
        if (!added.isEmpty()) {
            rows << added;
        }
        QCOMPARE(f.rows(), rows);
        // When something is added, the new last entry (row 2) is shown; otherwise entry 1 stays
        // shown.
        QCOMPARE(f.window->model().entryIndex(), added.isEmpty() ? 1 : 2);
        QVERIFY_IN_STEP();
    }

    void renameFollowsItsRules_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("title");
        // Blanks around the answer are trimmed from the title.
        QTest::newRow("new name") << "  春眠  "
                                  << "春眠";
        // Renaming to another entry's title is allowed, so two rows may share a title.
        QTest::newRow("another entry's name") << "诗1"
                                              << "诗1";
        // The answer equals the current title 诗2, which is why only this row leaves the library
        // unmodified.
        QTest::newRow("letter case only") << "诗2"
                                          << "诗2";
        // Characters outside GBK must survive the save, since the stored description is compared
        // after pressSave.
        QTest::newRow("outside GBK") << "𠀀 😀"
                                     << "𠀀 😀";
    }

    void renameFollowsItsRules() {
        QFETCH(QString, answer);
        QFETCH(QString, title);
        openStandard(1);
        // openStandard(1) shows 诗2, so the pop-up menu's rename acts on row 1, and its main item
        // is 2·1 + 4 = 6.
        f.prompts.expect(ScriptedPrompts::Kind::Input, answer);
        f.action("entryMenuRename")->trigger();
        QCOMPARE(f.prompts.calls().last().text, QStringLiteral("请输入新的名称:"));
        QCOMPARE(f.rows()[1], title);
        QCOMPARE(f.window->model().libraryModified(), title != QStringLiteral("诗2"));
        QVERIFY_IN_STEP();
        f.pressSave();
        QCOMPARE(ReadLibrary(first()).GetArrayItem(6).Description, Stored(title.toStdString()));
    }

    void renameOfLetterCaseAloneChangesNothing() {
        f.collection->writeCategory(1,
                                    {{"甲库", MakeLibrary({{"Spring", "", ""}, {"x", "", ""}})}});
        f.collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "QMli", "0"}});
        f.open();
        f.prompts.expect(ScriptedPrompts::Kind::Input, QStringLiteral("SPRING"));
        // "SPRING" differs from "Spring" only in letter case, so the title, the modified flag and
        // the save action all stay as they were.
        f.action("actionRenameEntry")->trigger();
        QCOMPARE(f.rows().first(), QStringLiteral("Spring"));
        QVERIFY(!f.window->model().libraryModified());
        QVERIFY(!f.action("actionSaveLibrary")->isEnabled());
        // Without a shown entry (the preface) there is nothing to rename.
        f.librarySelector()->setFocus(Qt::TabFocusReason);
        f.window->onEntryListEntered();
        f.action("actionRenameEntry")->trigger();
    }

    // Columns: the answer to the confirmation and whether the Delete key is used instead of the
    // menu action.
    void deleteAsksAndShowsTheFirstEntry_data() {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("byKey");
        QTest::newRow("是, from the menu") << true << false;
        QTest::newRow("是, Delete key") << true << true;
        QTest::newRow("否") << false << false;
    }

    void deleteAsksAndShowsTheFirstEntry() {
        QFETCH(bool, yes);
        QFETCH(bool, byKey);
        // Entry 2 is 诗3; the typing below goes into the entry that is then deleted.
        openStandard(2);
        Type(f.mainPane(), QStringLiteral("随之而去"));
        f.prompts.expect(ScriptedPrompts::Kind::Confirm, {}, yes);
        if (byKey) {
            f.entryList()->setFocus();
            QTest::keyClick(f.entryList(), Qt::Key_Delete);
        } else {
            f.action("actionDeleteEntry")->trigger();
        }
        QCOMPARE(f.prompts.calls().last().text, QStringLiteral("真的要删除项目 [诗3] 吗??"));
        // A refusal leaves the five rows, the shown entry and the unsaved typing alone.
        if (!yes) {
            QCOMPARE(f.rows().size(), 5);
            QCOMPARE(f.window->model().entryIndex(), 2);
            QVERIFY(f.mainPane()->document()->isModified());
            return;
        }
        QCOMPARE(f.rows(), numbered("诗", {1, 2, 4, 5}));
        QCOMPARE(f.currentRow(), 0);
        QCOMPARE(f.window->model().entryIndex(), 0);
        // After a deletion the first entry, 诗1, is shown.
        QVERIFY(f.mainPane()->toPlainText().endsWith(QStringLiteral("1\n")));
        QVERIFY_IN_STEP();
        f.pressSave();
        const storage::Container saved = ReadLibrary(first());
        // 12 items: 4 before the entries and 2 for each of the 4 entries left.
        QCOMPARE(saved.GetCount(), std::size_t(12));
        // Starting at item 4, the first entry item, no line anywhere holds the typing, so it went
        // with the deleted entry and was not written into another.
        for (std::size_t i = 4; i < saved.GetCount(); ++i) {
            for (const std::string& line : saved.GetArrayItem(i).GetList()) {
                QVERIFY(line.find(Stored("随之而去")) == std::string::npos);
            }
        }
    }

    void theLastEntryIsNeverDeleted() {
        // A library with a single entry, 独1.
        f.collection->writeCategory(1, {{"独库", MakeLibrary(NumberedEntries(1, "独"))}});
        f.collection->writeSettings(
            {{"SET", "QMname", "1"}, {"SET", "QMli", "0"}, {"SET", "ZhiDu", "1"}});
        f.open();
        f.action("entryMenuDelete")->trigger(); // no question, nothing removed
        QCOMPARE(f.rows(), QStringList{QStringLiteral("独1")});
        QVERIFY(!f.window->model().libraryModified());
    }

    void cuttingEveryEntryLeavesThePreface() {
        // Entry 3 is 诗4, whose main item is 2·3 + 4 = 10, the item checked after the paste.
        openStandard(3);
        Type(f.mainPane(), QStringLiteral("剪前所写"));
        f.entryList()->selectAll();
        f.action("actionCutEntries")->trigger();
        QCOMPARE(f.rows(), QStringList());
        // With no entries left nothing is shown, and the main pane falls back to the preface 甲序.
        QCOMPARE(f.window->model().entryIndex(), -1);
        QCOMPARE(f.mainPane()->toPlainText(), QStringLiteral("甲序\n"));
        // Only the 4 items before the entries remain, and the save writes exactly those.
        QCOMPARE(f.window->model().StringList().GetCount(), std::size_t(4));
        QVERIFY(f.action("actionSaveLibrary")->isEnabled());
        f.pressSave();
        QCOMPARE(ReadLibrary(first()).GetCount(), std::size_t(4));

        // Pasted back, in the same order, typing included.
        f.action("actionPasteEntries")->trigger();
        // The clipboard kept all five entries in their row order, and the paste appends them to
        // the now empty list.
        QCOMPARE(f.rows(), numbered("诗", {1, 2, 3, 4, 5}));
        QVERIFY_IN_STEP();
        QVERIFY(f.window->model().StringList().GetArrayItem(10).GetList().front().starts_with(
            Stored("剪前所写")));
        // Pasting adds rows but does not change which entry is shown, here none.
        QCOMPARE(f.window->model().entryIndex(), -1); // paste leaves the display alone
    }

    void cuttingSomeEntriesKeepsTheRest() {
        openStandard(0);
        f.librarySelector()->setFocus(Qt::TabFocusReason); // the preface
        f.mainPane()->moveCursor(QTextCursor::End);
        Type(f.mainPane(), QStringLiteral("序中所写"));
        // Rows 1 and 3 are 诗2 and 诗4.
        f.selectRows({1, 3});
        f.action("actionCutEntries")->trigger();
        QCOMPARE(f.rows(), numbered("诗", {1, 3, 5}));
        // After the cut, entry 0 is shown even though the preface was on display before.
        QCOMPARE(f.window->model().entryIndex(), 0);
        QVERIFY_IN_STEP();
        // The preface keeps what was typed into it.
        QCOMPARE(f.window->model().StringList().GetArrayItem(2).GetList().back(),
                 Stored("序中所写"));
        // Two cut entries of two items each.
        QCOMPARE(f.window->model().StringListCopy1().GetCount(), std::size_t(4));
    }

    void pastingTwiceAndIntoAnotherLibrary() {
        // Entry 4, 诗5, stays shown through both pastes.
        openStandard(4);
        // Selected as 2, 0, yet pasted as 诗1, 诗3: the clipboard follows row order, not selection
        // order.
        f.selectRows({2, 0});
        f.action("actionCopyEntries")->trigger();
        QVERIFY(!f.window->model().libraryModified()); // copying changes nothing
        f.action("actionPasteEntries")->trigger();
        f.action("actionPasteEntries")->trigger();
        // Each paste appends the same two entries; the clipboard is not emptied by pasting.
        QCOMPARE(f.rows(), numbered("诗", {1, 2, 3, 4, 5, 1, 3, 1, 3}));
        QCOMPARE(f.window->model().entryIndex(), 4);
        QVERIFY_IN_STEP();

        f.librarySelector()->setCurrentIndex(1); // saves 甲库
        // 22 items = 4 + 2·9 entries.
        QCOMPARE(ReadLibrary(first()).GetCount(), std::size_t(22));
        f.action("actionPasteEntries")->trigger();
        QCOMPARE(f.rows(), (QStringList{"词1", "词2", "词3", "诗1", "诗3"}));
        QVERIFY_IN_STEP();

        f.click(9); // saves 乙库
        // 14 items = 4 + 2·5 entries, the three 词 entries and the two pasted.
        QCOMPARE(ReadLibrary(f.collection->libraryFile(1, "乙库")).GetCount(), std::size_t(14));
        f.action("actionPasteEntries")->trigger();
        QCOMPARE(f.rows(), (QStringList{"文1", "文2", "诗1", "诗3"}));
        // In 用户库, 诗1 is pasted at row 2, so its note is item 2·2 + 5 = 9; in 甲库 it is row 0, note
        // item 5.
        QCOMPARE(f.window->model().StringList().GetArrayItem(9).GetList(),
                 ReadLibrary(first()).GetArrayItem(5).GetList()); // 诗1's note
        QVERIFY_IN_STEP();
    }

    void pasteNeedsALibraryOfTheCategory() {
        openStandard(0);
        f.selectRows({0});
        f.action("actionCopyEntries")->trigger();
        // Every command below needs a library of the shown category, so each does nothing.
        f.click(3); // no catalog: no library
        f.action("actionPasteEntries")->trigger();
        f.action("actionCutEntries")->trigger();
        f.window->addEntry(QStringLiteral("无处可加"));
        QCOMPARE(f.rows(), QStringList());
        QVERIFY(!f.window->model().libraryModified());
        // The two items of the entry copied from 甲库 are still on the clipboard.
        QCOMPARE(f.window->model().StringListCopy1().GetCount(), std::size_t(2));
    }

    void newEntryNeedsALibraryOfTheCategory() {
        openStandard(0);
        f.click(3); // no catalog: no library
        // No title is asked for (an unexpected prompt fails the test).
        f.action("actionNewEntry")->trigger();
        QCOMPARE(f.rows(), QStringList());
        QVERIFY(!f.window->model().libraryModified());
    }

    // Each row drags the entry at `from` and releases it at `drop`; `order` gives the resulting
    // titles by number.
    void dragMovesTheCurrentEntry_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("drop"); // a row number, "below", "outside"
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("row 2 on row 0") << 2 << "0" << QList<int>{3, 1, 2, 4, 5};
        // The dragged entry ends at the drop row: 诗1 goes from row 0 to row 3, and the rows
        // between move up one.
        QTest::newRow("row 0 on row 3") << 0 << "3" << QList<int>{2, 3, 4, 1, 5};
        // Releasing in empty space under the rows moves the entry to the end.
        QTest::newRow("below the last row") << 1 << "below" << QList<int>{1, 3, 4, 5, 2};
        QTest::newRow("on itself") << 2 << "2" << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("outside the list") << 2 << "outside" << QList<int>{1, 2, 3, 4, 5};
    }

    void dragMovesTheCurrentEntry() {
        QFETCH(int, from);
        QFETCH(QString, drop);
        QFETCH(QList<int>, order);
        // Row 4 is shown before the press, so the press on `from` visibly changes the shown entry.
        openStandard(4);
        // The note pane shows 注 + the entry number, e.g. 注3 for row 2, which is used to follow the
        // dragged entry.
        const QString shown = QStringLiteral("注%1\n").arg(from + 1);
        QPoint target;
        if (drop == QStringLiteral("below")) {
            // Near the bottom edge of the viewport, checked to lie more than 20 pixels below the
            // last row's centre so it hits no row.
            target = QPoint(rowCentre(4).x(), listViewport()->height() - 3);
            QVERIFY(target.y() > rowCentre(4).y() + 20);
        } else if (drop == QStringLiteral("outside")) {
            // A negative x is left of the viewport, so the release happens outside the list.
            target = QPoint(-40, rowCentre(0).y());
        } else {
            target = rowCentre(drop.toInt());
        }
        const QPoint start = rowCentre(from);
        QTest::mousePress(listViewport(), Qt::LeftButton, {}, start);
        QCOMPARE(f.window->model().entryIndex(), from); // the press shows the entry
        QCOMPARE(f.notePane()->toPlainText(), shown);
        // Two short steps and then the target, sent as moves with the left button held.
        for (const QPoint& at : {start + QPoint(0, 4), start + QPoint(0, 12), target}) {
            Mouse(listViewport(), QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        }
        QTest::mouseRelease(listViewport(), Qt::LeftButton, {}, target);

        QStringList expected;
        for (const int n : order) {
            expected << QStringLiteral("诗%1").arg(n);
        }
        QCOMPARE(f.rows(), expected);
        QVERIFY_IN_STEP();
        // The row where the dragged entry ended, e.g. row 2 on row 0 gives order {3, 1, 2, 4, 5}
        // and 3 at position 0.
        const int at = int(order.indexOf(from + 1));
        QCOMPARE(f.currentRow(), at);
        QCOMPARE(f.window->model().entryIndex(), at);
        QCOMPARE(f.notePane()->toPlainText(), shown); // still the moved entry
        // A drop that leaves the order as it was must not mark the library as modified.
        const bool moved = expected != numbered("诗", {1, 2, 3, 4, 5});
        QCOMPARE(f.window->model().libraryModified(), moved);
        QCOMPARE(f.action("actionSaveLibrary")->isEnabled(), moved);
        // Note item 2i + 5 of each row still starts with that entry's own note, so notes moved
        // with their titles.
        for (int i = 0; i < 5; ++i) {
            const auto& note = f.window->model().StringList().GetArrayItem(std::size_t(2 * i + 5));
            QCOMPARE(note.GetList().front(), Stored("注" + std::to_string(order[i])));
        }
    }

    void aDayOfEditingIsFoundAfterARestart() {
        openStandard(1);
        // The bytes of 乙库 before any editing, to show at the end that only 甲库 was written.
        const windowfixture::Bytes other = FileBytes(f.collection->libraryFile(1, "乙库"));
        f.mainPane()->moveCursor(QTextCursor::End);
        Type(f.mainPane(), QStringLiteral("新添一句"));
        f.prompts.expect(ScriptedPrompts::Kind::Input, QStringLiteral("改题"));
        f.action("actionRenameEntry")->trigger(); // entry 1: 诗2 becomes 改题
        // Drags 诗4 from row 3 onto row 0, giving 诗4, 诗1, 改题, 诗3, 诗5.
        QTest::mousePress(listViewport(), Qt::LeftButton, {}, rowCentre(3));
        Mouse(listViewport(), QEvent::MouseMove, rowCentre(0), Qt::NoButton, Qt::LeftButton);
        QTest::mouseRelease(listViewport(), Qt::LeftButton, {}, rowCentre(0));
        // Row 4 is now 诗5; cutting and pasting it puts it back at the end, before 新篇 is added.
        f.selectRows({4});
        f.action("actionCutEntries")->trigger(); // 诗5
        f.action("actionPasteEntries")->trigger();
        f.prompts.expect(ScriptedPrompts::Kind::Input, QStringLiteral("新篇"));
        f.action("actionNewEntry")->trigger();
        f.setMode(0); // written on the way to read-only mode
        f.setMode(1);
        QVERIFY(f.close());

        QVERIFY(f.openActive());
        const QStringList rows = {"诗4", "诗1", "改题", "诗3", "诗5", "新篇"};
        QCOMPARE(f.rows(), rows);
        // New entries are shown when added, so the session ended on 新篇, row 5, and the window
        // reopens on it.
        QCOMPARE(f.window->model().entryIndex(), 5); // where the session ended
        QVERIFY_IN_STEP();
        const storage::Container saved = ReadLibrary(first());
        // Item 8 = 2·2 + 4 is the main text of 改题, renamed and dragged from row 1 to row 2, still
        // ending with the typed line.
        QCOMPARE(saved.GetArrayItem(8).GetList().back(), Stored("新添一句"));
        // Item 4 is row 0, the dragged 诗4, and item 12 = 2·4 + 4 is the cut and pasted 诗5; each
        // ends with its own text.
        QCOMPARE(saved.GetArrayItem(4).GetList().back(), Stored("欲穷千里目，更上一层楼。4"));
        QCOMPARE(saved.GetArrayItem(12).GetList().back(), Stored("欲穷千里目，更上一层楼。5"));
        QVERIFY(FileBytes(f.collection->libraryFile(1, "乙库")) == other);
    }

    void typingGoesWithTheDraggedEntry() {
        openStandard(2);
        // Entry 2 is 诗3; the typing goes into its note, not its main text.
        f.notePane()->moveCursor(QTextCursor::End);
        Type(f.notePane(), QStringLiteral("拖前所写"));
        QTest::mousePress(listViewport(), Qt::LeftButton, {}, rowCentre(2));
        // First 12 pixels up within row 2, then onto row 0.
        for (const QPoint& at : {rowCentre(2) + QPoint(0, -12), rowCentre(0)}) {
            Mouse(listViewport(), QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        }
        QTest::mouseRelease(listViewport(), Qt::LeftButton, {}, rowCentre(0));
        QCOMPARE(f.rows(), numbered("诗", {3, 1, 2, 4, 5}));
        f.pressSave();
        const storage::Container saved = ReadLibrary(first());
        // 诗3 is now row 0, so its note is item 5 and holds both its note line and the typing.
        QCOMPARE(saved.GetArrayItem(5).GetList(),
                 (storage::Lines{Stored("注3"), Stored("拖前所写")}));
        // The notes of rows 1 to 4 kept their single line, so the typing was not left with the
        // entry that took row 2.
        for (const std::size_t note : {7, 9, 11, 13}) {
            QCOMPARE(saved.GetArrayItem(note).GetList().size(), std::size_t(1)); // untouched
        }
    }

    void aShortMoveIsNoDrag() {
        openStandard(4);
        // From the foot of row 1 into row 2, 9 pixels down and across.
        const QPoint start(rowCentre(1).x(),
                           f.entryList()->visualRect(f.entryList()->model()->index(1, 0)).bottom());
        const QPoint end = start + QPoint(9, 9);
        // The end point is checked to lie in row 2, so the test shows a pointer that crossed into
        // another row still does not move the entry.
        QCOMPARE(f.entryList()->indexAt(end).row(), 2);
        QTest::mousePress(listViewport(), Qt::LeftButton, {}, start);
        Mouse(listViewport(), QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
        QTest::mouseRelease(listViewport(), Qt::LeftButton, {}, end);
        QCOMPARE(f.rows(), numbered("诗", {1, 2, 3, 4, 5}));
        QCOMPARE(f.currentRow(), 1);
        QVERIFY(!f.window->model().libraryModified());
        // Nor does the list select rows as the pointer moves.
        QCOMPARE(f.entryList()->selectionModel()->selectedRows().size(), 1);
    }

    void escapeEndsADragWithoutADrop() {
        openStandard(4);
        const QPoint start = rowCentre(3);
        // Row 3 is pressed and shown, then dragged onto row 0.
        QTest::mousePress(listViewport(), Qt::LeftButton, {}, start);
        Mouse(listViewport(), QEvent::MouseMove, rowCentre(0), Qt::NoButton, Qt::LeftButton);
        // After Escape, the later move and release on row 1 neither drop the entry nor change the
        // current row.
        QTest::keyClick(f.entryList(), Qt::Key_Escape);
        Mouse(listViewport(), QEvent::MouseMove, rowCentre(1), Qt::NoButton, Qt::LeftButton);
        QTest::mouseRelease(listViewport(), Qt::LeftButton, {}, rowCentre(1));
        QCOMPARE(f.rows(), numbered("诗", {1, 2, 3, 4, 5}));
        QCOMPARE(f.currentRow(), 3);
    }

    void popupMenuRules() {
        openStandard(0);
        QMenu* menu = f.control<QMenu>("entryMenu");
        QSignalSpy shown(menu, &QMenu::aboutToShow);
        // Press and release with the right button, then the context-menu event itself.
        auto rightClick = [&](QPoint at) {
            Mouse(listViewport(), QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
            Mouse(listViewport(), QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
            // Queued before the request is sent, so a menu it opens is closed once events are
            // processed and the test does not wait on it.
            QTimer::singleShot(0, menu, &QMenu::close);
            QContextMenuEvent request(QContextMenuEvent::Mouse, at,
                                      listViewport()->mapToGlobal(at));
            QApplication::sendEvent(listViewport(), &request);
        };
        // The names, in this fixed order, of the eight actions whose enabled state the menu's
        // rules decide.
        auto enabled = [&] {
            QStringList names;
            for (const char* name :
                 {"actionNewEntry", "entryMenuRename", "entryMenuDelete", "actionRefreshList",
                  "actionCopyTitleList", "actionCopyEntries", "actionCutEntries",
                  "actionPasteEntries"}) {
                if (f.action(name)->isEnabled()) {
                    names << QString::fromLatin1(name);
                }
            }
            return names;
        };

        f.entryList()->clearSelection();
        // A click near the bottom of the viewport with nothing selected: only the actions that
        // need no row are enabled.
        rightClick(QPoint(5, listViewport()->height() - 2));
        QCOMPARE(shown.count(), 1);
        QCOMPARE(enabled(),
                 (QStringList{"actionNewEntry", "actionRefreshList", "actionCopyTitleList"}));

        // With row 1 selected and an entry on the clipboard, all eight are enabled, paste
        // included.
        f.selectRows({1});
        f.action("actionCopyEntries")->trigger();
        rightClick(rowCentre(1));
        QCOMPARE(shown.count(), 2);
        QCOMPARE(enabled(),
                 (QStringList{"actionNewEntry", "entryMenuRename", "entryMenuDelete",
                              "actionRefreshList", "actionCopyTitleList", "actionCopyEntries",
                              "actionCutEntries", "actionPasteEntries"}));

        // The menu's aboutToShow count stays at 2 here, and rises again once category 1 is shown.
        f.click(3); // a category without libraries: no menu on a right click
        rightClick(QPoint(5, 5));
        QCOMPARE(shown.count(), 2);
        f.click(1);
        rightClick(rowCentre(0));
        QCOMPARE(shown.count(), 3);
    }

    void titleListGoesToTheSystemClipboard() {
        f.collection->writeCategory(1, {{"二库", MakeLibrary(NumberedEntries(2, "题"))}});
        f.collection->writeSettings({{"SET", "QMname", "1"}});
        f.open();
        // Old text is placed on the system clipboard first, so both checks show it being replaced.
        QGuiApplication::clipboard()->setText(QStringLiteral("旧内容"));
        f.action("actionCopyTitleList")->trigger();
        // Each title is followed by CR LF, the last one included.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("题1\r\n题2\r\n"));
        f.click(3);
        f.action("actionCopyTitleList")->trigger();
        // With no library in category 3 the title list is empty and the clipboard is set to empty
        // text.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    }

    void textFilesBecomeEntries() {
        openStandard(0);
        QTemporaryDir files;
        // Named like the existing entry 诗2, so adding it runs the duplicate-title dialogue; it
        // holds a character outside GBK.
        const QString poem = files.filePath(QStringLiteral("诗2.txt"));
        QFile file(poem);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("蒹葭苍苍，\n白露为霜。😀\n").toUtf8());
        file.close();

        // A file that cannot be read adds nothing and says why.
        f.prompts.expect(ScriptedPrompts::Kind::Error);
        // The second argument true makes addEntry treat the string as a file to read.
        f.window->addEntry(files.filePath(QStringLiteral("缺.txt")), true);
        QVERIFY(f.prompts.calls().last().text.contains(QStringLiteral("缺.txt")));
        QCOMPARE(f.rows().size(), 5);

        // Its name is a duplicate: renamed in the dialogue, text from the file.
        f.prompts.expect(ScriptedPrompts::Kind::Confirm, {}, true);
        f.prompts.expect(ScriptedPrompts::Kind::Input, QStringLiteral("蒹葭"));
        // The title comes from the file name without extension, 诗2, which is taken, so the
        // scripted answers rename it to 蒹葭.
        f.window->addEntry(poem, true);
        QCOMPARE(f.rows().last(), QStringLiteral("蒹葭"));
        QCOMPARE(f.mainPane()->toPlainText(), QStringLiteral("蒹葭苍苍，\n白露为霜。😀\n"));
        QVERIFY_IN_STEP();

        // A typed title is a title, never a file.
        f.prompts.expect(ScriptedPrompts::Kind::Input, poem);
        f.action("actionNewEntry")->trigger();
        QCOMPARE(f.rows().last(), poem);
        QCOMPARE(f.mainPane()->toPlainText(), QStringLiteral("\n"));
    }
};

QM_ISOLATED_TEST_MAIN(EntriesTest)

#include "entries_test.moc"
