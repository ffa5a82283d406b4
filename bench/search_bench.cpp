// Speed of the full-text search over the imported collection, against GNU
// grep over the same texts, in one run:
//   - search_all/<term>: RunFullTextSearch over every category (在所有库中搜索)
//     of a copy of the collection: reading, decompressing, decoding and
//     matching every title, main text and note, exactly;
//   - search_folded/<term>: the same with 繁简通搜 (traditional and simplified
//     forms folded to one);
//   - grep_exported/<term>: `grep -F -c -r <term>` over the same texts
//     exported at start as UTF-8 plain-text files, one per library (each
//     entry's title, main text and note, the preface included);
//   - window_search: the search on the real window (offscreen), from 搜索 to
//     the listed results, with the longest time the event loop was held
//     (max_loop_gap_ms, from a 5 ms timer) and the number of paints of the
//     window while it ran;
//   - window_stop: 停止 pressed 30 ms into a search; stop_ms is the time from
//     the click to the panel's idle state (停止 disabled, results listed);
//   - window_list_many: a search for 之 (about 45,000 results): the time from
//     the start of the listing ("装入：") to its end ("装入完毕！"), the first
//     result shown with its hits marked, and the longest event-loop gap in it;
//   - mark_hits/median_text, mark_hits/longest_text: marking the hits of 之
//     (MarkSearchHits) in a main pane just given the text of its result of
//     median length, or of its longest result.
// At the end it prints the ratios search / grep (exact: goal at most 1 x
// grep; folded: at most 1.5 x grep of the one form typed) and the window
// goals (listing under 300 ms, marking under 5 ms).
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
#include "storage/scriptconvert.h"
#include "storage/textcodec.h"
#include "workbench/fulltextsearch.h"
#include "workbench/mainwindow.h"
#include "workbench/searchresults.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <stop_token>
#include <string>
#include <tuple>

namespace {

const char* const kTerms[] = {"明月", "长安"};
/// A term of about 45,000 results: the window lists as many rows as the
/// largest libraries have entries, and more.
const char* const kCommonTerm = "之";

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
std::map<std::string, double> g_foldedSeconds;
std::map<std::string, double> g_grepSeconds;

std::u16string Utf16(const char* utf8) {
    const QString text = QString::fromUtf8(utf8);
    return {reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())};
}

void BM_SearchAll(benchmark::State& state, const char* term, bool folded) {
    Corpus& c = corpus();
    workbench::SearchRequest request;
    request.collectionRoot = c.root;
    request.term = Utf16(term);
    request.scope = workbench::SearchScope::AllCategories;
    request.caption = "Quillmerev6.00";
    request.foldScripts = folded;
    if (folded && !storage::ScriptSupportAvailable()) {
        state.SkipWithError(storage::ScriptSupportError().c_str());
        return;
    }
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
    (folded ? g_foldedSeconds : g_searchSeconds)[term] = best;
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

double g_listManyMs = 0;
double g_listManyGapMs = 0;
int g_listManyRows = 0;
double g_markMs = 0;
double g_markLongestMs = 0;

/// Searches `term` on the window and times the listing: from the first
/// "装入：" to "装入完毕！" (the rows, then the first result shown with its
/// hits marked), with the longest gap between two turns of a 5 ms timer.
void BM_WindowListMany(benchmark::State& state) {
    WindowFixture& w = window();
    w.control<QLineEdit>("searchTerm")->setText(QString::fromUtf8(kCommonTerm));
    auto* start = w.control<QPushButton>("searchStartButton");
    QElapsedTimer clock;
    qint64 listingStart = -1;
    qint64 listingEnd = -1;
    const QMetaObject::Connection watch = QObject::connect(
        w.window.get(), &workbench::MainWindow::statusShown, [&](const QString& text) {
            if (listingStart < 0 && text.startsWith(QStringLiteral("装入："))) {
                listingStart = clock.nsecsElapsed();
            } else if (listingStart >= 0 && listingEnd < 0 &&
                       text == QStringLiteral("装入完毕！")) {
                listingEnd = clock.nsecsElapsed();
            }
        });
    QTimer ticker;
    ticker.setInterval(5);
    qint64 lastTick = 0;
    qint64 maxGap = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (listingStart >= 0 && lastTick >= listingStart) {
            maxGap = std::max(maxGap, now - lastTick);
        }
        lastTick = now;
    });
    double worst = 0;
    for (auto _ : state) {
        listingStart = listingEnd = -1;
        lastTick = 0;
        clock.start();
        ticker.start();
        start->click();
        w.waitIdle();
        // A turn of the timer after the listing closes the last gap.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 20) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        ticker.stop();
        if (listingStart < 0 || listingEnd < 0) {
            state.SkipWithError("the listing was not seen");
            break;
        }
        const double ms = double(listingEnd - listingStart) / 1e6;
        state.SetIterationTime(ms / 1e3);
        worst = std::max(worst, ms);
    }
    QObject::disconnect(watch);
    g_listManyRows = w.control<QListView>("entryList")->model()->rowCount();
    state.counters["results"] = g_listManyRows;
    state.counters["worst_listing_ms"] = worst;
    state.counters["max_loop_gap_ms"] = double(maxGap) / 1e6;
    g_listManyMs = std::max(g_listManyMs, worst);
    g_listManyGapMs = std::max(g_listManyGapMs, double(maxGap) / 1e6);
}

/// The texts of the results of 之, as the main pane shows them, by length:
/// the one of median length and the longest.
struct MarkTexts {
    QString median;
    QString longest;
    bool folded = false;
};

const MarkTexts& markTexts() {
    static const MarkTexts texts = [] {
        workbench::SearchRequest request;
        request.collectionRoot = corpus().root;
        request.term = Utf16(kCommonTerm);
        request.scope = workbench::SearchScope::AllCategories;
        request.foldScripts = storage::ScriptSupportAvailable();
        const workbench::SearchOutcome outcome =
            workbench::RunFullTextSearch(request, std::stop_token());
        std::vector<std::pair<std::size_t, std::size_t>> sizes; // size, item
        for (std::size_t i = 0; i < outcome.results.GetCount(); i += 2) {
            std::size_t size = 0;
            for (const std::string& line : outcome.results.GetArrayItem(i).GetList()) {
                size += line.size();
            }
            sizes.emplace_back(size, i);
        }
        std::sort(sizes.begin(), sizes.end());
        auto shown = [&](std::size_t item) {
            QString text;
            for (const std::string& line : outcome.results.GetArrayItem(item).GetList()) {
                text += QString::fromStdU16String(storage::DecodeGb18030(line)) + u'\n';
            }
            return text;
        };
        MarkTexts t;
        if (!sizes.empty()) {
            t.median = shown(sizes[sizes.size() / 2].second);
            t.longest = shown(sizes.back().second);
        }
        t.folded = request.foldScripts;
        return t;
    }();
    return texts;
}

/// Marks the hits of 之 in a main pane that has just been given the text (as
/// showing a result does: the marks then lay out the text they cover), for
/// the result of median length and the longest. The time is the marking
/// alone, from the search's rule over the pane's text to the extra
/// selections in view (what the user waits for). The marks below follow from
/// the event loop: `rest_ms` is the time until the last is in, `step_ms` the
/// longest single step of them (the longest the window is held).
void BM_MarkHits(benchmark::State& state, bool longest) {
    const MarkTexts& texts = markTexts();
    const QString& text = longest ? texts.longest : texts.median;
    QTextEdit pane;
    pane.resize(800, 600);
    pane.show();
    const workbench::SearchQuery query(Utf16(kCommonTerm), texts.folded);
    std::size_t hits = 0;
    double worst = 0;
    double total = 0;
    double restTotal = 0;
    double longestStep = 0;
    // Once untimed: the first marking in a process also loads the fonts'
    // glyphs, which every later one finds ready.
    pane.setPlainText(text);
    workbench::MarkSearchHits(&pane, query);
    while (workbench::MarkingSearchHits(&pane)) {
        QCoreApplication::processEvents();
    }
    for (auto _ : state) {
        workbench::ClearSearchHits(&pane);
        pane.setPlainText(text);
        QElapsedTimer clock;
        clock.start();
        hits = workbench::MarkSearchHits(&pane, query).size();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1e3);
        worst = std::max(worst, ms);
        total += ms;
        QElapsedTimer rest;
        rest.start();
        while (workbench::MarkingSearchHits(&pane)) {
            QElapsedTimer step;
            step.start();
            QCoreApplication::processEvents();
            longestStep = std::max(longestStep, double(step.nsecsElapsed()) / 1e6);
        }
        restTotal += double(rest.nsecsElapsed()) / 1e6;
    }
    state.counters["text_chars"] = double(text.size());
    state.counters["hits"] = double(hits);
    // The slowest single marking: on a loaded machine a time slice lost to
    // another process lands here, so the goal is read from the mean.
    state.counters["worst_ms"] = worst;
    const double mean = state.iterations() > 0 ? total / double(state.iterations()) : 0;
    state.counters["rest_ms"] = state.iterations() > 0 ? restTotal / double(state.iterations()) : 0;
    state.counters["step_ms"] = longestStep;
    double& goal = longest ? g_markLongestMs : g_markMs;
    goal = std::max(goal, mean);
}

void RegisterCoreBenchmarks() {
    for (const char* term : kTerms) {
        benchmark::RegisterBenchmark((std::string("search_all/") + term).c_str(), BM_SearchAll,
                                     term, false)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("search_folded/") + term).c_str(), BM_SearchAll,
                                     term, true)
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
    benchmark::RegisterBenchmark("window_list_many", BM_WindowListMany)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark("mark_hits/median_text", BM_MarkHits, false)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RegisterBenchmark("mark_hits/longest_text", BM_MarkHits, true)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
}

void PrintGoals() {
    std::printf("\nGoal: search of all categories, exact <= 1 x and folded (繁简通搜) <= 1.5 x "
                "grep -F -c of the one form typed over the UTF-8 export (best of the "
                "repetitions)\n");
    for (const char* term : kTerms) {
        const auto g = g_grepSeconds.find(term);
        if (g == g_grepSeconds.end()) {
            continue;
        }
        for (const auto& [name, times, goal] : {std::tuple{"exact", &g_searchSeconds, 1.0},
                                                std::tuple{"folded", &g_foldedSeconds, 1.5}}) {
            const auto s = times->find(term);
            if (s == times->end()) {
                continue;
            }
            const double ratio = s->second / g->second;
            std::printf("  %s %s: search %.1f ms, grep %.1f ms, ratio %.2f: %s\n", term, name,
                        s->second * 1e3, g->second * 1e3, ratio, ratio <= goal ? "met" : "NOT met");
        }
    }
    if (g_listManyMs > 0) {
        std::printf("Goal: listing %d results of %s, the first shown with its hits marked, under "
                    "300 ms: worst %.1f ms: %s (longest event-loop gap %.1f ms)\n",
                    g_listManyRows, kCommonTerm, g_listManyMs,
                    g_listManyMs < 300 ? "met" : "NOT met", g_listManyGapMs);
    }
    if (g_markMs > 0) {
        std::printf("Goal: marking the hits of a result under 5 ms (mean of a repetition, worst "
                    "repetition): result of median length %.2f ms: %s; longest result %.2f ms: "
                    "%s\n",
                    g_markMs, g_markMs < 5 ? "met" : "NOT met", g_markLongestMs,
                    g_markLongestMs < 5 ? "met" : "NOT met");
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
