// INI files: the reading and writing rules the catalogs and the settings file
// rely on, and that a hand-edited file survives a rewrite.
#include "storage/errors.h"
#include "storage/inifile.h"
#include "storage/textcodec.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using storage::IniFile;

namespace {

// Converts a UTF-8 literal to GB18030, the encoding these files are stored in, so the expected
// bytes match what Parse and Serialize handle.
std::string gb(const char* utf8) {
    return storage::Utf8ToGb18030(utf8);
}

// A settings file as a person might leave it: comments, odd spacing, LF and
// CR LF mixed, unknown sections, a key outside any section, Chinese text.
const std::string kHandEdited = gb("; 设置文件，手工修改过\n"
                                   "orphan = before any section\r\n"
                                   "\r\n"
                                   "[SET]\r\n"
                                   "  JM =  2  \r\n"
                                   "W=1704\n"
                                   "; 窗口高度\n"
                                   "h = 1060\r\n"
                                   "QMname=abc\r\n"
                                   "\r\n"
                                   "[静夜思]\r\n"
                                   "QMname=1\r\n"
                                   "not a key line\r\n"
                                   "[Tag]\r\n"
                                   "Caption=《诗词》 工作台\r\n"
                                   "[set]\r\n"
                                   "JM=3\r\n");

TEST(IniFile, ReadsNamesWithoutCaseAndValuesTrimmed) {
    const IniFile ini = IniFile::Parse(kHandEdited);
    const struct {
        const char* section;
        const char* key;
        std::optional<std::string> value;
    } cases[] = {
        {"SET", "JM", "2"}, // first [SET] wins over the later [set]
        {"set", "jm", "2"},
        {"SET", "H", "1060"},
        {"SET", "w", "1704"},
        {"静夜思", "qmname", "1"},
        {"tag", "CAPTION", "《诗词》 工作台"},
        {"SET", "missing", std::nullopt},
        {"nosuch", "JM", std::nullopt},
        {"SET", "orphan", std::nullopt},
        {"静夜思", "not a key line", std::nullopt},
    };
    for (const auto& c : cases) {
        // Read gives nullopt for a missing key, a missing section, a key placed before any
        // section, and a line that has no "=".
        EXPECT_EQ(ini.Read(c.section, c.key), c.value) << c.section << "/" << c.key;
    }
    EXPECT_EQ(ini.ReadInteger("SET", "W", 0), 1704);
    // "abc" is not a number, so the default comes back instead of a partial parse.
    EXPECT_EQ(ini.ReadInteger("SET", "QMname", -1), -1); // not a number
    EXPECT_EQ(ini.ReadInteger("SET", "absent", 7), 7);
    EXPECT_EQ(ini.ReadString("SET", "absent", "x"), "x");
    // Each section is listed once, in the spelling it first appears with. The later "[set]" folds
    // into "SET", and the orphan key belongs to no section.
    EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"SET", "静夜思", "Tag"}));
    // Keys come from the first "[SET]" only, in file order and in their written spelling. That is
    // why "JM" appears once.
    EXPECT_EQ(ini.Keys("set"), (std::vector<std::string>{"JM", "W", "h", "QMname"}));
}

TEST(IniFile, HandEditedFileSurvivesARewrite) {
    IniFile ini = IniFile::Parse(kHandEdited);
    // The rewrite keeps the key's leading spaces and spelling, and replaces only what follows the
    // "=", giving "  JM =1".
    ini.Write("set", "jm", "1");       // in place, keeping the key's spelling
    // The new key goes after the section's last key line, ahead of the blank line that ends [SET].
    ini.Write("SET", "ZhiDu", "1");    // appended after the section's last line
    ini.Write("新节", "名字", "春晓"); // new section at the end
    ini.DeleteKey("SET", "W");
    // Every line, including the LF-only ones and the leading comment, comes back ending in CR LF.
    // Comments, blank lines and unknown lines are kept in place.
    const std::string expected = gb("; 设置文件，手工修改过\r\n"
                                    "orphan = before any section\r\n"
                                    "\r\n"
                                    "[SET]\r\n"
                                    "  JM =1\r\n"
                                    "; 窗口高度\r\n"
                                    "h = 1060\r\n"
                                    "QMname=abc\r\n"
                                    "ZhiDu=1\r\n"
                                    "\r\n"
                                    "[静夜思]\r\n"
                                    "QMname=1\r\n"
                                    "not a key line\r\n"
                                    "[Tag]\r\n"
                                    "Caption=《诗词》 工作台\r\n"
                                    "[set]\r\n"
                                    "JM=3\r\n"
                                    "[新节]\r\n"
                                    "名字=春晓\r\n");
    EXPECT_EQ(ini.Serialize(), expected);
    const IniFile back = IniFile::Parse(ini.Serialize());
    EXPECT_EQ(back.Read("SET", "JM"), "1");
    EXPECT_EQ(back.Read("新节", "名字"), "春晓");
    // Parsing and serializing again gives the same text, so the rewrite is stable.
    EXPECT_EQ(back.Serialize(), expected);
}

TEST(IniFile, EraseSectionRemovesEveryCopyAndNothingElse) {
    IniFile ini = IniFile::Parse(kHandEdited);
    // "Set" matches both [SET] and [set] ignoring case, and each block goes with all of its lines.
    ini.EraseSection("Set");
    EXPECT_FALSE(ini.HasSection("SET"));
    EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"静夜思", "Tag"}));
    EXPECT_EQ(ini.Read("tag", "caption"), "《诗词》 工作台");
    // The comment before the first section is kept at the top.
    EXPECT_EQ(ini.Serialize().substr(0, gb("; 设置文件，手工修改过\r\n").size()),
              gb("; 设置文件，手工修改过\r\n"));
}

TEST(IniFile, RefusesWhatWouldNotReadBack) {
    IniFile ini;
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } refused[] = {
        {"a\r\nb", "k", "v"}, {"a[b", "k", "v"}, {"a]b", "k", "v"}, {"", "k", "v"},
        {" s", "k", "v"},     {"s", "k=1", "v"}, {"s", "", "v"},    {"s", "[k", "v"},
        {"s", ";k", "v"},     {"s", "k\n", "v"}, {"s", "k", "v\r"}, {"s", "k", " v"},
        {"s", "k", "v\t"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + "/" + c.value);
        EXPECT_THROW(ini.Write(c.section, c.key, c.value), storage::Error);
    }
    // Refused writes leave nothing behind, not even an empty section.
    EXPECT_EQ(ini.Serialize(), "");
}

TEST(IniFile, WhateverIsWrittenReadsBackTheSame) {
    testsupport::ReplayableRandom random;
    // The pieces include INI syntax (=, ;, [, ]), whitespace and four-byte characters, so many
    // random names and values have to be refused.
    const std::vector<std::string> pieces = {"诗", "a", "B", " ",   "=",  ";", "[",
                                             "]",  "😀", "€", "x y", "\t", "0", "𠀀"};
    IniFile ini;
    std::vector<std::tuple<std::string, std::string, std::string>> written;
    for (int i = 0; i < 300; ++i) {
        auto make = [&](std::size_t n) {
            std::string s;
            for (std::size_t k = 0; k < n; ++k) {
                s += pieces[random.below(pieces.size())];
            }
            return s;
        };
        const std::string section = make(1 + random.below(3));
        const std::string key = make(1 + random.below(3));
        const std::string value = make(random.below(5));
        try {
            ini.Write(section, key, value);
        } catch (const storage::Error&) {
            continue; // refused: nothing written
        }
        // A later write to the same section and key, ignoring Latin case, replaces the earlier
        // value. The earlier record is dropped so that only the final value is expected.
        std::erase_if(written, [&](const auto& w) {
            return storage::EqualIgnoringLatinCase(std::get<0>(w), section) &&
                   storage::EqualIgnoringLatinCase(std::get<1>(w), key);
        });
        written.emplace_back(section, key, value);
    }
    // At least 50 accepted writes are required, so the read-back check cannot pass vacuously.
    ASSERT_GT(written.size(), 50u);
    const IniFile back = IniFile::Parse(ini.Serialize());
    for (const auto& [section, key, value] : written) {
        EXPECT_EQ(back.Read(section, key), value) << section << "/" << key;
    }
}

TEST(IniFile, MissingFileReadsAsEmptyAndSavesAtomically) {
    testsupport::TempDir dir;
    // A missing file loads as an empty INI and does not throw.
    IniFile ini = IniFile::Load(dir / "none.ini");
    EXPECT_EQ(ini.Serialize(), "");
    ini.Write("SET", "JM", "2");
    // Saving does not depend on the file extension.
    ini.Save(dir / "QMsystem.dll");
    EXPECT_EQ(IniFile::Load(dir / "QMsystem.dll").ReadInteger("SET", "JM", 0), 2);
    // A save into a folder that does not exist fails with IoError.
    EXPECT_THROW(ini.Save(dir / "no-folder" / "x.ini"), storage::IoError);
}

} // namespace
