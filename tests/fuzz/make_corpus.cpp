// Writes the starting corpus of the fuzz targets: a few small, valid inputs
// for each target, made with the storage library itself.
//
//   make_fuzz_corpus <folder>
//
// creates <folder>/<target>/<name> for the targets lzrw_decompress,
// stream_load, container_load and lzrw_roundtrip. The committed corpus in
// tests/fuzz/corpus was made this way; run it again after a format change.
#include "storage/compressedstream.h"
#include "storage/container.h"
#include "storage/lzrwblock.h"
#include "storage/textcodec.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes toBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

std::string gb(std::string_view utf8) {
    return storage::Utf8ToGb18030(utf8);
}

// Deterministic bytes that do not compress.
Bytes noise(std::size_t count, std::uint32_t state) {
    Bytes out(count);
    for (auto& b : out) {
        state = state * 1664525u + 1013904223u;
        b = std::uint8_t(state >> 24);
    }
    return out;
}

Bytes compressBlock(const Bytes& input) {
    Bytes block(input.size() + storage::kLzrwOutputSlack);
    block.resize(storage::LMDLZRWCompress(input, block));
    return block;
}

Bytes compressStream(const Bytes& input) {
    Bytes out;
    storage::SaveCompressedStream(input, out);
    return out;
}

void putU32(Bytes& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(std::uint8_t(v >> shift));
    }
}

void write(const fs::path& folder, std::string_view target, std::string_view name,
           const Bytes& data) {
    const fs::path dir = folder / target;
    fs::create_directories(dir);
    std::ofstream file(dir / name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    if (!file) {
        throw std::runtime_error("cannot write " + (dir / name).string());
    }
}

const char* const kPoem1 = "登鸛雀樓\n王之渙\n白日依山盡，黃河入海流。\n欲窮千里目，更上一層樓。\n";
const char* const kPoem2 = "雜詩\n王維\n君自故鄉來，應知故鄉事。\n來日綺窗前，寒梅著花未？\n";

// A format-5 library: header, title list, preface and two entries.
storage::Container library() {
    storage::Container list;
    list.Add(storage::ContainerItem("5", true, {""}));
    list.Add(storage::ContainerItem("L1", true, {gb("登鸛雀樓"), gb("雜詩")}));
    list.Add(storage::ContainerItem(gb("唐詩選"), true, {gb("唐詩二首")}));
    list.Add(storage::ContainerItem("", true, {}));
    list.Add(storage::ContainerItem(gb("登鸛雀樓"), true, storage::SplitLines(gb(kPoem1))));
    list.Add(storage::ContainerItem("", true, {gb("王之渙，字季凌。")}));
    list.Add(storage::ContainerItem(gb("雜詩"), true, storage::SplitLines(gb(kPoem2))));
    list.Add(storage::ContainerItem("", true, {}));
    return list;
}

// An older library: the header names the library and there is no title list.
storage::Container olderLibrary() {
    storage::Container list;
    list.Add(storage::ContainerItem(gb("唐詩選"), true, {""}));
    list.Add(storage::ContainerItem(gb("唐詩選"), true, {gb("序")}));
    list.Add(storage::ContainerItem("", true, {}));
    list.Add(storage::ContainerItem(gb("雜詩"), true, storage::SplitLines(gb(kPoem2))));
    list.Add(storage::ContainerItem("", true, {}));
    return list;
}

// Items of every kind of flags byte, plain and compressed.
storage::Container mixedItems() {
    storage::Container list;
    list.Add(storage::ContainerItem("", false, {"a", "b"}));
    list.Add(storage::ContainerItem("", true, {}));
    list.Add(storage::ContainerItem("", false, {}));
    storage::ContainerItem withIdent(gb("題"), false, {gb("春眠不覺曉")});
    withIdent.Ident = 0x1234;
    list.Add(withIdent);
    list.Add(storage::ContainerItem(std::string(255, 'd'), true, {std::string(40, ' ')}));
    return list;
}

// One plain item whose text breaks lines at LF and CR and holds a 0 byte.
Bytes oddLineBreaks() {
    const std::string_view text("one\ntwo\rthree\r\nfour\0after", 25);
    Bytes out = toBytes(storage::kContainerSignature);
    putU32(out, 1);
    putU32(out, 17);
    out.push_back(0x08);
    putU32(out, std::uint32_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// One compressed item whose lines flag is set but whose stream holds no
// chunks: its decoded text is empty.
Bytes emptyCompressedText() {
    Bytes out = toBytes(storage::kContainerSignature);
    putU32(out, 1);
    putU32(out, 17);
    out.push_back(0x09);
    putU32(out, 0);
    return out;
}

void writeAll(const fs::path& folder) {
    const Bytes poem = toBytes(gb(kPoem1) + gb(kPoem2));
    const Bytes run20(20, 'x');
    const Bytes run15(15, 'y');
    Bytes mixed = toBytes(gb("床前明月光，疑是地上霜。"));
    mixed.insert(mixed.end(), 30, ' ');
    mixed.insert(mixed.end(), poem.begin(), poem.begin() + 40);
    mixed.insert(mixed.end(), poem.begin(), poem.begin() + 40);

    write(folder, "lzrw_decompress", "empty", compressBlock({}));
    write(folder, "lzrw_decompress", "stored", compressBlock(toBytes("ab")));
    write(folder, "lzrw_decompress", "run", compressBlock(run20));
    write(folder, "lzrw_decompress", "overlapping_copy", compressBlock(run15));
    write(folder, "lzrw_decompress", "poems", compressBlock(poem));
    write(folder, "lzrw_decompress", "mixed", compressBlock(mixed));
    write(folder, "lzrw_decompress", "noise", compressBlock(noise(64, 1)));

    Bytes twoChunks;
    while (twoChunks.size() < storage::kLzrwMaxChunk + 500) {
        twoChunks.insert(twoChunks.end(), poem.begin(), poem.end());
    }
    write(folder, "stream_load", "empty", compressStream({}));
    write(folder, "stream_load", "poems", compressStream(poem));
    write(folder, "stream_load", "mixed", compressStream(mixed));
    write(folder, "stream_load", "two_chunks", compressStream(twoChunks));

    write(folder, "container_load", "empty", storage::Container().SaveToMemory());
    write(folder, "container_load", "library", library().SaveToMemory());
    write(folder, "container_load", "older_library", olderLibrary().SaveToMemory());
    write(folder, "container_load", "mixed_items", mixedItems().SaveToMemory());
    write(folder, "container_load", "odd_line_breaks", oddLineBreaks());
    write(folder, "container_load", "empty_compressed_text", emptyCompressedText());

    // Round trip inputs: a repeat count byte, then the payload. Noise repeated
    // with a period beyond the copy window gives full-size stored blocks.
    auto repeated = [](std::uint8_t repeats, const Bytes& payload) {
        Bytes out{repeats};
        out.insert(out.end(), payload.begin(), payload.end());
        return out;
    };
    write(folder, "lzrw_roundtrip", "empty", repeated(0, {}));
    write(folder, "lzrw_roundtrip", "poems", repeated(0, poem));
    write(folder, "lzrw_roundtrip", "mixed", repeated(0, mixed));
    write(folder, "lzrw_roundtrip", "runs", repeated(3, Bytes(40, 0)));
    write(folder, "lzrw_roundtrip", "poems_many_chunks", repeated(255, poem));
    write(folder, "lzrw_roundtrip", "noise_stored_chunks", repeated(7, noise(4200, 2)));
    write(folder, "lzrw_roundtrip", "noise", repeated(0, noise(300, 3)));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    try {
        writeAll(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
