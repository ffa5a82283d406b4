// MainWindow, the main window of the workbench: the category bar, the library
// column, the two text panes, the menus and the status bar. It shows the
// category, library and entry chosen, saves the library and keeps the panes
// and the mode; the state and the library itself are WorkbenchModel's. The
// commands of the menus are classes of their own that reach the window
// through its public sections.
#pragma once

#include "platform/filedialogs.h"
#include "platform/settings.h"
#include "workbench/commandrunner.h"
#include "workbench/mainwindowui.h"
#include "workbench/shownscript.h"
#include "workbench/startupsettings.h"
#include "workbench/titlelist.h"
#include "workbench/workbenchmodel.h"

#include <QMainWindow>
#include <QScopedValueRollback>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAbstractButton;
class QTextEdit;

namespace platform {
class Desktop;
class Prompts;
} // namespace platform

namespace workbench {

class BrowseSettings;
class DatasetImportCommand;
class EntryCommands;
class FindCommands;
class LookCommands;
class PaneFonts;
class ScriptDisplay;
class SearchView;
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

    // The window is the category, library and entry shown; the commands live
    // in classes of their own (entrycommands.h, librarycommands.h …) and
    // reach the window only through the public sections below.

    // ---- The collection and the window's parts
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

    // ---- The command classes and views, where others reach them
    EntryCommands& entryCommands() { return *m_entries; }
    FindCommands& findCommands() { return *m_find; }
    /// The skins, fonts and colours (the skin in force: skin()).
    LookCommands& lookCommands() { return *m_lookCommands; }
    SearchView& searchView() { return *m_searchView; }
    ScriptDisplay& scriptDisplay() { return *m_scriptDisplay; }
    /// The script the panes, titles and names are shown in.
    const ShownScript& shownScript() const;
    /// The fonts and zoom of the panes (browsesettings.h).
    PaneFonts& paneFonts();
    /// Appends an entry as EntryCommands::addEntry does (the import of text
    /// files adds its entries through it).
    void addEntry(const QString& titleOrPath, bool isTextFile = false);
    /// True from 搜索 until the results are listed.
    bool searchRunning() const;

    // ---- What is shown
    /// True while a library's titles (or the results) are being listed.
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

    // ---- Categories and libraries (mainwindowlibraries.cpp)
    /// A click on a category button: shows its category.
    void onCategoryClicked(QAbstractButton* button);
    /// Shows category `button` as a click on it does, opening at library
    /// row `libraryRow` instead of the place kept for it (below 0: there).
    void openCategoryAt(QAbstractButton* button, int libraryRow);
    /// Shows category `number` (its button `button`), saving the library
    /// shown first.
    void selectCategory(QAbstractButton* button, int number);
    /// Loads the library the selector names, saving the one shown first.
    void changeLibrary();
    /// 刷新列表: lists the library the selector names again (the search
    /// results in the search view).
    void onRefreshList();
    void reloadLibrary();
    /// Makes `row` the library selector's current row, loading its library.
    void selectLibraryRow(int row);
    /// Runs `work`, which lists rows, as a load: commands wait, the message
    /// panel says 装入 and then 装入完毕！.
    void runListing(const std::function<void()>& work);

    // ---- Entries, saving and the panes (mainwindowpanes.cpp)
    /// Makes `row` the entry list's current row without showing it.
    void selectEntryRow(int row);
    /// The entry list's current row became `row`: shows its entry, unless a
    /// load or a quiet change runs, or it is shown already.
    void onEntryRowActivated(int row);
    /// A click on an entry: shows the entry of the current row.
    void onEntryClicked();
    /// Shows the entry of the entry list's current row in the panes.
    void showCurrentEntry();
    /// A click on the entry list's empty part: shows the preface.
    void onEntryListEntered();
    /// Shows the library's preface in the panes.
    void showPreface();
    /// 保存: stores the typing and writes the library file.
    void onSaveLibrary();
    void saveLibrary();
    /// Stores the panes' typing into the library in memory (as a command).
    void onStoreEdits();
    void storeEdits();
    /// Writes the library in memory to its file when it changed.
    void writeLibrary();
    /// 保存 enabled as the panes and the library stand.
    void syncSaveAction();
    /// Shows `texts` in the panes (converted when panesShowConverted) and
    /// the heading of `row` (ScriptDisplay::showHeading).
    void showTexts(const PaneTexts& texts, int row = -2);
    /// Sets a pane's text as the panes show text (line spacing, no marks).
    void setPaneText(QTextEdit* pane, const std::u16string& text);
    void clearPanes();
    /// The panes hold no typing any more (after showing or storing).
    void clearModifiedMarks();
    /// Panes writable exactly when read-write mode is on, no load runs, a
    /// category is shown and the entry shown belongs to a library of it that
    /// can be stored (WorkbenchModel::CanStore).
    void updatePaneWritability();
    /// Both panes scrolled to their top left.
    void resetScrollBars();
    /// Whether the panes show converted text: they cannot be edited there
    /// (read-only mode, or the search view). In read-write mode a category's
    /// panes show the stored text, so that nothing converted is ever stored.
    bool panesShowConverted() const;
    /// Selects `length` characters from `start` in the main text, both kept
    /// inside the text.
    void selectInMainText(int start, int length);

    // ---- The status bar's message panel (mainwindowlibraries.cpp)
    void showStatus(const QString& text);
    /// Shows the outcome of a command (已保存, 未找到, …) in the message
    /// panel for a few seconds, unless another text replaces it first.
    void showFeedback(const QString& text);
    /// A text that stays in the message panel until another replaces it.
    void showProgress(const QString& text);
    /// "装入：" with `title`, the row being listed.
    void showListingProgress(const QString& title);
    /// Lets painting and timers run during a long command; input waits.
    void letEventsRun();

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

    // Wiring, start-up and exit (mainwindow.cpp).
    void createCommands();
    void connectHandlers();
    void startUp();
    void restoreReadingPosition(const StartupSettings& settings);
    void onFirstShow();
    void onClose(QCloseEvent* event);

    // Categories and libraries (mainwindowlibraries.cpp).
    void syncCategoryButtons();
    void setEntryCommandsForCategory(bool category);
    /// The library row (-1: the first) and entry row (-1: the preface) at
    /// which category `number`, listing `names`, opens: the row asked for
    /// by start-up or a bookmark, else the place kept for the category.
    std::pair<int, int> openingPlace(int number, const std::vector<std::string>& names);
    void onLibrarySelected(int index);
    void onPageArrowsReleased(int position);
    void loadLibrary(const std::filesystem::path& path);
    void finishListing();

    // Saving, the mode and the panes (mainwindowpanes.cpp).
    /// The library file changed on disk (or vanished) since it was read:
    /// asks whether to save as a new library, overwrite or cancel (throws
    /// SaveCancelled).
    void resolveChangedLibraryFile(WriteResult result);
    /// Writes the library in memory as a new library of the category, under
    /// a name asked for, and lists it; SaveCancelled when none is written.
    void saveLibraryAsNew();
    void onModeSelectorChanged(int index);
    void onModeItemTriggered(QAction* item);
    void setModeSelector(int index);
    void switchMode(int index);
    /// The first step of every store and write: in read-only mode the panes
    /// are locked and false is returned (nothing is to be stored or written).
    bool applyMode();
    void syncModeControls();
    void setPanesWritable(bool writable);
    void onMainTextPressed();
    void onMainMarginClicked();
    void onNoteMarginClicked();
    void refreshLineCounter();
    void fitMainTextArea();
    void editCommand(QAction* action);

    Services m_services;
    platform::SettingsFile m_settings;
    CommandRunner m_commands;
    WorkbenchModel m_model;
    MainWindowUi m_ui;
    TitleListModel m_titles;
    QString m_applicationTitle;
    /// Name shown in the library selector the last time a library was chosen.
    QString m_shownLibrary;
    /// Row of the entry list whose texts the panes show (-1: preface or none).
    int m_shownRow = -1;
    bool m_loading = false;
    bool m_selectingRow = false;
    bool m_closeRequested = false;
    bool m_shown = false;
    /// A library row asked for by start-up or a bookmark before it selects a
    /// category: that category opens there instead of at its kept place.
    std::optional<int> m_requestedLibraryRow;
    /// The file dialogs on screen, made on first use without the services'.
    std::unique_ptr<platform::FileDialogs> m_screenDialogs;
    QTimer m_clearStatus;

    // The views and commands, children of the window.
    SearchView* m_searchView = nullptr;
    ScriptDisplay* m_scriptDisplay = nullptr;
    BrowseSettings* m_browseSettings = nullptr;
    EntryCommands* m_entries = nullptr;
    FindCommands* m_find = nullptr;
    DatasetImportCommand* m_datasetImport = nullptr;
    LookCommands* m_lookCommands = nullptr;
};

} // namespace workbench
