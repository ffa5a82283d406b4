// The main window on real widgets (offscreen): find and replace in the
// active editor. No active editor, stepping with 下一个 and F3 to the end,
// the caret at the end, 下一个 then 替换, 替换全部 joining broken lines and
// with a replacement that holds the term, read-only panes, and the texts of
// the two dialogs.
#include "isolatedtestmain.h"
#include "windowfixture.h"
#include "workbench/findcommands.h"
#include "workbench/finddialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>

using collectionbuilder::MakeLibrary;
using windowfixture::ReadLibrary;
using windowfixture::Stored;

namespace {

// Offsets used below: 月 sits at 0 and, after 月出惊山鸟 (5 characters) and its newline, at 6. The third
// line has none. In the note 注月, 月 is at 1.
const collectionbuilder::Entry kMoon{"月夜", "月出惊山鸟\n月落乌啼\n江枫渔火对愁眠", "注月"};
// A line ending in "，" broken from the next, an indented line and an empty line;
// `replaceAllJoinsBrokenLines` shows which breaks are joined.
const collectionbuilder::Entry kBroken{
    "断句", "床前明月光，\n疑是地上霜。\n  举头望明月，\n\n低头思故乡。", ""};

} // namespace

// A Qt Test class. `init` resets the shared `WindowFixture` before each slot and `cleanup`
// verifies it after, so every slot starts from an empty fixture.
class FindTest : public QObject {
    Q_OBJECT

private:
    windowfixture::WindowFixture f;

    /// Category 1 with 甲库 (月夜, 断句), opened on entry `entry` in
    /// read-write mode.
    void open(int entry = 0) {
        // The settings put the entry number under `QMli`, so the window opens on `entry`. The
        // `QCOMPARE` below confirms the entry index.
        f.collection->writeCategory(1, {{"甲库", MakeLibrary({kMoon, kBroken}, "甲序")}});
        f.collection->writeSettings({{"SET", "QMname", "1"},
                                     {"SET", "QMli", std::to_string(entry)},
                                     {"SET", "ZhiDu", "1"}});
        QVERIFY(f.openActive());
        QCOMPARE(f.window->model().entryIndex(), entry);
    }
    /// Makes the main-text pane the active editor, with the caret at `caret`.
    void clickIntoMainText(int caret = 0) {
        // The click makes the main-text pane the active editor (1). The tests use 0 for no active
        // editor and 2 for the note pane.
        QTest::mouseClick(f.control<QWidget>("mainMarginLeft"), Qt::LeftButton);
        QCOMPARE(f.window->model().activeEditor(), 1);
        QTextCursor cursor = f.mainPane()->textCursor();
        cursor.setPosition(caret);
        f.mainPane()->setTextCursor(cursor);
    }
    // Start and end are equal when nothing is selected, e.g. (0, 0) with the caret at the top.
    static QPair<int, int> selection(const QTextEdit* pane) {
        const QTextCursor cursor = pane->textCursor();
        return {cursor.selectionStart(), cursor.selectionEnd()};
    }
    workbench::FindDialog* findDialog() const {
        return f.window->findChild<workbench::FindDialog*>();
    }
    workbench::ReplaceDialog* replaceDialog() const {
        return f.window->findChild<workbench::ReplaceDialog*>();
    }
    /// Opens the replace dialog with Ctrl+H and fills it in.
    workbench::ReplaceDialog* openReplace(const QString& term, const QString& replacement) {
        f.key(Qt::Key_H, Qt::ControlModifier);
        workbench::ReplaceDialog* dialog = replaceDialog();
        if (dialog == nullptr || !dialog->isVisible()) {
            return nullptr;
        }
        dialog->FindEdit->setText(term);
        dialog->ReplaceEdit->setText(replacement);
        return dialog;
    }
    // Reads the file, not the pane, so only what a save wrote is seen.
    storage::Lines storedMainText(int entry) const {
        return ReadLibrary(f.collection->libraryFile(1, "甲库"))
            .GetArrayItem(storage::EntryItemIndex(std::size_t(entry)))
            .GetList();
    }

private slots:
    void init() { f.reset(); }
    void cleanup() { f.verifyFinished(); }

    void withoutAnActiveEditorNothingIsFound() {
        open();
        // Editor 0 means none is active. F3 and Ctrl+H then do nothing.
        QCOMPARE(f.window->model().activeEditor(), 0);
        f.window->findCommands().findDialog().setFindText(QStringLiteral("月"));
        f.key(Qt::Key_F3);
        f.key(Qt::Key_H, Qt::ControlModifier);
        QVERIFY(replaceDialog() == nullptr || !replaceDialog()->isVisible());
        // 查找... still shows its dialog, but its 下一个 finds nothing.
        f.key(Qt::Key_F, Qt::ControlModifier);
        QVERIFY(findDialog()->isVisible());
        QTest::mouseClick(findDialog()->FindNext, Qt::LeftButton);
        QVERIFY(!f.mainPane()->textCursor().hasSelection());
        QVERIFY(!f.notePane()->textCursor().hasSelection());
        QCOMPARE(f.desktop.beeps, 0);
    }

    // From the caret at 0, the first find selects (0, 1) and the second selects 月落 at (6, 7). The
    // third finds nothing: it beeps once and keeps the selection.
    void findStepsForwardAndBeepsAtTheEnd() {
        open();
        clickIntoMainText();
        f.key(Qt::Key_F, Qt::ControlModifier);
        QVERIFY(findDialog()->isVisible());
        findDialog()->FindEdit->setText(QStringLiteral("月"));
        QTest::mouseClick(findDialog()->FindNext, Qt::LeftButton);
        QCOMPARE(selection(f.mainPane()), qMakePair(0, 1));
        QTest::mouseClick(findDialog()->FindNext, Qt::LeftButton);
        QCOMPARE(selection(f.mainPane()), qMakePair(6, 7)); // 月落, the next line
        QCOMPARE(QApplication::focusWidget(), f.mainPane());
        QCOMPARE(f.desktop.beeps, 0);
        QTest::mouseClick(findDialog()->FindNext, Qt::LeftButton);
        QCOMPARE(f.desktop.beeps, 1);
        QCOMPARE(selection(f.mainPane()), qMakePair(6, 7));

        // F3 searches again with the dialog's text, from the top.
        QVERIFY(f.activate());
        QTextCursor cursor = f.mainPane()->textCursor();
        cursor.setPosition(0);
        f.mainPane()->setTextCursor(cursor);
        QTest::keyClick(f.mainPane(), Qt::Key_F3); // typed in the pane itself
        QCOMPARE(selection(f.mainPane()), qMakePair(0, 1));
        QCOMPARE(f.desktop.beeps, 1);
        // Finding only moves the selection; the document stays unmodified.
        QVERIFY(!f.mainPane()->document()->isModified());
    }

    void caretAtTheEndBeepsAndStays() {
        open();
        clickIntoMainText();
        f.window->findCommands().findDialog().setFindText(QStringLiteral("月"));
        // With the caret at the end, nothing follows. F3 beeps, and the caret stays as an empty
        // selection at `end`.
        f.mainPane()->moveCursor(QTextCursor::End);
        const int end = f.mainPane()->textCursor().position();
        f.key(Qt::Key_F3);
        QCOMPARE(f.desktop.beeps, 1);
        QCOMPARE(selection(f.mainPane()), qMakePair(end, end));
    }

    void findWorksInTheNotePaneAndWithTheOptions() {
        open();
        QTest::mouseClick(f.control<QWidget>("noteMarginTop"), Qt::LeftButton);
        QCOMPARE(f.window->model().activeEditor(), 2);
        workbench::FindDialog& dialog = f.window->findCommands().findDialog();
        dialog.setFindText(QStringLiteral("月"));
        f.key(Qt::Key_F3);
        // The note pane is active, so 月 is found at (1, 2) in 注月. The main pane's caret stays at
        // (0, 0).
        QCOMPARE(selection(f.notePane()), qMakePair(1, 2));
        QCOMPARE(selection(f.mainPane()), qMakePair(0, 0));

        // The dialog's boxes are the options of the search.
        f.notePane()->setPlainText(QStringLiteral("Moon moonlight MOON"));
        dialog.setFindText(QStringLiteral("moon"));
        dialog.MatchCase->setChecked(true);
        dialog.WholeWord->setChecked(true);
        f.key(Qt::Key_F3);
        QCOMPARE(f.desktop.beeps, 1); // only "moonlight" has it in that case
        dialog.MatchCase->setChecked(false);
        f.key(Qt::Key_F3);
        QCOMPARE(selection(f.notePane()), qMakePair(0, 4));
        f.key(Qt::Key_F3);
        QCOMPARE(selection(f.notePane()), qMakePair(15, 19));
    }

    void nextThenReplaceReplacesTheFollowingOne() {
        open();
        clickIntoMainText();
        // Ctrl+H typed into the pane itself opens the dialog too. `openReplace` presses it again,
        // which keeps the same dialog visible.
        QTest::keyClick(f.mainPane(), Qt::Key_H, Qt::ControlModifier); // typed in the pane
        QVERIFY(replaceDialog() != nullptr && replaceDialog()->isVisible());
        QVERIFY(f.activate());
        workbench::ReplaceDialog* dialog = openReplace(QStringLiteral("月"), QStringLiteral("日"));
        QVERIFY(dialog != nullptr);
        QTest::mouseClick(dialog->FindNext, Qt::LeftButton);
        QCOMPARE(selection(f.mainPane()), qMakePair(0, 1));
        // After 下一个 selected the 月 at 0, 替换 replaces the next one, at 6. The first 月 stays.
        QTest::mouseClick(dialog->Replace, Qt::LeftButton);
        QCOMPARE(f.mainPane()->toPlainText(),
                 QStringLiteral("月出惊山鸟\n日落乌啼\n江枫渔火对愁眠\n"));
        QCOMPARE(QApplication::focusWidget(), f.mainPane());
        // Nothing more to replace: a sound, no change.
        QTest::mouseClick(dialog->Replace, Qt::LeftButton);
        QCOMPARE(f.desktop.beeps, 1);
        // The replacement is typing like any other: it reaches the file.
        QVERIFY(f.mainPane()->document()->isModified());
        QVERIFY(f.action("actionSaveLibrary")->isEnabled());
        QVERIFY(f.activate());
        // Ctrl+S writes the pane. The file holds the three lines without the pane's trailing
        // newline.
        f.key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(storedMainText(0), (storage::Lines{Stored("月出惊山鸟"), Stored("日落乌啼"),
                                                    Stored("江枫渔火对愁眠")}));
    }

    void replaceAllJoinsBrokenLines() {
        open(1);
        clickIntoMainText(0);
        // The term typed into the line edit is returned unchanged by `findText`.
        workbench::ReplaceDialog* dialog = openReplace(QStringLiteral("\r\n"), QString());
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->findText(), QStringLiteral("\r\n"));
        // Only the break after 床前明月光， is removed. The break before the indented line, the empty
        // line and the break before the last line are kept. The caret goes back to (0, 0), and the
        // save stores four lines.
        QTest::mouseClick(dialog->ReplaceAll, Qt::LeftButton);
        QCOMPARE(f.mainPane()->toPlainText(),
                 QStringLiteral("床前明月光，疑是地上霜。\n  举头望明月，\n\n低头思故乡。"));
        QCOMPARE(selection(f.mainPane()), qMakePair(0, 0));
        QVERIFY(f.activate());
        f.key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(storedMainText(1),
                 (storage::Lines{Stored("床前明月光，疑是地上霜。"), Stored("  举头望明月，"),
                                 Stored(""), Stored("低头思故乡。")}));
    }

    void replaceAllWithTheTermInTheReplacementEnds() {
        open();
        clickIntoMainText(0);
        workbench::ReplaceDialog* dialog =
            openReplace(QStringLiteral("月"), QStringLiteral("明月"));
        QVERIFY(dialog != nullptr);
        // Each 月 of the original text is replaced once, even though 明月 contains 月 again. That
        // gives 2 replacements and one beep from the search that finds nothing more.
        QTest::mouseClick(dialog->ReplaceAll, Qt::LeftButton);
        QCOMPARE(f.mainPane()->toPlainText(),
                 QStringLiteral("明月出惊山鸟\n明月落乌啼\n江枫渔火对愁眠\n"));
        QCOMPARE(f.desktop.beeps, 1); // the search that found nothing more
        QCOMPARE(selection(f.mainPane()), qMakePair(0, 0));
        // The message panel tells how many were replaced.
        QCOMPARE(f.control<QLabel>("messagePanel")->text(), QStringLiteral("已替换 2 处"));
        // One change: one undo brings the text back.
        f.mainPane()->undo();
        QCOMPARE(f.mainPane()->toPlainText(),
                 QStringLiteral("月出惊山鸟\n月落乌啼\n江枫渔火对愁眠\n"));
    }

    void notFoundSaysSoInTheMessagePanel() {
        open();
        clickIntoMainText();
        f.window->findCommands().findDialog().setFindText(QStringLiteral("雪"));
        f.key(Qt::Key_F3);
        QCOMPARE(f.desktop.beeps, 1);
        // The not-found message goes to the panel and no prompt box is opened.
        QCOMPARE(f.control<QLabel>("messagePanel")->text(), QStringLiteral("未找到"));
        QVERIFY(f.prompts.calls().isEmpty()); // no box
        // A term that is found leaves no such message behind from this step.
        f.control<QLabel>("messagePanel")->clear();
        f.window->findCommands().findDialog().setFindText(QStringLiteral("月"));
        f.key(Qt::Key_F3);
        QCOMPARE(f.control<QLabel>("messagePanel")->text(), QString());
    }

    void tabGoesFromTheSearchFieldToTheReplacementField() {
        open();
        clickIntoMainText();
        workbench::ReplaceDialog* dialog = openReplace(QStringLiteral("月"), QStringLiteral("日"));
        QVERIFY(dialog != nullptr);
        // In the focus chain, the replacement field follows the search field; Tab then goes on to
        // 区分大小写, and Backtab walks back the same way.
        QCOMPARE(dialog->FindEdit->nextInFocusChain(), dialog->ReplaceEdit);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        dialog->FindEdit->setFocus();
        QTest::keyClick(dialog->FindEdit, Qt::Key_Tab);
        QCOMPARE(dialog->focusWidget(), dialog->ReplaceEdit);
        // Then the options, as before.
        QTest::keyClick(dialog->ReplaceEdit, Qt::Key_Tab);
        QCOMPARE(dialog->focusWidget(), dialog->MatchCase);
        QTest::keyClick(dialog->MatchCase, Qt::Key_Backtab);
        QTest::keyClick(dialog->ReplaceEdit, Qt::Key_Backtab);
        QCOMPARE(dialog->focusWidget(), dialog->FindEdit);
    }

    void replaceAllWithNothingToReplaceSaysSo() {
        open();
        clickIntoMainText(0);
        workbench::ReplaceDialog* dialog = openReplace(QStringLiteral("雪"), QStringLiteral("霜"));
        QVERIFY(dialog != nullptr);
        QTest::mouseClick(dialog->ReplaceAll, Qt::LeftButton);
        // Even with nothing found, 替换全部 reports a count, 0, and leaves the document unmodified.
        QCOMPARE(f.control<QLabel>("messagePanel")->text(), QStringLiteral("已替换 0 处"));
        QVERIFY(!f.mainPane()->document()->isModified());
    }

    void readOnlyPanesAreFoundInButNotReplaced() {
        open();
        // Mode 0 makes the panes read-only. Ctrl+H shows no dialog, but F3 still finds 落 at (7,
        // 8).
        f.setMode(0);
        QVERIFY(f.mainPane()->isReadOnly());
        clickIntoMainText();
        f.key(Qt::Key_H, Qt::ControlModifier);
        QVERIFY(replaceDialog() == nullptr || !replaceDialog()->isVisible());
        f.window->findCommands().findDialog().setFindText(QStringLiteral("落"));
        f.key(Qt::Key_F3);
        QCOMPARE(selection(f.mainPane()), qMakePair(7, 8));
    }

    void anOpenReplaceDialogLeavesAPaneTurnedReadOnlyAlone() {
        open();
        clickIntoMainText();
        workbench::ReplaceDialog* dialog = openReplace(QStringLiteral("月"), QStringLiteral("日"));
        QVERIFY(dialog != nullptr);
        // The dialog was opened while the pane was writable. After the mode switch, both 替换全部 and
        // 替换 leave the text and the modified flag alone.
        f.setMode(0);
        QVERIFY(f.mainPane()->isReadOnly());
        QTest::mouseClick(dialog->ReplaceAll, Qt::LeftButton);
        QTest::mouseClick(dialog->Replace, Qt::LeftButton);
        QCOMPARE(f.mainPane()->toPlainText(),
                 QStringLiteral("月出惊山鸟\n月落乌啼\n江枫渔火对愁眠\n"));
        QVERIFY(!f.mainPane()->document()->isModified());
    }

    void dialogsShowTheirTexts() {
        open();
        clickIntoMainText();
        f.key(Qt::Key_F, Qt::ControlModifier);
        QVERIFY(f.activate());
        f.key(Qt::Key_H, Qt::ControlModifier);
        struct Expected {
            QDialog* dialog;
            QString caption;
            QStringList labels;
            QStringList buttons;
        };
        // Labels are compared in the order `findChildren` returns them. Button texts are sorted on
        // both sides first, so their order does not matter.
        const Expected expected[] = {
            {findDialog(),
             QStringLiteral("查找"),
             {QStringLiteral("查找内容:")},
             {QStringLiteral("下一个"), QStringLiteral("关闭")}},
            {replaceDialog(),
             QStringLiteral("替换"),
             {QStringLiteral("查找内容:"), QStringLiteral("替换内容:")},
             {QStringLiteral("下一个"), QStringLiteral("替换"), QStringLiteral("替换全部"),
              QStringLiteral("关闭")}},
        };
        for (const Expected& e : expected) {
            QVERIFY(e.dialog != nullptr && e.dialog->isVisible());
            QVERIFY(!e.dialog->isModal());
            QCOMPARE(e.dialog->windowTitle(), e.caption);
            QStringList labels;
            for (const QLabel* label : e.dialog->findChildren<QLabel*>()) {
                labels << label->text();
            }
            QCOMPARE(labels, e.labels);
            QStringList buttons;
            for (const QPushButton* button : e.dialog->findChildren<QPushButton*>()) {
                buttons << button->text();
            }
            buttons.sort();
            QStringList wanted = e.buttons;
            wanted.sort();
            QCOMPARE(buttons, wanted);
            QStringList boxes;
            for (const QCheckBox* box : e.dialog->findChildren<QCheckBox*>()) {
                boxes << box->text();
            }
            QCOMPARE(boxes,
                     (QStringList{QStringLiteral("区分大小写"), QStringLiteral("全字匹配")}));
            const QGroupBox* direction = e.dialog->findChild<QGroupBox*>();
            QCOMPARE(direction->title(), QStringLiteral("方向"));
            // Each dialog has a 方向 group, which stays hidden and disabled.
            QVERIFY(direction->isHidden());
            QVERIFY(!direction->isEnabled());
        }
        // Each dialog keeps its own text and options; 关闭 only hides it.
        findDialog()->FindEdit->setText(QStringLiteral("山"));
        replaceDialog()->FindEdit->setText(QStringLiteral("江"));
        QTest::mouseClick(findDialog()->Close, Qt::LeftButton);
        QVERIFY(!findDialog()->isVisible());
        QVERIFY(f.activate());
        f.key(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(findDialog()->findText(), QStringLiteral("山"));
        QCOMPARE(replaceDialog()->findText(), QStringLiteral("江"));
    }
};

// Runs `FindTest` through the project's `QM_ISOLATED_TEST_MAIN` macro.
QM_ISOLATED_TEST_MAIN(FindTest)

#include "find_test.moc"
