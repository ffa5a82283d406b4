#include "workbench/searchpanel.h"

#include "platform/qtstrings.h"
#include "platform/waitcursor.h"
#include "storage/scriptconvert.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <optional>
#include <thread>

namespace workbench {
namespace {

const QString kSearching = QStringLiteral("正在搜库：");
const QString kSearchDone = QStringLiteral("搜索完毕！");
const QString kFoundPrefix = QStringLiteral("找到：");
const QString kFoundSuffix = QStringLiteral(" 个");
const QString kCurrentCategory = QStringLiteral("在当前类别中搜索");
const QString kCurrentLibrary = QStringLiteral("在当前库中搜索");
/// How long "搜索完毕！" stands before the results are listed.
constexpr int kDonePauseMs = 80;

std::uint64_t NextSearchId() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

} // namespace

/// One search: its worker, the busy cursor while it runs, and its outcome
/// once the worker has posted it.
class SearchPanel::Run {
public:
    explicit Run(std::uint64_t id) : id(id) {}

    const std::uint64_t id;
    std::optional<platform::WaitCursor> busy{std::in_place};
    std::optional<SearchOutcome> outcome;
    /// The term searched for, and whether the scripts were folded.
    std::u16string term;
    bool folded = false;
    /// Why the search matched exactly although folding was asked for (the
    /// dictionaries are missing); empty otherwise.
    std::string scriptError;
    /// Last, so that it is stopped and joined first when the run goes.
    std::jthread worker;
};

SearchPanel::SearchPanel(SearchPanelHost host, QWidget* parent)
    : QWidget(parent), m_host(std::move(host)) {
    setObjectName(QStringLiteral("searchPanel"));
    setAttribute(Qt::WA_StyledBackground);
    auto* findLayout = new QVBoxLayout(this);
    findLayout->setContentsMargins(6, 6, 6, 6);
    findLayout->setSpacing(4);
    m_term = new QLineEdit(this);
    m_term->setObjectName(QStringLiteral("searchTerm"));
    m_term->setStatusTip(QStringLiteral("输入搜索内容"));
    m_term->setPlaceholderText(QStringLiteral("输入搜索内容"));
    auto* findButtons = new QHBoxLayout;
    findButtons->setSpacing(2);
    m_startButton = new QPushButton(QStringLiteral("搜索"), this);
    m_startButton->setObjectName(QStringLiteral("searchStartButton"));
    m_stopButton = new QPushButton(QStringLiteral("停止"), this);
    m_stopButton->setObjectName(QStringLiteral("searchStopButton"));
    m_stopButton->setEnabled(false);
    m_goToButton = new QPushButton(QStringLiteral("转到"), this);
    m_goToButton->setObjectName(QStringLiteral("searchGoToButton"));
    m_goToButton->setEnabled(false);
    for (QPushButton* button : {m_startButton, m_stopButton, m_goToButton}) {
        button->setMinimumWidth(0);
        findButtons->addWidget(button);
    }
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("searchStatus"));
    m_status->setWordWrap(true);
    m_poetryOnly = new QRadioButton(QStringLiteral("在诗词库中搜索"), this);
    m_poetryOnly->setObjectName(QStringLiteral("searchPoetryOnly"));
    m_poetryOnly->setChecked(true);
    m_allLibraries = new QRadioButton(QStringLiteral("在所有库中搜索"), this);
    m_allLibraries->setObjectName(QStringLiteral("searchAllLibraries"));
    m_currentCategory = new QRadioButton(kCurrentCategory, this);
    m_currentCategory->setObjectName(QStringLiteral("searchCurrentCategory"));
    m_currentCategory->setEnabled(false);
    m_currentLibrary = new QRadioButton(kCurrentLibrary, this);
    m_currentLibrary->setObjectName(QStringLiteral("searchCurrentLibrary"));
    m_currentLibrary->setEnabled(false);
    m_libraryCount = new QLabel(this);
    m_libraryCount->setObjectName(QStringLiteral("searchLibraryCount"));
    m_foldScripts = new QCheckBox(QStringLiteral("繁简通搜"), this);
    m_foldScripts->setObjectName(QStringLiteral("searchFoldScripts"));
    m_foldScripts->setStatusTip(QStringLiteral("搜索和查找时繁体、异体与简体字视为相同"));
    m_foldScripts->setChecked(true);
    findLayout->addWidget(m_term);
    findLayout->addLayout(findButtons);
    findLayout->addWidget(m_poetryOnly);
    findLayout->addWidget(m_allLibraries);
    findLayout->addWidget(m_currentCategory);
    findLayout->addWidget(m_currentLibrary);
    findLayout->addWidget(m_foldScripts);
    findLayout->addWidget(m_status);
    findLayout->addWidget(m_libraryCount);
    hide();

    connect(m_startButton, &QPushButton::clicked, this, [this] { start(); });
    connect(m_term, &QLineEdit::returnPressed, this, [this] { start(); });
    connect(m_stopButton, &QPushButton::clicked, this, [this] { stop(); });
    connect(m_goToButton, &QPushButton::clicked, this, [this] { goTo(); });
    connect(m_foldScripts, &QCheckBox::toggled, this, [this](bool on) {
        if (m_host.foldScriptsChanged) {
            m_host.foldScriptsChanged(on);
        }
    });
}

SearchPanel::~SearchPanel() = default;

void SearchPanel::focusTerm() {
    m_term->setFocus();
}

bool SearchPanel::foldScripts() const {
    return m_foldScripts->isChecked();
}

void SearchPanel::setFoldScripts(bool on) {
    const QSignalBlocker quiet(m_foldScripts);
    m_foldScripts->setChecked(on);
}

void SearchPanel::setCurrentPlace(int category, const QString& categoryCaption,
                                  const QString& library) {
    m_placeCategory = category;
    m_placeLibrary = category > 0 ? library : QString();
    // The option names what it searches.
    m_currentCategory->setText(category > 0 ? kCurrentCategory + QStringLiteral("（") +
                                                  categoryCaption + QStringLiteral("）")
                                            : kCurrentCategory);
    m_currentLibrary->setText(!m_placeLibrary.isEmpty() ? kCurrentLibrary + QStringLiteral("（") +
                                                              m_placeLibrary + QStringLiteral("）")
                                                        : kCurrentLibrary);
    m_currentCategory->setEnabled(category > 0);
    m_currentLibrary->setEnabled(!m_placeLibrary.isEmpty());
    if ((m_currentCategory->isChecked() && category <= 0) ||
        (m_currentLibrary->isChecked() && m_placeLibrary.isEmpty())) {
        m_poetryOnly->setChecked(true);
    }
}

void SearchPanel::start() {
    if (m_host.busy() || !m_host.searchViewShown()) {
        return;
    }
    m_host.guarded([this] { startSearch(); });
}

void SearchPanel::startSearch() {
    const QString term = platform::FromU16(TrimSearchTerm(platform::ToU16(m_term->text())));
    m_term->setText(term);
    if (term.isEmpty()) {
        return;
    }
    abandon();

    m_host.clearResults();
    SearchRequest request = m_host.request();
    request.term = platform::ToU16(term);
    if (m_currentLibrary->isChecked()) {
        request.scope = SearchScope::OneLibrary;
        request.category = m_placeCategory;
        request.libraryName = m_placeLibrary.toStdString();
    } else if (m_currentCategory->isChecked()) {
        request.scope = SearchScope::OneCategory;
        request.category = m_placeCategory;
    } else {
        request.scope =
            m_poetryOnly->isChecked() ? SearchScope::PoetryCategories : SearchScope::AllCategories;
    }
    request.foldScripts = m_foldScripts->isChecked();

    m_goToButton->setEnabled(false);
    m_libraryCount->clear();
    const std::uint64_t id = NextSearchId();
    auto run = std::make_unique<Run>(id); // the busy cursor
    run->term = request.term;
    // What the worker posts is handled on this thread once this handler has
    // ended, so the run is in place by then.
    run->worker = std::jthread([this, id, request](std::stop_token stop) {
        SearchObserver observer;
        observer.libraryStarted = [this, id](const std::string& name) {
            QMetaObject::invokeMethod(
                this,
                [this, id, name = QString::fromStdString(name)] {
                    if (m_run && m_run->id == id) {
                        showProgress(name);
                    }
                },
                Qt::QueuedConnection);
        };
        auto outcome = std::make_shared<SearchOutcome>();
        // The dictionaries are read on first use: here, off the window's
        // thread. Without them the search is exact.
        std::string scriptError = request.foldScripts ? storage::ScriptSupportError() : "";
        SearchRequest exactOrFolded = request;
        exactOrFolded.foldScripts = request.foldScripts && scriptError.empty();
        try {
            *outcome = RunFullTextSearch(exactOrFolded, stop, observer);
        } catch (const std::exception& error) {
            // Anything the search could not recover from (it skips what
            // it cannot read) ends it without results; the window reports it.
            outcome->failures.push_back(error.what());
        }
        QMetaObject::invokeMethod(
            this,
            [this, id, outcome, scriptError = std::move(scriptError),
             folded = exactOrFolded.foldScripts] {
                if (m_run && m_run->id == id) {
                    m_run->outcome = std::move(*outcome);
                    m_run->folded = folded;
                    m_run->scriptError = scriptError;
                    finish();
                }
            },
            Qt::QueuedConnection);
    });
    m_run = std::move(run);
    m_stopButton->setEnabled(true);
}

void SearchPanel::showProgress(const QString& libraryName) {
    const QString text = kSearching + libraryName;
    m_host.showProgress(text);
    m_status->setText(text);
}

void SearchPanel::stop() {
    if (m_run) {
        m_run->worker.request_stop();
    }
}

void SearchPanel::abandon() {
    if (!m_run) {
        return;
    }
    m_run.reset(); // stops and joins the worker, restores the cursor
    m_stopButton->setEnabled(false);
    m_status->clear();
    m_host.clearStatus();
}

void SearchPanel::finish() {
    m_run->worker.join(); // it has posted its outcome and is ending
    m_host.showDone(kSearchDone);
    m_stopButton->setEnabled(false);
    m_status->setText(kSearchDone);
    m_status->repaint();

    // "搜索完毕！" stands a moment before the listing; the window is not held
    // meanwhile, and whatever abandons the search then also drops the listing.
    const std::uint64_t id = m_run->id;
    QTimer::singleShot(kDonePauseMs, this, [this, id] { listOutcome(id); });
}

void SearchPanel::listOutcome(std::uint64_t id) {
    if (!m_run || m_run->id != id) {
        return; // abandoned meanwhile
    }
    if (!m_host.searchViewShown()) {
        // The search view was left: the container is a library's now.
        abandon();
        return;
    }
    if (m_host.busy()) {
        // A timer run from inside another listing: list once it has ended.
        QTimer::singleShot(kDonePauseMs, this, [this, id] { listOutcome(id); });
        return;
    }
    SearchOutcome outcome = std::move(*m_run->outcome);
    // The user learns once a session why folding was not done; shown once the
    // results are listed (the progress lines would cover it earlier).
    QString notice;
    if (!m_run->scriptError.empty() && !m_scriptErrorShown) {
        m_scriptErrorShown = true;
        notice = QString::fromStdString(m_run->scriptError);
    }
    SearchQuery query(m_run->term, m_run->folded);
    m_run.reset(); // the default cursor; the listing shows its own
    std::vector<std::string> failures = std::move(outcome.failures);
    const std::size_t libraries = outcome.librariesSearched;
    const int rows = m_host.listResults(std::move(outcome), std::move(query));
    m_libraryCount->setText(QStringLiteral("共搜索 %1 个库").arg(libraries));
    m_goToButton->setEnabled(rows > 0);
    if (rows > 0) {
        m_status->setText(kFoundPrefix + QString::number(rows) + kFoundSuffix);
    }
    if (!notice.isEmpty() && m_host.showNotice) {
        m_host.showNotice(notice);
    }
    if (!failures.empty()) {
        QStringList messages;
        for (const std::string& message : failures) {
            messages << QString::fromStdString(message);
        }
        m_host.showError(messages.join(u'\n'));
    }
}

void SearchPanel::goTo() {
    if (m_host.busy()) {
        return;
    }
    m_host.goTo(m_term->text());
}

} // namespace workbench
