/*
 * Turns a left-button press on the list into a drag of its current row, all through the event
 * filter on the list and its viewport. A press sets m_drag pending, moves past the threshold make
 * it active, set the drag cursor and start the scroll timer, and each active move calls dragOver,
 * which asks targetRow and places the mark. The release clears m_drag before the optional re-sent
 * release and the dropped handler, so both see the drag already ended.
 */
#include "workbench/rowdragcontroller.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <cstdlib>

namespace workbench {

// The test is per axis, not by distance: from (0,0), a pointer at (9,9) has not passed, while one
// at (10,0) has.
bool RowDragThresholdPassed(const QPoint& start, const QPoint& at) {
    return std::abs(at.x() - start.x()) >= kRowDragThreshold ||
           std::abs(at.y() - start.y()) >= kRowDragThreshold;
}

int DropMarkTop(const QRect& row, bool up, DropMarkPlacement placement) {
    if (placement == DropMarkPlacement::FromEdge) {
        return up ? row.top() : row.bottom();
    }
    return std::max(0, up ? row.top() : row.bottom() + 1 - kDropMarkHeight);
}

RowDragController::RowDragController(QAbstractItemView* list, Options options, Handlers handlers)
    : QObject(list), m_list(list), m_options(options), m_handlers(std::move(handlers)),
      m_dropMark(new QWidget(list->viewport())) {
    // A child of the viewport, so its geometry is in the same viewport coordinates as the pointer
    // positions and visualRect.
    m_dropMark->setObjectName(QStringLiteral("DropMark"));
    m_dropMark->setAutoFillBackground(true);
    m_dropMark->setBackgroundRole(QPalette::Highlight);
    // Lets a press or move over the mark reach the viewport beneath it.
    m_dropMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dropMark->hide();
    m_scroll.setInterval(kRowDragScrollMs);
    connect(&m_scroll, &QTimer::timeout, this, &RowDragController::scrollWhileDragging);
    list->viewport()->installEventFilter(this);
    list->installEventFilter(this);
}

bool RowDragController::dragOver(const QPoint& at) {
    const int target = m_handlers.targetRow(at);
    showDropMark(target);
    if (m_options.applicationCursor) {
        QApplication::changeOverrideCursor(target >= 0 ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
    }
    return target >= 0;
}

void RowDragController::showDropMark(int target) {
    if (target < 0) {
        m_dropMark->hide();
        return;
    }
    // Where the row will stand: above the target row when it moves up,
    // below it when it moves down.
    const QRect row = m_list->visualRect(m_list->model()->index(target, 0, m_list->rootIndex()));
    // The current row is the dragged one, because the press was passed on to the list, which made
    // the pressed row current.
    const bool up = target < m_list->currentIndex().row();
    m_dropMark->setGeometry(0, DropMarkTop(row, up, m_options.markPlacement),
                            m_list->viewport()->width(), kDropMarkHeight);
    m_dropMark->show();
    m_dropMark->raise();
}

// The override cursor is pushed only when a drag becomes active, so it is popped only then.
// Popping it for a mere press would take off a cursor this controller never set.
void RowDragController::releaseCursor() {
    if (m_options.applicationCursor) {
        if (m_drag.active) {
            QApplication::restoreOverrideCursor();
        }
    } else {
        m_list->viewport()->unsetCursor();
    }
}

void RowDragController::endDrag() {
    releaseCursor();
    // Resetting clears pending as well, so moves after this are passed on to the list again.
    m_drag = {};
    m_scroll.stop();
    m_dropMark->hide();
}

void RowDragController::cancel() {
    if (!m_options.cancelHoldsPress) {
        endDrag();
        return;
    }
    releaseCursor();
    // Pending stays set, so moves are still consumed and the release is still taken here. Because
    // cancelled blocks reactivation, that release drops nothing.
    m_drag.active = false;
    m_drag.cancelled = true; // until the button is released
    m_scroll.stop();
    m_dropMark->hide();
}

void RowDragController::scrollWhileDragging() {
    if (!m_drag.active) {
        m_scroll.stop();
        return;
    }
    QScrollBar* bar = m_list->verticalScrollBar();
    const int height = m_list->viewport()->height();
    // Runs every kRowDragScrollMs: one single step up when the last pointer y is above the
    // viewport, one step down when it is at or below its height. dragOver then runs again because
    // other rows now lie under the same point.
    if (m_drag.last.y() < 0) {
        bar->setValue(bar->value() - bar->singleStep());
    } else if (m_drag.last.y() >= height) {
        bar->setValue(bar->value() + bar->singleStep());
    } else {
        return;
    }
    dragOver(m_drag.last);
}

bool RowDragController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list) {
        // Escape, or losing the focus to another window when so configured,
        // ends a drag without a drop.
        const bool escape = event->type() == QEvent::KeyPress &&
                            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        const bool focusOut = m_options.cancelOnFocusOut && event->type() == QEvent::FocusOut;
        if (m_drag.active && (escape || focusOut)) {
            cancel();
            // A focus loss is not consumed, so the list still handles it.
            return escape; // Escape ends the drag, not the dialog or window
        }
        return m_options.mouseOnFrame && mouseEvent(event);
    }
    if (watched == m_list->viewport()) {
        return mouseEvent(event);
    }
    return false;
}

bool RowDragController::mouseEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        // The handler hears every button, but only a left press starts a drag.
        const bool mayStart = !m_handlers.pressed || m_handlers.pressed(mouse->button(), at);
        if (mayStart && mouse->button() == Qt::LeftButton) {
            m_drag = {true, false, false, at, at};
        }
        return false; // the list makes the pressed row current
    }
    case QEvent::MouseMove: {
        if (!m_drag.pending) {
            return false;
        }
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The button was let go without this filter seeing the release.
        if (!(mouse->buttons() & Qt::LeftButton)) {
            if (m_options.endWithoutButton) {
                endDrag();
            }
            return false;
        }
        const QPoint at = mouse->position().toPoint();
        m_drag.last = at;
        if (!m_drag.active && !m_drag.cancelled && RowDragThresholdPassed(m_drag.start, at)) {
            m_drag.active = true;
            if (m_options.applicationCursor) {
                QApplication::setOverrideCursor(Qt::DragMoveCursor);
            } else {
                m_list->viewport()->setCursor(Qt::DragMoveCursor);
            }
            if (m_options.scrollWhileDragging) {
                m_scroll.start();
            }
        }
        if (m_drag.active) {
            dragOver(at);
        }
        // While the button is held the list does not select as the pointer
        // moves: the press started a drag, not a selection.
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_drag.pending || mouse->button() != Qt::LeftButton) {
            return false;
        }
        // Read before endDrag resets m_drag.
        const bool drop = m_drag.active;
        const QPoint start = m_drag.start;
        const QPoint at = mouse->position().toPoint();
        endDrag();
        if (m_options.resendRelease) {
            QWidget* viewport = m_list->viewport();
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(start),
                                viewport->mapToGlobal(QPointF(start)), Qt::LeftButton, Qt::NoButton,
                                mouse->modifiers());
            QCoreApplication::sendEvent(viewport, &release);
        }
        // Without dropOnlyInsideList, a release outside the viewport still drops.
        if (drop && (!m_options.dropOnlyInsideList || m_list->viewport()->rect().contains(at))) {
            m_handlers.dropped(at);
        }
        // Without the re-sent release the list ends a press that was no
        // drag itself.
        return m_options.resendRelease || drop;
    }
    default:
        return false;
    }
}

} // namespace workbench
