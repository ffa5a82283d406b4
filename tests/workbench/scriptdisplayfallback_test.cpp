// The 显示 choice without the conversion dictionaries (QUILLMERE_OPENCC_DIR
// names an empty folder for this whole program): every text is shown as
// stored, and the status bar says why, once.
#include "isolatedtestmain.h"
#include "storage/scriptconvert.h"
#include "windowfixture.h"
#include "workbench/entryheading.h"
#include "workbench/libraryselector.h"
#include "workbench/shownscript.h"

#include <QLabel>
#include <QSignalSpy>

using collectionbuilder::MakeLibrary;

class ScriptDisplayFallbackTest : public QObject {
    Q_OBJECT

private:
    windowfixture::WindowFixture f;

    QString mainText() const { return f.mainPane()->toPlainText(); }

private slots:
    void init() { f.reset(); }
    void cleanup() { f.verifyFinished(); }

    void aChoiceWithoutDictionariesShowsTheOriginalAndSaysSoOnce() {
        QVERIFY(!storage::ScriptSupportAvailable());
        f.collection->writeCategory(
            1, {{"唐詩選", MakeLibrary({{"靜夜思", "舉頭望山月，\n低頭思故鄉。", "作者：李白"}})}});
        f.collection->writeSettings(
            {{"SET", "QMname", "1"}, {"SET", "QMli", "0"}, {"SET", "XianShi", "1"}});
        QVERIFY(f.openActive());
        // The choice stays as chosen; what is shown is the original.
        QVERIFY(f.action("actionShowSimplified")->isChecked());
        QCOMPARE(f.control<QLabel>("messagePanel")->text(),
                 QString::fromStdString(storage::ScriptSupportError()) +
                     QStringLiteral("；按原文显示"));
        QCOMPARE(f.rows(), QStringList{QStringLiteral("靜夜思")});
        QCOMPARE(mainText(), QStringLiteral("舉頭望山月，\n低頭思故鄉。\n"));
        QCOMPARE(f.control<workbench::EntryHeading>("entryHeading")->title(),
                 QStringLiteral("靜夜思"));
        QCOMPARE(f.control<workbench::LibrarySelector>("librarySelector")->shownCurrentText(),
                 QStringLiteral("唐詩選"));

        // Said once: other choices and modes say nothing more.
        QSignalSpy status(f.window.get(), &workbench::MainWindow::statusShown);
        f.action("actionShowTraditional")->trigger();
        f.setMode(1);
        f.action("actionShowSimplified")->trigger();
        for (const QList<QVariant>& shown : status) {
            QVERIFY2(!shown.first().toString().contains(QStringLiteral("繁简转换词典不可用")),
                     qPrintable(shown.first().toString()));
        }
        // Nothing converts, so read-write mode has nothing to point out.
        QVERIFY(!f.control<QLabel>("scriptNotice")->isVisibleTo(f.window.get()));
        QCOMPARE(mainText(), QStringLiteral("舉頭望山月，\n低頭思故鄉。\n"));
        QCOMPARE(windowfixture::SettingValue(*f.collection, "XianShi"), QStringLiteral("1"));
    }
};

int main(int argc, char* argv[]) {
    // Before anything reads the dictionaries: they are read once per process.
    const QTemporaryDir empty;
    qputenv(storage::kScriptDictionaryVariable, empty.path().toUtf8());
    return isolatedtest::Run<ScriptDisplayFallbackTest>(argc, argv);
}

#include "scriptdisplayfallback_test.moc"
