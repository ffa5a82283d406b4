/*
 * Shows modal Qt file dialogs for saving one file, opening several existing files and picking a
 * folder. Each dialog is built on the stack and run with exec. It is owned by the stored parent
 * while that parent exists, else by the active window. The pipe-separated filter is first turned
 * into Qt's form by QtFilter. Chosen paths come back with native separators, and a cancel gives an
 * empty string or list.
 */
#include "platform/filedialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

namespace platform {

// Parts are read in pairs, description then pattern. A last description with no pattern is
// dropped, because the loop needs i + 1 in range. Example: "Text|*.txt;*.log|All|*" gives "Text
// (*.txt *.log);;All (*)". An empty filter yields an empty string.
QString QtFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        filters << parts[i] + QStringLiteral(" (") + patterns.trimmed() + u')';
    }
    return filters.join(QStringLiteral(";;"));
}

QString QtFileDialogs::saveFileName(const QString& title, const QString& folder,
                                    const QString& fileName, const QString& filter) {
    // m_parent is a QPointer, so a destroyed parent reads as null and the active window is used
    // instead.
    QFileDialog dialog(m_parent ? m_parent.data() : QApplication::activeWindow(), title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The caller decides about overwriting, so Qt's own overwrite question is switched off.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(QtFilter(filter));
    if (!folder.isEmpty()) {
        dialog.setDirectory(folder);
    }
    dialog.selectFile(fileName);
    // An accepted dialog with no selection counts as a cancel, so constFirst is never called on an
    // empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

QStringList QtFileDialogs::openFileNames(const QString& title, const QString& folder,
                                         const QString& fileName, const QString& filter) {
    QFileDialog dialog(m_parent ? m_parent.data() : QApplication::activeWindow(), title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(QtFilter(filter));
    if (!folder.isEmpty()) {
        dialog.setDirectory(folder);
    }
    // Only a non-empty name is preselected here, while the save dialog always sets one.
    if (!fileName.isEmpty()) {
        dialog.selectFile(fileName);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    QStringList paths;
    for (const QString& path : dialog.selectedFiles()) {
        paths << QDir::toNativeSeparators(path);
    }
    return paths;
}

QString QtFileDialogs::existingFolder(const QString& title, const QString& folder) {
    QFileDialog dialog(m_parent ? m_parent.data() : QApplication::activeWindow(), title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty()) {
        dialog.setDirectory(folder);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

} // namespace platform
