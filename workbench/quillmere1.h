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
#include <filesystem>
#include <functional>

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
    void SQup1Click();
    void N19Click();
    void HelpFExecute();
    /// 导出库为电子书...: the export dialog (quillmere1ebook.cpp).
    void DaoChuExe1Execute();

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
};

} // namespace workbench
