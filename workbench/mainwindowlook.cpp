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
    connect(m_ui.N19, &QAction::triggered, this, [this] { N19Click(); });
    connect(m_ui.N20, &QAction::triggered, this, [this] { N20Click(); });
    connect(m_ui.N30, &QAction::triggered, this, [this] { N30Click(); });
    connect(m_ui.N57, &QAction::triggered, this, [this] { N57Click(); });
    connect(m_ui.ChgZhengWenZT1, &QAction::triggered, this, [this] { ChgZhengWenZT1Click(); });
    connect(m_ui.ChgBeiZhuZT1, &QAction::triggered, this, [this] { ChgBeiZhuZT1Click(); });
    connect(m_ui.ChgTXTColor1, &QAction::triggered, this, [this] { ChgTXTColor1Click(); });
    connect(m_ui.About, &QAction::triggered, this, [this] { AboutExecute(); });
    connect(m_ui.Jianjie, &QAction::triggered, this, [this] { JianjieExecute(); });

    // The category bar: arrows at both ends of the strip when its buttons do
    // not fit, and the wheel scrolls it.
    m_stripLeft = MakeStripArrow(m_ui.ScrollPanel1, "StripLeft", Qt::LeftArrow);
    m_stripRight = MakeStripArrow(m_ui.ScrollPanel1, "StripRight", Qt::RightArrow);
    connect(m_stripLeft, &QToolButton::clicked, this, [this] { scrollCategoryStrip(-kStripStep); });
    connect(m_stripRight, &QToolButton::clicked, this, [this] { scrollCategoryStrip(kStripStep); });
    QScrollBar* bar = m_ui.ScrollPanel1->horizontalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, &MainWindow::syncStripArrows);
    connect(bar, &QScrollBar::valueChanged, this, &MainWindow::syncStripArrows);
    auto* watcher = new BarWatcher(
        this,
        [this] {
            PanelCaiDanResize();
            syncStripArrows();
        },
        [this](int steps) { scrollCategoryStrip(steps * kStripStep); });
    m_ui.PanelCaiDan->installEventFilter(watcher);
    m_ui.ScrollPanel1->installEventFilter(watcher); // the arrows follow its own size
    m_ui.ScrollPanel1->viewport()->installEventFilter(watcher);
}

// ---- Skins --------------------------------------------------------------------

void MainWindow::N19Click() {
    ChangeSkin(Skin::HanFeng);
}

void MainWindow::N20Click() {
    ChangeSkin(Skin::HuiHuang);
}

void MainWindow::N30Click() {
    ChangeSkin(Skin::DanYa);
}

void MainWindow::N57Click() {
    ChangeSkin(Skin::GuangHui);
}

void MainWindow::ChangeSkin(Skin skin) {
    QAction* items[] = {m_ui.N19, m_ui.N20, m_ui.N30, m_ui.N57};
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

void MainWindow::ChgZhengWenZT1Click() {
    ChooseFont(this, m_ui.RichMain);
}

void MainWindow::ChgBeiZhuZT1Click() {
    ChooseFont(this, m_ui.RichZZhBZh);
}

void MainWindow::ChgTXTColor1Click() {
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
    m_ui.PanelMain->setStyleSheet(
        QStringLiteral("QWidget#PanelMain, QFrame#PanelLeft, QFrame#PanelRight, QFrame#PanelTop, "
                       "QFrame#PanelBottom, QTextEdit#RichMain { background: %1; }")
            .arg(colour));
    m_ui.Panel2->setStyleSheet(QStringLiteral("QWidget#Panel2, QFrame#PanelBZTop1, "
                                              "QFrame#PanelBZBoot1, QTextEdit#RichZZhBZh "
                                              "{ background: %1; }")
                                   .arg(colour));
}

// ---- Category bar ---------------------------------------------------------------

void MainWindow::PanelCaiDanResize() {
    // The bar's layout places the strip; its width is bounded here, before
    // the layout runs, so the window can still be made narrower.
    const int width = m_ui.PanelCaiDan->width() - m_ui.SouSuo->width() - kCategoryBarGap;
    m_ui.ScrollPanel1->setMaximumWidth(std::max(0, width));
}

void MainWindow::scrollCategoryStrip(int step) {
    QScrollBar* bar = m_ui.ScrollPanel1->horizontalScrollBar();
    bar->setValue(bar->value() + step);
}

void MainWindow::syncStripArrows() {
    if (m_stripLeft == nullptr) {
        return;
    }
    const QScrollBar* bar = m_ui.ScrollPanel1->horizontalScrollBar();
    const int height = m_ui.ScrollPanel1->height();
    m_stripLeft->setGeometry(0, 0, kStripArrowWidth, height);
    m_stripRight->setGeometry(m_ui.ScrollPanel1->width() - kStripArrowWidth, 0, kStripArrowWidth,
                              height);
    m_stripLeft->setVisible(bar->value() > bar->minimum());
    m_stripRight->setVisible(bar->value() < bar->maximum());
    m_stripLeft->raise();
    m_stripRight->raise();
}

// ---- About box and help -----------------------------------------------------------

void MainWindow::AboutExecute() {
    AboutDialog box(m_services.collectionRoot, m_services.programFolder, this);
    box.PageControl1->setCurrentIndex(0);
    guarded([&box] { box.LoadTexts(); });
    box.exec();
}

void MainWindow::JianjieExecute() {
    const std::filesystem::path companion =
        storage::ResolvePath(m_services.programFolder, kCompanionProgram);
    std::error_code error;
    if (std::filesystem::is_regular_file(companion, error)) {
        m_services.desktop.startProgram(platform::FromPath(companion),
                                        {QStringLiteral("2"), QStringLiteral("0")});
        return;
    }
    AboutExecute();
}

} // namespace workbench
