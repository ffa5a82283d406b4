// HelpCommands: the 帮助 menu (软件简介, 关于..., 帮助 / F1), also in the panes'
// menu.
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <filesystem>

namespace workbench {

class MainWindow;

class HelpCommands final : public QObject {
    Q_OBJECT
public:
    /// Binds the items of the 帮助 menu.
    explicit HelpCommands(MainWindow& window);

    /// 关于...: the about box on its first page.
    void about();
    /// 软件简介: the companion program's introduction when it is there, else
    /// the about box.
    void introduction();
    /// 帮助 (F1): Readme.txt in the desktop's program for it, else in a
    /// window of the program's own.
    void help();

private:
    /// Readme.txt in a read-only window of the program's own, for a desktop
    /// that cannot open it.
    void showHelpText(const std::filesystem::path& readme);

    MainWindow& m_window;
    QPointer<QDialog> m_helpWindow;
};

} // namespace workbench
