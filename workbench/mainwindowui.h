// The controls of the main window, built in code: every region, menu and
// pop-up menu, each control named as the workbench names it (also as its
// objectName, so tests find it with findChild). The window class
// (mainwindow.h) owns one of these and connects the handlers.
#pragma once

#include <QList>

class QAction;
class QActionGroup;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QMainWindow;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QScrollBar;
class QSplitter;
class QStatusBar;
class QTextEdit;
class QToolButton;
class QWidget;

namespace workbench {

class MarginPanel;
class PageArrows;

struct Quillmere1Ui {
    // Menu bar and its menus.
    QMenuBar* MainMenu1 = nullptr;
    QMenu* FileMenu = nullptr;      // 文件[&F]
    QMenu* OperateMenu = nullptr;   // 操作[&O]
    QMenu* ModeMenu = nullptr;      // 操作 ▸ 读写模式
    QMenu* EditMenu = nullptr;      // 编辑[&E]
    QMenu* BookmarkMenu = nullptr;  // 书签[&Q]
    QMenu* BookmarkSetup = nullptr; // 书签 ▸ 书签设置
    QMenu* SettingsMenu = nullptr;  // 设置[&S]
    QMenu* SkinMenu = nullptr;      // 界面[&I]
    QMenu* HelpMenu = nullptr;      // 帮助[&H]

    QAction* SaveAsTxt1 = nullptr;
    QAction* DaoRuTxt1 = nullptr;
    QAction* DaoRu1 = nullptr;
    QAction* DaoChu1 = nullptr;
    QAction* DaoChuExe1 = nullptr;

    QAction* SaveKU1 = nullptr;
    QActionGroup* ModeGroup = nullptr;
    QAction* ZhiDu0 = nullptr;
    QAction* ZhiDu1 = nullptr;
    QAction* N49 = nullptr; // 新建项目...   (action NewJ)
    QAction* N50 = nullptr; // 新建库...     (action NewKu)
    QAction* N51 = nullptr; // 重命名库...
    QAction* N52 = nullptr; // 删除库
    QAction* N53 = nullptr; // 库排序...
    QAction* N54 = nullptr; // separator
    QAction* N55 = nullptr; // 项目重命名...
    QAction* N56 = nullptr; // 删除项目

    QAction* EditUndo1 = nullptr;
    QAction* EditCopy1 = nullptr;
    QAction* EditCut1 = nullptr;
    QAction* EditPaste1 = nullptr;
    QAction* EditDelete1 = nullptr;
    QAction* EditSelectAll1 = nullptr;
    QAction* FindTxt1 = nullptr;
    QAction* FindNext1 = nullptr;
    QAction* RespTH1 = nullptr;

    QAction* SQadd1 = nullptr;
    QAction* SQdel1 = nullptr;
    QAction* SQup1 = nullptr;

    QAction* ChgZhengWenZT1 = nullptr;
    QAction* ChgBeiZhuZT1 = nullptr;
    QAction* ChgTXTColor1 = nullptr;

    QActionGroup* SkinGroup = nullptr;
    QAction* N19 = nullptr; // 汉风
    QAction* N20 = nullptr; // 辉煌
    QAction* N30 = nullptr; // 淡雅
    QAction* N57 = nullptr; // 光辉

    QAction* Jianjie = nullptr;
    QAction* About = nullptr;
    QAction* HelpF = nullptr;

    // Pop-up menu of both text panes.
    QMenu* bsSkinPopupMenu1 = nullptr;
    // Pop-up menu of the entry list.
    QMenu* ListPop = nullptr;
    QAction* NewJ = nullptr;
    QAction* ReName = nullptr;
    QAction* DelXM = nullptr;
    QAction* ShuaxinList = nullptr;
    QAction* CopyListIT1 = nullptr;
    QAction* NCOPYxm = nullptr; // 复制项目 (action XMcopy)
    QAction* XMcut = nullptr;
    QAction* XMpes = nullptr;
    // Pop-up menu of the library selector.
    QMenu* PopupList = nullptr;
    QAction* N18 = nullptr; // 新建库... (action NewKu)
    QAction* RnameKu = nullptr;
    QAction* DelKu = nullptr;
    QAction* PaiXu = nullptr;
    QAction* N44 = nullptr; // 导出库为电子书... (action DaoChuExe1)

    // Category bar.
    QWidget* PanelCaiDan = nullptr;
    QScrollArea* ScrollPanel1 = nullptr;
    QButtonGroup* CategoryGroup = nullptr; // the eleven buttons; id = category number
    QToolButton* ShiciKu = nullptr;
    QToolButton* JindianKu = nullptr;
    QToolButton* HeJiKu = nullptr;
    QToolButton* KuoZhanKu = nullptr;
    QToolButton* ShouCangKu = nullptr;
    QToolButton* WenXueKu = nullptr;
    QToolButton* QiTaKu = nullptr;
    QToolButton* GuoWaiKu = nullptr;
    QToolButton* LiZhiKu1 = nullptr;
    QToolButton* YongHuKu = nullptr;
    QToolButton* SouSuo = nullptr;

    // Library column.
    QWidget* KuList = nullptr;
    QWidget* Panel1 = nullptr;
    QComboBox* List = nullptr;
    PageArrows* bsSkinUpDown1 = nullptr;
    QWidget* PanelFind = nullptr;
    QLineEdit* EditFind = nullptr;
    QPushButton* ButtonStartFind = nullptr;
    QPushButton* ButtonTinZhiSS1 = nullptr;
    QPushButton* ButtonZhuanDao1 = nullptr;
    QLabel* LabelSLED = nullptr;
    QRadioButton* RadioBox1 = nullptr;
    QRadioButton* RadioBox2 = nullptr;
    QListView* ListBox1 = nullptr;

    QSplitter* bsSkinSplitter1 = nullptr;
    QSplitter* bsSkinSplitter2 = nullptr;

    // Text area.
    QWidget* PanelMain = nullptr;
    MarginPanel* PanelLeft = nullptr;
    MarginPanel* PanelRight = nullptr;
    MarginPanel* PanelTop = nullptr;
    MarginPanel* PanelBottom = nullptr;
    QTextEdit* RichMain = nullptr;
    QScrollBar* bsSkinScrollBar1 = nullptr;
    QWidget* PanelBZhu = nullptr;
    QWidget* Panel2 = nullptr;
    MarginPanel* PanelBZTop1 = nullptr;
    MarginPanel* PanelBZBoot1 = nullptr;
    QTextEdit* RichZZhBZh = nullptr;
    QScrollBar* bsSkinScrollBar2 = nullptr;

    // Status bar.
    QStatusBar* bsSkinStatusBar1 = nullptr;
    QLabel* ZhWenHang = nullptr;
    QLabel* bsSkinStatusPanel1 = nullptr;
    QComboBox* ComBoZhiDu1 = nullptr;

    /// The eight 操作 items N49 … N56, hidden in the search view.
    QList<QAction*> entryAndLibraryItems() const;

    /// Builds every control into `window`.
    void setupUi(QMainWindow* window);
};

} // namespace workbench
