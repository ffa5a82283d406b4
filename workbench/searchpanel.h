// SearchPanel, the full-text search panel of the search view: the term, 搜索,
// 停止, 转到, the scope (the poetry categories or all), 繁简通搜 (match
// traditional and simplified forms alike) and the line of progress. 搜索 (and Enter in the term)
// starts a search on a worker thread (workbench/fulltextsearch.h) that reads the catalogs and
// library files on its own and posts its progress and its outcome to the panel, so the window
// paints and answers throughout. The window takes the results only once the
// search has ended, through SearchPanelHost.
//
// While a search runs, 停止 ends it at the next entry without a hit; a new
// 搜索 or abandon() (a category button, closing the window) first ends it and
// drops its results, so no two searches and no search and library ever meet.
#pragma once

#include "storage/container.h"
#include "workbench/fulltextsearch.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace workbench {

/// What the search panel needs from the window around it.
struct SearchPanelHost {
    /// True while the window lists a library or results: commands wait.
    std::function<bool()> busy;
    /// True while the search view is shown (no category).
    std::function<bool()> searchViewShown;
    /// The request with everything but the term and the scope filled in
    /// (collection root, caption, category labels).
    std::function<SearchRequest()> request;
    /// A search starts: the listing and the panes are emptied.
    std::function<void()> clearResults;
    /// Shows a line of progress in the status bar (nothing clears it meanwhile).
    std::function<void(const QString& text)> showProgress;
    /// Shows the end of the search in the status bar and paints it at once.
    std::function<void(const QString& text)> showDone;
    /// Empties the status bar's message.
    std::function<void()> clearStatus;
    /// Lists the outcome's results (pairs of source line and entry, and
    /// where each comes from), found by `query`, and shows the first;
    /// returns the number of rows listed.
    std::function<int(SearchOutcome outcome, SearchQuery query)> listResults;
    /// Reports what could not be searched.
    std::function<void(const QString& message)> showError;
    /// Runs `work` at the user-interface boundary: an error is shown in the
    /// standard error box and the work ends there.
    std::function<bool(const std::function<void()>& work)> guarded;
    /// 转到: selects the next occurrence of `term` in the panes, with the
    /// find dialog's options.
    std::function<void(const QString& term)> goTo;
    /// The user turned 繁简通搜 on or off.
    std::function<void(bool on)> foldScriptsChanged;
    /// Shows a notice in the status bar that stays until something else is
    /// shown there.
    std::function<void(const QString& text)> showNotice;
};

class SearchPanel final : public QWidget {
    Q_OBJECT
public:
    SearchPanel(SearchPanelHost host, QWidget* parent = nullptr);
    ~SearchPanel() override;

    /// 搜索: starts a search for the term (ignored while the window is busy
    /// or a category is shown).
    void start();
    /// 停止: the search ends at the next entry without a hit.
    void stop();
    /// 转到.
    void goTo();
    /// Ends a running search at once and drops its results; the panel
    /// returns to its idle state. Nothing happens when no search runs.
    void abandon();
    /// True from 搜索 until the results are listed.
    bool running() const { return m_run != nullptr; }
    /// Gives the term field the keyboard focus.
    void focusTerm();
    /// 繁简通搜: searches, find and replace match traditional and simplified
    /// forms alike.
    bool foldScripts() const;
    /// Sets 繁简通搜 without telling the host (the value read at start-up).
    void setFoldScripts(bool on);
    /// The category (its number and caption) and the library shown before
    /// the search view, which the options 在当前类别中搜索 and 在当前库中搜索
    /// search; 0 or an empty name when there is none, and then the option
    /// is disabled.
    void setCurrentPlace(int category, const QString& categoryCaption, const QString& library);

private:
    class Run;
    void startSearch();
    void showProgress(const QString& libraryName);
    void finish();
    /// Hands the outcome of search `id` to the window to be listed.
    void listOutcome(std::uint64_t id);

    SearchPanelHost m_host;
    QLineEdit* m_term = nullptr;
    QPushButton* m_startButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    QPushButton* m_goToButton = nullptr;
    QLabel* m_status = nullptr;
    QRadioButton* m_poetryOnly = nullptr;
    QRadioButton* m_allLibraries = nullptr;
    QRadioButton* m_currentCategory = nullptr;
    QRadioButton* m_currentLibrary = nullptr;
    /// How many libraries the last search read.
    QLabel* m_libraryCount = nullptr;
    int m_placeCategory = 0;
    QString m_placeLibrary;
    QCheckBox* m_foldScripts = nullptr;
    /// The missing dictionaries have been reported in this session.
    bool m_scriptErrorShown = false;
    /// The search running or being listed; its worker is stopped and joined
    /// when it goes.
    std::unique_ptr<Run> m_run;
};

} // namespace workbench
