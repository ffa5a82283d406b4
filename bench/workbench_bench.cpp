// Speed of the workbench's main window on real widgets (offscreen):
//   - selecting a category whose first library holds 1,000 entries: < 100 ms;
//   - listing a library of 21,000 entries: < 300 ms,
// and, as the counter max_gap_ms, the longest stretch of a listing during
// which the window could not paint (the event loop did not run).
// Meaningful figures need an optimised build:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-bench --target workbench_bench && build-bench/workbench/workbench_bench
#include "platform/desktop.h"
#include "platform/prompts.h"
#include "tests/workbench/collectionbuilder.h"
#include "workbench/quillmere1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

/// Any prompt during a benchmark is a failure of the set-up.
class NoPrompts final : public platform::Prompts {
public:
    QString inputBox(const QString&, const QString& prompt, const QString&) override {
        fail(prompt);
    }
    bool confirm(const QString& text, platform::ConfirmButtons) override { fail(text); }
    void information(const QString& text) override { fail(text); }
    void error(const QString& text) override { fail(text); }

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

constexpr int kSmallCategory = 1; // first library: 1,000 entries
constexpr int kLargeCategory = 2; // first library: 21,000 entries

struct Fixture {
    QTemporaryDir home;
    NoPrompts prompts;
    NoDesktop desktop;
    std::unique_ptr<workbench::TQuillmere> window;

    Fixture() {
        collectionbuilder::Collection collection(home.path().toStdString());
        collection.writeCategory(
            kSmallCategory,
            {{"千首", collectionbuilder::MakeLibrary(collectionbuilder::NumberedEntries(1000))},
             {"另一库", collectionbuilder::MakeLibrary(collectionbuilder::NumberedEntries(10))}});
        collection.writeCategory(
            kLargeCategory, {{"全宋词", collectionbuilder::MakeLibrary(
                                            collectionbuilder::NumberedEntries(21000, "词"))}});
        window = std::make_unique<workbench::TQuillmere>(workbench::Services{
            prompts, desktop, home.path().toStdString(), home.path().toStdString()});
        window->show();
        QApplication::processEvents();
    }
};

std::unique_ptr<Fixture> g_fixture; // made on first use, gone before the application

Fixture& fixture() {
    if (!g_fixture) {
        g_fixture = std::make_unique<Fixture>();
    }
    return *g_fixture;
}

void BM_SelectCategoryWith1000Entries(benchmark::State& state) {
    Fixture& f = fixture();
    QAbstractButton* button = f.window->CategoryButton(kSmallCategory);
    for (auto _ : state) {
        f.window->ShiciKuClick(button);
        QApplication::processEvents(); // the paint that shows the result
    }
    if (f.window->findChild<QListView*>("ListBox1")->model()->rowCount() != 1000) {
        state.SkipWithError("the library was not listed");
    }
}
BENCHMARK(BM_SelectCategoryWith1000Entries)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_List21000Entries(benchmark::State& state) {
    Fixture& f = fixture();
    f.window->ShiciKuClick(f.window->CategoryButton(kLargeCategory));
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 maxGap = 0;
    const auto connection =
        QObject::connect(f.window.get(), &workbench::TQuillmere::statusShown, [&] {
            const qint64 now = clock.nsecsElapsed();
            maxGap = std::max(maxGap, now - last);
            last = now;
        });
    for (auto _ : state) {
        clock.start();
        last = 0;
        f.window->ShuaxinListClick();
        QApplication::processEvents();
    }
    QObject::disconnect(connection);
    state.counters["max_gap_ms"] = double(maxGap) / 1e6;
    if (f.window->findChild<QListView*>("ListBox1")->model()->rowCount() != 21000) {
        state.SkipWithError("the library was not listed");
    }
}
BENCHMARK(BM_List21000Entries)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixture.reset();
    return 0;
}
