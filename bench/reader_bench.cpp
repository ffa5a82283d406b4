// Speed of the reader on a large e-book: starting the reader until its
// window is shown with the chapter list filled and the first chapter on its
// pages (goal < 1 s), and selecting another chapter until both pages are
// written and painted (goal < 30 ms). Real widgets, offscreen.
//
// The e-book is written by the export routine (ebook::ExportEbook) from the
// built reader stub and the template 青花, without a start message (the
// notice would wait for a click). Its library is 21,000 entries made of the
// poems of tests/data, or the library file QUILLMERE_BENCH_LIBRARY names
// (for instance 全宋词.qmc of the imported collection). Start-up is measured
// inside the process, from the creation of the main window (FormCreate) to
// the end of its first paint; loading the program and Qt is not included.
// Meaningful figures need an optimised build:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-bench --target reader_bench && build-bench/reader/reader_bench
#include "bench/benchlibrary.h"
#include "bench/benchsupport.h"
#include "ebook/ebookexport.h"
#include "reader/bookpages.h"
#include "reader/pagebrowser.h"
#include "reader/readerwindow.h"
#include "storage/fileio.h"
#include "storage/librarylayout.h"
#include "tests/workbench/collectionbuilder.h"

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;

/// The e-book of the benchmark's library, written once.
const fs::path& LargeEbook() {
    static QTemporaryDir folder;
    static const fs::path path = [] {
        const storage::Container library = benchsupport::LargeLibrary();
        ebook::ExportRequest request;
        request.output = fs::path(folder.path().toStdString()) / "book.exe";
        request.readerStub = QM_READER_STUB;
        request.framePicture = fs::path(QM_TEMPLATES) / "青花" / "1.jpg";
        request.backgroundPicture = fs::path(QM_TEMPLATES) / "青花" / "2.jpg";
        request.book.title = "大库";
        request.book.libraryName = "大库";
        request.book.library = &library;
        request.book.entryCount = storage::EntryCount(library);
        storage::Container scratch;
        const ebook::ExportResult result = ebook::ExportEbook(request, scratch);
        if (result.outcome != ebook::ExportOutcome::Written) {
            std::fprintf(stderr, "no e-book: %s\n", result.problem.c_str());
            std::abort();
        }
        return request.output;
    }();
    return path;
}

/// Lets the window paint what changed.
void Paint(QWidget& window) {
    window.repaint();
    QApplication::processEvents();
}

void BM_StartWithChapterList(benchmark::State& state) {
    const fs::path& ebook = LargeEbook();
    int chapters = 0;
    for (auto _ : state) {
        auto window = std::make_unique<reader::ReaderWindow>(ebook);
        window->setRemembering(false); // the same start each time, the user's memory untouched
        window->show();
        Paint(*window);
        chapters = window->findChild<QListWidget*>(QStringLiteral("ChapterList"))->count();
        state.PauseTiming();
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["chapters"] = chapters;
    state.counters["ebook_MB"] = double(fs::file_size(ebook)) / 1e6;
    if (chapters < 2) {
        state.SkipWithError("the e-book has no chapters");
    }
}
BENCHMARK(BM_StartWithChapterList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SelectChapter(benchmark::State& state) {
    reader::ReaderWindow window(LargeEbook());
    window.setRemembering(false);
    window.show();
    Paint(window);
    auto* list = window.findChild<QListWidget*>(QStringLiteral("ChapterList"));
    auto* page = window.findChild<QTextBrowser*>(QStringLiteral("MainPage"));
    int row = 0;
    for (auto _ : state) {
        row = (row + 7919) % list->count(); // far apart, as a reader jumps
        list->setCurrentRow(row);
        Paint(window);
    }
    if (page->document()->isEmpty()) {
        state.SkipWithError("the page is empty");
    }
}
BENCHMARK(BM_SelectChapter)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The main-text lines of a chapter made to keep the page view busy.
storage::Lines HostileChapter(int kind) {
    switch (kind) {
    case 0: { // 2,000 nested tables
        std::string line;
        for (int i = 0; i < 2000; ++i) {
            line += "<table><tr><td>";
        }
        return {line + "x"};
    }
    case 1: // 10,000 nested inline elements
    {
        std::string line;
        for (int i = 0; i < 10000; ++i) {
            line += "<b>";
        }
        return {line + "x"};
    }
    case 2: // 524,288 empty lines
        return storage::Lines(524288, "");
    default: // one line of 4 MB of two-byte characters
        return {std::string(std::size_t(4) << 20, '\xB0')};
    }
}

// A hostile chapter shown on a page and painted: bounded by what the page
// hands to the view, it should stay well under a second.
void BM_HostilePage(benchmark::State& state) {
    const storage::Lines lines = HostileChapter(int(state.range(0)));
    const std::string page = reader::ChapterPagesOf(lines, {}, "").mainPage;
    reader::PageBrowser browser;
    browser.resize(800, 600);
    browser.show();
    for (auto _ : state) {
        reader::WritePage(browser, page, QImage());
        Paint(browser);
    }
}
BENCHMARK(BM_HostilePage)
    ->ArgName("kind")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchsupport::PreferOffscreen();
    QApplication app(argc, argv);
    return benchsupport::RunBenchmarks(argc, argv);
}
