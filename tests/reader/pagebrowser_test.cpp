// A reader page fetches nothing: pictures and style sheets a page names are
// answered empty, never opened, so a FIFO named in a page cannot freeze it.
#include "reader/pagebrowser.h"
#include "storage/textcodec.h"
#include "watchdog.h"

#include <QImage>
#include <QTextDocument>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using testsupport::Watchdog;

} // namespace

class PageBrowserTest : public QObject {
    Q_OBJECT
private slots:
    // Each test gets a fresh folder named after the process, with a FIFO in it. Opening that FIFO
    // for reading blocks until some writer appears, so any fetch of it would hang the page.
    void init() {
        m_dir = std::filesystem::temp_directory_path() / ("qm-page-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        m_fifo = m_dir / "fifo";
        QCOMPARE(::mkfifo(m_fifo.c_str(), 0600), 0);
    }
    // remove_all takes the FIFO away with the folder.
    void cleanup() { std::filesystem::remove_all(m_dir); }

    void namedResourcesAreAnsweredEmpty_data() {
        QTest::addColumn<QString>("line");
        const QString fifo = QString::fromStdString(m_dir.string() + "/fifo");
        // The rows name the FIFO in each way a page can: as a picture, as a file URL, through a
        // CSS url() and as a table background. The last row names a system file that must not be
        // read.
        QTest::newRow("img") << "<img src=\"" + fifo + "\">x";
        QTest::newRow("img file url") << "<img src=\"file://" + fifo + "\">x";
        QTest::newRow("css url") << "<div style=\"background-image: url(" + fifo + ")\">x</div>";
        QTest::newRow("table background")
            << "<table background=\"" + fifo + "\"><tr><td>x</td></tr></table>";
        QTest::newRow("passwd") << QString("<img src=/etc/passwd>x");
    }
    void namedResourcesAreAnsweredEmpty() {
        QFETCH(QString, line);
        // Guards the test against a hang while the page is laid out and painted.
        Watchdog watchdog(20, "the page");
        reader::PageBrowser page;
        page.resize(400, 300);
        const std::string head =
            "<html><head><style><!-- body { margin-top: 3px; margin-left: 6px; margin-right: 6px; "
            "margin-bottom: 3px; } --></style> </head> <body background=\"\"></body> </html>\r\n";
        // The head and text line take the form ChapterPagesOf gives them, in GB18030. The null
        // QImage means the page has no background picture.
        reader::WritePage(page, head + storage::Utf8ToGb18030(line.toStdString()) + "<br>\r\n",
                          QImage());
        page.show();
        QCoreApplication::processEvents();
        page.grab(); // paints, laying out every picture
        // The text around each resource must still be there. The passwd row is let off this check.
        QVERIFY(page.toPlainText().contains("x") || line.contains("passwd"));
        // Asked directly for the FIFO, the page answers with a valid, non-null image. A style
        // sheet request answers with empty text.
        const QVariant answer =
            page.loadResource(QTextDocument::ImageResource,
                              QUrl::fromLocalFile(QString::fromStdString(m_fifo.string())));
        QVERIFY(answer.isValid());
        QVERIFY(!answer.value<QImage>().isNull());
        QVERIFY(page.loadResource(QTextDocument::StyleSheetResource, QUrl("/etc/passwd"))
                    .toString()
                    .isEmpty());
    }

    // The picture passed to WritePage is registered in the document under lumarch:background,
    // which is the name generated pages use. Background pictures therefore still resolve.
    void backgroundIsStillShown() {
        Watchdog watchdog(20, "the page");
        reader::PageBrowser page;
        QImage background(8, 8, QImage::Format_RGB32);
        background.fill(Qt::red);
        reader::WritePage(
            page, "<html><body background=\"lumarch:background\"></body> </html>\r\nx<br>\r\n",
            background);
        const QVariant registered =
            page.document()->resource(QTextDocument::ImageResource, QUrl("lumarch:background"));
        QCOMPARE(registered.value<QImage>().pixelColor(0, 0), QColor(Qt::red));
    }

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_fifo;
};

QTEST_MAIN(PageBrowserTest)
#include "pagebrowser_test.moc"
