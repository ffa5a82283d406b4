// Program entry of the workbench: the single-instance check, then the main
// window and the event loop.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

namespace platform {
class Prompts;
class SingleInstance;
} // namespace platform

namespace workbench {

/// Becomes the running instance or, when another instance runs, calls
/// `showAlreadyRunning` and returns 0 without creating a window. Otherwise
/// creates the main window with `createWindow`, shows it and runs the event
/// loop until it closes. An error while the window is created is shown with
/// `prompts` and ends the program with status 1.
int RunProgram(platform::SingleInstance& instance, const std::function<void()>& showAlreadyRunning,
               const std::function<std::unique_ptr<QWidget>()>& createWindow,
               platform::Prompts& prompts);

} // namespace workbench
