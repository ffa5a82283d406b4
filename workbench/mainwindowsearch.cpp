// The main window: the full-text search of the search view. The search
// itself (workbench/fulltextsearch.h) runs on a worker thread that reads the
// catalogs and library files on its own and posts its progress and its
// outcome to the window, so the window paints and answers throughout. The
// window's container takes the results only once the search has ended.
//
// While a search runs, 停止 ends it at the next entry without a hit; a new
// 搜索, a category button or closing the window first ends it and drops its
// results, so no two searches and no search and library ever meet.
#include "platform/desktop.h"
#include "platform/prompts.h"
#include "platform/qtstrings.h"
#include "platform/waitcursor.h"
#include "workbench/finddialogs.h"
#include "workbench/fulltextsearch.h"
#include "workbench/mainwindow.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

namespace workbench {
namespace {

const QString kSearching = QStringLiteral("正在搜库：");
const QString kSearchDone = QStringLiteral("搜索完毕！");
const QString kFoundPrefix = QStringLiteral("找到：");
const QString kFoundSuffix = QStringLiteral(" 个");
/// How long "搜索完毕！" stands before the results are listed.
constexpr int kDonePauseMs = 80;

/// `text` without leading and trailing blanks (characters up to the space;
/// an ideographic space is part of the term).
QString TrimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= u' ') {
        ++begin;
    }
    while (end > begin && text[end - 1].unicode() <= u' ') {
        --end;
    }
    return text.mid(begin, end - begin);
}

std::uint64_t NextSearchId() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

} // namespace

/// One search: its worker, the busy cursor while it runs, and its outcome
/// once the worker has posted it.
class MainWindow::SearchRun {
public:
    explicit SearchRun(std::uint64_t id) : id(id) {}

    const std::uint64_t id;
    std::optional<platform::WaitCursor> busy{std::in_place};
    std::optional<SearchOutcome> outcome;
    /// Last, so that it is stopped and joined first when the run goes.
    std::jthread worker;
};

void MainWindow::SearchRunDeleter::operator()(SearchRun* run) const {
    delete run;
}

void MainWindow::connectSearchHandlers() {
    connect(m_ui.searchStartButton, &QPushButton::clicked, this, [this] { onSearchStart(); });
    connect(m_ui.searchTerm, &QLineEdit::returnPressed, this, [this] { onSearchStart(); });
    connect(m_ui.searchStopButton, &QPushButton::clicked, this, [this] { onSearchStop(); });
    connect(m_ui.searchGoToButton, &QPushButton::clicked, this, [this] { onSearchGoTo(); });
}

bool MainWindow::searchRunning() const {
    return m_search != nullptr;
}

void MainWindow::onSearchStart() {
    if (m_loading || IsCategory(m_model.currentCategory())) {
        return;
    }
    guarded([this] { startSearch(); });
}

void MainWindow::startSearch() {
    const QString term = TrimBlanks(m_ui.searchTerm->text());
    m_ui.searchTerm->setText(term);
    if (term.isEmpty()) {
        return;
    }
    abandonSearch();

    m_titles.clear();
    m_shownRow = -1;
    clearPanes();
    SearchRequest request;
    request.collectionRoot = m_model.collectionRoot();
    request.term = platform::ToU16(term);
    request.scope = m_ui.searchPoetryOnly->isChecked() ? SearchScope::PoetryCategories
                                                       : SearchScope::AllCategories;
    request.caption = m_applicationTitle.toStdString();
    request.categoryLabels = {
        m_ui.poetryButton->text().toStdString(), m_ui.extensionButton->text().toStdString(),
        m_ui.userButton->text().toStdString(), m_ui.educationButton->text().toStdString()};

    m_ui.searchGoToButton->setEnabled(false);
    m_model.StringList().Clear();
    const std::uint64_t id = NextSearchId();
    std::unique_ptr<SearchRun, SearchRunDeleter> run(new SearchRun(id)); // the busy cursor
    // What the worker posts is handled on this thread once this handler has
    // ended, so the run is in place by then.
    run->worker = std::jthread([this, id, request](std::stop_token stop) {
        SearchObserver observer;
        observer.libraryStarted = [this, id](const std::string& name) {
            QMetaObject::invokeMethod(
                this,
                [this, id, name = QString::fromStdString(name)] {
                    if (m_search && m_search->id == id) {
                        showSearchProgress(name);
                    }
                },
                Qt::QueuedConnection);
        };
        auto outcome = std::make_shared<SearchOutcome>();
        try {
            *outcome = RunFullTextSearch(request, stop, observer);
        } catch (const std::exception& error) {
            // Anything the search could not recover from (it skips what
            // it cannot read) ends it without results; the window reports it.
            outcome->failures.push_back(error.what());
        }
        QMetaObject::invokeMethod(
            this,
            [this, id, outcome] {
                if (m_search && m_search->id == id) {
                    m_search->outcome = std::move(*outcome);
                    finishSearch();
                }
            },
            Qt::QueuedConnection);
    });
    m_search = std::move(run);
    m_ui.searchStopButton->setEnabled(true);
}

void MainWindow::showSearchProgress(const QString& libraryName) {
    m_clearStatus.stop();
    const QString text = kSearching + libraryName;
    showStatus(text);
    m_ui.searchStatus->setText(text);
}

void MainWindow::onSearchStop() {
    if (m_search) {
        m_search->worker.request_stop();
    }
}

void MainWindow::abandonSearch() {
    if (!m_search) {
        return;
    }
    m_search.reset(); // stops and joins the worker, restores the cursor
    m_ui.searchStopButton->setEnabled(false);
    m_ui.searchStatus->clear();
    m_ui.messagePanel->clear();
}

void MainWindow::finishSearch() {
    m_search->worker.join(); // it has posted its outcome and is ending
    showStatus(kSearchDone);
    m_ui.searchStopButton->setEnabled(false);
    m_ui.searchStatus->setText(kSearchDone);
    m_ui.messagePanel->repaint();
    m_ui.searchStatus->repaint();

    // "搜索完毕！" stands a moment before the listing; the window is not held
    // meanwhile, and whatever abandons the search then also drops the listing.
    const std::uint64_t id = m_search->id;
    QTimer::singleShot(kDonePauseMs, this, [this, id] { listSearchOutcome(id); });
}

void MainWindow::listSearchOutcome(std::uint64_t id) {
    if (!m_search || m_search->id != id) {
        return; // abandoned meanwhile
    }
    if (IsCategory(m_model.currentCategory())) {
        // The search view was left: the container is a library's now.
        abandonSearch();
        return;
    }
    if (m_loading) {
        // A timer run from inside another listing: list once it has ended.
        QTimer::singleShot(kDonePauseMs, this, [this, id] { listSearchOutcome(id); });
        return;
    }
    SearchOutcome outcome = std::move(*m_search->outcome);
    m_search.reset(); // the default cursor; the listing shows its own
    m_model.StringList() = std::move(outcome.results);
    guarded([this] { listSearchResults(); });
    const int rows = m_titles.rowCount();
    m_ui.searchGoToButton->setEnabled(rows > 0);
    if (rows > 0) {
        m_ui.searchStatus->setText(kFoundPrefix + QString::number(rows) + kFoundSuffix);
    }
    if (!outcome.failures.empty()) {
        QStringList messages;
        for (const std::string& message : outcome.failures) {
            messages << QString::fromStdString(message);
        }
        m_services.prompts.error(messages.join(u'\n'));
    }
}

void MainWindow::onSearchGoTo() {
    if (m_loading) {
        return;
    }
    // The term goes into the find dialog, so F3 goes on looking for it; the
    // dialog's options (match case, whole word) apply.
    FindDialog& dialog = findDialog();
    dialog.setFindText(m_ui.searchTerm->text());
    const QString text = dialog.findText();
    const FindOptions options = dialog.options();
    for (QTextEdit* pane : {m_ui.mainText, m_ui.noteText}) {
        pane->setFocus(Qt::OtherFocusReason);
        m_model.setActiveEditor(pane == m_ui.mainText ? 1 : 2);
        if (findStep(text, options)) {
            return;
        }
    }
    m_ui.mainText->setFocus(Qt::OtherFocusReason);
    m_model.setActiveEditor(1);
}

} // namespace workbench
