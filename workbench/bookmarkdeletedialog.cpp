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
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    OK = new QPushButton(QStringLiteral("删除"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setDefault(true);
    No = new QPushButton(QStringLiteral("关闭"), this);
    No->setObjectName(QStringLiteral("No"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OK);
    buttons->addWidget(No);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListBox1, 1);
    layout->addLayout(buttons);
    resize(300, 320);

    connect(OK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(No, &QPushButton::clicked, this, [this] { NoClick(); });
}

void BookmarkDeleteDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void BookmarkDeleteDialog::guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        m_prompts.error(QString::fromUtf8(error.what()));
    }
}

void BookmarkDeleteDialog::FormShow() {
    guarded([this] { fillList(); });
}

void BookmarkDeleteDialog::OKClick() {
    guarded([this] { deleteSelected(); });
}

void BookmarkDeleteDialog::fillList() {
    ListBox1->clear();
    for (const std::string& name : BookmarkNames(m_settings.Load())) {
        ListBox1->addItem(QString::fromStdString(name));
    }
}

void BookmarkDeleteDialog::deleteSelected() {
    if (ListBox1->selectedItems().isEmpty()) {
        return;
    }
    std::vector<std::string> rows;
    std::vector<bool> selected;
    for (int i = 0; i < ListBox1->count(); ++i) {
        rows.push_back(ListBox1->item(i)->text().toStdString());
        selected.push_back(ListBox1->item(i)->isSelected());
    }
    storage::IniFile copy = m_settings.Load();
    if (!DeleteBookmarks(copy, rows, selected)) {
        return;
    }
    m_settings.Save(copy);
    for (int i = ListBox1->count() - 1; i >= 0; --i) {
        if (selected[std::size_t(i)]) {
            delete ListBox1->takeItem(i);
        }
    }
    emit bookmarksDeleted();
}

void BookmarkDeleteDialog::NoClick() {
    reject();
}

} // namespace workbench
