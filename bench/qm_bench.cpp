// Speed of the storage layer on real classical Chinese text.
//
// The two corpus files (UTF-8) are converted to GB18030 at start, as library
// files store them, and cut into chunks of kLzrwMaxChunk bytes, the unit the
// compressed streams work in. On the same chunks the run measures the LZRW
// block codec, LZ4 (LZ4_compress_default / LZ4_decompress_safe) and a plain
// memcpy, then the stream functions on each whole corpus, then the loading of
// a library file of 20,000 entries built from the same texts. At the end a
// short table compares the figures with the goals:
//   LZRW decompression >= 50% of LZ4's decompression speed,
//   LZRW compression   >= 60% of LZ4_compress_default's speed,
//   loading 20,000 entries < 50 ms.
// Rates and times are CPU time. On a machine shared with other work, run
//   qm_bench --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
//            --benchmark_report_aggregates_only=true
// so that each comparison is made from interleaved runs and their medians
// (docs/performance.md).
#include "storage/bytereader.h"
#include "storage/catalog.h"
#include "storage/compressedstream.h"
#include "storage/container.h"
#include "storage/fileio.h"
#include "storage/lzrwblock.h"
#include "storage/textcodec.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <lz4.h>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using storage::kLzrwMaxChunk;

constexpr std::size_t kLibraryEntries = 20000;
constexpr double kLibraryGoalMs = 50.0;
constexpr double kDecompressGoal = 0.5;
constexpr double kCompressGoal = 0.6;

std::string readUtf8(const std::string& name) {
    const std::string path = std::string(QM_TEST_DATA) + "/" + name;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::span<const std::uint8_t> asBytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// One corpus in GB18030, its chunks and each codec's blocks of them.
struct Corpus {
    std::string name;
    std::string text; // GB18030
    std::vector<std::span<const std::uint8_t>> chunks;
    std::vector<Bytes> lzrwBlocks;
    std::vector<Bytes> lz4Blocks;
    Bytes stream; // SaveCompressedStream of the whole text

    std::size_t size() const { return text.size(); }
};

Corpus makeCorpus(const std::string& name, const std::string& file) {
    Corpus c;
    c.name = name;
    c.text = storage::Utf8ToGb18030(readUtf8(file));
    const auto all = asBytes(c.text);
    for (std::size_t pos = 0; pos < all.size(); pos += kLzrwMaxChunk) {
        c.chunks.push_back(all.subspan(pos, std::min(kLzrwMaxChunk, all.size() - pos)));
    }
    // Every block is checked once here, so a codec that loses data cannot
    // post a figure.
    Bytes decoded(kLzrwMaxChunk);
    for (const auto chunk : c.chunks) {
        Bytes block(chunk.size() + storage::kLzrwOutputSlack);
        block.resize(storage::LMDLZRWCompress(chunk, block));
        const std::size_t n = storage::LMDLZRWDecompress(block, decoded);
        if (n != chunk.size() || !std::equal(chunk.begin(), chunk.end(), decoded.begin())) {
            throw std::runtime_error(name + ": LZRW round trip differs");
        }
        c.lzrwBlocks.push_back(std::move(block));

        Bytes lz4(std::size_t(LZ4_compressBound(int(chunk.size()))));
        const int written = LZ4_compress_default(reinterpret_cast<const char*>(chunk.data()),
                                                 reinterpret_cast<char*>(lz4.data()),
                                                 int(chunk.size()), int(lz4.size()));
        lz4.resize(std::size_t(written));
        const int m = LZ4_decompress_safe(reinterpret_cast<const char*>(lz4.data()),
                                          reinterpret_cast<char*>(decoded.data()), written,
                                          int(decoded.size()));
        if (written <= 0 || std::size_t(m) != chunk.size() ||
            !std::equal(chunk.begin(), chunk.end(), decoded.begin())) {
            throw std::runtime_error(name + ": LZ4 round trip differs");
        }
        c.lz4Blocks.push_back(std::move(lz4));
    }
    storage::SaveCompressedStream(all, c.stream);
    return c;
}

template <class Blocks>
double ratio(const Blocks& blocks, std::size_t inputSize) {
    std::size_t total = 0;
    for (const auto& b : blocks) {
        total += b.size();
    }
    return double(total) / double(inputSize);
}

void lzrwCompress(benchmark::State& state, const Corpus* c) {
    Bytes out(kLzrwMaxChunk + storage::kLzrwOutputSlack);
    for (auto _ : state) {
        for (const auto chunk : c->chunks) {
            benchmark::DoNotOptimize(storage::LMDLZRWCompress(chunk, out));
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(c->size()));
    state.counters["ratio"] = ratio(c->lzrwBlocks, c->size());
}

void lzrwDecompress(benchmark::State& state, const Corpus* c) {
    Bytes out(kLzrwMaxChunk);
    for (auto _ : state) {
        for (const auto& block : c->lzrwBlocks) {
            benchmark::DoNotOptimize(storage::LMDLZRWDecompress(block, out));
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(c->size()));
}

void lz4Compress(benchmark::State& state, const Corpus* c) {
    Bytes out(LZ4_COMPRESSBOUND(kLzrwMaxChunk));
    for (auto _ : state) {
        for (const auto chunk : c->chunks) {
            benchmark::DoNotOptimize(LZ4_compress_default(
                reinterpret_cast<const char*>(chunk.data()), reinterpret_cast<char*>(out.data()),
                int(chunk.size()), int(out.size())));
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(c->size()));
    state.counters["ratio"] = ratio(c->lz4Blocks, c->size());
}

void lz4Decompress(benchmark::State& state, const Corpus* c) {
    Bytes out(kLzrwMaxChunk);
    for (auto _ : state) {
        for (const auto& block : c->lz4Blocks) {
            benchmark::DoNotOptimize(LZ4_decompress_safe(
                reinterpret_cast<const char*>(block.data()), reinterpret_cast<char*>(out.data()),
                int(block.size()), int(out.size())));
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(c->size()));
}

void copyChunks(benchmark::State& state, const Corpus* c) {
    Bytes out(kLzrwMaxChunk);
    for (auto _ : state) {
        for (const auto chunk : c->chunks) {
            std::memcpy(out.data(), chunk.data(), chunk.size());
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(c->size()));
}

void streamSave(benchmark::State& state, const Corpus* c) {
    Bytes target;
    for (auto _ : state) {
        target.clear();
        storage::SaveCompressedStream(asBytes(c->text), target);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(c->size()));
}

void streamLoad(benchmark::State& state, const Corpus* c) {
    Bytes target;
    for (auto _ : state) {
        target.clear();
        storage::ByteReader reader(c->stream);
        storage::LoadCompressedStream(reader, target);
        benchmark::DoNotOptimize(target.data());
    }
    if (target.size() != c->size()) {
        state.SkipWithError("stream decoded to the wrong length");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(c->size()));
}

// ---------------------------------------------------------------------------
// A library file of kLibraryEntries entries.

std::vector<std::string> splitAt(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            parts.push_back(text.substr(start, end - start));
        }
        start = end + separator.size();
    }
    return parts;
}

// Entries are the poems of the Tang collection (title line, author, verses),
// taken in turn; each entry's note is the next paragraph of the prose
// anthology, the length of a typical commentary.
struct Library {
    std::filesystem::path folder;
    std::filesystem::path file;
    std::uintmax_t fileSize = 0;
    std::size_t textBytes = 0; // all line bytes, as decoded on loading

    ~Library() {
        if (!folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
};

std::unique_ptr<Library> makeLibrary(const Corpus& poems, const Corpus& prose) {
    const std::vector<std::string> pieces = splitAt(poems.text, "\n\n");
    const std::vector<std::string> paragraphs = splitAt(prose.text, "\n");
    if (pieces.empty() || paragraphs.empty()) {
        throw std::runtime_error("corpus without poems or paragraphs");
    }

    storage::Container library;
    auto add = [&](std::string description, storage::Lines lines) {
        library.Add(storage::ContainerItem(std::move(description), true, std::move(lines)));
    };
    storage::Lines titles;
    titles.reserve(kLibraryEntries);
    add("5", {""});
    add("L1", {});
    add(storage::Utf8ToGb18030("唐詩三百首"), {paragraphs[0], paragraphs[1]});
    add("", {paragraphs[2]});
    for (std::size_t i = 0; i < kLibraryEntries; ++i) {
        std::vector<std::string> lines = splitAt(pieces[i % pieces.size()], "\n");
        std::string title = lines.front();
        lines.erase(lines.begin());
        titles.push_back(title);
        add(std::move(title), std::move(lines));
        add("", {paragraphs[i % paragraphs.size()]});
    }
    library.GetArrayItem(1).SetList(std::move(titles));

    auto lib = std::make_unique<Library>();
    std::string pattern = (std::filesystem::temp_directory_path() / "qm_bench_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    lib->folder = pattern;
    lib->file = lib->folder / "library.qmc";
    library.SaveToFile(lib->file);
    lib->fileSize = std::filesystem::file_size(lib->file);
    for (const auto& item : library.items()) {
        for (const auto& line : item.GetList()) {
            lib->textBytes += line.size() + 2;
        }
    }

    storage::Container check;
    check.LoadFromFile(lib->file);
    if (!(check == library)) {
        throw std::runtime_error("the library file does not load back unchanged");
    }
    return lib;
}

void libraryLoad(benchmark::State& state, const Library* lib) {
    for (auto _ : state) {
        storage::Container library;
        library.LoadFromFile(lib->file);
        benchmark::DoNotOptimize(library.GetCount());
    }
    state.counters["entries"] = double(kLibraryEntries);
    state.counters["file_MB"] = double(lib->fileSize) / 1e6;
    state.counters["text_MB"] = double(lib->textBytes) / 1e6;
}

// ---------------------------------------------------------------------------
// Console output plus a comparison with the goals at the end.

class GoalReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With --benchmark_report_aggregates_only only the aggregates
            // arrive here; their medians stand in for the repetitions.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if ((run.run_type != Run::RT_Iteration && !median) || run.error_occurred) {
                continue;
            }
            Figures& f = (median ? m_medians : m_figures)[run.run_name.function_name];
            // CPU time: on a shared machine the wall clock also counts the
            // time other processes held the processor.
            f.seconds.push_back(run.cpu_accumulated_time / double(run.iterations));
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (auto& [name, figures] : m_medians) {
            m_figures.try_emplace(name, figures);
        }
        std::printf("\nGoals (median of the repetitions)\n");
        std::printf("%-40s %12s %8s\n", "measure", "value", "goal");
        for (const auto& [name, figures] : m_figures) {
            const std::string prefix = "lzrw_";
            if (name.rfind(prefix, 0) != 0) {
                continue;
            }
            const std::string rest = name.substr(prefix.size()); // "compress/<corpus>"
            const auto other = m_figures.find("lz4_" + rest);
            if (other == m_figures.end() || figures.seconds.empty() ||
                other->second.seconds.empty()) {
                continue;
            }
            // Both work through the same bytes, so the ratio of speeds is the
            // inverse ratio of the CPU times per iteration.
            const double share = median(other->second.seconds) / median(figures.seconds);
            const double goal = rest.rfind("compress", 0) == 0 ? kCompressGoal : kDecompressGoal;
            std::printf("%-40s %11.0f%% %7.0f%% %s\n", ("LZRW/LZ4 " + rest).c_str(), 100.0 * share,
                        100.0 * goal, share >= goal ? "met" : "MISSED");
        }
        for (const auto& [name, figures] : m_figures) {
            if (name.rfind("library_load", 0) != 0) {
                continue;
            }
            const double ms = 1e3 * median(figures.seconds);
            std::printf("%-40s %10.1fms %6.0fms %s\n", (name + " (CPU)").c_str(), ms,
                        kLibraryGoalMs, ms < kLibraryGoalMs ? "met" : "MISSED");
        }
    }

private:
    struct Figures {
        std::vector<double> seconds; // CPU time per iteration
    };

    static double median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const std::size_t mid = v.size() / 2;
        return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
    }

    std::map<std::string, Figures> m_figures; // from the single runs
    std::map<std::string, Figures> m_medians; // from the median aggregates
};

} // namespace

/// A category catalog listing `names` libraries, written to a temporary
/// folder removed at exit.
class LargeCatalog {
public:
    explicit LargeCatalog(int names) {
        m_folder = std::filesystem::temp_directory_path() /
                   ("qm-bench-catalog-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        std::string text = "[01]\r\n";
        for (int i = 0; i < names; ++i) {
            text += std::to_string(i) + "=library" + std::to_string(i) + "\r\n";
        }
        storage::WriteFileAtomically(path(), asBytes(text));
    }
    ~LargeCatalog() {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    std::filesystem::path path() const { return m_folder / "sys.lik"; }

private:
    std::filesystem::path m_folder;
};

constexpr int kCatalogNames = 100000;

/// Reading a catalog of kCatalogNames names, as a category selection does.
void catalogRead(benchmark::State& state, const LargeCatalog* catalog) {
    for (auto _ : state) {
        const std::vector<std::string> names = storage::ReadCatalog(catalog->path());
        if (names.size() != std::size_t(kCatalogNames)) {
            state.SkipWithError("the catalog did not read back whole");
            break;
        }
        benchmark::DoNotOptimize(names.data());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kCatalogNames);
}

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    try {
        // Moved, never copied: the chunks point into each corpus's text.
        static std::vector<Corpus> corpora;
        corpora.push_back(makeCorpus("tangshi300", "tangshi300.txt"));
        corpora.push_back(makeCorpus("guwenguanzhi", "guwenguanzhi.txt"));
        static const std::unique_ptr<Library> library = makeLibrary(corpora[0], corpora[1]);

        using Fn = void (*)(benchmark::State&, const Corpus*);
        const std::pair<const char*, Fn> perCorpus[] = {
            {"lzrw_compress", lzrwCompress},
            {"lz4_compress", lz4Compress},
            {"lzrw_decompress", lzrwDecompress},
            {"lz4_decompress", lz4Decompress},
            {"memcpy", copyChunks},
            {"stream_save", streamSave},
            {"stream_load", streamLoad},
        };
        for (const auto& [what, fn] : perCorpus) {
            for (const Corpus& c : corpora) {
                benchmark::RegisterBenchmark((std::string(what) + "/" + c.name).c_str(), fn, &c);
            }
        }
        benchmark::RegisterBenchmark(("library_load/" + std::to_string(kLibraryEntries)).c_str(),
                                     libraryLoad, library.get())
            ->Unit(benchmark::kMillisecond);

        static const LargeCatalog catalog(kCatalogNames);
        benchmark::RegisterBenchmark(("catalog_read/" + std::to_string(kCatalogNames)).c_str(),
                                     catalogRead, &catalog)
            ->Unit(benchmark::kMillisecond);

        GoalReporter reporter(::isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                      : benchmark::ConsoleReporter::OO_Tabular);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qm_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
