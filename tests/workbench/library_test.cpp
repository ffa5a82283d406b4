// The main window on real widgets (offscreen): library management. New
// library, rename, delete and the sort dialog, with scripted prompts. After
// every command the library files of the category, its catalog and the
// library selector agree.
#include "isolatedtestmain.h"
#include "storage/catalog.h"
#include "windowfixture.h"
#include "workbench/librarysortdialog.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>
#include <functional>

using collectionbuilder::MakeLibrary;
using collectionbuilder::NumberedEntries;
using testservices::ScriptedPrompts;
using windowfixture::FileBytes;
using windowfixture::Mouse;
using windowfixture::ReadLibrary;
using windowfixture::Stored;
using windowfixture::Type;
using workbench::LibrarySortDialog;

namespace {

constexpr int kCategory = 9;

/// Runs `act` on the sort dialog once it is shown.
void WhenSortDialogShows(const std::function<void(LibrarySortDialog*)>& act) {
    // The timer has no parent and deletes itself with deleteLater once it has found the dialog. It
    // must be started before the action is triggered, because trigger() does not return until the
    // modal dialog closes; the timer's ticks are then served by the event loop the dialog runs.
    auto* poll = new QTimer;
    poll->setInterval(10);
    // The timer is also the context object, so the connection ends with it. `act` is captured by
    // value, which keeps the callable alive after the caller's temporary lambda is gone.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        // qobject_cast gives null when no modal widget is active or when another kind is, so ticks
        // before the dialog opens, or during some other prompt, only wait for the next one.
        if (auto* dialog = qobject_cast<LibrarySortDialog*>(QApplication::activeModalWidget())) {
            // The timer is stopped before `act` runs, so a tick that arrives while `act` is still
            // working cannot call it a second time on the same dialog.
            poll->stop();
            poll->deleteLater();
            // The guarded pointer turns null if the dialog is destroyed while `act` runs, so the
            // visibility check below never touches a freed widget.
            const QPointer<LibrarySortDialog> shown(dialog);
            // `act` holds QtTest checks; a failing QCOMPARE or QVERIFY returns from `act` at once,
            // without closing the dialog.
            act(dialog);
            // A check that failed inside `act` left the dialog open.
            if (shown && shown->isVisible()) {
                // Rejecting ends the dialog's modal loop, so trigger() returns and the case can
                // finish and report its failure instead of waiting forever.
                shown->reject();
            }
        }
    });
    poll->start();
}

/// Drags the line at `from` to `to` (viewport coordinates) with the left button.
void Drag(QListWidget* list, QPoint from, QPoint to) {
    // The events go to the viewport, which is where QListWidget takes its mouse input, and `from`
    // and `to` are in its coordinates.
    QWidget* viewport = list->viewport();
    Mouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // The move carries no changed button but the left button held, so the list sees a drag in
    // progress. The release then reports the left button changed and no button held.
    Mouse(viewport, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    Mouse(viewport, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// visualItemRect is in viewport coordinates, so this point can be passed straight to Drag or
// Mouse.
QPoint LineCentre(QListWidget* list, int row) {
    return list->visualItemRect(list->item(row)).center();
}

} // namespace

// Each private slot is one QtTest case, run with init before it and cleanup after it. A slot whose
// name ends in _data supplies the rows that the slot of the same name reads with QFETCH, one run
// per row.
class LibraryTest : public QObject {
    Q_OBJECT

private:
    windowfixture::WindowFixture f;

    /// The user category with 甲库 (诗1 … 诗3), 乙库 (词1, 词2) and Tang (文1),
    /// opened in read-write mode on library `library`.
    void openStandard(int library = 0, bool readWrite = true) {
        // The three libraries hold 3, 2 and 1 numbered entries. The order given here is the
        // catalog order that later checks compare against, ("甲库", "乙库", "Tang").
        f.collection->writeCategory(kCategory, {{"甲库", MakeLibrary(NumberedEntries(3, "诗"))},
                                                {"乙库", MakeLibrary(NumberedEntries(2, "词"))},
                                                {"Tang", MakeLibrary(NumberedEntries(1, "文"))}});
        // The settings name category kCategory and the library index to open; the third value is
        // "1" for read-write and "0" otherwise.
        f.collection->writeSettings({{"SET", "QMname", std::to_string(kCategory)},
                                     {"SET", "QMni", std::to_string(library)},
                                     {"SET", "ZhiDu", readWrite ? "1" : "0"}});
        // A failing check inside this helper returns only from openStandard. The calling case goes
        // on running, with the failure already recorded.
        QVERIFY(f.openActive());
        // This confirms that the settings took effect, so every case starts on the library it
        // asked for.
        QCOMPARE(f.librarySelector()->currentIndex(), library);
    }
    std::filesystem::path folder() const { return f.collection->categoryFolder(kCategory); }
    // Tests compare this path with model().libraryPath() and read bytes through it to see whether
    // a file was rewritten, moved or left alone.
    std::filesystem::path file(std::string_view name) const {
        return f.collection->libraryFile(kCategory, name);
    }
    // Used for byte comparisons of the catalog, and for direct edits through IniFile.
    std::filesystem::path catalogFile() const { return storage::CatalogPath(folder()); }
    QStringList catalog() const { return windowfixture::CatalogNames(folder()); }
    // constLast on an empty list is undefined, so this may be called only after at least one
    // prompt has been shown.
    QString lastPromptText() const { return f.prompts.calls().constLast().text; }

private slots:
    // Each case starts from a reset fixture, so files, settings and scripted answers do not carry
    // over from one case to the next.
    void init() { f.reset(); }
    void cleanup() { f.verifyFinished(); }

    // ---- New library ----------------------------------------------------------

    void newLibraryIsWrittenListedAndLoaded() {
        // Opening on index 1 shows 乙库 first, so the check on index 3 below proves the selection
        // moved to the new library.
        openStandard(1);
        // The blanks around the answer are absent from the selector and file names below, which
        // shows that the name is trimmed.
        f.prompts.expect(ScriptedPrompts::Kind::Input, QStringLiteral("  新的库  "));
        f.action("actionNewLibrary")->trigger();
        QCOMPARE(f.prompts.calls().constLast().title, f.window->applicationTitle());
        QCOMPARE(lastPromptText(), QStringLiteral("请输入你想新建的名称:"));
        QCOMPARE(f.selectorNames(), QStringList({"甲库", "乙库", "Tang", "新的库"}));
        QCOMPARE(f.librarySelector()->currentIndex(), 3);
        f.verifyAgree(folder());
        // A fresh library holds one row named 新库.
        QCOMPARE(f.rows(), QStringList{QStringLiteral("新库")});
        QCOMPARE(f.window->model().libraryPath(), file("新的库"));
        // Loaded in read-write mode, it is saved back at once in format 5.
        const storage::Container saved = ReadLibrary(file("新的库"));
        // Format 5, a single entry and a preface description equal to the stored name make up the
        // file as written back in read-write mode.
        QCOMPARE(storage::FormatNumber(saved), 5);
        QCOMPARE(storage::EntryCount(saved), std::size_t(1));
        QCOMPARE(saved.GetArrayItem(storage::kPrefaceItem).Description, Stored("新的库"));
    }

    void newLibraryInReadOnlyModeKeepsTheOlderLayoutOnDisk() {
        // The second argument opens the category read-only.
        openStandard(0, false);
        f.prompts.expect(ScriptedPrompts::Kind::Input, QStringLiteral("只读新库"));
        f.action("actionNewLibrary")->trigger();
        f.verifyAgree(folder());
        QCOMPARE(f.rows(), QStringList{QStringLiteral("新库")});
        // In read-only mode the new file keeps five items and is not rewritten in format 5 as in
        // the read-write case.
        QCOMPARE(ReadLibrary(file("只读新库")).GetCount(), std::size_t(5));
    }

    // Three clashes: letter case only (TANG against Tang), blanks around a listed name, and a file
    // on disk that the catalog does not list. A listed name reports 库, while an unlisted file
    // reports 库文件 with its .qmc name.
    void newLibraryWithATakenNameChangesNothing_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("other letter case") << "TANG"
                                           << "库 [TANG] 已经存在!";
        QTest::newRow("blanks around") << "  甲库 "
                                       << "库 [甲库] 已经存在!";
        QTest::newRow("a file not listed") << "丙库"
                                           << "库文件 [丙库.qmc] 已经存在!";
    }

    void newLibraryWithATakenNameChangesNothing() {
        QFETCH(QString, answer);
        QFETCH(QString, message);
        // 丙库 is written as a file only; openStandard does not list it, so it stays out of the
        // catalog and the selector.
        f.collection->writeLibrary(kCategory, "丙库", MakeLibrary(NumberedEntries(4, "赋")));
        openStandard(1);
        // The unlisted file's bytes are kept to prove that the refused command does not overwrite
        // it.
        const windowfixture::Bytes unlisted = FileBytes(file("丙库"));
        const QStringList before = catalog();
        // Typing in the library shown is saved on the way, and that library
        // is shown again.
        f.chooseEntry(0);
        f.mainPane()->moveCursor(QTextCursor::End);
        // Typing at the end of entry 0 leaves an unsaved edit pending while the command runs.
        Type(f.mainPane(), QStringLiteral("新添"));

        // The answers are used in the order scripted: first the name, then the acknowledgement of
        // the refusal.
        f.prompts.expect(ScriptedPrompts::Kind::Input, answer);
        f.prompts.expect(ScriptedPrompts::Kind::Information);
        f.action("actionNewLibrary")->trigger();
        QCOMPARE(lastPromptText(), message);
        QCOMPARE(catalog(), before);
        QCOMPARE(f.selectorNames(), before);
        QCOMPARE(FileBytes(file("丙库")), unlisted);
        // After the refusal the library shown before, 乙库, is still loaded and shown.
        QCOMPARE(f.librarySelector()->currentText(), QStringLiteral("乙库"));
        QCOMPARE(f.rows(), QStringList({"词1", "词2"}));
        QCOMPARE(f.window->model().libraryPath(), file("乙库"));
        // Saving after the refused command still writes the text typed before it into 乙库.
        f.pressSave();
        const std::string text =
            storage::JoinLines(ReadLibrary(file("乙库")).GetArrayItem(4).GetList());
        QVERIFY(text.find(Stored("新添")) != std::string::npos);
    }

    void newLibraryWithAnInvalidNameIsRefusedBeforeAnythingChanges() {
        openStandard(0);
        const windowfixture::Bytes first = FileBytes(file("甲库"));
        // The answer holds a path separator, so it is not a valid single file name.
        f.prompts.expect(ScriptedPrompts::Kind::Input, QStringLiteral("诗/词"));
        f.prompts.expect(ScriptedPrompts::Kind::Information);
        f.action("actionNewLibrary")->trigger();
        QVERIFY(lastPromptText().contains(QStringLiteral("不能作为库名")));
        f.verifyAgree(folder());
        QCOMPARE(f.selectorNames(), QStringList({"甲库", "乙库", "Tang"}));
        // The library in memory is still 甲库: saving writes it, unchanged,
        // and nothing else.
        QCOMPARE(f.rows(), QStringList({"诗1", "诗2", "诗3"}));
        f.pressSave();
        // Saving rewrites 甲库 with identical bytes.
        QCOMPARE(FileBytes(file("甲库")), first);
        // No folder 诗 was made, so the slash was not taken as the start of a subfolder.
        QVERIFY(!std::filesystem::exists(folder() / "诗"));
    }

    void newLibraryWithAnEmptyAnswerDoesNothing() {
        openStandard(0);
        // A blank answer gets no information prompt; none is scripted and none is shown.
        f.prompts.expect(ScriptedPrompts::Kind::Input, QStringLiteral("   "));
        f.action("actionNewLibrary")->trigger();
        QCOMPARE(f.selectorNames(), QStringList({"甲库", "乙库", "Tang"}));
        f.verifyAgree(folder());
    }

    // ---- Rename ------------------------------------------------------------------

    void renameMovesTheFileAndKeepsTheOrder() {
        openStandard(1);
        // The bytes are compared after the rename to show that the file was moved and not
        // rewritten.
        const windowfixture::Bytes second = FileBytes(file("乙库"));
        f.prompts.expect(ScriptedPrompts::Kind::Input, QStringLiteral(" 乙库新名 "));
        f.action("actionRenameLibrary")->trigger();
        QCOMPARE(lastPromptText(), QStringLiteral("请输入新的库名称:"));
        QCOMPARE(f.selectorNames(), QStringList({"甲库", "乙库新名", "Tang"}));
        // The renamed library keeps its position, index 1, and stays current.
        QCOMPARE(f.librarySelector()->currentIndex(), 1);
        f.verifyAgree(folder());
        QCOMPARE(FileBytes(file("乙库新名")), second);
        QCOMPARE(f.window->model().libraryPath(), file("乙库新名"));

        // Later saves go to the new file; the old one does not come back.
        f.chooseEntry(1);
        Type(f.mainPane(), QStringLiteral("改"));
        f.pressSave();
        // After the save, only the new file exists and it holds the change.
        QVERIFY(!std::filesystem::exists(folder() / "乙库.qmc"));
        QVERIFY(FileBytes(file("乙库新名")) != second);
        f.verifyAgree(folder());
    }

    void renameThatIsRefusedChangesNothing_data() {
        QTest::addColumn<QString>("answer");
        // An empty message means no information prompt is scripted for that row.
        QTest::addColumn<QString>("message"); // empty: none shown
        QTest::newRow("letter case only") << "TANG"
                                          << "";
        QTest::newRow("blank answer") << "  "
                                      << "";
        QTest::newRow("a listed name") << "甲库"
                                       << "库 [甲库] 已经存在!";
        // An unlisted file and an invalid name both fail at the file level; the message starts
        // with this prefix and goes on with the error text, which is why startsWith is used.
        QTest::newRow("a file not listed") << "丙库"
                                           << "库 [Tang] 重命名失败: ";
        QTest::newRow("not a file name") << "a:b"
                                         << "库 [Tang] 重命名失败: ";
    }

    void renameThatIsRefusedChangesNothing() {
        QFETCH(QString, answer);
        QFETCH(QString, message);
        f.collection->writeLibrary(kCategory, "丙库", MakeLibrary(NumberedEntries(4, "赋")));
        // Index 2 makes Tang the library being renamed in every row.
        openStandard(2);
        const windowfixture::Bytes tang = FileBytes(file("Tang"));
        const windowfixture::Bytes unlisted = FileBytes(file("丙库"));
        f.prompts.expect(ScriptedPrompts::Kind::Input, answer);
        // The information prompt is scripted only when a message is expected, so an unexpected
        // prompt is noticed.
        if (!message.isEmpty()) {
            f.prompts.expect(ScriptedPrompts::Kind::Information);
        }
        f.action("actionRenameLibrary")->trigger();
        if (!message.isEmpty()) {
            QVERIFY2(lastPromptText().startsWith(message), qPrintable(lastPromptText()));
        }
        QCOMPARE(f.selectorNames(), QStringList({"甲库", "乙库", "Tang"}));
        // The catalog still matches the selector, which is unchanged.
        QCOMPARE(catalog(), f.selectorNames());
        QCOMPARE(FileBytes(file("Tang")), tang);
        QCOMPARE(FileBytes(file("丙库")), unlisted);
        QCOMPARE(f.window->model().libraryPath(), file("Tang"));
    }

    void renameOfANameWithoutAFileMovesNoOtherFile() {
        f.collection->writeLibrary(kCategory, "甲库", MakeLibrary(NumberedEntries(3, "诗")));
        f.collection->writeLibrary(kCategory, "乙库", MakeLibrary(NumberedEntries(2, "词")));
        // 幽灵 is listed in the catalog but has no file.
        f.collection->writeCatalog(kCategory, {"甲库", "幽灵", "乙库"});
        // The settings give no library index; the check below shows 甲库 is the one loaded.
        f.collection->writeSettings({{"SET", "QMname", "9"}, {"SET", "ZhiDu", "1"}});
        QVERIFY(f.openActive());
        // Selecting 幽灵 loads nothing, so 甲库 stays the library in the model.
        f.librarySelector()->setCurrentIndex(1); // 幽灵: nothing to load
        QCOMPARE(f.window->model().libraryPath(), file("甲库"));
        const windowfixture::Bytes first = FileBytes(file("甲库"));

        f.prompts.expect(ScriptedPrompts::Kind::Input, QStringLiteral("新名"));
        f.prompts.expect(ScriptedPrompts::Kind::Information);
        f.action("actionRenameLibrary")->trigger();
        // The rename of 幽灵 fails rather than moving the loaded 甲库 file to the new name.
        QVERIFY(lastPromptText().startsWith(QStringLiteral("库 [幽灵] 重命名失败: ")));
        QCOMPARE(FileBytes(file("甲库")), first);
        QVERIFY(!std::filesystem::exists(folder() / "新名.qmc"));
        QCOMPARE(f.selectorNames(), QStringList({"甲库", "幽灵", "乙库"}));
        QCOMPARE(catalog(), f.selectorNames());
    }

    // ---- Where the commands apply ---------------------------------------------------

    void libraryCommandsDoNothingInTheSearchView_data() {
        QTest::addColumn<QString>("item");
        // Each of the three commands appears under two object names, and every name gets its own
        // row.
        for (const char* item : {"actionNewLibrary", "actionRenameLibrary", "actionDeleteLibrary",
                                 "libraryMenuDelete", "actionSortLibraries", "libraryMenuSort"}) {
            QTest::newRow(item) << QString::fromLatin1(item);
        }
    }

    void libraryCommandsDoNothingInTheSearchView() {
        QFETCH(QString, item);
        openStandard(1);
        // Switching to the search view first is the only difference from the other cases.
        f.click(workbench::kSearchView);
        f.action(item.toLatin1().constData())->trigger(); // nothing is asked
        // No prompt at all was asked, so the command stopped before any question.
        QVERIFY(f.prompts.calls().isEmpty());
        QCOMPARE(catalog(), QStringList({"甲库", "乙库", "Tang"}));
        for (const char* name : {"甲库", "乙库", "Tang"}) {
            QVERIFY(std::filesystem::exists(file(name)));
        }
    }

    // ---- Delete ------------------------------------------------------------------

    void deleteIsRefusedWithASingleLibrary() {
        // The category holds a single library.
        f.collection->writeCategory(kCategory, {{"独库", MakeLibrary(NumberedEntries(2))}});
        f.collection->writeSettings({{"SET", "QMname", "9"}});
        QVERIFY(f.openActive());
        // Both delete commands run with no answer scripted; with a single library neither asks
        // anything.
        f.action("actionDeleteLibrary")->trigger(); // no question comes
        f.action("libraryMenuDelete")->trigger();
        QVERIFY(std::filesystem::exists(file("独库")));
        QCOMPARE(f.selectorNames(), QStringList{QStringLiteral("独库")});
    }

    void deleteDeclinedKeepsTheLibrary() {
        openStandard(1);
        // The confirmation is answered no.
        f.prompts.expect(ScriptedPrompts::Kind::Confirm, {}, false);
        f.action("libraryMenuDelete")->trigger();
        QCOMPARE(lastPromptText(), QStringLiteral("真的要删除库 [乙库] 吗??库文件将移到回收站。"));
        QCOMPARE(f.selectorNames(), QStringList({"甲库", "乙库", "Tang"}));
        f.verifyAgree(folder());
    }

    void deleteDropsUnsavedEditsAndShowsTheFirstLibrary() {
        openStandard(1);
        const windowfixture::Bytes first = FileBytes(file("甲库"));
        // Typing stored into the library in memory by a change of entry, and
        // typing still in the pane.
        f.chooseEntry(1);
        Type(f.mainPane(), QStringLiteral("未存的字"));
        f.chooseEntry(0);
        QVERIFY(f.window->model().libraryModified());
        Type(f.mainPane(), QStringLiteral("未存的字"));
        f.prompts.expect(ScriptedPrompts::Kind::Confirm);
        f.action("actionDeleteLibrary")->trigger();
        QVERIFY(!std::filesystem::exists(folder() / "乙库.qmc"));
        QCOMPARE(f.selectorNames(), QStringList({"甲库", "Tang"}));
        // After the delete, the first library, index 0, is shown.
        QCOMPARE(f.librarySelector()->currentIndex(), 0);
        f.verifyAgree(folder());
        QCOMPARE(f.rows(), QStringList({"诗1", "诗2", "诗3"}));
        QVERIFY(!f.mainPane()->toPlainText().contains(QStringLiteral("未存的字")));
        // The save action is disabled, since nothing unsaved is left after the delete.
        QVERIFY(!f.action("actionSaveLibrary")->isEnabled());
        // Closing saves the library shown; the deleted one is not written back.
        QVERIFY(f.close());
        QVERIFY(!std::filesystem::exists(folder() / "乙库.qmc"));
        QCOMPARE(FileBytes(file("甲库")), first);
    }

    void deleteMovesTheFileToTheTrash_data() {
        // An empty value puts the data folder at the temporary folder itself. "missing/share"
        // names a folder that does not exist yet, so the trash has to create it.
        QTest::addColumn<QString>("dataFolder"); // below a temporary folder
        QTest::newRow("the data folder exists") << "";
        QTest::newRow("the data folder is missing") << "missing/share";
    }

    void deleteMovesTheFileToTheTrash() {
        QFETCH(QString, dataFolder);
        // A trash of the test's own (the freedesktop home trash).
        QTemporaryDir temporary;
        const QString data = temporary.path() + u'/' + dataFolder;
        QTemporaryDir current;
        const QString savedCurrent = QDir::currentPath();
        // The current folder is moved to an empty temporary folder, so any file written relative
        // to it would show up in the check below.
        QDir::setCurrent(current.path());
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        // XDG_DATA_HOME sends the freedesktop home trash under the temporary folder, away from the
        // user's own trash.
        qputenv("XDG_DATA_HOME", data.toUtf8());
        openStandard(0);
        const windowfixture::Bytes second = FileBytes(file("乙库"));
        f.librarySelector()->setCurrentIndex(1);
        f.prompts.expect(ScriptedPrompts::Kind::Confirm);
        f.action("actionDeleteLibrary")->trigger();
        // The environment and current folder are restored before any check, because a failing
        // check returns at once and would otherwise leave them set for later cases.
        qputenv("XDG_DATA_HOME", saved);
        QDir::setCurrent(savedCurrent);
        QCOMPARE(f.prompts.calls().size(), 1);
        QVERIFY(lastPromptText().contains(QStringLiteral("将移到回收站")));
        QVERIFY(!std::filesystem::exists(folder() / "乙库.qmc"));
        // The freedesktop layout keeps the file under files/ and its record under info/ with
        // .trashinfo added.
        const std::filesystem::path trash = std::filesystem::path(data.toStdString()) / "Trash";
        const std::filesystem::path trashed = trash / "files" / "乙库.qmc";
        QVERIFY(std::filesystem::exists(trashed));
        QCOMPARE(FileBytes(trashed), second);
        QVERIFY(std::filesystem::exists(trash / "info" / "乙库.qmc.trashinfo"));
        // Nothing went into the current folder instead.
        QCOMPARE(QDir(current.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
        QCOMPARE(f.selectorNames(), QStringList({"甲库", "Tang"}));
        f.verifyAgree(folder());
    }

    void deleteWithoutATrashAsksToDeleteForGood_data() {
        // The path is relative to the data folder; an empty value makes the data folder itself a
        // plain file.
        QTest::addColumn<QString>("blocked"); // what stands where the trash needs a folder
        QTest::addColumn<bool>("forGood");    // the answer to the second question
        QTest::newRow("Trash/files, 是: deleted for good") << "Trash/files" << true;
        QTest::newRow("Trash/files, 否: kept") << "Trash/files" << false;
        QTest::newRow("Trash, 是") << "Trash" << true;
        QTest::newRow("the data folder, 是") << "" << true;
    }

    void deleteWithoutATrashAsksToDeleteForGood() {
        QFETCH(QString, blocked);
        QFETCH(bool, forGood);
        // A plain file where the trash needs a folder: nothing can be moved
        // into the trash (also for root, which no permission stops).
        QTemporaryDir temporary;
        const std::filesystem::path data =
            std::filesystem::path(temporary.path().toStdString()) / "share";
        const std::filesystem::path blocker =
            blocked.isEmpty() ? data : data / blocked.toStdString();
        std::filesystem::create_directories(blocker.parent_path());
        // The ofstream creates an empty file at that path; good() shows that it was made.
        QVERIFY(std::ofstream(blocker).good());
        QTemporaryDir current;
        const QString savedCurrent = QDir::currentPath();
        QDir::setCurrent(current.path());
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.string()));
        openStandard(0);
        const windowfixture::Bytes second = FileBytes(file("乙库"));
        f.librarySelector()->setCurrentIndex(1);
        f.prompts.expect(ScriptedPrompts::Kind::Confirm);
        // The second confirmation, to delete for good, is answered with the row's value.
        f.prompts.expect(ScriptedPrompts::Kind::Confirm, {}, forGood);
        f.action("actionDeleteLibrary")->trigger();
        qputenv("XDG_DATA_HOME", saved);
        QDir::setCurrent(savedCurrent);

        // Exactly two questions were asked: the trash confirmation, then the one to delete for
        // good.
        QCOMPARE(f.prompts.calls().size(), 2);
        QVERIFY(f.prompts.calls()[0].text.contains(QStringLiteral("将移到回收站")));
        QCOMPARE(lastPromptText(),
                 QStringLiteral("库 [乙库] 无法移到回收站。要永久删除它吗?删除后无法恢复。"));
        // Nothing of it went into a trash, nor into the current folder.
        QVERIFY(std::filesystem::is_regular_file(blocker));
        QVERIFY(!std::filesystem::exists(data / "Trash" / "info" / "乙库.qmc.trashinfo"));
        QCOMPARE(QDir(current.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
        // With yes the file is gone and the selector has two names; with no the file, the selector
        // and the selection are all as before.
        if (forGood) {
            QVERIFY(!std::filesystem::exists(folder() / "乙库.qmc"));
            QCOMPARE(f.selectorNames(), QStringList({"甲库", "Tang"}));
        } else {
            QCOMPARE(FileBytes(file("乙库")), second);
            QCOMPARE(f.selectorNames(), QStringList({"甲库", "乙库", "Tang"}));
            QCOMPARE(f.librarySelector()->currentIndex(), 1);
        }
        f.verifyAgree(folder());
    }

    // ---- Sort --------------------------------------------------------------------

    void sortDialogLooksAsItShould() {
        openStandard(0);
        WhenSortDialogShows([](LibrarySortDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("排序:"));
            // The dialog has a fixed size of 236 by 435, with the list across the top 364 pixels.
            QCOMPARE(dialog->size(), QSize(236, 435));
            QCOMPARE(dialog->libraryList->geometry(), QRect(0, 0, 236, 364));
            QCOMPARE(dialog->libraryList->toolTip(), QStringLiteral("列表项"));
            QCOMPARE(dialog->lines(), QStringList({"甲库", "乙库", "Tang"}));
            QCOMPARE(dialog->okButton->text(), QStringLiteral("确认"));
            QVERIFY(dialog->okButton->isDefault());
            QCOMPARE(dialog->cancelButton->text(), QStringLiteral("取消"));
            QVERIFY(dialog->okButton->x() < dialog->cancelButton->x());
            // Escape closes the dialog, and the check after the trigger shows that the order did
            // not change.
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        f.action("actionSortLibraries")->trigger();
        QCOMPARE(f.selectorNames(), QStringList({"甲库", "乙库", "Tang"}));
    }

    void sortCancelledChangesNothing() {
        openStandard(1);
        // The catalog bytes are kept to show that a cancelled sort does not rewrite the file.
        const windowfixture::Bytes before = FileBytes(catalogFile());
        WhenSortDialogShows([](LibrarySortDialog* dialog) {
            QListWidget* list = dialog->libraryList;
            // The first line is dropped 5 pixels above the bottom of the viewport, below the last
            // line, so it moves to the end.
            Drag(list, LineCentre(list, 0), QPoint(20, list->viewport()->height() - 5));
            QCOMPARE(dialog->lines(), QStringList({"乙库", "Tang", "甲库"}));
            dialog->cancelButton->click();
        });
        f.action("libraryMenuSort")->trigger();
        // After the cancel, 乙库 is still current and its rows are still shown.
        QCOMPARE(FileBytes(catalogFile()), before);
        QCOMPARE(f.selectorNames(), QStringList({"甲库", "乙库", "Tang"}));
        QCOMPARE(f.librarySelector()->currentIndex(), 1);
        QCOMPARE(f.rows(), QStringList({"词1", "词2"}));
    }

    void sortConfirmedWithoutMovesRewritesAndLoadsTheFirst() {
        openStandard(1);
        // A key after a gap is not listed; the rewrite drops it.
        {
            // A key is added directly to the catalog file before the sort, to show that confirming
            // drops it.
            storage::IniFile ini = storage::IniFile::Load(catalogFile());
            ini.Write("01", "7", "Stray");
            ini.Save(catalogFile());
        }
        WhenSortDialogShows(
            [](LibrarySortDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
        f.action("libraryMenuSort")->trigger();
        QVERIFY(!storage::IniFile::Load(catalogFile()).Read("01", "7").has_value());
        QCOMPARE(f.selectorNames(), QStringList({"甲库", "乙库", "Tang"}));
        // Even with no moves, confirming loads the first library.
        QCOMPARE(f.librarySelector()->currentIndex(), 0);
        QCOMPARE(f.rows(), QStringList({"诗1", "诗2", "诗3"}));
        QCOMPARE(f.window->model().libraryPath(), file("甲库"));
        f.verifyAgree(folder());
    }

    void sortByDragging_data() {
        QTest::addColumn<int>("from");
        // -1 stands for a point 5 pixels above the bottom of the viewport, below the last line.
        QTest::addColumn<int>("to"); // -1: below the last line
        QTest::addColumn<QStringList>("order");
        // Dragging 甲库 below the last line moves it to the end, dragging Tang onto the first line
        // puts it first, and dragging a line onto itself changes nothing.
        QTest::newRow("below the last line") << 0 << -1 << QStringList({"乙库", "Tang", "甲库"});
        QTest::newRow("onto the first line") << 2 << 0 << QStringList({"Tang", "甲库", "乙库"});
        QTest::newRow("onto itself") << 1 << 1 << QStringList({"甲库", "乙库", "Tang"});
    }

    void sortByDragging() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, order);
        openStandard(2);
        WhenSortDialogShows([from, to](LibrarySortDialog* dialog) {
            QListWidget* list = dialog->libraryList;
            const QPoint start = LineCentre(list, from);
            const QPoint end = to < 0 ? QPoint(start.x(), list->viewport()->height() - 5)
                                      : LineCentre(list, to) + QPoint(0, from == to ? 12 : 0);
            // While dragging a bar marks where the line goes (nothing onto itself).
            QWidget* viewport = list->viewport();
            // The mark is found by object name and must be shown during the move only when the
            // line would change place.
            QWidget* mark = dialog->findChild<QWidget*>(QStringLiteral("DropMark"));
            Mouse(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
            Mouse(viewport, QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
            QCOMPARE(mark->isVisibleTo(dialog), from != to);
            Mouse(viewport, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
            QVERIFY(!mark->isVisibleTo(dialog));
            dialog->okButton->click();
        });
        f.action("actionSortLibraries")->trigger();
        QCOMPARE(f.selectorNames(), order);
        // After the sort, the first library in the new order is loaded.
        QCOMPARE(f.librarySelector()->currentIndex(), 0);
        QCOMPARE(f.window->model().libraryPath(), file(order.first().toStdString()));
        f.verifyAgree(folder());
    }

    void sortDragStartsAfterTenPixels_data() {
        QTest::addColumn<int>("distance");
        QTest::addColumn<QStringList>("order");
        // At 9 pixels the drag never starts; at 10 it starts and 甲库 moves below 乙库.
        QTest::newRow("9 pixels") << 9 << QStringList({"甲库", "乙库", "Tang"});
        QTest::newRow("10 pixels") << 10 << QStringList({"乙库", "甲库", "Tang"});
    }

    void sortDragStartsAfterTenPixels() {
        QFETCH(int, distance);
        QFETCH(QStringList, order);
        openStandard(0);
        WhenSortDialogShows([distance](LibrarySortDialog* dialog) {
            QListWidget* list = dialog->libraryList;
            // From the bottom of the first line into the second.
            const QRect first = list->visualItemRect(list->item(0));
            // The start is 1 pixel above the bottom of the first line, so even a short move
            // crosses into the second line.
            const QPoint start(first.center().x(), first.bottom() - 1);
            QVERIFY(list->indexAt(start + QPoint(0, distance)).row() == 1);
            Drag(list, start, start + QPoint(0, distance));
            // The current row follows the dragged line, so row 1 means 甲库 was moved there.
            QCOMPARE(list->currentRow(), distance < 10 ? 0 : 1);
            dialog->okButton->click();
        });
        f.action("libraryMenuSort")->trigger();
        QCOMPARE(f.selectorNames(), order);
        f.verifyAgree(folder());
    }
};

QM_ISOLATED_TEST_MAIN(LibraryTest)
#include "library_test.moc"
