// A page of the reader: Qt's rich-text browser showing a generated page.
// It runs no scripts, fetches nothing, and its links go nowhere; the only
// picture it shows besides what the page text draws itself is the book's
// background, handed over in memory.
#pragma once

#include <QImage>
#include <QTextBrowser>
#include <string_view>

namespace reader {

class PageBrowser final : public QTextBrowser {
    Q_OBJECT
public:
    explicit PageBrowser(QWidget* parent = nullptr);

    /// Nothing is loaded from files or the network: the page's resources are
    /// those registered on its document (the background picture).
    QVariant loadResource(int type, const QUrl& name) override;
};

/// Puts the page `pageText` (GB18030, as ChapterPagesOf makes it) into
/// `page`: its view form (ViewFormOf), with `background` registered on the
/// document under kBackgroundName before the HTML is set, and the page's
/// margins on the document's root frame. A null `background` registers
/// nothing, and the page shows on white. Every font size of the page,
/// those the page names and the page's own default, is scaled to
/// `zoomPercent`.
void WritePage(PageBrowser& page, std::string_view pageText, const QImage& background,
               int zoomPercent = 100);

} // namespace reader
