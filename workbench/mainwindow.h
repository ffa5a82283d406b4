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

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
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

class EntryCommands;
class FindCommands;
class PaneFonts;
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
    void onSkinHanFeng();
    void onHelp();
    /// Readme.txt in a read-only window of the program's own, for a desktop
    /// that cannot open it.
    void showHelpText(const std::filesystem::path& readme);
    /// 导出库为电子书...: the export dialog (mainwindowebook.cpp).
    void onExportEbook();

    // Library management, import and export (mainwindowlibrary.cpp,
    // mainwindowtransfer.cpp). Each command keeps the library files of the
    // category, its catalog and the library selector in step.
    void onNewLibrary();
    void onRenameLibrary();
    void onDeleteLibrary();
    void onSortLibraries();
    void onImportLibraries();
    void onExportLibrary();
    void onImportTextFiles();
    void onSaveAsText();
    /// 导入诗词数据集... (mainwindowdataset.cpp).
    void onImportDataset();
    /// At start: a status-bar hint to import the poems when the collection
    /// holds no library at all.
    void suggestDatasetImport();

private:
    void connectLibraryHandlers();
    /// The items of the library selector, in its order.
    QStringList selectorItems() const;
    /// The same as the catalog stores them (UTF-8).
    std::vector<std::string> selectorNames() const;
    /// The library selector := `names` with row `current` selected, without
    /// loading anything; the page arrows follow.
    void setSelectorNames(const QStringList& names, int current);
    /// The catalog of the category shown := the selector's names.
    void rewriteCatalog();
    std::unique_ptr<platform::FileDialogs> m_screenDialogs;

public:
    // Appearance, about box and help (mainwindowlook.cpp).
    void onSkinHuiHuang();
    void onSkinDanYa();
    void onSkinGuangHui();
    /// Changes the skin: checks its 界面 item, applies it to every window,
    /// colours libraryBar and records SET/JM (deleted for 汉风).
    void changeSkin(Skin skin);
    Skin skin() const { return m_skin; }
    void onMainTextFont();
    void onNoteFont();
    void onTextBackground();
    void onAbout();
    void onIntroduction();

private:
    void connectLookHandlers();
    /// The colour chosen last in 改变文本背景色 (black before the first choice).
    QColor m_textBackground = Qt::black;

public:
    // Browsing (mainwindowbrowse.cpp): the title filter, the place kept per
    // category, the fonts and zoom of the panes and the column widths.
    void onZoomIn();
    void onZoomOut();
    void onZoomReset();

private:
    void connectBrowseHandlers();
    /// Start-up: the places per category, the fonts, zoom and widths.
    void restoreBrowseSettings(const storage::IniFile& settings);
    /// Exit: the same into the settings' copy.
    void storeBrowseSettings(storage::IniFile& settings);
    /// The category shown keeps the library and entry it shows now.
    void rememberPlace();
    /// The library row (-1: the first) and entry row (-1: the preface) at
    /// which category `number`, listing `names`, opens.
    std::pair<int, int> openingPlace(int number, const std::vector<std::string>& names);
    /// Wide enough for a volume's name ("全唐诗·第001册") with the arrows.
    int defaultLibraryColumnWidth() const;
    void showZoom(int zoom);

    CategoryPlaces m_places;
    PaneFonts* m_paneFonts = nullptr;
    /// A library row asked for by start-up or a bookmark before it selects a
    /// category: that category opens there instead of at its kept place.
    std::optional<int> m_requestedLibraryRow;

public:
    // Full-text search (the panel: searchpanel.h; its wiring:
    // mainwindowsearch.cpp).
    /// True from 搜索 until the results are listed.
    bool searchRunning() const;
    /// 在库中打开 (also a double click or Enter on a result): the entry of
    /// the current result in its own category and library, with its first
    /// hit selected.
    void onOpenSearchResult();
    /// 返回搜索: the search view with the last results and the row chosen
    /// last, while they are kept (until a new search starts).
    void onReturnToSearch();

    // The 显示 choice: the script titles, names and read-only texts are shown
    // in (mainwindowscript.cpp).
    const ShownScript& shownScript() const { return m_shownScript; }
    /// Makes `choice` the 显示 choice: checks its item, records SET/XianShi
    /// and shows the titles, the names, the heading and (unless they are
    /// being edited) the panes in its script.
    void changeScriptChoice(ScriptChoice choice);

private:
    void connectScriptHandlers();
    void onScriptItemTriggered(QAction* item);
    /// Puts `choice` in force without recording it (start-up).
    void applyScriptChoice(ScriptChoice choice);
    /// `texts` as the panes show them now.
    PaneTexts shownPaneTexts(const PaneTexts& texts) const;
    /// Shows the entry shown once more, in the script now in force, keeping
    /// the caret and the scrolling; only when the panes hold no edit.
    void reshowPaneTexts();
    /// The heading for `row` of the entry list (-1: the preface, headed by
    /// the library's name; below -1: none), with the byline of `note`.
    void showHeading(int row, std::u16string_view note);
    /// The heading again, in the script now in force.
    void refreshHeading();
    /// 编辑时显示原文 in the status bar while read-write mode shows the
    /// panes' stored text under a converting choice; the missing
    /// dictionaries once.
    void syncScriptNotice();

    ShownScript m_shownScript;
    /// What the heading was made of, kept to show it again in another script.
    int m_headingRow = -2;
    std::u16string m_headingNote;
    bool m_scriptErrorReported = false;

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
    /// Lists the search results of the result model (after `fillRows`, which
    /// puts new ones in) and shows the first.
    void listSearchResults(const std::function<void()>& fillRows = {});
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
    void onEntryRowActivated(int row);
    void finishListing();
    void setPaneText(QTextEdit* pane, const std::u16string& text);
    void setPanesWritable(bool writable);
    void setModeSelector(int index);
    void setEntryCommandsForCategory(bool category);
    void refreshLineCounter();
    void fitMainTextArea();
    void editCommand(QAction* action);

    // Full-text search (mainwindowsearch.cpp).
    /// What the search panel reads from and hands to the window.
    SearchPanelHost searchPanelHost();
    /// 转到: the next marked hit in the main text, then the note.
    void goToSearchTerm(const QString& term);
    /// Sets up the result list's model, delegate, selection and keys.
    void setUpSearchResults();
    /// The entry list shows the search results (true) or the titles.
    void useEntryListModel(bool results);
    /// Leaving the search view: its results go aside, with the current row.
    void keepSearchResults();
    /// Entering the search view: the results kept are listed again, the
    /// kept row current and shown. False when none are kept.
    bool restoreSearchResults();
    /// Drops the results kept aside (a new search starts).
    void dropKeptSearchResults();
    /// Marks the hits of the last search in both panes.
    void markSearchHits();
    void openSearchResult(int row);
    /// Selects the first hit of `query` in the main text, else in the note.
    void selectFirstHit(const SearchQuery& query);

    Services m_services;
    platform::SettingsFile m_settings;
    CommandRunner m_commands;
    WorkbenchModel m_model;
    MainWindowUi m_ui;
    TitleListModel m_titles;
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
    /// The library column's width before it widened for the results; 0 when
    /// it did not.
    int m_titleColumnWidth = 0;
    /// The category and library shown before the search view.
    int m_placeCategory = 0;
    QString m_placeLibrary;
    QString m_applicationTitle;
    Skin m_skin = Skin::HanFeng;
    /// Name shown in the library selector the last time a library was chosen.
    QString m_shownLibrary;
    /// Row of the entry list whose texts the panes show (-1: preface or none).
    int m_shownRow = -1;
    bool m_loading = false;
    bool m_selectingRow = false;
    bool m_closeRequested = false;
    bool m_shown = false;
    QPointer<QDialog> m_helpWindow;
    QTimer m_clearStatus;

    EntryCommands* m_entries = nullptr;
    FindCommands* m_find = nullptr;
};

} // namespace workbench
