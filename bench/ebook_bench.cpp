// Speed of the e-book export: the export dialog's OK (EbookExportDialog::onOk)
// on real widgets (offscreen) writing the e-book of a library of 21,000
// entries, goal < 2 s, with the real reader stub and a template of the build.
// Counter max_gap_ms: the longest stretch during an export in which the
// event loop did not run (a timer of interval 0 notes every turn), that is,
// in which the window could not paint. BM_ExportWithoutWindow is the same
// work without the dialog (ebook::ExportEbook alone).
//
// The library is made of real poems (tests/data), about 240 compressed bytes
// per entry like the imported ones; QUILLMERE_BENCH_LIBRARY names a library
// file to export instead (for instance 全宋词.qmc of the imported collection).
// Meaningful figures need an optimised build:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-bench --target ebook_bench && build-bench/ebook/ebook_bench
#include "bench/benchlibrary.h"
#include "bench/benchsupport.h"
#include "ebook/bookfile.h"
#include "ebook/ebookexport.h"
#include "platform/filedialogs.h"
#include "platform/prompts.h"
#include "storage/fileio.h"
#include "storage/librarylayout.h"
#include "tests/workbench/collectionbuilder.h"
#include "workbench/ebookexportdialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;

struct Fixture {
    QTemporaryDir home;
    benchsupport::NoPrompts prompts;
    storage::Container library;
    storage::Container clipboard;
    std::unique_ptr<workbench::EbookExportDialog> dialog;
    fs::path output;

    Fixture() {
        library = benchsupport::LargeLibrary();
        output = fs::path(home.path().toStdString()) / "book.exe";
        dialog = std::make_unique<workbench::EbookExportDialog>(
            workbench::EbookExportServices{prompts, prompts, QString(), QM_TEMPLATES,
                                           QM_READER_STUB},
            workbench::EbookExportLibrary{library, storage::EntryCount(library),
                                          QStringLiteral("大库"), clipboard},
            nullptr);
        dialog->show();
        QApplication::processEvents();
        dialog->findChild<QLineEdit*>(QStringLiteral("pathEdit"))
            ->setText(QString::fromStdString(output.string()));
    }
};

void BM_ExportLargeLibrary(benchmark::State& state) {
    Fixture f;
    // A timer of interval 0 fires on every turn of the event loop.
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 maxGap = 0;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        maxGap = std::max(maxGap, now - last);
        last = now;
    });
    std::uintmax_t size = 0;
    for (auto _ : state) {
        clock.start();
        last = 0;
        turns.start();
        f.dialog->onOk();
        const qint64 end = clock.nsecsElapsed();
        turns.stop();
        maxGap = std::max(maxGap, end - last);

        state.PauseTiming();
        size = fs::file_size(f.output);
        fs::remove(f.output);
        state.ResumeTiming();
    }
    state.counters["max_gap_ms"] = double(maxGap) / 1e6;
    state.counters["entries"] = double(storage::EntryCount(f.library));
    state.counters["ebook_MB"] = double(size) / 1e6;
    if (size == 0 || f.dialog->result() != QDialog::Accepted) {
        state.SkipWithError("no e-book was written");
    }
}
BENCHMARK(BM_ExportLargeLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportWithoutWindow(benchmark::State& state) {
    Fixture f;
    ebook::ExportRequest request;
    request.output = f.output;
    request.readerStub = QM_READER_STUB;
    request.framePicture = fs::path(QM_TEMPLATES) / "宣纸墨韵" / "1.jpg";
    request.backgroundPicture = fs::path(QM_TEMPLATES) / "宣纸墨韵" / "2.jpg";
    request.book.title = "title";
    request.book.libraryName = "name";
    request.book.library = &f.library;
    request.book.entryCount = storage::EntryCount(f.library);
    for (auto _ : state) {
        const ebook::ExportResult result = ebook::ExportEbook(request, f.clipboard);
        state.PauseTiming();
        if (result.outcome != ebook::ExportOutcome::Written) {
            state.SkipWithError(result.problem.c_str());
            break;
        }
        fs::remove(f.output);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExportWithoutWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchsupport::PreferOffscreen();
    QApplication app(argc, argv);
    return benchsupport::RunBenchmarks(argc, argv);
}
