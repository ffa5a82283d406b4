#include "workbench/librarysortdialog.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <cstdlib>

namespace workbench {
namespace {

constexpr int kClientWidth = 236;
constexpr int kClientHeight = 435;
constexpr int kListHeight = 364;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonTop = 388;
/// How far the pointer moves with the button held before a drag begins.
constexpr int kDragThreshold = 10;
constexpr int kDropMarkHeight = 2;

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, int left) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, kButtonTop, kButtonWidth, kButtonHeight);
    return button;
}

} // namespace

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

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setToolTip(QStringLiteral("列表项"));
    ListBox1->setGeometry(0, 0, kClientWidth, kListHeight);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setDragEnabled(false);
    ListBox1->addItems(names);
    ListBox1->viewport()->installEventFilter(this);
    ListBox1->installEventFilter(this);
    m_dropMark = new QWidget(ListBox1->viewport());
    m_dropMark->setObjectName(QStringLiteral("DropMark"));
    m_dropMark->setAutoFillBackground(true);
    m_dropMark->setBackgroundRole(QPalette::Highlight);
    m_dropMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dropMark->hide();

    const int gap = (kClientWidth - 2 * kButtonWidth) / 3;
    OK = makeButton(this, "OK", QStringLiteral("确认"), gap);
    No = makeButton(this, "No", QStringLiteral("取消"), 2 * gap + kButtonWidth);
    OK->setDefault(true);
    connect(OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(No, &QPushButton::clicked, this, &QDialog::reject);
}

QStringList LibrarySortDialog::lines() const {
    QStringList names;
    for (int row = 0; row < ListBox1->count(); ++row) {
        names << ListBox1->item(row)->text();
    }
    return names;
}

int LibrarySortDialog::dropRow(const QPoint& at) const {
    const int count = ListBox1->count();
    const QModelIndex under = ListBox1->indexAt(at);
    // Below the last line the target is the line count.
    const int target = under.isValid() ? under.row() : count;
    return SortDropRow(target, ListBox1->currentRow(), count);
}

void LibrarySortDialog::ListBox1DragDrop(const QPoint& at) {
    const int row = dropRow(at);
    if (row < 0) {
        return;
    }
    QListWidgetItem* line = ListBox1->takeItem(ListBox1->currentRow());
    ListBox1->insertItem(row, line);
    ListBox1->setCurrentRow(row);
}

void LibrarySortDialog::showDropMark(const QPoint& at) {
    const int row = ListBox1->viewport()->rect().contains(at) ? dropRow(at) : -1;
    if (row < 0) {
        m_dropMark->hide();
        return;
    }
    // A line moved down goes after the line now at `row`, one moved up
    // before it.
    const QRect line = ListBox1->visualItemRect(ListBox1->item(row));
    const int y = row > ListBox1->currentRow() ? line.bottom() : line.top();
    m_dropMark->setGeometry(0, y, ListBox1->viewport()->width(), kDropMarkHeight);
    m_dropMark->show();
    m_dropMark->raise();
}

bool LibrarySortDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListBox1->viewport() || watched == ListBox1) {
        return listEvent(event);
    }
    return QDialog::eventFilter(watched, event);
}

bool LibrarySortDialog::listEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_drag = {true, false, mouse->position().toPoint()};
        }
        return false; // the press selects the line under the pointer
    }
    case QEvent::MouseMove: {
        if (!m_drag.pending) {
            return false;
        }
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!(mouse->buttons() & Qt::LeftButton)) {
            endDrag();
            return false;
        }
        const QPoint moved = mouse->position().toPoint() - m_drag.start;
        if (!m_drag.active &&
            (std::abs(moved.x()) >= kDragThreshold || std::abs(moved.y()) >= kDragThreshold)) {
            m_drag.active = true;
            ListBox1->viewport()->setCursor(Qt::DragMoveCursor);
        }
        if (m_drag.active) {
            showDropMark(mouse->position().toPoint());
        }
        // While the button is held the selection stays on the dragged line.
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !m_drag.pending) {
            return false;
        }
        const bool active = m_drag.active;
        endDrag();
        const QPoint at = mouse->position().toPoint();
        // Only a drop on the list itself moves the line.
        if (active && ListBox1->viewport()->rect().contains(at)) {
            ListBox1DragDrop(at);
        }
        return active;
    }
    case QEvent::KeyPress:
        if (m_drag.active && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            endDrag(); // Escape ends the drag, not the dialog
            return true;
        }
        return false;
    default:
        return false;
    }
}

void LibrarySortDialog::endDrag() {
    m_drag = {};
    m_dropMark->hide();
    ListBox1->viewport()->unsetCursor();
}

} // namespace workbench
