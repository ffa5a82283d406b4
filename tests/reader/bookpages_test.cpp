// The reader's pages: the generated text of a chapter's two pages, the note
// panel rule, and the form of a page the rich-text view is given.
#include "reader/bookpages.h"
#include "storage/textcodec.h"

#include <gtest/gtest.h>

namespace {

// Turns a UTF-8 literal into the GB18030 bytes that the page functions take and give, so that
// expected pages compare byte for byte.
std::string gb(const char* utf8) {
    return storage::Utf8ToGb18030(utf8);
}

// This is the head line ChapterPagesOf puts before a main page's text, up to the open background
// attribute. Each test appends the background name and the closing `"></body> </html>` with CRLF.
// The main page's margins are 30 and 60 pixels, against 3 and 6 in the note head.
const std::string kMainHead =
    "<html><head><title id=\"ridTitle\">Pie Charts</title> <style><!-- body  { font-family: '', "
    "Helvetica; font-size: 12pt; color: #00; margin-top: 30px; margin-left: 60px; margin-right: "
    "60px; margin-bottom: 30px; } --></style> </head> <body id=\"ridBody\" background=\"";
// This is the same head for the note page. It differs only in its 10pt type and its smaller
// margins.
const std::string kNoteHead =
    "<html><head><title id=\"ridTitle\">Pie Charts</title> <style><!-- body  { font-family: '', "
    "Helvetica; font-size: 10pt; color: #00; margin-top: 3px; margin-left: 6px; margin-right: "
    "6px; margin-bottom: 3px; } --></style> </head> <body id=\"ridBody\" background=\"";

// Each line becomes the line itself, then <br> and CRLF, with markup and & passed through
// unescaped. A note of two lines is shown and gets its own page, even when one of the lines is
// empty.
TEST(BookPages, PagesOfAChapterAreTheGeneratedText) {
    const storage::Lines main = {gb("床前明月光"), gb("疑是<b>地上</b>霜 & 月")};
    const storage::Lines note = {gb("李白"), ""};
    const reader::ChapterPages pages = reader::ChapterPagesOf(main, note, "lumarch:background");
    EXPECT_EQ(pages.mainPage, kMainHead + "lumarch:background\"></body> </html>\r\n" +
                                  gb("床前明月光") + "<br>\r\n" + gb("疑是<b>地上</b>霜 & 月") +
                                  "<br>\r\n");
    EXPECT_TRUE(pages.noteShown);
    EXPECT_EQ(pages.notePage, kNoteHead + "lumarch:background\"></body> </html>\r\n" + gb("李白") +
                                  "<br>\r\n<br>\r\n");
}

// With an empty background name the attribute stays but is empty. With no lines, nothing follows
// the head line.
TEST(BookPages, WithoutBackgroundTheAttributeIsEmpty) {
    const reader::ChapterPages pages = reader::ChapterPagesOf({}, {}, "");
    EXPECT_EQ(pages.mainPage, kMainHead + "\"></body> </html>\r\n"); // only the background
}

// The note panel is shown only from two lines up, whatever the lines hold: one non-empty line is
// not enough, while two empty ones are. NotePanelShown and ChapterPagesOf must agree in every
// case.
TEST(BookPages, NotePanelNeedsTwoLines) {
    const struct {
        storage::Lines note;
        bool shown;
    } cases[] = {
        {{}, false},      {{""}, false},           {{gb("一行注释")}, false},
        {{"", ""}, true}, {{"a", "b", "c"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note.size());
        const reader::ChapterPages pages = reader::ChapterPagesOf({"x"}, c.note, "bg");
        EXPECT_EQ(pages.noteShown, c.shown);
        EXPECT_EQ(reader::NotePanelShown(c.note), c.shown);
        if (!c.shown) {
            EXPECT_EQ(pages.notePage, "\r\n"); // an empty head line and no text lines
        } else {
            EXPECT_TRUE(pages.notePage.starts_with(kNoteHead + "bg\""));
        }
    }
}

// ViewFormOf rewrites a page for the rich-text view. It drops the comment markers around the style
// and takes the four margin rules out into PageMargins in the order top, left, right, bottom (30,
// 60, 60, 30 here). The text lines move inside the body, and the closing tags go to the end with
// no CRLF after them.
TEST(BookPages, ViewFormMovesTheTextIntoTheBodyAndTheMarginsOut) {
    const reader::ChapterPages pages =
        reader::ChapterPagesOf({gb("床前<i>明月</i>光"), ""}, {"a", "b"}, "lumarch:background");

    const reader::ViewPage main = reader::ViewFormOf(pages.mainPage);
    EXPECT_EQ(main.html, "<html><head><title id=\"ridTitle\">Pie Charts</title> <style> body  { "
                         "font-family: '', Helvetica; font-size: 12pt; color: #00; } </style> "
                         "</head> <body id=\"ridBody\" background=\"lumarch:background\">\r\n" +
                             gb("床前<i>明月</i>光") + "<br>\r\n<br>\r\n</body> </html>");
    ASSERT_TRUE(main.margins);
    EXPECT_EQ(*main.margins, (reader::PageMargins{30, 60, 60, 30}));

    const reader::ViewPage note = reader::ViewFormOf(pages.notePage);
    EXPECT_EQ(note.html, "<html><head><title id=\"ridTitle\">Pie Charts</title> <style> body  { "
                         "font-family: '', Helvetica; font-size: 10pt; color: #00; } </style> "
                         "</head> <body id=\"ridBody\" background=\"lumarch:background\">\r\n"
                         "a<br>\r\nb<br>\r\n</body> </html>");
    EXPECT_EQ(*note.margins, (reader::PageMargins{3, 6, 6, 3}));
}

// Text without the generated head comes back unchanged and with no margins. This covers the empty
// note page "\r\n" and a style whose comment holds no body rule.
TEST(BookPages, ViewFormLeavesOtherTextAlone) {
    for (const std::string& text :
         {std::string("\r\n"), std::string(""), std::string("<p>no head</p>\r\n"),
          std::string("<html><style><!-- x --></style>\r\n")}) {
        const reader::ViewPage view = reader::ViewFormOf(text);
        EXPECT_EQ(view.html, text);
        EXPECT_FALSE(view.margins);
    }
}

} // namespace

namespace {

// The text lines of a main page made of `lines`, as the view gets them.
reader::ViewPage viewOf(const storage::Lines& lines) {
    // No note lines and no background, so only the main text decides whether the page is cut.
    return reader::ViewFormOf(reader::ChapterPagesOf(lines, {}, "").mainPage);
}

// Each hostile chapter is cut and marked with the note, while ordinary ones pass whole. In every
// case the page must still end closed, stay within kMaxViewBytes plus 2048 bytes, and stay within
// kMaxViewLines plus one line ends. Its GB18030 must also decode without a replacement character,
// which the 0xB0 row tests against a cut inside a two-byte character.
TEST(BookPagesBounds, HostileChaptersAreCutWithANote) {
    const std::string note = gb("……（以下内容过长，已截断）");
    std::string tables;
    for (int i = 0; i < 2000; ++i) {
        tables += "<table><tr><td>";
    }
    std::string inlineTags;
    for (int i = 0; i < 10000; ++i) {
        inlineTags += "<b>";
    }
    const struct {
        const char* what;
        storage::Lines lines;
        bool cut;
    } cases[] = {
        {"2,000 nested tables", {tables + "x"}, true},
        {"10,000 nested inline tags", {inlineTags + "x"}, true},
        {"524,288 empty lines", storage::Lines(524288, ""), true},
        {"one line of 1 MB", {std::string(1 << 20, 'a')}, true},
        {"one line of 1 MB of two-byte characters", {std::string(1 << 20, '\xB0')}, true},
        {"an ordinary chapter", {gb("床前明月光"), "<p>" + gb("疑是<b>地上</b>霜"), "<p>x"}, false},
        {"many unclosed paragraphs", storage::Lines(500, "<p>" + gb("诗")), false},
        {"lines at the limit", storage::Lines(reader::kMaxViewLines - 1, "a"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const reader::ViewPage page = viewOf(c.lines);
        EXPECT_EQ(page.cut, c.cut);
        // The note appears exactly when the page reports a cut, never otherwise.
        EXPECT_EQ(page.html.find(note) != std::string::npos, c.cut);
        EXPECT_TRUE(page.html.ends_with("</body> </html>"));
        EXPECT_LE(page.html.size(), reader::kMaxViewBytes + 2048);
        std::size_t lineEnds = 0;
        for (char ch : page.html) {
            lineEnds += ch == '\n';
        }
        // The one extra line end is the one that ends the head line in the view form.
        EXPECT_LE(lineEnds, reader::kMaxViewLines + 1);
        // The text before the note decodes whole: no character was split.
        const std::u16string text = storage::DecodeGb18030(page.html);
        EXPECT_EQ(text.find(u'\uFFFD'), std::u16string::npos);
    }
}

// Depth counts only elements left open: kMaxViewDepth nested spans pass and one more cuts. Closed
// pairs, self-closed <br/> and <img> add nothing, however many there are.
TEST(BookPagesBounds, DepthCountsOpenedElementsOnly) {
    const std::string deep(std::size_t(reader::kMaxViewDepth), 'x');
    std::string nested;
    std::string closed;
    for (int i = 0; i < reader::kMaxViewDepth; ++i) {
        nested += "<span>";
    }
    for (int i = 0; i < 1000; ++i) {
        closed += "<i>a</i><br/><img src=\"x\">";
    }
    EXPECT_FALSE(viewOf({nested + "x"}).cut);
    EXPECT_TRUE(viewOf({nested + "<span>x"}).cut);
    EXPECT_FALSE(viewOf({closed}).cut);

    // Tables have a lower bound of their own: each one nested in another
    // doubles the time the view takes to lay the page out.
    std::string tables;
    for (int i = 0; i < reader::kMaxViewTables; ++i) {
        // Upper-case <TABLE> must count toward the table limit just as <table> does.
        tables += "<TABLE><tr><td>";
    }
    EXPECT_FALSE(viewOf({tables + "x"}).cut);
    EXPECT_TRUE(viewOf({tables + "<table>x"}).cut);
    // Closing the innermost table before opening another keeps the open count at the limit.
    EXPECT_FALSE(viewOf({tables + "</table><table>x"}).cut) << "a closed table no longer counts";
    const reader::ViewPage cut = viewOf({nested + "<span>x"});
    // The cut falls before the tag that would go past the depth limit, so that tag never reaches
    // the page.
    EXPECT_EQ(cut.html.find("<span>x"), std::string::npos) << "cut before the tag";
}

} // namespace
