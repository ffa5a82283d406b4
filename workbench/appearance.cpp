/*
 * Sets up the look of the workbench. It holds the colours of four skins, a style sheet template
 * whose {name} placeholders are filled from a skin's colours, and a palette built from the same
 * colours for what the sheet does not reach. A proxy style over Fusion draws arrow indicators as
 * thin chevrons, and helpers choose the Song and interface fonts. ApplySkinToApplication installs
 * that style once per process, then swaps the application-wide palette and sheet, putting back any
 * fonts set directly on widgets. ApplySkin calls it and then gives the library bar a sheet of its
 * own.
 */
#include "workbench/appearance.h"

#include "platform/dialogtexts.h"
#include "workbench/mainwindowui.h"

#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPointer>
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
    // Called at the start of every ApplySkinToApplication, so the arrow images named by url() in
    // the sheet can be found before the sheet is set.
    Q_INIT_RESOURCE(workbench);
}

namespace workbench {
namespace {

// Pixel size of the interface font that InterfaceFont returns and ApplyFonts puts on the main
// window and its menus.
constexpr int kInterfacePixels = 13;

/// The colours of one skin, each named for what it paints; the style sheet
/// below is written once in terms of them, so the four skins differ only
/// here and stay equally complete. Every skin sets every field by name.
struct SkinColours {
    const char* window;           // window and dialog background
    const char* text;             // text on it
    const char* bar;              // menu bar, category bar, status bar
    const char* barText;          // text on the bars
    const char* barLine;          // lines between bars and regions
    const char* barHover;         // a bar item under the mouse
    const char* barChecked;       // the pressed category button, the open menu
    const char* barCheckedText;   // its text
    const char* menu;             // drop-down menus, tooltips
    const char* menuLine;         // their frame and separators
    const char* accent;           // selections in menus and lists, focus frames
    const char* accentText;       // text on the accent
    const char* column;           // the library column
    const char* paper;            // the text panes and their margins
    const char* paperText;        // the main text
    const char* noteText;         // the note
    const char* selection;        // selected text in the panes
    const char* listHover;        // a library row under the mouse
    const char* listSelected;     // the chosen library row
    const char* listSelectedText; // its text
    const char* field;            // input fields, drop-down lists
    const char* fieldLine;        // frames of fields, buttons and groups
    const char* face;             // push buttons: the skin's button face
    const char* faceHover;        // a button under the mouse
    const char* handle;           // scroll bar handles
    const char* handleHover;      // a handle under the mouse, radio button rims
    const char* disabled;         // greyed texts
    const char* splitter;         // splitter handles
    const char* splitterHover;    // a splitter handle under the mouse
    const char* statusText;       // text of the status bar
    // Unlike the other fields, the two arrow fields hold resource paths, not colours. They are
    // substituted inside url(...) in the sheet, so QColor never parses them.
    const char* fieldArrow;       // the drop-down arrow on fields
    const char* barArrow;         // the drop-down arrow on the status bar's list
};

// The dark arrow is for light surfaces and the light arrow for dark ones. 辉煌 mixes them: its
// fields are light, but its bar is dark red, so the status bar's list takes the light arrow.
#define QM_DARK_ARROW ":/workbench/images/arrow-down.png"
#define QM_LIGHT_ARROW ":/workbench/images/arrow-down-light.png"

// 汉风: rice paper, ink and a seal's cinnabar.
constexpr SkinColours kHanFeng{
    .window = "#f4efe6",
    .text = "#2f2a24",
    .bar = "#ede6da",
    .barText = "#2f2a24",
    .barLine = "#d9cdb8",
    .barHover = "#e2d5bf",
    .barChecked = "#a8322d",
    .barCheckedText = "#fffaf2",
    .menu = "#fbf8f2",
    .menuLine = "#cdbfa6",
    .accent = "#a8322d",
    .accentText = "#ffffff",
    .column = "#faf7f1",
    .paper = "#ffffff",
    .paperText = "#26221d",
    .noteText = "#4f473d",
    .selection = "#ecd8b8",
    .listHover = "#f1e9dc",
    .listSelected = "#f3e3d3",
    .listSelectedText = "#8c2620",
    .field = "#ffffff",
    .fieldLine = "#d3c6b0",
    .face = "#f7f2e9",
    .faceHover = "#efe6d6",
    .handle = "#ddd2c0",
    .handleHover = "#c4b49a",
    .disabled = "#b3a894",
    .splitter = "#ebe3d5",
    .splitterHover = "#dccfb9",
    .statusText = "#5d554a",
    .fieldArrow = QM_DARK_ARROW,
    .barArrow = QM_DARK_ARROW,
};

// 辉煌: the palace: vermilion lacquer, gold leaf and ivory silk.
constexpr SkinColours kHuiHuang{
    .window = "#f6eddc",
    .text = "#2e1a12",
    .bar = "#7a1d18",
    .barText = "#f3dca6",
    .barLine = "#5e1410",
    .barHover = "#952c24",
    .barChecked = "#d9a93f",
    .barCheckedText = "#3d120d",
    .menu = "#fffaf0",
    .menuLine = "#d8b878",
    .accent = "#a3261e",
    .accentText = "#fff6e0",
    .column = "#fbf4e6",
    .paper = "#fffcf5",
    .paperText = "#2b1a12",
    .noteText = "#5b3a2a",
    .selection = "#f1d9a4",
    .listHover = "#f6e8cc",
    .listSelected = "#f3dcae",
    .listSelectedText = "#8a1c14",
    .field = "#fffdf8",
    .fieldLine = "#d6bd8c",
    .face = "#f1e0bb",
    .faceHover = "#ead29e",
    .handle = "#e2c893",
    .handleHover = "#c9a45e",
    .disabled = "#b59c80",
    .splitter = "#e6d2ad",
    .splitterHover = "#d5b67a",
    .statusText = "#f3dca6",
    .fieldArrow = QM_DARK_ARROW,
    .barArrow = QM_LIGHT_ARROW,
};

// 淡雅: celadon glaze and morning mist.
constexpr SkinColours kDanYa{
    .window = "#edf1ee",
    .text = "#2e3b37",
    .bar = "#e2eae6",
    .barText = "#33433e",
    .barLine = "#c6d4cd",
    .barHover = "#d2dfd9",
    .barChecked = "#5b8a7b",
    .barCheckedText = "#ffffff",
    .menu = "#f8fbf9",
    .menuLine = "#bfcfc8",
    .accent = "#5b8a7b",
    .accentText = "#ffffff",
    .column = "#f3f7f5",
    .paper = "#fcfdfc",
    .paperText = "#24302c",
    .noteText = "#4a5a55",
    .selection = "#cfe3db",
    .listHover = "#e5eeea",
    .listSelected = "#d9eae3",
    .listSelectedText = "#2c5d4f",
    .field = "#ffffff",
    .fieldLine = "#c0d0c9",
    .face = "#dde8e3",
    .faceHover = "#cfdfd8",
    .handle = "#c7d7d0",
    .handleHover = "#a2bbb0",
    .disabled = "#a5b5ae",
    .splitter = "#dce5e1",
    .splitterHover = "#c3d3cc",
    .statusText = "#4d5d58",
    .fieldArrow = QM_DARK_ARROW,
    .barArrow = QM_DARK_ARROW,
};

// 光辉: lamplight on a night of deep indigo: gold on ink-blue.
constexpr SkinColours kGuangHui{
    .window = "#1c2130",
    .text = "#e4dccb",
    .bar = "#141926",
    .barText = "#d8cdb2",
    .barLine = "#2a3143",
    .barHover = "#252c3d",
    .barChecked = "#d9a441",
    .barCheckedText = "#1b1f2a",
    .menu = "#222939",
    .menuLine = "#38405a",
    .accent = "#d9a441",
    .accentText = "#1b1f2a",
    .column = "#1e2433",
    .paper = "#242a39",
    .paperText = "#ece4d0",
    .noteText = "#c4bba5",
    .selection = "#5c4a26",
    .listHover = "#283043",
    .listSelected = "#342f25",
    .listSelectedText = "#f0c56a",
    .field = "#2a3142",
    .fieldLine = "#3d465b",
    .face = "#2d3547",
    .faceHover = "#39425a",
    .handle = "#3e475c",
    .handleHover = "#5b6680",
    .disabled = "#697089",
    .splitter = "#161b27",
    .splitterHover = "#2f3750",
    .statusText = "#b9b09a",
    .fieldArrow = QM_LIGHT_ARROW,
    .barArrow = QM_LIGHT_ARROW,
};

// Maps a skin to its colour table. The tables are constexpr objects with static storage, so the
// reference returned stays valid for the life of the program.
const SkinColours& ColoursOf(Skin skin) {
    switch (skin) {
    case Skin::HuiHuang:
        return kHuiHuang;
    case Skin::DanYa:
        return kDanYa;
    case Skin::GuangHui:
        return kGuangHui;
    case Skin::HanFeng:
        break;
    }
    // Reached for HanFeng and for any value the switch does not list, so an unexpected skin falls
    // back to 汉风 and never returns without a table.
    return kHanFeng;
}

// The look of every window of the workbench and of its dialogs, in terms of
// the colours above ({name} stands for a colour of SkinColours).
const char* const kSheet = R"(
QMainWindow, QWidget#CentralArea, QDialog { background: {window}; color: {text}; }
QMenuBar { background: {bar}; color: {barText}; border-bottom: 1px solid {barLine};
           padding: 0 4px; }
QMenuBar::item { padding: 3px 10px; background: transparent; color: {barText}; }
QMenuBar::item:selected { background: {barHover}; }
QMenuBar::item:pressed { background: {barChecked}; color: {barCheckedText}; }
QMenu { background: {menu}; color: {text}; border: 1px solid {menuLine}; padding: 4px 0; }
QMenu::item { padding: 4px 28px 4px 24px; }
QMenu::item:selected { background: {accent}; color: {accentText}; }
QMenu::item:disabled { color: {disabled}; }
QMenu::separator { height: 1px; background: {menuLine}; margin: 4px 10px; }

QWidget#categoryBar { background: {bar}; border-bottom: 1px solid {barLine}; }
QScrollArea#categoryScroller, QWidget#ButtonStrip { background: transparent; }
QWidget#categoryBar QToolButton { border: none; border-radius: 2px; color: {barText};
                                  background: transparent; font-size: 14px; }
QWidget#categoryBar QToolButton:hover { background: {barHover}; }
QWidget#categoryBar QToolButton:checked { background: {barChecked}; color: {barCheckedText}; }
QWidget#categoryBar QToolButton#StripLeft, QWidget#categoryBar QToolButton#StripRight {
    background: {bar}; color: {barText}; border: none; padding: 0; }
QWidget#categoryBar QToolButton#StripLeft:hover,
QWidget#categoryBar QToolButton#StripRight:hover { background: {barHover}; }

QWidget#libraryColumn { background: {column}; }
QWidget#searchPanel { background: {column}; border-bottom: 1px solid {fieldLine}; }
QComboBox { background: {field}; border: 1px solid {fieldLine}; border-radius: 2px;
            padding: 1px 4px; color: {text}; }
QComboBox:hover, QComboBox:focus { border-color: {accent}; }
QComboBox::drop-down { border: none; width: 16px; }
QComboBox::down-arrow { image: url({fieldArrow}); }
QComboBox#modeSelector::down-arrow { image: url({barArrow}); }
QComboBox QAbstractItemView { background: {field}; color: {text};
                              selection-background-color: {accent};
                              selection-color: {accentText}; border: 1px solid {menuLine}; }
QWidget#pageArrows QToolButton { border: none; width: 14px; background: transparent; }
QWidget#pageArrows QToolButton:hover { background: {listHover}; }

QListView#entryList, QListView#libraryList, QListView#bookmarkList, QListView#templateList { background: {column}; color: {text}; border: none; outline: none;
                     padding-top: 2px; selection-background-color: {listSelected};
                     selection-color: {listSelectedText}; }
QListView#entryList::item, QListView#libraryList::item, QListView#bookmarkList::item, QListView#templateList::item { padding: 3px 6px 3px 9px; border-left: 3px solid transparent; }
QListView#entryList::item:hover, QListView#libraryList::item:hover, QListView#bookmarkList::item:hover, QListView#templateList::item:hover { background: {listHover}; }
QListView#entryList::item:selected, QListView#libraryList::item:selected,
QListView#bookmarkList::item:selected, QListView#templateList::item:selected { background: {listSelected}; color: {listSelectedText};
                                    border-left: 3px solid {accent}; }

QSplitter::handle { background: {splitter}; }
QSplitter::handle:hover { background: {splitterHover}; }

QWidget#mainTextArea, QWidget#notePanel, QFrame#mainMarginLeft, QFrame#mainMarginRight, QFrame#mainMarginTop,
QFrame#mainMarginBottom, QFrame#noteMarginTop, QFrame#noteMarginBottom { background: {paper}; border: none; }
QTextEdit#mainText, QTextEdit#noteText { background: {paper}; color: {paperText}; border: none;
    selection-background-color: {selection}; selection-color: {paperText}; }
QTextEdit#noteText { color: {noteText}; }
QWidget#entryHeading { background: {paper}; border: none; }
QLabel#headingTitle { color: {paperText}; font-weight: bold; padding: 0; }
QLabel#headingByline { color: {noteText}; padding: 0; }

QScrollBar:vertical { background: {paper}; width: 10px; margin: 0; border: none; }
QScrollBar:horizontal { background: {paper}; height: 10px; margin: 0; border: none; }
QScrollBar::handle:vertical { background: {handle}; border-radius: 3px; min-height: 28px;
                              margin: 2px 2px; }
QScrollBar::handle:horizontal { background: {handle}; border-radius: 3px; min-width: 28px;
                                margin: 2px 2px; }
QScrollBar::handle:hover { background: {handleHover}; }
QScrollBar::handle:disabled { background: transparent; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QListView QScrollBar, QTreeView QScrollBar { background: {column}; }

QStatusBar { background: {bar}; color: {statusText}; border-top: 1px solid {barLine}; }
QStatusBar::item { border: none; }
QStatusBar QLabel { padding: 0 8px; color: {statusText}; }
QLabel#messagePanel { border-left: 1px solid {barLine}; border-right: 1px solid {barLine}; }
QComboBox#modeSelector { padding: 0 4px; border-radius: 0; border: none;
                        background: {barHover}; color: {barText}; min-height: 0; }

QLineEdit, QSpinBox, QAbstractSpinBox { background: {field}; color: {text};
    border: 1px solid {fieldLine}; border-radius: 2px; padding: 2px 4px;
    selection-background-color: {accent}; selection-color: {accentText}; }
QLineEdit:focus, QAbstractSpinBox:focus { border-color: {accent}; }
QPushButton { background: {face}; border: 1px solid {fieldLine}; border-radius: 2px;
              padding: 3px 6px; color: {text}; }
QDialog QPushButton { padding: 4px 12px; min-width: 56px; }
QPushButton:hover { background: {faceHover}; }
QPushButton:pressed { background: {accent}; color: {accentText}; border-color: {accent}; }
QPushButton:default { border-color: {accent}; }
QPushButton:disabled { color: {disabled}; }
QRadioButton, QCheckBox { color: {text}; spacing: 6px; }
QRadioButton::indicator { width: 11px; height: 11px; border-radius: 6px;
                          border: 1px solid {handleHover}; background: {field}; }
QRadioButton::indicator:hover { border-color: {accent}; }
QRadioButton::indicator:checked { border-color: {accent};
    background: qradialgradient(cx: 0.5, cy: 0.5, radius: 0.5, fx: 0.5, fy: 0.5,
        stop: 0 {accent}, stop: 0.5 {accent}, stop: 0.62 {field}, stop: 1 {field}); }
QLabel { color: {text}; }
QGroupBox { color: {text}; border: 1px solid {fieldLine}; border-radius: 2px;
            margin-top: 10px; padding-top: 6px; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 4px; }
QToolTip { background: {menu}; color: {text}; border: 1px solid {menuLine}; padding: 2px 4px; }

QListView, QTreeView, QTableView { background: {field}; color: {text};
    border: 1px solid {fieldLine}; selection-background-color: {accent};
    selection-color: {accentText}; alternate-background-color: {column}; }
QHeaderView::section { background: {face}; color: {text}; border: none;
                        border-right: 1px solid {fieldLine}; border-bottom: 1px solid {fieldLine};
                        padding: 3px 6px; }
QDialog QToolButton { background: transparent; border: 1px solid transparent; border-radius: 2px;
                      padding: 2px; color: {text}; }
QDialog QToolButton:hover { background: {faceHover}; border-color: {fieldLine}; }

QTabWidget::pane { border: 1px solid {fieldLine}; background: {window}; top: -1px; }
QTabBar::tab { background: {face}; color: {text}; border: 1px solid {fieldLine};
               border-bottom: none; padding: 5px 12px; margin-right: 2px;
               border-top-left-radius: 3px; border-top-right-radius: 3px; }
QTabBar::tab:hover { background: {faceHover}; }
QTabBar::tab:selected { background: {window}; color: {accent}; border-top: 2px solid {accent}; }

QLabel#AboutHeading { color: {accent}; font-size: 18px; font-weight: bold; padding: 4px 2px; }
QLabel#AboutText { color: {text}; }
QFrame#ExPanel { background: {paper}; border: 1px solid {fieldLine}; border-radius: 2px; }
QWidget#ExPanelHeader { background: {bar}; border-bottom: 1px solid {barLine}; }
QWidget#ExPanelHeader QLabel { color: {barText}; font-weight: bold; }
QToolButton#ExPanelClose { background: transparent; border: none; color: {barText};
                           font-size: 14px; padding: 0 4px; }
QToolButton#ExPanelClose:hover { background: {accent}; color: {accentText}; }
QPlainTextEdit { background: {paper}; color: {paperText}; border: none;
                 selection-background-color: {selection}; selection-color: {paperText}; }
)";

// Turns the template into a concrete sheet by textual substitution. Each token includes both
// braces, so "{bar}" cannot match inside "{barText}" and the order of the list does not change the
// result. Colour values contain no braces, so a replacement never creates a new token. For
// example, with 汉风, "{accent}" becomes "#a8322d" wherever it appears.
QString SheetFor(const SkinColours& c) {
    const std::pair<const char*, const char*> colours[] = {
        {"window", c.window},
        {"text", c.text},
        {"barText", c.barText},
        {"barLine", c.barLine},
        {"barHover", c.barHover},
        {"barCheckedText", c.barCheckedText},
        {"barChecked", c.barChecked},
        {"bar", c.bar},
        {"menuLine", c.menuLine},
        {"menu", c.menu},
        {"accentText", c.accentText},
        {"accent", c.accent},
        {"column", c.column},
        {"paperText", c.paperText},
        {"paper", c.paper},
        {"noteText", c.noteText},
        {"selection", c.selection},
        {"listHover", c.listHover},
        {"listSelectedText", c.listSelectedText},
        {"listSelected", c.listSelected},
        {"fieldLine", c.fieldLine},
        {"field", c.field},
        {"faceHover", c.faceHover},
        {"face", c.face},
        {"handleHover", c.handleHover},
        {"handle", c.handle},
        {"disabled", c.disabled},
        {"splitterHover", c.splitterHover},
        {"splitter", c.splitter},
        {"statusText", c.statusText},
        {"fieldArrow", c.fieldArrow},
        {"barArrow", c.barArrow},
    };
    QString sheet = QString::fromUtf8(kSheet);
    for (const auto& [name, colour] : colours) {
        // fromLatin1 is enough here because the names, the hex colours and the resource paths are
        // all ASCII. replace() substitutes every occurrence of the token in one call.
        sheet.replace(u'{' + QString::fromLatin1(name) + u'}', QString::fromLatin1(colour));
    }
    return sheet;
}

/// The palette that goes with the sheet, for what a style sheet does not
/// reach (colour pickers, focus frames, the parts drawn by the style).
QPalette PaletteFor(const SkinColours& c) {
    // Only the roles set below come from the skin; every other role keeps whatever the
    // default-constructed palette gives it.
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(c.window));
    palette.setColor(QPalette::WindowText, QColor(c.text));
    palette.setColor(QPalette::Base, QColor(c.field));
    palette.setColor(QPalette::AlternateBase, QColor(c.column));
    palette.setColor(QPalette::Text, QColor(c.text));
    palette.setColor(QPalette::Button, QColor(c.face));
    palette.setColor(QPalette::ButtonText, QColor(c.text));
    // Highlight and HighlightedText follow the accent pair, the same colours the sheet uses for
    // menu and list selections, so widgets drawn by the style match those drawn by the sheet.
    palette.setColor(QPalette::Highlight, QColor(c.accent));
    palette.setColor(QPalette::HighlightedText, QColor(c.accentText));
    palette.setColor(QPalette::ToolTipBase, QColor(c.menu));
    palette.setColor(QPalette::ToolTipText, QColor(c.text));
    palette.setColor(QPalette::PlaceholderText, QColor(c.disabled));
    palette.setColor(QPalette::Light, QColor(c.faceHover));
    palette.setColor(QPalette::Mid, QColor(c.fieldLine));
    palette.setColor(QPalette::Dark, QColor(c.barLine));
    // The setColor calls above, without a group, set all colour groups. This loop then overrides
    // only the Disabled group for the three text roles, so greyed text takes the skin's disabled
    // colour while active text keeps the normal one.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, QColor(c.disabled));
    }
    return palette;
}

/// Fusion with the arrows of drop-down lists, spin arrows and scroll
/// buttons drawn as thin ink chevrons instead of bevelled boxes.
class InkArrowStyle final : public QProxyStyle {
public:
    // The proxy wraps a freshly created Fusion style as its base, and QProxyStyle takes ownership
    // of that base. Everything not overridden here is drawn by Fusion.
    InkArrowStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    // Only the four arrow indicators are intercepted. Every other primitive goes to the Fusion
    // base with the widget passed along, while the chevron itself needs only the option and the
    // painter.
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
        // The arm length is 22% of the shorter side of the indicator rectangle, but never less
        // than 2. A 16×10 rect gives 10 × 0.22 = 2.2, so the chevron is 4.4 wide and 1.1 tall. An
        // 8×8 rect gives 1.76, which is raised to 2.
        const qreal half = std::max<qreal>(2.0, std::min(r.width(), r.height()) * 0.22);
        const QPointF c = r.center();
        QPainterPath path;
        switch (element) {
        case PE_IndicatorArrowDown:
            // Down: from upper left, through the bottom point below the centre, to upper right.
            // The V spans 2×half across and half deep, centred on the rectangle's centre.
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
            // Left and right swap the axes: the chevron is half wide and 2×half tall, with its
            // point at the centre height.
            path.moveTo(c.x() + half / 2, c.y() - half);
            path.lineTo(c.x() - half / 2, c.y());
            path.lineTo(c.x() + half / 2, c.y() + half);
            break;
        // Only PE_IndicatorArrowRight reaches this branch, because drawPrimitive calls drawChevron
        // for just the four arrow elements.
        default:
            path.moveTo(c.x() - half / 2, c.y() - half);
            path.lineTo(c.x() + half / 2, c.y());
            path.lineTo(c.x() - half / 2, c.y() + half);
            break;
        }
        // The ink is ButtonText from the Active or Disabled group of the option's palette. With
        // the palette that PaletteFor builds, a disabled arrow therefore takes the skin's disabled
        // colour, like the greyed texts.
        const bool enabled = option->state & State_Enabled;
        // save/restore keeps the antialiasing hint and the pen from leaking into whatever the
        // caller paints next with the same painter.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QColor ink = option->palette.color(enabled ? QPalette::Active : QPalette::Disabled,
                                                 QPalette::ButtonText);
        // A 1.4-pixel pen with round caps and joins, with antialiasing on, gives the soft
        // ink-stroke chevron instead of a hard-edged polygon.
        painter->setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPath(path);
        painter->restore();
    }
};

} // namespace

// Families are tried in order, and the first one installed is used; the generic "serif" at the end
// ensures some serif face is found. The size is set in pixels, not points.
QFont SongFont(int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Source Han Serif SC"),
                      QStringLiteral("SimSun"), QStringLiteral("serif")});
    font.setPixelSize(pixelSize);
    return font;
}

// Same scheme as SongFont, with sans-serif CJK faces and the fixed interface pixel size.
QFont InterfaceFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                      QStringLiteral("Microsoft YaHei"), QStringLiteral("sans-serif")});
    font.setPixelSize(kInterfacePixels);
    return font;
}

// setFont marks each of these widgets with WA_SetFont. That is what lets ApplySkinToApplication
// find these fonts and restore them after a new sheet repolishes everything.
void ApplyFonts(QMainWindow* window, const MainWindowUi& ui) {
    window->setFont(InterfaceFont());
    // The menus found among the window's children get the interface font explicitly, in addition
    // to the window.
    for (QMenu* menu : window->findChildren<QMenu*>()) {
        menu->setFont(InterfaceFont());
    }
    ui.mainText->setFont(SongFont(kMainTextPixels));
    ui.noteText->setFont(SongFont(kNotePixels));
    // Setting the document's default font as well means text with no character format of its own
    // is laid out in the Song face at the pane's size.
    ui.mainText->document()->setDefaultFont(SongFont(kMainTextPixels));
    ui.noteText->document()->setDefaultFont(SongFont(kNotePixels));
}

// Single colours of a skin for callers that paint or style outside the shared sheet. ApplySkin
// uses this one for the library bar.
QColor ButtonFaceColour(Skin skin) {
    return QColor(ColoursOf(skin).face);
}

QColor PaperColour(Skin skin) {
    return QColor(ColoursOf(skin).paper);
}

void ApplySkinToApplication(Skin skin) {
    initWorkbenchResources();
    // Called on every skin change, before the style and sheet are touched.
    platform::InstallDialogTexts();
    // Set once: under a style sheet QApplication::style() is the sheet's
    // wrapper, and setting the style again would polish every widget anew
    // (losing the fonts set on them).
    static QPointer<QStyle> style;
    if (style == nullptr) {
        style = new InkArrowStyle;
        QApplication::setStyle(style); // the application owns it
    }
    const SkinColours& colours = ColoursOf(skin);
    const QString sheet = SheetFor(colours);
    // Choosing the skin already in force yields a byte-identical sheet. Returning here skips the
    // repolish and the font capture. The palette is not reapplied either, since it is derived from
    // the same colours.
    if (qApp->styleSheet() == sheet) {
        return; // already the look of every window
    }
    // A new sheet polishes every widget again, which drops the fonts set on
    // widgets (the panes' fonts, a font chosen in 改变正文字体...): they are
    // put back afterwards.
    std::vector<std::pair<QPointer<QWidget>, QFont>> fonts;
    for (QWidget* widget : QApplication::allWidgets()) {
        // Only fonts set explicitly with setFont are captured. Widgets that merely inherit a font
        // get it again through normal propagation from their restored parents.
        if (widget->testAttribute(Qt::WA_SetFont)) {
            fonts.emplace_back(widget, widget->font());
        }
    }
    // The palette is set before the sheet, so the repolish triggered by setStyleSheet already runs
    // with the new palette in force.
    QApplication::setPalette(PaletteFor(colours));
    qApp->setStyleSheet(sheet);
    for (const auto& [widget, font] : fonts) {
        if (widget != nullptr) {
            // Putting the saved font back re-marks the widget with WA_SetFont, so the next skin
            // change captures it again.
            widget->setFont(font);
        }
    }
}

// The main window parameter is unused. The library bar gets its own sheet on top of the
// application sheet, and the #libraryBar selector limits it to that one widget.
void ApplySkin(QMainWindow*, const MainWindowUi& ui, Skin skin) {
    ApplySkinToApplication(skin);
    // 汉风 paints the strip pure white; every other skin uses its button face. For example, 淡雅
    // yields "background: #dde8e3; border-bottom: 1px solid #c0d0c9".
    const QColor strip = skin == Skin::HanFeng ? QColor(Qt::white) : ButtonFaceColour(skin);
    ui.libraryBar->setStyleSheet(
        QStringLiteral("QWidget#libraryBar { background: %1; border-bottom: 1px solid %2; }")
            .arg(strip.name(), QString::fromLatin1(ColoursOf(skin).fieldLine)));
}

// Sets a proportional line height on every block of the pane's document; a percent of 150 gives
// lines one and a half times their normal height.
void ApplyLineSpacing(QTextEdit* pane, int percent) {
    QTextCursor cursor(pane->document());
    // Selecting the whole document makes the merge reach every block it holds at the time of the
    // call, not just the block under the caret.
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
    // Merging, rather than setting, changes only the line height and leaves the blocks' other
    // properties, such as alignment and margins, as they were.
    cursor.mergeBlockFormat(format);
}

} // namespace workbench
