// The controls of the main window, built in code: every region, menu and
// pop-up menu, each control named as the workbench names it (also as its
// objectName, so tests find it with findChild). The window class
// (mainwindow.h) owns one of these and connects the handlers.
#pragma once

#include "workbench/libraryselector.h"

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
class EntryHeading;
class EntryFilterBar;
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
    QMenu* scriptMenu = nullptr;        // 设置 ▸ 显示
    QMenu* skinMenu = nullptr;          // 界面[&I]
    QMenu* helpMenu = nullptr;          // 帮助[&H]

    QAction* actionSaveAsText = nullptr;
    QAction* actionImportTextFiles = nullptr;
    QAction* actionImportLibraries = nullptr;
    QAction* actionExportLibrary = nullptr;
    QAction* actionExportEbook = nullptr; // also in libraryMenu
    QAction* actionImportDataset = nullptr;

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

    // 撤销 and 重做 of the entry commands (Ctrl+Z, Ctrl+Y), named after the
    // step they act on ("撤销删除项目"), disabled when there is none.
    QAction* actionUndoEntryStep = nullptr;
    QAction* actionRedoEntryStep = nullptr;
    QAction* actionUndoTyping = nullptr; // 撤销 of the panes' pop-up menu: the pane's typing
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
    QAction* actionZoomIn = nullptr;    // 放大文字 (Ctrl+=)
    QAction* actionZoomOut = nullptr;   // 缩小文字 (Ctrl+-)
    QAction* actionZoomReset = nullptr; // 文字原大 (Ctrl+0)

    // The 显示 choice: the script texts are shown in.
    QActionGroup* scriptGroup = nullptr;
    QAction* actionShowOriginal = nullptr;    // 原文
    QAction* actionShowSimplified = nullptr;  // 简体
    QAction* actionShowTraditional = nullptr; // 繁体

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
    LibrarySelector* librarySelector = nullptr; // typing completes names; shown in the 显示 script
    PageArrows* pageArrows = nullptr;
    EntryFilterBar* entryFilterBar = nullptr; // on libraryBar, below the selector
    SearchPanel* searchPanel = nullptr;       // in the place of libraryBar in the search view
    QListView* entryList = nullptr;

    QSplitter* columnSplitter = nullptr;
    QSplitter* textSplitter = nullptr;

    // Text area.
    QWidget* mainTextArea = nullptr;
    MarginPanel* mainMarginLeft = nullptr;
    MarginPanel* mainMarginRight = nullptr;
    MarginPanel* mainMarginTop = nullptr;
    MarginPanel* mainMarginBottom = nullptr;
    EntryHeading* entryHeading = nullptr; // title and byline above the main text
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
    QLabel* scriptNotice = nullptr; // 编辑时显示原文, while it applies
    QComboBox* modeSelector = nullptr;

    /// The eight 操作 items actionNewEntry … actionDeleteEntry, hidden in the search view.
    QList<QAction*> entryAndLibraryItems() const;

    /// Builds every control into `window`; the search panel works through
    /// `searchHost`.
    void setupUi(QMainWindow* window, SearchPanelHost searchHost);
};

} // namespace workbench
