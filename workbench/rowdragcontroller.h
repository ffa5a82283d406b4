// RowDragController: moving one row of a list to another place by dragging it
// with the left button. The entry list of the main window and the list of the
// library sort dialog share it; the options say where they differ.
#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>
#include <functional>

class QAbstractItemView;
class QRect;
class QWidget;

namespace workbench {

/// How far the pointer moves with the button held before a drag begins.
inline constexpr int kRowDragThreshold = 10;
/// How often the list scrolls while the pointer is held above or below it.
inline constexpr int kRowDragScrollMs = 50;
/// The height of the bar that marks where the dragged row would go.
inline constexpr int kDropMarkHeight = 2;

/// Whether the pointer, pressed at `start` and now at `at`, has moved far
/// enough for a drag to begin (kRowDragThreshold in either direction).
bool RowDragThresholdPassed(const QPoint& start, const QPoint& at);

/// Where the drop mark is placed against the row it marks.
enum class DropMarkPlacement {
    /// Within the row: on its first pixel line when the dragged row moves up,
    /// ending on its last when it moves down; never above the viewport.
    InsideRow,
    /// From the row's edge: from its first pixel line when the dragged row
    /// moves up, from its last when it moves down.
    FromEdge,
};

/// The top of the drop mark for a move to the row whose rectangle is `row`,
/// upwards when `up`.
int DropMarkTop(const QRect& row, bool up, DropMarkPlacement placement);

class RowDragController final : public QObject {
    Q_OBJECT
public:
    struct Options {
        /// The drag cursor is the application's, over every window, and shows
        /// whether a drop under the pointer moves the row; otherwise it is
        /// the list's own and stays the same.
        bool applicationCursor = false;
        /// The list scrolls one step at a time while the pointer is held
        /// above or below it.
        bool scrollWhileDragging = false;
        /// Losing the focus cancels the drag as Escape does.
        bool cancelOnFocusOut = false;
        /// A cancelled drag keeps the press until the button is released: the
        /// pointer's moves select nothing and its release drops nothing.
        /// Otherwise cancelling ends the press at once.
        bool cancelHoldsPress = false;
        /// On release the list is sent a release at the press point, so that
        /// it ends its press where it began and the drop point selects
        /// nothing of its own accord.
        bool resendRelease = false;
        /// A drop counts only inside the list's viewport.
        bool dropOnlyInsideList = false;
        /// A move of the pointer without the left button ends the drag.
        bool endWithoutButton = false;
        /// Presses, moves and releases on the list's frame count as on its
        /// viewport.
        bool mouseOnFrame = false;
        DropMarkPlacement markPlacement = DropMarkPlacement::FromEdge;
    };

    struct Handlers {
        /// Told of every press on the list; whether a press of the left
        /// button at `at` may begin a drag. Unset: every press may.
        std::function<bool(Qt::MouseButton button, const QPoint& at)> pressed;
        /// The row the dragged row goes to when dropped at `at` (viewport
        /// coordinates), or -1 when it would not move.
        std::function<int(const QPoint& at)> targetRow;
        /// The dragged row was dropped at `at`.
        std::function<void(const QPoint& at)> dropped;
    };

    /// Drags the current row of `list`; watches the list and its viewport
    /// and is owned by the list.
    RowDragController(QAbstractItemView* list, Options options, Handlers handlers);

    /// Whether a row is being dragged (the pointer moved far enough).
    bool isDragging() const { return m_drag.active; }
    /// Marks where a drop at `at` would put the dragged row and sets the
    /// cursor to match; whether the row moves there.
    bool dragOver(const QPoint& at);
    /// Ends the press and any drag without a drop.
    void endDrag();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool mouseEvent(QEvent* event);
    /// Escape, or (when so configured) losing the focus, during a drag.
    void cancel();
    void showDropMark(int target);
    void releaseCursor();
    void scrollWhileDragging();

    QAbstractItemView* m_list;
    Options m_options;
    Handlers m_handlers;
    QWidget* m_dropMark;
    QTimer m_scroll;
    /// Pending from the press of the left button, active once the pointer
    /// has moved far enough, cancelled by Escape until the release.
    struct Drag {
        bool pending = false;
        bool active = false;
        bool cancelled = false;
        QPoint start;
        QPoint last;
    } m_drag;
};

} // namespace workbench
