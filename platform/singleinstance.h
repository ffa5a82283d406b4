// One running workbench per user.
//
// The running instance holds a lock file named after "Quillmerev6.00" in the
// user's runtime folder (XDG_RUNTIME_DIR). QLockFile records the holder's
// process id and program; a lock left behind by a process that crashed is
// recognised as stale and taken over, so a crash never blocks later starts.
#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace platform {

inline constexpr const char* kInstanceName = "Quillmerev6.00";
inline constexpr const char* kAlreadyRunningText = "《Quillmere》已经在运行！";
inline constexpr const char* kAlreadyRunningCaption = "Quillmere 提示：";

class SingleInstance {
public:
    enum class Result {
        Acquired,       ///< this process is the running instance
        AlreadyRunning, ///< another live process holds the lock
        Unavailable,    ///< the lock file cannot be created (no runtime folder, no rights)
    };

    /// The lock `name` + ".lock" in `folder`; an empty folder means the
    /// user's runtime folder.
    explicit SingleInstance(QString name = kInstanceName, QString folder = {});
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    const QString& lockFilePath() const { return m_path; }

    /// Tries to become the running instance; the lock is held until this
    /// object is destroyed.
    Result tryAcquire();

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

/// The plain message box of a second start: "《Quillmere》已经在运行！",
/// captioned "Quillmere 提示：", information icon and an OK button.
void ShowAlreadyRunning();

} // namespace platform
