/*
 * Runs the dataset check and then the import in two steps on one std::thread, each step posting
 * its result back to the window's thread by queued invokeMethod. showEvent starts the check once,
 * onChecked asks the user about any warning and starts the import, onProgress updates the labels
 * and the bar, and finish records the single outcome, joins the worker and closes the dialog. The
 * worker shares only `m_cancel` with the window's thread; every widget and every other member is
 * touched on the window's thread alone. While the import runs, reject turns 取消, Escape and closing
 * into a cancel request.
 */
#include "workbench/datasetimportdialog.h"

#include "platform/prompts.h"
#include "platform/qtstrings.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <exception>

namespace workbench {

DatasetImportDialog::DatasetImportDialog(platform::Prompts& prompts, std::filesystem::path source,
                                         std::filesystem::path root, QWidget* parent)
    : QDialog(parent), m_prompts(prompts), m_source(std::move(source)), m_root(std::move(root)) {
    setObjectName(QStringLiteral("datasetImportDialog"));
    setWindowTitle(QStringLiteral("导入诗词数据集"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    m_stage = new QLabel(QStringLiteral("正在核对数据集……"), this);
    m_stage->setObjectName(QStringLiteral("datasetStageLabel"));
    m_stage->setTextFormat(Qt::PlainText);
    m_file = new QLabel(this);
    m_file->setObjectName(QStringLiteral("datasetFileLabel"));
    m_file->setTextFormat(Qt::PlainText);
    m_file->setMinimumWidth(420);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("datasetProgressBar"));
    // A range of 0 to 0 shows a busy bar until the Importing stage supplies a total.
    m_bar->setRange(0, 0);
    auto* buttons = new QDialogButtonBox(this);
    m_cancelButton = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    m_cancelButton->setObjectName(QStringLiteral("datasetCancelButton"));
    // Routed to this class's reject override, so while the worker runs the button asks for a
    // cancel instead of closing the dialog.
    connect(buttons, &QDialogButtonBox::rejected, this, &DatasetImportDialog::reject);
    layout->addWidget(m_stage);
    layout->addWidget(m_file);
    layout->addWidget(m_bar);
    layout->addWidget(buttons);
}

// Setting the flag first lets a worker still inside CheckDataset or ImportDataset stop at its next
// check, so the join does not wait for a whole import. Destroying a std::thread that is still
// joinable would call std::terminate.
DatasetImportDialog::~DatasetImportDialog() {
    m_cancel = true;
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void DatasetImportDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // showEvent runs on every show of the dialog; the flag makes the check start only the first
    // time.
    if (m_started) {
        return;
    }
    m_started = true;
    const std::filesystem::path source = m_source;
    runOnWorker([this, source] {
        const DatasetCheck check = CheckDataset(source, &m_cancel);
        QMetaObject::invokeMethod(
            this, [this, check] { onChecked(check); }, Qt::QueuedConnection);
    });
}

void DatasetImportDialog::runOnWorker(std::function<void()> work) {
    // The thread before has posted its result as its last step, so this join waits only for it to
    // end. Assigning to a std::thread that is still joinable would call std::terminate.
    if (m_worker.joinable()) {
        m_worker.join();
    }
    // A cancel or an error ends the dialog, on the window's thread.
    m_worker = std::thread([this, work = std::move(work)] {
        try {
            work();
        } catch (const poetryimport::ImportCancelled&) {
            QMetaObject::invokeMethod(
                this, [this] { finish(Outcome::Cancelled); }, Qt::QueuedConnection);
        } catch (const std::exception& e) {
            // The message is copied into a QString here because `e` ends with this catch block,
            // before the queued call runs.
            const QString message = QString::fromStdString(e.what());
            QMetaObject::invokeMethod(
                this, [this, message] { finish(Outcome::Failed, message); }, Qt::QueuedConnection);
        }
    });
}

void DatasetImportDialog::onChecked(const DatasetCheck& check) {
    // A cancel can come after CheckDataset already returned normally, so the flag is checked again
    // here on the window's thread.
    if (m_cancel) {
        finish(Outcome::Cancelled);
        return;
    }
    // A package other than the pinned one carries a warning. Declining it ends the dialog as
    // Refused with nothing imported.
    if (!check.warning.empty() && !m_prompts.confirm(QString::fromStdString(check.warning))) {
        finish(Outcome::Refused);
        return;
    }
    m_stage->setText(check.archive ? QStringLiteral("正在解开压缩包……")
                                   : QStringLiteral("正在导入……"));
    const std::filesystem::path source = m_source;
    const std::filesystem::path root = m_root;
    const bool archive = check.archive;
    // Each progress report is captured by value and posted to the window's thread, since the
    // worker never touches a widget.
    runOnWorker([this, source, root, archive] {
        DatasetImportResult result = ImportDataset(
            source, archive, root,
            [this](const DatasetProgress& progress) {
                QMetaObject::invokeMethod(
                    this, [this, progress] { onProgress(progress); }, Qt::QueuedConnection);
            },
            &m_cancel);
        QMetaObject::invokeMethod(
            this,
            [this, result = std::move(result)] {
                // The result is stored before finish so result() holds it by the time exec returns
                // to the caller.
                m_result = result;
                finish(Outcome::Imported);
            },
            Qt::QueuedConnection);
    });
}

void DatasetImportDialog::onProgress(const DatasetProgress& progress) {
    // Once the dialog has an outcome, no later progress changes its labels.
    if (m_outcome != Outcome::Running) {
        return;
    }
    const QString file = QString::fromStdString(progress.file);
    switch (progress.stage) {
    case DatasetProgress::Stage::Unpacking:
        m_stage->setText(
            QStringLiteral("正在解开压缩包：已解开 %1 个文件").arg(qulonglong(progress.done)));
        m_file->setText(file);
        break;
    case DatasetProgress::Stage::Importing:
        m_stage->setText(QStringLiteral("已处理 %1 / %2 个文件")
                             .arg(qulonglong(progress.done))
                             .arg(qulonglong(progress.total)));
        m_file->setText(file);
        // A total of 0 keeps the busy range of 0 to 0 instead of a full bar.
        m_bar->setRange(0, int(progress.total));
        m_bar->setValue(int(progress.done));
        break;
    case DatasetProgress::Stage::Installing:
        m_stage->setText(QStringLiteral("正在放入诗文集……"));
        m_file->clear();
        // The categories move in at once; a cancel would come too late.
        m_installing = true;
        m_cancelButton->setEnabled(false);
        break;
    }
}

void DatasetImportDialog::reject() {
    // With an outcome set, this is the real close; while running, it only asks the worker to stop.
    if (m_outcome != Outcome::Running) {
        QDialog::reject();
        return;
    }
    // While the categories are moved in, 取消, Escape and closing are ignored altogether.
    if (m_installing) {
        return;
    }
    // The dialog stays open until the worker throws ImportCancelled and the posted finish closes
    // it as Cancelled.
    m_cancel = true;
    m_cancelButton->setEnabled(false);
    m_stage->setText(QStringLiteral("正在取消……"));
}

void DatasetImportDialog::finish(Outcome outcome, const QString& error) {
    // The first outcome wins; any later call to finish is ignored.
    if (m_outcome != Outcome::Running) {
        return;
    }
    m_outcome = outcome;
    m_error = error;
    // finish is posted as the worker lambda's last step, so this join waits only for the thread to
    // return.
    if (m_worker.joinable()) {
        m_worker.join();
    }
    if (outcome == Outcome::Imported) {
        // Imported closes through accept. The other outcomes call QDialog::reject directly,
        // bypassing this class's override, which would only request a cancel.
        accept();
    } else {
        QDialog::reject();
    }
}

} // namespace workbench
