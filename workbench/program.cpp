#include "workbench/program.h"

#include "platform/prompts.h"
#include "platform/singleinstance.h"

#include <QApplication>
#include <exception>

namespace workbench {

int RunProgram(platform::SingleInstance& instance, const std::function<void()>& showAlreadyRunning,
               const std::function<std::unique_ptr<QWidget>()>& createWindow,
               platform::Prompts& prompts) {
    // A lock that cannot be created at all (no runtime folder) does not keep
    // the user from working; only a live holder does.
    if (instance.tryAcquire() == platform::SingleInstance::Result::AlreadyRunning) {
        showAlreadyRunning();
        return 0;
    }
    std::unique_ptr<QWidget> window;
    try {
        window = createWindow();
    } catch (const std::exception& error) {
        prompts.error(QString::fromUtf8(error.what()));
        return 1;
    }
    window->show();
    return QApplication::exec();
}

} // namespace workbench
