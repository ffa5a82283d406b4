// LookCommands: the four skins of the 界面 menu and the fonts and background
// colour of the text panes (设置 menu; the fonts and their zoom are kept by
// PaneFonts, which the window's browsing part owns).
#include "workbench/lookcommands.h"

#include "workbench/mainwindow.h"
#include "workbench/panefonts.h"

#include <QAction>
#include <QColorDialog>
#include <QFontDialog>
#include <QTextDocument>
#include <QTextEdit>

namespace workbench {

LookCommands::LookCommands(MainWindow& window)
    : QObject(&window), m_window(window), m_ui(window.ui()) {
    const CommandRunner& commands = window.commands();
    commands.bind({m_ui.actionSkinHanFeng}, [this] { changeSkin(Skin::HanFeng); });
    commands.bind({m_ui.actionSkinHuiHuang}, [this] { changeSkin(Skin::HuiHuang); });
    commands.bind({m_ui.actionSkinDanYa}, [this] { changeSkin(Skin::DanYa); });
    commands.bind({m_ui.actionSkinGuangHui}, [this] { changeSkin(Skin::GuangHui); });
    commands.bind({m_ui.actionMainTextFont}, [this] { chooseMainTextFont(); });
    commands.bind({m_ui.actionNoteFont}, [this] { chooseNoteFont(); });
    commands.bind({m_ui.actionTextBackground}, [this] { chooseTextBackground(); });
}

// ---- Skins --------------------------------------------------------------------

void LookCommands::applySkin(Skin skin) {
    QAction* items[] = {m_ui.actionSkinHanFeng, m_ui.actionSkinHuiHuang, m_ui.actionSkinDanYa,
                        m_ui.actionSkinGuangHui};
    items[int(skin)]->setChecked(true);
    m_skin = skin;
    ApplySkin(&m_window, m_ui, skin);
}

void LookCommands::changeSkin(Skin skin) {
    applySkin(skin);
    // The choice is kept for the next start; when it cannot be written the
    // skin still changes for this run.
    try {
        if (skin == Skin::HanFeng) {
            m_window.settings().SettingsAccess("d", kSetSection, "JM");
        } else {
            m_window.settings().SettingsAccess("w", kSetSection, "JM", std::to_string(int(skin)));
        }
    } catch (const std::exception&) {
    }
}

// ---- Fonts and colour -----------------------------------------------------------

namespace {

/// The font dialog titled "字体" on the font `pane` shows; on OK the pane
/// shows the chosen font, which `fonts` keeps (the settings file keeps it at
/// exit).
void ChooseFont(QWidget* owner, PaneFonts& fonts, QTextEdit* pane) {
    QFontDialog dialog(fonts.shownFont(pane), owner);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    dialog.setWindowTitle(QStringLiteral("字体"));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    fonts.choose(pane, dialog.selectedFont());
}

} // namespace

void LookCommands::chooseMainTextFont() {
    ChooseFont(&m_window, m_window.paneFonts(), m_ui.mainText);
}

void LookCommands::chooseNoteFont() {
    ChooseFont(&m_window, m_window.paneFonts(), m_ui.noteText);
}

void LookCommands::chooseTextBackground() {
    QColorDialog dialog(m_textBackground, &m_window);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    dialog.setWindowTitle(QStringLiteral("改变颜色"));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    m_textBackground = dialog.selectedColor();
    // The two panes and the panels behind them, margins and the heading
    // included; kept through skin changes, gone at the next start.
    const QString colour = m_textBackground.name();
    m_ui.mainTextArea->setStyleSheet(
        QStringLiteral("QWidget#mainTextArea, QFrame#mainMarginLeft, QFrame#mainMarginRight, "
                       "QFrame#mainMarginTop, QWidget#entryHeading, "
                       "QFrame#mainMarginBottom, QTextEdit#mainText { background: %1; }")
            .arg(colour));
    m_ui.notePanel->setStyleSheet(QStringLiteral("QWidget#notePanel, QFrame#noteMarginTop, "
                                                 "QFrame#noteMarginBottom, QTextEdit#noteText "
                                                 "{ background: %1; }")
                                      .arg(colour));
}

} // namespace workbench
