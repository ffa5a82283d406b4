// The reader's chapter list: fixed rows, each drawn by its owner, and a
// signal when the right mouse button is released over it (a right press
// does not select a row).
#pragma once

#include <QListWidget>
#include <QStyle>
#include <functional>

namespace reader {

/// What a row's owner draws: row `row` in `rect` of the list's viewport.
using DrawRow = std::function<void(QPainter&, int row, const QRect& rect, QStyle::State state)>;

class ChapterList final : public QListWidget {
    Q_OBJECT
public:
    ChapterList(int rowHeight, DrawRow drawRow, QWidget* parent = nullptr);

    int rowHeight() const { return m_rowHeight; }

signals:
    /// The right button was released at `position` (viewport coordinates).
    void rightButtonReleased(QPoint position);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_rowHeight;
};

} // namespace reader
