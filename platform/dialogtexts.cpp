/*
 * Supplies Chinese texts for Qt's standard dialogs and for the menus of text controls, from two
 * tables. kTable maps keys to texts and is reached through DialogTextTable and DialogTextOf.
 * kQtTexts maps a Qt context and English source text either to a kTable key or to a text of its
 * own. DialogTranslator::translate searches kQtTexts for each text Qt asks for and resolves a key
 * through DialogTextOf, so changing a kTable text changes every Qt text that points at its key.
 * InstallDialogTexts creates the translator once per running application, registers it with Qt and
 * switches Qt to its own dialogs.
 */
#include "platform/dialogtexts.h"

#include <QApplication>
#include <QPointer>
#include <cstring>
#include <string>

namespace platform {
namespace {

// The table of the dialog texts. The printer texts stay in English: the
// workbench prints nothing, and they are kept only so that the table is whole.
const std::vector<DialogText> kTable = {
    {"MI_MINCAPTION", "最小化(&N)"},
    {"MI_MAXCAPTION", "最大化(&X)"},
    {"MI_CLOSECAPTION", "关闭(&C)"},
    {"MI_RESTORECAPTION", "恢复(&R)"},
    {"MI_MINTOTRAYCAPTION", "最小化到托盘(&T)"},
    {"MI_ROLLUPCAPTION", "卷起(&U)"},
    {"MINBUTTON_HINT", "最小化"},
    {"MAXBUTTON_HINT", "最大化"},
    {"CLOSEBUTTON_HINT", "关闭"},
    {"TRAYBUTTON_HINT", "最小化到托盘"},
    {"ROLLUPBUTTON_HINT", "卷起"},
    {"MENUBUTTON_HINT", "系统菜单"},
    {"EDIT_UNDO", "撤销"},
    {"EDIT_COPY", "复制"},
    {"EDIT_CUT", "剪贴"},
    {"EDIT_PASTE", "粘贴"},
    {"EDIT_DELETE", "删除"},
    {"EDIT_SELECTALL", "全选"},
    {"MSG_BTN_YES", "是(&Y)"},
    {"MSG_BTN_NO", "否(&N)"},
    {"MSG_BTN_OK", "确定"},
    {"MSG_BTN_CANCEL", "取消"},
    {"MSG_BTN_ABORT", "中止"},
    {"MSG_BTN_RETRY", "重试"},
    {"MSG_BTN_IGNORE", "忽略"},
    {"MSG_BTN_ALL", "全部"},
    {"MSG_BTN_NOTOALL", "全部否"},
    {"MSG_BTN_YESTOALL", "全部是"},
    {"MSG_BTN_HELP", "帮助"},
    {"MSG_BTN_OPEN", "打开"},
    {"MSG_BTN_SAVE", "保存"},
    {"MSG_BTN_CLOSE", "关闭"},
    {"MSG_BTN_BACK_HINT", "后退"},
    {"MSG_BTN_UP_HINT", "向上一级"},
    {"MSG_BTN_NEWFOLDER_HINT", "新建文件夹"},
    {"MSG_BTN_VIEWMENU_HINT", "查看"},
    {"MSG_BTN_STRETCH_HINT", "拉伸"},
    {"MSG_FILENAME", "文件名称:"},
    {"MSG_FILETYPE", "文件类型:"},
    {"MSG_NEWFOLDER", "新建文件夹"},
    {"MSG_LV_DETAILS", "详细信息"},
    {"MSG_LV_ICON", "大图标"},
    {"MSG_LV_SMALLICON", "小图标"},
    {"MSG_LV_LIST", "列表"},
    {"MSG_PREVIEWSKIN", "预览"},
    {"MSG_PREVIEWBUTTON", "预览"},
    {"MSG_CAP_WARNING", "警告"},
    {"MSG_CAP_ERROR", "错误"},
    {"MSG_CAP_INFORMATION", "信息"},
    {"MSG_CAP_CONFIRM", "确定"},
    {"CALC_CAP", "计算器"},
    {"ERROR", "错误"},
    {"COLORGRID_CAP", "基本颜色"},
    {"CUSTOMCOLORGRID_CAP", "自定义颜色"},
    {"ADDCUSTOMCOLORBUTTON_CAP", "添加到自定义颜色"},
    {"FONTDLG_COLOR", "颜色:"},
    {"FONTDLG_NAME", "字体:"},
    {"FONTDLG_SIZE", "大小:"},
    {"FONTDLG_HEIGHT", "高度:"},
    {"FONTDLG_EXAMPLE", "示例"},
    {"FONTDLG_STYLE", "字形:"},
    {"FONTDLG_SCRIPT", "字符集:"},
    {"DBNAV_FIRST", "第一条"},
    {"DBNAV_PRIO", "上一条"},
    {"DBNAV_NEXT", "下一条"},
    {"DBNAV_LAST", "最后一条"},
    {"DBNAV_INSERT", "插入"},
    {"DBNAV_DELETE", "删除"},
    {"DBNAV_EDIT", "编辑"},
    {"DBNAV_POST", "提交"},
    {"DBNAV_CANCEL", "取消"},
    {"DBNAV_REFRESH", "刷新"},
    {"DB_DELETE_QUESTION", "删除这条记录吗？"},
    {"DB_MULTIPLEDELETE_QUESTION", "删除所有选中的记录吗？"},
    {"NODISKINDRIVE", "驱动器中没有磁盘。"},
    {"NOVALIDDRIVEID", "驱动器号无效。"},
    {"FLV_NAME", "名称"},
    {"FLV_SIZE", "大小"},
    {"FLV_TYPE", "类型"},
    {"FLV_LOOKIN", "查找范围:"},
    {"FLV_DRIVE", "驱动器"},
    {"FLV_MODIFIED", "修改日期"},
    {"FLV_ATTRIBUTES", "属性"},
    {"FLV_DISKSIZE", "磁盘大小"},
    {"FLV_FREESPACE", "可用空间"},
    {"PRNDLG_NAME", "Name:"},
    {"PRNDLG_PRINTER", "Printer"},
    {"PRNDLG_PROPERTIES", "Properties..."},
    {"PRNDLG_TYPE", "Type:"},
    {"PRNDLG_STATUS", "Status:"},
    {"PRNDLG_WHERE", "Where:"},
    {"PRNDLG_COMMENT", "Comment:"},
    {"PRNDLG_PRINTRANGE", "Print range"},
    {"PRNDLG_COPIES", "Copies"},
    {"PRNDLG_NUMCOPIES", "Number of copies:"},
    {"PRNDLG_COLLATE", "Collate"},
    {"PRNDLG_ALL", "All"},
    {"PRNDLG_PAGES", "Pages"},
    {"PRNDLG_SELECTION", "Selection"},
    {"PRNDLG_PRINTTOFILE", "Print to file"},
    {"PRNDLG_FROM", "from:"},
    {"PRNDLG_TO", "to:"},
    {"PRNDLG_ORIENTATION", "Orientation"},
    {"PRNDLG_PAPER", "Paper"},
    {"PRNDLG_PORTRAIT", "Portrait"},
    {"PRNDLG_LANDSCAPE", "Landscape"},
    {"PRNDLG_SOURCE", "Source:"},
    {"PRNDLG_SIZE", "Size:"},
    {"PRNDLG_MARGINS", "Margins"},
    {"PRNDLG_MARGINS_INCHES", "Margins (inches)"},
    {"PRNDLG_LEFT", "Left:"},
    {"PRNDLG_RIGHT", "Right:"},
    {"PRNDLG_TOP", "Top:"},
    {"PRNDLG_BOTTOM", "Bottom:"},
    {"PRNDLG_WARNING", "There are no printers in your system!"},
    {"FIND_NEXT", "下一个"},
    {"FIND_WHAT", "查找内容:"},
    {"FIND_DIRECTION", "方向"},
    {"FIND_DIRECTIONUP", "向上"},
    {"FIND_DIRECTIONDOWN", "向下"},
    {"FIND_MATCH_CASE", "区分大小写"},
    {"FIND_MATCH_WHOLE_WORD_ONLY", "全字匹配"},
    {"FIND_REPLACE_WITH", "替换内容:"},
    {"FIND_REPLACE", "替换"},
    {"FIND_REPLACE_All", "替换全部"},
    {"FIND_REPLACE_CLOSE", "关闭"},
};

// Qt's text in one of its contexts, and what stands in its place: a key of
// the table, or (for the fields the table has no key for) the text itself.
struct QtText {
    // The Qt class name that Qt passes as the translation context, compared exactly, for example
    // "QFileDialog".
    const char* context;
    // Qt's English source text as Qt passes it, mnemonic ampersand included, so "&Open" and "Open"
    // each need their own row.
    const char* source;
    // A kTable key, or null when the row carries its own text; each row sets exactly one of key
    // and text.
    const char* key;
    // UTF-8 text, used only when key is null.
    const char* text;
};

// Searched from the top on each translate call, so when two rows share a context and source the
// first one wins; several rows may name one key, as "Open" and "&Open" both do with MSG_BTN_OPEN.
const QtText kQtTexts[] = {
    // Buttons of message boxes and of every dialog's button row.
    {"QPlatformTheme", "OK", "MSG_BTN_OK", nullptr},
    {"QPlatformTheme", "Cancel", "MSG_BTN_CANCEL", nullptr},
    {"QPlatformTheme", "&Yes", "MSG_BTN_YES", nullptr},
    {"QPlatformTheme", "&No", "MSG_BTN_NO", nullptr},
    {"QPlatformTheme", "Yes to &All", "MSG_BTN_YESTOALL", nullptr},
    {"QPlatformTheme", "N&o to All", "MSG_BTN_NOTOALL", nullptr},
    {"QPlatformTheme", "Abort", "MSG_BTN_ABORT", nullptr},
    {"QPlatformTheme", "Retry", "MSG_BTN_RETRY", nullptr},
    {"QPlatformTheme", "Ignore", "MSG_BTN_IGNORE", nullptr},
    {"QPlatformTheme", "Help", "MSG_BTN_HELP", nullptr},
    {"QPlatformTheme", "Open", "MSG_BTN_OPEN", nullptr},
    {"QPlatformTheme", "Save", "MSG_BTN_SAVE", nullptr},
    {"QPlatformTheme", "Close", "MSG_BTN_CLOSE", nullptr},
    {"QPlatformTheme", "Apply", nullptr, "应用"},
    {"QPlatformTheme", "Reset", nullptr, "重置"},
    {"QPlatformTheme", "Discard", nullptr, "放弃"},
    {"QMessageBox", "Show Details...", nullptr, "显示详细信息..."},
    {"QMessageBox", "Hide Details...", nullptr, "隐藏详细信息..."},
    {"QInputDialog", "Enter a value:", nullptr, "请输入:"},
    // Open and save.
    {"QFileDialog", "Look in:", "FLV_LOOKIN", nullptr},
    {"QFileDialog", "File &name:", "MSG_FILENAME", nullptr},
    {"QFileDialog", "Files of type:", "MSG_FILETYPE", nullptr},
    {"QFileDialog", "&Open", "MSG_BTN_OPEN", nullptr},
    {"QFileDialog", "&Save", "MSG_BTN_SAVE", nullptr},
    {"QFileDialog", "Open", "MSG_BTN_OPEN", nullptr},
    {"QFileDialog", "Back", "MSG_BTN_BACK_HINT", nullptr},
    {"QFileDialog", "Go back", "MSG_BTN_BACK_HINT", nullptr},
    {"QFileDialog", "Parent Directory", "MSG_BTN_UP_HINT", nullptr},
    {"QFileDialog", "Go to the parent directory", "MSG_BTN_UP_HINT", nullptr},
    {"QFileDialog", "Create New Folder", "MSG_BTN_NEWFOLDER_HINT", nullptr},
    {"QFileDialog", "Create a New Folder", "MSG_BTN_NEWFOLDER_HINT", nullptr},
    {"QFileDialog", "New Folder", "MSG_NEWFOLDER", nullptr},
    {"QFileDialog", "&New Folder", "MSG_NEWFOLDER", nullptr},
    {"QFileDialog", "List View", "MSG_LV_LIST", nullptr},
    {"QFileDialog", "Change to list view mode", "MSG_LV_LIST", nullptr},
    {"QFileDialog", "Detail View", "MSG_LV_DETAILS", nullptr},
    {"QFileDialog", "Change to detail view mode", "MSG_LV_DETAILS", nullptr},
    {"QFileDialog", "&Delete", "EDIT_DELETE", nullptr},
    {"QFileDialog", "Forward", nullptr, "前进"},
    {"QFileDialog", "Go forward", nullptr, "前进"},
    {"QFileDialog", "&Rename", nullptr, "重命名(&R)"},
    {"QFileDialog", "Show &hidden files", nullptr, "显示隐藏的文件(&H)"},
    {"QFileDialog", "All Files (*)", nullptr, "所有文件 (*)"},
    {"QFileDialog", "Save As", nullptr, "另存为"},
    {"QFileDialog", "Directory:", nullptr, "文件夹:"},
    {"QFileDialog", "Files", nullptr, "文件"},
    {"QFileDialog", "Sidebar", nullptr, "位置"},
    {"QFileDialog", "List of places and bookmarks", nullptr, "位置和书签"},
    {"QFileSystemModel", "Name", "FLV_NAME", nullptr},
    {"QFileSystemModel", "Size", "FLV_SIZE", nullptr},
    {"QFileSystemModel", "Type", "FLV_TYPE", nullptr},
    {"QFileSystemModel", "Date Modified", "FLV_MODIFIED", nullptr},
    {"QFileSystemModel", "Computer", nullptr, "计算机"},
    {"QAbstractFileIconProvider", "Drive", "FLV_DRIVE", nullptr},
    {"QAbstractFileIconProvider", "Folder", nullptr, "文件夹"},
    // Fonts.
    {"QFontDialog", "Select Font", nullptr, "字体"},
    {"QFontDialog", "&Font", "FONTDLG_NAME", nullptr},
    {"QFontDialog", "Font st&yle", "FONTDLG_STYLE", nullptr},
    {"QFontDialog", "&Size", "FONTDLG_SIZE", nullptr},
    {"QFontDialog", "Sample", "FONTDLG_EXAMPLE", nullptr},
    {"QFontDialog", "Wr&iting System", "FONTDLG_SCRIPT", nullptr},
    {"QFontDialog", "Effects", nullptr, "效果"},
    {"QFontDialog", "Stri&keout", nullptr, "删除线(&K)"},
    {"QFontDialog", "&Underline", nullptr, "下划线(&U)"},
    {"QFontDatabase", "Normal", nullptr, "常规"},
    {"QFontDatabase", "Italic", nullptr, "斜体"},
    {"QFontDatabase", "Bold", nullptr, "粗体"},
    {"QFontDatabase", "Bold Italic", nullptr, "粗斜体"},
    {"QFontDatabase", "Oblique", nullptr, "倾斜"},
    {"QFontDatabase", "Any", nullptr, "任意"},
    {"QFontDatabase", "Latin", nullptr, "西文"},
    {"QFontDatabase", "Simplified Chinese", nullptr, "简体中文"},
    {"QFontDatabase", "Traditional Chinese", nullptr, "繁体中文"},
    // Colours.
    {"QColorDialog", "Select Color", nullptr, "改变颜色"},
    {"QColorDialog", "&Basic colors", "COLORGRID_CAP", nullptr},
    {"QColorDialog", "&Custom colors", "CUSTOMCOLORGRID_CAP", nullptr},
    {"QColorDialog", "&Add to Custom Colors", "ADDCUSTOMCOLORBUTTON_CAP", nullptr},
    {"QColorDialog", "Hu&e:", nullptr, "色调(&E):"},
    {"QColorDialog", "&Sat:", nullptr, "饱和度(&S):"},
    {"QColorDialog", "&Val:", nullptr, "亮度(&V):"},
    {"QColorDialog", "&Red:", nullptr, "红(&R):"},
    {"QColorDialog", "&Green:", nullptr, "绿(&G):"},
    {"QColorDialog", "Bl&ue:", nullptr, "蓝(&U):"},
    {"QColorDialog", "A&lpha channel:", nullptr, "透明度(&L):"},
    {"QColorDialog", "&HTML:", nullptr, "HTML(&H):"},
    {"QColorDialog", "&Pick Screen Color", nullptr, "屏幕取色(&P)"},
    // The pop-up menus of text fields and text panes.
    {"QLineEdit", "&Undo", "EDIT_UNDO", nullptr},
    {"QLineEdit", "Cu&t", "EDIT_CUT", nullptr},
    {"QLineEdit", "&Copy", "EDIT_COPY", nullptr},
    {"QLineEdit", "&Paste", "EDIT_PASTE", nullptr},
    {"QLineEdit", "Delete", "EDIT_DELETE", nullptr},
    {"QLineEdit", "Select All", "EDIT_SELECTALL", nullptr},
    {"QLineEdit", "&Redo", nullptr, "重做"},
    {"QWidgetTextControl", "&Undo", "EDIT_UNDO", nullptr},
    {"QWidgetTextControl", "Cu&t", "EDIT_CUT", nullptr},
    {"QWidgetTextControl", "&Copy", "EDIT_COPY", nullptr},
    {"QWidgetTextControl", "&Paste", "EDIT_PASTE", nullptr},
    {"QWidgetTextControl", "Delete", "EDIT_DELETE", nullptr},
    {"QWidgetTextControl", "Select All", "EDIT_SELECTALL", nullptr},
    {"QWidgetTextControl", "&Redo", nullptr, "重做"},
    {"QWidgetTextControl", "Copy &Link Location", nullptr, "复制链接地址(&L)"},
};

} // namespace

// Hands out the table itself, not a copy, in its written order; it is a namespace-scope object, so
// the reference stays valid for the rest of the program.
const std::vector<DialogText>& DialogTextTable() {
    return kTable;
}

// Linear search by exact, case-sensitive key, so "FIND_REPLACE_All" must be asked for with that
// spelling. A missing key comes back as itself, so DialogTextOf("NO_SUCH") shows "NO_SUCH" instead
// of an empty label.
QString DialogTextOf(std::string_view key) {
    // Rows are compared in table order, and the first equal key wins.
    for (const DialogText& row : kTable) {
        // The string_view is compared with the C string by contents, not by pointer.
        if (key == row.key) {
            return QString::fromUtf8(row.text);
        }
    }
    // The length is passed because a string_view need not end in a NUL.
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

// Disambiguation and plural count are ignored, so each context and source pair gets one answer
// whatever Qt passes for them.
QString DialogTranslator::translate(const char* context, const char* sourceText, const char*,
                                    int) const {
    // A missing context or source gets the null string, which leaves Qt's own text, and keeps
    // strcmp from reading a null pointer.
    if (context == nullptr || sourceText == nullptr) {
        return {};
    }
    // There is no index, so each lookup compares against every row before a miss; adding a row
    // needs nothing but the row.
    for (const QtText& row : kQtTexts) {
        if (std::strcmp(row.context, context) == 0 && std::strcmp(row.source, sourceText) == 0) {
            // A key goes through DialogTextOf, so a key absent from kTable would show up as the
            // key itself, for example "MSG_BTN_OK".
            return row.key != nullptr ? DialogTextOf(row.key) : QString::fromUtf8(row.text);
        }
    }
    return {}; // not ours: Qt keeps its own text
}

void InstallDialogTexts() {
    // QPointer turns null when the translator is destroyed along with its parent application, so a
    // later application can install a new one.
    static QPointer<DialogTranslator> installed;
    // Called before a QCoreApplication exists, this does nothing and leaves installed null, so a
    // later call still installs.
    if (installed || QCoreApplication::instance() == nullptr) {
        return;
    }
    // Set before installing, so dialogs made from now on are Qt's own widgets, whose texts go
    // through installed translators; native dialogs draw their own texts.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // Parented to the application, which owns and deletes it; the static pointer never owns it.
    installed = new DialogTranslator(QCoreApplication::instance());
    // From here on Qt asks this translator for the texts in every context; translate answers only
    // the pairs listed in kQtTexts.
    QCoreApplication::installTranslator(installed);
}

} // namespace platform
