#include "workbench/appearance.h"

#include "workbench/quillmere1ui.h"

#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QWidget>

// The pictures of the look (workbench.qrc) live in a static library, whose
// resources must be registered by name from the global namespace.
static void initWorkbenchResources() {
    Q_INIT_RESOURCE(workbench);
}

namespace workbench {
namespace {

constexpr int kInterfacePixels = 13;

// 汉风: rice paper, ink and a seal's cinnabar.
const char* const kHanFengSheet = R"(
QMainWindow, QWidget#CentralArea { background: #f4efe6; color: #2f2a24; }
QMenuBar { background: #ede6da; color: #2f2a24; border-bottom: 1px solid #d9cdb8;
           padding: 0 4px; }
QMenuBar::item { padding: 3px 10px; background: transparent; }
QMenuBar::item:selected { background: #e2d5bf; }
QMenuBar::item:pressed { background: #a8322d; color: #ffffff; }
QMenu { background: #fbf8f2; color: #2f2a24; border: 1px solid #cdbfa6; padding: 4px 0; }
QMenu::item { padding: 4px 28px 4px 24px; }
QMenu::item:selected { background: #a8322d; color: #ffffff; }
QMenu::item:disabled { color: #b3a894; }
QMenu::separator { height: 1px; background: #e0d5c2; margin: 4px 10px; }

QWidget#PanelCaiDan { background: #ede6da; border-bottom: 1px solid #d9cdb8; }
QScrollArea#ScrollPanel1, QWidget#ButtonStrip { background: transparent; }
QWidget#PanelCaiDan QToolButton { border: none; border-radius: 2px; color: #4a4238;
                                  background: transparent; font-size: 14px; }
QWidget#PanelCaiDan QToolButton:hover { background: #e2d5bf; color: #2f2a24; }
QWidget#PanelCaiDan QToolButton:checked { background: #a8322d; color: #fffaf2; }

QWidget#KuList { background: #faf7f1; }
QWidget#Panel1 { background: #ffffff; border-bottom: 1px solid #e3d9c8; }
QWidget#PanelFind { background: #faf7f1; border-bottom: 1px solid #e3d9c8; }
QComboBox { background: #ffffff; border: 1px solid #d3c6b0; border-radius: 2px;
            padding: 1px 4px; color: #2f2a24; }
QComboBox:hover { border-color: #a8322d; }
QComboBox::drop-down { border: none; width: 16px; }
QComboBox::down-arrow { image: url(:/workbench/images/arrow-down.png); }
QComboBox QAbstractItemView { background: #ffffff; selection-background-color: #a8322d;
                              selection-color: #ffffff; border: 1px solid #cdbfa6; }
QWidget#bsSkinUpDown1 QToolButton { border: none; width: 14px; color: #6b6256; }
QWidget#bsSkinUpDown1 QToolButton:hover { background: #efe6d6; }

QListView#ListBox1 { background: #faf7f1; color: #2f2a24; border: none; outline: none;
                     padding-top: 2px; }
QListView#ListBox1::item { padding: 3px 6px 3px 9px; border-left: 3px solid transparent; }
QListView#ListBox1::item:hover { background: #f1e9dc; }
QListView#ListBox1::item:selected { background: #f3e3d3; color: #8c2620;
                                    border-left: 3px solid #a8322d; }

QSplitter::handle { background: #ebe3d5; }
QSplitter::handle:hover { background: #dccfb9; }

QWidget#PanelMain, QWidget#Panel2, QFrame#PanelLeft, QFrame#PanelRight, QFrame#PanelTop,
QFrame#PanelBottom, QFrame#PanelBZTop1, QFrame#PanelBZBoot1 { background: #ffffff; border: none; }
QTextEdit#RichMain, QTextEdit#RichZZhBZh { background: #ffffff; color: #26221d; border: none;
    selection-background-color: #ecd8b8; selection-color: #26221d; }
QTextEdit#RichZZhBZh { color: #4f473d; }

QScrollBar:vertical { background: #ffffff; width: 10px; margin: 0; border: none; }
QScrollBar::handle:vertical { background: #ddd2c0; border-radius: 3px; min-height: 28px;
                              margin: 2px 2px; }
QScrollBar::handle:vertical:hover { background: #c4b49a; }
QScrollBar::handle:vertical:disabled { background: transparent; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }
QListView QScrollBar:vertical { background: #faf7f1; }

QStatusBar { background: #ede6da; color: #5d554a; border-top: 1px solid #d9cdb8; }
QStatusBar::item { border: none; }
QStatusBar QLabel { padding: 0 8px; }
QLabel#bsSkinStatusPanel1 { border-left: 1px solid #d9cdb8; border-right: 1px solid #d9cdb8; }
QComboBox#ComBoZhiDu1 { padding: 0 4px; border-radius: 0; border: none;
                        background: #e2d5bf; min-height: 0; }

QLineEdit { background: #ffffff; border: 1px solid #d3c6b0; border-radius: 2px; padding: 2px 4px; }
QLineEdit:focus { border-color: #a8322d; }
QPushButton { background: #f7f2e9; border: 1px solid #cdbfa6; border-radius: 2px;
              padding: 3px 6px; color: #2f2a24; }
QPushButton:hover { background: #efe6d6; }
QPushButton:disabled { color: #b3a894; border-color: #e0d6c4; }
QRadioButton { color: #2f2a24; }
)";

/// Fusion with the arrows of drop-down lists, spin arrows and scroll
/// buttons drawn as thin ink chevrons instead of bevelled boxes.
class InkArrowStyle final : public QProxyStyle {
public:
    InkArrowStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        switch (element) {
        case PE_IndicatorArrowDown:
        case PE_IndicatorArrowUp:
        case PE_IndicatorArrowLeft:
        case PE_IndicatorArrowRight:
            drawChevron(element, option, painter);
            return;
        default:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
    }

private:
    static void drawChevron(PrimitiveElement element, const QStyleOption* option,
                            QPainter* painter) {
        const QRectF r = option->rect;
        const qreal half = std::max<qreal>(2.0, std::min(r.width(), r.height()) * 0.22);
        const QPointF c = r.center();
        QPainterPath path;
        switch (element) {
        case PE_IndicatorArrowDown:
            path.moveTo(c.x() - half, c.y() - half / 2);
            path.lineTo(c.x(), c.y() + half / 2);
            path.lineTo(c.x() + half, c.y() - half / 2);
            break;
        case PE_IndicatorArrowUp:
            path.moveTo(c.x() - half, c.y() + half / 2);
            path.lineTo(c.x(), c.y() - half / 2);
            path.lineTo(c.x() + half, c.y() + half / 2);
            break;
        case PE_IndicatorArrowLeft:
            path.moveTo(c.x() + half / 2, c.y() - half);
            path.lineTo(c.x() - half / 2, c.y());
            path.lineTo(c.x() + half / 2, c.y() + half);
            break;
        default:
            path.moveTo(c.x() - half / 2, c.y() - half);
            path.lineTo(c.x() + half / 2, c.y());
            path.lineTo(c.x() - half / 2, c.y() + half);
            break;
        }
        const bool enabled = option->state & State_Enabled;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(enabled ? QColor(0x5d, 0x55, 0x4a) : QColor(0xc2, 0xb8, 0xa6), 1.4,
                             Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPath(path);
        painter->restore();
    }
};

} // namespace

QFont SongFont(int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Source Han Serif SC"),
                      QStringLiteral("SimSun"), QStringLiteral("serif")});
    font.setPixelSize(pixelSize);
    return font;
}

QFont InterfaceFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                      QStringLiteral("Microsoft YaHei"), QStringLiteral("sans-serif")});
    font.setPixelSize(kInterfacePixels);
    return font;
}

void ApplyFonts(QMainWindow* window, const Quillmere1Ui& ui) {
    window->setFont(InterfaceFont());
    for (QMenu* menu : window->findChildren<QMenu*>()) {
        menu->setFont(InterfaceFont());
    }
    ui.RichMain->setFont(SongFont(kMainTextPixels));
    ui.RichZZhBZh->setFont(SongFont(kNotePixels));
    ui.RichMain->document()->setDefaultFont(SongFont(kMainTextPixels));
    ui.RichZZhBZh->document()->setDefaultFont(SongFont(kNotePixels));
}

QColor ButtonFaceColour(Skin) {
    // The face of the bars and buttons of the one look designed so far.
    return QColor(0xed, 0xe6, 0xda);
}

void ApplySkin(QMainWindow* window, const Quillmere1Ui& ui, Skin skin) {
    initWorkbenchResources();
    if (dynamic_cast<InkArrowStyle*>(QApplication::style()) == nullptr) {
        QApplication::setStyle(new InkArrowStyle); // the application owns it
    }
    window->setStyleSheet(QString::fromUtf8(kHanFengSheet));
    const QColor strip = skin == Skin::HanFeng ? QColor(Qt::white) : ButtonFaceColour(skin);
    ui.Panel1->setStyleSheet(
        QStringLiteral("QWidget#Panel1 { background: %1; border-bottom: 1px solid #e3d9c8; }")
            .arg(strip.name()));
}

void ApplyLineSpacing(QTextEdit* pane, int percent) {
    QTextCursor cursor(pane->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(format);
}

} // namespace workbench
