// The qmc tool as a user runs it: dump and pack round trips, e-books, and one
// clear line with status 1 for every kind of bad input.
#include "../storage/testsupport.h"
#include "ebook/bookfile.h"
#include "qmcrun.h"
#include "storage/container.h"
#include "storage/fileio.h"
#include "storage/textcodec.h"
#include "tools/qmcjson.h"

#include <gtest/gtest.h>

using storage::Container;
using storage::ContainerItem;
using storage::Lines;
using testsupport::Bytes;

namespace {

using qmcrun::Result;
using qmcrun::runQmc;

// Lets a test put any bytes, truncated or damaged ones included, where the tool reads a file.
void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
    storage::WriteFileAtomically(path, bytes);
}

// Containers store GB18030 bytes, so the UTF-8 literals are converted here; dump decodes them back
// to the UTF-8 that the JSON checks compare against.
std::string gb(const char* utf8) {
    return storage::Utf8ToGb18030(utf8);
}

// Eight items cover the cases that the dump checks reach by index: empty descriptions and empty
// lines, an uncompressed item (6) whose last line is empty, and an item (7) with Ident 42 and
// characters outside the Basic Multilingual Plane, which GB18030 stores in four bytes.
Container sampleLibrary() {
    Container list;
    list.Add(ContainerItem("5", true, Lines{""}));
    list.Add(ContainerItem("L1", true, Lines{gb("静夜思"), gb("春晓")}));
    list.Add(ContainerItem(gb("唐诗"), true, Lines{gb("唐诗选")}));
    list.Add(ContainerItem("", true, Lines{""}));
    list.Add(ContainerItem(gb("静夜思"), true,
                           Lines{gb("床前明月光，疑是地上霜。"), gb("举头望明月，低头思故乡。")}));
    list.Add(ContainerItem("", true, Lines{gb("李白")}));
    list.Add(ContainerItem(gb("春晓"), false, Lines{gb("春眠不觉晓，处处闻啼鸟。"), ""}));
    ContainerItem note("", true, Lines{gb("孟浩然 𠀀😀")});
    note.Ident = 42;
    list.Add(note);
    return list;
}

// The failure contract is status 1, empty standard output, and standard error as one line starting
// with "qmc: ". The ASSERT keeps size() - 1 from wrapping on an empty string. If find('\n') equals
// size() - 1, the first newline is the last character, so it is the only one.
void expectOneLineError(const Result& r) {
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(r.err.rfind("qmc: ", 0), 0u) << r.err;
}

TEST(Qmc, DumpShowsTheItemsAsText) {
    testsupport::TempDir dir;
    sampleLibrary().SaveToFile(dir / "a.qmc");
    const Result r = runQmc(dir, {"dump", (dir / "a.qmc").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    const qmc::Json json = qmc::Json::parse(r.out);
    EXPECT_EQ(json["encoding"], "gb18030");
    ASSERT_EQ(json["items"].size(), 8u);
    EXPECT_EQ(json["items"][1]["lines"], qmc::Json::array({"静夜思", "春晓"}));
    EXPECT_EQ(json["items"][4]["description"], "静夜思");
    EXPECT_EQ(json["items"][6]["compressed"], false);
    EXPECT_EQ(json["items"][7]["ident"], 42);
    EXPECT_EQ(json["items"][7]["lines"][0], "孟浩然 𠀀😀");
    EXPECT_EQ(json.begin().key(), "encoding");
}

// Each pass, text then hex, dumps a.qmc, packs the JSON into b.qmc and compares the bytes with the
// original. The second pass packs over the existing b.qmc, so pack replaces its output.
// dumpArgs.size() in the message names the pass: 1 for text, 2 for hex.
TEST(Qmc, DumpThenPackReproducesTheFile) {
    testsupport::TempDir dir;
    const Bytes original = sampleLibrary().SaveToMemory();
    writeBytes(dir / "a.qmc", original);
    for (const std::vector<std::string>& dumpArgs :
         {std::vector<std::string>{"dump"}, std::vector<std::string>{"dump", "--hex"}}) {
        std::vector<std::string> args = dumpArgs;
        args.push_back((dir / "a.qmc").string());
        const Result dumped = runQmc(dir, args);
        ASSERT_EQ(dumped.status, 0) << dumped.err;
        writeBytes(dir / "a.json", Bytes(dumped.out.begin(), dumped.out.end()));
        const Result packed =
            runQmc(dir, {"pack", (dir / "a.json").string(), (dir / "b.qmc").string()});
        ASSERT_EQ(packed.status, 0) << packed.err;
        EXPECT_EQ(storage::ReadFileBytes(dir / "b.qmc"), original) << dumpArgs.size();
    }
}

// 0xFF is not a GB18030 lead byte and a lone 0x80 is not a character, so neither string decodes. A
// text dump still succeeds but hints at --hex. The hex dump writes two lowercase digits per byte,
// so 'a' 0x80 0xFF 0x81 becomes "6180ff81", and that JSON reads back to the same container.
TEST(Qmc, HexKeepsBytesThatAreNotText) {
    testsupport::TempDir dir;
    Container list;
    list.Add(
        ContainerItem(std::string("\xFF\x80", 2), true, Lines{std::string("a\x80\xFF\x81", 4)}));
    writeBytes(dir / "odd.qmc", list.SaveToMemory());

    const Result text = runQmc(dir, {"dump", (dir / "odd.qmc").string()});
    EXPECT_EQ(text.status, 0);
    EXPECT_NE(text.err.find("--hex"), std::string::npos) << "expected a hint to use --hex";

    const Result hex = runQmc(dir, {"dump", "--hex", (dir / "odd.qmc").string()});
    ASSERT_EQ(hex.status, 0) << hex.err;
    const qmc::Json json = qmc::Json::parse(hex.out);
    EXPECT_EQ(json["encoding"], "hex");
    EXPECT_EQ(json["items"][0]["description"], "ff80");
    EXPECT_EQ(json["items"][0]["lines"][0], "6180ff81");
    EXPECT_EQ(qmc::ContainerFromJson(json), list);
}

// The stub is 4000 bytes of 0x90 with a Win32 message at offset 80. The offset field is written
// only into book, after the copy, and the container is appended to book alone. Dump must follow
// that field, while stub.exe, with nothing behind the stub, must fail with one line.
TEST(Qmc, DumpFindsTheBookInAnEbook) {
    testsupport::TempDir dir;
    Bytes stub(4000, 0x90);
    const std::string message = "This program must be run under Win32\r\n";
    std::copy(message.begin(), message.end(), stub.begin() + 80);
    Bytes book = stub;
    ebook::WriteOffsetField(book, stub.size());
    const Bytes container = sampleLibrary().SaveToMemory();
    book.insert(book.end(), container.begin(), container.end());
    writeBytes(dir / "book.exe", book);
    writeBytes(dir / "stub.exe", stub);

    const Result r = runQmc(dir, {"dump", (dir / "book.exe").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(qmc::ContainerFromJson(qmc::Json::parse(r.out)), sampleLibrary());
    expectOneLineError(runQmc(dir, {"dump", (dir / "stub.exe").string()}));
}

TEST(Qmc, DamagedFilesFailCleanly) {
    testsupport::TempDir dir;
    const Bytes file = sampleLibrary().SaveToMemory();
    // Every cut through the first items, and a sample further on.
    for (std::size_t cut = 0; cut < file.size(); cut += cut < 120 ? 1 : 7) {
        // Cuts run from 0 to 119 one by one, then 120, 127, 134 and so on. Each prefix, the empty
        // file included, must give one error line.
        SCOPED_TRACE("cut at " + std::to_string(cut));
        writeBytes(dir / "cut.qmc", Bytes(file.begin(), file.begin() + cut));
        expectOneLineError(runQmc(dir, {"dump", (dir / "cut.qmc").string()}));
    }
    // Flipped bytes either still form a container or give one error line;
    // never a crash.
    testsupport::ReplayableRandom random;
    for (int round = 0; round < 60; ++round) {
        Bytes damaged = file;
        for (int k = 0; k < 3; ++k) {
            // Indices run from 9 to size - 1, so the first 9 bytes are never changed. The mask is
            // 1 to 255, so each XOR alters the byte it hits.
            damaged[9 + random.below(damaged.size() - 9)] ^= std::uint8_t(1 + random.below(255));
        }
        writeBytes(dir / "flip.qmc", damaged);
        const Result r = runQmc(dir, {"dump", "--hex", (dir / "flip.qmc").string()});
        // Any other status fails the round.
        ASSERT_TRUE(r.status == 0 || r.status == 1) << "status " << r.status << " round " << round;
        if (r.status == 1) {
            expectOneLineError(r);
        }
    }
}

// Each case must fail with one line: no arguments, an unknown command, dump with no file or with
// two, a missing file, a directory, pack without an output, a line that is a number, JSON cut off
// mid-array, three hex digits that make no whole byte, an ident of 70000, and a missing JSON file.
TEST(Qmc, BadCommandLinesAndJsonFailCleanly) {
    testsupport::TempDir dir;
    writeBytes(dir / "bad.json", testsupport::bytesOf("{\"items\": [ {\"lines\": [1]} ]}"));
    writeBytes(dir / "broken.json", testsupport::bytesOf("{\"items\": [ "));
    writeBytes(
        dir / "hex.json",
        testsupport::bytesOf("{\"encoding\":\"hex\",\"items\":[{\"description\":\"abc\"}]}"));
    writeBytes(dir / "ident.json", testsupport::bytesOf("{\"items\":[{\"ident\":70000}]}"));
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"dump"},
        {"dump", "a", "b"},
        {"dump", (dir / "missing.qmc").string()},
        {"dump", dir.path().string()},
        {"pack", (dir / "bad.json").string()},
        {"pack", (dir / "bad.json").string(), (dir / "out.qmc").string()},
        {"pack", (dir / "broken.json").string(), (dir / "out.qmc").string()},
        {"pack", (dir / "hex.json").string(), (dir / "out.qmc").string()},
        {"pack", (dir / "ident.json").string(), (dir / "out.qmc").string()},
        {"pack", (dir / "missing.json").string(), (dir / "out.qmc").string()},
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const auto& a : args) {
            joined += a + " ";
        }
        SCOPED_TRACE(joined);
        expectOneLineError(runQmc(dir, args));
    }
    // out.qmc is the target of every failing pack, so its absence shows that a refused pack
    // creates nothing.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.qmc"));
}

} // namespace

namespace {

// A library file kept in the repository: loading it and writing it again must
// give the same items and the same bytes, release after release.
TEST(GoldenFile, SampleLibraryLoadsAndSavesUnchanged) {
    const auto data = std::filesystem::path(QM_TEST_DATA);
    const Bytes file = storage::ReadFileBytes(data / "tangshi.qmc");
    const Bytes jsonText = storage::ReadFileBytes(data / "tangshi.json");
    Container library;
    library.LoadFromMemory(file, "tangshi.qmc");
    // Comparing with the JSON kept beside the file pins the decoded items, not only the byte round
    // trip checked below.
    EXPECT_EQ(library, qmc::ContainerFromJson(qmc::Json::parse(jsonText.begin(), jsonText.end())));
    EXPECT_EQ(library.GetCount(), 52u);
    EXPECT_EQ(library.SaveToMemory(), file);
}

} // namespace
