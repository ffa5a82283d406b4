// The main window's bookmarks: 添加书签... (actionAddBookmark), 删除书签... (actionDeleteBookmarks,
// the dialog BookmarkDeleteDialog), the items of the 书签 menu and onBookmarkChosen.
// The settings file holds them (workbench/bookmarks.h).
#include "platform/prompts.h"
#include "platform/waitcursor.h"
#include "storage/errors.h"
#include "workbench/bookmarkdeletedialog.h"
#include "workbench/bookmarks.h"
#include "workbench/mainwindow.h"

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

void MainWindow::onAddBookmark() {
    if (m_loading || !IsCategory(m_model.currentCategory())) {
        return;
    }
    guarded([this] { addBookmark(); });
}

void MainWindow::addBookmark() {
    const QTextCursor cursor = m_ui.mainText->textCursor();
    const QString selected = cursor.selectedText();
    QString proposal = selected;
    while (true) {
        // 取消 adds nothing, whatever the prompt proposed.
        const std::optional<QString> given =
            m_services.prompts.askText(m_applicationTitle, kNamePrompt, proposal);
        if (!given || given->isEmpty()) {
            return;
        }
        const QString answer = *given;
        const std::string name = BookmarkName(answer.toStdString());
        if (!IsUsableBookmarkName(name)) {
            // Brackets or a line break would break the settings file's
            // sections; the next prompt proposes the name without them.
            m_services.prompts.information(kUnusableName);
            proposal = QString::fromStdString(UsableBookmarkName(answer.toStdString()));
            continue;
        }
        m_settings.EnsureFolder();
        storage::IniFile copy = m_settings.Load();
        if (BookmarkNameTaken(copy, name)) {
            if (!m_services.prompts.confirm(ExistsQuestion(name))) {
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
        m_settings.Save(copy);
        addBookmarkItem(name, int(BookmarkNames(copy).size()));
        return;
    }
}

void MainWindow::addBookmarkItem(const std::string& name, int number) {
    const QString caption = QString::fromStdString(name);
    // "&" would mark a shortcut letter and vanish from the caption.
    QAction* item = m_ui.bookmarkMenu->addAction(
        QString(caption).replace(QStringLiteral("&"), QStringLiteral("&&")));
    item->setObjectName(QStringLiteral("Bookmark%1").arg(number));
    item->setData(caption);
    connect(item, &QAction::triggered, this,
            [this, item] { onBookmarkChosen(item->data().toString()); });
}

void MainWindow::onDeleteBookmarks() {
    BookmarkDeleteDialog dialog(m_settings, m_services.prompts, this);
    connect(&dialog, &BookmarkDeleteDialog::bookmarksDeleted, this,
            [this] { onRefreshBookmarks(); });
    dialog.exec();
}

void MainWindow::onBookmarkChosen(const QString& name) {
    runCommand([this, &name] { jumpToBookmark(name.toStdString()); });
}

void MainWindow::jumpToBookmark(const std::string& name) {
    const platform::WaitCursor wait;
    const std::optional<ReadingPosition> position = BookmarkPosition(m_settings.Load(), name);
    if (!position || !IsCategory(position->category)) {
        return;
    }
    if (position->category != m_model.currentCategory()) {
        // A number from 11 to 19 names no category button: nothing to open.
        QAbstractButton* button = categoryButton(position->category);
        if (button == nullptr) {
            return;
        }
        button->setChecked(true);
        // The category opens at the bookmark's library, not at its kept place.
        if (position->library >= 0) {
            m_requestedLibraryRow = position->library;
        }
        onCategoryClicked(button);
        m_requestedLibraryRow.reset();
        if (m_model.currentCategory() != position->category) {
            return; // the switch failed and was reported
        }
    }
    if (position->library >= 0 && position->library < m_ui.librarySelector->count()) {
        selectLibraryRow(position->library); // loads only when the name changes
    }
    if (position->entry >= 0 && position->entry < m_titles.rowCount()) {
        m_ui.entryList->clearSelection();
        selectEntryRow(position->entry);
        onEntryClicked();
        m_ui.entryList->setFocus();
    }
    if (position->caret != -1) {
        selectInMainText(position->caret, position->selectionLength);
        m_ui.mainText->setFocus();
    }
}

void MainWindow::onRefreshBookmarks() {
    // The first two items (书签设置 and a separator) stay.
    const QList<QAction*> items = m_ui.bookmarkMenu->actions();
    for (qsizetype i = 2; i < items.size(); ++i) {
        m_ui.bookmarkMenu->removeAction(items[i]);
        items[i]->deleteLater();
    }
    storage::IniFile copy;
    try {
        copy = m_settings.Load();
    } catch (const storage::Error&) {
        return;
    }
    int number = 0;
    for (const std::string& name : BookmarkNames(copy)) {
        addBookmarkItem(name, ++number);
    }
}

} // namespace workbench
