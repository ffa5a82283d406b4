// Finding and replacing in a pane's text, without widgets: the matching
// rules, one step from the end of the selection, 替换 after 下一个, and
// 替换全部 with its rule for joining broken lines.
#include "workbench/findstep.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using workbench::EditorText;
using workbench::FindOptions;

/// Pane text from "\n"-separated lines as the pane holds it.
std::u16string Pane(std::u16string text) {
    // Each '\n' becomes exactly one kPaneLineBreak unit, so the text keeps its length and expected
    // offsets still count one unit per break.
    for (char16_t& c : text) {
        if (c == u'\n') {
            c = workbench::kPaneLineBreak;
        }
    }
    return text;
}

/// An editor over a string, with a selection [anchor, caret).
class StringEditor final : public EditorText {
public:
    // With the default length 0 the editor starts with a bare caret at start; otherwise the
    // selection covers [start, start + length).
    explicit StringEditor(std::u16string text, std::size_t start = 0, std::size_t length = 0)
        : m_text(std::move(text)), m_start(start), m_end(start + length) {}

    std::u16string text() const override { return m_text; }
    std::size_t selectionStart() const override { return m_start; }
    std::size_t selectionEnd() const override { return m_end; }
    void select(std::size_t start, std::size_t length) override {
        m_start = start;
        m_end = start + length;
    }
    // The selection collapses behind the inserted text, which is the position ReplaceNextIn is
    // expected to leave, checked as selectionEnd 3 in the ReplaceNextIn test.
    void replaceSelection(std::u16string_view text) override {
        m_text.replace(m_start, m_end - m_start, text);
        m_start = m_end = m_start + text.size();
        ++edits;
    }
    // The selection is left as it was, so a selection at 0 after ReplaceAllIn has to come from a
    // later select or setCaret call.
    void replaceAll(std::u16string_view text) override {
        m_text = text;
        ++edits;
    }
    void setCaret(std::size_t position) override { m_start = m_end = position; }

    // Counts calls to either replacing method, so tests can tell how many separate changes, and so
    // undo steps, an operation made.
    int edits = 0;

private:
    std::u16string m_text;
    std::size_t m_start;
    std::size_t m_end;
};

struct FindCase {
    const char* name;
    std::u16string text;
    std::u16string term;
    FindOptions options;
    std::size_t from;
    // nullopt means no occurrence starts at or after from; a value is a UTF-16 offset.
    std::optional<std::size_t> expected;
};

TEST(FindForward, FollowsTheMatchingRules) {
    const FindCase cases[] = {
        {"plain Chinese", u"白日依山尽，黄河入海流", u"黄河", {}, 0, 6},
        {"from behind the first", u"月落月出", u"月", {}, 1, 2},
        {"nothing left", u"月落月出", u"月", {}, 3, std::nullopt},
        {"start at the very end", u"月落", u"月", {}, 2, std::nullopt},
        {"Latin case ignored", u"李白 LiBai", u"libai", {}, 0, 3},
        {"full-width Latin case ignored", u"ＡＢ", u"ａｂ", {}, 0, 0},
        {"match case", u"LiBai libai", u"libai", {true, false}, 0, 6},
        {"match case, none", u"LIBAI", u"libai", {true, false}, 0, std::nullopt},
        {"whole word skips a part", u"cat category cat", u"cat", {false, true}, 1, 13},
        {"whole word inside a word", u"category", u"cat", {false, true}, 0, std::nullopt},
        {"whole word between Chinese", u"读cat书", u"cat", {false, true}, 0, 1},
        {"Chinese always whole", u"明月光", u"月", {false, true}, 0, 1},
        {"line break typed as CR LF",
         Pane(u"甲\n乙"),
         workbench::PaneSearchText(u"\r\n"),
         {},
         0,
         1},
        {"empty term", u"甲乙", u"", {}, 0, std::nullopt},
    };
    // The span always ends at the text's size here, so these cases test only the matching rules,
    // not the span limit.
    for (const FindCase& c : cases) {
        EXPECT_EQ(workbench::FindForward(c.text, c.term, c.from, c.text.size(), c.options),
                  c.expected)
            << c.name;
    }
}

TEST(FindForward, StaysInsideTheSpan) {
    const std::u16string text = u"春风又绿江南岸";
    // The span ends at 5, but 江南 would need units 4 and 5, so it would end at 6 and is not found.
    EXPECT_EQ(workbench::FindForward(text, u"江南", 0, 5, {}), std::nullopt);
    EXPECT_EQ(workbench::FindForward(text, u"江南", 0, 6, {}), 4u);
    // An end far past the 7-unit text still finds the match rather than failing.
    EXPECT_EQ(workbench::FindForward(text, u"江南", 0, 1000, {}), 4u);
}

TEST(PaneSearchText, EveryLineBreakIsOnePaneBreak) {
    // CR LF, LF, CR and U+2029 each become one pane break, so a typed CR LF is a single unit; that
    // is why the CR LF case above matches at 1.
    EXPECT_EQ(workbench::PaneSearchText(u"a\r\nb\nc\rd\u2029e"), Pane(u"a\nb\nc\nd\ne"));
}

TEST(FindStepIn, GoesOnFromTheEndOfTheSelection) {
    StringEditor editor(u"月出月落月明", 0, 1); // the first 月 is selected
    ASSERT_TRUE(workbench::FindStepIn(editor, u"月", {}));
    EXPECT_EQ(editor.selectionStart(), 2u);
    EXPECT_EQ(editor.selectionEnd(), 3u);
    // The search starts at selectionEnd 3, behind the 月 just selected, so it reaches the third 月
    // at 4 instead of finding the same one again.
    ASSERT_TRUE(workbench::FindStepIn(editor, u"月", {}));
    EXPECT_EQ(editor.selectionStart(), 4u);
    // Nothing behind the last: the selection stays.
    EXPECT_FALSE(workbench::FindStepIn(editor, u"月", {}));
    EXPECT_EQ(editor.selectionStart(), 4u);
    EXPECT_EQ(editor.selectionEnd(), 5u);
}

TEST(FindStepIn, CaretAtTheEndFindsNothing) {
    // The caret sits at 2, the text's size, so no search room is left and FindStepIn returns false
    // with the caret unchanged.
    StringEditor editor(u"月出", 2);
    EXPECT_FALSE(workbench::FindStepIn(editor, u"月", {}));
    EXPECT_EQ(editor.selectionStart(), 2u);
    EXPECT_EQ(editor.selectionEnd(), 2u);
}

TEST(ReplaceNextIn, PassesOverTheSelectedOccurrence) {
    StringEditor editor(u"月出月落月明");
    ASSERT_TRUE(workbench::FindStepIn(editor, u"月", {})); // 下一个 selects the first
    // The selected 月 at 0 is passed over; the next 月 at 2 becomes 日.
    ASSERT_TRUE(workbench::ReplaceNextIn(editor, u"月", u"日", {}));
    EXPECT_EQ(editor.text(), u"月出日落月明");
    EXPECT_EQ(editor.selectionEnd(), 3u); // behind the inserted text
    ASSERT_TRUE(workbench::ReplaceNextIn(editor, u"月", u"日", {}));
    EXPECT_EQ(editor.text(), u"月出日落日明");
    // The caret is now at 5 and no 月 follows it; the 月 at 0 stays because the search does not
    // wrap.
    EXPECT_FALSE(workbench::ReplaceNextIn(editor, u"月", u"日", {}));
    EXPECT_EQ(editor.text(), u"月出日落日明");
}

struct JoinCase {
    const char* name;
    std::u16string before;
    std::u16string after;
    std::size_t replaced;
    // True when the loop stopped because the term was no longer found.
    bool endedNotFound;
};

TEST(ReplaceAllIn, LineBreakRuleJoinsBrokenLines) {
    const JoinCase cases[] = {
        {"one break between two lines", Pane(u"甲\n乙"), Pane(u"甲乙"), 1, false},
        {"paragraph start kept", Pane(u"甲\n  乙"), Pane(u"甲\n  乙"), 0, true},
        {"one blank is no paragraph start", Pane(u"甲\n 乙"), Pane(u"甲 乙"), 1, true},
        {"empty line kept", Pane(u"甲\n\n乙"), Pane(u"甲\n\n乙"), 0, true},
        {"two empty lines kept", Pane(u"甲\n\n\n乙\n丙"), Pane(u"甲\n\n\n乙丙"), 1, false},
        // A break that leaves two characters behind it does not end the loop.
        {"room behind the last join", Pane(u"甲\n乙丙"), Pane(u"甲乙丙"), 1, true},
        {"a poem as the pane shows it", Pane(u"白日依山尽，\n黄河入海流。\n  欲穷千里目，\n"),
         Pane(u"白日依山尽，黄河入海流。\n  欲穷千里目，"), 2, false},
        {"last break ends the loop", Pane(u"甲\n"), Pane(u"甲"), 1, false},
        {"no break at all", u"甲乙", u"甲乙", 0, true},
    };
    // Each case joins lines by replacing the pane break with nothing, starting from a caret at 0.
    for (const JoinCase& c : cases) {
        StringEditor editor(c.before, 0);
        const workbench::ReplaceAllResult result =
            workbench::ReplaceAllIn(editor, u"\r\n", u"", {});
        EXPECT_EQ(editor.text(), c.after) << c.name;
        EXPECT_EQ(result.replaced, c.replaced) << c.name;
        EXPECT_EQ(result.endedNotFound, c.endedNotFound) << c.name;
        EXPECT_EQ(editor.selectionStart(), 0u) << c.name;
        EXPECT_EQ(editor.selectionEnd(), 0u) << c.name;
    }
}

TEST(ReplaceAllIn, ReplacementHoldingTheTermEnds) {
    StringEditor editor(u"月出月落", 0);
    const auto result = workbench::ReplaceAllIn(editor, u"月", u"明月", {});
    EXPECT_EQ(editor.text(), u"明月出明月落");
    EXPECT_EQ(result.replaced, 2u);
    EXPECT_TRUE(result.endedNotFound);
    // Two replacements but one call to a replacing method: the whole result goes into the editor
    // as one change.
    EXPECT_EQ(editor.edits, 1); // one change, one undo
}

TEST(ReplaceAllIn, StartsAtTheEndOfTheSelection) {
    StringEditor editor(u"月出月落月明", 2, 1); // the second 月 is selected
    workbench::ReplaceAllIn(editor, u"月", u"日", {});
    // The search starts at selectionEnd 3, so only the 月 at 4 is replaced, and the selection ends
    // up collapsed at 0.
    EXPECT_EQ(editor.text(), u"月出月落日明");
    EXPECT_EQ(editor.selectionEnd(), 0u);
}

TEST(ReplaceAllIn, NothingFoundLeavesTheTextAlone) {
    StringEditor editor(u"月出", 0);
    const auto result = workbench::ReplaceAllIn(editor, u"日", u"月", {});
    EXPECT_EQ(result.replaced, 0u);
    EXPECT_TRUE(result.endedNotFound);
    EXPECT_EQ(editor.edits, 0);
}

TEST(ReplaceAllIn, WholeWordLooksAtTheTextAsItBecomes) {
    // Replaced one at a time, the first "x-" becomes "y", and the second
    // "x-" then continues the word "yx": it is no whole word any more.
    EXPECT_EQ(workbench::ReplacedText(u"x-x-", 0, u"x-", u"y", {false, true}), u"yx-");
    // Without the whole-word rule both occurrences are replaced: "x-x-" becomes "yy".
    EXPECT_EQ(workbench::ReplacedText(u"x-x-", 0, u"x-", u"y", {false, false}), u"yy");
    EXPECT_EQ(workbench::ReplacedText(u"x- x-", 0, u"x-", u"y", {false, true}), u"y y");
}

TEST(ReplaceAllIn, EmptyReplacementShrinksUntilNothingIsLeft) {
    // "aaaa" loses its first "aa" to leave "aa", which loses it too, leaving an empty string.
    EXPECT_EQ(workbench::ReplacedText(u"aaaa", 0, u"aa", u"", {}), u"");
    // "xaaay" becomes "xay" after the first "aa" goes; the single "a" left no longer matches.
    EXPECT_EQ(workbench::ReplacedText(u"xaaay", 0, u"aa", u"", {}), u"xay");
}

} // namespace
