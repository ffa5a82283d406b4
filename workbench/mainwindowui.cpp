#include "workbench/mainwindowui.h"

#include "workbench/controls.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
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
constexpr int kCategoryBarHeight = 31;
constexpr int kCategoryButtonWidth = 72;
constexpr int kCategoryButtonHeight = 29;
constexpr int kCategoryBarGap = 10; // between the button strip and the search button
constexpr int kLibraryColumnWidth = 150;
constexpr int kSplitterWidth = 5;
constexpr int kNotePanelWidth = 133;
constexpr int kMarginHeight = 15;
constexpr int kStatusBarHeight = 21;
constexpr int kModeSelectorWidth = 76;
constexpr int kMessagePanelWidth = 229;
constexpr int kLibrarySelectorRows = 18;

QAction* makeAction(QObject* parent, const char* name, const QString& text,
                    const QKeySequence& shortcut = {}) {
    auto* action = new QAction(text, parent);
    action->setObjectName(QString::fromLatin1(name));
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
    pane->setAcceptRichText(false);
    pane->setTabChangesFocus(false);
    pane->setFrameShape(QFrame::NoFrame);
    pane->setLineWrapMode(QTextEdit::WidgetWidth);
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pane->setContextMenuPolicy(Qt::CustomContextMenu);
    pane->setReadOnly(true);
    QPalette palette = pane->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    pane->setPalette(palette);

    // The pane's own scroll bar is hidden; `bar` stands at the edge of the
    // text area and follows it both ways.
    QScrollBar* inner = pane->verticalScrollBar();
    bar->setRange(inner->minimum(), inner->maximum());
    bar->setEnabled(false);
    QObject::connect(inner, &QScrollBar::rangeChanged, bar, [bar, inner](int min, int max) {
        bar->setRange(min, max);
        bar->setEnabled(max > min); // a text that fits shows an empty track
        bar->setPageStep(inner->pageStep());
        bar->setSingleStep(inner->singleStep());
    });
    QObject::connect(inner, &QScrollBar::valueChanged, bar, &QScrollBar::setValue);
    QObject::connect(bar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    return pane;
}

QToolButton* makeCategoryButton(QWidget* parent, QButtonGroup* group, const char* name,
                                const QString& caption, int number) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setCheckable(true);
    button->setFixedSize(kCategoryButtonWidth, kCategoryButtonHeight);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    group->addButton(button, number);
    return button;
}

} // namespace

QList<QAction*> Quillmere1Ui::entryAndLibraryItems() const {
    return {N49, N50, N51, N52, N53, N54, N55, N56};
}

void Quillmere1Ui::setupUi(QMainWindow* window) {
    window->setMinimumSize(300, 200);

    // ---- Menu bar ---------------------------------------------------------
    MainMenu1 = new QMenuBar(window);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    MainMenu1->setMinimumHeight(kMenuBarHeight);
    window->setMenuBar(MainMenu1);

    FileMenu = MainMenu1->addMenu(QStringLiteral("文件[&F]"));
    FileMenu->setObjectName(QStringLiteral("FileMenu"));
    SaveAsTxt1 = makeAction(window, "SaveAsTxt1", QStringLiteral("另存为文本文件..."));
    DaoRuTxt1 = makeAction(window, "DaoRuTxt1", QStringLiteral("导入多个文本文件..."));
    DaoRu1 = makeAction(window, "DaoRu1", QStringLiteral("导入多个诗词库..."));
    DaoChu1 = makeAction(window, "DaoChu1", QStringLiteral("导出当前诗词库..."));
    DaoChuExe1 = makeAction(window, "DaoChuExe1", QStringLiteral("导出库为电子书..."));
    FileMenu->addActions({SaveAsTxt1, DaoRuTxt1, DaoRu1, DaoChu1});
    FileMenu->addSeparator();
    FileMenu->addAction(DaoChuExe1);

    OperateMenu = MainMenu1->addMenu(QStringLiteral("操作[&O]"));
    OperateMenu->setObjectName(QStringLiteral("OperateMenu"));
    SaveKU1 = makeAction(window, "SaveKU1", QStringLiteral("立刻保存库"),
                         QKeySequence(Qt::CTRL | Qt::Key_S));
    SaveKU1->setEnabled(false);
    OperateMenu->addAction(SaveKU1);
    ModeMenu = OperateMenu->addMenu(QStringLiteral("读写模式"));
    ModeMenu->setObjectName(QStringLiteral("ModeMenu"));
    ModeGroup = new QActionGroup(window);
    ZhiDu0 = makeAction(window, "ZhiDu0", QStringLiteral("只读模式"));
    ZhiDu1 = makeAction(window, "ZhiDu1", QStringLiteral("读写模式"));
    for (QAction* item : {ZhiDu0, ZhiDu1}) {
        item->setCheckable(true);
        ModeGroup->addAction(item);
        ModeMenu->addAction(item);
    }
    ZhiDu0->setChecked(true);
    OperateMenu->addSeparator();
    N49 = makeAction(window, "N49", QStringLiteral("新建项目..."));
    N50 = makeAction(window, "N50", QStringLiteral("新建库..."));
    N51 = makeAction(window, "N51", QStringLiteral("重命名库..."));
    N52 = makeAction(window, "N52", QStringLiteral("删除库"));
    N53 = makeAction(window, "N53", QStringLiteral("库排序..."));
    N54 = new QAction(window);
    N54->setObjectName(QStringLiteral("N54"));
    N54->setSeparator(true);
    N55 = makeAction(window, "N55", QStringLiteral("项目重命名..."));
    N56 = makeAction(window, "N56", QStringLiteral("删除项目"));
    OperateMenu->addActions(entryAndLibraryItems());

    EditMenu = MainMenu1->addMenu(QStringLiteral("编辑[&E]"));
    EditMenu->setObjectName(QStringLiteral("EditMenu"));
    EditUndo1 = makeAction(window, "EditUndo1", QStringLiteral("撤销"), QKeySequence::Undo);
    EditCopy1 = makeAction(window, "EditCopy1", QStringLiteral("复制"), QKeySequence::Copy);
    EditCut1 = makeAction(window, "EditCut1", QStringLiteral("剪贴"), QKeySequence::Cut);
    EditPaste1 = makeAction(window, "EditPaste1", QStringLiteral("粘贴"), QKeySequence::Paste);
    EditDelete1 = makeAction(window, "EditDelete1", QStringLiteral("删除"));
    EditSelectAll1 =
        makeAction(window, "EditSelectAll1", QStringLiteral("全选"), QKeySequence::SelectAll);
    FindTxt1 = makeAction(window, "FindTxt1", QStringLiteral("查找..."),
                          QKeySequence(Qt::CTRL | Qt::Key_F));
    FindNext1 =
        makeAction(window, "FindNext1", QStringLiteral("查找下一个"), QKeySequence(Qt::Key_F3));
    RespTH1 = makeAction(window, "RespTH1", QStringLiteral("替换..."),
                         QKeySequence(Qt::CTRL | Qt::Key_H));
    EditMenu->addActions({EditUndo1, EditCopy1, EditCut1, EditPaste1, EditDelete1, EditSelectAll1});
    EditMenu->addSeparator();
    EditMenu->addActions({FindTxt1, FindNext1, RespTH1});

    BookmarkMenu = MainMenu1->addMenu(QStringLiteral("书签[&Q]"));
    BookmarkMenu->setObjectName(QStringLiteral("BookmarkMenu"));
    BookmarkSetup = BookmarkMenu->addMenu(QStringLiteral("书签设置"));
    BookmarkSetup->setObjectName(QStringLiteral("BookmarkSetup"));
    SQadd1 = makeAction(window, "SQadd1", QStringLiteral("添加书签..."),
                        QKeySequence(Qt::CTRL | Qt::Key_I));
    SQdel1 = makeAction(window, "SQdel1", QStringLiteral("删除书签..."),
                        QKeySequence(Qt::CTRL | Qt::Key_D));
    SQup1 = makeAction(window, "SQup1", QStringLiteral("刷新书签"));
    BookmarkSetup->addActions({SQadd1, SQdel1, SQup1});
    BookmarkMenu->addSeparator();

    SettingsMenu = MainMenu1->addMenu(QStringLiteral("设置[&S]"));
    SettingsMenu->setObjectName(QStringLiteral("SettingsMenu"));
    ChgZhengWenZT1 = makeAction(window, "ChgZhengWenZT1", QStringLiteral("改变正文字体..."));
    ChgBeiZhuZT1 = makeAction(window, "ChgBeiZhuZT1", QStringLiteral("改变备注字体..."));
    ChgTXTColor1 = makeAction(window, "ChgTXTColor1", QStringLiteral("改变文本背景色"));
    SettingsMenu->addActions({ChgZhengWenZT1, ChgBeiZhuZT1, ChgTXTColor1});

    SkinMenu = MainMenu1->addMenu(QStringLiteral("界面[&I]"));
    SkinMenu->setObjectName(QStringLiteral("SkinMenu"));
    SkinGroup = new QActionGroup(window);
    N19 = makeAction(window, "N19", QStringLiteral("汉风"));
    N20 = makeAction(window, "N20", QStringLiteral("辉煌"));
    N30 = makeAction(window, "N30", QStringLiteral("淡雅"));
    N57 = makeAction(window, "N57", QStringLiteral("光辉"));
    for (QAction* item : {N19, N20, N30, N57}) {
        item->setCheckable(true);
        SkinGroup->addAction(item);
        SkinMenu->addAction(item);
    }
    N19->setChecked(true);

    HelpMenu = MainMenu1->addMenu(QStringLiteral("帮助[&H]"));
    HelpMenu->setObjectName(QStringLiteral("HelpMenu"));
    Jianjie = makeAction(window, "Jianjie", QStringLiteral("软件简介"));
    About = makeAction(window, "About", QStringLiteral("关于..."));
    HelpF = makeAction(window, "HelpF", QStringLiteral("帮助"), QKeySequence(Qt::Key_F1));
    HelpMenu->addActions({Jianjie, About, HelpF});

    // ---- Pop-up menus -----------------------------------------------------
    bsSkinPopupMenu1 = new QMenu(window);
    bsSkinPopupMenu1->setObjectName(QStringLiteral("bsSkinPopupMenu1"));
    bsSkinPopupMenu1->addAction(SQadd1);
    bsSkinPopupMenu1->addSeparator();
    bsSkinPopupMenu1->addActions(
        {EditCopy1, EditCut1, EditDelete1, EditPaste1, EditSelectAll1, EditUndo1});
    bsSkinPopupMenu1->addSeparator();
    bsSkinPopupMenu1->addActions({FindTxt1, FindNext1, RespTH1});
    bsSkinPopupMenu1->addSeparator();
    bsSkinPopupMenu1->addActions({HelpF, About});

    ListPop = new QMenu(window);
    ListPop->setObjectName(QStringLiteral("ListPop"));
    NewJ = makeAction(window, "NewJ", QStringLiteral("新建项目..."));
    ReName = makeAction(window, "ReName", QStringLiteral("重命名..."));
    DelXM =
        makeAction(window, "DelXM", QStringLiteral("删除项目..."), QKeySequence(Qt::Key_Delete));
    DelXM->setShortcutContext(Qt::WidgetShortcut);
    ShuaxinList = makeAction(window, "ShuaxinList", QStringLiteral("刷新"));
    CopyListIT1 = makeAction(window, "CopyListIT1", QStringLiteral("复制项目列表"));
    NCOPYxm = makeAction(window, "NCOPYxm", QStringLiteral("复制项目"));
    XMcut = makeAction(window, "XMcut", QStringLiteral("剪切项目"));
    XMpes = makeAction(window, "XMpes", QStringLiteral("粘贴项目"));
    ListPop->addActions({NewJ, ReName, DelXM, ShuaxinList, CopyListIT1, NCOPYxm, XMcut, XMpes});

    PopupList = new QMenu(window);
    PopupList->setObjectName(QStringLiteral("PopupList"));
    N18 = makeAction(window, "N18", QStringLiteral("新建库..."));
    RnameKu = makeAction(window, "RnameKu", QStringLiteral("重命名库..."));
    DelKu = makeAction(window, "DelKu", QStringLiteral("删除库..."));
    PaiXu = makeAction(window, "PaiXu", QStringLiteral("手工排序..."));
    N44 = makeAction(window, "N44", QStringLiteral("导出库为电子书..."));
    PopupList->addActions({N18, RnameKu, DelKu, PaiXu, N44});

    // ---- Central area -----------------------------------------------------
    auto* central = new QWidget(window);
    central->setObjectName(QStringLiteral("CentralArea"));
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    window->setCentralWidget(central);

    // Category bar: the ten buttons in a horizontally scrolling strip, the
    // search button at the right end, 10 pixels apart.
    PanelCaiDan = new QWidget(central);
    PanelCaiDan->setObjectName(QStringLiteral("PanelCaiDan"));
    PanelCaiDan->setFixedHeight(kCategoryBarHeight);
    PanelCaiDan->setAttribute(Qt::WA_StyledBackground);
    auto* barLayout = new QHBoxLayout(PanelCaiDan);
    barLayout->setContentsMargins(0, 1, 0, 1);
    barLayout->setSpacing(kCategoryBarGap);
    ScrollPanel1 = new QScrollArea(PanelCaiDan);
    ScrollPanel1->setObjectName(QStringLiteral("ScrollPanel1"));
    ScrollPanel1->setFrameShape(QFrame::NoFrame);
    ScrollPanel1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollPanel1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollPanel1->setWidgetResizable(true);
    auto* strip = new QWidget(ScrollPanel1);
    strip->setObjectName(QStringLiteral("ButtonStrip"));
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(0);
    CategoryGroup = new QButtonGroup(window);
    CategoryGroup->setExclusive(true);
    ShiciKu = makeCategoryButton(strip, CategoryGroup, "ShiciKu", QStringLiteral("诗词库"), 1);
    JindianKu = makeCategoryButton(strip, CategoryGroup, "JindianKu", QStringLiteral("经典库"), 2);
    HeJiKu = makeCategoryButton(strip, CategoryGroup, "HeJiKu", QStringLiteral("合集库"), 3);
    KuoZhanKu = makeCategoryButton(strip, CategoryGroup, "KuoZhanKu", QStringLiteral("扩展库"), 4);
    ShouCangKu =
        makeCategoryButton(strip, CategoryGroup, "ShouCangKu", QStringLiteral("收藏库"), 6);
    WenXueKu = makeCategoryButton(strip, CategoryGroup, "WenXueKu", QStringLiteral("名著库"), 8);
    QiTaKu = makeCategoryButton(strip, CategoryGroup, "QiTaKu", QStringLiteral("教育库"), 5);
    GuoWaiKu = makeCategoryButton(strip, CategoryGroup, "GuoWaiKu", QStringLiteral("国外库"), 7);
    LiZhiKu1 = makeCategoryButton(strip, CategoryGroup, "LiZhiKu1", QStringLiteral("励志库"), 10);
    YongHuKu = makeCategoryButton(strip, CategoryGroup, "YongHuKu", QStringLiteral("用户库"), 9);
    for (QToolButton* button : {ShiciKu, JindianKu, HeJiKu, KuoZhanKu, ShouCangKu, WenXueKu, QiTaKu,
                                GuoWaiKu, LiZhiKu1, YongHuKu}) {
        stripLayout->addWidget(button);
    }
    stripLayout->addStretch(1);
    ScrollPanel1->setWidget(strip);
    SouSuo = makeCategoryButton(PanelCaiDan, CategoryGroup, "SouSuo", QStringLiteral("搜索"), 20);
    YongHuKu->setChecked(true);
    barLayout->addWidget(ScrollPanel1, 1);
    barLayout->addWidget(SouSuo);
    centralLayout->addWidget(PanelCaiDan);

    bsSkinSplitter1 = new QSplitter(Qt::Horizontal, central);
    bsSkinSplitter1->setObjectName(QStringLiteral("bsSkinSplitter1"));
    bsSkinSplitter1->setHandleWidth(kSplitterWidth);
    bsSkinSplitter1->setChildrenCollapsible(false);
    centralLayout->addWidget(bsSkinSplitter1, 1);

    // Library column: selector and page arrows on Panel1, the search panel in
    // its place in the search view, the entry list below.
    KuList = new QWidget(bsSkinSplitter1);
    KuList->setObjectName(QStringLiteral("KuList"));
    KuList->setMinimumWidth(60);
    auto* columnLayout = new QVBoxLayout(KuList);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);

    Panel1 = new QWidget(KuList);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAttribute(Qt::WA_StyledBackground);
    Panel1->setAutoFillBackground(true);
    auto* selectorLayout = new QHBoxLayout(Panel1);
    selectorLayout->setContentsMargins(4, 4, 2, 4);
    selectorLayout->setSpacing(2);
    List = new QComboBox(Panel1);
    List->setObjectName(QStringLiteral("List"));
    List->setStatusTip(QStringLiteral("库目项"));
    List->setEditable(false);
    List->setMaxVisibleItems(kLibrarySelectorRows);
    List->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    List->setMinimumContentsLength(4);
    List->setContextMenuPolicy(Qt::CustomContextMenu);
    bsSkinUpDown1 = new PageArrows(Panel1);
    bsSkinUpDown1->setObjectName(QStringLiteral("bsSkinUpDown1"));
    bsSkinUpDown1->setStatusTip(QStringLiteral("翻页"));
    bsSkinUpDown1->setMaximum(-1);
    selectorLayout->addWidget(List, 1);
    selectorLayout->addWidget(bsSkinUpDown1);
    columnLayout->addWidget(Panel1);

    PanelFind = new QWidget(KuList);
    PanelFind->setObjectName(QStringLiteral("PanelFind"));
    PanelFind->setAttribute(Qt::WA_StyledBackground);
    auto* findLayout = new QVBoxLayout(PanelFind);
    findLayout->setContentsMargins(6, 6, 6, 6);
    findLayout->setSpacing(4);
    EditFind = new QLineEdit(PanelFind);
    EditFind->setObjectName(QStringLiteral("EditFind"));
    EditFind->setStatusTip(QStringLiteral("输入搜索内容"));
    EditFind->setPlaceholderText(QStringLiteral("输入搜索内容"));
    auto* findButtons = new QHBoxLayout;
    findButtons->setSpacing(2);
    ButtonStartFind = new QPushButton(QStringLiteral("搜索"), PanelFind);
    ButtonStartFind->setObjectName(QStringLiteral("ButtonStartFind"));
    ButtonTinZhiSS1 = new QPushButton(QStringLiteral("停止"), PanelFind);
    ButtonTinZhiSS1->setObjectName(QStringLiteral("ButtonTinZhiSS1"));
    ButtonTinZhiSS1->setEnabled(false);
    ButtonZhuanDao1 = new QPushButton(QStringLiteral("转到"), PanelFind);
    ButtonZhuanDao1->setObjectName(QStringLiteral("ButtonZhuanDao1"));
    ButtonZhuanDao1->setEnabled(false);
    for (QPushButton* button : {ButtonStartFind, ButtonTinZhiSS1, ButtonZhuanDao1}) {
        button->setMinimumWidth(0);
        findButtons->addWidget(button);
    }
    LabelSLED = new QLabel(PanelFind);
    LabelSLED->setObjectName(QStringLiteral("LabelSLED"));
    LabelSLED->setWordWrap(true);
    RadioBox1 = new QRadioButton(QStringLiteral("在诗词库中搜索"), PanelFind);
    RadioBox1->setObjectName(QStringLiteral("RadioBox1"));
    RadioBox1->setChecked(true);
    RadioBox2 = new QRadioButton(QStringLiteral("在所有库中搜索"), PanelFind);
    RadioBox2->setObjectName(QStringLiteral("RadioBox2"));
    findLayout->addWidget(EditFind);
    findLayout->addLayout(findButtons);
    findLayout->addWidget(RadioBox1);
    findLayout->addWidget(RadioBox2);
    findLayout->addWidget(LabelSLED);
    PanelFind->hide();
    columnLayout->addWidget(PanelFind);

    ListBox1 = new QListView(KuList);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setStatusTip(QStringLiteral("列表项"));
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListBox1->setUniformItemSizes(true); // keeps a list of 21,000 titles fast
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox1->setTextElideMode(Qt::ElideRight);
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    ListBox1->setFrameShape(QFrame::NoFrame);
    columnLayout->addWidget(ListBox1, 1);

    bsSkinSplitter2 = new QSplitter(Qt::Horizontal, bsSkinSplitter1);
    bsSkinSplitter2->setObjectName(QStringLiteral("bsSkinSplitter2"));
    bsSkinSplitter2->setHandleWidth(kSplitterWidth);
    bsSkinSplitter2->setChildrenCollapsible(false);

    // Main text: the pane framed by four margins, its scroll bar at the edge.
    PanelMain = new QWidget(bsSkinSplitter2);
    PanelMain->setObjectName(QStringLiteral("PanelMain"));
    PanelMain->setAttribute(Qt::WA_StyledBackground);
    PanelMain->setMinimumWidth(120);
    auto* mainGrid = new QGridLayout(PanelMain);
    mainGrid->setContentsMargins(0, 0, 0, 0);
    mainGrid->setSpacing(0);
    bsSkinScrollBar1 = new QScrollBar(Qt::Vertical, PanelMain);
    bsSkinScrollBar1->setObjectName(QStringLiteral("bsSkinScrollBar1"));
    RichMain = makePane(PanelMain, "RichMain", QStringLiteral("正文"), bsSkinScrollBar1);
    PanelLeft = makeMargin(PanelMain, "PanelLeft");
    PanelRight = makeMargin(PanelMain, "PanelRight");
    PanelTop = makeMargin(PanelMain, "PanelTop");
    PanelBottom = makeMargin(PanelMain, "PanelBottom");
    PanelTop->setFixedHeight(kMarginHeight);
    PanelBottom->setFixedHeight(kMarginHeight);
    mainGrid->addWidget(PanelTop, 0, 0, 1, 3);
    mainGrid->addWidget(PanelLeft, 1, 0);
    mainGrid->addWidget(RichMain, 1, 1);
    mainGrid->addWidget(PanelRight, 1, 2);
    mainGrid->addWidget(PanelBottom, 2, 0, 1, 3);
    mainGrid->addWidget(bsSkinScrollBar1, 0, 3, 3, 1);
    mainGrid->setColumnStretch(1, 1);
    mainGrid->setRowStretch(1, 1);

    // Note: the pane between a top and a bottom margin on Panel2.
    PanelBZhu = new QWidget(bsSkinSplitter2);
    PanelBZhu->setObjectName(QStringLiteral("PanelBZhu"));
    PanelBZhu->setMinimumWidth(60);
    auto* noteOuter = new QHBoxLayout(PanelBZhu);
    noteOuter->setContentsMargins(0, 0, 0, 0);
    noteOuter->setSpacing(0);
    Panel2 = new QWidget(PanelBZhu);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAttribute(Qt::WA_StyledBackground);
    auto* noteLayout = new QVBoxLayout(Panel2);
    noteLayout->setContentsMargins(8, 0, 4, 0);
    noteLayout->setSpacing(0);
    bsSkinScrollBar2 = new QScrollBar(Qt::Vertical, PanelBZhu);
    bsSkinScrollBar2->setObjectName(QStringLiteral("bsSkinScrollBar2"));
    RichZZhBZh = makePane(Panel2, "RichZZhBZh", QStringLiteral("备注"), bsSkinScrollBar2);
    PanelBZTop1 = makeMargin(Panel2, "PanelBZTop1");
    PanelBZBoot1 = makeMargin(Panel2, "PanelBZBoot1");
    PanelBZTop1->setFixedHeight(kMarginHeight);
    PanelBZBoot1->setFixedHeight(kMarginHeight);
    noteLayout->addWidget(PanelBZTop1);
    noteLayout->addWidget(RichZZhBZh, 1);
    noteLayout->addWidget(PanelBZBoot1);
    noteOuter->addWidget(Panel2, 1);
    noteOuter->addWidget(bsSkinScrollBar2);

    bsSkinSplitter2->setStretchFactor(0, 1);
    bsSkinSplitter2->setStretchFactor(1, 0);
    bsSkinSplitter1->setStretchFactor(0, 0);
    bsSkinSplitter1->setStretchFactor(1, 1);
    // Large first sizes for the stretching panel; the splitter scales them to
    // the window and keeps the two fixed widths.
    bsSkinSplitter2->setSizes({100000, kNotePanelWidth});
    bsSkinSplitter1->setSizes({kLibraryColumnWidth, 100000});

    // ---- Status bar -------------------------------------------------------
    bsSkinStatusBar1 = new QStatusBar(window);
    bsSkinStatusBar1->setObjectName(QStringLiteral("bsSkinStatusBar1"));
    bsSkinStatusBar1->setFixedHeight(kStatusBarHeight);
    bsSkinStatusBar1->setSizeGripEnabled(false);
    window->setStatusBar(bsSkinStatusBar1);
    ZhWenHang = new QLabel(bsSkinStatusBar1);
    ZhWenHang->setObjectName(QStringLiteral("ZhWenHang"));
    ZhWenHang->setAlignment(Qt::AlignCenter);
    bsSkinStatusPanel1 = new QLabel(bsSkinStatusBar1);
    bsSkinStatusPanel1->setObjectName(QStringLiteral("bsSkinStatusPanel1"));
    bsSkinStatusPanel1->setStatusTip(QStringLiteral("状态栏"));
    bsSkinStatusPanel1->setAlignment(Qt::AlignCenter);
    bsSkinStatusPanel1->setFixedWidth(kMessagePanelWidth);
    bsSkinStatusPanel1->setTextFormat(Qt::PlainText);
    ComBoZhiDu1 = new QComboBox(bsSkinStatusBar1);
    ComBoZhiDu1->setObjectName(QStringLiteral("ComBoZhiDu1"));
    ComBoZhiDu1->setStatusTip(QStringLiteral("只读/读写模式切换"));
    ComBoZhiDu1->addItems({QStringLiteral("只读"), QStringLiteral("读写")});
    ComBoZhiDu1->setCurrentIndex(-1); // shows no mode until start-up sets one
    ComBoZhiDu1->setFixedWidth(kModeSelectorWidth);
    bsSkinStatusBar1->addPermanentWidget(ZhWenHang);
    bsSkinStatusBar1->addPermanentWidget(bsSkinStatusPanel1);
    bsSkinStatusBar1->addPermanentWidget(ComBoZhiDu1);
}

} // namespace workbench
