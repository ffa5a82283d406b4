// TQuillmere, the main window of the workbench: the category bar, the library
// column, the two text panes, the menus and the status bar. Handlers keep the
// workbench's names (ShiciKuClick, ListChange, ShuaxinListClick, FormClose …)
// and leave the state and the library to WorkbenchModel.
#pragma once

#include "platform/settings.h"
#include "workbench/quillmere1ui.h"
#include "workbench/startupsettings.h"
#include "workbench/titlelist.h"
#include "workbench/workbenchmodel.h"

#include <QMainWindow>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QTextEdit;

namespace platform {
class Desktop;
class Prompts;
} // namespace platform

namespace workbench {

/// What the window needs from outside.
struct Services {
    platform::Prompts& prompts;
    platform::Desktop& desktop;
    /// Category folders and the settings file live below it.
    std::filesystem::path collectionRoot;
    /// The folder of the program (companion program, Readme.txt).
    std::filesystem::path programFolder;
};

/// The window's own caption, also the application title until the settings
/// give another.
inline constexpr const char* kBuiltInCaption = "Quillmerev6.00";
/// The companion program started when present.
inline constexpr const char* kCompanionProgram = "Lumarch&Buddy.exe";

class TQuillmere final : public QMainWindow {
    Q_OBJECT
public:
    /// Creates the window and runs the start-up sequence (FormCreate).
    explicit TQuillmere(Services services, QWidget* parent = nullptr);
    ~TQuillmere() override;

    const WorkbenchModel& model() const { return m_model; }
    const Quillmere1Ui& ui() const { return m_ui; }
    /// The application title: the caption of the window and of every prompt.
    const QString& applicationTitle() const { return m_applicationTitle; }
    /// The button of category `number` (20: the search button), or null.
    QAbstractButton* CategoryButton(int number) const;
    /// True while a library's titles are being listed.
    bool isLoading() const { return m_loading; }

    // Entry editing (quillmere1entries.cpp). AddEntry appends an entry titled
    // `titleOrPath`, or, with `isTextFile`, one read from that text file.
    void AddEntry(const QString& titleOrPath, bool isTextFile = false);
    void NewJExecute();
    void ReNameClick();
    void DelXMClick();
    void XMcopyExecute();
    void XMcutExecute();
    void XMpesExecute();
    void CopyListIT1Click();
    void ListPopPopup();
    void ListBox1MouseDown(Qt::MouseButton button, const QPoint& at);
    /// Whether a drop of the dragged entry at `at` (viewport coordinates)
    /// moves it.
    bool ListBox1DragOver(const QPoint& at);
    void ListBox1DragDrop(const QPoint& at);

    // Handlers, named as the workbench names them.
    void ShiciKuClick(QAbstractButton* button);
    void ListChange();
    void ShuaxinListClick();
    void ListBox1ListBoxClick();
    void ListEnter();
    void SaveKU1Execute();
    void StoreEdits();
    void WriteLibrary();
    void ComBoZhiDu1Change(int index);
    void ZhiDu0Click(QAction* item);
    void ResetScrollBars();
    void RichMainMouseDown();
    void PanelLeftClick();
    void PanelBZTop1Click();
    void SQup1Click();
    void N19Click();
    void HelpFExecute();
    /// 导出库为电子书...: the export dialog (quillmere1ebook.cpp).
    void DaoChuExe1Execute();

    // Full-text search (quillmere1search.cpp). 搜索 (and Enter in EditFind)
    // starts a search on a worker thread, 停止 ends it, 转到 selects the next
    // occurrence of the term in the result shown.
    void ButtonStartFindClick();
    void ButtonTinZhiSS1Click();
    void ButtonZhuanDao1Click();
    /// True from 搜索 until the results are listed.
    bool searchRunning() const;

signals:
    /// Every text shown in the status bar's message panel, progress included.
    void statusShown(const QString& text);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class LoadGuard;

    void connectHandlers();
    void FormCreate();
    void FormShow();
    void FormClose(QCloseEvent* event);
    void RestoreReadingPosition(const StartupSettings& settings);

    /// Runs a handler at the user-interface boundary: an error is shown in
    /// the standard error box and the handler ends there. Returns whether the
    /// handler ran to its end.
    bool guarded(const std::function<void()>& handler);

    // The work of the handlers. These throw; the handlers above catch.
    void selectCategory(QAbstractButton* button, int number);
    void changeLibrary();
    void reloadLibrary();
    void loadLibrary(const std::filesystem::path& path);
    void listSearchResults();
    void showCurrentEntry();
    void showPreface();
    void saveLibrary();
    void storeEdits();
    void writeLibrary();
    void switchMode(int index);
    /// The first step of every store and write: in read-only mode the panes
    /// are locked and false is returned (nothing is to be stored or written).
    bool applyMode();

    void syncCategoryButtons();
    void syncModeControls();
    void syncSaveAction();
    void onLibrarySelected(int index);
    void onPageArrowsReleased(int position);
    void onEntryRowActivated(int row);
    void selectLibraryRow(int row);
    void selectEntryRow(int row);
    void finishListing();
    void showStatus(const QString& text);
    void letEventsRun();
    void setPaneText(QTextEdit* pane, const std::u16string& text);
    void showTexts(const PaneTexts& texts);
    void clearPanes();
    void clearModifiedMarks();
    void setPanesWritable(bool writable);
    /// Panes writable exactly when read-write mode is on, no load runs, a
    /// category is shown and the entry shown belongs to a library of it that
    /// can be stored (WorkbenchModel::CanStore).
    void updatePaneWritability();
    void setModeSelector(int index);
    void setEntryCommandsForCategory(bool category);
    void refreshLineCounter();
    void PanelMainResize();
    void editCommand(QAction* action);

    // Entry editing (quillmere1entries.cpp).
    void connectEntryHandlers();
    /// The entry commands may change the library: a category is shown and
    /// its library loaded in the layout this program writes.
    bool entriesEditable() const;
    std::vector<int> selectedRows() const;
    /// Makes `row` the current row and shows its entry.
    void showRow(int row);
    /// Mouse and key events of the entry list that drive a drag; true when
    /// the event is consumed.
    bool entryListEvent(QObject* watched, QEvent* event);
    int dropTarget(const QPoint& at) const;
    void showDropMark(int target);
    void scrollWhileDragging();
    void endDrag();

    // Full-text search (quillmere1search.cpp).
    class SearchRun;
    struct SearchRunDeleter {
        void operator()(SearchRun* run) const;
    };
    void connectSearchHandlers();
    void startSearch();
    /// Ends a running search at once and drops its results; the panel
    /// returns to its idle state. Nothing happens when no search runs.
    void abandonSearch();
    void showSearchProgress(const QString& libraryName);
    void finishSearch();
    /// Puts the outcome of search `id` into the container and lists it.
    void listSearchOutcome(std::uint64_t id);
    /// Forward find of `text` in `pane` from the end of its selection; a
    /// miss beeps.
    bool findInPane(QTextEdit* pane, const QString& text);

    Services m_services;
    platform::SettingsFile m_settings;
    WorkbenchModel m_model;
    Quillmere1Ui m_ui;
    TitleListModel m_titles;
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
    QTimer m_clearStatus;

    /// Whether a right click on the entry list shows ListPop.
    bool m_listHasPopup = true;
    /// A drag of the current entry in the entry list: pending from the press
    /// of the left button, active once the pointer has moved far enough.
    struct EntryDrag {
        bool pending = false;
        bool active = false;
        bool cancelled = false;
        QPoint start;
        QPoint last;
    } m_drag;
    QWidget* m_dropMark = nullptr;
    QTimer m_dragScroll;

    /// The search running or being listed; destroyed first, which stops and
    /// joins its worker before anything it posts to could go.
    std::unique_ptr<SearchRun, SearchRunDeleter> m_search;
};

} // namespace workbench
