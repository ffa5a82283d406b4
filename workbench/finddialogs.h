// The find dialog FindDialog ("查找") and the replace dialog ReplaceDialog
// ("替换") of the main window: non-modal, kept between uses with their own
// texts and options. The search always runs forward, so the direction group
// is present but hidden and disabled. The buttons only announce themselves;
// the main window does the work in its active editor.
#pragma once

#include "workbench/findstep.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace workbench {

/// Texts of the two dialogs.
inline constexpr const char* kFindCaption = "查找";
inline constexpr const char* kReplaceCaption = "替换";
inline constexpr const char* kFindWhatLabel = "查找内容:";
inline constexpr const char* kReplaceWithLabel = "替换内容:";
inline constexpr const char* kMatchCaseText = "区分大小写";
inline constexpr const char* kWholeWordText = "全字匹配";
inline constexpr const char* kFindNextText = "下一个";
inline constexpr const char* kReplaceText = "替换";
inline constexpr const char* kReplaceAllText = "替换全部";
inline constexpr const char* kCloseText = "关闭";
inline constexpr const char* kDirectionText = "方向";
inline constexpr const char* kDirectionUpText = "向上";
inline constexpr const char* kDirectionDownText = "向下";

/// What the find and the replace dialog share: the search text, the two
/// options, 下一个, 关闭 and the hidden direction group.
class FindDialogBase : public QDialog {
    Q_OBJECT
public:
    QString findText() const;
    void setFindText(const QString& text);
    FindOptions options() const;
    void setOptions(FindOptions options);

    QLineEdit* FindEdit = nullptr;
    QCheckBox* MatchCase = nullptr;
    QCheckBox* WholeWord = nullptr;
    QGroupBox* Direction = nullptr;
    QPushButton* FindNext = nullptr;
    QPushButton* Close = nullptr;

signals:
    /// 下一个.
    void findNextClicked();

protected:
    FindDialogBase(QWidget* owner, const char* name, const char* caption);
    /// Lays out the search text, `extraRows` below it, the options and the
    /// buttons (下一个 first, then `extraButtons`, then 关闭).
    void build(const QList<QPair<QString, QWidget*>>& extraRows,
               const QList<QPushButton*>& extraButtons);
};

class FindDialog final : public FindDialogBase {
    Q_OBJECT
public:
    explicit FindDialog(QWidget* owner);
};

class ReplaceDialog final : public FindDialogBase {
    Q_OBJECT
public:
    explicit ReplaceDialog(QWidget* owner);

    QString replaceText() const;
    void setReplaceText(const QString& text);

    QLineEdit* ReplaceEdit = nullptr;
    QPushButton* Replace = nullptr;
    QPushButton* ReplaceAll = nullptr;

signals:
    /// 替换 (`all` false) or 替换全部 (`all` true): the replace event.
    void replaceClicked(bool all);
};

} // namespace workbench
