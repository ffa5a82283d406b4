// Text files: read in whichever encoding they were written, as lines in
// stored form; written as GB18030 with CR LF after every line.
#include "storage/errors.h"
#include "storage/fileio.h"
#include "storage/textcodec.h"
#include "storage/textfile.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

using storage::Utf8ToGb18030;

// Converts each stored line back to UTF-8 so the expectations can be written as UTF-8 literals; no
// lines give an empty vector.
std::vector<std::string> Utf8Lines(const storage::Lines& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        out.push_back(storage::Gb18030ToUtf8(line));
    }
    return out;
}

// Each case writes raw bytes under its own name and reads them back as lines. The cases cover line
// breaks as CR LF, LF alone and CR alone, byte order marks, text with no break at the end, and an
// empty file. A break after the last line adds no empty line, but an empty line between two breaks
// is kept. The extension's case and kind (.TXT, .rtf) play no part in the result.
TEST(TextFile, ReadsEveryEncodingAsStoredLines) {
    testsupport::TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"国风.txt", Utf8ToGb18030("关关雎鸠，\r\n在河之洲。\r\n"), {"关关雎鸠，", "在河之洲。"}},
        {"utf8.TXT", "窈窕淑女，\n君子好逑。😀", {"窈窕淑女，", "君子好逑。😀"}},
        {"bom.txt", "\xEF\xBB\xBF参差荇菜\r左右流之", {"参差荇菜", "左右流之"}},
        {"utf16le.txt", std::string("\xFF\xFE\x73\x59\x0D\x00\x0A\x00\x8B\x5B", 10), {"女", "宋"}},
        {"utf16be.txt", std::string("\xFE\xFF\x59\x73\x00\x0A\x5B\x8B", 8), {"女", "宋"}},
        {"plain.rtf", "abc\r\n\r\ndef", {"abc", "", "def"}},
        {"empty.txt", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = dir / c.name;
        // The bytes go to disk through the atomic writer, so the reader sees exactly the case's
        // bytes with no text conversion.
        storage::WriteFileAtomically(path, testsupport::spanOf(c.bytes));
        EXPECT_EQ(Utf8Lines(storage::ReadTextFile(path)), c.lines);
    }
}

TEST(TextFile, GbkBytesThatAreNotUtf8StayAsTheyAre) {
    // 静夜思 in GBK; and bytes that are neither (taken as they are too).
    for (const std::string bytes : {"\xBE\xB2\xD2\xB9\xCB\xBC", "\xC0\x80\xFF"}) {
        // StoredTextOf must return input that does not decode as UTF-8 byte for byte, rather than
        // converting or rejecting it.
        EXPECT_EQ(storage::StoredTextOf(bytes), bytes);
    }
}

// The file is never created in the fresh directory, so reading must throw IoError, and its message
// must contain the file name. A normal return counts as a failure.
TEST(TextFile, AFileThatCannotBeReadIsNamed) {
    testsupport::TempDir dir;
    try {
        storage::ReadTextFile(dir / "缺.txt");
        ADD_FAILURE() << "no error";
    } catch (const storage::IoError& error) {
        EXPECT_NE(std::string(error.what()).find("缺.txt"), std::string::npos) << error.what();
    }
}

TEST(TextFile, WritesCrLfAfterEveryLineAndReadsBackTheSame) {
    testsupport::TempDir dir;
    const std::filesystem::path path = dir / "正文.txt";
    // The file first holds a text longer than any case, so each write must replace the whole file
    // and leave no old tail.
    storage::WriteFileAtomically(path, testsupport::spanOf("an older file, longer than any case"));
    const struct {
        storage::Lines lines;
        std::string bytes;
    } cases[] = {
        {{Utf8ToGb18030("白日依山尽"), Utf8ToGb18030("黄河入海流")},
         Utf8ToGb18030("白日依山尽\r\n黄河入海流\r\n")},
        {{"a", "", "b"}, "a\r\n\r\nb\r\n"},
        {{""}, "\r\n"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        storage::WriteTextFile(path, c.lines);
        const std::vector<std::uint8_t> written = storage::ReadFileBytes(path);
        EXPECT_EQ(std::string(written.begin(), written.end()), c.bytes);
        // The read-back is compared only when the list is non-empty and its last line is
        // non-empty. The empty-list and empty-last-line cases are checked by their written bytes
        // alone.
        if (!c.lines.empty() && !c.lines.back().empty()) {
            EXPECT_EQ(storage::ReadTextFile(path), c.lines);
        }
    }
}

} // namespace
