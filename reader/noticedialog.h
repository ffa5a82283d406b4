// NoticeDialog, the notice: the book's start message over its background,
// framed by its frame picture. Only the text area, which covers the window
// inside the strips, closes it when clicked.
#pragma once

#include "reader/pictures.h"

#include <QDialog>

namespace reader {

class NoticeDialog final : public QDialog {
    Q_OBJECT
public:
    /// The notice of `message` with caption `caption`, dressed in `frame`
    /// (the strips) and `background` (tiled behind the text).
    NoticeDialog(const QString& caption, const QString& message, const QImage& frame,
                 const QImage& background, QWidget* parent = nullptr);

private:
    void closeOnClick();

    PictureBox* m_background = nullptr;
    ClickLabel* m_message = nullptr;
};

} // namespace reader
