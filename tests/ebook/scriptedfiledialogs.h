// File dialogs that answer from a script and record what they were asked.
#pragma once

#include "platform/filedialogs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>

namespace testservices {

class ScriptedFileDialogs final : public platform::FileDialogs {
public:
    struct Call {
        QString title;
        QString folder;
        QString fileName;
        QString filter;
    };

    /// The next save dialog answers `path` (empty: the user cancels).
    void answer(QString path) { m_answers.push_back(std::move(path)); }
    /// The next open dialog answers `paths` (empty: the user cancels).
    void answerOpen(QStringList paths) { m_openAnswers.push_back(std::move(paths)); }

    QString saveFileName(const QString& title, const QString& folder, const QString& fileName,
                         const QString& filter) override {
        calls.append({title, folder, fileName, filter});
        if (m_answers.empty()) {
            problems << QStringLiteral("unexpected save dialog: ") + title;
            return {};
        }
        QString path = m_answers.front();
        m_answers.pop_front();
        return path;
    }

    QStringList openFileNames(const QString& title, const QString& folder, const QString& fileName,
                              const QString& filter) override {
        calls.append({title, folder, fileName, filter});
        if (m_openAnswers.empty()) {
            problems << QStringLiteral("unexpected open dialog: ") + title;
            return {};
        }
        QStringList paths = m_openAnswers.front();
        m_openAnswers.pop_front();
        return paths;
    }

    /// The next folder dialog answers `path` (empty: the user cancels).
    void answerFolder(QString path) { m_folderAnswers.push_back(std::move(path)); }

    QString existingFolder(const QString& title, const QString& folder) override {
        calls.append({title, folder, {}, {}});
        if (m_folderAnswers.empty()) {
            problems << QStringLiteral("unexpected folder dialog: ") + title;
            return {};
        }
        QString path = m_folderAnswers.front();
        m_folderAnswers.pop_front();
        return path;
    }

    /// Unexpected dialogs and answers never asked for.
    QStringList allProblems() const {
        QStringList all = problems;
        for (std::size_t i = 0; i < m_answers.size(); ++i) {
            all << QStringLiteral("an expected save dialog did not come");
        }
        for (std::size_t i = 0; i < m_openAnswers.size(); ++i) {
            all << QStringLiteral("an expected open dialog did not come");
        }
        for (std::size_t i = 0; i < m_folderAnswers.size(); ++i) {
            all << QStringLiteral("an expected folder dialog did not come");
        }
        return all;
    }

    /// Forgets the script and what was asked.
    void reset() {
        calls.clear();
        problems.clear();
        m_answers.clear();
        m_openAnswers.clear();
        m_folderAnswers.clear();
    }

    QList<Call> calls;
    QStringList problems;

private:
    std::deque<QString> m_answers;
    std::deque<QStringList> m_openAnswers;
    std::deque<QString> m_folderAnswers;
};

} // namespace testservices
