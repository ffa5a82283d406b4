// What the benchmarks on real widgets share: services that fail at any prompt,
// a desktop that does nothing, and the main function's set-up of the
// application. Libraries made of poems: benchlibrary.h.
#pragma once

#include "platform/desktop.h"
#include "platform/filedialogs.h"
#include "platform/prompts.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace benchsupport {

/// Any prompt or file dialog during a benchmark is a failure of the set-up.
class NoPrompts final : public platform::Prompts, public platform::FileDialogs {
public:
    QString inputBox(const QString&, const QString& prompt, const QString&) override {
        fail(prompt);
    }
    std::optional<QString> askText(const QString&, const QString& prompt, const QString&) override {
        fail(prompt);
    }
    bool confirm(const QString& text, platform::ConfirmButtons) override { fail(text); }
    int choose(const QString& text, const QStringList&) override { fail(text); }
    void information(const QString& text) override { fail(text); }
    void error(const QString& text) override { fail(text); }
    QString saveFileName(const QString& title, const QString&, const QString&,
                         const QString&) override {
        fail(title);
    }
    QStringList openFileNames(const QString& title, const QString&, const QString&,
                              const QString&) override {
        fail(title);
    }
    QString existingFolder(const QString& title, const QString&) override { fail(title); }

private:
    [[noreturn]] static void fail(const QString& text) {
        std::fprintf(stderr, "unexpected prompt: %s\n", text.toUtf8().constData());
        std::abort();
    }
};

class NoDesktop final : public platform::Desktop {
public:
    QString desktopFolder() const override { return {}; }
    bool openFile(const QString&) override { return false; }
    bool startProgram(const QString&, const QStringList&) override { return false; }
    void beep() override {}
};

/// Real widgets without a display, unless QT_QPA_PLATFORM names a platform.
/// Call before the application is made.
inline void PreferOffscreen() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

/// While it lives, the process has a runtime folder of its own, so that
/// nothing of the user's is touched.
class OwnRuntimeFolder {
public:
    OwnRuntimeFolder() { qputenv("XDG_RUNTIME_DIR", m_folder.path().toUtf8()); }

private:
    QTemporaryDir m_folder;
};

/// Runs the benchmarks the command line names; 1 when it holds an argument
/// that is not known.
inline int RunBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchsupport
