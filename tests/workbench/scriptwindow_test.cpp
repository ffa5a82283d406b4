// 繁简通搜 in the main window on real widgets (offscreen): the check box of
// the search panel, the full-text search and find / F3 with it on and off,
// and its value in the settings file.
#include "isolatedtestmain.h"
#include "storage/scriptconvert.h"
#include "windowfixture.h"
#include "workbench/finddialogs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using collectionbuilder::MakeLibrary;

namespace {

// The category number of the search view, as f.click and model().currentCategory() use it.
constexpr int kSearchView = 20;

} // namespace

class ScriptWindowTest : public QObject {
    Q_OBJECT

private:
    windowfixture::WindowFixture f;

    // The 繁简通搜 check box of the search panel, found by its object name.
    QCheckBox* foldBox() const { return f.control<QCheckBox>("searchFoldScripts"); }

    /// Category 1: 繁库 with 長安 in a traditional text; category 2: 简库 with
    /// 长安 in a simplified one.
    void writeCollection() {
        f.collection->writeCategory(
            1, {{"繁库", MakeLibrary({{"子夜吳歌", "長安一片月，\n萬戶擣衣聲。", "李白"}})}});
        f.collection->writeCategory(
            2, {{"简库", MakeLibrary({{"子夜吴歌", "长安一片月，\n万户捣衣声。", "李白"}})}});
    }

    // Searches every library, then waits up to 30 seconds until both the search and the loading of
    // its first result have ended. A timeout returns a marker row, so the comparison that follows
    // fails with a readable value instead of comparing stale rows.
    QStringList search(const QString& term) {
        f.click(kSearchView);
        f.control<QRadioButton>("searchAllLibraries")->setChecked(true);
        f.control<QLineEdit>("searchTerm")->setText(term);
        QTest::mouseClick(f.control<QPushButton>("searchStartButton"), Qt::LeftButton);
        const bool idle = QTest::qWaitFor(
            [this] { return !f.window->searchRunning() && !f.window->isLoading(); }, 30000);
        return idle ? f.rows() : QStringList{QStringLiteral("<still running>")};
    }

private slots:
    void init() { f.reset(); }
    void cleanup() { f.verifyFinished(); }

    // 长安 is in category 1 in its traditional form and in category 2 in its simplified form. With
    // the option on it finds both titles. With it off, each form finds only the library written in
    // that script.
    void searchFindsBothFormsOnlyWithTheOption() {
        QVERIFY2(storage::ScriptSupportAvailable(), storage::ScriptSupportError().c_str());
        writeCollection();
        QVERIFY(f.openActive());
        QVERIFY(foldBox()->isChecked()); // no key in the settings file: on
        QCOMPARE(search(QStringLiteral("长安")),
                 (QStringList{QStringLiteral("子夜吳歌"), QStringLiteral("子夜吴歌")}));
        foldBox()->setChecked(false);
        QCOMPARE(search(QStringLiteral("长安")), (QStringList{QStringLiteral("子夜吴歌")}));
        QCOMPARE(search(QStringLiteral("長安")), (QStringList{QStringLiteral("子夜吳歌")}));
    }

    // The settings file has no FanJianTongSou key, so the option starts on. Clicking the left
    // margin makes the main text, editor 1, the active editor before Ctrl+F.
    void findAndF3FollowTheOption() {
        QVERIFY2(storage::ScriptSupportAvailable(), storage::ScriptSupportError().c_str());
        writeCollection();
        f.collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "QMli", "0"}});
        QVERIFY(f.openActive());
        QTest::mouseClick(f.control<QWidget>("mainMarginLeft"), Qt::LeftButton);
        QCOMPARE(f.window->model().activeEditor(), 1);

        f.key(Qt::Key_F, Qt::ControlModifier);
        auto* dialog = f.window->findChild<workbench::FindDialog*>();
        QVERIFY(dialog != nullptr && dialog->isVisible());
        dialog->FindEdit->setText(QStringLiteral("长安"));
        QTest::mouseClick(dialog->FindNext, Qt::LeftButton);
        // The simplified term selects its traditional form at the very start of the text.
        QCOMPARE(f.mainPane()->textCursor().selectedText(), QStringLiteral("長安"));
        QCOMPARE(f.mainPane()->textCursor().selectionStart(), 0);

        dialog->FindEdit->setText(QStringLiteral("万户"));
        // Checked before the key, so F3 goes to the main window rather than to the find dialog.
        QVERIFY(f.activate());
        f.key(Qt::Key_F3);
        QCOMPARE(f.mainPane()->textCursor().selectedText(), QStringLiteral("萬戶"));
        // No beep means F3 found 萬戶 from 万户 through the fold.
        QCOMPARE(f.desktop.beeps, 0);

        // Off: the simplified term is not in the traditional text.
        foldBox()->setChecked(false);
        // The cursor goes back to the start, so a miss cannot be explained by searching past the
        // text.
        QTextCursor cursor = f.mainPane()->textCursor();
        cursor.setPosition(0);
        f.mainPane()->setTextCursor(cursor);
        dialog->FindEdit->setText(QStringLiteral("长安"));
        QVERIFY(f.activate());
        f.key(Qt::Key_F3);
        QVERIFY(!f.mainPane()->textCursor().hasSelection());
        QCOMPARE(f.desktop.beeps, 1);
    }

    // Unchecking writes FanJianTongSou=0 to the settings at once, before the window closes.
    // Closing keeps the value, and the next opening shows it. A value set back to 1 is written by
    // the time of close as well.
    void theOptionSurvivesARestart() {
        writeCollection();
        QVERIFY(f.openActive());
        QVERIFY(foldBox()->isChecked());
        foldBox()->setChecked(false);
        QCOMPARE(f.collection->readSettings().ReadString("SET", "FanJianTongSou"), "0");
        QVERIFY(f.close());
        QCOMPARE(f.collection->readSettings().ReadString("SET", "FanJianTongSou"), "0");

        QVERIFY(f.openActive());
        QVERIFY(!foldBox()->isChecked());
        foldBox()->setChecked(true);
        QVERIFY(f.close());
        QCOMPARE(f.collection->readSettings().ReadString("SET", "FanJianTongSou"), "1");
        QVERIFY(f.openActive());
        QVERIFY(foldBox()->isChecked());
    }

    // Other keys are present, yet without FanJianTongSou the option still loads as on.
    void aSettingsFileWithoutTheKeyLoadsWithTheOptionOn() {
        writeCollection();
        f.collection->writeSettings({{"SET", "JM", "2"}, {"SET", "QMname", "1"}});
        QVERIFY(f.openActive());
        QVERIFY(foldBox()->isChecked());
    }
};

QM_ISOLATED_TEST_MAIN(ScriptWindowTest)
#include "scriptwindow_test.moc"
