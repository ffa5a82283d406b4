// The main window's side of the full-text search (workbench/searchpanel.h):
// what the search panel reads from and hands to the window — the request's
// collection, caption and category labels, the status bar, the listing of
// the results and 转到 in the panes.
#include "platform/prompts.h"
#include "workbench/categorybar.h"
#include "workbench/finddialogs.h"
#include "workbench/mainwindow.h"
#include "workbench/searchpanel.h"

#include <QLabel>
#include <QTextEdit>

namespace workbench {

SearchPanelHost MainWindow::searchPanelHost() {
    SearchPanelHost host;
    host.busy = [this] { return m_loading; };
    host.searchViewShown = [this] { return !IsCategory(m_model.currentCategory()); };
    host.request = [this] {
        SearchRequest request;
        request.collectionRoot = m_model.collectionRoot();
        request.caption = m_applicationTitle.toStdString();
        request.categoryLabels = m_ui.categoryBar->relabelledCaptions();
        return request;
    };
    host.clearResults = [this] {
        m_titles.clear();
        m_shownRow = -1;
        clearPanes();
        m_model.StringList().Clear();
    };
    host.showProgress = [this](const QString& text) {
        m_clearStatus.stop();
        showStatus(text);
    };
    host.showDone = [this](const QString& text) {
        showStatus(text);
        m_ui.messagePanel->repaint();
    };
    host.clearStatus = [this] { m_ui.messagePanel->clear(); };
    host.listResults = [this](storage::Container results) {
        m_model.StringList() = std::move(results);
        guarded([this] { listSearchResults(); });
        return m_titles.rowCount();
    };
    host.showError = [this](const QString& message) { m_services.prompts.error(message); };
    host.guarded = [this](const std::function<void()>& work) { return guarded(work); };
    host.goTo = [this](const QString& term) { goToSearchTerm(term); };
    host.foldScriptsChanged = [this](bool on) {
        guarded([this, on] {
            m_settings.SettingsAccess("w", kSetSection, kFoldScriptsKey, on ? "1" : "0");
        });
    };
    host.showNotice = [this](const QString& text) {
        m_clearStatus.stop();
        showStatus(text);
    };
    return host;
}

bool MainWindow::searchRunning() const {
    return m_ui.searchPanel->running();
}

void MainWindow::goToSearchTerm(const QString& term) {
    // The term goes into the find dialog, so F3 goes on looking for it; the
    // dialog's options (match case, whole word) and 繁简通搜 apply.
    FindDialog& dialog = findDialog();
    dialog.setFindText(term);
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
