/*
 * Builds the list, the two buttons and their layout in the constructor; each time the dialog is
 * shown, fillList reloads the bookmark names from the settings file. 删除 runs deleteSelected, which
 * rewrites a loaded copy through DeleteBookmarks, saves it, drops the deleted rows from the list
 * and emits bookmarksDeleted. Both handlers run inside guarded, so a std::exception from loading
 * or saving appears as an error prompt and ends only that handler.
 */
#include "workbench/bookmarkdeletedialog.h"

#include "platform/prompts.h"
#include "platform/settings.h"
#include "workbench/bookmarks.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace workbench {

BookmarkDeleteDialog::BookmarkDeleteDialog(const platform::SettingsFile& settings,
                                           platform::Prompts& prompts, QWidget* owner)
    : QDialog(owner), m_settings(settings), m_prompts(prompts) {
    setObjectName(QStringLiteral("DelShuQian1"));
    setWindowTitle(QString::fromUtf8(kDelShuQianCaption));
    bookmarkList = new QListWidget(this);
    bookmarkList->setObjectName(QStringLiteral("bookmarkList"));
    // Shift and Ctrl pick several rows, and one click of 删除 deletes them all.
    bookmarkList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    deleteButton = new QPushButton(QStringLiteral("删除"), this);
    deleteButton->setObjectName(QStringLiteral("deleteButton"));
    deleteButton->setDefault(true);
    closeButton = new QPushButton(QStringLiteral("关闭"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(deleteButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bookmarkList, 1);
    layout->addLayout(buttons);
    resize(300, 320);

    connect(deleteButton, &QPushButton::clicked, this, [this] { onDeleteClicked(); });
    connect(closeButton, &QPushButton::clicked, this, [this] { onCloseClicked(); });
}

void BookmarkDeleteDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Filling after the base handler and on every show means a reopened dialog lists the file's
    // current names.
    fillOnShow();
}

// Only std::exception is caught; the message comes from what(), read as UTF-8.
void BookmarkDeleteDialog::guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        m_prompts.error(QString::fromUtf8(error.what()));
    }
}

void BookmarkDeleteDialog::fillOnShow() {
    guarded([this] { fillList(); });
}

void BookmarkDeleteDialog::onDeleteClicked() {
    guarded([this] { deleteSelected(); });
}

void BookmarkDeleteDialog::fillList() {
    bookmarkList->clear();
    for (const std::string& name : BookmarkNames(m_settings.Load())) {
        bookmarkList->addItem(QString::fromStdString(name));
    }
}

void BookmarkDeleteDialog::deleteSelected() {
    if (bookmarkList->selectedItems().isEmpty()) {
        return;
    }
    // Parallel vectors: entry i of each describes list row i, which is how DeleteBookmarks pairs
    // names with flags.
    std::vector<std::string> rows;
    std::vector<bool> selected;
    for (int i = 0; i < bookmarkList->count(); ++i) {
        rows.push_back(bookmarkList->item(i)->text().toStdString());
        selected.push_back(bookmarkList->item(i)->isSelected());
    }
    storage::IniFile copy = m_settings.Load();
    // No bookmarks are counted in the file: nothing is saved, the list stays as it is and no
    // signal goes out.
    if (!DeleteBookmarks(copy, rows, selected)) {
        return;
    }
    // Saving comes first: if it throws, guarded reports the error and the list and the menu stay
    // unchanged.
    m_settings.Save(copy);
    // Going from the last row down keeps the rows not yet visited at their indices; with rows 1
    // and 3 selected, row 3 goes first, then row 1.
    for (int i = bookmarkList->count() - 1; i >= 0; --i) {
        if (selected[std::size_t(i)]) {
            // takeItem hands the item to the caller, so it is deleted here.
            delete bookmarkList->takeItem(i);
        }
    }
    emit bookmarksDeleted();
}

void BookmarkDeleteDialog::onCloseClicked() {
    reject();
}

} // namespace workbench
