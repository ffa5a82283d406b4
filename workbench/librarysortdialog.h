// LibrarySortDialog, the sort dialog of the library selector: the category's library
// names in a list whose lines the user puts into a new order by dragging,
// then 确认 or 取消. The dialog exists only while it is shown.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace workbench {

/// Where a line dragged from row `selected` goes when dropped on `target`
/// (the row under the pointer, or `count` below the last line): the new row,
/// or -1 when nothing moves (a negative target or the line itself). A target
/// past the last line becomes the last line.
int SortDropRow(int target, int selected, int count);

class LibrarySortDialog final : public QDialog {
    Q_OBJECT
public:
    /// The dialog over `parent` (centred on it, styled like it) listing `names`.
    LibrarySortDialog(const QStringList& names, QWidget* parent);

    /// The lines of the list, in their present order.
    QStringList lines() const;

    QListWidget* libraryList = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

    /// A drop at `at` (viewport coordinates of libraryList) of the selected line.
    void dropSelectedLine(const QPoint& at);

private:
    /// The row the selected line goes to when dropped at `at`, or -1.
    int dropRow(const QPoint& at) const;
};

} // namespace workbench
