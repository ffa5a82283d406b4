// Speed of matching across traditional and simplified Chinese:
//   - fold_text: folding a large decoded text (the poems of tests/data,
//     repeated to about 4 MB of UTF-16) in place with the fold table (each
//     iteration copies the text first);
//   - decode_text: decoding the same text from GB18030, for comparison, since
//     every searched text is decoded before it is folded;
//   - convert_to_simplified: OpenCC's phrase-aware conversion of the poems;
//   - convert_one_poem: one poem converted, as the 显示 choice shows an entry;
//   - search/fold:0 and search/fold:1: the full-text search over a
//     synthetic collection (3 libraries of 7,000 entries, one in traditional
//     and two in simplified characters), without and with the fold, for a
//     term with a character that has another form (changan: 长安) and one
//     without (mingyue: 明月).
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-bench --target script_bench && build-bench/bench/script_bench
#include "storage/fileio.h"
#include "storage/scriptconvert.h"
#include "storage/textcodec.h"
#include "tests/workbench/collectionbuilder.h"
#include "workbench/fulltextsearch.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <stop_token>
#include <string>

namespace {

/// The poems of tests/data (traditional characters, UTF-8).
std::string poems() {
    const std::vector<std::uint8_t> bytes =
        storage::ReadFileBytes(std::filesystem::path(QM_TEST_DATA) / "tangshi300.txt");
    return std::string(bytes.begin(), bytes.end());
}

/// The poems repeated to about `units` UTF-16 units, stored (GB18030).
std::string largeStoredText(std::size_t units) {
    const std::string one = storage::Utf8ToGb18030(poems());
    std::string text;
    while (text.size() < 2 * units) {
        text += one;
    }
    return text;
}

void fold_text(benchmark::State& state) {
    const std::u16string original = storage::DecodeGb18030(largeStoredText(2'000'000));
    std::u16string text = original;
    storage::Scripts(); // read before timing
    for (auto _ : state) {
        text = original;
        storage::FoldScripts(text);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * original.size() * 2));
}
BENCHMARK(fold_text)->Unit(benchmark::kMillisecond);

void decode_text(benchmark::State& state) {
    const std::string stored = largeStoredText(2'000'000);
    std::u16string text;
    for (auto _ : state) {
        storage::DecodeGb18030Into(stored, text);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * text.size() * 2));
}
BENCHMARK(decode_text)->Unit(benchmark::kMillisecond);

void convert_to_simplified(benchmark::State& state) {
    const std::string text = poems();
    storage::Scripts();
    for (auto _ : state) {
        benchmark::DoNotOptimize(storage::ConvertScriptUtf8(text, storage::Script::Simplified));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}
BENCHMARK(convert_to_simplified)->Unit(benchmark::kMillisecond);

/// One entry as the 显示 choice shows it: the first poem of the corpus of at
/// least 100 characters (title, author and lines; the counter `units` gives
/// its length) converted to `to`, in UTF-16 as the panes take it.
void convert_one_poem(benchmark::State& state) {
    const std::string text = poems();
    std::u16string poem;
    for (std::size_t start = 0; start < text.size() && poem.size() < 100;) {
        std::size_t end = text.find("\n\n", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        poem = storage::Utf8ToUtf16(text.substr(start, end - start));
        start = end + 2;
    }
    const auto to = storage::Script(state.range(0));
    storage::Scripts();
    for (auto _ : state) {
        benchmark::DoNotOptimize(storage::ConvertScript(poem, to));
    }
    state.counters["units"] = double(poem.size());
}
BENCHMARK(convert_one_poem)
    ->Arg(int(storage::Script::Simplified))
    ->Arg(int(storage::Script::Traditional))
    ->Unit(benchmark::kMicrosecond);

/// Entries cut from the poems: title, four lines, a note; in simplified
/// characters when `simplified`.
std::vector<collectionbuilder::Entry> entries(std::size_t count, bool simplified) {
    std::string text = poems();
    if (simplified) {
        text = storage::ConvertScriptUtf8(text, storage::Script::Simplified);
    }
    std::vector<std::string> blocks;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find("\n\n", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        blocks.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    std::vector<collectionbuilder::Entry> result;
    result.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& block = blocks[i % blocks.size()];
        const std::size_t titleEnd = block.find('\n');
        const std::size_t authorEnd = block.find('\n', titleEnd + 1);
        result.push_back({block.substr(0, titleEnd) + std::to_string(i),
                          block.substr(std::min(authorEnd + 1, block.size())),
                          "作者：" + block.substr(titleEnd + 1, authorEnd - titleEnd - 1)});
    }
    return result;
}

/// The synthetic collection, written once into a temporary folder.
struct SyntheticCollection {
    std::filesystem::path root;
    SyntheticCollection() {
        root = std::filesystem::temp_directory_path() /
               ("qm-script-bench-" + std::to_string(std::random_device()()));
        collectionbuilder::Collection collection(root);
        collection.writeCategory(
            1, {{"全唐诗", collectionbuilder::MakeLibrary(entries(7000, false), "全唐詩")},
                {"唐诗简体", collectionbuilder::MakeLibrary(entries(7000, true), "唐诗")}});
        collection.writeCategory(
            2, {{"诗选", collectionbuilder::MakeLibrary(entries(7000, true), "诗选")}});
    }
    ~SyntheticCollection() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

const SyntheticCollection& collection() {
    static const SyntheticCollection instance;
    return instance;
}

void search(benchmark::State& state, const char* term) {
    workbench::SearchRequest request;
    request.collectionRoot = collection().root;
    request.term = storage::DecodeGb18030(storage::Utf8ToGb18030(term));
    request.foldScripts = state.range(0) != 0;
    storage::Scripts();
    std::size_t results = 0;
    for (auto _ : state) {
        const workbench::SearchOutcome outcome =
            workbench::RunFullTextSearch(request, std::stop_token());
        results = outcome.hits.size();
        benchmark::DoNotOptimize(results);
    }
    state.counters["results"] = double(results);
}
BENCHMARK_CAPTURE(search, changan, "长安")
    ->ArgName("fold")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, mingyue, "明月")
    ->ArgName("fold")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
