/*
 * Builds the main window's widgets by hand. setupUi creates the menus and their actions, the three
 * pop-up menus, the central splitters with the library column, the main text area and the note
 * area, and the status bar, and keeps each one in a MainWindowUi member for the window code to
 * connect. Small helpers make named actions, margin panels and text panes; makePane ties each
 * pane's hidden scroll bar to an outer bar in both directions. Several actions appear both in a
 * menu-bar menu and in a pop-up menu, so enabling or triggering one acts in both places. The
 * members are set only by setupUi, which hands the given SearchPanelHost to the search panel.
 */
#include "workbench/mainwindowui.h"

#include "workbench/categorybar.h"
#include "workbench/controls.h"
#include "workbench/entryfilterbar.h"
#include "workbench/entryheading.h"
#include "workbench/libraryselector.h"
#include "workbench/searchpanel.h"
#include "workbench/shownscript.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace workbench {
namespace {

// Sizes of the regions, in pixels.
constexpr int kMenuBarHeight = 22;
// kLibraryColumnWidth and kNotePanelWidth are only starting widths, given to the splitters'
// setSizes.
constexpr int kLibraryColumnWidth = 150;
constexpr int kSplitterWidth = 5;
constexpr int kNotePanelWidth = 133;
constexpr int kMarginHeight = 15;
constexpr int kStatusBarHeight = 21;
constexpr int kModeSelectorWidth = 76;
constexpr int kMessagePanelWidth = 229;
// The largest number of rows the library selector's drop-down shows before it scrolls.
constexpr int kLibrarySelectorRows = 18;

QAction* makeAction(QObject* parent, const char* name, const QString& text,
                    const QKeySequence& shortcut = {}) {
    // The parent QObject owns the action, so it is deleted along with the window.
    auto* action = new QAction(text, parent);
    // The object name lets code and style sheets find the action.
    action->setObjectName(QString::fromLatin1(name));
    // An empty key sequence, the default, leaves the action without a shortcut.
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
    }
    return action;
}

MarginPanel* makeMargin(QWidget* parent, const char* name) {
    auto* panel = new MarginPanel(parent);
    panel->setObjectName(QString::fromLatin1(name));
    return panel;
}

/// A text pane: plain text, word wrap, Tab typed as a character, the selection
/// still shown when the pane loses the focus, scrolled by an external bar.
QTextEdit* makePane(QWidget* parent, const char* name, const QString& hint, QScrollBar* bar) {
    auto* pane = new QTextEdit(parent);
    pane->setObjectName(QString::fromLatin1(name));
    pane->setStatusTip(hint);
    // Pasted rich text arrives as plain text.
    pane->setAcceptRichText(false);
    // Tab is typed into the text rather than moving the focus.
    pane->setTabChangesFocus(false);
    pane->setFrameShape(QFrame::NoFrame);
    pane->setLineWrapMode(QTextEdit::WidgetWidth);
    // The pane's own bars stay hidden; the outer bar passed in stands in for the vertical one.
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The window is told through customContextMenuRequested instead of Qt's built-in menu
    // appearing.
    pane->setContextMenuPolicy(Qt::CustomContextMenu);
    // Panes start read-only; the window code decides when they become editable.
    pane->setReadOnly(true);
    QPalette palette = pane->palette();
    // Copying the active highlight colours into the inactive group keeps a selection looking the
    // same while another window, such as a find dialog, has the focus.
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    pane->setPalette(palette);

    // The pane's own scroll bar is hidden; `bar` stands at the edge of the
    // text area and follows it both ways.
    QScrollBar* inner = pane->verticalScrollBar();
    // The outer bar starts with the inner range and disabled, until rangeChanged reports text
    // taller than the pane.
    bar->setRange(inner->minimum(), inner->maximum());
    bar->setEnabled(false);
    QObject::connect(inner, &QScrollBar::rangeChanged, bar, [bar, inner](int min, int max) {
        bar->setRange(min, max);
        bar->setEnabled(max > min); // a text that fits shows an empty track
        // Step sizes are copied too, so clicks on the outer bar's arrows and track scroll as far
        // as the inner bar would.
        bar->setPageStep(inner->pageStep());
        bar->setSingleStep(inner->singleStep());
    });
    // The two links form a loop that ends after one round, because QScrollBar::setValue emits
    // valueChanged only when the value actually changes.
    QObject::connect(inner, &QScrollBar::valueChanged, bar, &QScrollBar::setValue);
    QObject::connect(bar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    return pane;
}

} // namespace

QList<QAction*> MainWindowUi::entryAndLibraryItems() const {
    // The order is the operate menu's order, with the separator between the library items and the
    // entry items.
    return {actionNewEntry,      actionNewLibrary, actionRenameLibrary, actionDeleteLibrary,
            actionSortLibraries, entrySeparator,   actionRenameEntry,   actionDeleteEntry};
}

void MainWindowUi::setupUi(QMainWindow* window, SearchPanelHost searchHost) {
    window->setMinimumSize(300, 200);

    // ---- Menu bar ---------------------------------------------------------
    menuBar = new QMenuBar(window);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    menuBar->setMinimumHeight(kMenuBarHeight);
    window->setMenuBar(menuBar);

    // The & marks F as the mnemonic, so Alt+F opens the menu; the other menus do the same with
    // their letters.
    fileMenu = menuBar->addMenu(QStringLiteral("文件[&F]"));
    fileMenu->setObjectName(QStringLiteral("fileMenu"));
    actionSaveAsText = makeAction(window, "actionSaveAsText", QStringLiteral("另存为文本文件..."));
    actionImportTextFiles =
        makeAction(window, "actionImportTextFiles", QStringLiteral("导入多个文本文件..."));
    actionImportLibraries =
        makeAction(window, "actionImportLibraries", QStringLiteral("导入多个诗词库..."));
    actionExportLibrary =
        makeAction(window, "actionExportLibrary", QStringLiteral("导出当前诗词库..."));
    actionExportEbook =
        makeAction(window, "actionExportEbook", QStringLiteral("导出库为电子书..."));
    actionImportDataset =
        makeAction(window, "actionImportDataset", QStringLiteral("导入诗词数据集..."));
    fileMenu->addActions(
        {actionSaveAsText, actionImportTextFiles, actionImportLibraries, actionExportLibrary});
    fileMenu->addSeparator();
    fileMenu->addAction(actionExportEbook);
    fileMenu->addSeparator();
    fileMenu->addAction(actionImportDataset);

    operateMenu = menuBar->addMenu(QStringLiteral("操作[&O]"));
    operateMenu->setObjectName(QStringLiteral("operateMenu"));
    actionSaveLibrary = makeAction(window, "actionSaveLibrary", QStringLiteral("立刻保存库"),
                                   QKeySequence(Qt::CTRL | Qt::Key_S));
    // Save starts disabled; syncSaveAction enables it when the model or a pane has something to
    // save.
    actionSaveLibrary->setEnabled(false);
    operateMenu->addAction(actionSaveLibrary);
    modeMenu = operateMenu->addMenu(QStringLiteral("读写模式"));
    modeMenu->setObjectName(QStringLiteral("modeMenu"));
    // A QActionGroup is exclusive by default, so checking one mode unchecks the other.
    modeGroup = new QActionGroup(window);
    actionReadOnly = makeAction(window, "actionReadOnly", QStringLiteral("只读模式"));
    actionReadWrite = makeAction(window, "actionReadWrite", QStringLiteral("读写模式"));
    for (QAction* item : {actionReadOnly, actionReadWrite}) {
        item->setCheckable(true);
        modeGroup->addAction(item);
        modeMenu->addAction(item);
    }
    // Read-only is checked at first; syncModeControls sets the check to the mode in force later.
    actionReadOnly->setChecked(true);
    operateMenu->addSeparator();
    actionNewEntry = makeAction(window, "actionNewEntry", QStringLiteral("新建项目..."));
    actionNewLibrary = makeAction(window, "actionNewLibrary", QStringLiteral("新建库..."));
    actionRenameLibrary = makeAction(window, "actionRenameLibrary", QStringLiteral("重命名库..."));
    actionDeleteLibrary = makeAction(window, "actionDeleteLibrary", QStringLiteral("删除库"));
    actionSortLibraries = makeAction(window, "actionSortLibraries", QStringLiteral("库排序..."));
    // The separator is a QAction so that it can sit in the list returned by entryAndLibraryItems.
    entrySeparator = new QAction(window);
    entrySeparator->setObjectName(QStringLiteral("entrySeparator"));
    entrySeparator->setSeparator(true);
    actionRenameEntry = makeAction(window, "actionRenameEntry", QStringLiteral("项目重命名..."));
    actionDeleteEntry = makeAction(window, "actionDeleteEntry", QStringLiteral("删除项目"));
    operateMenu->addActions(entryAndLibraryItems());

    editMenu = menuBar->addMenu(QStringLiteral("编辑[&E]"));
    editMenu->setObjectName(QStringLiteral("editMenu"));
    actionUndoEntryStep = makeAction(window, "actionUndoEntryStep", QStringLiteral("撤销"),
                                     QKeySequence(Qt::CTRL | Qt::Key_Z));
    actionRedoEntryStep = makeAction(window, "actionRedoEntryStep", QStringLiteral("重做"),
                                     QKeySequence(Qt::CTRL | Qt::Key_Y));
    // Both entry-step actions start disabled.
    actionUndoEntryStep->setEnabled(false);
    actionRedoEntryStep->setEnabled(false);
    // No shortcut: Ctrl+Z in a pane that takes typing is the pane's own undo.
    actionUndoTyping = makeAction(window, "actionUndoTyping", QStringLiteral("撤销"));
    // The standard key sequences follow the platform's usual keys for copy, cut, paste and select
    // all.
    actionCopy = makeAction(window, "actionCopy", QStringLiteral("复制"), QKeySequence::Copy);
    actionCut = makeAction(window, "actionCut", QStringLiteral("剪贴"), QKeySequence::Cut);
    actionPaste = makeAction(window, "actionPaste", QStringLiteral("粘贴"), QKeySequence::Paste);
    // Delete has no shortcut here, so the Delete key in a pane or line edit works as usual.
    actionDelete = makeAction(window, "actionDelete", QStringLiteral("删除"));
    actionSelectAll =
        makeAction(window, "actionSelectAll", QStringLiteral("全选"), QKeySequence::SelectAll);
    actionFind = makeAction(window, "actionFind", QStringLiteral("查找..."),
                            QKeySequence(Qt::CTRL | Qt::Key_F));
    actionFindNext = makeAction(window, "actionFindNext", QStringLiteral("查找下一个"),
                                QKeySequence(Qt::Key_F3));
    actionReplace = makeAction(window, "actionReplace", QStringLiteral("替换..."),
                               QKeySequence(Qt::CTRL | Qt::Key_H));
    // actionUndoTyping is not in the edit menu; it appears only in the pane's pop-up menu.
    editMenu->addActions({actionUndoEntryStep, actionRedoEntryStep});
    editMenu->addSeparator();
    editMenu->addActions({actionCopy, actionCut, actionPaste, actionDelete, actionSelectAll});
    editMenu->addSeparator();
    editMenu->addActions({actionFind, actionFindNext, actionReplace});

    bookmarkMenu = menuBar->addMenu(QStringLiteral("书签[&Q]"));
    bookmarkMenu->setObjectName(QStringLiteral("bookmarkMenu"));
    bookmarkSetupMenu = bookmarkMenu->addMenu(QStringLiteral("书签设置"));
    bookmarkSetupMenu->setObjectName(QStringLiteral("bookmarkSetupMenu"));
    actionAddBookmark = makeAction(window, "actionAddBookmark", QStringLiteral("添加书签..."),
                                   QKeySequence(Qt::CTRL | Qt::Key_I));
    actionDeleteBookmarks =
        makeAction(window, "actionDeleteBookmarks", QStringLiteral("删除书签..."),
                   QKeySequence(Qt::CTRL | Qt::Key_D));
    actionRefreshBookmarks =
        makeAction(window, "actionRefreshBookmarks", QStringLiteral("刷新书签"));
    bookmarkSetupMenu->addActions(
        {actionAddBookmark, actionDeleteBookmarks, actionRefreshBookmarks});
    bookmarkMenu->addSeparator();

    settingsMenu = menuBar->addMenu(QStringLiteral("设置[&S]"));
    settingsMenu->setObjectName(QStringLiteral("settingsMenu"));
    actionMainTextFont =
        makeAction(window, "actionMainTextFont", QStringLiteral("改变正文字体..."));
    actionNoteFont = makeAction(window, "actionNoteFont", QStringLiteral("改变备注字体..."));
    actionTextBackground =
        makeAction(window, "actionTextBackground", QStringLiteral("改变文本背景色"));
    settingsMenu->addActions({actionMainTextFont, actionNoteFont, actionTextBackground});
    settingsMenu->addSeparator();
    scriptMenu = settingsMenu->addMenu(QStringLiteral("显示"));
    scriptMenu->setObjectName(QStringLiteral("scriptMenu"));
    scriptGroup = new QActionGroup(window);
    actionShowOriginal = makeAction(window, "actionShowOriginal", QStringLiteral("原文"));
    actionShowSimplified = makeAction(window, "actionShowSimplified", QStringLiteral("简体"));
    actionShowTraditional = makeAction(window, "actionShowTraditional", QStringLiteral("繁体"));
    // The order 原文, 简体, 繁体 matches the items array in applyScriptChoice, which checks
    // items[int(choice)].
    for (QAction* item : {actionShowOriginal, actionShowSimplified, actionShowTraditional}) {
        item->setCheckable(true);
        scriptGroup->addAction(item);
        scriptMenu->addAction(item);
    }
    // 原文 is checked at first; applyScriptChoice moves the check when a choice is applied.
    actionShowOriginal->setChecked(true);
    actionZoomIn = makeAction(window, "actionZoomIn", QStringLiteral("放大文字"),
                              QKeySequence(Qt::CTRL | Qt::Key_Equal));
    // setShortcuts replaces the single shortcut with two, so both Ctrl+= and Ctrl++ zoom in.
    actionZoomIn->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus)});
    actionZoomOut = makeAction(window, "actionZoomOut", QStringLiteral("缩小文字"),
                               QKeySequence(Qt::CTRL | Qt::Key_Minus));
    actionZoomReset = makeAction(window, "actionZoomReset", QStringLiteral("文字原大"),
                                 QKeySequence(Qt::CTRL | Qt::Key_0));
    settingsMenu->addActions({actionZoomIn, actionZoomOut, actionZoomReset});

    skinMenu = menuBar->addMenu(QStringLiteral("界面[&I]"));
    skinMenu->setObjectName(QStringLiteral("skinMenu"));
    // The skin items are exclusive like the mode items, with 汉风 checked at first.
    skinGroup = new QActionGroup(window);
    actionSkinHanFeng = makeAction(window, "actionSkinHanFeng", QStringLiteral("汉风"));
    actionSkinHuiHuang = makeAction(window, "actionSkinHuiHuang", QStringLiteral("辉煌"));
    actionSkinDanYa = makeAction(window, "actionSkinDanYa", QStringLiteral("淡雅"));
    actionSkinGuangHui = makeAction(window, "actionSkinGuangHui", QStringLiteral("光辉"));
    for (QAction* item :
         {actionSkinHanFeng, actionSkinHuiHuang, actionSkinDanYa, actionSkinGuangHui}) {
        item->setCheckable(true);
        skinGroup->addAction(item);
        skinMenu->addAction(item);
    }
    actionSkinHanFeng->setChecked(true);

    helpMenu = menuBar->addMenu(QStringLiteral("帮助[&H]"));
    helpMenu->setObjectName(QStringLiteral("helpMenu"));
    actionIntroduction = makeAction(window, "actionIntroduction", QStringLiteral("软件简介"));
    actionAbout = makeAction(window, "actionAbout", QStringLiteral("关于..."));
    // F1 opens help from anywhere in the window.
    actionHelp = makeAction(window, "actionHelp", QStringLiteral("帮助"), QKeySequence(Qt::Key_F1));
    helpMenu->addActions({actionIntroduction, actionAbout, actionHelp});

    // ---- Pop-up menus -----------------------------------------------------
    paneMenu = new QMenu(window);
    paneMenu->setObjectName(QStringLiteral("paneMenu"));
    paneMenu->addAction(actionAddBookmark);
    paneMenu->addSeparator();
    paneMenu->addActions(
        {actionCopy, actionCut, actionDelete, actionPaste, actionSelectAll, actionUndoTyping});
    paneMenu->addSeparator();
    paneMenu->addActions({actionFind, actionFindNext, actionReplace});
    paneMenu->addSeparator();
    paneMenu->addActions({actionHelp, actionAbout});

    entryMenu = new QMenu(window);
    entryMenu->setObjectName(QStringLiteral("entryMenu"));
    entryMenuRename = makeAction(window, "entryMenuRename", QStringLiteral("重命名..."));
    // Delete on the entry menu's delete item.
    entryMenuDelete = makeAction(window, "entryMenuDelete", QStringLiteral("删除项目..."),
                                 QKeySequence(Qt::Key_Delete));
    // With WidgetShortcut the key works only while the widget the action is added to has the
    // focus, so Delete typed in a pane or line edit is not taken by this item.
    entryMenuDelete->setShortcutContext(Qt::WidgetShortcut);
    actionRefreshList = makeAction(window, "actionRefreshList", QStringLiteral("刷新"));
    actionCopyTitleList = makeAction(window, "actionCopyTitleList", QStringLiteral("复制项目列表"));
    actionCopyEntries = makeAction(window, "actionCopyEntries", QStringLiteral("复制项目"));
    actionCutEntries = makeAction(window, "actionCutEntries", QStringLiteral("剪切项目"));
    actionPasteEntries = makeAction(window, "actionPasteEntries", QStringLiteral("粘贴项目"));
    actionOpenInLibrary = makeAction(window, "actionOpenInLibrary", QStringLiteral("在库中打开"));
    // The entry menu shares actionNewEntry with the operate menu; its other items are its own.
    entryMenu->addActions({actionOpenInLibrary, actionNewEntry, entryMenuRename, entryMenuDelete,
                           actionRefreshList, actionCopyTitleList, actionCopyEntries,
                           actionCutEntries, actionPasteEntries});

    libraryMenu = new QMenu(window);
    libraryMenu->setObjectName(QStringLiteral("libraryMenu"));
    libraryMenuDelete = makeAction(window, "libraryMenuDelete", QStringLiteral("删除库..."));
    libraryMenuSort = makeAction(window, "libraryMenuSort", QStringLiteral("手工排序..."));
    // The library menu reuses the operate menu's new and rename items and the file menu's e-book
    // export, but has its own delete and sort items.
    libraryMenu->addActions({actionNewLibrary, actionRenameLibrary, libraryMenuDelete,
                             libraryMenuSort, actionExportEbook});

    // ---- Central area -----------------------------------------------------
    auto* central = new QWidget(window);
    central->setObjectName(QStringLiteral("CentralArea"));
    // A column with no margins or spacing: the category bar on top, and below it the splitter,
    // which gets all the extra height (stretch 1).
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    window->setCentralWidget(central);

    categoryBar = new CategoryBar(central);
    centralLayout->addWidget(categoryBar);

    columnSplitter = new QSplitter(Qt::Horizontal, central);
    columnSplitter->setObjectName(QStringLiteral("columnSplitter"));
    columnSplitter->setHandleWidth(kSplitterWidth);
    // Neither column can be dragged down to zero width.
    columnSplitter->setChildrenCollapsible(false);
    centralLayout->addWidget(columnSplitter, 1);

    // Library column: selector and page arrows on libraryBar, the search panel in
    // its place in the search view, the entry list below.
    libraryColumn = new QWidget(columnSplitter);
    libraryColumn->setObjectName(QStringLiteral("libraryColumn"));
    libraryColumn->setMinimumWidth(60);
    auto* columnLayout = new QVBoxLayout(libraryColumn);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);

    libraryBar = new QWidget(libraryColumn);
    libraryBar->setObjectName(QStringLiteral("libraryBar"));
    // Both calls let the style and the palette paint the bar's background instead of leaving it
    // transparent.
    libraryBar->setAttribute(Qt::WA_StyledBackground);
    libraryBar->setAutoFillBackground(true);
    // The selector and the page arrows in a row, the title filter below.
    auto* barLayout = new QVBoxLayout(libraryBar);
    barLayout->setContentsMargins(4, 4, 2, 4);
    barLayout->setSpacing(4);
    auto* selectorLayout = new QHBoxLayout;
    selectorLayout->setContentsMargins(0, 0, 0, 0);
    selectorLayout->setSpacing(2);
    barLayout->addLayout(selectorLayout);
    librarySelector = new LibrarySelector(libraryBar);
    librarySelector->setObjectName(QStringLiteral("librarySelector"));
    librarySelector->setStatusTip(QStringLiteral("库目项"));
    librarySelector->setMaxVisibleItems(kLibrarySelectorRows);
    // The selector's width comes from a minimum of four characters rather than from its longest
    // library name.
    librarySelector->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    librarySelector->setMinimumContentsLength(4);
    // Like the panes, the selector reports its context-menu requests to the window.
    librarySelector->setContextMenuPolicy(Qt::CustomContextMenu);
    pageArrows = new PageArrows(libraryBar);
    pageArrows->setObjectName(QStringLiteral("pageArrows"));
    pageArrows->setStatusTip(QStringLiteral("翻页"));
    pageArrows->setMaximum(-1);
    // The selector takes the row's spare width; the page arrows keep their own size.
    selectorLayout->addWidget(librarySelector, 1);
    selectorLayout->addWidget(pageArrows);
    entryFilterBar = new EntryFilterBar(libraryBar);
    barLayout->addWidget(entryFilterBar);
    columnLayout->addWidget(libraryBar);

    // The host is moved into the panel, which calls the window back through it.
    searchPanel = new SearchPanel(std::move(searchHost), libraryColumn);
    columnLayout->addWidget(searchPanel);

    entryList = new QListView(libraryColumn);
    entryList->setObjectName(QStringLiteral("entryList"));
    entryList->setStatusTip(QStringLiteral("列表项"));
    // Extended selection allows several entries to be selected at once with Ctrl and Shift.
    entryList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Titles cannot be edited in place in the list.
    entryList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Uniform item sizes let the view size every row from one row instead of measuring each title.
    entryList->setUniformItemSizes(true); // keeps a list of 21,000 titles fast
    entryList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Titles too long for the column end in an ellipsis on the right.
    entryList->setTextElideMode(Qt::ElideRight);
    entryList->setContextMenuPolicy(Qt::CustomContextMenu);
    entryList->setFrameShape(QFrame::NoFrame);
    columnLayout->addWidget(entryList, 1);

    // 返回搜索 under the entry list, the column's width, while the results of
    // the last search are kept; the library selector keeps its room.
    returnToSearchButton = new QToolButton(libraryColumn);
    returnToSearchButton->setObjectName(QStringLiteral("returnToSearchButton"));
    returnToSearchButton->setText(QStringLiteral("返回搜索"));
    returnToSearchButton->setStatusTip(QStringLiteral("回到上次搜索的结果"));
    // The button takes the column's full width at its own fixed height.
    returnToSearchButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    returnToSearchButton->hide();
    columnLayout->addWidget(returnToSearchButton);

    // The second column of the outer splitter holds the main text area and the note area side by
    // side.
    textSplitter = new QSplitter(Qt::Horizontal, columnSplitter);
    textSplitter->setObjectName(QStringLiteral("textSplitter"));
    textSplitter->setHandleWidth(kSplitterWidth);
    textSplitter->setChildrenCollapsible(false);

    // Main text: the pane framed by four margins, its scroll bar at the edge.
    mainTextArea = new QWidget(textSplitter);
    mainTextArea->setObjectName(QStringLiteral("mainTextArea"));
    mainTextArea->setAttribute(Qt::WA_StyledBackground);
    mainTextArea->setMinimumWidth(120);
    auto* mainGrid = new QGridLayout(mainTextArea);
    mainGrid->setContentsMargins(0, 0, 0, 0);
    mainGrid->setSpacing(0);
    mainTextScrollBar = new QScrollBar(Qt::Vertical, mainTextArea);
    mainTextScrollBar->setObjectName(QStringLiteral("mainTextScrollBar"));
    mainText = makePane(mainTextArea, "mainText", QStringLiteral("正文"), mainTextScrollBar);
    mainMarginLeft = makeMargin(mainTextArea, "mainMarginLeft");
    mainMarginRight = makeMargin(mainTextArea, "mainMarginRight");
    mainMarginTop = makeMargin(mainTextArea, "mainMarginTop");
    mainMarginBottom = makeMargin(mainTextArea, "mainMarginBottom");
    mainMarginTop->setFixedHeight(kMarginHeight);
    mainMarginBottom->setFixedHeight(kMarginHeight);
    // The heading sits between the top margin and the pane, outside the
    // pane's document.
    entryHeading = new EntryHeading(mainTextArea);
    // The top margin spans columns 0 to 2 of row 0, the bottom margin the same columns of row 3;
    // the side margins span rows 1 and 2 around the heading and the pane.
    mainGrid->addWidget(mainMarginTop, 0, 0, 1, 3);
    mainGrid->addWidget(entryHeading, 1, 1);
    mainGrid->addWidget(mainMarginLeft, 1, 0, 2, 1);
    mainGrid->addWidget(mainText, 2, 1);
    mainGrid->addWidget(mainMarginRight, 1, 2, 2, 1);
    mainGrid->addWidget(mainMarginBottom, 3, 0, 1, 3);
    // The scroll bar fills column 3 across all four rows, outside the margins.
    mainGrid->addWidget(mainTextScrollBar, 0, 3, 4, 1);
    // Column 1 and row 2 take the spare space, so the pane grows while fitMainTextArea fixes the
    // side margins.
    mainGrid->setColumnStretch(1, 1);
    mainGrid->setRowStretch(2, 1);

    // Note: the pane between a top and a bottom margin on notePanel.
    noteArea = new QWidget(textSplitter);
    noteArea->setObjectName(QStringLiteral("noteArea"));
    noteArea->setMinimumWidth(60);
    auto* noteOuter = new QHBoxLayout(noteArea);
    noteOuter->setContentsMargins(0, 0, 0, 0);
    noteOuter->setSpacing(0);
    notePanel = new QWidget(noteArea);
    notePanel->setObjectName(QStringLiteral("notePanel"));
    notePanel->setAttribute(Qt::WA_StyledBackground);
    auto* noteLayout = new QVBoxLayout(notePanel);
    // The note panel has 8 pixels of margin on the left and 4 on the right, and none above or
    // below, where the margin panels are.
    noteLayout->setContentsMargins(8, 0, 4, 0);
    noteLayout->setSpacing(0);
    // The bar's parent is noteArea, not notePanel, so it sits to the right of the panel rather
    // than inside its margins.
    noteTextScrollBar = new QScrollBar(Qt::Vertical, noteArea);
    noteTextScrollBar->setObjectName(QStringLiteral("noteTextScrollBar"));
    noteText = makePane(notePanel, "noteText", QStringLiteral("备注"), noteTextScrollBar);
    noteMarginTop = makeMargin(notePanel, "noteMarginTop");
    noteMarginBottom = makeMargin(notePanel, "noteMarginBottom");
    noteMarginTop->setFixedHeight(kMarginHeight);
    noteMarginBottom->setFixedHeight(kMarginHeight);
    noteLayout->addWidget(noteMarginTop);
    noteLayout->addWidget(noteText, 1);
    noteLayout->addWidget(noteMarginBottom);
    noteOuter->addWidget(notePanel, 1);
    noteOuter->addWidget(noteTextScrollBar);

    // With these factors, later resizing of the window goes to the main text area and the text
    // column, while the note area and the library column keep their widths.
    textSplitter->setStretchFactor(0, 1);
    textSplitter->setStretchFactor(1, 0);
    columnSplitter->setStretchFactor(0, 0);
    columnSplitter->setStretchFactor(1, 1);
    // Large first sizes for the stretching panel; the splitter scales them to
    // the window and keeps the two fixed widths.
    textSplitter->setSizes({100000, kNotePanelWidth});
    columnSplitter->setSizes({kLibraryColumnWidth, 100000});

    // ---- Status bar -------------------------------------------------------
    statusBar = new QStatusBar(window);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    // The status bar keeps a fixed height and has no size grip.
    statusBar->setFixedHeight(kStatusBarHeight);
    statusBar->setSizeGripEnabled(false);
    window->setStatusBar(statusBar);
    lineCounter = new QLabel(statusBar);
    lineCounter->setObjectName(QStringLiteral("lineCounter"));
    lineCounter->setAlignment(Qt::AlignCenter);
    messagePanel = new QLabel(statusBar);
    messagePanel->setObjectName(QStringLiteral("messagePanel"));
    messagePanel->setStatusTip(QStringLiteral("状态栏"));
    messagePanel->setAlignment(Qt::AlignCenter);
    messagePanel->setFixedWidth(kMessagePanelWidth);
    // Messages are shown as plain text, so markup in them is not interpreted.
    messagePanel->setTextFormat(Qt::PlainText);
    modeSelector = new QComboBox(statusBar);
    modeSelector->setObjectName(QStringLiteral("modeSelector"));
    modeSelector->setStatusTip(QStringLiteral("只读/读写模式切换"));
    // Item 0 is 只读 and item 1 is 读写, the indexes switchMode and syncModeControls use for the two
    // modes.
    modeSelector->addItems({QStringLiteral("只读"), QStringLiteral("读写")});
    modeSelector->setCurrentIndex(-1); // shows no mode until start-up sets one
    modeSelector->setFixedWidth(kModeSelectorWidth);
    // Permanent widgets stand at the right of the status bar in the order added: line counter,
    // message panel, script notice and mode selector.
    statusBar->addPermanentWidget(lineCounter);
    statusBar->addPermanentWidget(messagePanel);
    scriptNotice = new QLabel(QStringLiteral("编辑时显示原文"), statusBar);
    scriptNotice->setObjectName(QStringLiteral("scriptNotice"));
    scriptNotice->setStatusTip(QStringLiteral("读写模式下正文和备注按存储的原文显示"));
    scriptNotice->setTextFormat(Qt::PlainText);
    // The notice starts hidden; syncScriptNotice shows it when a converting script is chosen in
    // read-write mode in a category view.
    scriptNotice->hide();
    statusBar->addPermanentWidget(scriptNotice);
    statusBar->addPermanentWidget(modeSelector);
}

} // namespace workbench
