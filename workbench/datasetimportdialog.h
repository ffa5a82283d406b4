// The progress dialog of 导入诗词数据集: checks the chosen chinese-poetry
// package and imports it into the collection (workbench/datasetimport.h) on a
// worker thread, showing "已处理 N / M 个文件" and the file being read; 取消
// (and closing the dialog) stops the import between two files, which leaves
// the collection as it was. The worker never touches a widget: it posts its
// progress and its outcome to the dialog, which alone shows them.
#pragma once

#include "workbench/datasetimport.h"

#include <QDialog>
#include <QString>
#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

class QLabel;
class QProgressBar;
class QPushButton;

namespace platform {
class Prompts;
}

namespace workbench {

class DatasetImportDialog : public QDialog {
    Q_OBJECT

public:
    enum class Outcome {
        Running,   ///< not finished yet
        Imported,  ///< result() holds what was imported
        Refused,   ///< the user did not accept the warning about the package
        Cancelled, ///< stopped by 取消; the collection is as before
        Failed     ///< errorMessage() says why; the collection is as before
    };

    /// The import of `source` into the collection at `root` starts once the
    /// dialog is shown; a warning about the package is put to the user
    /// through `prompts`.
    DatasetImportDialog(platform::Prompts& prompts, std::filesystem::path source,
                        std::filesystem::path root, QWidget* parent = nullptr);
    /// Stops a running worker and waits for it.
    ~DatasetImportDialog() override;

    Outcome outcome() const { return m_outcome; }
    const DatasetImportResult& result() const { return m_result; }
    const QString& errorMessage() const { return m_error; }

public slots:
    /// 取消, Escape and closing the dialog: asks the worker to stop; the
    /// dialog closes once it has.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    /// Runs `work` on the worker thread (after the one before it ended); a
    /// cancel or an error it throws ends the dialog.
    void runOnWorker(std::function<void()> work);
    void onChecked(const DatasetCheck& check);
    void onProgress(const DatasetProgress& progress);
    void finish(Outcome outcome, const QString& error = {});

    platform::Prompts& m_prompts;
    std::filesystem::path m_source;
    std::filesystem::path m_root;
    QLabel* m_stage = nullptr;
    QLabel* m_file = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancelButton = nullptr;
    bool m_started = false;
    bool m_installing = false;
    Outcome m_outcome = Outcome::Running;
    DatasetImportResult m_result;
    QString m_error;
    std::atomic<bool> m_cancel = false;
    std::thread m_worker;
};

} // namespace workbench
