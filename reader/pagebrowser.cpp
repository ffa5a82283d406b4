#include "reader/pagebrowser.h"

#include "platform/qtstrings.h"
#include "reader/bookpages.h"
#include "storage/textcodec.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QUrl>
#include <algorithm>
#include <optional>
#include <vector>

namespace reader {

PageBrowser::PageBrowser(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    setFrameShape(QFrame::NoFrame);
}

QVariant PageBrowser::loadResource(int type, const QUrl&) {
    // Every resource the page asks for that is not registered on the
    // document (the background is) gets an empty one here. An invalid answer
    // would count as "not loaded" and make the document open the name as a
    // file itself: a picture naming a FIFO would freeze the reader, one
    // naming any file would read it.
    switch (type) {
    case QTextDocument::ImageResource: {
        static const QImage kEmpty = [] {
            QImage image(1, 1, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            return image;
        }();
        return kEmpty;
    }
    case QTextDocument::StyleSheetResource:
    case QTextDocument::HtmlResource:
    case QTextDocument::MarkdownResource:
        return QString(QLatin1String(""));
    default:
        return QByteArray("");
    }
}

namespace {

/// `format` with its font size, when it names one, times `factor`.
std::optional<QTextCharFormat> scaledSize(const QTextCharFormat& format, double factor) {
    QTextCharFormat change;
    if (format.hasProperty(QTextFormat::FontPixelSize)) {
        change.setProperty(
            QTextFormat::FontPixelSize,
            std::max(1, qRound(format.intProperty(QTextFormat::FontPixelSize) * factor)));
        return change;
    }
    if (format.hasProperty(QTextFormat::FontPointSize)) {
        change.setFontPointSize(format.fontPointSize() * factor);
        return change;
    }
    return std::nullopt;
}

/// Scales every font size named in `document` (of its text and of its
/// blocks, which give empty lines their height) by `factor`.
void scaleFontSizes(QTextDocument& document, double factor) {
    struct Change {
        int from;
        int to;
        QTextCharFormat format;
    };
    std::vector<Change> fragments;
    std::vector<std::pair<int, QTextCharFormat>> blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (auto change = scaledSize(block.charFormat(), factor)) {
            blocks.emplace_back(block.position(), *change);
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (auto change = scaledSize(fragment.charFormat(), factor)) {
                fragments.push_back(
                    {fragment.position(), fragment.position() + fragment.length(), *change});
            }
        }
    }
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (const auto& [position, format] : blocks) {
        cursor.setPosition(position);
        cursor.mergeBlockCharFormat(format);
    }
    for (const Change& change : fragments) {
        cursor.setPosition(change.from);
        cursor.setPosition(change.to, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(change.format);
    }
    cursor.endEditBlock();
}

} // namespace

void WritePage(PageBrowser& page, std::string_view pageText, const QImage& background,
               int zoomPercent) {
    const ViewPage view = ViewFormOf(pageText);
    QTextDocument* document = page.document();
    const double factor = std::clamp(zoomPercent, 10, 1000) / 100.0;
    QFont font = page.font();
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * factor);
    } else if (font.pixelSize() > 0) {
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * factor)));
    }
    document->setDefaultFont(font);
    const QUrl name(QString::fromLatin1(kBackgroundName.data(), qsizetype(kBackgroundName.size())));
    document->addResource(QTextDocument::ImageResource, name,
                          background.isNull() ? QVariant() : QVariant(background));
    page.setHtml(platform::FromStored(view.html));
    if (zoomPercent != 100) {
        scaleFontSizes(*document, factor);
    }
    if (view.margins) {
        QTextFrameFormat root = document->rootFrame()->frameFormat();
        root.setTopMargin(view.margins->top);
        root.setLeftMargin(view.margins->left);
        root.setRightMargin(view.margins->right);
        root.setBottomMargin(view.margins->bottom);
        document->rootFrame()->setFrameFormat(root);
    }
}

} // namespace reader
