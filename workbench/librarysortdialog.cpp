/*
 * Builds the fixed-size sort dialog: a single-selection list filled once with the names, 确认 and 取消
 * below it, and a RowDragController that turns dragging a line into a move. While dragging, the
 * controller asks for the target row through a callback that uses dropRow; on a drop it calls
 * dropSelectedLine. Both reduce to SortDropRow, which maps the row under the pointer and the
 * selected row to the row to move to. lines() reads back the list's present order.
 */
#include "workbench/librarysortdialog.h"

#include "workbench/rowdragcontroller.h"

#include <QListWidget>
#include <QPushButton>

namespace workbench {
namespace {

// Sizes are in pixels: the list takes the top 364, and the 25-pixel buttons start at 388, so they
// end at 413 of 435.
constexpr int kClientWidth = 236;
constexpr int kClientHeight = 435;
constexpr int kListHeight = 364;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonTop = 388;

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, int left) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, kButtonTop, kButtonWidth, kButtonHeight);
    return button;
}

} // namespace

// Example with count 5 and selected 1: target 5 (below the last line) becomes 4, and target 1
// gives -1. With selected 4, target 5 clamps to 4, the line itself, so -1.
int SortDropRow(int target, int selected, int count) {
    if (target < 0 || target == selected || selected < 0 || selected >= count) {
        return -1;
    }
    const int row = target > count - 1 ? count - 1 : target;
    return row == selected ? -1 : row;
}

LibrarySortDialog::LibrarySortDialog(const QStringList& names, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("SDPaiXu"));
    setWindowTitle(QStringLiteral("排序:"));
    setFixedSize(kClientWidth, kClientHeight);

    libraryList = new QListWidget(this);
    libraryList->setObjectName(QStringLiteral("libraryList"));
    libraryList->setToolTip(QStringLiteral("列表项"));
    libraryList->setGeometry(0, 0, kClientWidth, kListHeight);
    libraryList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt's own item dragging is off, which leaves moves to the RowDragController set up below.
    libraryList->setDragEnabled(false);
    libraryList->addItems(names);
    // Dragging a line puts it into another place. The drag cursor shows on
    // the list only, and only a drop on the list moves the line.
    RowDragController::Options drag;
    drag.dropOnlyInsideList = true;
    drag.endWithoutButton = true;
    drag.mouseOnFrame = true;
    drag.markPlacement = DropMarkPlacement::FromEdge;
    // The controller is not stored in a member. It gets no first callback, a drop-row callback
    // that answers -1 outside the viewport, and the drop action.
    new RowDragController(libraryList, drag,
                          {nullptr,
                           [this](const QPoint& at) {
                               return libraryList->viewport()->rect().contains(at) ? dropRow(at)
                                                                                   : -1;
                           },
                           [this](const QPoint& at) { dropSelectedLine(at); }});

    // Two 75-pixel buttons share 236 pixels with three equal gaps: (236 - 150) / 3 = 28. So 确认
    // spans 28 to 103 and 取消 spans 131 to 206.
    const int gap = (kClientWidth - 2 * kButtonWidth) / 3;
    okButton = makeButton(this, "okButton", QStringLiteral("确认"), gap);
    cancelButton = makeButton(this, "cancelButton", QStringLiteral("取消"), 2 * gap + kButtonWidth);
    // As the default button, okButton is pressed by Enter anywhere in the dialog.
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

QStringList LibrarySortDialog::lines() const {
    QStringList names;
    for (int row = 0; row < libraryList->count(); ++row) {
        names << libraryList->item(row)->text();
    }
    return names;
}

int LibrarySortDialog::dropRow(const QPoint& at) const {
    const int count = libraryList->count();
    const QModelIndex under = libraryList->indexAt(at);
    // Below the last line the target is the line count.
    const int target = under.isValid() ? under.row() : count;
    // currentRow is the line being moved, so with no selection it is -1 and SortDropRow answers
    // -1.
    return SortDropRow(target, libraryList->currentRow(), count);
}

void LibrarySortDialog::dropSelectedLine(const QPoint& at) {
    const int row = dropRow(at);
    if (row < 0) {
        return;
    }
    // Example: in A B C D E with B selected, a drop on D (row 3) takes B out, leaving A C D E.
    // Inserting at 3 then gives A C D B E, and row 3 is selected.
    QListWidgetItem* line = libraryList->takeItem(libraryList->currentRow());
    libraryList->insertItem(row, line);
    libraryList->setCurrentRow(row);
}

} // namespace workbench
