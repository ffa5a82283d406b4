// Quillmere5: the workbench of a collection of classical Chinese texts.
#include "platform/desktop.h"
#include "platform/paths.h"
#include "platform/prompts.h"
#include "platform/singleinstance.h"
#include "workbench/appearance.h"
#include "workbench/mainwindow.h"
#include "workbench/program.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setFont(workbench::InterfaceFont());

    // Services keeps references to prompts and desktop, so all three live in main, for as long as
    // the window.
    platform::SingleInstance instance;
    platform::QtPrompts prompts;
    platform::SystemDesktop desktop;
    return workbench::RunProgram(
        instance, platform::ShowAlreadyRunning,
        [&]() -> std::unique_ptr<QWidget> {
            // The constructor runs the whole start-up (settings, skin, reading position);
            // fileDialogs stays null, so the window uses the dialogs on screen.
            auto window = std::make_unique<workbench::MainWindow>(workbench::Services{
                prompts, desktop, platform::PrepareCollectionRoot(), platform::ProgramFolder()});
            // Prompts take the window as parent only once it is fully built.
            prompts.setParentWidget(window.get());
            return window;
        },
        prompts);
}
