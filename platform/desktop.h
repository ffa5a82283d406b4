// What the desktop provides to the workbench: the user's desktop folder,
// opening a file with its default program, starting a program, the beep.
// The workbench reaches these through the Desktop interface so tests can
// record what would have been opened or started.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

/// The current user's desktop folder as the freedesktop conventions name it
/// (XDG_DESKTOP_DIR in ~/.config/user-dirs.dirs, otherwise ~/Desktop); the
/// empty string when that folder does not exist.
QString DesktopFolder();

class Desktop {
public:
    virtual ~Desktop() = default;

    virtual QString desktopFolder() const = 0;
    /// Opens `path` with the desktop's default program for it, without
    /// waiting; false when no program could be asked to open it.
    virtual bool openFile(const QString& path) = 0;
    /// Starts `program` with `arguments`, detached, without waiting; false
    /// when it could not be started.
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;
    /// The system's simple beep.
    virtual void beep() = 0;
};

/// The real desktop: QDesktopServices, QProcess::startDetached, QApplication::beep.
class SystemDesktop final : public Desktop {
public:
    QString desktopFolder() const override;
    bool openFile(const QString& path) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    void beep() override;
};

} // namespace platform
