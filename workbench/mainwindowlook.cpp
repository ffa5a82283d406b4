// The main window's appearance, about box and help: the four skins of the 界面
// menu, the fonts and background colour of the text panes (设置 menu; the
// fonts and their zoom are kept by PaneFonts),
// 关于... and 软件简介.
#include "platform/desktop.h"
#include "platform/qtstrings.h"
#include "storage/casepath.h"
#include "workbench/aboutdialog.h"
#include "workbench/appearance.h"
#include "workbench/mainwindow.h"
#include "workbench/panefonts.h"

#include <QAction>
#include <QColorDialog>
#include <QFontDialog>
#include <QTextDocument>
#include <QTextEdit>
#include <system_error>

namespace workbench {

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

void MainWindow::onMainTextFont() {
    ChooseFont(this, paneFonts(), m_ui.mainText);
}

void MainWindow::onNoteFont() {
    ChooseFont(this, paneFonts(), m_ui.noteText);
}

void MainWindow::onTextBackground() {
    QColorDialog dialog(m_textBackground, this);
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
