// What the window tests of the workbench share: a temporary collection, the
// scripted services, the main window made and closed as the user does, its
// controls found by name, typing, mouse events and checks of library files.
#pragma once

#include "../ebook/scriptedfiledialogs.h"
#include "collectionbuilder.h"
#include "storage/catalog.h"
#include "storage/fileio.h"
#include "storage/librarylayout.h"
#include "testservices.h"
#include "workbench/mainwindow.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <memory>

/// Checks that the library in memory of the test's fixture `f` is in step
/// with itself and with the entry list, saying why not.
#define QVERIFY_IN_STEP()                                                                          \
    do {                                                                                           \
        QString why;                                                                               \
        QVERIFY2(f.inStep(&why), qPrintable(why));                                                 \
    } while (false)

namespace windowfixture {

/// Runs `script` on the modal dialog that the next call opens, as soon as it
/// is shown; `seen` tells whether it ran.
inline void OnNextModal(const std::function<void(QWidget*)>& script, bool* seen) {
    *seen = false;
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [script, seen, poll] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
            *seen = true;
            script(modal);
            return;
        }
        QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
}

using Bytes = std::vector<std::uint8_t>;

inline Bytes FileBytes(const std::filesystem::path& path) {
    return storage::ReadFileBytes(path);
}

inline storage::Container ReadLibrary(const std::filesystem::path& path) {
    storage::Container library;
    library.LoadFromFile(path);
    return library;
}

/// Stored text (GB18030) of `utf8`.
inline std::string Stored(std::string_view utf8) {
    return storage::Utf8ToGb18030(utf8);
}

/// The value of `key` in the settings' SET section, "<none>" when missing.
inline QString SettingValue(const collectionbuilder::Collection& collection, const char* key) {
    return QString::fromStdString(collection.readSettings().ReadString("SET", key, "<none>"));
}

inline QStringList Names(const std::vector<std::string>& names) {
    QStringList list;
    for (const std::string& name : names) {
        list << QString::fromStdString(name);
    }
    return list;
}

/// The names the catalog of the category folder `folder` lists, in order.
inline QStringList CatalogNames(const std::filesystem::path& folder) {
    return Names(storage::ReadCatalog(storage::CatalogPath(folder)));
}

/// The library files of the category folder `folder`, as names, sorted.
inline QStringList LibraryFileNames(const std::filesystem::path& folder) {
    QStringList names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".qmc") {
            names << QString::fromStdString(entry.path().stem().string());
        }
    }
    names.sort();
    return names;
}

/// Types `text` into `widget` as keyboard input (any characters, not only
/// those QTest::keyClicks knows).
inline void Type(QWidget* widget, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

/// A mouse event with the buttons held during it, delivered as the system
/// delivers it (event filters first).
inline void Mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
                  Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

/// Whether the library is in step with itself and with the rows of the entry
/// list: rows = title list lines, 2 × entries + 4 items, the description of
/// item 2i + 4 = title i. Gives the first difference in `why`.
inline bool InStep(const storage::Container& library, const QStringList& rows, QString* why) {
    const storage::Lines& titles = library.GetArrayItem(storage::kTitleListItem).GetList();
    if (std::size_t(rows.size()) != titles.size()) {
        *why = QStringLiteral("%1 rows, %2 titles").arg(rows.size()).arg(titles.size());
        return false;
    }
    if (library.GetCount() != 2 * titles.size() + 4) {
        *why = QStringLiteral("%1 items for %2 titles").arg(library.GetCount()).arg(titles.size());
        return false;
    }
    for (std::size_t i = 0; i < titles.size(); ++i) {
        const QString title = QString::fromStdString(storage::Gb18030ToUtf8(titles[i]));
        if (rows[qsizetype(i)] != title ||
            library.GetArrayItem(storage::EntryItemIndex(i)).Description != titles[i]) {
            *why =
                QStringLiteral("entry %1: row %2, title %3").arg(i).arg(rows[qsizetype(i)], title);
            return false;
        }
    }
    return true;
}

class WindowFixture {
public:
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<collectionbuilder::Collection> collection;
    testservices::ScriptedPrompts prompts;
    testservices::RecordingDesktop desktop;
    testservices::ScriptedFileDialogs fileDialogs;
    std::unique_ptr<workbench::MainWindow> window;

    std::filesystem::path root() const { return home->path().toStdString(); }

    /// A fresh collection folder; call from init().
    void reset() {
        window.reset();
        home = std::make_unique<QTemporaryDir>();
        collection = std::make_unique<collectionbuilder::Collection>(root());
        prompts.reset();
        desktop = {};
        fileDialogs.reset();
    }

    /// Unexpected prompts and dialogs and those that never came; check in
    /// cleanup().
    QStringList finish() {
        window.reset();
        return prompts.problems() + fileDialogs.allProblems();
    }

    /// Opens the window on the collection; the program folder is the
    /// collection's unless `programFolder` is given.
    workbench::MainWindow& open(const std::filesystem::path& programFolder = {}) {
        window = std::make_unique<workbench::MainWindow>(
            workbench::Services{prompts, desktop, root(),
                                programFolder.empty() ? root() : programFolder, &fileDialogs});
        window->show();
        return *window;
    }

    /// Unexpected prompts and dialogs and those that never came fail the
    /// test; call from cleanup().
    void verifyFinished() {
        const QStringList problems = finish();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    /// Makes the window the active one (again, after a dialog took it), so
    /// that shortcuts reach it.
    bool activate() {
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }

    /// Opens the window and makes it the active one.
    bool openActive() {
        open();
        return activate();
    }

    /// Closes the window as the user does; false when it stayed open.
    bool close() {
        if (!window->close()) {
            return false;
        }
        window.reset();
        return true;
    }

    template <class T>
    T* control(const char* name) const {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        if (found == nullptr) {
            qFatal("no control %s", name);
        }
        return found;
    }
    QTextEdit* mainPane() const { return control<QTextEdit>("mainText"); }
    QTextEdit* notePane() const { return control<QTextEdit>("noteText"); }
    QComboBox* librarySelector() const { return control<QComboBox>("librarySelector"); }
    QListView* entryList() const { return control<QListView>("entryList"); }
    QAction* action(const char* name) const { return control<QAction>(name); }

    QStringList rows() const {
        QStringList titles;
        const QAbstractItemModel* model = entryList()->model();
        for (int i = 0; i < model->rowCount(); ++i) {
            titles << model->index(i, 0).data().toString();
        }
        return titles;
    }
    int currentRow() const {
        const QModelIndex current = entryList()->currentIndex();
        return current.isValid() ? current.row() : -1;
    }
    /// Makes `row` the entry list's current row, as a click does.
    void chooseEntry(int row) const {
        entryList()->setCurrentIndex(entryList()->model()->index(row, 0));
    }
    /// Selects `rows` (the first becomes the current row).
    void selectRows(const QList<int>& rows) const {
        QItemSelectionModel* selection = entryList()->selectionModel();
        selection->clearSelection();
        for (const int row : rows) {
            selection->select(entryList()->model()->index(row, 0), QItemSelectionModel::Select);
        }
    }
    /// The names the library selector lists, in order.
    QStringList selectorNames() const {
        QStringList names;
        for (int i = 0; i < librarySelector()->count(); ++i) {
            names << librarySelector()->itemText(i);
        }
        return names;
    }
    /// The category folder `folder`, its catalog and the library selector
    /// agree: the catalog lists the selector's names in its order, and every
    /// listed name has its file.
    void verifyAgree(const std::filesystem::path& folder) const {
        QCOMPARE(CatalogNames(folder), selectorNames());
        QStringList listed = selectorNames();
        listed.sort();
        QCOMPARE(LibraryFileNames(folder), listed);
    }

    /// A key press on the window, as the user types it.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QTest::keyClick(window.get(), Qt::Key(key), modifiers);
    }
    void pressSave() const { key(Qt::Key_S, Qt::ControlModifier); }

    void setMode(int index) const { control<QComboBox>("modeSelector")->setCurrentIndex(index); }
    void click(int category) const { window->categoryButton(category)->click(); }

    /// The library in memory is in step with itself and with the entry list.
    bool inStep(QString* why) const { return InStep(window->model().StringList(), rows(), why); }
};

} // namespace windowfixture
