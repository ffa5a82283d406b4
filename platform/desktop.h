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

/// Moves the file `path` to the user's trash (the freedesktop trash: that of
/// the file's device, else the home trash, `$XDG_DATA_HOME/Trash`). The home
/// trash is made first when it is missing (Qt takes the current folder for it
/// when it cannot make it). False, with the file left where it is, when no
/// trash takes the file: the home trash cannot be made, or the move fails.
bool MoveToTrash(const QString& path);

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
