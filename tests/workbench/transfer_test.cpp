// The main window on real widgets (offscreen): import and export. Library
// files copied into the category and out of it, text files imported as
// entries, the main text saved as a text file; scripted prompts and file
// dialogs. An existing library is never overwritten, and after every import
// the library files, the catalog and the library selector agree.
#include "isolatedtestmain.h"
#include "storage/catalog.h"
#include "windowfixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>

using collectionbuilder::MakeLibrary;
using collectionbuilder::NumberedEntries;
using testservices::ScriptedPrompts;
using windowfixture::FileBytes;
using windowfixture::ReadLibrary;
using windowfixture::Stored;
using windowfixture::Type;

namespace {

// The user category that every test opens. Settings name it through std::to_string(kCategory),
// which gives "9", so the literal "9" written in some tests must stay in step with this value.
constexpr int kCategory = 9;
// The desktop folder that init hands to the recording desktop. Each file-dialog check compares
// call.folder with it, which shows that the import, export and text dialogs all start on the
// desktop.
const QString kDesktop = QStringLiteral("/home/user/桌面");

// Converts through UTF-16 so that the Chinese file names reach std::filesystem unchanged.
std::filesystem::path ToPath(const QString& text) {
    return std::filesystem::path(text.toStdU16String());
}

} // namespace

// Each private slot is a Qt Test case. Qt calls init before every case and cleanup after it, even
// when the case fails.
class TransferTest : public QObject {
    Q_OBJECT

private:
    // One fixture serves all the cases. init resets it, so no window, prompt script or dialog
    // answer carries over from the previous case.
    windowfixture::WindowFixture f;
    // A new temporary folder for each case. Replacing the pointer destroys the previous
    // QTemporaryDir, and that removes its files.
    std::unique_ptr<QTemporaryDir> m_outside;

    /// The user category with 甲库 (诗1 … 诗3) and 乙库 (词1, 词2), opened
    /// in read-write mode on 甲库.
    void openStandard() {
        // Two libraries, 甲库 with three entries and 乙库 with two, written as files of category 9.
        f.collection->writeCategory(kCategory, {{"甲库", MakeLibrary(NumberedEntries(3, "诗"))},
                                                {"乙库", MakeLibrary(NumberedEntries(2, "词"))}});
        // The QMname setting is given the category number.
        f.collection->writeSettings(
            {{"SET", "QMname", std::to_string(kCategory)}, {"SET", "ZhiDu", "1"}});
        // Fails the case if the main window does not open on this collection.
        QVERIFY(f.openActive());
    }
    // The category's folder. verifyAgree and CatalogNames check it against the selector.
    std::filesystem::path folder() const { return f.collection->categoryFolder(kCategory); }
    // The path of the library file called `name` in the category, used to compare a file's bytes
    // before and after an action.
    std::filesystem::path file(std::string_view name) const {
        return f.collection->libraryFile(kCategory, name);
    }
    /// A path outside the collection.
    QString outside(const QString& name) const { return m_outside->filePath(name); }
    /// Writes a library of `entries` entries titled "<stem>1" … outside the
    /// collection; returns its bytes.
    windowfixture::Bytes writeOutside(const QString& name, std::size_t entries, const char* stem) {
        // The library is built with the same helpers as the collection's own libraries. Its bytes
        // are read back so that an imported copy can be compared with it byte for byte.
        MakeLibrary(NumberedEntries(entries, stem)).SaveToFile(ToPath(outside(name)));
        return FileBytes(ToPath(outside(name)));
    }
    // Writes the bytes exactly as given, so CRLF line ends stay CRLF. A file that already exists
    // is replaced.
    void writeText(const QString& name, const QByteArray& bytes) {
        QFile out(outside(name));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    // Keeps only the information messages, in the order they were shown, so the checks ignore
    // confirm questions and input boxes.
    QStringList informations() const {
        QStringList texts;
        for (const auto& call : f.prompts.calls()) {
            if (call.kind == ScriptedPrompts::Kind::Information) {
                texts << call.text;
            }
        }
        return texts;
    }

private slots:
    // The fixture is reset before the desktop folder is set and before a new outside folder is
    // made, for every case.
    void init() {
        f.reset();
        f.desktop.folder = kDesktop;
        m_outside = std::make_unique<QTemporaryDir>();
    }
    // Runs after every case, including a failed one.
    void cleanup() { f.verifyFinished(); }

    // ---- Import of library files ------------------------------------------------

    void importAppendsLoadsAndReportsEachInTurn() {
        // Three files are imported in one go, and one of them has the .qmu extension.
        openStandard();
        const windowfixture::Bytes tang = writeOutside(QStringLiteral("唐诗.qmc"), 3, "唐");
        const windowfixture::Bytes song = writeOutside(QStringLiteral("宋词.qmu"), 2, "宋");
        writeOutside(QStringLiteral("元曲.qmc"), 1, "元");
        f.fileDialogs.answerOpen({outside(QStringLiteral("唐诗.qmc")),
                                  outside(QStringLiteral("宋词.qmu")),
                                  outside(QStringLiteral("元曲.qmc"))});
        // One information message is expected per file, so each copy is reported on its own rather
        // than in one summary.
        for (int i = 0; i < 3; ++i) {
            f.prompts.expect(ScriptedPrompts::Kind::Information);
        }
        f.action("actionImportLibraries")->trigger();

        // A single open dialog chooses all three files.
        QCOMPARE(f.fileDialogs.calls.size(), 1);
        const auto& call = f.fileDialogs.calls.constFirst();
        QCOMPARE(call.title, QStringLiteral("导入单个或多个库文件"));
        QCOMPARE(call.folder, kDesktop);
        QCOMPARE(call.fileName, QString());
        QCOMPARE(call.filter, QStringLiteral("诗词库文件[*.qmc,*.qmu]|*.qmc;*.qmu"));
        // The reports come in the order the dialog returned the files.
        QCOMPARE(informations(),
                 QStringList({"唐诗.qmc 复制成功!", "宋词.qmu 复制成功!", "元曲.qmc 复制成功!"}));
        // The libraries are appended after the existing ones in dialog order, named by file stem
        // without the extension.
        QCOMPARE(f.selectorNames(), QStringList({"甲库", "乙库", "唐诗", "宋词", "元曲"}));
        // Index 4 is the last import, 元曲. It is loaded, so its one entry, 元1, fills the list.
        QCOMPARE(f.librarySelector()->currentIndex(), 4);
        QCOMPARE(f.rows(), QStringList{QStringLiteral("元1")});
        f.verifyAgree(folder());
        // Equal bytes show that the file was copied without being rewritten.
        QCOMPARE(FileBytes(file("唐诗")), tang);
        QCOMPARE(FileBytes(file("宋词")), song); // the .qmu file, under .qmc
    }

    // The only row is a file with the .qmc extension but text contents.
    void importThatCannotCopyChangesNothing_data() {
        // With "@name" the path is resolved in the category's folder instead of the outside
        // folder.
        QTest::addColumn<QString>("source"); // "@name": a file of the category's folder
        QTest::addColumn<QString>("message");
        QTest::newRow("not a library") << "杂文.qmc"
                                       << "杂文.qmc 不是有效的诗词库文件,没有复制!";
    }

    void importThatCannotCopyChangesNothing() {
        QFETCH(QString, source);
        QFETCH(QString, message);
        openStandard();
        writeOutside(QStringLiteral("甲库.qmu"), 5, "别");
        // The text ends in CRLF and has no library structure, so the import is refused.
        writeText(QStringLiteral("杂文.qmc"), QByteArray("not a library at all\r\n"));
        // Both libraries are read before the import so that the checks at the end can prove
        // neither was touched.
        const windowfixture::Bytes first = FileBytes(file("甲库"));
        const windowfixture::Bytes second = FileBytes(file("乙库"));
        // A leading '@' is dropped and the rest is joined to the category folder. Going through
        // u16string keeps the Chinese name intact.
        const QString path =
            source.startsWith(u'@')
                ? QString::fromStdU16String((folder() / ToPath(source.mid(1))).u16string())
                : outside(source);
        f.fileDialogs.answerOpen({path});
        // Only the refusal message is expected. No confirm is scripted, since 杂文 clashes with no
        // listed library.
        f.prompts.expect(ScriptedPrompts::Kind::Information);
        f.action("actionImportLibraries")->trigger();
        QCOMPARE(informations(), QStringList{message});
        QCOMPARE(f.selectorNames(), QStringList({"甲库", "乙库"}));
        // The selection stays on 甲库 because nothing was added.
        QCOMPARE(f.librarySelector()->currentIndex(), 0);
        f.verifyAgree(folder());
        QCOMPARE(FileBytes(file("甲库")), first);
        QCOMPARE(FileBytes(file("乙库")), second);
    }

    // Two ways of hitting a taken name. In the first, an outside .qmu file is named like 甲库. In
    // the second, a library's own file from the category folder is chosen.
    void importOfATakenNameCanBeDeclined_data() {
        QTest::addColumn<QString>("source"); // "@name": a file of the category's folder
        QTest::addColumn<QString>("question");
        // The proposed name adds （2） in full-width brackets to the taken name, and the question
        // quotes the source file's name with its extension.
        QTest::newRow("name of a library")
            << "甲库.qmu"
            << "库“甲库”已经存在。要以“甲库（2）”为名导入 甲库.qmu 吗？";
        QTest::newRow("from the category's folder")
            << "@乙库.qmc"
            << "库“乙库”已经存在。要以“乙库（2）”为名导入 乙库.qmc 吗？";
    }

    void importOfATakenNameCanBeDeclined() {
        QFETCH(QString, source);
        QFETCH(QString, question);
        openStandard();
        writeOutside(QStringLiteral("甲库.qmu"), 5, "别");
        const windowfixture::Bytes first = FileBytes(file("甲库"));
        const windowfixture::Bytes second = FileBytes(file("乙库"));
        const QString path =
            source.startsWith(u'@')
                ? QString::fromStdU16String((folder() / ToPath(source.mid(1))).u16string())
                : outside(source);
        f.fileDialogs.answerOpen({path});
        // The confirm is answered with goOn set to false, so the import is declined.
        f.prompts.expect(ScriptedPrompts::Kind::Confirm, {}, false);
        f.action("actionImportLibraries")->trigger();
        // Exactly one prompt: after declining, no information message follows.
        QCOMPARE(f.prompts.calls().size(), 1);
        QCOMPARE(f.prompts.calls().first().text, question);
        QCOMPARE(informations(), QStringList());
        QCOMPARE(f.selectorNames(), QStringList({"甲库", "乙库"}));
        QCOMPARE(f.librarySelector()->currentIndex(), 0);
        f.verifyAgree(folder());
        QCOMPARE(FileBytes(file("甲库")), first);
        QCOMPARE(FileBytes(file("乙库")), second);
    }

    // The file 甲库（2）.qmc exists but the catalog does not list it.
    void importOfATakenNameGoesInUnderTheProposedName() {
        openStandard();
        // A file 甲库（2） lies in the folder, unlisted: the next free name is
        // proposed.
        const std::filesystem::path stray = folder() / ToPath(QStringLiteral("甲库（2）.qmc"));
        // Because that stray file occupies （2）, the next proposal skips to （3）.
        MakeLibrary(NumberedEntries(1, "旧")).SaveToFile(stray);
        const windowfixture::Bytes strayBytes = FileBytes(stray);
        const windowfixture::Bytes first = FileBytes(file("甲库"));
        const windowfixture::Bytes other = writeOutside(QStringLiteral("甲库.qmu"), 2, "别");
        f.fileDialogs.answerOpen({outside(QStringLiteral("甲库.qmu"))});
        // The question is accepted, and then the copy is reported.
        f.prompts.expect(ScriptedPrompts::Kind::Confirm);
        f.prompts.expect(ScriptedPrompts::Kind::Information);
        f.action("actionImportLibraries")->trigger();
        QCOMPARE(f.prompts.calls().first().text,
                 QStringLiteral("库“甲库”已经存在。要以“甲库（3）”为名导入 甲库.qmu 吗？"));
        QCOMPARE(informations(), QStringList{QStringLiteral("甲库.qmu 复制成功!")});
        // The import is listed under the accepted name, appended after 乙库, and selected at index
        // 2.
        QCOMPARE(f.selectorNames(), QStringList({"甲库", "乙库", "甲库（3）"}));
        QCOMPARE(f.librarySelector()->currentIndex(), 2);
        QCOMPARE(f.rows(), QStringList({"别1", "别2"}));
        // The catalog on disk lists the same names in the same order as the selector.
        QCOMPARE(windowfixture::CatalogNames(folder()), f.selectorNames());
        QCOMPARE(FileBytes(file("甲库（3）")), other);
        QCOMPARE(FileBytes(file("甲库")), first);
        // The stray file keeps its bytes and stays out of the selector.
        QCOMPARE(FileBytes(stray), strayBytes);
    }

    // The catalog lists 幽灵, but no 幽灵 file is written.
    void importOfAListedNameWithoutAFileListsItOnce() {
        f.collection->writeLibrary(kCategory, "甲库", MakeLibrary(NumberedEntries(3, "诗")));
        f.collection->writeCatalog(kCategory, {"甲库", "幽灵"});
        f.collection->writeSettings({{"SET", "QMname", "9"}});
        QVERIFY(f.openActive());
        writeOutside(QStringLiteral("幽灵.qmc"), 2, "鬼");
        f.fileDialogs.answerOpen({outside(QStringLiteral("幽灵.qmc"))});
        // Only the success message is scripted, with no confirm. A name that is listed but has no
        // file does not count as taken.
        f.prompts.expect(ScriptedPrompts::Kind::Information);
        f.action("actionImportLibraries")->trigger();
        // 幽灵 appears once, at its listed place, not as a new entry at the end.
        QCOMPARE(f.selectorNames(), QStringList({"甲库", "幽灵"}));
        QCOMPARE(f.librarySelector()->currentIndex(), 1);
        QCOMPARE(f.rows(), QStringList({"鬼1", "鬼2"}));
        f.verifyAgree(folder());
    }

    void importCancelledDoesNothing() {
        openStandard();
        // An empty answer stands for a cancelled dialog. No prompt is scripted, so any prompt
        // would be recorded as a problem by ScriptedPrompts.
        f.fileDialogs.answerOpen({});
        f.action("actionImportLibraries")->trigger();
        QCOMPARE(f.selectorNames(), QStringList({"甲库", "乙库"}));
        f.verifyAgree(folder());
    }

    // In the search view, text import does nothing at all. Library import and export each show one
    // refusal and open no dialog.
    void searchViewRefusesImportsAndExports() {
        openStandard();
        f.click(workbench::kSearchView);
        f.action("actionImportTextFiles")->trigger(); // nothing asked, nothing shown
        f.prompts.expect(ScriptedPrompts::Kind::Information);
        f.action("actionImportLibraries")->trigger();
        f.prompts.expect(ScriptedPrompts::Kind::Information);
        f.action("actionExportLibrary")->trigger();
        QCOMPARE(informations(),
                 QStringList({"当前是搜索界面,所以不能导入!", "当前是搜索界面,所以不能导出!"}));
        QVERIFY(f.fileDialogs.calls.isEmpty());
    }

    // ---- Export --------------------------------------------------------------------

    void exportCopiesTheLastWrittenState() {
        // An edit is typed but not saved. The export must copy the file as last written, without
        // saving the edit.
        openStandard();
        const windowfixture::Bytes first = FileBytes(file("甲库"));
        f.chooseEntry(0);
        Type(f.mainPane(), QStringLiteral("未存"));
        const QString target = outside(QStringLiteral("导出.qmc"));
        f.fileDialogs.answer(target);
        f.prompts.expect(ScriptedPrompts::Kind::Information);
        f.action("actionExportLibrary")->trigger();
        const auto& call = f.fileDialogs.calls.constFirst();
        QCOMPARE(call.title, QStringLiteral("导出当前库文件"));
        QCOMPARE(call.folder, kDesktop);
        // The proposed file name is the current library's name with .qmc added.
        QCOMPARE(call.fileName, QStringLiteral("甲库.qmc"));
        QCOMPARE(call.filter, QStringLiteral("诗词库文件[*.qmc]|*.qmc"));
        QCOMPARE(informations(), QStringList{QStringLiteral("甲库.qmc 导出成功!")});
        QCOMPARE(f.control<QLabel>("messagePanel")->text(), QStringLiteral("已导出到：") + target);
        // The exported bytes equal the file's bytes from before the edit, and the unsaved text
        // stays in the pane.
        QCOMPARE(FileBytes(ToPath(target)), first);
        QVERIFY(f.mainPane()->toPlainText().contains(QStringLiteral("未存")));
    }

    // An existing target is not overwritten. No confirm is scripted, so the export reports failure
    // and the old contents remain.
    void exportOntoAnExistingFileFails() {
        openStandard();
        writeText(QStringLiteral("已有.qmc"), QByteArray("keep me"));
        f.fileDialogs.answer(outside(QStringLiteral("已有.qmc")));
        f.prompts.expect(ScriptedPrompts::Kind::Information);
        f.action("actionExportLibrary")->trigger();
        QCOMPARE(informations(), QStringList{QStringLiteral("甲库.qmc 导出失败!")});
        QFile kept(outside(QStringLiteral("已有.qmc")));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep me"));
    }

    // The catalog lists 幽灵 with no file, and the checks below show the window opened on it.
    void exportWithoutALibraryFileDoesNothingAfterTheDialog() {
        f.collection->writeLibrary(kCategory, "甲库", MakeLibrary(NumberedEntries(3, "诗")));
        f.collection->writeCatalog(kCategory, {"甲库", "幽灵"});
        f.collection->writeSettings({{"SET", "QMname", "9"}, {"SET", "QMni", "1"}});
        QVERIFY(f.openActive());
        QCOMPARE(f.librarySelector()->currentText(), QStringLiteral("幽灵"));
        const QString target = outside(QStringLiteral("导出.qmc"));
        f.fileDialogs.answer(target);
        // The dialog is still answered, but no prompt is scripted and no file appears at the
        // target.
        f.action("actionExportLibrary")->trigger();
        QVERIFY(!QFile::exists(target));
    }

    // ---- Import of text files -----------------------------------------------------

    void textFilesBecomeEntriesInTheDialogsOrder() {
        openStandard();
        const windowfixture::Bytes second = FileBytes(file("乙库"));
        // The text file has two lines separated by CRLF, and the checks below expect two stored
        // lines.
        writeText(QStringLiteral("登高.txt"), Stored("风急天高猿啸哀\r\n渚清沙白鸟飞回").c_str());
        // An .rtf file is read as plain text: its single line is stored raw, and the trailing CRLF
        // adds no empty line.
        writeText(QStringLiteral("格式.rtf"), QByteArray("{\\rtf1 text}\r\n"));
        f.fileDialogs.answerOpen(
            {outside(QStringLiteral("登高.txt")), outside(QStringLiteral("格式.rtf"))});
        f.action("actionImportTextFiles")->trigger();
        const auto& call = f.fileDialogs.calls.constFirst();
        QCOMPARE(call.title, QStringLiteral("导入文本文件"));
        QCOMPARE(call.folder, kDesktop);
        QCOMPARE(call.filter, QStringLiteral("文本文件[*.txt,*.rtf]|*.txt;*.rtf"));
        // The new entries are named by file stem, appended in dialog order, and the last one
        // becomes current at row 4.
        QCOMPARE(f.rows(), QStringList({"诗1", "诗2", "诗3", "登高", "格式"}));
        QCOMPARE(f.currentRow(), 4);
        // The library file is read only after saving, which puts the imported entries into 甲库.
        f.pressSave();
        const storage::Container saved = ReadLibrary(file("甲库"));
        // Index 3 is the fourth entry, the first one imported.
        QCOMPARE(saved.GetArrayItem(storage::EntryItemIndex(3)).GetList(),
                 storage::Lines({Stored("风急天高猿啸哀"), Stored("渚清沙白鸟飞回")}));
        QCOMPARE(saved.GetArrayItem(storage::EntryItemIndex(4)).GetList(),
                 storage::Lines{"{\\rtf1 text}"});
        QCOMPARE(FileBytes(file("乙库")), second); // the other library is untouched
    }

    // At opening, category 1 is selected. Clicking switches to the user category, whose catalog is
    // empty.
    void textImportIsRefusedWithoutALibraryOfTheCategory() {
        // Category 1 has a library; the user category lists none. The library
        // of category 1 must not receive the entries.
        f.collection->writeCategory(1, {{"外库", MakeLibrary(NumberedEntries(2, "外"))}});
        f.collection->writeCatalog(kCategory, {});
        f.collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "ZhiDu", "1"}});
        QVERIFY(f.openActive());
        const windowfixture::Bytes other = FileBytes(f.collection->libraryFile(1, "外库"));
        f.click(kCategory);
        f.prompts.expect(ScriptedPrompts::Kind::Information);
        f.action("actionImportTextFiles")->trigger();
        QVERIFY(informations().constFirst().contains(QStringLiteral("不能导入文本文件")));
        QVERIFY(f.fileDialogs.calls.isEmpty());
        // The window is closed before the comparison, so a write made while closing would also be
        // caught.
        QVERIFY(f.close());
        QCOMPARE(FileBytes(f.collection->libraryFile(1, "外库")), other);
    }

    // ---- Save as text ----------------------------------------------------------------

    void saveAsTextWritesTheMainTextOnly() {
        // The second entry, 诗2, is chosen. The target already holds a longer file, so comparing
        // the exact bytes shows the old contents are gone.
        openStandard();
        f.chooseEntry(1);
        const QString target = outside(QStringLiteral("诗2.txt"));
        writeText(QStringLiteral("诗2.txt"), QByteArray("an older, longer file to be replaced"));
        f.fileDialogs.answer(target);
        // No prompt is scripted, so saving over the existing file asks nothing.
        f.action("actionSaveAsText")->trigger();
        const auto& call = f.fileDialogs.calls.constFirst();
        QCOMPARE(call.title, QStringLiteral("另存为文本文件"));
        QCOMPARE(call.folder, kDesktop);
        // Unlike export, no file name is proposed.
        QCOMPARE(call.fileName, QString());
        QCOMPARE(call.filter, QStringLiteral("文本文件[*.txt]|*.txt"));
        // Each line of the main text ends in CRLF, the last one included.
        const std::string expected =
            Stored("白日依山尽，黄河入海流。\r\n欲穷千里目，更上一层楼。2\r\n");
        const windowfixture::Bytes written = FileBytes(ToPath(target));
        QCOMPARE(std::string(written.begin(), written.end()), expected);
        QCOMPARE(f.control<QLabel>("messagePanel")->text(),
                 QStringLiteral("已保存为文本文件：") + target);
    }

    void saveAsTextOfAnEmptyMainTextIsZeroBytes() {
        openStandard();
        // The input box for the new entry's title is answered with 空的.
        f.prompts.expect(ScriptedPrompts::Kind::Input, QStringLiteral("空的"));
        f.action("actionNewEntry")->trigger(); // a new entry: one empty line
        const QString target = outside(QStringLiteral("空.txt"));
        f.fileDialogs.answer(target);
        f.action("actionSaveAsText")->trigger();
        QVERIFY(QFile::exists(target));
        // The single empty line is written as zero bytes, not as a lone CRLF.
        QCOMPARE(QFileInfo(target).size(), qint64(0));
    }

    // Unlike import and export, saving as text is allowed in the search view and shows no message.
    void saveAsTextWorksInTheSearchView() {
        openStandard();
        f.click(workbench::kSearchView);
        const QString target = outside(QStringLiteral("结果.txt"));
        f.fileDialogs.answer(target);
        f.action("actionSaveAsText")->trigger();
        QVERIFY(QFile::exists(target));
    }
};

// The test's entry point. The moc include after it is needed because TransferTest declares
// Q_OBJECT in this .cpp file.
QM_ISOLATED_TEST_MAIN(TransferTest)
#include "transfer_test.moc"
