// HelpCommands: 关于... shows the about box AboutDialog, 软件简介 starts the
// companion program (or shows the about box without it), 帮助 opens
// Readme.txt.
#include "workbench/helpcommands.h"

#include "platform/desktop.h"
#include "platform/paths.h"
#include "platform/qtstrings.h"
#include "storage/casepath.h"
#include "workbench/aboutdialog.h"
#include "workbench/mainwindow.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <system_error>

namespace workbench {

// The object is parented to the window, so Qt deletes it with the window, and the m_window
// reference stays valid for its whole life.
HelpCommands::HelpCommands(MainWindow& window) : QObject(&window), m_window(window) {
    const CommandRunner& commands = window.commands();
    const MainWindowUi& ui = window.ui();
    commands.bind({ui.actionAbout}, [this] { about(); });
    commands.bind({ui.actionIntroduction}, [this] { introduction(); });
    commands.bind({ui.actionHelp}, [this] { help(); });
}

void HelpCommands::about() {
    const Services& services = m_window.services();
    // The box lives on the stack: exec blocks until it closes, and the box is destroyed when about
    // returns.
    AboutDialog box(services.collectionRoot, services.programFolder, &m_window);
    box.PageControl1->setCurrentIndex(0);
    m_window.commands().guarded([&box] { box.LoadTexts(); });
    box.exec();
}

void HelpCommands::introduction() {
    const Services& services = m_window.services();
    const std::filesystem::path companion =
        storage::ResolvePath(services.programFolder, kCompanionProgram);
    // The error_code overload keeps is_regular_file from throwing, so an unreadable path counts as
    // no companion and falls back to the about box.
    std::error_code error;
    if (std::filesystem::is_regular_file(companion, error)) {
        services.desktop.startProgram(platform::FromPath(companion),
                                      {QStringLiteral("2"), QStringLiteral("0")});
        return;
    }
    about();
}

void HelpCommands::help() {
    const Services& services = m_window.services();
    const std::filesystem::path readme =
        platform::ShippedFileFor("Readme.txt", services.collectionRoot, services.programFolder);
    std::error_code error;
    // A missing Readme.txt ends the command silently, with no message.
    if (!std::filesystem::is_regular_file(readme, error)) {
        return;
    }
    // Without a desktop program for it, the program shows the text itself.
    if (!services.desktop.openFile(platform::FromPath(readme))) {
        showHelpText(readme);
    }
}

void HelpCommands::showHelpText(const std::filesystem::path& readme) {
    const QString text = ReadAboutText(readme);
    // The help window is built once and reused on later calls; the QPointer turns null if the
    // dialog is deleted, and then it is built again.
    if (m_helpWindow == nullptr) {
        m_helpWindow = new QDialog(&m_window);
        m_helpWindow->setObjectName(QStringLiteral("helpWindow"));
        m_helpWindow->setModal(false);
        auto* view = new QPlainTextEdit(m_helpWindow);
        view->setObjectName(QStringLiteral("helpText"));
        view->setReadOnly(true);
        view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        auto* layout = new QVBoxLayout(m_helpWindow);
        layout->addWidget(view);
        m_helpWindow->resize(640, 480);
    }
    m_helpWindow->setWindowTitle(QStringLiteral("帮助 - ") + platform::FromPath(readme.filename()));
    // The text view is found by the object name set when the window was built, so the two names
    // must stay the same.
    m_helpWindow->findChild<QPlainTextEdit*>(QStringLiteral("helpText"))->setPlainText(text);
    // The window is not modal, so the main window stays usable; raise and activateWindow bring a
    // window that is already open to the front.
    m_helpWindow->show();
    m_helpWindow->raise();
    m_helpWindow->activateWindow();
}

} // namespace workbench
