/*
 * Lets through untouched every application event except mouse presses, double-clicks, context-menu
 * requests and key presses aimed at a page or a widget inside one. Of these, the page's context
 * menu is always blocked, the right button is answered with the popup at the cursor, and
 * Ctrl+N/C/X queues the about box; all other buttons and keys reach the page as usual.
 */
#include "reader/messagefilter.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

namespace reader {

PageMessageFilter::PageMessageFilter(std::vector<QWidget*> pages,
                                     std::function<void(QPoint)> showPopup,
                                     std::function<void()> openAbout, QObject* parent)
    : QObject(parent), m_showPopup(std::move(showPopup)), m_openAbout(std::move(openAbout)) {
    for (QWidget* page : pages) {
        // Kept as QPointer so a destroyed page reads as null and is skipped rather than dangling.
        m_pages.emplace_back(page);
    }
}

bool PageMessageFilter::insidePage(const QObject* target) const {
    if (target == nullptr || !target->isWidgetType()) {
        return false;
    }
    const auto* widget = static_cast<const QWidget*>(target);
    for (const QPointer<QWidget>& page : m_pages) {
        if (page && (page == widget || page->isAncestorOf(widget))) {
            return true;
        }
    }
    return false;
}

bool IsAboutKey(const QEvent& event) {
    if (event.type() != QEvent::KeyPress) {
        return false;
    }
    const auto& key = static_cast<const QKeyEvent&>(event);
    return key.modifiers().testFlag(Qt::ControlModifier) &&
           (key.key() == Qt::Key_N || key.key() == Qt::Key_C || key.key() == Qt::Key_X);
}

bool PageMessageFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
    case QEvent::KeyPress:
        break;
    default:
        return false;
    }
    if (!insidePage(watched)) {
        return false;
    }
    if (event->type() == QEvent::ContextMenu) {
        return true; // the page's own menu (copy, select all) never opens
    }
    if (event->type() != QEvent::KeyPress) {
        // Press and double-click share this branch; both arrive as QMouseEvent.
        if (static_cast<QMouseEvent*>(event)->button() != Qt::RightButton) {
            return false;
        }
        // The cursor's screen position is used because the event's coordinates are relative to
        // whichever child widget was hit.
        m_showPopup(QCursor::pos());
        return true;
    }
    if (!IsAboutKey(*event)) {
        return false;
    }
    // Queued so the about box opens after this key event has been filtered, instead of inside the
    // filter.
    QMetaObject::invokeMethod(this, m_openAbout, Qt::QueuedConnection);
    return true;
}

} // namespace reader
