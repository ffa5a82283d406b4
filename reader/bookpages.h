// The reader's pages: how a chapter becomes the HTML text of its main page
// and its note page, and the form of that text the page view is given. No Qt.
//
// A page's text is its head line (a page head, the name of the background
// picture, the page tail) followed by each text line with "<br>" appended,
// every line ended by CR LF. Text lines are inserted as they stand: markup in
// a library takes effect, and "<", ">" and "&" in it are read as HTML. Texts
// are GB18030 bytes.
#pragma once

#include "storage/container.h"

#include <optional>
#include <string>
#include <string_view>

namespace reader {

inline constexpr std::string_view kMainPageHead =
    "<html><head><title id=\"ridTitle\">Pie Charts</title> <style><!-- body  { font-family: '', "
    "Helvetica; font-size: 12pt; color: #00; margin-top: 30px; margin-left: 60px; margin-right: "
    "60px; margin-bottom: 30px; } --></style> </head> <body id=\"ridBody\" background=\"";
inline constexpr std::string_view kNotePageHead =
    "<html><head><title id=\"ridTitle\">Pie Charts</title> <style><!-- body  { font-family: '', "
    "Helvetica; font-size: 10pt; color: #00; margin-top: 3px; margin-left: 6px; margin-right: "
    "6px; margin-bottom: 3px; } --></style> </head> <body id=\"ridBody\" background=\"";
inline constexpr std::string_view kPageTail = "\"></body> </html>";

/// The name under which the page view finds the book's background picture
/// (registered in memory; the reader writes no file).
inline constexpr std::string_view kBackgroundName = "lumarch:background";

/// `head`, the background name `background` (empty: no background) and the tail.
std::string PageHeadLine(std::string_view head, std::string_view background);

/// The page text of `headLine` and `lines`: the head line, then each line
/// followed by "<br>", every line ended by CR LF.
std::string PageText(std::string_view headLine, const storage::Lines& lines);

/// The note panel is shown for a note of two lines or more, even empty ones.
inline bool NotePanelShown(const storage::Lines& note) {
    return note.size() >= 2;
}

/// Both pages of a chapter and whether the note panel shows.
struct ChapterPages {
    std::string mainPage;
    std::string notePage;
    bool noteShown = false;
};

/// The pages of a chapter with main text `main` and note `note`. A hidden
/// note panel gets a page made of an empty head line and no text lines.
ChapterPages ChapterPagesOf(const storage::Lines& main, const storage::Lines& note,
                            std::string_view background);

/// Page margins in pixels.
struct PageMargins {
    int top = 0;
    int left = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const PageMargins&, const PageMargins&) = default;
};

/// The form of a page the rich-text view is given. Its parser drops the
/// content of "<!-- -->" in a style element, lays text that follows
/// "</html>" outside the body, and ignores a top margin on the first block,
/// so the page is handed over with the comment marks taken out of the style,
/// the "</body> </html>" of the head line moved after the text lines, and
/// the four margins taken out of the body rule into `margins` (set on the
/// document's root frame). Text without a page head is left as it is.
///
/// What the view is given is bounded, so that no chapter can keep the view
/// laying out for long: the text lines are cut, with kCutNote after them,
/// before the kMaxViewLines + 1st line, before the byte that would pass
/// kMaxViewBytes, and before a tag that would open more than kMaxViewDepth
/// elements, or more than kMaxViewTables tables, inside one another (the
/// view's layout time doubles with each table nested in another). The cut falls on a line end or
/// before a
/// "<", never inside a character or a tag.
struct ViewPage {
    std::string html;
    std::optional<PageMargins> margins;
    bool cut = false; ///< the text lines were cut
};
ViewPage ViewFormOf(std::string_view pageText);

/// Bounds of what one page hands to the view (far above a real chapter).
inline constexpr std::size_t kMaxViewBytes = std::size_t(512) << 10;
inline constexpr std::size_t kMaxViewLines = 10000;
inline constexpr int kMaxViewDepth = 32;
inline constexpr int kMaxViewTables = 8;
/// Shown where a page was cut (UTF-8; the page gets it in GB18030).
inline constexpr std::string_view kCutNote = "……（以下内容过长，已截断）";

/// The length of the longest start of `lines` (page text lines, each ended
/// by CR LF) within the bounds above, and whether that is less than all.
struct ViewCut {
    std::size_t length = 0;
    bool cut = false;
};
ViewCut BoundedViewLength(std::string_view lines);

} // namespace reader
