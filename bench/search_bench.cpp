// Speed of the full-text search over the imported collection, against GNU
// grep over the same texts, in one run:
//   - search_all/<term>: RunFullTextSearch over every category (在所有库中搜索)
//     of a copy of the collection: reading, decompressing, decoding and
//     matching every title, main text and note;
//   - grep_exported/<term>: `grep -F -c -r <term>` over the same texts
//     exported at start as UTF-8 plain-text files, one per library (each
//     entry's title, main text and note, the preface included);
//   - window_search: the search on the real window (offscreen), from 搜索 to
//     the listed results, with the longest time the event loop was held
//     (max_loop_gap_ms, from a 5 ms timer) and the number of paints of the
//     window while it ran;
//   - window_stop: 停止 pressed 30 ms into a search; stop_ms is the time from
//     the click to the panel's idle state (停止 disabled, results listed).
// At the end it prints the ratio search / grep for each term and whether it
// is within 2.
//
// The collection is the folder named by the environment variable
// QUILLMERE_BENCH_COLLECTION, else the build's program folder (build/bin, as
// tools/prepare-collection.sh fills it); its QMSystem folder, in whatever
// letter case, is copied into a temporary folder first, since the window
// writes its settings.
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_BUILD_TESTS=OFF
//   -DQM_BUILD_FUZZ=OFF cmake --build build-bench --target search_bench
//   QUILLMERE_BENCH_COLLECTION=/path/to/collection build-bench/bench/search_bench
//   --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "bench/benchsupport.h"
#include "platform/desktop.h"
#include "platform/prompts.h"
#include "storage/casepath.h"
#include "storage/catalog.h"
#include "storage/container.h"
#include "storage/fileio.h"
#include "storage/textcodec.h"
#include "workbench/fulltextsearch.h"
#include "workbench/mainwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <stop_token>
#include <string>

namespace {

const char* const kTerms[] = {"明月", "长安"};

/// The copy of the collection and its texts exported as UTF-8.
struct Corpus {
    QTemporaryDir home;
    std::filesystem::path root;
    std::filesystem::path exported;
    std::size_t entries = 0;
    std::size_t exportedBytes = 0;

    Corpus() {
        const QString source = qEnvironmentVariable("QUILLMERE_BENCH_COLLECTION",
                                                    QString::fromUtf8(QM_PROGRAM_FOLDER));
        const std::filesystem::path system =
            storage::ResolvePath(std::filesystem::path(source.toStdString()), "QMSystem");
        if (!std::filesystem::is_directory(system)) {
            std::fprintf(stderr, "search_bench: no collection in %s (QUILLMERE_BENCH_COLLECTION)\n",
                         qPrintable(source));
            std::exit(1);
        }
        root = std::filesystem::path(home.path().toStdString()) / "collection";
        std::filesystem::create_directories(root);
        std::filesystem::copy(system, root / system.filename(),
                              std::filesystem::copy_options::recursive);
        exported = std::filesystem::path(home.path().toStdString()) / "exported";
        exportTexts();
    }

    /// Every library of every category the search visits, one UTF-8 file
    /// each: per pair (v, v + 1) from item 2 on the title, the main text and
    /// the note, each followed by a line break.
    void exportTexts() {
        for (int category = 1;; ++category) {
            const auto folder = storage::CategoryFolder(root, category);
            const auto catalog = storage::CatalogPath(folder);
            if (!std::filesystem::is_regular_file(catalog)) {
                break;
            }
            const auto target = exported / storage::CategoryFolderName(category);
            std::filesystem::create_directories(target);
            int index = 0;
            for (const std::string& name : storage::ReadCatalog(catalog)) {
                const auto file = storage::LibraryPath(folder, name);
                if (!std::filesystem::is_regular_file(file)) {
                    continue;
                }
                storage::Container library;
                library.LoadFromFile(file);
                std::string text;
                for (std::size_t v = 2; v + 1 < library.GetCount(); v += 2) {
                    text += library.GetArrayItem(v).Description;
                    text += "\r\n";
                    text += storage::JoinLines(library.GetArrayItem(v).GetList());
                    text += storage::JoinLines(library.GetArrayItem(v + 1).GetList());
                    ++entries;
                }
                const std::string utf8 = storage::Gb18030ToUtf8(text);
                exportedBytes += utf8.size();
                std::ofstream(target / (std::to_string(index++) + ".txt"), std::ios::binary)
                    << utf8;
            }
        }
    }
};

std::unique_ptr<Corpus> g_corpus;

Corpus& corpus() {
    if (!g_corpus) {
        g_corpus = std::make_unique<Corpus>();
    }
    return *g_corpus;
}

std::map<std::string, double> g_searchSeconds;
std::map<std::string, double> g_grepSeconds;

std::u16string Utf16(const char* utf8) {
    const QString text = QString::fromUtf8(utf8);
    return {reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())};
}

void BM_SearchAll(benchmark::State& state, const char* term) {
    Corpus& c = corpus();
    workbench::SearchRequest request;
    request.collectionRoot = c.root;
    request.term = Utf16(term);
    request.scope = workbench::SearchScope::AllCategories;
    request.caption = "Quillmerev6.00";
    std::size_t results = 0;
    double best = 1e9;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const workbench::SearchOutcome outcome =
            workbench::RunFullTextSearch(request, std::stop_token());
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        results = outcome.results.GetCount() / 2;
        if (!outcome.failures.empty()) {
            state.SkipWithError(outcome.failures.front().c_str());
            return;
        }
    }
    state.counters["results"] = double(results);
    state.counters["entries"] = double(c.entries);
    state.counters["MB_utf8"] = double(c.exportedBytes) / 1e6;
    g_searchSeconds[term] = best;
}

void BM_GrepExported(benchmark::State& state, const char* term) {
    Corpus& c = corpus();
    const std::string command =
        std::string("grep -F -c -r -- '") + term + "' '" + c.exported.string() + "'";
    long lines = 0;
    double best = 1e9;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) {
            state.SkipWithError("grep could not be started");
            return;
        }
        char buffer[4096];
        lines = 0;
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            const char* colon = std::strrchr(buffer, ':');
            lines += colon != nullptr ? std::atol(colon + 1) : 0;
        }
        const int status = pclose(pipe);
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (status == -1) {
            state.SkipWithError("grep failed");
            return;
        }
    }
    state.counters["matching_lines"] = double(lines);
    g_grepSeconds[term] = best;
}

/// The main window over the copy of the collection, in the search view with
/// 在所有库中搜索 chosen.
struct WindowFixture {
    benchsupport::NoPrompts prompts;
    benchsupport::NoDesktop desktop;
    std::unique_ptr<workbench::MainWindow> window;

    explicit WindowFixture(const std::filesystem::path& root) {
        window = std::make_unique<workbench::MainWindow>(
            workbench::Services{prompts, desktop, root, root});
        window->show();
        QApplication::processEvents();
        window->categoryButton(workbench::kSearchView)->click();
        window->findChild<QRadioButton*>("searchAllLibraries")->setChecked(true);
    }
    template <class T>
    T* control(const char* name) const {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    bool idle() const { return !window->searchRunning() && !window->isLoading(); }
    /// Runs the event loop until the search has ended and is listed.
    void waitIdle() const {
        while (!idle()) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
};

std::unique_ptr<WindowFixture> g_window;

WindowFixture& window() {
    if (!g_window) {
        g_window = std::make_unique<WindowFixture>(corpus().root);
    }
    return *g_window;
}

/// Paints of any widget while it lives.
class PaintCounter : public QObject {
public:
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

double g_windowSearchMs = 0;
double g_maxLoopGapMs = 0;
double g_stopEffectMs = 0;
double g_stopIdleMs = 0;

void BM_WindowSearch(benchmark::State& state) {
    WindowFixture& w = window();
    w.control<QLineEdit>("searchTerm")->setText(QString::fromUtf8(kTerms[0]));
    auto* start = w.control<QPushButton>("searchStartButton");
    // A 5 ms timer on the window's thread: the longest time between two of
    // its turns is the longest time the window could not paint or answer.
    QTimer ticker;
    ticker.setInterval(5);
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 maxGap = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        maxGap = std::max(maxGap, now - lastTick);
        lastTick = now;
    });
    int paints = 0;
    double total = 0;
    for (auto _ : state) {
        PaintCounter counter;
        clock.start();
        lastTick = 0;
        ticker.start();
        start->click();
        w.waitIdle();
        ticker.stop();
        total += double(clock.nsecsElapsed()) / 1e6;
        paints = counter.paints;
    }
    const int rows = w.control<QListView>("entryList")->model()->rowCount();
    state.counters["results"] = rows;
    state.counters["paints"] = paints;
    state.counters["max_loop_gap_ms"] = double(maxGap) / 1e6;
    g_windowSearchMs = total / double(state.iterations());
    g_maxLoopGapMs = std::max(g_maxLoopGapMs, double(maxGap) / 1e6);
    if (rows == 0) {
        state.SkipWithError("nothing was listed");
    }
}

void BM_WindowStop(benchmark::State& state) {
    WindowFixture& w = window();
    w.control<QLineEdit>("searchTerm")->setText(QString::fromUtf8(kTerms[0]));
    auto* start = w.control<QPushButton>("searchStartButton");
    auto* stop = w.control<QPushButton>("searchStopButton");
    double effect = 0;
    double idle = 0;
    for (auto _ : state) {
        start->click();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        if (!w.window->searchRunning() || !stop->isEnabled()) {
            state.SkipWithError("the search ended within 30 ms");
            return;
        }
        clock.restart();
        stop->click();
        // 停止 is disabled once the worker has ended and the window has
        // taken its outcome; the panel is idle once the results are listed.
        while (stop->isEnabled()) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        const double e = double(clock.nsecsElapsed()) / 1e6;
        w.waitIdle();
        effect = std::max(effect, e);
        idle = std::max(idle, double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["stop_effect_ms"] = effect;
    state.counters["stop_to_idle_ms"] = idle;
    g_stopEffectMs = effect;
    g_stopIdleMs = idle;
}

void RegisterCoreBenchmarks() {
    for (const char* term : kTerms) {
        benchmark::RegisterBenchmark((std::string("search_all/") + term).c_str(), BM_SearchAll,
                                     term)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("grep_exported/") + term).c_str(),
                                     BM_GrepExported, term)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("window_search", BM_WindowSearch)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("window_stop", BM_WindowStop)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(10);
}

void PrintGoals() {
    std::printf("\nGoal: search of all categories <= 2 x grep -F -c over the exported texts "
                "(best of the repetitions)\n");
    for (const char* term : kTerms) {
        const auto s = g_searchSeconds.find(term);
        const auto g = g_grepSeconds.find(term);
        if (s == g_searchSeconds.end() || g == g_grepSeconds.end()) {
            continue;
        }
        const double ratio = s->second / g->second;
        std::printf("  %s: search %.1f ms, grep %.1f ms, ratio %.2f: %s\n", term, s->second * 1e3,
                    g->second * 1e3, ratio, ratio <= 2.0 ? "met" : "NOT met");
    }
    if (g_windowSearchMs > 0) {
        std::printf("Window: search and listing %.1f ms; longest event-loop gap %.1f ms\n",
                    g_windowSearchMs, g_maxLoopGapMs);
    }
    if (g_stopEffectMs > 0) {
        std::printf("Goal: 停止 takes effect within 100 ms: worst %.1f ms: %s (idle, results "
                    "listed, after %.1f ms)\n",
                    g_stopEffectMs, g_stopEffectMs <= 100 ? "met" : "NOT met", g_stopIdleMs);
    }
}

} // namespace

int main(int argc, char** argv) {
    benchsupport::PreferOffscreen();
    const benchsupport::OwnRuntimeFolder runtime;
    QApplication app(argc, argv);
    RegisterCoreBenchmarks();
    const int status = benchsupport::RunBenchmarks(argc, argv);
    if (status == 0) {
        PrintGoals();
    }
    g_window.reset();
    g_corpus.reset();
    return status;
}
