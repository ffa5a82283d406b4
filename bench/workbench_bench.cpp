// Speed of the workbench's main window on real widgets (offscreen):
//   - selecting a category whose first library holds 1,000 entries: < 100 ms;
//   - listing a library of 21,000 entries: < 300 ms;
//   - showing another entry of that library: < 10 ms;
//   - Ctrl+S on that library after one edit: < 200 ms;
//   - with the 显示 choice 简体 or 繁体 (read-only mode): showing another entry
//     converted < 5 ms, listing the large library converted < 300 ms, and,
//     for comparison, converting every one of its titles (what a list that
//     converted all rows at once would cost),
//   - one keystroke in the title filter above that list (rows hidden or shown
//     again, the list painted): < 50 ms,
// and, as counters (the largest value over all iterations), the time until
// the window can first paint during a listing (first_batch_ms: reading and
// decompressing the file, which is one step, and the first batch of titles)
// and the longest stretch after that without a paint (max_gap_ms).
//
// The libraries are made of real poems (tests/data) so that their files have
// the size of real ones (about 240 compressed bytes per entry). Setting
// QUILLMERE_BENCH_LIBRARY to a library file (for instance 全宋词.qmc of the
// imported collection) lists that file instead of the made-up large one.
// Meaningful figures need an optimised build:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-bench --target workbench_bench && build-bench/workbench/workbench_bench
#include "bench/benchlibrary.h"
#include "bench/benchsupport.h"
#include "platform/desktop.h"
#include "platform/prompts.h"
#include "storage/fileio.h"
#include "tests/workbench/collectionbuilder.h"
#include "workbench/mainwindow.h"
#include "workbench/scriptdisplay.h"
#include "workbench/shownscript.h"
#include "workbench/titlelist.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using benchsupport::PoemEntries;

constexpr int kSmallCategory = 1; // first library: 1,000 entries
constexpr int kLargeCategory = 2; // first library: 21,000 entries

struct Fixture {
    QTemporaryDir home;
    benchsupport::NoPrompts prompts;
    benchsupport::NoDesktop desktop;
    std::unique_ptr<workbench::MainWindow> window;

    Fixture() {
        collectionbuilder::Collection collection(home.path().toStdString());
        collection.writeCategory(kSmallCategory,
                                 {{"千首", collectionbuilder::MakeLibrary(PoemEntries(1000))},
                                  {"另一库", collectionbuilder::MakeLibrary(PoemEntries(10))}});
        collection.writeCategory(kLargeCategory,
                                 {{"大库", collectionbuilder::MakeLibrary(PoemEntries(21000))}});
        if (const QString real = qEnvironmentVariable("QUILLMERE_BENCH_LIBRARY"); !real.isEmpty()) {
            std::filesystem::copy_file(real.toStdString(),
                                       collection.libraryFile(kLargeCategory, "大库"),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        window = std::make_unique<workbench::MainWindow>(workbench::Services{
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
    QAbstractButton* button = f.window->categoryButton(kSmallCategory);
    for (auto _ : state) {
        f.window->onCategoryClicked(button);
        QApplication::processEvents(); // the paint that shows the result
    }
    if (f.window->findChild<QListView*>("entryList")->model()->rowCount() != 1000) {
        state.SkipWithError("the library was not listed");
    }
}
BENCHMARK(BM_SelectCategoryWith1000Entries)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ListLargeLibrary(benchmark::State& state) {
    Fixture& f = fixture();
    f.window->onCategoryClicked(f.window->categoryButton(kLargeCategory));
    // Gaps between two turns of the event loop: each batch shows its status
    // and then lets the window paint.
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 firstGap = 0;
    qint64 maxGap = 0;
    bool first = true;
    const auto connection =
        QObject::connect(f.window.get(), &workbench::MainWindow::statusShown, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (first) {
                firstGap = std::max(firstGap, now - last);
                first = false;
            } else {
                maxGap = std::max(maxGap, now - last);
            }
            last = now;
        });
    for (auto _ : state) {
        clock.start();
        last = 0;
        first = true;
        f.window->onRefreshList();
        QApplication::processEvents();
    }
    QObject::disconnect(connection);
    state.counters["first_batch_ms"] = double(firstGap) / 1e6;
    state.counters["max_gap_ms"] = double(maxGap) / 1e6;
    const int rows = f.window->findChild<QListView*>("entryList")->model()->rowCount();
    state.counters["entries"] = rows;
    if (rows < 21000) {
        state.SkipWithError("the library was not listed");
    }
}
BENCHMARK(BM_ListLargeLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The large library listed, in read-write mode.
void OpenLargeLibraryForEditing(Fixture& f) {
    if (f.window->model().currentCategory() != kLargeCategory) {
        f.window->onCategoryClicked(f.window->categoryButton(kLargeCategory));
    }
    f.window->findChild<QComboBox*>("modeSelector")->setCurrentIndex(1);
    QApplication::processEvents();
}

void BM_ShowAnotherEntry(benchmark::State& state) {
    Fixture& f = fixture();
    OpenLargeLibraryForEditing(f);
    auto* list = f.window->findChild<QListView*>("entryList");
    const int rows = list->model()->rowCount();
    if (rows < 21000) {
        state.SkipWithError("the library was not listed");
        return;
    }
    // Entries spread over the library, as a reader jumps between them.
    int row = 0;
    for (auto _ : state) {
        row = (row + 7919) % rows;
        list->setCurrentIndex(list->model()->index(row, 0)); // shows the entry of that row
        QApplication::processEvents();                       // painted
    }
    if (f.window->model().entryIndex() != row) {
        state.SkipWithError("the entry was not shown");
    }
}
BENCHMARK(BM_ShowAnotherEntry)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveAfterOneEdit(benchmark::State& state) {
    Fixture& f = fixture();
    OpenLargeLibraryForEditing(f);
    auto* list = f.window->findChild<QListView*>("entryList");
    auto* pane = f.window->findChild<QTextEdit*>("mainText");
    auto* save = f.window->findChild<QAction*>("actionSaveLibrary");
    list->setCurrentIndex(list->model()->index(10500, 0));
    for (auto _ : state) {
        state.PauseTiming();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("改"));
        QApplication::sendEvent(pane, &press);
        state.ResumeTiming();
        save->trigger(); // Ctrl+S: StoreEdits, then WriteLibrary
        QApplication::processEvents();
    }
    if (pane->document()->isModified() || save->isEnabled() ||
        f.window->model().libraryModified()) {
        state.SkipWithError("the library was not written");
    }
}
BENCHMARK(BM_SaveAfterOneEdit)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The large library listed in read-only mode with the 显示 choice of the
/// benchmark's argument (1 简体, 2 繁体); false when it could not be.
bool OpenLargeLibraryConverted(Fixture& f, benchmark::State& state) {
    if (f.window->model().currentCategory() != kLargeCategory) {
        f.window->onCategoryClicked(f.window->categoryButton(kLargeCategory));
    }
    f.window->findChild<QComboBox*>("modeSelector")->setCurrentIndex(0);
    f.window->scriptDisplay().change(workbench::ScriptChoice(state.range(0)));
    QApplication::processEvents();
    if (!f.window->shownScript().converting()) {
        state.SkipWithError("the conversion dictionaries are missing");
        return false;
    }
    return true;
}

void BM_ShowAnotherEntryConverted(benchmark::State& state) {
    Fixture& f = fixture();
    if (!OpenLargeLibraryConverted(f, state)) {
        return;
    }
    auto* list = f.window->findChild<QListView*>("entryList");
    auto* pane = f.window->findChild<QTextEdit*>("mainText");
    const int rows = list->model()->rowCount();
    if (rows < 21000) {
        state.SkipWithError("the library was not listed");
        return;
    }
    int row = 0;
    for (auto _ : state) {
        row = (row + 7919) % rows;
        list->setCurrentIndex(list->model()->index(row, 0)); // converted and shown
        QApplication::processEvents();                       // painted
    }
    const std::u16string shown = pane->toPlainText().toStdU16String();
    const workbench::PaneTexts stored = f.window->model().EntryTexts(row);
    if (f.window->model().entryIndex() != row ||
        shown != f.window->shownScript().text(stored.mainText)) {
        state.SkipWithError("the entry was not shown converted");
    }
    f.window->scriptDisplay().change(workbench::ScriptChoice::Original);
}
BENCHMARK(BM_ShowAnotherEntryConverted)
    ->Arg(int(workbench::ScriptChoice::Simplified))
    ->Arg(int(workbench::ScriptChoice::Traditional))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ListLargeLibraryConverted(benchmark::State& state) {
    Fixture& f = fixture();
    if (!OpenLargeLibraryConverted(f, state)) {
        return;
    }
    auto* list = f.window->findChild<QListView*>("entryList");
    for (auto _ : state) {
        f.window->onRefreshList();
        QApplication::processEvents(); // the visible rows converted and painted
    }
    const int rows = list->model()->rowCount();
    state.counters["entries"] = rows;
    if (rows < 21000) {
        state.SkipWithError("the library was not listed");
    }
    f.window->scriptDisplay().change(workbench::ScriptChoice::Original);
}
BENCHMARK(BM_ListLargeLibraryConverted)
    ->Arg(int(workbench::ScriptChoice::Simplified))
    ->Arg(int(workbench::ScriptChoice::Traditional))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ConvertEveryTitle(benchmark::State& state) {
    Fixture& f = fixture();
    if (!OpenLargeLibraryConverted(f, state)) {
        return;
    }
    const auto* titles = qobject_cast<const workbench::TitleListModel*>(
        f.window->findChild<QListView*>("entryList")->model());
    if (titles == nullptr || titles->rowCount() < 21000) {
        state.SkipWithError("the library was not listed");
        return;
    }
    for (auto _ : state) {
        workbench::ShownScript script; // nothing converted yet
        script.setChoice(workbench::ScriptChoice(state.range(0)));
        for (const QString& title : titles->titles()) {
            benchmark::DoNotOptimize(script.shortText(title));
        }
    }
    state.counters["titles"] = double(titles->rowCount());
    f.window->scriptDisplay().change(workbench::ScriptChoice::Original);
}
BENCHMARK(BM_ConvertEveryTitle)
    ->Arg(int(workbench::ScriptChoice::Simplified))
    ->Arg(int(workbench::ScriptChoice::Traditional))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
void BM_FilterLargeList(benchmark::State& state) {
    Fixture& f = fixture();
    if (f.window->model().currentCategory() != kLargeCategory) {
        f.window->onCategoryClicked(f.window->categoryButton(kLargeCategory));
    }
    auto* list = f.window->findChild<QListView*>("entryList");
    auto* field = f.window->findChild<QLineEdit*>("entryFilter");
    if (list->model()->rowCount() < 21000 || field == nullptr) {
        state.SkipWithError("the library was not listed");
        return;
    }
    // What a reader types: a character, one more, a blank field, another
    // character (each change hides or shows thousands of rows).
    const QString terms[] = {QStringLiteral("春"), QStringLiteral("春日"), QString(),
                             QStringLiteral("月")};
    std::size_t next = 0;
    int shown = 0;
    for (auto _ : state) {
        field->setText(terms[next]);
        next = (next + 1) % std::size(terms);
        QApplication::processEvents(); // laid out and painted
    }
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        shown += list->isRowHidden(row) ? 0 : 1;
    }
    state.counters["rows_shown_last"] = shown;
    field->clear();
    QApplication::processEvents();
}
BENCHMARK(BM_FilterLargeList)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchsupport::PreferOffscreen();
    const benchsupport::OwnRuntimeFolder runtime;
    QApplication app(argc, argv);
    const int status = benchsupport::RunBenchmarks(argc, argv);
    g_fixture.reset();
    return status;
}
