#include "platform/desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace platform {

QString DesktopFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        return {};
    }
    return QDir::cleanPath(folder);
}

QString SystemDesktop::desktopFolder() const {
    return DesktopFolder();
}

bool SystemDesktop::openFile(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool SystemDesktop::startProgram(const QString& program, const QStringList& arguments) {
    // No working folder of its own: the program inherits ours, as a shell
    // start without one does.
    return QProcess::startDetached(program, arguments);
}

void SystemDesktop::beep() {
    QApplication::beep();
}

} // namespace platform
