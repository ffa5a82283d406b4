// The main window: construction, start-up and exit, categories and the
// loading of libraries. Entries, saving, the mode and the panes are in
// mainwindowpanes.cpp.
#include "workbench/mainwindow.h"

#include "platform/desktop.h"
#include "platform/paths.h"
#include "platform/prompts.h"
#include "platform/qtstrings.h"
#include "platform/waitcursor.h"
#include "storage/casepath.h"
#include "storage/catalog.h"
#include "storage/errors.h"
#include "storage/librarylayout.h"
#include "storage/textcodec.h"
#include "workbench/appearance.h"
#include "workbench/bookmarkcommands.h"
#include "workbench/browsesettings.h"
#include "workbench/categorybar.h"
#include "workbench/controls.h"
#include "workbench/datasetimportcommand.h"
#include "workbench/ebookexportcommand.h"
#include "workbench/entrycommands.h"
#include "workbench/entryfilterbar.h"
#include "workbench/entryhistorycommands.h"
#include "workbench/findcommands.h"
#include "workbench/helpcommands.h"
#include "workbench/librarycommands.h"
#include "workbench/libraryselector.h"
#include "workbench/lookcommands.h"
#include "workbench/scriptdisplay.h"
#include "workbench/searchpanel.h"
#include "workbench/searchview.h"
#include "workbench/transfercommands.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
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

constexpr int kStatusClearMs = 180;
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

MainWindow::MainWindow(Services services, QWidget* parent)
    : QMainWindow(parent), m_services(services), m_settings(services.collectionRoot),
      m_commands(this, services.prompts, [this] { return m_loading; }),
      m_model(services.collectionRoot) {
    setObjectName(QStringLiteral("Quillmere"));
    m_searchView = new SearchView(*this);
    m_ui.setupUi(this, m_searchView->panelHost());
    m_ui.entryList->setModel(&m_titles);
    m_searchView->setUp();
    m_scriptDisplay = new ScriptDisplay(*this);
    m_clearStatus.setSingleShot(true);
    m_clearStatus.setInterval(kStatusClearMs);
    connect(&m_clearStatus, &QTimer::timeout, m_ui.messagePanel, &QLabel::clear);
    ApplyFonts(this, m_ui);
    m_browseSettings = new BrowseSettings(*this); // the panes' fonts as applied
    connectHandlers();
    startUp();
}

MainWindow::~MainWindow() {
    // The search's worker is stopped and joined before anything of the
    // window goes.
    m_ui.searchPanel->abandon();
}

QAbstractButton* MainWindow::categoryButton(int number) const {
    return m_ui.categoryBar->button(number);
}

platform::FileDialogs& MainWindow::fileDialogs() {
    if (m_services.fileDialogs != nullptr) {
        return *m_services.fileDialogs;
    }
    if (!m_screenDialogs) {
        m_screenDialogs = std::make_unique<platform::QtFileDialogs>(this);
    }
    return *m_screenDialogs;
}

void MainWindow::connectHandlers() {
    connect(m_ui.categoryBar, &CategoryBar::categoryClicked, this,
            [this](int number) { onCategoryClicked(categoryButton(number)); });
    connect(m_ui.librarySelector, &QComboBox::currentIndexChanged, this,
            &MainWindow::onLibrarySelected);
    connect(m_ui.pageArrows, &PageArrows::released, this, &MainWindow::onPageArrowsReleased);
    bind({m_ui.actionRefreshList}, &MainWindow::onRefreshList);
    connect(m_ui.entryList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { onEntryRowActivated(current.row()); });
    connect(m_ui.entryList, &QAbstractItemView::pressed, this, [this](const QModelIndex& index) {
        if (QApplication::mouseButtons() & Qt::LeftButton) {
            onEntryRowActivated(index.row());
        }
    });
    bind({m_ui.actionSaveLibrary}, &MainWindow::onSaveLibrary);
    connect(m_ui.modeSelector, &QComboBox::currentIndexChanged, this,
            &MainWindow::onModeSelectorChanged);
    connect(m_ui.modeGroup, &QActionGroup::triggered, this, &MainWindow::onModeItemTriggered);
    for (QAction* edit : {m_ui.actionUndoTyping, m_ui.actionCopy, m_ui.actionCut, m_ui.actionPaste,
                          m_ui.actionDelete, m_ui.actionSelectAll}) {
        connect(edit, &QAction::triggered, this, [this, edit] { editCommand(edit); });
    }

    for (QTextEdit* pane : {m_ui.mainText, m_ui.noteText}) {
        pane->viewport()->installEventFilter(this);
        connect(pane, &QWidget::customContextMenuRequested, this,
                [this, pane](const QPoint& at) { m_ui.paneMenu->exec(pane->mapToGlobal(at)); });
    }
    // Typing sets a pane's modified mark, and with it the Save command.
    for (QTextEdit* pane : {m_ui.mainText, m_ui.noteText}) {
        connect(pane->document(), &QTextDocument::modificationChanged, this,
                &MainWindow::syncSaveAction);
    }
    // RichMainChange: the line counter follows the text and its wrapping.
    connect(m_ui.mainText, &QTextEdit::textChanged, this, &MainWindow::refreshLineCounter);
    connect(m_ui.mainText->document()->documentLayout(),
            &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &MainWindow::refreshLineCounter);
    for (MarginPanel* margin :
         {m_ui.mainMarginLeft, m_ui.mainMarginRight, m_ui.mainMarginTop, m_ui.mainMarginBottom}) {
        connect(margin, &MarginPanel::clicked, this, &MainWindow::onMainMarginClicked);
    }
    for (MarginPanel* margin : {m_ui.noteMarginTop, m_ui.noteMarginBottom}) {
        connect(margin, &MarginPanel::clicked, this, &MainWindow::onNoteMarginClicked);
    }
    m_ui.mainTextArea->installEventFilter(this);
    m_ui.librarySelector->installEventFilter(this);
    m_entries = new EntryCommands(*this);
    new EntryHistoryCommands(*this, *m_entries);
    m_find = new FindCommands(*this);
    new BookmarkCommands(*this);
    m_libraryCommands = new LibraryCommands(*this);
    m_transferCommands = new TransferCommands(*this);
    m_datasetImport = new DatasetImportCommand(*this);
    m_ebookExport = new EbookExportCommand(*this);
    m_lookCommands = new LookCommands(*this);
    m_helpCommands = new HelpCommands(*this);
    m_ui.entryFilterBar->attach(
        m_ui.entryList,
        [this] {
            // The titles as stored, so the filter finds a title whatever
            // script the list shows it in.
            std::vector<std::u16string> titles;
            if (IsCategory(m_model.currentCategory()) && m_model.libraryLoaded()) {
                const storage::Lines& stored = m_model.Titles();
                titles.reserve(stored.size());
                for (const std::string& title : stored) {
                    titles.push_back(storage::DecodeGb18030(title));
                }
            }
            return titles;
        },
        [this] { return m_ui.searchPanel->foldScripts(); });

    connect(m_ui.librarySelector, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) {
                m_ui.libraryMenu->exec(m_ui.librarySelector->mapToGlobal(at));
            });
}

// ---- Start-up and exit ------------------------------------------------------

void MainWindow::startUp() {
    m_applicationTitle = QString::fromLatin1(kBuiltInCaption);

    std::error_code error;
    const std::filesystem::path companion =
        storage::ResolvePath(m_services.programFolder, kCompanionProgram);
    if (std::filesystem::is_regular_file(companion, error)) {
        m_services.desktop.startProgram(platform::FromPath(companion),
                                        {QStringLiteral("1"), QStringLiteral("6")});
    }

    m_settings.EnsureFolder();
    storage::IniFile copy;
    try {
        copy = m_settings.Load();
    } catch (const storage::Error&) {
        // An unreadable settings file gives the defaults, like a missing one.
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect workArea = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const StartupSettings settings = ReadStartupSettings(copy, DefaultWindowSize(workArea.width()));
    m_browseSettings->restore(copy);

    m_lookCommands->applySkin(settings.skin);

    resize(settings.size.width, settings.size.height);
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), workArea));

    if (!settings.caption.empty()) {
        m_applicationTitle = QString::fromStdString(settings.caption);
    }
    m_ui.categoryBar->relabel(settings.buttonCaptions);
    m_ui.searchPanel->setFoldScripts(settings.foldScripts);
    m_scriptDisplay->apply(ReadScriptChoice(copy));
    clearModifiedMarks();
    setWindowTitle(m_applicationTitle);
    restoreReadingPosition(settings);
    clearModifiedMarks();
    m_datasetImport->suggestImport();
}

void MainWindow::restoreReadingPosition(const StartupSettings& settings) {
    const ReadingPosition& p = settings.position;
    // A stored number from 11 to 19 passes the range test but names no
    // button; it is treated like no stored position at all.
    QAbstractButton* button = IsCategory(p.category) ? categoryButton(p.category) : nullptr;
    if (button == nullptr) {
        m_ui.categoryBar->check(kUserCategory);
        onCategoryClicked(categoryButton(kUserCategory));
        setModeSelector(0);
        return;
    }
    button->setChecked(true);
    // The stored reading position names the library to open; the place kept
    // for the category gives way to it.
    openCategoryAt(button, p.library);
    setModeSelector(settings.readWrite ? 1 : 0);
    if (p.library >= 0 && p.library < m_ui.librarySelector->count()) {
        selectLibraryRow(p.library);
    }
    if (p.entry >= 0 && p.entry < m_titles.rowCount()) {
        m_ui.entryList->clearSelection();
        selectEntryRow(p.entry);
        onEntryClicked();
        m_ui.entryList->setFocus();
    }
    if (p.caret != -1) {
        selectInMainText(p.caret, p.selectionLength);
        m_ui.mainText->setFocus();
    }
}

void MainWindow::openCategoryAt(QAbstractButton* button, int libraryRow) {
    if (libraryRow >= 0) {
        m_requestedLibraryRow = libraryRow;
    }
    onCategoryClicked(button);
    m_requestedLibraryRow.reset();
}

void MainWindow::addEntry(const QString& titleOrPath, bool isTextFile) {
    m_entries->addEntry(titleOrPath, isTextFile);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        onFirstShow();
    }
}

void MainWindow::onFirstShow() {
    // The bookmarks are listed in their menu.
    emit firstShown();
    m_scriptDisplay->windowShown();
    // The restored entry was selected before the list had its size; bring it
    // to the middle once the list is laid out.
    QTimer::singleShot(0, this, [this] {
        m_ui.entryList->scrollTo(m_ui.entryList->currentIndex(),
                                 QAbstractItemView::PositionAtCenter);
        m_ui.mainText->ensureCursorVisible(); // the restored caret, once the text is laid out
    });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    onClose(event);
}

void MainWindow::onClose(QCloseEvent* event) {
    if (m_loading) {
        // Closed in the middle of a load: close once the load has ended.
        m_closeRequested = true;
        event->ignore();
        return;
    }
    m_ui.searchPanel->abandon();
    // A library that cannot be written keeps the window open, with the text
    // still in it.
    if (!guarded([this] { saveLibrary(); })) {
        event->ignore();
        return;
    }
    // The reading position and the size are worth reporting when they cannot
    // be kept, but not worth keeping the user from closing the window.
    guarded([this] {
        storage::IniFile copy = m_settings.Load();
        m_browseSettings->store(copy);
        ExitState state;
        state.categoryShown = IsCategory(m_model.currentCategory());
        const QTextCursor cursor = m_ui.mainText->textCursor();
        state.position = {
            m_model.currentCategory(), m_ui.librarySelector->currentIndex(),
            m_ui.entryList->currentIndex().isValid() ? m_ui.entryList->currentIndex().row() : -1,
            cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
        const QScreen* screen = QGuiApplication::primaryScreen();
        const int screenHeight = screen != nullptr ? screen->geometry().height() : height() + 31;
        state.sizeWritable =
            frameGeometry().height() < screenHeight - 30 && !isMaximized() && !isFullScreen();
        state.size = {width(), height()};
        WriteExitSettings(copy, state);
        m_settings.EnsureFolder();
        m_settings.Save(copy);
    });
    event->accept();
}

void MainWindow::bind(std::initializer_list<QAction*> items, void (MainWindow::*handler)()) {
    m_commands.bind(items, [this, handler] { (this->*handler)(); });
}

bool MainWindow::runCommand(const std::function<void()>& work) {
    return m_commands.run(work);
}

bool MainWindow::guarded(const std::function<void()>& handler) {
    return m_commands.guarded(handler);
}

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
    if (!guarded([&] { selectCategory(button, number); })) {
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
    emit libraryStateChanged(); // the library shown before took its history with it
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
    onLibraryChanged();
}

void MainWindow::onLibraryChanged() {
    runCommand([this] { changeLibrary(); });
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
    // Runs onLibraryChanged through the selector when the name shown changes.
    m_ui.librarySelector->setCurrentIndex(row);
}

void MainWindow::onRefreshList() {
    runCommand([this] { reloadLibrary(); });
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

const ShownScript& MainWindow::shownScript() const {
    return m_scriptDisplay->shownScript();
}

PaneFonts& MainWindow::paneFonts() {
    return m_browseSettings->paneFonts();
}

bool MainWindow::searchRunning() const {
    return m_ui.searchPanel->running();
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
