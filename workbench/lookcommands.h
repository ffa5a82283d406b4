// LookCommands: the appearance of the workbench, the four skins of the 界面
// menu and, in the 设置 menu, the fonts and the background colour of the text
// panes.
#pragma once

#include "workbench/appearance.h"

#include <QColor>
#include <QObject>

namespace workbench {

class MainWindow;
struct MainWindowUi;

class LookCommands final : public QObject {
    Q_OBJECT
public:
    /// Binds the items of the 界面 menu and the font and colour items of the
    /// 设置 menu.
    explicit LookCommands(MainWindow& window);

    /// Changes the skin: checks its 界面 item, applies it to every window,
    /// colours libraryBar and records SET/JM (deleted for 汉风).
    void changeSkin(Skin skin);
    /// Puts `skin` in force without recording it (start-up).
    void applySkin(Skin skin);
    Skin skin() const { return m_skin; }
    /// 改变正文字体... and 改变备注字体...: the font dialog on the pane's font.
    void chooseMainTextFont();
    void chooseNoteFont();
    /// 改变文本背景色: the colour dialog; the panes and the panels behind
    /// them take the colour chosen.
    void chooseTextBackground();

private:
    MainWindow& m_window;
    MainWindowUi& m_ui;
    Skin m_skin = Skin::HanFeng;
    /// The colour chosen last in 改变文本背景色 (black before the first choice).
    QColor m_textBackground = Qt::black;
};

} // namespace workbench
