// The main window's part of the e-book export: onExportEbook opens the
// export dialog EbookExportDialog (workbench/ebookexportdialog.h) on the library shown.
#include "ebook/ebookexport.h"
#include "platform/desktop.h"
#include "platform/filedialogs.h"
#include "platform/paths.h"
#include "platform/prompts.h"
#include "workbench/ebookexportdialog.h"
#include "workbench/libraryselector.h"
#include "workbench/mainwindow.h"

#include <QComboBox>
#include <QListView>

namespace workbench {

void MainWindow::onExportEbook() {
    // Nothing in the search view; nothing while a library is being listed
    // (the entry list is not complete) or when no library of the category
    // shown is loaded (the container would not be the one selected).
    if (m_loading || !IsCategory(m_model.currentCategory()) || !m_model.libraryLoaded()) {
        return;
    }
    // The book takes what the panes show: typed text is stored first.
    onStoreEdits();

    const std::filesystem::path& root = m_services.collectionRoot;
    const std::filesystem::path& program = m_services.programFolder;
    ebook::EbookExportDialog dialog(
        {m_services.prompts, fileDialogs(), m_services.desktop.desktopFolder(),
         ebook::TemplatesFolderFor(root, program, platform::InstalledDataFolder(program)),
         platform::ShippedFileFor(ebook::kReaderStub, root, program)},
        {m_model.StringList(), std::size_t(m_ui.entryList->model()->rowCount()),
         SelectedLibraryName(m_ui.librarySelector), m_model.StringListCopy1(),
         m_model.libraryPath()},
        this);
    if (dialog.exec() == QDialog::Accepted && !dialog.writtenPath().isEmpty()) {
        showFeedback((dialog.format() == ebook::EbookFormat::Epub
                          ? QStringLiteral("已导出 EPUB 电子书：")
                          : QStringLiteral("已导出电子书：")) +
                     dialog.writtenPath());
    }
}

} // namespace workbench
