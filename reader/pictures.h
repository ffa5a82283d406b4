// The reader's pictures on screen: the book's pictures as Qt images, tiling
// the background picture, the built-in row icons and logo, and the picture
// and text boxes its windows are made of.
#pragma once

#include "storage/container.h"

#include <QImage>
#include <QLabel>
#include <QWidget>

namespace reader {

/// The picture of item `index` of `book` (BookPicture), or a null image.
QImage BookImage(const storage::Container& book, std::size_t index);

/// An image of `size` covered by copies of `picture` laid edge to edge from
/// the top-left corner. A null image when `picture` is null or `size` empty.
QImage TiledImage(const QImage& picture, QSize size);

/// The built-in pictures: the row icons (32 x 32; the selected row's and the
/// others') and the maker's logo.
QImage SelectedRowIcon();
QImage RowIcon();
QImage LogoPicture();

/// A box that shows a picture: stretched over the box, centred in it, or at
/// its top-left corner as it is. Emits clicked() when clicked.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    enum class Fit { Stretch, Centre, TopLeft };
    explicit PictureBox(Fit fit, QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Fit m_fit;
    QImage m_picture;
};

/// A transparent label that emits clicked() when clicked.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

/// The font 宋体 with a character height of `pixels` pixels.
QFont SongTi(int pixels);

/// Lays four frame strips around `centre` in `owner` (top and bottom
/// `across` high, left and right `side` wide), each a stretched picture box,
/// and returns them in the order left, top, right, bottom.
struct FrameStrips {
    PictureBox* left;
    PictureBox* top;
    PictureBox* right;
    PictureBox* bottom;
    void setPicture(const QImage& picture) const;
};
FrameStrips LayFrame(QWidget* owner, QWidget* centre, int side, int across);

} // namespace reader
