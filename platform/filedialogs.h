// File dialogs of the workbench: choosing files to read or a file to write.
// Windows receive the FileDialogs interface in their constructor; tests hand
// in a scripted one.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace platform {

class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    /// A save dialog titled `title`, starting in `folder` (the current folder
    /// when empty) with the file name `fileName`. `filter` is written as
    /// "description|pattern|description|pattern…" (for instance
    /// "电子书[*.exe]|*.exe"). The dialog asks no overwrite question and adds
    /// no extension. Returns the chosen path, or the empty string when the
    /// user cancels.
    virtual QString saveFileName(const QString& title, const QString& folder,
                                 const QString& fileName, const QString& filter) = 0;
    /// An open dialog in which several files may be chosen and only existing
    /// files are accepted; title, start folder, file name and filter as for
    /// saveFileName. Returns the chosen paths in the dialog's order, or an
    /// empty list when the user cancels.
    virtual QStringList openFileNames(const QString& title, const QString& folder,
                                      const QString& fileName, const QString& filter) = 0;
    /// A dialog titled `title` choosing an existing folder, starting in
    /// `folder` (the current folder when empty). Returns the chosen folder, or
    /// the empty string when the user cancels.
    virtual QString existingFolder(const QString& title, const QString& folder) = 0;
};

/// `filter` ("description|pattern|…") in the form Qt's file dialogs take
/// ("description (pattern);;…"); patterns separated by ";" become blanks.
QString QtFilter(const QString& filter);

/// The file dialogs on screen, owned by `parent` (or the active window).
class QtFileDialogs final : public FileDialogs {
public:
    explicit QtFileDialogs(QWidget* parent = nullptr) : m_parent(parent) {}

    QString saveFileName(const QString& title, const QString& folder, const QString& fileName,
                         const QString& filter) override;
    QStringList openFileNames(const QString& title, const QString& folder, const QString& fileName,
                              const QString& filter) override;
    QString existingFolder(const QString& title, const QString& folder) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace platform
