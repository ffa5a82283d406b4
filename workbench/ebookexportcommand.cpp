// EbookExportCommand: 导出库为电子书... opens the export dialog
// EbookExportDialog (workbench/ebookexportdialog.h) on the library shown.
#include "workbench/ebookexportcommand.h"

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

EbookExportCommand::EbookExportCommand(MainWindow& window) : QObject(&window), m_window(window) {
    // Nothing in the search view; nothing while a library is being listed
    // (the entry list is not complete) or when no library of the category
    // shown is loaded (the container would not be the one selected).
    window.commands().bind(
        {window.ui().actionExportEbook}, [this] { exportEbook(); },
        [this] {
            const WorkbenchModel& model = m_window.model();
            return IsCategory(model.currentCategory()) && model.libraryLoaded();
        });
}

void EbookExportCommand::exportEbook() {
    // The book takes what the panes show: typed text is stored first.
    m_window.onStoreEdits();

    const Services& services = m_window.services();
    WorkbenchModel& model = m_window.model();
    const MainWindowUi& ui = m_window.ui();

    const std::filesystem::path& root = services.collectionRoot;
    const std::filesystem::path& program = services.programFolder;
    EbookExportDialog dialog(
        {services.prompts, m_window.fileDialogs(), services.desktop.desktopFolder(),
         ebook::TemplatesFolderFor(root, program, platform::InstalledDataFolder(program)),
         platform::ShippedFileFor(ebook::kReaderStub, root, program)},
        {model.StringList(), std::size_t(ui.entryList->model()->rowCount()),
         SelectedLibraryName(ui.librarySelector), model.StringListCopy1(), model.libraryPath()},
        &m_window);
    if (dialog.exec() == QDialog::Accepted && !dialog.writtenPath().isEmpty()) {
        m_window.showFeedback((dialog.format() == EbookFormat::Epub
                                   ? QStringLiteral("已导出 EPUB 电子书：")
                                   : QStringLiteral("已导出电子书：")) +
                              dialog.writtenPath());
    }
}

} // namespace workbench
