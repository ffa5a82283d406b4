// The export dialog EbookExportDialog on real widgets (offscreen), with scripted
// prompts and file dialogs, over small template folders and libraries.
#include "../ebook/epubarchive.h"
#include "../ebook/scriptedfiledialogs.h"
#include "../workbench/collectionbuilder.h"
#include "../workbench/testservices.h"
#include "ebook/bookcontainer.h"
#include "ebook/bookfile.h"
#include "ebook/jpegcodec.h"
#include "ebook/picturetext.h"
#include "storage/fileio.h"
#include "storage/textcodec.h"
#include "workbench/ebookexportdialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <set>
#include <sys/stat.h>

using testservices::ScriptedFileDialogs;
using testservices::ScriptedPrompts;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

/// A picture of 2 x 2 blocks of `block` pixels in four colours.
Bytes blocksJpeg(int block, QColor a, QColor b, QColor c, QColor d) {
    // Builds a square RGB picture of side 2 * block, split into quadrants: a top-left, b
    // top-right, c bottom-left, d bottom-right. With block 8 the picture is 16 x 16, the size the
    // frame and tiling tests expect.
    ebook::RgbPicture p;
    p.width = p.height = 2 * block;
    // Three bytes per pixel in row-major order; for block 8 that is 16 * 16 * 3 = 768 bytes.
    p.pixels.resize(std::size_t(p.width * p.height * 3));
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            // Rows above `block` take a or b, rows below take c or d, and the column picks left or
            // right. For example, (x 12, y 4) with block 8 falls in b, the top-right quadrant.
            const QColor& col = y < block ? (x < block ? a : b) : (x < block ? c : d);
            // Offset of the pixel's red byte: (y * width + x) * 3, so (12, 4) in a 16-wide picture
            // starts at byte (64 + 12) * 3 = 228.
            std::uint8_t* px = &p.pixels[std::size_t((y * p.width + x) * 3)];
            px[0] = std::uint8_t(col.red());
            px[1] = std::uint8_t(col.green());
            px[2] = std::uint8_t(col.blue());
        }
    }
    // Quality 98 keeps the block colours close. JPEG is still lossy, so every check compares
    // colours with near() instead of testing equality.
    return ebook::EncodeJpeg(p, 98);
}

// True when each channel differs by less than 24, which absorbs JPEG and scaling error. (210, 40,
// 20) is near kRed, while kRed and kBlue differ by 160 in red and fail.
bool near(QColor x, QColor y) {
    return std::abs(x.red() - y.red()) < 24 && std::abs(x.green() - y.green()) < 24 &&
           std::abs(x.blue() - y.blue()) < 24;
}

// Parent folders are created first, so a template picture can be written straight into a folder
// that does not exist yet.
void writeFile(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    storage::WriteFileAtomically(path, bytes);
}

fs::path toPath(const QString& text) {
    return fs::path(text.toStdString());
}

QString fromPath(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// Expected book texts are compared as GB18030 bytes, so each UTF-8 literal is converted with the
// same storage codec before comparing.
std::string gb(const char* utf8) {
    return storage::Utf8ToGb18030(utf8);
}

// Each pair of colours differs by far more than 24 in at least one channel, so near() tells every
// quadrant apart.
const QColor kRed(200, 30, 30), kGreen(30, 180, 60), kBlue(40, 60, 200), kYellow(230, 210, 40);

} // namespace

// Every slot runs between init(), which builds a fresh temporary folder, library and scripted
// services, and cleanup(), which fails the test if the scripted prompts or file dialogs report any
// problem.
class EbookExportDialogTest : public QObject {
    Q_OBJECT

private:
    // Recreated by init() for each test. It holds the templates, the stub and every e-book
    // written.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Each test queues the prompt it expects with expect() before the action that raises it, then
    // inspects calls(). cleanup() reads problems().
    ScriptedPrompts m_prompts;
    // answer() queues the chooser's next result, and calls records title, folder, file name and
    // filter for each opening.
    ScriptedFileDialogs m_files;
    storage::Container m_library;
    // Seeded with one item in init(). Tests read its count to see whether an export went through
    // it: it reaches 0 after an executable export and after the missing-stub prompt, and stays at
    // 1 for EPUB and for an existing output.
    storage::Container m_clipboard;
    // Each subfolder here is listed as a template. Plain files such as readme.txt are not.
    fs::path m_templates;
    // 4000 bytes written by init(). The written e-book's offset field later reads back exactly
    // this size.
    fs::path m_stub;
    // Kept as a member so that cleanup() can destroy the dialog before it collects problems.
    std::unique_ptr<workbench::EbookExportDialog> m_dialog;

    fs::path dir() const { return toPath(m_dir->path()); }

    /// Templates: "a正常" (both pictures), "b无框" (no frame), "c无底" (no
    /// background), "d坏图" (a background that is no picture), and a file.
    void writeTemplates() {
        writeFile(m_templates / "a正常" / "1.jpg", blocksJpeg(8, kRed, kRed, kRed, kRed));
        writeFile(m_templates / "a正常" / "2.jpg", blocksJpeg(8, kRed, kGreen, kBlue, kYellow));
        writeFile(m_templates / "b无框" / "2.jpg", blocksJpeg(8, kBlue, kBlue, kBlue, kBlue));
        writeFile(m_templates / "c无底" / "1.JPG", blocksJpeg(8, kGreen, kGreen, kGreen, kGreen));
        writeFile(m_templates / "d坏图" / "2.jpg", Bytes{'n', 'o', 't'});
        writeFile(m_templates / "readme.txt", Bytes{'x'});
    }

    // Replaces any earlier dialog with a new, shown one. `rows` is passed with the library and
    // sets how many entries are exported: open(2) on the three-entry library yields chapters for
    // 诗1 and 诗2 only. The chooser starts on the desktop path given here, and the title edit starts
    // with the name "唐诗库".
    workbench::EbookExportDialog& open(std::size_t rows = 3) {
        m_dialog = std::make_unique<workbench::EbookExportDialog>(
            workbench::EbookExportServices{m_prompts, m_files, QStringLiteral("/home/user/Desktop"),
                                           m_templates, m_stub},
            workbench::EbookExportLibrary{m_library, rows, QStringLiteral("唐诗库"), m_clipboard},
            nullptr);
        m_dialog->show();
        return *m_dialog;
    }

    template <class T>
    T* control(const char* name) const {
        // Controls are found by object name, so a renamed control breaks every test that uses it.
        T* found = m_dialog->findChild<T*>(QString::fromLatin1(name));
        if (found == nullptr) {
            // qFatal aborts the whole run instead of returning null to a test that would then
            // crash.
            qFatal("no control %s", name);
        }
        return found;
    }
    // Changing the current row runs the same template change that a click in the list would.
    void chooseTemplate(int row) { control<QListWidget>("templateList")->setCurrentRow(row); }
    void setOutput(const fs::path& path) {
        // Writes into the read-only edit directly, skipping the chooser and any suffix it would
        // add.
        control<QLineEdit>("pathEdit")->setText(fromPath(path));
    }
    void clickOk() { QTest::mouseClick(control<QPushButton>("okButton"), Qt::LeftButton); }

    storage::Container bookOf(const fs::path& ebookFile) {
        // Reads the written file back as a book container.
        const ebook::BookLookup found = ebook::ReadBookFile(ebookFile);
        if (found.state != ebook::BookState::Found) {
            // A failed read only warns and still returns found.book, so the comparisons that
            // follow fail with the problem already in the log.
            qWarning("%s", found.problem.c_str());
        }
        return found.book;
    }

    // Only top-level names are listed. Tests compare these sets to show that no scratch or partial
    // file is left beside the output.
    std::set<std::string> namesIn(const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

private slots:
    // Runs before each test slot, so nothing carries over from one test to the next.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_templates = dir() / "QmSystem" / "ExeBook";
        m_stub = dir() / "QmSystem" / "sYstem" / "LumarchBook.dll";
        // The stub must exist before open() for the executable exports to succeed;
        // missingStubIsReported removes it again.
        writeFile(m_stub, Bytes(4000, 0x5A));
        // Three numbered entries with the preface "唐诗序". Later checks expect chapter names 诗1, 诗2
        // and so on.
        m_library = collectionbuilder::MakeLibrary(collectionbuilder::NumberedEntries(3), "唐诗序");
        m_clipboard.Clear();
        // One item, so a count of 0 afterwards shows that the export emptied the clipboard.
        m_clipboard.Add(storage::ContainerItem("copied", true, {"x"}));
        m_prompts.reset();
        // Assigning a fresh object drops both the queued answers and the recorded calls.
        m_files = {};
    }

    void cleanup() {
        // Destroying the dialog first means that anything it raises while closing is counted
        // before the check.
        m_dialog.reset();
        QStringList problems = m_prompts.problems();
        problems << m_files.allProblems();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // Checks fixed geometry and texts. The 355 x 220 preview is framed by strips 24 pixels tall at
    // top and bottom and 8 pixels wide at the sides.
    void layoutAndTexts() {
        open();
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("电子书制作选项："));
        QCOMPARE(m_dialog->size(), QSize(584, 402));
        QCOMPARE(control<QWidget>("previewFrame")->size(), QSize(355, 220));
        QCOMPARE(control<QLabel>("frameTop")->height(), 24);
        QCOMPARE(control<QLabel>("frameBottom")->height(), 24);
        QCOMPARE(control<QLabel>("frameLeft")->width(), 8);
        QCOMPARE(control<QLabel>("frameRight")->width(), 8);
        QCOMPARE(control<QWidget>("listPreview")->width(), 105);
        QCOMPARE(control<QLabel>("templateListCaption")->text(), QStringLiteral("选择电子书界面"));
        QCOMPARE(control<QListWidget>("templateList")->toolTip(), QStringLiteral("列表项"));
        QCOMPARE(control<QLabel>("pathLabel")->text(), QStringLiteral("电子书存放路径："));
        QCOMPARE(control<QLabel>("messageLabel")->text(),
                 QStringLiteral("电子书启动时显示的提示信息："));
        QCOMPARE(control<QLabel>("titleLabel")->text(), QStringLiteral("电子书主标题："));
        QCOMPARE(control<QPushButton>("choosePathButton")->text(), QStringLiteral("选择"));
        QCOMPARE(control<QPushButton>("okButton")->text(), QStringLiteral("确定"));
        QVERIFY(control<QPushButton>("okButton")->isDefault());
        QCOMPARE(control<QPushButton>("cancelButton")->text(), QStringLiteral("取消"));
        QVERIFY(control<QLineEdit>("pathEdit")->isReadOnly());
        // The title edit starts with the library name passed to open().
        QCOMPARE(control<QLineEdit>("titleEdit")->text(), QStringLiteral("唐诗库"));
        QVERIFY(control<QLabel>("backgroundHolder")->isHidden());
    }

    // Only the four folders appear, sorted by name, and row 0 is selected on showing. A template's
    // frame is its 1.jpg and its background its 2.jpg; both panes use that same background.
    void showingListsTemplateFoldersAndShowsTheFirst() {
        writeTemplates();
        workbench::EbookExportDialog& d = open();
        QListWidget* list = control<QListWidget>("templateList");
        QStringList rows;
        for (int i = 0; i < list->count(); ++i) {
            rows << list->item(i)->text();
        }
        QCOMPARE(rows, QStringList({"a正常", "b无框", "c无底", "d坏图"}));
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(d.framePicturePath(), m_templates / "a正常" / "1.jpg");
        QCOMPARE(d.backgroundPicturePath(), m_templates / "a正常" / "2.jpg");
        QCOMPARE(d.editPanePicturePath(), m_templates / "a正常" / "2.jpg");
        for (const char* strip : {"frameTop", "frameLeft", "frameRight", "frameBottom"}) {
            const QPixmap pixmap = control<QLabel>(strip)->pixmap();
            // Each strip's pixmap is the 16 x 16 frame picture at its own size. (8, 8) lies in the
            // bottom-right quadrant, which is red because the frame is red throughout.
            QCOMPARE(pixmap.size(), QSize(16, 16));
            QVERIFY(near(pixmap.toImage().pixelColor(8, 8), kRed));
        }
        // The strips stretch the frame picture over their whole size.
        const QImage top = control<QLabel>("frameTop")->grab().toImage();
        // x 350 lies far past the 16-pixel picture yet is still red, so the label scales the
        // picture over its whole width.
        QVERIFY(near(top.pixelColor(350, 20), kRed));
    }

    // Shows that both panes tile the 16 x 16 background unscaled from (0, 0).
    void panesTileTheBackgroundFromTheTopLeft() {
        writeTemplates();
        open();
        // Waits for exposure so that grab() paints the panes at their real size.
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
        for (const char* pane : {"listPreview", "pagePreview"}) {
            const QImage image = control<QWidget>(pane)->grab().toImage();
            // Copies of the 16 x 16 picture laid edge to edge.
            for (const int x : {0, 16, 32, 80}) {
                for (const int y : {0, 16, 144}) {
                    QVERIFY2(near(image.pixelColor(x + 4, y + 4), kRed), pane);
                    QVERIFY2(near(image.pixelColor(x + 12, y + 4), kGreen), pane);
                    QVERIFY2(near(image.pixelColor(x + 4, y + 12), kBlue), pane);
                    QVERIFY2(near(image.pixelColor(x + 12, y + 12), kYellow), pane);
                }
            }
        }
    }

    void templateWithoutFrameKeepsTheFrameShownBefore() {
        writeTemplates();
        workbench::EbookExportDialog& d = open();
        // Template b has only a 2.jpg, so the frame path stays on a's 1.jpg and the right strip
        // stays red.
        chooseTemplate(1); // b无框
        QCOMPARE(d.framePicturePath(), m_templates / "a正常" / "1.jpg");
        QVERIFY(near(control<QLabel>("frameRight")->pixmap().toImage().pixelColor(8, 8), kRed));
        QCOMPARE(d.backgroundPicturePath(), m_templates / "b无框" / "2.jpg");
        QCOMPARE(d.editPanePicturePath(), m_templates / "b无框" / "2.jpg");
        // b's background is blue throughout, so any pixel of the page pane shows it.
        QVERIFY(near(control<QWidget>("pagePreview")->grab().toImage().pixelColor(5, 5), kBlue));

        // The e-book takes the frame shown, and the new background.
        setOutput(dir() / "b.exe");
        clickOk();
        const storage::Container book = bookOf(dir() / "b.exe");
        // The count of 12 is six fixed items plus two items for each of three entries. The
        // two-entry book later gives 10.
        QCOMPARE(book.GetCount(), std::size_t(12)); // six items and three entries
        // Item 2 carries the frame picture as text and item 3 the background, each as one line.
        QCOMPARE(book.GetArrayItem(2).GetList(),
                 storage::Lines{ebook::PictureTextOfFile(m_templates / "a正常" / "1.jpg")});
        QCOMPARE(book.GetArrayItem(3).GetList(),
                 storage::Lines{ebook::PictureTextOfFile(m_templates / "b无框" / "2.jpg")});
    }

    void templateWithoutBackgroundIsReportedAndGivesAnEmptyLine() {
        writeTemplates();
        workbench::EbookExportDialog& d = open();
        // Selecting c must raise exactly one Error prompt, queued here before the change.
        m_prompts.expect(ScriptedPrompts::Kind::Error);
        chooseTemplate(2); // c无底: a frame "1.JPG", no background
        QVERIFY(m_prompts.calls().constLast().text.contains(QStringLiteral("2.jpg")));
        // The uppercase ".JPG" name is still taken as the frame.
        QCOMPARE(d.framePicturePath(), m_templates / "c无底" / "1.JPG");
        QVERIFY(near(control<QLabel>("frameTop")->pixmap().toImage().pixelColor(8, 8), kGreen));
        // The e-book's (and the left pane's) background is the missing file;
        // the right pane keeps the picture it had.
        QCOMPARE(d.backgroundPicturePath(), m_templates / "c无底" / "2.jpg");
        QCOMPARE(d.editPanePicturePath(), m_templates / "a正常" / "2.jpg");
        const QImage left = control<QWidget>("listPreview")->grab().toImage();
        // With the background file missing, the left pane no longer shows the red quadrant.
        QVERIFY(!near(left.pixelColor(4, 4), kRed));
        QVERIFY(near(control<QWidget>("pagePreview")->grab().toImage().pixelColor(4, 4), kRed));

        setOutput(dir() / "c.exe");
        clickOk();
        const storage::Container book = bookOf(dir() / "c.exe");
        // A missing background becomes a single empty line in item 3.
        QCOMPARE(book.GetArrayItem(3).GetList(), storage::Lines{""});
        QCOMPARE(book.GetArrayItem(2).GetList(),
                 storage::Lines{ebook::PictureTextOfFile(m_templates / "c无底" / "1.JPG")});
    }

    void backgroundThatIsNoPictureIsReportedOnce() {
        writeTemplates();
        workbench::EbookExportDialog& d = open();
        m_prompts.expect(ScriptedPrompts::Kind::Error);
        // Selecting d raises the one Error prompt that was queued, because its 2.jpg holds three
        // bytes that are not a picture.
        chooseTemplate(3); // d坏图
        QCOMPARE(d.backgroundPicturePath(), m_templates / "d坏图" / "2.jpg");
        QCOMPARE(d.editPanePicturePath(), m_templates / "a正常" / "2.jpg");
        // Painting the left pane over the broken file reports nothing more.
        for (int i = 0; i < 3; ++i) {
            control<QWidget>("listPreview")->grab();
        }
        QCOMPARE(m_prompts.calls().size(), 1);
    }

    // With no templates folder there is nothing to list, both paths are empty, and the strips show
    // no pixmap. The export still works and writes an empty line into items 2 and 3.
    void noTemplatesGiveNoPictures() {
        // No templates folder at all.
        workbench::EbookExportDialog& d = open();
        QCOMPARE(control<QListWidget>("templateList")->count(), 0);
        QVERIFY(d.framePicturePath().empty());
        QVERIFY(d.backgroundPicturePath().empty());
        QVERIFY(control<QLabel>("frameTop")->pixmap().isNull());
        setOutput(dir() / "none.exe");
        clickOk();
        const storage::Container book = bookOf(dir() / "none.exe");
        QCOMPARE(book.GetArrayItem(2).GetList(), storage::Lines{""});
        QCOMPARE(book.GetArrayItem(3).GetList(), storage::Lines{""});
    }

    void chooserStartsOnTheDesktopAndFillsThePath() {
        open();
        QLineEdit* edit = control<QLineEdit>("pathEdit");
        // The queued answer has no suffix; for the executable format it is used unchanged.
        m_files.answer(QStringLiteral("/books/唐诗"));
        QTest::mouseClick(control<QPushButton>("choosePathButton"), Qt::LeftButton);
        QCOMPARE(m_files.calls.size(), 1);
        QCOMPARE(m_files.calls[0].title, QStringLiteral("导出电子书："));
        QCOMPARE(m_files.calls[0].folder, QStringLiteral("/home/user/Desktop"));
        QCOMPARE(m_files.calls[0].fileName, QString());
        // The filter gives a description and a pattern separated by '|'.
        QCOMPARE(m_files.calls[0].filter, QStringLiteral("电子书[*.exe]|*.exe"));
        QCOMPARE(edit->text(), QStringLiteral("/books/唐诗")); // used as typed, no ".exe" added

        // Cancelled: the path stays. A double-click in the edit asks too.
        m_files.answer(QString());
        // A double-click in the read-only edit opens the chooser too, as the second recorded call
        // shows.
        QTest::mouseDClick(edit, Qt::LeftButton);
        QCOMPARE(m_files.calls.size(), 2);
        QCOMPARE(edit->text(), QStringLiteral("/books/唐诗"));
    }

    // For the executable format an existing output is never overwritten. Confirming reopens the
    // chooser, and refusing rejects the dialog.
    void existingOutputAsksAgain() {
        open();
        const fs::path taken = dir() / "taken.exe";
        writeFile(taken, Bytes{1, 2, 3});
        setOutput(taken);

        // OK: the chooser opens again and the dialog stays.
        m_prompts.expect(ScriptedPrompts::Kind::Confirm, {}, true);
        m_files.answer(fromPath(dir() / "other.exe"));
        clickOk();
        QCOMPARE(m_prompts.calls().size(), 1);
        // The exact wording includes a "\r" between the path and the question.
        QCOMPARE(m_prompts.calls()[0].text, QStringLiteral("文件：[") + fromPath(taken) +
                                                QStringLiteral("] \r已经存在 ，请您重新选择？"));
        QCOMPARE(m_files.calls.size(), 1);
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(control<QLineEdit>("pathEdit")->text(), fromPath(dir() / "other.exe"));
        QCOMPARE(storage::ReadFileBytes(taken), (Bytes{1, 2, 3}));
        // The new path is only put in the edit; no export runs on it in the same click.
        QVERIFY(!fs::exists(dir() / "other.exe"));

        // Cancel closes the dialog; nothing is written.
        setOutput(taken);
        m_prompts.expect(ScriptedPrompts::Kind::Confirm, {}, false);
        clickOk();
        QVERIFY(!m_dialog->isVisible());
        // Refusing rejects the dialog, and the existing file keeps its three bytes.
        QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
        QCOMPARE(storage::ReadFileBytes(taken), (Bytes{1, 2, 3}));
        QCOMPARE(m_clipboard.GetCount(), std::size_t(1)); // nothing was built
    }

    // Without the stub a Confirm prompt names the stub's path. Refusing keeps the dialog open and
    // accepting closes it, and neither writes an e-book.
    void missingStubIsReported() {
        fs::remove(m_stub);
        open();
        setOutput(dir() / "book.exe");
        // The snapshot is taken after the output is set, so it can show that neither the e-book
        // nor a scratch ".ku" file appears.
        const auto before = namesIn(dir());
        const QString text = QStringLiteral("Lumarch自动电子书插件文件：[") + fromPath(m_stub) +
                             QStringLiteral("] \r不存在 ，无法继续！");

        // Cancel keeps the dialog open.
        m_prompts.expect(ScriptedPrompts::Kind::Confirm, {}, false);
        clickOk();
        QCOMPARE(m_prompts.calls().constLast().text, text);
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(namesIn(dir()), before); // no e-book, no ".ku" left
        // The clipboard was emptied even though no book was written.
        QCOMPARE(m_clipboard.GetCount(), std::size_t(0));

        // OK closes it.
        m_prompts.expect(ScriptedPrompts::Kind::Confirm, {}, true);
        clickOk();
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(namesIn(dir()), before);
    }

    void okWithoutOutputSaysAPathIsNeededAndStaysOpen() {
        writeTemplates();
        open();
        const auto before = namesIn(dir());
        // With no output path set, OK raises an Information prompt that names the path, and the
        // dialog stays open.
        m_prompts.expect(testservices::ScriptedPrompts::Kind::Information);
        clickOk();
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(m_prompts.calls().size(), 1);
        QVERIFY(m_prompts.calls().first().text.contains(QStringLiteral("文件路径")));
        QCOMPARE(namesIn(dir()), before);
    }

    // The executable export into a missing folder fails quietly: no prompt, the dialog stays, and
    // the folder is not created. The EPUB case below does report an Error.
    void failedWriteStaysOpenWithoutMessage() {
        open();
        setOutput(dir() / "no-such-folder" / "book.exe");
        clickOk();
        QVERIFY(m_dialog->isVisible());
        QVERIFY(m_prompts.calls().isEmpty());
        QVERIFY(!fs::exists(dir() / "no-such-folder"));
    }

    void okWritesTheEbookAndCloses() {
        writeTemplates();
        // Two rows of the three-entry library, so the book gets two entries.
        open(2); // the entry list shows two of the three entries
        // The output has no ".exe", and the written file keeps that exact name.
        setOutput(dir() / "唐诗");
        // The surrounding spaces are trimmed before the message and the title are stored.
        control<QLineEdit>("messageEdit")->setText(QStringLiteral("  请慢慢读  "));
        control<QLineEdit>("titleEdit")->setText(QStringLiteral(" 唐诗选 "));
        clickOk();
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        // The executable export leaves the clipboard empty.
        QCOMPARE(m_clipboard.GetCount(), std::size_t(0));
        QCOMPARE(namesIn(dir()), (std::set<std::string>{"QmSystem", "唐诗"}));

        const fs::path ebook = dir() / "唐诗";
        struct stat info {};
        // stat must succeed and show the owner execute bit, so the file can be run directly.
        QCOMPARE(::stat(ebook.c_str(), &info), 0);
        QVERIFY(info.st_mode & S_IXUSR);
        const Bytes bytes = storage::ReadFileBytes(ebook);
        // The offset field equals the 4000-byte stub, where the book data begins.
        QCOMPARE(ebook::ReadOffsetField(bytes), std::optional<std::uint64_t>(4000));
        const storage::Container book = bookOf(ebook);
        QCOMPARE(book.GetCount(), std::size_t(10)); // six items and two entries
        // Item 0 is the trimmed title, then three spaces, then the fixed tool suffix.
        QCOMPARE(book.GetArrayItem(0).Description, gb("唐诗选   [Lumarch软件电子书工具]"));
        QCOMPARE(book.GetArrayItem(0).GetList(), storage::Lines{gb("请慢慢读")});
        // Item 4 holds the library name as its description and the preface as its list.
        QCOMPARE(book.GetArrayItem(4).Description, gb("唐诗库"));
        QCOMPARE(book.GetArrayItem(4).GetList(), storage::Lines{gb("唐诗序")});
        // The chapter names are the library name followed by the exported entries.
        QCOMPARE(ebook::ChapterNames(book),
                 (std::vector<std::string>{gb("唐诗库"), gb("诗1"), gb("诗2")}));
    }

    void blankTitleGivesJustTheSuffix() {
        open();
        // All spaces trim to an empty title, so the description starts with the three spaces
        // before the suffix.
        control<QLineEdit>("titleEdit")->setText(QStringLiteral("    "));
        setOutput(dir() / "blank.exe");
        clickOk();
        QCOMPARE(bookOf(dir() / "blank.exe").GetArrayItem(0).Description,
                 gb("   [Lumarch软件电子书工具]"));
    }

    // The format choice controls which options are visible, the chooser filter, and the suffix
    // added to chooser answers.
    void formatChoiceShowsTheOptionsThatApply() {
        open();
        QComboBox* format = control<QComboBox>("formatChoice");
        QCOMPARE(control<QLabel>("formatLabel")->text(), QStringLiteral("格式："));
        QCOMPARE(control<QLabel>("layoutLabel")->text(), QStringLiteral("版式："));
        QCOMPARE(control<QLabel>("scriptLabel")->text(), QStringLiteral("文字："));
        const auto items = [](QComboBox* box) {
            QStringList texts;
            for (int i = 0; i < box->count(); ++i) {
                texts << box->itemText(i);
            }
            return texts;
        };
        QCOMPARE(items(format), QStringList({"可执行电子书", "EPUB"}));
        QCOMPARE(items(control<QComboBox>("layoutChoice")), QStringList({"横排", "竖排"}));
        QCOMPARE(items(control<QComboBox>("scriptChoice")), QStringList({"原文", "简体", "繁体"}));

        struct Case {
            int format;
            bool layoutShown;
            bool messageShown;
            QString filter;
            QString answer;
            QString path; // what the edit shows after the chooser
        };
        // Each row is applied in order. With the executable format an answer without suffix stays
        // as typed. With EPUB, "/books/唐诗" gains ".epub" but "唐诗.zip" is kept. Back on the
        // executable format, "唐诗.exe" is kept as answered.
        const Case cases[] = {
            {0, false, true, "电子书[*.exe]|*.exe", "/books/唐诗", "/books/唐诗"},
            {1, true, false, "EPUB电子书[*.epub]|*.epub", "/books/唐诗", "/books/唐诗.epub"},
            {1, true, false, "EPUB电子书[*.epub]|*.epub", "/books/唐诗.zip", "/books/唐诗.zip"},
            {0, false, true, "电子书[*.exe]|*.exe", "/books/唐诗.exe", "/books/唐诗.exe"},
        };
        for (const Case& c : cases) {
            format->setCurrentIndex(c.format);
            // The layout choice is shown only for EPUB and the message edit only for the
            // executable format. The script choice and template list stay visible in both.
            QCOMPARE(control<QComboBox>("layoutChoice")->isVisible(), c.layoutShown);
            QCOMPARE(control<QLabel>("layoutLabel")->isVisible(), c.layoutShown);
            QCOMPARE(control<QLineEdit>("messageEdit")->isVisible(), c.messageShown);
            QVERIFY(control<QComboBox>("scriptChoice")->isVisible());
            QVERIFY(control<QListWidget>("templateList")->isVisible());
            m_files.answer(c.answer);
            QTest::mouseClick(control<QPushButton>("choosePathButton"), Qt::LeftButton);
            QCOMPARE(m_files.calls.constLast().filter, c.filter);
            QCOMPARE(control<QLineEdit>("pathEdit")->text(), c.path);
        }
        // Switching the format swaps the other format's suffix, and only that.
        format->setCurrentIndex(1);
        QCOMPARE(control<QLineEdit>("pathEdit")->text(), QStringLiteral("/books/唐诗.epub"));
        format->setCurrentIndex(0);
        QCOMPARE(control<QLineEdit>("pathEdit")->text(), QStringLiteral("/books/唐诗.exe"));
        // The suffix test ignores case, leaves other suffixes alone, and needs the dot: "/a/exe"
        // stays as it is.
        QCOMPARE(workbench::PathForFormat("/a/b.EXE", workbench::EbookFormat::Epub), "/a/b.epub");
        QCOMPARE(workbench::PathForFormat("/a/b.txt", workbench::EbookFormat::Epub), "/a/b.txt");
        QCOMPARE(workbench::PathForFormat("/a/exe", workbench::EbookFormat::Epub), "/a/exe");
    }

    void executableEbookInTheChosenScript() {
        // One traditional-script entry with text, a second field and a preface. The script choice
        // 简体 must convert all of them.
        m_library = collectionbuilder::MakeLibrary(
            {{"靜夜思", "舉頭望明月，\n低頭思故鄉。", "頭髮"}}, "唐詩三百首");
        open(1);
        control<QComboBox>("scriptChoice")->setCurrentIndex(1); // 简体
        control<QLineEdit>("titleEdit")->setText(QStringLiteral("唐詩"));
        control<QLineEdit>("messageEdit")->setText(QStringLiteral("歡迎"));
        setOutput(dir() / "book.exe");
        clickOk();
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        // writtenPath() reports the file the export produced.
        QCOMPARE(m_dialog->writtenPath(), fromPath(dir() / "book.exe"));
        const storage::Container book = bookOf(dir() / "book.exe");
        QCOMPARE(book.GetArrayItem(0).Description, gb("唐诗   [Lumarch软件电子书工具]"));
        QCOMPARE(book.GetArrayItem(0).GetList(), storage::Lines{gb("欢迎")});
        QCOMPARE(book.GetArrayItem(4).GetList(), storage::Lines{gb("唐诗三百首")});
        QCOMPARE(ebook::ChapterNames(book), (std::vector<std::string>{gb("唐诗库"), gb("静夜思")}));
        // The entry's text splits at "\n" into two lines in item 6, and its second field goes to
        // item 7.
        QCOMPARE(book.GetArrayItem(6).GetList(),
                 (storage::Lines{gb("举头望明月，"), gb("低头思故乡。")}));
        QCOMPARE(book.GetArrayItem(7).GetList(), storage::Lines{gb("头发")});
        // The library keeps its script.
        QCOMPARE(m_library.GetArrayItem(4).Description, gb("靜夜思"));
    }

    // EPUB, vertical layout, traditional script. The chooser answer gains ".epub", the book is
    // written without any scratch file, and epubcheck validates it when installed.
    void epubExportWritesACheckedBookInTheChosenScriptAndLayout() {
        writeTemplates();
        m_library = collectionbuilder::MakeLibrary(
            {{"静夜思", "床前明月光，\n举头望明月，低头思故乡。", "作者：李白"},
             {"春晓", "春眠不觉晓，处处闻啼鸟。", ""}},
            "唐诗三百首");
        open(2);
        control<QComboBox>("formatChoice")->setCurrentIndex(1);
        control<QComboBox>("layoutChoice")->setCurrentIndex(1); // 竖排
        control<QComboBox>("scriptChoice")->setCurrentIndex(2); // 繁体
        control<QLineEdit>("titleEdit")->setText(QStringLiteral(" 唐诗选 "));
        // A suffix-less answer, which the EPUB format extends to "唐诗.epub".
        m_files.answer(fromPath(dir() / "唐诗"));
        QTest::mouseClick(control<QPushButton>("choosePathButton"), Qt::LeftButton);
        clickOk();
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        QCOMPARE(m_dialog->format(), workbench::EbookFormat::Epub);
        const fs::path book = dir() / "唐诗.epub";
        QCOMPARE(m_dialog->writtenPath(), fromPath(book));
        // Written in one step: nothing but the book beside it.
        QCOMPARE(namesIn(dir()), (std::set<std::string>{"QmSystem", "唐诗.epub"}));
        QCOMPARE(m_clipboard.GetCount(), std::size_t(1)); // the EPUB needs no scratch

        const auto files = epubarchive::ByName(epubarchive::ReadArchive(book));
        const std::string& opf = files.at("OEBPS/content.opf");
        // The title is trimmed and converted: 唐诗选 becomes 唐詩選.
        QVERIFY(opf.find("<dc:title>唐詩選</dc:title>") != std::string::npos);
        QVERIFY(opf.find("<dc:language>zh-Hant</dc:language>") != std::string::npos);
        // The vertical layout shows as right-to-left page progression, and 繁体 as the zh-Hant
        // language.
        QVERIFY(opf.find("page-progression-direction=\"rtl\"") != std::string::npos);
        const std::string& text = files.at("OEBPS/text/part00001.xhtml");
        QVERIFY(text.find("舉頭望明月，低頭思故鄉。") != std::string::npos);
        // The simplified chapter name is absent, so the text was converted too.
        QVERIFY(text.find("静夜思") == std::string::npos);
        // The template's frame picture is the cover.
        const Bytes frame = storage::ReadFileBytes(m_templates / "a正常" / "1.jpg");
        // The cover is the frame file's bytes unchanged.
        QCOMPARE(files.at("OEBPS/cover.jpg"), std::string(frame.begin(), frame.end()));

        const QString jar = QStringLiteral(QM_EPUBCHECK_JAR);
        const QString java = QStringLiteral(QM_JAVA);
        // Without java or the jar the check is skipped locally. When "CI" is set, the same absence
        // fails the test instead.
        if (jar.isEmpty() || java.isEmpty() || !QFileInfo::exists(jar)) {
            if (qEnvironmentVariableIsSet("CI")) {
                QFAIL("epubcheck or java is missing (apt-get install epubcheck)");
            }
            QSKIP("epubcheck is not installed");
        }
        QProcess check;
        check.setProcessChannelMode(QProcess::MergedChannels);
        check.start(java, {QStringLiteral("-jar"), jar, fromPath(book)});
        // Allows epubcheck up to 120 seconds.
        QVERIFY(check.waitForFinished(120000));
        const QString report = QString::fromUtf8(check.readAll());
        QVERIFY2(check.exitCode() == 0, qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("No errors or warnings detected")),
                 qPrintable(report));
        // Warnings fail the test as well as errors.
        QVERIFY2(!report.contains(QStringLiteral("WARNING")), qPrintable(report));
    }

    // EPUB asks to replace an existing file, which the executable format never does. "No" keeps
    // the dialog open and the file untouched; "yes" writes over it without leaving any other file.
    void epubReplacesAnExistingFileOnlyWhenConfirmed() {
        open();
        control<QComboBox>("formatChoice")->setCurrentIndex(1);
        const fs::path taken = dir() / "taken.epub";
        writeFile(taken, Bytes{1, 2, 3});
        setOutput(taken);
        const QString question = QStringLiteral("文件：[") + fromPath(taken) +
                                 QStringLiteral("] \r已经存在 ，要用新的电子书替换它吗？");

        // No: nothing is written and the dialog stays open.
        m_prompts.expect(ScriptedPrompts::Kind::Confirm, {}, false);
        clickOk();
        QCOMPARE(m_prompts.calls().size(), 1);
        QCOMPARE(m_prompts.calls()[0].text, question);
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(storage::ReadFileBytes(taken), (Bytes{1, 2, 3}));
        QCOMPARE(namesIn(dir()), (std::set<std::string>{"QmSystem", "taken.epub"}));

        // Yes: the book replaces the file in one step.
        m_prompts.expect(ScriptedPrompts::Kind::Confirm, {}, true);
        clickOk();
        QCOMPARE(m_prompts.calls().size(), 2);
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        const Bytes written = storage::ReadFileBytes(taken);
        QVERIFY(written.size() > 100);
        // A ZIP local file header is 30 bytes before the name, so bytes 30 to 37 spelling
        // "mimetype" show it is the first entry.
        QCOMPARE(std::string(written.begin() + 30, written.begin() + 38), std::string("mimetype"));
        QCOMPARE(namesIn(dir()), (std::set<std::string>{"QmSystem", "taken.epub"}));
    }

    // Unlike the executable case, an EPUB that cannot be written raises an Error that names the
    // file.
    void epubThatCannotBeWrittenIsReportedAndStaysOpen() {
        open();
        control<QComboBox>("formatChoice")->setCurrentIndex(1);
        setOutput(dir() / "no-such-folder" / "book.epub");
        m_prompts.expect(ScriptedPrompts::Kind::Error);
        clickOk();
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(m_prompts.calls().size(), 1);
        QVERIFY2(m_prompts.calls()[0].text.contains(QStringLiteral("book.epub")),
                 qPrintable(m_prompts.calls()[0].text));
        QVERIFY(!fs::exists(dir() / "no-such-folder"));
    }

    void secondOkAndCancelDuringAWriteAreIgnored_data() {
        QTest::addColumn<bool>("epub");
        QTest::newRow("executable") << false;
        QTest::newRow("EPUB, written on a worker") << true;
    }

    // 2000 entries keep the export busy long enough. The timer fires on the first event-loop turn
    // the export allows; it records that a write is running and then clicks OK, Cancel and the
    // chooser and calls close(). None of these may raise a prompt, open the chooser or change the
    // Accepted result.
    void secondOkAndCancelDuringAWriteAreIgnored() {
        QFETCH(bool, epub);
        // The library is built without a preface.
        m_library = collectionbuilder::MakeLibrary(collectionbuilder::NumberedEntries(2000));
        workbench::EbookExportDialog& d = open(2000);
        control<QComboBox>("formatChoice")->setCurrentIndex(epub ? 1 : 0);
        const fs::path output = dir() / (epub ? "big.epub" : "big.exe");
        setOutput(output);
        bool ranDuringWrite = false;
        // Runs in the first turn of the event loop that the export allows.
        QTimer::singleShot(0, m_dialog.get(), [&] {
            ranDuringWrite = d.isWriting();
            QTest::mouseClick(control<QPushButton>("okButton"), Qt::LeftButton);
            QTest::mouseClick(control<QPushButton>("cancelButton"), Qt::LeftButton);
            QTest::mouseClick(control<QPushButton>("choosePathButton"), Qt::LeftButton);
            d.close();
        });
        clickOk();
        QVERIFY(ranDuringWrite);
        QVERIFY(!d.isWriting());
        // One export, no question about the file it was writing, no chooser.
        QVERIFY(m_prompts.calls().isEmpty());
        QVERIFY(m_files.calls.isEmpty());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        if (epub) {
            const auto files = epubarchive::ByName(epubarchive::ReadArchive(output));
            QVERIFY(files.at("OEBPS/nav.xhtml").find("诗2000") != std::string::npos);
        } else {
            // 2001 chapters: the library name plus all 2000 entries, so the export finished as one
            // full run.
            QCOMPARE(ebook::ChapterNames(bookOf(output)).size(), std::size_t(2001));
        }
    }
};

// HOME and XDG_CONFIG_HOME point into a temporary folder before QApplication is created, so any
// settings the run reads or writes stay out of the real home.
int main(int argc, char* argv[]) {
    // Lives until qExec returns, keeping that home folder in place for the whole run.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    QApplication app(argc, argv);
    EbookExportDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ebookexportdialog_test.moc"
