// The 显示 choice (原文, 简体, 繁体) in the main window on real widgets
// (offscreen): what the entry list, the library selector, the heading and
// the panes show in each choice and mode, copy, find and replace in a
// converted view, the search view, the choice kept in the settings file, and
// the library file after edits made under every choice.
#include "isolatedtestmain.h"
#include "platform/qtstrings.h"
#include "storage/scriptconvert.h"
#include "windowfixture.h"
#include "workbench/entryheading.h"
#include "workbench/finddialogs.h"
#include "workbench/libraryselector.h"
#include "workbench/searchresults.h"
#include "workbench/shownscript.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTextDocument>

using collectionbuilder::MakeLibrary;
using workbench::ScriptChoice;

namespace {

constexpr int kCategory = 1;
constexpr int kSearchView = 20;

const char* const kLibrary = "唐詩選";
const char* const kTitle = "靜夜思";
// As 全唐诗 of the chinese-poetry collection stores it, with 牀 for 床.
const char* const kText = "牀前看月光，\n疑是地上霜。\n舉頭望山月，\n低頭思故鄉。";
const char* const kNote = "作者：李白\n朝代：唐";

/// Pane text as the window shows stored text: each line and a line break.
QString PaneText(const char* utf8) {
    return QString::fromUtf8(utf8) + QLatin1Char('\n');
}

QString InScript(const QString& text, ScriptChoice choice) {
    const std::optional<storage::Script> script = workbench::TargetScript(choice);
    return script ? platform::FromU16(storage::ConvertScript(platform::ToU16(text), *script))
                  : text;
}

} // namespace

Q_DECLARE_METATYPE(ScriptChoice)

class ScriptDisplayTest : public QObject {
    Q_OBJECT

private:
    windowfixture::WindowFixture f;

    /// Category 1: 唐詩選 with 靜夜思 (traditional, as 全唐诗 holds it) and
    /// 春曉; the window opens on 靜夜思 with the settings `extra` besides.
    void
    writeCollection(std::vector<std::tuple<std::string, std::string, std::string>> extra = {}) {
        f.collection->writeCategory(
            kCategory,
            {{kLibrary, MakeLibrary({{kTitle, kText, kNote},
                                     {"春曉", "春眠不覺曉，\n處處聞啼鳥。", "作者：孟浩然"}})}});
        extra.insert(extra.begin(), {{"SET", "QMname", "1"}, {"SET", "QMli", "0"}});
        f.collection->writeSettings(extra);
    }

    QAction* choiceItem(ScriptChoice choice) const {
        switch (choice) {
        case ScriptChoice::Simplified:
            return f.action("actionShowSimplified");
        case ScriptChoice::Traditional:
            return f.action("actionShowTraditional");
        case ScriptChoice::Original:
            break;
        }
        return f.action("actionShowOriginal");
    }
    void choose(ScriptChoice choice) const { choiceItem(choice)->trigger(); }

    QString mainText() const { return f.mainPane()->toPlainText(); }
    QString noteText() const { return f.notePane()->toPlainText(); }
    workbench::EntryHeading* heading() const {
        return f.control<workbench::EntryHeading>("entryHeading");
    }
    workbench::LibrarySelector* selector() const {
        return f.control<workbench::LibrarySelector>("librarySelector");
    }
    bool noticeShown() const {
        return f.control<QLabel>("scriptNotice")->isVisibleTo(f.window.get());
    }
    std::filesystem::path libraryFile() const {
        return f.collection->libraryFile(kCategory, kLibrary);
    }

    /// Types `text` at the start of `pane`.
    static void typeAtStart(QTextEdit* pane, const QString& text) {
        QTextCursor cursor = pane->textCursor();
        cursor.setPosition(0);
        pane->setTextCursor(cursor);
        pane->setFocus();
        windowfixture::Type(pane, text);
    }

    /// One session of reading and editing with `choice` in force, in a fresh
    /// collection: edits in read-write mode stored at an entry switch, by
    /// 立刻保存库, by the switch to read-only mode and at closing, with
    /// switches of mode and choice between them. `bytes` := the library
    /// file afterwards.
    void editUnder(ScriptChoice choice, windowfixture::Bytes* bytes) {
        f.reset();
        writeCollection();
        QVERIFY(f.openActive());
        choose(choice);
        const QString stored = PaneText(kText);
        QCOMPARE(mainText(), InScript(stored, choice));
        QCOMPARE(noteText(), InScript(PaneText(kNote), choice));

        f.setMode(1);
        // Read-write mode: the stored text, whatever the choice.
        QCOMPARE(mainText(), stored);
        QCOMPARE(noteText(), PaneText(kNote));
        QCOMPARE(noticeShown(), choice != ScriptChoice::Original);
        QVERIFY(!f.mainPane()->isReadOnly());
        typeAtStart(f.mainPane(), QStringLiteral("牀"));
        f.chooseEntry(1); // stores the edit
        f.chooseEntry(0);
        QCOMPARE(mainText(), QStringLiteral("牀") + stored);

        f.setMode(0); // writes the library, then shows the choice again
        QCOMPARE(mainText(), InScript(QStringLiteral("牀") + stored, choice));
        QVERIFY(!noticeShown());
        choose(ScriptChoice::Traditional);
        choose(ScriptChoice::Simplified);
        choose(choice);

        f.setMode(1);
        QCOMPARE(mainText(), QStringLiteral("牀") + stored);
        typeAtStart(f.notePane(), QStringLiteral("註："));
        f.action("actionSaveLibrary")->trigger();
        typeAtStart(f.mainPane(), QStringLiteral("　"));
        // A choice made while editing leaves the panes and their edits alone.
        choose(ScriptChoice::Simplified);
        QCOMPARE(mainText(), QStringLiteral("　牀") + stored);
        QVERIFY(f.mainPane()->document()->isModified());
        choose(choice);
        QVERIFY(f.close()); // stores and writes the last edit
        QVERIFY(f.finish().isEmpty());
        *bytes = windowfixture::FileBytes(libraryFile());
    }

private slots:
    void init() { f.reset(); }
    void cleanup() { f.verifyFinished(); }

    void simplifiedShowsTheTraditionalPoemInSimplified() {
        QVERIFY2(storage::ScriptSupportAvailable(), storage::ScriptSupportError().c_str());
        writeCollection();
        const windowfixture::Bytes before = windowfixture::FileBytes(libraryFile());
        QVERIFY(f.openActive());
        QVERIFY(f.action("actionShowOriginal")->isChecked());
        QCOMPARE(f.rows().first(), QString::fromUtf8(kTitle));
        QCOMPARE(heading()->title(), QString::fromUtf8(kTitle));
        QCOMPARE(heading()->byline(), QStringLiteral("〔唐〕李白"));

        choose(ScriptChoice::Simplified);
        QVERIFY(f.action("actionShowSimplified")->isChecked());
        QCOMPARE(f.rows(), (QStringList{QStringLiteral("静夜思"), QStringLiteral("春晓")}));
        QCOMPARE(f.currentRow(), 0); // the list keeps its place
        QCOMPARE(mainText(),
                 QStringLiteral("床前看月光，\n疑是地上霜。\n举头望山月，\n低头思故乡。\n"));
        QCOMPARE(heading()->title(), QStringLiteral("静夜思"));
        QCOMPARE(heading()->byline(), QStringLiteral("〔唐〕李白"));
        // The heading is no part of the pane's text.
        QVERIFY(mainText().startsWith(QStringLiteral("床前看月光")));
        // The selector shows the name converted and keeps the stored one.
        QCOMPARE(selector()->shownCurrentText(), QStringLiteral("唐诗选"));
        QCOMPARE(selector()->lineEdit()->text(), QStringLiteral("唐诗选"));
        QCOMPARE(workbench::SelectedLibraryName(selector()), QString::fromUtf8(kLibrary));
        // Typing the shown name selects the library; it never becomes a name.
        selector()->lineEdit()->setText(QStringLiteral("唐诗选"));
        QTest::keyClick(selector(), Qt::Key_Return);
        QCOMPARE(workbench::SelectedLibraryName(selector()), QString::fromUtf8(kLibrary));
        QCOMPARE(selector()->count(), 1);
        // So does its drop-down list, also under another skin.
        f.action("actionSkinDanYa")->trigger();
        const auto* rows = qobject_cast<QStyledItemDelegate*>(selector()->view()->itemDelegate());
        QVERIFY(rows != nullptr);
        QCOMPARE(rows->displayText(selector()->itemText(0), QLocale()), QStringLiteral("唐诗选"));
        QVERIFY(!noticeShown()); // read-only mode: nothing to say
        QCOMPARE(windowfixture::SettingValue(*f.collection, "XianShi"), QStringLiteral("1"));

        // Copy copies what is shown.
        f.mainPane()->setFocus();
        f.action("actionSelectAll")->trigger();
        f.action("actionCopy")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text().trimmed(), mainText().trimmed());
        // So does 另存为文本文件: a new file of what is read, like a copy.
        const QString textFile = f.home->filePath(QStringLiteral("静夜思.txt"));
        f.fileDialogs.answer(textFile);
        f.action("actionSaveAsText")->trigger();
        const windowfixture::Bytes saved = windowfixture::FileBytes(platform::ToPath(textFile));
        QCOMPARE(std::string(saved.begin(), saved.end()),
                 windowfixture::Stored(
                     "床前看月光，\r\n疑是地上霜。\r\n举头望山月，\r\n低头思故乡。\r\n"));

        // Another entry, shown converted; then 原文 again.
        f.chooseEntry(1);
        QCOMPARE(mainText(), QStringLiteral("春眠不觉晓，\n处处闻啼鸟。\n"));
        QCOMPARE(heading()->title(), QStringLiteral("春晓"));
        QCOMPARE(heading()->byline(), QStringLiteral("孟浩然"));
        choose(ScriptChoice::Original);
        QCOMPARE(mainText(), QStringLiteral("春眠不覺曉，\n處處聞啼鳥。\n"));
        QCOMPARE(f.rows().first(), QString::fromUtf8(kTitle));
        QCOMPARE(selector()->shownCurrentText(), QString::fromUtf8(kLibrary));
        QCOMPARE(selector()->lineEdit()->text(), QString::fromUtf8(kLibrary));
        QCOMPARE(heading()->title(), QStringLiteral("春曉"));
        QVERIFY(f.close());
        QVERIFY(windowfixture::FileBytes(libraryFile()) == before);
        QCOMPARE(windowfixture::SettingValue(*f.collection, "XianShi"), QStringLiteral("0"));
    }

    void renamingInAConvertedViewStartsFromTheStoredTitle() {
        QVERIFY2(storage::ScriptSupportAvailable(), storage::ScriptSupportError().c_str());
        writeCollection();
        QVERIFY(f.openActive());
        choose(ScriptChoice::Simplified);
        // The prompt proposes the stored title: taking it as it is changes
        // nothing (a shown title taken back would rename the entry).
        f.prompts.expect(testservices::ScriptedPrompts::Kind::Input, {}, false);
        f.action("actionRenameEntry")->trigger();
        QVERIFY(!f.window->model().libraryModified());
        const auto storedTitles = [this] {
            return f.window->model().StringList().GetArrayItem(storage::kTitleListItem).GetList();
        };
        QCOMPARE(storedTitles().front(), windowfixture::Stored(kTitle));
        QCOMPARE(f.rows().first(), QStringLiteral("静夜思"));

        f.prompts.expect(testservices::ScriptedPrompts::Kind::Input, QStringLiteral("靜夜思二"));
        f.action("actionRenameEntry")->trigger();
        QVERIFY(f.window->model().libraryModified());
        QCOMPARE(storedTitles().front(), windowfixture::Stored("靜夜思二"));
        QCOMPARE(f.rows().first(), QStringLiteral("静夜思二"));
        QCOMPARE(heading()->title(), QStringLiteral("静夜思二"));
    }

    void nothingConvertedIsEverWritten_data() {
        QTest::addColumn<ScriptChoice>("choice");
        QTest::newRow("简体") << ScriptChoice::Simplified;
        QTest::newRow("繁体") << ScriptChoice::Traditional;
    }

    void nothingConvertedIsEverWritten() {
        QFETCH(ScriptChoice, choice);
        QVERIFY2(storage::ScriptSupportAvailable(), storage::ScriptSupportError().c_str());
        windowfixture::Bytes reference;
        editUnder(ScriptChoice::Original, &reference);
        if (QTest::currentTestFailed()) {
            return;
        }
        windowfixture::Bytes converted;
        editUnder(choice, &converted);
        if (QTest::currentTestFailed()) {
            return;
        }
        QVERIFY(!reference.empty());
        QVERIFY2(converted == reference, "the library file differs from one saved under 原文");
        // And that file holds the traditional poem with the edits as typed.
        const storage::Container library = windowfixture::ReadLibrary(libraryFile());
        const storage::Lines& lines = library.GetArrayItem(storage::EntryItemIndex(0)).GetList();
        QCOMPARE(lines.size(), std::size_t(4));
        QCOMPARE(lines[0], windowfixture::Stored("　牀牀前看月光，"));
        QCOMPARE(lines[2], windowfixture::Stored("舉頭望山月，"));
        QCOMPARE(library.GetArrayItem(storage::EntryItemIndex(0) + 1).GetList().front(),
                 windowfixture::Stored("註：作者：李白"));
    }

    void findFindsAndReplaceIsRefusedInAConvertedView() {
        QVERIFY2(storage::ScriptSupportAvailable(), storage::ScriptSupportError().c_str());
        writeCollection();
        const windowfixture::Bytes before = windowfixture::FileBytes(libraryFile());
        QVERIFY(f.openActive());
        choose(ScriptChoice::Simplified);
        // Without 繁简通搜: the converted view folds by itself.
        f.control<QCheckBox>("searchFoldScripts")->setChecked(false);
        QTest::mouseClick(f.control<QWidget>("mainMarginLeft"), Qt::LeftButton);
        f.key(Qt::Key_F, Qt::ControlModifier);
        auto* dialog = f.window->findChild<workbench::FindDialog*>();
        QVERIFY(dialog != nullptr && dialog->isVisible());
        struct Case {
            const char* term;
            const char* selected;
        };
        for (const Case& c : {Case{"舉頭", "举头"}, Case{"低头", "低头"}, Case{"故鄉", "故乡"}}) {
            dialog->FindEdit->setText(QString::fromUtf8(c.term));
            QTest::mouseClick(dialog->FindNext, Qt::LeftButton);
            QCOMPARE(f.mainPane()->textCursor().selectedText(), QString::fromUtf8(c.selected));
        }
        QCOMPARE(f.desktop.beeps, 0);
        dialog->hide();

        QVERIFY(f.activate());
        f.key(Qt::Key_H, Qt::ControlModifier);
        auto* replace = f.window->findChild<workbench::ReplaceDialog*>();
        QVERIFY(replace == nullptr || !replace->isVisible());
        QVERIFY(f.close());
        QVERIFY(windowfixture::FileBytes(libraryFile()) == before);
    }

    void theSearchViewShowsResultsInTheChoice() {
        QVERIFY2(storage::ScriptSupportAvailable(), storage::ScriptSupportError().c_str());
        writeCollection();
        QVERIFY(f.openActive());
        choose(ScriptChoice::Simplified);
        f.click(kSearchView);
        f.control<QRadioButton>("searchAllLibraries")->setChecked(true);
        f.control<QLineEdit>("searchTerm")->setText(QStringLiteral("静夜"));
        QTest::mouseClick(f.control<QPushButton>("searchStartButton"), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor(
            [this] { return !f.window->searchRunning() && !f.window->isLoading(); }, 30000));
        QCOMPARE(f.rows(), QStringList{QStringLiteral("静夜思")});
        const QModelIndex row = f.control<QListView>("entryList")->model()->index(0, 0);
        QCOMPARE(row.data(workbench::SearchResultModel::LibraryRole).toString(),
                 QStringLiteral("唐诗选"));
        QVERIFY(row.data(Qt::ToolTipRole).toString().contains(QStringLiteral("唐诗选")));
        QVERIFY2(mainText().contains(QStringLiteral("举头望山月")), qPrintable(mainText()));
        QVERIFY2(mainText().contains(QStringLiteral("唐诗选")),
                 qPrintable(mainText())); // the source line
        QCOMPARE(heading()->title(), QStringLiteral("静夜思"));
        QCOMPARE(heading()->byline(), QStringLiteral("〔唐〕李白"));
        // The search view cannot be edited: read-write mode shows it converted too.
        f.setMode(1);
        QVERIFY(mainText().contains(QStringLiteral("举头望山月")));
        QVERIFY(!noticeShown());
        choose(ScriptChoice::Original);
        QVERIFY(mainText().contains(QStringLiteral("舉頭望山月")));
        QCOMPARE(f.rows(), QStringList{QString::fromUtf8(kTitle)});
        QCOMPARE(row.data(workbench::SearchResultModel::LibraryRole).toString(),
                 QString::fromUtf8(kLibrary));
    }

    void theChoiceIsReadAtStartUp_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<ScriptChoice>("choice");
        QTest::newRow("1") << QStringLiteral("1") << ScriptChoice::Simplified;
        QTest::newRow("2") << QStringLiteral("2") << ScriptChoice::Traditional;
        QTest::newRow("0") << QStringLiteral("0") << ScriptChoice::Original;
        QTest::newRow("other") << QStringLiteral("x") << ScriptChoice::Original;
    }

    void theChoiceIsReadAtStartUp() {
        QFETCH(QString, value);
        QFETCH(ScriptChoice, choice);
        writeCollection({{"SET", "XianShi", value.toStdString()}});
        QVERIFY(f.openActive());
        QVERIFY(choiceItem(choice)->isChecked());
        QCOMPARE(f.rows().first(), InScript(QString::fromUtf8(kTitle), choice));
        QCOMPARE(mainText(), InScript(PaneText(kText), choice));
        QCOMPARE(heading()->title(), InScript(QString::fromUtf8(kTitle), choice));
    }
};

QM_ISOLATED_TEST_MAIN(ScriptDisplayTest)
#include "scriptdisplay_test.moc"
