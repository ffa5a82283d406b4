// The main window on real widgets (offscreen): the welcome of a collection
// imported from the poetry dataset, and 文件 → 导入诗词数据集... with the
// package as an unpacked folder and as a .tgz made with tar, its warning, and
// 取消 leaving the collection unchanged.
#include "isolatedtestmain.h"
#include "storage/poetryimport.h"
#include "windowfixture.h"
#include "workbench/datasetimport.h"
#include "workbench/libraryselector.h"

#include <QDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <map>

using collectionbuilder::MakeLibrary;
using collectionbuilder::NumberedEntries;
using testservices::ScriptedPrompts;
namespace fs = std::filesystem;

namespace {

// The recording desktop's folder; the import's file dialog is expected to open here.
const QString kDesktop = QStringLiteral("/home/user/桌面");

// Built once on the first call and then shared; the same fixture the dataset import tests unpack.
const fs::path& fixture() {
    static const fs::path path = fs::path(QM_TEST_DATA) / "poetry-fixture";
    return path;
}

/// Every file below `folder` with its bytes (folders with none).
std::map<std::string, windowfixture::Bytes> Snapshot(const fs::path& folder) {
    // Unlike the import tests' snapshot, folders get no trailing "/" and `folder` must exist,
    // since the iterator throws on a missing one.
    std::map<std::string, windowfixture::Bytes> files;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        const std::string relative = fs::relative(item.path(), folder).generic_string();
        files[relative] =
            item.is_regular_file() ? windowfixture::FileBytes(item.path()) : windowfixture::Bytes{};
    }
    return files;
}

} // namespace

class DatasetWindowTest : public QObject {
    Q_OBJECT

    windowfixture::WindowFixture f;
    // A fresh temporary folder per test, outside the collection root, so the package and the .tgz
    // are never inside the collection being compared.
    std::unique_ptr<QTemporaryDir> m_outside;

    /// The fixture as an unpacked package: OUTSIDE/package/{package.json, dist}.
    fs::path packageFolder(const std::string& version = "2.0.1") const {
        // Writes OUTSIDE/package/{package.json, dist}; package.json holds only a version, by
        // default the pinned one, so no warning prompt is expected for a folder.
        const fs::path package = fs::path(m_outside->path().toStdString()) / "package";
        fs::create_directories(package / "dist");
        fs::copy(fixture(), package / "dist", fs::copy_options::recursive);
        const std::string json = "{\"version\": \"" + version + "\"}";
        storage::WriteFileAtomically(package / "package.json",
                                     windowfixture::Bytes(json.begin(), json.end()));
        return package;
    }

    QStringList selectorItems() const { return workbench::SelectorItems(f.librarySelector()); }

private slots:
    void init() {
        // The fixture and its desktop are reset before the folder is set, so each test starts with
        // a new collection and a new outside folder.
        f.reset();
        f.desktop.folder = kDesktop;
        m_outside = std::make_unique<QTemporaryDir>();
    }
    // Fails the test if any scripted prompt or dialog answer was left unused or came unexpectedly.
    void cleanup() { f.verifyFinished(); }

    // A collection made from the dataset opens 唐诗三百首 at its first poem.
    void firstStartOpensTheTangAnthology() {
        const poetryimport::ImportSummary summary = poetryimport::ImportPoetry(fixture(), f.root());
        // The welcome must be seeded before the window opens, since the window reads the settings
        // on opening.
        QVERIFY(workbench::SeedWelcomeSettings(f.root(), summary.welcome));
        QVERIFY(f.openActive());
        QVERIFY(f.window->categoryButton(5)->isChecked());
        QCOMPARE(f.librarySelector()->currentText(), QStringLiteral("唐诗三百首"));
        // The first entry of 唐诗三百首 is selected.
        QCOMPARE(f.entryList()->currentIndex().row(), 0);
        // The expected text is read straight from the library file: the lines of entry 0,
        // converted from GB18030.
        const storage::Container library =
            windowfixture::ReadLibrary(f.collection->libraryFile(5, "唐诗三百首"));
        const storage::Lines& first = library.GetArrayItem(storage::EntryItemIndex(0)).GetList();
        QStringList lines;
        for (const std::string& line : first) {
            lines << QString::fromStdString(storage::Gb18030ToUtf8(line));
        }
        QVERIFY(!lines.join(QString()).isEmpty());
        // The pane ends each line with a line break.
        QCOMPARE(f.mainPane()->toPlainText(), lines.join(u'\n') + u'\n');
    }

    // A collection without any library (as made on first start) says where
    // the poems come from; one with a library of its own does not.
    void anEmptyCollectionSuggestsTheDatasetImport() {
        QVERIFY(f.openActive());
        QVERIFY2(
            f.control<QLabel>("messagePanel")->text().contains(QStringLiteral("导入诗词数据集")),
            qPrintable(f.control<QLabel>("messagePanel")->text()));
    }

    void importFromAFolderAddsWhatTheCollectionLacks() {
        // Category 9 gets a library of the user's and is made the category shown at start, so the
        // collection is not empty and no import hint appears.
        f.collection->writeCategory(9, {{"甲库", MakeLibrary(NumberedEntries(2, "诗"))}});
        f.collection->writeSettings({{"SET", "QMname", "9"}});
        QVERIFY(f.openActive());
        QVERIFY(
            !f.control<QLabel>("messagePanel")->text().contains(QStringLiteral("导入诗词数据集")));
        const windowfixture::Bytes own =
            windowfixture::FileBytes(f.collection->libraryFile(9, "甲库"));
        // Choice 1 leads to a folder dialog, answered with the unpacked package; the Information
        // prompt is the final report.
        f.prompts.expectChoice(1);
        f.fileDialogs.answerFolder(QString::fromStdString(packageFolder().string()));
        f.prompts.expect(ScriptedPrompts::Kind::Information);
        f.action("actionImportDataset")->trigger();

        QCOMPARE(f.fileDialogs.calls.size(), 1);
        QCOMPARE(f.fileDialogs.calls.constFirst().folder, kDesktop);
        // The last prompt is the report, which must name both what was added and what was kept.
        const QString report = f.prompts.calls().constLast().text;
        QVERIFY2(report.contains(QStringLiteral("新增类别")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("保持不变")), qPrintable(report));
        // The user's category is as it was, and still shown.
        QCOMPARE(windowfixture::CatalogNames(f.collection->categoryFolder(9)),
                 QStringList{QStringLiteral("甲库")});
        QCOMPARE(windowfixture::FileBytes(f.collection->libraryFile(9, "甲库")), own);
        // The selector still shows the user's library after the import, so the view was not
        // switched away from category 9.
        QCOMPARE(selectorItems(), QStringList{QStringLiteral("甲库")});
        // The new categories are there and read.
        f.click(5);
        // indexOf gives -1 when the library is missing, which the next check catches.
        const int row = int(selectorItems().indexOf(QStringLiteral("唐诗三百首")));
        QVERIFY(row >= 0);
        f.librarySelector()->setCurrentIndex(row);
        const storage::Container anthology =
            windowfixture::ReadLibrary(f.collection->libraryFile(5, "唐诗三百首"));
        QStringList titles;
        for (const std::string& title : anthology.GetArrayItem(storage::kTitleListItem).GetList()) {
            titles << QString::fromStdString(storage::Gb18030ToUtf8(title));
        }
        QVERIFY(!titles.isEmpty());
        // The entry list shows exactly the titles stored in the library file.
        QCOMPARE(f.rows(), titles);
        f.click(1);
        // Category 1 received 8 libraries from the fixture.
        QCOMPARE(selectorItems().size(), 8);
        // The progress dialog is gone once the command returns.
        QVERIFY(f.window->findChildren<QDialog*>(QStringLiteral("datasetImportDialog")).isEmpty());
    }

    // A .tgz made with tar has not the pinned digest: the user is warned and
    // may refuse (nothing changes) or go on.
    void importFromATgzAsksAboutAnotherPackage() {
        QVERIFY(f.openActive());
        const fs::path package = packageFolder();
        const QString tgz = m_outside->filePath(QStringLiteral("chinese-poetry.tgz"));
        // Built with the system tar rather than writeTgz, so the archive cannot match the pinned
        // digest; waits up to 60000 ms and requires exit code 0.
        QProcess tar;
        tar.start(QStringLiteral("tar"), {QStringLiteral("-czf"), tgz, QStringLiteral("-C"),
                                          m_outside->path(), QStringLiteral("package")});
        QVERIFY(tar.waitForFinished(60000));
        QCOMPARE(tar.exitCode(), 0);
        const auto before = Snapshot(f.root());

        // Choice 0 leads to a file-open dialog; the Confirm prompt about the digest is answered
        // no, which must leave the collection as it was.
        f.prompts.expectChoice(0);
        f.fileDialogs.answerOpen({tgz});
        f.prompts.expect(ScriptedPrompts::Kind::Confirm, {}, false);
        f.action("actionImportDataset")->trigger();
        QVERIFY(f.prompts.calls().constLast().text.contains(QStringLiteral("sha512")));
        QVERIFY(Snapshot(f.root()) == before);

        // Same again, with the Confirm accepted: the import runs and ends with the Information
        // report.
        f.prompts.expectChoice(0);
        f.fileDialogs.answerOpen({tgz});
        f.prompts.expect(ScriptedPrompts::Kind::Confirm);
        f.prompts.expect(ScriptedPrompts::Kind::Information);
        f.action("actionImportDataset")->trigger();
        QCOMPARE(windowfixture::CatalogNames(f.collection->categoryFolder(1)).size(), 8);
        QCOMPARE(windowfixture::CatalogNames(f.collection->categoryFolder(5)).at(5),
                 QStringLiteral("唐诗三百首"));
    }

    // 取消 while the import runs: the collection is exactly as before.
    void cancelLeavesTheCollectionUnchanged() {
        f.collection->writeCategory(9, {{"甲库", MakeLibrary(NumberedEntries(2, "诗"))}});
        QVERIFY(f.openActive());
        const fs::path package = packageFolder();
        const auto before = Snapshot(f.root());
        // A folder with the pinned version gives no warning prompt, so the progress dialog is the
        // next thing shown.
        f.prompts.expectChoice(1);
        f.fileDialogs.answerFolder(QString::fromStdString(package.string()));
        bool clicked = false;
        // An interval of 0 fires on each pass of the event loop, including the progress dialog's
        // loop while trigger() is still running.
        QTimer poll;
        poll.setInterval(0);
        connect(&poll, &QTimer::timeout, this, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                // `clicked` makes sure the cancel button is clicked only once even though the
                // timer keeps firing while the dialog closes.
                if (top->objectName() == QLatin1String("datasetImportDialog") && top->isVisible() &&
                    !clicked) {
                    clicked = true;
                    QTest::mouseClick(
                        top->findChild<QPushButton*>(QStringLiteral("datasetCancelButton")),
                        Qt::LeftButton);
                }
            }
        });
        poll.start();
        f.action("actionImportDataset")->trigger();
        poll.stop();
        QVERIFY(clicked);
        // Both the files and the message panel show the cancel.
        QVERIFY(Snapshot(f.root()) == before);
        QCOMPARE(f.control<QLabel>("messagePanel")->text(),
                 QStringLiteral("已取消导入诗词数据集，诗文集保持原样。"));
    }
};

QM_ISOLATED_TEST_MAIN(DatasetWindowTest)
#include "datasetwindow_test.moc"
