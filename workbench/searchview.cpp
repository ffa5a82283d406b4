// The search view: the panel's host, the result rows in the entry list, the
// marks of the hits, 转到, opening a result in its library and 返回搜索.
#include "workbench/searchview.h"

#include "platform/desktop.h"
#include "platform/prompts.h"
#include "platform/qtstrings.h"
#include "storage/textcodec.h"
#include "workbench/categorybar.h"
#include "workbench/entrycommands.h"
#include "workbench/entryediting.h"
#include "workbench/findcommands.h"
#include "workbench/finddialogs.h"
#include "workbench/mainwindow.h"
#include "workbench/searchpanel.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QSplitter>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>

namespace workbench {
namespace {

/// Calls `onEnter` for Enter and the keypad's Enter on the object it
/// watches, while `enabled` says so; other keys go on as they would.
class EnterKeyFilter final : public QObject {
public:
    EnterKeyFilter(QObject* parent, std::function<bool()> enabled, std::function<void()> onEnter)
        : QObject(parent), m_enabled(std::move(enabled)), m_onEnter(std::move(onEnter)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_enabled()) {
                m_onEnter();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> m_enabled;
    std::function<void()> m_onEnter;
};

/// The least width of the library column while it lists results: room for a
/// title with its author and library beside it, and for the panel's options.
constexpr int kResultColumnWidth = 300;

const QString kNoButton = QStringLiteral("该结果所在的类别没有按钮，无法在库中打开");
const QString kLibraryGone = QStringLiteral("库“%1”已不在该类别中，无法打开");

} // namespace

SearchView::SearchView(MainWindow& window)
    : QObject(&window), m_window(window), m_ui(window.ui()), m_model(window.model()),
      m_titles(window.titles()) {}

SearchPanelHost SearchView::panelHost() {
    SearchPanelHost host;
    host.busy = [this] { return m_window.isLoading(); };
    host.searchViewShown = [this] { return !IsCategory(m_model.currentCategory()); };
    host.request = [this] {
        SearchRequest request;
        request.collectionRoot = m_model.collectionRoot();
        request.caption = m_window.applicationTitle().toStdString();
        request.categoryLabels = m_ui.categoryBar->categoryCaptions();
        return request;
    };
    host.clearResults = [this] {
        dropKeptResults();
        m_results.clear();
        m_titles.clear();
        m_window.setShownRow(-1);
        m_window.clearPanes();
        m_model.StringList().Clear();
    };
    host.showProgress = [this](const QString& text) { m_window.showProgress(text); };
    host.showDone = [this](const QString& text) {
        m_window.showStatus(text);
        m_ui.messagePanel->repaint();
    };
    host.clearStatus = [this] { m_ui.messagePanel->clear(); };
    host.listResults = [this](SearchOutcome outcome, SearchQuery query) {
        m_model.StringList() = std::move(outcome.results);
        m_window.commands().guarded([&] {
            listResults([&] { m_results.setResults(std::move(outcome.hits), std::move(query)); });
        });
        return m_results.rowCount();
    };
    host.showError = [this](const QString& message) { m_window.services().prompts.error(message); };
    host.guarded = [this](const std::function<void()>& work) {
        return m_window.commands().guarded(work);
    };
    host.goTo = [this](const QString&) { goToSearchTerm(); };
    host.foldScriptsChanged = [this](bool on) {
        m_window.commands().guarded([this, on] {
            m_window.settings().SettingsAccess("w", kSetSection, kFoldScriptsKey, on ? "1" : "0");
        });
    };
    host.showNotice = [this](const QString& text) { m_window.showProgress(text); };
    return host;
}

bool SearchView::listed() const {
    return m_ui.entryList->model() == &m_results;
}

void SearchView::setUp() {
    m_titleDelegate = m_ui.entryList->itemDelegate();
    m_titleSelection = m_ui.entryList->selectionModel();
    m_resultDelegate = new SearchResultDelegate(this);
    m_resultSelection = new QItemSelectionModel(&m_results, this);
    // The same handlers as the titles' selection (the window's and the entry
    // commands'); each acts only while its list is shown.
    connect(m_resultSelection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (m_ui.entryList->selectionModel() == m_resultSelection) {
                    m_window.onEntryRowActivated(current.row());
                }
            });
    connect(m_resultSelection, &QItemSelectionModel::selectionChanged, this,
            [this] { m_window.entryCommands().syncEntryMenu(); });
    connect(m_ui.entryList, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) {
                if (m_ui.entryList->model() == &m_results && index.isValid()) {
                    openCurrentResult();
                }
            });
    m_ui.entryList->installEventFilter(new EnterKeyFilter(
        this, [this] { return listed(); }, [this] { openCurrentResult(); }));
    connect(m_ui.actionOpenInLibrary, &QAction::triggered, this, &SearchView::openCurrentResult);
    connect(m_ui.returnToSearchButton, &QToolButton::clicked, this, &SearchView::returnToSearch);
}

void SearchView::rememberPlace(int category, const QString& library) {
    m_placeCategory = category;
    m_placeLibrary = library;
}

void SearchView::showTitles() {
    useEntryListModel(false);
}

void SearchView::enter() {
    useEntryListModel(true);
    QAbstractButton* placeButton = m_window.categoryButton(m_placeCategory);
    m_ui.searchPanel->setCurrentPlace(
        m_placeCategory, placeButton != nullptr ? placeButton->text() : QString(), m_placeLibrary);
    m_ui.searchPanel->show();
    m_ui.searchPanel->focusTerm();
    if (restoreResults()) {
        m_ui.entryList->setFocus();
    }
}

void SearchView::listResults(const std::function<void()>& fillRows) {
    // The rows are the result model's, all at once: a reset of the model,
    // whose rows are drawn as they come into view.
    m_window.runListing([&] {
        useEntryListModel(true);
        if (fillRows) {
            fillRows();
        }
        if (m_results.rowCount() > 0) {
            m_window.showListingProgress(m_results.rowTexts(m_results.rowCount() - 1).title);
            m_window.selectEntryRow(0);
            m_window.showCurrentEntry();
        }
    });
}

void SearchView::useEntryListModel(bool results) {
    QAbstractItemModel* model = results ? &m_results : static_cast<QAbstractItemModel*>(&m_titles);
    if (m_ui.entryList->model() == model) {
        return;
    }
    // Each list keeps its own selection model, so that the handlers stay
    // connected; the one setModel makes is not needed.
    m_ui.entryList->setModel(model);
    QItemSelectionModel* made = m_ui.entryList->selectionModel();
    m_ui.entryList->setSelectionModel(results ? m_resultSelection : m_titleSelection);
    if (made != m_resultSelection && made != m_titleSelection) {
        delete made;
    }
    m_ui.entryList->setItemDelegate(results ? m_resultDelegate : m_titleDelegate);
    // The rows of results need more room than titles: the column widens
    // while they are shown and gets its width back afterwards, unless the
    // user has set another meanwhile.
    QList<int> sizes = m_ui.columnSplitter->sizes();
    if (sizes.size() == 2) {
        if (results && sizes[0] < kResultColumnWidth) {
            m_titleColumnWidth = sizes[0];
            sizes[1] -= kResultColumnWidth - sizes[0];
            sizes[0] = kResultColumnWidth;
            m_ui.columnSplitter->setSizes(sizes);
        } else if (!results && m_titleColumnWidth > 0 && sizes[0] == kResultColumnWidth) {
            sizes[1] += sizes[0] - m_titleColumnWidth;
            sizes[0] = m_titleColumnWidth;
            m_ui.columnSplitter->setSizes(sizes);
        }
        if (!results) {
            m_titleColumnWidth = 0;
        }
    }
}

void SearchView::keepResults() {
    if (m_results.rowCount() == 0) {
        return;
    }
    const QModelIndex current = m_resultSelection->currentIndex();
    m_keptResultRow = current.isValid() ? current.row() : 0;
    m_keptResultPairs = std::move(m_model.StringList());
    m_model.StringList() = storage::Container();
    m_ui.returnToSearchButton->show();
}

bool SearchView::restoreResults() {
    if (!m_keptResultPairs) {
        return false;
    }
    m_model.StringList() = std::move(*m_keptResultPairs);
    const int kept = m_keptResultRow;
    dropKeptResults();
    if (m_results.rowCount() == 0) {
        return false;
    }
    const int row = std::clamp(kept, 0, m_results.rowCount() - 1);
    m_window.setShownRow(-1);
    m_window.selectEntryRow(row);
    m_window.showCurrentEntry();
    return true;
}

void SearchView::dropKeptResults() {
    m_keptResultPairs.reset();
    m_keptResultRow = -1;
    m_ui.returnToSearchButton->hide();
}

void SearchView::markHits() {
    const SearchQuery* query = m_results.query();
    if (query == nullptr || !listed()) {
        return;
    }
    for (QTextEdit* pane : {m_ui.mainText, m_ui.noteText}) {
        MarkSearchHits(pane, *query);
    }
}

void SearchView::returnToSearch() {
    m_window.commands().run(
        [this] {
            QAbstractButton* button = m_window.categoryButton(kSearchView);
            button->setChecked(true);
            m_window.onCategoryClicked(button);
        },
        [this] { return m_keptResultPairs.has_value(); });
}

void SearchView::openCurrentResult() {
    const QModelIndex current = m_ui.entryList->currentIndex();
    if (!listed() || !current.isValid()) {
        return;
    }
    const int row = current.row();
    m_window.commands().run([this, row] { openResult(row); });
}

void SearchView::openResult(int row) {
    if (row < 0 || row >= m_results.rowCount() || m_results.query() == nullptr) {
        return;
    }
    const SearchHit hit = m_results.hit(row);
    const SearchQuery query = *m_results.query();
    QAbstractButton* button = m_window.categoryButton(hit.category);
    if (button == nullptr) {
        m_window.showFeedback(kNoButton);
        return;
    }
    // The category as its button opens it: the results go aside (返回搜索
    // brings them back with this row), the first library is listed.
    button->setChecked(true);
    m_window.onCategoryClicked(button);
    if (m_model.currentCategory() != hit.category) {
        return; // the switch failed and was reported
    }
    const QString library = QString::fromStdString(hit.libraryName);
    const int libraryRow = m_ui.librarySelector->findText(library, Qt::MatchExactly);
    if (libraryRow < 0) {
        m_window.showFeedback(kLibraryGone.arg(library));
        return;
    }
    m_window.selectLibraryRow(libraryRow); // loads only when the name changes
    if (m_window.shownLibrary() != library || !m_model.libraryLoaded()) {
        return; // the library could not be loaded; that was reported
    }
    if (hit.entry > 0) {
        // The entry found; should the library have changed since the search,
        // the entry of that title.
        int entry = int(hit.entry) - 1;
        const storage::Lines& titles = m_model.Titles();
        if (std::size_t(entry) >= titles.size() || titles[std::size_t(entry)] != hit.title) {
            entry = FindTitle(titles, storage::DecodeGb18030(hit.title));
        }
        if (entry >= 0 && entry < m_titles.rowCount()) {
            m_ui.entryList->clearSelection();
            m_window.selectEntryRow(entry);
            m_window.onEntryClicked();
        }
    }
    m_ui.entryList->setFocus();
    selectFirstHit(query);
}

void SearchView::selectFirstHit(const SearchQuery& query) {
    for (QTextEdit* pane : {m_ui.mainText, m_ui.noteText}) {
        const std::vector<TextRange> hits = query.Occurrences(platform::ToU16(pane->toPlainText()));
        if (hits.empty()) {
            continue;
        }
        QTextCursor cursor(pane->document());
        cursor.setPosition(int(hits.front().start));
        cursor.setPosition(int(hits.front().start + hits.front().length), QTextCursor::KeepAnchor);
        pane->setTextCursor(cursor);
        pane->setFocus(Qt::OtherFocusReason);
        m_model.setActiveEditor(pane == m_ui.mainText ? 1 : 2);
        pane->ensureCursorVisible();
        return;
    }
}

void SearchView::goToSearchTerm() {
    // The marked hits one after another: those of the main text after its
    // selection, then those of the note after its selection. A pane without
    // one more sounds the beep; when neither has one, the walk starts again
    // from the top.
    const SearchQuery* query = m_results.query();
    if (query == nullptr || !listed()) {
        return;
    }
    for (QTextEdit* pane : {m_ui.mainText, m_ui.noteText}) {
        pane->setFocus(Qt::OtherFocusReason);
        m_model.setActiveEditor(pane == m_ui.mainText ? 1 : 2);
        const int from = pane->textCursor().selectionEnd();
        for (const TextRange& hit : query->Occurrences(platform::ToU16(pane->toPlainText()))) {
            if (int(hit.start) < from) {
                continue;
            }
            QTextCursor cursor(pane->document());
            cursor.setPosition(int(hit.start));
            cursor.setPosition(int(hit.start + hit.length), QTextCursor::KeepAnchor);
            pane->setTextCursor(cursor);
            pane->ensureCursorVisible();
            // F3 goes on looking for the word found, with the find dialog's
            // options.
            m_window.findCommands().findDialog().setFindText(cursor.selectedText());
            return;
        }
        m_window.services().desktop.beep();
    }
    for (QTextEdit* pane : {m_ui.noteText, m_ui.mainText}) {
        QTextCursor start(pane->document());
        pane->setTextCursor(start);
    }
    m_ui.mainText->setFocus(Qt::OtherFocusReason);
    m_model.setActiveEditor(1);
}

} // namespace workbench
