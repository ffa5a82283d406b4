// EbookExportCommand: 导出库为电子书... (文件 menu and library menu), the export
// dialog EbookExportDialog on the library shown.
#pragma once

#include <QObject>

namespace workbench {

class MainWindow;

class EbookExportCommand final : public QObject {
    Q_OBJECT
public:
    /// Binds 导出库为电子书....
    explicit EbookExportCommand(MainWindow& window);

    /// Stores the typing, then opens the export dialog on the library shown.
    void exportEbook();

private:
    MainWindow& m_window;
};

} // namespace workbench
