// The row-drag controller on a real list, offscreen: when a drag begins, what
// the drop mark and the cursor show, where a drop counts, and how Escape,
// losing the focus and a move without the button end it, with the options
// of the entry list and of the library sort dialog.
#include "isolatedtestmain.h"
#include "workbench/rowdragcontroller.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QtTest>
#include <vector>

using workbench::DropMarkPlacement;
using workbench::RowDragController;

namespace {

// Builds a mouse event at a point given in the widget's own coordinates, maps it to global
// coordinates, and delivers it with sendEvent. It therefore reaches the widget, and anything
// watching its events, before the call returns, without moving a real pointer.
void Mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
           Qt::MouseButtons held) {
    // `button` is the button whose state changes with this event. `held` is the set of buttons
    // down after it: for a release that is none, and for a move it is whatever is still pressed.
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

/// A list of five lines with a controller whose target is the line under the
/// pointer (when it is not the current line) and which records its drops.
struct DragList {
    QListWidget list;
    RowDragController* drag = nullptr;
    // Every point the drop callback received, in order. The tests expect either exactly one point
    // or none.
    std::vector<QPoint> drops;
    // Counts calls of the press callback. That callback accepts every press by returning true.
    int presses = 0;

    explicit DragList(RowDragController::Options options) {
        // At 200 by 200 all five lines fit, so nothing scrolls unless a test shrinks the list.
        list.resize(200, 200);
        list.addItems({"一", "二", "三", "四", "五"});
        // Row 0 is current and is the row being dragged. The target callback answers -1 over it,
        // which the tests see as the forbidden cursor and a hidden mark.
        list.setCurrentRow(0);
        drag = new RowDragController(&list, options,
                                     {[this](Qt::MouseButton, const QPoint&) {
                                          ++presses;
                                          return true;
                                      },
                                      [this](const QPoint& at) {
                                          // The target is the row under the point, or -1 where
                                          // there is no row (below the last line or outside the
                                          // viewport) and over the current row. For example,
                                          // centre(2) gives 2 and centre(0) gives -1.
                                          const QModelIndex under = list.indexAt(at);
                                          return under.isValid() && under.row() != list.currentRow()
                                                     ? under.row()
                                                     : -1;
                                      },
                                      [this](const QPoint& at) { drops.push_back(at); }});
        // Showing the list is what makes visualItemRect, mapToGlobal and isVisibleTo give real
        // answers offscreen.
        list.show();
    }
    QWidget* viewport() { return list.viewport(); }
    // The mark is found by its object name among the viewport's children. The tests dereference
    // the result, so they rely on a drag having made it there.
    QWidget* mark() { return list.viewport()->findChild<QWidget*>(QStringLiteral("DropMark")); }
    QPoint centre(int row) { return list.visualItemRect(list.item(row)).center(); }
    void press(QPoint at) {
        Mouse(viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    }
    void move(QPoint at, Qt::MouseButtons held = Qt::LeftButton) {
        // Moves carry NoButton as the changing button. `held` defaults to the left button, meaning
        // a drag in progress; passing NoButton stands for a button let go somewhere the list did
        // not see.
        Mouse(viewport(), QEvent::MouseMove, at, Qt::NoButton, held);
    }
    void release(QPoint at) {
        Mouse(viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
};

// The entry list's options: the application-wide override cursor, scrolling while dragging,
// cancelling on focus out, Escape holding the press, the release resent to the list, and the mark
// inside the row.
RowDragController::Options EntryListOptions() {
    RowDragController::Options options;
    options.applicationCursor = true;
    options.scrollWhileDragging = true;
    options.cancelOnFocusOut = true;
    options.cancelHoldsPress = true;
    options.resendRelease = true;
    options.markPlacement = DropMarkPlacement::InsideRow;
    return options;
}

// The sort dialog's options: drops count only inside the list, and a move without the button ends
// the drag. The mark placement is left at its default, and no application cursor is used, so the
// cursor is set on the viewport itself.
RowDragController::Options SortListOptions() {
    RowDragController::Options options;
    options.dropOnlyInsideList = true;
    options.endWithoutButton = true;
    options.mouseOnFrame = true;
    return options;
}

} // namespace

class RowDragTest : public QObject {
    Q_OBJECT
private slots:
    // QApplication keeps the override cursors as a stack. Popping all of them means a test that
    // fails mid-drag cannot spoil the cursor checks of the next one.
    void cleanup() {
        while (QApplication::overrideCursor() != nullptr) {
            QApplication::restoreOverrideCursor();
        }
    }

    // Starting from (5,5): a move of 9 in both x and y does not pass, 10 in x passes, -10 in y
    // passes, and -9 in both does not. So the distance counts in either direction on each axis.
    void thresholdIsTenPixelsEitherWay() {
        QVERIFY(!workbench::RowDragThresholdPassed({5, 5}, {14, 14}));
        QVERIFY(workbench::RowDragThresholdPassed({5, 5}, {15, 5}));
        QVERIFY(workbench::RowDragThresholdPassed({5, 5}, {5, -5}));
        QVERIFY(!workbench::RowDragThresholdPassed({5, 5}, {-4, -4}));
    }

    // Over a row from 20 to 35, the mark for "above" starts at 20 under both placements. For
    // "below" it starts at 34 inside the row, and at 35 from the edge, which is bottom()+1, the
    // first pixel after the row.
    void dropMarkStandsInsideOrFromTheEdge() {
        const QRect row(0, 20, 100, 16); // rows 20 to 35
        QCOMPARE(workbench::DropMarkTop(row, true, DropMarkPlacement::InsideRow), 20);
        QCOMPARE(workbench::DropMarkTop(row, false, DropMarkPlacement::InsideRow), 34);
        QCOMPARE(workbench::DropMarkTop(row, true, DropMarkPlacement::FromEdge), 20);
        QCOMPARE(workbench::DropMarkTop(row, false, DropMarkPlacement::FromEdge), 35);
        // Inside the row never above the viewport; from the edge as it is.
        const QRect above(0, -10, 100, 16);
        // A row starting at -10 puts an inside mark at 0, at the top of the viewport, while the
        // from-edge mark keeps -10.
        QCOMPARE(workbench::DropMarkTop(above, true, DropMarkPlacement::InsideRow), 0);
        QCOMPARE(workbench::DropMarkTop(above, true, DropMarkPlacement::FromEdge), -10);
    }

    void entryListDragUsesTheApplicationCursorAndDrops() {
        DragList f(EntryListOptions());
        const QPoint start = f.centre(0);
        f.press(start);
        QCOMPARE(f.presses, 1);
        // Nine pixels down is below the ten-pixel threshold, so no drag starts and no cursor is
        // pushed.
        f.move(start + QPoint(0, 9));
        QVERIFY(!f.drag->isDragging());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // Two rows down passes the threshold, starting the drag and pushing DragMoveCursor.
        f.move(f.centre(2));
        QVERIFY(f.drag->isDragging());
        QVERIFY(QApplication::overrideCursor() != nullptr);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::DragMoveCursor);
        QVERIFY(f.mark()->isVisibleTo(&f.list));
        const QRect third = f.list.visualItemRect(f.list.item(2));
        // The mark's top is the row's bottom()+1 minus the mark height, so the mark ends on the
        // row's last pixel, as the inside placement gives for a drop below.
        QCOMPARE(f.mark()->y(), third.bottom() + 1 - workbench::kDropMarkHeight);
        // Over the dragged row itself nothing moves: the cursor says so.
        f.move(f.centre(0) + QPoint(0, 1));
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
        QVERIFY(!f.mark()->isVisibleTo(&f.list));
        f.move(f.centre(3));
        // The release over row 3 reaches the drop callback once, with the release point.
        f.release(f.centre(3));
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QVERIFY(!f.mark()->isVisibleTo(&f.list));
        QCOMPARE(f.drops, std::vector<QPoint>({f.centre(3)}));
        // The list was sent the release where the press began: the row
        // pressed stays current.
        QCOMPARE(f.list.currentRow(), 0);
    }

    void entryListEscapeHoldsThePressUntilRelease() {
        DragList f(EntryListOptions());
        f.press(f.centre(0));
        f.move(f.centre(2));
        // keyClick both presses and releases Escape on the list while the left button is still
        // held.
        QTest::keyClick(&f.list, Qt::Key_Escape);
        QVERIFY(!f.drag->isDragging());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QVERIFY(!f.mark()->isVisibleTo(&f.list));
        // Moving on does not start the drag again, nor select.
        f.move(f.centre(4));
        QVERIFY(!f.drag->isDragging());
        QCOMPARE(f.list.currentRow(), 0);
        f.release(f.centre(4));
        // A release after the cancel records no drop.
        QVERIFY(f.drops.empty());
    }

    void entryListFocusOutCancels() {
        DragList f(EntryListOptions());
        f.press(f.centre(0));
        f.move(f.centre(2));
        // The focus-out event is sent directly, so no real focus change is needed to end the drag.
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(&f.list, &out);
        QVERIFY(!f.drag->isDragging());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        f.release(f.centre(2));
        QVERIFY(f.drops.empty());
    }

    void entryListScrollsWhileThePointerIsBelow() {
        DragList f(EntryListOptions());
        // A height of three rows includes the frame, so the viewport shows fewer than the five
        // rows and the scroll bar gets a range.
        f.list.resize(200, 3 * f.list.visualItemRect(f.list.item(0)).height());
        QScrollBar* bar = f.list.verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        f.press(f.centre(0));
        // This point lies five pixels below the viewport, outside the list.
        f.move(QPoint(f.centre(0).x(), f.viewport()->height() + 5));
        // QTRY_VERIFY keeps processing events until the bar moves or its timeout runs out, giving
        // the scrolling timer time to fire.
        QTRY_VERIFY(bar->value() > 0);
        f.release(QPoint(f.centre(0).x(), f.viewport()->height() + 5));
        const int value = bar->value();
        // Three scroll intervals after the release the value has not changed, so scrolling ended
        // with the release.
        QTest::qWait(3 * workbench::kRowDragScrollMs);
        QCOMPARE(bar->value(), value);
    }

    void sortListCursorIsTheListsOwn() {
        DragList f(SortListOptions());
        f.press(f.centre(0));
        f.move(f.centre(2));
        QVERIFY(f.drag->isDragging());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // With no override cursor pushed, the drag cursor is set on the viewport itself, and it is
        // back to the arrow after the release.
        QCOMPARE(f.viewport()->cursor().shape(), Qt::DragMoveCursor);
        const QRect third = f.list.visualItemRect(f.list.item(2));
        // Here the mark's top equals the row's bottom pixel, where the entry list placed it two
        // lines of arithmetic higher (bottom()+1 minus the mark height).
        QCOMPARE(f.mark()->y(), third.bottom());
        f.release(f.centre(2));
        QCOMPARE(f.viewport()->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(f.drops, std::vector<QPoint>({f.centre(2)}));
    }

    void sortListDropOutsideTheListCountsNot() {
        DragList f(SortListOptions());
        f.press(f.centre(0));
        f.move(f.centre(2));
        // Five pixels below the viewport indexAt finds no row.
        const QPoint outside(f.centre(2).x(), f.viewport()->height() + 5);
        f.move(outside);
        f.release(outside);
        QVERIFY(f.drops.empty());
        QVERIFY(!f.mark()->isVisibleTo(&f.list));
    }

    // Unlike the entry list, Escape here ends the press itself, so later moves with the button
    // held start nothing.
    void sortListEscapeEndsThePress() {
        DragList f(SortListOptions());
        f.press(f.centre(0));
        f.move(f.centre(2));
        QTest::keyClick(&f.list, Qt::Key_Escape);
        QVERIFY(!f.drag->isDragging());
        QCOMPARE(f.viewport()->cursor().shape(), Qt::ArrowCursor);
        // The press is over: moving on starts no drag.
        f.move(f.centre(4));
        QVERIFY(!f.drag->isDragging());
        f.release(f.centre(4));
        QVERIFY(f.drops.empty());
    }

    void sortListMoveWithoutTheButtonEndsTheDrag() {
        DragList f(SortListOptions());
        // Moves without a button reach only a widget that tracks the mouse.
        f.viewport()->setMouseTracking(true);
        f.press(f.centre(0));
        f.move(f.centre(2));
        // The move reports no button held, as if the button were let go outside the list.
        f.move(f.centre(3), Qt::NoButton);
        QVERIFY(!f.drag->isDragging());
        QVERIFY(!f.mark()->isVisibleTo(&f.list));
        f.release(f.centre(3));
        QVERIFY(f.drops.empty());
    }
};

QM_ISOLATED_TEST_MAIN(RowDragTest)
#include "rowdrag_test.moc"
