// BookmarkCommands: 添加书签... (actionAddBookmark), 删除书签...
// (actionDeleteBookmarks, the dialog BookmarkDeleteDialog), 刷新书签 and the
// items of the 书签 menu, one per bookmark. The settings file holds them
// (workbench/bookmarks.h).
#include "workbench/bookmarkcommands.h"

#include "platform/prompts.h"
#include "platform/waitcursor.h"
#include "storage/errors.h"
#include "workbench/bookmarkdeletedialog.h"
#include "workbench/bookmarks.h"
#include "workbench/mainwindow.h"
#include "workbench/mainwindowui.h"
#include "workbench/titlelist.h"
#include "workbench/workbenchmodel.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QListView>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>

namespace workbench {
namespace {

const QString kNamePrompt = QStringLiteral("请输入你想新建的书签名称:");
const QString kUnusableName = QStringLiteral("书签名称不能含有“[”、“]”或换行，请重新输入。");

QString ExistsQuestion(const std::string& name) {
    return QStringLiteral("[") + QString::fromStdString(name) +
           QStringLiteral("] 已经存在 ，您要重新输入吗？");
}

} // namespace

BookmarkCommands::BookmarkCommands(MainWindow& window)
    : QObject(&window), m_window(window), m_model(window.model()), m_ui(window.ui()) {
    const CommandRunner& commands = window.commands();
    commands.bind(
        {m_ui.actionAddBookmark}, [this] { addBookmark(); },
        [this] { return IsCategory(m_model.currentCategory()); });
    commands.bind({m_ui.actionDeleteBookmarks}, [this] { deleteBookmarks(); });
    commands.bind({m_ui.actionRefreshBookmarks}, [this] { refreshBookmarks(); });
    connect(&window, &MainWindow::firstShown, this, &BookmarkCommands::refreshBookmarks);
}

void BookmarkCommands::addBookmark() {
    const QTextCursor cursor = m_ui.mainText->textCursor();
    const QString selected = cursor.selectedText();
    QString proposal = selected;
    while (true) {
        // 取消 adds nothing, whatever the prompt proposed.
        const std::optional<QString> given =
            m_window.services().prompts.askText(m_window.applicationTitle(), kNamePrompt, proposal);
        if (!given || given->isEmpty()) {
            return;
        }
        const QString answer = *given;
        const std::string name = BookmarkName(answer.toStdString());
        if (!IsUsableBookmarkName(name)) {
            // Brackets or a line break would break the settings file's
            // sections; the next prompt proposes the name without them.
            m_window.services().prompts.information(kUnusableName);
            proposal = QString::fromStdString(UsableBookmarkName(answer.toStdString()));
            continue;
        }
        m_window.settings().EnsureFolder();
        storage::IniFile copy = m_window.settings().Load();
        if (BookmarkNameTaken(copy, name)) {
            if (!m_window.services().prompts.confirm(ExistsQuestion(name))) {
                return;
            }
            proposal = selected;
            continue;
        }
        const QModelIndex entry = m_ui.entryList->currentIndex();
        const ReadingPosition position{m_model.currentCategory(),
                                       m_ui.librarySelector->currentIndex(),
                                       entry.isValid() ? entry.row() : -1, cursor.selectionStart(),
                                       cursor.selectionEnd() - cursor.selectionStart()};
        AddBookmark(copy, name, position);
        // The whole bookmark or nothing: a file that cannot be written is
        // reported and no item appears for a bookmark that was not kept.
        m_window.settings().Save(copy);
        addBookmarkItem(name, int(BookmarkNames(copy).size()));
        return;
    }
}

void BookmarkCommands::addBookmarkItem(const std::string& name, int number) {
    const QString caption = QString::fromStdString(name);
    // "&" would mark a shortcut letter and vanish from the caption.
    QAction* item = m_ui.bookmarkMenu->addAction(
        QString(caption).replace(QStringLiteral("&"), QStringLiteral("&&")));
    item->setObjectName(QStringLiteral("Bookmark%1").arg(number));
    item->setData(caption);
    m_window.commands().bind(
        {item}, [this, item] { jumpToBookmark(item->data().toString().toStdString()); });
}

void BookmarkCommands::deleteBookmarks() {
    BookmarkDeleteDialog dialog(m_window.settings(), m_window.services().prompts, &m_window);
    connect(&dialog, &BookmarkDeleteDialog::bookmarksDeleted, this,
            &BookmarkCommands::refreshBookmarks);
    dialog.exec();
}

void BookmarkCommands::jumpToBookmark(const std::string& name) {
    const platform::WaitCursor wait;
    const std::optional<ReadingPosition> position =
        BookmarkPosition(m_window.settings().Load(), name);
    if (!position || !IsCategory(position->category)) {
        return;
    }
    if (position->category != m_model.currentCategory()) {
        // A number from 11 to 19 names no category button: nothing to open.
        QAbstractButton* button = m_window.categoryButton(position->category);
        if (button == nullptr) {
            return;
        }
        button->setChecked(true);
        // The category opens at the bookmark's library, not at its kept place.
        m_window.openCategoryAt(button, position->library);
        if (m_model.currentCategory() != position->category) {
            return; // the switch failed and was reported
        }
    }
    if (position->library >= 0 && position->library < m_ui.librarySelector->count()) {
        m_window.selectLibraryRow(position->library); // loads only when the name changes
    }
    if (position->entry >= 0 && position->entry < m_window.titles().rowCount()) {
        m_ui.entryList->clearSelection();
        m_window.selectEntryRow(position->entry);
        m_window.onEntryClicked();
        m_ui.entryList->setFocus();
    }
    if (position->caret != -1) {
        m_window.selectInMainText(position->caret, position->selectionLength);
        m_ui.mainText->setFocus();
    }
}

void BookmarkCommands::refreshBookmarks() {
    // The first two items (书签设置 and a separator) stay.
    const QList<QAction*> items = m_ui.bookmarkMenu->actions();
    for (qsizetype i = 2; i < items.size(); ++i) {
        m_ui.bookmarkMenu->removeAction(items[i]);
        items[i]->deleteLater();
    }
    storage::IniFile copy;
    try {
        copy = m_window.settings().Load();
    } catch (const storage::Error&) {
        return;
    }
    int number = 0;
    for (const std::string& name : BookmarkNames(copy)) {
        addBookmarkItem(name, ++number);
    }
}

} // namespace workbench
