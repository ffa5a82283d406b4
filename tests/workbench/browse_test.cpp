// Browsing in the main window on real widgets (offscreen): where a newly
// loaded list starts, the title filter above the entry list, typing in the
// library selector, the place kept per category and the reader's view
// preferences (fonts, zoom, column widths), each across a restart where the
// settings file keeps them.
#include "isolatedtestmain.h"
#include "storage/scriptconvert.h"
#include "windowfixture.h"
#include "workbench/controls.h"
#include "workbench/entrycommands.h"

#include <QCompleter>
#include <QContextMenuEvent>
#include <QFontDialog>
#include <QLineEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>
#include <functional>

using collectionbuilder::MakeLibrary;
using collectionbuilder::NumberedEntries;
using windowfixture::OnNextModal;
using windowfixture::SettingValue;
using windowfixture::Type;
using workbench::MainWindow;

class BrowseTest : public QObject {
    Q_OBJECT

private:
    windowfixture::WindowFixture f;

    QScrollBar* listScrollBar() const { return f.entryList()->verticalScrollBar(); }
    QLineEdit* filterField() const { return f.control<QLineEdit>("entryFilter"); }

    /// The rows the entry list shows (not hidden by the filter).
    QList<int> shownRows() const {
        QList<int> rows;
        for (int row = 0; row < f.entryList()->model()->rowCount(); ++row) {
            if (!f.entryList()->isRowHidden(row)) {
                rows << row;
            }
        }
        return rows;
    }

    // Steps the completer's current row through every completion, which changes the completer's
    // current row as a side effect.
    static QStringList completions(QCompleter* completer) {
        QStringList names;
        for (int row = 0; row < completer->completionCount(); ++row) {
            completer->setCurrentRow(row);
            names << completer->currentCompletion();
        }
        return names;
    }

    // A font set in pixels reports a positive pixelSize; otherwise its size is in points.
    static qreal pixelsOrPoints(const QFont& font) {
        return font.pixelSize() > 0 ? qreal(font.pixelSize()) : font.pointSizeF();
    }
    /// The size of the font a pane shows (pixels or points, as it is set);
    /// -1 when its text would not be shown in it.
    static qreal paneFontSize(const QTextEdit* pane) {
        if (pane->font() != pane->document()->defaultFont()) {
            return -1;
        }
        return pixelsOrPoints(pane->font());
    }
    /// `size` at `percent` zoom as a pane shows it (whole pixels).
    static qreal zoomed(const QTextEdit* pane, qreal size, int percent) {
        const qreal exact = size * percent / 100.0;
        return pane->font().pixelSize() > 0 ? qreal(std::lround(exact)) : exact;
    }

    // Sends a vertical wheel turn at (10, 10) to the viewport, where scroll areas take wheel
    // events. A delta of 120 is one notch, and false means the direction is not inverted.
    static void wheel(QTextEdit* pane, int delta, Qt::KeyboardModifiers modifiers) {
        const QPointF at(10, 10);
        QWheelEvent event(at, pane->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pane->viewport(), &event);
    }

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
        // End goes to the last row, 399, which scrolls the list away from the top.
        QTest::keyClick(f.entryList(), Qt::Key_End);
        QCOMPARE(f.currentRow(), 399);
        QVERIFY(listScrollBar()->value() > 0);

        auto* arrows = f.control<workbench::PageArrows>("pageArrows");
        QTest::mouseClick(arrows->rightArrow(), Qt::LeftButton);
        QCOMPARE(f.librarySelector()->currentText(), QStringLiteral("全唐诗·第002册"));
        QCOMPARE(f.rows().first(), QStringLiteral("乙1"));
        // The new library starts with no current entry and its preface in the main pane.
        QCOMPARE(f.currentRow(), -1);
        QVERIFY(f.mainPane()->toPlainText().startsWith(QStringLiteral("序")));
        QCOMPARE(listScrollBar()->value(), 0);
        // Painted and laid out, it stays at the top.
        QTest::qWait(50);
        QCOMPARE(listScrollBar()->value(), 0);
        QCOMPARE(f.entryList()->indexAt(QPoint(4, 4)).row(), 0);
    }

    // ---- The title filter ----------------------------------------------------

    void filterHidesRowsAndKeepsTheirNumbers_data() {
        QTest::addColumn<bool>("foldScripts");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QList<int>>("shown");
        // Titles: 子夜吳歌, 長安古意, 长干行, 静夜思, Spring 曉.
        QTest::newRow("simplified term, traditional titles") << true << "长安" << QList<int>{1};
        QTest::newRow("traditional term, simplified title") << true << "長干" << QList<int>{2};
        QTest::newRow("exact without 繁简通搜") << false << "长安" << QList<int>{};
        QTest::newRow("one character") << true << "夜" << QList<int>{0, 3};
        QTest::newRow("Latin letters in any case") << true << "SPRING" << QList<int>{4};
        QTest::newRow("blanks only") << true << "　 " << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("nothing matches") << true << "黄鹤楼" << QList<int>{};
    }

    void filterHidesRowsAndKeepsTheirNumbers() {
        QFETCH(bool, foldScripts);
        QFETCH(QString, term);
        QFETCH(QList<int>, shown);
        // Script folding needs the conversion support, and the message reports why it is missing.
        QVERIFY2(storage::ScriptSupportAvailable(), storage::ScriptSupportError().c_str());
        f.collection->writeCategory(1, {{"诗库", MakeLibrary({{"子夜吳歌", "長安一片月", ""},
                                                              {"長安古意", "長安大道連狹斜", ""},
                                                              {"长干行", "妾发初覆额", ""},
                                                              {"静夜思", "床前明月光", ""},
                                                              {"Spring 曉", "春眠不觉晓", ""}})}});
        f.collection->writeSettings(
            {{"SET", "QMname", "1"}, {"SET", "FanJianTongSou", foldScripts ? "1" : "0"}});
        QVERIFY(f.openActive());
        const QStringList before = f.rows();

        filterField()->setFocus();
        Type(filterField(), term);
        QCOMPARE(shownRows(), shown);
        QCOMPARE(f.rows(), before); // rows and their numbers stay

        // Choosing a row shown shows its entry, by its own number.
        if (!shown.isEmpty()) {
            // Return in the filter field makes the first shown row current and shows that entry,
            // checked by its first line.
            QTest::keyClick(filterField(), Qt::Key_Return);
            QCOMPARE(f.currentRow(), shown.first());
            QCOMPARE(f.window->model().entryIndex(), shown.first());
            QVERIFY(f.mainPane()->toPlainText().startsWith(
                QStringLiteral("長安一片月|長安大道連狹斜|妾发初覆额|床前明月光|春眠不觉晓")
                    .split(u'|')[shown.first()]));
            filterField()->setFocus();
        }

        // Escape empties the field and shows every row.
        QTest::keyClick(filterField(), Qt::Key_Escape);
        QVERIFY(filterField()->text().isEmpty());
        QCOMPARE(shownRows(), (QList<int>{0, 1, 2, 3, 4}));
    }

    void filterIsClearedByAnotherLibraryAndForbidsDragging() {
        writeVolumes();
        f.collection->writeSettings({{"SET", "QMname", "1"}});
        QVERIFY(f.openActive());
        // Entries are numbered from 1, so 甲12 is row 11, and 甲120 to 甲129 make 11 rows shown.
        Type(filterField(), QStringLiteral("甲12"));
        // 甲12, 甲120 … 甲129: 11 of 400 rows.
        QCOMPARE(shownRows().size(), 11);
        QCOMPARE(shownRows().first(), 11);
        // While the filter hides rows, a press on the list does not start a drag; after Escape it
        // does.
        QVERIFY(!f.window->entryCommands().entryListPressed(Qt::LeftButton, QPoint(4, 4)));
        QTest::keyClick(filterField(), Qt::Key_Escape);
        QVERIFY(f.window->entryCommands().entryListPressed(Qt::LeftButton, QPoint(4, 4)));

        Type(filterField(), QStringLiteral("甲3"));
        // Choosing another library empties the filter, so all 400 of its rows show.
        f.librarySelector()->setCurrentIndex(1);
        QCOMPARE(f.rows().first(), QStringLiteral("乙1"));
        QVERIFY(filterField()->text().isEmpty());
        QCOMPARE(shownRows().size(), 400);
    }

    void filterLeavesHiddenRowsOutOfTheSelection() {
        f.collection->writeCategory(1, {{"库", MakeLibrary(NumberedEntries(30, "诗"))}});
        f.collection->writeSettings({{"SET", "QMname", "1"}});
        QVERIFY(f.openActive());
        f.entryList()->selectAll();
        QCOMPARE(f.entryList()->selectionModel()->selectedRows().size(), 30);
        // Rows hidden by the filter leave the selection: of thirty selected rows, only the eleven
        // shown remain.
        Type(filterField(), QStringLiteral("诗2"));
        QList<int> selected;
        for (const QModelIndex& index : f.entryList()->selectionModel()->selectedRows()) {
            selected << index.row();
        }
        std::sort(selected.begin(), selected.end());
        QCOMPARE(selected, shownRows());
        QCOMPARE(selected.size(), 11); // 诗2, 诗20 … 诗29
    }

    void aHiddenRowMadeCurrentEndsTheFilter() {
        f.collection->writeCategory(1, {{"库", MakeLibrary(NumberedEntries(30, "诗"))}});
        f.collection->writeSettings({{"SET", "QMname", "1"}});
        QVERIFY(f.openActive());
        Type(filterField(), QStringLiteral("诗2"));
        // Making a shown row current keeps the filter. Making a hidden row current empties it, and
        // all thirty rows show again.
        f.chooseEntry(21); // 诗22: shown
        QCOMPARE(filterField()->text(), QStringLiteral("诗2"));
        f.chooseEntry(4); // 诗5: hidden by the filter
        QVERIFY(filterField()->text().isEmpty());
        QCOMPARE(shownRows().size(), 30);
        QCOMPARE(f.window->model().entryIndex(), 4);
    }

    void filterFollowsChangedRows() {
        f.collection->writeCategory(1, {{"库", MakeLibrary(NumberedEntries(5, "诗"))}});
        // ZhiDu 1 is the same setting the bookmark tests use for read-write mode.
        f.collection->writeSettings({{"SET", "QMname", "1"}, {"SET", "ZhiDu", "1"}});
        QVERIFY(f.openActive());
        Type(filterField(), QStringLiteral("新"));
        QCOMPARE(shownRows(), QList<int>{});
        f.prompts.expect(testservices::ScriptedPrompts::Kind::Input, QStringLiteral("新作"));
        // The new entry is appended as row 5, and the filter is applied to it, so it is the only
        // row shown.
        f.action("actionNewEntry")->trigger();
        QCOMPARE(f.rows().last(), QStringLiteral("新作"));
        QCOMPARE(shownRows(), QList<int>{5});
    }

    // ---- The library selector ------------------------------------------------

    void selectorCompletesTypedNames() {
        f.collection->writeCategory(1, {{"全宋诗·第001册", MakeLibrary(NumberedEntries(2, "宋"))},
                                        {"全唐诗·第001册", MakeLibrary(NumberedEntries(2, "唐"))},
                                        {"全宋词", MakeLibrary(NumberedEntries(2, "词"))},
                                        {"宋词三百首", MakeLibrary(NumberedEntries(2, "选"))}});
        f.collection->writeSettings({{"SET", "QMname", "1"}});
        QVERIFY(f.openActive());
        QComboBox* selector = f.librarySelector();
        QVERIFY(selector->isEditable());
        QCompleter* completer = selector->completer();
        QVERIFY(completer != nullptr);

        selector->setFocus();
        selector->lineEdit()->selectAll();
        // Completion matches anywhere in a name, in list order: 宋词 finds 全宋词 and 宋词三百首. Enter
        // takes the first, index 2.
        Type(selector, QStringLiteral("全宋"));
        QCOMPARE(completions(completer),
                 (QStringList{QStringLiteral("全宋诗·第001册"), QStringLiteral("全宋词")}));
        selector->lineEdit()->selectAll();
        Type(selector, QStringLiteral("宋词"));
        QCOMPARE(completions(completer),
                 (QStringList{QStringLiteral("全宋词"), QStringLiteral("宋词三百首")}));
        // Enter takes the first completion.
        QTest::keyClick(selector, Qt::Key_Return);
        QCOMPARE(selector->currentIndex(), 2);
        QCOMPARE(f.rows(), (QStringList{QStringLiteral("词1"), QStringLiteral("词2")}));

        // A name typed in full selects it.
        selector->lineEdit()->selectAll();
        Type(selector, QStringLiteral("全唐诗·第001册"));
        QTest::keyClick(selector, Qt::Key_Return);
        QCOMPARE(selector->currentIndex(), 1);
        QCOMPARE(f.rows().first(), QStringLiteral("唐1"));
    }

    void typedTextNeverBecomesALibrary() {
        f.collection->writeCategory(1, {{"甲库", MakeLibrary(NumberedEntries(2, "甲"))},
                                        {"乙库", MakeLibrary(NumberedEntries(2, "乙"))}});
        f.collection->writeSettings({{"SET", "QMname", "1"}});
        QVERIFY(f.openActive());
        QComboBox* selector = f.librarySelector();
        const QStringList names = f.selectorNames();

        selector->setFocus();
        selector->lineEdit()->selectAll();
        // An unknown name adds no item and no library on disk, and the selection stays on index 0.
        Type(selector, QStringLiteral("不存在的库"));
        QTest::keyClick(selector, Qt::Key_Return);
        QCOMPARE(f.selectorNames(), names);
        QCOMPARE(selector->currentIndex(), 0);
        QCOMPARE(selector->currentText(), QStringLiteral("甲库"));
        QCOMPARE(windowfixture::CatalogNames(f.collection->categoryFolder(1)), names);

        // Typing left for another control: the field shows the library again.
        selector->lineEdit()->selectAll();
        Type(selector, QStringLiteral("丙"));
        f.entryList()->setFocus();
        QCOMPARE(selector->currentText(), QStringLiteral("甲库"));
        QCOMPARE(f.rows().first(), QStringLiteral("甲1"));

        // Escape drops the typing, and 刷新 lists the library selected.
        selector->setFocus();
        selector->lineEdit()->selectAll();
        Type(selector, QStringLiteral("乙"));
        QTest::keyClick(selector, Qt::Key_Escape);
        QCOMPARE(selector->currentText(), QStringLiteral("甲库"));
        // Text set in the field without choosing it is ignored by 刷新, which lists the library
        // actually selected.
        selector->lineEdit()->setText(QStringLiteral("乙库"));
        f.action("actionRefreshList")->trigger();
        QCOMPARE(f.rows().first(), QStringLiteral("甲1"));
    }

    void rightClickOnTheSelectorShowsTheLibraryMenu() {
        writeVolumes();
        f.collection->writeSettings({{"SET", "QMname", "1"}});
        QVERIFY(f.openActive());
        QWidget* field = f.librarySelector()->lineEdit();
        QString shown;
        // The menu runs modally inside sendEvent. The timer fires from its loop after 50 ms,
        // records the popup's name and closes it, so sendEvent can return.
        QTimer::singleShot(50, [&shown] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                shown = popup->objectName();
                popup->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                field->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(field, &event);
        QCOMPARE(shown, QStringLiteral("libraryMenu"));
    }

    // ---- The place kept per category ------------------------------------------

    void categoryReturnsToItsPlaceAlsoAfterARestart() {
        writeVolumes();
        f.collection->writeSettings({{"SET", "QMname", "1"}});
        QVERIFY(f.openActive());
        f.librarySelector()->setCurrentIndex(1);
        f.chooseEntry(250);
        QCOMPARE(f.window->model().entryIndex(), 250);

        f.click(2);
        QCOMPARE(f.librarySelector()->currentText(), QStringLiteral("论语"));
        f.librarySelector()->setCurrentIndex(1);
        f.chooseEntry(7);

        f.click(1);
        QCOMPARE(f.librarySelector()->currentText(), QStringLiteral("全唐诗·第002册"));
        QCOMPARE(f.currentRow(), 250);
        QCOMPARE(f.window->model().entryIndex(), 250);
        // Index 250 is the 251st entry, whose text carries 251. The current row must also be
        // scrolled into view.
        QVERIFY(f.mainPane()->toPlainText().contains(QStringLiteral("楼。251")));
        QVERIFY(f.entryList()
                    ->visualRect(f.entryList()->currentIndex())
                    .intersects(f.entryList()->viewport()->rect()));

        // Closing writes each category's place under PLACE; category 2's last library was 孟子, at
        // entry 7.
        QVERIFY(f.close());
        QCOMPARE(f.collection->readSettings().ReadString("PLACE", "Library2"), "孟子");
        QCOMPARE(f.collection->readSettings().ReadString("PLACE", "Entry2"), "7");

        // A second window on the same collection: the stored reading position
        // opens category 1 as it was; category 2 opens at its kept place.
        QVERIFY(f.openActive());
        QCOMPARE(f.librarySelector()->currentText(), QStringLiteral("全唐诗·第002册"));
        QCOMPARE(f.currentRow(), 250);
        f.click(2);
        QCOMPARE(f.librarySelector()->currentText(), QStringLiteral("孟子"));
        QCOMPARE(f.currentRow(), 7);
        QCOMPARE(f.window->model().entryIndex(), 7);
    }

    void aPlaceThatIsGoneOpensTheFirstLibrary_data() {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("shownLibrary");
        QTest::addColumn<int>("shownRow");
        // A missing library, or a path leading outside the category folder, opens the first
        // library, 论语. In 孟子, entry 40 (past its last entry, 39), a non-number or -1 all open with
        // no current row; only 39 is kept.
        QTest::newRow("library gone") << "荀子"
                                      << "3"
                                      << "论语" << -1;
        QTest::newRow("path outside the folder") << "../0001/全宋词"
                                                 << "1"
                                                 << "论语" << -1;
        QTest::newRow("entry gone") << "孟子"
                                    << "40"
                                    << "孟子" << -1;
        QTest::newRow("entry not a number") << "孟子"
                                            << "x"
                                            << "孟子" << -1;
        QTest::newRow("preface") << "孟子"
                                 << "-1"
                                 << "孟子" << -1;
        QTest::newRow("kept") << "孟子"
                              << "39"
                              << "孟子" << 39;
    }

    void aPlaceThatIsGoneOpensTheFirstLibrary() {
        QFETCH(QString, library);
        QFETCH(QString, entry);
        QFETCH(QString, shownLibrary);
        QFETCH(int, shownRow);
        writeVolumes();
        f.collection->writeSettings({{"SET", "QMname", "1"},
                                     {"PLACE", "Library2", library.toStdString()},
                                     {"PLACE", "Entry2", entry.toStdString()}});
        QVERIFY(f.openActive());
        f.click(2);
        QCOMPARE(f.librarySelector()->currentText(), shownLibrary);
        QCOMPARE(f.currentRow(), shownRow);
        QCOMPARE(f.window->model().entryIndex(), shownRow);
    }

    // ---- Fonts, zoom and widths ----------------------------------------------

    void zoomKeysAndWheelZoomBothPanes() {
        writeVolumes();
        f.collection->writeSettings({{"SET", "QMname", "1"}});
        QVERIFY(f.openActive());
        const qreal text = paneFontSize(f.mainPane());
        const qreal note = paneFontSize(f.notePane());

        // Each Ctrl+= adds ten percent: two presses give 120, and Ctrl+- takes it back to 110.
        f.key(Qt::Key_Equal, Qt::ControlModifier);
        f.key(Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(paneFontSize(f.mainPane()), zoomed(f.mainPane(), text, 120));
        QCOMPARE(paneFontSize(f.notePane()), zoomed(f.notePane(), note, 120));
        f.key(Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(paneFontSize(f.mainPane()), zoomed(f.mainPane(), text, 110));

        // Ctrl+wheel over the note zooms both; the pane does not scroll.
        wheel(f.notePane(), 120, Qt::ControlModifier);
        QCOMPARE(paneFontSize(f.mainPane()), zoomed(f.mainPane(), text, 120));
        QCOMPARE(paneFontSize(f.notePane()), zoomed(f.notePane(), note, 120));
        wheel(f.mainPane(), -240, Qt::ControlModifier);
        QCOMPARE(paneFontSize(f.mainPane()), text);

        f.key(Qt::Key_Equal, Qt::ControlModifier);
        // Ctrl+0 returns both panes to their unzoomed sizes.
        f.key(Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(paneFontSize(f.mainPane()), text);
        QCOMPARE(paneFontSize(f.notePane()), note);
    }

    void preferencesSurviveARestart() {
        writeVolumes();
        f.collection->writeSettings({{"SET", "QMname", "1"}});
        QVERIFY(f.openActive());
        QFont chosen(QStringLiteral("Noto Sans CJK SC"));
        chosen.setPointSizeF(21);
        bool seen = false;
        // Answers the font dialog opened by the next action with the chosen font; `seen` proves
        // the handler ran.
        OnNextModal(
            [&chosen](QWidget* modal) {
                auto* dialog = qobject_cast<QFontDialog*>(modal);
                dialog->setCurrentFont(chosen);
                dialog->accept();
            },
            &seen);
        f.action("actionNoteFont")->trigger();
        QVERIFY(seen);
        QCOMPARE(f.notePane()->font().pointSizeF(), 21.0);
        const QFont textFont = f.mainPane()->font();
        // The dialog took the focus, so the window is activated again before the zoom shortcut.
        QVERIFY(f.activate()); // the dialog had taken the focus
        f.key(Qt::Key_Equal, Qt::ControlModifier);
        // The zoom applies to the newly chosen note font too: 21 points at 110%.
        QCOMPARE(f.notePane()->font().pointSizeF(), 21.0 * 1.1);
        auto* columns = f.control<QSplitter>("columnSplitter");
        auto* texts = f.control<QSplitter>("textSplitter");
        columns->setSizes({300, columns->width() - 300});
        texts->setSizes({texts->width() - 210, 210});
        QCOMPARE(columns->sizes().first(), 300);
        QVERIFY(f.close());

        QVERIFY(f.openActive());
        QCOMPARE(f.notePane()->font().family(), chosen.family());
        QCOMPARE(f.notePane()->font().pointSizeF(), 21.0 * 1.1);
        QCOMPARE(f.mainPane()->font().family(), textFont.family());
        QCOMPARE(paneFontSize(f.mainPane()), zoomed(f.mainPane(), pixelsOrPoints(textFont), 110));
        // The reopened window has new splitters, so they are looked up again.
        columns = f.control<QSplitter>("columnSplitter");
        texts = f.control<QSplitter>("textSplitter");
        QCOMPARE(columns->sizes().first(), 300);
        QCOMPARE(texts->sizes().last(), 210);
    }

    void settingsOfOlderVersionsAndBadValuesGiveDefaults_data() {
        QTest::addColumn<QString>("zoom");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("font");
        // Rows: no VIEW keys at all, values out of range, and values that are not numbers. Each
        // must give the same sizes as a window opened without them.
        QTest::newRow("older settings: no keys") << ""
                                                 << ""
                                                 << "";
        QTest::newRow("out of range") << "9000"
                                      << "-20"
                                      << "Serif,9999,-1,5,400,0,0,0,0,0";
        QTest::newRow("not numbers") << "大"
                                     << "wide"
                                     << ",,,";
    }

    void settingsOfOlderVersionsAndBadValuesGiveDefaults() {
        QFETCH(QString, zoom);
        QFETCH(QString, width);
        QFETCH(QString, font);
        writeVolumes();
        // A first window, opened before any settings are written, gives the default size, family
        // and column width to compare against.
        QVERIFY(f.openActive());
        const qreal text = paneFontSize(f.mainPane());
        const QString family = f.mainPane()->font().family();
        const int column = f.control<QSplitter>("columnSplitter")->sizes().first();
        f.window.reset();

        std::vector<std::tuple<std::string, std::string, std::string>> values = {
            {"SET", "QMname", "1"}};
        // The three VIEW keys are written only when the row gives a zoom, and every row that gives
        // one gives all three.
        if (!zoom.isEmpty()) {
            values.push_back({"VIEW", "TextZoom", zoom.toStdString()});
            values.push_back({"VIEW", "LibraryColumnWidth", width.toStdString()});
            values.push_back({"VIEW", "TextFont", font.toStdString()});
        }
        f.collection->writeSettings(values);
        QVERIFY(f.openActive());
        QCOMPARE(paneFontSize(f.mainPane()), text);
        QCOMPARE(f.mainPane()->font().family(), family);
        QCOMPARE(f.control<QSplitter>("columnSplitter")->sizes().first(), column);
    }

    void libraryColumnFitsAVolumeName() {
        writeVolumes();
        f.collection->writeSettings({{"SET", "QMname", "1"}});
        QVERIFY(f.openActive());
        QComboBox* selector = f.librarySelector();
        // The selector's field must be wide enough for the current volume name, the first library,
        // with its full text advance.
        const int needed = selector->fontMetrics().horizontalAdvance(selector->currentText());
        QVERIFY2(
            selector->lineEdit()->width() >= needed,
            qPrintable(QStringLiteral("%1 < %2").arg(selector->lineEdit()->width()).arg(needed)));
        auto* columns = f.control<QSplitter>("columnSplitter");
        columns->setSizes({360, columns->width() - 360});
        QCOMPARE(columns->sizes().first(), 360); // and it can be made wider
    }
};

QM_ISOLATED_TEST_MAIN(BrowseTest)
#include "browse_test.moc"
