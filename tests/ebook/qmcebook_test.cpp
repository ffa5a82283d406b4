// qmc ebook: what it refuses, with a message and exit status 1, writing
// nothing.
#include "../storage/testsupport.h"
#include "programrun.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

TEST(QmcEbook, RefusalsWriteNothing) {
    TempDir dir;
    storage::WriteFileAtomically(dir / "taken.exe", testsupport::Bytes{1, 2});
    const std::string library = QM_TEST_DATA "/tangshi.qmc";
    const std::string out = (dir / "out.exe").string();
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"ebook", library, (dir / "taken.exe").string(), "--stub", QM_READER_STUB}, "已经存在"},
        {{"ebook", library, out, "--stub", (dir / "none.dll").string()}, "none.dll"},
        {{"ebook", (dir / "none.qmc").string(), out, "--stub", QM_READER_STUB}, "none.qmc"},
        {{"ebook", library}, "用法"},
        {{"ebook", library, out, "--title"}, "用法"},
        {{"ebook", library, out, "extra"}, "用法"},
        {{"ebook", library, out, "--colour", "red"}, "用法"},
    };
    for (const auto& c : cases) {
        const programrun::Result result = programrun::run(dir, QMC_BINARY, c.args);
        EXPECT_EQ(result.status, 1) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(out));
        EXPECT_FALSE(fs::exists(dir / "out.ku"));
    }
    EXPECT_EQ(storage::ReadFileBytes(dir / "taken.exe"), (testsupport::Bytes{1, 2}));
}

} // namespace
