// The main window's appearance, about box and help: the four skins of the 界面
// menu, the fonts and background colour of the text panes (设置 menu), the
// category bar's width rule and scrolling, 关于... and 软件简介.
#include "platform/desktop.h"
#include "platform/qtstrings.h"
#include "storage/casepath.h"
#include "workbench/aboutdialog.h"
#include "workbench/appearance.h"
#include "workbench/mainwindow.h"

#include <QAction>
#include <QColorDialog>
#include <QEvent>
#include <QFontDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QWheelEvent>
#include <functional>
#include <system_error>

namespace workbench {
namespace {

constexpr int kCategoryBarGap = 10; // between the button strip and the search button
constexpr int kStripStep = 72;      // one category button
constexpr int kStripArrowWidth = 18;

/// Runs `onResize` when a watched widget changes size and turns the mouse
/// wheel over it into `onWheel(steps)`.
class BarWatcher final : public QObject {
public:
    BarWatcher(QObject* parent, std::function<void()> onResize, std::function<void(int)> onWheel)
        : QObject(parent), m_onResize(std::move(onResize)), m_onWheel(std::move(onWheel)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            m_onResize();
        } else if (event->type() == QEvent::Wheel) {
            const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
            const int steps = (delta.x() != 0 ? delta.x() : delta.y()) / 120;
            if (steps != 0) {
                m_onWheel(-steps);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onResize;
    std::function<void(int)> m_onWheel;
};

QToolButton* MakeStripArrow(QWidget* parent, const char* name, Qt::ArrowType arrow) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->hide();
    return button;
}

} // namespace

void MainWindow::connectLookHandlers() {
    bind({m_ui.actionSkinHanFeng}, &MainWindow::onSkinHanFeng);
    bind({m_ui.actionSkinHuiHuang}, &MainWindow::onSkinHuiHuang);
    bind({m_ui.actionSkinDanYa}, &MainWindow::onSkinDanYa);
    bind({m_ui.actionSkinGuangHui}, &MainWindow::onSkinGuangHui);
    bind({m_ui.actionMainTextFont}, &MainWindow::onMainTextFont);
    bind({m_ui.actionNoteFont}, &MainWindow::onNoteFont);
    bind({m_ui.actionTextBackground}, &MainWindow::onTextBackground);
    bind({m_ui.actionAbout}, &MainWindow::onAbout);
    bind({m_ui.actionIntroduction}, &MainWindow::onIntroduction);

    // The category bar: arrows at both ends of the strip when its buttons do
    // not fit, and the wheel scrolls it.
    m_stripLeft = MakeStripArrow(m_ui.categoryScroller, "StripLeft", Qt::LeftArrow);
    m_stripRight = MakeStripArrow(m_ui.categoryScroller, "StripRight", Qt::RightArrow);
    connect(m_stripLeft, &QToolButton::clicked, this, [this] { scrollCategoryStrip(-kStripStep); });
    connect(m_stripRight, &QToolButton::clicked, this, [this] { scrollCategoryStrip(kStripStep); });
    QScrollBar* bar = m_ui.categoryScroller->horizontalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, &MainWindow::syncStripArrows);
    connect(bar, &QScrollBar::valueChanged, this, &MainWindow::syncStripArrows);
    auto* watcher = new BarWatcher(
        this,
        [this] {
            fitCategoryBar();
            syncStripArrows();
        },
        [this](int steps) { scrollCategoryStrip(steps * kStripStep); });
    m_ui.categoryBar->installEventFilter(watcher);
    m_ui.categoryScroller->installEventFilter(watcher); // the arrows follow its own size
    m_ui.categoryScroller->viewport()->installEventFilter(watcher);
}

// ---- Skins --------------------------------------------------------------------

void MainWindow::onSkinHanFeng() {
    changeSkin(Skin::HanFeng);
}

void MainWindow::onSkinHuiHuang() {
    changeSkin(Skin::HuiHuang);
}

void MainWindow::onSkinDanYa() {
    changeSkin(Skin::DanYa);
}

void MainWindow::onSkinGuangHui() {
    changeSkin(Skin::GuangHui);
}

void MainWindow::changeSkin(Skin skin) {
    QAction* items[] = {m_ui.actionSkinHanFeng, m_ui.actionSkinHuiHuang, m_ui.actionSkinDanYa,
                        m_ui.actionSkinGuangHui};
    items[int(skin)]->setChecked(true);
    m_skin = skin;
    ApplySkin(this, m_ui, skin);
    // The choice is kept for the next start; when it cannot be written the
    // skin still changes for this run.
    try {
        if (skin == Skin::HanFeng) {
            m_settings.SettingsAccess("d", kSetSection, "JM");
        } else {
            m_settings.SettingsAccess("w", kSetSection, "JM", std::to_string(int(skin)));
        }
    } catch (const std::exception&) {
    }
}

// ---- Fonts and colour -----------------------------------------------------------

namespace {

/// The font dialog titled "字体" on `pane`'s font; on OK the pane takes the
/// chosen font. Nothing is stored.
void ChooseFont(QWidget* owner, QTextEdit* pane) {
    QFontDialog dialog(pane->font(), owner);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    dialog.setWindowTitle(QStringLiteral("字体"));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const QFont font = dialog.selectedFont();
    pane->setFont(font);
    pane->document()->setDefaultFont(font);
}

} // namespace

void MainWindow::onMainTextFont() {
    ChooseFont(this, m_ui.mainText);
}

void MainWindow::onNoteFont() {
    ChooseFont(this, m_ui.noteText);
}

void MainWindow::onTextBackground() {
    QColorDialog dialog(m_textBackground, this);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    dialog.setWindowTitle(QStringLiteral("改变颜色"));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    m_textBackground = dialog.selectedColor();
    // The two panes and the panels behind them, margins included; kept
    // through skin changes, gone at the next start.
    const QString colour = m_textBackground.name();
    m_ui.mainTextArea->setStyleSheet(
        QStringLiteral("QWidget#mainTextArea, QFrame#mainMarginLeft, QFrame#mainMarginRight, "
                       "QFrame#mainMarginTop, "
                       "QFrame#mainMarginBottom, QTextEdit#mainText { background: %1; }")
            .arg(colour));
    m_ui.notePanel->setStyleSheet(QStringLiteral("QWidget#notePanel, QFrame#noteMarginTop, "
                                                 "QFrame#noteMarginBottom, QTextEdit#noteText "
                                                 "{ background: %1; }")
                                      .arg(colour));
}

// ---- Category bar ---------------------------------------------------------------

void MainWindow::fitCategoryBar() {
    // The bar's layout places the strip; its width is bounded here, before
    // the layout runs, so the window can still be made narrower.
    const int width = m_ui.categoryBar->width() - m_ui.searchButton->width() - kCategoryBarGap;
    m_ui.categoryScroller->setMaximumWidth(std::max(0, width));
}

void MainWindow::scrollCategoryStrip(int step) {
    QScrollBar* bar = m_ui.categoryScroller->horizontalScrollBar();
    bar->setValue(bar->value() + step);
}

void MainWindow::syncStripArrows() {
    if (m_stripLeft == nullptr) {
        return;
    }
    const QScrollBar* bar = m_ui.categoryScroller->horizontalScrollBar();
    const int height = m_ui.categoryScroller->height();
    m_stripLeft->setGeometry(0, 0, kStripArrowWidth, height);
    m_stripRight->setGeometry(m_ui.categoryScroller->width() - kStripArrowWidth, 0,
                              kStripArrowWidth, height);
    m_stripLeft->setVisible(bar->value() > bar->minimum());
    m_stripRight->setVisible(bar->value() < bar->maximum());
    m_stripLeft->raise();
    m_stripRight->raise();
}

// ---- actionAbout box and help -----------------------------------------------------------

void MainWindow::onAbout() {
    AboutDialog box(m_services.collectionRoot, m_services.programFolder, this);
    box.PageControl1->setCurrentIndex(0);
    guarded([&box] { box.LoadTexts(); });
    box.exec();
}

void MainWindow::onIntroduction() {
    const std::filesystem::path companion =
        storage::ResolvePath(m_services.programFolder, kCompanionProgram);
    std::error_code error;
    if (std::filesystem::is_regular_file(companion, error)) {
        m_services.desktop.startProgram(platform::FromPath(companion),
                                        {QStringLiteral("2"), QStringLiteral("0")});
        return;
    }
    onAbout();
}

} // namespace workbench
