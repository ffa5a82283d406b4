// The reader's filter on the events of its two pages, installed on the
// application so it sees every event before the page does: the right mouse
// button pressed or double-clicked inside a page opens the reader's popup
// menu, and Ctrl+N, Ctrl+C and Ctrl+X inside a page open the about box; none
// of these reaches the page (nor does the page's own context menu).
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

namespace reader {

class PageMessageFilter final : public QObject {
    Q_OBJECT
public:
    /// `showPopup` is called with the cursor's screen position, `openAbout`
    /// is queued to run after the key's event is handled.
    PageMessageFilter(std::vector<QWidget*> pages, std::function<void(QPoint)> showPopup,
                      std::function<void()> openAbout, QObject* parent = nullptr);

    /// Whether `target` is one of the pages or inside one.
    bool insidePage(const QObject* target) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<QPointer<QWidget>> m_pages;
    std::function<void(QPoint)> m_showPopup;
    std::function<void()> m_openAbout;
};

/// Whether `event` is one of the keys that open the about box: N, C or X
/// with Ctrl held.
bool IsAboutKey(const QEvent& event);

} // namespace reader
