// The 显示 choice as the settings file keeps it, and the byline of the
// heading as a note names it.
#include "storage/inifile.h"
#include "workbench/entrybyline.h"
#include "workbench/scriptchoice.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using workbench::EntryByline;
using workbench::ScriptChoice;

TEST(ScriptChoice, SettingValuesReadAndWrittenBack) {
    struct Case {
        const char* value;
        ScriptChoice choice;
    };
    for (const Case& c :
         {Case{"1", ScriptChoice::Simplified}, Case{"2", ScriptChoice::Traditional},
          Case{"0", ScriptChoice::Original}, Case{" 2 ", ScriptChoice::Traditional},
          Case{"", ScriptChoice::Original}, Case{"3", ScriptChoice::Original},
          Case{"12", ScriptChoice::Original}, Case{"简体", ScriptChoice::Original}}) {
        EXPECT_EQ(workbench::ScriptChoiceFromSetting(c.value), c.choice) << "value " << c.value;
    }
    for (const ScriptChoice choice :
         {ScriptChoice::Original, ScriptChoice::Simplified, ScriptChoice::Traditional}) {
        storage::IniFile settings;
        settings.Write("SET", workbench::kScriptChoiceKey, workbench::ScriptChoiceSetting(choice));
        EXPECT_EQ(workbench::ReadScriptChoice(settings), choice);
    }
    EXPECT_EQ(workbench::ReadScriptChoice(storage::IniFile()), ScriptChoice::Original);
}

TEST(ScriptChoice, TargetScripts) {
    EXPECT_FALSE(workbench::TargetScript(ScriptChoice::Original).has_value());
    EXPECT_EQ(workbench::TargetScript(ScriptChoice::Simplified), storage::Script::Simplified);
    EXPECT_EQ(workbench::TargetScript(ScriptChoice::Traditional), storage::Script::Traditional);
}

TEST(EntryByline, ReadFromTheNote) {
    struct Case {
        std::u16string note;
        EntryByline byline;
    };
    const std::u16string longName(100, u'李');
    const std::u16string lateLines = [] {
        std::u16string note;
        for (std::size_t i = 0; i < workbench::kBylineLines; ++i) {
            note += u"注释：\n";
        }
        return note + u"作者：李白\n";
    }();
    const Case cases[] = {
        {u"作者：李白\n朝代：唐\n", {u"李白", u"唐"}},
        {u"朝代：宋\n作者：苏轼", {u"苏轼", u"宋"}},   // either order, no final break
        {u"作者:杜甫\r\n朝代 : 唐\n", {u"杜甫", u""}}, // ASCII colon; "朝代 :" is no label
        {u"  作者：　王维　\n", {u"王维", u""}},       // blanks around
        {u"作者：李白\n作者：杜甫\n", {u"李白", u""}}, // the first one counts
        {u"注释：作者：李白\n", {u"", u""}},           // not at the start of the line
        {u"作者甲：李白\n作者\n作者：\n", {u"", u""}}, // no label, no colon, empty value
        {u"", {u"", u""}},
        {u"朝代：唐\u2029作者：李白", {u"李白", u"唐"}}, // a pane's paragraph separator
        {u"作者：" + longName, {longName.substr(0, workbench::kBylineValueUnits), u""}},
        {lateLines, {u"", u""}}, // beyond the lines looked at
    };
    for (const Case& c : cases) {
        const EntryByline got = workbench::ReadByline(c.note);
        EXPECT_EQ(got.author, c.byline.author);
        EXPECT_EQ(got.dynasty, c.byline.dynasty);
    }
}

TEST(EntryByline, Formatted) {
    EXPECT_EQ(workbench::FormatByline({u"李白", u"唐"}), u"〔唐〕李白");
    EXPECT_EQ(workbench::FormatByline({u"李白", u""}), u"李白");
    EXPECT_EQ(workbench::FormatByline({u"", u"唐"}), u"〔唐〕");
    EXPECT_EQ(workbench::FormatByline({}), u"");
}

} // namespace
