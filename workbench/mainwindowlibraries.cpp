// The main window's categories and libraries: showing a category (its
// libraries in the selector, the place it opens at, the search view), loading
// and listing a library, and the status bar's message panel.
#include "platform/prompts.h"
#include "platform/qtstrings.h"
#include "platform/waitcursor.h"
#include "storage/catalog.h"
#include "storage/librarylayout.h"
#include "workbench/browsesettings.h"
#include "workbench/categorybar.h"
#include "workbench/controls.h"
#include "workbench/entryfilterbar.h"
#include "workbench/libraryselector.h"
#include "workbench/mainwindow.h"
#include "workbench/scriptdisplay.h"
#include "workbench/searchpanel.h"
#include "workbench/searchview.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <exception>
#include <system_error>

namespace workbench {
namespace {

/// The notice naming the catalog names that lead outside the category folder
/// and were therefore left out of the library selector.
QString SkippedNamesMessage(const std::filesystem::path& catalog,
                            const std::vector<std::string>& names) {
    QString text = QStringLiteral("目录“") + platform::FromPath(catalog) +
                   QStringLiteral("”中的下列库名指向类别文件夹之外，已忽略：");
    for (const std::string& name : names) {
        text += QLatin1Char('\n') + QString::fromStdString(name);
    }
    return text;
}

constexpr int kFeedbackClearMs = 5000;

const QString kUpdating = QStringLiteral("更新：");
const QString kListing = QStringLiteral("装入：");
const QString kListed = QStringLiteral("装入完毕！");

} // namespace

/// Marks a load in progress for its lifetime. While it is set, every
/// category, library, entry, save and mode command is ignored, and a request
/// to close the window waits until the load has ended. User input that
/// arrives meanwhile is not lost: the load lets only non-input events run
/// (painting, timers), so clicks and keys wait in the queue and are handled
/// in order once the load has finished.
class MainWindow::LoadGuard {
public:
    explicit LoadGuard(MainWindow& window) : m_window(window) { m_window.m_loading = true; }
    ~LoadGuard() {
        m_window.m_loading = false;
        if (m_window.m_closeRequested) {
            m_window.m_closeRequested = false;
            QTimer::singleShot(0, &m_window, &QWidget::close);
        }
    }
    LoadGuard(const LoadGuard&) = delete;
    LoadGuard& operator=(const LoadGuard&) = delete;

private:
    MainWindow& m_window;
};

// ---- Categories ---------------------------------------------------------------

void MainWindow::onCategoryClicked(QAbstractButton* button) {
    const int number = m_ui.categoryBar->number(button);
    if (number < 0) {
        return; // not one of the eleven buttons
    }
    if (m_loading) {
        syncCategoryButtons();
        return;
    }
    if (!m_commands.guarded([&] { selectCategory(button, number); })) {
        syncCategoryButtons();
    }
}

void MainWindow::syncCategoryButtons() {
    // The button of the category shown is the pressed one (the user category
    // before any is shown).
    const int shown = m_model.currentCategory();
    QAbstractButton* button = categoryButton(shown == 0 ? kUserCategory : shown);
    if (button != nullptr) {
        button->setChecked(true);
    }
}

void MainWindow::selectCategory(QAbstractButton* button, int number) {
    m_ui.searchPanel->abandon();
    m_browseSettings->rememberPlace(); // the category left opens there again
    platform::WaitCursor wait;
    saveLibrary();
    button->setChecked(true); // in the group: every other button is released
    if (IsCategory(m_model.currentCategory())) {
        m_searchView->rememberPlace(m_model.currentCategory(), m_shownLibrary);
    } else if (m_model.currentCategory() == kSearchView) {
        m_searchView->keepResults();
    }

    {
        const QSignalBlocker blocker(m_ui.librarySelector);
        m_ui.librarySelector->clear();
    }
    m_shownLibrary.clear();
    m_ui.entryFilterBar->clear();
    m_titles.clear();
    m_shownRow = -1;
    clearPanes();

    const CategoryContents contents = m_model.SelectCategory(number);
    std::exception_ptr failure;
    if (IsCategory(number)) {
        setEntryCommandsForCategory(true);
        m_searchView->showTitles();
        m_ui.searchPanel->hide();
        m_ui.libraryBar->show();
        // No library of this category is loaded yet: the panes stay
        // read-only until one is, so nothing typed here can reach the
        // library loaded before.
        updatePaneWritability();
        if (contents.hasCatalog) {
            QStringList names;
            names.reserve(qsizetype(contents.libraries.size()));
            for (const std::string& name : contents.libraries) {
                names.append(QString::fromStdString(name));
            }
            // The library and entry shown when the category was left, else
            // the first library.
            const auto [libraryRow, entryRow] = openingPlace(number, contents.libraries);
            {
                const QSignalBlocker blocker(m_ui.librarySelector);
                m_ui.librarySelector->addItems(names);
                m_ui.librarySelector->setCurrentIndex(names.isEmpty()   ? -1
                                                      : libraryRow >= 0 ? libraryRow
                                                                        : 0);
            }
            // The drop-down list shows whole names, even where the column
            // is narrower.
            m_ui.librarySelector->view()->setMinimumWidth(
                m_ui.librarySelector->view()->sizeHintForColumn(0) +
                m_ui.librarySelector->view()->verticalScrollBar()->sizeHint().width() + 8);
            m_ui.librarySelector->setFocus();
            m_ui.pageArrows->setMaximum(int(names.size()) - 1);
            if (!names.isEmpty()) {
                // Loaded exactly once, also when the first name equals the
                // name shown before.
                try {
                    changeLibrary();
                    if (entryRow >= 0 && entryRow < m_titles.rowCount()) {
                        selectEntryRow(entryRow);
                        showCurrentEntry();
                        m_ui.entryList->setFocus();
                    }
                } catch (...) {
                    failure = std::current_exception();
                }
            }
        } else {
            m_ui.pageArrows->setMaximum(-1);
            m_ui.librarySelector->update();
        }
    } else {
        setEntryCommandsForCategory(false);
        m_ui.libraryBar->hide();
        setPanesWritable(false);
        m_searchView->enter();
    }
    m_model.FinishCategorySelection();
    clearModifiedMarks();
    m_scriptDisplay->syncNotice(); // 编辑时显示原文 belongs to a category in read-write mode
    emit libraryStateChanged();    // the library shown before took its history with it
    if (contents.reportSkipped) {
        m_services.prompts.information(SkippedNamesMessage(
            storage::CatalogPath(m_model.categoryFolder()), contents.skippedNames));
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

std::pair<int, int> MainWindow::openingPlace(int number, const std::vector<std::string>& names) {
    if (m_requestedLibraryRow) {
        const int row = *m_requestedLibraryRow;
        m_requestedLibraryRow.reset();
        return {row >= 0 && row < int(names.size()) ? row : -1, -1};
    }
    return m_browseSettings->openingPlace(number, names);
}

void MainWindow::setEntryCommandsForCategory(bool category) {
    for (QAction* item : m_ui.entryAndLibraryItems()) {
        item->setVisible(category);
    }
    for (QAction* item : m_ui.entryMenu->actions()) {
        item->setVisible(item == m_ui.actionOpenInLibrary
                             ? !category
                             : category || item == m_ui.actionCopyEntries);
    }
    m_ui.actionAddBookmark->setVisible(category);
}

// ---- Libraries ----------------------------------------------------------------

void MainWindow::onLibrarySelected(int index) {
    if (m_loading) {
        // Cannot come from the user (input waits for the load); keep the
        // selector on the library being listed.
        const QSignalBlocker blocker(m_ui.librarySelector);
        m_ui.librarySelector->setCurrentIndex(m_ui.librarySelector->findText(m_shownLibrary));
        return;
    }
    if (index < 0 || m_ui.librarySelector->itemText(index) == m_shownLibrary) {
        return; // the name shown did not change
    }
    m_commands.run([this] { changeLibrary(); });
}

void MainWindow::changeLibrary() {
    const QString previous = m_shownLibrary;
    m_shownLibrary = SelectedLibraryName(m_ui.librarySelector);
    try {
        reloadLibrary();
    } catch (...) {
        // The library shown could not be saved, so the other one was not
        // loaded: the selector goes back to the name of the one still shown.
        if (m_model.libraryLoaded() && !previous.isEmpty() &&
            m_model.libraryPath() != m_model.LibraryFile(m_shownLibrary.toStdString())) {
            m_shownLibrary = previous;
            const QSignalBlocker blocker(m_ui.librarySelector);
            m_ui.librarySelector->setCurrentIndex(m_ui.librarySelector->findText(previous));
            m_ui.pageArrows->setPosition(m_ui.librarySelector->currentIndex());
        }
        throw;
    }
    m_ui.pageArrows->setPosition(m_ui.librarySelector->currentIndex());
}

void MainWindow::onPageArrowsReleased(int position) {
    if (m_loading) {
        return;
    }
    selectLibraryRow(position);
}

void MainWindow::selectLibraryRow(int row) {
    // Loads the library through the selector when the name shown changes.
    m_ui.librarySelector->setCurrentIndex(row);
}

void MainWindow::onRefreshList() {
    m_commands.run([this] { reloadLibrary(); });
}

void MainWindow::reloadLibrary() {
    if (!IsCategory(m_model.currentCategory())) {
        m_searchView->listResults();
        return;
    }
    if (m_ui.librarySelector->currentIndex() < 0) {
        return;
    }
    const std::filesystem::path path =
        m_model.LibraryFile(SelectedLibraryName(m_ui.librarySelector).toStdString());
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        // A library listed without its file: nothing to load and nothing to
        // report. The library shown so far is saved and put away, so the
        // list and the panes never show one library under another's name.
        if (m_model.libraryLoaded()) {
            saveLibrary();
            m_model.ReleaseLibrary();
            m_titles.clear();
            m_shownRow = -1;
            clearPanes();
            updatePaneWritability();
        }
        return;
    }
    saveLibrary();
    loadLibrary(path);
}

void MainWindow::loadLibrary(const std::filesystem::path& path) {
    std::exception_ptr writeFailure;
    {
        const LoadGuard guard(*this);
        const platform::WaitCursor wait;
        m_clearStatus.stop();
        setPanesWritable(false);
        resetScrollBars();
        clearPanes();
        m_ui.entryFilterBar->clear();
        m_titles.clear();
        // The list of another library starts at its top, wherever the list
        // before it was scrolled to.
        m_ui.entryList->scrollToTop();
        m_shownRow = -1;

        const int format = m_model.OpenLibrary(path);
        syncSaveAction();
        TitleBatcher batcher(
            m_titles, [this](const QString& text) { showStatus(text); },
            [this] { letEventsRun(); });
        if (format < storage::kLibraryFormat) {
            batcher.setPrefix(kUpdating);
            m_model.UpgradeOpenLibrary([&](const std::string& title) { batcher.add(title); });
            batcher.flush();
            // Written back at once in read-write mode. A failure is reported
            // once the library is listed; the library stays modified, so the
            // next save tries again.
            try {
                writeLibrary();
            } catch (...) {
                writeFailure = std::current_exception();
            }
        }
        showTexts(m_model.EntryTexts(-1), -1);
        if (format == storage::kLibraryFormat) {
            batcher.setPrefix(kListing);
            for (const std::string& title : m_model.Titles()) {
                batcher.add(title);
            }
            batcher.flush();
        }
        finishListing();
        clearModifiedMarks();
        m_model.FinishLoad();
    }
    updatePaneWritability();
    if (writeFailure) {
        std::rethrow_exception(writeFailure);
    }
}

void MainWindow::runListing(const std::function<void()>& work) {
    const LoadGuard guard(*this);
    const platform::WaitCursor wait;
    m_clearStatus.stop();
    resetScrollBars();
    showStatus(kListing);
    work();
    finishListing();
}

void MainWindow::showListingProgress(const QString& title) {
    showStatus(kListing + title);
}

void MainWindow::showProgress(const QString& text) {
    m_clearStatus.stop();
    showStatus(text);
}

void MainWindow::finishListing() {
    showStatus(kListed);
    m_ui.messagePanel->repaint();
    // The message stays for a moment; a timer clears it, the window is not held.
    m_clearStatus.start();
}

void MainWindow::letEventsRun() {
    // Painting and timers run; user input waits until the load has finished.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MainWindow::showStatus(const QString& text) {
    m_ui.messagePanel->setText(text);
    emit statusShown(text);
}

void MainWindow::showFeedback(const QString& text) {
    showStatus(text);
    m_clearStatus.stop();
    // Long enough to be read; a text shown since then stays.
    QTimer::singleShot(kFeedbackClearMs, m_ui.messagePanel, [panel = m_ui.messagePanel, text] {
        if (panel->text() == text) {
            panel->clear();
        }
    });
}

} // namespace workbench
