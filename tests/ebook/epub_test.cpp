// EPUB export: the archive's structure, the package and navigation
// documents, document sizes, reproducibility, hostile text, both layouts and
// scripts, safe writing, and epubcheck on a few books.
#include "ebook/epub.h"
#include "ebook/jpegcodec.h"
#include "epubarchive.h"
#include "programrun.h"
#include "storage/errors.h"
#include "storage/fileio.h"
#include "storage/librarylayout.h"
#include "storage/scriptconvert.h"
#include "storage/textcodec.h"
#include "tests/workbench/collectionbuilder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace {

namespace fs = std::filesystem;
using collectionbuilder::Entry;
using epubarchive::Attributes;
using epubarchive::ElementTexts;
using epubarchive::XmlError;
using testsupport::TempDir;

// A fixed modification time for every export, so the package's modified stamp, and with it the
// archive's bytes, never depend on the clock.
constexpr std::int64_t kModified = 1700000000; // 2023-11-14T22:13:20Z

// Three entries of {title, text, note} plus a preface. The second entry has an empty line and a
// two-line note. The third has an empty note, and a title that mixes traditional characters with
// digits and ASCII letters, which the script and layout tests rely on.
storage::Container SmallLibrary() {
    return collectionbuilder::MakeLibrary(
        {{"登鸛雀樓", "白日依山盡，黃河入海流。\n欲窮千里目，更上一層樓。", "作者：王之渙"},
         {"静夜思", "床前明月光，疑是地上霜。\n\n举头望明月，低头思故乡。", "作者：李白\n朝代：唐"},
         {"頭髮 12 abc", "发现頭髮 2024 年", ""}},
        "唐诗选", "选自唐诗三百首");
}

// Options shared by the tests: a fixed title and author, and kModified so that two exports of the
// same library can match byte for byte.
ebook::EpubOptions Options(ebook::EpubLayout layout = ebook::EpubLayout::Horizontal,
                           ebook::EpubScript script = ebook::EpubScript::Original) {
    ebook::EpubOptions options;
    options.title = "唐诗选";
    options.author = "编者";
    options.layout = layout;
    options.script = script;
    options.modified = kModified;
    return options;
}

/// A library whose titles, texts and notes hold markup, CDATA ends,
/// control characters and bytes that are not GB18030.
storage::Container HostileLibrary() {
    // A single entry whose title, text and note hold markup, plus a preface title holding markup.
    // The raw lines added below go straight into the stored lists, around any cleaning MakeLibrary
    // might do.
    storage::Container library = collectionbuilder::MakeLibrary(
        {{"<b>&amp;", "a<b&c]]>d\n<script>alert(1)</script>", "\"'&lt;"}}, "序<&>");
    // Raw stored bytes: control characters and invalid sequences.
    storage::ContainerItem& text = library.GetArrayItem(storage::EntryItemIndex(0));
    // The explicit length keeps every byte, including the tab, which the hostile test expects to
    // survive while the other control characters are replaced.
    text.GetList().push_back(std::string("x\x01y\x1f\tz\x7f", 7));
    // Bytes that are not a valid sequence; the hostile test only requires that no raw 0xff byte
    // reaches the output.
    text.GetList().push_back(std::string("\x81\x20\xff\x80\xfe", 5));
    // Without the explicit length, the std::string constructor would stop at the embedded NUL and
    // the line would be just "nul".
    text.GetList().push_back(std::string("nul\0end", 7));
    // The hostile test expects the leading escape byte to become one replacement character and the
    // rest to be kept as "[31m".
    library.GetArrayItem(storage::EntryNoteIndex(0)).GetList().push_back("\x1b[31m");
    // A further item whose title starts with invalid bytes; the hostile test expects its heading
    // to be two replacement characters followed by a literal "<".
    library.Add(storage::ContainerItem(std::string("\x01\xff<", 3), true, {"]]>"}));
    // An item with an empty title and no lines; the hostile test lists only three headings and
    // three links, so this item yields neither.
    library.Add(storage::ContainerItem("", true, {}));
    return library;
}

// Picks the entries that must parse as XML; mimetype, style.css and cover.jpg are skipped.
bool IsXml(const std::string& name) {
    for (const char* suffix : {".xml", ".opf", ".ncx", ".xhtml"}) {
        if (name.ends_with(suffix)) {
            return true;
        }
    }
    return false;
}

/// The hrefs of the navigation document, each "text/partNNNNN.xhtml#cK".
std::vector<std::string> NavHrefs(const std::map<std::string, std::string>& files) {
    // Every <a> in nav.xhtml, in document order; map::at throws if the archive has no navigation
    // document.
    return Attributes(files.at("OEBPS/nav.xhtml"), "a", "href");
}

/// Checks that every href points to a content document holding its id.
void ExpectHrefsResolve(const std::map<std::string, std::string>& files,
                        const std::vector<std::string>& hrefs) {
    // The cache keeps a large book linear, since many hrefs share one document.
    std::map<std::string, std::set<std::string>> idsOf; // each document parsed once
    for (const std::string& href : hrefs) {
        // An ASSERT in a void helper returns only from the helper, so the calling test goes on and
        // still reports the failure.
        const std::size_t hash = href.find('#');
        ASSERT_NE(hash, std::string::npos) << href;
        // The hrefs are relative to OEBPS, where nav.xhtml and the package live, so the archive
        // name needs the prefix.
        const std::string document = "OEBPS/" + href.substr(0, hash);
        ASSERT_TRUE(files.contains(document)) << href;
        if (!idsOf.contains(document)) {
            // Anchors are the id attributes of div elements, so an id on any other element would
            // not count.
            const std::vector<std::string> ids = Attributes(files.at(document), "div", "id");
            idsOf[document] = std::set<std::string>(ids.begin(), ids.end());
        }
        EXPECT_TRUE(idsOf[document].contains(href.substr(hash + 1))) << href;
    }
}

TEST(Epub, StructureAndPackageDocument) {
    TempDir dir;
    const fs::path book = dir / "book.epub";
    ebook::WriteEpub(SmallLibrary(), Options(), book);
    // ReadArchive keeps the central directory order, so entries[0] is the first entry written.
    const auto entries = epubarchive::ReadArchive(book);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].name, "mimetype");
    // Readers find the mimetype only if it is stored uncompressed.
    EXPECT_TRUE(entries[0].stored);
    EXPECT_EQ(entries[0].data, "application/epub+zip");
    // The mimetype entry's local header sits at the start of the file, with
    // no extra field, so that "mimetypeapplication/epub+zip" is at byte 30.
    const testsupport::Bytes raw = storage::ReadFileBytes(book);
    // A ZIP local header's fixed part is 30 bytes. The 8-byte name follows it, and with no extra
    // field the 20-byte content follows the name, ending at byte 58.
    EXPECT_EQ(std::string(raw.begin() + 30, raw.begin() + 58), "mimetypeapplication/epub+zip");

    const auto files = epubarchive::ByName(entries);
    for (const auto& entry : entries) {
        if (IsXml(entry.name)) {
            // An empty complaint from the Qt parser means the entry is well-formed.
            EXPECT_EQ(XmlError(entry.data), "") << entry.name;
        }
    }
    EXPECT_EQ(Attributes(files.at("META-INF/container.xml"), "rootfile", "full-path"),
              std::vector<std::string>{"OEBPS/content.opf"});

    const std::string& opf = files.at("OEBPS/content.opf");
    EXPECT_EQ(ElementTexts(opf, "title"), std::vector<std::string>{"唐诗选"});
    EXPECT_EQ(ElementTexts(opf, "creator"), std::vector<std::string>{"编者"});
    EXPECT_EQ(ElementTexts(opf, "language"), std::vector<std::string>{"zh"});
    // 9 characters of "urn:uuid:" plus the 36 characters of a hyphenated UUID.
    const auto identifier = ElementTexts(opf, "identifier");
    ASSERT_EQ(identifier.size(), 1u);
    EXPECT_TRUE(identifier[0].starts_with("urn:uuid:")) << identifier[0];
    EXPECT_EQ(identifier[0].size(), 9u + 36u);
    // The first meta carries the formatted kModified; the second meta element has no text.
    EXPECT_EQ(ElementTexts(opf, "meta"), (std::vector<std::string>{"2023-11-14T22:13:20Z", ""}));
    // A horizontal book sets no page direction; only the vertical layout adds "rtl".
    EXPECT_TRUE(Attributes(opf, "spine", "page-progression-direction").empty());
    // Every manifest item is in the archive; every spine item is in the manifest.
    const auto hrefs = Attributes(opf, "item", "href");
    const auto ids = Attributes(opf, "item", "id");
    for (const std::string& href : hrefs) {
        EXPECT_TRUE(files.contains("OEBPS/" + href)) << href;
    }
    const auto spine = Attributes(opf, "itemref", "idref");
    ASSERT_FALSE(spine.empty());
    // The cover page must open the reading order.
    EXPECT_EQ(spine[0], "cover");
    for (const std::string& idref : spine) {
        EXPECT_NE(std::find(ids.begin(), ids.end(), idref), ids.end()) << idref;
    }
    // Nothing in the archive that the manifest leaves out.
    for (const auto& entry : entries) {
        // substr(6) strips "OEBPS/". The package document is left out because the manifest does
        // not list itself.
        if (entry.name.starts_with("OEBPS/") && entry.name != "OEBPS/content.opf") {
            const std::string href = entry.name.substr(6);
            EXPECT_NE(std::find(hrefs.begin(), hrefs.end(), href), hrefs.end()) << href;
        }
    }

    // The navigation document and the NCX: the preface first, then every
    // entry, pointing at the same anchors.
    const std::string& nav = files.at("OEBPS/nav.xhtml");
    // Four links: the preface takes the book title, then one link for each entry's title.
    EXPECT_EQ(ElementTexts(nav, "a"),
              (std::vector<std::string>{"唐诗选", "登鸛雀樓", "静夜思", "頭髮 12 abc"}));
    const auto navHrefs = NavHrefs(files);
    // The small library fits in one document; c0 is the preface and c1 to c3 are the entries in
    // order.
    EXPECT_EQ(navHrefs,
              (std::vector<std::string>{"text/part00001.xhtml#c0", "text/part00001.xhtml#c1",
                                        "text/part00001.xhtml#c2", "text/part00001.xhtml#c3"}));
    ExpectHrefsResolve(files, navHrefs);
    const std::string& ncx = files.at("OEBPS/toc.ncx");
    EXPECT_EQ(Attributes(ncx, "content", "src"), navHrefs);
    // Five texts: the NCX holds the book title once before its four navigation labels.
    EXPECT_EQ(ElementTexts(ncx, "text"),
              (std::vector<std::string>{"唐诗选", "唐诗选", "登鸛雀樓", "静夜思", "頭髮 12 abc"}));
    // The NCX's first meta carries the same identifier as the package.
    EXPECT_EQ(Attributes(ncx, "meta", "content")[0], identifier[0]);

    // The text: one paragraph per line (an empty line kept), the note apart.
    const std::string& part = files.at("OEBPS/text/part00001.xhtml");
    EXPECT_EQ(ElementTexts(part, "h2"),
              (std::vector<std::string>{"唐诗选", "登鸛雀樓", "静夜思", "頭髮 12 abc"}));
    // 11 paragraphs: two for the preface, three and four for the first two entries (the empty line
    // as an empty paragraph), and only the text line for the third, whose note is empty.
    const auto paragraphs = ElementTexts(part, "p");
    const std::vector<std::string> expected = {"唐诗选",
                                               "选自唐诗三百首",
                                               "白日依山盡，黃河入海流。",
                                               "欲窮千里目，更上一層樓。",
                                               "作者：王之渙",
                                               "床前明月光，疑是地上霜。",
                                               "",
                                               "举头望明月，低头思故乡。",
                                               "作者：李白",
                                               "朝代：唐",
                                               "发现頭髮 2024 年"};
    EXPECT_EQ(paragraphs, expected);
    // Each entry's div is followed by its poem and note divs, except the third entry, whose empty
    // note gives no note div: 4×3−1 = 11.
    EXPECT_EQ(Attributes(part, "div", "class"),
              (std::vector<std::string>{"entry", "poem", "note", "entry", "poem", "note", "entry",
                                        "poem", "note", "entry", "poem"}));

    // The cover: a JPEG picture and a page with the title as text.
    const std::string& jpeg = files.at("OEBPS/cover.jpg");
    // Decoding proves cover.jpg holds a real JPEG image, not just the right name.
    const ebook::RgbPicture cover =
        ebook::DecodeJpeg({reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size()});
    EXPECT_FALSE(cover.empty());
    EXPECT_EQ(ElementTexts(files.at("OEBPS/cover.xhtml"), "text"),
              std::vector<std::string>{"唐诗选"});
}

TEST(Epub, LayoutsAndScripts) {
    // Script conversion needs a runtime library; asserting first turns its absence into one clear
    // message instead of many mismatches.
    ASSERT_TRUE(storage::ScriptSupportAvailable()) << storage::ScriptSupportError();
    using ebook::EpubLayout;
    using ebook::EpubScript;
    // Original keeps "zh"; Simplified and Traditional give the "zh-Hans" and "zh-Hant" tags.
    // Traditional leaves the already traditional sample unchanged, while Simplified changes both
    // the title and the first line.
    const struct {
        EpubLayout layout;
        EpubScript script;
        std::string language;
        std::string entryTitle; // the third entry's title
        std::string firstLine;  // the first entry's first line
    } cases[] = {
        {EpubLayout::Horizontal, EpubScript::Original, "zh", "頭髮 12 abc",
         "白日依山盡，黃河入海流。"},
        {EpubLayout::Horizontal, EpubScript::Simplified, "zh-Hans", "头发 12 abc",
         "白日依山尽，黄河入海流。"},
        {EpubLayout::Vertical, EpubScript::Traditional, "zh-Hant", "頭髮 12 abc",
         "白日依山盡，黃河入海流。"},
        {EpubLayout::Vertical, EpubScript::Simplified, "zh-Hans", "头发 12 abc",
         "白日依山尽，黄河入海流。"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        // Two cases share "zh-Hans", so the layout word is what tells their failures apart.
        SCOPED_TRACE(c.language + (c.layout == EpubLayout::Vertical ? " vertical" : " horizontal"));
        // Every case reuses this path, and each export overwrites the last.
        const fs::path book = dir / "book.epub";
        ebook::WriteEpub(SmallLibrary(), Options(c.layout, c.script), book);
        const auto files = epubarchive::ByName(epubarchive::ReadArchive(book));
        const std::string& opf = files.at("OEBPS/content.opf");
        EXPECT_EQ(ElementTexts(opf, "language"), std::vector<std::string>{c.language});
        const bool vertical = c.layout == EpubLayout::Vertical;
        // Vertical books read right to left, so only they set the spine's page direction.
        EXPECT_EQ(Attributes(opf, "spine", "page-progression-direction"),
                  vertical ? std::vector<std::string>{"rtl"} : std::vector<std::string>{});

        const std::string& part = files.at("OEBPS/text/part00001.xhtml");
        EXPECT_EQ(XmlError(part), "");
        EXPECT_EQ(Attributes(part, "html", "lang"), std::vector<std::string>{c.language});
        EXPECT_EQ(Attributes(part, "html", "class"),
                  std::vector<std::string>{vertical ? "vertical" : "horizontal"});
        // Index 3, because index 0 is the preface heading.
        EXPECT_EQ(ElementTexts(part, "h2")[3], c.entryTitle);
        // Index 2, because the preface takes paragraphs 0 and 1.
        EXPECT_EQ(ElementTexts(part, "p")[2], c.firstLine);
        EXPECT_EQ(ElementTexts(files.at("OEBPS/nav.xhtml"), "a")[3], c.entryTitle);
        // Vertical: two digits share a column, other ASCII runs stand upright.
        const auto spans = ElementTexts(part, "span");
        const auto classes = Attributes(part, "span", "class");
        if (vertical) {
            // "12" has two digits and is set in one column (tcy). The four digits of "2024" and
            // the letters "abc" each stand upright instead.
            EXPECT_EQ(spans, (std::vector<std::string>{"12", "abc", "2024"}));
            EXPECT_EQ(classes, (std::vector<std::string>{"tcy", "upright", "upright"}));
        } else {
            EXPECT_TRUE(spans.empty());
        }
        // The stylesheet holds both vertical rules in every case, horizontal included; the html
        // class picks which one applies.
        const std::string& css = files.at("OEBPS/style.css");
        EXPECT_NE(css.find("writing-mode: vertical-rl"), std::string::npos);
        EXPECT_NE(css.find("text-combine-upright: all"), std::string::npos);
    }
}

TEST(Epub, LargeLibraryDocumentsStayBounded) {
    // 3,000 entries of about 700 bytes of text each: several documents.
    std::vector<Entry> entries;
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        for (int line = 0; line < 8; ++line) {
            // Each line has 24 CJK characters, 72 bytes in UTF-8 plus the newline, so eight lines
            // make 584 bytes of text before markup.
            text += "白日依山尽，黄河入海流。欲穷千里目，更上一层楼。\n";
        }
        entries.push_back({"诗" + std::to_string(i), text, "注" + std::to_string(i)});
    }
    TempDir dir;
    const fs::path book = dir / "large.epub";
    ebook::WriteEpub(collectionbuilder::MakeLibrary(entries), Options(), book);
    const auto files = epubarchive::ByName(epubarchive::ReadArchive(book));
    std::size_t documents = 0;
    std::size_t anchors = 0;
    for (const auto& [name, data] : files) {
        if (name.starts_with("OEBPS/text/")) {
            ++documents;
            // No text document may pass the configured byte limit.
            EXPECT_LE(data.size(), ebook::kEpubDocumentBytes) << name;
            EXPECT_GT(data.size(), ebook::kEpubDocumentBytes / 2) << name << " is not the last";
            anchors += Attributes(data, "div", "id").size();
        }
    }
    // 3,000 entries of several hundred bytes each cannot fit in a handful of documents.
    EXPECT_GE(documents, 8u);
    // One anchor for each entry plus c0 for the preface.
    EXPECT_EQ(anchors, entries.size() + 1);
    const auto hrefs = NavHrefs(files);
    ASSERT_EQ(hrefs.size(), entries.size() + 1);
    EXPECT_EQ(hrefs.front(), "text/part00001.xhtml#c0");
    ExpectHrefsResolve(files, hrefs);
    EXPECT_EQ(Attributes(files.at("OEBPS/toc.ncx"), "content", "src"), hrefs);
}

TEST(Epub, EntryLargerThanADocumentStandsAlone) {
    std::string big;
    // 200 lines of 20 characters, 61 bytes each in UTF-8, make 12,200 bytes, three times the
    // lowered limit.
    for (int i = 0; i < 200; ++i) {
        big += "长长长长长长长长长长长长长长长长长长长长\n";
    }
    TempDir dir;
    ebook::EpubOptions options = Options();
    // A small limit forces the split without building a huge library.
    options.documentBytes = 4096;
    ebook::WriteEpub(
        collectionbuilder::MakeLibrary({{"短", "短诗", ""}, {"长", big, ""}, {"又短", "短诗", ""}}),
        options, dir / "book.epub");
    const auto files = epubarchive::ByName(epubarchive::ReadArchive(dir / "book.epub"));
    // The preface and the first short entry share part 1. The long entry gets part 2 to itself,
    // and the next entry starts part 3 instead of joining it.
    EXPECT_EQ(NavHrefs(files),
              (std::vector<std::string>{"text/part00001.xhtml#c0", "text/part00001.xhtml#c1",
                                        "text/part00002.xhtml#c2", "text/part00003.xhtml#c3"}));
    // An entry is never split, so its document may exceed the limit.
    EXPECT_GT(files.at("OEBPS/text/part00002.xhtml").size(), options.documentBytes);
}

TEST(Epub, SameInputGivesSameBytes) {
    TempDir dir;
    const storage::Container library = SmallLibrary();
    ebook::WriteEpub(library, Options(), dir / "a.epub");
    ebook::WriteEpub(library, Options(), dir / "b.epub");
    // Any unfixed stamp or random value in the archive would make the two files differ.
    EXPECT_EQ(storage::ReadFileBytes(dir / "a.epub"), storage::ReadFileBytes(dir / "b.epub"));

    // The identifier follows the content and the options, not the time.
    const auto identifierOf = [&](const ebook::EpubOptions& options,
                                  const storage::Container& from) {
        // Every call overwrites the same file; the lambda returns the identifier before the next
        // call.
        ebook::WriteEpub(from, options, dir / "c.epub");
        const auto files = epubarchive::ByName(epubarchive::ReadArchive(dir / "c.epub"));
        return ElementTexts(files.at("OEBPS/content.opf"), "identifier").at(0);
    };
    const std::string base = identifierOf(Options(), library);
    ebook::EpubOptions later = Options();
    // An hour later, the same identifier: the modified time does not feed it.
    later.modified += 3600;
    EXPECT_EQ(identifierOf(later, library), base);
    // The layout is an option that feeds the identifier.
    EXPECT_NE(identifierOf(Options(ebook::EpubLayout::Vertical), library), base);
    storage::Container edited = library;
    // Appending one character to a stored line must change the identifier.
    edited.GetArrayItem(storage::EntryItemIndex(1)).GetList()[0] += "。";
    EXPECT_NE(identifierOf(Options(), edited), base);
}

TEST(Epub, HostileTextIsShownLiterally) {
    TempDir dir;
    ebook::EpubOptions options = Options(ebook::EpubLayout::Vertical);
    // The explicit length keeps the trailing invalid byte next to the control character.
    options.title = std::string("<T>&]]>\x01\xff", 9);
    options.author = "\"A\" & <B>";
    ebook::WriteEpub(HostileLibrary(), options, dir / "hostile.epub");
    const auto entries = epubarchive::ReadArchive(dir / "hostile.epub");
    for (const auto& entry : entries) {
        if (IsXml(entry.name)) {
            EXPECT_EQ(XmlError(entry.data), "") << entry.name;
        }
    }
    const auto files = epubarchive::ByName(entries);
    // U+FFFD, the replacement character, in UTF-8.
    const std::string rep = "\xEF\xBF\xBD";
    EXPECT_EQ(ElementTexts(files.at("OEBPS/content.opf"), "title"),
              std::vector<std::string>{"<T>&]]>" + rep + rep});
    EXPECT_EQ(ElementTexts(files.at("OEBPS/content.opf"), "creator"),
              std::vector<std::string>{"\"A\" & <B>"});
    const std::string& part = files.at("OEBPS/text/part00001.xhtml");
    // The preface title, the entry title with literal entity text, and the third item's title.
    EXPECT_EQ(ElementTexts(part, "h2"),
              (std::vector<std::string>{"序<&>", "<b>&amp;", rep + rep + "<"}));
    const auto paragraphs = ElementTexts(part, "p");
    ASSERT_GE(paragraphs.size(), 7u);
    // Index 0 is the preface's paragraph; "]]>" and markup come back as plain text.
    EXPECT_EQ(paragraphs[1], "a<b&c]]>d");
    EXPECT_EQ(paragraphs[2], "<script>alert(1)</script>");
    // The tab is kept; each of the other control characters becomes one replacement character.
    EXPECT_EQ(paragraphs[3], "x" + rep + "y" + rep + "\tz" + rep);
    // Invalid bytes decode as replacement characters; nothing is lost silently.
    EXPECT_NE(paragraphs[4].find(rep), std::string::npos);
    EXPECT_EQ(paragraphs[4].find('\xff'), std::string::npos);
    // The embedded NUL becomes one replacement character, and the text on both sides is kept.
    EXPECT_EQ(paragraphs[5], "nul" + rep + "end");
    // The entity text in the note stays literal; it is escaped again, not decoded.
    EXPECT_EQ(paragraphs[6], "\"'&lt;");
    EXPECT_EQ(paragraphs[7], rep + "[31m");
    EXPECT_EQ(ElementTexts(files.at("OEBPS/nav.xhtml"), "a"),
              (std::vector<std::string>{"序<&>", "<b>&amp;", rep + rep + "<"}));
    EXPECT_EQ(ElementTexts(files.at("OEBPS/cover.xhtml"), "text"),
              std::vector<std::string>{"<T>&]]>" + rep + rep});
}

TEST(Epub, EscapeAndCleanText) {
    const std::string rep = "\xEF\xBF\xBD";
    // Only tab is kept among control characters; newline and CR are replaced. An apostrophe
    // becomes a numeric reference. Each byte of a bad sequence becomes its own replacement
    // character, and a valid four-byte character passes through.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "plain"},
        {"<a href='x'>&</a>", "&lt;a href=&#39;x&#39;&gt;&amp;&lt;/a&gt;"},
        {"\"", "&quot;"},
        {"tab\there", "tab\there"},
        {"line\nbreak\r", "line" + rep + "break" + rep},
        {"\xC0\xAF", rep + rep},                  // overlong
        {"\xED\xA0\x80", rep + rep + rep},        // surrogate
        {"\xEF\xBF\xBE", rep},                    // U+FFFE
        {"\xC2\x85", rep},                        // C1 control
        {"诗\xE4\xB8", "诗" + rep + rep},         // cut sequence
        {"\xF0\x9F\x8C\x99", "\xF0\x9F\x8C\x99"}, // outside the BMP
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ebook::EscapeXml(c.in), c.out) << c.in;
    }
    // CleanText reads GB18030 input, returns UTF-8, and replaces the control character.
    EXPECT_EQ(ebook::CleanText(storage::Utf8ToGb18030("诗\x01")), "诗" + rep);
    // A lone byte with no valid decoding becomes one replacement character.
    EXPECT_EQ(ebook::CleanText("\x81"), rep);
}

TEST(Epub, ExportReplacesOnlyWhenAsked) {
    TempDir dir;
    const fs::path out = dir / "book.epub";
    storage::WriteFileAtomically(out, testsupport::Bytes{1, 2, 3});
    // Without permission to replace, the export returns false and leaves the existing file alone.
    EXPECT_FALSE(ebook::ExportEpub(SmallLibrary(), Options(), out, false));
    EXPECT_EQ(storage::ReadFileBytes(out), (testsupport::Bytes{1, 2, 3}));
    EXPECT_TRUE(ebook::ExportEpub(SmallLibrary(), Options(), out, true));
    EXPECT_EQ(epubarchive::ReadArchive(out)[0].name, "mimetype");
    const fs::path fresh = dir / "fresh.epub";
    EXPECT_TRUE(ebook::ExportEpub(SmallLibrary(), Options(), fresh, false));
    // A replaced file and a fresh one hold the same bytes.
    EXPECT_EQ(storage::ReadFileBytes(fresh), storage::ReadFileBytes(out));
    // No temporary file is left behind.
    std::set<std::string> names;
    // Any temporary file from the atomic write would show up in this listing.
    for (const auto& file : fs::directory_iterator(dir.path())) {
        names.insert(file.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"book.epub", "fresh.epub"}));
    // A folder that does not exist: an error, nothing written.
    EXPECT_THROW(ebook::ExportEpub(SmallLibrary(), Options(), dir / "none" / "b.epub", false),
                 storage::IoError);
}

TEST(Epub, TemplatePictureBecomesTheCover) {
    TempDir dir;
    ebook::EpubOptions options = Options();
    const testsupport::Bytes picture =
        storage::ReadFileBytes(fs::path(QM_TEMPLATES) / "青花" / "1.jpg");
    options.coverJpeg = picture;
    ebook::WriteEpub(SmallLibrary(), options, dir / "a.epub");
    auto files = epubarchive::ByName(epubarchive::ReadArchive(dir / "a.epub"));
    // A valid template JPEG is copied into the archive unchanged.
    EXPECT_EQ(files.at("OEBPS/cover.jpg"), std::string(picture.begin(), picture.end()));
    // A file that is not a JPEG picture gives the plain cover.
    options.coverJpeg = {0xFF, 0xD8, 'n', 'o'};
    ebook::WriteEpub(SmallLibrary(), options, dir / "b.epub");
    files = epubarchive::ByName(epubarchive::ReadArchive(dir / "b.epub"));
    const std::string& jpeg = files.at("OEBPS/cover.jpg");
    const ebook::RgbPicture plain =
        ebook::DecodeJpeg({reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size()});
    // The plain cover is drawn at 600×800.
    EXPECT_EQ(plain.width, 600);
    EXPECT_EQ(plain.height, 800);
}

// epubcheck, where it is installed (a JVM start costs seconds: few books).
// Without it the test is skipped, unless CI is set: then it fails.
TEST(Epub, EpubcheckFindsNothing) {
    // Both values come from the build, and either may be empty when the tool was not found.
    const std::string jar = QM_EPUBCHECK_JAR;
    const std::string java = QM_JAVA;
    if (jar.empty() || java.empty() || !fs::exists(jar)) {
        // The CI variable counts as set whatever its value, and then a missing tool fails the
        // test.
        if (std::getenv("CI")) {
            FAIL() << "epubcheck or java is missing (apt-get install epubcheck)";
        }
        GTEST_SKIP() << "epubcheck is not installed";
    }
    TempDir dir;
    struct Book {
        std::string name;
        storage::Container library;
        ebook::EpubOptions options;
    };
    // Vertical layout with the original script and a title with markup and a control character:
    // the hostile case most likely to trip the validator.
    ebook::EpubOptions hostile = Options(ebook::EpubLayout::Vertical, ebook::EpubScript::Original);
    hostile.title = std::string("<T>&]]>\x01", 8);
    ebook::EpubOptions withTemplate =
        Options(ebook::EpubLayout::Horizontal, ebook::EpubScript::Traditional);
    withTemplate.coverJpeg = storage::ReadFileBytes(fs::path(QM_TEMPLATES) / "青花" / "1.jpg");
    const Book books[] = {
        {"horizontal-simplified.epub", SmallLibrary(),
         Options(ebook::EpubLayout::Horizontal, ebook::EpubScript::Simplified)},
        {"vertical-traditional.epub", SmallLibrary(),
         Options(ebook::EpubLayout::Vertical, ebook::EpubScript::Traditional)},
        {"template-traditional.epub", SmallLibrary(), withTemplate},
        {"hostile-vertical.epub", HostileLibrary(), hostile},
    };
    for (const Book& book : books) {
        ebook::WriteEpub(book.library, book.options, dir / book.name);
        // Runs the checker as java -jar, from the temporary folder, on the one book.
        const programrun::Result result =
            programrun::run(dir, java, {"-jar", jar, (dir / book.name).string()});
        // A nonzero exit status means epubcheck found errors; the output goes into the message.
        EXPECT_EQ(result.status, 0) << book.name << "\n" << result.out << result.err;
        EXPECT_NE(result.out.find("No errors or warnings detected"), std::string::npos)
            << book.name << "\n"
            << result.out << result.err;
        // Warnings alone would still exit with 0, so stderr is searched for them as well.
        EXPECT_EQ(result.err.find("WARNING"), std::string::npos) << book.name << "\n" << result.err;
    }
}

} // namespace
