// The main window: construction and wiring (the panels, views and command
// classes it is made of), start-up and exit. Categories and the loading of
// libraries are in mainwindowlibraries.cpp; entries, saving, the mode and the
// panes in mainwindowpanes.cpp.
#include "workbench/mainwindow.h"

#include "platform/desktop.h"
#include "platform/paths.h"
#include "platform/prompts.h"
#include "platform/qtstrings.h"
#include "storage/casepath.h"
#include "storage/errors.h"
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
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <system_error>

namespace workbench {
namespace {

constexpr int kStatusClearMs = 180;

} // namespace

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
    createCommands();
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

const ShownScript& MainWindow::shownScript() const {
    return m_scriptDisplay->shownScript();
}

PaneFonts& MainWindow::paneFonts() {
    return m_browseSettings->paneFonts();
}

bool MainWindow::searchRunning() const {
    return m_ui.searchPanel->running();
}

void MainWindow::connectHandlers() {
    connect(m_ui.categoryBar, &CategoryBar::categoryClicked, this,
            [this](int number) { onCategoryClicked(categoryButton(number)); });
    connect(m_ui.librarySelector, &QComboBox::currentIndexChanged, this,
            &MainWindow::onLibrarySelected);
    connect(m_ui.pageArrows, &PageArrows::released, this, &MainWindow::onPageArrowsReleased);
    m_commands.bind({m_ui.actionRefreshList}, [this] { onRefreshList(); });
    connect(m_ui.entryList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { onEntryRowActivated(current.row()); });
    connect(m_ui.entryList, &QAbstractItemView::pressed, this, [this](const QModelIndex& index) {
        if (QApplication::mouseButtons() & Qt::LeftButton) {
            onEntryRowActivated(index.row());
        }
    });
    m_commands.bind({m_ui.actionSaveLibrary}, [this] { onSaveLibrary(); });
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
    // The line counter follows the text and its wrapping.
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

void MainWindow::createCommands() {
    // Each binds its menu items and keys; all are children of the window,
    // which keeps a pointer only to those others reach.
    m_entries = new EntryCommands(*this);
    new EntryHistoryCommands(*this, *m_entries);
    m_find = new FindCommands(*this);
    new BookmarkCommands(*this);
    new LibraryCommands(*this);
    new TransferCommands(*this);
    m_datasetImport = new DatasetImportCommand(*this);
    new EbookExportCommand(*this);
    m_lookCommands = new LookCommands(*this);
    new HelpCommands(*this);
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
    // The bookmarks are listed in their menu, the script notice is shown.
    emit firstShown();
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
    if (!m_commands.guarded([this] { saveLibrary(); })) {
        event->ignore();
        return;
    }
    // The reading position and the size are worth reporting when they cannot
    // be kept, but not worth keeping the user from closing the window.
    m_commands.guarded([this] {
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

} // namespace workbench
