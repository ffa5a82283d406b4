// ReaderAboutDialog, the about box: the maker's logo and texts over the book's
// background, framed by its frame picture. A click on the picture area or
// any text closes it.
#pragma once

#include "reader/pictures.h"

#include <QDialog>

namespace reader {

/// The maker's name (the about box's caption) and texts.
inline constexpr const char* kMakerName = "Lumarch软件工作室";
inline constexpr const char* kToolName = "LumarchBook 电子书阅读器";
inline constexpr const char* kAuthorLine = "作者：Lumarch软件工作室";
inline constexpr const char* kSlogan = "一卷在手，古韵随行。";
inline constexpr const char* kMotto = "读书破万卷，下笔如有神。愿这本小书伴您细读经典，温故知新。";

class ReaderAboutDialog final : public QDialog {
    Q_OBJECT
public:
    ReaderAboutDialog(const QImage& frame, const QImage& background, const QImage& logo,
                      QWidget* parent = nullptr);

private:
    void closeOnClick();

    PictureBox* m_background = nullptr;
    PictureBox* m_logo = nullptr;
};

} // namespace reader
