// Traditional and simplified Chinese: the fold table, the phrase-aware
// conversion of texts (also stored GB18030 text), and the identity when the
// dictionaries cannot be read.
#include "storage/scriptconvert.h"
#include "storage/textcodec.h"
#include "testsupport.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using storage::Script;
using testsupport::TempDir;

std::u16string U16(std::string_view utf8) {
    return storage::DecodeGb18030(storage::Utf8ToGb18030(utf8));
}

std::string Utf8(std::u16string_view text) {
    return storage::Gb18030ToUtf8(storage::EncodeGb18030(text));
}

std::string Folded(std::string_view utf8) {
    std::u16string text = U16(utf8);
    storage::FoldScripts(text);
    return Utf8(text);
}

TEST(ScriptSupport, DictionariesOfTheSystemAreRead) {
    EXPECT_TRUE(storage::ScriptSupportAvailable()) << storage::ScriptSupportError();
    EXPECT_EQ(storage::ScriptSupportError(), "");
}

TEST(ScriptFold, FoldsBothScriptsAndVariantsToOneForm) {
    struct Case {
        const char* text;
        const char* folded;
    };
    const Case cases[] = {
        {"長安", "长安"},                   // traditional
        {"长安", "长安"},                   // simplified stays
        {"髮", "发"},                       // two traditional characters, one simplified
        {"發", "发"},                       //
        {"説", "说"},                       // Taiwan/Japanese variant of 說
        {"說", "说"},                       //
        {"亜", "亚"},                       // Japanese form of 亞
        {"明月光", "明月光"},               // the same in both scripts
        {"牀前", "床前"},                   //
        {"Chang'an 長安", "Chang'an 长安"}, // Latin letters are not touched here
        {"𠀀長", "𠀀长"},                   // a four-byte GB18030 character passes through
        {"，。！？", "，。！？"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Folded(c.text), c.folded);
        // One code point to one: positions in folded text are positions in
        // the text.
        EXPECT_EQ(U16(c.text).size(), U16(c.folded).size());
    }
}

TEST(ScriptFold, IsIdempotentAndKeepsTheLengthOfEveryBmpCharacter) {
    const storage::ScriptSupport& scripts = storage::Scripts();
    std::size_t changed = 0;
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        const char32_t folded = scripts.Fold(c);
        ASSERT_LT(folded, 0x10000u) << std::hex << unsigned(c);
        ASSERT_GE(folded, 0x80u) << std::hex << unsigned(c);
        EXPECT_EQ(scripts.Fold(folded), folded) << std::hex << unsigned(c);
        EXPECT_EQ(scripts.FoldUnit(char16_t(c)), char16_t(folded));
        changed += folded != c;
    }
    // The tables fold a few thousand traditional and variant characters.
    EXPECT_GT(changed, 2000u);
}

TEST(ScriptFold, SoleTargetsAreTheCharactersNothingElseFoldsTo) {
    struct Case {
        const char* character;
        bool sole;
    };
    const Case cases[] = {
        {"明", true},  // no other form
        {"光", true},  //
        {"床", false}, // 牀 folds to it
        {"长", false}, // 長 folds to it
        {"发", false}, // 髮 and 發 fold to it
        {"長", false}, // folds to something else
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.character);
        const std::u16string unit = U16(c.character);
        ASSERT_EQ(unit.size(), 1u);
        EXPECT_EQ(storage::ScriptFoldIsSole(unit[0]), c.sole);
    }
}

TEST(ScriptConvert, QuietNightThoughtsBothWays) {
    struct Case {
        const char* traditional;
        const char* simplified;
    };
    const Case cases[] = {
        {"靜夜思", "静夜思"},
        // OpenCC's traditional form of 床 is 牀.
        {"牀前明月光，疑是地上霜。", "床前明月光，疑是地上霜。"},
        {"舉頭望明月，低頭思故鄉。", "举头望明月，低头思故乡。"},
        {"李白", "李白"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.traditional);
        EXPECT_EQ(storage::ConvertScriptUtf8(c.traditional, Script::Simplified), c.simplified);
        EXPECT_EQ(storage::ConvertScriptUtf8(c.simplified, Script::Traditional), c.traditional);
        EXPECT_EQ(Utf8(storage::ConvertScript(U16(c.simplified), Script::Traditional)),
                  c.traditional);
        EXPECT_EQ(Utf8(storage::ConvertScript(U16(c.traditional), Script::Simplified)),
                  c.simplified);
    }
}

TEST(ScriptConvert, PhrasesChooseTheRightCharacter) {
    // 发 is 髮 in 头发 and 發 in 发现: the phrase tables decide.
    EXPECT_EQ(storage::ConvertScriptUtf8("头发", Script::Traditional), "頭髮");
    EXPECT_EQ(storage::ConvertScriptUtf8("发现", Script::Traditional), "發現");
    EXPECT_EQ(storage::ConvertScriptUtf8("頭髮", Script::Simplified), "头发");
}

TEST(ScriptConvert, InvalidUtf8AndUnpairedSurrogatesAreSafe) {
    const std::string broken = "長\xff安";
    EXPECT_EQ(storage::ConvertScriptUtf8(broken, Script::Simplified), broken);
    std::u16string lone = U16("長");
    lone.push_back(char16_t(0xD800));
    EXPECT_EQ(Utf8(storage::ConvertScript(lone, Script::Simplified)), "长\xEF\xBF\xBD");
}

TEST(ScriptConvert, StoredTextKeepsItsLineBreaksAndUndecodableLines) {
    const std::string gb = storage::Utf8ToGb18030("舉頭望明月，\r\n低頭思故鄉。\n\r𠀀長安\r\n");
    EXPECT_EQ(storage::Gb18030ToUtf8(storage::ConvertScriptGb18030(gb, Script::Simplified)),
              "举头望明月，\r\n低头思故乡。\n\r𠀀长安\r\n");
    // A line with a byte that does not decode back to itself is kept whole;
    // the other lines are converted.
    const std::string damaged =
        storage::Utf8ToGb18030("長安") + "\x81" + "\r\n" + storage::Utf8ToGb18030("長安");
    EXPECT_EQ(storage::ConvertScriptGb18030(damaged, Script::Simplified),
              storage::Utf8ToGb18030("長安") + "\x81" + "\r\n" + storage::Utf8ToGb18030("长安"));
}

TEST(ScriptSupport, WithoutDictionariesEverythingIsTheIdentity) {
    const TempDir empty;
    const storage::ScriptSupport scripts(empty.path());
    EXPECT_FALSE(scripts.Available());
    EXPECT_TRUE(scripts.Error().starts_with("繁简转换词典不可用：")) << scripts.Error();
    EXPECT_EQ(scripts.ConvertUtf8("長安", Script::Simplified), "長安");
    EXPECT_EQ(scripts.Convert(U16("长安"), Script::Traditional), U16("长安"));
    std::u16string text = U16("長安髮");
    scripts.Fold(text);
    EXPECT_EQ(text, U16("長安髮"));
    EXPECT_EQ(scripts.Fold(U16("長")[0]), U16("長")[0]);

    const storage::ScriptSupport missing(empty / "no-such-folder");
    EXPECT_FALSE(missing.Available());
}

TEST(ScriptSupport, DictionaryFolderWithoutTheCharacterTableIsReported) {
    // The configurations alone are not enough: the fold needs its table.
    const TempDir folder;
    for (const char* config : {"t2s.json", "s2t.json"}) {
        std::filesystem::copy_file(storage::ScriptDictionaryFolder() / config,
                                   folder.path() / config);
    }
    const storage::ScriptSupport scripts(folder.path());
    EXPECT_FALSE(scripts.Available());
    EXPECT_EQ(scripts.ConvertUtf8("長安", Script::Simplified), "長安");
}

TEST(ScriptSupportDeathTest, EnvironmentVariableNamesTheFolderOfTheProcessWideSupport) {
    // The process-wide support is read once; a child process reads it anew
    // with the variable pointing at an empty folder.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const TempDir empty;
    EXPECT_EXIT(
        {
            ::setenv(storage::kScriptDictionaryVariable, empty.path().c_str(), 1);
            const bool ok = !storage::ScriptSupportAvailable() &&
                            storage::ScriptSupportError().starts_with("繁简转换词典不可用：") &&
                            storage::ConvertScriptUtf8("長安", Script::Simplified) == "長安" &&
                            storage::FoldScriptUnit(U16("長")[0]) == U16("長")[0];
            std::fprintf(stderr, "%s\n", storage::ScriptSupportError().c_str());
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "繁简转换词典不可用");
}

} // namespace
