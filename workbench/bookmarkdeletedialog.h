// BookmarkDeleteDialog, the dialog that deletes bookmarks ("删除书签："): the
// bookmark names in a list with extended selection; 删除 (deleteButton, the
// default button) deletes the selected ones from the settings file and stays
// open, 关闭 (closeButton) closes.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

#include <functional>

namespace platform {
class Prompts;
class SettingsFile;
} // namespace platform

namespace workbench {

inline constexpr const char* kDelShuQianCaption = "删除书签：";

class BookmarkDeleteDialog final : public QDialog {
    Q_OBJECT
public:
    /// Errors (a settings file that cannot be read or written) are shown
    /// through `prompts` and end the handler.
    BookmarkDeleteDialog(const platform::SettingsFile& settings, platform::Prompts& prompts,
                         QWidget* owner);

    void fillOnShow();
    void onDeleteClicked();
    void onCloseClicked();

    QListWidget* bookmarkList = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* closeButton = nullptr;

signals:
    /// Bookmarks were deleted: the 书签 menu is to be rebuilt.
    void bookmarksDeleted();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void guarded(const std::function<void()>& handler);
    void fillList();
    void deleteSelected();

    const platform::SettingsFile& m_settings;
    platform::Prompts& m_prompts;
};

} // namespace workbench
