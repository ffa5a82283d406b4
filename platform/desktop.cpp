#include "platform/desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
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

bool MoveToTrash(const QString& path) {
    // QFile::moveToTrash falls back on the home trash, and when it cannot make
    // that (its data folder is missing, or "Trash" is no folder) it makes
    // "files" and "info" in the current folder and moves the file there. So
    // the home trash is made here, as the base directory rules ask (the
    // folders only the user may enter), and without it there is no trash.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) {
        return false;
    }
    const QString trash = data + QStringLiteral("/Trash");
    if (!QFileInfo(trash).isDir()) {
        if (!QDir().mkpath(trash)) {
            return false;
        }
        QFile::setPermissions(trash, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return QFile::moveToTrash(path);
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
