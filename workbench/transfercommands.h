// TransferCommands: the import and export items of the 文件 menu (导入多个诗词库,
// 导出当前诗词库, 导入多个文本文件, 另存为文本文件). Every file dialog starts in
// the user's desktop folder.
#pragma once

#include <QObject>

namespace workbench {

class MainWindow;
struct MainWindowUi;
class WorkbenchModel;

class TransferCommands final : public QObject {
    Q_OBJECT
public:
    /// Binds the import and export items of the 文件 menu.
    explicit TransferCommands(MainWindow& window);

    /// 导入多个诗词库...: copies library files into the category shown and
    /// lists them; a name that is taken may be imported under a free one.
    void importLibraries();
    /// 导出当前诗词库...: copies the file of the library shown, byte for byte.
    void exportLibrary();
    /// 导入多个文本文件...: each text file becomes an entry of the library shown.
    void importTextFiles();
    /// 另存为文本文件...: the main text of the entry shown as a text file.
    void saveAsText();

private:
    MainWindow& m_window;
    MainWindowUi& m_ui;
    WorkbenchModel& m_model;
};

} // namespace workbench
