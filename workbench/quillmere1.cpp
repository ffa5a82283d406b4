#include "workbench/quillmere1.h"

#include "platform/desktop.h"
#include "platform/paths.h"
#include "platform/prompts.h"
#include "storage/casepath.h"
#include "storage/errors.h"
#include "storage/librarylayout.h"
#include "workbench/appearance.h"
#include "workbench/controls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolButton>
#include <exception>
#include <system_error>

namespace workbench {
namespace {

constexpr int kStatusClearMs = 180;
constexpr int kMainLineSpacing = 160; // percent: room between the lines of a poem
constexpr int kNoteLineSpacing = 145;
/// More bookmark items than this come from a damaged count, not from a user.
constexpr int kMaxBookmarkItems = 1000;

const QString kUpdating = QStringLiteral("更新：");
const QString kListing = QStringLiteral("装入：");
const QString kListed = QStringLiteral("装入完毕！");

/// The hourglass cursor for the lifetime of the object.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QString FromU16(const std::u16string& text) {
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

/// The pane's text exactly as typed: toPlainText() would turn no-break
/// spaces into plain ones; block separators are line breaks (see
/// PaneTextToLines).
std::u16string PaneText(const QTextEdit* pane) {
    const QString raw = pane->document()->toRawText();
    return std::u16string(reinterpret_cast<const char16_t*>(raw.utf16()), std::size_t(raw.size()));
}

} // namespace

/// Marks a load in progress for its lifetime. While it is set, every
/// category, library, entry, save and mode command is ignored, and a request
/// to close the window waits until the load has ended. User input that
/// arrives meanwhile is not lost: the load lets only non-input events run
/// (painting, timers), so clicks and keys wait in the queue and are handled
/// in order once the load has finished.
class TQuillmere::LoadGuard {
public:
    explicit LoadGuard(TQuillmere& window) : m_window(window) { m_window.m_loading = true; }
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
    TQuillmere& m_window;
};

TQuillmere::TQuillmere(Services services, QWidget* parent)
    : QMainWindow(parent), m_services(services), m_settings(services.collectionRoot),
      m_model(services.collectionRoot) {
    setObjectName(QStringLiteral("Quillmere"));
    m_ui.setupUi(this);
    m_ui.ListBox1->setModel(&m_titles);
    m_clearStatus.setSingleShot(true);
    m_clearStatus.setInterval(kStatusClearMs);
    connect(&m_clearStatus, &QTimer::timeout, m_ui.bsSkinStatusPanel1, &QLabel::clear);
    ApplyFonts(this, m_ui);
    connectHandlers();
    FormCreate();
}

TQuillmere::~TQuillmere() = default;

QAbstractButton* TQuillmere::CategoryButton(int number) const {
    return m_ui.CategoryGroup->button(number);
}

void TQuillmere::connectHandlers() {
    connect(m_ui.CategoryGroup, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton* button) { ShiciKuClick(button); });
    connect(m_ui.List, &QComboBox::currentIndexChanged, this, &TQuillmere::onLibrarySelected);
    connect(m_ui.bsSkinUpDown1, &PageArrows::released, this, &TQuillmere::onPageArrowsReleased);
    connect(m_ui.ShuaxinList, &QAction::triggered, this, [this] { ShuaxinListClick(); });
    connect(m_ui.ListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { onEntryRowActivated(current.row()); });
    connect(m_ui.ListBox1, &QAbstractItemView::pressed, this, [this](const QModelIndex& index) {
        if (QApplication::mouseButtons() & Qt::LeftButton) {
            onEntryRowActivated(index.row());
        }
    });
    connect(m_ui.SaveKU1, &QAction::triggered, this, [this] { SaveKU1Execute(); });
    connect(m_ui.ComBoZhiDu1, &QComboBox::currentIndexChanged, this,
            &TQuillmere::ComBoZhiDu1Change);
    connect(m_ui.ModeGroup, &QActionGroup::triggered, this, &TQuillmere::ZhiDu0Click);
    connect(m_ui.SQup1, &QAction::triggered, this, [this] { SQup1Click(); });
    connect(m_ui.HelpF, &QAction::triggered, this, [this] { HelpFExecute(); });
    connect(m_ui.N19, &QAction::triggered, this, [this] {
        m_skin = Skin::HanFeng;
        ApplySkin(this, m_ui, m_skin);
        m_settings.SettingsAccess("d", kSetSection, "JM");
    });
    for (QAction* edit : {m_ui.EditUndo1, m_ui.EditCopy1, m_ui.EditCut1, m_ui.EditPaste1,
                          m_ui.EditDelete1, m_ui.EditSelectAll1}) {
        connect(edit, &QAction::triggered, this, [this, edit] { editCommand(edit); });
    }

    for (QTextEdit* pane : {m_ui.RichMain, m_ui.RichZZhBZh}) {
        pane->viewport()->installEventFilter(this);
        connect(pane, &QWidget::customContextMenuRequested, this, [this, pane](const QPoint& at) {
            m_ui.bsSkinPopupMenu1->exec(pane->mapToGlobal(at));
        });
    }
    // RichMainChange: the line counter follows the text and its wrapping.
    connect(m_ui.RichMain, &QTextEdit::textChanged, this, &TQuillmere::refreshLineCounter);
    connect(m_ui.RichMain->document()->documentLayout(),
            &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &TQuillmere::refreshLineCounter);
    connect(m_ui.PanelLeft, &MarginPanel::clicked, this, [this] {
        m_ui.RichMain->setFocus();
        m_model.setActiveEditor(1);
    });
    for (MarginPanel* margin : {m_ui.PanelRight, m_ui.PanelTop, m_ui.PanelBottom}) {
        connect(margin, &MarginPanel::clicked, m_ui.PanelLeft, &MarginPanel::clicked);
    }
    for (MarginPanel* margin : {m_ui.PanelBZTop1, m_ui.PanelBZBoot1}) {
        connect(margin, &MarginPanel::clicked, this, [this] {
            m_ui.RichZZhBZh->setFocus();
            m_model.setActiveEditor(2);
        });
    }
    m_ui.PanelMain->installEventFilter(this);
    m_ui.List->installEventFilter(this);

    connect(m_ui.ListBox1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // In a category the entry list has its menu only while a library is
        // chosen; the search view keeps the menu it has.
        if (!IsCategory(m_model.currentCategory()) || m_ui.List->currentIndex() >= 0) {
            m_ui.ListPop->exec(m_ui.ListBox1->viewport()->mapToGlobal(at));
        }
    });
    connect(m_ui.List, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_ui.PopupList->exec(m_ui.List->mapToGlobal(at)); });
}

// ---- Start-up and exit ------------------------------------------------------

void TQuillmere::FormCreate() {
    m_applicationTitle = QString::fromLatin1(kBuiltInCaption);

    std::error_code error;
    const std::filesystem::path companion =
        storage::ResolvePath(m_services.programFolder, kCompanionProgram);
    if (std::filesystem::is_regular_file(companion, error)) {
        m_services.desktop.startProgram(QString::fromStdString(companion.string()),
                                        {QStringLiteral("1"), QStringLiteral("6")});
    }

    m_settings.EnsureFolder();
    storage::IniFile copy;
    try {
        copy = m_settings.Load();
    } catch (const storage::Error&) {
        // An unreadable settings file gives the defaults, like a missing one.
    }
    const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
    const StartupSettings settings = ReadStartupSettings(copy, DefaultWindowSize(workArea.width()));

    m_skin = settings.skin;
    QAction* skinItems[] = {m_ui.N19, m_ui.N20, m_ui.N30, m_ui.N57};
    skinItems[int(m_skin)]->setChecked(true);
    ApplySkin(this, m_ui, m_skin);

    resize(settings.size.width, settings.size.height);
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), workArea));

    if (!settings.caption.empty()) {
        m_applicationTitle = QString::fromStdString(settings.caption);
    }
    QToolButton* relabelled[] = {m_ui.ShiciKu, m_ui.KuoZhanKu, m_ui.YongHuKu, m_ui.QiTaKu};
    for (std::size_t i = 0; i < settings.buttonCaptions.size(); ++i) {
        if (!settings.buttonCaptions[i].empty()) {
            relabelled[i]->setText(QString::fromStdString(settings.buttonCaptions[i]));
        }
    }
    clearModifiedMarks();
    setWindowTitle(m_applicationTitle);
    RestoreReadingPosition(settings);
    clearModifiedMarks();
}

void TQuillmere::RestoreReadingPosition(const StartupSettings& settings) {
    const ReadingPosition& p = settings.position;
    // A stored number from 11 to 19 passes the range test but names no
    // button; it is treated like no stored position at all.
    QAbstractButton* button = IsCategory(p.category) ? CategoryButton(p.category) : nullptr;
    if (button == nullptr) {
        m_ui.YongHuKu->setChecked(true);
        ShiciKuClick(m_ui.YongHuKu);
        setModeSelector(0);
        return;
    }
    button->setChecked(true);
    ShiciKuClick(button);
    setModeSelector(settings.readWrite ? 1 : 0);
    if (p.library >= 0 && p.library < m_ui.List->count()) {
        selectLibraryRow(p.library);
    }
    if (p.entry >= 0 && p.entry < m_titles.rowCount()) {
        m_ui.ListBox1->clearSelection();
        selectEntryRow(p.entry);
        ListBox1ListBoxClick();
        m_ui.ListBox1->setFocus();
    }
    if (p.caret != -1) {
        QTextCursor cursor(m_ui.RichMain->document());
        const int end = std::max(0, m_ui.RichMain->document()->characterCount() - 1);
        const int start = std::clamp(p.caret, 0, end);
        cursor.setPosition(start);
        cursor.setPosition(std::clamp(start + p.selectionLength, 0, end), QTextCursor::KeepAnchor);
        m_ui.RichMain->setTextCursor(cursor);
        m_ui.RichMain->setFocus();
    }
}

void TQuillmere::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TQuillmere::FormShow() {
    SQup1Click();
    // The restored entry was selected before the list had its size; bring it
    // to the middle once the list is laid out.
    QTimer::singleShot(0, this, [this] {
        m_ui.ListBox1->scrollTo(m_ui.ListBox1->currentIndex(), QAbstractItemView::PositionAtCenter);
    });
}

void TQuillmere::closeEvent(QCloseEvent* event) {
    FormClose(event);
}

void TQuillmere::FormClose(QCloseEvent* event) {
    if (m_loading) {
        // Closed in the middle of a load: close once the load has ended.
        m_closeRequested = true;
        event->ignore();
        return;
    }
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
        ExitState state;
        state.categoryShown = IsCategory(m_model.currentCategory());
        const QTextCursor cursor = m_ui.RichMain->textCursor();
        state.position = {
            m_model.currentCategory(), m_ui.List->currentIndex(),
            m_ui.ListBox1->currentIndex().isValid() ? m_ui.ListBox1->currentIndex().row() : -1,
            cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
        const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
        state.sizeWritable =
            frameGeometry().height() < screenHeight - 30 && !isMaximized() && !isFullScreen();
        state.size = {width(), height()};
        WriteExitSettings(copy, state);
        m_settings.EnsureFolder();
        m_settings.Save(copy);
    });
    event->accept();
}

bool TQuillmere::guarded(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        m_services.prompts.error(QString::fromUtf8(error.what()));
    }
    return false;
}

// ---- Categories ---------------------------------------------------------------

void TQuillmere::ShiciKuClick(QAbstractButton* button) {
    const int number = m_ui.CategoryGroup->id(button);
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

void TQuillmere::syncCategoryButtons() {
    // The button of the category shown is the pressed one (the user category
    // before any is shown).
    const int shown = m_model.currentCategory();
    QAbstractButton* button = CategoryButton(shown == 0 ? kUserCategory : shown);
    if (button != nullptr) {
        button->setChecked(true);
    }
}

void TQuillmere::selectCategory(QAbstractButton* button, int number) {
    WaitCursor wait;
    saveLibrary();
    button->setChecked(true); // in the group: every other button is released

    {
        const QSignalBlocker blocker(m_ui.List);
        m_ui.List->clear();
    }
    m_shownLibrary.clear();
    m_titles.clear();
    m_shownRow = -1;
    clearPanes();

    const CategoryContents contents = m_model.SelectCategory(number);
    std::exception_ptr failure;
    if (IsCategory(number)) {
        setEntryCommandsForCategory(true);
        m_ui.PanelFind->hide();
        m_ui.Panel1->show();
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
            {
                const QSignalBlocker blocker(m_ui.List);
                m_ui.List->addItems(names);
                m_ui.List->setCurrentIndex(names.isEmpty() ? -1 : 0);
            }
            // The drop-down list shows whole names, even where the column
            // is narrower.
            m_ui.List->view()->setMinimumWidth(
                m_ui.List->view()->sizeHintForColumn(0) +
                m_ui.List->view()->verticalScrollBar()->sizeHint().width() + 8);
            m_ui.List->setFocus();
            m_ui.bsSkinUpDown1->setMaximum(int(names.size()) - 1);
            if (!names.isEmpty()) {
                // Loaded exactly once, also when the first name equals the
                // name shown before.
                try {
                    changeLibrary();
                } catch (...) {
                    failure = std::current_exception();
                }
            }
        } else {
            m_ui.bsSkinUpDown1->setMaximum(-1);
            m_ui.List->update();
        }
    } else {
        setEntryCommandsForCategory(false);
        m_ui.Panel1->hide();
        m_ui.PanelFind->show();
        m_ui.EditFind->setFocus();
        setPanesWritable(false);
    }
    m_model.FinishCategorySelection();
    clearModifiedMarks();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void TQuillmere::setEntryCommandsForCategory(bool category) {
    for (QAction* item : m_ui.entryAndLibraryItems()) {
        item->setVisible(category);
    }
    for (QAction* item : m_ui.ListPop->actions()) {
        item->setVisible(category || item == m_ui.NCOPYxm);
    }
    m_ui.SQadd1->setVisible(category);
}

// ---- Libraries ----------------------------------------------------------------

void TQuillmere::onLibrarySelected(int index) {
    if (m_loading) {
        // Cannot come from the user (input waits for the load); keep the
        // selector on the library being listed.
        const QSignalBlocker blocker(m_ui.List);
        m_ui.List->setCurrentIndex(m_ui.List->findText(m_shownLibrary));
        return;
    }
    if (index < 0 || m_ui.List->itemText(index) == m_shownLibrary) {
        return; // the name shown did not change
    }
    ListChange();
}

void TQuillmere::ListChange() {
    if (m_loading) {
        return;
    }
    guarded([this] { changeLibrary(); });
}

void TQuillmere::changeLibrary() {
    m_shownLibrary = m_ui.List->currentText();
    reloadLibrary();
    m_ui.bsSkinUpDown1->setPosition(m_ui.List->currentIndex());
}

void TQuillmere::onPageArrowsReleased(int position) {
    if (m_loading) {
        return;
    }
    selectLibraryRow(position);
}

void TQuillmere::selectLibraryRow(int row) {
    // Runs ListChange through the selector when the name shown changes.
    m_ui.List->setCurrentIndex(row);
}

void TQuillmere::ShuaxinListClick() {
    if (m_loading) {
        return;
    }
    guarded([this] { reloadLibrary(); });
}

void TQuillmere::reloadLibrary() {
    if (!IsCategory(m_model.currentCategory())) {
        listSearchResults();
        return;
    }
    if (m_ui.List->currentIndex() < 0) {
        return;
    }
    const std::filesystem::path path = m_model.LibraryFile(m_ui.List->currentText().toStdString());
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

void TQuillmere::loadLibrary(const std::filesystem::path& path) {
    std::exception_ptr writeFailure;
    {
        const LoadGuard guard(*this);
        const WaitCursor wait;
        m_clearStatus.stop();
        setPanesWritable(false);
        ResetScrollBars();
        clearPanes();
        m_titles.clear();
        m_shownRow = -1;

        const int format = m_model.OpenLibrary(path);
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
        showTexts(m_model.EntryTexts(-1));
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

void TQuillmere::listSearchResults() {
    {
        const LoadGuard guard(*this);
        const WaitCursor wait;
        m_clearStatus.stop();
        ResetScrollBars();
        TitleBatcher batcher(
            m_titles, [this](const QString& text) { showStatus(text); },
            [this] { letEventsRun(); });
        batcher.setPrefix(kListing);
        const storage::TLMDStringList& results = m_model.StringList();
        for (std::size_t i = 0; i < results.GetCount(); i += 2) {
            batcher.add(results.GetArrayItem(i).Description);
        }
        batcher.flush();
        if (m_titles.rowCount() > 0) {
            selectEntryRow(0);
            showCurrentEntry();
        }
        finishListing();
    }
}

void TQuillmere::finishListing() {
    showStatus(kListed);
    m_ui.bsSkinStatusPanel1->repaint();
    // The message stays for a moment; a timer clears it, the window is not held.
    m_clearStatus.start();
}

void TQuillmere::letEventsRun() {
    // Painting and timers run; user input waits until the load has finished.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TQuillmere::showStatus(const QString& text) {
    m_ui.bsSkinStatusPanel1->setText(text);
    emit statusShown(text);
}

// ---- Entries ------------------------------------------------------------------

void TQuillmere::selectEntryRow(int row) {
    m_selectingRow = true;
    const QModelIndex index = m_titles.index(row);
    m_ui.ListBox1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_ui.ListBox1->scrollTo(index, QAbstractItemView::PositionAtCenter);
    m_selectingRow = false;
}

void TQuillmere::onEntryRowActivated(int row) {
    if (m_loading || m_selectingRow || row < 0 || row == m_shownRow) {
        return;
    }
    ListBox1ListBoxClick();
}

void TQuillmere::ListBox1ListBoxClick() {
    if (m_loading) {
        return;
    }
    guarded([this] { showCurrentEntry(); });
}

void TQuillmere::showCurrentEntry() {
    const QModelIndex current = m_ui.ListBox1->currentIndex();
    const int row = current.isValid() ? current.row() : -1;
    if (IsCategory(m_model.currentCategory())) {
        if (!m_model.libraryLoaded()) {
            return; // the container holds no library of this category
        }
        ResetScrollBars();
        storeEdits();
        const WaitCursor wait;
        m_model.setEntryIndex(row);
        m_shownRow = row;
        showTexts(m_model.EntryTexts(row));
        updatePaneWritability();
    } else {
        ResetScrollBars();
        const WaitCursor wait;
        m_shownRow = row;
        showTexts(m_model.ResultTexts(row));
    }
    clearModifiedMarks();
}

void TQuillmere::ListEnter() {
    if (m_loading) {
        return;
    }
    guarded([this] { showPreface(); });
}

void TQuillmere::showPreface() {
    if (!m_model.libraryLoaded() || !IsCategory(m_model.currentCategory()) ||
        m_ui.List->currentIndex() < 0 || m_model.entryIndex() == -1) {
        return;
    }
    storeEdits();
    showTexts(m_model.EntryTexts(-1));
    clearModifiedMarks();
    m_model.setEntryIndex(-1);
    m_shownRow = -1;
    updatePaneWritability();
}

void TQuillmere::ResetScrollBars() {
    m_ui.RichMain->verticalScrollBar()->setValue(0);
    m_ui.RichZZhBZh->verticalScrollBar()->setValue(0);
}

// ---- Saving and the mode ------------------------------------------------------

void TQuillmere::SaveKU1Execute() {
    if (m_loading) {
        return;
    }
    guarded([this] { saveLibrary(); });
}

void TQuillmere::StoreEdits() {
    if (m_loading) {
        return;
    }
    guarded([this] { storeEdits(); });
}

void TQuillmere::WriteLibrary() {
    if (m_loading) {
        return;
    }
    guarded([this] { writeLibrary(); });
}

void TQuillmere::saveLibrary() {
    storeEdits();
    writeLibrary();
}

bool TQuillmere::applyMode() {
    if (m_model.mode() == Mode::ReadOnly) {
        setPanesWritable(false);
        return false;
    }
    if (m_ui.RichMain->isReadOnly() && IsCategory(m_model.currentCategory())) {
        updatePaneWritability();
    }
    return true;
}

void TQuillmere::storeEdits() {
    const WaitCursor wait;
    if (!applyMode()) {
        return;
    }
    PaneEdits edits;
    if (m_ui.RichMain->document()->isModified()) {
        edits.mainText = PaneText(m_ui.RichMain);
    }
    if (m_ui.RichZZhBZh->document()->isModified()) {
        edits.note = PaneText(m_ui.RichZZhBZh);
    }
    if (m_model.StoreEdits(edits)) {
        clearModifiedMarks();
    }
    syncSaveAction();
}

void TQuillmere::writeLibrary() {
    const WaitCursor wait;
    if (!applyMode()) {
        return;
    }
    try {
        m_model.WriteLibrary();
    } catch (...) {
        syncSaveAction();
        throw;
    }
    syncSaveAction();
}

void TQuillmere::syncSaveAction() {
    m_ui.SaveKU1->setEnabled(m_model.saveEnabled());
}

void TQuillmere::setModeSelector(int index) {
    // Runs ComBoZhiDu1Change when the mode shown changes.
    m_ui.ComBoZhiDu1->setCurrentIndex(index);
}

void TQuillmere::ZhiDu0Click(QAction* item) {
    setModeSelector(item == m_ui.ZhiDu1 ? 1 : 0);
    syncModeControls(); // the menu check follows the mode actually in force
}

void TQuillmere::ComBoZhiDu1Change(int index) {
    if (m_loading) {
        syncModeControls();
        return;
    }
    if (!guarded([this, index] { switchMode(index); })) {
        syncModeControls();
    }
}

void TQuillmere::switchMode(int index) {
    if (index == 0) {
        // Pending edits are written while read-write mode still applies.
        saveLibrary();
        m_model.setMode(Mode::ReadOnly);
        m_ui.ZhiDu0->setChecked(true);
        m_settings.SettingsAccess("d", kSetSection, "ZhiDu");
        setPanesWritable(false);
    } else if (index == 1) {
        m_model.setMode(Mode::ReadWrite);
        m_ui.ZhiDu1->setChecked(true);
        m_settings.SettingsAccess("w", kSetSection, "ZhiDu", "1");
        updatePaneWritability();
    }
}

void TQuillmere::syncModeControls() {
    const int index = m_model.mode() == Mode::ReadWrite ? 1 : 0;
    if (m_ui.ComBoZhiDu1->currentIndex() != -1 || index != 0) {
        const QSignalBlocker blocker(m_ui.ComBoZhiDu1);
        m_ui.ComBoZhiDu1->setCurrentIndex(index);
    }
    (index == 1 ? m_ui.ZhiDu1 : m_ui.ZhiDu0)->setChecked(true);
}

// ---- Panes --------------------------------------------------------------------

void TQuillmere::setPaneText(QTextEdit* pane, const std::u16string& text) {
    QTextDocument* document = pane->document();
    document->setUndoRedoEnabled(false);
    pane->setPlainText(FromU16(text));
    ApplyLineSpacing(pane, pane == m_ui.RichMain ? kMainLineSpacing : kNoteLineSpacing);
    pane->moveCursor(QTextCursor::Start);
    document->setUndoRedoEnabled(true);
    document->setModified(false);
}

void TQuillmere::showTexts(const PaneTexts& texts) {
    setPaneText(m_ui.RichMain, texts.mainText);
    setPaneText(m_ui.RichZZhBZh, texts.note);
}

void TQuillmere::clearPanes() {
    showTexts({});
}

void TQuillmere::clearModifiedMarks() {
    m_ui.RichMain->document()->setModified(false);
    m_ui.RichZZhBZh->document()->setModified(false);
}

void TQuillmere::setPanesWritable(bool writable) {
    for (QTextEdit* pane : {m_ui.RichMain, m_ui.RichZZhBZh}) {
        if (pane->isReadOnly() == !writable) {
            continue;
        }
        pane->setReadOnly(!writable);
        if (!writable) {
            // A caret and keyboard selection also in read-only text.
            pane->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        }
    }
}

void TQuillmere::updatePaneWritability() {
    setPanesWritable(!m_loading && m_model.mode() == Mode::ReadWrite &&
                     IsCategory(m_model.currentCategory()) &&
                     m_model.CanStore(m_model.entryIndex()));
}

void TQuillmere::refreshLineCounter() {
    // Lines as the pane shows them, wrapped lines counted one by one; the
    // empty line after a final line break is not counted.
    const QTextDocument* document = m_ui.RichMain->document();
    int lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        lines += layout != nullptr && layout->lineCount() > 0 ? layout->lineCount() : 1;
    }
    if (document->lastBlock().length() <= 1) {
        --lines;
    }
    m_ui.ZhWenHang->setText(m_ui.RichMain->statusTip() + QStringLiteral("：") +
                            QString::number(std::max(0, lines)) + QStringLiteral("行"));
}

void TQuillmere::PanelMainResize() {
    const int margin = m_ui.PanelMain->width() / 6;
    m_ui.PanelLeft->setFixedWidth(margin);
    m_ui.PanelRight->setFixedWidth(margin);
    refreshLineCounter();
}

void TQuillmere::editCommand(QAction* action) {
    QWidget* focus = QApplication::focusWidget();
    if (auto* pane = qobject_cast<QTextEdit*>(focus)) {
        if (action == m_ui.EditUndo1) {
            pane->undo();
        } else if (action == m_ui.EditCopy1) {
            pane->copy();
        } else if (action == m_ui.EditCut1) {
            pane->cut();
        } else if (action == m_ui.EditPaste1) {
            pane->paste();
        } else if (action == m_ui.EditDelete1) {
            if (!pane->isReadOnly()) {
                pane->textCursor().removeSelectedText();
            }
        } else if (action == m_ui.EditSelectAll1) {
            pane->selectAll();
        }
    } else if (auto* list = qobject_cast<QAbstractItemView*>(focus)) {
        if (action == m_ui.EditSelectAll1) {
            list->selectAll();
        }
    } else if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        if (action == m_ui.EditUndo1) {
            line->undo();
        } else if (action == m_ui.EditCopy1) {
            line->copy();
        } else if (action == m_ui.EditCut1) {
            line->cut();
        } else if (action == m_ui.EditPaste1) {
            line->paste();
        } else if (action == m_ui.EditDelete1) {
            line->del();
        } else if (action == m_ui.EditSelectAll1) {
            line->selectAll();
        }
    }
}

// ---- Bookmarks menu and help --------------------------------------------------

void TQuillmere::SQup1Click() {
    // The first two items (书签设置 and a separator) stay.
    const QList<QAction*> items = m_ui.BookmarkMenu->actions();
    for (qsizetype i = 2; i < items.size(); ++i) {
        m_ui.BookmarkMenu->removeAction(items[i]);
        items[i]->deleteLater();
    }
    storage::IniFile copy;
    try {
        copy = m_settings.Load();
    } catch (const storage::Error&) {
        return;
    }
    const int count = std::min(copy.ReadInteger(kSetSection, "c", 0), kMaxBookmarkItems);
    for (int i = 1; i <= count; ++i) {
        QAction* item = m_ui.BookmarkMenu->addAction(
            QString::fromStdString(copy.ReadString(kSetSection, std::to_string(i))));
        item->setObjectName(QStringLiteral("Bookmark%1").arg(i));
        item->setEnabled(false); // following a bookmark comes with the bookmark commands
    }
}

void TQuillmere::HelpFExecute() {
    const std::filesystem::path readme =
        platform::ShippedFileFor("Readme.txt", m_services.collectionRoot, m_services.programFolder);
    std::error_code error;
    if (std::filesystem::is_regular_file(readme, error)) {
        m_services.desktop.openFile(QString::fromStdString(readme.string()));
    }
}

// ---- Events -------------------------------------------------------------------

bool TQuillmere::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // The hint display: the hint of the control under the mouse.
        showStatus(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

bool TQuillmere::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // RichMainMouseDown: the pane pressed becomes the active editor.
        if (watched == m_ui.RichMain->viewport() && m_ui.RichMain->hasFocus()) {
            m_model.setActiveEditor(1);
        } else if (watched == m_ui.RichZZhBZh->viewport() && m_ui.RichZZhBZh->hasFocus()) {
            m_model.setActiveEditor(2);
        }
        break;
    case QEvent::FocusIn:
        if (watched == m_ui.List) {
            // Entering the library selector shows the preface; the focus
            // coming back from its drop-down list or from another window
            // is no entering.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
                ListEnter();
            }
        }
        break;
    case QEvent::Resize:
        if (watched == m_ui.PanelMain) {
            PanelMainResize();
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace workbench
