// Appearance, about box and help on real widgets (offscreen): the skins and
// how the choice is kept, the texts of the standard dialogs, the font and
// colour commands, the margin and category-bar rules, the about box's pages
// and its way out, 软件简介 and 帮助.
#include "isolatedtestmain.h"
#include "platform/dialogtexts.h"
#include "storage/textcodec.h"
#include "windowfixture.h"
#include "workbench/aboutdialog.h"
#include "workbench/appearance.h"
#include "workbench/lookcommands.h"

#include <QAction>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <fstream>
#include <functional>
#include <set>

using collectionbuilder::MakeLibrary;
using collectionbuilder::NumberedEntries;
using windowfixture::OnNextModal;
using windowfixture::SettingValue;
using workbench::AboutDialog;
using workbench::Skin;

namespace {

/// The texts of the labels of `widget`.
QStringList LabelTexts(const QWidget& widget) {
    // findChildren searches all descendants, so labels nested in layouts inside the dialog are
    // found.
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>()) {
        texts << label->text();
    }
    return texts;
}

// grab() renders the widget into a pixmap; the default point (4, 4) lies inside, away from a frame
// drawn at the edge.
QColor PixelOf(QWidget* widget, QPoint at = {4, 4}) {
    return widget->grab().toImage().pixelColor(at);
}

// Parent folders are created first so nested paths work, and binary mode keeps CR LF and GB18030
// bytes exactly as given.
void WriteText(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

} // namespace

// Qt Test runs each private slot as a test, with init before and cleanup after each, so every test
// starts from a reset fixture and ends with the fixture's finishing checks.
class LookTest : public QObject {
    Q_OBJECT

private:
    windowfixture::WindowFixture f;

    /// A window whose program folder (companion program, Readme.txt) is
    /// `programFolder` rather than the collection.
    workbench::MainWindow& openWithProgramFolder(const std::filesystem::path& programFolder) {
        // Replaces any window in the fixture with one built from the fixture's prompts, desktop
        // and collection root but the given program folder.
        f.window = std::make_unique<workbench::MainWindow>(
            workbench::Services{f.prompts, f.desktop, f.root(), programFolder});
        f.window->show();
        return *f.window;
    }
    // The pixel at (1, 1) of this bar is the strip colour the skin tests compare.
    QWidget* panel1() const { return f.control<QWidget>("libraryBar"); }

private slots:
    void init() { f.reset(); }
    void cleanup() { f.verifyFinished(); }

    // ---- Skins ----------------------------------------------------------------

    void skinChoiceIsWrittenAndRestored_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("skin");
        QTest::addColumn<QString>("jm");
        QTest::newRow("辉煌") << "actionSkinHuiHuang" << int(Skin::HuiHuang) << "1";
        QTest::newRow("淡雅") << "actionSkinDanYa" << int(Skin::DanYa) << "2";
        QTest::newRow("光辉") << "actionSkinGuangHui" << int(Skin::GuangHui) << "3";
        QTest::newRow("汉风") << "actionSkinHanFeng" << int(Skin::HanFeng) << "<none>";
    }
    void skinChoiceIsWrittenAndRestored() {
        QFETCH(QString, item);
        QFETCH(int, skin);
        QFETCH(QString, jm);
        // Start from another stored skin, so that every choice changes it.
        f.collection->writeSettings({{"SET", "JM", skin == int(Skin::DanYa) ? "3" : "2"}});
        // HanFeng's strip is white; each other skin's strip takes its button face colour.
        const QColor strip = skin == int(Skin::HanFeng) ? QColor(Qt::white)
                                                        : workbench::ButtonFaceColour(Skin(skin));
        f.open();
        f.action(qPrintable(item))->trigger();
        QVERIFY(f.action(qPrintable(item))->isChecked());
        QCOMPARE(int(f.window->lookCommands().skin()), skin);
        QCOMPARE(SettingValue(*f.collection, "JM"), jm);
        QCOMPARE(PixelOf(panel1(), {1, 1}), strip);

        QVERIFY(f.close());
        // Reopening reads JM back, so the same action is checked and the strip colour is restored.
        f.open();
        QVERIFY(f.action(qPrintable(item))->isChecked());
        QCOMPARE(int(f.window->lookCommands().skin()), skin);
        QCOMPARE(PixelOf(panel1(), {1, 1}), strip);
        // The choice survives the exit, which rewrites the whole file.
        QVERIFY(f.close());
        QCOMPARE(SettingValue(*f.collection, "JM"), jm);
    }

    void unknownStoredSkinReadsAsHanFeng() {
        // 7 matches no skin, so the window falls back to HanFeng.
        f.collection->writeSettings({{"SET", "JM", "7"}});
        f.open();
        QVERIFY(f.action("actionSkinHanFeng")->isChecked());
        QCOMPARE(f.window->lookCommands().skin(), Skin::HanFeng);
        QCOMPARE(PixelOf(panel1(), {1, 1}), QColor(Qt::white));
        QCOMPARE(SettingValue(*f.collection, "JM"), QStringLiteral("7")); // not rewritten
    }

    void everySkinLooksDifferentAndReachesOtherWindows() {
        // A dialog that knows nothing of skins takes the look of the skin
        // chosen, also when it is created after the choice.
        f.open();
        std::set<QRgb> dialogColours;
        std::set<QRgb> bars;
        for (const char* item :
             {"actionSkinHanFeng", "actionSkinHuiHuang", "actionSkinDanYa", "actionSkinGuangHui"}) {
            f.action(item)->trigger();
            // A plain QDialog with no skin code of its own, made after the choice, so its colour
            // can only come from the application-wide look.
            QDialog dialog(f.window.get());
            dialog.resize(120, 80);
            dialog.show();
            // Waiting for exposure makes grab() render the styled dialog rather than an unpolished
            // one.
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            dialogColours.insert(PixelOf(&dialog).rgb());
            bars.insert(PixelOf(f.control<QWidget>("categoryBar"), {700, 2}).rgb());
            if (QByteArray(item) == "actionSkinGuangHui") {
                QVERIFY(PixelOf(&dialog).lightness() < 80); // the night skin is dark
            }
        }
        // Four distinct colours in each set means no two skins share a dialog background or a
        // category bar colour.
        QCOMPARE(dialogColours.size(), std::size_t(4));
        QCOMPARE(bars.size(), std::size_t(4));
    }

    // The style sheet and the palette each skin gives the application, byte
    // for byte as kept in tests/data/skins/. After a deliberate change of the
    // look, run with QM_UPDATE_GOLDEN=1 to write the files anew.
    void skinSheetAndPaletteMatchTheirGoldenFile_data() {
        QTest::addColumn<int>("skin");
        QTest::addColumn<QString>("file");
        QTest::newRow("汉风") << int(Skin::HanFeng) << "hanfeng.txt";
        QTest::newRow("辉煌") << int(Skin::HuiHuang) << "huihuang.txt";
        QTest::newRow("淡雅") << int(Skin::DanYa) << "danya.txt";
        QTest::newRow("光辉") << int(Skin::GuangHui) << "guanghui.txt";
    }
    void skinSheetAndPaletteMatchTheirGoldenFile() {
        QFETCH(int, skin);
        QFETCH(QString, file);
        // The skin is applied straight to the application, with no window open, so only its style
        // sheet and palette are measured.
        workbench::ApplySkinToApplication(Skin(skin));
        QString look = qApp->styleSheet() + QStringLiteral("\n-- palette --\n");
        const QPalette palette = QApplication::palette();
        // Each role gives one line: its name, the active colour and the disabled colour, as
        // #rrggbb names.
        const std::pair<const char*, QPalette::ColorRole> roles[] = {
            {"Window", QPalette::Window},
            {"WindowText", QPalette::WindowText},
            {"Base", QPalette::Base},
            {"AlternateBase", QPalette::AlternateBase},
            {"Text", QPalette::Text},
            {"Button", QPalette::Button},
            {"ButtonText", QPalette::ButtonText},
            {"Highlight", QPalette::Highlight},
            {"HighlightedText", QPalette::HighlightedText},
            {"ToolTipBase", QPalette::ToolTipBase},
            {"ToolTipText", QPalette::ToolTipText},
            {"PlaceholderText", QPalette::PlaceholderText},
            {"Light", QPalette::Light},
            {"Mid", QPalette::Mid},
            {"Dark", QPalette::Dark},
        };
        for (const auto& [name, role] : roles) {
            look += QStringLiteral("%1 %2 %3\n")
                        .arg(QLatin1String(name), palette.color(QPalette::Active, role).name(),
                             palette.color(QPalette::Disabled, role).name());
        }
        const std::filesystem::path golden =
            std::filesystem::path(QM_TEST_DATA) / "skins" / file.toStdString();
        const QByteArray bytes = look.toUtf8();
        // Update mode writes the golden file and skips, so a run never compares against a file it
        // has just written.
        if (qEnvironmentVariableIsSet("QM_UPDATE_GOLDEN")) {
            WriteText(golden, bytes.toStdString());
            QSKIP("golden file written");
        }
        QFile stored(golden);
        // A missing golden file fails with its path in the message.
        QVERIFY2(stored.open(QIODevice::ReadOnly), qPrintable(stored.fileName()));
        QCOMPARE(bytes, stored.readAll());
    }

    void choosingTheCheckedSkinAgainWritesAgain() {
        f.open();
        f.action("actionSkinDanYa")->trigger();
        // With the key gone, only a real write by the second trigger can put 2 back, so choosing
        // the checked skin is not skipped.
        f.collection->writeSettings({}); // the key removed behind the window's back
        f.action("actionSkinDanYa")->trigger();
        QCOMPARE(SettingValue(*f.collection, "JM"), QStringLiteral("2"));
    }

    // ---- Dialog texts ------------------------------------------------------------

    void dialogTableHoldsEveryKeyOnce() {
        const auto& table = platform::DialogTextTable();
        std::set<std::string> keys;
        for (const platform::DialogText& row : table) {
            keys.insert(row.key);
        }
        // 126 rows and as many distinct keys means no key appears twice.
        QCOMPARE(table.size(), std::size_t(126));
        QCOMPARE(keys.size(), table.size());
        QCOMPARE(platform::DialogTextOf("MSG_BTN_YES"), QStringLiteral("是(&Y)"));
        QCOMPARE(platform::DialogTextOf("FIND_REPLACE_All"), QStringLiteral("替换全部"));
        QCOMPARE(platform::DialogTextOf("MI_RESTORECAPTION"), QStringLiteral("恢复(&R)"));
        QCOMPARE(platform::DialogTextOf("MSG_FILETYPE"), QStringLiteral("文件类型:"));
    }

    void standardDialogsSpeakChinese() {
        f.open(); // installs the texts for the whole application
        // The four standard buttons are built by Qt; their texts come from the installed table.
        QMessageBox box(QMessageBox::Question, QStringLiteral("确定"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("是(&Y)"));
        QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("否(&N)"));
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));

        QFileDialog save(f.window.get());
        save.setAcceptMode(QFileDialog::AcceptSave);
        const QStringList labels = LabelTexts(save);
        // On failure the message lists every label found, joined with |.
        QVERIFY2(labels.contains(QStringLiteral("文件名称:")), qPrintable(labels.join(u'|')));
        QVERIFY(labels.contains(QStringLiteral("文件类型:")));
        QVERIFY(labels.contains(QStringLiteral("查找范围:")));
        auto* buttons = save.findChild<QDialogButtonBox*>();
        QVERIFY(buttons != nullptr);
        QCOMPARE(buttons->button(QDialogButtonBox::Save)->text(), QStringLiteral("保存"));
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
        QFileDialog open(f.window.get());
        // The open-mode dialog's button is labelled 打开, its save counterpart 保存.
        QCOMPARE(open.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->text(),
                 QStringLiteral("打开"));

        QFontDialog font(f.window.get());
        const QStringList fontLabels = LabelTexts(font);
        QVERIFY(fontLabels.contains(QStringLiteral("字体:")));
        QVERIFY(fontLabels.contains(QStringLiteral("字形:")));
        QVERIFY(fontLabels.contains(QStringLiteral("大小:")));
        QColorDialog colour(f.window.get());
        const QStringList colourLabels = LabelTexts(colour);
        QVERIFY(colourLabels.contains(QStringLiteral("基本颜色")));
        QVERIFY(colourLabels.contains(QStringLiteral("自定义颜色")));
    }

    // ---- Fonts and colour ------------------------------------------------------------

    void fontCommandsChangeTheirPaneOnlyOnOk_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("pane");
        QTest::newRow("正文") << "actionMainTextFont"
                              << "mainText";
        QTest::newRow("备注") << "actionNoteFont"
                              << "noteText";
    }
    void fontCommandsChangeTheirPaneOnlyOnOk() {
        QFETCH(QString, command);
        QFETCH(QString, pane);
        f.open();
        auto* target = f.control<QTextEdit>(qPrintable(pane));
        // The pane the command should not touch, used to prove it keeps its font.
        auto* other = pane == "mainText" ? f.notePane() : f.mainPane();
        const QFont before = target->font();
        const QFont otherBefore = other->font();

        bool seen = false;
        QString title;
        QFont offered;
        // The handler runs on the next modal dialog and sets seen, so the trigger below returns
        // only after the font dialog is rejected.
        OnNextModal(
            [&](QWidget* modal) {
                auto* dialog = qobject_cast<QFontDialog*>(modal);
                QVERIFY(dialog != nullptr);
                title = dialog->windowTitle();
                offered = dialog->currentFont();
                dialog->reject();
            },
            &seen);
        f.action(qPrintable(command))->trigger();
        QVERIFY(seen);
        QCOMPARE(title, QStringLiteral("字体"));
        // The dialog opens on the pane's current family.
        QCOMPARE(offered.family(), before.family());
        QCOMPARE(target->font(), before); // cancelled: nothing changes

        QFont chosen = before;
        // Only the size changes, so the later checks can tell the chosen font from the starting
        // one.
        chosen.setPointSize(24);
        OnNextModal(
            [&](QWidget* modal) {
                auto* dialog = qobject_cast<QFontDialog*>(modal);
                dialog->setCurrentFont(chosen);
                dialog->accept();
            },
            &seen);
        f.action(qPrintable(command))->trigger();
        QVERIFY(seen);
        QCOMPARE(target->font().pointSize(), 24);
        QCOMPARE(target->font().family(), before.family());
        // The document's default font follows the widget font, so text already shown takes the new
        // size.
        QCOMPARE(target->document()->defaultFont().pointSize(), 24);
        QCOMPARE(other->font(), otherBefore);
        // A change of skin keeps the chosen font.
        f.action("actionSkinGuangHui")->trigger();
        QCOMPARE(target->font().pointSize(), 24);
        QCOMPARE(other->font(), otherBefore);

        // The chosen font is kept for the next start; the other pane keeps
        // its starting font.
        QVERIFY(f.close());
        f.open();
        QCOMPARE(f.control<QTextEdit>(qPrintable(pane))->font().pointSize(), 24);
        QCOMPARE(f.control<QTextEdit>(qPrintable(pane))->font().family(), before.family());
        // The untouched pane must start at its default pixel size, not the other pane's chosen
        // font.
        QCOMPARE((pane == "mainText" ? f.notePane() : f.mainPane())->font().pixelSize(),
                 pane == "mainText" ? workbench::kNotePixels : workbench::kMainTextPixels);
    }

    void backgroundColourOfBothPanesIsNotKept() {
        f.open();
        QColor offered;
        QString title;
        bool seen = false;
        const QColor chosen(0xd8, 0xe8, 0xc8);
        OnNextModal(
            [&](QWidget* modal) {
                auto* dialog = qobject_cast<QColorDialog*>(modal);
                QVERIFY(dialog != nullptr);
                title = dialog->windowTitle();
                offered = dialog->currentColor();
                dialog->setCurrentColor(chosen);
                dialog->accept();
            },
            &seen);
        f.action("actionTextBackground")->trigger();
        QVERIFY(seen);
        QCOMPARE(title, QStringLiteral("改变颜色"));
        QCOMPARE(offered, QColor(Qt::black)); // black the first time
        // The margins around both panes take the chosen colour along with the two viewports.
        for (const char* name : {"mainMarginLeft", "mainMarginTop", "noteMarginTop"}) {
            QCOMPARE(PixelOf(f.control<QWidget>(name)), chosen);
        }
        QCOMPARE(PixelOf(f.mainPane()->viewport()), chosen);
        QCOMPARE(PixelOf(f.notePane()->viewport()), chosen);

        // The next dialog offers the colour chosen last; cancelling keeps it.
        OnNextModal(
            [&](QWidget* modal) {
                auto* dialog = qobject_cast<QColorDialog*>(modal);
                offered = dialog->currentColor();
                // The red set before rejecting must not reach the panes.
                dialog->setCurrentColor(Qt::red);
                dialog->reject();
            },
            &seen);
        f.action("actionTextBackground")->trigger();
        QVERIFY(seen);
        QCOMPARE(offered, chosen);
        QCOMPARE(PixelOf(f.mainPane()->viewport()), chosen);

        QVERIFY(f.close());
        f.open();
        // After a restart the panes are white again: the colour is not saved.
        QCOMPARE(PixelOf(f.mainPane()->viewport()), QColor(Qt::white));
    }

    // ---- Layout ----------------------------------------------------------------------

    void textAreaOf600PixelsHas100PixelMargins() {
        f.open();
        f.window->resize(1200, 700);
        auto* splitter = f.control<QSplitter>("textSplitter");
        QTRY_VERIFY(splitter->width() > 800);
        // The left side of the splitter gets exactly 600 pixels, the rest goes to the note side.
        splitter->setSizes({600, splitter->width() - splitter->handleWidth() - 600});
        QTRY_COMPARE(f.control<QWidget>("mainTextArea")->width(), 600);
        // With a 600-pixel text area the left and right margins are 100 each; top and bottom
        // margins stay 15.
        QTRY_COMPARE(f.control<QWidget>("mainMarginLeft")->width(), 100);
        QCOMPARE(f.control<QWidget>("mainMarginRight")->width(), 100);
        QCOMPARE(f.control<QWidget>("mainMarginTop")->height(), 15);
        QCOMPARE(f.control<QWidget>("noteMarginBottom")->height(), 15);
    }

    void startingSizesOfTheColumns() {
        f.open();
        f.window->resize(1200, 700);
        // The library column is wide enough for a volume's name in the
        // selector beside the page arrows.
        const QComboBox* selector = f.librarySelector();
        // The width a sample volume name needs in the selector's font, plus the page arrows'
        // preferred width; the column must be wider than this sum.
        const int needed =
            selector->fontMetrics().horizontalAdvance(QStringLiteral("全唐诗·第001册")) +
            f.control<QWidget>("pageArrows")->sizeHint().width();
        QTRY_VERIFY(f.control<QWidget>("libraryColumn")->width() > needed);
        const int column = f.control<QWidget>("libraryColumn")->width();
        QVERIFY(column < 400);
        QCOMPARE(f.control<QWidget>("noteArea")->width(), 160);
        QCOMPARE(f.control<QSplitter>("columnSplitter")->handleWidth(), 5);
        QCOMPARE(f.control<QSplitter>("textSplitter")->handleWidth(), 5);
        // The search view widens the column for its rows of title, author and
        // library; its panel fits the column under every skin, and a
        // category gets the column's width back.
        for (const char* item :
             {"actionSkinHanFeng", "actionSkinHuiHuang", "actionSkinDanYa", "actionSkinGuangHui"}) {
            f.action(item)->trigger();
            // After f.click(20) the search panel shows, and the column widens for it.
            f.click(20);
            QTRY_VERIFY(f.control<QWidget>("searchPanel")->isVisible());
            // The column widens to at least 300: a 250-pixel column becomes 300, a 320-pixel one
            // stays 320.
            const int widened = std::max(300, column);
            QTRY_COMPARE(f.control<QWidget>("libraryColumn")->width(), widened);
            for (const char* name : {"searchGoToButton", "searchCurrentCategory"}) {
                const QWidget* control = f.control<QWidget>(name);
                // The right edge of each control at its preferred width, mapped into the search
                // panel, must lie within the widened column.
                QVERIFY2(control->mapTo(f.control<QWidget>("searchPanel"),
                                        QPoint(control->sizeHint().width(), 0))
                                 .x() <= widened,
                         name);
            }
            // After f.click(9) a category is shown again and the column returns to its starting
            // width.
            f.click(9);
            QTRY_COMPARE(f.control<QWidget>("libraryColumn")->width(), column);
        }
    }

    void categoryBarKeepsTheSearchButtonAndScrollsTheRest() {
        f.open();
        auto* bar = f.control<QWidget>("categoryBar");
        auto* strip = f.control<QScrollArea>("categoryScroller");
        auto* search = f.control<QWidget>("searchButton");
        auto* left = f.control<QToolButton>("StripLeft");
        auto* right = f.control<QToolButton>("StripRight");
        f.window->resize(1200, 600);
        // The strip takes the bar's width less the search button and 10 pixels, at 1200 pixels
        // wide and again at 420.
        QTRY_COMPARE(strip->width(), bar->width() - search->width() - 10);
        QVERIFY(!left->isVisible());
        QVERIFY(!right->isVisible()); // ten 72-pixel buttons fit

        f.window->resize(420, 600);
        QTRY_COMPARE(strip->width(), bar->width() - search->width() - 10);
        // At 420 pixels the strip is narrower than ten 72-pixel buttons, so it must scroll.
        QVERIFY(strip->width() < 720);
        QCOMPARE(search->geometry().right(), bar->width() - 1); // still at the right end
        QScrollBar* scroll = strip->horizontalScrollBar();
        QTRY_VERIFY(right->isVisible());
        QVERIFY(!left->isVisible());
        QCOMPARE(scroll->value(), 0);
        right->click();
        // One click of the right arrow scrolls by one 72-pixel button.
        QCOMPARE(scroll->value(), 72);
        QVERIFY(left->isVisible());
        // An angle delta of −2400, twenty notches downward, is more than enough to scroll the
        // strip to its end.
        QWheelEvent wheel(QPointF(10, 10), strip->viewport()->mapToGlobal(QPointF(10, 10)),
                          QPoint(), QPoint(0, -120 * 20), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(strip->viewport(), &wheel);
        QCOMPARE(scroll->value(), scroll->maximum());
        // At the end of the strip the right arrow hides again.
        QVERIFY(!right->isVisible());
        // The last button can be reached.
        const QWidget* last = f.control<QWidget>("userButton");
        // The right edge of the last button, in strip coordinates, must fit in the strip once it
        // is scrolled to its end.
        QVERIFY(last->mapTo(strip, QPoint(last->width(), 0)).x() <= strip->width());
    }

    void narrowWindowShowsTheStripArrowsFromTheStart() {
        // A stored width of 500 and height of 400 open the window too narrow for the strip, before
        // any resize.
        f.collection->writeSettings({{"SET", "W", "500"}, {"SET", "H", "400"}});
        f.open();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        auto* strip = f.control<QScrollArea>("categoryScroller");
        auto* right = f.control<QToolButton>("StripRight");
        QTRY_VERIFY(right->isVisible());
        // The right arrow sits flush with the strip's right edge and covers its full height.
        QCOMPARE(right->geometry().right(), strip->width() - 1);
        QCOMPARE(right->height(), strip->height());
    }

    // ---- About box ---------------------------------------------------------------------

    void aboutBoxStartsOnPage1AndLeavesThroughPage2() {
        f.open();
        // Two rounds prove the second opening again starts on page 0 after leaving from page 2.
        for (int round = 0; round < 2; ++round) {
            bool seen = false;
            int firstPage = -1;
            QStringList pagesAfterCloses;
            bool stillOpenAfterFirstClose = false;
            OnNextModal(
                [&](QWidget* modal) {
                    auto* box = qobject_cast<AboutDialog*>(modal);
                    QVERIFY(box != nullptr);
                    firstPage = box->PageControl1->currentIndex();
                    box->PageControl1->setCurrentIndex(4); // 荣誉榜
                    box->close();                          // the title-bar button
                    stillOpenAfterFirstClose = box->isVisible();
                    // The first close moved the box from page 4 to page 2 (index 1) instead of
                    // closing it.
                    pagesAfterCloses
                        << box->PageControl1->tabText(box->PageControl1->currentIndex());
                    box->close(); // from page 2 it closes
                },
                &seen);
            f.action("actionAbout")->trigger();
            QVERIFY(seen);
            QCOMPARE(firstPage, 0); // also the second time, after leaving from page 2
            QVERIFY(stillOpenAfterFirstClose);
            QCOMPARE(pagesAfterCloses, QStringList{QStringLiteral("软件声明")});
            // After closing, no AboutDialog child is left, so the box is destroyed, not only
            // hidden.
            QVERIFY(f.window->findChild<AboutDialog*>() == nullptr); // destroyed
        }
    }

    void aboutBoxPagesButtonsAndPanels() {
        // Built directly, with the collection root as both folders, to test the box without the
        // main window.
        AboutDialog box(f.root(), f.root());
        box.show();
        QCOMPARE(box.size(), QSize(580, 473));
        QCOMPARE(box.windowTitle(), QString::fromUtf8(workbench::kMakerName));
        QStringList tabs;
        for (int i = 0; i < box.PageControl1->count(); ++i) {
            tabs << box.PageControl1->tabText(i);
        }
        QCOMPARE(tabs, (QStringList{"软件简介", "软件声明", "墨羽工作室简介", "作者的话", "荣誉榜",
                                    "合作伙伴"}));
        // Only page 0 has an extra panel in this test; ExPanels[1] is null.
        QCOMPARE(box.ExPanels[1], nullptr);

        // Escape, like the title-bar button, goes to page 2 first.
        QTest::keyClick(&box, Qt::Key_Escape);
        QVERIFY(box.isVisible());
        QCOMPARE(box.PageControl1->currentIndex(), 1);
        // ButtonZCe1 leads to page index 3 (作者的话), ButtonSM1 to index 2, with its text scrolled to
        // the top.
        box.ButtonZCe1->click();
        QCOMPARE(box.PageControl1->currentIndex(), 3);
        box.PageControl1->setCurrentIndex(1);
        box.ButtonSM1->click();
        QCOMPARE(box.PageControl1->currentIndex(), 2);
        QCOMPARE(box.MemoSM1->verticalScrollBar()->value(), 0);

        // A panel's close button hides it and shows page 2; coming back
        // shows it again.
        box.PageControl1->setCurrentIndex(0);
        box.ExPanels[0]->closeButton()->click();
        QCOMPARE(box.PageControl1->currentIndex(), 1);
        QVERIFY(box.ExPanels[0]->isHidden());
        box.PageControl1->setCurrentIndex(0);
        QVERIFY(!box.ExPanels[0]->isHidden());

        // 关闭窗口 closes from any page... it is on page 2 only; after it the box is gone.
        box.PageControl1->setCurrentIndex(1);
        // On page 2 the 关闭窗口 button closes the box instead of moving to another page.
        box.OK->click();
        QVERIFY(!box.isVisible());
    }

    void aboutTextsComeFromTheirFilesWhereTheyExist() {
        // Readryb.dll present (GB18030, any letter case of folder and file),
        // the other three missing.
        WriteText(f.root() / "QmSystem" / "sYstem" / "readRYB.dll",
                  storage::Utf8ToGb18030("感谢\r\n诸位读者\r\n"));
        // The program folder points nowhere, so the text can only come from the collection root.
        AboutDialog box(f.root(), f.root() / "nowhere");
        box.LoadTexts();
        // The CR LF breaks become LF and the break after the last line is dropped.
        QCOMPARE(box.MemoRYB->toPlainText(), QStringLiteral("感谢\n诸位读者"));
        QVERIFY(box.MemoGS1->toPlainText().isEmpty());
        QVERIFY(box.MemoZZ1->toPlainText().isEmpty());
        QVERIFY(box.MemoHZHB->toPlainText().isEmpty());
        QVERIFY(!box.MemoSM1->toPlainText().isEmpty()); // fixed in the window
        QVERIFY(box.MemoRYB->isReadOnly());
    }

    void aboutTextLines_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("shown");
        // Each row gives the stored bytes and the text the box should show: any break style
        // becomes LF, one trailing break is dropped and empty inner lines are kept.
        QTest::newRow("CR LF after every line") << QByteArray("a\r\nb\r\n") << "a\nb";
        QTest::newRow("no break after the last") << QByteArray("a\r\nb") << "a\nb";
        QTest::newRow("LF only, empty line kept") << QByteArray("a\n\nb\n") << "a\n\nb";
        QTest::newRow("lone CR") << QByteArray("a\rb") << "a\nb";
        QTest::newRow("empty file") << QByteArray() << "";
        QTest::newRow("GB18030") << QByteArray::fromStdString(storage::Utf8ToGb18030("荣誉榜\r\n"))
                                 << "荣誉榜";
    }
    void aboutTextLines() {
        QFETCH(QByteArray, stored);
        QFETCH(QString, shown);
        const std::filesystem::path file = f.root() / "Readryb.dll";
        WriteText(file, stored.toStdString());
        QCOMPARE(workbench::ReadAboutText(file), shown);
        // A missing file reads as an empty string, not as an error.
        QCOMPARE(workbench::ReadAboutText(f.root() / "missing.dll"), QString());
    }

    void shippedAboutTextsAreFound() {
        // The build puts the four texts beside the program; a collection
        // elsewhere (QUILLMERE_HOME) still shows them.
        const std::filesystem::path programFolder = QM_PROGRAM_FOLDER;
        AboutDialog box(f.root(), programFolder);
        box.LoadTexts();
        for (QPlainTextEdit* memo : {box.MemoGS1, box.MemoZZ1, box.MemoRYB, box.MemoHZHB}) {
            QVERIFY2(!memo->toPlainText().isEmpty(), qPrintable(memo->objectName()));
        }
        QVERIFY(box.MemoGS1->toPlainText().contains(QStringLiteral("诗词库")));
        QVERIFY(std::filesystem::is_regular_file(programFolder / "Readme.txt"));
    }

    // ---- 软件简介 and 帮助 ----------------------------------------------------------------

    void introductionStartsTheCompanionWhenPresent() {
        // A fresh program folder that at first holds no companion program.
        QTemporaryDir program;
        const std::filesystem::path folder = program.path().toStdString();
        openWithProgramFolder(folder);
        bool seen = false;
        OnNextModal(
            [&](QWidget* modal) {
                auto* box = qobject_cast<AboutDialog*>(modal);
                QVERIFY(box != nullptr);
                // Without the companion the introduction opens the about box on page 0; moving to
                // page 2 lets OK close it.
                QCOMPARE(box->PageControl1->currentIndex(), 0);
                box->PageControl1->setCurrentIndex(1);
                box->OK->click();
            },
            &seen);
        f.action("actionIntroduction")->trigger();
        QVERIFY(seen); // no companion: the about box
        QVERIFY(f.desktop.started.isEmpty());

        // An empty file is enough: only the file's presence is checked before it is started.
        WriteText(folder / "Lumarch&Buddy.exe", "");
        f.action("actionIntroduction")->trigger();
        QCOMPARE(f.desktop.started.size(), 1);
        QCOMPARE(f.desktop.started[0].program,
                 QString::fromStdString((folder / "Lumarch&Buddy.exe").string()));
        // The companion is started with the arguments 2 and 0, and no about box is opened.
        QCOMPARE(f.desktop.started[0].arguments, (QStringList{"2", "0"}));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void helpOpensReadmeOnlyWhenPresent() {
        QTemporaryDir program;
        const std::filesystem::path folder = program.path().toStdString();
        QVERIFY(f.openActive());
        // The first window is dropped so the one built with the temporary program folder is the
        // one that gets F1.
        f.window.reset();
        openWithProgramFolder(folder);
        QVERIFY(f.activate());
        // Neither F1 nor the menu action opens anything while Readme.txt is missing.
        f.key(Qt::Key_F1);
        f.action("actionHelp")->trigger();
        QVERIFY(f.desktop.opened.isEmpty()); // no Readme.txt: nothing happens
        QVERIFY(QApplication::activeModalWidget() == nullptr);

        WriteText(folder / "Readme.txt", "说明");
        f.key(Qt::Key_F1);
        // With Readme.txt present, F1 asks the desktop to open its full path.
        QCOMPARE(f.desktop.opened,
                 QStringList{QString::fromStdString((folder / "Readme.txt").string())});
        // The desktop opened it: the program shows no window of its own.
        QVERIFY(f.window->findChild<QDialog*>(QStringLiteral("helpWindow")) == nullptr);
    }

    void helpTheDesktopCannotOpenIsShownInAWindowOfItsOwn() {
        QTemporaryDir program;
        const std::filesystem::path folder = program.path().toStdString();
        // GB18030 with CR LF line ends, as the shipped texts are.
        WriteText(folder / "Readme.txt",
                  storage::Utf8ToGb18030("诗词工作台说明\r\n按 F1 打开本文。\r\n"));
        // The fake desktop refuses every open, so the program must fall back to its own window.
        f.desktop.refuseToOpen = true;
        QVERIFY(f.openActive());
        f.window.reset();
        openWithProgramFolder(folder);
        QVERIFY(f.activate());
        f.key(Qt::Key_F1);
        // The desktop was still asked once before the fallback.
        QCOMPARE(f.desktop.opened.size(), 1);
        auto* help = f.window->findChild<QDialog*>(QStringLiteral("helpWindow"));
        QVERIFY(help != nullptr);
        QVERIFY(help->isVisible());
        // The help window is not modal, so the main window stays usable beside it.
        QVERIFY(!help->isModal());
        auto* text = help->findChild<QPlainTextEdit*>(QStringLiteral("helpText"));
        QVERIFY(text != nullptr);
        QVERIFY(text->isReadOnly());
        // The GB18030 text is decoded, CR LF becomes LF and the final break is dropped.
        QCOMPARE(text->toPlainText(), QStringLiteral("诗词工作台说明\n按 F1 打开本文。"));
        QVERIFY(help->windowTitle().contains(QStringLiteral("Readme.txt")));
        // F1 again shows the same window, not a second one.
        help->close();
        QVERIFY(f.activate());
        f.key(Qt::Key_F1);
        // Only one helpWindow exists after the second F1, and it is visible again.
        QCOMPARE(f.window->findChildren<QDialog*>(QStringLiteral("helpWindow")).size(), 1);
        QVERIFY(help->isVisible());
    }
};

// Expands into the program's main function, which runs the LookTest slots through the isolated
// test setup.
QM_ISOLATED_TEST_MAIN(LookTest)

#include "look_test.moc"
