// The search panel of the main window on real widgets (offscreen): 搜索 and
// Enter, the listing and the texts of the panel, the scope options, 转到,
// 停止, and a search that a second 搜索, a category button or closing the
// window meets while it runs.
#include "isolatedtestmain.h"
#include "windowfixture.h"
#include "workbench/findcommands.h"
#include "workbench/finddialogs.h"
#include "workbench/searchresults.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QToolButton>

using collectionbuilder::MakeLibrary;
using collectionbuilder::NumberedEntries;
using testservices::ScriptedPrompts;
using windowfixture::FileBytes;
using windowfixture::Stored;

namespace {

// The category number of the search view, as f.click and model().currentCategory() use it.
constexpr int kSearchView = 20;
/// Libraries of the large collection, each with one hit at its end.
constexpr int kLargeLibraries = 150;
// 150 libraries of 3000 entries each make 450,000 entries, so a search is still running on the
// line after start().
constexpr std::size_t kLargeEntries = 3000;

} // namespace

class SearchTest : public QObject {
    Q_OBJECT

private:
    windowfixture::WindowFixture f;

    QLineEdit* editFind() const { return f.control<QLineEdit>("searchTerm"); }
    QPushButton* startButton() const { return f.control<QPushButton>("searchStartButton"); }
    QPushButton* stopButton() const { return f.control<QPushButton>("searchStopButton"); }
    QPushButton* goButton() const { return f.control<QPushButton>("searchGoToButton"); }
    // The progress label shows 找到：N 个 after hits, or 搜索完毕！ when there are none.
    QLabel* progress() const { return f.control<QLabel>("searchStatus"); }
    QLabel* status() const { return f.control<QLabel>("messagePanel"); }

    /// Category 1: 甲 (静夜思 with the term in its main text, 春晓),
    /// category 2: 乙 (望月 with the term in its note only).
    void writeSmallCollection() {
        f.collection->writeCategory(
            1, {{"甲", MakeLibrary({{"静夜思", "床前明月光，\n疑是地上霜。", "李白"},
                                    {"春晓", "春眠不觉晓", "孟浩然"}})}});
        f.collection->writeCategory(2, {{"乙", MakeLibrary({{"望月", "海上生", "明月诗"}})}});
    }

    /// `libraries` copies of one library of `entries` entries in category 1;
    /// the title of the last entry ("诗" and the number of entries) is found
    /// once in each.
    void writeLargeCollection(int libraries = kLargeLibraries,
                              std::size_t entries = kLargeEntries) {
        // The first library is written once and then copied file by file. Every copy therefore
        // ends with the same title, and the catalog lists the names in order 库0, 库1 and so on.
        const auto first = f.collection->libraryFile(1, "库0");
        f.collection->writeLibrary(1, "库0", MakeLibrary(NumberedEntries(entries)));
        std::vector<std::string> names{"库0"};
        for (int i = 1; i < libraries; ++i) {
            names.push_back("库" + std::to_string(i));
            std::filesystem::copy_file(first, f.collection->libraryFile(1, names.back()));
        }
        f.collection->writeCatalog(1, names);
    }

    void openSearchView() {
        QVERIFY(f.openActive());
        f.click(kSearchView);
        QCOMPARE(f.window->model().currentCategory(), kSearchView);
    }

    /// Starts a search for `term`; `all` chooses 在所有库中搜索.
    void start(const QString& term, bool all = false) {
        (all ? f.control<QRadioButton>("searchAllLibraries")
             : f.control<QRadioButton>("searchPoetryOnly"))
            ->setChecked(true);
        editFind()->setText(term);
        QTest::mouseClick(startButton(), Qt::LeftButton);
    }

    /// Waits until the search has ended and its results are listed.
    bool waitIdle() {
        // Both conditions are needed: after the search ends, the first result is loaded into the
        // panes.
        return QTest::qWaitFor(
            [this] { return !f.window->searchRunning() && !f.window->isLoading(); }, 30000);
    }

    /// The panel at rest: default cursor, 停止 disabled, 转到 as the rows say.
    void verifyIdlePanel() {
        QVERIFY(!f.window->searchRunning());
        // A busy cursor still set here would mean the search left its override cursor in place.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QVERIFY(!stopButton()->isEnabled());
        QCOMPARE(goButton()->isEnabled(), !f.rows().isEmpty());
        // The model holds two items per listed row, so its count is twice the number of rows.
        QCOMPARE(f.window->model().StringList().GetCount(), std::size_t(2 * f.rows().size()));
    }

    QString selectedText(QTextEdit* pane) const { return pane->textCursor().selectedText(); }

    /// The texts the marks of `pane` cover, in order.
    static QStringList markedTexts(QTextEdit* pane) {
        QStringList texts;
        for (const QTextEdit::ExtraSelection& mark : pane->extraSelections()) {
            texts << mark.cursor.selectedText();
        }
        return texts;
    }

    /// Category 1: 唐诗 (静夜思, 月下独酌 with 明月 and an author, 春晓
    /// without), category 3: 合集 (望月怀远 with 明月 twice, in its text and
    /// its note).
    void writeAuthorCollection() {
        f.collection->writeCategory(
            1, {{"唐诗", MakeLibrary({{"静夜思", "床前明月光，\n举头望明月，\n低头思故乡。",
                                       "作者：李白\n朝代：唐"},
                                      {"春晓", "春眠不觉晓", "作者：孟浩然"},
                                      {"月下独酌", "举杯邀明月", "作者：李白"}})}});
        // Category 2 is written with no libraries, so only 唐诗 and 合集 are searched.
        f.collection->writeCategory(2, {});
        f.collection->writeCategory(
            3, {{"合集", MakeLibrary({{"望月怀远", "海上生明月", "明月 无作者"}})}});
    }

private slots:
    void init() { f.reset(); }
    void cleanup() { f.verifyFinished(); }

    // TAG 1 relabels category 1 as 唐诗库 in the source line, while category 2 keeps 经典库. The library
    // file is compared byte for byte after close: showing results must not write it.
    void searchListsResultsAndShowsTheFirst() {
        writeSmallCollection();
        f.collection->writeSettings({{"TAG", "1", "唐诗库"}});
        openSearchView();
        const auto before = FileBytes(f.collection->libraryFile(1, "甲"));
        QCOMPARE(startButton()->isEnabled(), true);
        QCOMPARE(stopButton()->isEnabled(), false);
        QCOMPARE(goButton()->isEnabled(), false);
        // The spy is set up before start, so the status messages of the whole search are caught.
        QSignalSpy shown(f.window.get(), &workbench::MainWindow::statusShown);
        start(QStringLiteral("  明月 "), true);
        // Blanks around the term are trimmed, and the field shows the trimmed term.
        QCOMPARE(editFind()->text(), QStringLiteral("明月"));
        QVERIFY(f.window->searchRunning());
        QVERIFY(waitIdle());
        verifyIdlePanel();

        QCOMPARE(f.rows(), (QStringList{QStringLiteral("静夜思"), QStringLiteral("望月")}));
        QCOMPARE(progress()->text(), QStringLiteral("找到：2 个"));
        QCOMPARE(f.currentRow(), 0);
        // The source line, an empty line, then the main text; its CR LF
        // breaks show as line breaks.
        QCOMPARE(f.mainPane()->toPlainText(),
                 QStringLiteral("来源:[Quillmerev6.00]->唐诗库>>甲>>静夜思\n\n床前明月光，\n疑"
                                "是地上霜。\n\n"));
        QCOMPARE(f.notePane()->toPlainText(), QStringLiteral("李白\n"));
        QVERIFY(f.mainPane()->isReadOnly());
        QStringList texts;
        for (const QList<QVariant>& call : shown) {
            texts << call.at(0).toString();
        }
        QVERIFY2(texts.contains(QStringLiteral("正在搜库：甲")), qPrintable(texts.join(u'|')));
        QVERIFY(texts.contains(QStringLiteral("正在搜库：乙")));
        // indexOf gives -1 for a missing text; 乙's message was checked present just above, so this
        // really orders 搜索完毕！ after it.
        QVERIFY(texts.indexOf(QStringLiteral("搜索完毕！")) >
                texts.indexOf(QStringLiteral("正在搜库：乙")));
        QVERIFY(texts.contains(QStringLiteral("装入完毕！")));

        // The second result, as a click shows it.
        f.chooseEntry(1);
        QVERIFY(f.mainPane()->toPlainText().startsWith(
            QStringLiteral("来源:[Quillmerev6.00]->经典库>>乙>>望月\n")));
        QCOMPARE(f.notePane()->toPlainText(), QStringLiteral("明月诗\n"));
        QVERIFY(!f.window->model().libraryModified());
        QVERIFY(f.close());
        QCOMPARE(FileBytes(f.collection->libraryFile(1, "甲")), before);
    }

    // A copied result row pastes into category 1 as an ordinary third entry. Its main text begins
    // with the source line and an empty line, and its note is copied unchanged.
    void copiedResultPastesAsAnEntryWithItsSourceLine() {
        writeSmallCollection();
        f.collection->writeSettings({{"SET", "ZhiDu", "1"}});
        openSearchView();
        start(QStringLiteral("明月"), true);
        QVERIFY(waitIdle());
        f.selectRows({1});
        f.action("actionCopyEntries")->trigger(); // 复制项目: the result pair of 望月
        f.click(1);
        f.setMode(1);
        f.action("actionPasteEntries")->trigger();
        QCOMPARE(f.rows(), (QStringList{QStringLiteral("静夜思"), QStringLiteral("春晓"),
                                        QStringLiteral("望月")}));
        QString why;
        QVERIFY2(f.inStep(&why), qPrintable(why));
        const storage::Container& library = f.window->model().StringList();
        // EntryItemIndex(2) is the main text of the third entry, the pasted 望月.
        const storage::Lines& main = library.GetArrayItem(storage::EntryItemIndex(2)).GetList();
        QVERIFY(main.size() >= 3);
        QCOMPARE(main[0], Stored("来源:[Quillmerev6.00]->经典库>>乙>>望月"));
        QCOMPARE(main[1], std::string());
        QCOMPARE(library.GetArrayItem(storage::EntryNoteIndex(2)).GetList(),
                 storage::Lines{Stored("明月诗")});
    }

    // Enter in the term field starts a search just as 搜索 does.
    void blankTermDoesNothingAndEnterStarts() {
        writeSmallCollection();
        openSearchView();
        editFind()->setText(QStringLiteral("春眠"));
        QTest::keyClick(editFind(), Qt::Key_Return);
        QVERIFY(waitIdle());
        QCOMPARE(f.rows(), QStringList{QStringLiteral("春晓")});
        QCOMPARE(progress()->text(), QStringLiteral("找到：1 个"));

        // A term of blanks only is cleared and starts nothing. The previous rows, count and 转到
        // stay as they were.
        start(QStringLiteral(" \t "));
        QCOMPARE(editFind()->text(), QString());
        QVERIFY(!f.window->searchRunning());
        QCOMPARE(f.rows(), QStringList{QStringLiteral("春晓")});
        QCOMPARE(progress()->text(), QStringLiteral("找到：1 个"));
        QVERIFY(goButton()->isEnabled());
    }

    // A search without hits replaces an earlier one's results. It empties the list and the main
    // pane, disables 转到, and shows 搜索完毕！ instead of a count.
    void noHitLeavesTheListEmpty() {
        writeSmallCollection();
        openSearchView();
        start(QStringLiteral("明月"));
        QVERIFY(waitIdle());
        QVERIFY(goButton()->isEnabled());
        start(QStringLiteral("不存在的词"));
        QVERIFY(waitIdle());
        verifyIdlePanel();
        QVERIFY(f.rows().isEmpty());
        QVERIFY(!goButton()->isEnabled());
        QCOMPARE(progress()->text(), QStringLiteral("搜索完毕！"));
        QVERIFY(f.mainPane()->toPlainText().isEmpty());
    }

    void scopeOptions() {
        // Categories 1, 2, 4 and 6 (no catalog in 3, 5): 在所有库中搜索 ends
        // before 4; with folders 1 to 6, 在诗词库中搜索 ends after 5.
        for (int category : {1, 2, 4, 6}) {
            const std::string n = std::to_string(category);
            f.collection->writeCategory(category,
                                        {{"库" + n, MakeLibrary({{"诗" + n, "明月", ""}})}});
        }
        openSearchView();
        start(QStringLiteral("明月"), true);
        QVERIFY(waitIdle());
        // Category 3 has no catalog yet, so the all-libraries search stops there: 诗1 and 诗2 only.
        QCOMPARE(f.rows(), (QStringList{QStringLiteral("诗1"), QStringLiteral("诗2")}));

        for (int category : {3, 5}) {
            const std::string n = std::to_string(category);
            f.collection->writeCategory(category,
                                        {{"库" + n, MakeLibrary({{"诗" + n, "明月", ""}})}});
        }
        start(QStringLiteral("明月"), false);
        QVERIFY(waitIdle());
        // With 3 and 5 now written, the poetry scope covers categories 1 to 5 and ends at 诗5; the
        // all-libraries scope reaches 6 and finds six.
        QCOMPARE(f.rows().size(), 5);
        QCOMPARE(f.rows().last(), QStringLiteral("诗5"));
        start(QStringLiteral("明月"), true);
        QVERIFY(waitIdle());
        QCOMPARE(f.rows().size(), 6);
        QCOMPARE(progress()->text(), QStringLiteral("找到：6 个"));
    }

    void zhuanDaoWalksThroughMainTextThenNote() {
        f.collection->writeCategory(
            1, {{"甲", MakeLibrary({{"明月篇", "明月几时有\n把酒问青天", "明月夜"}})}});
        openSearchView();
        start(QStringLiteral("明月"));
        QVERIFY(waitIdle());
        QCOMPARE(f.rows(), QStringList{QStringLiteral("明月篇")});
        // The first line break ends the source line, so a selection that ends at or before it lies
        // in the source line.
        const int sourceLineEnd = f.mainPane()->toPlainText().indexOf(u'\n');

        // First in the source line (it holds the title), then in the text,
        // then in the note; then both panes miss.
        QTest::mouseClick(goButton(), Qt::LeftButton);
        QCOMPARE(selectedText(f.mainPane()), QStringLiteral("明月"));
        QVERIFY(f.mainPane()->textCursor().selectionEnd() <= sourceLineEnd);
        QCOMPARE(f.window->model().activeEditor(), 1);
        QTest::mouseClick(goButton(), Qt::LeftButton);
        QVERIFY(f.mainPane()->textCursor().selectionStart() > sourceLineEnd);
        QCOMPARE(selectedText(f.mainPane()), QStringLiteral("明月"));
        QCOMPARE(f.desktop.beeps, 0);

        QTest::mouseClick(goButton(), Qt::LeftButton);
        // Leaving the main text for the note beeps once and moves the active editor to the note.
        QCOMPARE(f.desktop.beeps, 1); // the main text has no more
        QCOMPARE(f.window->model().activeEditor(), 2);
        QCOMPARE(selectedText(f.notePane()), QStringLiteral("明月"));
        QVERIFY(f.notePane()->hasFocus());

        QTest::mouseClick(goButton(), Qt::LeftButton);
        // With no further hit in either pane, two more beeps sound and focus goes back to the main
        // text.
        QCOMPARE(f.desktop.beeps, 3);
        QCOMPARE(f.window->model().activeEditor(), 1);
        QVERIFY(f.mainPane()->hasFocus());
    }

    // The find dialog is set to match case. 转到 walks the marks regardless of case, while F3 keeps
    // the dialog's options.
    void zhuanDaoWalksTheMarkedHitsAndF3GoesOnWithTheFindDialogsOptions() {
        f.collection->writeCategory(
            1, {{"甲", MakeLibrary({{"Moon篇", "MOON moon\nmoon MOON", "moon"}})}});
        openSearchView();
        workbench::FindDialog& dialog = f.window->findCommands().findDialog();
        dialog.setOptions({.matchCase = true, .wholeWord = false});
        start(QStringLiteral("MOON"));
        QVERIFY(waitIdle());
        QCOMPARE(f.rows(), QStringList{QStringLiteral("Moon篇")});
        const QString text = f.mainPane()->toPlainText();

        // The marks as the search matches, letter case aside: the title's
        // "Moon" in the source line first.
        QTest::mouseClick(goButton(), Qt::LeftButton);
        QCOMPARE(f.mainPane()->textCursor().selectionStart(), text.indexOf(u"Moon"));
        QTest::mouseClick(goButton(), Qt::LeftButton);
        QCOMPARE(f.mainPane()->textCursor().selectionStart(), text.indexOf(u"MOON"));
        // 转到 puts its word into the find dialog, so the F3 that follows searches for MOON.
        QCOMPARE(dialog.findText(), QStringLiteral("MOON"));
        // F3 looks for the word of 转到 with the find dialog's options.
        f.action("actionFindNext")->trigger();
        // Matching case, F3 skips the lowercase moon in between and lands on the last MOON.
        QCOMPARE(f.mainPane()->textCursor().selectionStart(), text.lastIndexOf(u"MOON"));
        QCOMPARE(selectedText(f.mainPane()), QStringLiteral("MOON"));
        QCOMPARE(f.desktop.beeps, 0);
        // Past the last mark of the main text: the note's, then from the top.
        QTest::mouseClick(goButton(), Qt::LeftButton);
        QCOMPARE(f.desktop.beeps, 1);
        QCOMPARE(selectedText(f.notePane()), QStringLiteral("moon"));
        // Past the note's only mark, both panes miss, which gives two more beeps. The next 转到
        // starts again from the top of the main text.
        QTest::mouseClick(goButton(), Qt::LeftButton);
        QCOMPARE(f.desktop.beeps, 3);
        QTest::mouseClick(goButton(), Qt::LeftButton);
        QCOMPARE(f.mainPane()->textCursor().selectionStart(), text.indexOf(u"Moon"));
    }

    // 200 libraries of 5000 entries. The handler presses 停止 from inside the first 正在搜库： message,
    // while the search is known to be running. Fewer rows than libraries show that it ended early.
    // The label gives the count of what was found, or 搜索完毕！ when the stop came before any hit.
    void stopEndsTheSearchWithWhatItFound() {
        // A million entries: the search takes far longer than the window
        // needs to handle the click.
        constexpr int kLibraries = 200;
        writeLargeCollection(kLibraries, 5000);
        openSearchView();
        // 停止 as soon as the first library is reported.
        bool pressed = false;
        connect(f.window.get(), &workbench::MainWindow::statusShown, this,
                [&](const QString& text) {
                    if (!pressed && text.startsWith(QStringLiteral("正在搜库："))) {
                        pressed = true;
                        QTest::mouseClick(stopButton(), Qt::LeftButton);
                    }
                });
        start(QStringLiteral("诗5000"));
        QVERIFY(waitIdle());
        QVERIFY(pressed);
        verifyIdlePanel();
        QVERIFY2(f.rows().size() < kLibraries, qPrintable(QString::number(f.rows().size())));
        if (!f.rows().isEmpty()) {
            QCOMPARE(progress()->text(), QStringLiteral("找到：%1 个").arg(f.rows().size()));
        } else {
            QCOMPARE(progress()->text(), QStringLiteral("搜索完毕！"));
        }
    }

    // The category click ends the search before it returns. Library 库0 is then listed with its
    // 3000 entries. The 300 ms wait lets any late search result arrive; none may replace those
    // rows.
    void categoryButtonDuringASearchEndsIt() {
        writeLargeCollection();
        openSearchView();
        start(QStringLiteral("诗3000"));
        QVERIFY(f.window->searchRunning());
        f.click(1);
        QVERIFY(!f.window->searchRunning());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(f.window->model().currentCategory(), 1);
        QCOMPARE(f.librarySelector()->currentText(), QStringLiteral("库0"));
        QCOMPARE(f.rows().size(), int(kLargeEntries));
        QString why;
        QVERIFY2(f.inStep(&why), qPrintable(why));
        // Nothing of the search arrives later.
        QTest::qWait(300);
        QCOMPARE(f.rows().size(), int(kLargeEntries));
        QVERIFY2(f.inStep(&why), qPrintable(why));
        QVERIFY(f.window->model().libraryLoaded());
        QVERIFY(!stopButton()->isEnabled());
    }

    // The second start comes while the first search is still running. Only the second search's
    // single result and count are shown.
    void secondSearchReplacesTheFirst() {
        writeLargeCollection();
        f.collection->writeCategory(2, {{"乙", MakeLibrary({{"春晓", "春眠不觉晓", ""}})}});
        openSearchView();
        start(QStringLiteral("诗3000"), true);
        start(QStringLiteral("春眠"), true);
        QVERIFY(waitIdle());
        verifyIdlePanel();
        QCOMPARE(f.rows(), QStringList{QStringLiteral("春晓")});
        QCOMPARE(progress()->text(), QStringLiteral("找到：1 个"));
    }

    // Closing while the search runs succeeds, leaves the library file as it was and leaves no busy
    // cursor behind.
    void closingDuringASearchStopsIt() {
        writeLargeCollection();
        openSearchView();
        const auto before = FileBytes(f.collection->libraryFile(1, "库0"));
        start(QStringLiteral("诗3000"));
        QVERIFY(f.window->searchRunning());
        QVERIFY(f.close());
        QCOMPARE(FileBytes(f.collection->libraryFile(1, "库0")), before);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // In these notes the author shown is the text after 作者：. 望月怀远's note has no such text, so its
    // author is empty. The tooltip is the whole source line, with category 3 named 合集库.
    void rowsNameAuthorAndLibraryAndTheSourceLineIsTheTooltip() {
        writeAuthorCollection();
        openSearchView();
        start(QStringLiteral("明月"), true);
        QVERIFY(waitIdle());
        QCOMPARE(f.rows(), (QStringList{QStringLiteral("静夜思"), QStringLiteral("月下独酌"),
                                        QStringLiteral("望月怀远")}));
        const QAbstractItemModel* rows = f.entryList()->model();
        const auto data = [&](int row, int role) { return rows->index(row, 0).data(role); };
        using workbench::SearchResultModel;
        QCOMPARE(data(0, SearchResultModel::AuthorRole).toString(), QStringLiteral("李白"));
        QCOMPARE(data(0, SearchResultModel::LibraryRole).toString(), QStringLiteral("唐诗"));
        QCOMPARE(data(2, SearchResultModel::AuthorRole).toString(), QString());
        QCOMPARE(data(2, SearchResultModel::LibraryRole).toString(), QStringLiteral("合集"));
        QCOMPARE(data(2, Qt::ToolTipRole).toString(),
                 QStringLiteral("来源:[Quillmerev6.00]->合集库>>合集>>望月怀远"));
        QCOMPARE(workbench::SearchResultDelegate::detailText(QStringLiteral("李白"),
                                                             QStringLiteral("唐诗")),
                 QStringLiteral("李白 · 唐诗"));
        QVERIFY(qobject_cast<workbench::SearchResultDelegate*>(f.entryList()->itemDelegate()));
        QCOMPARE(progress()->text(), QStringLiteral("找到：3 个"));
        // Two libraries: 唐诗 and 合集, since category 2 holds none.
        QCOMPARE(f.control<QLabel>("searchLibraryCount")->text(), QStringLiteral("共搜索 2 个库"));
        // A category lists titles again, drawn plainly.
        f.click(1);
        QCOMPARE(f.rows(), (QStringList{QStringLiteral("静夜思"), QStringLiteral("春晓"),
                                        QStringLiteral("月下独酌")}));
        QVERIFY(!qobject_cast<workbench::SearchResultDelegate*>(f.entryList()->itemDelegate()));
    }

    // With two words, a result must hold both. Only 静夜思 does, because 月下独酌 lacks 故乡. Its marks
    // cover 明月 twice and 故乡 once, and its note has none.
    void everyHitIsMarkedWithoutChangingTheText() {
        writeAuthorCollection();
        openSearchView();
        start(QStringLiteral("明月 故乡"), true);
        QVERIFY(waitIdle());
        // Both words, in the source line's title too when it holds one.
        QCOMPARE(f.rows(), QStringList{QStringLiteral("静夜思")});
        const QString shown = f.mainPane()->toPlainText();
        QCOMPARE(
            markedTexts(f.mainPane()),
            (QStringList{QStringLiteral("明月"), QStringLiteral("明月"), QStringLiteral("故乡")}));
        QCOMPARE(f.mainPane()->extraSelections().first().cursor.selectionStart(),
                 shown.indexOf(QStringLiteral("明月")));
        // The mark colour comes from SearchHitColour for the pane's own palette.
        QCOMPARE(f.mainPane()->extraSelections().first().format.background().color(),
                 workbench::SearchHitColour(f.mainPane()->palette()));
        QVERIFY(markedTexts(f.notePane()).isEmpty());
        // The text is what it was: no character format in the document.
        QVERIFY(!f.mainPane()->document()->isModified());
        QVERIFY(!f.window->model().libraryModified());
        // Marks are extra selections, so the saved HTML carries no background colour and the
        // document is not modified.
        QVERIFY(!f.mainPane()->toHtml().contains(QStringLiteral("background-color")));

        // Another result: the marks follow it, in the note as well.
        start(QStringLiteral("明月"), true);
        QVERIFY(waitIdle());
        // Row 2 is 望月怀远, with 明月 once in its text and once in its note.
        f.chooseEntry(2);
        QCOMPARE(markedTexts(f.mainPane()), QStringList{QStringLiteral("明月")});
        QCOMPARE(markedTexts(f.notePane()), QStringList{QStringLiteral("明月")});
        // A library shows no marks.
        f.click(1);
        QVERIFY(f.mainPane()->extraSelections().isEmpty());
        QVERIFY(f.notePane()->extraSelections().isEmpty());
    }

    // Each line is 2 + 997 + 1 = 1000 characters, so the hit of line n starts at n × 1000 and the
    // last at 39000. MarkSearchHits returns all 40 ranges but marks only those in view before it
    // returns. The rest follow while MarkingSearchHits is true.
    void aLongTextIsMarkedInViewFirstThenToTheEnd() {
        // 40 lines of 1,000 characters, 明月 at the start of each.
        QString text;
        for (int line = 0; line < 40; ++line) {
            text += QStringLiteral("明月") + QString(997, QChar(0x5C71)) + QLatin1Char('\n');
        }
        QTextEdit pane;
        pane.resize(400, 300);
        pane.show();
        pane.setPlainText(text);
        const workbench::SearchQuery query(u"明月");
        QCOMPARE(workbench::MarkSearchHits(&pane, query).size(), std::size_t(40));
        // The hits in view are marked on return, not yet those far below.
        QVERIFY(!pane.extraSelections().isEmpty());
        QCOMPARE(pane.extraSelections().first().cursor.selectionStart(), 0);
        QVERIFY(pane.extraSelections().size() < 40);
        QVERIFY(workbench::MarkingSearchHits(&pane));
        QTRY_VERIFY(!workbench::MarkingSearchHits(&pane));
        QCOMPARE(pane.extraSelections().size(), 40);
        QCOMPARE(pane.extraSelections().last().cursor.selectionStart(), 39 * 1000);

        // Another text before the marking ends: none of the old marks come.
        workbench::MarkSearchHits(&pane, query);
        QVERIFY(workbench::MarkingSearchHits(&pane));
        // ClearSearchHits drops the marks still to come, so the new text shows none of the old
        // ones.
        workbench::ClearSearchHits(&pane);
        pane.setPlainText(QStringLiteral("别的诗"));
        QTest::qWait(50);
        QVERIFY(pane.extraSelections().isEmpty());
        QVERIFY(!workbench::MarkingSearchHits(&pane));
        // Changing the text alone stops the marks still to come as well.
        pane.setPlainText(text);
        workbench::MarkSearchHits(&pane, query);
        const qsizetype marked = pane.extraSelections().size();
        // A new text without ClearSearchHits also ends the pending marking, and no marks are added
        // after it.
        pane.setPlainText(text + QStringLiteral("。"));
        QTest::qWait(50);
        QVERIFY(!workbench::MarkingSearchHits(&pane));
        QVERIFY(pane.extraSelections().size() <= marked);
    }

    // Category 1 now holds 宋词 before 唐诗, so the four rows are 水调歌头, 静夜思, 月下独酌 and 望月怀远. Each of
    // three ways of opening row 2 must land on the entry with its first hit selected: 明月 at 3 in
    // 举杯邀明月. 返回搜索 must then bring back the same four rows with row 2 current.
    void openInLibraryGoesToTheEntryWithItsFirstHitSelected() {
        writeAuthorCollection();
        f.collection->writeCategory(
            1, {{"宋词", MakeLibrary({{"水调歌头", "明月几时有", ""}})},
                {"唐诗", MakeLibrary({{"静夜思", "床前明月光，\n举头望明月，\n低头思故乡。",
                                       "作者：李白\n朝代：唐"},
                                      {"春晓", "春眠不觉晓", "作者：孟浩然"},
                                      {"月下独酌", "举杯邀明月", "作者：李白"}})}});
        openSearchView();
        start(QStringLiteral("明月"), true);
        QVERIFY(waitIdle());
        QCOMPARE(f.rows().at(2), QStringLiteral("月下独酌"));
        enum class Way { EnterKey, DoubleClick, Menu };
        for (const Way way : {Way::EnterKey, Way::DoubleClick, Way::Menu}) {
            f.chooseEntry(2);
            f.entryList()->setFocus();
            switch (way) {
            case Way::EnterKey:
                // The window is activated before focus is set, so the Return key reaches the list.
                QVERIFY(f.activate());
                f.entryList()->setFocus();
                QTest::keyClick(f.entryList(), Qt::Key_Return);
                break;
            case Way::DoubleClick: {
                const QRect row = f.entryList()->visualRect(f.entryList()->model()->index(2, 0));
                // As the system delivers a double click: a click, then the
                // second press as a double click.
                QTest::mouseClick(f.entryList()->viewport(), Qt::LeftButton, {}, row.center());
                QTest::mouseDClick(f.entryList()->viewport(), Qt::LeftButton, {}, row.center());
                break;
            }
            case Way::Menu:
                QVERIFY(f.action("actionOpenInLibrary")->isVisible());
                f.action("actionOpenInLibrary")->trigger();
                break;
            }
            QCOMPARE(f.window->model().currentCategory(), 1);
            QCOMPARE(f.librarySelector()->currentText(), QStringLiteral("唐诗"));
            QCOMPARE(f.currentRow(), 2);
            QCOMPARE(f.mainPane()->toPlainText(), QStringLiteral("举杯邀明月\n"));
            QCOMPARE(selectedText(f.mainPane()), QStringLiteral("明月"));
            QCOMPARE(f.mainPane()->textCursor().selectionStart(), 3);
            QVERIFY(!f.action("actionOpenInLibrary")->isVisible());

            // 返回搜索 beside the library selector: the same results, the same row.
            auto* back = f.control<QToolButton>("returnToSearchButton");
            QVERIFY(back->isVisible());
            back->click();
            QCOMPARE(f.window->model().currentCategory(), kSearchView);
            QCOMPARE(f.rows().size(), 4);
            QCOMPARE(f.currentRow(), 2);
            QVERIFY(f.mainPane()->toPlainText().contains(QStringLiteral("举杯邀明月")));
            QCOMPARE(markedTexts(f.mainPane()).size(), 1);
            QVERIFY(!back->isVisible());
        }

        // The 搜索 button brings them back as well, until a new search starts.
        f.chooseEntry(0);
        f.action("actionOpenInLibrary")->trigger();
        QCOMPARE(f.librarySelector()->currentText(), QStringLiteral("宋词"));
        QCOMPARE(selectedText(f.mainPane()), QStringLiteral("明月"));
        f.click(kSearchView);
        QCOMPARE(f.rows().size(), 4);
        QCOMPARE(f.currentRow(), 0);
        QCOMPARE(f.window->model().StringList().GetCount(), 8u);
        start(QStringLiteral("春眠"), true);
        QVERIFY(waitIdle());
        f.click(1);
        // A new search with a result still offers 返回搜索 from a category.
        QVERIFY(f.control<QToolButton>("returnToSearchButton")->isVisible());
        f.click(kSearchView);
        QCOMPARE(f.rows(), QStringList{QStringLiteral("春晓")});
        // A search without results leaves nothing to come back to.
        start(QStringLiteral("不存在的词"), true);
        QVERIFY(waitIdle());
        f.click(1);
        QVERIFY(!f.control<QToolButton>("returnToSearchButton")->isVisible());
        f.click(kSearchView);
        QVERIFY(f.rows().isEmpty());
    }

    // An edit made in the opened library, in mode 1, is written to the library file when 返回搜索 is
    // pressed. The typed line is the last line of entry 2's main text.
    void aLibraryEditedAfterOpeningIsSavedOnTheWayBack() {
        writeAuthorCollection();
        f.collection->writeSettings({{"SET", "ZhiDu", "1"}});
        openSearchView();
        start(QStringLiteral("邀明月"), true);
        QVERIFY(waitIdle());
        f.action("actionOpenInLibrary")->trigger();
        QCOMPARE(f.currentRow(), 2);
        f.setMode(1);
        f.mainPane()->setFocus();
        f.mainPane()->moveCursor(QTextCursor::End);
        windowfixture::Type(f.mainPane(), QStringLiteral("对影成三人"));
        f.control<QToolButton>("returnToSearchButton")->click();
        QCOMPARE(f.window->model().currentCategory(), kSearchView);
        const storage::Container saved =
            windowfixture::ReadLibrary(f.collection->libraryFile(1, "唐诗"));
        const storage::Lines& text = saved.GetArrayItem(storage::EntryItemIndex(2)).GetList();
        QVERIFY(!text.empty());
        QCOMPARE(text.back(), Stored("对影成三人"));
    }

    void sourceLinesLabelEveryCategoryByItsOwnButton() {
        // Every category holds a hit; 用户库 is relabelled in the settings.
        for (int category = 1; category <= 10; ++category) {
            const std::string n = std::to_string(category);
            f.collection->writeCategory(category,
                                        {{"库" + n, MakeLibrary({{"诗" + n, "明月", ""}})}});
        }
        // The tag written under 3 ends up on button 9, while button 3 keeps 合集库.
        f.collection->writeSettings({{"TAG", "3", "我的库"}});
        openSearchView();
        start(QStringLiteral("明月"), true);
        QVERIFY(waitIdle());
        QCOMPARE(f.rows().size(), 10);
        // Each category holds exactly one hit, so row category − 1 belongs to that category. Its
        // tooltip must use the label of that category's button.
        for (int category = 1; category <= 10; ++category) {
            const QString label = f.window->categoryButton(category)->text();
            QVERIFY(!label.isEmpty());
            QCOMPARE(
                f.entryList()->model()->index(category - 1, 0).data(Qt::ToolTipRole).toString(),
                QStringLiteral("来源:[Quillmerev6.00]->%1>>库%2>>诗%2").arg(label).arg(category));
        }
        QCOMPARE(f.window->categoryButton(3)->text(), QStringLiteral("合集库"));
        QCOMPARE(f.window->categoryButton(9)->text(), QStringLiteral("我的库"));
        f.chooseEntry(2);
        QVERIFY(f.mainPane()->toPlainText().startsWith(
            QStringLiteral("来源:[Quillmerev6.00]->合集库>>库3>>诗3\n")));
    }

    void damagedLibraryIsReportedAndSkipped() {
        f.collection->writeCategory(1, {{"甲", MakeLibrary({{"甲诗", "明月", ""}})},
                                        {"坏", MakeLibrary({{"坏诗", "明月", ""}})},
                                        {"丙", MakeLibrary({{"丙诗", "明月", ""}})}});
        // The library file is cut to half its length, so it no longer reads as a library.
        const auto bad = f.collection->libraryFile(1, "坏");
        std::vector<std::uint8_t> bytes = FileBytes(bad);
        bytes.resize(bytes.size() / 2);
        storage::WriteFileAtomically(bad, bytes);
        openSearchView();
        // The error prompt is expected before the search starts, because it may be raised while
        // the search runs.
        f.prompts.expect(ScriptedPrompts::Kind::Error);
        start(QStringLiteral("明月"));
        QVERIFY(waitIdle());
        // The prompt may come after the search has gone idle, so the test waits for it separately.
        QVERIFY(QTest::qWaitFor([this] { return !f.prompts.calls().isEmpty(); }));
        verifyIdlePanel();
        // The damaged library is skipped and the search goes on: 甲 and 丙 are both listed, and the
        // prompt names 坏.qmc.
        QCOMPARE(f.rows(), (QStringList{QStringLiteral("甲诗"), QStringLiteral("丙诗")}));
        QVERIFY2(f.prompts.calls().first().text.contains(QStringLiteral("坏.qmc")),
                 qPrintable(f.prompts.calls().first().text));
    }
};

QM_ISOLATED_TEST_MAIN(SearchTest)

#include "search_test.moc"
