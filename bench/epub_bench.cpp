// The EPUB export of a large library: 21,000 entries cut from the poems of
// tests/data (title, author line dropped, the poem, a three-line note), about
// 4 MB of text, in each layout and script; or the library file named by
// QUILLMERE_BENCH_LIBRARY (全宋词 of the imported collection, for the figures
// of docs/performance.md). Counters: the book's size, its
// content documents and the process's peak resident memory after the run
// (which includes the library itself, held in memory; library_RSS_MB is the
// peak with the library built, before the first book).
#include "ebook/epub.h"
#include "storage/fileio.h"
#include "storage/librarylayout.h"
#include "storage/scriptconvert.h"
#include "storage/textcodec.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

storage::Lines gbLines(const std::vector<std::string>& utf8) {
    storage::Lines lines;
    for (const std::string& line : utf8) {
        lines.push_back(storage::Utf8ToGb18030(line));
    }
    return lines;
}

/// `count` entries made of the blocks (separated by an empty line) of
/// tangshi300.txt: first line the title, second the author, then the poem.
storage::Container largeLibrary(std::size_t count) {
    const std::vector<std::uint8_t> bytes =
        storage::ReadFileBytes(fs::path(QM_TEST_DATA) / "tangshi300.txt");
    std::vector<std::vector<std::string>> blocks(1);
    std::string line;
    for (const std::uint8_t byte : bytes) {
        if (byte != '\n') {
            line += char(byte);
        } else if (line.empty()) {
            if (!blocks.back().empty()) {
                blocks.emplace_back();
            }
        } else {
            blocks.back().push_back(std::move(line));
            line.clear();
        }
    }
    while (blocks.back().size() < 2) {
        blocks.pop_back();
    }
    storage::Container library;
    library.Add(storage::ContainerItem("5", true, {std::string()}));
    storage::Lines titles;
    for (std::size_t i = 0; i < count; ++i) {
        const auto& block = blocks[i % blocks.size()];
        titles.push_back(storage::Utf8ToGb18030(block[0] + std::to_string(i / blocks.size())));
    }
    library.Add(storage::ContainerItem("L1", true, titles));
    library.Add(storage::ContainerItem(storage::Utf8ToGb18030("唐诗三百首"), true,
                                       gbLines({"唐诗三百首"})));
    library.Add(storage::ContainerItem("", true, {std::string()}));
    for (std::size_t i = 0; i < count; ++i) {
        const auto& block = blocks[i % blocks.size()];
        library.Add(
            storage::ContainerItem(titles[i], true, gbLines({block.begin() + 2, block.end()})));
        library.Add(storage::ContainerItem(
            "", true, gbLines({"作者：" + block[1], "朝代：唐", "标签：唐诗三百首"})));
    }
    return library;
}

long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

/// The library QUILLMERE_BENCH_LIBRARY names, else largeLibrary(21000).
storage::Container benchLibrary() {
    if (const char* real = std::getenv("QUILLMERE_BENCH_LIBRARY"); real && *real) {
        storage::Container library;
        library.LoadFromFile(real);
        storage::UpgradeLayout(library);
        return library;
    }
    return largeLibrary(21000);
}

void BM_Epub(benchmark::State& state) {
    static const storage::Container library = benchLibrary();
    // Peak memory with the library built, before any book: what the export
    // adds is the difference.
    static const long libraryKilobytes = peakResidentKilobytes();
    ebook::EpubOptions options;
    options.title = "唐诗三百首";
    options.layout = state.range(0) ? ebook::EpubLayout::Vertical : ebook::EpubLayout::Horizontal;
    options.script = static_cast<ebook::EpubScript>(state.range(1));
    options.modified = 1700000000;
    if (options.script != ebook::EpubScript::Original && !storage::ScriptSupportAvailable()) {
        state.SkipWithError(storage::ScriptSupportError().c_str());
        return;
    }
    // The dictionaries are read once per process, before the first book:
    // not part of any book's time.
    storage::ScriptSupportAvailable();
    const fs::path out =
        fs::temp_directory_path() / ("qm-epub-bench-" + std::to_string(::getpid()) + ".epub");
    for (auto _ : state) {
        ebook::WriteEpub(library, options, out);
    }
    state.counters["book_MB"] = double(fs::file_size(out)) / 1e6;
    state.counters["peak_RSS_MB"] = double(peakResidentKilobytes()) / 1024.0;
    state.counters["library_RSS_MB"] = double(libraryKilobytes) / 1024.0;
    fs::remove(out);
}
BENCHMARK(BM_Epub)
    ->ArgNames({"vertical", "script"})
    ->Args({0, int(ebook::EpubScript::Original)})
    ->Args({1, int(ebook::EpubScript::Original)})
    ->Args({0, int(ebook::EpubScript::Simplified)})
    ->Args({1, int(ebook::EpubScript::Traditional)})
    ->Args({0, int(ebook::EpubScript::Traditional)})
    ->Args({1, int(ebook::EpubScript::Simplified)})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
