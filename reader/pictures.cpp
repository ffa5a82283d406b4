/*
 * Turns book items into QImages, tiles a picture over a given size and paints the built-in icons
 * and logo with QPainter. It also provides the two clickable widgets and LayFrame, which puts a
 * centre widget and four stretched picture strips into a three-by-three grid.
 * FrameStrips::setPicture gives all four strips the same picture.
 */
#include "reader/pictures.h"

#include "ebook/jpegimage.h"
#include "reader/readerbook.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace reader {

// Any failure in BookPicture (missing item, no picture text, unreadable JPEG) ends up here as a
// null image.
QImage BookImage(const storage::Container& book, std::size_t index) {
    const std::optional<ebook::RgbPicture> picture = BookPicture(book, index);
    return picture ? ebook::ToQImage(*picture) : QImage();
}

// Example: a 50 x 30 picture over 120 x 40 is drawn at x 0, 50, 100 and y 0, 30, six copies; the
// right-hand copies are cut to 20 pixels wide and the lower row to 10 pixels high.
QImage TiledImage(const QImage& picture, QSize size) {
    if (picture.isNull() || size.isEmpty()) {
        return {};
    }
    QImage tiled(size, QImage::Format_RGB32);
    // White shows through wherever the picture is transparent.
    tiled.fill(Qt::white);
    QPainter painter(&tiled);
    for (int y = 0; y < size.height(); y += picture.height()) {
        for (int x = 0; x < size.width(); x += picture.width()) {
            painter.drawImage(x, y, picture);
        }
    }
    return tiled;
}

namespace {

// The fully transparent 32 x 32 base both row icons are painted on.
QImage blankIcon() {
    QImage icon(32, 32, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    return icon;
}

} // namespace

QImage SelectedRowIcon() {
    // An open book in vermilion, in the part of the icon a 20-pixel row shows.
    QImage icon = blankIcon();
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(150, 30, 20), 1));
    painter.setBrush(QColor(214, 62, 40));
    // Two quadrilaterals meeting at x = 7 form the open pages.
    painter.drawPolygon(QPolygonF({{2, 5}, {7, 6.5}, {7, 14}, {2, 12.5}}));
    painter.drawPolygon(QPolygonF({{12, 5}, {7, 6.5}, {7, 14}, {12, 12.5}}));
    return icon;
}

QImage RowIcon() {
    // A closed book in ink blue.
    QImage icon = blankIcon();
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(30, 40, 90), 1));
    painter.setBrush(QColor(70, 90, 160));
    painter.drawRoundedRect(QRectF(3.5, 5.5, 7, 9), 1, 1);
    // A light bar near the top of the cover, drawn in a second pen over the filled rectangle.
    painter.setPen(QPen(QColor(240, 235, 220), 1));
    painter.drawLine(QPointF(5.5, 7.5), QPointF(8.5, 7.5));
    return icon;
}

QImage LogoPicture() {
    // A seal: the character 书 in white on a vermilion square.
    QImage logo(64, 64, QImage::Format_ARGB32_Premultiplied);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(190, 40, 30));
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 8, 8);
    painter.setPen(QPen(QColor(255, 240, 225), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(6, 6, 52, 52), 5, 5);
    // A pixel size of 38 in a 64-pixel square leaves a margin inside the inner border.
    QFont font = SongTi(38);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 64, 64), Qt::AlignCenter, QStringLiteral("书"));
    return logo;
}

PictureBox::PictureBox(Fit fit, QWidget* parent) : QWidget(parent), m_fit(fit) {}

// Only a stretched box may shrink below its picture; for the other fits the picture's size becomes
// the minimum size, so a layout cannot cut it. A null picture gives a zero minimum.
void PictureBox::setPicture(const QImage& picture) {
    m_picture = picture;
    if (m_fit != Fit::Stretch) {
        setMinimumSize(picture.size());
    }
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    if (m_picture.isNull()) {
        return;
    }
    QPainter painter(this);
    switch (m_fit) {
    case Fit::Stretch:
        painter.drawImage(rect(), m_picture);
        break;
    case Fit::Centre: {
        // Example: a 40 x 20 picture in a 100 x 80 box has its centre moved to (49, 39), so it is
        // drawn from (30, 30). A picture larger than the box gets a negative corner and is cut
        // equally on both sides.
        QRect target(QPoint(), m_picture.size());
        target.moveCenter(rect().center());
        painter.drawImage(target.topLeft(), m_picture);
        break;
    }
    case Fit::TopLeft:
        painter.drawImage(0, 0, m_picture);
        break;
    }
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // The click counts only when the left button is released inside the widget, so pressing and
    // dragging out cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

ClickLabel::ClickLabel(QWidget* parent) : QLabel(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

// The families are tried in the listed order. The size is set in pixels, so it does not change
// with the screen's DPI.
QFont SongTi(int pixels) {
    QFont font;
    font.setFamilies(
        {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC")});
    font.setPixelSize(pixels);
    return font;
}

void FrameStrips::setPicture(const QImage& picture) const {
    for (PictureBox* strip : {left, top, right, bottom}) {
        strip->setPicture(picture);
    }
}

FrameStrips LayFrame(QWidget* owner, QWidget* centre, int side, int across) {
    // A width or height of zero leaves that direction unfixed, so the layout stretches the strip
    // along it.
    auto strip = [owner](int width, int height) {
        auto* box = new PictureBox(PictureBox::Fit::Stretch, owner);
        if (width > 0) {
            box->setFixedWidth(width);
        }
        if (height > 0) {
            box->setFixedHeight(height);
        }
        return box;
    };
    // The initialiser order must match the member order left, top, right, bottom.
    const FrameStrips strips{strip(side, 0), strip(0, across), strip(side, 0), strip(0, across)};
    auto* grid = new QGridLayout(owner);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The top and bottom strips span all three columns and so cover the corners; the side strips
    // fill only the middle row.
    grid->addWidget(strips.top, 0, 0, 1, 3);
    grid->addWidget(strips.left, 1, 0);
    grid->addWidget(centre, 1, 1);
    grid->addWidget(strips.right, 1, 2);
    grid->addWidget(strips.bottom, 2, 0, 1, 3);
    // Only the centre row and column stretch, so the strips keep their fixed thickness when the
    // owner grows.
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
    return strips;
}

} // namespace reader
