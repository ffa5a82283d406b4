/*
 * Hands the painting of every chapter row to the owner's DrawRow through a private delegate that
 * also gives every row the same height, and reroutes the right mouse button: a press is swallowed
 * so it never changes the selection, and the release is emitted as rightButtonReleased instead of
 * reaching the list; other buttons take the list's usual path.
 */
#include "reader/chapterlist.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace reader {
namespace {

class RowDelegate final : public QStyledItemDelegate {
public:
    RowDelegate(int rowHeight, DrawRow drawRow, QObject* parent)
        : QStyledItemDelegate(parent), m_rowHeight(rowHeight), m_drawRow(std::move(drawRow)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The save and restore keep any pen, brush or clip the owner's drawing sets from carrying
        // over to the next row.
        painter->save();
        m_drawRow(*painter, index.row(), option.rect, option.state);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // Only the height varies with construction; the width of 1 asks for no room beyond what
        // the list gives, and the horizontal scroll bar is off anyway.
        return {1, m_rowHeight};
    }

private:
    int m_rowHeight;
    DrawRow m_drawRow;
};

} // namespace

ChapterList::ChapterList(int rowHeight, DrawRow drawRow, QWidget* parent)
    : QListWidget(parent), m_rowHeight(rowHeight) {
    setItemDelegate(new RowDelegate(rowHeight, std::move(drawRow), this));
    // Every row's hint is the same, so the list may size all rows from one.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    QPalette white = palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Text, Qt::black);
    setPalette(white);
}

void ChapterList::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept(); // the right button opens the menu; it selects nothing
        return;
    }
    QListWidget::mousePressEvent(event);
}

void ChapterList::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        // Accepting and returning keeps the list's own release handling from running for the right
        // button.
        emit rightButtonReleased(event->position().toPoint());
        return;
    }
    QListWidget::mouseReleaseEvent(event);
}

} // namespace reader
