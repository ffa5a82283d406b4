// EntryCommands: the workbench's entry commands. Creating, renaming and
// deleting entries, the entry clipboard (copy, cut, paste), the title list on
// the system clipboard, reordering by dragging a row of the entry list, and
// the rules of the entry list's pop-up menu entryMenu.
#pragma once

#include "workbench/commandrunner.h"

#include <QObject>
#include <QString>
#include <vector>

class QPoint;

namespace workbench {

class MainWindow;
struct MainWindowUi;
struct Services;
class RowDragController;
class TitleListModel;
class WorkbenchModel;

class EntryCommands final : public QObject {
    Q_OBJECT
public:
    /// Binds the entry items of the menus and the entry list's pop-up menu
    /// and drag to the commands; a child of `window`.
    explicit EntryCommands(MainWindow& window);

    /// The entry commands may change the library: a category is shown and
    /// its library loaded in the layout this program writes.
    bool entriesEditable() const;
    /// Appends an entry titled `titleOrPath`, or, with `isTextFile`, one read
    /// from that text file, and shows it; only where entriesEditable.
    void addEntry(const QString& titleOrPath, bool isTextFile = false);
    /// Makes `row` the current row and shows its entry.
    void showRow(int row);
    /// entryMenu's items enabled as the selection and the entry clipboard
    /// stand.
    void syncEntryMenu();
    /// A press on the entry list; whether a press of the left button there
    /// may begin dragging the entry.
    bool entryListPressed(Qt::MouseButton button, const QPoint& at);

private:
    void newEntry();
    void renameEntry();
    void deleteEntry();
    void copyEntries();
    void cutEntries();
    void pasteEntries();
    void copyTitleList();
    void entryDropped(const QPoint& at);
    std::vector<int> selectedRows() const;
    /// The row of the entry list under `at` (viewport coordinates), the last
    /// row below it, or -1.
    int dropTarget(const QPoint& at) const;
    /// The row the dragged entry goes to when dropped at `at`, or -1 when it
    /// would not move.
    int entryDropRow(const QPoint& at) const;

    MainWindow& m_window;
    WorkbenchModel& m_model;
    MainWindowUi& m_ui;
    TitleListModel& m_titles;
    const Services& m_services;
    const CommandRunner& m_commands;
    /// The rule of the commands that change the library's entries.
    const CommandRunner::Rule m_editable;
    /// Whether a right click on the entry list shows entryMenu.
    bool m_listHasPopup = true;
    /// Drags the current entry of the entry list to another row.
    RowDragController* m_entryDrag = nullptr;
};

} // namespace workbench
