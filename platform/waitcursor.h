// The hourglass cursor while a command works.
#pragma once

#include <QApplication>

namespace platform {

/// Shows the hourglass cursor for the lifetime of the object; nested ones
/// stack, and the default cursor returns with the last.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace platform
