#include "platform/singleinstance.h"

#include <QAbstractButton>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>

namespace platform {

SingleInstance::SingleInstance(QString name, QString folder) {
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    }
    m_path = QDir(folder).filePath(name + QStringLiteral(".lock"));
}

SingleInstance::Result SingleInstance::tryAcquire() {
    if (m_lock && m_lock->isLocked()) {
        return Result::Acquired;
    }
    m_lock = std::make_unique<QLockFile>(m_path);
    // Never stale by age: a running workbench may stay open for weeks. A lock
    // whose process no longer runs is still recognised as stale and removed.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        return Result::Acquired;
    }
    const QLockFile::LockError error = m_lock->error();
    m_lock.reset();
    return error == QLockFile::LockFailedError ? Result::AlreadyRunning : Result::Unavailable;
}

void ShowAlreadyRunning() {
    QMessageBox box(QMessageBox::Information, QString::fromUtf8(kAlreadyRunningCaption),
                    QString::fromUtf8(kAlreadyRunningText), QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

} // namespace platform
