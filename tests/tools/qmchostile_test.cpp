// qmc with input that cannot be stored as given and under a file-size limit:
// one clear line naming the problem and status 1.
#include "../storage/testsupport.h"
#include "qmcrun.h"
#include "storage/fileio.h"

#include <gtest/gtest.h>

namespace {

using qmcrun::Result;
using qmcrun::runQmc;

void writeText(const std::filesystem::path& path, const std::string& text) {
    storage::WriteFileAtomically(path, testsupport::bytesOf(text));
}

TEST(QmcHostile, PackRefusesLinesHoldingNulCrOrLfNamingItemAndLine) {
    testsupport::TempDir dir;
    const struct {
        const char* line; // JSON string body
        const char* what;
    } cases[] = {
        {"a\\u0000b", "NUL"},
        {"a\\rb", "回车符"},
        {"a\\nb", "换行符"},
        {"a\\r\\n", "回车符"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        writeText(dir / "in.json",
                  std::string("{\"items\":[{\"lines\":[\"ok\"]},{\"lines\":[\"ok\","
                              "\"ok\",\"") +
                      c.line + "\"]}]}");
        const Result r =
            runQmc(dir, {"pack", (dir / "in.json").string(), (dir / "out.qmc").string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("第 1 项第 2 行"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.what), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "out.qmc"));
    }
    // The same text as hex is refused the same way.
    writeText(dir / "hex.json", "{\"encoding\":\"hex\",\"items\":[{\"lines\":[\"610a62\"]}]}");
    const Result hex =
        runQmc(dir, {"pack", (dir / "hex.json").string(), (dir / "out.qmc").string()});
    EXPECT_EQ(hex.status, 1);
    EXPECT_NE(hex.err.find("第 0 项第 0 行"), std::string::npos) << hex.err;
}

TEST(QmcHostile, FileSizeLimitIsReportedAsAnError) {
    testsupport::TempDir dir;
    std::string lines;
    for (int i = 0; i < 2000; ++i) {
        lines += std::string(i ? "," : "") + "\"" + std::to_string(i * 7919) + "\"";
    }
    writeText(dir / "big.json", "{\"items\":[{\"compressed\":false,\"lines\":[" + lines + "]}]}");
    // ulimit -f counts blocks of 512 bytes: 4 blocks let the messages through
    // but not the library.
    const Result r =
        programrun::run(dir, "/bin/sh",
                        {"-c", "ulimit -f 4; exec \"$0\" pack \"$1\" \"$2\"", QMC_BINARY,
                         (dir / "big.json").string(), (dir / "out.qmc").string()});
    EXPECT_EQ(r.status, 1) << "killed by a signal gives 128 + its number; " << r.err;
    EXPECT_EQ(r.err.rfind("qmc: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("out.qmc"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.qmc"));
}

} // namespace
