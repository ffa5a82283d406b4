// The main window on real widgets (offscreen): bookmarks. Adding one (the
// 50-byte cut, names refused as existing in any case, names that cannot be
// section names), the 书签 menu, the delete dialog BookmarkDeleteDialog and
// following a bookmark, into the same library without reloading it.
#include "isolatedtestmain.h"
#include "platform/prompts.h"
#include "windowfixture.h"
#include "workbench/bookmarkdeletedialog.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

using collectionbuilder::MakeLibrary;
using collectionbuilder::NumberedEntries;
using testservices::ScriptedPrompts;
using windowfixture::FileBytes;
using windowfixture::Type;

namespace {

// Appends `piece` `times` times, so zero or a negative count gives an empty string. Repeat("月",
// 30) gives 30 characters, which the caller notes as 60 bytes in the stored form.
QString Repeat(const QString& piece, int times) {
    QString text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

/// Prompts whose input boxes are all cancelled (the old kind of box then
/// gives the proposed text); the proposals are recorded, notices counted.
class CancellingPrompts final : public platform::Prompts {
public:
    // Records every proposal. The first five calls answer with the trimmed proposal; from the
    // sixth call on, an empty QString comes back. A command that keeps asking again after refused
    // names therefore ends with an empty answer.
    QString inputBox(const QString&, const QString&, const QString& proposed) override {
        proposals << proposed;
        return proposals.size() > 5 ? QString() : proposed.trimmed(); // never loops for ever
    }
    // Records the proposal and answers with no value, the cancelled form of this kind of box.
    std::optional<QString> askText(const QString&, const QString&,
                                   const QString& proposed) override {
        proposals << proposed;
        return std::nullopt;
    }
    // Every confirmation is answered no. A choice always takes the last entry, so an empty list
    // gives -1.
    bool confirm(const QString&, platform::ConfirmButtons) override { return false; }
    int choose(const QString&, const QStringList& choices) override {
        return int(choices.size()) - 1;
    }
    // Notices are only counted. Error texts are kept so a test can check that none were raised.
    void information(const QString&) override { ++notices; }
    void error(const QString& text) override { errors << text; }

    QStringList proposals;
    QStringList errors;
    int notices = 0;
};

} // namespace

// Each slot runs on the one fixture: init resets it before the slot and cleanup verifies it
// afterwards.
class BookmarkTest : public QObject {
    Q_OBJECT

private:
    // Holds the collection on disk, the scripted prompts and the window under test, all shared by
    // the helpers below.
    windowfixture::WindowFixture f;

    /// Category 1: 甲库 (诗1 … 诗5), 乙库 (词1 … 词3); category 9: 用户库
    /// (文1, 文2). `extra` settings come on top of a reading position on
    /// 甲库, entry 0, read-write mode.
    void open(std::vector<std::tuple<std::string, std::string, std::string>> extra = {}) {
        // The categories are written before the settings and the window, so openActive finds both
        // libraries and their entries.
        f.collection->writeCategory(1, {{"甲库", MakeLibrary(NumberedEntries(5, "诗"), "甲序")},
                                        {"乙库", MakeLibrary(NumberedEntries(3, "词"), "乙序")}});
        f.collection->writeCategory(9, {{"用户库", MakeLibrary(NumberedEntries(2, "文"))}});
        // The reading-position lines go in front of `extra`, so the caller's bookmark lines come
        // after them in the written settings.
        extra.insert(extra.begin(),
                     {{"SET", "QMname", "1"}, {"SET", "QMli", "0"}, {"SET", "ZhiDu", "1"}});
        f.collection->writeSettings(extra);
        // QVERIFY and QCOMPARE return only from this helper. The failure is still recorded, but
        // the calling slot goes on.
        QVERIFY(f.openActive());
        QCOMPARE(f.window->model().entryIndex(), 0);
    }
    /// Settings lines of a bookmark `name` at (category, library, entry,
    /// caret, length), listed as number `number`.
    static std::vector<std::tuple<std::string, std::string, std::string>>
    bookmark(const std::string& name, int number, std::array<int, 5> at) {
        // The keys follow the order of `at`. For bookmark("三", 1, {1, 0, 3, 1, 2}) this gives SET
        // 1=三, SET c=1 and a section 三 with QMname 1, QMni 0, QMli 3, QMpos 1 and QMposLen 2.
        const char* keys[] = {"QMname", "QMni", "QMli", "QMpos", "QMposLen"};
        // Each call writes its own count line c = number. Callers therefore join bookmarks in
        // rising number order, ending with the total.
        std::vector<std::tuple<std::string, std::string, std::string>> lines{
            {"SET", std::to_string(number), name}, {"SET", "c", std::to_string(number)}};
        for (int i = 0; i < 5; ++i) {
            lines.emplace_back(name, keys[i], std::to_string(at[std::size_t(i)]));
        }
        return lines;
    }
    // Items start at index 2, because the first two actions are the menu's own commands. Names are
    // read from each action's data, not its text, since the text has its ampersands doubled.
    QStringList bookmarkItems() const {
        QStringList names;
        const QList<QAction*> items = f.control<QMenu>("bookmarkMenu")->actions();
        for (qsizetype i = 2; i < items.size(); ++i) {
            names << items[i]->data().toString();
        }
        return names;
    }
    // Finds the item by its data and requires it to be enabled before triggering it. When no item
    // matches, QFAIL ends this helper with a failure.
    void follow(const QString& name) {
        for (QAction* item : f.control<QMenu>("bookmarkMenu")->actions()) {
            if (item->data().toString() == name) {
                QVERIFY(item->isEnabled());
                item->trigger();
                return;
            }
        }
        QFAIL("no such bookmark item");
    }
    // Puts the anchor at `start` and the caret at `start + length`, so the selection covers
    // `length` characters.
    void selectInMainText(int start, int length) {
        QTextCursor cursor = f.mainPane()->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        f.mainPane()->setTextCursor(cursor);
    }
    // Gives start and end, not length: a bookmark with caret 1 and length 2 shows as (1, 3).
    QPair<int, int> mainSelection() const {
        const QTextCursor cursor = f.mainPane()->textCursor();
        return {cursor.selectionStart(), cursor.selectionEnd()};
    }
    // Copies the raw settings file so that tests can prove, byte for byte, that nothing was
    // written.
    std::string settingsBytes() const {
        const windowfixture::Bytes bytes = FileBytes(f.collection->settingsFile());
        return std::string(bytes.begin(), bytes.end());
    }

private slots:
    void init() { f.reset(); }
    void cleanup() { f.verifyFinished(); }

    void addingKeepsThePositionAndCutsALongName() {
        open();
        // Entry 2 and a selection from 2 of length 3 are what the bookmark must store as QMli 2,
        // QMpos 2 and QMposLen 3.
        f.chooseEntry(2);
        selectInMainText(2, 3);
        // Thirty 月 are cut to twenty-five plus "...", keeping 50 bytes of the name, as the
        // expected name below shows.
        f.prompts.expect(ScriptedPrompts::Kind::Input,
                         Repeat(QStringLiteral("月"), 30)); // 60 bytes
        f.action("actionAddBookmark")->trigger();
        const QString name = Repeat(QStringLiteral("月"), 25) + QStringLiteral("...");
        QCOMPARE(f.prompts.calls().first().title, f.window->applicationTitle());
        QCOMPARE(f.prompts.calls().first().text, QStringLiteral("请输入你想新建的书签名称:"));

        // The cut name, in UTF-8, is the section name. QMname 1 and QMni 0 are category 1 and 甲库,
        // the first library.
        const storage::IniFile settings = f.collection->readSettings();
        const std::string section = name.toStdString();
        QCOMPARE(settings.ReadString(section, "QMname"), std::string("1"));
        QCOMPARE(settings.ReadString(section, "QMni"), std::string("0"));
        QCOMPARE(settings.ReadString(section, "QMli"), std::string("2"));
        QCOMPARE(settings.ReadString(section, "QMpos"), std::string("2"));
        QCOMPARE(settings.ReadString(section, "QMposLen"), std::string("3"));
        // c counts the listed bookmarks, and SET 1 names the first of them.
        QCOMPARE(settings.ReadString("SET", "c"), std::string("1"));
        QCOMPARE(settings.ReadString("SET", "1"), section);
        QCOMPARE(bookmarkItems(), QStringList{name});

        // The next one goes behind it, in the file and in the menu.
        f.prompts.expect(ScriptedPrompts::Kind::Input, QStringLiteral("A&B"));
        QTest::keyClick(f.mainPane(), Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(f.collection->readSettings().ReadString("SET", "2"), std::string("A&B"));
        QCOMPARE(bookmarkItems(), (QStringList{name, QStringLiteral("A&B")}));
        // The menu text doubles the ampersand so that "A&B" shows as written instead of making a
        // shortcut letter; the item's data keeps the plain name.
        QCOMPARE(f.control<QMenu>("bookmarkMenu")->actions().last()->text(),
                 QStringLiteral("A&&B"));
    }

    void namesOfSectionsInUseAreRefused_data() {
        // Rows: SET in three cases; tag, refused although the settings hold no TAG section; an
        // existing bookmark; and another bookmark typed in a different case, since autumn is
        // stored in lower case.
        QTest::addColumn<QString>("name");
        QTest::newRow("SET") << QStringLiteral("SET");
        QTest::newRow("set") << QStringLiteral("set");
        QTest::newRow("Set") << QStringLiteral("Set");
        QTest::newRow("tag, no TAG section yet") << QStringLiteral("tag");
        QTest::newRow("a bookmark") << QStringLiteral("静夜");
        QTest::newRow("a bookmark, other case") << QStringLiteral("AUTUMN");
    }

    void namesOfSectionsInUseAreRefused() {
        QFETCH(QString, name);
        // Both sections exist but are not listed under SET, so the menu stays empty while their
        // names are still taken.
        open({{"静夜", "QMname", "1"}, {"autumn", "QMname", "1"}});
        const std::string before = settingsBytes();
        // 取消 ends the command: nothing is written.
        f.prompts.expect(ScriptedPrompts::Kind::Input, name);
        // The refused name brings a confirmation. Answering false (取消) ends the command without a
        // second input.
        f.prompts.expect(ScriptedPrompts::Kind::Confirm, {}, false);
        f.action("actionAddBookmark")->trigger();
        QCOMPARE(f.prompts.calls().last().text,
                 QStringLiteral("[") + name + QStringLiteral("] 已经存在 ，您要重新输入吗？"));
        QVERIFY(settingsBytes() == before);
        QCOMPARE(bookmarkItems(), QStringList());
        // 确定 asks again.
        f.prompts.expect(ScriptedPrompts::Kind::Input, name);
        f.prompts.expect(ScriptedPrompts::Kind::Confirm, {}, true);
        // After 确定 a third prompt comes; 秋思 is free, so it is stored as bookmark 1 and becomes the
        // only menu item.
        f.prompts.expect(ScriptedPrompts::Kind::Input, QStringLiteral("秋思"));
        f.action("actionAddBookmark")->trigger();
        QCOMPARE(bookmarkItems(), QStringList{QStringLiteral("秋思")});
        QCOMPARE(f.collection->readSettings().ReadString("SET", "1"), std::string("秋思"));
    }

    void namesThatCannotBeSectionsAreAskedAgain() {
        open();
        const std::string before = settingsBytes();
        // A bracketed name and a name holding a line break cannot be section names. Each brings a
        // notice and a new input, and the final empty answer ends the command.
        f.prompts.expect(ScriptedPrompts::Kind::Input, QStringLiteral("[秋]"));
        f.prompts.expect(ScriptedPrompts::Kind::Information);
        f.prompts.expect(ScriptedPrompts::Kind::Input, QStringLiteral("秋\n思"));
        f.prompts.expect(ScriptedPrompts::Kind::Information);
        f.prompts.expect(ScriptedPrompts::Kind::Input, QString());
        f.action("actionAddBookmark")->trigger();
        QVERIFY(settingsBytes() == before);
        QCOMPARE(bookmarkItems(), QStringList());
    }

    void aCancelledPromptAddsNothing() {
        open();
        // The fixture's window is dropped first, so that only this window, with its cancelling
        // prompts, works on the collection.
        f.window.reset(); // a window of its own, whose prompts are cancelled
        CancellingPrompts prompts;
        workbench::MainWindow window(workbench::Services{prompts, f.desktop, f.root(), f.root()});
        window.show();
        QTextEdit* pane = window.findChild<QTextEdit*>(QStringLiteral("mainText"));
        QAction* add = window.findChild<QAction*>(QStringLiteral("actionAddBookmark"));
        // Unlike selectInMainText, this helper takes an end position rather than a length.
        auto select = [pane](int start, int end) {
            QTextCursor cursor = pane->textCursor();
            cursor.setPosition(start);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            pane->setTextCursor(cursor);
        };
        const std::string before = settingsBytes();
        // Nothing selected: nothing proposed, nothing added.
        select(0, 0);
        add->trigger();
        QCOMPARE(prompts.proposals, QStringList{QString()});
        // Selected text is proposed; 取消 still adds nothing.
        const QString text = pane->toPlainText(); // 白日依山尽，黄河入海流。\n欲穷…
        select(2, 5);
        add->trigger();
        // The proposal is the selected text, characters 2 to 4 of the pane.
        QCOMPARE(prompts.proposals.last(), text.mid(2, 3));
        // A selection over a line break: 取消 comes before any notice.
        select(10, 14);
        add->trigger();
        QCOMPARE(prompts.proposals.size(), 3);
        QCOMPARE(prompts.notices, 0);
        QVERIFY(settingsBytes() == before);
        // An empty result for c means no count line was ever written.
        QCOMPARE(f.collection->readSettings().ReadString("SET", "c"), std::string());
        // The bookmark menu holds its two commands only.
        QCOMPARE(window.findChild<QMenu*>(QStringLiteral("bookmarkMenu"))->actions().size(), 2);
        QCOMPARE(prompts.errors, QStringList());
    }

    // Selects characters 2 to 4 like selectInMainText, here written out on the fixture's pane.
    void aCancelledScriptedPromptAfterANoticeAddsNothing() {
        open();
        const std::string before = settingsBytes();
        QTextCursor cursor = f.mainPane()->textCursor();
        cursor.setPosition(2);
        cursor.setPosition(5, QTextCursor::KeepAnchor);
        f.mainPane()->setTextCursor(cursor);
        f.prompts.expect(ScriptedPrompts::Kind::Input, QStringLiteral("[秋]"));
        f.prompts.expect(ScriptedPrompts::Kind::Information);
        // The second input is answered with the false flag, that is, cancelled after the notice,
        // so nothing may be written.
        f.prompts.expect(ScriptedPrompts::Kind::Input, QString(), false);
        f.action("actionAddBookmark")->trigger();
        QVERIFY(settingsBytes() == before);
        QCOMPARE(bookmarkItems(), QStringList());
    }

    void anEmptyNameAndTheSearchViewAddNothing() {
        open();
        const std::string before = settingsBytes();
        f.prompts.expect(ScriptedPrompts::Kind::Input, QString());
        f.action("actionAddBookmark")->trigger();
        // In the search view no answer is queued, so the command must finish without asking.
        f.click(workbench::kSearchView);
        f.action("actionAddBookmark")->trigger(); // no prompt comes
        QVERIFY(settingsBytes() == before);
        QCOMPARE(bookmarkItems(), QStringList());
    }

    void deletingTwoOfThree() {
        // Three bookmarks listed 1 to 3, all in category 1; the entry rows are 0, 0 and 2, with
        // caret -1.
        auto lines = bookmark("甲", 1, {1, 0, 0, -1, 0});
        for (auto& line : bookmark("乙", 2, {1, 1, 0, -1, 0})) {
            lines.push_back(line);
        }
        for (auto& line : bookmark("丙", 3, {1, 0, 2, -1, 0})) {
            lines.push_back(line);
        }
        open(lines);
        QCOMPARE(bookmarkItems(),
                 (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}));
        QStringList shown;
        QStringList left;
        // The dialog runs modally inside the Ctrl+D key click. The zero-delay timer fires from the
        // dialog's event loop, drives the dialog and closes it, so keyClick can return. A QVERIFY
        // in here returns only from the lambda.
        QTimer::singleShot(0, f.window.get(), [&] {
            auto* dialog =
                qobject_cast<workbench::BookmarkDeleteDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("删除书签："));
            for (int i = 0; i < dialog->bookmarkList->count(); ++i) {
                shown << dialog->bookmarkList->item(i)->text();
            }
            // A delete with no row selected must leave all three rows.
            QTest::mouseClick(dialog->deleteButton,
                              Qt::LeftButton); // nothing selected: nothing happens
            // Row 1 is 乙; deleting it leaves 甲 and 丙 in the list while the dialog stays open.
            dialog->bookmarkList->item(1)->setSelected(true);
            QTest::mouseClick(dialog->deleteButton, Qt::LeftButton);
            for (int i = 0; i < dialog->bookmarkList->count(); ++i) {
                left << dialog->bookmarkList->item(i)->text();
            }
            QVERIFY(dialog->isVisible()); // stays open for more
            QTest::mouseClick(dialog->closeButton, Qt::LeftButton);
        });
        // The main pane takes the focus so that the Ctrl+D shortcut reaches the window.
        f.mainPane()->setFocus();
        QTest::keyClick(f.mainPane(), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(shown,
                 (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}));
        QCOMPARE(left, (QStringList{QStringLiteral("甲"), QStringLiteral("丙")}));
        const storage::IniFile settings = f.collection->readSettings();
        // The remaining bookmarks are renumbered: 丙 moves from 3 to 2, key 3 goes, and the section
        // of 乙 is erased.
        QCOMPARE(settings.ReadString("SET", "c"), std::string("2"));
        QCOMPARE(settings.ReadString("SET", "1"), std::string("甲"));
        QCOMPARE(settings.ReadString("SET", "2"), std::string("丙"));
        QVERIFY(!settings.Read("SET", "3").has_value());
        QVERIFY(!settings.HasSection("乙"));
        QVERIFY(settings.HasSection("丙"));
        QCOMPARE(bookmarkItems(), (QStringList{QStringLiteral("甲"), QStringLiteral("丙")}));
        // No dialog is left as a child of the window, so closing it also destroys it.
        QVERIFY(f.window->findChild<workbench::BookmarkDeleteDialog*>() ==
                nullptr); // freed on close
    }

    void followingIntoTheSameLibraryDoesNotReload() {
        open(bookmark("三", 1, {1, 0, 3, 1, 2}));
        // The library file is captured before typing, to show later that following a bookmark did
        // not save the typed text.
        const windowfixture::Bytes before = FileBytes(f.collection->libraryFile(1, "甲库"));
        f.mainPane()->moveCursor(QTextCursor::End);
        Type(f.mainPane(), QStringLiteral("新句"));
        // Status messages starting with 装入 would mean the library was listed again.
        QSignalSpy status(f.window.get(), &workbench::MainWindow::statusShown);
        follow(QStringLiteral("三"));
        QCOMPARE(f.currentRow(), 3);
        QCOMPARE(f.window->model().entryIndex(), 3);
        // Caret 1 and length 2 give the selection from 1 to 3.
        QCOMPARE(mainSelection(), qMakePair(1, 3));
        QCOMPARE(QApplication::focusWidget(), f.mainPane());
        // Each spy record is the signal's argument list, and its first item is the shown text.
        for (const QList<QVariant>& shown : status) {
            QVERIFY2(!shown.first().toString().startsWith(QStringLiteral("装入")),
                     "the library was listed again");
        }
        // The typed text went into the container, not yet to the file.
        QVERIFY(FileBytes(f.collection->libraryFile(1, "甲库")) == before);
        QVERIFY(f.window->model().libraryModified());
        // Entry 0's lines in the model still end with the typed text. The stored lines are
        // GB18030, so they are turned into UTF-8 before comparing the last two characters.
        const storage::Lines& typed =
            f.window->model().StringList().GetArrayItem(storage::EntryItemIndex(0)).GetList();
        QCOMPARE(QString::fromStdString(storage::Gb18030ToUtf8(typed.back())).right(2),
                 QStringLiteral("新句"));
    }

    void followingIntoAnotherLibraryOrCategory() {
        // 乙序 points to category 1, library 1 (乙库) with no entry (-1), caret 1 and length 1. 文二
        // points to category 9, library 0, entry 1.
        auto lines = bookmark("乙序", 1, {1, 1, -1, 1, 1});
        for (auto& line : bookmark("文二", 2, {9, 0, 1, 0, 0})) {
            lines.push_back(line);
        }
        open(lines);
        // No entry row stored: the other library's preface, with the selection.
        follow(QStringLiteral("乙序"));
        QCOMPARE(f.librarySelector()->currentText(), QStringLiteral("乙库"));
        QCOMPARE(f.window->model().entryIndex(), -1);
        // With entry -1 the pane shows the library's preface, the second argument given to
        // MakeLibrary, followed by a line break.
        QCOMPARE(f.mainPane()->toPlainText(), QStringLiteral("乙序\n"));
        QCOMPARE(mainSelection(), qMakePair(1, 2));
        follow(QStringLiteral("文二"));
        QCOMPARE(f.window->model().currentCategory(), 9);
        QVERIFY(f.window->categoryButton(9)->isChecked());
        QCOMPARE(f.currentRow(), 1);
        QCOMPARE(f.rows(), (QStringList{QStringLiteral("文1"), QStringLiteral("文2")}));
        QCOMPARE(f.window->model().entryIndex(), 1);
        // From the search view as well.
        f.click(workbench::kSearchView);
        // Following from the search view goes back to category 1 and to the stored library.
        follow(QStringLiteral("乙序"));
        QCOMPARE(f.window->model().currentCategory(), 1);
        QCOMPARE(f.librarySelector()->currentText(), QStringLiteral("乙库"));
    }

    void bookmarksLeadingNowhereDoNothing_data() {
        // Rows: no QMname key at all, category 0, 15 with no category button, and 20 for the
        // search view.
        QTest::addColumn<QString>("category");
        QTest::newRow("no category") << QString();
        QTest::newRow("0") << QStringLiteral("0");
        QTest::newRow("no button") << QStringLiteral("15");
        QTest::newRow("search view") << QStringLiteral("20");
    }

    void bookmarksLeadingNowhereDoNothing() {
        QFETCH(QString, category);
        // Two listed bookmarks: 空 with the category under test and entry 3, and 无节, whose section
        // does not exist.
        std::vector<std::tuple<std::string, std::string, std::string>> lines{
            {"SET", "c", "2"}, {"SET", "1", "空"}, {"SET", "2", "无节"}};
        if (!category.isNull()) {
            // Without a category, QMni is written instead, so that the section 空 still exists with
            // QMname missing.
            lines.emplace_back("空", "QMname", category.toStdString());
        } else {
            lines.emplace_back("空", "QMni", "1");
        }
        lines.emplace_back("空", "QMli", "3");
        open(lines);
        // Entry 1 and the selection (1, 2) are the place that following must leave unchanged.
        f.chooseEntry(1);
        selectInMainText(1, 1);
        // After each follow, the category, library, row and selection are all checked against what
        // they were before.
        for (const QString& name : {QStringLiteral("空"), QStringLiteral("无节")}) {
            follow(name);
            QCOMPARE(f.window->model().currentCategory(), 1);
            QCOMPARE(f.librarySelector()->currentText(), QStringLiteral("甲库"));
            QCOMPARE(f.currentRow(), 1);
            QCOMPARE(mainSelection(), qMakePair(1, 2));
        }
    }
};

QM_ISOLATED_TEST_MAIN(BookmarkTest)

#include "bookmark_test.moc"
