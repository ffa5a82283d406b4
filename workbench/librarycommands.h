// LibraryCommands: the library commands of the workbench (新建库, 重命名库,
// 删除库, 库排序). After every command the category folder, its catalog and
// the library selector agree.
#pragma once

#include <QObject>

namespace workbench {

class MainWindow;
struct MainWindowUi;
class WorkbenchModel;

class LibraryCommands final : public QObject {
    Q_OBJECT
public:
    /// Binds the library items of the 编辑 menu and of the library menu.
    explicit LibraryCommands(MainWindow& window);

    /// 新建库...: a new empty library under a name asked for, listed last
    /// and loaded.
    void newLibrary();
    /// 重命名库...: renames the selected library's file.
    void renameLibrary();
    /// 删除库: moves the selected library's file to the trash (or deletes it
    /// when the user agrees) and loads the first library.
    void deleteLibrary();
    /// 库排序...: the selector, and the catalog, in the order of the dialog.
    void sortLibraries();

private:
    /// The commands apply in a category (not in the search view).
    bool inCategory() const;
    /// The catalog of the category shown := the selector's names.
    void rewriteCatalog();

    MainWindow& m_window;
    MainWindowUi& m_ui;
    WorkbenchModel& m_model;
};

} // namespace workbench
