// Browsing in the main window on real widgets (offscreen): where a newly
// loaded list starts, the title filter above the entry list, typing in the
// library selector, the place kept per category and the reader's view
// preferences (fonts, zoom, column widths), each across a restart where the
// settings file keeps them.
#include "isolatedtestmain.h"
#include "storage/scriptconvert.h"
#include "windowfixture.h"
#include "workbench/controls.h"

#include <QCompleter>
#include <QFontDialog>
#include <QLineEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <functional>

using collectionbuilder::MakeLibrary;
using collectionbuilder::NumberedEntries;
using windowfixture::SettingValue;
using windowfixture::Type;
using workbench::MainWindow;

namespace {

/// Runs `script` on the modal dialog that the next call opens, as soon as it
/// is shown; `seen` tells whether it ran.
void OnNextModal(const std::function<void(QWidget*)>& script, bool* seen) {
    *seen = false;
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [script, seen, poll] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
            *seen = true;
            script(modal);
            return;
        }
        QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
}

} // namespace

class BrowseTest : public QObject {
    Q_OBJECT

private:
    windowfixture::WindowFixture f;

    QScrollBar* listScrollBar() const { return f.entryList()->verticalScrollBar(); }

    /// Category 1: two long volumes and a short one; category 2: two libraries.
    void writeVolumes() {
        f.collection->writeCategory(1, {{"全唐诗·第001册", MakeLibrary(NumberedEntries(400, "甲"))},
                                        {"全唐诗·第002册", MakeLibrary(NumberedEntries(400, "乙"))},
                                        {"全宋词", MakeLibrary(NumberedEntries(3, "词"))}});
        f.collection->writeCategory(2, {{"论语", MakeLibrary(NumberedEntries(30, "章"))},
                                        {"孟子", MakeLibrary(NumberedEntries(40, "篇"))}});
    }

private slots:
    void init() { f.reset(); }
    void cleanup() { f.verifyFinished(); }

    void anotherLibraryStartsAtTheTopOfItsList() {
        writeVolumes();
        f.collection->writeSettings({{"SET", "QMname", "1"}});
        QVERIFY(f.openActive());
        f.chooseEntry(0);
        f.entryList()->setFocus();
        QTest::keyClick(f.entryList(), Qt::Key_End);
        QCOMPARE(f.currentRow(), 399);
        QVERIFY(listScrollBar()->value() > 0);

        auto* arrows = f.control<workbench::PageArrows>("pageArrows");
        QTest::mouseClick(arrows->rightArrow(), Qt::LeftButton);
        QCOMPARE(f.librarySelector()->currentText(), QStringLiteral("全唐诗·第002册"));
        QCOMPARE(f.rows().first(), QStringLiteral("乙1"));
        QCOMPARE(f.currentRow(), -1);
        QVERIFY(f.mainPane()->toPlainText().startsWith(QStringLiteral("序")));
        QCOMPARE(listScrollBar()->value(), 0);
        // Painted and laid out, it stays at the top.
        QTest::qWait(50);
        QCOMPARE(listScrollBar()->value(), 0);
        QCOMPARE(f.entryList()->indexAt(QPoint(4, 4)).row(), 0);
    }
};

QM_ISOLATED_TEST_MAIN(BrowseTest)
#include "browse_test.moc"
