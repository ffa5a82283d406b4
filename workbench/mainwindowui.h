// The controls of the main window, built in code: every region, menu and
// pop-up menu, each control named as the workbench names it (also as its
// objectName, so tests find it with findChild). The window class
// (mainwindow.h) owns one of these and connects the handlers.
#pragma once

#include <QList>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QListView;
class QMainWindow;
class QMenu;
class QMenuBar;
class QScrollBar;
class QSplitter;
class QStatusBar;
class QTextEdit;
class QToolButton;
class QWidget;

namespace workbench {

class CategoryBar;
class MarginPanel;
class PageArrows;
class SearchPanel;
struct SearchPanelHost;

struct MainWindowUi {
    // Menu bar and its menus.
    QMenuBar* menuBar = nullptr;
    QMenu* fileMenu = nullptr;          // 文件[&F]
    QMenu* operateMenu = nullptr;       // 操作[&O]
    QMenu* modeMenu = nullptr;          // 操作 ▸ 读写模式
    QMenu* editMenu = nullptr;          // 编辑[&E]
    QMenu* bookmarkMenu = nullptr;      // 书签[&Q]
    QMenu* bookmarkSetupMenu = nullptr; // 书签 ▸ 书签设置
    QMenu* settingsMenu = nullptr;      // 设置[&S]
    QMenu* skinMenu = nullptr;          // 界面[&I]
    QMenu* helpMenu = nullptr;          // 帮助[&H]

    QAction* actionSaveAsText = nullptr;
    QAction* actionImportTextFiles = nullptr;
    QAction* actionImportLibraries = nullptr;
    QAction* actionExportLibrary = nullptr;
    QAction* actionExportEbook = nullptr; // also in libraryMenu

    QAction* actionSaveLibrary = nullptr;
    QActionGroup* modeGroup = nullptr;
    QAction* actionReadOnly = nullptr;
    QAction* actionReadWrite = nullptr;
    QAction* actionNewEntry = nullptr;      // 新建项目... (also in entryMenu)
    QAction* actionNewLibrary = nullptr;    // 新建库... (also in libraryMenu)
    QAction* actionRenameLibrary = nullptr; // 重命名库... (also in libraryMenu)
    QAction* actionDeleteLibrary = nullptr; // 删除库
    QAction* actionSortLibraries = nullptr; // 库排序...
    QAction* entrySeparator = nullptr;      // separator
    QAction* actionRenameEntry = nullptr;   // 项目重命名...
    QAction* actionDeleteEntry = nullptr;   // 删除项目

    QAction* actionUndo = nullptr;
    QAction* actionCopy = nullptr;
    QAction* actionCut = nullptr;
    QAction* actionPaste = nullptr;
    QAction* actionDelete = nullptr;
    QAction* actionSelectAll = nullptr;
    QAction* actionFind = nullptr;
    QAction* actionFindNext = nullptr;
    QAction* actionReplace = nullptr;

    QAction* actionAddBookmark = nullptr;
    QAction* actionDeleteBookmarks = nullptr;
    QAction* actionRefreshBookmarks = nullptr;

    QAction* actionMainTextFont = nullptr;
    QAction* actionNoteFont = nullptr;
    QAction* actionTextBackground = nullptr;

    QActionGroup* skinGroup = nullptr;
    QAction* actionSkinHanFeng = nullptr;  // 汉风
    QAction* actionSkinHuiHuang = nullptr; // 辉煌
    QAction* actionSkinDanYa = nullptr;    // 淡雅
    QAction* actionSkinGuangHui = nullptr; // 光辉

    QAction* actionIntroduction = nullptr;
    QAction* actionAbout = nullptr;
    QAction* actionHelp = nullptr;

    // Pop-up menu of both text panes.
    QMenu* paneMenu = nullptr;
    // Pop-up menu of the entry list.
    QMenu* entryMenu = nullptr;
    // The entry menu's own items for actionRenameEntry and actionDeleteEntry:
    // other captions, enabled only with a selection, Delete as shortcut.
    QAction* entryMenuRename = nullptr;
    QAction* entryMenuDelete = nullptr;
    QAction* actionRefreshList = nullptr;
    QAction* actionCopyTitleList = nullptr;
    QAction* actionCopyEntries = nullptr;   // 复制项目
    QAction* actionOpenInLibrary = nullptr; // 在库中打开 (search view only)
    QAction* actionCutEntries = nullptr;
    QAction* actionPasteEntries = nullptr;
    // Pop-up menu of the library selector.
    QMenu* libraryMenu = nullptr;
    // Its own items for actionDeleteLibrary and actionSortLibraries (other
    // captions).
    QAction* libraryMenuDelete = nullptr;
    QAction* libraryMenuSort = nullptr;

    // Category bar: the category buttons and the search button.
    CategoryBar* categoryBar = nullptr;

    // Library column.
    QWidget* libraryColumn = nullptr;
    QWidget* libraryBar = nullptr;
    /// 返回搜索 under the entry list, shown while the last search's results are
    /// kept.
    QToolButton* returnToSearchButton = nullptr;
    QComboBox* librarySelector = nullptr;
    PageArrows* pageArrows = nullptr;
    SearchPanel* searchPanel = nullptr; // in the place of libraryBar in the search view
    QListView* entryList = nullptr;

    QSplitter* columnSplitter = nullptr;
    QSplitter* textSplitter = nullptr;

    // Text area.
    QWidget* mainTextArea = nullptr;
    MarginPanel* mainMarginLeft = nullptr;
    MarginPanel* mainMarginRight = nullptr;
    MarginPanel* mainMarginTop = nullptr;
    MarginPanel* mainMarginBottom = nullptr;
    QTextEdit* mainText = nullptr;
    QScrollBar* mainTextScrollBar = nullptr;
    QWidget* noteArea = nullptr;
    QWidget* notePanel = nullptr;
    MarginPanel* noteMarginTop = nullptr;
    MarginPanel* noteMarginBottom = nullptr;
    QTextEdit* noteText = nullptr;
    QScrollBar* noteTextScrollBar = nullptr;

    // Status bar.
    QStatusBar* statusBar = nullptr;
    QLabel* lineCounter = nullptr;
    QLabel* messagePanel = nullptr;
    QComboBox* modeSelector = nullptr;

    /// The eight 操作 items actionNewEntry … actionDeleteEntry, hidden in the search view.
    QList<QAction*> entryAndLibraryItems() const;

    /// Builds every control into `window`; the search panel works through
    /// `searchHost`.
    void setupUi(QMainWindow* window, SearchPanelHost searchHost);
};

} // namespace workbench
