#include "reader/pagebrowser.h"

#include "platform/qtstrings.h"
#include "reader/bookpages.h"
#include "storage/textcodec.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QUrl>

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

void WritePage(PageBrowser& page, std::string_view pageText, const QImage& background) {
    const ViewPage view = ViewFormOf(pageText);
    QTextDocument* document = page.document();
    const QUrl name(QString::fromLatin1(kBackgroundName.data(), qsizetype(kBackgroundName.size())));
    document->addResource(QTextDocument::ImageResource, name,
                          background.isNull() ? QVariant() : QVariant(background));
    page.setHtml(platform::FromStored(view.html));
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
