// SearchView: the search view of the workbench (the 搜索 button). It is
// what the search panel (searchpanel.h) reads from and hands to the window —
// the request's collection, caption and category labels, the status bar, the
// listing of the results — and what the window does with the results: the
// rows in the entry list (searchresults.h), the marks of the hits, 转到 over
// them, opening a result in its library, and keeping the results aside for
// 返回搜索 while a category is shown.
#pragma once

#include "storage/container.h"
#include "workbench/searchresults.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QAbstractItemDelegate;
class QItemSelectionModel;

namespace workbench {

class MainWindow;
struct MainWindowUi;
struct SearchPanelHost;
class TitleListModel;
class WorkbenchModel;

class SearchView final : public QObject {
    Q_OBJECT
public:
    /// Made before the window's controls (the search panel is built with
    /// panelHost()); setUp() connects to them once they exist.
    explicit SearchView(MainWindow& window);

    /// What the search panel reads from and hands to the window.
    SearchPanelHost panelHost();
    /// Sets up the result list's model, delegate, selection and keys.
    void setUp();

    SearchResultModel& results() { return m_results; }
    const SearchResultModel& results() const { return m_results; }
    /// Whether the entry list shows the results now.
    bool listed() const;
    /// The library column's width before it widened for the results; 0 when
    /// it did not.
    int titleColumnWidth() const { return m_titleColumnWidth; }

    /// Leaving category `category`, which showed `library`: what the
    /// options 在当前类别中搜索 and 在当前库中搜索 search.
    void rememberPlace(int category, const QString& library);
    /// Leaving the search view: its results go aside, with the current row.
    void keepResults();
    /// A category is shown: the entry list lists titles again.
    void showTitles();
    /// The search view is shown: the panel, with the kept results listed
    /// again, the kept row current and shown.
    void enter();
    /// Lists the results of the result model (after `fillRows`, which puts
    /// new ones in) and shows the first.
    void listResults(const std::function<void()>& fillRows = {});
    /// Marks the hits of the last search in both panes.
    void markHits();

    /// 在库中打开 (also a double click or Enter on a result): the entry of
    /// the current result in its own category and library, with its first
    /// hit selected.
    void openCurrentResult();
    /// 返回搜索: the search view with the last results and the row chosen
    /// last, while they are kept (until a new search starts).
    void returnToSearch();

private:
    /// The entry list shows the search results (true) or the titles.
    void useEntryListModel(bool results);
    /// Lists the results kept aside again. False when none are kept.
    bool restoreResults();
    /// Drops the results kept aside (a new search starts).
    void dropKeptResults();
    void openResult(int row);
    /// Selects the first hit of `query` in the main text, else in the note.
    void selectFirstHit(const SearchQuery& query);
    /// 转到: the next marked hit in the main text, then the note.
    void goToSearchTerm();

    MainWindow& m_window;
    MainWindowUi& m_ui;
    WorkbenchModel& m_model;
    TitleListModel& m_titles;
    /// The rows of the search view, and what the entry list uses to show them.
    SearchResultModel m_results;
    SearchResultDelegate* m_resultDelegate = nullptr;
    QAbstractItemDelegate* m_titleDelegate = nullptr;
    QItemSelectionModel* m_titleSelection = nullptr;
    QItemSelectionModel* m_resultSelection = nullptr;
    /// The result pairs while another category is shown, and the row that
    /// was current; empty when no results are kept.
    std::optional<storage::Container> m_keptResultPairs;
    int m_keptResultRow = -1;
    int m_titleColumnWidth = 0;
    /// The category and library shown before the search view.
    int m_placeCategory = 0;
    QString m_placeLibrary;
};

} // namespace workbench
