// EntryHistoryCommands: 撤销 and 重做 of the entry commands in the 编辑 menu,
// with Ctrl+Z and Ctrl+Y wherever the focus is not in a pane that takes
// typing (there they undo and redo the typing).
#pragma once

#include "workbench/commandrunner.h"

#include <QObject>

namespace workbench {

class EntryCommands;
class MainWindow;
struct MainWindowUi;
class TitleListModel;
class WorkbenchModel;

class EntryHistoryCommands final : public QObject {
    Q_OBJECT
public:
    /// Binds 撤销 and 重做, which follow the history of the library shown; a
    /// child of `window`. `entries` says where the entries may change and
    /// shows the entry a step changed.
    EntryHistoryCommands(MainWindow& window, EntryCommands& entries);

private:
    /// 撤销 / 重做 enabled and named as the history of the library stands.
    void syncUndoActions();
    /// Stores the typing, then undoes (`undo`) or redoes the last step, shows
    /// the change in the entry list and the entry it changed in the panes.
    void runEntryStep(bool undo);
    /// Shows entry `row` after a step; the preface for -1 or no such row.
    void showEntryAfterStep(int row);

    MainWindow& m_window;
    EntryCommands& m_entries;
    WorkbenchModel& m_model;
    MainWindowUi& m_ui;
    TitleListModel& m_titles;
};

} // namespace workbench
