// BookmarkCommands: the bookmarks of the 书签 menu. 添加书签..., 删除书签...
// (the dialog BookmarkDeleteDialog), 刷新书签 and one item per bookmark, which
// opens the reading position it keeps. The settings file holds them
// (workbench/bookmarks.h).
#pragma once

#include <QObject>
#include <QString>
#include <string>

namespace workbench {

class MainWindow;
struct MainWindowUi;
class WorkbenchModel;

class BookmarkCommands final : public QObject {
    Q_OBJECT
public:
    /// Binds the items of the 书签 menu and lists the bookmarks in it when
    /// the window is first shown; a child of `window`.
    explicit BookmarkCommands(MainWindow& window);

    /// The 书签 menu lists the bookmarks of the settings file again.
    void refreshBookmarks();

private:
    void addBookmark();
    void deleteBookmarks();
    /// Opens the reading position of the bookmark named `name`.
    void jumpToBookmark(const std::string& name);
    /// Appends the item of bookmark `name`, the `number`th, to the 书签 menu.
    void addBookmarkItem(const std::string& name, int number);

    MainWindow& m_window;
    WorkbenchModel& m_model;
    MainWindowUi& m_ui;
};

} // namespace workbench
