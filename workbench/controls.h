// Small controls of the main window that Qt does not have as such: the page
// arrows beside the library selector and the clickable margins around the
// text panes.
#pragma once

#include <QFrame>
#include <QTimer>
#include <QWidget>

class QToolButton;

namespace workbench {

/// Two horizontal arrows keeping a position between 0 and a maximum. A press
/// steps the position by one (right: up, left: down), never past the bounds;
/// holding an arrow keeps stepping, first after 500 ms, then every 100 ms.
/// Only the release reports the position, through released().
class PageArrows final : public QWidget {
    Q_OBJECT
public:
    explicit PageArrows(QWidget* parent = nullptr);

    int position() const { return m_position; }
    int maximum() const { return m_maximum; }
    /// Sets the position; a value outside 0 … maximum is ignored.
    void setPosition(int position);
    /// Sets the maximum (below 0: no position to step to); the position is
    /// kept within the new bounds.
    void setMaximum(int maximum);

    QToolButton* leftArrow() const { return m_left; }
    QToolButton* rightArrow() const { return m_right; }

signals:
    void released(int position);

private:
    void press(int step);
    void repeat();
    void release();

    QToolButton* m_left;
    QToolButton* m_right;
    QTimer m_repeat;
    int m_step = 0;
    int m_position = 0;
    int m_maximum = 0;
};

/// A plain panel that reports a mouse press (the margins of the text panes
/// focus their pane).
class MarginPanel final : public QFrame {
    Q_OBJECT
public:
    using QFrame::QFrame;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace workbench
