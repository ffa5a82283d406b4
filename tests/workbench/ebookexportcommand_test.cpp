// The main window's export command DaoChuExe1 on real widgets (offscreen):
// where it does nothing, and a whole export through the window whose e-book
// is then started as a program.
#include "../ebook/programrun.h"
#include "../workbench/collectionbuilder.h"
#include "../workbench/testservices.h"
#include "ebook/bookfile.h"
#include "isolatedtestmain.h"
#include "storage/textcodec.h"
#include "workbench/ebookexportdialog.h"
#include "workbench/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>

using collectionbuilder::MakeLibrary;
using collectionbuilder::NumberedEntries;
using testservices::ScriptedPrompts;
using workbench::MainWindow;
namespace fs = std::filesystem;

namespace {

// Key_unknown with text makes the widget insert `text` as typed input, which works for Chinese
// characters that have no key code.
void type(QWidget* widget, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

} // namespace

class DaoChuExeTest : public QObject {
    Q_OBJECT

private:
    // A fresh home per test; its path serves as both paths given to Services.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<collectionbuilder::Collection> m_collection;
    ScriptedPrompts m_prompts;
    testservices::RecordingDesktop m_desktop;
    std::unique_ptr<MainWindow> m_window;

    // The collection root is the temporary home itself.
    fs::path root() const { return m_home->path().toStdString(); }

    /// The program folder holds the reader stub and the templates the build made.
    void installShippedFiles() {
        // The folder names keep their mixed case as written; the reader stub is copied in as
        // LumarchBook.dll and the built templates as ExeBook.
        fs::create_directories(root() / "QmSystem" / "sYstem");
        fs::copy_file(QM_READER_STUB, root() / "QmSystem" / "sYstem" / "LumarchBook.dll");
        fs::copy(QM_TEMPLATES, root() / "QmSystem" / "ExeBook", fs::copy_options::recursive);
    }

    MainWindow& open() {
        // Replacing m_window destroys any earlier window first, so each call shows a new one on
        // the current collection and settings.
        m_window =
            std::make_unique<MainWindow>(workbench::Services{m_prompts, m_desktop, root(), root()});
        m_window->show();
        return *m_window;
    }

    template <class T>
    T* control(QObject* parent, const char* name) const {
        // Stops the whole run with qFatal instead of returning null, so a renamed control fails at
        // once instead of crashing later.
        T* found = parent->findChild<T*>(QString::fromLatin1(name));
        if (found == nullptr) {
            qFatal("no control %s", name);
        }
        return found;
    }

    /// Triggers `action`; `onDialog` runs once the export dialog is up (and
    /// must close it). Returns whether a dialog came.
    bool triggerWithDialog(QAction* action,
                           const std::function<void(workbench::EbookExportDialog&)>& onDialog) {
        bool came = false;
        // Queued before trigger(): when the export dialog runs its own modal loop, the timer fires
        // inside it and finds the dialog as the active modal widget.
        QTimer::singleShot(0, m_window.get(), [&] {
            auto* dialog =
                qobject_cast<workbench::EbookExportDialog*>(QApplication::activeModalWidget());
            if (dialog != nullptr) {
                came = true;
                onDialog(*dialog);
                // Rejecting a dialog that `onDialog` left open ends its modal loop, so trigger()
                // can return and the test does not hang.
                if (dialog->isVisible()) {
                    dialog->reject();
                }
            }
        });
        action->trigger();
        // With no dialog, trigger() returns at once and the timer has not fired; this lets it run,
        // find no modal widget and leave `came` false.
        QCoreApplication::processEvents(); // the check runs here when no dialog came
        return came;
    }

private slots:
    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        m_collection = std::make_unique<collectionbuilder::Collection>(root());
        // Category 1 holds two libraries: 甲库 with 5 entries and 乙库 with 3, each with a preface
        // text.
        m_collection->writeCategory(1, {{"甲库", MakeLibrary(NumberedEntries(5, "诗"), "甲序")},
                                        {"乙库", MakeLibrary(NumberedEntries(3, "词"), "乙序")}});
        // With these settings the window opens on category 1 with 乙库 selected, as the export test
        // checks.
        m_collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "QMni", "1"}});
        m_prompts.reset();
        // Installed after the collection is written so the reader stub and templates sit in the
        // same root the window opens.
        installShippedFiles();
    }

    void cleanup() {
        // The window goes first, so any prompt raised while it closes is counted before the
        // problems are read.
        m_window.reset();
        const QStringList problems = m_prompts.problems();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void commandStandsInBothMenus() {
        open();
        QAction* action = control<QAction>(m_window.get(), "actionExportEbook");
        QVERIFY(action->isEnabled());
        QCOMPARE(action->text(), QStringLiteral("导出库为电子书..."));
        QVERIFY(action->shortcut().isEmpty());
        const QList<QAction*> file = control<QMenu>(m_window.get(), "fileMenu")->actions();
        // In the File menu the command follows a separator, which follows the export command for
        // the current library; at >= 2 keeps both lookups in range.
        const qsizetype at = file.indexOf(action);
        QVERIFY(at >= 2);
        QVERIFY(file[at - 1]->isSeparator());
        QCOMPARE(file[at - 2]->text(), QStringLiteral("导出当前诗词库..."));
        const QList<QAction*> popup = control<QMenu>(m_window.get(), "libraryMenu")->actions();
        QCOMPARE(popup.constLast()->text(), QStringLiteral("导出库为电子书..."));
        QVERIFY(popup.constLast()->isEnabled());
    }

    void searchViewDoesNothing() {
        open();
        // With the search view shown there is no library to export, so the command must open no
        // dialog.
        m_window->categoryButton(workbench::kSearchView)->click();
        QVERIFY(!triggerWithDialog(control<QAction>(m_window.get(), "actionExportEbook"),
                                   [](workbench::EbookExportDialog&) {}));
    }

    void exportThroughTheWindowGivesAnEbookThatStarts() {
        open();
        QCOMPARE(control<QComboBox>(m_window.get(), "librarySelector")->currentText(),
                 QStringLiteral("乙库"));
        const fs::path output = root() / "乙库.exe";
        QStringList templates;
        QString title;
        const bool came = triggerWithDialog(
            control<QAction>(m_window.get(), "actionExportEbook"),
            [&](workbench::EbookExportDialog& dialog) {
                title = control<QLineEdit>(&dialog, "titleEdit")->text();
                auto* list = control<QListWidget>(&dialog, "templateList");
                for (int i = 0; i < list->count(); ++i) {
                    templates << list->item(i)->text();
                }
                control<QLineEdit>(&dialog, "pathEdit")->setText(QString::fromStdString(output));
                control<QLineEdit>(&dialog, "messageEdit")->setText(QStringLiteral("欢迎"));
                QTest::mouseClick(control<QPushButton>(&dialog, "okButton"), Qt::LeftButton);
            });
        QVERIFY(came);
        // The dialog's default title is the selected library's name, and the template list offers
        // the four built templates in that order.
        QCOMPARE(title, QStringLiteral("乙库"));
        QCOMPARE(templates, QStringList({"宣纸墨韵", "朱砂", "竹青", "青花"}));
        QVERIFY(fs::exists(output));
        // The message panel names the file written.
        QCOMPARE(control<QLabel>(m_window.get(), "messagePanel")->text(),
                 QStringLiteral("已导出电子书：") + QString::fromStdString(output));

        testsupport::TempDir runDir;
        // The written e-book is started as a program with --check, which prints its title and
        // chapter count and exits with status 0.
        const programrun::Result ran = programrun::run(runDir, output, {"--check"});
        QCOMPARE(ran.status, 0);
        QCOMPARE(QString::fromStdString(ran.out),
                 QStringLiteral("book: 乙库   [Lumarch软件电子书工具]\nchapters: 4\n"));
    }

    void epubThroughTheWindowIsReportedInTheStatusBar() {
        open();
        const fs::path output = root() / "乙库.epub";
        const bool came = triggerWithDialog(
            control<QAction>(m_window.get(), "actionExportEbook"),
            [&](workbench::EbookExportDialog& dialog) {
                // Index 1 of each choice selects EPUB output and the second layout; the panel then
                // names an EPUB e-book.
                control<QComboBox>(&dialog, "formatChoice")->setCurrentIndex(1);
                control<QComboBox>(&dialog, "layoutChoice")->setCurrentIndex(1);
                control<QLineEdit>(&dialog, "pathEdit")->setText(QString::fromStdString(output));
                QTest::mouseClick(control<QPushButton>(&dialog, "okButton"), Qt::LeftButton);
            });
        QVERIFY(came);
        QVERIFY(fs::is_regular_file(output));
        QCOMPARE(control<QLabel>(m_window.get(), "messagePanel")->text(),
                 QStringLiteral("已导出 EPUB 电子书：") + QString::fromStdString(output));
    }

    void typedTextGoesIntoTheBook() {
        // These settings make the main pane editable, which the read-only check below asserts
        // before typing.
        m_collection->writeSettings(
            {{"SET", "QMname", "1"}, {"SET", "QMni", "0"}, {"SET", "ZhiDu", "1"}});
        open();
        QListView* entries = control<QListView>(m_window.get(), "entryList");
        // Selecting entry 0 shows its text in the pane; the cursor then goes to the end so the
        // typed text becomes the entry's last line.
        entries->setCurrentIndex(entries->model()->index(0, 0));
        QTextEdit* pane = control<QTextEdit>(m_window.get(), "mainText");
        QVERIFY(!pane->isReadOnly());
        pane->moveCursor(QTextCursor::End);
        type(pane, QStringLiteral("新句"));
        const fs::path output = root() / "typed.exe";
        // The export runs with the typed text not yet saved to the library file, so the book must
        // take it from the window.
        QVERIFY(triggerWithDialog(
            control<QAction>(m_window.get(), "actionExportEbook"),
            [&](workbench::EbookExportDialog& dialog) {
                control<QLineEdit>(&dialog, "pathEdit")->setText(QString::fromStdString(output));
                QTest::mouseClick(control<QPushButton>(&dialog, "okButton"), Qt::LeftButton);
            }));
        // The book is read back from the written file; item 6 holds entry 0, whose description is
        // 诗1 and whose last line is the typed 新句, both in GB18030.
        const ebook::BookLookup found = ebook::ReadBookFile(output);
        QCOMPARE(int(found.state), int(ebook::BookState::Found));
        QCOMPARE(found.book.GetArrayItem(6).Description, storage::Utf8ToGb18030("诗1"));
        QCOMPARE(found.book.GetArrayItem(6).GetList().back(), storage::Utf8ToGb18030("新句"));
    }
};

QM_ISOLATED_TEST_MAIN(DaoChuExeTest)

#include "ebookexportcommand_test.moc"
