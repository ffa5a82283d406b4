// MainWindow, the main window of the workbench: the category bar, the library
// column, the two text panes, the menus and the status bar. Handlers keep the
// workbench's names (onCategoryClicked, onLibraryChanged, onRefreshList, onClose …)
// and leave the state and the library to WorkbenchModel.
#pragma once

#include "platform/filedialogs.h"
#include "platform/settings.h"
#include "workbench/categoryplaces.h"
#include "workbench/commandrunner.h"
#include "workbench/mainwindowui.h"
#include "workbench/searchresults.h"
#include "workbench/shownscript.h"
#include "workbench/startupsettings.h"
#include "workbench/titlelist.h"
#include "workbench/workbenchmodel.h"

#include <QMainWindow>
#include <QScopedValueRollback>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAbstractButton;
class QAbstractItemDelegate;
class QItemSelectionModel;
class QTextEdit;

namespace platform {
class Desktop;
class Prompts;
} // namespace platform

namespace workbench {

class BrowseSettings;
class DatasetImportCommand;
class EbookExportCommand;
class EntryCommands;
class FindCommands;
class HelpCommands;
class LibraryCommands;
class LookCommands;
class PaneFonts;
class ScriptDisplay;
class SearchView;
class TransferCommands;
struct SearchPanelHost;

/// What the window needs from outside.
struct Services {
    platform::Prompts& prompts;
    platform::Desktop& desktop;
    /// Category folders and the settings file live below it.
    std::filesystem::path collectionRoot;
    /// The folder of the program (companion program, Readme.txt).
    std::filesystem::path programFolder;
    /// The open and save dialogs; null: the dialogs on screen.
    platform::FileDialogs* fileDialogs = nullptr;
};

/// The window's own caption, also the application title until the settings
/// give another.
inline constexpr const char* kBuiltInCaption = "Quillmerev6.00";
/// The companion program started when present.
inline constexpr const char* kCompanionProgram = "Lumarch&Buddy.exe";

class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    /// Creates the window and runs the start-up sequence (startUp).
    explicit MainWindow(Services services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // ---- What the commands use: the collection, the window's parts, and the
    // category, library and entry shown. The commands live in classes of
    // their own (entrycommands.h, librarycommands.h …) and reach the window
    // only through this section.
    const WorkbenchModel& model() const { return m_model; }
    WorkbenchModel& model() { return m_model; }
    const MainWindowUi& ui() const { return m_ui; }
    MainWindowUi& ui() { return m_ui; }
    const Services& services() const { return m_services; }
    platform::SettingsFile& settings() { return m_settings; }
    /// The titles of the library shown, the model of the entry list outside
    /// the search view.
    TitleListModel& titles() { return m_titles; }
    /// Binds menu items to commands, runs and guards them.
    const CommandRunner& commands() const { return m_commands; }
    /// The open and save dialogs: the services' or, without, those on screen.
    platform::FileDialogs& fileDialogs();
    /// The application title: the caption of the window and of every prompt.
    const QString& applicationTitle() const { return m_applicationTitle; }
    /// The button of category `number` (20: the search button), or null.
    QAbstractButton* categoryButton(int number) const;
    /// True while a library's titles are being listed.
    bool isLoading() const { return m_loading; }
    /// The name of the library shown (as the selector lists it).
    const QString& shownLibrary() const { return m_shownLibrary; }
    void setShownLibrary(const QString& name) { m_shownLibrary = name; }
    /// Row of the entry list whose texts the panes show (-1: preface or none).
    int shownRow() const { return m_shownRow; }
    void setShownRow(int row) { m_shownRow = row; }
    /// While the returned value lives, a change of the entry list's current
    /// row shows nothing (the caller shows what it wants).
    [[nodiscard]] QScopedValueRollback<bool> quietRowChanges() {
        return QScopedValueRollback<bool>(m_selectingRow, true);
    }

    /// Stores the typing into the library and writes the library file.
    void saveLibrary();
    /// Stores the panes' typing into the library in memory.
    void storeEdits();
    /// Writes the library in memory to its file when it changed.
    void writeLibrary();
    /// Shows category `number` (its button `button`), saving the library
    /// shown first.
    void selectCategory(QAbstractButton* button, int number);
    /// Loads the library the selector names, saving the one shown first.
    void changeLibrary();
    /// Lists the library the selector names again (the search results in
    /// the search view).
    void reloadLibrary();
    /// Makes `row` the entry list's current row without showing it.
    void selectEntryRow(int row);
    /// Makes `row` the library selector's current row, loading its library.
    void selectLibraryRow(int row);
    /// Shows the entry of the entry list's current row in the panes.
    void showCurrentEntry();
    /// Shows the library's preface in the panes.
    void showPreface();
    /// Shows `texts` in the panes (converted when panesShowConverted) and
    /// the heading of `row` (see showHeading).
    void showTexts(const PaneTexts& texts, int row = -2);
    void clearPanes();
    /// The panes hold no typing any more (after showing or storing).
    void clearModifiedMarks();
    /// Panes writable exactly when read-write mode is on, no load runs, a
    /// category is shown and the entry shown belongs to a library of it that
    /// can be stored (WorkbenchModel::CanStore).
    void updatePaneWritability();
    /// 保存 enabled as the panes and the library stand.
    void syncSaveAction();
    /// Both panes scrolled to their top left.
    void resetScrollBars();
    /// Whether the panes show converted text: they cannot be edited there
    /// (read-only mode, or the search view). In read-write mode a category's
    /// panes show the stored text, so that nothing converted is ever stored.
    bool panesShowConverted() const;
    /// Selects `length` characters from `start` in the main text, both kept
    /// inside the text.
    void selectInMainText(int start, int length);
    void showStatus(const QString& text);
    /// Shows the outcome of a command (已保存, 未找到, …) in the message
    /// panel for a few seconds, unless another text replaces it first.
    void showFeedback(const QString& text);
    /// Lets painting and timers run during a long command; input waits.
    void letEventsRun();
    /// A text that stays in the message panel until another replaces it.
    void showProgress(const QString& text);
    /// "装入：" with `title`, the row being listed.
    void showListingProgress(const QString& title);
    /// Runs `work`, which lists rows, as a load: commands wait, the message
    /// panel says 装入 and then 装入完毕！.
    void runListing(const std::function<void()>& work);
    /// The entry list's current row became `row`: shows its entry, unless a
    /// load or a quiet change runs, or it is shown already.
    void onEntryRowActivated(int row);
    /// The skins, fonts and colours (the skin in force: skin()).
    LookCommands& lookCommands() { return *m_lookCommands; }

    /// Shows category `button` as a click on it does, opening at library
    /// row `libraryRow` instead of the place kept for it (below 0: there).
    void openCategoryAt(QAbstractButton* button, int libraryRow);

    // The command classes, where others reach them.
    /// Appends an entry as EntryCommands::addEntry does (the import of text
    /// files adds its entries through it).
    void addEntry(const QString& titleOrPath, bool isTextFile = false);
    EntryCommands& entryCommands() { return *m_entries; }
    FindCommands& findCommands() { return *m_find; }

public:
    // Handlers, named as the workbench names them.
    void onCategoryClicked(QAbstractButton* button);
    void onLibraryChanged();
    void onRefreshList();
    void onEntryClicked();
    void onEntryListEntered();
    void onSaveLibrary();
    void onStoreEdits();
    void onWriteLibrary();
    void onModeSelectorChanged(int index);
    void onModeItemTriggered(QAction* item);
    void onMainTextPressed();
    void onMainMarginClicked();
    void onNoteMarginClicked();
public:
    /// The fonts and zoom of the panes (browsesettings.h).
    PaneFonts& paneFonts();

private:
    /// The library row (-1: the first) and entry row (-1: the preface) at
    /// which category `number`, listing `names`, opens: the row asked for
    /// by start-up or a bookmark, else the place kept for the category.
    std::pair<int, int> openingPlace(int number, const std::vector<std::string>& names);

    BrowseSettings* m_browseSettings = nullptr;
    /// A library row asked for by start-up or a bookmark before it selects a
    /// category: that category opens there instead of at its kept place.
    std::optional<int> m_requestedLibraryRow;

public:
    // Full-text search: the panel (searchpanel.h) and the view of its
    // results (searchview.h).
    /// True from 搜索 until the results are listed.
    bool searchRunning() const;
    SearchView& searchView() { return *m_searchView; }

    // The 显示 choice (scriptdisplay.h).
    const ShownScript& shownScript() const;
    ScriptDisplay& scriptDisplay() { return *m_scriptDisplay; }
    /// Sets a pane's text as the panes show text (line spacing, no marks).
    void setPaneText(QTextEdit* pane, const std::u16string& text);

signals:
    /// Every text shown in the status bar's message panel, progress included.
    void statusShown(const QString& text);
    /// The library shown, its history or its saved state may have changed
    /// (another library or category, an edit stored, a save).
    void libraryStateChanged();
    /// The window is shown for the first time, its start-up done.
    void firstShown();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class LoadGuard;

    void connectHandlers();
    void startUp();
    void onFirstShow();
    void onClose(QCloseEvent* event);
    void restoreReadingPosition(const StartupSettings& settings);

    /// Connects every item of `items` to the command `handler`.
    void bind(std::initializer_list<QAction*> items, void (MainWindow::*handler)());
    /// Runs the work of a command unless a library is being loaded (the
    /// command is then ignored); an error is reported as guarded() does.
    /// Returns whether the work ran to its end.
    bool runCommand(const std::function<void()>& work);
    /// Runs a handler at the user-interface boundary: an error is shown in
    /// the standard error box and the handler ends there. Returns whether the
    /// handler ran to its end.
    bool guarded(const std::function<void()>& handler);

    // The work of the handlers. These throw; the handlers above catch.
    void loadLibrary(const std::filesystem::path& path);
    /// The library file changed on disk (or vanished) since it was read:
    /// asks whether to save as a new library, overwrite or cancel (throws
    /// SaveCancelled).
    void resolveChangedLibraryFile(WriteResult result);
    /// Writes the library in memory as a new library of the category, under
    /// a name asked for, and lists it; SaveCancelled when none is written.
    void saveLibraryAsNew();
    void switchMode(int index);
    /// The first step of every store and write: in read-only mode the panes
    /// are locked and false is returned (nothing is to be stored or written).
    bool applyMode();

    void syncCategoryButtons();
    void syncModeControls();
    void onLibrarySelected(int index);
    void onPageArrowsReleased(int position);
    void finishListing();
    void setPanesWritable(bool writable);
    void setModeSelector(int index);
    void setEntryCommandsForCategory(bool category);
    void refreshLineCounter();
    void fitMainTextArea();
    void editCommand(QAction* action);

    Services m_services;
    platform::SettingsFile m_settings;
    CommandRunner m_commands;
    WorkbenchModel m_model;
    MainWindowUi m_ui;
    TitleListModel m_titles;
    SearchView* m_searchView = nullptr;
    ScriptDisplay* m_scriptDisplay = nullptr;
    QString m_applicationTitle;
    /// Name shown in the library selector the last time a library was chosen.
    QString m_shownLibrary;
    /// Row of the entry list whose texts the panes show (-1: preface or none).
    int m_shownRow = -1;
    bool m_loading = false;
    bool m_selectingRow = false;
    bool m_closeRequested = false;
    bool m_shown = false;
    /// The file dialogs on screen, made on first use without the services'.
    std::unique_ptr<platform::FileDialogs> m_screenDialogs;
    // The commands of the 文件, 编辑, 设置, 界面 and 帮助 menus, children of
    // the window.
    LibraryCommands* m_libraryCommands = nullptr;
    TransferCommands* m_transferCommands = nullptr;
    DatasetImportCommand* m_datasetImport = nullptr;
    EbookExportCommand* m_ebookExport = nullptr;
    LookCommands* m_lookCommands = nullptr;
    HelpCommands* m_helpCommands = nullptr;
    QTimer m_clearStatus;

    EntryCommands* m_entries = nullptr;
    FindCommands* m_find = nullptr;
};

} // namespace workbench
